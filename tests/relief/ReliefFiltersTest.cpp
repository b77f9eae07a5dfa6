// The relief filters on constant, plane, ramp and single-spike grids: smoothing keeps constants
// and planes and spreads a spike by its weights, doubling keeps the old points' heights at any
// width, refining is doubling then smoothing, the median and spike filters remove a spike and keep
// a plane, the arc limit holds points to the circle through their neighbours, and the range scan.
#include "relief/core/ReliefFilters.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Runs each filter on small grids whose results can be worked out by hand. The usual path is to
// write IN.TMR from rows, call a file kernel, and compare OUT.TMR with expected rows, header range
// and change count; some tests repeat the check on a grid in memory. Failing runs must give their
// error code and leave no target, so the order of runs within a test matters once OUT.TMR exists.
// TCancelAt drives the cancelled runs by saying yes to one chosen question.
class TCancelAt final : public TProgress {
  public:
    explicit TCancelAt(int at) : at_(at) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    // True on the at_-th question alone and false again after it, so a kernel has to act on the
    // first yes. Begin and Step do not count: the number is one of questions, not of rows.
    bool Cancelled() override { return ++asks_ == at_; }

  private:
    int at_, asks_ = 0;
};

class ReliefFilters : public ReliefFileKernelTest {};

// ---- Smoothing ----------------------------------------------------------------------------------

TEST_F(ReliefFilters, SmoothingKeepsConstantsAndPlanes) {
    struct TCase {
        const char* name;
        TRows rows;
    };
    // The slopes are chosen to stay inside int16: the steep plane runs from -900 * 11 = -9900 to
    // 1500 * 9 = 13500. On a plane the points opposite each other about a centre average to the
    // centre, so symmetric weights give it back.
    const TCase cases[] = {
        {"constant", Constant(9, 11, 1234)},
        {"plane", Plane(9, 11, 37, -11, 500)},
        {"steep plane", Plane(12, 10, -900, 1500, 0)},
    };
    for (const TCase& t : cases)
        for (int size : {5, 7}) {
            SCOPED_TRACE(std::string(t.name) + " " + std::to_string(size));
            WriteIn(t.rows);
            ASSERT_EQ(SmoothReliefFile(In(), Out(), size, none), TReliefKernelError::None);
            const TReliefFileContents out = ReadOut();
            EXPECT_EQ(out.Rows, t.rows);
            // The range is worked out from the source rows. As the heights must come back
            // unchanged, the target's header has to hold this same range; for the first plane it
            // is 390 to 796.
            int lo = 32767, hi = -32767;
            for (const auto& r : t.rows)
                for (int16_t v : r) lo = std::min<int>(lo, v), hi = std::max<int>(hi, v);
            EXPECT_EQ(out.Header.MinHeight, lo);
            EXPECT_EQ(out.Header.MaxHeight, hi);
            // The unary plus hands the macro a copy of the field, so its reference parameter does
            // not bind to the header member itself.
            EXPECT_FLOAT_EQ(+out.Header.ZMin, float(lo) * +out.Header.ZStep);

            TReliefGrid grid = GridOf(t.rows);
            ASSERT_EQ(SmoothReliefGrid(grid, size, none), TReliefKernelError::None);
            EXPECT_EQ(grid.Rows, t.rows);
        }
}

// The height 12960 makes the 7 x 7 case easy to read: over 12.96 the centre becomes 1000 and the
// three weighted points 815, 668 and 443. For 5 x 5 the same spike gives 1803, 1262, 878 and 384.
TEST_F(ReliefFilters, SmoothingSpreadsASpikeByTheWeightsAndCopiesTheBorder) {
    // A spike in the middle of an 11 x 11 ground: each point within reach takes the spike's weight
    // over the kernel's sum; a spike on the border band is copied.
    const int height = 12960;
    TRows rows = Spike(11, 11, 0, 5, 5, height);
    rows[1][1] = 777; // inside the band of a 7 x 7 kernel, outside that of a 5 x 5 one
    struct TCase {
        int size;
        double divisor;
        double right, diagonal, twoUp; // weights at (0, +1), (+1, +1), (-2, 0)
    };
    // The four points checked lie too far from the 777 at (1, 1) for either kernel to reach it, so
    // they depend on the spike alone.
    for (const TCase& t :
         {TCase{7, 12.96, 0.815, 0.668, 0.443}, TCase{5, 7.188, 0.7, 0.487, 0.213}}) {
        SCOPED_TRACE(t.size);
        TReliefGrid grid = GridOf(rows);
        ASSERT_EQ(SmoothReliefGrid(grid, t.size, none), TReliefKernelError::None);
        const auto& g = grid.Rows;
        EXPECT_EQ(g[5][5], std::lround(height / t.divisor));
        EXPECT_EQ(g[5][6], std::lround(height * t.right / t.divisor));
        EXPECT_EQ(g[6][6], std::lround(height * t.diagonal / t.divisor));
        EXPECT_EQ(g[3][5], std::lround(height * t.twoUp / t.divisor));
        // Half the size, rounded down, is the number of border lines without a full window: 3 for
        // size 7 and 2 for size 5. The point (1, 1) falls within both, so its 777 has to come back
        // unchanged at either size.
        const int band = t.size / 2;
        for (int i = 0; i < 11; ++i)
            for (int k = 0; k < band; ++k) {
                // Index 10 - k mirrors k on the last row or column, so the four comparisons walk
                // all sides inwards together. Corner points are compared more than once.
                EXPECT_EQ(g[size_t(k)][size_t(i)], rows[size_t(k)][size_t(i)]);
                EXPECT_EQ(g[size_t(10 - k)][size_t(i)], rows[size_t(10 - k)][size_t(i)]);
                EXPECT_EQ(g[size_t(i)][size_t(k)], rows[size_t(i)][size_t(k)]);
                EXPECT_EQ(g[size_t(i)][size_t(10 - k)], rows[size_t(i)][size_t(10 - k)]);
            }
        // The header's maximum has to follow the lowered peak, 1000 or 1803, instead of keeping
        // the source's 12960.
        EXPECT_EQ(grid.Header.MaxHeight, g[5][5]);
    }
}

TEST_F(ReliefFilters, FloatSmoothingKeepsAPlaneInMillimetres) {
    // Eight rows by nine columns leave whole 7 x 7 windows only around rows 3 and 4 and columns 3
    // to 5, so this small plane tests both weighted points and border.
    std::vector<std::vector<float>> rows(8, std::vector<float>(9));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c) rows[size_t(r)][size_t(c)] = 0.25f * float(r) - 0.5f * float(c);
    WriteFile("IN.TMR", FloatReliefBytes(rows));
    ASSERT_EQ(SmoothReliefFile(In(), Out(), 7, none), TReliefKernelError::None);
    const auto out = FloatRowsOf(ReadFile("OUT.TMR"));
    // The plane's own values are exact in binary, but weighting and dividing them may round, hence
    // a tolerance instead of equality.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_NEAR(out[size_t(r)][size_t(c)], rows[size_t(r)][size_t(c)], 1e-5);
    TReliefHeader h;
    std::memcpy(&h, ReadFile("OUT.TMR").data(), sizeof h);
    EXPECT_EQ(h.Kind, kFloatReliefKind);
    // The lowest point is row 0, column 8: -0.5 * 8 = -4. The highest is row 7, column 0: 0.25 * 7
    // = 1.75.
    EXPECT_FLOAT_EQ(+h.ZMin, -4.0f);
    EXPECT_FLOAT_EQ(+h.ZMax, 1.75f);
}

TEST_F(ReliefFilters, SmoothingThatCannotRunLeavesNoTarget) {
    WriteIn(Constant(4, 9, 5)); // fewer rows than the kernel
    EXPECT_EQ(SmoothReliefFile(In(), Out(), 5, none), TReliefKernelError::TooSmall);
    EXPECT_FALSE(OutExists());
    WriteIn(Plane(20, 20, 3, 4));
    // The file run must ask at least ten times over these 20 rows, or the yes never comes and the
    // result is None. A change to how often the kernel asks can therefore break this test.
    TCancelAt cancel(10);
    EXPECT_EQ(SmoothReliefFile(In(), Out(), 7, cancel), TReliefKernelError::Cancelled);
    EXPECT_FALSE(OutExists());
    TReliefGrid grid = GridOf(Spike(20, 20, 0, 10, 10, 500));
    // A cancelled run on a grid must leave its rows as they were, so partly smoothed rows may not
    // show in the caller's grid.
    const TRows before = grid.Rows;
    TCancelAt cancelGrid(3);
    EXPECT_EQ(SmoothReliefGrid(grid, 5, cancelGrid), TReliefKernelError::Cancelled);
    EXPECT_EQ(grid.Rows, before);
    // Using the source as its own target is refused before anything is lost: the next line finds
    // IN.TMR still holding the plane.
    EXPECT_EQ(SmoothReliefFile(In(), In(), 7, none), TReliefKernelError::BadSetting);
    EXPECT_EQ(ReadRelief(ReadFile("IN.TMR")).Rows, Plane(20, 20, 3, 4));
}

// ---- Doubling and refining ----------------------------------------------------------------------

TEST_F(ReliefFilters, DoublingKeepsTheOldPointsOnTheOddRowsAndColumns) {
    // The square of the column makes the steps along a row uneven, so a mean taken from the wrong
    // pair of neighbours shows up as a wrong height.
    const TRows rows = MakeRows(4, 5, [](int r, int c) { return 100 * r + 7 * c * c - 40; });
    WriteIn(rows);
    ASSERT_EQ(DoubleReliefResolution(In(), Out(), none), TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    const TReliefHeader in = ReadRelief(ReadFile("IN.TMR")).Header;
    ASSERT_EQ(out.Header.Rows, 8);
    ASSERT_EQ(out.Header.Columns, 10);
    // Half the pitch with the same origin keeps old row r in place: with P the old pitch, new row
    // 2r + 1 of 8 lies (6 - 2r) * P / 2 = (3 - r) * P above the origin, as before. In X old column
    // c moves to cP + P / 2, and the loop below compares Y alone.
    EXPECT_FLOAT_EQ(+out.Header.PitchX, +in.PitchX / 2);
    EXPECT_FLOAT_EQ(+out.Header.PitchY, +in.PitchY / 2);
    EXPECT_EQ(+out.Header.OriginX, +in.OriginX);
    EXPECT_EQ(+out.Header.OriginY, +in.OriginY);
    EXPECT_EQ(out.Header.MinHeight, in.MinHeight);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(out.Rows[size_t(2 * r + 1)][size_t(2 * c + 1)], rows[size_t(r)][size_t(c)]);
            // The old rows keep their place in Y.
            EXPECT_DOUBLE_EQ(WorldOf(out.Header, 2 * r + 1, 0, 0).Y, WorldOf(in, r, 0, 0).Y);
        }
    // Column 0 repeats the first point, row 0 the first row.
    EXPECT_EQ(out.Rows[1][0], rows[0][0]);
    EXPECT_EQ(out.Rows[0], out.Rows[1]);
    // The points between are the means, truncated.
    EXPECT_EQ(out.Rows[3][2], (rows[1][0] + rows[1][1]) / 2);
    // Here the pair stands one above the other: (-33 + 67) / 2 = 17. The check before it averages
    // along a row, where (60 + 67) / 2 truncates from 63.5 to 63.
    EXPECT_EQ(out.Rows[2][3], (rows[0][1] + rows[1][1]) / 2);
}

TEST_F(ReliefFilters, DoublingRowsWithEmptyPoints) {
    struct TCase {
        std::vector<int16_t> row, doubled;
    };
    // The first point is written twice, then each later point follows the mean of itself and the
    // one before. An empty neighbour makes that mean empty too, and truncation goes towards zero:
    // (-7 + 4) / 2 gives -1.
    const TCase cases[] = {
        {{0, 10}, {0, 0, 5, 10}},
        {{0, E}, {0, 0, E, E}},
        {{-7, 4}, {-7, -7, -1, 4}},
    };
    for (const TCase& t : cases) {
        std::vector<int16_t> d(t.row.size() * 2);
        DoubleReliefRow(t.row.data(), int32_t(t.row.size()), d.data());
        EXPECT_EQ(d, t.doubled);
    }
    // An empty point between two rows is bridged diagonally, else from its left neighbour.
    const std::vector<int16_t> previous = {10, E, 30, E, 50}, doubled = {12, 22, E, 44, 52};
    // Point 1 has nothing above, so it joins 30 at upper right with 12 at lower left: 21. Points 2
    // and 3 have an empty end on both diagonals and take the mean of the result to their left and
    // the lower right point: (21 + 44) / 2 = 32, then (32 + 52) / 2 = 42.
    std::vector<int16_t> between(5);
    BetweenReliefRow(previous.data(), doubled.data(), 5, between.data());
    EXPECT_EQ(between, (std::vector<int16_t>{11, (30 + 12) / 2, (21 + 44) / 2, (32 + 52) / 2, 51}));
    // At the left edge there is no result to lean on, so point 0 stays empty. Point 1 then finds
    // an empty left neighbour and stays empty as well.
    const std::vector<int16_t> edge = {E, 4}, below = {6, E};
    BetweenReliefRow(edge.data(), below.data(), 2, between.data());
    EXPECT_EQ(between[0], E);
    EXPECT_EQ(between[1], E);
}

TEST_F(ReliefFilters, DoublingAndRefiningRowsWiderThanHalfTheOldBuffers) {
    const int columns = 20000;
    const TRows rows = MakeRows(4, columns, [](int r, int c) { return (c % 1000) + 3 * r; });
    WriteIn(rows);
    ASSERT_EQ(DoubleReliefResolution(In(), Out(), none), TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    // 40000 columns no longer fit a signed 16-bit number, so the width must be handled as unsigned
    // all the way to the file.
    ASSERT_EQ(out.Header.Columns, 2 * columns);
    ASSERT_EQ(out.Rows.size(), 8u);
    // The 128-byte header, then 8 rows of 40000 two-byte points: 640128 bytes.
    EXPECT_EQ(out.Size, 128u + 8u * 2u * columns * 2u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < columns; c += 997)
            EXPECT_EQ(out.Rows[size_t(2 * r + 1)][size_t(2 * c + 1)], rows[size_t(r)][size_t(c)]);
    EXPECT_EQ(out.Rows[7][2 * columns - 1], rows[3][columns - 1]);

    WriteIn(Constant(4, 17000, 321));
    ASSERT_EQ(RefineReliefFile(In(), Out(), 7, none), TReliefKernelError::None);
    EXPECT_EQ(ReadOut().Rows, Constant(8, 34000, 321));

    // Doubling 32768 columns would need 65536, one more than a 16-bit count can hold. The target
    // has its own name because OUT.TMR already exists from the runs above and would spoil the
    // check for a missing file.
    WriteIn(Constant(2, 32768, 1));
    EXPECT_EQ(DoubleReliefResolution(In(), Path("WIDE.TMR").string(), none),
              TReliefKernelError::TooLarge);
    EXPECT_FALSE(std::filesystem::exists(Path("WIDE.TMR")));
}

TEST_F(ReliefFilters, RefiningIsDoublingThenSmoothing) {
    const TRows rows = MakeRows(9, 8, [](int r, int c) { return (r * 37 + c * c * 11) % 400; });
    WriteIn(rows);
    for (int size : {5, 7}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(DoubleReliefResolution(In(), Path("D.TMR").string(), none),
                  TReliefKernelError::None);
        ASSERT_EQ(SmoothReliefFile(Path("D.TMR").string(), Path("S.TMR").string(), size, none),
                  TReliefKernelError::None);
        ASSERT_EQ(RefineReliefFile(In(), Out(), size, none), TReliefKernelError::None);
        // Whole files are compared, so header fields have to agree as well as heights.
        EXPECT_EQ(ReadFile("OUT.TMR"), ReadFile("S.TMR"));
    }
    std::vector<std::vector<float>> floats(5, std::vector<float>(6));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) floats[size_t(r)][size_t(c)] = float(r * r) * 0.1f - float(c);
    WriteFile("IN.TMR", FloatReliefBytes(floats));
    ASSERT_EQ(RefineReliefFile(In(), Out(), 5, none), TReliefKernelError::None);
    ASSERT_EQ(DoubleReliefResolution(In(), Path("D.TMR").string(), none), TReliefKernelError::None);
    // Exact equality is meant: many of these floats are rounded products of 0.1f, and the old
    // points must be copied, not recomputed.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(FloatRowsOf(ReadFile("D.TMR"))[size_t(2 * r + 1)][size_t(2 * c + 1)],
                      floats[size_t(r)][size_t(c)]);
    ASSERT_EQ(SmoothReliefFile(Path("D.TMR").string(), Path("S.TMR").string(), 5, none),
              TReliefKernelError::None);
    EXPECT_EQ(ReadFile("OUT.TMR"), ReadFile("S.TMR"));
}

// ---- Median and spikes --------------------------------------------------------------------------

TEST_F(ReliefFilters, MedianAndSpikeFiltersRemoveASpikeAndKeepPlanes) {
    struct TCase {
        const char* name;
        TRows rows, expected;
        int medianChanges, spikeChanges;
    };
    // A step survives because a median of three across it picks the side with two points: 0, 0,
    // 500 gives 0 and 0, 500, 500 gives 500.
    const TCase cases[] = {
        {"spike", Spike(7, 8, 50, 3, 4, 200), Constant(7, 8, 50), 1, 1},
        {"pit", Spike(7, 8, 50, 2, 5, -300), Constant(7, 8, 50), 1, 1},
        {"plane", Plane(7, 8, 13, -9, 100), Plane(7, 8, 13, -9, 100), 0, 0},
        {"step", MakeRows(7, 8, [](int, int c) { return c < 4 ? 0 : 500; }),
         MakeRows(7, 8, [](int, int c) { return c < 4 ? 0 : 500; }), 0, 0},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        WriteIn(t.rows);
        const TReliefFilterResult median = MedianFilterReliefFile(In(), Out(), none);
        ASSERT_EQ(median.Error, TReliefKernelError::None);
        EXPECT_EQ(ReadOut().Rows, t.expected);
        EXPECT_EQ(median.Changed, t.medianChanges);
        TReliefGrid grid = GridOf(t.rows);
        EXPECT_EQ(MedianFilterGrid(grid, none).Changed, t.medianChanges);
        EXPECT_EQ(grid.Rows, t.expected);

        // The source is still the unfiltered IN.TMR, not the median's output. The threshold is in
        // mm: 0.1 is 10 height steps, well below the 200 and 300 of the cases.
        const TReliefFilterResult spikes = RemoveReliefSpikes(In(), Out(), 0.1f, none);
        ASSERT_EQ(spikes.Error, TReliefKernelError::None);
        EXPECT_EQ(ReadOut().Rows, t.expected);
        EXPECT_EQ(spikes.Changed, t.spikeChanges);
    }
}

TEST_F(ReliefFilters, SpikeFilterKeepsARidgeAndSpikesBelowTheThreshold) {
    // Each ridge point stands 200 steps above the rows beside it but level with its neighbours
    // along the row, so standing out in one direction must not count as a spike.
    TRows ridge = Constant(6, 7, 0);
    for (auto& v : ridge[3]) v = 200;
    WriteIn(ridge);
    EXPECT_EQ(RemoveReliefSpikes(In(), Out(), 0.1f, none).Changed, 0);
    EXPECT_EQ(ReadOut().Rows, ridge);
    WriteIn(Spike(6, 7, 0, 2, 3, 9)); // 0.09 mm at Z step 0.01
    EXPECT_EQ(RemoveReliefSpikes(In(), Out(), 0.1f, none).Changed, 0);
    // Nine steps are 0.09 mm: kept at a threshold of 0.1 and removed at 0.08.
    EXPECT_EQ(RemoveReliefSpikes(In(), Out(), 0.08f, none).Changed, 1);
    EXPECT_EQ(ReadOut().Rows, Constant(6, 7, 0));
}

TEST_F(ReliefFilters, MedianRowsAtTheEdges) {
    // The outer rows take the row median, the end points of the other rows the column median.
    const TRows rows = {
        {0, 9, 0, 0, 5}, {0, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 8}};
    TReliefGrid grid = GridOf(rows);
    // The two changes are the 9 in the top row, median of 0, 9, 0, and the 7 at the left end,
    // median of the column's 0, 7, 0. The 5 and the 8 sit in corners and stay.
    EXPECT_EQ(MedianFilterGrid(grid, none).Changed, 2);
    EXPECT_EQ(
        grid.Rows,
        (TRows{
            {0, 0, 0, 0, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 8}}));
    EXPECT_EQ(MedianOfThree(3, 1, 2), 2);
    EXPECT_EQ(MedianOfThree(-5, 7, 7), 7);
    EXPECT_EQ(MedianOfThree(4, 9, -1), 4);
}

// ---- The arc limit ------------------------------------------------------------------------------

// The radius of the circle through three points.
double Circumradius(double ax, double ay, double bx, double by, double cx, double cy) {
    const double a = std::hypot(bx - cx, by - cy), b = std::hypot(ax - cx, ay - cy),
                 c = std::hypot(ax - bx, ay - by);
    // The cross product is twice the triangle's area, so dividing by 2 * area2 is the usual a * b
    // * c / (4 * area). The points must not lie on one line, which would make it zero. For (0, 0),
    // (2, 0), (1, 1): sides multiply to 4, area2 is 2, radius 1.
    const double area2 = std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay));
    return a * b * c / (2 * area2);
}

TEST_F(ReliefFilters, ArcHeightLiesOnTheCircleOfTheRadiusThroughBothNeighbours) {
    struct TCase {
        double ya, yb, h, r;
    };
    const TCase cases[] = {
        {0, 0, 0.5, 2}, {0.3, -0.2, 0.5, 1}, {1.5, 1.0, 0.25, 0.8}, {-2, 0.4, 1, 5}};
    for (const TCase& t : cases)
        for (bool up : {true, false}) {
            double y = 0;
            ASSERT_TRUE(ArcHeightBetween(t.ya, t.yb, t.h, t.r, up, y));
            // The neighbours stand at x = 0 and 2h with the wanted point midway, so h is the pitch
            // and not the distance between the neighbours.
            EXPECT_NEAR(Circumradius(0, t.ya, 2 * t.h, t.yb, t.h, y), t.r, 1e-9);
            const double chord = (t.ya + t.yb) / 2;
            EXPECT_EQ(y > chord, up);
        }
    double y = 0;
    // Neighbours 2 apart cannot both lie on a circle of diameter 1.8.
    EXPECT_FALSE(ArcHeightBetween(0, 0, 1, 0.9, true, y)); // the neighbours lie too far apart
}

TEST_F(ReliefFilters, ArcLimitHoldsASpikeAndAPitToTheArcOfTheRadius) {
    // Pitch X 0.5 mm, pitch Y 1 mm, Z step 0.01 mm. With both neighbours on the ground the arc of
    // radius r rises r - sqrt(r^2 - pitch^2) above them. Empty points shield the spike from the
    // other direction, so each case shows one pass: across the rows, then along the row.
    const double r = 2.0;
    const int16_t alongRow = int16_t(std::lround((r - std::sqrt(r * r - 0.25)) / 0.01));
    const int16_t acrossRows = int16_t(std::lround((r - std::sqrt(r * r - 1.0)) / 0.01));
    // Pins the expected steps to hand-worked numbers: 2 - sqrt(3.75) is 0.0635 mm, or 6 steps, and
    // 2 - sqrt(3) is 0.268 mm, or 27.
    ASSERT_EQ(alongRow, 6);
    ASSERT_EQ(acrossRows, 27);
    struct TCase {
        const char* name;
        TRows rows;
        std::vector<int16_t> middle; // row 1 afterwards
    };
    // The pit mirrors the spike, so the limit must act below the chord too. In the last case 20 is
    // under the 27 the arc allows and stays as it is.
    const TCase cases[] = {
        {"along the row",
         {{0, 0, E, 0, 0}, {E, 0, 150, 0, E}, {0, 0, E, 0, 0}},
         {E, 0, alongRow, 0, E}},
        {"pit along the row",
         {{0, 0, E, 0, 0}, {E, 0, -150, 0, E}, {0, 0, E, 0, 0}},
         {E, 0, int16_t(-alongRow), 0, E}},
        {"across the rows",
         {{0, 0, 0, 0, 0}, {0, E, 150, E, 0}, {0, 0, 0, 0, 0}},
         {0, E, acrossRows, E, 0}},
        {"under the arc", {{0, 0, 0, 0, 0}, {0, E, 20, E, 0}, {0, 0, 0, 0, 0}}, {0, E, 20, E, 0}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        WriteIn(t.rows);
        ASSERT_EQ(CircleLimitReliefFile(In(), Out(), float(r), none), TReliefKernelError::None);
        const TRows out = ReadOut().Rows;
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], t.rows[0]);
        EXPECT_EQ(out[1], t.middle);
        EXPECT_EQ(out[2], t.rows[2]);
    }
    // A gentle slope stays under a large radius.
    WriteIn(Plane(5, 7, 2, 3, 10));
    // On a plane each inner point lies on the chord between its neighbours, so it is never beyond
    // the arc.
    ASSERT_EQ(CircleLimitReliefFile(In(), Out(), 50.0f, none), TReliefKernelError::None);
    EXPECT_EQ(ReadOut().Rows, Plane(5, 7, 2, 3, 10));
}

// ---- Range and refusals -------------------------------------------------------------------------

TEST_F(ReliefFilters, RangeScanCountsEmptyPointsAndKeepsTheRows) {
    TRows rows = Plane(4, 5, 10, 1, -20);
    WriteIn(rows);
    std::string bytes = ReadFile("IN.TMR");
    TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    // A false range is planted in the header, so the right values afterwards can only come from
    // scanning the rows.
    h.MinHeight = -5000, h.MaxHeight = 5000;
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile("IN.TMR", bytes);
    ASSERT_EQ(RescanReliefRange(In()), TReliefKernelError::None);
    TReliefFileContents in = ReadRelief(ReadFile("IN.TMR"));
    // The plane runs from -20 at the first point to 10 * 3 + 4 - 20 = 14 at the last.
    EXPECT_EQ(in.Header.MinHeight, -20);
    EXPECT_EQ(in.Header.MaxHeight, 14);
    EXPECT_FLOAT_EQ(+in.Header.ZMax, 14 * 0.01f);
    EXPECT_EQ(in.Rows, rows);
    rows[2][2] = E;
    WriteIn(rows);
    ASSERT_EQ(RescanReliefRange(In()), TReliefKernelError::None);
    // An empty point takes part in the scan like any height, and its marker becomes the minimum.
    EXPECT_EQ(ReadRelief(ReadFile("IN.TMR")).Header.MinHeight, E);
}

TEST_F(ReliefFilters, FiltersRefuseWhatTheyCannotFilterAndLeaveNoTarget) {
    WriteFile("FLOAT.TMR", FloatReliefBytes(std::vector<std::vector<float>>(6, {1, 2, 3, 4, 5})));
    std::string truncated = ReliefBytes(Plane(6, 6, 1, 1));
    // Drops the last two bytes, one int16 point, so the rows end before the count in the header is
    // reached.
    truncated.resize(truncated.size() - 2);
    WriteFile("SHORT.TMR", truncated);
    struct TCase {
        const char* source;
        TReliefKernelError error;
    };
    // All three filters must give the same error for the same source, and the target is looked for
    // after each round.
    for (const TCase& t : {TCase{"FLOAT.TMR", TReliefKernelError::NotInt16},
                           TCase{"SHORT.TMR", TReliefKernelError::CannotRead},
                           TCase{"MISSING.TMR", TReliefKernelError::CannotRead}}) {
        SCOPED_TRACE(t.source);
        const std::string s = Path(t.source).string();
        EXPECT_EQ(MedianFilterReliefFile(s, Out(), none).Error, t.error);
        EXPECT_EQ(RemoveReliefSpikes(s, Out(), 0.1f, none).Error, t.error);
        EXPECT_EQ(CircleLimitReliefFile(s, Out(), 1.0f, none), t.error);
        EXPECT_FALSE(OutExists());
    }
    // Four rows are too few for the median and spike filters. The arc limit needs a neighbour on
    // both sides, so it is tried with two rows; the three-row grids of its own test are accepted.
    WriteIn(Constant(4, 6, 0));
    EXPECT_EQ(MedianFilterReliefFile(In(), Out(), none).Error, TReliefKernelError::TooSmall);
    EXPECT_EQ(RemoveReliefSpikes(In(), Out(), 0.1f, none).Error, TReliefKernelError::TooSmall);
    WriteIn(Constant(2, 6, 0));
    EXPECT_EQ(CircleLimitReliefFile(In(), Out(), 1.0f, none), TReliefKernelError::TooSmall);
    EXPECT_FALSE(OutExists());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
