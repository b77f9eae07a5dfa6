// Small helpers shared by the settings dialogs of the contour operations: choice items, their
// pictures and the yes/no switches stored as 'J' and 'N'.
#pragma once

#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>

namespace vumo {

inline void SetPicture(TDialogItem& item, const char* key, int16_t width, int16_t height) {
    item.pictureKey = ShortString<39>(key);
    item.pictureWidth = width;
    item.pictureHeight = height;
}

// A switch shows 1 for 'J' and stores 'J' only for exactly 1.
inline float SwitchValue(char c) {
    return c == 'J' ? 1.0f : 0.0f;
}
inline char SwitchChar(float v) {
    return v == 1.0f ? 'J' : 'N';
}

// The items that the radius correction dialogs share, with their labels, ranges and pictures.
enum class TCorrectionItem {
    PathOffset,
    CorrectionMode,
    RaisedSunk,
    MillingDirection,
    RoundingAngle,
    ClearingMethod,
    OverlapPercent,
    HatchAngle
};
void SetCorrectionItem(TDialogItem& item, TCorrectionItem which, float value);

// The rows most operations open with and close with, each with its picture: the tool (with its
// preview), the target layer (one of those in use), the source's deletion and the tool block.
void SetToolItem(TDialogItem& item, float tool, int16_t label = 2155, float lowest = 0,
                 float highest = 199);
void SetTargetLayerItem(TDialogItem& item, float layer, int16_t label = 1423, int width = 8);
void SetDeleteOriginalItem(TDialogItem& item, char value, char kind = 'B', int16_t label = 2092);
void SetSaveWithToolItem(TDialogItem& item, char value, char kind = 'B', int16_t label = 2314);

// Shows a dialog that has a short and a full form (end code 10 switches): all rows, or in the
// short form only those listed. Unless cancelled or switched, take(index, item) gets each shown
// row with its index among all. Returns the end code.
template <class Take>
uint8_t TwoFormDialog(const Str255& title, std::span<TDialogItem> all, bool shortForm,
                      std::span<const int> shortRows, Take take) {
    constexpr int kMostRows = 20;
    TDialogItem items[kMostRows];
    int shown[kMostRows];
    uint16_t n = 0;
    for (int k = 0; k < static_cast<int>(all.size()) && n < kMostRows; ++k) {
        if (shortForm && std::find(shortRows.begin(), shortRows.end(), k) == shortRows.end())
            continue;
        shown[n] = k;
        items[n++] = std::move(all[k]);
    }
    uint8_t code = 0;
    ParamDialog(title, items, n, 5, shortForm ? 1 : 2, code);
    if (code != EndCancel && code != 10)
        for (int k = 0; k < n; ++k) take(shown[k], items[k]);
    return code;
}

} // namespace vumo
