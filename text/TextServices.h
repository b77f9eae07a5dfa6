// Text, signs and scales: the services the frame calls.
#pragma once

#include "fonts/HZE_layout.h"
#include "platform/D_Fenster.h"
#include "state/ShortString.h"
#include "text/HelpTopics.h"
#include "text/TextLineStore.h"
#include "text/TextViewer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

// The working drawing's header in memory (the store keeps it).
inline TTextHeader& DrawingHeader() {
    return TextStore.DrawingHeader;
}

// The layer list in pick mode starting at the given layer (shown as the active one while the
// list runs); true and the picked layer in place when one was picked.
bool ChooseLayer(int16_t& layer);

void LoadCurrentTextLine(int16_t n);
void CountDamagedTextRecords(int32_t& count);
void DropSignLayout();
void LogTextSettings();

// The text line under the mouse (on the active layer; any layer with Ctrl) opens in the text
// workspace; false when a selection is held or no line lies there. The layer is active after.
bool EditTextAtMouse(int16_t layer);
// The line a new sign from a box gets: the box's lower left corner, its height, its width as the
// line width (width mode 'B'), bottom left aligned, on the active layer, empty.
void NewTextFieldLine(const TExtentsPairH2R& box, TTextLine& line);

// The step of the sign workflow (command 1318): 0 set-up (background, limits, tool), 1 layout
// (guide lines, text), 2 output (cutter tracks, export). It keeps its value between runs.
struct TSignWorkflowState {
    uint8_t ModuleStep = 0;
};
extern TSignWorkflowState SignWorkflow;
// The state of an entry (1..9) of the workflow menu at the step: 113 the step's entries, 114 help
// and end, 115 the others.
int16_t SignWorkflowEntryState(int entry, uint8_t step);
// Runs entry 2..7 of the workflow; done collects 1 (limits) and 2 (tool): both move the
// workflow on to the layout step.
void AdvanceSignWorkflow(int entry, uint16_t& done);

void NewSeriesSignCommand(); // 36
// The text workspace entered from a sign feature, with the main frame's bookkeeping.
void EnterTextWorkspaceFromModule();
void NewSignCommand(int16_t mode); // 37
void MarkSearchCommand();          // 41
void SignMarkCommand(int16_t layer);
void TypePlateCommand();   // 1318
void RunSignWorkspace();   // 1319, 1381, 1382, 1384, 9912, 9920
void GraphicTextCommand(); // 1383

} // namespace vumo
