// Scale and smooth: the fixed window's weights, the region copy and the smoothing inside contours,
// the band along lines and the fade from the contour; then the object headless on the working
// relief: previews that never stay in the relief, a create that smooths once, a re-edit and the
// recompute, a stored transition type 3, and Esc while the region is copied.
#include "relief/generators/ScaleSmooth.h"

#include "platform/HIconMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WindowSums.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/MaskSmoothing.h"
#include "relief/generators/ReliefObjects.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kPitch = 0.1f;

TGeneratorGrid Grid(int32_t rows, int32_t columns, int16_t fill, float zStep = 0.01f) {
    return FilledGeneratorGrid(rows, columns, kPitch, kPitch, zStep, fill);
}

struct TContours {
    std::vector<TVectorRecord> Records;
    TExtentsPairH2R Bounds{};
};

TContours Path(const std::vector<std::pair<float, float>>& points, bool closed) {
    TContours c;
    const size_t n = points.size() + (closed ? 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        const auto& [x, y] = points[i % points.size()];
        c.Records.push_back({i == 0 ? OpMove : OpLine, x, y, 0});
    }
    GetRecordListBounds(c.Records.data(), int32_t(c.Records.size()), c.Bounds);
    return c;
}

// The square 1 .. 4 x 1 .. 4 mm on a 50 x 50 grid of 0.1 mm.
TContours Square() {
    return Path({{1, 1}, {4, 1}, {4, 4}, {1, 4}}, true);
}

double Margin(double x, double y) {
    return std::min({x - 1, y - 1, 4 - x, 4 - y});
}

TEST(ScaleSmooth, TheFixedWindowFallsFromItsCentreToTheRadius) {
    for (uint8_t type : {0, 1, 2, 4, 5}) {
        int32_t k = 0;
        const std::vector<float> w = FixedSmoothingWeights(type, 1.0f, kPitch, k);
        ASSERT_EQ(k, 10);
        EXPECT_GT(w[0], 0.9f) << +type;
        for (int32_t i = 0; i < k; ++i)
            for (int32_t j = 0; j < k; ++j) {
                const float v = w[size_t(i * k + j)];
                if (std::hypot(i, j) * kPitch > 1.0001) EXPECT_EQ(v, 0) << +type;
                if (j > 0) EXPECT_LE(v, w[size_t(i * k + j - 1)] + 1e-6f) << +type;
            }
    }
    int32_t k = 0;
    FixedSmoothingWeights(5, 0.01f, kPitch, k);
    EXPECT_EQ(k, 1);
    FixedSmoothingWeights(5, 500, kPitch, k);
    EXPECT_EQ(k, kFixedWindowLimit);
}

// The relief inside the square is copied point for point; nothing outside.
TEST(ScaleSmooth, TheRegionCopyTakesTheReliefInsideTheContoursOnly) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t(r * 31 - c * 17); });
    TGeneratorGrid region = Grid(50, 50, E);
    const TContours square = Square();
    TNoProgress none;
    ASSERT_EQ(CopyReliefInsideContours(relief, region, square.Records, square.Bounds, none),
              TGeneratorInputError::None);
    for (int32_t r = 0; r < 50; ++r)
        for (int32_t c = 0; c < 50; ++c) {
            const double m = Margin(c * kPitch, r * kPitch);
            if (m > kPitch) ASSERT_EQ(region.Row(r)[c], relief.Row(r)[c]) << r << " " << c;
            if (m < -kPitch) ASSERT_EQ(region.Row(r)[c], E) << r << " " << c;
        }
    // Three records or fewer are no region.
    TGeneratorGrid none3 = Grid(50, 50, E);
    const TContours line = Path({{1, 1}, {4, 1}, {4, 4}}, false);
    CopyReliefInsideContours(relief, none3, line.Records, line.Bounds, none);
    EXPECT_TRUE(
        std::all_of(none3.Cells.begin(), none3.Cells.end(), [](int16_t v) { return v == E; }));
}

// Inside the contours without fade: a window of one point copies the relief (times the factor);
// a linear relief keeps its values where the window lies wholly inside; nothing outside is set.
TEST(ScaleSmooth, SmoothingInsideTheContours) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t(9 * c + 4 * r - 100); });
    const TContours square = Square();
    struct Case {
        float radius, factor;
        int32_t window; // cells from a point to the window's edge
    };
    for (const Case& k : {Case{0.14f, 1, 0}, Case{0.14f, 2, 0}, Case{0.5f, 1, 5}}) {
        TScaleSmoothSettings s;
        s.Radius = k.radius, s.HeightFactor = k.factor;
        TGeneratorGrid grid = Grid(50, 50, E);
        TNoProgress none;
        ASSERT_EQ(ScaleSmoothGrid(relief, grid, square.Records, square.Bounds, s, none),
                  TGeneratorInputError::None);
        int32_t checked = 0;
        for (int32_t r = 0; r < 50; ++r)
            for (int32_t c = 0; c < 50; ++c) {
                const double m = Margin(c * kPitch, r * kPitch);
                if (m < -kPitch) ASSERT_EQ(grid.Row(r)[c], E);
                if (m <= (k.window + 1) * kPitch) continue;
                ASSERT_NEAR(grid.Row(r)[c], relief.Row(r)[c] * k.factor, k.window ? 1 : 0)
                    << k.radius << " " << r << " " << c;
                ++checked;
            }
        EXPECT_GT(checked, 250);
    }
}

// A window far wider than the region (its sums through the transform) gives every point the
// weighted mean of the region's points in its window, as summed point by point, within one step.
TEST(ScaleSmooth, AWideWindowGivesTheWeightedMeanOfTheRegion) {
    TGeneratorGrid region = Grid(40, 45, E);
    FillGrid(region, [](int32_t r, int32_t c) {
        const bool inside = std::hypot(r - 20, c - 22) < 17 && (r + 2 * c) % 11 != 0;
        return inside ? int16_t((r * r * 37 + c * 91) % 6000 - 3000) : E;
    });
    for (const uint8_t type : {0, 4, 5}) {
        const float radius = 2.5f, factor = 1.5f;
        int32_t k = 0;
        const std::vector<float> w = FixedSmoothingWeights(type, radius, kPitch, k);
        ASSERT_TRUE(WindowSumsPayOff(1000, k, k, 40, 45)) << "the transform is not taken";
        TGeneratorGrid result = Grid(40, 45, E);
        TNoProgress none;
        ASSERT_EQ(SmoothRegionFixed(region, result, type, radius, factor, none),
                  TGeneratorInputError::None);
        for (int32_t r = 0; r < 40; ++r)
            for (int32_t c = 0; c < 45; ++c) {
                if (region.Row(r)[c] == E) {
                    ASSERT_EQ(result.Row(r)[c], E);
                    continue;
                }
                double sum = 0, total = 0;
                for (int32_t i = 0; i < 40; ++i)
                    for (int32_t j = 0; j < 45; ++j) {
                        const int32_t di = std::abs(i - r), dj = std::abs(j - c);
                        if (region.Row(i)[j] == E || di >= k || dj >= k) continue;
                        sum += double(w[size_t(di * k + dj)]) * region.Row(i)[j];
                        total += w[size_t(di * k + dj)];
                    }
                ASSERT_NEAR(result.Row(r)[c], sum / total * factor, 1.0)
                    << "type " << +type << " at " << r << " " << c;
            }
    }
}

// Along a line the band of the radius is smoothed; beyond the band and its round ends nothing is
// set. With a transition width the band is wider by it.
TEST(ScaleSmooth, TheLineModeSmoothsABandAlongTheLine) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r * 7 + c * 13) % 50 * 10); });
    const TContours line = Path({{1, 2.5f}, {4, 2.5f}}, false);
    for (float width : {0.0f, 0.3f}) {
        TScaleSmoothSettings s;
        s.RegionMode = RegionLines;
        s.Radius = 0.5f;
        s.TransitionWidth = width;
        TGeneratorGrid grid = Grid(50, 50, E);
        TNoProgress none;
        ASSERT_EQ(ScaleSmoothGrid(relief, grid, line.Records, line.Bounds, s, none),
                  TGeneratorInputError::None);
        EXPECT_EQ(+grid.Header.ZStep, +relief.Header.ZStep);
        const float reach = 0.5f + width;
        int32_t set = 0;
        for (int32_t r = 0; r < 50; ++r)
            for (int32_t c = 0; c < 50; ++c) {
                const double x = c * kPitch, y = r * kPitch;
                const double d = std::hypot(x - std::clamp(x, 1.0, 4.0), y - 2.5);
                if (d > reach + kPitch)
                    ASSERT_EQ(grid.Row(r)[c], E) << width << " " << x << " " << y;
                if (d < reach - kPitch) {
                    ASSERT_NE(grid.Row(r)[c], E) << width << " " << x << " " << y;
                    ASSERT_GE(grid.Row(r)[c], 0);
                    ASSERT_LE(grid.Row(r)[c], 490);
                    ++set;
                }
            }
        EXPECT_GT(set, 200);
    }
    // The band's profile: height 1 over the radius, or flat for the width and then falling.
    const std::vector<TH2RRecord> flat = LineBandProfilePoints(0.5f, 0);
    EXPECT_FLOAT_EQ(+flat.back().X, 0.5f);
    EXPECT_FLOAT_EQ(+flat.back().Y, 1);
    const std::vector<TH2RRecord> falling = LineBandProfilePoints(0.5f, 2);
    EXPECT_FLOAT_EQ(+falling[1].X, 0.5f); // the width limited to the radius
    EXPECT_FLOAT_EQ(+falling.back().X, 1.0f);
    EXPECT_FLOAT_EQ(+falling.back().Y, 0);
}

// With a transition width the smoothing fades in from the contour: at the contour the mask gives
// no radius and the relief stays, deep inside it is smoothed like the fixed window.
TEST(ScaleSmooth, AFadeLeavesTheEdgeAsItWas) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r % 2) * 400 + (c % 3) * 90); });
    const TContours square = Square();
    TScaleSmoothSettings s;
    s.Radius = 0.4f;
    s.TransitionWidth = 1;
    TGeneratorGrid grid = Grid(50, 50, E);
    TNoProgress none;
    ASSERT_EQ(ScaleSmoothGrid(relief, grid, square.Records, square.Bounds, s, none),
              TGeneratorInputError::None);
    double edge = 0, deep = 0, rough = 0;
    int32_t ne = 0, nd = 0;
    for (int32_t r = 0; r < 50; ++r)
        for (int32_t c = 0; c < 50; ++c) {
            const double m = Margin(c * kPitch, r * kPitch);
            if (m < -kPitch) ASSERT_EQ(grid.Row(r)[c], E);
            if (m < 0.05 || grid.Row(r)[c] == E) continue;
            const double change = std::abs(grid.Row(r)[c] - relief.Row(r)[c]);
            if (m < 0.15) edge += change, ++ne;
            if (m > 1.2) deep += change, rough += std::abs(relief.Row(r)[c] - 245.0), ++nd;
        }
    ASSERT_GT(ne, 20);
    ASSERT_GT(nd, 20);
    // Deep inside the values lie near the mean (245); at the edge they moved far less.
    EXPECT_GT(deep / nd, 0.6 * rough / nd);
    EXPECT_LT(edge / ne, 0.5 * deep / nd);
}

// With a fade nearly every point of the band has a window of its own: each comes out as the
// weighted mean of the relief over the fade mask's points in its window, summed point by point
// (within one step), inside a contour with a notch, so that rows cross it in two runs.
TEST(ScaleSmooth, AFadeGivesEveryPointTheMeanOfItsOwnWindow) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r * r * 31 + c * 977) % 3001); });
    const TContours notched = Path({{0.5f, 0.5f},
                                    {4.5f, 0.5f},
                                    {4.5f, 4.5f},
                                    {2.7f, 4.5f},
                                    {2.5f, 1.5f},
                                    {2.3f, 4.5f},
                                    {0.5f, 4.5f}},
                                   true);
    TScaleSmoothSettings s;
    s.Radius = 1.2f;
    s.TransitionWidth = 1;
    for (const uint8_t type : {1, 5}) {
        s.Transition = type;
        TGeneratorGrid grid = Grid(50, 50, E);
        TNoProgress none;
        ASSERT_EQ(ScaleSmoothGrid(relief, grid, notched.Records, notched.Bounds, s, none),
                  TGeneratorInputError::None);
        TGeneratorGrid mask = Grid(50, 50, E);
        ASSERT_EQ(BuildFadeMask(mask, notched.Records, notched.Bounds, s, none),
                  TGeneratorInputError::None);
        TProfileCurve weights;
        BuildMaskSmoothingWeights(type, weights);
        int32_t band = 0, twoRuns = 0;
        for (int32_t r = 0; r < 50; ++r) {
            int32_t runs = 0;
            for (int32_t c = 0; c < 50; ++c) {
                if (mask.Row(r)[c] == E) {
                    ASSERT_EQ(grid.Row(r)[c], E) << r << " " << c;
                    continue;
                }
                runs += c == 0 || mask.Row(r)[c - 1] == E;
                band += mask.Row(r)[c] < 1000;
                ASSERT_NEAR(grid.Row(r)[c], MaskWindowMean(relief, mask, weights, s.Radius, r, c),
                            1.0)
                    << "type " << +type << " at " << r << " " << c;
            }
            twoRuns += runs == 2;
        }
        EXPECT_GT(band, 500);
        EXPECT_GE(twoRuns, 5);
    }
}

// The fade mask fills the columns the distance surface skips along rows and columns up to three
// cells apart, so a notch that narrow is bridged; a wider notch stays outside. Either way a point
// outside the contour farther than half a cell takes part only where the fill bridged it, there
// with no more fade than half a cell from the contour, so that with a height factor of 1 it keeps
// its relief value; every point well inside is in the mask. The notch opens upwards (across the
// rows) and sideways (across the columns).
TEST(ScaleSmooth, AFadeReachesAcrossANotchOnlyWhereTheGapFillBridgesIt) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r * 37 + c * c * 11) % 2001); });
    TScaleSmoothSettings s;
    s.Radius = 1.2f;
    s.TransitionWidth = 1;
    const double half = kPitch / 2 + 1e-4;
    for (const bool sideways : {false, true})
        for (const float width : {0.15f, 0.25f, 0.45f, 0.8f, 1.2f}) {
            // In notch coordinates (u across the notch, v along it); sideways swaps them for X, Y.
            const float ul = 2.52f - width / 2, ur = 2.52f + width / 2;
            std::vector<std::pair<float, float>> points = {{0.5f, 0.5f}, {4.5f, 0.5f}, {4.5f, 4.5f},
                                                           {ur, 4.5f},   {ur, 1.5f},   {ul, 1.5f},
                                                           {ul, 4.5f},   {0.5f, 4.5f}};
            if (sideways)
                for (auto& [x, y] : points) std::swap(x, y);
            const TContours notched = Path(points, true);
            // The fill bridges set points at most three cells apart: the columns of a row end at
            // the rounded crossings, the rows are those whose scan line (a tenth of a cell above
            // the row's centre) crosses the region.
            const double scan = kPitch / 10;
            const long apart = sideways ? long(std::floor((ur - scan) / kPitch)) + 2 -
                                              long(std::ceil((ul - scan) / kPitch))
                                        : std::lround(ur / kPitch) - std::lround(ul / kPitch);
            const bool bridged = apart <= 3;
            TNoProgress none;
            TGeneratorGrid mask = Grid(50, 50, E);
            ASSERT_EQ(BuildFadeMask(mask, notched.Records, notched.Bounds, s, none),
                      TGeneratorInputError::None);
            TGeneratorGrid grid = Grid(50, 50, E);
            ASSERT_EQ(ScaleSmoothGrid(relief, grid, notched.Records, notched.Bounds, s, none),
                      TGeneratorInputError::None);
            int32_t inNotch = 0, bridgedLines = 0;
            for (int32_t i = 0; i < 50; ++i) {
                const double v = i * kPitch;
                bool lineBridged = v > 1.5 + half && v < 4.5 - half;
                for (int32_t j = 0; j < 50; ++j) {
                    const double u = j * kPitch;
                    const int32_t r = sideways ? j : i, c = sideways ? i : j;
                    const double square = std::min({u - 0.5, v - 0.5, 4.5 - u, 4.5 - v});
                    const double notch = std::min({u - ul, ur - u, v - 1.5});
                    const double gap =
                        std::hypot(std::max({ul - u, u - ur, 0.0}), std::max(1.5 - v, 0.0));
                    // Distance into the region, below 0 outside (only the sign matters there).
                    const double depth = square < 0  ? square
                                         : notch > 0 ? -notch
                                                     : std::min(square, gap);
                    const bool set = mask.Row(r)[c] != E;
                    const auto at = [&] {
                        return testing::Message() << (sideways ? "sideways " : "upwards ") << width
                                                  << " at " << r << " " << c;
                    };
                    if (depth > half) ASSERT_TRUE(set) << at();
                    if (notch > 0 && std::abs(u - 2.52) < 0.05) lineBridged = lineBridged && set;
                    if (depth >= -half) continue;
                    if (!set) {
                        ASSERT_EQ(grid.Row(r)[c], E) << at();
                        continue;
                    }
                    ASSERT_TRUE(bridged && notch > 0) << "reaches outside, " << at();
                    ++inNotch;
                    EXPECT_LE(mask.Row(r)[c] * kMaskZStep, half / s.TransitionWidth + 0.01) << at();
                    ASSERT_EQ(grid.Row(r)[c], relief.Row(r)[c]) << at();
                }
                bridgedLines += lineBridged;
            }
            if (bridged) {
                EXPECT_GT(inNotch, 20) << sideways << " " << width;
                EXPECT_GT(bridgedLines, 20) << sideways << " " << width;
            } else {
                EXPECT_EQ(bridgedLines, 0) << sideways << " " << width;
            }
        }
}

TEST(ScaleSmooth, AStoredTypeWithoutShapeSmoothsAsTheDefault) {
    EXPECT_EQ(ScaleSmoothTransition(3), 5);
    EXPECT_EQ(ScaleSmoothTransition(6), 5);
    for (uint8_t t : {0, 1, 2, 4, 5, 7}) EXPECT_EQ(ScaleSmoothTransition(t), t);
}

TEST(ScaleSmooth, AnyNumberOfThreadsGivesTheGridOfOne) {
    TGeneratorGrid relief = Grid(50, 50, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r * r * 3 + c * 7) % 900); });
    const TContours shape = Path({{0.5f, 0.5f}, {4.5f, 1}, {2, 2}, {4, 4.5f}, {0.8f, 3}}, true);
    TNoProgress none;
    TGeneratorGrid region = Grid(50, 50, E);
    CopyReliefInsideContours(relief, region, shape.Records, shape.Bounds, none);
    TGeneratorGrid one = Grid(50, 50, E);
    SmoothRegionFixed(region, one, 4, 0.6f, 1.3f, none, 1);
    for (int threads : {2, 7}) {
        TGeneratorGrid many = Grid(50, 50, E);
        SmoothRegionFixed(region, many, 4, 0.6f, 1.3f, none, threads);
        EXPECT_EQ(many.Cells, one.Cells) << threads;
    }
}

// ---- The object on the working relief --------------------------------------------------------

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t steps) : Left(steps) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override { --Left; }
    bool Cancelled() override { return Left <= 0; }
    int32_t Left;
};

// A rough relief of 61 x 41 points (0.1 x 0.2 mm from (10, -5)) and the square 11 .. 15 x -3 .. 1
// in the clipboard.
class ScaleSmoothSession : public SessionTest {
  protected:
    static constexpr int kColumns = 61, kRows = 41;
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        WriteFile(kWorkReliefFile, Base());
        ScreenLayout.AutomarkOn = 1;
        WriteFile(kVekArZw, Bytes(SquareRecords()));
    }
    static std::vector<TVectorRecord> SquareRecords() {
        return {{OpMove, 11, -3, 0},
                {OpLine, 15, -3, 0},
                {OpLine, 15, 1, 0},
                {OpLine, 11, 1, 0},
                {OpLine, 11, -3, 0}};
    }
    static std::string Bytes(const std::vector<TVectorRecord>& v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 13);
    }
    static std::string Base() {
        TRows rows(kRows, std::vector<int16_t>(kColumns));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                rows[size_t(r)][size_t(c)] = int16_t((r * 7 + c * 13) % 23 * 20);
        return ReliefBytes(rows, 0.1f, 0.01f, "F");
    }
    std::string Layer() const { return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)); }
    void Click(int entry) {
        Host().ScriptWait(150);
        ScriptIconMenuClick(entry);
    }
    void RightClick() {
        Host().ScriptWait(150);
        ScriptClick(20, 20, host::MouseButton::Right);
    }
    void Create() {
        EXPECT_TRUE(RunGeneratorCommand(1773));
        Host().ClearScript();
    }
    // The relief's points as (x, y) mm with their values.
    static void ForEachPoint(const std::string& bytes,
                             const std::function<void(double x, double y, int16_t v)>& f) {
        const TReliefFileContents c = ReadRelief(bytes);
        for (int r = 0; r < kRows; ++r)
            for (int k = 0; k < kColumns; ++k)
                f(10 + 0.1 * k, -5 + 0.2 * (kRows - 1 - r), c.Rows[size_t(r)][size_t(k)]);
    }
    // Changed inside the square only (COPY of the smoothed region).
    static void ExpectSmoothedInsideOnly(const std::string& relief) {
        const std::string base = Base();
        const TReliefFileContents b = ReadRelief(base), n = ReadRelief(relief);
        int32_t changed = 0;
        for (int r = 0; r < kRows; ++r)
            for (int k = 0; k < kColumns; ++k) {
                const double x = 10 + 0.1 * k, y = -5 + 0.2 * (kRows - 1 - r);
                const double m = std::min({x - 11, 15 - x, y + 3, 1 - y});
                if (m < -0.25)
                    ASSERT_EQ(n.Rows[size_t(r)][size_t(k)], b.Rows[size_t(r)][size_t(k)]);
                changed += n.Rows[size_t(r)][size_t(k)] != b.Rows[size_t(r)][size_t(k)];
            }
        EXPECT_GT(changed, 100);
    }
};

// Entries: 1 .. 5 the values, 6 the combine mode, 7 the preview, 8 OK.
TEST_F(ScaleSmoothSession, PreviewsNeverStayInTheRelief) {
    std::string first, second;
    Click(7);
    Host().ScriptCall([&] { first = ReadFile(kWorkReliefFile); });
    Click(7);
    Host().ScriptCall([&] { second = ReadFile(kWorkReliefFile); });
    RightClick();
    Create();
    // Each preview smooths the relief as the dialog found it, once; the cancel puts it back.
    ExpectSmoothedInsideOnly(first);
    EXPECT_EQ(second, first);
    EXPECT_EQ(ReadFile(kWorkReliefFile), Base());
    EXPECT_EQ(Layer(), "");
    EXPECT_EQ(ReadFile(kVekArZw), Bytes(SquareRecords()));
}

TEST_F(ScaleSmoothSession, AConfirmedCreateSmoothsOnceWhateverThePreviews) {
    Click(8);
    Create();
    const std::string once = ReadFile(kWorkReliefFile);
    ExpectSmoothedInsideOnly(once);
    EXPECT_EQ(ReadFeatureRSSKAL(1), TFeatureRSSKAL{});
    // The same object again after two previews: the same relief.
    WriteFile(kWorkReliefFile, Base());
    WriteFile(kVekArZw, Bytes(SquareRecords()));
    Click(7);
    Click(7);
    Click(8);
    Create();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);
    // No raster is kept: the result depends on the relief below.
    EXPECT_FALSE(std::filesystem::exists(
        ReliefObjectCacheName(1).substr(ReliefObjectCacheName(1).find_last_of("\\/") + 1)));
}

TEST_F(ScaleSmoothSession, AReEditChangesTheLineAndTheRecomputeFollowsIt) {
    Click(8);
    Create();
    const std::string created = ReadFile(kWorkReliefFile), layer = Layer();
    // Re-edit: the region from the inside to the band along the contour.
    WriteFile(kVekAR1, layer);
    Drawing.MarkActive = 1;
    Click(5);
    Click(8);
    EditScaleSmoothObject(0);
    Host().ClearScript();
    EXPECT_EQ(ReadFile(kWorkReliefFile), created);
    EXPECT_EQ(+ReadFeatureRSSKAL(1).RegionMode, +RegionContourBand);
    // The recompute smooths the relief below as the line now says: a band 1 mm wide across the
    // contour, so the square's centre keeps its value.
    WriteFile(kWorkReliefFile, Base());
    WriteFile(kVekAR1, layer);
    RecomputeScaleSmoothObject(1);
    const std::string band = ReadFile(kWorkReliefFile);
    EXPECT_NE(band, Base());
    ForEachPoint(band, [&](double x, double y, int16_t v) {
        const double m =
            std::min({std::fabs(x - 11), std::fabs(15 - x), std::fabs(y + 3), std::fabs(1 - y)});
        if (m > 0.5 + 0.3 && x > 11 && x < 15 && y > -3 && y < 1) {
            const int c = int(std::lround((x - 10) / 0.1)), r = int(std::lround((y + 5) / 0.2));
            EXPECT_EQ(v, ReadRelief(Base()).Rows[size_t(kRows - 1 - r)][size_t(c)])
                << x << " " << y;
        }
    });
}

// A stored transition type 3 smooths as type 5 does: the same relief, byte for byte.
TEST_F(ScaleSmoothSession, AStoredTransitionThreeGivesTheDefaultsResult) {
    std::string results[2];
    int i = 0;
    for (const char* line : {"1 3 0.5 0 0 0 1", "1 5 0.5 0 0 0 1"}) {
        WriteFile(kWorkReliefFile, Base());
        WriteFile(kVekAR1, Bytes(SquareRecords()));
        WriteFeatureLines(WorkFile(kVekAR1).view(), "RSSKAL", line, false);
        TVectorRecord first{};
        std::memcpy(&first, ReadFile(kVekAR1).data(), 13);
        const int32_t n = DecodeFeatureId(first.Z);
        ASSERT_GT(n, 0);
        RecomputeScaleSmoothObject(n);
        results[i++] = ReadFile(kWorkReliefFile);
    }
    EXPECT_EQ(results[0], results[1]);
    ExpectSmoothedInsideOnly(results[0]);
}

// Esc while the region is copied: nothing is combined, the relief stays as it was.
TEST_F(ScaleSmoothSession, EscDuringTheRegionCopyCombinesNothing) {
    WriteFile(kVekAR1, Bytes(SquareRecords()));
    TCancelAfter cancel(2);
    const TGeneratorEnd end = RasterizeScaleSmooth(5, kLogicCopy, 0.5f, 1, 0, RegionInside, cancel);
    EXPECT_EQ(end.Combine.Error, TCombineError::Cancelled);
    EXPECT_EQ(ReadFile(kWorkReliefFile), Base());
    EXPECT_LT(cancel.Left, 1);
}

// ---- A relief made with it, looked at
// ------------------------------------------------------------

class ScaleSmoothPicture : public ReliefCommandSession {};

// A rectangle over the dome's right flank and the step beside it, smoothed with a radius of 3 mm
// through the workspace's command: the step's edges and the dome's rim soften inside it only.
TEST_F(ScaleSmoothPicture, TheDomesStepSoftened) {
    const std::vector<TVectorRecord> box = {{OpMove, 60, 14, 0},
                                            {OpLine, 78, 14, 0},
                                            {OpLine, 78, 36, 0},
                                            {OpLine, 60, 36, 0},
                                            {OpLine, 60, 14, 0}};
    WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(box.data()), box.size() * 13));
    ScreenLayout.AutomarkOn = 1;
    Menu(3); // the smoothing radius
    Type({"3"});
    Menu(8);
    Run(1773);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    const TReliefFileContents before = ReadRelief(original_), after = Work();
    int32_t changed = 0;
    for (size_t r = 0; r < after.Rows.size(); ++r)
        for (size_t c = 0; c < after.Rows[r].size(); ++c) {
            const double x = 20 + 0.5 * double(c), y = 10 + 0.5 * double(60 - r);
            const bool inside = x > 60.5 && x < 77.5 && y > 14.5 && y < 35.5;
            const bool outside = x < 59.5 || x > 78.5 || y < 13.5 || y > 36.5;
            if (outside) ASSERT_EQ(after.Rows[r][c], before.Rows[r][c]) << x << " " << y;
            if (inside) changed += after.Rows[r][c] != before.Rows[r][c];
        }
    EXPECT_GT(changed, 300);
    EXPECT_EQ(+ReadFeatureRSSKAL(1).SmoothRadius, 3.0f);
    MatchReferencePicture(Host().Fb(), "tests/relief/data/ScaleSmoothStep.png");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
