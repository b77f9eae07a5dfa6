// Sessions of command 50 on the two squares of layer 0: the hatch lines inside them (or around
// them within the work area) behind a hatch block in the target layer, checked by their spacing,
// direction and clearance from the contours; the contours follow when asked; one undo gives the
// drawing back byte for byte.
#include "cam/contour/HatchClearing.h"

#include "tests/cam/ContourOperationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class HatchClearingSession : public ContourOperationTest {
  protected:
    void SetUp() override {
        ContourOperationTest::SetUp();
        ReadParamGroup(kHatchGroup, hatch);
        THatchParams& p = hatch.Params;
        p.Spacing = 1, p.Clearance = 0.25f, p.Angle = 0, p.OwnExtents = 1, p.Connect = 0;
        p.RegionByRegion = 0, p.OneWay = 0;
        hatch.WithContour = 'J';
        WriteParamGroup(kHatchGroup, hatch);
    }
    void RunConfirmed(int boxes = 0) {
        WriteParamGroup(kHatchGroup, hatch);
        WriteParamGroup(kCamOpGroup, settings);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
        AnswerBoxes(boxes);
        Run(50);
    }
    // The single segments of the path (move then one line) and the rest.
    static void Split(const std::vector<TVectorRecord>& path, std::vector<Polyline>& segments,
                      std::vector<Polyline>& rest) {
        for (Polyline& p : PathsOf(path)) (p.size() == 2 ? segments : rest).push_back(p);
    }
    THatchSettings hatch{};
    const std::vector<Polyline> kWalls = {Rectangle(10, 10, 30, 30), Rectangle(50, 10, 60, 20)};
};

TEST_F(HatchClearingSession, InsideLinesAtTheSpacingThenTheContoursAndOneUndo) {
    const auto before = Snapshot();
    RunConfirmed();
    const auto recs = ReadRecords(Layer(2));
    ASSERT_GT(recs.size(), 13u);
    int32_t link = 0;
    std::vector<Polyline> segments, rest;
    Split(PathOfBlock(2, link, PathKindHatch), segments, rest);
    EXPECT_EQ(rest.size(), 2u) << "the two contours follow the lines";
    std::set<double> heights;
    for (const Polyline& s : segments) {
        EXPECT_NEAR(s[0].y, s[1].y, 1e-4) << "horizontal";
        if (s[0].x < 40) heights.insert(std::round(s[0].y * 1000) / 1000);
        for (const Pt& p : Samples({s}, 0.25)) EXPECT_TRUE(Inside(p, kWalls)) << p.x << "," << p.y;
        // The ends keep the clearance from the wall they run towards.
        const bool large = s[0].x < 40;
        const double left = large ? 10 : 50, right = large ? 30 : 60;
        EXPECT_NEAR(std::min(s[0].x, s[1].x), left + 0.25, 1e-3);
        EXPECT_NEAR(std::max(s[0].x, s[1].x), right - 0.25, 1e-3);
    }
    // No gap wider than the spacing from bottom to top of the large square.
    ASSERT_GE(heights.size(), 19u);
    EXPECT_LE(*heights.begin() - 10, 1.0);
    EXPECT_LE(30 - *heights.rbegin(), 1.0);
    for (auto a = heights.begin(), b = std::next(a); b != heights.end(); ++a, ++b)
        EXPECT_LE(*b - *a, 1.0 + 1e-3);
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0))) << "the source stays";
    EXPECT_EQ(Drawing.LayerRecordCount[2], static_cast<int32_t>(recs.size()));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

// Around the contours the box is the work area and region by region is switched off (and so
// stored); the lines stay outside the squares. A clearance above half the spacing is offered to
// be halved.
TEST_F(HatchClearingSession, AroundTheContoursInTheWorkAreaWithoutRegions) {
    hatch.Params.OwnExtents = 0;
    hatch.Params.RegionByRegion = 1;
    hatch.Params.Clearance = 0.8f;
    hatch.WithContour = 'N';
    RunConfirmed(1); // yes: halve it
    THatchSettings stored;
    ReadParamGroup(kHatchGroup, stored);
    EXPECT_EQ(stored.Params.RegionByRegion, 0);
    EXPECT_FLOAT_EQ(stored.Params.Clearance, 0.5f);
    EXPECT_FLOAT_EQ(stored.Params.Xmax, View.WorkArea.upperRight.X);
    int32_t link = 0;
    std::vector<Polyline> segments, rest;
    Split(PathOfBlock(2, link, PathKindHatch), segments, rest);
    EXPECT_GT(segments.size(), 40u);
    for (const Polyline& s : segments)
        for (const Pt& p : Samples({s}, 0.25)) {
            EXPECT_FALSE(Inside(p, kWalls)) << p.x << "," << p.y;
            EXPECT_GE(p.x, View.WorkArea.lowerLeft.X - 1e-3);
            EXPECT_LE(p.y, View.WorkArea.upperRight.Y + 1e-3);
        }
}

TEST_F(HatchClearingSession, ACancelChangesNothing) {
    const auto before = Snapshot();
    const int levels = UndoLevelsHeld();
    Esc();
    Run(50);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(UndoLevelsHeld(), levels);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
