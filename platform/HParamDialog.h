// The generic parameter dialog: a popup with OK and Cancel in its title bar, an optional picture
// and tool preview band, and one row per item (label left, value field right). The caller
// describes the rows in an array of at least 20 items and reads the edited values, the end code,
// the current item and a changed flag back from it (the results go into the 20th record).
#pragma once

#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <memory>

namespace vumo {

struct TDialogItem {
    ShortString<39> label;
    ShortString<16> text;                // the value of 'T' and 'F' items
    float value = 0;                     // yes/no kinds 1.0 or 0.0; 'A' the chosen list entry
    float maximum = 0, minimum = 0;      // the 20th record's minimum receives the current item
    std::unique_ptr<TDropDownList> list; // the choices of an 'A' item; freed by the dialog
    char kind = 'F';
    uint8_t width = 8;    // the 20th record's width receives the changed flag
    uint8_t decimals = 0; // cleared on return; the 20th record's receives the end code
    ShortString<39> pictureKey;
    int16_t pictureWidth = 0, pictureHeight = 0;
    uint8_t previewFlags =
        0; // low 4 bits 1: the tool number of the preview; high 4 bits the chooser variant
};

// Index of the record that receives the results.
constexpr int kDialogResultItem = 19;
// The results of a closed dialog, kept in its result record.
inline uint8_t DialogEndCode(const TDialogItem* items) {
    return items[kDialogResultItem].decimals;
}
// The item (from 1) that was current when the dialog ended.
inline int DialogCurrentItem(const TDialogItem* items) {
    return static_cast<int>(items[kDialogResultItem].minimum);
}
inline bool DialogChanged(const TDialogItem* items) {
    return items[kDialogResultItem].width == 1;
}
// Count bits above the number of items.
constexpr uint16_t kDialogClickOutsideEnds = 128, kDialogEndOnFirstChange = 256;
// The end code of a dialog left by its OK button (that of F1).
constexpr uint8_t kConfirmed = 8;

struct TParamDialogState {
    // The tool picker of the tool table (installed at start-up) with its value and variant.
    THook ToolChooserHook = nullptr;
    int32_t ToolChooserValue = 0;
    int32_t ToolChooserVariant = 0;
    // The layer picker (installed at start-up): starts at the given layer and gives the one
    // picked back in place; false when nothing was picked.
    bool (*LayerChooserHook)(int16_t& layer) = nullptr;
};
extern TParamDialogState ParamDialogs;

// buttonMode: -1 no dimming, 0 dimmed, 1 and 2 dimmed with an extra button (end code 10).
void ParamDialog(const Str255& title, TDialogItem* items, uint16_t count, int16_t placement,
                 int16_t buttonMode, uint8_t& endCode);
void ParamDialogEx(const Str255& title, TDialogItem* items, uint16_t count,
                   const Str255& pictureKey, int16_t pictureWidth, int16_t pictureHeight,
                   int16_t placement);
void ParamDialogNoDim(const Str255& title, TDialogItem* items, uint16_t count,
                      const Str255& pictureKey, int16_t pictureWidth, int16_t pictureHeight,
                      int16_t placement);
void ParamDialogHelp(const Str255& title, TDialogItem* items, uint16_t count,
                     const Str255& pictureKey, int16_t pictureWidth, int16_t pictureHeight);
void ShowParamDialog(const Str255& title, TDialogItem* items, uint16_t count);
// Describes one row: its label, kind, value, range, field width and decimals.
TDialogItem& SetDialogItem(TDialogItem& item, const Str255& label, char kind, float value,
                           float minimum, float maximum, int width = 8, int decimals = 0);
void EditValuesDialog(const Str255& title, const Str255& label1, float& value1,
                      const Str255& label2, float& value2, const Str255& label3, float& value3,
                      const Str255& label4, float& value4, int16_t count, uint8_t& endCode);

} // namespace vumo
