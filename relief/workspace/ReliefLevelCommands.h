// The level machining commands of the relief workspace: layer machining (1760), which roughs a
// reduced, tool-offset copy of the working relief level by level with one tool, and Z-level
// machining (1785), which slices the working relief at a fixed step and hatches every layer for a
// laser tool. Both write "PLayer0.TMP".
#pragma once

#include "platform/DefaultRecords.h"
#include "state/GeneralSettings.h"
#include "state/ReliefSettings.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo {

// Command 1760.
void MillReliefLayers();
// Command 1785.
void MillReliefZLevels();

// The values the layer dialog edits: role 1 of the relief milling job, read its own way.
struct TReliefLayerEdit {
    int16_t Tool = 0; // 0 .. 199
    int16_t SpacingPercent = 50;
    int16_t Levels = 1;     // 1 .. 1000
    char Border = 'N';      // 'J': a border of tool width around the relief
    char AddContours = 'J'; // 'J': the level contours follow the lines ('N' strategy)
    float HatchAngle = 0;   // degrees
    char Strategy = 'N';    // 'J' rings, 'N' parallel lines
    float Allowance = 0.5f; // mm
};
TReliefLayerEdit LayerEditOfRole(const TReliefMillingRole& role);
void StoreLayerEdit(const TReliefLayerEdit& edit, TReliefMillingRole& role);

// The dialog of 1760 on the edit values (end code 8 confirmed, 3 cancelled); group 0 holds the wall
// angle and the reduction choice that its parameter dialog edits.
void EditReliefLayerMachining(TReliefLayerEdit& edit, const TReliefHeader& workRelief,
                              uint8_t& endCode);
void EditLayerMachiningParameters(TGeneralSettings& general);

// The dialog of 1785 on a copy of group 60; true when confirmed.
bool EditReliefZLevels(TZLevelMachining& settings);

// The allowance as the tool grows by it: a up to 0.2 mm, then a quarter of the rest.
float LayerToolAllowance(float allowance);
// The cell of the reduced copy for the reduction choice (1 .. 6) and the spacing (mm).
float LayerReductionCell(int16_t choice, float spacing);
// The laser tool of Z-level machining: the hatch line width w = d / (1 - overlap / 100).
void BuildZLevelLaserTool(const TZLevelMachining& settings, TToolRecord& tool);

} // namespace vumo
