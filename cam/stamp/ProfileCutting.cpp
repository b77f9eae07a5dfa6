/*
 * Cuts a stamp profile along contours: they are thinned, oriented, checked for intersections if
 * wanted, and handed to one of four converters, in one go or cell group by cell group. The two
 * converters written out here lay offset rings, pass after pass, and make the last ring the base
 * of the next pass. Steps hand their results on through work files that are reused in other roles,
 * so the order of deletes, renames and calls matters. PendingErrorCode steers the loops: a code
 * above 0 stops them, and ChainNoData is their normal end rather than a failure.
 */
#include "cam/stamp/ProfileCutting.h"

#include "cam/stamp/ProfileCurves.h"
#include "cam/stamp/StampFiles.h"
#include "cam/stamp/StampProfile.h"
#include "cam/stamp/ToolSetStamp.h"
#include "kernel/EngineFiles.h"
#include "kernel/PathOrder.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Passes of one converter at most: the offsets after the profile's end repeat its last step, and
// a contour whose offsets never vanish must not keep them going for ever.
constexpr int32_t kMaxProfilePasses = 2000;

Str255 F(std::string_view name) {
    return StampFile(name);
}

std::vector<TVectorRecord> EngineProfile() {
    std::vector<TVectorRecord> all, points;
    LoadRecordVector(F(kVekAR12).view(), all);
    for (const TVectorRecord& r : all)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) points.push_back(r);
    return points;
}

TExtentsPairH2R WorkAreaBox() {
    const TAreaRect w = View.WorkArea;
    return TExtentsPairH2R{{0, w.lowerLeft.X, w.lowerLeft.Y}, {0, w.upperRight.X, w.upperRight.Y}};
}

TExtentsPairH2R GrownBox(std::string_view file, float by) {
    TExtentsPairH2R b{};
    GetFileExtents2D(file, true, b);
    b.Min.X -= by, b.Min.Y -= by, b.Max.X += by, b.Max.Y += by;
    return b;
}

// One point beyond the box is enough; points on its edge and an empty file count as inside.
// Callers treat a ring that leaves the grown box of its base as a failed offset.
bool OutsideBox(std::string_view file, const TExtentsPairH2R& box) {
    std::vector<TVectorRecord> r;
    LoadRecordVector(file, r);
    for (const TVectorRecord& v : r) {
        if (v.Op != OpMove && v.Op != OpLine && v.Op != OpLine3D) continue;
        if (v.X < box.Min.X || v.X > box.Max.X || v.Y < box.Min.Y || v.Y > box.Max.Y) return true;
    }
    return false;
}

// The last offset of a pass becomes the base of the next one, its travel order optimised; false
// (with 100) when too little is left of it to offset again.
bool NextPassBase(const Str255& ring, const Str255& base, float dx) {
    // The old base goes first to free its name. The rename uses up the ring file, so the next pass
    // writes it afresh.
    DeleteFileIfExists(base.view());
    RenameFileIfExists(ring.view(), base.view());
    if (VectorFileRecordCount(base.view()) < 4) {
        PendingErrorCode = Code(ErrorCode::ChainNoData);
        return false;
    }
    OptimizePathPoints(base.view(), 3, 0, 256, 0.00555625f, 0.05f * std::fabs(dx), 0, 0, 0);
    return true;
}

} // namespace

// Segment k runs from point k-1 to point k; x and y belong to its end. An index past the end
// returns the last segment again. dx is raised to at least 0.0001, the value by which callers
// recognise upright segments: for X values 0, 0.5, 0.5, 1 the index 2 gives dx = 0.0001, and 9 is
// taken as 3 with dx = 0.5. Under 2 points an error is shown and s stays zeroed.
bool ReadProfileSegment(const std::vector<TVectorRecord>& p, int32_t k, TProfileSegment& s) {
    s = TProfileSegment{};
    if (p.size() < 2) {
        ShowErrorByNumber(28);
        return false;
    }
    const int32_t last = static_cast<int32_t>(p.size()) - 1;
    k = std::clamp(k, 1, last);
    s.dx =
        std::max(std::fabs(p[static_cast<size_t>(k)].X - p[static_cast<size_t>(k - 1)].X), 0.0001f);
    s.x = p[static_cast<size_t>(k)].X;
    s.y = p[static_cast<size_t>(k)].Y;
    return true;
}

// Follows a circular arc from 0 at x = 0 to depth at x = 1. With c = 0.6 and depth 5 the divisor
// is 1 - 0.8 = 0.2, so x = 1 gives 5 and x = 0.5 gives 5 * (1 - sqrt(0.91)) / 0.2, about 1.15. The
// limits on both roots keep them real when c or c * x goes past 1.
float FlankPassValue(float x, float c, float depth) {
    const float cx = std::clamp(c * x, -1.0f, 1.0f);
    const float den = 1 - std::sqrt(std::max(0.0f, 1 - c * c));
    // A flank cosine of 0 has no arc: the flank rises straight.
    if (den < 1e-6f) return depth * x;
    return depth * (1 - std::sqrt(1 - cx * cx)) / den;
}

// The Z of the source is ignored. The line from Z 0 to depth is written when the path's first line
// record arrives, so a move without lines stays a bare move. An existing target is extended.
void AppendPathsAtDepth(std::string_view source, std::string_view target, float depth) {
    std::vector<TVectorRecord> in;
    LoadRecordVector(source, in);
    TGuardedFile<TVectorRecord> out(1000);
    if (!(FileExistsWild(target) ? out.Append(target) : out.Create(target))) return;
    bool started = false, have = false;
    TVectorRecord start{}, prev{};
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            out.Put(TVectorRecord{OpMove, r.X, r.Y, 0});
            start = r, started = true, have = false;
            continue;
        }
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        if (started) {
            out.Put(TVectorRecord{OpLine3D, start.X, start.Y, depth});
            prev = TVectorRecord{OpLine3D, start.X, start.Y, depth}, have = true;
            started = false;
        }
        // prev stays the last written point, so tiny steps are dropped until together they exceed
        // 0.001 in X or Y.
        if (have && std::fabs(r.X - prev.X) <= 0.001f && std::fabs(r.Y - prev.Y) <= 0.001f)
            continue;
        prev = TVectorRecord{OpLine3D, r.X, r.Y, depth}, have = true;
        out.Put(prev);
    }
    out.Close();
}

// Reads the Z of the offset records as the position across the flank, turns it into a height with
// FlankPassValue and appends the stretches at or above level to the target. Both callers run
// OffsetContours with the same Dw first. ChainNoData comes back when no line reached the depth,
// though what was written stays in the target; a ring outside the box adds nothing.
void ProfileFlankPass(std::string_view target, uint8_t side, float c, float depth, float level,
                      float step, float Dw, const TExtentsPairH2R& box) {
    if (!(step > 0)) {
        PendingErrorCode = Code(ErrorCode::ChainNoData);
        return;
    }
    step = std::max(step, 0.01f);
    const Str255 raw = F(kVekAR3);
    WriteOffsetPaths(Str255().view(), raw.view(), side, Dw, std::min(step, Dw), 0, 0, 13, 1);
    if (PendingErrorCode > 0) return;
    if (OutsideBox(raw.view(), box)) {
        PendingErrorCode = Code(ErrorCode::StampPathImpossible);
        return;
    }
    std::vector<TVectorRecord> in;
    LoadRecordVector(raw.view(), in);
    TGuardedFile<TVectorRecord> out(500);
    if (!(FileExistsWild(target) ? out.Append(target) : out.Create(target))) return;
    bool reached = false, open = false;
    TVectorRecord prev{};
    float prevValue = 0;
    bool havePrev = false;
    float lastX = 1e30f, lastY = 1e30f, lastZ = 0;
    auto put = [&](uint8_t op, float x, float y, float z) {
        out.Put(TVectorRecord{op, x, y, z});
        lastX = x, lastY = y, lastZ = z;
        if (op == OpLine3D && z >= depth - 0.005f) reached = true;
    };
    for (const TVectorRecord& r : in) {
        if (havePrev && r.Op == prev.Op && std::fabs(r.X - prev.X) <= 0.001f &&
            std::fabs(r.Y - prev.Y) <= 0.001f)
            continue;
        // A move ends the open path and serves as the first point of the next one. After a record
        // of another kind havePrev is false, so the next line just sets the start.
        if (r.Op != OpLine && r.Op != OpLine3D) {
            open = false;
            prev = r, havePrev = r.Op == OpMove;
            prevValue = FlankPassValue(std::max(0.0f, +r.Z), c, depth);
            continue;
        }
        const float x = r.Z;
        const float value = x > 0 ? FlankPassValue(x, c, depth) : 0;
        const bool inside = x > 0 && value >= level;
        if (!havePrev) {
            prev = r, prevValue = value, havePrev = true;
            continue;
        }
        const float px = prev.Z;
        const bool prevInside = px > 0 && prevValue >= level;
        // At a level above 0 the move is left out when the start lies within 0.009 of the last
        // written point, so the path goes on there instead of being split.
        if (prevInside && !open) {
            // The first line of a path: its start as a move and a 3D line.
            if (level <= 0 || std::fabs(prev.X - lastX) > 0.009f ||
                std::fabs(prev.Y - lastY) > 0.009f)
                put(OpMove, prev.X, prev.Y, 0);
            put(OpLine3D, prev.X, prev.Y, prevValue);
            open = true;
        }
        if (prevInside != inside) {
            // The crossing of the level (or of the contour) is interpolated.
            const float a = prevValue - level, b = value - level;
            // For level 1 and heights 0.5 and 2, a = -0.5 and b = 1 give t = 1/3. Nearly equal
            // heights take the midpoint, as the divisor would be close to 0.
            const float t = std::fabs(a - b) > 1e-9f ? std::clamp(a / (a - b), 0.0f, 1.0f) : 0.5f;
            const float cx = prev.X + (r.X - prev.X) * t, cy = prev.Y + (r.Y - prev.Y) * t;
            const float z = std::max(level, 0.0f);
            if (inside) {
                if (std::fabs(cx - lastX) > 0.009f || std::fabs(cy - lastY) > 0.009f)
                    put(OpMove, cx, cy, 0);
                if (std::fabs(z - lastZ) > 0.009f || !open) put(OpLine3D, cx, cy, z);
                open = true;
            } else {
                if (open) put(OpLine3D, cx, cy, z);
                open = false;
            }
        }
        if (inside && open) put(OpLine3D, r.X, r.Y, value);
        prev = r, prevValue = value;
    }
    out.Close();
    if (!reached && PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::ChainNoData);
}

// Lays rings at the heights of the profile points: first those with negative X, on the opposite
// side of the contours, then outwards on the side GL, pass after pass. The rings gather in
// F(kVekAR8) and reach the target through OrderPathsNearest at the end, so a cancel or an
// impossible ring adds nothing to the target.
void ProfileByOffsetSteps(std::string_view contours, std::string_view target, float c) {
    const TCorrectionSettings s = ReadStampSettings();
    const std::vector<TVectorRecord> profile = EngineProfile();
    const Str255 collected = F(kVekAR8), base = F(kVekAR9), ring = F(kVekAR4);
    EmptyFile(collected.view());
    TProfileSegment seg;
    if (!ReadProfileSegment(profile, 1, seg)) {
        PendingErrorCode = Code(ErrorCode::Cancelled); // nothing to follow: no end of its own
        return;
    }
    // d0 serves the whole inner part but is worked out from the first segment's X, so the profile
    // has to start with its leftmost point.
    const float d0 = OffsetWorkDistance(WorkAreaBox(), std::fabs(seg.x));
    ReducePathPoints(contours, base.view(), WorkFile(kVekAR2).view(), CurrentLayerColour(), 0.0001f,
                     -static_cast<float>(s.PN), d0);
    const uint8_t opposite = s.GL ? 0 : 1;
    int32_t k = 1;
    float linkStep = 0;
    bool inner = false;
    // The inner part: profile points left of the contour.
    if (seg.x < -0.0001f && seg.dx > 0.0001f && d0 > 0.01f) {
        inner = true;
        const TExtentsPairH2R box = GrownBox(base.view(), d0 + 0.01f);
        OffsetContours(base.view(), opposite, d0, kPiF, kPiF);
        for (; PendingErrorCode <= 0 && k < kMaxProfilePasses; ++k) {
            ReadProfileSegment(profile, k, seg);
            if (seg.x > 0.0001f) break;
            if (seg.x < -0.0001f && seg.dx > 0.0001f) {
                OffsetWithRetries(ring.view(), opposite, CurrentLayerColour(), std::fabs(seg.x),
                                  d0);
                if (PendingErrorCode > 0) break;
                if (OutsideBox(ring.view(), box)) {
                    PendingErrorCode = Code(ErrorCode::StampPathImpossible);
                    break;
                }
                if (linkStep == 0) linkStep = seg.dx;
                AppendPathsAtDepth(ring.view(), collected.view(), seg.y);
            }
            if (CheckEscCancel()) PendingErrorCode = Code(ErrorCode::Cancelled);
        }
        --k; // the segment that ended the inner part is read again
    }
    // The outer part.
    const float d1 = OffsetWorkDistance(WorkAreaBox(), s.ProfileWidth);
    if (d1 >= 0.01f && PendingErrorCode <= 0) {
        bool firstUsed = true;
        for (int32_t pass = 0; PendingErrorCode <= 0 && pass < kMaxProfilePasses; ++pass) {
            const TExtentsPairH2R box = GrownBox(base.view(), d1 + 0.01f);
            OffsetContours(base.view(), s.GL, d1, RadiansF(s.A3), kPiF);
            if (PendingErrorCode > 0) break;
            // D is measured from the current base and starts again with each pass, while k carries
            // on along the profile.
            float D = 0;
            bool usedAny = false;
            for (; PendingErrorCode <= 0 && k < kMaxProfilePasses * 4; ++k) {
                ReadProfileSegment(profile, k, seg);
                D += seg.dx;
                if (D >= s.ProfileWidth) {
                    ++k;
                    break;
                }
                if (seg.dx <= 0.0001f) continue;
                if (linkStep == 0) linkStep = seg.dx;
                if (inner && firstUsed) D = seg.x;
                // Without an inner part the first ring is a flank pass from level 0, whose height
                // varies up to seg.y; the later rings are flat.
                if (firstUsed && !inner) {
                    ProfileFlankPass(ring.view(), s.GL, c, seg.y, 0, seg.dx, d1, box);
                    if (PendingErrorCode <= 0) AppendRecords(ring.view(), collected.view());
                } else {
                    EmptyFile(ring.view());
                    OffsetWithRetries(ring.view(), s.GL, CurrentLayerColour(), std::min(D, d1), d1);
                    if (PendingErrorCode <= 0 && OutsideBox(ring.view(), box))
                        PendingErrorCode = Code(ErrorCode::StampPathImpossible);
                    if (PendingErrorCode <= 0)
                        AppendPathsAtDepth(ring.view(), collected.view(), seg.y);
                }
                firstUsed = false, usedAny = true;
                if (CheckEscCancel()) PendingErrorCode = Code(ErrorCode::Cancelled);
            }
            // A pass without a ring ends the loop with no error. ChainNoData is then set below, so
            // the rings gathered so far are still ordered.
            if (PendingErrorCode > 0 || !usedAny) break;
            if (!NextPassBase(ring, base, seg.dx)) break;
        }
    }
    if (PendingErrorCode <= 0)
        PendingErrorCode = Code(ErrorCode::ChainNoData); // the passes ran to their limit
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) {
        PendingErrorCode = Code(ErrorCode::None);
        // A first used dx of 0.35 gives a link distance of 0.35 * 1.1 / 0.7 = 0.55. The floor of
        // 0.01 covers a run that used no segment.
        const float link = std::max(linkStep, 0.01f) * 1.1f / 0.7f;
        OrderPathsNearest(collected.view(), target, contours, link, 5, true, true);
        if (ResultCode == 1103) ResultCode = 0;
    } else if (PendingErrorCode == Code(ErrorCode::StampPathImpossible)) {
        // The literal is split after the \x escapes because the letters b, e and f that follow
        // would be read as further hex digits.
        ShowInfo(Str255("Fehler in den Daten.\r\n\xdc"
                        "berpr\xfc"
                        "fen Sie das Ergebnis!"));
    }
}

// Uses the widths of the profile segments, not their heights: a ring is a flank pass with its
// distance D as depth and the distance of the ring before as level, so its Z holds a distance.
// After ordering, ConvertContoursAlongProfile makes the target from the rings and the contours.
void ProfileByFlankRings(std::string_view contours, std::string_view target, float c) {
    const TCorrectionSettings s = ReadStampSettings();
    const std::vector<TVectorRecord> profile = EngineProfile();
    const Str255 rings = F(kVekAR9), base = F(kVekAR2), ring = F(kVekAR4);
    EmptyFile(rings.view());
    const float d1 = OffsetWorkDistance(WorkAreaBox(), s.ProfileWidth);
    if (d1 < 0.01f) return;
    TProfileSegment seg;
    if (!ReadProfileSegment(profile, 1, seg)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    EmptyFile(base.view());
    // A copy, because NextPassBase replaces the base while the contours are still needed for
    // ordering and conversion.
    AppendRecords(contours, base.view());
    int32_t k = 1;
    float largest = 0, previous = 0;
    bool appended = false;
    for (int32_t pass = 0; PendingErrorCode <= 0 && pass < kMaxProfilePasses; ++pass) {
        const TExtentsPairH2R box = GrownBox(base.view(), d1 + 0.01f);
        OffsetContours(base.view(), s.GL, d1, RadiansF(s.A3), kPiF / 5);
        if (PendingErrorCode > 0) break;
        float D = 0;
        bool first = true;
        for (; PendingErrorCode <= 0 && k < kMaxProfilePasses * 4; ++k) {
            ReadProfileSegment(profile, k, seg);
            previous = D;
            D += seg.dx;
            // With segments 0.3 wide and a ProfileWidth of 0.5 the first ring spans 0 to 0.3. The
            // second would reach 0.6, so the pass ends with previous = 0.3 and k unmoved, and the
            // same segment opens the next pass. The test of first lets a segment wider than
            // ProfileWidth through, as k would otherwise never advance past it.
            if (seg.dx <= 0.0001f || (D > s.ProfileWidth && !first)) break;
            largest = std::max(largest, seg.dx);
            EmptyFile(ring.view());
            ProfileFlankPass(ring.view(), s.GL, c, D, previous, D, d1, box);
            // ChainNoData here means that the full depth was not reached. Such a ring is kept
            // while nothing else has been appended, so a contour too small for the full flank
            // still gets what could be written.
            if (PendingErrorCode <= 0 ||
                (PendingErrorCode == Code(ErrorCode::ChainNoData) && !appended)) {
                AppendRecords(ring.view(), rings.view());
                appended = true;
            }
            first = false;
            if (CheckEscCancel()) PendingErrorCode = Code(ErrorCode::Cancelled);
        }
        if (PendingErrorCode > 0) break;
        EmptyFile(ring.view());
        // The base moves out by previous, the distance of the last ring laid, and not by D, which
        // already includes the segment put off to the next pass.
        OffsetWithRetries(ring.view(), s.GL, 13, std::max(previous, 0.01f), d1);
        if (PendingErrorCode <= 0 && OutsideBox(ring.view(), box))
            PendingErrorCode = Code(ErrorCode::StampPathImpossible);
        if (PendingErrorCode > 0) break;
        if (!NextPassBase(ring, base, seg.dx)) break;
    }
    if (PendingErrorCode <= 0)
        PendingErrorCode = Code(ErrorCode::ChainNoData); // the passes ran to their limit
    if (PendingErrorCode == Code(ErrorCode::StampPathImpossible)) {
        ShowInfo(GetText(3240, -40) + "\r\n" + GetText(3241, -40));
        // Recast as the normal end, so the rings gathered before the failure are still ordered and
        // converted.
        PendingErrorCode = Code(ErrorCode::ChainNoData);
    }
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) {
        PendingErrorCode = Code(ErrorCode::None);
        const Str255 ordered = F(kVekAR8);
        EmptyFile(ordered.view());
        OrderPathsNearest(rings.view(), ordered.view(), contours, std::max(largest, 0.01f), 5, true,
                          s.AV != 0);
        if (ResultCode == 1103) ResultCode = 0;
        ConvertContoursAlongProfile(contours, ordered.view(), target, s.ProfileStep / 4);
    }
}

void RunProfileKind(std::string_view contours, int32_t kind, float flankCosine) {
    PendingErrorCode = Code(ErrorCode::None);
    const TCorrectionSettings s = ReadStampSettings();
    const Str255 target = NewProfilePathsFile();
    const float c = flankCosine;
    switch (ProfileConverter(kind)) {
    case 0:
        MakeStampProfilePaths(contours, Str255().view(), target.view(), s.ProfileStep, 1.0f);
        break;
    case 1:
        ConvertContoursAlongProfile(contours, Str255().view(), target.view(), s.ProfileStep);
        break;
    case 2:
        ProfileByOffsetSteps(contours, target.view(), c);
        break;
    default:
        ProfileByFlankRings(contours, target.view(), c);
        break;
    }
    if (PendingErrorCode > 0 && PendingErrorCode != Code(ErrorCode::ChainNoData))
        ShowPendingError();
    // Cancelled, code 1, is left standing so that the loop in ProfileByCells stops; a failure in
    // one group is cleared and the next group still runs.
    if (PendingErrorCode > 1) PendingErrorCode = Code(ErrorCode::None);
}

// Each group is converted alone, so its offsets and distances take no account of the contours in
// other groups. position and atMarker carry the place in the grouped file from one call to the
// next.
void ProfileByCells(std::string_view contours, int32_t kind, float flankCosine) {
    if (VectorFileRecordCount(contours) < 4) {
        PendingErrorCode = Code(ErrorCode::ChainNoData);
        return;
    }
    const Str255 grouped = F(kVekARH01), group = F(kVekAR11);
    if (!GroupPathsByCells(contours, grouped.view(), 0, 1.0f)) return;
    int32_t position = 0;
    bool atMarker = true;
    while (PendingErrorCode <= 0 && NextPathGroup(grouped.view(), position, group.view(), atMarker))
        RunProfileKind(group.view(), kind, flankCosine);
    DeleteFileIfExists(group.view());
    DeleteFileIfExists(grouped.view());
}

namespace {
void CutProfileAlongContours(float flankCosine);
}

// Declining the question ends the command before any contour is touched. Once cutting has begun,
// CommitProfilePaths runs however it ended.
void RunProfileCutting() {
    float flankCosine = 1;
    if (!AskStampProfile(flankCosine, 0)) return;
    CutProfileAlongContours(flankCosine);
    CommitProfilePaths();
}

namespace {

void CutProfileAlongContours(float flankCosine) {
    StartWorkTimer();
    const TCorrectionSettings s = ReadStampSettings();
    DrawViewBackground();
    const Str255 prepared = F(kVekAR1), oriented = F(kVekAR2);
    ReducePathPoints(F(kStampContours).view(), prepared.view(), WorkFile(kVekAR2).view(), 8,
                     0.0001f, -static_cast<float>(s.PN), 0.001f);
    EmptyFile(oriented.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(prepared.view(), oriented.view(), 0, false, true, orientProgress);
    TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
    // Checked only with DC set. A true result ends the work as a cancel, before a converter has
    // run.
    if (s.DC && MarkIntersections(oriented.view(), false, true, false, searchProgress,
                                  ShowIntersectionCounts)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    // Puts the oriented paths under the name used from here on and frees F(kVekAR2), which
    // ProfileByFlankRings takes for its base.
    DeleteFileIfExists(prepared.view());
    RenameFileIfExists(oriented.view(), prepared.view());
    DrawCommandBar();
    // Reversing needs the common orientation made above. GL also picks the offset side in the
    // converters, so side and direction change together.
    if (s.GL) ReversePaths(prepared.view(), -1);
    if (PendingErrorCode <= 0) {
        if (ProfileOnAllContours(s.ProfileKind))
            RunProfileKind(prepared.view(), s.ProfileKind, flankCosine);
        else
            ProfileByCells(prepared.view(), s.ProfileKind, flankCosine);
    }
    ClearProgressBar();
    RedrawFile(F(kStampContours), 3);
}

} // namespace

} // namespace vumo
