// Hatching region by region, the wrappers that hatch vector files, and the converters between
// point files and vector files.
#include "tests/support/TestProgress.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "kernel/hatch/HatchEngine.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TH2RRecord> ToH2R(const std::vector<Polyline>& paths) {
    std::vector<TH2RRecord> out;
    for (const TVectorRecord& r : RecordsOf(paths)) out.push_back({r.Op, r.X, r.Y});
    return out;
}

std::vector<Polyline> PathsOfH2R(const std::vector<TH2RRecord>& recs) {
    std::vector<TVectorRecord> v;
    for (const TH2RRecord& r : recs) v.push_back({r.Op, r.X, r.Y, 0.0f});
    return PathsOf(v);
}

bool SamePoint(const TH2RRecord& a, const TH2RRecord& b) {
    return a.X == b.X && a.Y == b.Y;
}

// Every point along the paths lies in the material of the contours (or on its border).
void ExpectInside(const std::vector<Polyline>& paths, const std::vector<Polyline>& contours) {
    int outside = 0;
    for (const Pt& p : Samples(paths, 0.1))
        if (!Inside(p, contours) && DistanceTo(p, contours) > 1e-3 && ++outside <= 3)
            ADD_FAILURE() << "outside at " << p.x << ", " << p.y;
    EXPECT_EQ(outside, 0);
}

class HatchRegions : public VecTest {
  protected:
    // The scratch files under the names the commands give them, in the test's folder.
    static constexpr THatchScratch kScratch{kHatchBandLinesFile, kVekH2R0, kVekH2R1, kVekH2R4};
    TNoProgress none;
    static THatchParams Params(double spacing, double angle, uint8_t connect) {
        THatchParams p{};
        p.Spacing = static_cast<float>(spacing);
        p.Clearance = static_cast<float>(spacing / 4);
        p.Angle = static_cast<float>(angle);
        p.OwnExtents = 1;
        p.Connect = connect;
        return p;
    }
    // The hatch of one group made by the engine directly, for comparison.
    std::vector<TH2RRecord> HatchOf(const std::vector<Polyline>& group, THatchParams p) {
        WriteRecords("ONE.H2R", ToH2R(group));
        uint8_t err = 99;
        HatchFill("ONE.H2R", "ONEOUT.H2R", -1, p, err, kScratch, none);
        EXPECT_EQ(err, HatchOk);
        return ReadRecords<TH2RRecord>("ONEOUT.H2R");
    }
};

TEST_F(HatchRegions, GroupsFromTheTopLeftEachWithWhatLiesInside) {
    // C at the top left; A, a square with a hole and an island in the hole; B, a tall bar.
    const std::vector<Polyline> c = {Rectangle(0, 20, 5, 25)};
    const std::vector<Polyline> a = {Rectangle(0, 0, 10, 10), Rectangle(4, 4, 6, 6),
                                     Closed({{3, 3}, {3, 7}, {7, 7}, {7, 3}})};
    const std::vector<Polyline> b = {Rectangle(20, 0, 22, 10)};
    // In the file: B, the island, C, A's outline, A's hole.
    WriteRecords("IN.H2R", ToH2R({b[0], a[1], c[0], a[0], a[2]}));
    const THatchParams params = Params(0.5, 0.3, 1);
    uint8_t err = 99;
    HatchFillByRegions("IN.H2R", "OUT.H2R", -1, err,
                       HatchRegionsAppendContours | HatchRegionsChooseAngle, params, kScratch,
                       none);
    ASSERT_EQ(err, HatchOk);
    const auto out = ReadRecords<TH2RRecord>("OUT.H2R");

    // C, then A with its hole and island, then B: each group's hatch at 0 degrees, or at 90 for
    // the bar that is taller than wide, then its contours.
    std::vector<TH2RRecord> want;
    std::vector<std::pair<size_t, size_t>> groupContours; // first record, count
    for (const auto& [group, angle] :
         {std::pair{c, 0.0}, std::pair{a, 0.0}, std::pair{b, kPi / 2}}) {
        const std::vector<TH2RRecord> hatch = HatchOf(group, Params(0.5, angle, 1));
        ASSERT_FALSE(hatch.empty());
        ExpectInside(PathsOfH2R(hatch), group);
        want.insert(want.end(), hatch.begin(), hatch.end());
        const std::vector<TH2RRecord> contours = ToH2R(group);
        groupContours.push_back({want.size(), contours.size()});
        want.insert(want.end(), contours.begin(), contours.end());
    }
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // The first contour record of a group is a feed from the hatch's last point unless that
        // move crosses one of the group's edges.
        auto group = std::find_if(groupContours.begin(), groupContours.end(),
                                  [&](const auto& g) { return g.first == i; });
        if (group != groupContours.end()) {
            const Pt from{out[i - 1].X, out[i - 1].Y}, to{out[i].X, out[i].Y};
            bool crosses = false;
            const auto first = want.begin() + static_cast<long>(i);
            for (const Polyline& l : PathsOfH2R(
                     std::vector<TH2RRecord>(first, first + static_cast<long>(group->second))))
                for (size_t k = 1; k < l.size(); ++k)
                    crosses |= ProperCross(from, to, l[k - 1], l[k]);
            EXPECT_EQ(out[i].Op, crosses ? OpMove : OpLine) << i;
            EXPECT_TRUE(SamePoint(out[i], want[i]));
            continue;
        }
        EXPECT_EQ(out[i].Op, want[i].Op) << i;
        EXPECT_TRUE(SamePoint(out[i], want[i])) << i;
    }
    // The bar's lines run up and down.
    const std::vector<TH2RRecord> bar = HatchOf(b, Params(0.5, kPi / 2, 1));
    int vertical = 0;
    for (size_t i = 1; i < bar.size(); ++i) vertical += std::fabs(bar[i].X - bar[i - 1].X) < 1e-4;
    EXPECT_GT(vertical, static_cast<int>(bar.size()) / 3);

    // Without the flags: the hatches alone, at the given angle.
    HatchFillByRegions("IN.H2R", "OUT.H2R", -1, err, 0, params, kScratch, none);
    ASSERT_EQ(err, HatchOk);
    std::vector<TH2RRecord> plain;
    for (const auto& group : {c, a, b}) {
        const std::vector<TH2RRecord> h = HatchOf(group, params);
        plain.insert(plain.end(), h.begin(), h.end());
    }
    const auto out2 = ReadRecords<TH2RRecord>("OUT.H2R");
    ASSERT_EQ(out2.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(SamePoint(out2[i], plain[i])) << i;
    EXPECT_FALSE(Exists(kVekH2R2));
    EXPECT_FALSE(Exists(kVekH2R3));
}

TEST_F(HatchRegions, EveryGroupIsTheOneADirectSearchFinds) {
    // Sixty pockets of many sizes strewn over a square, their boxes overlapping, many with a
    // hole and some with an island in it; in the file in shuffled order.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0, 80), size(1, 6);
    auto circle = [](double cx, double cy, double r) {
        std::vector<Pt> pts;
        for (int i = 0; i < 12; ++i)
            pts.push_back({cx + r * std::cos(i * kPi / 6), cy + r * std::sin(i * kPi / 6)});
        return Closed(pts);
    };
    std::vector<Polyline> contours;
    for (int k = 0; k < 60; ++k) {
        const double cx = at(rng), cy = at(rng), r = size(rng);
        contours.push_back(circle(cx, cy, r));
        if (k % 3 != 0) contours.push_back(circle(cx + r / 4, cy, r / 2));
        if (k % 5 == 0) contours.push_back(circle(cx + r / 4, cy, r / 5));
    }
    std::shuffle(contours.begin(), contours.end(), rng);
    WriteRecords("IN.H2R", ToH2R(contours));
    const THatchParams params = Params(0.5, 0, 0);
    uint8_t err = 99;
    HatchFillByRegions("IN.H2R", "OUT.H2R", -1, err, HatchRegionsAppendContours, params, kScratch,
                       none);
    ASSERT_EQ(err, HatchOk);

    // The groups searched directly: window by window from the top left, the contour nearest the
    // window's top left leads, with every contour inside its box whose first point is inside it.
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    for (const Polyline& c : contours) {
        Box b{1e300, 1e300, -1e300, -1e300};
        for (const TH2RRecord& r : ToH2R({c}))
            b = {std::min<double>(b.x0, r.X), std::min<double>(b.y0, r.Y),
                 std::max<double>(b.x1, r.X), std::max<double>(b.y1, r.Y)};
        boxes.push_back(b);
        xmin = std::min(xmin, b.x0), ymin = std::min(ymin, b.y0);
        xmax = std::max(xmax, b.x1), ymax = std::max(ymax, b.y1);
    }
    std::vector<bool> done(contours.size(), false);
    std::vector<TH2RRecord> want;
    const double w = std::max((xmax - xmin) / 20, 2.0), h = std::max((ymax - ymin) / 20, 2.0);
    int groups = 0, nested = 0;
    for (int row = 0;; ++row) {
        const double top = ymax - row * h, bottom = top - h;
        for (int col = 0;; ++col) {
            const double left = xmin + col * w, right = left + w;
            for (;;) {
                size_t best = contours.size();
                double bestD2 = 1e300;
                for (size_t k = 0; k < contours.size(); ++k) {
                    const Box& b = boxes[k];
                    if (done[k] || b.y1 < bottom || b.x0 > right) continue;
                    const double d2 = (b.x0 - left) * (b.x0 - left) + (b.y1 - top) * (b.y1 - top);
                    if (d2 < bestD2) bestD2 = d2, best = k;
                }
                if (best == contours.size()) break;
                done[best] = true;
                std::vector<Polyline> group{contours[best]};
                const std::vector<TH2RRecord> lead = ToH2R({contours[best]});
                const Box& l = boxes[best];
                for (size_t k = 0; k < contours.size(); ++k) {
                    const Box& b = boxes[k];
                    if (done[k] || b.x0 < l.x0 || b.x1 > l.x1 || b.y0 < l.y0 || b.y1 > l.y1)
                        continue;
                    const TH2RRecord first = ToH2R({contours[k]})[0];
                    if (!PointInsideClosedPath(lead.data(), static_cast<int32_t>(lead.size()),
                                               first.X, first.Y))
                        continue;
                    done[k] = true;
                    group.push_back(contours[k]);
                }
                ++groups;
                nested += group.size() > 1;
                const std::vector<TH2RRecord> hatch = HatchOf(group, params);
                want.insert(want.end(), hatch.begin(), hatch.end());
                const std::vector<TH2RRecord> recs = ToH2R(group);
                want.insert(want.end(), recs.begin(), recs.end());
            }
            if (right >= xmax) break;
        }
        if (bottom <= ymin) break;
    }
    EXPECT_GT(groups, 30);
    EXPECT_GT(nested, 20);
    const auto out = ReadRecords<TH2RRecord>("OUT.H2R");
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, want[i].Op) << i;
        EXPECT_TRUE(SamePoint(out[i], want[i])) << i;
    }
}

TEST_F(HatchRegions, EachGroupIsHatchedAsTheEngineHatchesItsFile) {
    // A ring of 16,000 points with a hole (more records than one band holds) and a square whose
    // top lies higher, so that it is hatched first.
    auto circle = [](double cx, double cy, double r, int n) {
        std::vector<Pt> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back({cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n)});
        return Closed(pts);
    };
    const std::vector<Polyline> ring = {circle(25, 25, 20, 16000), circle(22, 27, 8, 40)};
    const std::vector<Polyline> square = {Rectangle(60, 40, 66, 48)};
    WriteRecords("IN.H2R", ToH2R({ring[0], square[0], ring[1]}));
    struct Case {
        const char* name;
        double angle;
        uint8_t own, connect, oneWay;
    };
    for (const Case& c :
         {Case{"turned and connected", 0.4, 1, 1, 0}, Case{"a given box, turned", 0.25, 0, 1, 0},
          Case{"one way, not connected", 0, 1, 0, 1}}) {
        SCOPED_TRACE(c.name);
        THatchParams p = Params(0.7, c.angle, c.connect);
        p.OwnExtents = c.own;
        p.OneWay = c.oneWay;
        p.Xmin = -5, p.Xmax = 75, p.Ymin = -5, p.Ymax = 55;
        uint8_t err = 99;
        HatchFillByRegions("IN.H2R", "OUT.H2R", -1, err, 0, p, kScratch, none);
        ASSERT_EQ(err, HatchOk);
        std::vector<TH2RRecord> want = HatchOf(square, p);
        const std::vector<TH2RRecord> second = HatchOf(ring, p);
        ASSERT_GT(second.size(), 100u);
        want.insert(want.end(), second.begin(), second.end());
        const auto out = ReadRecords<TH2RRecord>("OUT.H2R");
        ASSERT_EQ(out.size(), want.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].Op, want[i].Op) << i;
            EXPECT_TRUE(SamePoint(out[i], want[i])) << i;
        }
    }
}

TEST_F(HatchRegions, TooFewRecordsAndTooManyContours) {
    WriteRecords("IN.H2R", std::vector<TH2RRecord>{{OpMove, 0, 0}, {OpLine, 1, 0}, {OpLine, 1, 1}});
    ResultCode = 0;
    uint8_t err = 99;
    HatchFillByRegions("IN.H2R", "OUT.H2R", -1, err, 0, Params(0.5, 0, 0), kScratch, none);
    EXPECT_EQ(ResultCode, 1011);
    EXPECT_EQ(err, HatchOk);
    EXPECT_TRUE(ReadFile("OUT.H2R").empty());

    // 45,001 small squares: hatched as one file, the contours behind the hatch.
    std::vector<Polyline> squares;
    for (int i = 0; i < 45001; ++i) {
        const double x = (i % 213) * 0.1, y = (i / 213) * 0.1;
        squares.push_back(Rectangle(x, y, x + 0.06, y + 0.06));
    }
    const std::vector<TH2RRecord> in = ToH2R(squares);
    WriteRecords("IN.H2R", in);
    ResultCode = 0;
    HatchFillByRegions("IN.H2R", "OUT.H2R", -1, err, HatchRegionsAppendContours, Params(0.05, 0, 0),
                       kScratch, none);
    EXPECT_EQ(ResultCode, 101);
    ASSERT_EQ(err, HatchOk);
    const auto out = ReadRecords<TH2RRecord>("OUT.H2R");
    ASSERT_GT(out.size(), in.size());
    const size_t hatch = out.size() - in.size();
    // Every segment lies in the square of its cell.
    for (size_t i = 1; i < hatch; ++i) {
        if (out[i].Op != OpLine) continue;
        const double x0 = std::floor(out[i].X / 0.1) * 0.1, y0 = std::floor(out[i].Y / 0.1) * 0.1;
        for (const TH2RRecord& r : {out[i - 1], out[i]}) {
            EXPECT_GE(+r.X, x0 - 1e-5);
            EXPECT_LE(+r.X, x0 + 0.06 + 1e-5);
            EXPECT_GE(+r.Y, y0 - 1e-5);
            EXPECT_LE(+r.Y, y0 + 0.06 + 1e-5);
        }
    }
    for (size_t i = 0; i < in.size(); i += 997) EXPECT_TRUE(SamePoint(out[hatch + i], in[i])) << i;
}

TEST_F(HatchRegions, HatchVectorFileReplacesTheContours) {
    // A pocket: connected lines inside, a quarter spacing from the walls.
    WriteRecords("POCKET.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    TExtentsPairH2R box{{0, 0, 0}, {0, 1, 1}};
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(HatchVectorFile("POCKET.TMP", "", true, 2, 0, box, -1, kScratch, none),
              ErrorCode::None);
    EXPECT_EQ(PendingErrorCode, 0);
    const auto pocket = ReadRecords("POCKET.TMP");
    const std::vector<Polyline> paths = PathsOf(pocket);
    ASSERT_EQ(paths.size(), 1u); // one zig-zag
    for (const TVectorRecord& r : pocket) EXPECT_EQ(+r.Z, 0.0f);
    // Lines at 9.76, 7.76 ... 1.76 and the bottom strip's, from 0.5 to 9.5.
    int lines = 0;
    for (size_t i = 1; i < paths[0].size(); ++i) {
        const Pt &p = paths[0][i - 1], &q = paths[0][i];
        if (std::fabs(p.y - q.y) > 1e-4) continue;
        ++lines;
        EXPECT_NEAR(std::min(p.x, q.x), 0.5, 1e-5);
        EXPECT_NEAR(std::max(p.x, q.x), 9.5, 1e-5);
    }
    EXPECT_EQ(lines, 7);
    ExpectInside(paths, {Rectangle(0.5, 0, 9.5, 10)});
    EXPECT_FALSE(Exists(kVekH2R0));
    EXPECT_FALSE(Exists(kVekH2R1));

    // Raised work: between the contour and a boundary, at an angle; the boundary follows.
    const std::vector<Polyline> frame = {Rectangle(-10, -10, 20, 20)};
    WriteRecords("FRAME.TMP", RecordsOf(frame));
    WriteRecords("POCKET.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    HatchVectorFile("POCKET.TMP", "FRAME.TMP", false, 1.5, 0.4, box, -1, kScratch, none);
    EXPECT_EQ(PendingErrorCode, 0);
    auto raised = ReadRecords("POCKET.TMP");
    const auto frameRecs = RecordsOf(frame);
    ASSERT_GT(raised.size(), frameRecs.size());
    for (size_t i = 0; i < frameRecs.size(); ++i)
        EXPECT_TRUE(SameRecord(raised[raised.size() - frameRecs.size() + i], frameRecs[i]));
    raised.resize(raised.size() - frameRecs.size());
    ExpectInside(PathsOf(raised), {frame[0], Rectangle(0, 0, 10, 10)});

    // A failure leaves the file as it was and returns local + 20; the pending error is the
    // command's to set.
    WriteRecords("POCKET.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    const std::string before = ReadFile("POCKET.TMP");
    EXPECT_EQ(HatchVectorFile("POCKET.TMP", "", true, 1, 7, box, -1, kScratch, none),
              static_cast<ErrorCode>(HatchBadAngle + 20));
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile("POCKET.TMP"), before);
    EXPECT_FALSE(Exists(kVekH2R0));
    // A cancel is a cancel, not a hatch error: the pending error display then marks the
    // command as cancelled rather than journaling an error. The file stays as it was.
    TCancelAt cancel(1);
    EXPECT_EQ(HatchVectorFile("POCKET.TMP", "", true, 1, 0, box, -1, kScratch, cancel),
              ErrorCode::Cancelled);
    EXPECT_EQ(cancel.asked, 1);
    EXPECT_EQ(ReadFile("POCKET.TMP"), before);
    EXPECT_FALSE(Exists(kVekH2R0));
    EXPECT_FALSE(Exists(kVekH2R1));
    TCancelAt cancelAppending(1);
    WriteRecords("TARGET.TMP", std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)});
    const std::string target = ReadFile("TARGET.TMP");
    EXPECT_EQ(HatchVectorFileAppend("POCKET.TMP", "TARGET.TMP", "", -1, box, 0, 1, true, kScratch,
                                    cancelAppending),
              ErrorCode::Cancelled);
    EXPECT_EQ(ReadFile("TARGET.TMP"), target);
    // A file of fewer than 40 bytes is left alone.
    PendingErrorCode = Code(ErrorCode::None);
    WriteRecords("TINY.TMP", std::vector<TVectorRecord>{R(OpMove), R(OpLine, 1)});
    HatchVectorFile("TINY.TMP", "", true, 1, 0, box, -1, kScratch, none);
    EXPECT_EQ(ReadRecords("TINY.TMP").size(), 2u);
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(HatchRegions, HatchVectorFileAppendAddsOneWayLines) {
    WriteRecords("POCKET.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    const std::string before = ReadFile("POCKET.TMP");
    WriteRecords("TARGET.TMP", std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)});
    TExtentsPairH2R box{{0, 0, 0}, {0, 1, 1}};
    PendingErrorCode = Code(ErrorCode::None);
    HatchVectorFileAppend("POCKET.TMP", "TARGET.TMP", "", -1, box, 0, 1, true, kScratch, none);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile("POCKET.TMP"), before);
    const auto target = ReadRecords("TARGET.TMP");
    ASSERT_GT(target.size(), 4u);
    EXPECT_EQ(+target[1].X, 60.0f);
    // Separate segments, all left to right, a quarter spacing from the walls.
    for (size_t i = 2; i + 1 < target.size(); i += 2) {
        EXPECT_EQ(target[i].Op, OpMove);
        EXPECT_EQ(target[i + 1].Op, OpLine);
        EXPECT_NEAR(+target[i].X, 0.25, 1e-5);
        EXPECT_NEAR(+target[i + 1].X, 9.75, 1e-5);
    }
}

TEST_F(HatchRegions, Converters) {
    const std::vector<TVectorRecord> recs = {R(OpMove, -50, 80, 3), R(OpLine, 1, 2, 4),
                                             R(OpLine3D, 5, -3, 1), R(OpLine, 2, 7, 0)};
    WriteRecords("V.TMP", recs);
    float xmin, xmax, ymin, ymax;
    VectorFileToH2RWithExtents("V.TMP", "P.H2R", xmin, xmax, ymin, ymax);
    // The move does not count for the extents.
    EXPECT_EQ(xmin, 1.0f);
    EXPECT_EQ(xmax, 5.0f);
    EXPECT_EQ(ymin, -3.0f);
    EXPECT_EQ(ymax, 7.0f);
    const auto h2r = ReadRecords<TH2RRecord>("P.H2R");
    ASSERT_EQ(h2r.size(), recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(h2r[i].Op, recs[i].Op);
        EXPECT_EQ(+h2r[i].X, +recs[i].X);
        EXPECT_EQ(+h2r[i].Y, +recs[i].Y);
    }
    // Back with Z 0, created and then appended.
    H2RFileToVectorFile("P.H2R", "W.TMP", false);
    H2RFileToVectorFile("P.H2R", "W.TMP", true);
    const auto back = ReadRecords("W.TMP");
    ASSERT_EQ(back.size(), 2 * recs.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(+back[i].X, +recs[i % recs.size()].X);
        EXPECT_EQ(+back[i].Z, 0.0f);
    }
    VectorFileToH2RFile("V.TMP", "P.H2R", true);
    EXPECT_EQ(ReadRecords<TH2RRecord>("P.H2R").size(), 2 * recs.size());
    // An empty source gives the empty extents.
    WriteFile("E.TMP", "");
    VectorFileToH2RWithExtents("E.TMP", "P.H2R", xmin, xmax, ymin, ymax);
    EXPECT_EQ(xmin, 10000.0f);
    EXPECT_EQ(xmax, -10000.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
