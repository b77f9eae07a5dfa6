// The raster cut on grey pictures held as reliefs: stripes of known grey give bands whose depth,
// dot count or dot spacing follows the grey (and the gradation for the dither matrices); bands
// alternate their direction; the tool block, the refused runs and the cancel.
#include "tests/support/TestProgress.h"

#include "kernel/ProfileFiles.h"
#include "platform/Rounding.h"
#include "relief/photo/Gradation.h"
#include "relief/photo/RasterCut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t kRange = 1000;

TPhotoRasterParams Settings(uint16_t method) {
    TPhotoRasterParams p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.TipWidth = 0.05f;
    p.FlankAngle = 45;
    p.LevelCount = 32;
    p.RasterMethod = method;
    p.ToolOffset = 0.5f;
    p.CutDepth = 0.1f;
    p.DitherScatter = 0;
    return p;
}

// A picture of horizontal stripes, each of one grey (a fraction of the range: 0 black .. 1
// white), top stripe first; every stripe is rowsEach rows high.
TReliefGrid Stripes(const std::vector<double>& greys, int rowsEach, int columns, float pitch) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, uint16_t(greys.size() * rowsEach), uint16_t(columns), 0, kRange,
                      pitch, pitch, 0.01f, 0, 0, 0, "stripes");
    for (double grey : greys)
        for (int r = 0; r < rowsEach; ++r)
            g.Rows.emplace_back(columns, int16_t(std::lround(grey * kRange)));
    return g;
}

struct TRun {
    std::vector<TVectorRecord> records;
    std::vector<size_t> blocks;
    std::vector<TRasterMarker> markers;
    TRasterCutError error = TRasterCutError::None;
};

TRun Cut(const TReliefGrid& grid, const TPhotoRasterParams& p, TProgress& progress,
         uint32_t seed = 12345) {
    TRun run;
    TGridRowSource rows(grid);
    TRasterCutOutput out;
    out.Write = [&](const TVectorRecord* r, size_t n) {
        run.blocks.push_back(n);
        run.records.insert(run.records.end(), r, r + n);
        return true;
    };
    out.Marker = [&](const TRasterMarker& m) { run.markers.push_back(m); };
    run.error = RunRasterCut(grid.Header, rows, p, seed, progress, out);
    return run;
}
TRun Cut(const TReliefGrid& grid, const TPhotoRasterParams& p, uint32_t seed = 12345) {
    return Cut(grid, p, NoProgress(), seed);
}

// The paths behind the tool block.
std::vector<TVectorRecord> Paths(const TRun& run) {
    if (run.records.size() < 12) return {};
    return {run.records.begin() + 12, run.records.end()};
}

// The band rows and cells as the engine lays them: band b spans the Y range
// [H - (b + 1) r, H - b r] and lies at H - b r - s; its cells are those whose far edge lies
// before the last column.
struct TBands {
    double H, r, s;
    int cells;
    int Band(double y) const { return int(std::lround((H - s - y) / r)); }
    double Top(int b) const { return H - b * r; }
};
TBands BandsOf(const TReliefGrid& g, const TRasterGeometry& geo) {
    const double width = (g.Header.Columns - 1) * double(g.Header.PitchX);
    int cells = 0;
    while ((cells + 1) * geo.Pitch < width) ++cells;
    return {g.Header.Rows * double(g.Header.PitchY), geo.Pitch, geo.HalfCell, cells};
}
// The stripe a band lies wholly inside (by its rows), -1 when it straddles two.
int StripeOf(const TBands& b, int band, double stripeHeight, int stripes) {
    const double top = b.Top(band), bottom = top - b.r;
    const int k = int((b.H - top) / stripeHeight + 1e-9);
    if (k < 0 || k >= stripes) return -1;
    const double stripeBottom = b.H - (k + 1) * stripeHeight;
    return bottom >= stripeBottom - 1e-9 ? k : -1;
}

TEST(RasterCut, GeometryOfTheMethods) {
    const double t45 = 1.0; // tan 45
    const double dot = 0.1 * t45 + 0.05;
    struct TCase {
        uint16_t method;
        double s, a, b;
    } cases[] = {
        {1, std::sqrt(32.0) * 0.05, 0, 0},
        {4, std::sqrt(32.0) * 0.05, 0, 0},
        {5, dot * 1.55, 1.0 / 2, 1.0 / 3},
        {6, dot * 2.4, 1.0 / 4, 1.0 / 3},
        {7, dot * 0.9, 0, 0},
        {8, dot * 1.5, 1.0 / 3, 1.0 / 3},
        {9, dot * 2, 1.0 / 4, 1.0 / 4},
        {10, dot * 2.5, 1.0 / 5, 1.0 / 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.method);
        TRasterGeometry g;
        ASSERT_TRUE(ComputeRasterGeometry(Settings(c.method), g));
        EXPECT_NEAR(g.HalfCell, c.s, 1e-6);
        EXPECT_NEAR(g.Pitch, 2 * c.s, 1e-6);
        EXPECT_NEAR(g.StepX, c.a > 0 ? g.Pitch * c.a : g.Pitch, 1e-6);
        EXPECT_NEAR(g.StepY, c.b > 0 ? g.Pitch * c.b : g.Pitch, 1e-6);
        EXPECT_NEAR(g.DepthFactor, 1.0, 1e-6);
    }
    // 32 levels of a 0.05 mm tip: a pitch of about 0.566 mm; the depth correction scales k.
    TRasterGeometry g;
    TPhotoRasterParams p = Settings(1);
    p.DepthCorrection = 20;
    ASSERT_TRUE(ComputeRasterGeometry(p, g));
    EXPECT_NEAR(g.Pitch, 0.566, 5e-4);
    EXPECT_NEAR(g.DepthFactor, 1.2, 1e-6);
    // The dither density widens the cell.
    p = Settings(9);
    p.DitherDensity = 0.5f;
    ASSERT_TRUE(ComputeRasterGeometry(p, g));
    EXPECT_NEAR(g.HalfCell, dot * 2 * 1.5, 1e-6);
}

TEST(RasterCut, RefusedSettings) {
    const TReliefGrid grid = Stripes({0.2, 0.6}, 10, 20, 0.1f);
    const auto with = [](auto change) {
        TPhotoRasterParams p = Settings(1);
        change(p);
        return p;
    };
    const TPhotoRasterParams bad[] = {
        with([](TPhotoRasterParams& p) { p.FlankAngle = 0; }),
        with([](TPhotoRasterParams& p) { p.FlankAngle = 90; }),
        with([](TPhotoRasterParams& p) { p.FlankAngle = std::nanf(""); }),
        with([](TPhotoRasterParams& p) { p.RasterMethod = 0; }),
        with([](TPhotoRasterParams& p) { p.RasterMethod = 11; }),
        with([](TPhotoRasterParams& p) { p.TipWidth = 0; }),
        with([](TPhotoRasterParams& p) { p.LevelCount = 0.2f; }),
        with([](TPhotoRasterParams& p) { p.TipWidth = 1e-7f; }), // more cells than a band holds
    };
    for (const TPhotoRasterParams& p : bad) {
        const TRun run = Cut(grid, p);
        EXPECT_EQ(run.error, TRasterCutError::BadSettings);
        EXPECT_TRUE(run.records.empty()); // nothing reaches the file
    }
}

TEST(RasterCut, FlatAndTooWideReliefsWriteNothing) {
    TReliefGrid flat = Stripes({0.5, 0.5}, 10, 20, 0.1f);
    flat.Header.MinHeight = flat.Header.MaxHeight = 500;
    TRun run = Cut(flat, Settings(1));
    EXPECT_EQ(run.error, TRasterCutError::FlatRelief);
    EXPECT_TRUE(run.records.empty());

    TReliefGrid wide;
    BuildReliefHeader(wide.Header, 2, 32769, 0, kRange, 0.1f, 0.1f, 0.01f, 0, 0, 0, "wide");
    int reads = 0;
    struct TCounting final : TRasterRowSource {
        int& reads;
        explicit TCounting(int& r) : reads(r) {}
        bool ReadRow(int16_t*) override { return ++reads, false; }
    } rows(reads);
    bool wrote = false;
    TRasterCutOutput out;
    out.Write = [&](const TVectorRecord*, size_t) { return wrote = true; };
    EXPECT_EQ(RunRasterCut(wide.Header, rows, Settings(1), 1, NoProgress(), out),
              TRasterCutError::TooManyColumns);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(reads, 0);
}

TEST(RasterCut, ToolBlock) {
    const TReliefGrid grid = Stripes({0.2, 0.6}, 10, 20, 0.1f);
    TPhotoRasterParams p = Settings(1);
    p.ToolOffset = 0.7f;
    p.CutDepth = 0.25f;
    const TRun run = Cut(grid, p);
    ASSERT_EQ(run.error, TRasterCutError::None);
    ASSERT_GE(run.records.size(), 12u);
    const TVectorRecord* b = run.records.data();
    const uint8_t ops[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b[i].Op, ops[i]);
    const double s = std::sqrt(32.0) * 0.05;
    EXPECT_NEAR(+b[1].X, 20 * 0.1, 1e-5); // the picture's size
    EXPECT_NEAR(+b[1].Y, 20 * 0.1, 1e-5);
    EXPECT_NEAR(+b[1].Z, s, 1e-5); // the deepest cut
    EXPECT_FLOAT_EQ(+b[4].Y, 0.05f);
    EXPECT_FLOAT_EQ(+b[4].Z, 45.0f);
    int32_t colour = 0;
    std::memcpy(&colour, reinterpret_cast<const uint8_t*>(&b[5]) + 9, 4);
    EXPECT_EQ(colour, 8388608);
    const auto text = [](const TVectorRecord& r) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r) + 1;
        return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    };
    EXPECT_EQ(text(b[6]), "Zembrolit2");
    EXPECT_EQ(text(b[7]), "   0.566");
    EXPECT_FLOAT_EQ(+b[10].Y, 0.25f);
    EXPECT_FLOAT_EQ(+b[10].Z, 0.7f);
    EXPECT_FLOAT_EQ(+b[11].X, 30000.0f);
}

// Methods 1-4: every cut of a band lies at the depth of its stripe's grey, (1 - grey) s k, and a
// white stripe is not cut.
TEST(RasterCut, DepthMethodsFollowTheGreyBandByBand) {
    const std::vector<double> greys{0.0, 0.25, 0.5, 0.75, 1.0, 0.4};
    const int rowsEach = 30;
    const float pitch = 0.1f;
    const TReliefGrid grid = Stripes(greys, rowsEach, 60, pitch);
    for (uint16_t method : {1, 2, 3, 4}) {
        SCOPED_TRACE(method);
        TPhotoRasterParams p = Settings(method);
        p.DepthCorrection = 10;
        TRasterGeometry geo;
        ASSERT_TRUE(ComputeRasterGeometry(p, geo));
        const TRun run = Cut(grid, p);
        ASSERT_EQ(run.error, TRasterCutError::None);
        const TBands bands = BandsOf(grid, geo);
        std::map<int, int> cutsPerStripe;
        for (const TVectorRecord& r : Paths(run)) {
            if (r.Op != 12 || r.Z < 0) continue; // the lifts of the V dips
            const int k = StripeOf(bands, bands.Band(r.Y), rowsEach * pitch, int(greys.size()));
            if (k < 0) continue;
            EXPECT_NEAR(+r.Z, (1 - greys[size_t(k)]) * geo.HalfCell * geo.DepthFactor, 1e-4);
            ++cutsPerStripe[k];
        }
        for (size_t k = 0; k < greys.size(); ++k)
            EXPECT_EQ(cutsPerStripe.count(int(k)) > 0, greys[k] < 1) << "stripe " << k;
    }
}

// A horizontal ramp: along every band the depth falls as the picture gets lighter.
TEST(RasterCut, DepthFollowsTheGreyAlongTheBand) {
    TReliefGrid g;
    const int columns = 80;
    BuildReliefHeader(g.Header, 20, columns, 0, kRange, 0.1f, 0.1f, 0.01f, 0, 0, 0, "ramp");
    for (int r = 0; r < 20; ++r) {
        g.Rows.emplace_back(columns);
        for (int c = 0; c < columns; ++c) g.Rows.back()[size_t(c)] = int16_t(c * kRange / columns);
    }
    const TRun run = Cut(g, Settings(1));
    ASSERT_EQ(run.error, TRasterCutError::None);
    std::map<float, std::vector<std::pair<float, float>>> bands; // Y -> (X, depth)
    for (const TVectorRecord& r : Paths(run))
        if (r.Op == 12) bands[+r.Y].push_back({+r.X, +r.Z});
    ASSERT_GE(bands.size(), 2u);
    for (auto& [y, cuts] : bands) {
        std::sort(cuts.begin(), cuts.end());
        ASSERT_GE(cuts.size(), 4u);
        for (size_t i = 1; i < cuts.size(); ++i) EXPECT_LT(cuts[i].second, cuts[i - 1].second);
        // The cut at X lies at the depth of the ramp's mean grey around it.
        for (const auto& [x, z] : cuts) {
            const double grey = x / (columns * 0.1);
            EXPECT_NEAR(z, (1 - grey) * std::sqrt(32.0) * 0.05, 0.03);
        }
    }
}

// The number of dots per band (op 10 records) of a dot method; shift centres a pattern that
// hangs below its band (the three dots reach two steps down).
std::map<int, int> DotsPerBand(const TRun& run, const TBands& bands, double shift = 0) {
    std::map<int, int> dots;
    for (const TVectorRecord& r : Paths(run))
        if (r.Op == 10) ++dots[bands.Band(r.Y + shift)];
    return dots;
}

TEST(RasterCut, DotMethodsCountTheGrey) {
    const std::vector<double> greys{0.0, 0.3, 0.5, 0.8, 1.0, 0.1};
    const int rowsEach = 40;
    const float pitch = 0.05f;
    const TReliefGrid grid = Stripes(greys, rowsEach, 120, pitch);
    struct TCase {
        uint16_t method;
        int most; // dots of a black cell
    } cases[] = {{5, 3}, {6, 6}, {8, 9}, {9, 16}, {10, 25}};
    TProfileCurve identity;
    BuildGradationCurve(0, identity);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.method);
        TPhotoRasterParams p = Settings(c.method);
        p.DitherScatter = 0.3f;
        TRasterGeometry geo;
        ASSERT_TRUE(ComputeRasterGeometry(p, geo));
        const TRun run = Cut(grid, p);
        ASSERT_EQ(run.error, TRasterCutError::None);
        const TBands bands = BandsOf(grid, geo);
        int checked = 0;
        for (const auto& [band, dots] : DotsPerBand(run, bands, c.method == 5 ? geo.StepY : 0)) {
            const int k = StripeOf(bands, band, rowsEach * pitch, int(greys.size()));
            if (k < 0) continue;
            const double grey = greys[size_t(k)];
            // The cell's value is kept as a float, as the engine keeps it.
            const double v = float((1 - grey) * geo.HalfCell);
            // The dither matrices take the darkness through the gradation curve, the identity here.
            double u = v / geo.HalfCell;
            if (c.method >= 8) u = GradationSample(identity, float(u));
            const int64_t perCell = v < 0.01 ? 0 : std::min<int64_t>(RoundEven(u * c.most), c.most);
            EXPECT_EQ(dots, perCell * bands.cells) << "band " << band << " grey " << grey;
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

// The dither matrices with a fixed seed: the dots of each grey level per cell are the rounded
// share of the matrix after the gradation (and the inversion and brightness), and every dot
// stays in its cell.
TEST(RasterCut, DitherDensityPerGreyLevel) {
    std::vector<double> greys;
    for (int i = 0; i <= 10; ++i) greys.push_back(i / 10.0);
    const int rowsEach = 30;
    const float pitch = 0.05f;
    const TReliefGrid grid = Stripes(greys, rowsEach, 100, pitch);
    struct TCase {
        uint16_t method;
        float gradation, brightness;
        uint8_t invert;
    } cases[] = {{8, 0, 0, 0}, {9, 0.3f, 0, 0}, {10, -0.3f, 0.1f, 0}, {9, 0.2f, 0, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.method << " " << c.gradation << " " << +c.invert);
        TPhotoRasterParams p = Settings(c.method);
        p.DitherScatter = 0.4f;
        p.Gradation = c.gradation;
        p.DitherBrightness = c.brightness;
        p.InvertPicture = c.invert;
        TRasterGeometry geo;
        ASSERT_TRUE(ComputeRasterGeometry(p, geo));
        TProfileCurve curve;
        BuildGradationCurve(c.gradation, curve);
        const int n = DitherMatrixOf(c.method).Count;
        const TRun run = Cut(grid, p, 777);
        ASSERT_EQ(run.error, TRasterCutError::None);
        const TBands bands = BandsOf(grid, geo);
        const std::map<int, int> dots = DotsPerBand(run, bands);
        int checked = 0;
        for (int band = 0; bands.Top(band) - bands.r >= -1e-9; ++band) {
            const int k = StripeOf(bands, band, rowsEach * pitch, int(greys.size()));
            if (k < 0) continue;
            const double v = float((1 - greys[size_t(k)]) * geo.HalfCell);
            int64_t perCell = 0;
            if (v >= 0.01) {
                float u = GradationSample(curve, float(v / geo.HalfCell));
                if (c.invert) u = 1 - u;
                u -= c.brightness;
                perCell = std::clamp<int64_t>(RoundEven(double(u) * n), 0, n);
            }
            const auto it = dots.find(band);
            EXPECT_EQ(it == dots.end() ? 0 : it->second, perCell * bands.cells)
                << "grey " << greys[size_t(k)];
            ++checked;
        }
        EXPECT_GE(checked, 8);
        // Every dot lies within its cell (the matrix and the scatter keep inside half a cell).
        for (const TVectorRecord& r : Paths(run)) {
            if (r.Op != 10) continue;
            const double bandY = bands.H - bands.Band(r.Y) * bands.r - bands.s;
            EXPECT_LE(std::fabs(r.Y - bandY), geo.HalfCell + 1e-4);
        }
    }
}

TEST(RasterCut, TheSeedRepeatsTheScatter) {
    const TReliefGrid grid = Stripes({0.2, 0.5}, 40, 60, 0.05f);
    TPhotoRasterParams p = Settings(10);
    p.DitherScatter = 0.5f;
    const TRun a = Cut(grid, p, 99), b = Cut(grid, p, 99), c = Cut(grid, p, 100);
    ASSERT_EQ(a.records.size(), b.records.size());
    ASSERT_EQ(a.records.size(), c.records.size()); // the scatter moves dots, never adds any
    EXPECT_EQ(std::memcmp(a.records.data(), b.records.data(), a.records.size() * 13), 0);
    EXPECT_NE(std::memcmp(a.records.data(), c.records.data(), a.records.size() * 13), 0);
}

// Method 7: along a band the dots are spaced by the darkness gathered, so a dark stripe gets
// more dots per millimetre than a light one; white gets none.
TEST(RasterCut, DensityLineSpacesDotsByDarkness) {
    const std::vector<double> greys{0.1, 0.4, 0.7, 1.0};
    const int rowsEach = 24;
    const TReliefGrid grid = Stripes(greys, rowsEach, 200, 0.05f);
    const TPhotoRasterParams p = Settings(7);
    TRasterGeometry geo;
    ASSERT_TRUE(ComputeRasterGeometry(p, geo));
    const TRun run = Cut(grid, p);
    ASSERT_EQ(run.error, TRasterCutError::None);
    const TBands bands = BandsOf(grid, geo);
    std::map<int, int> perStripe, bandsPerStripe;
    std::map<int, int> dots = DotsPerBand(run, bands);
    for (int band = 0; bands.Top(band) - bands.r >= -1e-9; ++band) {
        const int k = StripeOf(bands, band, rowsEach * 0.05, int(greys.size()));
        if (k < 0) continue;
        perStripe[k] += dots[band];
        ++bandsPerStripe[k];
    }
    ASSERT_EQ(bandsPerStripe.size(), greys.size());
    double last = 1e9;
    for (size_t k = 0; k < greys.size(); ++k) {
        const double mean = double(perStripe[int(k)]) / bandsPerStripe[int(k)];
        EXPECT_LT(mean, last) << "stripe " << k;
        last = mean;
    }
    EXPECT_EQ(perStripe[3], 0);
    EXPECT_GT(perStripe[0], 2 * perStripe[2]);
    for (const TRasterMarker& m : run.markers) EXPECT_EQ(m.PixelHalfSize, 1);
}

// A relief whose highest height lies below 0: the density line's threshold alone would be met at
// every step and the band would never end; the dots follow the darkness gathered instead, at
// most one per column.
TEST(RasterCut, DensityLineOnAReliefBelowZero) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, 40, 60, -200, -50, 0.05f, 0.05f, 0.01f, 0, 0, 0, "below");
    for (int r = 0; r < 40; ++r) {
        g.Rows.emplace_back(60, int16_t(-50));
        for (int c = 30; c < 60; ++c) g.Rows.back()[size_t(c)] = -200; // dark on the right
    }
    const TRun run = Cut(g, Settings(7));
    ASSERT_EQ(run.error, TRasterCutError::None);
    int left = 0, right = 0;
    for (const TVectorRecord& r : Paths(run))
        if (r.Op == 10) (r.X < 30 * 0.05f ? left : right) += 1;
    // Darkness gathered on the right may spill a dot past the edge on the way back.
    EXPECT_LT(left * 10, right);
    EXPECT_LE(right, 30 * 40);
}

// Methods 5-7 count a height above MaxHeight - TopCap as MaxHeight: a nearly white stripe becomes
// white and is not engraved.
TEST(RasterCut, TopCapTurnsNearWhiteWhite) {
    const TReliefGrid grid = Stripes({0.95, 0.95}, 30, 60, 0.05f);
    for (uint16_t method : {5, 6, 7}) {
        TPhotoRasterParams p = Settings(method);
        EXPECT_GT(Cut(grid, p).records.size(), 12u) << method;
        p.TopCap = 100; // 10 % of the range
        EXPECT_EQ(Cut(grid, p).records.size(), 12u) << method;
    }
}

// Bands alternate: the first runs left to right, the next right to left; the V dips and the
// steps lie in the direction of travel.
TEST(RasterCut, SerpentineBands) {
    const TReliefGrid grid = Stripes({0.3, 0.3}, 20, 40, 0.1f);
    for (uint16_t method : {1, 2, 3, 4}) {
        SCOPED_TRACE(method);
        const TPhotoRasterParams p = Settings(method);
        TRasterGeometry geo;
        ASSERT_TRUE(ComputeRasterGeometry(p, geo));
        const std::vector<TVectorRecord> paths = Paths(Cut(grid, p));
        std::vector<std::vector<TVectorRecord>> bands;
        for (const TVectorRecord& r : paths) {
            if (bands.empty() || bands.back().back().Y != r.Y) bands.emplace_back();
            bands.back().push_back(r);
        }
        ASSERT_GE(bands.size(), 3u);
        for (size_t b = 0; b < bands.size(); ++b) {
            const bool forward = b % 2 == 0;
            const auto& band = bands[b];
            EXPECT_EQ(band.front().Op, 11); // each band starts with a move
            std::vector<float> centres;
            for (const TVectorRecord& r : band)
                if (r.Op == 12 && r.Z > 0) centres.push_back(+r.X);
            for (size_t i = 1; i < centres.size(); ++i)
                EXPECT_EQ(centres[i] > centres[i - 1], forward) << "band " << b;
            if (method == 4) {
                // The move lies half a cell before the first centre, against the travel.
                EXPECT_NEAR(band[0].X - band[1].X, forward ? -geo.HalfCell : geo.HalfCell, 1e-5);
            }
            if (method == 2) {
                const double e = band[2].Z * geo.DepthFactor;
                EXPECT_NEAR(band[1].X, band[2].X + (forward ? -e : e), 1e-5);
                EXPECT_NEAR(band[3].X, band[2].X + (forward ? e : -e), 1e-5);
                EXPECT_FLOAT_EQ(+band[1].Z, -p.ToolOffset);
            }
        }
    }
}

// A band of a single cell cuts nothing and keeps the direction for the next.
TEST(RasterCut, SingleCellBandsKeepTheDirection) {
    TPhotoRasterParams p = Settings(3);
    TRasterGeometry geo;
    ASSERT_TRUE(ComputeRasterGeometry(p, geo));
    // Wide enough for one cell (its far edge before the last column), not for two.
    const int columns = int(geo.Pitch * 1.5 / 0.01);
    const TReliefGrid grid = Stripes({0.2}, 200, columns, 0.01f);
    const TRun run = Cut(grid, p);
    ASSERT_EQ(run.error, TRasterCutError::None);
    EXPECT_EQ(run.records.size(), 12u);
}

TEST(RasterCut, BlocksAndProgress) {
    const TReliefGrid grid = Stripes({0.0}, 400, 400, 0.02f);
    TCancelAt progress;
    const TRun run = Cut(grid, Settings(10), progress);
    ASSERT_EQ(run.error, TRasterCutError::None);
    ASSERT_GE(run.blocks.size(), 2u); // more than one block of records
    for (size_t n : run.blocks) EXPECT_LE(n, kRasterBlockRecords);
    EXPECT_EQ(progress.total, 400);
    EXPECT_EQ(progress.last, 400);
    EXPECT_GE(progress.asked, 400);
}

TEST(RasterCut, CancelStopsTheRun) {
    const TReliefGrid grid = Stripes({0.0, 0.5}, 100, 100, 0.05f);
    TCancelAt progress(60);
    const TRun run = Cut(grid, Settings(1), progress);
    EXPECT_EQ(run.error, TRasterCutError::Cancelled);
    EXPECT_EQ(progress.asked, 60); // it stops at the question that cancelled
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
