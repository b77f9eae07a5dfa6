// Command 702: the radius correction of the active layer with the settings of its row of the
// per-layer table (group 80), into the row's target layer. The front end proposes a target,
// asks for the row and stores it; the engine does the rest.
#include "cam/contour/ContourOperations.h"

#include "cam/contour/CamOpDialogItems.h"
#include "cam/milling/RadiusCorrection.h"
#include "platform/HCommandBar.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace vumo {

namespace {

// The positions in this list are shared by FillRowItems, TakeRowItem and the short form's index
// list, so moving an item means changing all three.
constexpr int kRowItems = 16;

// The sixteen items of the full form; the first only shows the layer's own tool.
void FillRowItems(const TLayerCorrectionRow& r, int16_t layer, TDialogItem (&all)[kRowItems]) {
    SetToolItem(all[0], layer, 4164, layer, layer);
    SetTargetLayerItem(all[1], r.TargetLayer);
    using C = TCorrectionItem;
    SetCorrectionItem(all[2], C::PathOffset, r.PathOffset);
    SetCorrectionItem(all[3], C::CorrectionMode, r.CorrectionMode);
    SetCorrectionItem(all[4], C::RaisedSunk, r.RaisedSunk);
    SetCorrectionItem(all[5], C::MillingDirection, r.MillingDirection);
    SetCorrectionItem(all[6], C::RoundingAngle, r.RoundingAngle);
    SetCorrectionItem(all[7], C::ClearingMethod, r.ClearingMethod);
    SetCorrectionItem(all[8], C::OverlapPercent, r.OverlapPercent);
    SetCorrectionItem(all[9], C::HatchAngle, r.HatchAngle);
    SetDialogItem(all[10], GetText(4165, -39), 'C', SwitchValue(r.LayeredMilling), 0, 1, 5);
    SetDialogItem(all[11], GetText(1879, -39), 'R', r.LayerValue1, 0, 9999, 8, 3);
    SetDialogItem(all[12], GetText(1880, -39), 'R', r.LayerValue2, 0.001f, 9999, 8, 3);
    SetDialogItem(all[13], GetText(1881, -39), 'R', r.LayerValue3, 0, 90, 8, 3);
    SetDialogItem(all[14], GetText(1075, -39), 'B', SwitchValue(r.LayerSwitch), 0, 1, 5);
    SetChoiceItem(all[15], 2596, r.LayerChoice, {GetText(2597, -20), GetText(2598, -20)});
    for (int k = 10; k < kRowItems; ++k) SetPicture(all[k], "SchichtEdit", 160, 63);
}

// The index is the position in the full form, also when the short form is on screen, because
// kShort lists full-form positions. Item values are floats, so choices and the layer number are
// rounded to the nearest whole number first.
void TakeRowItem(int index, const TDialogItem& item, TLayerCorrectionRow& r) {
    const float v = item.value;
    const auto whole = static_cast<int16_t>(std::lround(v));
    switch (index) {
    case 1:
        r.TargetLayer = whole;
        break;
    case 2:
        r.PathOffset = v;
        break;
    case 3:
        r.CorrectionMode = whole;
        break;
    case 4:
        r.RaisedSunk = whole;
        break;
    case 5:
        r.MillingDirection = whole;
        break;
    case 6:
        // An entry of 2 is stored as 5 and one of 200 as 180, the same range the stored row is
        // brought into before the dialog opens.
        r.RoundingAngle = std::clamp(v, 5.0f, 180.0f);
        break;
    case 7:
        r.ClearingMethod = whole;
        break;
    case 8:
        r.OverlapPercent = v;
        break;
    case 9:
        r.HatchAngle = v;
        break;
    case 10:
        r.LayeredMilling = SwitchChar(v);
        break;
    case 11:
        r.LayerValue1 = v;
        break;
    case 12:
        r.LayerValue2 = v;
        break;
    case 13:
        r.LayerValue3 = v;
        break;
    case 14:
        r.LayerSwitch = SwitchChar(v);
        break;
    case 15:
        r.LayerChoice = whole;
        break;
    default: // the tool is only shown
        break;
    }
}

// The dialog in the short form first; end code 10 switches forms. True when confirmed.
bool EditLayerRow(TLayerCorrectionRow& row, int16_t layer) {
    // Full-form positions: the tool, the target layer, RaisedSunk, ClearingMethod, LayeredMilling
    // and LayerValue2.
    static constexpr int kShort[] = {0, 1, 4, 7, 10, 12};
    bool shortForm = true;
    Str255 title;
    GetTextIndented(757, -39, title);
    for (;;) {
        TDialogItem all[kRowItems];
        // The items are rebuilt from the row on every pass, so values already taken into the row
        // show up in the other form after a switch.
        FillRowItems(row, layer, all);
        const uint8_t code = TwoFormDialog(
            GetText(4166, -39) + title, all, shortForm, kShort,
            [&row](int index, const TDialogItem& item) { TakeRowItem(index, item, row); });
        // The row may hold changed values here; the caller works on a copy and drops it on false.
        if (code == EndCancel) return false;
        if (code == 10) {
            shortForm = !shortForm;
            continue;
        }
        return true;
    }
}

} // namespace

// Sixteen layers up, wrapping past the highest: with 50 as the highest, layer 3 gives 19 and layer
// 40 gives 56 % 51 = 5. The highest layer must not be -1, which would make the divisor 0.
int16_t ProposedCorrectionTarget(int16_t layer, int16_t highestLayer) {
    return static_cast<int16_t>((layer + 16) % (highestLayer + 1));
}

void LayerRadiusCorrection() {
    const int16_t layer = LayerFiles.ActiveLayer;
    // The layer number indexes the table's rows directly, so anything outside 0 to 50 ends here.
    if (layer < 0 || layer > 50) return;
    auto table = std::make_unique<TLayerCorrectionTable>();
    // The whole table is read and later written back, which keeps the rows of the other layers.
    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    TLayerCorrectionRow row = table->Rows[layer];
    if (row.TargetLayer < 0 || row.TargetLayer == layer ||
        row.TargetLayer > LayerFiles.HighestLayer)
        row.TargetLayer = ProposedCorrectionTarget(layer, LayerFiles.HighestLayer);
    // A short or damaged group must not bring a rounding angle of 0 to the offset engine.
    const float angle = row.RoundingAngle;
    // The comparison is written so that a NaN fails it and becomes 5 too; std::clamp would pass a
    // NaN on.
    row.RoundingAngle = angle >= 5.0f ? std::min(angle, 180.0f) : 5.0f;

    PendingErrorCode = Code(ErrorCode::None);
    MergeSelectionIntoActiveLayer();
    if (!FetchWorkingContours()) return;
    if (!EditLayerRow(row, layer)) return;
    // The row is stored before the target is checked, so the other settings survive the message
    // below; a target equal to the layer is replaced by a proposal on the next run.
    table->Rows[layer] = row;
    WriteParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    // Source and target must differ. Besides the user's entry, the proposal can lead here: with 15
    // as the highest layer, (layer + 16) % 16 is the layer itself.
    if (row.TargetLayer == layer) {
        ShowInfo(GetText(1921, -40));
        return;
    }
    // The snapshot comes after the last early return, so a cancelled command adds no undo step,
    // and before the engine changes the layers.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    // The engine gets no arguments, so the table must be written by now.
    ApplyRadiusCorrectionPerLayer();
    RefreshLayerCount(row.TargetLayer);
    RedrawViewKind(2);
}

} // namespace vumo
