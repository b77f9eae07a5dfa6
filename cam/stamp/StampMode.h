// Stamp mode: a workspace for cutting stamps and raised or sunken lettering out of the contours
// of one drawing layer. The active layer is rendered into the stamp contours "VekARH0.TMP"; the
// stamp operations write tool paths into the tool-path layer files "WLayer0.TMP" ..
// "WLayer11.TMP", which are looked at, exported, taken over or discarded from here.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Whether any tool-path layer file holds records (the indicator "_LDWLayer").
extern uint8_t PathLayersInUse;

void RunStampMode(int16_t menuGroup);
// Runs a command of the stamp mode's tables; false when neither table holds it.
bool RunStampCommand(uint16_t command);
// The command numbers of both tables.
std::vector<uint16_t> StampCommands();

// Renders the active layer into the stamp contours, draws them and gives back their extents
// widened to the work area.
void BuildStampContours(TExtentsPairH2R& extents);

struct TStampContourCount {
    int32_t records = 0, closed = 0, open = 0;
};
TStampContourCount CountStampContours(std::string_view file);
void ShowStampContourInfo();

// The tool-path layers of a family (kind 1 "WLayer", 2 "PLayer") taken over into a layer the
// user chooses, appended to it or replacing what it holds.
void TakeOverPathLayers(int16_t kind);
// Command 9926: the tool-path layers merged into "VekAR1.TMP" and handed to the output route.
void ExportStampPathLayers();
void AskDeletePathLayers();
void StampViewMenu();

} // namespace vumo
