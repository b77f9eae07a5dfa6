/*
 * Edits the milling feature settings of one parameter group through a dialog built from numbered
 * rows. Each public function passes a list of row numbers to EditSettings, which reads the group,
 * fills one item per row, runs the dialog and writes the group back unless it was cancelled.
 * SettingsItem and TakeSettingsItem are the two directions of one mapping, so a row number must
 * mean the same field and the same conversion in both.
 */
#include "toolpath/features/FeatureDialogs.h"

#include "kernel/features/MillFeatureSettings.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/LayerState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace vumo {

namespace {

uint8_t EndCodeOf(const TDialogItem (&items)[20]) {
    return DialogEndCode(items) == EndCancel ? uint8_t{EndCancel} : kConfirmed;
}

// The value counts from 1, so the upper limit is the number of entries: three cycle names allow 1
// to 3. The item owns its list through the unique_ptr.
void SetChoice(TDialogItem& item, int16_t label, float value,
               std::initializer_list<int16_t> entries) {
    SetDialogItem(item, GetText(label, -39), 'A', value, 1, static_cast<float>(entries.size()));
    item.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (int16_t e : entries) item.list->entries[k++] = ShortString<20>(GetText(e, -20).view());
}

// Dialog values are floats; rounding rather than truncating keeps a 2.9999 from becoming 2.
int16_t Whole(float v) {
    return static_cast<int16_t>(std::lround(v));
}

// The rows of the settings dialogs, by their place in the full dialog (1 .. 10).
void SettingsItem(int row, TDialogItem& item, const TMillFeatureSettings& s) {
    switch (row) {
    case 1:
        SetDialogItem(item, GetText(2700, -39), 'S', s.SlowDownFeed, 1, 100, 8, 3);
        break;
    case 2:
        SetDialogItem(item, GetText(2701, -39), 'S', s.SlowDownLength, 0, 10000, 8, 3);
        break;
    case 3:
        SetDialogItem(item, GetText(3276, -39), 'S', s.FirstPlungeFeed, 1, 100, 8, 3);
        break;
    case 4:
        SetChoice(item, 3913, s.DrillCycle, {3914, 3915, 3916});
        break;
    // A stored 60 is shown as 30. The shown range 5 to 90 therefore limits the stored angle to 0
    // to 85.
    case 5: // shown from the surface, stored from the vertical
        SetDialogItem(item, GetText(2702, -39), 'S', 90 - s.RampAngle, 5, 90, 8, 3);
        break;
    case 6:
        SetChoice(item, 2988, s.CutOutDirection, {1472, 1473});
        break;
    case 7:
        SetDialogItem(item, GetText(3388, -39), 'I', s.TabCount, 0, 4);
        break;
    case 8:
        SetDialogItem(item, GetText(3389, -39), 'S', s.FirstTabAngle, -180, 360, 8, 3);
        break;
    case 9:
        SetDialogItem(item, GetText(3390, -39), 'S', s.TabWidth, 0, 100, 8, 3);
        break;
    case 10:
        SetDialogItem(item, GetText(3391, -39), 'S', s.TabHeight, 0, 10, 8, 3);
        break;
    default:
        break;
    }
}

void TakeSettingsItem(int row, const TDialogItem& item, TMillFeatureSettings& s) {
    const float v = item.value;
    switch (row) {
    case 1:
        s.SlowDownFeed = v;
        break;
    case 2:
        s.SlowDownLength = v;
        break;
    case 3:
        s.FirstPlungeFeed = v;
        break;
    case 4:
        s.DrillCycle = Whole(v);
        break;
    case 5:
        s.RampAngle = 90 - v;
        break;
    case 6:
        // Clamped before the narrowing cast, so the stored byte is 1 or 2 whatever the dialog
        // returns.
        s.CutOutDirection = static_cast<uint8_t>(std::clamp<int>(Whole(v), 1, 2));
        break;
    case 7:
        s.TabCount = Whole(v);
        break;
    case 8:
        s.FirstTabAngle = v;
        break;
    case 9:
        s.TabWidth = v;
        break;
    case 10:
        s.TabHeight = v;
        break;
    default:
        break;
    }
}

void EditSettings(std::initializer_list<int> rows) {
    TMillFeatureSettings s{};
    // The whole group is read first, so that settings without a row in this dialog keep their
    // values when the group is written back.
    ReadParamGroup(kMillFeatureGroup, s);
    TDialogItem items[20];
    int n = 0;
    for (int row : rows) SettingsItem(row, items[n++], s);
    uint8_t code = 0;
    ParamDialog(GetText(2699, -39), items, static_cast<uint16_t>(n), 5, 0, code);
    if (EndCodeOf(items) != kConfirmed) return;
    // Items are packed from 0 in list order, not by row number, so this second walk must use the
    // same list in the same order.
    n = 0;
    for (int row : rows) TakeSettingsItem(row, items[n++], s);
    WriteParamGroup(kMillFeatureGroup, s);
}

} // namespace

void MillFeatureParamsDialog() {
    EditSettings({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}
void DrillParamsDialog() {
    EditSettings({3, 4});
}
void RampAndTabParamsDialog() {
    EditSettings({5, 7, 8, 9, 10});
}

} // namespace vumo
