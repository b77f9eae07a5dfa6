// The DIN/ISO import on LinuxCNC's sample programs, checked against what LinuxCNC's own
// interpreter (rs274) reads from them: every move and arc it lists is found in the import's
// result, in order, with each point of the result on the interpreter's line, arc or helix (see
// the fixtures' README).
#include "tests/exchange/DxfGeometry.h"

#include "exchange/DINIMP.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <numbers>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TP3 {
    double x = 0, y = 0, z = 0;
};
double Dist3(const TP3& a, const TP3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The planes of the interpreter's arcs: ARC_FEED names its first and second axis and the axis
// normal to the plane in this order.
enum class CanonPlane { XY, XZ, YZ };
struct TAxes {
    double first, second, normal;
};
TAxes InPlane(CanonPlane plane, const TP3& p) {
    switch (plane) {
    case CanonPlane::XZ:
        return {p.z, p.x, p.y};
    case CanonPlane::YZ:
        return {p.y, p.z, p.x};
    default:
        return {p.x, p.y, p.z};
    }
}
TP3 FromAxes(CanonPlane plane, double first, double second, double normal) {
    switch (plane) {
    case CanonPlane::XZ:
        return {second, normal, first};
    case CanonPlane::YZ:
        return {normal, first, second};
    default:
        return {first, second, normal};
    }
}

struct TCanonMove {
    enum Kind { Traverse, Feed, Arc } kind = Traverse;
    CanonPlane plane = CanonPlane::XY;
    TP3 end;               // millimetres
    double ca = 0, cb = 0; // the arc's centre in its plane
    int turn = 0;          // -1 clockwise, 1 counter-clockwise
    int line = 0;          // in the interpreter's list
};

// The interpreter's canonical moves in millimetres.
std::vector<TCanonMove> ReadCanon(const std::string& text) {
    std::vector<TCanonMove> moves;
    std::istringstream in(text);
    std::string line;
    double scale = 1;
    CanonPlane plane = CanonPlane::XY;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t open = line.find('(');
        if (open == std::string::npos) continue;
        const std::string name = line.substr(0, open);
        std::vector<double> args;
        std::istringstream a(line.substr(open + 1));
        std::string item;
        while (std::getline(a, item, ',')) args.push_back(std::atof(item.c_str()));
        if (name == "USE_LENGTH_UNITS") scale = line.find("INCHES") != std::string::npos ? 25.4 : 1;
        if (name == "SELECT_PLANE")
            plane = line.find("_XZ") != std::string::npos   ? CanonPlane::XZ
                    : line.find("_YZ") != std::string::npos ? CanonPlane::YZ
                                                            : CanonPlane::XY;
        TCanonMove m;
        m.line = number;
        m.plane = plane;
        if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
            m.kind = name == "STRAIGHT_FEED" ? TCanonMove::Feed : TCanonMove::Traverse;
            m.end = {args.at(0) * scale, args.at(1) * scale, args.at(2) * scale};
            moves.push_back(m);
        } else if (name == "ARC_FEED") {
            m.kind = TCanonMove::Arc;
            m.end = FromAxes(plane, args.at(0) * scale, args.at(1) * scale, args.at(5) * scale);
            m.ca = args.at(2) * scale;
            m.cb = args.at(3) * scale;
            m.turn = static_cast<int>(args.at(4));
            moves.push_back(m);
        }
    }
    return moves;
}

// The import's result as points with their height (records of the 3D mode with rapid moves as
// points; an arc record is followed in steps of a degree at the height of its start).
std::vector<TP3> PointsOf(const std::vector<TVectorRecord>& records) {
    std::vector<TP3> pts;
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
        case OpPoint:
        case OpLine3D:
            pts.push_back({r.X, r.Y, -r.Z});
            break;
        case OpArc: {
            const TP3 at = pts.empty() ? TP3{} : pts.back();
            const double radius = r.X, start = r.Y, sweep = r.Z;
            const double cx = at.x - radius * std::cos(start), cy = at.y - radius * std::sin(start);
            const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 0.0174)));
            for (int k = 1; k <= n; ++k) {
                const double a = start + sweep * k / n;
                pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), at.z});
            }
            break;
        }
        default:
            ADD_FAILURE() << "record of kind " << int(r.Op) << " in the result";
        }
    }
    return pts;
}

constexpr double kTol = 0.01; // mm: the interpreter lists four decimals of an inch

// Whether p lies on the move from s: on the segment, or on the arc (its radius, the normal axis
// between start and end, and turned the move's way from the point before it).
bool OnMove(const TCanonMove& m, const TP3& s, const TP3& before, const TP3& p, std::string& why) {
    if (m.kind != TCanonMove::Arc) {
        const double len = Dist3(s, m.end);
        double t = 0;
        if (len > 0)
            t = std::clamp(((p.x - s.x) * (m.end.x - s.x) + (p.y - s.y) * (m.end.y - s.y) +
                            (p.z - s.z) * (m.end.z - s.z)) /
                               (len * len),
                           0.0, 1.0);
        const TP3 q{s.x + t * (m.end.x - s.x), s.y + t * (m.end.y - s.y),
                    s.z + t * (m.end.z - s.z)};
        why = "off the straight move by " + std::to_string(Dist3(p, q));
        return Dist3(p, q) < kTol;
    }
    const TAxes a0 = InPlane(m.plane, s), a1 = InPlane(m.plane, m.end);
    const TAxes q = InPlane(m.plane, p), qb = InPlane(m.plane, before);
    const double radius = std::hypot(a0.first - m.ca, a0.second - m.cb);
    const double r = std::hypot(q.first - m.ca, q.second - m.cb);
    const double lo = std::min(a0.normal, a1.normal), hi = std::max(a0.normal, a1.normal);
    const double cross =
        (qb.first - m.ca) * (q.second - m.cb) - (qb.second - m.cb) * (q.first - m.ca);
    why = "radius " + std::to_string(r) + " of " + std::to_string(radius) + ", axis " +
          std::to_string(q.normal) + " in " + std::to_string(lo) + ".." + std::to_string(hi) +
          ", turn " + std::to_string(cross);
    return std::fabs(r - radius) < kTol && q.normal > lo - kTol && q.normal < hi + kTol &&
           cross * m.turn > -kTol * radius;
}

// Follows the interpreter's moves through the points: from the first move that ends on the first
// point, each move consumes the points on its way up to its end. Returns the arcs matched.
int MatchCanon(const std::vector<TCanonMove>& canon, const std::vector<TP3>& pts) {
    EXPECT_FALSE(pts.empty());
    if (pts.empty()) return 0;
    size_t m = 0;
    while (m < canon.size() && Dist3(canon[m].end, pts[0]) > kTol) ++m;
    EXPECT_LT(m, canon.size()) << "no move of the interpreter ends on the first point";
    size_t at = 0;
    int arcs = 0;
    for (++m; m < canon.size(); ++m) {
        const TCanonMove& move = canon[m];
        const TP3 s = pts[at];
        // A full circle ends where it starts: it has to go round first.
        bool moved = !(move.kind == TCanonMove::Arc && Dist3(s, move.end) < kTol);
        while (!(moved && Dist3(pts[at], move.end) < kTol)) {
            std::string why;
            if (at + 1 >= pts.size() || !OnMove(move, s, pts[at], pts[at + 1], why)) {
                ADD_FAILURE() << "interpreter line " << move.line << ": point " << at + 1
                              << " is not on the move (" << why << ")";
                return arcs;
            }
            ++at;
            moved = true;
        }
        if (move.kind == TCanonMove::Arc) ++arcs;
    }
    EXPECT_EQ(at + 1, pts.size()) << "points after the last move of the interpreter";
    return arcs;
}

struct TSample {
    const char* program;
    const char* canon;
    int arcs; // ARC_FEED lines the interpreter lists
    std::vector<uint8_t> centreModes;
};

// In 3D with rapid moves as points, so that every point keeps its height; relative centres as
// LinuxCNC reads them, and told apart by the arcs themselves where the arcs tell (a program of
// full circles fits absolute centres as well: its centres are relative by the options). The
// programs that set inches are followed there.
TEST(DinIsoLinuxCnc, SampleProgramsGiveTheInterpretersMovesAndArcs) {
    const TSample samples[] = {
        {"tort_linuxcnc.ngc", "tort_linuxcnc.rs274", 32, {1, 2}},
        {"comp_g1_linuxcnc.ngc", "comp_g1_linuxcnc.rs274", 3, {1, 2}},
        {"3dtest_linuxcnc.ngc", "3dtest_linuxcnc.rs274", 3, {2}},
        {"arcspiral_linuxcnc.ngc", "arcspiral_linuxcnc.rs274", 53, {1, 2}},
    };
    for (const TSample& s : samples) {
        const std::vector<TCanonMove> canon = ReadCanon(ReadFixture(s.canon));
        int listed = 0;
        for (const TCanonMove& m : canon) listed += m.kind == TCanonMove::Arc ? 1 : 0;
        ASSERT_EQ(listed, s.arcs) << s.canon;
        for (uint8_t centres : s.centreModes) {
            SCOPED_TRACE(std::string(s.program) + " centre mode " + std::to_string(centres));
            TDinIsoUi ui;
            ui.FollowUnits = [](bool, int32_t) { return true; };
            TDinIsoRead r;
            ReadDinIsoText(ReadFixture(s.program), centres | DinIso3D | DinIsoRapidPoints,
                           s.program, ui, r);
            ASSERT_EQ(r.Error, DinIsoOk);
            EXPECT_EQ(r.RefusedArcs, 0);
            EXPECT_EQ(MatchCanon(canon, PointsOf(r.Records)), s.arcs);
        }
    }
}

// In 2D the arcs of the XY plane stay arc records, one for each arc of the interpreter in that
// plane, with its end and radius; arcs in the other planes are seen from above.
TEST(DinIsoLinuxCnc, In2DArcsOfTheXYPlaneStayArcsAndOthersAreSeenFromAbove) {
    for (const char* name : {"tort_linuxcnc", "3dtest_linuxcnc"}) {
        SCOPED_TRACE(name);
        const std::vector<TCanonMove> canon = ReadCanon(ReadFixture(std::string(name) + ".rs274"));
        TDinIsoUi ui;
        ui.FollowUnits = [](bool, int32_t) { return true; };
        TDinIsoRead r;
        ReadDinIsoText(ReadFixture(std::string(name) + ".ngc"), 2, name, ui, r);
        ASSERT_EQ(r.Error, DinIsoOk);
        // The interpreter's XY arcs, each with the point it starts from.
        std::vector<std::pair<TP3, TCanonMove>> xyArcs;
        TP3 at;
        for (const TCanonMove& m : canon) {
            if (m.kind == TCanonMove::Arc && m.plane == CanonPlane::XY) xyArcs.push_back({at, m});
            at = m.end;
        }
        size_t next = 0;
        TPt pen;
        for (const TVectorRecord& rec : r.Records) {
            if (rec.Op == OpArc) {
                ASSERT_LT(next, xyArcs.size()) << "more arcs than the interpreter's";
                const auto& [start, m] = xyArcs[next++];
                EXPECT_LT(Dist(pen, {start.x, start.y}), kTol);
                const double radius = rec.X;
                EXPECT_NEAR(radius, std::hypot(start.x - m.ca, start.y - m.cb), kTol);
                const double cx = pen.x - rec.X * std::cos(rec.Y),
                             cy = pen.y - rec.X * std::sin(rec.Y);
                EXPECT_LT(Dist({cx, cy}, {m.ca, m.cb}), kTol);
                EXPECT_EQ(rec.Z < 0, m.turn < 0);
                pen = {cx + rec.X * std::cos(rec.Y + rec.Z), cy + rec.X * std::sin(rec.Y + rec.Z)};
                EXPECT_LT(Dist(pen, {m.end.x, m.end.y}), kTol);
            } else {
                pen = {rec.X, rec.Y};
            }
        }
        EXPECT_EQ(next, xyArcs.size());
    }
    // 3dtest's circle in the XZ plane around (X 1.5, Z 1.5) inch at Y 0 starts after the rapid
    // move to X 1, Z 1: from above, a line at Y 0 across the circle's X range and back.
    const double centre = 1.5 * 25.4, radius = std::hypot(0.5, 0.5) * 25.4;
    TDinIsoUi ui;
    ui.FollowUnits = [](bool, int32_t) { return true; };
    TDinIsoRead r;
    ReadDinIsoText(ReadFixture("3dtest_linuxcnc.ngc"), 2, "3dtest", ui, r);
    size_t k = 0;
    while (k + 1 < r.Records.size() &&
           !(r.Records[k].Op == OpMove && std::fabs(r.Records[k].X - 25.4) < 1e-3 &&
             std::fabs(r.Records[k].Y) < 1e-3 && r.Records[k + 1].Op == OpLine))
        ++k;
    ASSERT_LT(k + 1, r.Records.size()) << "the circle's lines";
    double farthest = 0;
    int lines = 0;
    TVectorRecord last{};
    for (++k; k < r.Records.size() && r.Records[k].Op == OpLine; ++k, ++lines) {
        last = r.Records[k];
        const double x = last.X, y = last.Y; // the records are packed
        EXPECT_NEAR(y, 0, 1e-4);
        EXPECT_GT(x, centre - radius - kTol);
        EXPECT_LT(x, centre + radius + kTol);
        farthest = std::max(farthest, x);
    }
    EXPECT_GT(lines, 20) << "the circle is flattened, not one line";
    EXPECT_NEAR(farthest, centre + radius, 0.05) << "the far side of the circle";
    const double lastX = last.X;
    EXPECT_NEAR(lastX, 25.4, 1e-3) << "back at its start";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
