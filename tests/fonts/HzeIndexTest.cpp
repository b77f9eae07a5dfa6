// The font index "VumoHZE.PAR": listing, short names, display names and sorting.
#include "tests/fonts/FontFixtures.h"

#include "platform/HMessages.h"
#include "platform/RunTime.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Builds small font files in a folder of their own, has the index made from them and compares it
// with the expected order and names. Font writes the image of a RawFont, RebuildFontIndex scans
// the folder, and Index reads the result back as pairs of file name and display name. SetUp makes
// IDX the current directory, so the functions under test get bare file names, while the fixture's
// Path, WriteFile and ReadFile still need the "IDX/" prefix.
class FontIndexTest : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        std::filesystem::create_directory(Path("IDX"));
        ChDir("IDX");
    }
    void Font(const std::string& file, const std::string& display) {
        RawFont f;
        f.header.DisplayName = display;
        WriteFile("IDX/" + file, f.Image());
    }
    std::vector<std::pair<std::string, std::string>> Index() {
        std::vector<TFontFileName> files;
        std::vector<TFontDisplayName> names;
        // An ASSERT cannot stand here because the function returns a value; a failed read is
        // recorded and the loop goes on with what was read.
        EXPECT_TRUE(ReadFontIndex(files, names));
        std::vector<std::pair<std::string, std::string>> out;
        // The two lists run in parallel: names[i] belongs to files[i].
        for (size_t i = 0; i < files.size(); ++i) out.push_back({files[i].str(), names[i].str()});
        return out;
    }
};

TEST_F(FontIndexTest, LongNamesAreShortenedWithoutHarm) {
    Font("StencilCondensed.HZE", "Stencil");
    Font("AnotherLongFontName.HZE", "Other");
    Font("AnotherLongF.HZE", "Taken");
    RebuildFontIndex(true);
    // Names are cut to 12 characters before the extension: "StencilCondensed" becomes
    // "StencilConde". "AnotherLongF" is already taken, so the other file keeps 10 characters and
    // gets a number, "AnotherLon01".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"AnotherLon01.HZE", "Other"},
        {"AnotherLongF.HZE", "Taken"},
        {"StencilConde.HZE", "Stencil"}};
    EXPECT_EQ(Index(), expected);
    // The file on disk is renamed too, not just its entry in the index.
    EXPECT_TRUE(std::filesystem::exists(Path("IDX/StencilConde.HZE")));
    EXPECT_FALSE(std::filesystem::exists(Path("IDX/StencilCondensed.HZE")));
}

TEST_F(FontIndexTest, WhenEveryShortNameIsTakenTheFileKeepsItsName) {
    Font("StencilCondensed.HZE", "Long");
    Font("StencilConde.HZE", "Plain");
    // These one-byte files only occupy the numbered names 01 to 99, so no number is left for the
    // long name.
    for (int i = 1; i <= 99; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "StencilCon%02d.HZE", i);
        WriteFile(std::string("IDX/") + n, "x");
    }
    Font("StencilCon__.HZE", "Last");
    RebuildFontIndex(true);
    EXPECT_TRUE(std::filesystem::exists(Path("IDX/StencilCondensed.HZE")));
    // The unchanged size shows that the search for a free name has not overwritten this file.
    EXPECT_EQ(std::filesystem::file_size(Path("IDX/StencilCon__.HZE")), size_t(kHzeHeaderSize));
    bool listed = false;
    for (auto& [file, name] : Index()) listed |= file == "StencilCondensed.HZE" && name == "Long";
    EXPECT_TRUE(listed);
}

TEST_F(FontIndexTest, SortingByFileOrByDisplayName) {
    Font("b.HZE", "Oberon");
    Font("A.HZE", "\x99lschrift"); // Ölschrift
    Font("OLD.HZE.BAK", "Alt");
    WriteFile("IDX/NOTES.TXT", "not a font");
    RebuildFontIndex(true);
    // File names sort by character code, so capitals come before the small b. OLD.HZE.BAK is
    // listed although .HZE is not at its end; NOTES.TXT is not.
    const std::vector<std::pair<std::string, std::string>> byFile = {
        {"A.HZE", "\x99lschrift"}, {"OLD.HZE.BAK", "Alt"}, {"b.HZE", "Oberon"}};
    EXPECT_EQ(Index(), byFile);
    RebuildFontIndex(false);
    const std::vector<std::pair<std::string, std::string>> byName = {
        {"OLD.HZE.BAK", "Alt"}, {"b.HZE", "Oberon"}, {"A.HZE", "\x99lschrift"}};
    EXPECT_EQ(Index(), byName);
    EXPECT_EQ(FoldForSorting("\x99lschrift").view(), "OELSCHRIFT");
    // The literal is split because the e would otherwise count as another hex digit of \xE1. The
    // umlauts and the sharp s are folded from their CP437 codes as well as from their Windows
    // codes.
    EXPECT_EQ(FoldForSorting("Stra\xE1"
                             "e \x81\x84\xDC\xC4\xDF")
                  .view(),
              "STRASSE UEAEUEAESS");
}

TEST_F(FontIndexTest, AnEmptyFolderGetsTheEmptyFont) {
    OpenWindow();
    AnswerBox();
    RebuildFontIndex(true);
    const std::vector<std::pair<std::string, std::string>> expected = {{"LEER.HZE", "KeinName"}};
    EXPECT_EQ(Index(), expected);
    std::string bytes = ReadFile("IDX/VumoHZE.PAR");
    EXPECT_EQ(bytes.size(), 2u + 25 + 33);
    EXPECT_EQ(bytes[0], 2);
    // LEER.HZE really exists on disk and consists of a header alone.
    EXPECT_EQ(std::filesystem::file_size(Path("IDX/LEER.HZE")), size_t(kHzeHeaderSize));
}

TEST_F(FontIndexTest, MissingFontsAreReported) {
    OpenWindow();
    AnswerBox();
    CheckFontsPresent();
    EXPECT_FALSE(Messages.LastBoxText.empty());
    // Cleared by hand, so that the text of the first report cannot be taken for one from the
    // second check.
    Messages.LastBoxText.clear();
    Font("X.HZE", "X");
    CheckFontsPresent();
    EXPECT_TRUE(Messages.LastBoxText.empty());
}

TEST_F(FontIndexTest, DisplayNamesOfShortFiles) {
    Font("A.HZE", "Name");
    EXPECT_EQ(ReadFontDisplayName("A.HZE").view(), "Name");
    // The explicit length keeps the zero bytes, at which a plain C string would end. The length
    // byte promises 9 characters but the file ends after 3, so the name is those 3.
    WriteFile("IDX/S.HZE", std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x09"
                                       "Cut",
                                       19));
    EXPECT_EQ(ReadFontDisplayName("S.HZE").view(), "Cut");
    EXPECT_TRUE(ReadFontDisplayName("NONE.HZE").Empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
