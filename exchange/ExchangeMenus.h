// The import menu, the export menu and the machine list menu: icon menus that offer the three
// most recently used commands and an entry that opens the full list, and run the chosen command
// through the file dispatcher.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// An entry of the full lists: the label padded to 19 characters, then the command in 4 digits.
using TMenuTableEntry = ShortString<24>;

constexpr int kImportMenuEntries = 20;
constexpr int kExportMenuEntries = 25;
extern const TMenuTableEntry ImportMenuTable[kImportMenuEntries];
extern const TMenuTableEntry ExportMenuTable[kExportMenuEntries];

// Characters 20-23 of an entry as a number, 0 when they do not read as one.
int16_t CommandOfMenuEntry(const TMenuTableEntry& entry);
// The lists as the menus show them: entries whose stored label is no name of a format (the
// export helper, the automatic DIN/ISO export, the German words) take their labels from the
// message file, in the language of the menus.
void CopyExportMenuTable(TMenuTableEntry (&table)[kExportMenuEntries]);
void CopyImportMenuTable(TMenuTableEntry (&table)[kImportMenuEntries]);
// The message of the shown label of a list's command, 0 when the stored label is shown.
int16_t MenuLabelMessage(int16_t command);

// The recent lists of parameter group 21, most recent first.
void ReadRecentImportCommands(int16_t (&commands)[3]);
void ReadRecentExportCommands(int16_t (&commands)[3]);
// An import command already listed keeps its place; a new one goes first.
void PutRecentImportCommand(int16_t command);
// An export command always moves to the front.
void PutRecentExportCommand(int16_t command);

// Returns the chosen import command (0 when cancelled); with dispatch set, runs it on the active
// layer file. CurrentCommand is 0 afterwards.
int16_t ShowImportMenu(bool dispatch);
// Runs the chosen export commands on the file until the user cancels.
void ShowExportMenu(std::string_view file);
// Runs the chosen output targets on the file until the user cancels.
void ShowMachineListMenu(std::string_view file);

} // namespace vumo
