/*
 * Turns hatch lines into 3D paths whose height at a point comes from its distance to the nearest
 * contour line, looked up in a table of samples. The hatch lines are read from a given file or
 * first made from the contours, which are then read again as plain segments for the distances. The
 * writer at the end knows nothing of profiles: it cuts lines into steps, asks a height function at
 * the step points and appends to the output. Failures travel through PendingErrorCode, but too few
 * contour records end the work without one.
 */
#include "cam/stamp/ProfileCurves.h"

#include "kernel/EngineFiles.h"
#include "kernel/hatch/HatchEngine.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int32_t kMaxSampledRecords = 200000;

// Projects the point on the line and clamps the position to 0..1, so beyond an end the distance is
// to that end point: for (0, 0)-(10, 0) the point (12, 0) gives t = 1.2, clamped to 1, and a
// distance of 2. A segment of no length counts as its start point.
float DistanceToSegment(float px, float py, const TSampledPoint& a, const TSampledPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = a.X + t * dx - px, qy = a.Y + t * dy - py;
    return static_cast<float>(std::sqrt(qx * qx + qy * qy));
}

} // namespace

bool HatchProfileContours(std::string_view contours, float step, float clearance) {
    if (VectorFileRecordCount(contours) < 4) return false;
    const Str255 h2r0 = WorkFile(kVekH2R0), h2r1 = WorkFile(kVekH2R1);
    VectorFileToH2RFile(contours, h2r0.view(), false);
    THatchParams params{};
    params.Spacing = step;
    params.Clearance = clearance;
    params.OwnExtents = 1;
    params.Connect = 1;
    uint8_t err = 0;
    const Str255 band = WorkFile(kHatchBandLinesFile);
    TScreenProgress progress(VecCheckEscCancel);
    HatchFill(h2r0.view(), h2r1.view(), -1, params, err, {.BandLines = band.view()}, progress);
    if (err) {
        PutPendingError(HatchResultCode(err));
        return false;
    }
    return true;
}

void SampleContourPoints(std::string_view file, TSampledPoints& points, float weight, float step) {
    if (!FileExistsWild(file)) {
        PendingErrorCode = Code(ErrorCode::ChainNoData);
        return;
    }
    const std::vector<TVectorRecord> records = ReadAnyRecords(file, kMaxSampledRecords);
    // The last two arguments change places here: SamplePathPoints takes the step before the
    // weight, and as both are floats a mix-up would still compile.
    SamplePathPoints(records, points, step, weight);
    if (ResultCode == 4) PendingErrorCode = Code(ErrorCode::ChainTooManyPieces);
}

void ProfilePathsByDistance(std::string_view contourFile, std::string_view pathFile,
                            std::string_view outputFile, float scale, float step) {
    MakeStampProfilePaths(contourFile, pathFile, outputFile, step, scale);
}

void MakeStampProfilePaths(std::string_view contourFile, std::string_view pathFile,
                           std::string_view outputFile, float step, float scale) {
    PendingErrorCode = Code(ErrorCode::None);
    if (!(step > 0.001f)) step = 0.001f; // the cut into parts divides by it
    if (!(scale > 0)) scale = 1;
    Str255 paths(pathFile);
    if (paths.Length() == 0) {
        if (!HatchProfileContours(contourFile, step, step * 0.1f)) return;
        paths = WorkFile(kVekH2R1);
    }
    // The contour as segments.
    std::vector<std::pair<TSampledPoint, TSampledPoint>> segments;
    // A move with no line after it gives no segment; kept as a corner, it still counts for the
    // distance.
    std::vector<TSampledPoint> corners;
    {
        const std::vector<TVectorRecord> contour = ReadAnyRecords(contourFile, kMaxSampledRecords);
        bool have = false;
        TSampledPoint prev{0, 0, 1};
        for (const TVectorRecord& r : contour) {
            if (r.Op == OpMove) {
                prev = TSampledPoint{r.X, r.Y, 1}, have = true;
                corners.push_back(prev);
            } else if ((r.Op == OpLine || r.Op == OpLine3D) && have) {
                const TSampledPoint p{r.X, r.Y, 1};
                if (p.X != prev.X || p.Y != prev.Y) {
                    segments.push_back({prev, p});
                    corners.push_back(p);
                }
                prev = p;
            }
        }
    }
    TProfileCurve curve;
    LoadProfileCurve(WorkFile(kVekAR12).view(), curve);
    // The sample is picked by truncation, without interpolation: at a Step of 0.1 a distance of
    // 0.37 gives k = 3. Beyond the curve's Length, and for an empty contour, where d stays 1e30,
    // the result is EndHeight. The test of Step has to come before the division by it.
    auto height = [&](float x, float y) {
        float d = 1e30f;
        for (const auto& s : segments) d = std::min(d, DistanceToSegment(x, y, s.first, s.second));
        for (const TSampledPoint& c : corners) d = std::min(d, std::hypot(x - c.X, y - c.Y));
        if (d >= curve.Length || curve.Step <= 0) return curve.EndHeight;
        const long k = static_cast<long>(d / curve.Step);
        return curve.Samples[static_cast<size_t>(std::clamp(k, 0L, long{kProfileSamples - 1}))];
    };

    THatchHeightRule rule;
    rule.rounded = false;
    rule.escEvery = 64;
    // A segment that changes its Z is cut twice as finely.
    WriteHatchHeights(ReadAnyRecords(paths.view(), INT32_MAX), outputFile, 500, rule, height,
                      [&](const TVectorRecord& from, const TVectorRecord& to) {
                          // The 1.01 keeps whole multiples from getting one step too many: at step
                          // 1 and scale 1 a flat line of 10 gives 10 / 1.01 = 9.9, cut to n = 9
                          // and so 10 steps of 1, where 10 / 1 would give 11. The scale has no
                          // effect on a segment that changes its Z.
                          return to.Z == from.Z ? 1.01f * step * scale : 1.01f * step / 2;
                      });
}

// Points at the last written height are held back until the height changes or the segment ends.
// With step heights 2, 2, 2, 5 the first, third and fourth points are written. The records have to
// begin with a move, since prev is 0, 0 until one is read.
void WriteHatchHeights(
    const std::vector<TVectorRecord>& hatch, std::string_view output, int32_t bufferRecords,
    const THatchHeightRule& rule, const std::function<float(float, float)>& height,
    const std::function<float(const TVectorRecord&, const TVectorRecord&)>& part) {
    TGuardedFile<TVectorRecord> out(bufferRecords);
    if (!(FileExistsWild(output) ? out.Append(output) : out.Create(output))) return;
    TVectorRecord prev{};
    float last = 0;
    bool haveLast = false;
    int32_t count = 0;
    for (const TVectorRecord& r : hatch) {
        if (r.Op == OpMove) {
            const float h = height(r.X, r.Y);
            out.Put(TVectorRecord{OpMove, r.X, r.Y, 0});
            out.Put(TVectorRecord{OpLine3D, r.X, r.Y, h});
            if (rule.draw) MoveToWorld(r.X, r.Y);
            prev = r, last = h, haveLast = true;
        } else if (r.Op == OpLine || (rule.lines3D && r.Op == OpLine3D)) {
            const float dx = r.X - prev.X, dy = r.Y - prev.Y;
            const float cuts = std::max(std::fabs(dx), std::fabs(dy)) / part(prev, r);
            // A part of 0 (or a damaged value) leaves the segment uncut.
            const int64_t n = !std::isfinite(cuts) || cuts < 0 ? 0
                              : rule.rounded                   ? std::llround(std::min(cuts, 1e9f))
                                             : static_cast<int64_t>(std::min(cuts, 1e9f));
            if (!rule.runsAcrossSegments) haveLast = false;
            bool pending = false;
            float qx = 0, qy = 0;
            for (int64_t j = 1; j <= n + 1; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(n + 1);
                const float x = prev.X + dx * t, y = prev.Y + dy * t, h = height(x, y);
                // Compared with the last written height, not with the previous step's, so a slow
                // drift cannot add up past the tolerance.
                if (haveLast && std::fabs(h - last) <= rule.tolerance) {
                    pending = true, qx = x, qy = y;
                    continue;
                }
                if (pending) out.Put(TVectorRecord{OpLine3D, qx, qy, last});
                pending = false;
                out.Put(TVectorRecord{OpLine3D, x, y, h});
                if (rule.draw) LineToWorld(x, y);
                last = h, haveLast = true;
            }
            // Without this the path would stop short of the segment's end when a run is still open
            // there.
            if (pending) out.Put(TVectorRecord{OpLine3D, qx, qy, last});
            prev = r;
        } else {
            continue;
        }
        // Esc keeps what was written so far: the loop ends and the file is closed as usual.
        if ((++count % std::max(rule.escEvery, 1)) == 0 && CheckEscCancel()) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            break;
        }
    }
    out.Close();
}

} // namespace vumo
