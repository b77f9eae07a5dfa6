// The gradient kernel: the marks split the contour, and the grid over a square and over a letter
// with holes matches the gradient's formula at every point well inside, and stays empty outside
// and in the holes; no reference, zero heights, negative contour heights and a cancel.
#include "relief/generators/ReliefGradient.h"
#include "platform/Geometry.h"
#include "relief/core/ReliefCombine.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.01f;

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch, float x0, float y0) {
    return EmptyGeneratorGrid(rows, columns, pitch, x0, y0, kZStep);
}

// A 10 mm square whose reference is its vertex at the origin.
std::vector<TVectorRecord> SquareWithVertexReference() {
    return {Rec(OpMove, 10, 0),      Rec(OpLine, 10, 10), Rec(OpLine, 0, 10),
            Rec(OpLine3D, 0, 0, -1), Rec(OpLine, 0, 0),   Rec(OpLine3D, 0, 0, -2),
            Rec(OpLine, 10, 0)};
}

// A "B" of three rectangles (the outline 20 x 30 with two holes), joined into one path as a create
// joins it; the reference is the outline's bottom edge.
std::vector<TVectorRecord> LetterWithHoles() {
    return {Rec(OpMove, 0, 30),  Rec(OpLine3D, 0, 0, -1),  Rec(OpLine, 0, 0),
            Rec(OpLine, 20, 0),  Rec(OpLine3D, 20, 0, -2), Rec(OpLine, 20, 30),
            Rec(OpLine, 0, 30),  Rec(OpMove, 5, 4),        Rec(OpLine, 15, 4),
            Rec(OpLine, 15, 12), Rec(OpLine, 5, 12),       Rec(OpLine, 5, 4),
            Rec(OpMove, 5, 17),  Rec(OpLine, 15, 17),      Rec(OpLine, 15, 26),
            Rec(OpLine, 5, 26),  Rec(OpLine, 5, 17)};
}

struct TExpected {
    bool Checked; // far enough from edges and from a change of the contour point
    bool Inside;
    double Height;
};

// The square: the ray from the origin through P leaves at max(x, y) = 10, so H falls linearly
// from 5 at the vertex to 0 at the far edges.
TExpected SquareFormula(double x, double y) {
    const bool inside = x > 0 && x < 10 && y > 0 && y < 10;
    const double margin =
        std::min({std::fabs(x), std::fabs(y), std::fabs(x - 10), std::fabs(y - 10)});
    return {margin > 0.3, inside, inside ? 5 - 0.5 * std::max(x, y) : 0};
}

// The letter: the nearest reference point lies straight below P on the bottom edge, so the ray is
// vertical; its contour point is the crossing of the line x with any edge of the joined path (the
// joining lines included) that lies above the edge and nearest to P. Every such edge carries 0.
TExpected LetterFormula(double x, double y) {
    auto inRect = [&](double x1, double y1, double x2, double y2) {
        return x > x1 && x < x2 && y > y1 && y < y2;
    };
    const bool inside = inRect(0, 0, 20, 30) && !inRect(5, 4, 15, 12) && !inRect(5, 17, 15, 26);
    double margin = 1e9;
    for (double v : {0.0, 20.0, 5.0, 15.0}) margin = std::min(margin, std::fabs(x - v));
    for (double v : {0.0, 30.0, 4.0, 12.0, 17.0, 26.0}) margin = std::min(margin, std::fabs(y - v));
    const std::vector<TVectorRecord> path = LetterWithHoles();
    std::vector<double> ys; // crossings of the vertical line x with non-vertical edges
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const TVectorRecord &a = path[i], &b = path[i + 1];
        if (a.Z < 0 || b.Z < 0) continue; // the marks are no edges
        if (a.X == b.X || x < std::min(+a.X, +b.X) || x > std::max(+a.X, +b.X)) continue;
        ys.push_back(a.Y + (x - a.X) / (double(b.X) - a.X) * (double(b.Y) - a.Y));
    }
    double best = 1e9, second = 1e9, cy = 0;
    for (double c : ys) {
        if (c < 0.001) continue; // the reference point itself
        const double d = std::fabs(c - y);
        if (d < best)
            second = best, best = d, cy = c;
        else
            second = std::min(second, d);
    }
    const bool clear = margin > 0.3 && second - best > 0.3;
    return {clear, inside, inside ? 4 * (1 - y / cy) : 0};
}

// Every point far enough from an edge: inside it holds round(H / Z step) (within one step, the
// scan line lying a tenth of a row above the row) or stays empty when H is below 0.0005 mm;
// outside it stays empty.
template <typename F> int32_t CheckAgainstFormula(const TGeneratorGrid& g, F formula) {
    int32_t checked = 0;
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const double x = g.Header.OriginX + k * g.Header.PitchX;
            const double y = g.Header.OriginY + (i + 0.1) * g.Header.PitchY;
            const TExpected e = formula(x, y);
            if (!e.Checked) continue;
            ++checked;
            const int16_t v = g.Row(i)[k];
            if (!e.Inside || e.Height < kGradientLeastHeight) {
                EXPECT_EQ(v, E) << "x " << x << " y " << y;
                continue;
            }
            EXPECT_NEAR(v, std::round(e.Height / kZStep), 1) << "x " << x << " y " << y;
        }
    return checked;
}

TEST(ReliefGradient, MarksSplitContourAndReference) {
    const std::vector<TVectorRecord> square = SquareWithVertexReference();
    TGradientLists lists;
    SplitGradientRecords(square.data(), int32_t(square.size()), 5, 1, lists);
    ASSERT_EQ(lists.Contour.size(), 5u);
    ASSERT_EQ(lists.Reference.size(), 1u);
    EXPECT_EQ(+lists.Reference[0].X, 0);
    EXPECT_EQ(+lists.Reference[0].Z, 5);
    EXPECT_EQ(+lists.Contour[0].Z, 1);
    EXPECT_EQ(+lists.Contour[3].Z, 5);
    for (const TVectorRecord& r : lists.Contour) EXPECT_NE(+r.Op, +OpLine3D);
    EXPECT_FLOAT_EQ(+lists.Bounds.Max.X, 10);
    EXPECT_FLOAT_EQ(+lists.Bounds.Max.Y, 10);
    const std::vector<TVectorRecord> letter = LetterWithHoles();
    SplitGradientRecords(letter.data(), int32_t(letter.size()), 4, 0, lists);
    EXPECT_EQ(lists.Reference.size(), 2u);
    EXPECT_EQ(lists.Contour.size(), letter.size() - 2);
}

TEST(ReliefGradient, SquareFromOneVertexMatchesFormula) {
    const std::vector<TVectorRecord> square = SquareWithVertexReference();
    TGradientLists lists;
    SplitGradientRecords(square.data(), int32_t(square.size()), 5, 0, lists);
    TGeneratorGrid g = EmptyGrid(28, 28, 0.5f, -1.75f, -1.75f);
    TNoProgress none;
    ASSERT_EQ(RasterizeGradientGrid(g, lists, none), TGeneratorInputError::None);
    EXPECT_GT(CheckAgainstFormula(g, SquareFormula), 500);
    // Near the vertex the height approaches the reference height.
    EXPECT_NEAR(GradientHeightAt(lists, 0.5, 0.5), 4.75, 1e-6);
    EXPECT_NEAR(GradientHeightAt(lists, 9.5, 2), 0.25, 1e-6);
}

TEST(ReliefGradient, LetterWithHolesMatchesFormulaInsideOnly) {
    const std::vector<TVectorRecord> letter = LetterWithHoles();
    TGradientLists lists;
    SplitGradientRecords(letter.data(), int32_t(letter.size()), 4, 0, lists);
    TGeneratorGrid g = EmptyGrid(70, 50, 0.5f, -2.25f, -2.25f);
    TNoProgress none;
    ASSERT_EQ(RasterizeGradientGrid(g, lists, none), TGeneratorInputError::None);
    EXPECT_GT(CheckAgainstFormula(g, LetterFormula), 1500);
    // The holes are empty.
    const int32_t holeRow = SelectGridRow(g, 8), holeColumn = 20; // x = 7.75
    EXPECT_EQ(g.Row(holeRow)[holeColumn], E);
}

struct TQuietCase {
    const char* Name;
    bool WithReference;
    float ReferenceHeight, ContourHeight;
};

// Runs that leave every point empty: no reference, both heights 0, a negative contour height
// (every ray ends on a plain edge below 0).
TEST(ReliefGradient, RunsThatSetNothing) {
    const TQuietCase cases[] = {
        {"no reference", false, 5, 0},
        {"both zero", true, 0, 0},
        {"negative contour", true, 5, -1},
    };
    for (const TQuietCase& c : cases) {
        std::vector<TVectorRecord> square = SquareWithVertexReference();
        if (!c.WithReference)
            square = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0), Rec(OpLine, 10, 10),
                      Rec(OpLine, 0, 10), Rec(OpLine, 0, 0)};
        TGradientLists lists;
        SplitGradientRecords(square.data(), int32_t(square.size()), c.ReferenceHeight,
                             c.ContourHeight, lists);
        TGeneratorGrid g = EmptyGrid(28, 28, 0.5f, -1.75f, -1.75f);
        TNoProgress none;
        EXPECT_EQ(RasterizeGradientGrid(g, lists, none), TGeneratorInputError::None) << c.Name;
        for (int16_t v : g.Cells)
            if (v != E) {
                ADD_FAILURE() << c.Name << ": a point was set to " << v;
                break;
            }
    }
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t steps) : Left(steps) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override { --Left; }
    bool Cancelled() override { return Left <= 0; }
    int32_t Left;
};

TEST(ReliefGradient, CancelStopsWithCancelled) {
    const std::vector<TVectorRecord> square = SquareWithVertexReference();
    TGradientLists lists;
    SplitGradientRecords(square.data(), int32_t(square.size()), 5, 0, lists);
    TGeneratorGrid g = EmptyGrid(28, 28, 0.5f, -1.75f, -1.75f);
    TCancelAfter cancel(3);
    EXPECT_EQ(RasterizeGradientGrid(g, lists, cancel), TGeneratorInputError::Cancelled);
}

// The rows shared out among threads give the grid of one thread, byte for byte, and that grid is
// the gradient's.
TEST(ReliefGradient, AnyNumberOfThreadsGivesTheGridOfOne) {
    const std::vector<TVectorRecord> letter = LetterWithHoles();
    TGradientLists lists;
    SplitGradientRecords(letter.data(), int32_t(letter.size()), 4, 0, lists);
    TNoProgress none;
    TGeneratorGrid one = EmptyGrid(140, 100, 0.25f, -2.1f, -2.3f);
    ASSERT_EQ(RasterizeGradientGrid(one, lists, none, 1), TGeneratorInputError::None);
    EXPECT_GT(CheckAgainstFormula(one, LetterFormula), 5000);
    for (int threads : {2, 3, 8, 500}) {
        TGeneratorGrid many = EmptyGrid(140, 100, 0.25f, -2.1f, -2.3f);
        EXPECT_EQ(RasterizeGradientGrid(many, lists, none, threads), TGeneratorInputError::None);
        EXPECT_EQ(many.Cells, one.Cells) << threads << " threads";
    }
}

// A disc of 360 edges from one reference vertex, and a star of 48 spikes round a round hole from a
// run of three edges: shapes with enough edges that the kernel looks their crossings up by cells.
std::vector<TVectorRecord> ManyEdgedDisc() {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= 360; ++i) {
        const double a = i * 3.14159265358979 / 180;
        const TVectorRecord v =
            Rec(i == 0 ? OpMove : OpLine, float(10 + 9 * std::cos(a)), float(10 + 9 * std::sin(a)));
        if (i == 90) p.push_back(Rec(OpLine3D, v.X, v.Y, -1));
        p.push_back(v);
        if (i == 90) p.push_back(Rec(OpLine3D, v.X, v.Y, -2));
    }
    return p;
}

std::vector<TVectorRecord> StarWithHole() {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= 96; ++i) {
        const double a = i * 3.14159265358979 / 48, radius = i % 2 == 0 ? 9.5 : 5.5;
        const TVectorRecord v = Rec(i == 0 ? OpMove : OpLine, float(10 + radius * std::cos(a)),
                                    float(10 + radius * std::sin(a)));
        if (i == 10) p.push_back(Rec(OpLine3D, v.X, v.Y, -1));
        p.push_back(v);
        if (i == 13) p.push_back(Rec(OpLine3D, v.X, v.Y, -2));
    }
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 3.14159265358979 / 20;
        p.push_back(Rec(i == 0 ? OpMove : OpLine, float(10 + 2 * std::cos(a)),
                        float(10 + 2 * std::sin(a))));
    }
    return p;
}

// The grid equals, point for point, the one filled by the same scan lines with the height of every
// point worked out on its own over all the edges.
TEST(ReliefGradient, ManyEdgedContoursGiveTheHeightsOfEachPointOnItsOwn) {
    for (const auto& shape : {ManyEdgedDisc(), StarWithHole()}) {
        TGradientLists lists;
        SplitGradientRecords(shape.data(), int32_t(shape.size()), 5, 1, lists);
        ASSERT_GT(lists.Contour.size(), 90u);
        TNoProgress none;
        TGeneratorGrid g = EmptyGrid(90, 85, 0.23f, 0.3f, 0.1f);
        ASSERT_EQ(RasterizeGradientGrid(g, lists, none, 1), TGeneratorInputError::None);
        TGeneratorGrid direct = EmptyGrid(90, 85, 0.23f, 0.3f, 0.1f);
        const TReliefHeader& h = direct.Header;
        ASSERT_EQ(
            ScanContourRows(direct, lists.Contour.data(), int32_t(lists.Contour.size()),
                            lists.Bounds, TRowScanCrossingRule::Fail, none, 1,
                            [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
                                for (const TColumnSpan& s : spans)
                                    for (int32_t col = s.First; col <= s.Last; ++col) {
                                        const double x = double(col) * h.PitchX + h.OriginX;
                                        const double z = GradientHeightAt(lists, x, y);
                                        if (z >= kGradientLeastHeight)
                                            row[col] = int16_t(
                                                std::max<double>(row[col], std::round(z / kZStep)));
                                    }
                            }),
            TGeneratorInputError::None);
        EXPECT_GT(std::count_if(g.Cells.begin(), g.Cells.end(), [](int16_t v) { return v > 100; }),
                  1500);
        EXPECT_EQ(g.Cells, direct.Cells);
    }
}

// Far from the origin the floats lie further apart than the rows: a scan line that the pitch no
// longer moves ends the scan instead of being scanned for ever.
TEST(ReliefGradient, AScanLineThePitchNoLongerMovesEndsTheScan) {
    std::vector<TVectorRecord> square = SquareWithVertexReference();
    for (TVectorRecord& r : square) r.Y = r.Y + 1e6f;
    TGradientLists lists;
    SplitGradientRecords(square.data(), int32_t(square.size()), 5, 0, lists);
    TGeneratorGrid g = EmptyGrid(40, 40, 0.01f, 0.5f, 1e6f);
    TNoProgress none;
    EXPECT_EQ(RasterizeGradientGrid(g, lists, none, 1), TGeneratorInputError::None);
    EXPECT_TRUE(std::any_of(g.Cells.begin(), g.Cells.end(), [](int16_t v) { return v != E; }));
}

// ---- Picking the reference ----------------------------------------------------------------------

std::vector<TVectorRecord> Square() {
    return {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0), Rec(OpLine, 10, 10), Rec(OpLine, 0, 10),
            Rec(OpLine, 0, 0)};
}

struct TPickCase {
    const char* Name;
    uint8_t Kind; // 1 vertex, 2 edge, 3 run
    int32_t First, Last;
    std::vector<std::pair<float, float>> Reference;
};

// Every pick leaves one closed path with one start, the marks around the reference in path order,
// and the kind the marks frame; clearing the marks gives back a path without reference.
TEST(ReliefGradient, PickedReferencesFrameTheirRecords) {
    const TPickCase cases[] = {
        {"inner vertex", 1, 2, 2, {{10, 10}}},
        {"start vertex", 1, 0, 0, {{0, 0}}},
        {"end vertex", 1, 4, 4, {{0, 0}}},
        {"first edge", 2, 1, 1, {{0, 0}, {10, 0}}},
        {"last edge", 2, 4, 4, {{0, 10}, {0, 0}}},
        {"run", 3, 2, 3, {{10, 0}, {10, 10}, {0, 10}}},
        {"run over the end", 3, 4, 1, {{0, 10}, {0, 0}, {10, 0}}},
    };
    for (const TPickCase& c : cases) {
        std::vector<TVectorRecord> path = Square();
        const bool done = c.Kind == 1   ? MarkGradientVertex(path, c.First)
                          : c.Kind == 2 ? MarkGradientEdge(path, c.First)
                                        : MarkGradientRun(path, c.First, c.Last);
        ASSERT_TRUE(done) << c.Name;
        EXPECT_EQ(GradientReferenceKind(path), c.Kind) << c.Name;
        TGradientLists lists;
        SplitGradientRecords(path.data(), int32_t(path.size()), 5, 0, lists);
        ASSERT_EQ(lists.Reference.size(), c.Reference.size()) << c.Name;
        for (size_t i = 0; i < c.Reference.size(); ++i) {
            EXPECT_EQ(+lists.Reference[i].X, c.Reference[i].first) << c.Name;
            EXPECT_EQ(+lists.Reference[i].Y, c.Reference[i].second) << c.Name;
        }
        int32_t moves = 0;
        for (const TVectorRecord& r : lists.Contour) moves += r.Op == OpMove;
        EXPECT_EQ(moves, 1) << c.Name;
        EXPECT_EQ(+lists.Contour.front().Op, +OpMove) << c.Name;
        EXPECT_TRUE(SamePointXY(lists.Contour.front(), lists.Contour.back())) << c.Name;
        // The fill still covers the square: its centre lies inside.
        EXPECT_GT(GradientHeightAt(lists, 5, 5), 0) << c.Name;
        EXPECT_EQ(ClearGradientMarks(path), c.Kind == 1) << c.Name;
        EXPECT_EQ(GradientReferenceKind(path), 0) << c.Name;
        EXPECT_TRUE(GradientReferencePickable(path)) << c.Name;
    }
}

TEST(ReliefGradient, OpenOrShortPathsTakeNoReference) {
    std::vector<TVectorRecord> open = Square();
    open.pop_back();
    open.push_back(Rec(OpLine, 0, 5));
    std::vector<TVectorRecord> shortPath = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0),
                                            Rec(OpLine, 0, 0)};
    for (std::vector<TVectorRecord>* p : {&open, &shortPath}) {
        const std::vector<TVectorRecord> before = *p;
        EXPECT_FALSE(MarkGradientVertex(*p, 1));
        EXPECT_FALSE(MarkGradientEdge(*p, 1));
        EXPECT_EQ(p->size(), before.size());
    }
    std::vector<TVectorRecord> square = Square();
    EXPECT_FALSE(MarkGradientVertex(square, 5));
    EXPECT_FALSE(MarkGradientEdge(square, 0));
}

TEST(ReliefGradient, NewSelectionKeepsPlainPathRecords) {
    std::vector<TVectorRecord> r = {Rec(OpMove, 0, 0, -1001), Rec(OpLine3D, 10, 0, 3),
                                    Rec(OpLine, 10, 0, 0),    Rec(1, 5, 5, 0),
                                    Rec(OpLine, 10, 10, 2),   Rec(OpLine, 0, 0, 0)};
    PrepareGradientSelection(r);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(+r[0].Op, +OpMove);
    EXPECT_EQ(+r[1].Op, +OpLine);
    EXPECT_EQ(+r[2].X, 10.0f);
    EXPECT_EQ(+r[2].Y, 10.0f);
    for (const TVectorRecord& v : r) EXPECT_EQ(+v.Z, 0.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
