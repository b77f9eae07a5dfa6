// The setup commands of the machine output menu: the machine, tool and job setup windows (tabbed
// panels of setup pages), the tool length probing setup and the editor of the job's tool list.
#pragma once

#include "machine/SetupPages.h"
#include "platform/DefaultRecords.h"

#include <cstdint>

namespace vumo {

void RunMachineSetupWindow(TSetupContext& c);             // command 3209
void RunToolSetupWindow(TSetupContext& c);                // command 3210
void RunJobSetupWindow(TSetupContext& c);                 // command 3211
void StartToolLengthSetup(TSetupContext& c);              // command 3214
void EditJobToolList(TSetupContext& c, TMachineJob& job); // command 3218

// The vhf cnc750, Gravograph and Roland types keep no tool setup: true (after the message) for
// them.
bool RefuseToolSetup(uint8_t type);
void ShowNoToolLengthNotice();
// The deepest Z of each tool's section becomes its cutting depth when that is deeper.
void RaiseSectionDepths(TMachineJob& job);
// Two tools differ in name, tool number or one of the ten numbers from the cutting depth on.
bool ToolsDiffer(const TToolRecord& a, const TToolRecord& b);

} // namespace vumo
