// Small helpers shared by the settings dialogs of the contour operations: choice items, their
// pictures and the yes/no switches stored as 'J' and 'N'.
#pragma once

#include "platform/HMessages.h"
#include "platform/HParamDialog.h"

#include <initializer_list>
#include <memory>

namespace vumo {

// A choice item whose entries are messages (right-aligned to the field) or fixed texts.
inline void SetChoiceItem(TDialogItem& item, int16_t label, float value,
                          std::initializer_list<Str255> entries) {
    SetDialogItem(item, GetText(label, -39), 'A', value, 1, static_cast<float>(entries.size()));
    item.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (const Str255& e : entries) item.list->entries[k++] = ShortString<20>(e.view());
}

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

} // namespace vumo
