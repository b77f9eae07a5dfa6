// Profile shapes as geometry (slopes, arcs on their circles, curves between their ends, the flip)
// and the preparation of a hand-drawn profile: its work area and guide lines.
#include "construct/ProfileShapeTool.h"
#include "tests/construct/ConstructionFixture.h"

#include "construct/ProfileShapes.h"
#include "kernel/ProfileFiles.h"
#include "platform/FrameServices.h"
#include "state/DrawingAids.h"
#include "vectordata/Selection.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TProfileShape Shape(uint8_t kind, float h, float a, float angle) {
    TProfileShape s{};
    s.Kind = kind;
    s.Height = h;
    s.StartFlat = a;
    s.Angle = angle;
    return s;
}

TEST(ProfileShapes, SlopesArcsAndCurvesByTheirGeometry) {
    // A 45-degree slope after a flat start of 2: (0, 3), (2, 3), (5, 0).
    auto v = BuildProfileShapePoints(Shape(1, 3, 2, 45), 10);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[2].X, 5, 1e-5);
    EXPECT_NEAR(v[2].Y, 0, 1e-6);
    // Turned over, the same slope rises: every height becomes H - y.
    TProfileShape flipped = Shape(1, 3, 2, 45);
    flipped.Flip = 1;
    v = BuildProfileShapePoints(flipped, 10);
    EXPECT_NEAR(v[0].Y, 0, 1e-6);
    EXPECT_NEAR(v[2].Y, 3, 1e-6);
    // The convex arc lies on the circle of radius H around (0, 0) and ends at (H, 0).
    v = BuildProfileShapePoints(Shape(3, 4, 0, 0), 10);
    ASSERT_GT(v.size(), 5u);
    for (const TVectorRecord& p : v) EXPECT_NEAR(std::hypot(+p.X, +p.Y), 4, 1e-3);
    EXPECT_NEAR(v.back().X, 4, 1e-3);
    // The concave arc lies on the circle around (H, H) and ends level at (H, 0).
    v = BuildProfileShapePoints(Shape(2, 4, 0, 0), 10);
    for (const TVectorRecord& p : v) EXPECT_NEAR(std::hypot(p.X - 4, p.Y - 4), 4, 1e-3);
    EXPECT_NEAR(v.back().X, 4, 1e-3);
    EXPECT_NEAR(v.back().Y, 0, 1e-3);
    // A three-point curve runs from (A, H) to (A + end X, 0) in its resolution, with a tail.
    TProfileShape q = Shape(4, 2, 1, 0);
    q.EndX = 6;
    q.Control3[0] = 3, q.Control3[1] = 0;
    q.Tail = 2;
    v = BuildProfileShapePoints(q, 20);
    ASSERT_EQ(v.size(), 2u + 20u + 1u);
    EXPECT_NEAR(v[21].X, 7, 1e-5);
    EXPECT_NEAR(v.back().X, 9, 1e-5);
    for (size_t k = 2; k < v.size(); ++k) EXPECT_LE(+v[k].Y, v[k - 1].Y + 1e-6);
}

class ProfileTool : public ConstructionTest {};

TEST_F(ProfileTool, AHandDrawnProfileGetsItsWorkAreaAndGuides) {
    TGuideLines g1{};
    for (float& v : g1.X) v = kNoGuideLine;
    for (float& v : g1.Y) v = kNoGuideLine;
    g1.X[0] = 33;
    g1.Snapping = 1;
    WriteGroup(g1);
    uint8_t raw[443] = {};
    WriteParamGroup(TGuideLines::kSecondGroup, raw, sizeof raw);
    auto s = ReadGroup<TProfileShape>();
    PrepareProfileDrawing(s, 100, 20);
    EXPECT_FLOAT_EQ(View.WorkArea.lowerLeft.X, -10);
    EXPECT_FLOAT_EQ(View.WorkArea.lowerLeft.Y, -2);
    EXPECT_FLOAT_EQ(View.WorkArea.upperRight.X, 110);
    EXPECT_FLOAT_EQ(View.WorkArea.upperRight.Y, 22);
    const auto lines = ReadGroup<TGuideLines>();
    EXPECT_EQ(+lines.X[0], 0.0f);
    EXPECT_EQ(+lines.X[1], 100.0f);
    EXPECT_LE(+lines.X[2], kNoGuideLine);
    EXPECT_EQ(+lines.Y[1], 20.0f);
    EXPECT_EQ(lines.Snapping, 1);
    // The first use copied group 1 into group 44 and marked it.
    ReadParamGroup(TGuideLines::kSecondGroup, raw, sizeof raw);
    EXPECT_EQ(raw[442], 1);
    float x0 = 0;
    std::memcpy(&x0, raw, 4);
    EXPECT_EQ(x0, 33.0f);
    EXPECT_EQ(+ReadGroup<TProfileShape>().Box[1].X, 100.0f);
}

TEST(ProfileShapes, AContourIsJudgedByTheWayItRuns) {
    const auto path = [](std::vector<std::pair<float, float>> pts) {
        std::vector<TVectorRecord> out;
        for (const auto& [x, y] : pts)
            out.push_back(TVectorRecord{out.empty() ? OpMove : OpLine, x, y, 0});
        return out;
    };
    struct Case {
        std::vector<TVectorRecord> p;
        bool backwards;
        std::vector<size_t> runningBack;
    };
    const Case cases[] = {
        {path({{0, 0}, {2, 1}, {5, 1}}), false, {}},
        {path({{5, 1}, {2, 1}, {0, 0}}), true, {1, 2}},
        // Forward from end to end, but with a loop back in the middle.
        {path({{0, 0}, {4, 1}, {3, 2}, {10, 2}}), false, {2}},
        // Ends forward, but it starts far from its lowest X.
        {path({{5, 0}, {0, 1}, {10, 1}}), true, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileRunsBackwards(c.p), c.backwards);
        EXPECT_EQ(BackwardProfilePoints(c.p), c.runningBack);
    }
    // Turned round, a backward path runs forward through the same points.
    const std::vector<TVectorRecord> turned = ReverseProfilePath(cases[1].p);
    EXPECT_FALSE(ProfileRunsBackwards(turned));
    EXPECT_TRUE(BackwardProfilePoints(turned).empty());
    EXPECT_EQ(+turned[0].Op, OpMove);
    EXPECT_EQ(+turned[2].Op, OpLine);
    EXPECT_EQ(+turned[2].X, +cases[1].p[0].X);
}

// A contour drawn from right to left and away from the origin: the user agrees to turn it round
// and to move it to 0, 0, and chooses the file; the profile is written as point records.
TEST_F(ProfileTool, AContourIsSavedAsAProfileAfterTheUsersConsent) {
    WriteRecords(Sel(), std::vector{R(OpMove, 12, 3), R(OpLine, 7, 5), R(OpLine, 2, 6)});
    Drawing.MarkActive = 1;
    static std::string chosen;
    chosen = Path("SAVED.PLI").string();
    const auto saved = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
        out = Str255(chosen);
    };
    AnswerBoxes(2); // turn it round, move it to 0, 0
    const bool done = SaveContourAsProfile(SelectionFileName().view());
    FrameServices.ChooseFile = saved;
    ASSERT_TRUE(done);
    EXPECT_TRUE(Host().ScriptDone());
    const std::string bytes = ReadFile("SAVED.PLI");
    ASSERT_EQ(bytes.size(), 3u * 9);
    const std::vector<TH2RRecord> p = ReadProfilePoints(chosen);
    ASSERT_EQ(p.size(), 3u);
    // The same points, turned round and moved by (-2, -3).
    EXPECT_EQ(+p[0].Op, OpMove);
    EXPECT_FLOAT_EQ(+p[0].X, 0);
    EXPECT_FLOAT_EQ(+p[0].Y, 3);
    EXPECT_FLOAT_EQ(+p[1].X, 5);
    EXPECT_FLOAT_EQ(+p[1].Y, 2);
    EXPECT_FLOAT_EQ(+p[2].X, 10);
    EXPECT_FLOAT_EQ(+p[2].Y, 0);
    // Two paths are refused.
    WriteRecords(Sel(),
                 std::vector{R(OpMove, 0, 0), R(OpLine, 1, 1), R(OpMove, 2, 0), R(OpLine, 3, 1)});
    AnswerBoxes();
    EXPECT_FALSE(SaveContourAsProfile(SelectionFileName().view()));
    EXPECT_EQ(TakeBox(), GetText(3924, -39).str());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
