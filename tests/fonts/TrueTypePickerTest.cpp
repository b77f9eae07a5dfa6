// The TrueType font picker: the name search, the rows and the scroll bar on lists made for the
// test, and a headless session that picks DejaVu Sans by typing and imports it.
#include "fonts/import/TrueTypePicker.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/import/FontImportCommands.h"
#include "fonts/import/TrueTypeImport.h"
#include "platform/host/HostOutline.h"
#include "platform/host/HostText.h"
#include "tests/platform/WidgetFixture.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A list of styles of the given family names (Windows code page), one regular style each.
void MakeList(const std::vector<std::string>& families) {
    TrueTypeFontList = TTrueTypeFontList{};
    for (const std::string& f : families) {
        TTrueTypeStyleEntry e;
        e.Label = std::string_view(f + "\tN ");
        e.Fields = std::string_view("\t0\t2048\t" + std::to_string(2000 + f.size()) + "\t");
        TrueTypeFontList.Entries.push_back(e);
    }
    TrueTypeFontList.Count = static_cast<int32_t>(families.size());
    WinFonts = TWinFontsForm{};
    WinFonts.ScrollEnabled = TrueTypeFontList.Count >= kWinFontsRows;
    WinFonts.ScrollMax = std::max(0, TrueTypeFontList.Count - kWinFontsRows);
    ShowFontRows(0);
}

TEST(TrueTypePickerSearch, PrefixesMatchWithoutRegardToCaseAndUmlauts) {
    MakeList({"Arial", "Arimo", "\xC4rger Sans" /* Ärger */, "Zeta"});
    const std::pair<const char*, int> cases[] = {
        {"ari", 0}, {"ARIM", 1}, {"\xE4", 2} /* ä */, {"\xC4R", 2},    {"z", 3},
        {"", -1},   {"q", -1},   {"Arial Black", -1}, {"zeta\tn ", 3},
    };
    for (auto [text, want] : cases) EXPECT_EQ(FindFontEntry(text), want) << text;
}

TEST(TrueTypePickerSearch, AMatchNearTheEndShowsTheLastTenEntries) {
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i)
        names.push_back("Font" + std::string(1, static_cast<char>('A' + i)));
    MakeList(names);
    EXPECT_FALSE(WinFonts.OkEnabled);
    WinFontsEditChange("fontx");
    EXPECT_TRUE(WinFonts.OkEnabled);
    EXPECT_EQ(WinFonts.First, 15);
    EXPECT_EQ(WinFonts.RowFamily[0], "FontP");
    EXPECT_EQ(WinFonts.RowFamily[9], "FontY");
    EXPECT_EQ(WinFonts.Choice, "FontX\tN ");
    EXPECT_EQ(WinFonts.ScrollPosition, 0); // the scroll bar stays where it was
    WinFontsEditChange("fontc");
    EXPECT_EQ(WinFonts.First, 2);
    // A text without a match changes nothing.
    WinFontsEditChange("fontcq");
    EXPECT_EQ(WinFonts.Choice, "FontC\tN ");
    EXPECT_EQ(WinFonts.First, 2);
    ASSERT_TRUE(WinFontsOk());
    EXPECT_EQ(WinFonts.SelectionLabel.view(), "FontC\tN ");
    EXPECT_EQ(WinFonts.SelectionFields.view(), "\t0\t2048\t2005\t");
    WinFontsEsc();
    EXPECT_TRUE(WinFonts.SelectionLabel.Empty());
    EXPECT_TRUE(WinFonts.SelectionFields.Empty());
}

TEST(TrueTypePickerSearch, AShortListHasNoScrollBarAndEmptyRowsSelectNothing) {
    MakeList({"Alpha", "Beta", "Gamma"});
    EXPECT_FALSE(WinFonts.ScrollEnabled);
    EXPECT_EQ(WinFonts.RowFamily[2], "Gamma");
    EXPECT_TRUE(WinFonts.RowFamily[3].empty());
    WinFontsScrollTo(5);
    EXPECT_EQ(WinFonts.First, 0);
    WinFontsRowClick(3);
    EXPECT_FALSE(WinFonts.OkEnabled);
    WinFontsRowClick(1);
    EXPECT_TRUE(WinFonts.OkEnabled);
    EXPECT_EQ(WinFonts.Choice, "Beta\tN ");
    EXPECT_EQ(WinFonts.SelectionFields.view(), "\t0\t2048\t2004\t");
}

class TrueTypePickerSession : public WidgetTest {};

TEST_F(TrueTypePickerSession, TypingAFamilyAndOkImportsIt) {
    host::ForgetTrueTypeFaces();
    BuildTrueTypeFontList();
    if (FindFontEntry("DejaVu Sans\tN") < 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ResetEditorFont();
    const TWinFontsLayout g = WinFontsGeometry();
    Host().ScriptWait(50);
    Text("dejavu sans");
    int ink = 0;
    Host().ScriptCall([&] {
        // The first row shows the family found, with its sample drawn in its own outline.
        EXPECT_EQ(WinFonts.Choice.substr(0, 12), "DejaVu Sans\t");
        for (int y = g.rows[0].y1; y <= g.rows[0].y2; ++y)
            for (int x = g.cx + 232; x < g.cx + 420; ++x) ink += (Pixel(x, y) & 0xFFFFFF) == 0;
    });
    Host().ScriptWait(20);
    Click((g.ok.x1 + g.ok.x2) / 2, (g.ok.y1 + g.ok.y2) / 2);
    // The font index menu is left as it is, then the completion box.
    Plain(host::VkEscape, 1);
    Plain(host::VkReturn, 28);
    ChooseTrueTypeFont();
    EXPECT_GT(ink, 40);
    EXPECT_EQ(FontEngine.LastMessage.view(),
              "The font import is completed.\r\nPlease check the result.");
    EXPECT_EQ(EditorFont.FileName.view(), "DejaVu Sans.HZE");
    EXPECT_GT(ReadFile("DejaVu Sans.HZE").size(), sizeof(THzeHeader) + sizeof(THzeKerningTable));
}

TEST_F(TrueTypePickerSession, EscClosesThePickerWithoutAnImport) {
    ResetEditorFont();
    Host().ScriptWait(50);
    Plain(host::VkEscape, 1);
    ChooseTrueTypeFont();
    EXPECT_TRUE(WinFonts.SelectionLabel.Empty());
    EXPECT_TRUE(EditorFont.FileName.Empty());
}

TEST_F(TrueTypePickerSession, NoFontsFoundIsAMessageAndThePickerCloses) {
    // The screen's text reads the font configuration once per process: it is read here, before
    // the empty one is set, so that the cases after this one draw with the real fonts whatever
    // their order.
    host::FontFileFor("Tahoma", 500);
    // A font configuration without any font folder.
    const std::string conf = Path("empty-fonts.conf");
    WriteFile("empty-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const char* before = std::getenv("FONTCONFIG_FILE");
    const std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    host::ForgetTrueTypeFaces();
    ResetEditorFont();
    Host().ScriptWait(50);
    Plain(host::VkReturn, 28); // the error box
    ChooseTrueTypeFont();
    EXPECT_EQ(TrueTypeFontList.Count, 0);
    EXPECT_TRUE(WinFonts.SelectionLabel.Empty());
    EXPECT_TRUE(EditorFont.FileName.Empty());
    if (before)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    host::ForgetTrueTypeFaces();
}

TEST_F(TrueTypePickerSession, TheImportMenuOpensThePickerFromItsSecondEntry) {
    host::ForgetTrueTypeFaces();
    ResetEditorFont();
    EditorFont.State = 1;
    Win.RawMouseX = Win.RawMouseY = 400; // the menu opens 32 pixels above the mouse
    Host().ScriptWait(20);
    Click(480, 368 + 28 + 33); // the second entry, "Windows TTF"
    Plain(host::VkEscape, 1);  // the picker, left without a choice
    EXPECT_TRUE(RunFontImportCommand(8971));
    EXPECT_EQ(EditorFont.State, 255);     // a font must be chosen again
    EXPECT_GT(TrueTypeFontList.Count, 0); // the picker was open
    EXPECT_TRUE(EditorFont.FileName.Empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
