// The factory settings of the parameter image, group by group.
#pragma once

#include "state/VumoPar.h"

#include <cstdint>

namespace vumo {

void SetDefaultParams();
void SetNcOutputDefaults();
// Parameter group 22 (direct machine control) with its factory values.
void SetMachineSettingsDefaults();
void ResetTextFontSettings();
void ResetIntersectionMarks();
// Guide line group 1 or 44 with every slot free.
void ResetGuideLines(int16_t group);
// Group 80, the per-layer compensation settings, with its factory values.
void ResetLayerCorrectionSettings();
// The tools of layers 0 .. 49 in the tool table (parameter group 15) back to their blank entries.
void ResetLayerTools();
// The controller names of group 14's table (at most 21 characters, bytes of the Windows code page).
extern const char* const kControllerNames[kControllerCount];
// The blank-padded entry as it is stored.
TControllerEntry ControllerEntryName(int16_t n);
struct TToolRecord;
// Entry n of the factory tool table (parameter group 15): the default tool in layer n's colour.
void BlankToolEntry(int16_t n, TToolRecord& tool);
void InitTextFontRecord(uint8_t record[160]);

} // namespace vumo
