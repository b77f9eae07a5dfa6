// Import and export: the commands the dispatcher hands over and the file named on the command
// line. This version does not have the exchange formats yet; each command says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

// Opens a file named as the first argument (".SLD", ".RO1", ".H2R"); others are ignored.
void OpenCommandLineFile(const std::vector<std::string>& arguments);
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
