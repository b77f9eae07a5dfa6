// Naming of NC output: the default extension of each controller, the check and storing of a
// chosen output name, and the output with the stored controller and file name.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The default extension with its point, or empty (codes outside 0-124 included).
ShortString<4> DefaultNcExtension(int32_t code);
// Whether a chosen output path may be used for the controller; a refused or doubtful name is
// explained in an information box.
bool CheckNcOutputName(int32_t code, std::string_view path);
// Keeps an accepted output path: its folder as the export folder (group 11) and the path as
// the stored output file name (group 14).
void StoreNcOutputName(std::string_view path);
// The entry points answer true only when a whole program was written; a refused code, a
// cancelled dialog or run, an unreadable input or a write error give false.
// "DIN/ISO auto": writes with the stored controller and output file name and asks nothing.
bool OutputNcAuto(std::string_view inputFile);
// The output file of a controller through the file dialog (export folder, the controller's
// default extension); empty when cancelled or refused. An accepted name is stored.
Str255 ChooseNcOutputName(int maxLength, int32_t code);
// "DIN/ISO": the settings dialog chooses the controller, the file dialog the output file.
bool ChooseNcAndWrite(std::string_view inputFile);
// Output for a given controller after asking for the output file; a negative code asks for the
// controller as well.
bool OutputNcForMachine(std::string_view inputFile, int32_t code);
// Output for the stored controller after asking for the output file.
bool OutputNcStoredController(std::string_view inputFile);
// The editor of the four program note lines (settings group 56), titled with the caller's text.
void ProgramNotesDialog(std::string_view title);

struct TProgramNotes {
    ShortString<50> Lines[4];
};
static_assert(sizeof(TProgramNotes) == 204, "parameter group 56 is 204 bytes");
constexpr int16_t kProgramNotesGroup = 56;

} // namespace vumo
