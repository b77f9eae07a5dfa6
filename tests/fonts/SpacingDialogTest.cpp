// The character spacing of the text editor: the characters shown around the caret, the limits
// of the offsets, and the glyph and width changed in the font file.
#include "fonts/editor/SpacingDialog.h"
#include "fonts/HZE.h"
#include "fonts/editor/FontRewrite.h"
#include "platform/H3SYS_draw.h"
#include "state/HScreenLayout.h"
#include "tests/fonts/FontFixtures.h"

#include <cmath>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SpacingDialog : public FontTest {};

TEST_F(SpacingDialog, TheCaretsCharacterIsShownBetweenItsNeighbours) {
    struct Case {
        const char* text;
        int position;
        const char* shown; // left, middle, right
    } cases[] = {{"ABC", 2, "ABC"}, {"ABC", 1, "XAB"}, {"ABC", 0, "XAB"}, {"ABC", 3, "BCX"},
                 {"ABC", 4, "BCX"}, {"ABC", 9, "BCX"}, {"A", 1, "XAX"},   {"", 1, "XXX"}};
    for (const Case& c : cases) {
        const TSpacingCharacters s = SpacingCharacters(c.text, c.position);
        EXPECT_EQ(std::string({static_cast<char>(s.Left), static_cast<char>(s.Middle),
                               static_cast<char>(s.Right)}),
                  c.shown)
            << c.text << " at " << c.position;
    }
}

TEST_F(SpacingDialog, OffsetsStayWithinTheirLimitsAndWidthsAreNeverNegative) {
    struct Case {
        float typed, taken;
    } offsets[] = {{25, 20}, {-25, -20}, {0.35f, 0.35f}, {20, 20}, {NAN, 0}};
    for (const Case& c : offsets) EXPECT_FLOAT_EQ(ClampSpacingOffset(c.typed), c.taken) << c.typed;
    struct Width {
        float width, s, e, result;
    } widths[] = {{6, 0.5f, 0, 5.5f}, {6, 0, -7, 0}, {6, -1, 1, 8}, {650, -10, 0, 655.35f}};
    for (const Width& w : widths) EXPECT_FLOAT_EQ(SpacedWidth(w.width, w.s, w.e), w.result);
}

TEST_F(SpacingDialog, ConfirmingMovesTheGlyphAndSetsTheWidthInTheFont) {
    RawFont f;
    f.Glyph('A', Bytes().P16(11, 1, 0).P16(10, 3, 10).P16(10, 5, 0)).Width('A', 6);
    f.Glyph('B', Bytes().P16(11, 0, 0).P16(10, 0, 10)).Width('B', 4);
    for (int i = 0; i < kHzeKerningTableSize; ++i)
        f.kerningTable.push_back(static_cast<uint8_t>(i % 7));
    PutFont("SP.HZE", f);
    ASSERT_TRUE(ApplyCharacterSpacing("SP.HZE", 'A', 0.5f, 0));
    auto font = std::make_unique<THzeFontSource>();
    ASSERT_TRUE(ReadFontImage("SP.HZE", *font));
    ASSERT_EQ(font->Glyphs[uint8_t('A')].size(), 3u);
    EXPECT_NEAR(font->Glyphs[uint8_t('A')][0].X, 0.5, 1e-6);
    EXPECT_NEAR(font->Glyphs[uint8_t('A')][2].X, 4.5, 1e-6);
    EXPECT_EQ(IndexEntry(font->Header, 'A').Width, 550);
    EXPECT_EQ(font->Glyphs[uint8_t('B')].size(), 2u); // the others stay
    EXPECT_TRUE(font->HasKerningTable);
    EXPECT_EQ(font->KerningTable.Values[13], 13 % 7);
    // The engine reads the changed font at once.
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 5.5f);
    // An end offset that would leave less than nothing leaves 0.
    ASSERT_TRUE(ApplyCharacterSpacing("SP.HZE", 'B', 0, -7));
    EXPECT_FLOAT_EQ(GetCharWidth('B'), 0.0f);
}

TEST_F(SpacingDialog, TheDialogTakesATypedStartOffsetAndSavesIt) {
    StartProgramWithoutLoop();
    RawFont f;
    f.Glyph('A', Bytes().P16(11, 1, 0).P16(10, 3, 10).P16(10, 5, 0)).Width('A', 6);
    f.Glyph('B', Bytes().P16(11, 0, 0).P16(10, 0, 10)).Width('B', 4);
    PutFont("SP.HZE", f);
    TTextLine line;
    line.FontName = "SP.HZE";
    line.Text = "BAB";
    // Entry 1, the start offset typed as 0.5; entry 3 saves.
    Host().ScriptWait(100);
    ScriptIconMenuClick(1);
    Host().ScriptWait(100);
    Host().ScriptText("0.5");
    Host().ScriptKey(Key(13, 28));
    Host().ScriptWait(200);
    ScriptIconMenuClick(3, true);
    EditCharacterSpacing(line, 2);
    EXPECT_TRUE(Host().ScriptDone());
    FreeFontBuffers();
    SelectFontFile("SP.HZE");
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 5.5f);
    EXPECT_FLOAT_EQ(GetCharWidth('B'), 4.0f);
    // The text line itself is not changed.
    EXPECT_EQ(line.Text.str(), "BAB");
}

// The preview is a framed view at the top left of the graphic area: a groove frame round it and
// the three characters drawn inside the frame.
TEST_F(SpacingDialog, ThePreviewIsAFramedViewOfTheCharacters) {
    StartProgramWithoutLoop();
    RawFont f;
    f.Glyph('A', Bytes().P16(11, 1, 0).P16(10, 3, 10).P16(10, 5, 0)).Width('A', 6);
    PutFont("SP.HZE", f);
    TTextLine line;
    line.FontName = "SP.HZE";
    line.Text = "AAA";
    const int x1 = ScreenLayout.GraphicArea.left, y1 = ScreenLayout.GraphicArea.top;
    const int x2 = x1 + 350, y2 = y1 + 180;
    uint32_t frame = 0, inside = 0;
    int drawn = 0, outside = 0; // pixels of the characters' colour inside it and beyond it
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        const auto& fb = Host().Fb();
        frame = fb.At(x1 + 4, (y1 + y2) / 2);
        inside = fb.At(x1 + 8, y2 - 8);
        for (int y = y1; y <= y2 + 4; ++y)
            for (int x = x1; x <= x2 + 4; ++x) {
                if (GetPixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 8) continue;
                if (x > x2 || y > y2)
                    ++outside;
                else if (x > x1 + 5 && x < x2 - 5 && y > y1 + 5 && y < y2 - 5)
                    ++drawn;
            }
    });
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditCharacterSpacing(line, 2);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(frame, inside) << "a frame round the view";
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
