// Programs of our own NC writer read back by the DIN/ISO import: in the G-code dialects of the
// common controllers, the imported paths run along the paths that were written, arcs included,
// within the output resolution.
#include "tests/exchange/DxfGeometry.h"
#include "tests/ncout/NcFixture.h"

#include "exchange/DINIMP.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DinIsoRoundTrip : public NcTest {};

// The written outline: a rectangle of 30 by 20 mm whose lower right corner is rounded by a
// quarter circle around (20, 10). A quarter, not a half: a half circle reads the same with
// absolute and with relative centres, and no reader can tell them apart.
double DistanceToOutline(TPt p) {
    auto segment = [](TPt p, TPt a, TPt b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t =
            std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return Dist(p, {a.x + t * dx, a.y + t * dy});
    };
    double d = std::min({segment(p, {0, 0}, {20, 0}), segment(p, {30, 10}, {30, 20}),
                         segment(p, {30, 20}, {0, 20}), segment(p, {0, 20}, {0, 0})});
    if (p.x >= 20 && p.y <= 10) d = std::min(d, std::fabs(Dist(p, {20, 10}) - 10));
    return d;
}

std::vector<TPt> OutlineSamples() {
    std::vector<TPt> s;
    for (int k = 0; k <= 20; ++k) {
        s.push_back({double(k), 0});
        s.push_back({0, double(k)});
    }
    for (int k = 0; k <= 30; ++k) s.push_back({double(k), 20});
    for (int k = 10; k <= 20; ++k) s.push_back({30, double(k)});
    for (int k = 0; k <= 90; k += 5) {
        const double a = -M_PI / 2 + k * M_PI / 180;
        s.push_back({20 + 10 * std::cos(a), 10 + 10 * std::sin(a)});
    }
    return s;
}

TEST_F(DinIsoRoundTrip, TheWriterDialectsOfCommonControllersReadBackIntoTheSamePath) {
    std::vector<TVectorRecord> job = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    // Op 19 is the centre of the arc that ends at the next point (Z 1: counter-clockwise).
    const std::vector<TVectorRecord> path = {
        R(OpMove, 0, 0, 0), R(OpLine, 20, 0), R(19, 20, 10, 1), R(OpLine, 30, 10),
        R(OpLine, 30, 20),  R(OpLine, 0, 20), R(OpLine, 0, 0),  R(OpToolEnd)};
    job.insert(job.end(), path.begin(), path.end());
    WriteRecords(kVekAR1, job);
    // FANUC, HAAS, Mach3, WinPC-NC, KinetiC-NC, cncGraF, WEIHONG, MaxNC, AXYZ and others; their
    // arc centres are absolute in some and relative in others, which the automatic centre
    // detection tells apart.
    const int32_t codes[] = {6,  16, 21, 24, 26, 27,  29,  30,  41, 58,
                             85, 86, 89, 94, 96, 110, 115, 119, 123};
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code), NcRunResult::Written);
        TDinIsoRead r;
        ReadDinIsoText(ReadFile("OUT.NC"), 1, "OUT.NC", {}, r);
        ASSERT_EQ(r.Error, DinIsoOk);
        const auto paths = GeoPathsOf(CleanUpDinIsoRecords(r.Records));
        ASSERT_EQ(paths.size(), 1u) << "one cut, its approach and retract gone";
        EXPECT_LT(Dist(paths[0].pts.front(), {0, 0}), 1e-3);
        EXPECT_LT(Dist(paths[0].pts.back(), {0, 0}), 1e-3);
        double off = 0;
        for (const TPt& p : paths[0].pts) off = std::max(off, DistanceToOutline(p));
        EXPECT_LT(off, 0.01) << "every imported point lies on the outline";
        double missed = 0;
        for (const TPt& q : OutlineSamples()) {
            double nearest = 1e9;
            for (size_t i = 1; i < paths[0].pts.size(); ++i) {
                const TPt a = paths[0].pts[i - 1], b = paths[0].pts[i];
                const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                const double t =
                    len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0)
                             : 0.0;
                nearest = std::min(nearest, Dist(q, {a.x + t * dx, a.y + t * dy}));
            }
            missed = std::max(missed, nearest);
        }
        EXPECT_LT(missed, 0.02) << "the whole outline is covered";
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
