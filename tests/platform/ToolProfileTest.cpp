// The tool profile preview: the outline of flat, pointed and ball tools, the drawn box, the tool
// table read from the parameters, and the preview inside the parameter dialog.
#include "tests/platform/WidgetFixture.h"

#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolProfile.h"
#include "state/VumoPar.h"

#include <cmath>
#include <cstring>

namespace vumo {
namespace VUMO_TEST_LOCAL {

TToolRecord Tool(float radius, float tip, float angle, float ball, float depth) {
    TToolRecord t{};
    t.SnR = radius;
    t.FrS = tip;
    t.FWi = angle;
    t.FrK = ball;
    t.FEt = depth;
    return t;
}

TEST(ToolOutline, FlatToolIsARectangleUpToTheShaft) {
    const TToolOutline o = ToolOutline(Tool(3, 1.5f, 0, 0, 1));
    // The width at the depth of a flat tool is its tip: from the tip straight up.
    ASSERT_EQ(o.points.size(), 8u);
    EXPECT_FLOAT_EQ(o.width, 1.5f);
    const float expected[4][2] = {{0, 0}, {1.5f, 0}, {1.5f, 0}, {1.5f, 1000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(o.points[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(o.points[i].y, expected[i][1]) << i;
        // The left half mirrors the right half in reverse order.
        EXPECT_FLOAT_EQ(o.points[7 - i].x, -expected[i][0]) << i;
        EXPECT_FLOAT_EQ(o.points[7 - i].y, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(o.top, 7.5f) << "five widths";
}

TEST(ToolOutline, PointedToolRisesAlongItsFlank) {
    // 30 degrees from the axis, tip 0.1, radius 2: the flank reaches the radius at
    // cos 30 x 1.9 / sin 30 above the tip.
    const TToolOutline o = ToolOutline(Tool(2, 0.1f, 30, 0, 0.5f));
    ASSERT_EQ(o.points.size(), 8u);
    EXPECT_FLOAT_EQ(o.width, 2);
    const double dy = std::cos(30 * M_PI / 180) * 1.9 / std::sin(30 * M_PI / 180);
    EXPECT_NEAR(o.points[2].x, 2, 1e-5);
    EXPECT_NEAR(o.points[2].y, dy, 1e-5);
    EXPECT_NEAR(o.top, std::max(dy + 4, 10.0), 1e-5);
}

TEST(ToolOutline, SteepFlankIsCutAtTheHeightLimit) {
    // An angle near 0 with no tip: the flank would climb far beyond five widths.
    const TToolOutline o = ToolOutline(Tool(1, 0, 0.01f, 0, 0.2f));
    EXPECT_FLOAT_EQ(o.points[1].y, 5.0f);
    EXPECT_LT(o.points[1].x, 0.01f);
    EXPECT_FLOAT_EQ(o.top, 5.0f);
    // An angle near 90 degrees: a nearly flat flank, still finite.
    const TToolOutline flat = ToolOutline(Tool(1, 0, 89.999f, 0, 0.2f));
    for (const auto& p : flat.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(ToolOutline, BallArcsAndTheirEnd) {
    // A ball of radius 1 on a cutter of radius 1: t = 1 gives the largest angle, 90 degrees.
    const TToolOutline o = ToolOutline(Tool(1, 0, 0, 1, 0.5f));
    // (0,0), 15 arc points (k = round(15.7) = 16, 15 angles) and the end, the flank, the shaft.
    ASSERT_EQ(o.points.size() % 2, 0u);
    const size_t half = o.points.size() / 2;
    EXPECT_EQ(half, 1u + 15u + 1u + 1u + 1u);
    for (size_t i = 1; i <= 16; ++i) {
        const float x = o.points[i].x, y = o.points[i].y;
        EXPECT_NEAR(x * x + (y - 1) * (y - 1), 1.0f, 1e-5) << "on the ball, point " << i;
    }
    EXPECT_NEAR(o.points[16].x, 1, 1e-5) << "the arc ends at the side";
    EXPECT_NEAR(o.points[16].y, 1, 1e-5);
    // A short arc adds one middle angle only.
    const TToolOutline small = ToolOutline(Tool(1, 0.9f, 0, 1, 0.5f));
    EXPECT_EQ(small.points.size() / 2, 1u + 1u + 2u + 1u + 1u);
    // Cutter radius 0: nothing.
    EXPECT_TRUE(ToolOutline(Tool(0, 1, 0, 0, 1)).points.empty());
}

class ToolProfileBox : public test::WidgetTest {
  public:
    int Count(uint32_t colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == colour;
        return n;
    }
    static constexpr uint32_t kToolFill = 0x00C0DDFA; // RGB 192, 221, 250 as the screen keeps it
};

TEST_F(ToolProfileBox, ACutterOfRadiusZeroDrawsTheEmptyBox) {
    DrawToolProfileBox(100, 100, 300, 260, Tool(0, 1, 30, 0, 1), 0);
    EXPECT_EQ(Count(0x00FFFFFF, 104, 104, 296, 256), 193 * 153) << "white inside, nothing else";
}

TEST_F(ToolProfileBox, ThePointedToolTheMaterialAndTheValues) {
    TToolRecord t = Tool(2, 0.1f, 30, 0, 0.5f);
    t.Name = "V-cutter 60";
    DrawToolProfileBox(100, 100, 300, 260, t, 0);
    // The tip sits on the axis 10 pixels above the bottom; the tool's fill lies just above it.
    // Centred, the tool would reach into the value column: its axis stands midway between the
    // column's end (x1 + 84) and the drawing's right limit (x2 - 10) instead.
    EXPECT_GT(Count(kToolFill, 232, 230, 242, 249), 10);
    EXPECT_EQ(Count(kToolFill, 100, 100, 184, 260), 0) << "the values are not covered";
    // The material band down to the depth is colour 7, left of the tool.
    EXPECT_EQ(Pixel(110, 255), SwapRedBlue(ColourCodeToRgb(7)));
    // Black text in the value column (the name and six lines).
    EXPECT_GT(Count(0x00000000, 106, 104, 180, 200), 50);

    // Mode 2 draws the step lines in colour 9 inside the material.
    Fill(0x00336699);
    t.FEt = 2;
    t.SMX = 0.5f;
    DrawToolProfileBox(100, 100, 300, 260, t, 2);
    const uint32_t line = SwapRedBlue(ColourCodeToRgb(9));
    int rows = 0;
    for (int y = 101; y < 250; ++y) rows += Pixel(290, y) == line;
    EXPECT_EQ(rows, 3) << "at depth - 0.5, - 1 and - 1.5";
}

// A box as narrow as the simulation's tool panel: the tool stands beside the values, whatever
// its shape; a box too narrow for that (the parameter dialog's preview) keeps it centred.
TEST_F(ToolProfileBox, TheToolStandsBesideTheValuesWhereTheBoxLeavesRoom) {
    const struct {
        const char* what;
        TToolRecord tool;
    } tools[] = {{"flat", Tool(3, 3, 0, 0, 1)},
                 {"ball", Tool(2, 0, 0, 2, 1)},
                 {"V", Tool(3, 0.1f, 30, 0, 1)},
                 {"wide flat", Tool(6, 6, 0, 0, 0.5f)}};
    for (const auto& c : tools) {
        SCOPED_TRACE(c.what);
        Fill(0x00336699);
        DrawToolProfileBox(600, 100, 768, 400, c.tool, 4);
        EXPECT_GT(Count(kToolFill, 600, 100, 768, 400), 50) << "the tool is drawn";
        // The value column: the name and seven lines from x1 + 6 to x1 + 80.
        EXPECT_EQ(Count(kToolFill, 600, 100, 684, 400), 0) << "the values are not covered";
    }
    Fill(0x00336699);
    DrawToolProfileBox(100, 100, 204, 250, Tool(2, 0.1f, 30, 0, 0.5f), 0);
    EXPECT_GT(Count(kToolFill, 148, 225, 156, 239), 5) << "the tip on the centre line";
}

TEST_F(ToolProfileBox, TheToolTableAndTheParameterDialogsPreview) {
    Params.Image = std::make_unique<TParamImage>();
    std::vector<uint8_t> table(kToolTableSize * sizeof(TToolRecord));
    TToolRecord seven = Tool(2, 0.1f, 30, 0, 0.5f);
    seven.Name = "seven";
    std::memcpy(table.data() + 7 * sizeof(TToolRecord), &seven, sizeof seven);
    WriteParamGroup(15, table.data(), static_cast<uint16_t>(table.size()));
    TToolRecord t;
    ReadToolRecord(t, 7);
    EXPECT_EQ(t.Name.str(), "seven");
    EXPECT_FLOAT_EQ(t.SnR, 2);
    ReadToolRecord(t, 200);
    EXPECT_FLOAT_EQ(t.SnR, 0) << "beyond the table: an empty record";

    // The dialog's tool item shows the profile of its tool in the preview band.
    OpenMessageFile();
    TDialogItem items[20];
    items[0].label = "Tool:";
    items[0].kind = 'W';
    items[0].value = 7;
    items[0].minimum = 0;
    items[0].maximum = 199;
    items[0].previewFlags = 1;
    int toolPixels = -1;
    Host().ScriptWait(20);
    Host().ScriptCall(
        [&] { toolPixels = Count(kToolFill, 0, 0, Fb().width - 1, Fb().height - 1); });
    Host().ScriptWait(20);
    Plain(host::VkEscape, 1);
    uint8_t code = 0;
    ParamDialog(Str255("Tool"), items, 1, 5, -1, code);
    EXPECT_GT(toolPixels, 50);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
