// The orientation of contours looks the crossings of its test line up in an index; it must turn
// and mark every path exactly as the plain scan over every record of the file did. The plain scan
// is kept here as the reference, and both run on random drawings (coincident heights, duplicate,
// touching and nested contours, degenerate paths, tool records between paths) and on the letters
// of the shipped fonts.
#include "kernel/paths/PathDirection.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/GlyphFixture.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- The reference: the orientation as the plain scan did it ---------------------------------

namespace reference {

bool IsPathOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}

double CrossingX(const TVectorRecord& a, const TVectorRecord& b, double y) {
    const double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
    return x1 + (y - y1) * (x2 - x1) / (y2 - y1);
}

bool StrictlyBetween(double y, float a, float b) {
    return (y > a && y < b) || (y > b && y < a);
}

bool LeftmostCrossing(const std::vector<TVectorRecord>& path, double y, double& x0, bool& down) {
    for (const TVectorRecord& p : path)
        if (static_cast<double>(p.Y) == y) return false;
    x0 = HUGE_VAL;
    down = false;
    for (size_t k = 1; k < path.size(); ++k) {
        const TVectorRecord &a = path[k - 1], &b = path[k];
        if (!StrictlyBetween(y, a.Y, b.Y)) continue;
        const double x = CrossingX(a, b, y);
        if (x < x0) x0 = x, down = a.Y > b.Y;
    }
    return true;
}

bool IsOuter(const std::vector<TVectorRecord>& all, double y, double x0, bool variant,
             bool& outer) {
    for (const TVectorRecord& r : all)
        if (static_cast<double>(r.Y) == y) return false;
    int64_t count = 0;
    const double limit = variant ? x0 - 0.0005 : x0 + 0.0005;
    for (size_t k = 1; k < all.size(); ++k) {
        const TVectorRecord &a = all[k - 1], &b = all[k];
        if (b.Op == OpMove || !IsPathOp(a.Op) || !IsPathOp(b.Op)) continue;
        if (!StrictlyBetween(y, a.Y, b.Y)) continue;
        if (CrossingX(a, b, y) < limit) ++count;
    }
    outer = variant ? count % 2 == 0 : count % 2 == 1;
    return true;
}

// The oriented paths of the records, and the result code (0, or 1101 when a path ran too long
// or no test line was found).
std::vector<TVectorRecord> Orient(const std::vector<TVectorRecord>& all, uint8_t mark, bool variant,
                                  int& code) {
    code = 0;
    std::vector<TVectorRecord> out;
    bool stop = false;
    auto process = [&](std::vector<TVectorRecord>& path, double ymin, double ymax) {
        if (path.size() <= 3) return;
        double y = (ymin + ymax) / 2.0, x0 = 0;
        bool down = false, outer = false, settled = false;
        const size_t limit = all.size() + path.size() + 2;
        for (size_t tries = 0; tries <= limit && !settled; ++tries) {
            settled = LeftmostCrossing(path, y, x0, down) && IsOuter(all, y, x0, variant, outer);
            if (!settled) y += 0.00002;
        }
        if (!settled) {
            code = 1101;
            stop = true;
            return;
        }
        if (down != outer) {
            std::reverse(path.begin(), path.end());
            for (TVectorRecord& r : path) r.Op = OpLine;
            path[0].Op = OpMove;
        }
        if (mark) path[0].Z = outer ? kOuterContourMark : kHoleContourMark;
        out.insert(out.end(), path.begin(), path.end());
    };
    std::vector<TVectorRecord> path;
    TVectorRecord held{};
    bool haveStart = false;
    double ymin = 0, ymax = 0;
    auto grow = [&](const TVectorRecord& r) {
        if (path.empty())
            ymin = ymax = r.Y;
        else
            ymin = std::min<double>(ymin, r.Y), ymax = std::max<double>(ymax, r.Y);
        path.push_back(r);
    };
    for (size_t i = 0; i < all.size() && !stop; ++i) {
        const TVectorRecord& r = all[i];
        if (r.Op == OpMove) {
            process(path, ymin, ymax);
            path.clear();
            held = r, haveStart = true;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (path.empty() && haveStart) grow(held), haveStart = false;
            grow(r);
            if (path.size() > static_cast<size_t>(kLongestReversedPath - 1)) {
                code = 1101;
                break;
            }
        }
    }
    if (!stop) process(path, ymin, ymax);
    return out;
}

} // namespace reference

// ---- Drawings ----------------------------------------------------------------------------------

using TVecRecs = std::vector<TVectorRecord>;

void Polygon(TVecRecs& v, const std::vector<std::pair<float, float>>& pts, bool close, uint8_t op) {
    for (size_t k = 0; k < pts.size(); ++k)
        v.push_back(R(k == 0 ? OpMove : op, pts[k].first, pts[k].second, k == 0 ? 0.0f : 1.0f));
    if (close && !pts.empty()) v.push_back(R(op, pts[0].first, pts[0].second, 1.0f));
}

// A drawing of the kind the orientation meets, and worse: coordinates on a coarse grid (so that
// test lines keep meeting points and heights coincide), rectangles nested in rectangles and
// touching each other, repeated contours, random polygons in either direction, open paths, lone
// moves, paths of two and three records, level paths, 3D lines, tool records in between.
TVecRecs RandomDrawing(uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const float unit = std::array<float, 4>{1.0f, 0.5f, 0.1f, 0.37f}[seed % 4];
    auto coord = [&](int n) { return static_cast<float>(pick(n)) * unit; };
    TVecRecs v;
    const int shapes = 5 + pick(40);
    for (int s = 0; s < shapes; ++s) {
        const uint8_t op = pick(6) == 0 ? OpLine3D : OpLine;
        switch (pick(9)) {
        case 0:
        case 1: { // nested rectangles, each a little inside the last, alternating direction
            float x0 = coord(30), y0 = coord(30), x1 = x0 + 4 + coord(20), y1 = y0 + 4 + coord(20);
            for (int depth = 1 + pick(4); depth-- > 0 && x1 > x0 && y1 > y0;) {
                if (depth % 2)
                    Polygon(v, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, op);
                else
                    Polygon(v, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, true, op);
                x0 += unit, y0 += unit, x1 -= unit, y1 -= unit;
            }
            break;
        }
        case 2:
        case 3: { // a random polygon, now and then a long one
            std::vector<std::pair<float, float>> pts;
            for (int k = 3 + (pick(4) == 0 ? 30 + pick(60) : pick(8)); k-- > 0;)
                pts.push_back({coord(50), coord(50)});
            Polygon(v, pts, pick(4) != 0, op);
            break;
        }
        case 4: // the last contour again
            if (!v.empty()) {
                size_t k = v.size() - 1;
                while (k > 0 && v[k].Op != OpMove) --k;
                const TVecRecs again(v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
                v.insert(v.end(), again.begin(), again.end());
            }
            break;
        case 5: { // a square touching the last point drawn
            const float x = v.empty() ? 0 : float(v.back().X),
                        y = v.empty() ? 0 : float(v.back().Y);
            const float a = unit * static_cast<float>(1 + pick(5));
            Polygon(v, {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}}, true, op);
            break;
        }
        case 6: { // degenerate: a lone move, two or three records, a level path, one point
            const float x = coord(40), y = coord(40);
            switch (pick(5)) {
            case 0:
                v.push_back(R(OpMove, x, y));
                break;
            case 1:
                Polygon(v, {{x, y}, {x + 1, y + 1}}, false, op);
                break;
            case 2:
                Polygon(v, {{x, y}, {x + 1, y}, {x, y + 1}}, false, op);
                break;
            case 3:
                Polygon(v, {{x, y}, {x + 1, y}, {x + 3, y}, {x + 2, y}}, true, op);
                break;
            default:
                Polygon(v, {{x, y}, {x, y}, {x, y}, {x, y}}, true, op);
                break;
            }
            break;
        }
        case 7: // a tool record or an arc between paths
            v.push_back(R(pick(2) ? OpTool7 : 13, coord(50), coord(50), 1.0f));
            break;
        default: { // a small contour at random float coordinates
            std::uniform_real_distribution<float> u(0, 30);
            const float x = u(rng), y = u(rng);
            Polygon(v, {{x, y}, {x + 1.5f, y + 0.25f}, {x + 0.75f, y + 2}}, true, op);
            break;
        }
        }
    }
    // A path continued without a move after a tool record, as damaged files have.
    if (pick(3) == 0) v.push_back(R(OpLine, coord(50), coord(50), 1.0f));
    return v;
}

class OrientEquality : public VecTest {
  protected:
    // Orients the records through the file as the program does and checks every record and the
    // result code against the reference; returns whether the drawing held any path oriented.
    bool Check(const TVecRecs& in, uint8_t mark, bool variant, const std::string& what) {
        WriteRecords("A.TMP", in);
        WriteRecords<TVectorRecord>("B.TMP", {});
        ResultCode = 0;
        OrientPathsAppend("A.TMP", "B.TMP", mark, false, variant, NoProgress());
        const TVecRecs out = ReadRecords("B.TMP");
        int code = 0;
        const TVecRecs expected = in.size() * sizeof(TVectorRecord) < 26 || in.size() <= 2
                                      ? TVecRecs{}
                                      : reference::Orient(in, mark, variant, code);
        EXPECT_EQ(ResultCode, code) << what;
        EXPECT_EQ(out.size(), expected.size()) << what;
        for (size_t i = 0; i < std::min(out.size(), expected.size()); ++i)
            if (!SameRecord(out[i], expected[i])) {
                ADD_FAILURE() << what << ": record " << i << " differs";
                break;
            }
        return !expected.empty();
    }
};

TEST_F(OrientEquality, RandomDrawingsAreOrientedAsByTheScanOfEveryRecord) {
    int withPaths = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const TVecRecs in = RandomDrawing(seed);
        for (const bool variant : {false, true})
            if (Check(in, static_cast<uint8_t>(seed % 2), variant, "seed " + std::to_string(seed)))
                ++withPaths;
        if (HasFailure()) break;
    }
    EXPECT_GT(withPaths, 700); // the drawings do hold contours to orient
}

TEST_F(OrientEquality, TextOfTheShippedFontsIsOrientedAsByTheScanOfEveryRecord) {
    const std::string text =
        "Vumo 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz &%$@";
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "GOTHIC.HZE", "SCRIPT.HZE"}) {
        // Two lines of the text, the second shifted so that its heights meet the first's.
        TVecRecs in = TextStrokes(font, text, 2);
        TVecRecs second = TextStrokes(font, text, 1);
        for (TVectorRecord& r : second) r.X = r.X + 3.0f, r.Y = r.Y + 10.0f;
        in.insert(in.end(), second.begin(), second.end());
        for (const bool variant : {false, true}) EXPECT_TRUE(Check(in, 1, variant, font));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
