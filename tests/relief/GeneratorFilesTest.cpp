// The names of the relief objects' files in the "PROJECT" folder: resolved for use, stripped for
// storing; and the thousands and yes/no texts of the generator dialogs.
#include "relief/core/GeneratorFiles.h"
#include "state/ProgramState.h"
#include "tests/vectordata/VecFixture.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class GeneratorFilesTest : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        std::filesystem::create_directories(Path("PROJECT"));
        std::filesystem::create_directories(Path("other"));
    }
    static std::string Project(const std::string& name) { return ProjectFolderPath().str() + name; }
    static std::string Resolved(const std::string& name, bool relief = false) {
        Str255 n(name);
        if (relief)
            ResolveProjectReliefName(n, 255);
        else
            ResolveProjectFileName(n, 255);
        return n.str();
    }
};

TEST_F(GeneratorFilesTest, StoredNamesResolveInTheProjectFolder) {
    const std::string other = Program.WorkFolder.str() + "other\\";
    // A bare name lies in "PROJECT", whether or not the file is there yet.
    EXPECT_EQ(Resolved("c.pli"), Project("c.pli"));
    // A name with a folder: the project's file when it is usable, its own when that is, else none.
    WriteFile("PROJECT/d.pli", std::string(18, 'x'));
    EXPECT_EQ(Resolved(other + "d.pli"), Project("d.pli"));
    WriteFile("PROJECT/e.pli", std::string(17, 'x'));
    WriteFile("other/e.pli", std::string(40, 'x'));
    EXPECT_EQ(Resolved(other + "e.pli"), other + "e.pli");
    WriteFile("other/f.pli", std::string(17, 'x'));
    EXPECT_EQ(Resolved(other + "f.pli"), "");
    // No name part: the user hears which name was not found.
    AnswerBoxes();
    EXPECT_EQ(Resolved(other), "");
    const std::string box = TakeBox();
    EXPECT_NE(box.find("nicht gefunden!"), std::string::npos);
    EXPECT_NE(box.find("Dateinamen"), std::string::npos);

    // Reliefs are usable beyond their 128-byte header, and a bare name needs its file.
    WriteFile("PROJECT/r.hrl", std::string(129, 'x'));
    EXPECT_EQ(Resolved("r.hrl", true), Project("r.hrl"));
    EXPECT_EQ(Resolved("s.hrl", true), "");
    WriteFile("other/t.hrl", std::string(200, 'x'));
    EXPECT_EQ(Resolved(other + "t.hrl", true), other + "t.hrl");
    WriteFile("other/u.hrl", std::string(128, 'x'));
    EXPECT_EQ(Resolved(other + "u.hrl", true), "");
    EXPECT_EQ(Resolved("", true), "");
}

TEST_F(GeneratorFilesTest, NamesInTheProjectFolderAreStoredByNameAlone) {
    struct {
        std::string name, stored, storedRelief;
    } cases[] = {
        {Project("a.pli"), "a.pli", "a.pli"},
        {Program.WorkFolder.str() + "other\\b.pli", Program.WorkFolder.str() + "other\\b.pli",
         Program.WorkFolder.str() + "other\\b.pli"},
        {"", ".PLI", ".HRL"},
        {Program.WorkFolder.str() + "project\\c.PLI", "c.PLI", "c.PLI"},
    };
    for (const auto& c : cases) {
        Str255 n(c.name), r(c.name);
        StripProjectFolder(n, 255);
        StripProjectReliefFolder(r, 255);
        EXPECT_EQ(n.str(), c.stored) << c.name;
        EXPECT_EQ(r.str(), c.storedRelief) << c.name;
    }
}

TEST_F(GeneratorFilesTest, ThousandsAreGroupedAndYesNoIsNamed) {
    struct {
        int32_t v;
        const char* text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {-25000, "-25.000"}};
    for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.v).view(), c.text) << c.v;
    EXPECT_FALSE(YesNoLabel(0).Empty());
    EXPECT_FALSE(YesNoLabel(1).Empty());
    EXPECT_NE(YesNoLabel(0).str(), YesNoLabel(1).str());
    EXPECT_NE(YesNoLabel(1)[1], ' ');
    EXPECT_TRUE(YesNoLabel(2).Empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
