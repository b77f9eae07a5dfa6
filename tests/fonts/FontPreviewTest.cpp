// The font preview in the CAD view and the character table popup.
#include "fonts/FontPreview.h"
#include "fonts/HZE.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "state/WorkFiles.h"
#include "tests/fonts/FontFixtures.h"
#include "tests/platform/WidgetFixture.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FontPreviewTest : public WidgetTest {
  public:
    // A font whose glyphs are upright strokes of the cap height, at the given codes and width.
    void WriteStrokeFont(const std::string& name, int first, int last, double width) {
        RawFont f;
        for (int c = first; c <= last; ++c)
            f.Glyph(c, Bytes().P16(11, 0, 0).P16(10, 0, 10)).Width(c, width);
        WriteFile(name, f.Image());
    }
    void UseGraphicArea() { ScreenLayout.GraphicArea = TAreaRecord{1, 100, 100, 1000, 700}; }
    // The centre of the table's cell of a code.
    void CellPoint(int code, int& x, int& y) {
        const TCharacterTableLayout g = CharacterTableGeometry();
        const int cell = code - 32;
        x = g.gridX + (cell % kCharacterColumns) * kCharacterCellWidth + kCharacterCellWidth / 2;
        y = g.gridY + (cell / kCharacterColumns) * kCharacterCellHeight + kCharacterCellHeight / 2;
    }
    int CellInk(int code) {
        int cx, cy;
        CellPoint(code, cx, cy);
        const uint32_t back = Pixel(cx - 8, cy - 13);
        int ink = 0;
        for (int y = cy - 13; y <= cy + 13; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x) ink += Pixel(x, y) != back;
        return ink;
    }
};

TEST_F(FontPreviewTest, TheGridIsTheSmallestSquareOfRowsThatHoldsAllWidths) {
    const struct {
        double total;
        int n;
    } cases[] = {{1, 1}, {24, 1}, {25, 2}, {100, 3}, {1569, 9}, {1944, 9}, {1945, 10}};
    for (const auto& c : cases) EXPECT_EQ(FontPreviewGridSize(c.total), c.n) << c.total;
}

TEST_F(FontPreviewTest, ThePreviewSetsTheCharactersInRowsFromTheTopOfItsWindow) {
    // Nine glyphs of width 10: total 1 + 9 x 11 = 100, so a grid of 3: a window of 72 x 48, rows
    // at 37.33 and 21.33; six glyphs fit the first row (55 + 10 <= 72, 66 + 10 > 72).
    WriteStrokeFont("NINE.HZE", 'A', 'I', 10);
    TEditorFont font;
    font.FileName = "NINE.HZE";
    font.State = 1;
    SetViewPortRect(100, 100, 900, 500);
    ShowFontPreview(font);
    const auto recs = ReadRecords(ReadFile(kVekAR2));
    std::vector<std::pair<float, float>> starts;
    for (const auto& r : recs)
        if (r.Op == 11) starts.emplace_back(+r.X, +r.Y);
    ASSERT_EQ(starts.size(), 9u);
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        const bool first = i < 6;
        EXPECT_NEAR(starts[i].first, first ? 11.0 * i : 11.0 * (i - 6), 1e-3);
        EXPECT_NEAR(starts[i].second, first ? (3 - 0.667) * 16 : (3 - 0.667) * 16 - 16, 1e-3);
    }
    EXPECT_LE(View.ViewOriginX, 0.0f);
    EXPECT_GE(View.ViewMaxX, 72.0f);
    EXPECT_GE(View.ViewMaxY, 48.0f);

    // No font in the editor: the error box.
    for (const TEditorFont& none : {TEditorFont{}, TEditorFont{Str255("GONE.HZE"), 1, 'A', 0}}) {
        Messages.LastBoxText.clear();
        Host().ScriptWait(20);
        Plain(host::VkReturn, 28);
        ShowFontPreview(none);
        EXPECT_EQ(Messages.LastBoxText, GetText(390, 39).str());
    }
    EXPECT_FALSE(std::filesystem::exists(Path("GONE.HZE")));
}

TEST_F(FontPreviewTest, TheTableOffersTheCharactersOfTheFontAndGivesTheOneClicked) {
    UseGraphicArea();
    WriteStrokeFont("CAPS.HZE", 'A', 'Z', 6);
    const TCharacterTableLayout g = CharacterTableGeometry();
    struct Case {
        const char* what;
        std::function<void(FontPreviewTest&)> steps;
        uint8_t code;
    } cases[] = {
        {"a capital",
         [](FontPreviewTest& t) {
             int x, y;
             t.CellPoint('B', x, y);
             t.Click(x, y);
         },
         'B'},
        {"the close button", [&](FontPreviewTest& t) { t.Click(g.closeX1 + 10, g.closeY1 + 10); },
         31},
        {"a cell without glyph does nothing; the right button cancels",
         [](FontPreviewTest& t) {
             int x, y;
             t.CellPoint('a', x, y);
             t.Click(x, y);
             t.Click(x, y, host::MouseButton::Right);
         },
         0},
        {"Esc cancels", [](FontPreviewTest& t) { t.Plain(host::VkEscape, 1); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host().ScriptWait(20);
        int inkA = -1, inka = -1;
        std::string hover;
        Host().ScriptCall([&] { inkA = CellInk('A'), inka = CellInk('a'); });
        int ax, ay;
        CellPoint('A', ax, ay);
        Move(ax, ay);
        Host().ScriptWait(20);
        Host().ScriptCall([&] {
            const TCharacterTableLayout l = CharacterTableGeometry();
            // The field left of the close button shows the hovered code.
            hover.clear();
            for (int x = l.closeX1 - 90; x < l.closeX1 - 4; ++x)
                for (int y = l.y1 + 6; y < l.y1 + 22; ++y)
                    if (Pixel(x, y) != Pixel(l.closeX1 - 5, l.y1 + 6)) hover = "shown";
        });
        c.steps(*this);
        uint8_t code = 99;
        ShowCharacterTable("CAPS.HZE", code);
        EXPECT_EQ(code, c.code);
        EXPECT_GT(inkA, 10);
        EXPECT_EQ(inka, 0);
        EXPECT_EQ(hover, "shown");
    }
    EXPECT_EQ(CharacterTableHoverText('A'), "# 65  'A'");
    EXPECT_EQ(CharacterTableHoverText(31), "# 31  '\x1F'");
    EXPECT_EQ(CharacterTableHoverText(0), "");

    // A screen too small for the table: the information, and no character.
    ScreenLayout.GraphicArea =
        TAreaRecord{1, static_cast<int16_t>(Win.ScreenMaxX - 600), 100, Win.ScreenMaxX, 700};
    Messages.LastBoxText.clear();
    Host().ScriptWait(20);
    Plain(host::VkReturn, 28);
    uint8_t code = 99;
    ShowCharacterTable("CAPS.HZE", code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3723, -39).str()), std::string::npos);
}

// Opened while its caller draws through a view port of its own (a panel at the top left), the
// table stands at its place on the screen all the same, and the caller's view port comes back.
TEST_F(FontPreviewTest, TheTableIsPlacedOnTheScreenWhateverViewPortItFinds) {
    UseGraphicArea();
    WriteStrokeFont("CAPS.HZE", 'A', 'Z', 6);
    SetViewPort(4, 30, 300, 120);
    const TViewPortState before = SaveViewPortState();
    const TLargeArray<uint32_t> screen = Fb().pixels;
    int inkA = -1, inkZ = -1;
    Host().ScriptWait(20);
    Host().ScriptCall([&] { inkA = CellInk('A'), inkZ = CellInk('Z'); });
    Plain(host::VkEscape, 1);
    uint8_t code = 99;
    ShowCharacterTable("CAPS.HZE", code);
    EXPECT_EQ(code, 0);
    EXPECT_GT(inkA, 10);
    EXPECT_GT(inkZ, 10);
    EXPECT_TRUE(SaveViewPortState() == before);
    EXPECT_EQ(Fb().pixels, screen); // the screen under the table is back in its place
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
