// Tool paths drawn as wide as the tool cuts: the band's width in pixels against the tool's
// half-width at the path's depth, the width change at a tool block's depth record, tool records
// ignored on request, strokes beyond the view's margin that draw nothing but move the pen, the
// points drawn as dots while the path view shows a raster result, and a rectangle filled in
// exclusive-or mode that a second fill takes away.
#include "vectordata/ToolStrokes.h"

#include "platform/HGRAF.h"
#include "tests/construct/ConstructionFixture.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ToolStrokes : public ConstructionTest {
  protected:
    // Pixels that changed in the screen column of world X, between the world Ys.
    int ChangedInColumn(const TLargeArray<uint32_t>& before, float x, float y0, float y1) {
        int sx, top, bottom;
        Screen(x, y1, sx, top);
        Screen(x, y0, sx, bottom);
        const auto& fb = Host().Fb();
        int n = 0;
        for (int y = std::max(0, top); y <= std::min(fb.height - 1, bottom); ++y)
            n += fb.At(sx, y) != before[static_cast<size_t>(y) * fb.width + sx];
        return n;
    }
    TLargeArray<uint32_t> Blank() {
        DrawViewBackground();
        return Host().Fb().pixels;
    }
    static TToolRecord VTool() {
        TToolRecord t{};
        t.FrS = 0.1f;
        t.FWi = 45; // the cut widens by the depth on each side
        t.SnR = 3;
        t.FEt = 0.5f;
        return t;
    }
};

TEST_F(ToolStrokes, TheBandIsAsWideAsTheToolCuts) {
    const float scale = View.ViewScaleX;
    // A constant width: the tip, 1 mm each side.
    auto before = Blank();
    TToolRecord tip{};
    tip.FrS = 1;
    DrawRecordsWithToolShape({R(11, 10, 20), R(10, 40, 20)}, 1, 13, tip, 9);
    EXPECT_NEAR(ChangedInColumn(before, 25, 10, 30), 2 * scale + 1, 2);

    // Depth records of two tool blocks: 0.5 deep, then 2 deep with a V tool.
    const std::vector<TVectorRecord> path = {R(156, 1, 0.5f, 0), R(11, 10, 10), R(10, 40, 10),
                                             R(156, 1, 2, 0),    R(11, 10, 30), R(10, 40, 30)};
    before = Blank();
    DrawRecordsWithToolShape(path, 0, 13, VTool(), 9);
    const int shallow = ChangedInColumn(before, 25, 5, 15);
    const int deep = ChangedInColumn(before, 25, 25, 35);
    TToolRecord t = VTool();
    t.FEt = 0.5f;
    const float w1 = ToolWidthAtDepth(t);
    t.FEt = 2;
    const float w2 = ToolWidthAtDepth(t);
    ASSERT_GT(w2, w1);
    EXPECT_NEAR(shallow, 2 * w1 * scale + 1, 2);
    EXPECT_NEAR(deep, 2 * w2 * scale + 1, 2);
    // Bit 5: the file's tool records are ignored, both lines at the given tool's depth.
    before = Blank();
    DrawRecordsWithToolShape(path, 0x20, 13, VTool(), 9);
    EXPECT_EQ(ChangedInColumn(before, 25, 25, 35), shallow);
}

// A raster result is plunges: with the display option word's bit 0 each point is a dot, so the
// line between two points leaves its middle untouched.
TEST_F(ToolStrokes, WithTheDotStyleThePointsAreDotsAndNotBands) {
    TToolRecord tip{};
    tip.FrS = 1;
    const std::vector<TVectorRecord> line = {R(11, 10, 20), R(10, 40, 20)};
    auto before = Blank();
    DrawRecordsWithToolShape(line, 1, 13, tip, 9);
    EXPECT_GT(ChangedInColumn(before, 25, 10, 30), 0);

    StrokeDisplay.PathViewStyleFlag = 1;
    before = Blank();
    DrawRecordsWithToolShape(line, 1, 13, tip, 9);
    EXPECT_EQ(ChangedInColumn(before, 25, 10, 30), 0);
    EXPECT_GT(ChangedInColumn(before, 40, 19, 21), 0); // the dot at the end point
    StrokeDisplay.PathViewStyleFlag = 0;
}

TEST_F(ToolStrokes, StrokesBeyondTheMarginDrawNothingButMoveThePen) {
    const auto before = Blank();
    TStrokeState s;
    SetStrokeClip(s);
    s.PrevRadius = s.Radius = 5;
    View.WorldPenX = View.ViewMaxX + 200, View.WorldPenY = 10;
    s.X = View.ViewMaxX + 300, s.Y = 20;
    DrawToolStrokeTo(s);
    EXPECT_EQ(Host().Fb().pixels, before);
    EXPECT_EQ(View.WorldPenX, s.X);
    // From outside into the view: drawn from the margin on.
    s.X = 50, s.Y = 20;
    View.WorldPenY = 20;
    DrawToolStrokeTo(s);
    EXPECT_GT(ChangedInColumn(before, 60, 10, 30), 5);
}

TEST_F(ToolStrokes, AnExclusiveOrFillOfARectangleIsTakenAwayByASecondOne) {
    const auto before = Blank();
    TExtentsPair r{};
    r.Min = R(0, 20, 10), r.Max = R(0, 40, 30);
    XorFillWorldRect(r, 13);
    const auto& fb = Host().Fb();
    int sx0, sy0, sx1, sy1;
    Screen(20, 30, sx0, sy0);
    Screen(40, 10, sx1, sy1);
    // Every pixel of the rectangle changed, none beside it.
    int inside = 0, outside = 0;
    for (int y = sy0 - 3; y <= sy1 + 3; ++y)
        for (int x = sx0 - 3; x <= sx1 + 4; ++x) {
            const bool changed = fb.At(x, y) != before[static_cast<size_t>(y) * fb.width + x];
            const bool in = x >= sx0 && x <= sx1 && y >= sy0 && y <= sy1;
            (in ? inside : outside) += changed;
            if (in) {
                EXPECT_TRUE(changed) << x << ", " << y;
            }
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
    XorFillWorldRect(r, 13);
    EXPECT_EQ(Host().Fb().pixels, before) << "the second fill restores the view";
    // Reaching beyond the world window: nothing.
    r.Max = R(0, View.ViewMaxX + 1, 30);
    XorFillWorldRect(r, 13);
    EXPECT_EQ(Host().Fb().pixels, before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
