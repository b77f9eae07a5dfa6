// CAM operations and tools: the commands the dispatcher hands over. Those this version does not
// have yet say so.
#pragma once

#include "cam/stamp/StampMode.h"     // RunStampMode: 9929
#include "cam/tools/ToolBlockEdit.h" // EditLayerToolCommand, EditToolBlocksOfFile: 945, 3099
#include "cam/tools/ToolEditor.h"    // SelectTool: 944
#include "cam/tools/ToolLibrary.h"   // ExportToolTable, ImportToolTable: 3095, 3096
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

bool MarkChoiceMenu();                 // 45
void UnmarkAllCommand();               // 410
void MarkInLayerCommand();             // 412
void PathInfoCommand();                // 413
void NestingMenu();                    // 648
void SplineEditCommand();              // 649
void NestingCommand();                 // 663
void DrillingMenu();                   // 801
void ApproachMenu();                   // 853
void HoldingTabsCommand(int16_t mode); // 854 (0), 860 (1)
void ClearingMenu();                   // 855
void DrillingCommand(int16_t mode);    // 857 (0), 861 (1)
void SearchPathsCommand();             // 858
void VortexMillingMenu();              // 862
void SimulationMenu();                 // 1003
void ExportMaxFieldCommand();          // 3197

} // namespace vumo
