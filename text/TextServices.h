// Text, signs and scales: the services the frame calls.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "platform/D_Fenster.h"
#include "state/ShortString.h"
#include "text/HelpTopics.h"
#include "text/TextViewer.h"
#include "vectordata/TextLineStore.h"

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

// Command 36: the sign series, the tool of the active layer, then the output.
void SignSeriesOutputCommand();
// The text workspace entered from a sign feature, with the main frame's bookkeeping.
void EnterTextWorkspaceFromModule();
// Command 37: the text typed in the workspace, the tools chosen, then the output by the route.
void TextToMachineCommand(int16_t route);
// Command 41: a click selects; where it selected nothing, the text line under it opens.
void SelectOrEditText(int16_t flag);
// Command 1318: the guided steps of a sign.
void SignWorkflowMenu();
// Entry 1 of the workflow: a background picture, shown and offered as the work area. A picture
// loaded after the set-up step takes the workflow back to the layout step.
void LoadSignBackground(uint16_t& done);
// A background of more than 1 mm each way may become the work area (after a question).
void OfferBackgroundAsWorkArea();
// Commands 1319, 1381, 1382, 1384, 9912 and 9920 (the command word); false for any other.
bool RunSignMenuCommand();
// Command 1383: a new text line fills the extents of the selection, typed in the workspace.
void NewSignFromSelection();

} // namespace vumo
