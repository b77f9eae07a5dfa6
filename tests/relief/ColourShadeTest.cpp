// The colour and shade dialog: a weight set in percent rescales the other two as the setters do
// (their ratio kept, the three not above 1, the larger taking the remainder), "Standard colour"
// gives 0.30, 0.59 and 0.11 back, the menu shows the weights in percent and the angles, and the
// shade preview fits the profile into its box.
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/HMessages.h"
#include "platform/PictureBitmap.h"
#include "relief/core/ViewPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

float& WeightOf(int entry) {
    return entry == 1   ? GreyWeights.GreyWeightRed
           : entry == 2 ? GreyWeights.GreyWeightGreen
                        : GreyWeights.GreyWeightBlue;
}
void SetWeights(float red, float green, float blue) {
    GreyWeights.GreyWeightRed = red, GreyWeights.GreyWeightGreen = green,
    GreyWeights.GreyWeightBlue = blue;
}

TEST(ColourShade, AWeightRescalesTheOtherTwoAndTheStandardEntryResets) {
    struct Case {
        int entry;
        float before[3]; // red, green, blue
        float percent;
    };
    const Case cases[] = {
        {1, {0.30f, 0.59f, 0.11f}, 50},  // the others scaled by 0.5 / 0.7
        {2, {0.30f, 0.59f, 0.11f}, 100}, // the others vanish
        {3, {0.30f, 0.59f, 0.11f}, 0},   // the others grow to fill the whole
        {2, {0.20f, 0.20f, 0.60f}, 40},
        {1, {0.0f, 0.25f, 0.75f}, 120}, // above 100 % counts as 100 %
        {3, {0.5f, 0.3f, 0.2f}, -5},    // below 0 % counts as 0 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry * 1000 + c.percent);
        SetWeights(c.before[0], c.before[1], c.before[2]);
        ApplyColourShadeWeight(c.entry, c.percent);
        const float want = std::clamp(c.percent, 0.0f, 100.0f) / 100;
        EXPECT_EQ(WeightOf(c.entry), want);
        const int a = c.entry == 1 ? 2 : 1, b = c.entry == 3 ? 2 : 3;
        const float was = c.before[a - 1] + c.before[b - 1];
        // The other two keep their ratio and share what the set weight leaves.
        EXPECT_NEAR(WeightOf(a), c.before[a - 1] / was * (1 - want), 1e-6f);
        EXPECT_NEAR(WeightOf(b), c.before[b - 1] / was * (1 - want), 1e-6f);
        EXPECT_LE(WeightOf(1) + WeightOf(2) + WeightOf(3), 1.0f + 1e-6f);
    }
    // From the standard weights, red at 50 %: green 0.59 / 0.7 x 0.5, blue 0.11 / 0.7 x 0.5.
    ResetGreyWeights();
    ApplyColourShadeWeight(1, 50);
    EXPECT_NEAR(GreyWeights.GreyWeightGreen, 0.4214f, 1e-4f);
    EXPECT_NEAR(GreyWeights.GreyWeightBlue, 0.0786f, 1e-4f);
    // A weight that was the whole: the other two stay numbers and share the rest.
    ApplyColourShadeWeight(2, 100);
    ApplyColourShadeWeight(2, 60);
    EXPECT_TRUE(std::isfinite(GreyWeights.GreyWeightRed));
    EXPECT_TRUE(std::isfinite(GreyWeights.GreyWeightBlue));
    EXPECT_NEAR(GreyWeights.GreyWeightRed + GreyWeights.GreyWeightBlue, 0.4f, 1e-6f);
    // The standard entry.
    ApplyColourShadeWeight(4, 0);
    EXPECT_EQ(GreyWeights.GreyWeightRed, 0.30f);
    EXPECT_EQ(GreyWeights.GreyWeightGreen, 0.59f);
    EXPECT_EQ(GreyWeights.GreyWeightBlue, 0.11f);
}

TEST(ColourShade, TheMenuShowsTheWeightsInPercentAndTheAngles) {
    ResetGreyWeights();
    ApplyColourShadeWeight(1, 50);
    TColourShadeValues v;
    v.EndAngle = 30;
    const std::vector<Str255> e = ColourShadeEntries(v);
    ASSERT_EQ(e.size(), 7u);
    // The last entry takes the values: the catalogue's word for it.
    const std::string accept = GetText(5421, -39).str();
    const std::string want[] = {"Red  : 50%",      "Green: 42%",    "Blue : 8%", "Standard colour",
                                "Shade start: 45", "Shade end: 30", accept};
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].str(), want[i]) << i;
    ResetGreyWeights();
}

TEST(ColourShade, ThePreviewFitsTheRisingProfileIntoItsBox) {
    const int16_t x1 = 1100, y1 = 150, x2 = 1268, y2 = 260; // 168 x 110 pixels
    const float angles[][2] = {{45, 45}, {0, 0}, {90, 90}, {0, 90}, {90, 0}};
    for (const auto& a : angles) {
        SCOPED_TRACE(a[0] * 100 + a[1]);
        TColourShadeValues v;
        v.StartAngle = a[0], v.EndAngle = a[1];
        const std::vector<TPoint32> p = ColourShadePreviewPoints(v, x1, y1, x2, y2);
        ASSERT_GT(p.size(), 10u);
        for (const TPoint32& q : p) {
            EXPECT_TRUE(q.x >= x1 && q.x <= x2 && q.y >= y1 && q.y <= y2) << q.x << "," << q.y;
        }
        // From the box's bottom left up to the profile's end, one unit high and one wide: the
        // box's height (the smaller side) sets the scale.
        EXPECT_EQ(p.front().x, x1);
        EXPECT_EQ(p.front().y, y2);
        EXPECT_EQ(p.back().x, x1 + (y2 - y1));
        EXPECT_EQ(p.back().y, y1);
    }
    // At 45 degrees both ways the profile rises all along.
    const std::vector<TPoint32> p = ColourShadePreviewPoints({}, x1, y1, x2, y2);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_GE(p[i].x, p[i - 1].x);
        EXPECT_LE(p[i].y, p[i - 1].y);
    }
}

class ColourShadeCommand : public ReliefCommandSession {};

TEST_F(ColourShadeCommand, TheDialogDrawsThePreviewAndTheStandardEntryResetsTheWeights) {
    SetWeights(0.5f, 0.25f, 0.25f);
    Menu(4); // "Standard colour"
    Menu(7); // take it
    Run(11);
    EXPECT_EQ(GreyWeights.GreyWeightRed, 0.30f);
    EXPECT_EQ(GreyWeights.GreyWeightGreen, 0.59f);
    EXPECT_EQ(GreyWeights.GreyWeightBlue, 0.11f);
    EXPECT_EQ(OpenIconMenuEntries(), 0) << "the dialog is closed";
    // Cancelling leaves the weights as they are.
    SetWeights(0.5f, 0.25f, 0.25f);
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Run(11);
    EXPECT_EQ(GreyWeights.GreyWeightRed, 0.5f);
    ResetGreyWeights();
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
