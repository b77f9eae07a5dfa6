// Offsetting with retries, whole-file offsets, boundaries and the ring batches of the
// contour-parallel clearing.
#include "kernel/offset/OffsetClearing.h"

#include "kernel/EngineFiles.h"
#include "kernel/offset/OffsetClearing_internal.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace vumo {

namespace clearing {

// Moves each file that exists aside under its name plus "~", so that the engine call made during
// this object's life creates it as a new file. The destructor then settles which of the two stays.
TWrittenAnew::TWrittenAnew(std::initializer_list<std::string_view> files) {
    for (std::string_view file : files) {
        if (file.empty()) continue;
        // The file's name on the disk; moved only when that is the name the step will write
        // (a name whose case differs would come back as a second file).
        std::string real = host::RealPath(file);
        const size_t cut = file.find_last_of("/\\");
        const std::string_view name = cut == std::string_view::npos ? file : file.substr(cut + 1);
        // The end of the real path must match the asked name letter for letter. With "vekar9.tmp"
        // on the disk and "VekAR9.TMP" asked for, the file is not moved and the step writes over
        // it.
        if (real.size() < name.size() ||
            real.compare(real.size() - name.size(), name.size(), name.data(), name.size()) != 0)
            continue;
        std::string aside = real + "~";
        // Renamed on the disk's own names: no name to look up for a file that is not there. A
        // file that is not there stays so and needs nothing back.
        if (std::rename(real.c_str(), aside.c_str()) == 0)
            asides_.push_back({std::move(real), std::move(aside)});
    }
}

// A step that wrote its file makes the old one superfluous; a step that ended before writing gets
// the old file back, so its content is as it was before the call.
TWrittenAnew::~TWrittenAnew() {
    for (const TAside& a : asides_) {
        if (host::FileExists(a.File))
            std::remove(a.Aside.c_str());
        else
            std::rename(a.Aside.c_str(), a.File.c_str());
    }
}

namespace {

// The engine calls, each with the work files it writes made anew.
void ReduceAnew(std::string_view input, std::string_view output, std::string_view scratch,
                int16_t colour, float tolerance, float scaleCode, float scaleMultiplier,
                float mostDeviation) {
    // The output was erased by the caller, which wants it empty when nothing was written.
    const TWrittenAnew anew{scratch};
    ReducePathPoints(input, output, scratch, colour, tolerance, scaleCode, scaleMultiplier,
                     mostDeviation);
}

// The preparation writes three files of the offset store, and a later chain call works from them.
// A new preparation therefore replaces the one before it.
void PrepareAnew(std::string_view file, uint8_t side, float Dw, float roundStep,
                 float cornerLimit) {
    const TOffsetStore store = OffsetWorkStore();
    const TWrittenAnew anew{store.Prepared.view(), store.Boundary.view(), store.Index.view()};
    OffsetContours(file, side, Dw, roundStep, cornerLimit);
}

// The target is replaced, not added to: its old content is out of the way while the engine runs.
// Callers that collect rings chain into a work file and append that to their own target.
void ChainAnew(std::string_view file3D, std::string_view target, uint8_t side, float Dw, float Dt,
               int16_t colour) {
    const Str255 pieces = WorkFile(kVekAR2);
    const TWrittenAnew anew{pieces.view(), target};
    OffsetAndChain(file3D, target, side, Dw, Dt, colour);
}

} // namespace

} // namespace clearing

// Reduction, preparation and chaining are called through this table, so that other functions can
// be put in their place. The reset below must name the same three functions as this initializer.
TClearingCalls ClearingCalls{clearing::ReduceAnew, clearing::PrepareAnew, clearing::ChainAnew};
VUMO_STATE_RESET(ClearingCalls, Program, ResetClearingCalls);

void ResetClearingCalls() {
    ClearingCalls =
        TClearingCalls{clearing::ReduceAnew, clearing::PrepareAnew, clearing::ChainAnew};
}

namespace clearing {

Str255 Work(std::string_view name) {
    return WorkFile(name);
}

// The integer division drops an incomplete record at the end of the file.
int32_t RecordsIn(std::string_view file) {
    return FileSizeBytes(file) / static_cast<int32_t>(sizeof(TVectorRecord));
}

// Only codes above zero count as failures; zero and negative codes let the work go on.
bool Failed() {
    return PendingErrorCode > 0;
}

// Creates the file when it is missing, so the first append needs no preparation by the caller.
// When the file cannot be opened, nothing is written and the caller gets no return value to tell
// it so.
void AppendRecords(std::string_view file, const TVectorRecord* recs, int32_t n) {
    CreateFileIfMissing(file);
    TGuardedFile<TVectorRecord> f;
    if (!f.Append(file)) return;
    f.Write(recs, n);
    f.Close();
}

void AppendFile(std::string_view source, std::string_view target) {
    CreateFileIfMissing(target);
    CopyOrAppendFile(source, target, true);
}

// Keeps the rounding angle, in degrees, between 10 and 30: 45 becomes 30 and 5 becomes 10. It is
// applied once before the batches, whose retries may still lower the angle below 10.
void HoldRoundingAngle(TCorrectionSettings& s) {
    s.A2 = std::clamp(+s.A2, 10.0f, 30.0f);
}

// The number of rings in one batch, rounded to the nearest: width 10 with step 3 gives 3, with
// step 4 (2.5) also 3. A quotient that is negative, below a half or not a number gives 1, and an
// infinite one gives the batch limit.
int32_t RingsOf(float width, float step) {
    const double r = std::round(static_cast<double>(width) / step);
    if (!(r >= 1)) return 1;
    return static_cast<int32_t>(std::min<double>(r, kMaxRingsPerBatch));
}

// The box of the records from OpLine to OpLine3D. When the file cannot be loaded or has no such
// record, the result is false and the box stays inverted, with its minimum at plus infinity, so
// callers must not use it as a real extent.
bool ExtentsOf(std::string_view file, double& xmin, double& ymin, double& xmax, double& ymax) {
    std::vector<TVectorRecord> recs;
    xmin = ymin = std::numeric_limits<double>::infinity();
    xmax = ymax = -xmin;
    if (!LoadWholeFile<CheckedIo>(file, recs)) return false;
    for (const TVectorRecord& r : recs) {
        if (r.Op < OpLine || r.Op > OpLine3D) continue;
        // The running value stands first in each call, so a coordinate that is not a number loses
        // the comparison and leaves the box unchanged.
        xmin = std::min<double>(xmin, r.X), xmax = std::max<double>(xmax, r.X);
        ymin = std::min<double>(ymin, r.Y), ymax = std::max<double>(ymax, r.Y);
    }
    return xmin <= xmax;
}

// A point exactly on the border counts as inside. A file that cannot be loaded gives false, the
// same answer as one that lies wholly within the box.
bool OutsideBox(std::string_view file, double xmin, double ymin, double xmax, double ymax) {
    std::vector<TVectorRecord> recs;
    if (!LoadWholeFile<CheckedIo>(file, recs)) return false;
    for (const TVectorRecord& r : recs)
        if (r.Op >= OpLine && r.Op <= OpLine3D &&
            (r.X < xmin || r.X > xmax || r.Y < ymin || r.Y > ymax))
            return true;
    return false;
}

// The point reduction of a preparation into "VekAR9.TMP"; false (error 100) when fewer than 4
// records are left. The file is emptied first, so that a missing source leaves nothing behind.
bool ReduceForPreparation(std::string_view source, int16_t colour, double tolerance,
                          const TCorrectionSettings& s, float Dw) {
    const Str255 reduced = Work(kVekAR9);
    // Erased rather than emptied (see TWrittenAnew), and made empty when nothing was written.
    std::remove(host::RealPath(reduced.view()).c_str());
    // VekAR2 serves only as scratch here, and the chaining uses the same file for its pieces, so
    // nothing kept in it lasts from one step to the next.
    ClearingCalls.Reduce(source, reduced.view(), Work(kVekAR2).view(), colour,
                         static_cast<float>(tolerance), -static_cast<float>(s.PN), Dw,
                         kMillingReductionBound);
    if (!host::FileExists(reduced.view())) CreateEmptyFile(reduced.view());
    if (Failed()) return false;
    // The smallest closed contour, a triangle, takes a move and three lines, so fewer than 4
    // records cannot enclose an area.
    if (RecordsIn(reduced.view()) < 4) {
        PendingErrorCode = Code(ErrorCode::ChainNoData);
        return false;
    }
    return true;
}

// Doubles small tolerances and raises larger ones by a tenth: 0.001 goes to 0.002 and 0.004. The
// float 0.01 lies slightly under the double 0.01, so it still doubles to about 0.02 and only then
// grows to 0.022.
double CoarserTolerance(double tolerance) {
    return tolerance < 0.01 ? tolerance * 2 : tolerance * 1.1;
}

// ---- Ring batches ------------------------------------------------------------------------------

void RunRingBatch(std::string_view source, std::string_view target, std::string_view workFile,
                  TCorrectionSettings& s, const TBatchRules& rules, int16_t colour, int32_t rings,
                  int32_t start, float step) {
    // Written as a negation so that a step that is not a number is turned away as well as zero and
    // negative ones.
    if (!(step > 0)) return;
    double tolerance = ClearingTolerance(step);
    // One preparation serves the whole batch: it is made for the distance of the last ring, and
    // the rings are then chained out of it one by one. Step 2 with 4 rings gives rings at 2, 4, 6
    // and 8.
    float Dw = OffsetWorkDistanceNoBox(step * static_cast<float>(rings));
    // The counter lives outside the passes, so a retry goes on with the ring that failed. Starting
    // over would append the finished rings to the target a second time.
    int32_t i = std::max<int32_t>(start, 1);
    const Str255 reduced = Work(kVekAR9);
    for (int pass = 0; pass < 3; ++pass) {
        if (!ReduceForPreparation(source, colour, tolerance, s, Dw)) return;
        double xmin, ymin, xmax, ymax;
        ExtentsOf(reduced.view(), xmin, ymin, xmax, ymax);
        // Medial rings and those of mode 'V' may leave the box of the reduced source by 0.01 only;
        // the others get the full Dw, which leaves room for rings that grow outwards.
        const double widen = rules.Medial || rules.Mode == 'V' ? 0.01 : Dw;
        xmin -= widen, ymin -= widen, xmax += widen, ymax += widen;
        ClearingCalls.Prepare(reduced.view(), s.GL, Dw, Radians(s.A2),
                              rules.Medial ? kOffsetSharpCorners36 : kOffsetNoSharpCorners);
        while (!Failed() && i <= rings) {
            // Each distance is measured from the batch's source and not from the ring before, so
            // small errors do not add up within a batch.
            const float Dt = step * static_cast<float>(i);
            OffsetWithRetries(workFile, s.GL, colour, Dt, Dw);
            // A ring that strays out of the box gets the same error as one that could not be
            // chained. It is thus kept out of the target, and the next pass tries it again.
            if (!Failed() && OutsideBox(workFile, xmin, ymin, xmax, ymax))
                PendingErrorCode = Code(ErrorCode::PathImpossible);
            if (rules.Medial) {
                // Only the deep part of the ring; an empty ring still has one where the area is
                // too narrow for it, and ends the batch.
                if (PendingErrorCode == Code(ErrorCode::ChainNoData) || !Failed()) {
                    // The medial step must start without a pending error. The saved result is put
                    // back afterwards unless that step failed itself, so "no data" still ends the
                    // loop once the deep part has been written.
                    const int32_t result = PendingErrorCode;
                    PendingErrorCode = Code(ErrorCode::None);
                    OffsetMedialPart(target, s.GL, colour, Dw, Dt);
                    if (!Failed()) PendingErrorCode = result;
                    if (!Failed()) ++i;
                }
                // Any other chaining error skips the medial step and ends the loop at its
                // condition.
                continue;
            }
            if (Failed()) break;
            if (rules.DrawAppended)
                CopyVectorFileEx(workFile, target, 0, colour);
            else
                AppendFile(workFile, target);
            // The work file is not cleared after the append: when the batch ends it holds the last
            // ring, from which RunClearRings starts the next batch.
            ++i;
        }
        // Success, an empty ring and errors other than PathImpossible all leave here; only
        // PathImpossible is worth another preparation. After the third pass it stays pending for
        // the caller.
        if (PendingErrorCode != Code(ErrorCode::PathImpossible) || pass == 2) return;
        // The next pass prepares again with coarser settings and keeps the rings made.
        PendingErrorCode = Code(ErrorCode::None);
        switch (rules.Retry) {
        case RetryNormal:
        case RetryFirstOffset:
            // The first retry only widens the work distance. The second aims at the failed ring
            // alone and gives up those after it: with step 2 and a failure at ring 3 of 4, it
            // prepares for distance 6 and stops after ring 3.
            if (pass == 1) {
                Dw = OffsetWorkDistanceNoBox(step * static_cast<float>(i));
                rings = i;
            } else {
                Dw *= rules.Retry == RetryNormal ? 1.2f : 1.1f;
            }
            break;
        case RetryMedial:
            // Its batches hold one ring: 1.05 steps lie just beyond it.
            Dw = pass == 1 ? 1.05f * step * static_cast<float>(i) : Dw * 1.1f;
            break;
        }
        // The angle falls faster while it is large: 30 goes to 25 and then to 20. The settings
        // belong to the caller, so within a clearing run the lower angle also holds for the
        // batches that follow.
        if (s.A2 > 45)
            s.A2 = 45;
        else if (rules.Retry == RetryFirstOffset)
            s.A2 -= 1;
        else
            s.A2 -= s.A2 > 30 ? 10 : s.A2 > 20 ? 5 : 2;
        tolerance = CoarserTolerance(tolerance);
    }
}

// A batch's last ring crossing itself for real (not only through stray points): error 2.
void CheckLastRing(std::string_view file, float step) {
    // The point optimiser runs only on a file that was found to cross itself, and the error is set
    // only when it returns true as well. With an error already pending neither check is made, so
    // the first error is kept.
    TScreenProgress progress(VecCheckEscCancel, TProgressBar::Whole);
    if (!Failed() && HasSelfIntersections(file, 0, progress) &&
        OptimizePathPointsTwice(file, step, progress))
        PendingErrorCode = Code(ErrorCode::OffsetTooManyPointsPerPath);
}

// Clears inwards from the contour that the caller has left in VekAR11. Two work files swap roles:
// the last ring of one batch, left in the batch's work file, is the source of the next, until a
// batch finds no data. The contour in VekAR11 is overwritten on the way.
void RunClearRings(std::string_view target, int32_t rings, int16_t colour, TCorrectionSettings& s,
                   float step, bool medial) {
    if (!(step > 0)) return;
    HoldRoundingAngle(s);
    const Str255 a11 = Work(kVekAR11), a8 = Work(kVekAR8);
    // Emptied so that a ring left from an earlier run cannot be taken for one of this run.
    CreateEmptyFile(a8.view());
    // The rings shrink by the step each: a bound on how many there can be keeps a run that does
    // not end finite.
    double xmin, ymin, xmax, ymax;
    // Without any line point the loop below is not entered, and the closing test clears the "no
    // data" error again, so an empty start contour ends quietly.
    if (!ExtentsOf(a11.view(), xmin, ymin, xmax, ymax)) {
        if (!Failed()) PendingErrorCode = Code(ErrorCode::ChainNoData);
    }
    const double span = std::max(xmax - xmin, ymax - ymin);
    // Rings that shrink on both sides use up the span in half as many steps, so this bound leaves
    // ample room. Span 100 with step 5 gives 24; at 4 rings a batch the count goes 8, 16, 24, 32,
    // and the run stops at 32.
    const double most = std::isfinite(span) ? span / step + 4 : 0;
    TBatchRules rules;
    rules.Medial = medial;
    rules.Retry = medial ? RetryMedial : RetryNormal;
    double made = 0;
    while (!Failed()) {
        RunRingBatch(a11.view(), target, a8.view(), s, rules, colour, rings, 1, step);
        CheckLastRing(a8.view(), step);
        if (Failed()) break;
        RunRingBatch(a8.view(), target, a11.view(), s, rules, colour, rings, 1, step);
        CheckLastRing(a11.view(), step);
        made += 2.0 * rings;
        if (made > most) break;
    }
    // Running out of area is the normal end of clearing, so that error alone is dropped; the
    // others stay pending.
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
}

// Chains the first offset from a preparation that the caller must already have made for this Dw
// and side, since none is made here. The rings then start from that offset in VekAR11.
void RunClearByOffsets(std::string_view target, std::string_view boundaryFile, bool noBoundary,
                       int16_t colour, const TExtentsPairH2R& box, TCorrectionSettings& s,
                       int32_t rings, float step, float radius, float Dw, bool medial) {
    if (radius < 0.01f) return;
    AppendDistanceMarker(target, 2 * radius);
    const Str255 a11 = Work(kVekAR11), a12 = Work(kVekAR12);
    OffsetWithRetries(a11.view(), s.GL, colour, radius, Dw);
    if (!noBoundary) {
        // The boundary goes into VekAR11 as well as the target, because the rings are made from
        // VekAR11: they then run from the boundary as well as from the offset contours.
        AppendBoundary(a11.view(), a12.view(), boundaryFile, colour, s.GL, box);
        AppendBoundary(target, a12.view(), boundaryFile, colour, s.GL, box);
    }
    if (!Failed()) RunClearRings(target, rings, colour, s, step, medial);
}

// Unlike RunClearByOffsets this makes its own preparation from the source, and it writes the first
// offset itself to the target before the rings.
void RunOffsetAndClear(std::string_view source, std::string_view target, TCorrectionSettings& s,
                       int16_t colour, float step, float radius, bool medial) {
    if (radius < 0.01f) return;
    // No progress display for the whole run, whatever way it ends.
    struct TProgressOff {
        // The member takes the old value before the constructor's body clears the flag, and the
        // destructor restores it at each return below.
        uint8_t was = ProgressEnabled;
        TProgressOff() { ProgressEnabled = 0; }
        ~TProgressOff() { ProgressEnabled = was; }
    } progressOff;
    const float Dw = OffsetWorkDistanceNoBox(radius);
    AppendDistanceMarker(target, 2 * radius);
    SetDrawModeColour(7, 12);
    ClearingCalls.Prepare(source, s.GL, Dw, Radians(s.A3), kOffsetSharpCorners36);
    if (Failed()) return;
    const Str255 a11 = Work(kVekAR11), a3 = Work(kVekAR3);
    OffsetWithRetries(a11.view(), s.GL, colour, radius, Dw);
    CheckLastRing(a11.view(), step);
    // A first offset that crosses itself is still copied and appended; the pending error then only
    // keeps the clearing from starting.
    if (Failed() && PendingErrorCode != Code(ErrorCode::OffsetTooManyPointsPerPath)) return;
    // RunClearRings writes over VekAR11, so the first offset is kept in VekAR3.
    CopyVectorFileEx(a11.view(), a3.view(), CopyCreate, -1);
    AppendFile(a11.view(), target);
    // Medial clearing goes one ring at a time, the ordinary kind in batches of 4. With a step of
    // 0.01 or less only the offset is made.
    if (step > 0.01f && !Failed()) RunClearRings(target, medial ? 1 : 4, colour, s, step, medial);
}

} // namespace clearing

using namespace clearing;

// ---- Small pieces ------------------------------------------------------------------------------

void AppendDistanceMarker(std::string_view file, float value) {
    // A layer record at 0, 0 that carries the value in its last field; the callers here pass twice
    // the radius.
    const TVectorRecord marker{OpLayer, 0.0f, 0.0f, value};
    AppendRecords(file, &marker, 1);
}

// The limits belong to the finer side: a step of exactly 2 gives 0.008, and one of 0.25 gives
// 0.001.
float ClearingTolerance(float step) {
    if (step > 2) return 0.01f;
    if (step > 1) return 0.008f;
    if (step > 0.75f) return 0.004f;
    if (step > 0.5f) return 0.003f;
    if (step > 0.25f) return 0.002f;
    return 0.001f;
}

// ---- Offsets -----------------------------------------------------------------------------------

void OffsetWithRetries(std::string_view target, uint8_t side, int16_t colour, float Dt, float Dw) {
    if (colour >= 0) SetDrawModeColour(7, colour);
    // Chains at Dt and, when a piece is left over, again at slightly larger distances. With Dt 5
    // and Dw 6 there are at most six tries, at 5, 5.01 and so on up to 5.05.
    double dt = Dt;
    const double dw = Dw;
    // Half the room up to the prepared distance when that is tight: Dt 5 with Dw 5.01 gives steps
    // of 0.005 rather than 0.01.
    const double step = std::min((dw - dt) / 2, 0.01);
    for (int tries = 0;;) {
        ClearingCalls.Chain("", target, side, Dw, static_cast<float>(dt), colour);
        // Success and all other errors go straight back to the caller; only a left-over piece can
        // be cured by moving the distance a little.
        if (PendingErrorCode != Code(ErrorCode::ChainPieceLeftOver)) return;
        dt += step;
        if (dt > 0.999 * dw) {
            // The distance must stay below the prepared one. Once it reaches this limit, raising
            // the count to 4 leaves one last try.
            dt = 0.999 * dw;
            tries = std::max(tries, 4);
        }
        PendingErrorCode = Code(ErrorCode::None);
        if (++tries > 5) {
            // The callers that prepare for themselves answer this code with a new, changed
            // preparation.
            PendingErrorCode = Code(ErrorCode::PathImpossible);
            return;
        }
    }
}

void OffsetContourFile(std::string_view source, std::string_view target, int16_t colour,
                       const TCorrectionSettings& settings, float Dt, float cornerLimit, float Dw) {
    // The passes lower the angle, so they work on a copy and the caller's settings stay unchanged.
    TCorrectionSettings s = settings;
    double tolerance = 0.001;
    // A Dw of zero or less, or one that is not a number, asks for the distance to be derived from
    // Dt.
    if (!(Dw > 0)) Dw = OffsetWorkDistanceNoBox(Dt);
    const Str255 reduced = Work(kVekAR9);
    for (int pass = 0; pass < 3; ++pass) {
        if (!ReduceForPreparation(source, colour, tolerance, s, Dw)) return;
        ClearingCalls.Prepare(reduced.view(), s.GL, Dw, Radians(s.A2), cornerLimit);
        if (Failed()) return;
        OffsetWithRetries(target, s.GL, -1, Dt, Dw);
        if (PendingErrorCode != Code(ErrorCode::PathImpossible) || pass == 2) return;
        PendingErrorCode = Code(ErrorCode::None);
        // The second pass prepares a tenth further out, the third only just beyond the offset: for
        // Dt 5 that is 5.005.
        Dw = pass == 0 ? Dw * 1.1f : 1.001f * Dt;
        s.A2 = s.A2 > 45 ? 45.0f : s.A2 - 1;
        tolerance = CoarserTolerance(tolerance);
    }
}

void AppendBoundary(std::string_view target, std::string_view workFile,
                    std::string_view boundaryFile, int16_t colour, uint8_t direction,
                    const TExtentsPairH2R& box) {
    // A boundary file takes precedence; the box is used only when no file is named.
    if (!boundaryFile.empty()) {
        if (direction == 0) {
            // The reversal is done on a copy in the work file, so the given boundary file keeps
            // its direction.
            CopyVectorFileEx(boundaryFile, workFile, CopyCreate, -1);
            ReversePaths(workFile, colour);
            AppendFile(workFile, target);
        } else {
            AppendFile(boundaryFile, target);
        }
        return;
    }
    const float x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
    TVectorRecord path[5] = {{OpMove, x0, y0, 0},
                             {OpLine, x0, y1, 0},
                             {OpLine, x1, y1, 0},
                             {OpLine, x1, y0, 0},
                             {OpLine, x0, y0, 0}};
    // Exchanging the second and fourth points reverses the rectangle. For a box from 0 to 10 the
    // path 0,0 - 0,10 - 10,10 - 10,0 becomes 0,0 - 10,0 - 10,10 - 0,10, and both end at their
    // start.
    if (direction == 0) std::swap(path[1], path[3]);
    AppendRecords(target, path, 5);
    // A negative colour writes the rectangle without drawing it.
    if (colour < 0) return;
    SetDrawModeColour(13, colour);
    for (const TVectorRecord& r : path) DrawVectorRecord(r);
}

// ---- Clearing ----------------------------------------------------------------------------------

void ClearByOffsets(std::string_view target, std::string_view boundaryFile, bool noBoundary,
                    int16_t colour, const TExtentsPairH2R& box, const TCorrectionSettings& settings,
                    float width, float step, float radius, float Dw) {
    TCorrectionSettings s = settings;
    RunClearByOffsets(target, boundaryFile, noBoundary, colour, box, s, RingsOf(width, step), step,
                      radius, Dw, false);
}

// Each batch holds one ring, and the ring distance is twice the given step: step 3 puts the rings
// 6 apart.
void ClearByOffsetsMedial(std::string_view target, std::string_view boundaryFile, bool noBoundary,
                          int16_t colour, const TExtentsPairH2R& box,
                          const TCorrectionSettings& settings, float step, float radius, float Dw) {
    TCorrectionSettings s = settings;
    RunClearByOffsets(target, boundaryFile, noBoundary, colour, box, s, 1, 2 * step, radius, Dw,
                      true);
}

// The start contour must be in VekAR11 beforehand, and it is overwritten. The ring count is for
// one batch; clearing goes on with further batches until nothing is left.
void ClearRings(std::string_view target, int32_t rings, int16_t colour,
                const TCorrectionSettings& settings, float step) {
    TCorrectionSettings s = settings;
    RunClearRings(target, std::clamp(rings, 1, kMaxRingsPerBatch), colour, s, step, false);
}

void ClearRingsMedial(std::string_view target, int32_t rings, int16_t colour,
                      const TCorrectionSettings& settings, float step) {
    TCorrectionSettings s = settings;
    RunClearRings(target, std::clamp(rings, 1, kMaxRingsPerBatch), colour, s, step, true);
}

// Makes a single batch from VekAR11 and does not go on from its last ring. The rounding angle is
// used as given, without the limits that ClearRings sets.
void ClearRingsOnce(std::string_view target, int32_t rings, int16_t colour,
                    const TCorrectionSettings& settings, float step) {
    OffsetRingBatch(WorkFile(kVekAR11).view(), target, WorkFile(kVekAR8).view(), settings, 'V',
                    colour, rings, 1, step);
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
}

// The start is the number of the first ring, not an extra distance: start 3 of 5 rings with step 2
// gives rings at 6, 8 and 10. Errors, "no data" included, are left for the caller to handle.
void OffsetRingBatch(std::string_view source, std::string_view target, std::string_view workFile,
                     const TCorrectionSettings& settings, char mode, int16_t colour, int32_t rings,
                     int32_t start, float step) {
    TCorrectionSettings s = settings;
    TBatchRules rules;
    rules.Mode = mode;
    RunRingBatch(source, target, workFile, s, rules, colour,
                 std::clamp(rings, 1, kMaxRingsPerBatch), start, step);
}

void OffsetRingBatchMedial(std::string_view source, std::string_view target,
                           std::string_view workFile, const TCorrectionSettings& settings,
                           int16_t colour, int32_t rings, int32_t start, float step) {
    TCorrectionSettings s = settings;
    TBatchRules rules;
    rules.Medial = true;
    rules.Retry = RetryMedial;
    RunRingBatch(source, target, workFile, s, rules, colour,
                 std::clamp(rings, 1, kMaxRingsPerBatch), start, step);
}

// Makes one batch of rings round a contour, with the contour itself first in the ring file.
void ClearContourFile(std::string_view contourFile, std::string_view ringFile,
                      const TCorrectionSettings& settings, int16_t colour, float width,
                      float step) {
    TCorrectionSettings s = settings;
    const int32_t rings = RingsOf(width, step);
    HoldRoundingAngle(s);
    const Str255 a8 = Work(kVekAR8);
    CreateEmptyFile(a8.view());
    // For side 0 the caller's contour file is itself reversed and stays so after the return.
    if (s.GL == 0) ReversePaths(contourFile, -1);
    CopyVectorFileEx(contourFile, ringFile, CopyCreate, -1);
    TBatchRules rules;
    rules.Mode = 'E';
    RunRingBatch(contourFile, ringFile, a8.view(), s, rules, colour, rings, 1, step);
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
    // VekAR8 is left with what the batch put there, normally its last ring, followed by the
    // contour.
    AppendFile(contourFile, a8.view());
}

void ClearRingsFromFirstOffset(std::string_view target, const TCorrectionSettings& settings,
                               char mode, int16_t colour, int32_t rings, float step, float Dt,
                               float Dw) {
    TCorrectionSettings s = settings;
    const Str255 a11 = Work(kVekAR11), a8 = Work(kVekAR8);
    // Chained from the preparation already in the store, so the caller must have prepared for this
    // Dw. If it fails, no ring is made.
    OffsetWithRetries(a11.view(), s.GL, colour, Dt, Dw);
    HoldRoundingAngle(s);
    CreateEmptyFile(a8.view());
    if (!Failed()) {
        TBatchRules rules;
        // Any mode other than 'V' is treated as 'E', which gives the rings the wider box.
        rules.Mode = mode == 'V' ? 'V' : 'E';
        rules.DrawAppended = true;
        rules.Retry = RetryFirstOffset;
        RunRingBatch(a11.view(), target, a8.view(), s, rules, colour,
                     std::clamp(rings, 1, kMaxRingsPerBatch), 1, step);
    }
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
}

void OffsetAndClear(std::string_view source, std::string_view target,
                    const TCorrectionSettings& settings, int16_t colour, float step, float radius) {
    TCorrectionSettings s = settings;
    RunOffsetAndClear(source, target, s, colour, step, radius, false);
}

// The step is used as the ring distance as it stands, whereas ClearByOffsetsMedial doubles the one
// it is given.
void OffsetAndClearMedial(std::string_view source, std::string_view target,
                          const TCorrectionSettings& settings, int16_t colour, float step,
                          float radius) {
    TCorrectionSettings s = settings;
    RunOffsetAndClear(source, target, s, colour, step, radius, true);
}

} // namespace vumo
