// Readouts of vector data: the statistics of a selection (a vertical line is measured too), the
// element kind of a single path, the depth view that splits a segment at the depth levels, the
// depth view of the tool-slot files with its range dialog, and the position readout on a path.
#include "vectordata/PathReadouts.h"

#include "platform/DefaultRecords.h"
#include "platform/HGRAF.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Reference.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class PathReadouts : public ConstructionTest {
  protected:
    void ClickAt(int x, int y) {
        Host().ScriptWait(20);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    }
    static void ClickIn(PathReadouts* t, const TButtonRect& r) {
        t->ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    static void SelectSlots(std::initializer_list<int> slots) {
        TCorrectionSettings g;
        ReadParamGroup(kCorrectionGroup, g);
        g.ClearingDrawOrder = 0;
        std::fill(std::begin(g.SlotInUse), std::end(g.SlotInUse), uint8_t{0});
        for (int n : slots) g.SlotInUse[n] = 1;
        WriteParamGroup(kCorrectionGroup, g);
    }
    // Screen pixels of a length in X.
    static int Pixels(float length) {
        int a, b, y;
        Screen(10, 0, a, y);
        Screen(10 + length, 0, b, y);
        return b - a;
    }
    // The colours met along the screen row of world Y between the world Xs, with their counts.
    std::map<uint32_t, int> ColoursInRow(const TLargeArray<uint32_t>& before, float y, float x0,
                                         float x1) {
        int a, b, sy;
        Screen(x0, y, a, sy);
        Screen(x1, y, b, sy);
        std::map<uint32_t, int> colours;
        const auto& fb = Host().Fb();
        for (int x = a; x <= b; ++x)
            if (fb.At(x, sy) != before[static_cast<size_t>(sy) * fb.width + x])
                ++colours[fb.At(x, sy)];
        return colours;
    }
};

TEST_F(PathReadouts, SelectionStatistics) {
    // A vertical line has no extent in X and is still measured and counted.
    WriteRecords(Sel(), std::vector{R(11, 5, 0), R(10, 5, 10)});
    TSelectionStats s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(s.Records, 2);
    EXPECT_EQ(s.Open, 1);
    EXPECT_FLOAT_EQ(s.Ymax - s.Ymin, 10);
    EXPECT_DOUBLE_EQ(s.Length, 10);
    // Two lone moves at different places count as two closed paths.
    WriteRecords(Sel(), std::vector{R(11, 0, 0), R(11, 9, 9)});
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(s.Closed, 2);
    EXPECT_EQ(s.Open, 0);
    // A closed square and an open 3D line.
    WriteRecords(Sel(), Join({Square(0, 0, 10), {R(11, 20, 0), R(12, 23, 4, 1)}}));
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(s.Closed, 1);
    EXPECT_EQ(s.Open, 1);
    EXPECT_TRUE(s.Is3D);
    EXPECT_NEAR(s.Length, 45, 1e-5);
    EXPECT_FLOAT_EQ(s.Xmax, 23);
    // The element kind of a single path by the Z of its first line.
    auto slot = Square(0, 0, 10);
    slot[1].Z = -905;
    WriteRecords(Sel(), slot);
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(ElementKindMessage(s.KindCode, s.FirstClosed), 2728);
    slot.pop_back();
    WriteRecords(Sel(), slot);
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(ElementKindMessage(s.KindCode, s.FirstClosed), 2729);
    EXPECT_EQ(ElementKindMessage(-916, true), 2730);
    EXPECT_EQ(ElementKindMessage(0, true), 2727);
    EXPECT_EQ(ElementKindMessage(-3, true), 0);
}

TEST_F(PathReadouts, TheDepthViewSplitsASegmentAtTheLevels) {
    // From depth 0 to 6 with levels 2 and 4: three colours, a third of the segment each.
    WriteRecords(kVekAR2, std::vector{R(11, 10, 20, 0), R(12, 40, 20, 6)});
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    DrawFileByDepth(WorkFile(kVekAR2).view(), 9, 10, 12, 2, 4);
    int x0, x1, y;
    Screen(10, 20, x0, y);
    Screen(40, 20, x1, y);
    std::map<uint32_t, int> colours;
    const auto& fb = Host().Fb();
    for (int x = x0; x < x1; ++x)
        if (fb.At(x, y) != before[static_cast<size_t>(y) * fb.width + x]) ++colours[fb.At(x, y)];
    ASSERT_EQ(colours.size(), 3u);
    for (const auto& [colour, n] : colours) EXPECT_NEAR(n, (x1 - x0) / 3.0, 2);
    // In order along the segment: the start, the middle and the end each in its own band.
    const uint32_t a = fb.At(x0 + 2, y), b = fb.At((x0 + x1) / 2, y), c = fb.At(x1 - 3, y);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_TRUE(colours.count(a) && colours.count(b) && colours.count(c));
}

TEST_F(PathReadouts, TheSlotDepthViewDrawsTheSelectedSlotsByTheirOwnDepth) {
    // Slot 0 ramps down to 2, slot 2 to 4; slot 1 is not selected.
    WriteRecords(ToolLayerFileName(0), std::vector{R(11, 10, 10, 0), R(12, 40, 10, 2)});
    WriteRecords(ToolLayerFileName(1), std::vector{R(11, 10, 20, 0), R(12, 40, 20, 2)});
    WriteRecords(ToolLayerFileName(2), std::vector{R(11, 10, 30, 0), R(12, 40, 30, 4)});
    SelectSlots({0, 2});
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    ShowSlotDepthView(false);
    // Each selected slot below its own deepest point in one colour: the whole ramp.
    for (float y : {10.0f, 30.0f}) {
        const auto colours = ColoursInRow(before, y, 10, 40);
        ASSERT_FALSE(colours.empty()) << y;
        const auto most = std::max_element(colours.begin(), colours.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_GE(most->second, Pixels(30) - 1) << y;
    }
    EXPECT_TRUE(ColoursInRow(before, 20, 10, 40).empty()) << "a slot not selected";
}

TEST_F(PathReadouts, TheRangeDialogStepsTypesAndClampsItsLevels) {
    const TDepthRangeLayout l = DepthRangeLayout();
    EXPECT_EQ(l.Popup.x1, Win.ScreenMaxX + 1 - 152);
    EXPECT_EQ(l.Popup.y1, 80);
    // Level 2 one step down and one beyond the maximum (clamped); level 1 typed.
    ClickIn(this, l.Minus[1]);
    ClickIn(this, l.Plus[1]);
    ClickIn(this, l.Plus[1]);
    ClickIn(this, l.Value[0]);
    Type("0.75");
    ClickIn(this, l.Ok);
    float level1 = 2, level2 = 3.95f;
    ASSERT_TRUE(DepthRangeDialog(level1, level2, 9, 7, 0, 4));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_FLOAT_EQ(level1, 0.75f);
    EXPECT_FLOAT_EQ(level2, 4);
    // Cancelled (Esc or the Cancel button): the levels stay.
    for (bool button : {false, true}) {
        ClickIn(this, l.Plus[0]);
        if (button)
            ClickIn(this, l.Cancel);
        else
            Esc();
        EXPECT_FALSE(DepthRangeDialog(level1, level2, 9, 7, 0, 4));
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_FLOAT_EQ(level1, 0.75f);
    }
    // Asked for by the slot view: the levels split the ramp of slot 0 into three colours; slot 3
    // holds a pocket's rings at three depths.
    WriteRecords(ToolLayerFileName(0), std::vector{R(11, 10, 10, 0), R(12, 40, 10, 6)});
    std::vector<TVectorRecord> rings;
    for (int k = 0; k < 3; ++k) {
        const float d = 2.0f * k + 1, z = 1.5f + 2 * k;
        for (const TVectorRecord& r : Square(60 + d, 10 + d, 30 - 2 * d, z)) {
            rings.push_back(r);
            if (r.Op == OpLine) rings.back().Op = OpLine3D;
        }
    }
    WriteRecords(ToolLayerFileName(3), rings);
    SelectSlots({0, 3});
    ClickIn(this, l.Value[0]);
    Type("2");
    ClickIn(this, l.Value[1]);
    Type("4");
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    ShowSlotDepthView(true);
    EXPECT_TRUE(Host().ScriptDone());
    const auto colours = ColoursInRow(before, 10, 10, 40);
    ASSERT_EQ(colours.size(), 3u);
    for (const auto& [colour, n] : colours) EXPECT_NEAR(n, Pixels(30) / 3.0, 2);
    if (!MatchReferencePicture(Host().Fb(), "tests/vectordata/data/SlotDepthView.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(PathReadouts, ThePositionOnAPathLiesAtThePickedShareOfItsSegment) {
    const TVectorRecord a = R(11, 0, 0, 0), b = R(12, 10, 0, 4);
    struct TCase {
        float px, py, x, z;
    } cases[] = {
        {0, 0, 0, 0},   // at A: A
        {10, 0, 10, 4}, // at B: B
        {5, 0, 5, 2},   // the midpoint
        {5, 3, 5, 2},   // anywhere on the middle's perpendicular: the midpoint
        {2.5f, 0, 2.5f, 1},
    };
    for (const TCase& c : cases) {
        const TVectorRecord q = PathPositionAt(a, b, c.px, c.py);
        EXPECT_NEAR(q.X, c.x, 1e-5) << c.px << ", " << c.py;
        EXPECT_NEAR(q.Y, 0, 1e-5);
        EXPECT_NEAR(q.Z, c.z, 1e-5);
    }
    // 2D lines give the plain readout, a 3D end the one with Z.
    const TVectorRecord q = R(10, 1.5f, 2.25f, 0.5f);
    EXPECT_EQ(PathPositionText(R(10), R(10), q).view(), "PosE: X=1.500 Y=2.250");
    EXPECT_EQ(PathPositionText(R(10), R(12), q).view(), "Pos3D: X=1.500 Y=2.250 Z=0.500");
}

TEST_F(PathReadouts, APickedPointIsMarkedOnTheNearestSegment) {
    WriteRecords(Sel(), std::vector{R(11, 10, 10), R(10, 40, 10), R(10, 40, 40)});
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    ScriptClick(25, 11.5f); // nearest the first segment, halfway along it
    ShowPathPoints(true);
    EXPECT_TRUE(Host().ScriptDone());
    // The point's marker at the middle of the first segment; nothing at the second's middle.
    const auto changedNear = [&](float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        int n = 0;
        const auto& fb = Host().Fb();
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                n += fb.At(sx + dx, sy + dy) !=
                     before[static_cast<size_t>(sy + dy) * fb.width + sx + dx];
        return n;
    };
    EXPECT_GT(changedNear(25, 10), 4);
    EXPECT_GT(changedNear(10, 10), 4) << "A";
    EXPECT_GT(changedNear(40, 10), 4) << "B";
    EXPECT_EQ(changedNear(40, 25), 0);
    EXPECT_EQ(ReadRecords(kVekAR2).size(), 3u) << "the points copied for the readout";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
