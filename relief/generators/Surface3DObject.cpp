// The 3D surface as a relief object: the kernel run on the contours of "VekAR1.TMP" (and, for the
// relief patch, on the working relief), its edit entry on the common generator frame with the
// angle box that shows the turned body while its values change, and its recompute entry.
#include "platform/H3SYS_draw.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Surface3D.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kSurface3DCode = -973;
constexpr int16_t kGreyedState = 259;
constexpr int16_t kAngleTitle = 3392;
constexpr TColourCode kBodyColour = 12;
// The catalogue's 3396 and 1734 say other things: the first two forms have texts of their own.
constexpr int16_t kWallsText = 4371, kWallsAndFaceText = 4372;

TSurface3DSettings SettingsOf(const TFeatureFLAE3D& p) {
    TSurface3DSettings s;
    s.Form = p.Form;
    s.LayFlat = p.LayFlat == 1;
    s.HeightFactor = p.HeightFactor;
    s.TurnAngle = p.TurnAngle, s.TiltAngle = p.TiltAngle;
    s.ZScale = p.ZScale;
    s.BaseHeight = p.BaseHeight;
    return s;
}

bool SelectionRecords(std::vector<TVectorRecord>& records, TExtentsPairH2R& bounds) {
    return ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds) ==
           TGeneratorInputError::None;
}

bool SelectionClosed() {
    TRecordArray a;
    LoadRecordArray(WorkFile(kVekAR1).view(), a);
    const bool closed = a.Count > 0 && AllPathsClosed(a);
    FreeRecordArray(a);
    return closed;
}

// The patch of the working relief inside the contours of "VekAR1.TMP" (points outside -1), or
// false when there is none.
bool CutSurfacePatch(const std::vector<TVectorRecord>& records, const TExtentsPairH2R& bounds,
                     TReliefGrid& patch, TProgress& progress) {
    const Str255 patchFile = WorkFile(kRelief2BackupFile);
    if (CutOutReliefRegion(WorkFile(kWorkReliefFile).view(), patchFile.view(), records.data(),
                           int32_t(records.size()), true, bounds,
                           progress) != TReliefKernelError::None)
        return false;
    return ReadReliefFile(patchFile.view(), patch);
}

// The turned body of the selection in the view, over the view redrawn: the walls and face, or
// the cells of the relief patch reduced to a fifth of its rows and columns.
void ShowTurnedBody(const TSurface3DSettings& s) {
    RedrawCurrentView();
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    if (!SelectionRecords(records, bounds)) return;
    std::vector<TVectorRecord> shown;
    if (s.Form != SurfaceReliefPatch) {
        TVectorRecord reference[3];
        shown = TurnedSurface3DBody(records, s, reference);
    } else if (records.size() >= 4) {
        TReliefGrid patch;
        TNoProgress quiet;
        if (CutSurfacePatch(records, bounds, patch, quiet) &&
            ResampleReliefXY(patch, 0.2f) == TReliefKernelError::None)
            shown = TurnedSurfacePatchCells(patch, s);
    }
    SetDrawModeColour(13, kBodyColour);
    for (const TVectorRecord& r : shown) {
        if (r.Op == OpMove || r.Op == kSurfaceFaceOp)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }
    ResetDrawMode();
}

// The height (or factor) and the two angles in one box, the body shown anew after every change;
// a cancel puts the values back as they were.
void EditAngles(TFeatureFLAE3D& p) {
    const bool patch = p.Form == SurfaceReliefPatch;
    TStepperGroupEntry entries[3];
    const int16_t titles[3] = {3393, 3394, 3395};
    float* values[3] = {&p.HeightFactor, &p.TurnAngle, &p.TiltAngle};
    const float before[3] = {p.HeightFactor, p.TurnAngle, p.TiltAngle};
    for (int k = 0; k < 3; ++k) {
        TStepperGroupEntry& e = entries[k];
        e.title = GetText(titles[k], -39).view().substr(0, 20);
        e.minimum = k == 0 ? (patch ? -1000.0f : 0.01f) : -180.0f;
        e.maximum = k == 0 ? 1000.0f : 180.0f;
        e.step = k == 0 ? (patch ? 0.1f : 0.5f) : (patch ? 2.0f : 5.0f);
        e.decimals = k == 0 ? 3 : 1;
        e.value = std::clamp(*values[k], e.minimum, e.maximum);
    }
    const Str255 title = GetText(kAngleTitle, -39);
    TPopupWindow popup;
    OpenStepperGroup(1, 20, 8, title, popup, entries, 3);
    for (;;) {
        WaitMouseRelease();
        DrawStepperGroup(3, entries, popup, title);
        uint8_t code = 0;
        RunStepperGroup(3, entries, code, title);
        ClosePopup(popup);
        for (int k = 0; k < 3; ++k) *values[k] = entries[k].value;
        if (code == 3)
            for (int k = 0; k < 3; ++k) *values[k] = before[k];
        ShowTurnedBody(SettingsOf(p));
        if (code == 2 || code == 3) break;
    }
    RedrawCurrentView();
}

} // namespace

TGeneratorEnd RasterizeSurface3D(const TSurface3DSettings& s, TReliefLogic logic,
                                 TProgress& progress) {
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    if (!SelectionRecords(records, bounds)) return {};
    if (s.Form != SurfaceReliefPatch) {
        if (records.size() < 2) return {};
        return RunSelectionGridKernel(
            logic, progress,
            [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& selection,
                const TExtentsPairH2R&) {
                return FillSurface3DBody(grid, BuildSurface3DBody(selection, s), progress);
            });
    }
    if (records.size() < 4) return {};
    TReliefGrid patch;
    if (!CutSurfacePatch(records, bounds, patch, progress)) return {};
    // The patch follows the relief below it: its grid is never kept as a cache.
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>&, const TExtentsPairH2R&) {
            return RasterizeSurface3DPatch(grid, patch, s, progress);
        },
        -1);
}

void RecomputeSurface3DObject(int32_t n) {
    const TFeatureFLAE3D p = ReadFeatureFLAE3D(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, p.Form != SurfaceReliefPatch,
        [&](TProgress& pr) { return RasterizeSurface3D(SettingsOf(p), p.Logic, pr); }, progress);
}

void EditSurface3DObject(uint8_t create) {
    TFeatureFLAE3D p;
    bool closed = false;
    TGeneratorDialog d;
    auto formsFit = [&] {
        closed = SelectionClosed();
        if (!closed) p.Form = SurfaceWalls;
        // The patch is cut from the relief below: its preview runs on that relief.
        d.PreviewOnRelief = p.Form == SurfaceReliefPatch;
    };
    d.Code = kSurface3DCode;
    d.Title = 2366;
    d.OkIcon = "1_VTR3DANS32";
    d.Logic = &p.Logic;
    d.Rows = {
        {3399, "1_VTRSURFFORM32", ':', nullptr,
         [&] {
             if (!closed) return;
             p.Form = p.Form == SurfaceWalls ? SurfaceWallsAndFace : SurfaceWalls;
             d.PreviewOnRelief = false;
         },
         [&] { return closed ? int16_t(257) : kGreyedState; },
         [&](Str255& text, const char*&) {
             const int16_t form = p.Form == SurfaceWalls          ? kWallsText
                                  : p.Form == SurfaceWallsAndFace ? kWallsAndFaceText
                                                                  : 697;
             text = Str255(GetText(3399, -39).str() + ":" + GetText(form, -39).str());
         }},
        {kAngleTitle, "1_VTRSURFWINK32", ' ', nullptr, [&] { EditAngles(p); }, {}},
        {3400,
         "1_VTRSURFLAGE32",
         ':',
         nullptr,
         [&] { p.LayFlat = p.LayFlat == 1 ? 0 : 1; },
         {},
         [&](Str255& text, const char*&) {
             text = Str255(GetText(3400, -39).str() + ":" +
                           GetText(p.LayFlat == 1 ? 3398 : 3397, -39).str());
         }},
        {712, "1_VTRSURFSKAL32", ' ', nullptr,
         [&] {
             if (p.Form == SurfaceReliefPatch) return; // the patch keeps its own heights
             SliderDialog(20, Str255(GetText(712, -39).str() + " Z"), p.ZScale, 0.01f, 10);
             p.ZScale = std::clamp(p.ZScale, 0.01f, 10.0f);
         },
         [&] { return p.Form == SurfaceReliefPatch ? kGreyedState : int16_t(257); },
         [&](Str255& text, const char*&) {
             text = Str255(GetText(712, -39).str() + " Z:" + FormatFloat(0, 3, p.ZScale).str());
         }},
        BaseHeightRow(p.BaseHeight),
    };
    d.NewValues = [&] {
        p = TFeatureFLAE3D{};
        p.ZScale = 0.2f, p.BaseHeight = 0, p.Logic = 0;
        p.HeightFactor = 1, p.TurnAngle = 10, p.TiltAngle = 35;
        p.Form = SurfaceWalls, p.LayFlat = 0;
        formsFit();
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureFLAE3D(n);
        formsFit();
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeSurface3D(SettingsOf(p), logic, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        WriteFeatureFLAE3D(WorkFile(kVekAR1).view(), p, ownGrid && p.Form != SurfaceReliefPatch);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
