// Generator input and scan-line filling: the selection with its cap, the crossings of a scan line
// through vertices and along horizontal edges, spans narrower than a column, contours partly off
// the grid, the crossing cap, filling inside and outside contours (a letter with a hole checked
// point by point), gap filling and grid smoothing.
#include "relief/core/GeneratorInput.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A grid of rows x columns, pitch 1 at the origin, every point empty.
TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch = 1, float x0 = 0,
                         float y0 = 0) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitch, pitch, 0.01f, x0,
                      y0, 0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), E);
    return g;
}

void AddRectangle(std::vector<TVectorRecord>& r, float x1, float y1, float x2, float y2) {
    r.push_back({OpMove, x1, y1, 0});
    r.push_back({OpLine, x2, y1, 0});
    r.push_back({OpLine, x2, y2, 0});
    r.push_back({OpLine, x1, y2, 0});
    r.push_back({OpLine, x1, y1, 0});
}

TExtentsPairH2R Bounds(std::vector<TVectorRecord>& r) {
    TExtentsPairH2R b;
    EXPECT_EQ(GetRecordListBounds(r.data(), int32_t(r.size()), b), TGeneratorInputError::None);
    return b;
}

// The grid points set to the value, as a picture: row 0 first.
std::vector<std::string> Picture(const TGeneratorGrid& g, int16_t value) {
    std::vector<std::string> p;
    for (int32_t i = 0; i < g.Rows; ++i) {
        std::string line;
        for (int32_t k = 0; k < g.Columns; ++k) line += g.Row(i)[k] == value ? '#' : '.';
        p.push_back(line);
    }
    return p;
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int n) : n_(n) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return --n_ <= 0; }

  private:
    int n_;
};

class GeneratorInput : public SessionTest {
  protected:
    TNoProgress none;
};

TEST_F(GeneratorInput, ARectangleFillsItsRowsInsideAndTheRestWithTheFrame) {
    std::vector<TVectorRecord> r;
    AddRectangle(r, 5, 5, 15, 15);
    const TExtentsPairH2R b = Bounds(r);
    TGeneratorGrid inside = EmptyGrid(20, 20);
    ASSERT_EQ(FillBetweenContours(inside, r.data(), int32_t(r.size()), b, 9, true, none),
              TGeneratorInputError::None);
    TGeneratorGrid outside = EmptyGrid(20, 20);
    ASSERT_EQ(FillBetweenContours(outside, r.data(), int32_t(r.size()), b, 9, false, none),
              TGeneratorInputError::None);
    for (int32_t i = 0; i < 20; ++i)
        for (int32_t k = 0; k < 20; ++k) {
            SCOPED_TRACE(testing::Message() << "row " << i << " column " << k);
            const bool rowsInside = i >= 5 && i <= 14;
            EXPECT_EQ(inside.Row(i)[k] == 9, rowsInside && k >= 5 && k <= 15);
            // The rectangle's side columns belong to both fills.
            EXPECT_EQ(outside.Row(i)[k] == 9, !rowsInside || k <= 5 || k >= 15);
        }
    EXPECT_EQ(r.size(), 5u); // the caller's list keeps its records
}

TEST_F(GeneratorInput, ALetterWithAHoleIsFilledInsideOnly) {
    // An "O": an outer square and a square hole, as two paths of one contour list.
    std::vector<TVectorRecord> r;
    AddRectangle(r, 2.3f, 2.3f, 27.7f, 27.7f);
    AddRectangle(r, 10.6f, 10.6f, 19.4f, 19.4f);
    TGeneratorGrid g = EmptyGrid(30, 30);
    ASSERT_EQ(FillBetweenContours(g, r.data(), int32_t(r.size()), Bounds(r), 3, true, none),
              TGeneratorInputError::None);
    auto within = [](float v, float a, float b) { return v > a && v < b; };
    for (int32_t i = 0; i < 30; ++i)
        for (int32_t k = 0; k < 30; ++k) {
            // Scan lines lie a tenth of a row above the row; spans end at the nearest column.
            const float y = float(i) + 0.1f;
            const bool inOuter = within(y, 2.3f, 27.7f) && k >= 2 && k <= 28;
            const bool inHole = within(y, 10.6f, 19.4f) && k >= 11 && k <= 19;
            const bool set = inOuter && (!inHole || k == 11 || k == 19);
            EXPECT_EQ(g.Row(i)[k] == 3, set) << "row " << i << " column " << k;
        }
}

TEST_F(GeneratorInput, AScanLineThroughAVertexIsMovedDown) {
    // A diamond whose left and right corners lie on y = 5, and two triangles that share a vertex
    // on it: without the move the line would touch the vertex.
    const std::vector<TVectorRecord> diamond = {{OpMove, 0, 5, 0},
                                                {OpLine, 5, 0, 0},
                                                {OpLine, 10, 5, 0},
                                                {OpLine, 5, 10, 0},
                                                {OpLine, 0, 5, 0}};
    std::vector<TRowCrossing> c;
    ASSERT_EQ(IntersectContourWithRow(diamond.data(), 5, c, 0.5, 5.0), TGeneratorInputError::None);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(+c[0].X, 0.5f); // found on y = 4.5
    EXPECT_FLOAT_EQ(+c[1].X, 9.5f);
    const std::vector<TVectorRecord> twins = {
        {OpMove, 0, 0, 0},  {OpLine, 4, 5, 0}, {OpLine, 8, 0, 0},  {OpLine, 0, 0, 0},
        {OpMove, 0, 10, 0}, {OpLine, 4, 5, 0}, {OpLine, 8, 10, 0}, {OpLine, 0, 10, 0}};
    ASSERT_EQ(IntersectContourWithRow(twins.data(), 8, c, 0.25, 5.0), TGeneratorInputError::None);
    EXPECT_EQ(c.size(), 2u); // the lower triangle only, an even count
    // A column through a vertex likewise moves left.
    ASSERT_EQ(IntersectContourWithColumn(diamond.data(), 5, c, 0.5, 5.0),
              TGeneratorInputError::None);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(std::min(+c[0].X, +c[1].X), 0.5f);
    EXPECT_FLOAT_EQ(std::max(+c[0].X, +c[1].X), 9.5f);
}

TEST_F(GeneratorInput, HorizontalEdgesGiveNoCrossingsAndOnTheLineARetry) {
    // A step shape with a horizontal edge at y = 4.
    const std::vector<TVectorRecord> step = {
        {OpMove, 0, 0, 0}, {OpLine, 6, 0, 0}, {OpLine, 6, 4, 0}, {OpLine, 3, 4, 0},
        {OpLine, 3, 8, 0}, {OpLine, 0, 8, 0}, {OpLine, 0, 0, 0}};
    std::vector<TRowCrossing> c;
    IntersectContourWithRow(step.data(), 7, c, 1.0, 2.0);
    EXPECT_EQ(c.size(), 2u);
    IntersectContourWithRow(step.data(), 7, c, 1.0, 4.0); // along the edge: tried again at 3
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(std::max(+c[0].X, +c[1].X), 6.0f);
    // A line that stays on vertices for all 11 scans has no crossings.
    std::vector<TVectorRecord> comb = {{OpMove, 0, 0, 0}};
    for (int k = 1; k <= 12; ++k) comb.push_back({OpLine, float(k), float(10 - k), 0});
    IntersectContourWithRow(comb.data(), int32_t(comb.size()), c, 1.0, 9.0);
    EXPECT_TRUE(c.empty());
}

TEST_F(GeneratorInput, NarrowSpansAndContoursOffTheGrid) {
    struct TCase {
        float x1, x2;
        int first, last; // the columns set, first > last for none
    };
    const TCase cases[] = {
        {5.1f, 5.3f, 5, 5},                    // narrower than a column: the nearest column
        {5.6f, 5.9f, 6, 6},  {-5, 3.2f, 0, 3}, // off the left edge
        {7.6f, 30, 8, 9},                      // off the right edge
        {12, 20, 1, 0},                        // wholly right of the grid
        {-9, -2, 1, 0},                        // wholly left
        {-0.4f, 0.4f, 0, 0},                   // about the first column
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " .. " << c.x2);
        std::vector<TVectorRecord> r;
        AddRectangle(r, c.x1, 2.5f, c.x2, 3.5f);
        TGeneratorGrid g = EmptyGrid(6, 10);
        ASSERT_EQ(FillBetweenContours(g, r.data(), 5, Bounds(r), 1, true, none),
                  TGeneratorInputError::None);
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t k = 0; k < 10; ++k)
                EXPECT_EQ(g.Row(i)[k] == 1, i == 3 && k >= c.first && k <= c.last)
                    << "row " << i << " column " << k;
    }
    // Wholly above or below the relief: one scan line, nothing set.
    for (float y : {40.0f, -40.0f}) {
        std::vector<TVectorRecord> r;
        AddRectangle(r, 1, y, 8, y + 2);
        const TExtentsPairH2R b = Bounds(r);
        float first = 0, last = 0;
        TGeneratorGrid g = EmptyGrid(6, 10);
        GetRowScanRange(first, last, g.Header, b);
        if (y > 0) EXPECT_EQ(first, last);
        ASSERT_EQ(FillBetweenContours(g, r.data(), 5, b, 1, true, none),
                  TGeneratorInputError::None);
        EXPECT_EQ(Picture(g, 1), Picture(EmptyGrid(6, 10), 1));
    }
}

TEST_F(GeneratorInput, MoreThan5001CrossingsOnOneLineIsAnError) {
    // A comb of teeth across y = 0.5: each tooth crosses the line twice.
    auto comb = [](int teeth) {
        std::vector<TVectorRecord> r = {{OpMove, 0, 0, 0}};
        for (int t = 0; t < teeth; ++t) {
            r.push_back({OpLine, float(t) * 0.01f, 1, 0});
            r.push_back({OpLine, float(t) * 0.01f + 0.005f, 0, 0});
        }
        r.push_back({OpLine, 0, 0, 0});
        return r;
    };
    std::vector<TRowCrossing> c;
    std::vector<TVectorRecord> ok = comb(2500); // 5000 crossings
    EXPECT_EQ(IntersectContourWithRow(ok.data(), int32_t(ok.size()), c, 0.01, 0.5),
              TGeneratorInputError::None);
    EXPECT_EQ(c.size(), 5000u);
    std::vector<TVectorRecord> many = comb(2501); // 5002
    EXPECT_EQ(IntersectContourWithRow(many.data(), int32_t(many.size()), c, 0.01, 0.5),
              TGeneratorInputError::TooManyCrossings);
    EXPECT_TRUE(c.empty());
    TGeneratorGrid g = EmptyGrid(2, 30, 1);
    EXPECT_EQ(
        FillBetweenContours(g, many.data(), int32_t(many.size()), Bounds(many), 1, true, none),
        TGeneratorInputError::TooManyCrossings);
}

TEST_F(GeneratorInput, ACancelKeepsTheRowsFilledSoFar) {
    std::vector<TVectorRecord> r;
    AddRectangle(r, 0, 0, 9, 9);
    TGeneratorGrid g = EmptyGrid(10, 10);
    TCancelAfter cancel(3);
    EXPECT_EQ(FillBetweenContours(g, r.data(), 5, Bounds(r), 1, true, cancel),
              TGeneratorInputError::Cancelled);
    // Scan lines 9.1 (above the contour), 8.1 and 7.1 ran: rows 8 and 7 are filled.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(g.Row(i)[4] == 1, i == 7 || i == 8) << i;
}

TEST_F(GeneratorInput, TheSelectionCapIsAnErrorNotACut) {
    const std::string name = Path(kVekAR1).string();
    std::vector<TVectorRecord> r(200000, TVectorRecord{OpLine, 1, 2, 0});
    r[0].Op = OpMove;
    r[7] = {OpLine, -4, 9, -10000}; // a pen-up mark
    r[8] = {OpLine, 3, -6, std::nanf("")};
    ASSERT_TRUE(WriteSelectionFile(name, r.data(), int32_t(r.size())));
    std::vector<TVectorRecord> got;
    TExtentsPairH2R b;
    ASSERT_EQ(ReadSelectionWithBounds(name, got, b), TGeneratorInputError::None);
    ASSERT_EQ(got.size(), 200000u);
    EXPECT_EQ(+got[7].Op, OpMove);
    EXPECT_EQ(+got[8].Op, OpMove);
    EXPECT_EQ(+got[9].Op, OpLine);
    EXPECT_EQ(+b.Min.X, -4);
    EXPECT_EQ(+b.Min.Y, -6);
    EXPECT_EQ(+b.Max.X, 3);
    EXPECT_EQ(+b.Max.Y, 9);
    EXPECT_FALSE(SelectionHasSeveralPaths(name));

    r.push_back({OpMove, 0, 0, 0});
    ASSERT_TRUE(WriteSelectionFile(name, r.data(), int32_t(r.size())));
    EXPECT_EQ(ReadSelectionWithBounds(name, got, b), TGeneratorInputError::TooManyRecords);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(+b.Min.X, 100000); // the empty pair
    EXPECT_EQ(GetRecordListBounds(r.data(), int32_t(r.size()), b),
              TGeneratorInputError::TooManyRecords);
    EXPECT_EQ(ReadSelectionFile(Path("missing.TMP").string(), got),
              TGeneratorInputError::CannotOpen);
}

TEST_F(GeneratorInput, ZDrawsBecomeDraws) {
    const std::string name = Path(kVekAR1).string();
    std::vector<TVectorRecord> r = {
        {OpMove, 0, 0, 1}, {OpLine3D, 1, 0, 2}, {OpLine, 1, 1, 3}, {OpMove, 5, 5, 4}};
    std::vector<TVectorRecord> copy = r;
    ConvertZDrawsToDraws(copy.data(), 4);
    EXPECT_EQ(+copy[1].Op, OpLine);
    EXPECT_EQ(+copy[1].Z, 2);
    ASSERT_TRUE(WriteSelectionFile(name, r.data(), 4));
    EXPECT_TRUE(SelectionHasSeveralPaths(name));
    ASSERT_EQ(FlattenSelectionZDraws(name), TGeneratorInputError::None);
    std::vector<TVectorRecord> got;
    ASSERT_EQ(ReadSelectionFile(name, got), TGeneratorInputError::None);
    EXPECT_EQ(+got[1].Op, OpLine);
    EXPECT_EQ(+got[1].Z, 0);
    EXPECT_EQ(+got[2].Z, 3);
}

TEST_F(GeneratorInput, TwoPathSetsAreAppendedBehindAMarkAndSplitAgain) {
    const std::string one = Path(kVekAR1).string(), two = Path("SECOND.TMP").string();
    std::vector<TVectorRecord> a, b;
    AddRectangle(a, 0, 0, 4, 4);
    AddRectangle(a, 1, 1, 2, 2);
    AddRectangle(b, 10, 10, 14, 14);
    b.push_back({OpMove, 20, 20, 0});
    b.push_back({OpLine, 21, 20, 0});
    ASSERT_TRUE(WriteSelectionFile(one, a.data(), int32_t(a.size())));
    ASSERT_TRUE(WriteSelectionFile(two, b.data(), int32_t(b.size())));
    ASSERT_EQ(AppendMarkedPathFile(one, two), TGeneratorInputError::None);
    std::vector<TVectorRecord> joined;
    ASSERT_EQ(ReadSelectionFile(one, joined), TGeneratorInputError::None);
    ASSERT_EQ(joined.size(), a.size() + b.size());
    EXPECT_FALSE(SelectionHasSeveralPaths(one)); // one path
    EXPECT_EQ(+joined[5].Z, -10000);
    EXPECT_EQ(+joined[10].Z, -10001);
    EXPECT_EQ(+joined[15].Z, -10000);
    ASSERT_EQ(SplitMarkedPathFile(one, two), TGeneratorInputError::None);
    std::vector<TVectorRecord> first, second;
    ASSERT_EQ(ReadSelectionFile(one, first), TGeneratorInputError::None);
    ASSERT_EQ(ReadSelectionFile(two, second), TGeneratorInputError::None);
    ASSERT_EQ(first.size(), a.size());
    ASSERT_EQ(second.size(), b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(+second[i].Op, +b[i].Op) << i;
        EXPECT_EQ(+second[i].X, +b[i].X) << i;
        EXPECT_EQ(+second[i].Z, 0) << i;
    }
    EXPECT_EQ(+first[5].Op, OpLine); // the first file's own joins stay joined
    EXPECT_EQ(+first[5].Z, -10000);
}

TEST_F(GeneratorInput, TheFrameContourTakesInTheWorkArea) {
    std::vector<TVectorRecord> r;
    AddRectangle(r, 5, 5, 15, 15);
    TExtentsPairH2R b = Bounds(r);
    TReliefHeader h;
    BuildReliefHeader(h, 10, 10, 0, 0, 1, 0.5f, 0.01f, 0, 0, 0, "frame");
    AddFrameContour(r, b, h, TAreaRect{{0, 0, 0}, {0, 12, 20}});
    ASSERT_EQ(r.size(), 10u);
    EXPECT_FLOAT_EQ(+b.Min.X, 0);
    EXPECT_FLOAT_EQ(+b.Min.Y, 0);
    EXPECT_FLOAT_EQ(+b.Max.X, 15.01f);
    EXPECT_FLOAT_EQ(+b.Max.Y, 20.5f);
    EXPECT_EQ(+r[5].Op, OpMove);
    EXPECT_FLOAT_EQ(+r[7].X, 15.01f);
    EXPECT_FLOAT_EQ(+r[7].Y, 20.5f);
    EXPECT_EQ(+r[9].X, +r[5].X);
    EXPECT_EQ(+r[9].Y, +r[5].Y);
}

TEST_F(GeneratorInput, GapsAlongRowsAndColumns) {
    TGeneratorGrid g = EmptyGrid(1, 4);
    g.Cells = {10, E, E, 40};
    FillGapsAlongRows(g, 2);
    EXPECT_EQ(g.Cells, (std::vector<int16_t>{10, E, E, 40}));
    FillGapsAlongRows(g, 3);
    EXPECT_EQ(g.Cells, (std::vector<int16_t>{10, 20, 30, 40}));
    TGeneratorGrid c = EmptyGrid(5, 2);
    c.Cells = {0, 7, E, E, E, E, E, E, 25, 9};
    FillGapsAlongColumns(c, 4);
    EXPECT_EQ(c.Cells, (std::vector<int16_t>{0, 7, 6, 8, 12, 8, 19, 8, 25, 9}));
    // The mean of the points above and below; a grid of two rows is left alone.
    TGeneratorGrid s = EmptyGrid(4, 3);
    s.Cells = {0, 3, 0, 0, E, 0, 0, E, 0, 0, 8, 0};
    FillSinglePointGaps(s);
    EXPECT_EQ(s.Row(1)[1], E); // the point above is empty too
    EXPECT_EQ(s.Row(2)[1], E);
    s.Cells = {0, 3, 0, 0, E, 0, 0, 8, 0, 0, E, 0};
    FillSinglePointGaps(s);
    EXPECT_EQ(s.Row(1)[1], 6); // 5.5 rounds to the even 6
    TGeneratorGrid two = EmptyGrid(2, 3);
    two.Cells = {1, 1, 1, 1, E, 1};
    FillSinglePointGaps(two);
    EXPECT_EQ(two.Cells[4], E);
}

TEST_F(GeneratorInput, SmoothingSpreadsASpikeAndLeavesFlatAndEmptyGridsAlone) {
    for (int16_t v : {E, int16_t(250)}) {
        TGeneratorGrid g = EmptyGrid(12, 12);
        std::fill(g.Cells.begin(), g.Cells.end(), v);
        const std::vector<int16_t> before = g.Cells;
        for (int depth = 1; depth <= 4; ++depth) SmoothGeneratorGrid(g, depth);
        EXPECT_EQ(g.Cells, before) << v;
    }
    TGeneratorGrid g = EmptyGrid(13, 13);
    std::fill(g.Cells.begin(), g.Cells.end(), 0);
    g.Row(6)[6] = 1000;
    TGeneratorGrid small = EmptyGrid(6, 13);
    std::fill(small.Cells.begin(), small.Cells.end(), 0);
    small.Row(3)[6] = 1000;
    const std::vector<int16_t> smallBefore = small.Cells;
    SmoothGeneratorGrid(small, 2);
    EXPECT_EQ(small.Cells, smallBefore); // fewer than seven rows
    SmoothGeneratorGrid(g, 2);
    // The spike is lowered, nothing rises above it or falls below the ground, and the result is
    // the same on both sides of the spike's column.
    EXPECT_LT(g.Row(6)[6], 1000);
    EXPECT_GT(g.Row(6)[6], 0);
    for (int32_t i = 0; i < 13; ++i)
        for (int32_t k = 0; k < 13; ++k) {
            EXPECT_GE(g.Row(i)[k], 0);
            EXPECT_LE(g.Row(i)[k], 1000);
            EXPECT_EQ(g.Row(i)[k], g.Row(i)[12 - k]) << i << " " << k;
        }
    // The three rows at either end stay.
    for (int32_t i : {0, 1, 2, 10, 11, 12})
        for (int32_t k = 0; k < 13; ++k) EXPECT_EQ(g.Row(i)[k], 0);
    EXPECT_GT(g.Row(5)[6], 0); // the spike's neighbours rose
}

TEST_F(GeneratorInput, PercentProgressStopsAtAHundred) {
    struct TLast final : TProgress {
        int32_t steps = -1, last = -1;
        void Begin(int32_t n) override { steps = n; }
        void Step(int32_t d) override { last = d; }
        bool Cancelled() override { return false; }
    } shown;
    TPercentProgress p;
    StartPercentProgress(p, shown, 10, 30);
    EXPECT_EQ(shown.steps, 100);
    StepPercentProgress(p, shown, 15);
    EXPECT_EQ(shown.last, 25);
    StepPercentProgress(p, shown, 99);
    EXPECT_EQ(shown.last, 100);
    StartPercentProgress(p, shown, 5, 5.0001); // no span: one unit stands for it
    StepPercentProgress(p, shown, 5.5);
    EXPECT_EQ(shown.last, 50);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
