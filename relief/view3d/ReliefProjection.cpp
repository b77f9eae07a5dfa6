/*
 * Lays flat path records onto a relief surface. ProjectPathsOntoRelief walks the source once: a
 * move only marks a start, while lines, points and arcs go through TProjector::Draw, which samples
 * the surface along each segment and lets the run merge decide which samples are written. Other
 * records are passed on through Write, which restarts the merge. The previous point and the depth
 * in force carry over from record to record, so the order of the source counts.
 */
#include "relief/view3d/ReliefProjection.h"

#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vumo {

bool ReliefZCorrection(const TReliefHeader& header, bool invert, float& z) {
    if (!invert) return false;
    const std::string_view d = header.Description.view();
    if (d.size() < 11 || d.substr(0, 10) != "STL #ZKORR") return false;
    // Copied so that strtod finds a terminating zero. "STL #ZKORR 1.5" gives 1.5, while "STL
    // #ZKORR 1.5 mm" is refused below because more than blanks follows the number. On refusal z
    // keeps its value.
    std::string text(d.substr(10, 20));
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return false;
    const char* begin = text.c_str() + from;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return false;
    for (const char* p = end; *p; ++p)
        if (*p != ' ') return false;
    z = static_cast<float>(value);
    return true;
}

namespace {

constexpr int32_t kSourceBlock = 1000;

struct TProjector {
    TReliefDepthSampler& sampler;
    const TSegmentSteps& steps;
    const std::function<void(const TVectorRecord&)>& point;
    TReliefProjection& out;
    float correction = 0;
    bool hasCorrection = false, correctionWritten = false;
    bool havePrevious = false, pathStart = false;
    TVectorRecord p{};
    // A run of points at one height keeps its ends, the one before the segment's end included.
    TEqualRunMerge merge{true};

    void Write(const TVectorRecord& r) {
        out.Records.push_back(r);
        merge.Restart(r.Z);
    }
    void WritePoint(const TVectorRecord& r) {
        // Only points written here count for the highest Z and reach the callback; records passed
        // on through Write do neither.
        out.Records.push_back(r);
        out.HighestZ = std::max(out.HighestZ, static_cast<float>(r.Z));
        if (point) point(r);
    }

    // A draw record q (op 12 or 27; op 10 already turned into op 12 at the depth).
    void Draw(TVectorRecord q, bool wasLine) {
        // Without a move there is no start point, so the record is dropped and p stays unset.
        if (!havePrevious) return;
        // The start is written with the first draw, not with the move, so a move followed directly
        // by another move leaves nothing in the output.
        if (pathStart) {
            if (hasCorrection && !correctionWritten) {
                Write(TVectorRecord{OpCarried158, 0, 0, correction});
                correctionWritten = true;
            }
            Write(TVectorRecord{OpMove, p.X, p.Y, 0});
            float hs = sampler.At(p.X, p.Y);
            // A line runs at one depth from its start, and a draw that stays in place is a plunge,
            // so both take q's depth at once. p.Z must follow, or the segment below would start
            // from the Z of the move.
            if (wasLine || (q.X == p.X && q.Y == p.Y)) {
                hs += q.Z;
                p.Z = q.Z;
            }
            WritePoint(TVectorRecord{q.Op, p.X, p.Y, hs});
            merge.Restart(hs);
            pathStart = false;
        }
        // After a plunge in place p equals q, so the point just written is not sampled a second
        // time.
        if (q.X != p.X || q.Y != p.Y || q.Z != p.Z) {
            SampleSegment(sampler, steps, TSamplePoint{p.X, p.Y, p.Z}, TSamplePoint{q.X, q.Y, q.Z},
                          [&](const TSegmentSample& s) {
                              // The last sample takes q's own coordinates, so rounding along the
                              // segment cannot shift a given point away from where the next
                              // segment starts.
                              const bool end = s.K == s.N;
                              const float z = s.Depth + s.Z;
                              merge.Offer(TVectorRecord{q.Op, end ? q.X : s.X, end ? q.Y : s.Y, z},
                                          z, end, [&](const TVectorRecord& r) { WritePoint(r); });
                          });
        }
        p = q;
    }
};

} // namespace

TReliefProjection ProjectPathsOntoRelief(const TReliefHeader& header, const TReliefRowFetch& fetch,
                                         std::span<const TVectorRecord> source,
                                         const TReliefProjectionSettings& settings,
                                         TProgress& progress,
                                         const std::function<void(const TVectorRecord&)>& point) {
    TReliefProjection out;
    TReliefDepthSampler sampler(header, fetch,
                                settings.Invert ? TDepthReference::ZOffset : TDepthReference::Top);
    TSegmentSteps s{TSegmentCut::PerAxis, settings.StepX, settings.StepY};
    // A step that is no positive length would cut a segment without end.
    if (!(s.StepX > 0)) s.StepX = std::max(static_cast<float>(header.PitchX), 0.001f);
    // Zero, negative and not-a-number steps all fail the test and fall back to the pitch, with
    // 0.001 as the floor for a pitch of 0.
    if (!(s.StepY > 0)) s.StepY = std::max(static_cast<float>(header.PitchY), 0.001f);
    TProjector pr{sampler, s, point, out};
    pr.hasCorrection = ReliefZCorrection(header, settings.Invert, pr.correction);
    float depth = settings.Depth;
    bool afterArc = false;
    std::vector<TVectorRecord> arc;
    progress.Begin(static_cast<int32_t>((source.size() + kSourceBlock - 1) / kSourceBlock));
    for (size_t k = 0; k < source.size(); ++k) {
        TVectorRecord r = source[k];
        // The flag lives for one record: only an OpEmpty directly behind a followed arc is
        // dropped, and others are passed on.
        const bool endOfArc = afterArc && r.Op == OpEmpty;
        afterArc = false;
        switch (r.Op) {
        case OpMove:
            pr.p = r;
            pr.havePrevious = true;
            pr.pathStart = true;
            break;
        case OpLine:
            pr.Draw(TVectorRecord{OpLine3D, r.X, r.Y, depth}, true);
            break;
        case OpLine3D:
        case OpPoint:
            pr.Draw(r, false);
            break;
        case OpArc:
            // An arc of an engraving path is followed on the surface like its chords.
            if (pr.havePrevious) {
                arc.clear();
                // The tolerance is a tenth of the finer step: steps of 0.1 and 0.2 give 0.01. The
                // arc's r.Z is used up by its shape, so the chords take the depth in force as
                // their Z.
                const double sag = std::max(1e-4, 0.1 * std::min(s.StepX, s.StepY));
                ArcToLinesWithin(arc, pr.p.X, pr.p.Y, r.X, r.Y, r.Z, sag);
                for (const TVectorRecord& a : arc)
                    pr.Draw(TVectorRecord{OpLine3D, a.X, a.Y, depth}, true);
                afterArc = true;
            }
            break;
        case OpTool6:
            r.X = 33;
            pr.Write(r);
            break;
        case OpTool7:
            pr.Write(r);
            // Holds for the lines and arcs that follow, until the next such record; 3D lines and
            // points keep their own Z.
            depth = r.Y;
            break;
        default:
            // The end record of an arc that became lines goes with it.
            if (!endOfArc) pr.Write(r);
            break;
        }
        if ((k + 1) % kSourceBlock == 0) {
            progress.Step(static_cast<int32_t>((k + 1) / kSourceBlock));
            if (progress.Cancelled()) {
                // The records made so far stay in the result, so the caller has to look at
                // Cancelled before using them.
                out.Cancelled = true;
                break;
            }
        }
    }
    return out;
}

} // namespace vumo
