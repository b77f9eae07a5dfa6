/*
 * Cuts the working relief into height slabs and mills them one after another. SliceReliefToLayers
 * collects thickness, margin and extract choice in a menu and passes them to MillReliefSlices,
 * which parks the whole relief under a second name while each slab takes the working name.
 * PendingErrorCode carries failures and cancels between the steps: a value of 1 or more ends the
 * loop. Afterwards the whole relief is renamed back and the code is cleared.
 */
#include "relief/workspace/ReliefSliceMilling.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefSlabs.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/workspace/ReliefMillingJob.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
constexpr uint16_t kNoData = 42, kNoReliefPaths = 1254;
// Parameter group 29 keeps the extract margin (float, mm) at this offset.
constexpr int16_t kMarginGroup = 29;
constexpr size_t kMarginOffset = 19;
// The 3D path view: 130 after a slab, 2 and 3 from the result menu.
constexpr uint8_t kPathViewAfterSlab = 130;

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

std::string Number(float x) {
    return FormatFloat(0, 3, x).str();
}

// Pixel height shared by both icon menus; the steppers divide it by 16 to get their text row.
int16_t MenuTop() {
    return static_cast<int16_t>(ScreenLayout.GraphicArea.top + 32);
}

void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

// The slab between the heights into the working relief from the whole relief waiting in
// "RELAR2.TMR"; with extract, cut to its occupied area widened by the margin.
bool PrepareSlab(const TReliefHeader& whole, const TReliefSlab& slab, bool extract, float margin) {
    const Str255 work = WorkFile(kWorkReliefFile), waiting = WorkFile(kRelief2File);
    const TSlabSteps steps = ReliefSlabSteps(whole, slab);
    TScreenProgress progress;
    // Cuts from the waiting relief, not from the last slab, so each slab starts from the full
    // heights.
    if (CutReliefHeightSlab(waiting.view(), work.view(), steps.Lower, steps.Upper, progress) !=
        TReliefKernelError::None)
        return false;
    if (!extract) return true;
    TGridIndexBox area{};
    if (!FindOccupiedArea(work.view(), area, progress)) return true; // nothing to narrow to
    const TGridIndexBox box = WidenGridArea(whole, area, margin);
    // The cut-out needs a source apart from its target, so the slab moves to the backup first; the
    // backup then holds the slab in full size.
    MoveWorkReliefToBackup();
    return CutOutReliefRect(WorkFile(kWorkReliefBackupFile).view(), work.view(), box, true,
                            false) == TReliefKernelError::None;
}

// The milling job on the slab; after a failure the user chooses between another run (No) and
// going on with the error set (Yes).
void MillSlab() {
    for (;;) {
        // Cleared before each run, since the test below would otherwise see the error of the run
        // before.
        PendingErrorCode = Code(ErrorCode::None);
        MillReliefWithTools();
        if (PendingErrorCode <= 0) return;
        // Yes returns with the error still set, and that is what stops the slab loop in
        // MillReliefSlices.
        if (AskYesNo(Text(2586, 39))) return;
    }
}

} // namespace

// Shows the menu again after each action until the user goes on or leaves: true asks for the next
// slab, false for an end to the slicing.
bool ShowSliceResultMenu() {
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = MenuTop();
        menu.title = Text(2582).view().substr(0, 49);
        // The menu holds only a pointer to these lines, so they must live until ShowIconMenu
        // returns.
        ShortString<39> help[11] = {Text(2580).view(), Text(2581).view()};
        menu.extraLines = &help;
        const Str255 texts[5] = {Text(1671, 20), Text(1672, 20), Text(2583), Text(2584),
                                 Text(2585)};
        static constexpr const char* kKeys[5] = {"ProjNormZoom", "ProjNZoom", "ExportFr",
                                                 "KopAusLayer", "RelEinzelSch"};
        for (int i = 0; i < 5; ++i) {
            menu.texts[i] = texts[i].view().substr(0, 49);
            menu.keys[i] = kKeys[i];
        }
        ShowIconMenu(menu);
        WaitMouseRelease();
        switch (menu.result) {
        case 1:
            SharedDialogs.Show3DPathView(2);
            break;
        case 2:
            SharedDialogs.Show3DPathView(3);
            break;
        case 3:
            // Without layer files in use there is nothing to put out, so that is tested before the
            // clearing option.
            if (!AnyLayerFileInUse(2))
                ShowErrorByNumber(kNoData);
            else if (ClearingOptionEquals(1))
                OutputReliefPaths();
            else
                ShowErrorByNumber(kNoReliefPaths);
            break;
        case 4:
            ReliefWorkspaceFrame.TakeOverPathLayers(2);
            break;
        case 5:
            return true;
        default:
            // Leaving the menu needs a Yes; a No shows it again.
            if (AskYesNo(Text(2586, 39))) return false;
            break;
        }
    }
}

void MillReliefSlices(const TExtentsPair& extents, bool extract, float margin, float thickness) {
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 work = WorkFile(kWorkReliefFile), waiting = WorkFile(kRelief2File);
    TReliefHeader whole{};
    // The header is needed for each slab and is read before the rename; returning here leaves the
    // files as they were.
    if (!ReadReliefFileHeader(work.view(), whole)) return;
    RenameFileIfExists(work.view(), waiting.view());
    for (const TReliefSlab& slab : PlanReliefSlabs(extents.Min.Z, extents.Max.Z, thickness)) {
        if (!PrepareSlab(whole, slab, extract, margin)) {
            // A slab that cannot be made ends the loop, but the clean-up after it still runs and
            // brings the whole relief back.
            ShowErrorByNumber(8);
            break;
        }
        RedrawWorkArea();
        MillSlab();
        // The path view and the menu come only after a run without error; a failed one goes
        // straight to the test that ends the loop.
        if (PendingErrorCode <= 0) {
            if (ClearingOptionEquals(1)) {
                SharedDialogs.Show3DPathView(kPathViewAfterSlab);
                // A refusal in the menu is turned into an error code, so one test below handles it
                // together with milling errors.
                if (!ShowSliceResultMenu()) PendingErrorCode = Code(ErrorCode::Cancelled);
            } else {
                ShowErrorByNumber(kNoReliefPaths);
            }
        }
        if (PendingErrorCode >= 1) break;
    }
    // Cleared so that a cancel within the slicing does not reach the caller as an error.
    PendingErrorCode = Code(ErrorCode::None);
    RenameFileIfExists(waiting.view(), work.view());
    RedrawWorkArea();
}

void SliceReliefToLayers() {
    TExtentsPair e{};
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view()) || !GetWorkReliefExtents(e, true)) {
        ShowErrorByNumber(kNoData);
        return;
    }
    const float range = e.Max.Z - e.Min.Z;
    // Starts with three equal slabs: a range of 9 gives a thickness of 3.
    float thickness = range / 3;
    int32_t count = 3;
    // Notes which of thickness and count was set last; the other is derived from it, and the menu
    // marks the two differently.
    bool thicknessLast = true, extract = true;
    std::vector<uint8_t> group = ReadParamGroupBytes(kMarginGroup);
    float margin = GetGroupField<float>(group, kMarginOffset);
    // A stored margin that is not a finite number is replaced by 0 before it is shown or used.
    if (!std::isfinite(margin)) margin = 0;
    const int16_t stepperRow = static_cast<int16_t>(MenuTop() / 16);
    for (;;) {
        // Built anew on each pass, because the entry texts carry the current values.
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = MenuTop();
        menu.title = Text(2589).view().substr(0, 49);
        ShortString<39> help[11] = {Text(2587).view(), Text(2588).view()};
        menu.extraLines = &help;
        const Str255 texts[5] = {
            Str255(Text(2590).str() + " " + Number(thickness)),
            Str255(Text(2591).str() + " " + std::to_string(count)),
            Str255(Text(2592).str() + " " + Text(extract ? 100 : 101, 5).str()),
            Str255(Text(2593).str() + " " + Number(margin)),
            Text(2594),
        };
        static constexpr const char* kKeys[5] = {"SpanTiefen", "SCHICHTZAHL", "Auszug",
                                                 "GrenzenOffset", "RelEinzelSch"};
        const int16_t states[5] = {int16_t(thicknessLast ? 1 : 2), int16_t(thicknessLast ? 2 : 1),
                                   1, int16_t(extract ? 1 : 3), 1};
        for (int i = 0; i < 5; ++i) {
            menu.texts[i] = texts[i].view().substr(0, 49);
            menu.keys[i] = kKeys[i];
            menu.states[i] = states[i];
        }
        ShowIconMenu(menu);
        WaitMouseRelease();
        uint8_t result = 0;
        switch (menu.result) {
        case 1: {
            float t = thickness;
            // The limits follow the range: for 10 the thickness goes from 0.1 to 9.99 in steps of
            // 2.
            StepperDialogFloat(Text(2590), stepperRow, t, range / 100, range - 0.01f, range / 5,
                               result);
            if (result != EndCancel && t > 0) {
                thickness = t;
                count = SlabCountForThickness(range, thickness);
                thicknessLast = true;
            }
            break;
        }
        case 2: {
            int32_t n = count;
            StepperDialogInt(Text(2591), stepperRow, n, 2, 99, 1, result);
            if (result != EndCancel) {
                count = std::clamp(n, 2, 99);
                // Here the count leads: a range of 10 in 4 slabs gives 2.5. Only the thickness is
                // handed on to the milling.
                thickness = range / float(count);
                thicknessLast = false;
            }
            break;
        }
        case 3:
            extract = !extract;
            break;
        case 4:
            // The margin only matters when slabs are cut to their occupied area, so the entry does
            // nothing without it.
            if (extract) {
                float m = margin;
                StepperDialogFloat(Text(2593), stepperRow, m, 0, 100, 0.1f, result);
                if (result != EndCancel) margin = std::clamp(m, 0.0f, 100.0f);
            }
            break;
        case 5:
            // The margin is saved only when milling starts; leaving the menu drops it. The fresh
            // read keeps the group's other bytes.
            group = ReadParamGroupBytes(kMarginGroup);
            PutGroupField(group, kMarginOffset, margin);
            WriteParamGroup(kMarginGroup, group.data(), static_cast<uint16_t>(group.size()));
            MillReliefSlices(e, extract, margin, thickness);
            return;
        default:
            return;
        }
    }
}

} // namespace vumo
