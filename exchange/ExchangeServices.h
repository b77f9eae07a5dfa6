// Import and export: the commands the dispatcher hands over, the file dispatcher's vector file
// exports and the file named on the command line. Of the exchange formats this version has the
// program's own vector files; each other command says that it is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Opens a file named as the first argument (".SLD", ".RO1", ".H2R"), after the question whether
// to save a drawing in work; other arguments and other kinds of file are ignored.
void OpenCommandLineFile(const std::vector<std::string>& arguments);
// Writes a vector file (as a rule the path file) as an ".H2R" file of 9-byte records, asking for
// the name (folder of parameter group 9) and whether to remove the layer markers.
void ExportH2R(std::string_view file);
// The file command of CurrentCommand on a vector file: so far the merge of a drawing or vector
// file into the drawing (3014) and the vector file exports 3106 (".RO1"), 3110 and 3111 (".H2R").
// False for a command that is not one of them; a pending error is shown at the end in every case.
bool DispatchFileCommand(std::string_view file, bool automatic);
void ExportCommand(uint16_t command);     // 3184, 3185
void MultipleExportCommand();             // 3186
void CloseProject();                      // 3192
void ProjectMenu();                       // 3194
void SaveProject();                       // 3195
void PresetOutputCommand();               // 3196
void RunOutputPipeline(uint16_t options); // 3198 (7), 3199 (8), 3232 (136)
void LayerContentsReport(int16_t mode);   // 8917
void ImportMenuTable(int16_t mode);       // 9925
void PdfImportDefaults();
void PdfPageDefaults();

} // namespace vumo
