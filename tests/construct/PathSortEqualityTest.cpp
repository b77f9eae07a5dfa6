// The contour sorts look the nearest path start up in an index and the contours that a line
// meets in another; they must give exactly the orders that the plain scans over every path gave,
// ties included. The plain scans are kept here as the reference, and both run on random drawings
// (starts on a coarse grid so that distances tie, repeated paths, touching and nested contours,
// degenerate paths, coordinates that are not numbers or huge) and on the letters of the shipped
// fonts.
#include "construct/PathSort.h"
#include "state/ErrorCodes.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/GlyphFixture.h"
#include "vectordata/LayerEdit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecs = std::vector<TVectorRecord>;

// ---- The reference: the sorts as the plain scans did them -------------------------------------

namespace reference {

struct TSortPath {
    int32_t first, last;
    float sx, sy, ex, ey;
    float box[4];
};

std::vector<TSortPath> CollectPaths(const TRecs& r, int32_t& head) {
    std::vector<TSortPath> paths;
    const int32_t n = static_cast<int32_t>(r.size());
    head = n;
    for (int32_t k = 0; k < n; ++k)
        if (r[k].Op == OpMove) {
            head = k;
            break;
        }
    for (int32_t k = head; k < n;) {
        int32_t e = k + 1;
        while (e < n && r[e].Op != OpMove) ++e;
        if (e - k > 1) {
            TSortPath p{
                k, e - 1, r[k].X, r[k].Y, r[e - 1].X, r[e - 1].Y, {r[k].X, r[k].Y, r[k].X, r[k].Y}};
            for (int32_t i = k; i < e; ++i) {
                if (!IsNodeOp(r[i].Op)) continue;
                p.box[0] = std::min(p.box[0], float(r[i].X)),
                p.box[1] = std::min(p.box[1], float(r[i].Y));
                p.box[2] = std::max(p.box[2], float(r[i].X)),
                p.box[3] = std::max(p.box[3], float(r[i].Y));
            }
            paths.push_back(p);
        }
        k = e;
    }
    return paths;
}

float Dist(float x0, float y0, float x1, float y1) {
    return static_cast<float>(
        std::hypot(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0));
}

float OrderTravel(const std::vector<TSortPath>& p, const std::vector<int32_t>& order) {
    float t = 0;
    for (size_t k = 1; k < order.size(); ++k)
        t += Dist(p[order[k - 1]].ex, p[order[k - 1]].ey, p[order[k]].sx, p[order[k]].sy);
    return t;
}

float PresentTravel(const TRecs& records) {
    float t = 0;
    for (size_t k = 1; k < records.size(); ++k)
        if (records[k].Op == OpMove)
            t += Dist(records[k - 1].X, records[k - 1].Y, records[k].X, records[k].Y);
    return t;
}

std::vector<int32_t> BandOrder(const std::vector<TSortPath>& p, const float box[4]) {
    std::vector<int32_t> order;
    const float w = std::max((box[2] - box[0]) / 20, 2.0f);
    const float h = std::max((box[3] - box[1]) / 20, 2.0f);
    std::vector<uint8_t> used(p.size(), 0);
    for (float cy = box[3]; cy >= box[1]; cy -= h) {
        for (float cx = box[0]; cx <= box[2]; cx += w) {
            for (;;) {
                int32_t best = -1;
                float bestD = 0;
                for (size_t i = 0; i < p.size(); ++i) {
                    if (used[i] || p[i].sx > cx + w || p[i].sy < cy - h) continue;
                    const float d = Dist(cx, cy, p[i].sx, p[i].sy);
                    if (best < 0 || d < bestD) best = static_cast<int32_t>(i), bestD = d;
                }
                if (best < 0) break;
                used[best] = 255;
                order.push_back(best);
            }
        }
    }
    return order;
}

std::vector<int32_t> SortedBy(const std::vector<TSortPath>& p,
                              float (*value)(const TSortPath&, const float*), const float box[4]) {
    std::vector<int32_t> order(p.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return value(p[a], box) < value(p[b], box); });
    return order;
}

std::vector<int32_t> NearestOrder(const std::vector<TSortPath>& p, const float box[4]) {
    std::vector<int32_t> order;
    std::vector<uint8_t> used(p.size(), 0);
    float rx = box[0], ry = box[3];
    for (size_t taken = 0; taken < p.size(); ++taken) {
        int32_t best = -1;
        float bestD = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            if (used[i]) continue;
            const float d = Dist(rx, ry, p[i].sx, p[i].sy);
            if (best < 0 || d < bestD) best = static_cast<int32_t>(i), bestD = d;
        }
        used[best] = 255;
        order.push_back(best);
        rx = p[best].ex, ry = p[best].ey;
    }
    return order;
}

int16_t SortPathsShortestTravel(TRecs& records, int& winner) {
    winner = 0;
    if (records.size() < 4) return Code(ErrorCode::SortTooFewRecords);
    int32_t head = 0;
    const std::vector<TSortPath> p = CollectPaths(records, head);
    if (p.empty()) return Code(ErrorCode::SortTooFewRecords);
    if (static_cast<int32_t>(p.size()) > kSortMaxPaths) return Code(ErrorCode::SortTooManyPaths);
    float box[4] = {p[0].box[0], p[0].box[1], p[0].box[2], p[0].box[3]};
    for (const TSortPath& s : p) {
        box[0] = std::min(box[0], s.box[0]), box[1] = std::min(box[1], s.box[1]);
        box[2] = std::max(box[2], s.box[2]), box[3] = std::max(box[3], s.box[3]);
    }
    std::vector<int32_t> best;
    float bestTravel = std::numeric_limits<float>::infinity();
    int bestIndex = 0;
    auto offer = [&](std::vector<int32_t>&& order, int index) {
        if (order.size() != p.size()) return;
        const float t = OrderTravel(p, order);
        if (t < bestTravel) best = std::move(order), bestTravel = t, bestIndex = index;
    };
    offer(BandOrder(p, box), 1);
    offer(SortedBy(
              p, [](const TSortPath& s, const float*) { return s.sy; }, box),
          2);
    offer(SortedBy(
              p, [](const TSortPath& s, const float*) { return s.sx; }, box),
          3);
    offer(SortedBy(
              p, [](const TSortPath& s, const float* b) { return Dist(b[0], b[3], s.sx, s.sy); },
              box),
          4);
    offer(NearestOrder(p, box), 5);
    if (best.empty() || reference::PresentTravel(records) < bestTravel) return 0;
    TRecs out(records.begin(), records.begin() + head);
    for (int32_t i : best)
        out.insert(out.end(), records.begin() + p[i].first, records.begin() + p[i].last + 1);
    records = out;
    winner = bestIndex;
    return 0;
}

struct TScan {
    int count = 0;
    double x = 0;
};

TScan ScanPath(const TRecs& r, const TSortPath& p, double y, bool leftmost, double refX) {
    TScan s;
    if (y < p.box[1] || y > p.box[3]) return s;
    for (int pass = 0; pass < 1000; ++pass) {
        s.count = 0;
        s.x = leftmost ? 10000 : -10000;
        bool again = false;
        for (int32_t k = p.first + 1; k <= p.last && !again; ++k) {
            const TVectorRecord &a = r[k - 1], &b = r[k];
            if (a.Y == y || b.Y == y) {
                again = true;
                break;
            }
            if (!IsLineOp(b.Op) || b.Y == a.Y) continue;
            const double t = (y - a.Y) / (static_cast<double>(b.Y) - a.Y);
            if (!(t > 0 && t < 1)) continue;
            const double cx = a.X + t * (static_cast<double>(b.X) - a.X);
            if (leftmost) {
                s.x = std::min(s.x, cx);
            } else if (cx < refX) {
                ++s.count;
                s.x = std::max(s.x, cx);
            }
        }
        if (!again) break;
        y += 0.00002;
    }
    if (leftmost) s.x -= 0.0005;
    return s;
}

// The parent of every contour as the scan over every other contour found it.
std::vector<int32_t> Parents(const TRecs& closed) {
    int32_t head = 0;
    const std::vector<TSortPath> p =
        closed.size() < 4 ? std::vector<TSortPath>{} : CollectPaths(closed, head);
    const int32_t n = static_cast<int32_t>(p.size());
    std::vector<int32_t> parent(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        const double y = (static_cast<double>(p[i].box[1]) + p[i].box[3]) / 2;
        const double refX = ScanPath(closed, p[i], y, true, 0).x;
        double bestGap = 10000;
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || p[j].box[0] >= refX) continue;
            const TScan s = ScanPath(closed, p[j], y, false, refX);
            if (s.count % 2 == 0) continue;
            const double gap = refX - s.x;
            if (gap < bestGap) bestGap = gap, parent[i] = j;
        }
    }
    return parent;
}

} // namespace reference

// ---- Drawings ----------------------------------------------------------------------------------

void Polygon(TRecs& v, const std::vector<std::pair<float, float>>& pts, bool close) {
    for (size_t k = 0; k < pts.size(); ++k)
        v.push_back(R(k == 0 ? OpMove : OpLine, pts[k].first, pts[k].second));
    if (close && !pts.empty()) v.push_back(R(OpLine, pts[0].first, pts[0].second));
}

// Paths to sort: starts on a coarse grid (distances tie often), short lines, contours nested in
// contours and touching each other, contours not quite closed, repeated paths, lone moves and
// records in front of the first move (the "closed" drawings have no lone moves or records in
// front, but short lines and open contours, as a closing tolerance lets through); now and then a
// coordinate that is not a number or is huge.
TRecs RandomDrawing(uint32_t seed, bool closedOnly) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const float unit = std::array<float, 4>{1.0f, 0.5f, 3.0f, 0.37f}[seed % 4];
    const int span = std::array<int, 3>{20, 60, 400}[seed % 3];
    auto coord = [&](int n) { return static_cast<float>(pick(n)) * unit; };
    TRecs v;
    if (!closedOnly && pick(3) == 0) v.push_back(R(OpTool7, 1, 2, 3));
    const int shapes = 3 + pick(seed % 5 == 0 ? 300 : 60);
    for (int s = 0; s < shapes; ++s) {
        switch (pick(closedOnly ? 6 : 8)) {
        case 0:
        case 1: { // nested rectangles
            float x0 = coord(span), y0 = coord(span), x1 = x0 + 4 + coord(15),
                  y1 = y0 + 4 + coord(15);
            for (int depth = 1 + pick(4); depth-- > 0 && x1 > x0 && y1 > y0;) {
                Polygon(v, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
                x0 += unit, y0 += unit, x1 -= unit, y1 -= unit;
            }
            break;
        }
        case 2: { // a random polygon, now and then not quite closed
            std::vector<std::pair<float, float>> pts;
            for (int k = 3 + pick(6); k-- > 0;) pts.push_back({coord(span), coord(span)});
            Polygon(v, pts, pick(4) != 0);
            break;
        }
        case 3: // the last path again
            if (!v.empty()) {
                size_t k = v.size() - 1;
                while (k > 0 && v[k].Op != OpMove) --k;
                const TRecs again(v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
                v.insert(v.end(), again.begin(), again.end());
            }
            break;
        case 4: { // a square touching the last point drawn
            const float x = v.empty() ? 0 : float(v.back().X),
                        y = v.empty() ? 0 : float(v.back().Y);
            const float a = unit * static_cast<float>(1 + pick(5));
            Polygon(v, {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}}, true);
            break;
        }
        case 5:
        case 6: { // a short line
            const float x = coord(span), y = coord(span);
            Polygon(v, {{x, y}, {x + coord(3), y + coord(3)}}, false);
            break;
        }
        default: // a lone move
            v.push_back(R(OpMove, coord(span), coord(span)));
            break;
        }
    }
    // (An infinite coordinate is left out: the plain scans kept here as the reference walk the
    // band candidate's cells for ever on it; the test below shows that the sort ends.)
    if (seed % 17 == 0 && !v.empty()) {
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), 3e37f};
        TVectorRecord& r = v[static_cast<size_t>(pick(static_cast<int>(v.size())))];
        r.X = odd[seed % 2];
    }
    return v;
}

class PathSortEquality : public ConstructionTest {
  protected:
    void CheckShortestTravel(const TRecs& in, const std::string& what) {
        TRecs sorted = in, expected = in;
        int winner = 0, expectedWinner = 0;
        const int16_t code = SortPathsShortestTravel(sorted, &winner);
        EXPECT_EQ(code, reference::SortPathsShortestTravel(expected, expectedWinner)) << what;
        EXPECT_EQ(winner, expectedWinner) << what;
        ExpectSame(sorted, expected, what);
        if (winner > 0) ++winners[winner];
    }
    void CheckInsideFirst(const TRecs& closed, const TRecs& open, const std::string& what) {
        for (const uint8_t mode : {0, 1}) {
            TRecs out;
            ASSERT_EQ(SortInsideFirst(closed, open, mode, out), 0) << what;
            ExpectSame(out, ReferenceInsideFirst(closed, open, mode),
                       what + " mode " + std::to_string(mode));
        }
    }
    static void ExpectSame(const TRecs& a, const TRecs& b, const std::string& what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof a[i]), 0) << what << ": record " << i;
    }
    // The inside-first order built from the reference's parents the way the sort builds it.
    static TRecs ReferenceInsideFirst(const TRecs& closed, const TRecs& open, uint8_t mode);

    std::array<int, 6> winners{};
};

TRecs PathSortEquality::ReferenceInsideFirst(const TRecs& closed, const TRecs& open, uint8_t mode) {
    int32_t head = 0;
    const std::vector<reference::TSortPath> p = reference::CollectPaths(closed, head);
    std::vector<int32_t> parent = reference::Parents(closed);
    const int32_t n = static_cast<int32_t>(p.size());
    std::vector<std::vector<int32_t>> children(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        if (parent[i] >= 0) children[parent[i]].push_back(i);
    std::vector<uint8_t> taken(static_cast<size_t>(n), 0);
    TRecs out;
    if (mode == 0) {
        auto walk = [&](int32_t root) {
            std::vector<int32_t> stack{root};
            while (!stack.empty()) {
                const int32_t i = stack.back();
                stack.pop_back();
                if (taken[i]) continue;
                const size_t at = out.size();
                out.insert(out.end(), closed.begin() + p[i].first, closed.begin() + p[i].last + 1);
                if (i == root) out[at].Z = 10009.0f;
                taken[i] = 255;
                for (auto it = children[i].rbegin(); it != children[i].rend(); ++it)
                    if (!taken[*it]) stack.push_back(*it);
            }
        };
        for (int32_t i = 0; i < n; ++i)
            if (!taken[i] && parent[i] == -1) walk(i);
        for (int32_t i = 0; i < n; ++i)
            if (!taken[i]) walk(i);
        out.insert(out.end(), open.begin(), open.end());
        ReversePathOrder(out);
        return out;
    }
    for (;;) {
        TRecs level;
        std::vector<int32_t> next;
        for (int32_t i = 0; i < n; ++i) {
            if (taken[i] || parent[i] != -1) continue;
            level.insert(level.end(), closed.begin() + p[i].first, closed.begin() + p[i].last + 1);
            taken[i] = 255;
            for (int32_t c : children[i]) next.push_back(c);
        }
        for (int32_t c : next) parent[c] = -1;
        if (level.size() < 4) {
            out.insert(out.end(), level.begin(), level.end());
            break;
        }
        bool first = true;
        for (TVectorRecord& r : level)
            if (r.Op == OpMove) {
                if (!first) r.Op = OpLine, r.Z = kJoinedPathZ;
                first = false;
            }
        out.insert(out.end(), level.begin(), level.end());
    }
    for (int32_t i = 0; i < n; ++i)
        if (!taken[i])
            out.insert(out.end(), closed.begin() + p[i].first, closed.begin() + p[i].last + 1);
    out.insert(out.end(), open.begin(), open.end());
    return out;
}

TEST_F(PathSortEquality, RandomDrawingsSortAsByTheScanOfEveryPath) {
    for (uint32_t seed = 1; seed <= 300 && !HasFailure(); ++seed)
        CheckShortestTravel(RandomDrawing(seed, false), "seed " + std::to_string(seed));
    // The drawings let more than one candidate win, so more than the nearest order is compared.
    EXPECT_GT(winners[5], 0);
    EXPECT_GT(winners[1] + winners[2] + winners[3] + winners[4], 0);
}

TEST_F(PathSortEquality, RandomContoursNestAsByTheScanOfEveryContour) {
    const TRecs open = {R(OpMove, 0, 0), R(OpLine, 5, 5)};
    for (uint32_t seed = 1; seed <= 300 && !HasFailure(); ++seed) {
        const TRecs closed = RandomDrawing(seed, true);
        if (closed.size() >= 4) CheckInsideFirst(closed, open, "seed " + std::to_string(seed));
    }
}

// Circles drawn with an even number of points have vertices at their middle height, which is
// the test line of every circle of the same size in the row: the lines that the index cannot
// take and that the sort looks up in a table of the row's crossings.
TEST_F(PathSortEquality, GridsOfCirclesNestAsByTheScanOfEveryContour) {
    auto circle = [](TRecs& v, float cx, float cy, float r, int n, bool ccw) {
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.14159265358979 * i / n * (ccw ? 1 : -1);
            pts.push_back({static_cast<float>(cx + r * std::cos(a)),
                           static_cast<float>(cy + r * std::sin(a))});
        }
        Polygon(v, pts, true);
    };
    struct TCase {
        int columns, rows, points;
        float pitchX, pitchY, shiftX; // shiftX: every other row moved along
        bool holes;
    };
    const TCase cases[] = {
        {9, 7, 16, 2.4f, 2.4f, 0, true},    // pockets with a ring and two holes each
        {12, 5, 24, 2.0f, 2.0f, 0, false},  // circles touching in the row and between rows
        {8, 8, 12, 2.4f, 1.7f, 1.2f, true}, // staggered rows that overlap in height
        {10, 6, 15, 2.4f, 2.4f, 0, true},   // an odd number of points: no vertex in the middle
        {16, 4, 8, 0.9f, 3.0f, 0, true},    // overlapping circles in the row
    };
    for (const TCase& c : cases) {
        TRecs closed;
        for (int row = 0; row < c.rows; ++row)
            for (int col = 0; col < c.columns; ++col) {
                const float cx = c.pitchX * static_cast<float>(col) + (row % 2 ? c.shiftX : 0);
                const float cy = c.pitchY * static_cast<float>(row);
                const bool ccw = (row + col) % 2 == 0;
                circle(closed, cx, cy, 1, c.points, ccw);
                if (!c.holes) continue;
                circle(closed, cx, cy, 0.7f, c.points, !ccw);
                circle(closed, cx - 0.3f, cy, 0.2f, c.points / 2, ccw);
                circle(closed, cx + 0.3f, cy, 0.2f, c.points / 2, !ccw);
            }
        const std::string what = std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                                 " circles of " + std::to_string(c.points) + " points";
        // The case nests as meant: a hole's parent is the ring around it.
        if (c.holes && c.shiftX == 0 && c.pitchX > 2) {
            const std::vector<int32_t> parent = reference::Parents(closed);
            EXPECT_EQ(parent[1], 0) << what;
            EXPECT_EQ(parent[2], 1) << what;
            EXPECT_EQ(parent[3], 1) << what;
        }
        CheckInsideFirst(closed, {}, what);
    }
}

TEST_F(PathSortEquality, AVertexOnTheTestLineMovesThatContoursLineUp) {
    // The test line of the square on the right runs at y = 5. The path on the left has a vertex
    // exactly there and begins just above it: its own line moves up by 0.00002, where it crosses
    // once, and it becomes the square's parent. Beside it a closed contour wholly left with a
    // vertex on the line, and one without.
    const TRecs closed = {R(OpMove, 10, 4),   R(OpLine, 12, 4),   R(OpLine, 12, 6),
                          R(OpLine, 10, 6),   R(OpLine, 10, 4),   R(OpMove, 5, 5.00001f),
                          R(OpLine, 5.5f, 5), R(OpLine, 6, 8),    R(OpMove, 1, 5),
                          R(OpLine, 2, 3),    R(OpLine, 3, 5),    R(OpLine, 2, 7),
                          R(OpLine, 1, 5),    R(OpMove, 7, 4.5f), R(OpLine, 8, 4.5f),
                          R(OpLine, 8, 5.5f), R(OpLine, 7, 5.5f), R(OpLine, 7, 4.5f)};
    // The case is the one meant: by the scan of every contour the square's parent is that path.
    EXPECT_EQ(reference::Parents(closed)[0], 1);
    CheckInsideFirst(closed, {}, "vertex on the line");
}

// Heights that are not numbers, infinite or huge, in a contour now and then: a segment to or from
// such a height is crossed, or passed over, as the scan of every contour does it.
TEST_F(PathSortEquality, ContoursWithOddHeightsNestAsByTheScanOfEveryContour) {
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e37f, -3e37f};
    for (uint32_t seed = 1; seed <= 100 && !HasFailure(); ++seed) {
        TRecs closed = RandomDrawing(seed, true);
        if (closed.size() < 4) continue;
        std::mt19937 rng(seed);
        for (int k = 0; k < 1 + static_cast<int>(seed % 3); ++k)
            closed[rng() % closed.size()].Y = odd[rng() % 5];
        CheckInsideFirst(closed, {}, "seed " + std::to_string(seed));
    }
}

// Contours that hold records other than lines after their start (a tool record, say): the sort
// reads such contours whole from the input rather than from its copy of the places, and must
// cross them the same way (the record is passed over as a segment's end but still is the next
// segment's start).
TEST_F(PathSortEquality, ContoursHoldingOtherRecordsNestAsByTheScanOfEveryContour) {
    int holding = 0;
    for (uint32_t seed = 1; seed <= 120 && !HasFailure(); ++seed) {
        const TRecs plain = RandomDrawing(seed, true);
        std::mt19937 rng(seed);
        TRecs closed;
        for (size_t k = 0; k < plain.size(); ++k) {
            closed.push_back(plain[k]);
            // Now and then after a start or a line, at a vertex of the drawing or beside it.
            if (k + 1 < plain.size() && plain[k + 1].Op != OpMove && rng() % 4 == 0) {
                const TVectorRecord& at = plain[rng() % plain.size()];
                closed.push_back(R(OpTool7, at.X + static_cast<float>(rng() % 3), at.Y));
            }
        }
        if (closed.size() < 4) continue;
        // The case is the one meant: such contours nest in others or hold others.
        int32_t head = 0;
        const std::vector<reference::TSortPath> p = reference::CollectPaths(closed, head);
        auto holds = [&](int32_t i) {
            for (int32_t k = p[i].first + 1; k <= p[i].last; ++k)
                if (closed[k].Op == OpTool7) return true;
            return false;
        };
        const std::vector<int32_t> parent = reference::Parents(closed);
        for (int32_t i = 0; i < static_cast<int32_t>(p.size()); ++i)
            holding += parent[i] >= 0 && (holds(i) || holds(parent[i]));
        CheckInsideFirst(closed, {R(OpMove, 0, 0), R(OpLine, 5, 5)},
                         "seed " + std::to_string(seed));
    }
    EXPECT_GT(holding, 50);
}

// A field of small irregular contours as a traced scan gives, some with a hole, their points on
// a coarse grid: the test line of many a contour runs exactly through a vertex of another
// contour (beside it, left of it or wholly left of its point), which the sort looks up by the
// records' heights.
TEST_F(PathSortEquality, FieldsOfSmallContoursOnAGridNestAsByTheScanOfEveryContour) {
    for (uint32_t seed = 1; seed <= 12 && !HasFailure(); ++seed) {
        std::mt19937 rng(seed);
        const float unit = std::array<float, 3>{0.25f, 0.125f, 0.1f}[seed % 3];
        const int contours = 150 + static_cast<int>(rng() % 250);
        const int side = 3 * static_cast<int>(std::sqrt(static_cast<double>(contours)));
        auto snap = [&](double v) { return static_cast<float>(std::round(v / unit)) * unit; };
        TRecs closed;
        for (int k = 0; k < contours; ++k) {
            const double cx = static_cast<double>(rng() % static_cast<uint32_t>(side * 4)) / 4,
                         cy = static_cast<double>(rng() % static_cast<uint32_t>(side * 4)) / 4;
            const double r = 0.5 + static_cast<double>(rng() % 100) / 100;
            const bool ccw = (rng() & 1) != 0, hole = rng() % 3 == 0;
            for (const double scale : {1.0, 0.4}) {
                if (scale < 1 && !hole) break;
                std::vector<std::pair<float, float>> pts;
                for (int i = 0; i < 9; ++i) {
                    const double a = 2 * 3.14159265358979 * i / 9 * (ccw ? 1 : -1);
                    const double q = r * scale * (0.7 + static_cast<double>(rng() % 60) / 100);
                    pts.push_back({snap(cx + q * std::cos(a)), snap(cy + q * std::sin(a))});
                }
                Polygon(closed, pts, true);
            }
        }
        const std::string what = "field seed " + std::to_string(seed);
        // The case is the one meant: test lines through another contour's vertex are common, and
        // contours nest.
        int32_t head = 0;
        const std::vector<reference::TSortPath> p = reference::CollectPaths(closed, head);
        std::vector<float> heights;
        for (const TVectorRecord& r : closed) heights.push_back(+r.Y);
        std::sort(heights.begin(), heights.end());
        int throughVertex = 0;
        for (const reference::TSortPath& q : p) {
            const double y = (static_cast<double>(q.box[1]) + q.box[3]) / 2;
            throughVertex += std::binary_search(heights.begin(), heights.end(), y);
        }
        EXPECT_GT(throughVertex, static_cast<int>(p.size()) / 10) << what;
        const std::vector<int32_t> parent = reference::Parents(closed);
        EXPECT_GT(std::count_if(parent.begin(), parent.end(), [](int32_t j) { return j >= 0; }),
                  contours / 10)
            << what;
        CheckInsideFirst(closed, {}, what);
    }
}

// Contours flattened so close to height 0 that single-precision numbers lie closer together
// there than a far contour's height allows the crossing test to tell apart: a test line comes near
// many numbers at once, and near records it does not pass through, which the sort finds among
// the records of small heights. Some lines pass through vertices of other contours.
TEST_F(PathSortEquality, ContoursNearHeightZeroNestAsByTheScanOfEveryContour) {
    struct TCase {
        double unit, far; // the grid of the heights, the height of the far contour
    };
    const TCase cases[] = {{1e-9, 1e6}, {1e-12, 1e3}, {1e-36, 1}, {1e-7, 1e9}, {1e-3, 1e20}};
    for (const TCase& c : cases) {
        std::mt19937 rng(static_cast<uint32_t>(-std::log10(c.unit) + std::log10(c.far)));
        TRecs closed;
        const double f = c.far;
        Polygon(closed, {{0, float(f)}, {1, float(f)}, {1, float(f * 1.01)}, {0, float(f * 1.01)}},
                true);
        for (int k = 0; k < 200; ++k) {
            const double cx = static_cast<double>(rng() % 60) - 30,
                         cy = static_cast<double>(rng() % 60) - 30;
            const double r = 1 + static_cast<double>(rng() % 6);
            const bool ccw = (rng() & 1) != 0;
            std::vector<std::pair<float, float>> pts;
            for (int i = 0; i < 8; ++i) {
                const double a = 2 * 3.14159265358979 * i / 8 * (ccw ? 1 : -1);
                const double q = r * (0.7 + static_cast<double>(rng() % 60) / 100);
                pts.push_back({static_cast<float>(std::round(cx + q * std::cos(a))),
                               static_cast<float>(std::round(cy + q * std::sin(a)) * c.unit)});
            }
            Polygon(closed, pts, true);
        }
        const std::string what = "unit " + std::to_string(c.unit) + " far " + std::to_string(f);
        // The case is the one meant: test lines that the next single-precision number comes as
        // near as the far contour's height allows, and contours that nest.
        int32_t head = 0;
        const std::vector<reference::TSortPath> p = reference::CollectPaths(closed, head);
        const double near = 1e-14 * f * 1.01;
        int dense = 0;
        for (const reference::TSortPath& q : p) {
            const double y = (static_cast<double>(q.box[1]) + q.box[3]) / 2;
            const float up =
                std::nextafter(static_cast<float>(y), std::numeric_limits<float>::infinity());
            dense += std::fabs(static_cast<double>(up) - y) <= near;
        }
        EXPECT_GT(dense, 100) << what;
        const std::vector<int32_t> parent = reference::Parents(closed);
        EXPECT_GT(std::count_if(parent.begin(), parent.end(), [](int32_t j) { return j >= 0; }), 20)
            << what;
        CheckInsideFirst(closed, {}, what);
    }
}

TEST_F(PathSortEquality, TextOfTheShippedFontsSortsAsByTheScanOfEveryPath) {
    const std::string text =
        "Vumo 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz &%$@";
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "GOTHIC.HZE", "SCRIPT.HZE"}) {
        TRecs in = TextStrokes(font, text, 1);
        TRecs second = TextStrokes(font, text, 2);
        for (TVectorRecord& r : second) r.Y = r.Y + 30.0f;
        in.insert(in.end(), second.begin(), second.end());
        CheckShortestTravel(in, font);
        // The closed strokes, nested as letters are (the counters of o, e, B inside them).
        TRecs closed;
        for (size_t k = 0; k < in.size();) {
            size_t e = k + 1;
            while (e < in.size() && in[e].Op != OpMove) ++e;
            if (e - k > 3 && std::fabs(in[k].X - in[e - 1].X) < 0.001f &&
                std::fabs(in[k].Y - in[e - 1].Y) < 0.001f)
                closed.insert(closed.end(), in.begin() + static_cast<std::ptrdiff_t>(k),
                              in.begin() + static_cast<std::ptrdiff_t>(e));
            k = e;
        }
        ASSERT_GT(closed.size(), 40u) << font;
        CheckInsideFirst(closed, {}, font);
    }
}

// Where a step of the band candidate's walk over the drawing's box does not move its cell (an
// infinite coordinate makes the cell infinitely wide; coordinates near a thousand million make a
// step of a few millimetres vanish in the rounding), the walk used to visit that cell for ever,
// until Esc. Each cell polls for Esc, so the headless host counts the cells: a walk that does
// not end runs the host out of polls.
TEST_F(PathSortEquality, TheBandWalkEndsWhereItsStepDoesNotMoveTheCell) {
    const float inf = std::numeric_limits<float>::infinity();
    struct TCase {
        const char* what;
        float x, y; // the start of the second path
        float shift;
    };
    const TCase cases[] = {
        {"x infinite", inf, 5, 0},        {"y minus infinity", 5, -inf, 0},
        {"x minus infinity", -inf, 5, 0}, {"y infinite", 5, inf, 0},
        {"far from zero", 7, 5, 1e9f},
    };
    for (const TCase& c : cases) {
        TRecs in;
        Polygon(in, {{c.shift + 1, 1}, {c.shift + 3, 1}, {c.shift + 3, 3}}, true);
        Polygon(in, {{c.shift + c.x, c.y}, {c.shift + 9, 8}}, false);
        Polygon(in, {{c.shift + 128, 2}, {c.shift + 130, 9}}, false);
        Polygon(in, {{c.shift + 64, 9}, {c.shift + 4, 4}}, false);
        TRecs sorted = in;
        int winner = -1;
        int16_t code = -1;
        Host().SetExhaustionLimits(100000, 600000);
        try {
            code = SortPathsShortestTravel(sorted, &winner);
        } catch (const host::ScriptExhausted&) {
            ADD_FAILURE() << c.what << ": the sort did not end";
            continue;
        }
        EXPECT_EQ(code, 0) << c.what;
        // Whatever order won, every record is still there once.
        ASSERT_EQ(sorted.size(), in.size()) << c.what;
        auto bytes = [](const TRecs& v) {
            std::vector<std::string> b;
            for (const TVectorRecord& r : v)
                b.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
            std::sort(b.begin(), b.end());
            return b;
        };
        EXPECT_EQ(bytes(sorted), bytes(in)) << c.what;
    }
    Host().SetExhaustionLimits(2'000'000, 600'000);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
