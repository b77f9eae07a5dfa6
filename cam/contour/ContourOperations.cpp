/*
 * Turns the working contours into machining paths in a target layer, either by a radius correction
 * or by a plain copy with a tool. The commands check the contours in the selection file, ask for
 * the settings, take an undo snapshot and write to the target while it is temporarily the active
 * layer. Afterwards the source is deleted or merged back, which relies on the former layer being
 * active again. RunCorrectionPass is the core of the correction and can be called repeatedly on
 * the same contours. One settings record runs through all steps, and some of its fields are
 * changed in memory after it was stored.
 */
#include "cam/contour/ContourOperations.h"

#include "cam/contour/CamOpDialogItems.h"

#include "cam/milling/RadiusCorrection.h"
#include "cam/tools/ToolTable.h"
#include "kernel/ToolBlocks.h"
#include "kernel/paths/PathDirection.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"
#include "vectordata/WorkingContours.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

constexpr uint8_t kCancelled = EndCancel;

// The twelve items of the full form in their order; the short form shows items 1, 2, 5 and 10.
void FillCamOpItems(const TCamOpSettings& s, TDialogItem (&all)[12]) {
    // The index of a row is also its case in TakeCamOpItem and its entry in kShort, so no row can
    // move alone.
    SetToolItem(all[0], s.ToolNumber);
    SetTargetLayerItem(all[1], s.TargetLayer);
    using C = TCorrectionItem;
    SetCorrectionItem(all[2], C::PathOffset, s.PathOffset);
    SetCorrectionItem(all[3], C::CorrectionMode, s.CorrectionMode);
    SetCorrectionItem(all[4], C::RaisedSunk, s.RaisedSunk);
    SetCorrectionItem(all[5], C::MillingDirection, s.MillingDirection);
    SetCorrectionItem(all[6], C::RoundingAngle, s.RoundingAngle);
    SetDeleteOriginalItem(all[7], s.DeleteOriginal, 'c');
    SetSaveWithToolItem(all[8], s.SaveWithTool, 'C');
    SetCorrectionItem(all[9], C::ClearingMethod, s.ClearingMethod);
    SetCorrectionItem(all[10], C::OverlapPercent, s.OverlapPercent);
    SetCorrectionItem(all[11], C::HatchAngle, s.HatchAngle);
}

// Writes the value of one item back into its field (index into the full form).
void TakeCamOpItem(int index, const TDialogItem& item, TCamOpSettings& s) {
    const float v = item.value;
    // The dialog delivers floats, so whole numbers are rounded and not cut off: 2.9999 becomes 3.
    const auto whole = [v] { return static_cast<int16_t>(std::lround(v)); };
    switch (index) {
    case 0:
        s.ToolNumber = whole();
        break;
    case 1:
        s.TargetLayer = whole();
        break;
    case 2:
        s.PathOffset = v;
        break;
    case 3:
        s.CorrectionMode = whole();
        break;
    case 4:
        s.RaisedSunk = whole();
        break;
    case 5:
        s.MillingDirection = whole();
        break;
    case 6:
        // Keeps the angle within the limits that EditCamOpSettings also enforces on the stored
        // value; an entry of 2 becomes 5.
        s.RoundingAngle = std::clamp(v, 5.0f, 180.0f);
        break;
    case 7:
        s.DeleteOriginal = SwitchChar(v);
        break;
    case 8:
        s.SaveWithTool = SwitchChar(v);
        break;
    case 9:
        s.ClearingMethod = whole();
        break;
    case 10:
        s.OverlapPercent = v;
        break;
    case 11:
        s.HatchAngle = v;
        break;
    default:
        break;
    }
}

// Runs the dialog once in the form of DialogForm; returns its end code.
uint8_t CamOpDialogOnce(TCamOpSettings& s) {
    static constexpr int kShort[] = {0, 1, 4, 9};
    TDialogItem all[12];
    FillCamOpItems(s, all);
    Str255 title;
    GetTextIndented(757, -39, title);
    // TwoFormDialog returns only the rows it showed, so in the short form the fields of hidden
    // rows keep their values. With end code 10 it returns none, and the next form starts from the
    // record as it was.
    return TwoFormDialog(
        GetText(1476, -39) + title, all, s.DialogForm == 1, kShort,
        [&s](int index, const TDialogItem& item) { TakeCamOpItem(index, item, s); });
}

} // namespace

void EditCamOpSettings(TCamOpSettings& s, TToolRecord& tool, uint8_t& result) {
    ReadParamGroup(kCamOpGroup, s);
    // A short or damaged group must not bring a rounding angle of 0 to the offset engine.
    if (!(s.RoundingAngle >= 5.0f)) s.RoundingAngle = 5.0f;
    // The test before this is negated so that NaN becomes 5 too; here only the upper end is left
    // to limit.
    s.RoundingAngle = std::min(s.RoundingAngle, 180.0f);
    for (;;) {
        const uint8_t code = CamOpDialogOnce(s);
        if (code == EndCancel) {
            result = EndCancel;
            return;
        }
        if (code == 10) {
            // Any value other than 1 counts as the full form and switches to the short one. The
            // choice is stored only when the dialog is finally confirmed.
            s.DialogForm = s.DialogForm == 1 ? 2 : 1;
            continue;
        }
        // The layer is corrected and the dialog shown again, so the user sees the new number
        // before it is used: with 9 as the highest layer, 12 comes back as 9.
        if (s.TargetLayer > LayerFiles.HighestLayer || s.TargetLayer < 0) {
            ShowInfo(GetText(1513, -40) + "?\r\n" + GetText(1423, -40));
            s.TargetLayer = std::clamp<int16_t>(s.TargetLayer, 0, LayerFiles.HighestLayer);
            continue;
        }
        break;
    }
    // Stored before the tool is checked, so the input is still there next time even when an
    // incomplete tool makes the result a cancel.
    WriteParamGroup(kCamOpGroup, s);
    GetTool(s.ToolNumber, tool);
    result = CheckToolComplete(tool, ToolNeedsAll) ? kConfirmed : kCancelled;
}

void TakeSourceContours(char deleteOriginal) {
    // Whatever is not to be deleted goes back into the active layer, so callers must have restored
    // the source layer as the active one.
    if (deleteOriginal != 'J') {
        MergeSelectionIntoActiveLayer();
    } else if (Drawing.MarkActive != 0) {
        DropSelection();
    } else {
        // Without a selection the working contours were the whole layer, so deleting them means
        // emptying its file. The count is refreshed to match, and the layer's text lines need
        // their own deletion as they are not removed with the file.
        const int16_t layer = LayerFiles.ActiveLayer;
        CreateEmptyFile(LayerFileName(layer).view());
        RefreshLayerCount(layer);
        DeleteTextLinesOfLayer(layer);
    }
}

bool FetchWorkingContours() {
    GetWorkingContours();
    if (PendingErrorCode == 0) return true;
    // The failure is fully handled here, code cleared and view redrawn, so callers simply return
    // on false.
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
    return false;
}

namespace {

// Asks until the target layer is one in use: a confirmed layer above the highest is told and
// set to the highest. Returns the dialog's last end code.
template <class Dialog> uint8_t AskWithTargetInUse(int16_t& targetLayer, Dialog dialog) {
    for (;;) {
        const uint8_t code = dialog();
        // A dialog that was not confirmed ends the loop even with a layer out of range, so nobody
        // is kept in it by a bad stored number.
        if (code != kConfirmed || (targetLayer >= 0 && targetLayer <= LayerFiles.HighestLayer))
            return code;
        ShowInfo(GetText(1513, -40) + "?\r\n" + GetText(1423, -40));
        targetLayer = std::clamp<int16_t>(targetLayer, 0, LayerFiles.HighestLayer);
    }
}

uint8_t CopyWithToolDialogOnce(TCamOpSettings& s) {
    enum Item : int { kToolNumber, kTargetLayer, kDeleteOriginal, kSaveWithTool, kItemCount };
    TDialogItem items[20];
    SetToolItem(items[kToolNumber], s.ToolNumber);
    SetTargetLayerItem(items[kTargetLayer], s.TargetLayer);
    SetDeleteOriginalItem(items[kDeleteOriginal], s.DeleteOriginal);
    SetSaveWithToolItem(items[kSaveWithTool], s.SaveWithTool);
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(GetText(3736, -39) + title, items, kItemCount, 5, 0, code);
    if (code != kConfirmed) return code;
    s.ToolNumber = static_cast<int16_t>(std::lround(items[kToolNumber].value));
    s.TargetLayer = static_cast<int16_t>(std::lround(items[kTargetLayer].value));
    s.DeleteOriginal = SwitchChar(items[kDeleteOriginal].value);
    s.SaveWithTool = SwitchChar(items[kSaveWithTool].value);
    return code;
}

// The settings of the copy with tool; true when confirmed with a complete tool.
bool EditCopyWithToolSettings(TCamOpSettings& s, TToolRecord& tool) {
    ReadParamGroup(kCamOpGroup, s);
    // The layer is passed by reference and the dialog writes to the same record, so the range test
    // sees the number just entered.
    if (AskWithTargetInUse(s.TargetLayer, [&s] { return CopyWithToolDialogOnce(s); }) != kConfirmed)
        return false;
    WriteParamGroup(kCamOpGroup, s);
    GetTool(s.ToolNumber, tool);
    return CheckToolComplete(tool, ToolNeedsAll);
}

} // namespace

void CopyWithTool() {
    PendingErrorCode = Code(ErrorCode::None);
    GetWorkingContours();
    if (PendingErrorCode != 0) return; // the main loop shows it
    const Str255 contours = SelectionFileName();
    TCamOpSettings s{};
    TToolRecord tool{};
    // The settings are asked for only after the content check agreed; a refusal of either puts the
    // contours back unchanged.
    if (ConfirmStripContent(contours.view(), 12, 5) && EditCopyWithToolSettings(s, tool)) {
        // Only a whole source layer is emptied. With a selection, deleting drops just the selected
        // contours, so source and target may then be the same layer.
        if (s.DeleteOriginal == 'J' && Drawing.MarkActive == 0 &&
            s.TargetLayer == LayerFiles.ActiveLayer) {
            // Emptying the source layer would take the copy with it.
            ShowInfo(GetText(1921, -40));
            MergeSelectionIntoActiveLayer();
        } else {
            SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
            const int16_t active = LayerFiles.ActiveLayer;
            const int16_t target = s.TargetLayer;
            SetActiveLayer(target);
            const Str255 targetFile = LayerFileName(target);
            // Both are needed: the switch asks for a block, and a negative tool number means there
            // is no tool to describe in it.
            const bool withBlock = s.SaveWithTool == 'J' && s.ToolNumber >= 0;
            TToolBlock block{};
            int32_t start = 0;
            if (withBlock)
                AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool,
                                PathKindContour, block, start);
            TExtentsPairH2R extents{};
            InitExtentsPairH2R(extents);
            GetFileExtents2D(contours.view(), true, extents);
            // The copy must follow the tool block and precede its patching, so that the block
            // stands before the path it belongs to.
            CopyOrAppendFile(contours.view(), targetFile.view(), true);
            if (withBlock) PatchToolBlockAtEnd(targetFile.view(), extents, block, start);
            RefreshLayerCount(target);
            // TakeSourceContours merges into or empties the active layer; with the target still
            // active it would hit the fresh copy.
            SetActiveLayer(active);
            TakeSourceContours(s.DeleteOriginal);
        }
    } else {
        MergeSelectionIntoActiveLayer();
    }
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

void RunCorrectionPass(TCamOpSettings& s, const TToolRecord& tool) {
    const Str255 contours = SelectionFileName(), parking = ParkingFileName();
    // Emptied first because the oriented paths are appended. The contours in the selection file
    // are only read for this, so a further pass can start from them again.
    CreateEmptyFile(parking.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(contours.view(), parking.view(), 0, false, true, orientProgress);
    const int16_t active = LayerFiles.ActiveLayer;
    const int16_t target = s.TargetLayer;
    SetActiveLayer(target);
    const Str255 targetFile = LayerFileName(target);
    const bool withBlock = s.SaveWithTool == 'J' && s.ToolNumber >= 0;
    TToolBlock block{};
    int32_t start = 0;
    if (withBlock)
        AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool, PathKindContour,
                        block, start);
    TExtentsPairH2R extents{};
    ApplyRadiusCorrection(s, tool, extents, targetFile.view());
    // A fixed offset holds for one pass, so callers that want one set it before each call. The
    // reset comes before the operation is stored, so the stored record carries -1.
    s.FixedOffset = -1.0f;
    if (withBlock) PatchToolBlockAtEnd(targetFile.view(), extents, block, start);
    RefreshLayerCount(target);
    // The start of the tool block is recorded with the operation, or -1 when the path was written
    // without one.
    StoreCamOperation(CamOpRadiusCorrection, contours.view(), &s, sizeof s, targetFile.view(),
                      withBlock ? start : -1);
    SetActiveLayer(active);
}

namespace {

// Steps 2 to 13 of the operation on the contours in "VekAR1.TMP": false when the content check
// or the dialog refused. The target layer comes back for the source step.
bool CorrectWorkingContours(TCamOpSettings& s, bool emptiesSource) {
    const Str255 contours = SelectionFileName();
    if (!ConfirmStripContent(contours.view(), 12, 7)) return false;
    TToolRecord tool{};
    uint8_t result = 0;
    EditCamOpSettings(s, tool, result);
    if (result != kConfirmed) return false;
    // Applies only when the caller will empty the whole source layer; the check comes before the
    // snapshot and before anything is written.
    if (emptiesSource && s.DeleteOriginal == 'J' && s.TargetLayer == LayerFiles.ActiveLayer) {
        // Emptying the source layer would take the fresh path with it.
        ShowInfo(GetText(1921, -40));
        return false;
    }
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    // The settings were read from the stored group, so any fixed offset found there is cleared
    // before the pass.
    s.FixedOffset = -1.0f;
    RunCorrectionPass(s, tool);
    return true;
}

} // namespace

void RadiusCorrection() {
    PendingErrorCode = Code(ErrorCode::None);
    if (!FetchWorkingContours()) return;
    const bool selection = Drawing.MarkActive != 0;
    TCamOpSettings s{};
    // The source step runs only after a finished correction; a refusal at any point merges the
    // contours back, so they are not lost.
    if (CorrectWorkingContours(s, !selection))
        TakeSourceContours(s.DeleteOriginal);
    else
        MergeSelectionIntoActiveLayer();
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

bool RadiusCorrectionForEditor() {
    PendingErrorCode = Code(ErrorCode::None);
    TCamOpSettings s{};
    // Contours are neither fetched nor put back here: the caller provides them in the selection
    // file and deals with them afterwards. As no layer gets emptied, the check for source equal to
    // target is switched off.
    const bool ran = CorrectWorkingContours(s, false);
    PendingErrorCode = Code(ErrorCode::None);
    return ran;
}

} // namespace vumo
