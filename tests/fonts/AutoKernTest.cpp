// Automatic kerning: the value of a pair from its row profiles, pairs of stroke glyphs whose gaps
// are known from their geometry, and a whole font kerned after a TrueType import (DejaVu Sans
// from fonts-dejavu-core).
#include "fonts/import/AutoKern.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/import/TrueTypeImport.h"
#include "kernel/fonts/HZE_kerning.h"
#include "platform/Rounding.h"
#include "platform/host/HostOutline.h"
#include "tests/fonts/FontFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(AutoKernMeasure, ValuesFollowTheFreeFractionAndTheSmallestGap) {
    struct Case {
        const char* what;
        std::vector<int16_t> left, right;
        int32_t al, ar;
        double d;
        int32_t value;
    } cases[] = {
        // Both windows filled (f = 0, g = 0): moved apart by the whole distance.
        {"filled", {0, 0, 0, 0}, {0, 0, 0, 0}, 40, 40, 0.2, 2},
        {"filled, wider distance", {0, 0, 0}, {0, 0, 0}, 30, 30, 1.5, 15},
        // Nothing inside the windows (f = 1): pulled together by the smallest gap.
        {"empty", {10, 10}, {10, 10}, 20, 20, 0.2, -20},
        // Half free with a gap of 4 pixels somewhere: (0.5 x 0.2 - rnd(0.4 x 0.5 x 10) / 10) x 10.
        {"half", {4, 16}, {0, 0}, 20, 20, 0.2, -1},
    };
    for (const Case& c : cases) {
        const TKerningMeasure m = KerningFromProfiles(
            c.left.data(), c.right.data(), static_cast<int>(c.left.size()), c.al, c.ar, c.d);
        EXPECT_EQ(m.Value, c.value) << c.what;
    }
}

// Glyphs of one vertical stroke each, through the whole measuring window (y -3.75 .. 12): every
// row of the window holds both glyphs, so a pair's gap is the same in every row and follows
// from where the strokes stand. The left glyph is drawn with a pen of width 2.11 d.
class AutoKernStrokes : public FontTest {
  protected:
    struct TStroke {
        uint8_t code;
        double x, width; // the stroke's place in its glyph and the glyph's advance
    };
    static constexpr TStroke kStrokes[] = {{'A', 3.5, 4}, {'o', 0.5, 4}, {'T', 4.0, 4}};

    void SetUp() override {
        FontTest::SetUp();
        RawFont f;
        for (const TStroke& s : kStrokes)
            f.Glyph(s.code, Bytes().P16(11, s.x, -5).P16(10, s.x, 14)).Width(s.code, s.width);
        PutFont("STROKES.HZE", f);
        ResetEditorFont();
        EditorFont.FileName = "STROKES.HZE";
        EditorFont.State = 1;
    }
};

// The value the measurement gives for gaps of gl and gr pixels left and right of the column
// where the glyphs meet, in windows of wl and wr pixels.
int32_t ValueForGaps(double gl, double gr, int32_t wl, int32_t wr, double d) {
    constexpr int kRows = 158, kLastRow = 157; // 0 .. 15.75 units at 0.1
    gl = std::clamp(gl, 0.0, double(wl)), gr = std::clamp(gr, 0.0, double(wr));
    const double f = kRows * (gl + gr) / (double(kLastRow) * (wl + wr));
    const double g = (gl + gr) / 10;
    return static_cast<int32_t>(std::clamp<int64_t>(
        RoundEven(((1 - f) * d - RoundEven(g * f * 10) / 10.0) * 10), -127, 127));
}

TEST_F(AutoKernStrokes, PairsArePulledTogetherOrPushedApartByTheGapBetweenTheirStrokes) {
    // Each pair has a slot of its own in the class table.
    SelectFontFile("STROKES.HZE");
    std::vector<int16_t> slots;
    for (const TStroke& s : kStrokes)
        for (const TStroke& t : kStrokes) slots.push_back(KerningSlot(true, s.code, t.code));
    std::sort(slots.begin(), slots.end());
    ASSERT_GE(slots.front(), 0);
    ASSERT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
    for (const double d : {0.2, 0.5}) {
        SelectFontFile("STROKES.HZE");
        AutoKernFont(EditorFont, false, 1, static_cast<float>(d));
        FreeFontBuffers();
        SelectFontFile("STROKES.HZE");
        const double pen = 2.11 * d;
        // The glyphs meet at x = 10; the gaps are counted from the pixel left of it (x 9.9).
        const double meet = 9.9;
        int pulled = 0, pushed = 0;
        for (const TStroke& s : kStrokes) {
            const double h = std::min(s.width / 2 + d, 5.0);
            const int32_t wl = 129 - static_cast<int32_t>(RoundEven((13 - h) * 10));
            // The left stroke's right edge, the glyph placed so that its advance ends at 10 - pen.
            const double edgeLeft = 10 - pen - s.width + s.x + pen / 2;
            for (const TStroke& t : kStrokes) {
                const double k = std::min(t.width / 2 + d, h);
                const int32_t wr = static_cast<int32_t>(RoundEven((13 + k) * 10)) - 129;
                const double gl = (meet - edgeLeft) * 10, gr = (10 + t.x - meet) * 10;
                // A pixel either way on each side brackets the value.
                int32_t lo = 127, hi = -127;
                for (const double el : {-1.0, 0.0, 1.0})
                    for (const double er : {-1.0, 0.0, 1.0}) {
                        const int32_t v = ValueForGaps(gl + el, gr + er, wl, wr, d);
                        lo = std::min(lo, v), hi = std::max(hi, v);
                    }
                EXPECT_LE(hi - lo, 4) << "a bracket that still tells values apart";
                const int16_t v = KerningValue(s.code, t.code);
                EXPECT_GE(v, lo) << s.code << t.code << " d " << d;
                EXPECT_LE(v, hi) << s.code << t.code << " d " << d;
                pulled += v<0, pushed += v> 0;
            }
        }
        EXPECT_GT(pulled, 0);
        EXPECT_GT(pushed, 0);
    }
}

class AutoKernTest : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        host::ForgetTrueTypeFaces();
        BuildTrueTypeFontList();
        const TTrueTypeStyleEntry* e = nullptr;
        for (const auto& x : TrueTypeFontList.Entries)
            if (x.Label.view() == "DejaVu Sans\tN ") e = &x;
        if (!e) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ResetEditorFont();
        ConvertTrueTypeFont("DejaVu Sans", "DejaVu Sans", "1000" + std::string(e->Fields.view()),
                            false, false);
    }
};

TEST_F(AutoKernTest, AnImportedFontGetsAClassTableThatPullsOpenPairsTogether) {
    ASSERT_EQ(EditorFont.FileName.view(), "DejaVu Sans.HZE");
    AutoKernEditorFont();
    FreeFontBuffers();
    SelectFontFile("DejaVu Sans.HZE");
    // The distance is kept in the header and the table follows the glyph data.
    EXPECT_EQ(FontEngine.Header.KerningDistance, 20);
    EXPECT_EQ(ReadFile("DejaVu Sans.HZE").size(),
              sizeof(THzeHeader) + static_cast<size_t>(HzeDataSize(FontEngine.Header)) +
                  sizeof(THzeKerningTable));
    ASSERT_TRUE(FontEngine.Kerning && FontEngine.Kerning->Present);
    // Open shapes that face each other come closer; two stems stay apart.
    EXPECT_LT(KerningValue('A', 'V'), 0);
    EXPECT_LT(KerningValue('T', 'o'), 0);
    EXPECT_LT(KerningValue('A', 'V'), KerningValue('H', 'H'));
    EXPECT_LT(KerningValue('L', 'T'), KerningValue('H', 'I'));
    // Umlauts at their DOS positions take part; the space and unclassed codes do not.
    EXPECT_LT(KerningValue('T', 132), 0);
    EXPECT_EQ(KerningValue(' ', 'A'), 0);
    EXPECT_EQ(KerningValue('.', 'T'), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
