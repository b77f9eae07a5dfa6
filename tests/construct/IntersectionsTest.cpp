// The intersection finder (crossings of segments and repeated points, in a grid of cells over the
// file), its markers in the parameter file, and the small-loop removal.
#include "kernel/paths/Intersections.h"

#include "frame/ParamLoad.h"
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "state/VumoPar.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Square(float x, float y, float a) {
    return {R(OpMove, x, y), R(OpLine, x + a, y), R(OpLine, x + a, y + a), R(OpLine, x, y + a),
            R(OpLine, x, y)};
}

std::vector<TVectorRecord> Cat(std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct TFound {
    int32_t crossings = 0, repeats = 0;
    bool stopped = false;
    TIntersectionMarkers markers;
};

TFound Find(std::vector<TVectorRecord> recs, bool stopAtFirst = false) {
    TFound f;
    TRecordArray a{recs.data(), static_cast<int32_t>(recs.size()),
                   static_cast<int32_t>(recs.size())};
    FindIntersections(a, f.markers, stopAtFirst, f.stopped, f.crossings, f.repeats, false, true,
                      NoProgress());
    return f;
}

class Intersections : public VecTest {};

TEST_F(Intersections, CrossingsAndRepeatedPoints) {
    const std::vector<TVectorRecord> eight = {R(OpMove, 0, 0), R(OpLine, 10, 10), R(OpLine, 10, 0),
                                              R(OpLine, 0, 10), R(OpLine, 0, 0)};
    struct Case {
        const char* what;
        std::vector<TVectorRecord> recs;
        int crossings, repeats;
    } cases[] = {
        {"a figure eight", eight, 1, 0},
        {"a square", Square(0, 0, 10), 0, 0},
        {"two squares overlapping at a corner", Cat({Square(0, 0, 10), Square(5, 5, 10)}), 2, 0},
        {"a square inside another", Cat({Square(0, 0, 10), Square(2, 2, 5)}), 0, 0},
        // Touching at an end point is no crossing; the shared vertex is a repeated point.
        {"two paths touching at a vertex",
         Cat({{R(OpMove, 0, 0), R(OpLine, 5, 5), R(OpLine, 10, 0)},
              {R(OpMove, 5, 5), R(OpLine, 5, 10), R(OpLine, 0, 10)}}),
         0, 0},
        {"a vertex on a vertex",
         Cat({{R(OpMove, 0, 0), R(OpLine, 5, 5), R(OpLine, 10, 0)},
              {R(OpMove, 0, 10), R(OpLine, 5, 5), R(OpLine, 10, 10)}}),
         0, 1},
        // Points within a thousandth continue the one before: no knot is seen there.
        {"a knot of a thousandth",
         {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpLine, 5.0008f, 0.0008f), R(OpLine, 5.0008f, 0),
          R(OpLine, 10, 0)},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TFound f = Find(c.recs);
        EXPECT_EQ(f.crossings, c.crossings);
        EXPECT_EQ(f.repeats, c.repeats);
        EXPECT_EQ(f.markers.Count(), c.crossings + c.repeats);
        EXPECT_FALSE(f.stopped);
    }
    // The figure eight's crossing is at its middle.
    const TFound f = Find(eight);
    ASSERT_EQ(f.markers.Count(), 1);
    EXPECT_FLOAT_EQ(f.markers.X[0], 5.0f);
    EXPECT_FLOAT_EQ(f.markers.Y[0], 5.0f);
    EXPECT_TRUE(Find(Cat({Square(0, 0, 10), Square(5, 5, 10)}), true).stopped);
}

// A row of n figure eights of width 10, each crossing itself once, on a diagonal so that the grid
// is square.
std::vector<TVectorRecord> Eights(int n, float shiftY = 0) {
    std::vector<TVectorRecord> out;
    for (int i = 0; i < n; ++i) {
        const float x = 12.0f * i, y = 12.0f * i + shiftY;
        out.insert(out.end(), {R(OpMove, x, y), R(OpLine, x + 10, y + 10), R(OpLine, x + 10, y),
                               R(OpLine, x, y + 10), R(OpLine, x, y)});
    }
    return out;
}

TEST_F(Intersections, AFindOnACellBorderIsCountedOnce) {
    // 4000 eights: 20,000 records make a 14 x 14 grid whose cells are about 3428 wide; wherever
    // the crossings lie against the borders, each is found once.
    for (float shift : {0.0f, 0.5f, 3.25f}) {
        const TFound f = Find(Eights(4000, shift));
        EXPECT_EQ(f.crossings, 4000) << shift;
        EXPECT_EQ(f.repeats, 0);
    }
    // A crossing right on the border between the two lower cells of a 2 x 2 grid (324 records,
    // x from 0 to 100): found in both cells, counted in one.
    std::vector<TVectorRecord> grid;
    for (int i = 0; i < 32; ++i) {
        const auto sq = Square(i % 2 == 0 ? 0.0f : 90.0f, static_cast<float>(3 * i), 10);
        grid.insert(grid.end(), sq.begin(), sq.end());
    }
    grid.insert(grid.end(),
                {R(OpMove, 45, 40), R(OpLine, 55, 60), R(OpMove, 45, 60), R(OpLine, 55, 40)});
    const TFound g = Find(grid);
    EXPECT_EQ(g.crossings, 1);
    ASSERT_EQ(g.markers.Count(), 1);
    EXPECT_FLOAT_EQ(g.markers.X[0], 50.0f);
}

// The finds of the file tested directly: every pair of its segments and every pair of segment
// end points, in the order of the file, with the cell's own tests; sorted, as marker points.
struct TDirect {
    int32_t crossings = 0, repeats = 0;
    std::vector<std::pair<float, float>> points;
};

TDirect DirectFinds(const std::vector<TVectorRecord>& recs) {
    struct Seg {
        float x0, y0, x1, y1;
    };
    std::vector<Seg> segs;
    float px = 0, py = 0;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) {
            px = r.X, py = r.Y;
            continue;
        }
        if (std::fabs(static_cast<double>(r.X) - px) <= 0.001 &&
            std::fabs(static_cast<double>(r.Y) - py) <= 0.001)
            continue;
        segs.push_back({px, py, r.X, r.Y});
        px = r.X, py = r.Y;
    }
    TDirect d;
    for (size_t i = 0; i < segs.size(); ++i) {
        const Seg& a = segs[i];
        const double dAx = static_cast<double>(a.x1) - a.x0, dAy = static_cast<double>(a.y1) - a.y0;
        for (size_t j = i + 1; j < segs.size(); ++j) {
            const Seg& b = segs[j];
            const double ex = static_cast<double>(b.x0) - b.x1,
                         ey = static_cast<double>(b.y0) - b.y1;
            const double det = dAy * ex - dAx * ey;
            if (det != 0) {
                const double rx = static_cast<double>(b.x0) - a.x0,
                             ry = static_cast<double>(b.y0) - a.y0;
                const double s = (ry * ex - rx * ey) / det, t = (rx * dAy - ry * dAx) / det;
                if (s > 0.00001 && s < 0.999999 && t > 0.00001 && t < 0.999999) {
                    ++d.crossings;
                    d.points.emplace_back(static_cast<float>(a.x0 + s * dAx),
                                          static_cast<float>(a.y0 + s * dAy));
                }
            }
            const double dx = static_cast<double>(a.x1) - b.x1,
                         dy = static_cast<double>(a.y1) - b.y1;
            if (dx * dx + dy * dy < 0.000001) {
                ++d.repeats;
                d.points.emplace_back(b.x1, b.y1);
            }
        }
    }
    std::sort(d.points.begin(), d.points.end());
    return d;
}

TEST_F(Intersections, TheGridFindsWhatEveryPairTestedDirectlyFinds) {
    std::mt19937 rng(7);
    auto lattice = [&](int cells) { return 0.25f * static_cast<float>(rng() % cells); };
    auto walks = [&](std::vector<TVectorRecord>& out, int count, int points, float x0, float y0,
                     int span, int step) {
        for (int w = 0; w < count; ++w) {
            float x = x0 + lattice(span), y = y0 + lattice(span);
            out.push_back(R(OpMove, x, y));
            for (int k = 1; k < points; ++k) {
                x = std::clamp(x + lattice(2 * step + 1) - 0.25f * step, x0, x0 + 0.25f * span);
                y = std::clamp(y + lattice(2 * step + 1) - 0.25f * step, y0, y0 + 0.25f * span);
                out.push_back(R(OpLine, x, y));
            }
        }
    };
    // Short walks over a square, a corner crowded past the split of a cell, and long lines
    // across the whole square: a 6 x 6 grid.
    std::vector<TVectorRecord> mixed;
    walks(mixed, 100, 25, 0, 0, 400, 6);
    walks(mixed, 15, 30, 40, 40, 32, 2);
    for (int k = 0; k < 10; ++k)
        mixed.insert(mixed.end(), {R(OpMove, lattice(400), 0), R(OpLine, lattice(400), 100)});
    // Three figure eights, a square on the corners of one and a larger one over them all: few
    // records, one cell.
    const std::vector<TVectorRecord> few = Cat({Eights(3), Square(12, 12, 10), Square(2, 2, 30)});
    for (const auto& [what, recs] :
         {std::pair{"walks, a crowded corner and long lines", mixed}, std::pair{"few", few}}) {
        SCOPED_TRACE(what);
        const TDirect d = DirectFinds(recs);
        ASSERT_GT(d.crossings, 0);
        ASSERT_GT(d.repeats, 0);
        ASSERT_LT(d.points.size(), static_cast<size_t>(kMaxIntersectionMarkers));
        const TFound f = Find(recs);
        EXPECT_FALSE(f.stopped);
        EXPECT_EQ(f.crossings, d.crossings);
        EXPECT_EQ(f.repeats, d.repeats);
        std::vector<std::pair<float, float>> found;
        for (int32_t k = 0; k < f.markers.Count(); ++k)
            found.emplace_back(f.markers.X[static_cast<size_t>(k)],
                               f.markers.Y[static_cast<size_t>(k)]);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, d.points);
    }
}

TEST_F(Intersections, MarkersAreKeptAndReported) {
    LoadParamFile();
    WriteRecords("F.TMP", Eights(700));
    AnswerBoxes();
    EXPECT_TRUE(
        MarkIntersections("F.TMP", false, false, false, NoProgress(), ShowIntersectionCounts));
    EXPECT_EQ(TakeBox(), "700\r\n" + GetText(1616, -39).str());
    TIntersectionMarks marks{};
    ReadParamGroup(kIntersectionMarksGroup, marks);
    EXPECT_EQ(marks.Count, 500);
    for (int i = 0; i < marks.Count; ++i) {
        const float x = marks.X[i], y = marks.Y[i];
        EXPECT_FLOAT_EQ(std::fmod(x, 12.0f), 5.0f) << i;
        EXPECT_FLOAT_EQ(x, y) << i;
    }
    // Stopping at the first: no report, one marker.
    EXPECT_TRUE(
        MarkIntersections("F.TMP", true, false, false, NoProgress(), ShowIntersectionCounts));
    ReadParamGroup(kIntersectionMarksGroup, marks);
    EXPECT_EQ(marks.Count, 1);
    // Repeated points have their own report; a clean file clears the markers.
    WriteRecords("F.TMP", Cat({{R(OpMove, 0, 0), R(OpLine, 5, 5), R(OpLine, 10, 0)},
                               {R(OpMove, 0, 10), R(OpLine, 5, 5), R(OpLine, 10, 10)}}));
    AnswerBoxes();
    EXPECT_TRUE(
        MarkIntersections("F.TMP", false, false, false, NoProgress(), ShowIntersectionCounts));
    EXPECT_EQ(TakeBox(), GetText(1886, -39).str() + "  1\r\n" + GetText(1887, -39).str() + "\r\n" +
                             GetText(1888, -39).str() + "\r\n" + GetText(1889, -39).str());
    WriteRecords("F.TMP", Square(0, 0, 10));
    EXPECT_FALSE(
        MarkIntersections("F.TMP", false, false, false, NoProgress(), ShowIntersectionCounts));
    ReadParamGroup(kIntersectionMarksGroup, marks);
    EXPECT_EQ(marks.Count, 0);
    EXPECT_FALSE(HasSelfIntersections("F.TMP", 0, NoProgress()));
}

TEST_F(Intersections, TheSearchStopsAtTwentyThousandMarkers) {
    const TFound f = Find(Eights(kMaxIntersectionMarkers + 10));
    EXPECT_TRUE(f.stopped);
    EXPECT_EQ(f.markers.Count(), kMaxIntersectionMarkers);
}

TEST_F(Intersections, SmallLoopsAreCutOff) {
    // A closed path whose segment 2 crosses segment 4: a bow-tie of two points.
    const std::vector<TVectorRecord> knotted = {
        R(OpMove, 0, 0),  R(OpLine, 10, 0),  R(OpLine, 10, 5), R(OpLine, 12, 7), R(OpLine, 12, 5),
        R(OpLine, 10, 7), R(OpLine, 10, 10), R(OpLine, 0, 10), R(OpLine, 0, 0)};
    ASSERT_EQ(CountCrossings(PathsOf(knotted)), 1);
    // Tool records, arcs and layer markers are dropped from the file.
    WriteRecords("F.TMP",
                 Cat({{R(OpTool7, 1, 2, 3), R(OpLayer, 1)}, knotted, {R(OpArc, 1, 0, 1)}}));
    RemoveSmallLoops("F.TMP");
    const auto out = ReadRecords("F.TMP");
    // Point 3 moved to the crossing, point 4 removed.
    const std::vector<TVectorRecord> expected = {
        R(OpMove, 0, 0),  R(OpLine, 10, 0),  R(OpLine, 10, 5), R(OpLine, 11, 6),
        R(OpLine, 10, 7), R(OpLine, 10, 10), R(OpLine, 0, 10), R(OpLine, 0, 0)};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << i;
    EXPECT_EQ(CountCrossings(PathsOf(out)), 0);
    // A path longer than the buffer is kept as it is, loop and all.
    std::vector<TVectorRecord> longPath = knotted;
    for (int i = 0; i < kSmallLoopPathRecords; ++i)
        longPath.push_back(R(OpLine, 0, static_cast<float>(i % 7)));
    WriteRecords("F.TMP", longPath);
    RemoveSmallLoops("F.TMP");
    const auto untouched = ReadRecords("F.TMP");
    ASSERT_EQ(untouched.size(), longPath.size());
    EXPECT_TRUE(SameRecord(untouched[3], knotted[3]));
    // An open path keeps its start.
    const std::vector<TVectorRecord> open = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 5)};
    WriteRecords("F.TMP", open);
    RemoveSmallLoops("F.TMP");
    const auto kept = ReadRecords("F.TMP");
    ASSERT_EQ(kept.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SameRecord(kept[i], open[i])) << i;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
