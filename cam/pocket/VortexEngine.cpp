/*
 * Turns selected contours into trochoidal tool paths, either as loops along an offset guide path
 * with optional clearing and finishing, or as a spiral pocket. Both ways first orient the
 * selection into a parking file, whose record count fixes the array capacity, then derive the
 * distances from tool and settings and offset the reduced contours into up to three arrays. The
 * steps hand their data on through fixed work files, so their order matters and a file must be
 * loaded before it is reused. Failure travels in the global PendingErrorCode, which is cleared at
 * the start and tested between stages.
 */
#include "cam/pocket/VortexEngine.h"

#include "cam/HatchWorkRun.h"
#include "cam/pocket/ContourSpiral.h"
#include "kernel/PathOrder.h"
#include "kernel/features/FeaturePaths.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/Trochoids.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

Str255 Work(std::string_view name) {
    return WorkFile(name);
}

// The whole file into the array; error 123 (nothing read) when it holds more than the capacity.
void LoadFileIntoArray(std::string_view file, std::vector<TVectorRecord>& array, int32_t capacity) {
    // Cleared first, so a refused file leaves an empty array and not the records of an earlier
    // load. A file of exactly the capacity is still accepted.
    array.clear();
    if (VectorFileRecordCount(file) > capacity) {
        PendingErrorCode = VortexErrorArrayFull;
        return;
    }
    LoadRecordVector(file, array);
}

void SaveVector(std::string_view file, std::vector<TVectorRecord>& v) {
    // The array header points straight at the vector's memory, so the vector must not grow or go
    // away while it is in use. The number of records written is not passed on.
    TRecordArray a{v.data(), static_cast<int32_t>(v.size()), static_cast<int32_t>(v.size())};
    int32_t written = 0;
    SaveRecordArray(file, a, written);
}

bool NoError() {
    // Only codes above 0 count as errors; 0 and negative values let the work go on.
    return PendingErrorCode <= 0;
}

} // namespace

void GrowBounds(TExtentsPairH2R& b, const TVectorRecord* records, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const TVectorRecord& r = records[i];
        // Other ops, such as feed or tool records, are passed over so that their fields do not
        // widen the box as if they were coordinates.
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        // The unary plus gives std::min the field's value as a temporary, so no reference to the
        // record's field is taken.
        b.Min.X = std::min(+b.Min.X, +r.X);
        b.Min.Y = std::min(+b.Min.Y, +r.Y);
        b.Max.X = std::max(+b.Max.X, +r.X);
        b.Max.Y = std::max(+b.Max.Y, +r.Y);
    }
}

// With r = 3, radius factor 1.5, allowance 10 % and overlap 20 %, the loop radius is 4.5 and the
// guide distance 3 + 4.5 + 0.3 = 7.8. A tool circling at 4.5 around the guide thus keeps its edge
// 0.3 off the contour. The step-over is 0.8 * 3 = 2.4 and the line spacing 1.6 * 3 = 4.8, twice
// the step-over at any overlap.
TVortexValues VortexValues(const TMillFeatureSettings& f, const TCamOpSettings& s,
                           const TToolRecord& tool) {
    TVortexValues v{};
    const float r = tool.FrS;
    v.TipRadius = r;
    v.LoopRadius = f.LoopRadiusFactor * r;
    v.LoopPitch = f.LoopPitchPct * r / 100;
    v.HelixPitch = f.HelixPitchPct * r / 100;
    v.GuideDistance = r + f.LoopRadiusFactor * r + f.FinishAllowancePct * r / 100;
    v.StepOver = (1 - s.OverlapPercent / 100) * r;
    v.LineSpacing = (2 - s.OverlapPercent / 50) * r;
    v.Depth = tool.FEt;
    return v;
}

bool AppendEntryHelix(std::vector<TVectorRecord>& out, float cx, float cy, float R, float h,
                      float D) {
    if (!AppendTrochoidHelix(out, cx, cy, R, h, D)) {
        PendingErrorCode = VortexErrorNoHelix;
        return false;
    }
    return true;
}

void AppendTrochoids(const TVectorRecord* records, int32_t count, int32_t loopPoints, float R,
                     float p, bool counterClockwise, float h, float D, char startHelix,
                     std::vector<TVectorRecord>& out, TExtentsPairH2R& bounds, int16_t colour) {
    // The output may already hold earlier paths; this index marks where the new records begin, for
    // the bounds and the drawing below.
    const size_t at = out.size();
    const bool loops = R > 0 && p > 0 && loopPoints >= 1;
    if (loops && colour >= 0) SetDrawModeColour(13, colour);
    // Calls the kernel's function of the same name; its shorter parameter list, without bounds and
    // colour, picks that overload and not this one.
    switch (vumo::AppendTrochoids(records, count, loopPoints, R, p, counterClockwise, h, D,
                                  startHelix, out)) {
    case TTrochoidError::None:
    // Input without a contour is no error here: nothing is added and the pending error stays as it
    // was.
    case TTrochoidError::NoContour:
        break;
    case TTrochoidError::NoHelix:
        PendingErrorCode = VortexErrorNoHelix;
        break;
    case TTrochoidError::ZeroLength:
        PendingErrorCode = VortexErrorZeroLength;
        break;
    case TTrochoidError::TooManyLoops:
        PendingErrorCode = VortexErrorTooManyLoops;
        break;
    case TTrochoidError::NoLoops:
        PendingErrorCode = VortexErrorNoLoops;
        break;
    }
    // Runs after an error too, so records written before the failure still count in the bounds and
    // get drawn. The address is taken only now because appending may have moved the vector's
    // memory.
    GrowBounds(bounds, out.data() + at, out.size() - at);
    if (colour >= 0)
        for (size_t i = at; i < out.size(); ++i) DrawVectorRecord(out[i]);
}

namespace {

// Where the interior's clearing begins, measured from the contour.
float ClearingBoundaryDistance(const TCamOpSettings& s, const TVortexValues& v, bool guide) {
    // With a guide path the boundary lies one line spacing or step-over beyond it: guide distance
    // 7.8 and spacing 4.8 give 12.6 for methods 1 and 2. Without a guide, and with no clearing
    // method, the tool radius remains, which is the distance of the finishing contour.
    const float base = guide ? v.GuideDistance : 0.0f;
    switch (s.ClearingMethod) {
    case 1:
    case 2:
        return base + v.LineSpacing;
    case 3:
        return base + v.StepOver;
    default:
        return guide ? base : v.TipRadius;
    }
}

// Runs the offset of "VekAR1.TMP" at the distance into "VekAR8.TMP" and loads it.
void OffsetIntoArray(uint8_t side, float distance, float W, std::vector<TVectorRecord>& array,
                     int32_t capacity) {
    // The same file is emptied and refilled for every distance, so each result has to be in its
    // array before the next offset starts.
    const Str255 offset = Work(kVekAR8);
    CreateEmptyFile(offset.view());
    OffsetWithRetries(offset.view(), side, 12, distance, W);
    if (NoError()) LoadFileIntoArray(offset.view(), array, capacity);
}

// Lines (method 1 connected and ordered, 2 one way) inside the clearing boundary in C; C comes
// back with the clearing paths.
void ClearByLines(const TCamOpSettings& s, const TCorrectionSettings& g7, const TVortexValues& v,
                  std::vector<TVectorRecord>& C, int32_t capacity) {
    const Str255 hatch = Work(kVekAR9), ordered = Work(kVekAR3);
    SaveVector(hatch.view(), C);
    CreateEmptyFile(ordered.view());
    Str255 frame;
    GetFrameFileName(frame);
    TExtentsPairH2R box{};
    box.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    box.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    const float angle = static_cast<float>(s.HatchAngle * kDegree);
    const int16_t colour = s.ClearingMethod;
    THatchWorkRun run;
    if (s.ClearingMethod == 1) {
        // Method 1 hatches the boundary file in place and then orders the lines into a second
        // file; method 2 appends its lines to that second file directly. Either way the result is
        // read from the same place at the end.
        PutPendingError(HatchVectorFile(hatch.view(), frame.view(), true, v.LineSpacing, angle, box,
                                        colour, run.Scratch, run.Progress));
        if (!NoError()) return;
        // The ordering gets the boundary straight from C's memory, so C must stay untouched until
        // the final load replaces it with the clearing paths.
        TRecordArray boundary{C.data(), static_cast<int32_t>(C.size()),
                              static_cast<int32_t>(C.size())};
        OrderPathsNearestWithArray(hatch.view(), ordered.view(), boundary, v.LineSpacing, colour,
                                   g7.AV != 0, true);
    } else {
        PutPendingError(HatchVectorFileAppend(hatch.view(), ordered.view(), frame.view(), colour,
                                              box, angle, v.LineSpacing, true, run.Scratch,
                                              run.Progress));
    }
    if (NoError()) LoadFileIntoArray(ordered.view(), C, capacity);
}

// Rings at the step-over inside the clearing boundary in C (method 3).
void ClearByContourOffsets(const TCamOpSettings& s, TCorrectionSettings g7, const TVortexValues& v,
                           float x, float W, const TExtentsPairH2R& contours,
                           std::vector<TVectorRecord>& C, int32_t capacity) {
    // The settings are a copy, so setting the side here does not reach the caller's correction
    // values.
    g7.GL = s.MillingDirection == 2 ? 1 : 0;
    // The box holds the contours widened by the work distance on every side and is never smaller
    // than the visible work area.
    TExtentsPairH2R box = contours;
    box.Min.X = std::min(+contours.Min.X - W, +View.WorkArea.lowerLeft.X);
    box.Min.Y = std::min(+contours.Min.Y - W, +View.WorkArea.lowerLeft.Y);
    box.Max.X = std::max(+contours.Max.X + W, +View.WorkArea.upperRight.X);
    box.Max.Y = std::max(+contours.Max.Y + W, +View.WorkArea.upperRight.Y);
    const Str255 rings = Work(kVekAR10), ordered = Work(kVekAR3);
    Str255 frame;
    GetFrameFileName(frame);
    CreateEmptyFile(rings.view());
    ClearByOffsets(rings.view(), frame.view(), s.RaisedSunk == 2, s.ClearingMethod, box, g7, W,
                   v.StepOver, x, W);
    // On an error C still holds the boundary and not clearing paths; the caller keeps it out of
    // the result by testing the pending error before it appends C.
    if (!NoError()) return;
    CreateEmptyFile(ordered.view());
    TRecordArray boundary{C.data(), static_cast<int32_t>(C.size()), static_cast<int32_t>(C.size())};
    OrderPathsNearestWithArray(rings.view(), ordered.view(), boundary, 2 * x, s.ClearingMethod,
                               g7.AV != 0, false);
    if (NoError()) LoadFileIntoArray(ordered.view(), C, capacity);
}

// The contours of "VekArZw.TMP" reduced into "VekAR1.TMP" and offset: A the finishing contour,
// B the guide path, C the clearing boundary and then the clearing paths.
void PrepareVortexOffsets(std::vector<TVectorRecord>& A, std::vector<TVectorRecord>& B,
                          std::vector<TVectorRecord>& C, int32_t capacity, TExtentsPairH2R& bounds,
                          bool guide, bool finish, const TVortexValues& v,
                          const TCamOpSettings& s) {
    TCorrectionSettings g7{};
    ReadParamGroup(kCorrectionGroup, &g7, sizeof g7);
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 oriented = ParkingFileName(), reduced = Work(kVekAR1);
    // The bounds start from the extents of the oriented contours; the caller's loops or spirals
    // only widen them from there.
    InitExtentsPairH2R(bounds);
    GetFileExtents2D(oriented.view(), true, bounds);
    const float x = ClearingBoundaryDistance(s, v, guide);
    // The work distance is derived from both the extents and the clearing distance, and every
    // later offset of this run shares it.
    const float W = OffsetWorkDistance(bounds, x);
    ReducePathPoints(oriented.view(), reduced.view(), WorkFile(kVekAR2).view(), 12, 0.0001f,
                     -static_cast<float>(std::clamp<int>(g7.PN, 1, 6)), W, kMillingReductionBound);
    // The side follows the milling direction alone, so the difference between inside and outside
    // work is made by turning the paths. Direction 2 with inside work (RaisedSunk 2) reverses
    // them, direction 2 with outside work (1) leaves them as they are.
    if (s.MillingDirection == s.RaisedSunk) ReversePaths(reduced.view(), 12);
    const uint8_t side = s.MillingDirection == 2 ? 1 : 0;
    if (NoError())
        OffsetContours(reduced.view(), side, W, static_cast<float>(s.RoundingAngle * kDegree),
                       kOffsetSharpCorners36);
    // The offsets below build on the contours prepared just above, so OffsetContours has to run
    // first.
    if (NoError() && finish) OffsetIntoArray(side, v.TipRadius, W, A, capacity);
    if (NoError() && guide) OffsetIntoArray(side, v.GuideDistance, W, B, capacity);
    const bool clears = s.ClearingMethod >= 1 && s.ClearingMethod <= 3;
    // Clearing paths get 20000 records more than the other arrays, since hatch lines or rings can
    // need far more records than a single offset.
    if (NoError() && clears) OffsetIntoArray(side, x, W, C, capacity + 20000);
    if (!NoError() || !clears) return;
    if (C.empty()) return; // nothing is left inside the guide path to clear
    if (s.ClearingMethod == 3)
        ClearByContourOffsets(s, g7, v, x, W, bounds, C, capacity + 20000);
    else
        ClearByLines(s, g7, v, C, capacity + 20000);
}

// Orients the selection into "VekArZw.TMP" and sizes the arrays; false (error 124) when the
// contours are too large.
bool OrientSelection(int32_t& capacity) {
    const Str255 oriented = ParkingFileName();
    CreateEmptyFile(oriented.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(SelectionFileName().view(), oriented.view(), 0, false, true, orientProgress);
    // Four times the record count plus 10000, worked out in 64 bits so that it cannot overflow.
    // 500 records give room for 12000; 47500 records reach exactly 200000 and still pass, while
    // 47501 give 200004 and are refused.
    const int64_t c = 4 * static_cast<int64_t>(VectorFileRecordCount(oriented.view())) + 10000;
    capacity = static_cast<int32_t>(std::min<int64_t>(c, kLongestVortexPath));
    if (c > kLongestVortexPath) {
        PendingErrorCode = VortexErrorTooManyRecords;
        return false;
    }
    return true;
}

} // namespace

void VortexRingAndClearing(TCamOpSettings s, const TMillFeatureSettings& f, const TToolRecord& tool,
                           std::vector<TVectorRecord>& out, TExtentsPairH2R& bounds,
                           int16_t colour) {
    PendingErrorCode = Code(ErrorCode::None);
    s.RoundingAngle = std::clamp(+s.RoundingAngle, 5.0f, 180.0f);
    // A NaN passes through std::clamp unchanged because each comparison with it is false. The
    // negated test catches it and falls back to 5 degrees.
    if (!(s.RoundingAngle >= 5.0f)) s.RoundingAngle = 5.0f;
    InitExtentsPairH2R(bounds);
    int32_t capacity = 0;
    if (!OrientSelection(capacity)) return;
    const TVortexValues v = VortexValues(f, s, tool);
    const bool finish = f.FinalContour == 'J';
    std::vector<TVectorRecord> A, B, C;
    PrepareVortexOffsets(A, B, C, capacity, bounds, true, finish, v, s);
    if (NoError())
        AppendTrochoids(B.data(), static_cast<int32_t>(B.size()), kLoopPoints, v.LoopRadius,
                        v.LoopPitch, f.CutOutDirection == 1, v.HelixPitch, v.Depth, f.StartHelix,
                        out, bounds, colour);
    // Loops come first, then the clearing, then the finishing contour, which is the order of
    // milling. After an error in the loops, what they wrote stays in the output but clearing and
    // finishing are left out.
    if (NoError()) {
        out.insert(out.end(), C.begin(), C.end());
        if (finish) out.insert(out.end(), A.begin(), A.end());
    }
}

void VortexSpiralPocketCore(TCamOpSettings s, const TMillFeatureSettings& f,
                            const TToolRecord& tool, std::vector<TVectorRecord>& out,
                            TExtentsPairH2R& bounds, int16_t colour) {
    PendingErrorCode = Code(ErrorCode::None);
    s.RoundingAngle = std::clamp(+s.RoundingAngle, 5.0f, 180.0f);
    if (!(s.RoundingAngle >= 5.0f)) s.RoundingAngle = 5.0f;
    // Method 4 switches the clearing off, so the preparation below yields only A, the contour at
    // tool radius distance, from which the spirals are built.
    s.ClearingMethod = 4;
    InitExtentsPairH2R(bounds);
    int32_t capacity = 0;
    if (!OrientSelection(capacity)) return;
    const TVortexValues v = VortexValues(f, s, tool);
    std::vector<TVectorRecord> A, B, C;
    PrepareVortexOffsets(A, B, C, capacity, bounds, false, true, v, s);
    if (!NoError()) return;
    const bool helix = f.StartHelix == 'J';
    std::vector<TVectorRecord> spiral;
    bool helixFailed = false;
    int32_t begin = 0;
    const int32_t count = static_cast<int32_t>(A.size());
    // Each pass takes one path, from its first record up to the next move, and gives it a spiral
    // of its own.
    while (begin < count) {
        int32_t end = begin + 1;
        while (end < count && A[static_cast<size_t>(end)].Op != OpMove) ++end;
        const int32_t n = end - begin;
        const TVectorRecord* path = A.data() + begin;
        // Moved on before the test for short paths, so that skipping one cannot loop forever on
        // the same records.
        begin = end;
        // A move and three lines are the least that can enclose an area.
        if (n < 4) continue;
        TVectorRecord start{};
        ContourSpiral(path, n, spiral, start, helix ? -1 : 1, v.StepOver, 0.1f,
                      helix ? v.TipRadius : 0.0f, f.FinalContour == 'J', colour);
        if (PendingErrorCode > 0 || spiral.empty()) break;
        if (helix) {
            const size_t at = out.size();
            AppendEntryHelix(out, start.X, start.Y, v.TipRadius, v.HelixPitch, v.Depth);
            GrowBounds(bounds, out.data() + at, out.size() - at);
        }
        // Record 0 keeps its op as the move to the start; all later ones become 3D lines at full
        // depth. With an entry helix that first record is left out of the output, as the helix
        // already leads to the start point.
        for (size_t i = 1; i < spiral.size(); ++i) spiral[i].Op = OpLine3D, spiral[i].Z = v.Depth;
        out.insert(out.end(), spiral.begin() + (helix ? 1 : 0), spiral.end());
        GrowBounds(bounds, spiral.data(), spiral.size());
        // A missing helix is set aside so that the error test in the next pass does not end the
        // loop and the remaining contours still get their spirals. It is reported after the loop,
        // unless a later error took its place.
        if (PendingErrorCode == VortexErrorNoHelix)
            helixFailed = true, PendingErrorCode = Code(ErrorCode::None);
    }
    if (helixFailed && PendingErrorCode <= 0) PendingErrorCode = VortexErrorNoHelix;
}

} // namespace vumo
