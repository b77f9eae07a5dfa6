// The HP-GL output of the machine dialects (command 3109): the menu of the eighteen dialects,
// the automatic output with the dialect used last, the settings check, the settings dialogs of
// parameter group 2, the option dialogs of five dialects, and the output run that writes a path
// file to the serial port, a file or the printer.
#pragma once

#include "machine/HpglWriter.h"
#include "state/HpglSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// The HP-GL menu: the dialects, the output and port settings and the help.
void RunHpglMenu(std::string_view input);
// Output with the stored dialect; the menu when no output has stored one yet.
void RunHpglAuto(std::string_view input);
// The settings check of the dialect, then the output run.
void OutputHpglDialect(int16_t dialect, std::string_view input);
// Warns and opens the settings dialogs when the separator, the step or the port settings do
// not suit the dialect.
void CheckHpglDialectSettings(int16_t dialect);
// The whole output run. An empty output name asks for one (file mode) or takes the print file
// (printer mode); the port mode never uses a name. False when the run wrote nothing (cancelled
// dialog, stopped, a port or file failure).
bool WriteHpglFile(std::string_view input, std::string_view output, int16_t dialect);

// The settings dialogs of parameter group 2: the output settings and the serial line.
void EditSerialSettings();
void EditHpglSettings();
// Turns a stored output destination "D" into "J" (written back at once).
void UpgradeHpglOutputFlag();
// The option dialogs of five dialects: on confirmation the values go into the settings and the
// group is written back; false when cancelled.
bool EditPortatecOptions(THpglSettings& s);
bool EditMultiCamOptions(THpglSettings& s);
bool EditZuendMLineOptions(THpglSettings& s);
bool EditZuend2DOptions(THpglSettings& s);
bool EditVhfOptions(THpglSettings& s);

// The print file of the printer mode in the program folder.
constexpr const char* kHpglPrintFile = "PlthDat.prn";

} // namespace vumo
