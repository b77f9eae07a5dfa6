// The twisted band's kernel: the paths split, each path sampled into points with their turn, a
// cross-section placed at every point, and the tube between two neighbouring sections cut into
// patches that go straight into the grid.
#include "relief/generators/TwistedBand.h"

#include "platform/Geometry.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TypedProfiles.h"

#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
// Serves both as the gap within which a path's ends count as meeting and as the length a segment
// must exceed to have a direction.
constexpr double kSameXY = 0.001;

// Leaves out Z, so twist and sampling go by the length seen from above.
double SegmentLength(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// The left normal of the segment a -> b, false for one of 0.001 or less.
bool LeftNormal(const TBandPoint& a, const TBandPoint& b, double& nx, double& ny) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double d = std::hypot(dx, dy);
    if (!(d > kSameXY)) return false;
    // For a segment from (0,0) to (10,0) this is (0,1), the left side in the direction of travel.
    nx = -dy / d, ny = dx / d;
    return true;
}

// One cross-section: every outline point turned by the angle, laid across the path along the
// normal and raised by the point's height.
void PlaceSection(const std::vector<TVectorRecord>& outline, const TBandPoint& p, float nx,
                  float ny, std::vector<TVectorRecord>& section) {
    section.resize(outline.size());
    const TVectorRecord centre{OpMove, 0, 0, 0};
    for (size_t j = 0; j < outline.size(); ++j) {
        float x = outline[j].X, y = outline[j].Y;
        RotatePointAbout(x, y, centre, p.Angle);
        // X and Y stay relative to the path point, which BuildTwistedBandPatches adds later; Z
        // already includes the point's height. With normal (0,1), height 5 and no turn, the
        // outline point (2,1) becomes (0,2) at Z 6.
        section[j] = TVectorRecord{outline[j].Op, nx * x, ny * x, p.Z + y};
    }
}

} // namespace

bool BandHasShape(const TTwistedBandSettings& s) {
    return s.RadiusX >= kShapeMinRadius && s.RadiusY >= kShapeMinRadius &&
           !ShapeOutline(s.ShapeType, 0, 0, 1, 1).empty();
}

// On a closed path the last section has to meet the first, so the total turn is rounded to whole
// turns. Length 100 and a twist of 0.1 give 10 / 6.283 = 1.59, rounded to 2, and the rate becomes
// 12.566 / 100 = 0.1257. A total of less than half a turn becomes no twist. Open paths keep the
// twist as given.
TTwistedBandError BandTwistRate(const TVectorRecord* path, int32_t count, float twist, float& rate,
                                bool& closed) {
    rate = twist;
    // Compares X and Y alone; ends at different heights still count as closed.
    closed = count >= 2 && std::fabs(double(path[0].X) - path[count - 1].X) < kSameXY &&
             std::fabs(double(path[0].Y) - path[count - 1].Y) < kSameXY;
    if (!closed) return TTwistedBandError::None;
    double length = 0;
    for (int32_t i = 1; i < count; ++i) length += SegmentLength(path[i - 1], path[i]);
    if (!(length > 0)) return TTwistedBandError::ZeroLengthClosedPath;
    const double turns = std::nearbyint(length * twist / kFullTurn);
    rate = float(kFullTurn * turns / length);
    return std::isfinite(rate) ? TTwistedBandError::None : TTwistedBandError::ZeroLengthClosedPath;
}

// The points are empty after a failure, and also, without an error, for a path of fewer than two
// records.
TTwistedBandError BandPathPoints(const TVectorRecord* path, int32_t count, float twist,
                                 float resolution, std::vector<TBandPoint>& points) {
    points.clear();
    if (count < 2) return TTwistedBandError::None;
    if (!(resolution > 0) || !std::isfinite(resolution)) return TTwistedBandError::BadResolution;
    float rate = 0;
    bool closed = false;
    if (const TTwistedBandError e = BandTwistRate(path, count, twist, rate, closed);
        e != TTwistedBandError::None)
        return e;
    points.push_back(
        {closed ? kBandClosedStart : kBandOpenStart, path[0].X, path[0].Y, path[0].Z, 0});
    double angle = 0;
    for (int32_t i = 1; i < count; ++i) {
        const TVectorRecord& a = path[i - 1];
        const TVectorRecord& b = path[i];
        const double d = SegmentLength(a, b);
        if (d > resolution) {
            // A segment of 10 at resolution 3 gives trunc(3.33) + 1 = 4 pieces of 2.5, so a piece
            // does not exceed the resolution.
            const double pieces = std::trunc(d / resolution) + 1;
            // Compared as doubles before the cast, since the count may be infinite or too large
            // for int32_t.
            if (!(pieces <= double(kBandPointCap) - double(points.size()))) {
                points.clear();
                return TTwistedBandError::TooManyPoints;
            }
            const int32_t q = int32_t(pieces);
            for (int32_t j = 1; j <= q; ++j) {
                const double f = double(j) / q;
                points.push_back({kBandNextPoint, float(a.X + (double(b.X) - a.X) * f),
                                  float(a.Y + (double(b.Y) - a.Y) * f),
                                  float(a.Z + (double(b.Z) - a.Z) * f),
                                  float(angle + j * (d / q) * rate)});
            }
        } else {
            if (points.size() >= size_t(kBandPointCap)) {
                points.clear();
                return TTwistedBandError::TooManyPoints;
            }
            points.push_back({kBandNextPoint, b.X, b.Y, b.Z, float(angle + d * rate)});
        }
        // The angle is summed in double per segment and the pieces count from the segment's start,
        // so the points' float rounding does not build up along the path.
        angle += d * rate;
    }
    return TTwistedBandError::None;
}

// Where two segments meet, their normals are averaged without scaling the mean back to length 1:
// (0,1) and (-1,0) give (-0.5,0.5), about 0.71 long, and the section is that much narrower across
// the path.
void BandSectionNormal(const std::vector<TBandPoint>& p, size_t i, float& nx, float& ny) {
    const size_t n = p.size();
    // The last point of a closed path repeats its first, so the neighbour before point 0 is n - 2
    // and the one after the last is 1. Both end sections thus get matching normals.
    const bool closed = n >= 2 && p[0].Kind == kBandClosedStart;
    double inX = 0, inY = 0, outX = 0, outY = 0;
    bool in = false, out = false;
    if (i > 0)
        in = LeftNormal(p[i - 1], p[i], inX, inY);
    else if (closed)
        in = LeftNormal(p[n - 2], p[0], inX, inY);
    if (i + 1 < n)
        out = LeftNormal(p[i], p[i + 1], outX, outY);
    else if (closed)
        out = LeftNormal(p[i], p[1], outX, outY);
    if (in && out) {
        nx = float((inX + outX) / 2), ny = float((inY + outY) / 2);
    } else if (in || out) {
        nx = float(in ? inX : outX), ny = float(in ? inY : outY);
    } else {
        // Reached when there is no neighbouring segment longer than 0.001; the fixed direction,
        // about 0.14 long, still gives the section some width.
        nx = -0.1f, ny = 0.1f;
    }
}

TTwistedBandError BuildTwistedBandPatches(const std::vector<TVectorRecord>& records,
                                          const TTwistedBandSettings& s, const TBandPatchSink& sink,
                                          TProgress& progress) {
    if (!BandHasShape(s)) return TTwistedBandError::NoShape;
    std::vector<TVectorRecord> outline = ShapeOutline(s.ShapeType, 0, 0, 1, 1);
    if (outline.size() > size_t(kBandOutlineCap)) return TTwistedBandError::OutlineTooLong;
    for (TVectorRecord& r : outline) r.X *= s.RadiusX, r.Y *= s.RadiusY;
    if (records.size() < 2) return TTwistedBandError::TooFewPoints;

    progress.Begin(int32_t(std::min<size_t>(records.size(), INT32_MAX)));
    std::vector<TVectorRecord> path;
    std::vector<TBandPoint> points;
    std::vector<TVectorRecord> section, previous;
    TBandPatch patch{};
    size_t done = 0;
    const auto pathStep = [&]() -> TTwistedBandError {
        if (path.size() < 2) return TTwistedBandError::None;
        if (const TTwistedBandError e =
                BandPathPoints(path.data(), int32_t(path.size()), s.Twist, s.Resolution, points);
            e != TTwistedBandError::None)
            return e;
        if (points.size() < 2) return TTwistedBandError::TooFewPoints;
        for (size_t i = 0; i < points.size(); ++i) {
            float nx = 0, ny = 0;
            BandSectionNormal(points, i, nx, ny);
            PlaceSection(outline, points[i], nx, ny, section);
            // The first point of a path just leaves its section in previous; from the second on,
            // patches join the two sections.
            if (points[i].Kind == kBandNextPoint) {
                const TBandPoint& p0 = points[i - 1];
                const TBandPoint& p1 = points[i];
                for (size_t j = 0; j + 1 < outline.size(); ++j) {
                    // A move starts another contour of the outline (the ring): no edge leads
                    // to it.
                    if (outline[j + 1].Op == OpMove) continue;
                    const auto at = [](const TBandPoint& p, const TVectorRecord& q) {
                        return TVectorRecord{OpLine3D, p.X + q.X, p.Y + q.Y, q.Z};
                    };
                    // The corners run round the patch: two on the earlier section, two on the
                    // later one, then the first again to close it.
                    patch[0] = at(p0, previous[j]);
                    patch[0].Op = OpMove;
                    patch[1] = at(p0, previous[j + 1]);
                    patch[2] = at(p1, section[j + 1]);
                    patch[3] = at(p1, section[j]);
                    patch[4] = at(p0, previous[j]);
                    if (!sink(patch)) return TTwistedBandError::CannotWrite;
                }
            }
            // Hands this section on as the earlier one for the next point; PlaceSection then
            // overwrites the other buffer.
            std::swap(section, previous);
            // Asked once in 4096 points, first at index 4095, to keep the check cheap on long
            // paths.
            if ((i & 4095) == 4095 && progress.Cancelled()) return TTwistedBandError::Cancelled;
        }
        done += path.size();
        progress.Step(int32_t(std::min<size_t>(done, INT32_MAX)));
        return progress.Cancelled() ? TTwistedBandError::Cancelled : TTwistedBandError::None;
    };
    for (size_t k = 0; k < records.size(); ++k) {
        TVectorRecord r = records[k];
        if (r.Op == OpMove) {
            if (const TTwistedBandError e = pathStep(); e != TTwistedBandError::None) return e;
            path.clear();
        } else if (r.Op != OpLine && r.Op != OpLine3D) {
            // Skipped without ending the path, so the points on either side of such a record are
            // joined.
            continue;
        }
        // A path starts at height 0 whatever its first record says; its later points keep their
        // own Z.
        if (path.empty()) r.Z = 0;
        path.push_back(r);
    }
    // The last path has no move after it that would build it.
    return pathStep();
}

// After an error the patches already cut stay in the grid, and the gap filling, smoothing and
// scaling are left out.
TTwistedBandError RasterizeTwistedBandGrid(const std::vector<TVectorRecord>& records,
                                           const TTwistedBandSettings& s, TGeneratorGrid& grid,
                                           TProgress& progress) {
    TGridRowCursor cursor{&grid};
    const TTwistedBandError e = BuildTwistedBandPatches(
        records, s,
        [&](const TBandPatch& patch) {
            RasterizeFace(cursor, patch.data(), int32_t(patch.size()));
            return true;
        },
        progress);
    if (e != TTwistedBandError::None) return e;
    FillGapsAlongRows(grid, 3);
    FillSinglePointGaps(grid);
    MedianFilterReliefGrid(grid);
    // Comes last because the steps above can still change heights; a target of 0.009 or less
    // leaves the heights as they are.
    if (s.TargetHeight > 0.009f) ScaleGridToHeight(grid, s.TargetHeight);
    return TTwistedBandError::None;
}

} // namespace vumo
