// The hand tools' arithmetic on small grids, checked against what each tool is: the point
// editor's heights, a ramp that follows the straight line between its ends, a brush block that
// covers the mouse's point and stays inside the grid, a band replaced exactly, a tilt that adds
// its plane and starts at 0, the rises that level picked points, and the row shift.
#include "relief/core/ReliefEditKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRows = std::vector<std::vector<int16_t>>;

TReliefGrid Grid(const TRows& rows, float pitch = 0.5f, float zStep = 0.01f) {
    TReliefGrid g;
    std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
    int16_t lo = 32767, hi = -32767;
    for (const auto& r : rows)
        for (int16_t v : r)
            if (v > kEmptyReliefHeight) lo = std::min(lo, v), hi = std::max(hi, v);
    BuildReliefHeader(g.Header, uint16_t(rows.size()), uint16_t(rows[0].size()), lo, hi, pitch,
                      pitch, zStep, 0, 0, 0, "grid");
    g.Rows = rows;
    return g;
}

TRows Plane(int rows, int columns, double h0, double perColumn, double perRow) {
    TRows r(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            r[size_t(i)][size_t(j)] = int16_t(std::lround(h0 + perColumn * j + perRow * i));
    return r;
}

// A progress that stops the run after so many checks.
class TStopAfter final : public TProgress {
  public:
    explicit TStopAfter(int n) : left_(n) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return left_-- <= 0; }

  private:
    int left_;
};

// ---- The point editor ---------------------------------------------------------------------

TEST(ReliefEditKernels, ThePointEditorsModesGiveTheirHeights) {
    struct Case {
        int mode, h, ref, maximum;
        bool written;
        int16_t expected;
    } cases[] = {
        {0, 10, 40, 100, true, 40},
        {0, 40, 40, 100, false, 40}, // set, only when it differs
        {1, 10, 40, 100, true, 40},
        {1, 50, 40, 100, false, 50}, // raise to ref
        {2, 50, 40, 100, true, 40},
        {2, 10, 40, 100, false, 10}, // lower to ref
        {3, 70, 40, 100, true, 100},
        {3, 10, 40, 100, true, 50}, // add, up to the maximum
        {4, 30, 40, 100, true, 0},
        {4, 90, 40, 100, true, 50}, // subtract, down to 0
        {5, 0, 0, 100, true, 20},
        {5, 99, 0, 100, true, 99}, // a fifth towards the top
        {6, 100, 0, 100, true, 80},
        {6, -9, 0, 100, true, -8},             // a fifth towards 0
        {3, 32000, 32000, 32767, true, 32767}, // held to the steps
    };
    for (const Case& c : cases) {
        int16_t out = -1;
        EXPECT_EQ(EditedPointHeight(c.mode, c.h, c.ref, c.maximum, out), c.written)
            << c.mode << " " << c.h;
        if (c.written) EXPECT_EQ(out, c.expected) << c.mode << " " << c.h;
    }
}

TEST(ReliefEditKernels, AHeightOutsideTheHeadersRangeWidensIt) {
    TReliefGrid g = Grid({{10, 20}});
    EXPECT_FALSE(WidenHeaderBounds(g.Header, 15));
    EXPECT_TRUE(WidenHeaderBounds(g.Header, 0));
    EXPECT_TRUE(WidenHeaderBounds(g.Header, 50));
    EXPECT_FALSE(WidenHeaderBounds(g.Header, kEmptyReliefHeight));
    EXPECT_EQ(g.Header.MinHeight, 0);
    EXPECT_EQ(g.Header.MaxHeight, 50);
    EXPECT_FLOAT_EQ(g.Header.ZMax, 0.5f);
}

// ---- The ramp -----------------------------------------------------------------------------

TEST(ReliefEditKernels, TheRampFollowsTheStraightLineBetweenItsEnds) {
    const TGridPoint pairs[][2] = {
        {{2, 3, 100}, {17, 9, 400}}, {{17, 9, 400}, {2, 3, 100}}, {{5, 0, 0}, {1, 12, -60}},
        {{0, 0, 7}, {8, 8, 7}},      {{4, 4, 10}, {4, 14, 11}},
    };
    for (const auto& pair : pairs) {
        const TGridPoint& a = pair[0];
        const TGridPoint& b = pair[1];
        SCOPED_TRACE(std::to_string(a.Column) + "," + std::to_string(a.Row));
        const std::vector<TGridPoint> ramp = HeightRampPoints(a, b);
        const int dx = b.Column - a.Column, dy = b.Row - a.Row;
        const bool alongX = std::abs(dx) > std::abs(dy);
        const int steps = std::abs(alongX ? dx : dy);
        // One point a step along the longer axis, the ends left out.
        ASSERT_EQ(ramp.size(), size_t(steps - 1));
        const double length = std::hypot(dx, dy);
        for (size_t k = 0; k < ramp.size(); ++k) {
            const TGridPoint& p = ramp[k];
            const int along = alongX ? p.Column - a.Column : p.Row - a.Row;
            EXPECT_EQ(std::abs(along), int(k) + 1);
            // Within half a cell of the line through the ends.
            const double off = std::abs((p.Column - a.Column) * dy - (p.Row - a.Row) * dx) / length;
            EXPECT_LE(off, 0.5 * std::sqrt(2.0) + 1e-9);
            // Linear in height along the line.
            const double f = double(along) / (alongX ? dx : dy);
            EXPECT_LE(std::abs(p.Height - (a.Height + f * (b.Height - a.Height))), 0.5 + 1e-9);
        }
    }
    // Neighbours: the second point alone with its own height.
    const std::vector<TGridPoint> near = HeightRampPoints({3, 3, 10}, {4, 4, 90});
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].Column, 4);
    EXPECT_EQ(near[0].Row, 4);
    EXPECT_EQ(near[0].Height, 90);
}

// ---- The brush ----------------------------------------------------------------------------

TEST(ReliefEditKernels, TheBrushBlockCoversTheMousePointAndStaysInsideTheGrid) {
    const TReliefGrid g = Grid(TRows(5, std::vector<int16_t>(6, 1)));
    for (int size = 2; size <= 4; ++size)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c) {
                const TBrushBlock b = BrushBlockAt(g.Header, c, r, size);
                EXPECT_GE(b.FirstColumn, 0);
                EXPECT_GE(b.FirstRow, 0);
                EXPECT_LE(b.LastColumn, 5);
                EXPECT_LE(b.LastRow, 4);
                EXPECT_TRUE(c >= b.FirstColumn && c <= b.LastColumn && r >= b.FirstRow &&
                            r <= b.LastRow);
                // Inside the grid it is size x size, one column left and one row up.
                if (c >= 1 && r >= 1 && c - 1 + size <= 6 && r - 1 + size <= 5) {
                    EXPECT_EQ(b.FirstColumn, c - 1);
                    EXPECT_EQ(b.FirstRow, r - 1);
                    EXPECT_EQ(b.Columns(), size);
                    EXPECT_EQ(b.Rows(), size);
                }
            }
    // At the left and top edge the block starts at column and row 0.
    const TBrushBlock corner = BrushBlockAt(g.Header, 0, 0, 3);
    EXPECT_EQ(corner.FirstColumn, 0);
    EXPECT_EQ(corner.FirstRow, 0);
}

TEST(ReliefEditKernels, TheBrushWritesAverageMaximumOrMinimumOverItsBlockOnly) {
    const TRows rows = {{0, 0, 0, 0, 0}, {0, 1, 2, 3, 0}, {0, 4, 5, 6, 0}, {0, 7, 8, 9, 0}};
    struct Case {
        TBrushMode mode;
        int16_t value;
    } cases[] = {{TBrushMode::Average, 5}, {TBrushMode::Maximum, 9}, {TBrushMode::Minimum, 1}};
    for (const Case& c : cases) {
        TReliefGrid g = Grid(rows);
        const TBrushBlock b = BrushBlockAt(g.Header, 2, 2, 3);
        EXPECT_EQ(BrushStroke(g, b, c.mode), c.value);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 5; ++col) {
                const bool inside = r >= 1 && r <= 3 && col >= 1 && col <= 3;
                EXPECT_EQ(g.Rows[r][col], inside ? c.value : rows[r][col]) << r << "," << col;
            }
    }
    // The average truncates towards zero.
    const int16_t negative[] = {-1, -2, -2, -2};
    EXPECT_EQ(BrushValue(TBrushMode::Average, negative), -1);
    // At the right and bottom edge nothing past the last column or row changes.
    TReliefGrid g = Grid(rows);
    const TBrushBlock edge = BrushBlockAt(g.Header, 4, 3, 4);
    EXPECT_EQ(BrushStroke(g, edge, TBrushMode::Maximum), 9);
    for (const auto& r : g.Rows) EXPECT_EQ(r.size(), 5u);
    EXPECT_EQ(g.Rows[1][2], 2);
    EXPECT_EQ(g.Rows[3][4], 9);
}

// ---- Height band --------------------------------------------------------------------------

TEST(ReliefEditKernels, TheBandIsReplacedExactlyAndTheRangeFollows) {
    const TRows rows = {{1, 2, 3, 4}, {5, 3, 3, 9}, {kEmptyReliefHeight, 2, 7, 3}};
    TReliefGrid g = Grid(rows);
    THeightBand band = EmptyHeightBand(g.Header);
    EXPECT_LT(band.High, band.Low) << "nothing sampled";
    WidenHeightBand(band, 3);
    EXPECT_EQ(band.Low, 3);
    EXPECT_EQ(band.High, 3);

    struct Case {
        int16_t low, high, value;
        int16_t min, max;
    } cases[] = {{3, 3, 20, 1, 20}, {1, 5, 6, 6, 9}, {-5, 0, 100, 1, 9}};
    for (const Case& c : cases) {
        TReliefGrid out;
        TReliefHeader h{};
        TNoProgress none;
        ASSERT_EQ(ReplaceHeightBand(g.Header, c.low, c.high, c.value, GridRowReader(g),
                                    GridRowWriter(out), h, none),
                  TReliefEditError::None);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t k = 0; k < rows[r].size(); ++k) {
                const int16_t v = rows[r][k];
                EXPECT_EQ(out.Rows[r][k], v >= c.low && v <= c.high ? c.value : v);
            }
        EXPECT_EQ(h.MinHeight, c.min);
        EXPECT_EQ(h.MaxHeight, c.max);
        EXPECT_EQ(h.Rows, g.Header.Rows);
    }
    TReliefGrid out;
    TReliefHeader h{};
    TStopAfter stop(1);
    EXPECT_EQ(ReplaceHeightBand(g.Header, 1, 2, 0, GridRowReader(g), GridRowWriter(out), h, stop),
              TReliefEditError::Cancelled);
    TNoProgress none;
    TReliefGrid shortGrid = g;
    shortGrid.Rows.pop_back();
    EXPECT_EQ(
        ReplaceHeightBand(g.Header, 1, 2, 0, GridRowReader(shortGrid), GridRowWriter(out), h, none),
        TReliefEditError::ShortRead);
}

// ---- Tilt ---------------------------------------------------------------------------------

TEST(ReliefEditKernels, ATiltAddsItsPlaneAndTheResultStartsAtZero) {
    // X rise 10 over 11 columns: the last column 10 steps higher, then the lowest is 0.
    TReliefGrid flat = Grid(TRows(3, std::vector<int16_t>(11, 50)));
    TReliefGrid out;
    TReliefHeader h{};
    TNoProgress none;
    ASSERT_EQ(TiltRelief(flat.Header, {10, 0}, GridRowReader(flat), GridRowWriter(out), h, none),
              TReliefEditError::None);
    for (const auto& r : out.Rows)
        for (int j = 0; j < 11; ++j) EXPECT_EQ(r[size_t(j)], j);
    EXPECT_EQ(h.MinHeight, 0);
    EXPECT_EQ(h.MaxHeight, 10);

    // Any relief: the result is the heights plus the plane, lowered by one constant; empty
    // points stay empty.
    TRows rows = Plane(7, 9, 300, -13, 21);
    rows[2][3] = kEmptyReliefHeight;
    const TReliefGrid g = Grid(rows);
    const TTiltRise rise{-75, 33};
    ASSERT_EQ(TiltRelief(g.Header, rise, GridRowReader(g), GridRowWriter(out), h, none),
              TReliefEditError::None);
    int shift = std::numeric_limits<int>::max();
    int lowest = std::numeric_limits<int>::max();
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j) {
            if (rows[i][j] == kEmptyReliefHeight) {
                EXPECT_EQ(out.Rows[i][j], kEmptyReliefHeight);
                continue;
            }
            const int d = rows[i][j] + TiltOffset(7, 9, rise, i, j) - out.Rows[i][j];
            if (shift == std::numeric_limits<int>::max()) shift = d;
            EXPECT_EQ(d, shift) << i << "," << j;
            lowest = std::min<int>(lowest, out.Rows[i][j]);
        }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(h.MinHeight, 0);
    // The corners carry the whole rise: round(j a / (columns - 1)) + round(i b / (rows - 1)).
    EXPECT_EQ(TiltOffset(7, 9, rise, 6, 8), -75 + 33);
    EXPECT_EQ(TiltOffset(7, 9, rise, 0, 0), 0);
}

TEST(ReliefEditKernels, ATiltBeyondTheHeightStepsChangesNothing) {
    const TReliefGrid g = Grid({{-30000, 0}, {0, 30000}});
    TReliefGrid out;
    TReliefHeader h{};
    TNoProgress none;
    EXPECT_EQ(TiltRelief(g.Header, {10000, 0}, GridRowReader(g), GridRowWriter(out), h, none),
              TReliefEditError::OutOfRange);
    EXPECT_TRUE(out.Rows.empty()) << "nothing written";
    // A rise that brings the heights closer fits, even where the sum of the ends would not.
    EXPECT_EQ(TiltRelief(g.Header, {-20000, -20000}, GridRowReader(g), GridRowWriter(out), h, none),
              TReliefEditError::None);
}

TEST(ReliefEditKernels, TheRisesComeFromHeightsAnglesAndPickedPoints) {
    TReliefGrid g = Grid(TRows(20, std::vector<int16_t>(40, 0)), 0.5f, 0.01f);
    // Heights in mm: X rises to the right, Y rises to the top (down the rows it falls).
    TTiltRise r = TiltRiseByHeights(g.Header, 1.0, 0.5);
    EXPECT_EQ(r.X, 100);
    EXPECT_EQ(r.Y, -50);
    // An angle of 45 degrees towards +X rises by the relief's width; towards +Y by its height,
    // falling down the rows.
    r = TiltRiseByAngle(g.Header, 45, 0);
    EXPECT_EQ(r.X, 2000); // 40 columns x 0.5 mm / 0.01 mm
    EXPECT_EQ(r.Y, 0);
    r = TiltRiseByAngle(g.Header, 45, 90);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Y, -1000);

    // Two points along X: the left one 30 higher over 10 columns of 40.
    auto two = TiltRiseByTwoPoints(4, g.Header, {25, 3, 70}, {15, 9, 100});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->X, 120);
    EXPECT_EQ(two->Y, 0);
    two = TiltRiseByTwoPoints(5, g.Header, {5, 12, 10}, {9, 2, 30}); // the upper one 20 higher
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Y, 40);
    EXPECT_FALSE(TiltRiseByTwoPoints(4, g.Header, {5, 1, 0}, {5, 9, 9}));
    EXPECT_FALSE(TiltRiseByTwoPoints(5, g.Header, {1, 4, 0}, {9, 4, 9}));

    // Three points on the plane h = 500 + 6 c - 4 r: the rises are the plane's fall across the
    // relief, -6 x 40 along X and 4 x 20 down the rows.
    auto plane = [](int c, int row) { return int16_t(500 + 6 * c - 4 * row); };
    const TGridPoint p1{3, 2, plane(3, 2)}, p2{30, 5, plane(30, 5)}, p3{12, 17, plane(12, 17)};
    auto three = TiltRiseByThreePoints(g.Header, p1, p2, p3);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->X, -240);
    EXPECT_EQ(three->Y, 80);
    // No plane: a shared column or row, the first two the same, or one line.
    EXPECT_FALSE(TiltRiseByThreePoints(g.Header, {3, 1, 0}, {3, 5, 0}, {3, 9, 0}));
    EXPECT_FALSE(TiltRiseByThreePoints(g.Header, {1, 4, 0}, {5, 4, 0}, {9, 4, 0}));
    EXPECT_FALSE(TiltRiseByThreePoints(g.Header, {1, 1, 0}, {1, 1, 5}, {9, 9, 0}));
    EXPECT_FALSE(TiltRiseByThreePoints(g.Header, {1, 1, 0}, {3, 3, 5}, {9, 9, 0}));
}

// ---- Row shift ----------------------------------------------------------------------------

TEST(ReliefEditKernels, EverySecondRowMovesOneColumnRight) {
    const TRows rows = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const TReliefGrid g = Grid(rows);
    for (int which : {0, 1}) {
        TReliefGrid out;
        TReliefHeader h{};
        TNoProgress none;
        ASSERT_EQ(
            ShiftAlternateRows(g.Header, which, GridRowReader(g), GridRowWriter(out), h, none),
            TReliefEditError::None);
        EXPECT_EQ(h.Columns, 4);
        EXPECT_EQ(h.Rows, 3);
        for (int i = 0; i < 3; ++i) {
            const auto& r = out.Rows[size_t(i)];
            ASSERT_EQ(r.size(), 4u);
            const bool moved = i % 2 == which;
            // Every height one column right (the first standing twice), or in place with the
            // last repeated.
            for (int j = 0; j < 3; ++j) EXPECT_EQ(r[size_t(j + (moved ? 1 : 0))], rows[i][j]);
            EXPECT_EQ(moved ? r[0] : r[3], moved ? rows[i][0] : rows[i][2]);
        }
    }
    TReliefGrid wide;
    wide.Header = g.Header;
    wide.Header.Columns = 65534;
    TReliefGrid out;
    TReliefHeader h{};
    TNoProgress none;
    EXPECT_EQ(ShiftAlternateRows(wide.Header, 0, GridRowReader(g), GridRowWriter(out), h, none),
              TReliefEditError::OutOfRange);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
