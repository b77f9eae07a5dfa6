// The 3D line on records: the paths prepared as lines with Z, the ramp from the start to the end
// height along each path's length, and the profile swept along the ramped lines in each variant,
// checked against the profile at every grid point's distance from the line and the line's Z there.
#include "relief/generators/Line3D.h"

#include "platform/Geometry.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;
constexpr float kPitch = 0.1f;

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, kPitch, kPitch, kZStep, 0,
                      0, 0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), E);
    return g;
}

// The records as bytes, to compare lists whole.
std::string Bytes(const std::vector<TVectorRecord>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TVectorRecord));
}

// A cone falling from 1 to 0 over 2 mm.
TProfileCurve Ridge() {
    const std::vector<TH2RRecord> p{{OpLine, 0, 1}, {OpLine, 2, 0}};
    TProfileCurve c;
    BuildProfileCurve(p, c);
    return c;
}

// Each path of the ramped records: its Z at every line record is Z0 plus the XY length walked to
// it times the rise per millimetre of the whole path.
void ExpectRamp(const std::vector<TVectorRecord>& out, float z0, float z1) {
    size_t begin = 0;
    while (begin < out.size()) {
        size_t end = begin + 1;
        while (end < out.size() && out[end].Op != OpMove) ++end;
        double length = 0;
        for (size_t i = begin + 1; i < end; ++i) length += DistanceXY(out[i], out[i - 1]);
        double walked = 0;
        for (size_t i = begin + 1; i < end; ++i) {
            walked += DistanceXY(out[i], out[i - 1]);
            EXPECT_EQ(out[i].Op, OpLine3D) << i;
            const double expected = length > 0 ? z0 + walked / length * (z1 - z0) : z0;
            EXPECT_NEAR(+out[i].Z, expected, 1e-4) << i;
        }
        if (end > begin + 1) {
            // A line with Z on the start point follows every start.
            EXPECT_TRUE(SamePointXY(out[begin], out[begin + 1])) << begin;
            EXPECT_NEAR(+out[begin + 1].Z, z0, 1e-6);
        }
        begin = end;
    }
}

TEST(Line3D, TheRampRunsFromZ0ToZ1AlongEachPathsLengthAndKeepsEveryPath) {
    const std::vector<TVectorRecord> in{
        {OpMove, 0, 0, -1001}, {OpLine, 3, 4, 0},    {OpLine, 3, 10, 0}, // 5 + 6 mm, plain lines
        {OpMove, 20, 0, 0},    {OpLine3D, 20, 0, 7}, {OpArc, 1, 1, 1},
        {OpLine3D, 28, 0, 7},                        // with its start copy, an arc left out
        {OpMove, 40, 0, 0},    {OpLine3D, 40, 0, 3}, // no length
        {OpMove, 50, 5, 0},                          // one record
    };
    for (auto [z0, z1] : {std::pair{1.0f, 12.0f}, {2.0f, -1.0f}, {0.5f, 0.5f}}) {
        SCOPED_TRACE(z1);
        const std::vector<TVectorRecord> out = RampLine3DRecords(in, z0, z1);
        // The plain path got its start copy, the arc went: 4 + 3 + 2 + 1 records.
        ASSERT_EQ(out.size(), 10u);
        ExpectRamp(out, z0, z1);
        EXPECT_NEAR(+out[3].Z, z1, 1e-5);
        EXPECT_NEAR(+out[6].Z, z1, 1e-5);
        // The starts keep their Z (the object number rides on the first).
        EXPECT_EQ(+out[0].Z, -1001.0f);
        int starts = 0;
        for (const TVectorRecord& r : out) starts += r.Op == OpMove;
        EXPECT_EQ(starts, 4);
        // Ramping again changes nothing.
        EXPECT_EQ(Bytes(RampLine3DRecords(out, z0, z1)), Bytes(out));
    }
}

TEST(Line3D, PreparingMakesLinesWithZMarksTheEndsAndChangesNothingTheSecondTime) {
    const std::vector<TVectorRecord> in{
        {OpMove, 0, 0, -1001},  {OpLine, 0.0005f, 0, 0}, {OpLine, 5, 0, 0},
        {OpLine, 9, 9, -10000}, {OpLine, 9, 12, 0}, // a pen-up mark starts a path
        {OpPoint, 1, 1, 0},     {OpMove, 30, 0, 0},      {OpLine3D, 31, 0, 2},
    };
    std::vector<TVectorRecord> marks;
    const std::vector<TVectorRecord> out = PrepareLine3DRecords(in, &marks);
    const std::vector<TVectorRecord> expected{
        {OpMove, 0, 0, -1001}, {OpLine3D, 0, 0, -1001}, {OpLine3D, 0.0015f, 0, 0},
        {OpLine3D, 5, 0, 0},   {OpMove, 9, 9, 0},       {OpLine3D, 9, 9, 0},
        {OpLine3D, 9, 12, 0},  {OpMove, 30, 0, 0},      {OpLine3D, 31, 0, 2},
    };
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, expected[i].Op) << i;
        EXPECT_FLOAT_EQ(+out[i].X, +expected[i].X) << i;
        EXPECT_FLOAT_EQ(+out[i].Y, +expected[i].Y) << i;
        EXPECT_FLOAT_EQ(+out[i].Z, +expected[i].Z) << i;
    }
    // Starts and ends of the three paths, in order.
    ASSERT_EQ(marks.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(marks[k].Op, k % 2 == 0 ? OpMove : OpLine3D) << k;
    EXPECT_EQ(+marks[5].X, 31.0f);
    std::vector<TVectorRecord> again;
    EXPECT_EQ(Bytes(PrepareLine3DRecords(out, &again)), Bytes(out));
    EXPECT_EQ(again.size(), marks.size());
}

// Every grid point near the line from (4, 5) to (16, 5): the profile at its distance from the
// line, standing on the line's Z at the point's foot as the variant says.
TEST(Line3D, EachVariantStandsTheProfileOnTheRampedZ) {
    const TProfileCurve ridge = Ridge();
    const float z0 = 0.5f, z1 = 2.5f;
    const std::vector<TVectorRecord> line =
        RampLine3DRecords(PrepareLine3DRecords({{OpMove, 4, 5, 0}, {OpLine, 16, 5, 0}}), z0, z1);
    struct Case {
        int16_t Variant;
        double (*Height)(double profile, double z);
    } cases[] = {
        {0, [](double s, double z) { return s + z; }},
        {Line3DRaise, [](double s, double z) { return s + z - 1; }},
        {Line3DScale, [](double s, double z) { return s * z; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Variant);
        TGeneratorGrid g = EmptyGrid(100, 200);
        ASSERT_EQ(RasterizeLine3DGrid(line, ridge, false, k.Variant, g, NoProgress()),
                  TSweepEnd::Done);
        int checked = 0;
        for (int32_t r = 0; r < g.Rows; ++r)
            for (int32_t c = 0; c < g.Columns; ++c) {
                const double x = c * double(kPitch), y = r * double(kPitch);
                const double d = std::fabs(y - 5);
                const int16_t v = g.Row(r)[c];
                // Flat ends: nothing beyond them, nothing beyond the profile's reach.
                if (x < 4 - 0.05 || x > 16 + 0.05 || d > 2 + 1.5 * kPitch) {
                    EXPECT_EQ(v, E) << x << " " << y;
                    continue;
                }
                if (d > 2 - 0.05 || x < 4.05 || x > 15.95) continue;
                const double z = z0 + (x - 4) / 12 * (z1 - z0);
                const double h = k.Height(1 - d / 2, z);
                if (h <= 0.0005 + 0.01) continue;
                ++checked;
                ASSERT_NE(v, E) << x << " " << y;
                // A scan line lies up to three twentieths of a row off its row.
                EXPECT_NEAR(v * double(kZStep), h, 0.015 * std::max(1.0, z) + 0.002)
                    << x << " " << y;
            }
        EXPECT_GT(checked, 2000);
    }
}

TEST(Line3D, RoundEndsCapThePathsAndLowHeightsAreNeverWritten) {
    const TProfileCurve ridge = Ridge();
    // Z 0.2 raised by the variant: the peak comes down to -0.8; only points within 0.4 mm of the
    // line rise above 0.0005 mm.
    const std::vector<TVectorRecord> line = RampLine3DRecords(
        PrepareLine3DRecords({{OpMove, 4, 5, 0}, {OpLine, 16, 5, 0}}), 0.2f, 0.2f);
    for (int16_t variant : {int16_t(0), int16_t(Line3DRaise)}) {
        SCOPED_TRACE(variant);
        TGeneratorGrid g = EmptyGrid(100, 200);
        RasterizeLine3DGrid(line, ridge, true, variant, g, NoProgress());
        const double peak = variant == Line3DRaise ? 0.2 : 1.2;
        const double reach = variant == Line3DRaise ? 2 * 0.2 : 2.0;
        for (int32_t r = 0; r < g.Rows; ++r)
            for (int32_t c = 0; c < g.Columns; ++c) {
                const double x = c * double(kPitch), y = r * double(kPitch);
                const double cx = std::clamp(x, 4.0, 16.0);
                const double d = std::hypot(x - cx, y - 5);
                const int16_t v = g.Row(r)[c];
                if (v != E) EXPECT_GT(v * double(kZStep), 0.0005) << x << " " << y;
                if (d > reach + 0.12) {
                    // Outside the reach, caps included: the point stays empty (the flat profile
                    // end of variant "2D" at 0.2 mm is written only under the profile).
                    if (d > 2 + 0.15) EXPECT_EQ(v, E) << x << " " << y;
                    continue;
                }
                if (d < reach - 0.12) {
                    // The caps hold the profile around the end points too.
                    ASSERT_NE(v, E) << x << " " << y;
                    EXPECT_NEAR(v * double(kZStep), peak - d / 2, 0.03) << x << " " << y;
                }
            }
    }
}

TEST(Line3D, ALineAtZeroScalesToNothingAndAPointPairDrawsOneCap) {
    const TProfileCurve ridge = Ridge();
    TGeneratorGrid g = EmptyGrid(100, 200);
    const std::vector<TVectorRecord> flat =
        RampLine3DRecords(PrepareLine3DRecords({{OpMove, 4, 5, 0}, {OpLine, 16, 5, 0}}), 0, 0);
    RasterizeLine3DGrid(flat, ridge, true, Line3DScale, g, NoProgress());
    for (int16_t v : g.Cells) EXPECT_EQ(v, E);
    // A start and a line on the same point: one cap around it, whatever the end shape.
    RasterizeLine3DGrid({{OpMove, 10, 5, 0}, {OpLine3D, 10, 5, 0.5f}}, ridge, false, 0, g,
                        NoProgress());
    int covered = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double d = std::hypot(c * double(kPitch) - 10, r * double(kPitch) - 5);
            const int16_t v = g.Row(r)[c];
            // Rows are walked down from above the cap: a row may lie a little off its place.
            if (d > 2 + 0.03) {
                EXPECT_EQ(v, E);
                continue;
            }
            if (d > 2 - 0.03) continue; // on the rim: either way
            ASSERT_NE(v, E) << d;
            ++covered;
            // Samples without interpolation, as the other caps.
            EXPECT_NEAR(v * double(kZStep), 0.5 + 1 - d / 2, 0.01);
        }
    EXPECT_NEAR(covered, M_PI * 4 / (kPitch * kPitch), 60);
    // One record or none: nothing.
    TGeneratorGrid empty = EmptyGrid(10, 10);
    RasterizeLine3DGrid({{OpMove, 0.5f, 0.5f, 0}}, ridge, true, 0, empty, NoProgress());
    for (int16_t v : empty.Cells) EXPECT_EQ(v, E);
}

TEST(Line3D, BelowZeroTheStartCapStandsOnZeroAndTheRestOnTheLine) {
    // Z -0.5 all along, the profile added: 0.5 mm on the line, nothing 1 mm beside it; the cap at
    // the start takes the larger of the start's Z 0 and the line's, the cap at the end the line's.
    const std::vector<TVectorRecord> line = RampLine3DRecords(
        PrepareLine3DRecords({{OpMove, 4, 5, 0}, {OpLine, 16, 5, 0}}), -0.5f, -0.5f);
    TGeneratorGrid g = EmptyGrid(100, 200);
    RasterizeLine3DGrid(line, Ridge(), true, 0, g, NoProgress());
    auto at = [&](double x, double y) {
        const int16_t v = g.Row(int32_t(std::lround(y / kPitch)))[std::lround(x / kPitch)];
        return v == E ? NAN : v * double(kZStep);
    };
    EXPECT_NEAR(at(10, 5), 0.5, 0.01);
    EXPECT_TRUE(std::isnan(at(10, 6.2)));
    EXPECT_NEAR(at(3, 5), 1 - 0.5, 0.01);                // 1 mm before the start, on Z 0
    EXPECT_NEAR(at(3, 6), 1 - std::sqrt(2.0) / 2, 0.01); // 1.41 mm from the start
    EXPECT_NEAR(at(16.6, 5), 1 - 0.3 - 0.5, 0.01);       // the end cap on the line's Z
    EXPECT_TRUE(std::isnan(at(17.2, 5)));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
