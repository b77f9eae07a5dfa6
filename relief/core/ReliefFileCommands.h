// The relief file commands: a relief file loaded into the working relief and the working relief
// saved, LANG reliefs (".RLF") imported and exported, BFF height files imported, the working relief
// written as an ISO point program, kept as the background relief, and the relief options. Each
// asks for its file (folders kept in parameter groups 13 and 50), runs its engine on the working
// relief and says what went wrong; a cancelled file dialog changes nothing. A file that replaces
// the working relief keeps an undo step of the relief before.
#pragma once

#include "state/ReliefSettings.h"

#include <cstdint>

namespace vumo {

// `SaveReliefCommand` (relief/core/ReliefCoreServices.h) is the save of this family.
void LoadReliefCommand();       // 1751
void StoreReliefAsBackground(); // 1771
void EditReliefOptions();       // 1782, the relief options dialog
void ImportRlfCommand();        // 3301
void ExportRlfCommand();        // 3302
void ImportBffCommand();        // 3305
void ExportReliefAsIso();

// Byte 9 of the relief settings: the file class of the save dialog.
uint8_t GetSaveFileClassOption();
// The smaller of the two height limits: generator dialogs take heights within +- this.
float GetMaxReliefHeight();

// The three values of the relief options dialog, as it shows them: packed files offered in the
// save dialog (byte 9), the full new-relief dialog (byte 8 inverted), the slope contrast step
// (byte 11).
struct TReliefOptionValues {
    float SaveFileClass = 0, FullNewReliefForm = 0, SlopeContrastStep = 0;
};
TReliefOptionValues ReliefOptionValues(const TReliefSettings& settings);
// The confirmed values back into the settings, rounded to whole numbers.
void ApplyReliefOptionValues(const TReliefOptionValues& values, TReliefSettings& settings);

} // namespace vumo
