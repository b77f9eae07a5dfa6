/*
 * Asks for distances and switches, runs the offset routines on the current selection and brings
 * the results into the active layer or the selection. The open-path commands work through two
 * shared work files: kVekAR3 holds the source and kVekAR2 receives the offset, which repeated runs
 * copy back as the next source. The snapshot of layer and selection has to come before either is
 * changed. The menus loop over their entries and write the edited settings back only when OK goes
 * through.
 */
#include "construct/OffsetCommands.h"

#include "construct/EditCommon.h"
#include "construct/OffsetRuns.h"
#include "construct/OpenOffset.h"
#include "construct/SelectionTransforms.h"
#include "construct/StrokeOutline.h"
#include "kernel/CamOpRecords.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <string>

namespace vumo {

namespace {

// Both are saved because these commands merge, drop or overwrite the selection as well as changing
// the layer.
constexpr uint8_t kUndoLayerAndSelection = UndoActiveLayer | UndoSelection;
constexpr float kGridStep = 0.0001f;

// The offset distance of a menu entry: "1.250 mm".
std::string Millimetres(float value) {
    return FormatFixed(value, 3) + " mm";
}

TPath Records(const Str255& file) {
    TPath v;
    LoadRecords(file.view(), v);
    return v;
}

// The working copy of the selection that the open-path offsets start from, drawn in the layer
// colour.
void CopySelectionToWork(const Str255& work) {
    CopyVectorFileEx(SelectionFileName().view(), work.view(), CopyCreate | CopyDraw,
                     CurrentLayerColour());
}

// One open-path offset of the working copy: snapped to the grid first, so that points that
// differ only by float noise do not make tiny segments whose joins fail.
void OffsetWork(const Str255& work, const Str255& result, uint8_t flags, float distance) {
    // The snap changes the work file itself, so callers pass a copy and never the selection file.
    SnapPathsToGrid(work.view(), 0, kGridStep);
    OffsetOpenPaths(work.view(), result.view(), flags, distance);
}

// The distance of the inward offsets: the active tool's width, asked; below 0.001 nothing.
bool AskInwardDistance(float& d) {
    // The tool width is only the proposal; the limit is tested on the value after the question.
    d = ActiveToolWidth();
    AskOffsetDistance(d);
    return d >= 0.001f;
}

// The end of the menus that changed the layer: the selection dropped (its records are in the
// layer or replaced), the count and the view brought up to date.
void EndWithRedraw() {
    DropSelection();
    RefreshCurrentLayerCount();
    RedrawFile(Str255(""), 2);
}

// The distance entry of the offset menus, edited as its absolute value. The settings record is
// packed: its field is passed by value and the edited value returned.
float EditDistance(float value, bool fullDialog) {
    // A stored -1.5 is shown and returned as 1.5. The dialog's result code is not looked at:
    // whatever d holds afterwards is the new distance. The full dialog is placed from the mouse
    // position, divided by 8 across and by 16 down, so x = 400 gives 49.
    float d = std::fabs(value);
    uint8_t result = 0;
    if (fullDialog)
        StepperDialog(GetText(1446, -39), static_cast<int16_t>(Cursor.MouseX / 8 - 1),
                      static_cast<int16_t>((Cursor.MouseY - View.ViewPort[1]) / 16 - 1), false, d,
                      0.0f, 1000.0f, 0.1f, 3, result);
    else
        StepperDialogFloat(GetText(1446, -39), 10, d, 0.0f, 1000.0f, 0.1f, result);
    return d;
}

} // namespace

void StrokeOutlineMenu() {
    const Str255 sel = SelectionFileName();
    // With an empty selection the command ends before any menu appears.
    if (VectorFileRecordCount(sel.view()) <= 0) return;
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    for (;;) {
        // Built anew on each round so that the entry shows the edited width. The string must stay
        // alive during the menu call, which is given only a pointer to its text.
        const std::string width = GetText(13, -39).str() + " " + Millimetres(g.StrokeWidth);
        const bool rounded = g.StrokeRounded != 0;
        const int entry = RunEntryMenu(1435, {{0, "AKTNAVIG", width.c_str()},
                                              {static_cast<int16_t>(rounded ? 1727 : 1728),
                                               rounded ? "FrKorrRund" : "FrKorrScharf"},
                                              {1731, "OK"}});
        if (entry == 1) {
            // The lower limit of 0.001 keeps the edited width above zero, which a stroke outline
            // needs.
            float w = std::fabs(g.StrokeWidth);
            uint8_t result = 0;
            StepperDialog(GetText(3334, -39), static_cast<int16_t>(Cursor.MouseX / 8 - 1),
                          static_cast<int16_t>((Cursor.MouseY - View.ViewPort[1]) / 16 - 1), false,
                          w, 0.001f, 100.0f, 0.1f, 3, result);
            g.StrokeWidth = w;
            continue;
        }
        if (entry == 2) {
            g.StrokeRounded = rounded ? 0 : 1;
            continue;
        }
        // The outline is read from and written to the selection file, so the snapshot has to come
        // first.
        if (entry == 3) {
            WriteGroup(g);
            SaveUndoSnapshot(kUndoLayerAndSelection);
            OutlineStrokes(sel.view(), sel.view(), g.StrokeRounded != 0, g.StrokeWidth);
        }
        // Reached after OK and after a menu that was left; width and corner changes from a menu
        // that was left are not saved.
        break;
    }
    PressMarkButton();
}

void RepeatInwardOffsets() {
    SaveUndoSnapshot(kUndoLayerAndSelection);
    float d = 0;
    if (!AskInwardDistance(d)) return;
    const Str255 ring = WorkFile(kVekAR3), next = WorkFile(kVekAR2);
    CopySelectionToWork(ring);
    for (;;) {
        // The minus sign selects the same side as a positive distance in OffsetSelectionSideways.
        OffsetWork(ring, next, OpenOffsetDraw | OpenOffsetRemoveLoops, -d);
        // Read into memory at once, because the records are needed to erase or append the ring
        // after the question.
        const TPath shown = Records(next);
        bool yes = false;
        // Nothing left to offset: there is nothing to ask about.
        if (!shown.empty()) AskYesNoByNumber(44, yes);
        WaitMouseRelease();
        if (!yes) {
            // The offset was already drawn on the screen, so a refused ring has to be erased; it
            // never reaches the layer.
            EraseRecords(shown);
            break;
        }
        // Each accepted ring is appended before it becomes the next source. With d = 2 the rings
        // lie 2, 4 and 6 from the selection.
        if (!AppendToActiveLayer(shown)) break;
        CopyVectorFileEx(next.view(), ring.view(), CopyCreate, 0);
    }
    // Each way out of the loop comes here, so the source paths return to the layer even when the
    // first ring was refused.
    MergeSelectionInto(CurrentLayerFileName());
    RefreshCurrentLayerCount();
}

void OffsetRunCommand(uint16_t c) {
    SaveUndoSnapshot(kUndoLayerAndSelection);
    bool done = false;
    // Cases 71 to 73 differ only in their flags and share the selection run; the default branch
    // goes to the engine run.
    switch (c) {
    case 71:
        done = OffsetSelectionRun(OffsetRunAsk);
        break;
    case 72:
        done = OffsetSelectionRun(OffsetRunAsk | OffsetRunKeepSource);
        break;
    case 73:
        done = OffsetSelectionRun(OffsetRunAsk | OffsetRunClear);
        break;
    default:
        done = EngineOffsetRun(OffsetRunAsk);
        break;
    }
    // After a refused distance or a failed run the selection stays as it is, so the command can be
    // tried again.
    if (done) {
        DropSelection();
        if (c != 74) RefreshCurrentLayerCount();
        RedrawFile(Str255(""), 2);
    }
    // The runs have already shown their own error; clearing the code keeps it from being taken for
    // a failure of the next command.
    PendingErrorCode = Code(ErrorCode::None);
}

void StepwiseInwardOffset() {
    SaveUndoSnapshot(kUndoLayerAndSelection);
    float d = 0;
    if (!AskInwardDistance(d)) return;
    const Str255 ring = WorkFile(kVekAR3), next = WorkFile(kVekAR2);
    CopyVectorFileEx(SelectionFileName().view(), ring.view(), CopyCreate, 0);
    constexpr float kStep = 0.01f;
    // Counted in whole steps: adding 0.01 to a float would drift and take a step too many or
    // too few over long distances.
    const long steps = std::max(1L, std::lround(std::ceil(d / kStep - 1e-4)));
    for (long k = 0; k < steps; ++k) {
        // Each step starts from the result of the one before, and unlike in the repeated offset,
        // loops are not asked to be removed.
        OffsetWork(ring, next, OpenOffsetDraw, -kStep);
        CopyVectorFileEx(next.view(), ring.view(), CopyCreate, 0);
    }
    // Only the last step's result goes into the layer; the steps before it were overwritten.
    AppendToActiveLayer(Records(next));
    MergeSelectionInto(CurrentLayerFileName());
    RefreshCurrentLayerCount();
}

void ClosedOffsetMenu() {
    const Str255 sel = SelectionFileName();
    // A single open path in the selection is enough to refuse the command.
    if (!FileHasOnlyClosedPaths(sel.view())) {
        ShowInfo(GetText(1395, -39));
        return;
    }
    HideMouseCursor();
    Cursor.CursorKind = 4;
    TCamOpSettings s = ReadGroup<TCamOpSettings>();
    // These are references into s, so flipping a switch changes what WriteGroup stores.
    // OpenOffsetMenu uses switches 0 and 2 and the distance of the same group, so a choice made
    // there appears here too.
    uint8_t& outward = s.EditSwitches[0];
    uint8_t& rounded = s.EditSwitches[1];
    uint8_t& keep = s.EditSwitches[2];
    for (;;) {
        const std::string distance = Millimetres(s.EditOffsetDistance);
        const int entry = RunEntryMenu(
            1724,
            {{0, "AKTNAVIG", distance.c_str()},
             {static_cast<int16_t>(outward ? 1725 : 1726), outward ? "FrKorr2D" : "FrKorrInnen"},
             {static_cast<int16_t>(rounded ? 1727 : 1728), rounded ? "FrKorrRund" : "FrKorrScharf"},
             {static_cast<int16_t>(keep ? 1729 : 1730), keep ? "FrKOrgErh" : "FrKOrgClr"},
             {1731, "OK"}});
        // Leaving the menu returns without WriteGroup, so edits made in it are forgotten.
        if (entry <= 0 || entry > 5) return;
        if (entry == 1) {
            s.EditOffsetDistance = EditDistance(s.EditOffsetDistance, true);
            continue;
        }
        if (entry >= 2 && entry <= 4) {
            uint8_t& flag = entry == 2 ? outward : entry == 3 ? rounded : keep;
            flag = flag ? 0 : 1;
            continue;
        }
        // Such a distance would be displayed as 0.000; after the message the menu comes back for
        // another value.
        if (s.EditOffsetDistance < 0.0005f) {
            ShowErrorByNumber(2788);
            continue;
        }
        SaveUndoSnapshot(kUndoLayerAndSelection);
        // The outward switch decides whether the oriented direction is kept, and the rounded
        // switch selects the finer corner setting. The view is redrawn only after success.
        if (OffsetOriented(outward != 0, rounded != 0, keep != 0, s.EditOffsetDistance))
            EndWithRedraw();
        PendingErrorCode = Code(ErrorCode::None);
        WriteGroup(s);
        return;
    }
}

void OffsetSelectionSideways(float distance) {
    const Str255 work = WorkFile(kVekAR3), result = WorkFile(kVekAR2);
    CopySelectionToWork(work);
    // The sign is turned because the open-path routine counts the other side as positive: 2 to the
    // right becomes -2.
    OffsetWork(work, result, OpenOffsetDraw | OpenOffsetRemoveLoops, -distance);
    AppendToActiveLayer(Records(result));
}

void OpenOffsetMenu() {
    const Str255 sel = SelectionFileName();
    // A selection of closed paths only is questioned first; otherwise the menu opens directly.
    if (FileHasOnlyClosedPaths(sel.view()) &&
        !AskYesNo(GetText(2789, -39) + "\r\n" + GetText(2790, -39).view() + "\r\n" +
                  GetText(15, -39).view()))
        return;
    HideMouseCursor();
    Cursor.CursorKind = 4;
    TCamOpSettings s = ReadGroup<TCamOpSettings>();
    // Switch 0 means right here but outward in ClosedOffsetMenu, so changing either menu's side
    // changes the other's as well.
    uint8_t& right = s.EditSwitches[0];
    uint8_t& keep = s.EditSwitches[2];
    for (;;) {
        const std::string distance = Millimetres(s.EditOffsetDistance);
        const int entry = RunEntryMenu(
            2791,
            {{0, "AKTNAVIG", distance.c_str()},
             {static_cast<int16_t>(right ? 655 : 653), right ? "_VERSERTZRECHTS" : "_VERSETZLINKS"},
             {static_cast<int16_t>(keep ? 1729 : 1730), keep ? "FrKOrgErh" : "FrKOrgClr"},
             {1731, "OK"}});
        if (entry <= 0 || entry > 4) return;
        if (entry == 1) {
            s.EditOffsetDistance = EditDistance(s.EditOffsetDistance, false);
            continue;
        }
        if (entry == 2 || entry == 3) {
            uint8_t& flag = entry == 2 ? right : keep;
            flag = flag ? 0 : 1;
            continue;
        }
        if (s.EditOffsetDistance < 0.0005f) {
            ShowErrorByNumber(2788);
            continue;
        }
        SaveUndoSnapshot(kUndoLayerAndSelection);
        // The stored distance has no sign; the side is expressed by negating it for left.
        OffsetSelectionSideways(right ? s.EditOffsetDistance : -s.EditOffsetDistance);
        if (keep) {
            MergeSelectionIntoActiveLayer();
        } else {
            // The records have to be read and erased before the selection is dropped, because they
            // come from its file.
            EraseRecords(Records(sel));
            DropSelection();
        }
        RefreshCurrentLayerCount();
        RedrawFile(Str255(""), 2);
        PendingErrorCode = Code(ErrorCode::None);
        WriteGroup(s);
        return;
    }
}

} // namespace vumo
