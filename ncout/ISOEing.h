// The NC output settings: a popup on the right of the screen with the current controller, its
// default extension and nine general values of parameter group 14, the controller chooser and
// the special settings of each controller (its option row and the fields only it reads).
#pragma once

#include "state/NcSettings.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The chosen controller code 0..124 after confirmation (also when unchanged; group 14 is then
// written back whole), -1 after cancel (nothing is written).
int16_t NcOutputSettingsDialog();
// Edits the option row and the special fields of the code in settings.ControllerIndex; the
// copy keeps what was there on cancel.
void ControllerOptionsDialog(TNcOutputSettings& settings);
// The special settings of codes 39 and 108 (tool change, axis signs) and of code 100 (tool
// change alone).
void ToolChangeOptionsDialog(TNcOutputSettings& settings);
void TurningOptionsDialog(TNcOutputSettings& settings);

// The areas of the settings popup, for a pointer that wants to reach them: 0 title bar,
// 1 title Cancel, 2 title OK, 3 "Parameter", 4 "OK", 5 "Cancel", 6 controller name,
// 7 extension, 8-16 the value rows 1-9.
constexpr int kNcSettingsAreas = 17;
void NcSettingsAreaPoint(int area, int16_t& x, int16_t& y);

} // namespace vumo
