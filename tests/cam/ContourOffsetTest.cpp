// Sessions of command 700 on a selected square: the dialog confirmed with the stored settings,
// the tool block with the offset paths in the target layer (checked by their distances from the
// square), the source kept or taken by the delete switch, and one undo that gives the drawing
// back byte for byte.
#include "cam/contour/ContourOffset.h"

#include "platform/H3SYS_draw.h"
#include "tests/cam/ContourOperationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ContourOffsetSession : public ContourOperationTest {
  protected:
    void SetUp() override {
        ContourOperationTest::SetUp();
        PutLayer(0, Square(50, 10, 10));
        Select();
    }
    // Stores the type and its distances and runs the command, confirming the dialog as it is;
    // the boxes that follow are confirmed, or answered by the typed text.
    void RunType(int16_t type, float distance, float limit = 1, char deleteOriginal = 'N',
                 int boxes = 0, const std::string& typed = "") {
        settings.OffsetType = type;
        settings.PathOffset = distance;
        settings.OffsetLimit = limit;
        settings.DeleteOriginal = deleteOriginal;
        settings.SaveWithTool = 'J';
        WriteParamGroup(kCamOpGroup, settings);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
        AnswerBoxes(boxes);
        if (!typed.empty()) {
            Host().ScriptWait(40);
            Host().ScriptText(typed);
        }
        Run(700);
    }
    // The paths behind the block of layer 2.
    std::vector<Polyline> PathsBehindBlock() {
        int32_t link = 0;
        auto paths = PathsOf(PathOfBlock(2, link));
        EXPECT_EQ(link, -1) << "the offset stores no operation";
        return paths;
    }
    // The nearest and farthest distance of a path from the square.
    std::pair<double, double> Spread(const Polyline& path) {
        double lo = 1e9, hi = 0;
        for (const Pt& p : Samples({path}, 0.1)) {
            const double d = DistanceTo(p, {kSquare});
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        return {lo, hi};
    }
    void Select() {
        WriteRecords(Sel(), Square(10, 10, 20));
        Drawing.MarkActive = 1;
    }
    const Polyline kSquare = Rectangle(10, 10, 30, 30);
};

TEST_F(ContourOffsetSession, CopyWithDeleteMovesTheSelectionBehindTheBlock) {
    const auto before = Snapshot();
    RunType(OffsetCopy, 1, 1, 'J');
    EXPECT_EQ(Drawing.MarkActive, 0) << "the selection is taken";
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0))) << "the rest of the layer stays";
    int32_t link = 0;
    const auto path = PathOfBlock(2, link);
    EXPECT_TRUE(SameRecords(path, Square(10, 10, 20))) << "the contour unchanged";
    const auto recs = ReadRecords(Layer(2));
    EXPECT_FLOAT_EQ(recs[0].X, 10) << "the block's extents are the contours'";
    EXPECT_FLOAT_EQ(recs[1].Y, 30);
    EXPECT_EQ(Drawing.LayerRecordCount[2], static_cast<int32_t>(recs.size()));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

// Each type's paths at their distances from the square (which runs counter-clockwise): one
// offset outside, beside the sides and round the corners; the square and parallel rings at the
// step up to the limit; the double offset out by the distance with its corners rounded by twice
// the distance. The selection goes back into its layer.
TEST_F(ContourOffsetSession, EachTypeLeavesItsPathsAtTheirDistances) {
    const double kChord = 0.05; // the rounding of an outer corner is a polygon round the arc
    struct Case {
        int16_t type;
        float distance, limit;
        std::vector<std::pair<double, double>> spreads; // nearest, farthest per path
    };
    for (const Case& c : {Case{OffsetOnce, 1.5f, 1, {{1.5, 1.5}}},
                          Case{OffsetParallelToLimit,
                               0.5f,
                               2.0f,
                               {{0, 0}, {0.5, 0.5}, {1.0, 1.0}, {1.5, 1.5}, {2.0, 2.0}}},
                          Case{OffsetDouble, 1, 1, {{2 - std::sqrt(2.0), 1}}}}) {
        SCOPED_TRACE(c.type);
        PutLayer(2, {});
        Select();
        const auto before = Snapshot();
        RunType(c.type, c.distance, c.limit);
        auto paths = PathsBehindBlock();
        std::vector<std::pair<double, double>> spreads;
        for (const Polyline& p : paths) spreads.push_back(Spread(p));
        std::sort(spreads.begin(), spreads.end());
        ASSERT_EQ(spreads.size(), c.spreads.size());
        for (size_t k = 0; k < spreads.size(); ++k) {
            // The double offset's nearest point lies on the rounding of a corner.
            EXPECT_GE(spreads[k].first, c.spreads[k].first - 2e-3) << k;
            EXPECT_LE(spreads[k].first,
                      c.spreads[k].first + (c.type == OffsetDouble ? kChord : 2e-3))
                << k;
            EXPECT_GE(spreads[k].second, c.spreads[k].second - 2e-3) << k;
            EXPECT_LE(spreads[k].second, c.spreads[k].second + kChord) << k;
        }
        for (const Pt& p : Samples(paths, 0.2))
            EXPECT_FALSE(Inside(p, {kSquare}) && DistanceTo(p, {kSquare}) > 1e-3)
                << "outside: " << p.x << "," << p.y;
        EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)) + before.at(Sel()))
            << "the selection goes back into its layer";
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_EQ(Snapshot(), before);
    }
}

// Type 5 shows the offset and asks: kept, it runs round the square at the distance (a little
// more where a polygon rounds a corner); declined, nothing follows the block and the preview
// leaves the screen.
TEST_F(ContourOffsetSession, TheOffsetWithCornersIsKeptOnlyOnYes) {
    const float d = 1.5f;
    RunType(OffsetWithCornersType, d, 1, 'N', 1);
    const auto kept = PathsBehindBlock();
    ASSERT_FALSE(kept.empty());
    for (const Pt& p : Samples(kept, 0.1)) {
        EXPECT_FALSE(Inside(p, {kSquare})) << p.x << "," << p.y;
        EXPECT_GE(DistanceTo(p, {kSquare}), d - 2e-3) << p.x << "," << p.y;
        EXPECT_LE(DistanceTo(p, {kSquare}), d + 0.05) << p.x << "," << p.y;
    }
    for (const Pt& side : {Pt{20, 10 - d}, Pt{30 + d, 20}, Pt{20, 30 + d}, Pt{10 - d, 20}})
        EXPECT_LT(DistanceTo(side, kept), 2e-3) << side.x << "," << side.y;

    PutLayer(2, {});
    Select();
    RunType(OffsetWithCornersType, d, 1, 'N', 0, "n");
    EXPECT_EQ(ReadRecords(Layer(2)).size(), static_cast<size_t>(kToolBlockHead + 1));
    // The preview's line left of the square is gone (its colour nowhere along it).
    int32_t left = 0;
    for (double t = 0.1; t < 0.9; t += 0.01) {
        int x, y;
        Screen(10 - d, 10 + 20 * t, x, y);
        left += GetPixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y)) == 13;
    }
    EXPECT_EQ(left, 0);
}

// A step of 0 or one above the limit is told; the block stays with nothing behind it. An open
// contour stops the double offset per contour with its message, after the closed ones before it.
TEST_F(ContourOffsetSession, RefusedDistancesAndOpenContoursAreTold) {
    RunType(OffsetParallelToLimit, 3, 2, 'N', 1);
    EXPECT_EQ(ReadRecords(Layer(2)).size(), static_cast<size_t>(kToolBlockHead + 1));
    EXPECT_NE(TakeBox().find(GetText(2330, -39).str()), std::string::npos);

    PutLayer(2, {});
    auto open = Square(40, 10, 5);
    open.pop_back();
    WriteRecords(Sel(), Join({Square(10, 10, 20), open, Square(10, 35, 5)}));
    Drawing.MarkActive = 1;
    RunType(OffsetDoublePerContour, 1, 1, 'N', 1);
    EXPECT_NE(TakeBox().find(GetText(1641, -39).str()), std::string::npos);
    const auto paths = PathsBehindBlock();
    ASSERT_EQ(paths.size(), 1u) << "only the square before the open contour";
    for (const Pt& p : Samples(paths, 0.2)) EXPECT_LT(DistanceTo(p, {kSquare}), 1.0 + 1e-3);
}

// Without "save with tool" no block is written; a tool of -1 with it cancels after the dialog.
TEST_F(ContourOffsetSession, TheToolSwitchDecidesTheBlock) {
    settings.SaveWithTool = 'N';
    settings.OffsetType = OffsetCopy;
    WriteParamGroup(kCamOpGroup, settings);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(700);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(2)), Square(10, 10, 20)));

    PutLayer(2, {});
    Select();
    const auto before = Snapshot();
    const int levels = UndoLevelsHeld();
    settings.SaveWithTool = 'J';
    settings.ToolNumber = -1;
    WriteParamGroup(kCamOpGroup, settings);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(700);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(UndoLevelsHeld(), levels);
}

// Type 2 clears the work area around the square with rings at the distance: nothing inside the
// square, nothing beyond the work area grown by the distance, and no spot of the area round the
// square (short of its edge) farther than about half the distance from a ring (a little more
// where the rounded rings of the square meet the straight ones of the edge). Type 6 moves an open
// path sideways.
TEST_F(ContourOffsetSession, ClearingAroundAndTheSidewaysParallel) {
    // At 2.5 the rings of the square and of the edge meet on lines at the second and fourth
    // ring; at 5 the first rings meet left of and below the square.
    for (const float d : {2.5f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "at " << d);
        PutLayer(2, {});
        Select();
        RunType(OffsetClearAroundType, d);
        // The rings, joined where the next one starts near the end of the last.
        const auto rings = PathsBehindBlock();
        ASSERT_FALSE(rings.empty());
        for (const Pt& p : Samples(rings, 0.25)) {
            EXPECT_FALSE(Inside(p, {kSquare}) && DistanceTo(p, {kSquare}) > 1e-3)
                << "inside: " << p.x << "," << p.y;
            EXPECT_TRUE(p.x >= -d - 1e-3 && p.x <= 100 + d + 1e-3 && p.y >= -d - 1e-3 &&
                        p.y <= 50 + d + 1e-3)
                << "beyond the area: " << p.x << "," << p.y;
        }
        // The outermost ring runs at the distance inside the area's edge.
        for (double x = d; x < 100 - d; x += 1.7)
            for (double y = d; y < 50 - d; y += 1.7) {
                const Pt p{x, y};
                if (Inside(p, {kSquare})) continue;
                EXPECT_LE(DistanceTo(p, rings), 0.6 * d) << "left: " << x << "," << y;
            }
    }

    PutLayer(2, {});
    const Polyline open = {{10, 10}, {30, 10}, {30, 25}};
    WriteRecords(Sel(), RecordsOf({open}));
    Drawing.MarkActive = 1;
    RunType(OffsetSnappedLine, 1.5f);
    const auto moved = PathsBehindBlock();
    ASSERT_EQ(moved.size(), 1u);
    // At the distance along the legs and their ends, a little more round the outer corner.
    for (const Pt& p : Samples(moved, 0.1)) {
        EXPECT_GE(DistanceTo(p, {open}), 1.5 - 2e-3);
        EXPECT_LE(DistanceTo(p, {open}), 1.5 * std::sqrt(2.0) + 2e-3);
    }
    ASSERT_GT(moved.front().size(), 2u);
    EXPECT_NEAR(DistanceTo(moved.front().front(), {open}), 1.5, 2e-3);
    EXPECT_NEAR(DistanceTo(moved.front().back(), {open}), 1.5, 2e-3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
