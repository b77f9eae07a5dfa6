#include "cam/contour/ContourOperations.h"

#include "cam/tools/ToolTable.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/VumoPar.h"
#include "text/TextLineStore.h"
#include "toolpath/blocks/ToolBlocks.h"
#include "toolpath/blocks/WorkingContours.h"
#include "toolpath/milling/RadiusCorrection.h"
#include "toolpath/paths/PathDirection.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

constexpr uint8_t kConfirmed = 8, kCancelled = EndCancel;

// A choice item whose entries are messages (right-aligned to the field) or fixed texts.
void SetChoiceItem(TDialogItem& item, int16_t label, float value,
                   std::initializer_list<Str255> entries) {
    SetDialogItem(item, GetText(label, -39), 'A', value, 1, static_cast<float>(entries.size()));
    item.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (const Str255& e : entries) item.list->entries[k++] = ShortString<20>(e.view());
}

// The twelve items of the full form in their order; the short form shows items 1, 2, 5 and 10.
void FillCamOpItems(const TCamOpSettings& s, TDialogItem (&all)[12]) {
    SetDialogItem(all[0], GetText(2155, -39), 'W', s.ToolNumber, 0, 199);
    all[0].previewFlags = 1;
    SetDialogPicture(all[0], "CAM_Werkzeug.GIF", 200, 120);
    SetDialogItem(all[1], GetText(1423, -39), 'L', s.TargetLayer, 0, LayerFiles.HighestLayer);
    SetDialogPicture(all[1], "CAM_LayerauswKl.GIF", 203, 120);
    SetDialogItem(all[2], GetText(1478, -39), 'S', s.PathOffset, -99.999f, 99.999f, 8, 3);
    SetDialogPicture(all[2], "CAM_KontOffs.GIF", 159, 142);
    SetChoiceItem(all[3], 1479, s.CorrectionMode,
                  {Str255("      2D"), Str255("   2D+3D"), Str255("      3D")});
    SetDialogPicture(all[3], "CAM_KorrVerfahren.GIF", 200, 62);
    SetChoiceItem(all[4], 1480, s.RaisedSunk,
                  {PadLeft(GetText(1549, -8).view(), 8), PadLeft(GetText(1550, -8).view(), 8)});
    SetDialogPicture(all[4], "CAM_erh-vert_200x92.GIF", 200, 92);
    SetChoiceItem(all[5], 1481, s.MillingDirection, {GetText(1472, -20), GetText(1473, -20)});
    SetDialogPicture(all[5], "CAM_MitlGegenl_200x93.GIF", 200, 93);
    SetDialogItem(all[6], GetText(1482, -39), 'S', s.RoundingAngle, 5, 180, 8, 3);
    SetDialogPicture(all[6], "CAM_AbrundWink.GIF", 200, 141);
    SetDialogItem(all[7], GetText(2092, -39), 'c', SwitchValue(s.DeleteOriginal), 0, 1, 5);
    SetDialogPicture(all[7], "CAM_OrgLoesch.GIF", 158, 142);
    SetDialogItem(all[8], GetText(2314, -39), 'C', SwitchValue(s.SaveWithTool), 0, 1, 5);
    SetDialogPicture(all[8], "CAM_SpeichMitWZ.GIF", 200, 107);
    SetChoiceItem(all[9], 2896, s.ClearingMethod,
                  {GetText(529, -20), GetText(2897, -20), GetText(530, -20), GetText(531, -20)});
    SetDialogPicture(all[9], "CAM_Abraeumverf1.GIF", 200, 142);
    SetDialogItem(all[10], GetText(2898, -39), 'S', s.OverlapPercent, 0, 90, 8, 3);
    SetDialogPicture(all[10], "CAM_Überlapp.GIF", 200, 141);
    SetDialogItem(all[11], GetText(141, -39), 'S', s.HatchAngle, -180, 180, 8, 3);
    SetDialogPicture(all[11], "CAM_SchraffWink.GIF", 200, 142);
}

// Writes the value of one item back into its field (index into the full form).
void TakeCamOpItem(int index, const TDialogItem& item, TCamOpSettings& s) {
    const float v = item.value;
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
    const bool shortForm = s.DialogForm == 1;
    TDialogItem items[20];
    int shown[12];
    int n = 0;
    for (int k = 0; k < 12; ++k) {
        if (shortForm && std::find(std::begin(kShort), std::end(kShort), k) == std::end(kShort))
            continue;
        shown[n] = k;
        items[n++] = std::move(all[k]);
    }
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(GetText(1476, -39) + title, items, static_cast<uint16_t>(n), 5, shortForm ? 1 : 2,
                code);
    if (code != EndCancel && code != 10)
        for (int k = 0; k < n; ++k) TakeCamOpItem(shown[k], items[k], s);
    return code;
}

} // namespace

void EditCamOpSettings(TCamOpSettings& s, TToolRecord& tool, uint8_t& result) {
    ReadParamGroup(kCamOpGroup, s);
    // A short or damaged group must not bring a rounding angle of 0 to the offset engine.
    if (!(s.RoundingAngle >= 5.0f)) s.RoundingAngle = 5.0f;
    s.RoundingAngle = std::min(s.RoundingAngle, 180.0f);
    for (;;) {
        const uint8_t code = CamOpDialogOnce(s);
        if (code == EndCancel) {
            result = EndCancel;
            return;
        }
        if (code == 10) {
            s.DialogForm = s.DialogForm == 1 ? 2 : 1;
            continue;
        }
        if (s.TargetLayer > LayerFiles.HighestLayer || s.TargetLayer < 0) {
            ShowInfo(GetText(1513, -40) + "?\r\n" + GetText(1423, -40));
            s.TargetLayer = std::clamp<int16_t>(s.TargetLayer, 0, LayerFiles.HighestLayer);
            continue;
        }
        break;
    }
    WriteParamGroup(kCamOpGroup, s);
    GetTool(s.ToolNumber, tool);
    result = CheckToolComplete(tool, ToolNeedsAll) ? kConfirmed : kCancelled;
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
    if (emptiesSource && s.DeleteOriginal == 'J' && s.TargetLayer == LayerFiles.ActiveLayer) {
        // Emptying the source layer would take the fresh path with it.
        ShowInfo(GetText(1921, -40));
        return false;
    }
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    const Str255 parking = ParkingFileName();
    CreateEmptyFile(parking.view());
    OrientPathsAppend(contours.view(), parking.view(), 0, false, true);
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
    s.FixedOffset = -1.0f;
    TExtentsPairH2R extents{};
    ApplyRadiusCorrection(s, tool, extents, targetFile.view());
    if (withBlock) PatchToolBlockAtEnd(targetFile.view(), extents, block, start);
    RefreshLayerCount(target);
    StoreCamOperation(CamOpRadiusCorrection, contours.view(), &s, sizeof s, targetFile.view(),
                      withBlock ? start : -1);
    SetActiveLayer(active);
    return true;
}

} // namespace

void RadiusCorrection() {
    PendingErrorCode = 0;
    GetWorkingContours();
    if (PendingErrorCode != 0) {
        PendingErrorCode = 0;
        RedrawViewKind(2);
        return;
    }
    const bool selection = Drawing.MarkActive != 0;
    TCamOpSettings s{};
    if (CorrectWorkingContours(s, !selection)) {
        if (s.DeleteOriginal != 'J') {
            MergeSelectionIntoActiveLayer();
        } else if (selection) {
            DropSelection();
        } else {
            const int16_t layer = LayerFiles.ActiveLayer;
            CreateEmptyFile(LayerFileName(layer).view());
            RefreshLayerCount(layer);
            DeleteTextLinesOfLayer(layer);
        }
    } else {
        MergeSelectionIntoActiveLayer();
    }
    PendingErrorCode = 0;
    RedrawViewKind(2);
}

bool RadiusCorrectionForEditor() {
    PendingErrorCode = 0;
    TCamOpSettings s{};
    const bool ran = CorrectWorkingContours(s, false);
    PendingErrorCode = 0;
    return ran;
}

} // namespace vumo
