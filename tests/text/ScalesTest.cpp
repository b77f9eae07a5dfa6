// Scales and dials: the tick walk checked on the tick positions (counts, spacing, levels,
// merging, clockwise dials, arcsine crowding), the label slots, and the scale files ".SKA".
#include "text/Scales.h"

#include "platform/Geometry.h"
#include "vectordata/TextLineStore.h"
#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TScaleLabels Labels() {
    TScaleLabels l;
    ResetScaleLabels(l);
    return l;
}

TEST(ScaleTicks, TheDefaultRulerHas101TicksAndElevenLabels) {
    TScaleRecord r; // 100 mm; levels every 10 (labelled), 5 and 1 mm
    r.OriginX = 20, r.OriginY = 30;
    TScaleLabels labels = Labels();
    const TScaleTicks t = BuildScale(r, 1, labels, 2);
    ASSERT_EQ(+t.Ticks, 101);
    ASSERT_EQ(t.Placed.size(), 101u);
    std::map<int, int> levels;
    for (size_t i = 0; i < t.Placed.size(); ++i) {
        const auto& p = t.Placed[i];
        // One tick every millimetre from the origin along the base line.
        EXPECT_NEAR(p.X, 20 + static_cast<float>(i), 1e-3) << i;
        EXPECT_EQ(+p.Y, 30);
        const int expected = i % 10 == 0 ? 1 : i % 5 == 0 ? 2 : 3;
        EXPECT_EQ(+p.Level, expected) << i;
        ++levels[p.Level];
    }
    EXPECT_EQ(levels[1], 11);
    EXPECT_EQ(levels[2], 10);
    EXPECT_EQ(levels[3], 80);
    // Each stroke rises from the base line by its level's length.
    ASSERT_EQ(t.Records.size(), 202u);
    for (size_t i = 0; i < 101; ++i) {
        const TVectorRecord &a = t.Records[2 * i], &b = t.Records[2 * i + 1];
        EXPECT_EQ(+a.Op, 11);
        EXPECT_NEAR(b.Y - a.Y, r.Levels[t.Placed[i].Level - 1].Length, 1e-4);
    }
    ASSERT_EQ(+labels.Header.LineCount, 11);
    for (int k = 0; k < 11; ++k) {
        const TTextLine& s = labels.Slots[static_cast<size_t>(k)];
        EXPECT_NEAR(s.X, 20 + 10.0f * static_cast<float>(k), 1e-3);
        EXPECT_NEAR(s.Y, 30 + r.LabelOffset, 1e-4);
        EXPECT_EQ(+s.Layer, 2); // a label not typed yet takes the active layer
        EXPECT_EQ(+s.Alignment, 'Z');
    }
}

TEST(ScaleTicks, LevelsMergeAndShapes) {
    struct Case {
        const char* name;
        float s1, s2, s3;
        uint8_t shape1;
        int ticks, labels;
    };
    const Case cases[] = {
        // Level 1 unused: nothing at all.
        {"no level 1", 0, 5, 1, 1, 0, 0},
        // 10 and 3 do not divide: positions 0, 3, 6, 9, 10, 12, ...; 30, 60 and 90 merge.
        {"10 and 3", 10, 3, 0, 1, 1 + 10 + 33 - 3, 11},
        // No stroke on the labelled level, but its labels are still placed.
        {"shape 0", 10, 0, 0, 0, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScaleRecord r;
        r.Levels[0].Spacing = c.s1, r.Levels[1].Spacing = c.s2, r.Levels[2].Spacing = c.s3;
        r.Levels[0].Shape = c.shape1;
        TScaleLabels labels = Labels();
        const TScaleTicks t = BuildScale(r, 1, labels, 0);
        EXPECT_EQ(+t.Ticks, +c.ticks);
        EXPECT_EQ(+labels.Header.LineCount, +c.labels);
        // No two ticks on one place.
        for (size_t i = 1; i < t.Placed.size(); ++i)
            EXPECT_GT(t.Placed[i].X - t.Placed[i - 1].X, 0.05f);
    }
}

TEST(ScaleTicks, RotatedRulersAndTickPositions) {
    TScaleRecord r;
    r.Angle = 90;
    r.Levels[1].Spacing = r.Levels[2].Spacing = 0;
    for (char position : {'O', 'U', 'Z'}) {
        SCOPED_TRACE(position);
        r.LinearPosition = position;
        TScaleLabels labels = Labels();
        const TScaleTicks t = BuildScale(r, 1, labels, 0);
        ASSERT_EQ(+t.Ticks, 11);
        for (size_t i = 0; i < 11; ++i) {
            // Up the Y axis; the ticks stand across it to the left, right or both sides.
            const TVectorRecord &a = t.Records[2 * i], &b = t.Records[2 * i + 1];
            EXPECT_NEAR(a.Y, 10.0f * static_cast<float>(i), 1e-3);
            EXPECT_NEAR(b.Y, a.Y, 1e-3);
            const float lo = std::min(+a.X, +b.X), hi = std::max(+a.X, +b.X);
            EXPECT_NEAR(hi - lo, 8, 1e-3);
            const float expected = position == 'O' ? -8.0f : position == 'U' ? 0.0f : -4.0f;
            EXPECT_NEAR(lo, expected, 1e-3);
        }
    }
}

TEST(ScaleTicks, ADialRunsClockwiseFromItsStartAngle) {
    TScaleRecord r;
    r.Radius = 50;
    r.StartAngle = 0, r.EndAngle = 90;
    r.Levels[0].Spacing = 30;
    r.Levels[1].Spacing = r.Levels[2].Spacing = 0;
    TScaleLabels labels = Labels();
    const TScaleTicks t = BuildScale(r, 2, labels, 0);
    EXPECT_EQ(+r.EndAngle, -270);
    ASSERT_EQ(+t.Ticks, 10); // 0, 30, ... 270 degrees
    for (size_t i = 0; i < t.Placed.size(); ++i) {
        const auto& p = t.Placed[i];
        EXPECT_NEAR(std::hypot(p.X, p.Y), 50, 1e-3);
        const double expected = -30.0 * static_cast<double>(i) * kPi / 180;
        const double at = std::atan2(p.Y, p.X);
        EXPECT_NEAR(std::remainder(at - expected, 2 * kPi), 0, 1e-4) << i;
    }
    // Outside ticks point away from the centre.
    const TVectorRecord &a = t.Records[2], &b = t.Records[3];
    EXPECT_GT(std::hypot(b.X, b.Y), std::hypot(a.X, a.Y));
}

TEST(ScaleTicks, ArcsineDivisionsCrowdTowardsTheEnds) {
    TScaleRecord r;
    r.ScaleType = 1;
    r.ArcsineDivisions = 2;
    r.Length = 120;
    r.Levels[2].Spacing = 0; // two levels in use
    TScaleLabels labels = Labels();
    TScaleTicks t = BuildScale(r, 1, labels, 0);
    ASSERT_EQ(+t.Ticks, 5);
    const float expected[] = {60, 20, 0, -20, -60};
    const int levels[] = {1, 2, 1, 2, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(t.Placed[static_cast<size_t>(i)].X, expected[i], 1e-3);
        EXPECT_EQ(+t.Placed[static_cast<size_t>(i)].Level, levels[i]);
    }
    EXPECT_EQ(+labels.Header.LineCount, 3);

    // The dial spans 90 degrees each side of its start angle.
    r.ArcsineDivisions = 100;
    r.StartAngle = 90;
    labels = Labels();
    t = BuildScale(r, 2, labels, 0);
    ASSERT_EQ(+t.Ticks, 201);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : t.Placed) {
        EXPECT_NEAR(std::hypot(p.X, p.Y), r.Radius, 1e-3);
        EXPECT_GE(+p.Y, -1e-3);
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    }
    EXPECT_NEAR(minX, -r.Radius, 1e-3);
    EXPECT_NEAR(maxX, r.Radius, 1e-3);
}

TEST(ScaleTicks, LabelsStopAtTheSlots) {
    TScaleRecord r;
    r.Length = 9999;
    r.Levels[0].Spacing = 10;
    r.Levels[1].Spacing = r.Levels[2].Spacing = 0;
    TScaleLabels labels = Labels();
    const TScaleTicks t = BuildScale(r, 1, labels, 0);
    EXPECT_EQ(+t.Ticks, 1000);
    EXPECT_EQ(+labels.Header.LineCount, kScaleLabelSlots);
}

TEST(ScaleFiles, RoundTripAndRefusals) {
    TScaleRecord r;
    r.Radius = 33;
    r.Levels[4] = {0, 1, 0.5f, 3, 'N'};
    TScaleLabels labels = Labels();
    BuildScale(r, 1, labels, 0);
    NumberScaleLabels(labels, 0, 10);
    EXPECT_EQ(std::string(labels.Slots[10].Text.view()), "100");
    const std::string bytes = ScaleFileBytes(r, 2, labels);
    ASSERT_EQ(bytes.size(), kScaleFileHead + 160u * 11);

    TScaleRecord back;
    TScaleLabels loaded = Labels();
    ASSERT_TRUE(LoadScaleFileBytes(bytes, back, loaded));
    EXPECT_EQ(+back.Kind, 2);
    EXPECT_EQ(+back.Mark, 440);
    EXPECT_EQ(+back.Radius, 33);
    EXPECT_EQ(+back.Levels[4].Shape, 3);
    ASSERT_EQ(+loaded.Header.LineCount, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(std::string(loaded.Slots[static_cast<size_t>(i)].Text.view()),
                  std::to_string(10 * i));
        EXPECT_EQ(+loaded.Slots[static_cast<size_t>(i)].X, +labels.Slots[static_cast<size_t>(i)].X);
    }
    // A file without labels loads.
    const std::string empty = ScaleFileBytes(r, 1, Labels());
    ASSERT_EQ(empty.size(), kScaleFileHead);
    EXPECT_TRUE(LoadScaleFileBytes(empty, back, loaded));
    EXPECT_EQ(+loaded.Header.LineCount, 0);

    // Wrong sizes and more than 400 labels leave record and labels as they were.
    TScaleLabels keep = labels;
    TScaleRecord keepRecord = r;
    std::string tooMany = bytes.substr(0, kScaleFileHead);
    const int16_t big = 401;
    std::memcpy(tooMany.data() + sizeof(TScaleRecord) + 35, &big, 2);
    tooMany.append(160u * 401, '\0');
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 499),
                                   bytes + std::string(160, 'x'), tooMany}) {
        EXPECT_FALSE(LoadScaleFileBytes(bad, keepRecord, keep));
        EXPECT_EQ(+keep.Header.LineCount, 11);
        EXPECT_EQ(std::string(keep.Slots[3].Text.view()), "30");
        EXPECT_EQ(+keepRecord.Radius, 33);
    }
}

TEST(ScaleLabelTexts, NumbersInFullAndFormatsCopied) {
    TScaleLabels labels = Labels();
    labels.Header.LineCount = 3;
    // Numbers past 16 bits are formed in full.
    NumberScaleLabels(labels, 30000, 5000);
    EXPECT_EQ(std::string(labels.Slots[2].Text.view()), "40000");
    NumberScaleLabels(labels, -99999999, -1);
    EXPECT_EQ(std::string(labels.Slots[2].Text.view()), "-100000001");
    labels.Slots[1].Height = 4;
    labels.Slots[1].FontName = "OTHER.HZE";
    labels.Slots[0].X = 7;
    CopyLabelFormat(labels, 1);
    EXPECT_EQ(+labels.Slots[0].Height, 4);
    EXPECT_EQ(std::string(labels.Slots[2].FontName.view()), "OTHER.HZE");
    EXPECT_EQ(+labels.Slots[0].X, 7); // the position and text stay
    EXPECT_EQ(std::string(labels.Slots[0].Text.view()), "-99999999");
}
// The outline that follows the mouse while the origin moves covers every tick of the scale and
// no more than the long ticks' height beyond its line or circle.
TEST(ScaleOutline, CoversTheTicksOnTheirSide) {
    struct Case {
        const char* what;
        int kind;
        char position;
        int16_t type;
        float angle;
        float x0, y0, x1, y1; // the expected box before turning
    } cases[] = {
        {"ruler, ticks above", 1, 'O', 0, 0, 0, 0, 100, 8},
        {"ruler, ticks below", 1, 'U', 0, 0, 0, -8, 100, 0},
        {"ruler, ticks centred", 1, 'Z', 0, 0, 0, -4, 100, 4},
        {"arcsine ruler, centred on its origin", 1, 'O', 1, 0, -50, 0, 50, 8},
        {"ruler turned by 90 degrees", 1, 'O', 0, 90, -8, 0, 0, 100},
        {"dial, ticks outside", 2, 'A', 0, 0, -58, -58, 58, 58},
        {"dial, ticks inside", 2, 'I', 0, 0, -50, -50, 50, 50},
        {"dial, ticks centred", 2, 'Z', 0, 0, -54, -54, 54, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScaleRecord r;
        r.LinearPosition = r.DialPosition = c.position;
        r.ScaleType = c.type;
        r.Angle = c.angle;
        const auto box = ScaleOutline(r, c.kind);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const TAreaPoint& p : box) {
            x0 = std::min(x0, +p.X), y0 = std::min(y0, +p.Y);
            x1 = std::max(x1, +p.X), y1 = std::max(y1, +p.Y);
        }
        EXPECT_NEAR(x0, c.x0, 1e-4);
        EXPECT_NEAR(y0, c.y0, 1e-4);
        EXPECT_NEAR(x1, c.x1, 1e-4);
        EXPECT_NEAR(y1, c.y1, 1e-4);
        // Every tick of the scale (built at origin 0, 0) lies inside the outline.
        TScaleLabels labels;
        ResetScaleLabels(labels);
        r.ArcsineDivisions = 4;
        for (const TVectorRecord& t : BuildScale(r, c.kind, labels, 0).Records) {
            EXPECT_GE(+t.X, x0 - 1e-3f);
            EXPECT_LE(+t.X, x1 + 1e-3f);
            EXPECT_GE(+t.Y, y0 - 1e-3f);
            EXPECT_LE(+t.Y, y1 + 1e-3f);
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
