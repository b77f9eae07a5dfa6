// The dialogs of the relief milling job: the three-role job dialog, the one-role dialog of the
// single-tool commands, the parameter dialog both open, and the menus of the strategy letter and
// the direction that their cells open.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ReliefSettings.h"
#include "state/ShortString.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo {

// The strategy menu of the family in force at (x, y); a chosen letter is stored, the value it
// asks goes into the role record (hatch angle, corner radius) and sets the end code to 0. A
// cancelled menu leaves the letter as it was.
void ChooseReliefStrategy(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool offerY,
                          bool role3, bool contourFamily, TReliefMillingRole& role);
void ChooseReliefStrategyA(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool offerY,
                           TReliefMillingRole& role);
void ChooseReliefStrategyR(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool role3,
                           TReliefMillingRole& role);
// 'A' (inside) or 'I' (outside); a cancelled menu leaves the direction as it was.
void ChooseReliefDirection(int16_t x, int16_t y, char& direction);

// The values the job dialogs show for a role: the depth of one layer of the working relief in
// mm and in percent of the tool size (0 without a tool size), and the step-over in mm.
struct TReliefRoleFigures {
    float layerDepth = 0, layerPercent = 0, stepMm = 0;
};
TReliefRoleFigures ReliefRoleFigures(const TReliefHeader& workRelief,
                                     const TReliefMillingRole& role, float toolSize);

// The three-role job dialog on the caller's copy of the job. On leaving, the tool record of every
// role with a tool is copied from the tool table into tools; end code 3 (cancel) also sets
// PendingErrorCode 1, 8 is a confirmed, valid job.
void EditReliefMillingJob(TReliefMillingJob& job, TToolRecord (&tools)[3], bool contourFamily,
                          uint8_t& endCode);
// The one-role dialog on the caller's edit record of one role; the command number is also its
// help topic.
void EditReliefMillingRole(TReliefMillingJob& job, TReliefMillingRole& role, TToolRecord& tool,
                           uint8_t& endCode, bool offerY, int16_t commandNumber,
                           const Str255& title, bool role3, bool contourFamily);
// The parameter dialog: ramp angle, Z offset and path tolerance (group 0), angle step (group 5),
// stored at once when confirmed, and the four job switches, given back through the arguments.
void EditReliefMillingParameters(uint8_t& role1Option27, uint8_t& role2Option27,
                                 uint8_t& role3Option27, uint8_t& role1Option28);

} // namespace vumo
