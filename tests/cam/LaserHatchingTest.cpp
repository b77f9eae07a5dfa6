// Sessions of command 710 on the two squares of layer 0: hatch lines in every direction of the
// set inside the squares (sunk), the contours after them, all behind the block of the laser tool
// named by its direction count; the source kept without doubling; one undo step.
#include "cam/contour/LaserHatching.h"

#include "tests/cam/ContourOperationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(LaserDirections, EachSetHatchesAtEvenSteps) {
    EXPECT_EQ(LaserDirectionAngles(1), std::vector<float>({0}));
    EXPECT_EQ(LaserDirectionAngles(4), std::vector<float>({0, 45, 90, 135}));
    EXPECT_EQ(LaserDirectionAngles(6), std::vector<float>({0, 30, 60, 90, 120, 150}));
    EXPECT_TRUE(LaserDirectionAngles(0).empty());
    EXPECT_TRUE(LaserDirectionAngles(7).empty());
}

class LaserHatchingSession : public ContourOperationTest {
  protected:
    void RunSet(uint8_t directions, int boxes = 0, bool confirm = true) {
        settings.LaserParamSet = 7;
        settings.PathOffset = 0;
        settings.RaisedSunk = 2; // sunk: hatched inside
        settings.LaserLineSpacing = 0.5f;
        settings.DeleteOriginal = 'N';
        WriteParamGroup(kCamOpGroup, settings);
        THatchSettings h;
        ReadParamGroup(kHatchGroup, h);
        h.WithContour = 'J';
        h.DirectionSet = directions;
        WriteParamGroup(kHatchGroup, h);
        if (confirm) {
            Host().ScriptWait(20);
            Host().ScriptKey(Key(host::VkF1, 59));
        }
        AnswerBoxes(boxes);
        Run(710);
    }
    const std::vector<Polyline> kWalls = {Rectangle(10, 10, 30, 30), Rectangle(50, 10, 60, 20)};
};

TEST_F(LaserHatchingSession, EveryDirectionOfTheSetInsideThenTheContours) {
    for (const uint8_t set : {uint8_t{2}, uint8_t{4}}) {
        SCOPED_TRACE(+set);
        PutLayer(2, {});
        const auto before = Snapshot();
        RunSet(set);
        EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0))) << "the layer keeps its contours once";
        int32_t link = 0;
        const auto path = PathOfBlock(2, link, PathKindHatch);
        // The laser tool: its parameter set as tool number, named by its directions.
        const auto recs = ReadRecords(Layer(2));
        TToolBlock block;
        std::memcpy(block.Rec, recs.data(), sizeof block.Rec);
        TToolRecord tool;
        InitToolRecord(tool, 1);
        ToolFromBlock(block, tool);
        EXPECT_EQ(+tool.WSt, 7);
        EXPECT_EQ(tool.Name.str(), "Laser " + std::to_string(set) + " Richtung(en)");
        std::set<int> directions;
        size_t contours = 0;
        for (const Polyline& p : PathsOf(path)) {
            if (p.size() != 2) {
                ++contours;
                continue;
            }
            const double a = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 180 / M_PI;
            directions.insert(static_cast<int>(std::lround(std::fmod(a + 360, 180))) % 180);
            for (const Pt& q : Samples({p}, 0.25)) EXPECT_TRUE(Inside(q, kWalls));
        }
        EXPECT_EQ(contours, 2u) << "the contours follow the lines";
        std::set<int> expected;
        for (const float a : LaserDirectionAngles(set)) expected.insert(static_cast<int>(a));
        EXPECT_EQ(directions, expected);
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_EQ(Snapshot(), before);
    }
}

// A direction whose hatch fails is told by its angle, and the other directions are still made:
// a long strip whose top edge carries more points than a band of horizontal lines may hold
// fails at 0 degrees but not at 90.
TEST_F(LaserHatchingSession, AFailingDirectionIsToldAndTheOthersStay) {
    std::vector<TVectorRecord> strip = {R(11, 10, 20)};
    for (int k = 0; k <= 31000; ++k) strip.push_back(R(10, 10 + 80.0f * k / 31000, 20.5f));
    strip.push_back(R(10, 90, 20));
    strip.push_back(R(10, 10, 20));
    PutLayer(0, strip);
    PutLayer(2, {});
    // The long hatch looks for Esc all the time: the box is answered once it is there.
    Messages.LastBoxText.clear();
    std::function<void()> answer = [&] {
        if (Messages.LastBoxText.empty()) {
            Host().ScriptWait(1);
            Host().ScriptCall(answer);
        } else
            Host().ScriptKey(Key(host::VkReturn, 28));
    };
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Host().ScriptCall(answer);
    RunSet(2, 0, false);
    const std::string box = TakeBox();
    EXPECT_NE(box.find(GetText(57, -39).str() + " 0"), std::string::npos) << box;
    EXPECT_EQ(box.find(" 90"), std::string::npos) << "only the failing direction is named";
    int32_t link = 0;
    size_t vertical = 0, horizontal = 0;
    for (const Polyline& p : PathsOf(PathOfBlock(2, link, PathKindHatch))) {
        if (p.size() != 2) continue;
        if (std::fabs(p[0].x - p[1].x) < 1e-3) ++vertical;
        if (std::fabs(p[0].y - p[1].y) < 1e-3) ++horizontal;
    }
    EXPECT_GT(vertical, 150u) << "the lines at 90 degrees are made";
    EXPECT_EQ(horizontal, 0u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
