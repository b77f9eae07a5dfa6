/*
 * Spans a surface between two guide curves by laying a profile across them and rasterizing it into
 * the generator grid. LoftGuideCurveSurface divides both curves into the same number of steps,
 * takes the line between matching points as a rung, and fills the strip between neighbouring rungs
 * patch by patch; a centre curve, if given, pulls the profile's crest onto itself. The curves are
 * expected with their start doubled, record 0 as the move and record 1 as the start again, which
 * GuideCurveFromPath sets up and the resampling relies on. JoinGuideCurves and SplitGuideCurves
 * pack the curves into one record list and take them apart again by a marker Z.
 */
#include "relief/generators/GuideCurveSurface.h"

#include "kernel/ProfileFiles.h"
#include "platform/Geometry.h"
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"
#include "relief/generators/TypedProfiles.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Indexed by raster 0 to 5 in GuideRungCount: the most rungs for that setting.
constexpr int32_t kRungsOfRaster[] = {100, 200, 400, 800, 1600, 2500};
// XY distance up to which a path's first two records count as one doubled start.
constexpr float kSameStart = 0.001f;

// Interpolates X, Y and Z in double; the result's Op is OpLine3D whatever a and b carry, so
// callers needing another set it afterwards.
TVectorRecord Between(const TVectorRecord& a, const TVectorRecord& b, double t) {
    return TVectorRecord{OpLine3D, float(a.X + t * (double(b.X) - a.X)),
                         float(a.Y + t * (double(b.Y) - a.Y)),
                         float(a.Z + t * (double(b.Z) - a.Z))};
}

// The profile's X span from its first to its last point.
double ProfileWidth(const std::vector<TVectorRecord>& profile) {
    // Zero or negative when the last point does not lie to the right of the first, which is why
    // callers test for a width above 0 before dividing by it.
    return profile.size() < 2 ? 0.0 : double(profile.back().X) - profile.front().X;
}

// One rung with the profile laid across it: point k of the profile at its place from a to c.
// The profile's X count from its first point; width is the span the rung stands for.
TVectorRecord RungPoint(const TVectorRecord& a, const TVectorRecord& c,
                        const std::vector<TVectorRecord>& profile, size_t k, double width,
                        bool scaleHeights, float base) {
    const double d = std::hypot(double(c.X) - a.X, double(c.Y) - a.Y);
    // On a rung 20 long with a profile 10 wide, the profile point at 5 lands halfway (t 0.5), and
    // with scaleHeights its Y of 2 adds 4 instead of 2. On a rung of no length t is 0, so all
    // points fall on a.
    const double t = d > 0 ? (double(profile[k].X) - profile.front().X) / width : 0.0;
    const double m = scaleHeights ? d / width : 1.0;
    TVectorRecord p = Between(a, c, t);
    p.Z = float(a.Z + t * (double(c.Z) - a.Z) + profile[k].Y * m + base);
    return p;
}

// The profile across the rung a-c and the rung b-d, one patch for each profile segment.
void LayProfile(TGridRowCursor& cursor, const TVectorRecord& a, const TVectorRecord& c,
                const TVectorRecord& b, const TVectorRecord& d,
                const std::vector<TVectorRecord>& profile, double width, bool scaleHeights,
                float base) {
    if (profile.size() < 2 || !(width > 0)) return;
    TVectorRecord patch[5];
    TVectorRecord p0 = RungPoint(a, c, profile, 0, width, scaleHeights, base);
    TVectorRecord q0 = RungPoint(b, d, profile, 0, width, scaleHeights, base);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const TVectorRecord p1 = RungPoint(a, c, profile, k + 1, width, scaleHeights, base);
        const TVectorRecord q1 = RungPoint(b, d, profile, k + 1, width, scaleHeights, base);
        // The four corners run p0, p1, q1, q0 and back to p0, a closed outline whose first record
        // is a move.
        patch[0] = p0, patch[1] = p1, patch[2] = q1, patch[3] = q0, patch[4] = p0;
        patch[0].Op = OpMove;
        RasterizeFace(cursor, patch, 5);
        // The far edge becomes the next patch's near edge, so neighbouring patches share identical
        // corner points.
        p0 = p1, q0 = q1;
    }
}

} // namespace

// A file of neither kind gives an empty list, which LoftGuideCurveSurface answers with NoProfile.
std::vector<TVectorRecord> ReadGuideProfile(std::string_view file) {
    std::vector<TVectorRecord> records;
    if (IsProfileRecordFile(file)) {
        records = ReadAnyRecords(file, kGuideProfileCap);
        size_t lead = 0;
        while (lead < records.size() && IsProfileHeaderOp(records[lead].Op)) ++lead;
        // Only the header records at the front are dropped here, whereas a point file loses them
        // wherever they stand.
        records.erase(records.begin(), records.begin() + std::ptrdiff_t(lead));
    } else if (IsProfilePointFile(file)) {
        for (const TVectorRecord& r : ReadAnyRecords(file, kGuideProfileCap))
            if (!IsProfileHeaderOp(r.Op)) records.push_back(r);
    }
    return records;
}

double GuideCurveLength(const std::vector<TVectorRecord>& curve) {
    double length = 0;
    for (size_t i = 1; i < curve.size(); ++i) length += DistanceXYAlt2(curve[i - 1], curve[i]);
    return length;
}

// The table value is an upper limit, used only where it leaves rungs at least two pitches apart.
// Raster 2 at pitch 0.5 gives 400 rungs on a length of 1000 (2.5 apart), but 200 on a length of
// 200. A raster above 5 is itself the limit; -3 to -1 stay negative, fail the spacing test and so
// give one rung for every two pitches.
int32_t GuideRungCount(int16_t raster, double length1, double length2, float pitch) {
    int32_t most = raster;
    if (raster >= 0 && raster <= 5)
        most = kRungsOfRaster[raster];
    else if (raster < -3)
        most = 400;
    const auto rungs = [&](double length) {
        if (most != 0 && length / most >= 2.0 * pitch) return most;
        // The cap at a million comes before the conversion, so a tiny pitch cannot overflow the
        // integer.
        return std::max<int32_t>(1, int32_t(std::min(length / (2.0 * pitch), 1e6)));
    };
    // The larger count serves both curves, because their points are paired by index.
    return std::max({rungs(length1), rungs(length2), 1});
}

// Places points at equal steps along the curve: a length of 10 with count 4 gives points at 0,
// 2.5, 5, 7.5 and 10. Output starts at curve[1], the doubled start, so the walk begins with the
// segment after it.
std::vector<TVectorRecord> ResampleGuideCurve(const std::vector<TVectorRecord>& curve,
                                              int32_t count) {
    std::vector<TVectorRecord> out;
    if (curve.size() < 2 || count < 1) return out;
    out.reserve(size_t(count) + 3);
    const double s = GuideCurveLength(curve) / count;
    out.push_back(curve[1]);
    out.back().Op = OpLine3D;
    // A curve of no length yields its start alone, which is too little for the loft to form a
    // strip.
    if (!(s > 0)) return out;
    double walked = 0;
    int64_t next = 1;
    for (size_t i = 2; i < curve.size(); ++i) {
        const double len = DistanceXYAlt2(curve[i - 1], curve[i]);
        // One long segment can take several steps, and a step can span several short segments, so
        // walked carries over between them.
        while (len > 0 && walked + len >= double(next) * s && next <= count) {
            out.push_back(Between(curve[i - 1], curve[i], (double(next) * s - walked) / len));
            ++next;
        }
        walked += len;
    }
    const TVectorRecord& last = curve.back();
    // Rounding can make the walk miss the final step; the end point is added only if it is more
    // than half a step away, which avoids doubling it.
    if (DistanceXYAlt2(out.back(), last) > s / 2) {
        out.push_back(last);
        out.back().Op = OpLine3D;
    }
    return out;
}

// The crest is the first inner point marked OpBezierEnd, or else the middle of the span. Both
// halves contain it, so they meet there without a gap.
bool SplitGuideProfile(const std::vector<TVectorRecord>& profile, std::vector<TVectorRecord>& left,
                       std::vector<TVectorRecord>& right) {
    left.clear();
    right.clear();
    if (profile.size() < 3) return false;
    size_t crest = 0;
    for (size_t k = 1; k + 1 < profile.size() && crest == 0; ++k)
        if (profile[k].Op == OpBezierEnd) crest = k;
    std::vector<TVectorRecord> points = profile;
    if (crest == 0) {
        // No mark: the middle of the span, a point put in unless one lies there already.
        const double middle = profile.front().X + ProfileWidth(profile) / 2;
        for (size_t k = 1; k < points.size() && crest == 0; ++k) {
            if (points[k].X + 0.005 < middle) continue;
            if (std::fabs(points[k].X - middle) <= 0.005) {
                crest = k;
            } else {
                // With points at X 0, 4 and 10 the middle is 5: a point is put in between 4 and 10
                // at t 1/6, giving a left half 0, 4, 5 and a right half 5, 10, which is then
                // shifted to 0, 5.
                const double span = double(points[k].X) - points[k - 1].X;
                const double t = span > 0 ? (middle - points[k - 1].X) / span : 0.0;
                TVectorRecord m = Between(points[k - 1], points[k], t);
                m.Op = OpBezierEnd, m.Z = 0;
                points.insert(points.begin() + std::ptrdiff_t(k), m);
                crest = k;
            }
        }
        // A crest on the last point would leave the right half a single point.
        if (crest == 0 || crest + 1 >= points.size()) return false;
    }
    left.assign(points.begin(), points.begin() + std::ptrdiff_t(crest) + 1);
    right.assign(points.begin() + std::ptrdiff_t(crest), points.end());
    const float shift = right.front().X;
    for (TVectorRecord& r : right) r.X -= shift;
    return true;
}

// Returns the first crossing in the order of the centre curve, not the one nearest to a. The Z of
// m comes from the centre curve, so that curve also sets the height there.
bool CrossCentreCurve(const std::vector<TVectorRecord>& centre, const TVectorRecord& a,
                      const TVectorRecord& c, TVectorRecord& m) {
    if (centre.size() < 2) return false;
    // A doubled start is skipped; a curve without one is searched from record 0.
    const size_t first = centre[1].Op == OpLine3D ? 1 : 0;
    const double rx = double(c.X) - a.X, ry = double(c.Y) - a.Y;
    for (size_t i = first; i + 1 < centre.size(); ++i) {
        const TVectorRecord& p = centre[i];
        const TVectorRecord& q = centre[i + 1];
        const double sx = double(q.X) - p.X, sy = double(q.Y) - p.Y;
        const double den = rx * sy - ry * sx;
        if (den == 0) continue; // parallel segments do not cross
        const double ex = double(p.X) - a.X, ey = double(p.Y) - a.Y;
        // For a rung from (0,0) to (10,0) and a segment from (4,-5) to (4,5), den is 100, t 0.4
        // and u 0.5, which gives m at (4,0). Both ends count as inside, so a crossing exactly on a
        // joint of the curve is not lost.
        const double t = (ex * sy - ey * sx) / den; // along the rung
        const double u = (ex * ry - ey * rx) / den; // along the centre curve
        if (t < 0 || t > 1 || u < 0 || u > 1) continue;
        m = Between(p, q, u);
        return true;
    }
    return false;
}

TGuideSurfaceError LoftGuideCurveSurface(TGeneratorGrid& grid, const TGuideCurves& curves,
                                         const std::vector<TVectorRecord>& profile,
                                         const TGuideSurfaceSettings& s) {
    if (curves.Curve1.size() < 2 || curves.Curve2.size() < 2)
        return TGuideSurfaceError::TooFewPoints;
    const double width = ProfileWidth(profile);
    if (profile.size() < 2 || !(width > 0)) return TGuideSurfaceError::NoProfile;
    // The smaller pitch makes the rungs close enough for both grid directions. The unary plus
    // passes std::min plain values instead of references to the header's fields.
    const float pitch = std::min(+grid.Header.PitchX, +grid.Header.PitchY);
    const int32_t count = GuideRungCount(s.Raster, GuideCurveLength(curves.Curve1),
                                         GuideCurveLength(curves.Curve2), pitch);
    const std::vector<TVectorRecord> one = ResampleGuideCurve(curves.Curve1, count);
    const std::vector<TVectorRecord> two = ResampleGuideCurve(curves.Curve2, count);
    // The two lists can differ in length because of the end point rule, so surplus points of the
    // longer one get no rung.
    const size_t rungs = std::min(one.size(), two.size());
    TGridRowCursor cursor{&grid};
    std::vector<TVectorRecord> left, right;
    // A centre curve whose profile cannot be split falls back to the plain loft, including its
    // height scaling.
    const bool split = curves.Centre.size() >= 2 && SplitGuideProfile(profile, left, right);
    const double w1 = ProfileWidth(left), w2 = ProfileWidth(right);
    for (size_t d = 0; d + 1 < rungs; ++d) {
        const TVectorRecord &a = one[d], &c = two[d], &b = one[d + 1], &e = two[d + 1];
        if (!split) {
            // Only the plain loft scales the heights with the rung.
            LayProfile(cursor, a, c, b, e, profile, width, s.ScaleHeights == 1, s.BaseHeight);
            continue;
        }
        TVectorRecord m1, m2;
        // Both rungs of a strip must meet the centre curve; if one misses it, the whole profile is
        // laid across the strip with its heights unscaled.
        if (CrossCentreCurve(curves.Centre, a, c, m1) &&
            CrossCentreCurve(curves.Centre, b, e, m2)) {
            // Each half is stretched over its own part of the rung by its own width, so the crest
            // follows the centre curve even where that runs off the middle.
            LayProfile(cursor, a, m1, b, m2, left, w1, false, s.BaseHeight);
            LayProfile(cursor, m1, c, m2, e, right, w2, false, s.BaseHeight);
        } else {
            LayProfile(cursor, a, c, b, e, profile, width, false, s.BaseHeight);
        }
    }
    // A target of 0 keeps the heights as lofted. The scaling waits until all strips are in the
    // grid.
    if (s.TargetHeight != 0) ScaleGridToHeight(grid, s.TargetHeight);
    return TGuideSurfaceError::None;
}

std::vector<TVectorRecord> JoinGuideCurves(const TGuideCurves& curves, bool joined) {
    std::vector<TVectorRecord> out = curves.Curve1;
    for (const std::vector<TVectorRecord>* c : {&curves.Curve2, &curves.Centre}) {
        if (c->empty()) continue;
        const size_t start = out.size();
        out.insert(out.end(), c->begin(), c->end());
        // The mark replaces the Z of the curve's first record only; the doubled start behind it
        // keeps the real height.
        if (joined) out[start].Op = OpLine, out[start].Z = kGuideCurveJoinZ;
    }
    return out;
}

TGuideCurves SplitGuideCurves(const std::vector<TVectorRecord>& records) {
    TGuideCurves curves;
    std::vector<TVectorRecord>* lists[] = {&curves.Curve1, &curves.Curve2, &curves.Centre};
    size_t list = 0;
    for (TVectorRecord r : records) {
        // A mark found while the current list is still empty starts no new curve, so no list is
        // left empty between two others.
        if (r.Op == OpLine && r.Z == kGuideCurveJoinZ && !lists[list]->empty()) {
            if (list == 2) break; // a fourth curve is no part of the object
            ++list;
            r.Op = OpMove, r.Z = 0;
        }
        lists[list]->push_back(r);
    }
    // CrossCentreCurve recognises the doubled start by this op on record 1.
    for (std::vector<TVectorRecord>* c : lists)
        if (c->size() >= 2) (*c)[1].Op = OpLine3D;
    return curves;
}

// A path (0,0), (10,0) becomes (0,0), (0,0), (10,0). If the start is already doubled only the op
// of record 1 is set, so a second call adds nothing.
std::vector<TVectorRecord> GuideCurveFromPath(std::vector<TVectorRecord> records) {
    if (records.empty()) return records;
    if (records.size() >= 2 && DistanceXYAlt2(records[0], records[1]) <= kSameStart) {
        records[1].Op = OpLine3D;
        return records;
    }
    TVectorRecord start = records[0];
    // The inserted start gets height 0 whatever Z the first record holds, and it is the point from
    // which ResampleGuideCurve begins.
    start.Op = OpLine3D, start.Z = 0;
    records.insert(records.begin() + 1, start);
    return records;
}

// Compares the XY distance from the first curve's start to each other start with a third of the
// diagonal around all the curves. In a box of 30 by 40 the diagonal is 50, so starts 20 apart give
// true and 15 apart false.
bool GuideCurvesStartFarApart(const TGuideCurves& curves) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const std::vector<TVectorRecord>* c : {&curves.Curve1, &curves.Curve2, &curves.Centre})
        for (const TVectorRecord& r : *c) {
            if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != OpPoint) continue;
            const float x = r.X, y = r.Y;
            x0 = std::min(x0, x), y0 = std::min(y0, y);
            x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // x1 below x0 means that no record with a counted op was found, so there is no box to measure
    // against.
    if (curves.Curve1.empty() || x1 < x0) return false;
    double apart = 0;
    for (const std::vector<TVectorRecord>* c : {&curves.Curve2, &curves.Centre})
        if (!c->empty())
            apart = std::max(apart, double(DistanceXYAlt2(curves.Curve1[0], c->front())));
    return apart > std::hypot(double(x1) - x0, double(y1) - y0) / 3;
}

} // namespace vumo
