// Cylinder scales from a tab-separated list: the list's rules and the two rows of text lines set
// on the unrolled circumference.
#include "text/ScaleList.h"

#include "tests/vectordata/DrawingFileFixture.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ScaleListRead, EntriesLabelsAndLimits) {
    std::string list = "header line\r\nignored\t1\r\n\r\nunendlich\t0,5\tx\t4\t1\r\n"
                       "25'\t10\t\t4\t0\r\n5'6\"\t20\t\t4\r\nbare\tabc\t\tfour\t2\r\n";
    auto e = ReadScaleList(list);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].Label, std::string(1, static_cast<char>(133)));
    EXPECT_EQ(+e[0].Angle, 0.5f);
    EXPECT_EQ(+e[0].Kind, 4);
    EXPECT_EQ(+e[0].TickType, 1);
    EXPECT_EQ(e[1].Label, "25");
    EXPECT_EQ(e[1].Second, "");
    EXPECT_EQ(e[2].Label, "5'");
    EXPECT_EQ(e[2].Second, "6\"");
    EXPECT_EQ(+e[3].Angle, 0); // not numbers give 0
    EXPECT_EQ(+e[3].Kind, 0);
    // A list without the start line gives no entries; at most 101 entries are taken.
    EXPECT_TRUE(ReadScaleList("1\t2\r\n").empty());
    std::string many = "unendlich\t0\r\n";
    for (int i = 0; i < 120; ++i) many += std::to_string(i) + "\t" + std::to_string(i) + "\r\n";
    EXPECT_EQ(ReadScaleList(many).size(), 101u);
    EXPECT_NEAR(ScaleListArc(15, 86.8f), 15 * 3.14159265 * 86.8 / 360, 1e-4);
    EXPECT_NEAR(ScaleListArc(15, 86.8f), 11.362f, 1e-3);
}

class ScaleListLines : public DrawingFileTest {};

TEST_F(ScaleListLines, TwoRowsMirroredAtHalfTheCircumference) {
    const auto entries =
        ReadScaleList("unendlich\t0\t\t4\t1\r\n10\t10\t\t0\t0\r\n5'6\"\t20\t\t4\r\n");
    const float H = 3.25f, h = 2, D = 86.8f;
    const auto lines = ScaleListTextLines(entries, H, h, D);
    // Title, three ticks, two labels and one second label; the same in the lower row.
    ASSERT_EQ(lines.size(), 2u * (1 + 3 + 2 + 1));
    const size_t half = lines.size() / 2;
    EXPECT_EQ(std::string(lines[0].Text.view()), "ft");
    EXPECT_EQ(std::string(lines[half].Text.view()), "ft");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(std::string(lines[i].FontName.view()), "LG1052.HZE");
        EXPECT_EQ(+lines[i].Direction, i < half ? 'P' : 'N');
    }
    // The ticks: upper row at minus the arc of the angle, lower row at the arc of 180 - angle.
    EXPECT_EQ(static_cast<uint8_t>(lines[1].Text.view()[0]), 151);
    EXPECT_NEAR(lines[1].Y, 0, 1e-5);
    EXPECT_EQ(static_cast<uint8_t>(lines[3].Text.view()[0]), 150);
    EXPECT_NEAR(lines[3].Y, -ScaleListArc(10, D), 1e-4);
    EXPECT_NEAR(lines[half + 1].Y, ScaleListArc(180, D), 1e-3);
    // The second label follows its label in the small font, on layer 2.
    const TTextLine& second = lines[6];
    EXPECT_EQ(std::string(second.Text.view()), "6\"");
    EXPECT_EQ(+second.Height, h);
    EXPECT_EQ(+second.Layer, 2);
    EXPECT_GT(+second.X, +lines[5].X);
    EXPECT_NEAR(second.Y, lines[5].Y, 1e-5);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
