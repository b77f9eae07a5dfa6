// The scan-line engine of closed contours: areas of squares, rings and diamonds, direction errors
// of nested contours that run the same way, orientation by the leftmost point, and a session of
// the area readout (command 8802) on a layer with a hole.
#include "vectordata/ContourAreas.h"

#include "platform/HGRAF.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Box(float x, float y, float w, float h, bool clockwise = false) {
    std::vector<TVectorRecord> b = {R(11, x, y), R(10, x + w, y), R(10, x + w, y + h),
                                    R(10, x, y + h), R(10, x, y)};
    if (clockwise) {
        std::reverse(b.begin(), b.end());
        b.front().Op = OpMove;
        b.back().Op = OpLine;
    }
    return b;
}

class ContourAreas : public ConstructionTest {};

TEST_F(ContourAreas, AreasOfSquaresRingsAndDiamonds) {
    struct TCase {
        const char* name;
        std::vector<TVectorRecord> contours;
        double step, low, high;
    };
    const std::vector<TVectorRecord> diamond = {R(11, 5, 0), R(10, 10, 5), R(10, 5, 10),
                                                R(10, 0, 5), R(10, 5, 0)};
    const TCase cases[] = {
        {"square", Box(0, 0, 10, 10), 0.1, 99.9, 100.1},
        // Scan lines through the diamond's side vertices are moved and counted once.
        {"diamond", diamond, 0.5, 49, 51},
        {"ring", Join({Box(0, 0, 20, 20), Box(5, 5, 10, 10, true)}), 0.1, 299.9, 300.1},
        {"two apart", Join({Box(0, 0, 10, 10), Box(20, 0, 5, 4)}), 0.05, 119.9, 120.1},
    };
    for (const TCase& c : cases) {
        const TContourScan s = ScanContours(c.contours, -1, true, c.step);
        EXPECT_FALSE(s.DirectionError) << c.name;
        EXPECT_FALSE(s.Failed) << c.name;
        EXPECT_GE(s.SpanSum * c.step, c.low) << c.name;
        EXPECT_LE(s.SpanSum * c.step, c.high) << c.name;
    }
    // Measuring takes the whole contour even where the view ends halfway up it.
    View.ViewOriginY = 0;
    View.ViewMaxY = 5;
    const TContourScan half = ScanContours(Box(0, 0, 10, 10), -1, true, 0.1);
    EXPECT_NEAR(half.SpanSum * 0.1, 100, 1);
}

TEST_F(ContourAreas, NestedContoursRunningTheSameWayAreADirectionError) {
    Host().ScriptWait(20);
    AnswerBoxes(1);
    const TContourScan s =
        ScanContours(Join({Box(0, 0, 20, 20), Box(5, 5, 10, 10)}), -1, true, 0.5);
    EXPECT_TRUE(s.DirectionError);
    EXPECT_EQ(TakeBox(), GetText(58, -40).str());
}

TEST_F(ContourAreas, OrientationByTheLeftmostPoint) {
    EXPECT_TRUE(ContourIsPositive(Box(0, 0, 10, 10)));
    EXPECT_FALSE(ContourIsPositive(Box(0, 0, 10, 10, true)));
    // The leftmost point in the middle of a path, and a triangle both ways.
    EXPECT_TRUE(
        ContourIsPositive({R(11, 5, 0), R(10, 10, 5), R(10, 5, 10), R(10, 0, 5), R(10, 5, 0)}));
    EXPECT_FALSE(
        ContourIsPositive({R(11, 5, 0), R(10, 0, 5), R(10, 5, 10), R(10, 10, 5), R(10, 5, 0)}));
    EXPECT_FALSE(ContourIsPositive({R(11), R(10, 1), R(10, 1, 1)}));
}

TEST_F(ContourAreas, TheReadoutOfALayerWithAHole) {
    PutLayer(
        0, Join({Box(10, 10, 20, 20), Box(15, 15, 10, 10, true), {R(11, 40, 10), R(10, 45, 12)}}));
    Type("0.05");
    Host().ScriptWait(20); // the answer comes once the box waits, not to the checks for Esc
    AnswerBoxes(1);
    Program.CurrentCommand = 8802;
    ShowContourAreas();
    EXPECT_TRUE(Host().ScriptDone());
    const std::string box = TakeBox();
    ASSERT_NE(box.find(GetText(2427, -39).str()), std::string::npos) << box;
    const size_t at = box.find("= ");
    ASSERT_NE(at, std::string::npos) << box;
    const double area = std::strtod(box.c_str() + at + 2, nullptr);
    EXPECT_NEAR(area, 300, 1) << box;
    EXPECT_NE(box.find(" cm\xB2"), std::string::npos);
    // Only open paths: no closed contour.
    PutLayer(0, {R(11, 40, 10), R(10, 45, 12)});
    Host().ScriptWait(20);
    AnswerBoxes(1);
    ShowContourAreas();
    EXPECT_EQ(TakeBox(), GetText(1812, -39).str() + " 0");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
