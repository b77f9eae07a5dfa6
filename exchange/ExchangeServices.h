// Import and export: the file dispatcher through which every import and export runs, the H2R
// export and the file named on the command line. The exchange formats this version does not
// have yet say that they are missing.
#pragma once

#include "platform/CommandTable.h"
#include "state/ShortString.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Opens a file named as the first argument (".SLD", ".RO1", ".H2R"), after the question whether
// to save a drawing in work; other arguments and other kinds of file are ignored.
void OpenCommandLineFile(const std::vector<std::string>& arguments);
// The file dialogs of the imports and exports: the dialog starts in the folder kept in the
// parameter group (50 imports, 11 exports), and a confirmed choice writes its folder back. Empty
// when cancelled.
Str255 ChooseFileInGroupFolder(int16_t group, std::string_view extension, uint8_t fileClass,
                               uint8_t mode);
// Writes a vector file (as a rule the path file) as an ".H2R" file of 9-byte records, asking for
// the name (folder of parameter group 9) and whether to remove the layer markers.
void ExportH2R(std::string_view file);
// The file dispatcher: a command on a vector file: the view commands, the imports (each after
// merging the selection back and taking an undo snapshot) and the exports (3100-3249).
// Automatic asks the operations that have an automatic variant to use their stored settings.
// False for a command that is not a file command; a pending error is shown at the end in every
// case. Formats this version does not have report that.
bool DispatchFileCommand(uint16_t command, std::string_view file, bool automatic);
// The file dispatcher's table.
using TFileCommandRun = void (*)(uint16_t command, const Str255& file, bool automatic);
std::span<const TCommandRow<TFileCommandRun>> FileCommandRows();
void LayerContentsReport(int16_t mode); // 8917
void PdfImportDefaults();
void PdfPageDefaults();

} // namespace vumo
