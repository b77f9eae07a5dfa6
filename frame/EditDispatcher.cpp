/*
 * Runs the editing and contour commands by number through one constant table that pairs each
 * number with a function. EditCamDispatcher first applies the selection guard, then waits for the
 * mouse buttons to be released, and then looks up the row and calls it with the number. Command 51
 * opens a menu that leads on to four functions which have rows of their own.
 */
#include "frame/EditDispatcher.h"

#include "cam/contour/ContourOffset.h"
#include "cam/contour/ContourOperations.h"
#include "cam/contour/HatchClearing.h"
#include "cam/contour/InlayMilling.h"
#include "cam/contour/LaserHatching.h"
#include "cam/contour/ProfileCycle.h"
#include "construct/BackgroundPicture.h"
#include "construct/ConstructServices.h"
#include "construct/ContourEffects.h"
#include "construct/ContourMerge.h"
#include "construct/CornerEdit.h"
#include "construct/CrossingSplit.h"
#include "construct/InputRoutines.h"
#include "construct/LayoutFunctions.h"
#include "construct/LayoutPanel.h"
#include "construct/LineTools.h"
#include "construct/Measure.h"
#include "construct/NodeEdit.h"
#include "construct/OffsetCommands.h"
#include "construct/PathEdit.h"
#include "construct/PathPart.h"
#include "construct/PathSort.h"
#include "construct/ProfileShapeTool.h"
#include "construct/SelectionGrips.h"
#include "construct/SelectionTransforms.h"
#include "construct/ShapeReplace.h"
#include "construct/StrokeOutline.h"
#include "construct/ViewNavigation.h"
#include "platform/CommandTable.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

namespace {
// Command 51: the menu of the four contour operations, with an information panel that holds
// no lines.
void MillingPathMenu() {
    // The entries count from 1 in the order of the list, and a result outside 1 to 4 does nothing.
    // Command 51 is not exempt from the selection guard, so the entries run with that check
    // already passed, including hatch clearing and laser hatching, which need no selection under
    // their own numbers.
    const int entry = RunEntryMenu(
        1050, {{3736, "Fraesweg"}, {1050, "Fraesweg"}, {138, "SCHRAUSS"}, {2393, "LaserIco"}},
        TInfoPanel{});
    switch (entry) {
    case 1:
        // CurrentCommand is set to the number of the table row that calls the same function,
        // before the call, so that code reading it finds that number and not 51. Entry 2, for
        // example, stores 700 and runs ContourOffset, as row 700 does.
        Program.CurrentCommand = 798;
        CopyWithTool();
        break;
    case 2:
        Program.CurrentCommand = 700;
        ContourOffset();
        break;
    case 3:
        Program.CurrentCommand = 50;
        HatchClearing();
        break;
    case 4:
        Program.CurrentCommand = 710;
        LaserHatching();
        break;
    default:
        break;
    }
}

// Commands that run without a selection; the others need one first.
bool RunsWithoutSelection(uint16_t c) {
    // A new command below 791 is asked for a selection unless its number is added here, while 796
    // to 799 are exempt through the first test.
    return c > 790 || c == 50 || c == 702 || c == 710 || c == 713 || c == 714;
}

// clang-format off
const TCommandRow<TEditCommandRun> kEditCommands[] = {
    {50, [](uint16_t) { HatchClearing(); }},
    {51, [](uint16_t) { MillingPathMenu(); }},
    {55, [](uint16_t) { ReverseSelection(); }},
    {56, [](uint16_t) { StrokeOutlineMenu(); }},
    {57, [](uint16_t) { ArraySelection(0); }},
    {58, [](uint16_t) { ArraySelection(1); }},
    {59, [](uint16_t) { SplitSelectionAtCrossings(); }},
    {60, [](uint16_t) { MirrorMenu(); }},
    {61, [](uint16_t) { MirrorAboutLine(); }},
    {62, [](uint16_t) { RotateMenu(); }},
    {63, [](uint16_t) { InteractiveTransform(5, 0); }},
    {66, [](uint16_t) { ScaleMenu(); }},
    {67, [](uint16_t) { MoveMenu(0); }},
    {68, [](uint16_t) { MoveMenu(1); }},
    {69, [](uint16_t) { DeleteSelection(); }},
    {70, [](uint16_t) { RepeatInwardOffsets(); }},
    {71, OffsetRunCommand},
    {72, OffsetRunCommand},
    {73, OffsetRunCommand},
    {74, OffsetRunCommand},
    {75, [](uint16_t) { MoveSelectionToLayer(false); }},
    {76, [](uint16_t) { MoveSelectionToLayer(true); }},
    {77, [](uint16_t) { SaveSelectionWithReference(); }},
    {78, [](uint16_t) { PolarArray(); }},
    {700, [](uint16_t) { ContourOffset(); }},
    {701, [](uint16_t) { RadiusCorrection(); }},
    {702, [](uint16_t) { LayerRadiusCorrection(); }},
    {703, [](uint16_t) { CentreSelectionOnElement(); }},
    {704, [](uint16_t) { StepwiseInwardOffset(); }},
    {705, [](uint16_t) { ClosedOffsetMenu(); }},
    {706, [](uint16_t) { ArrayMenu(); }},
    {707, [](uint16_t) { ZRampMenu(); }},
    {708, [](uint16_t) {
        // The snapshot has to be taken before ApplyZRamp, or it would hold the state after the
        // change.
        SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
        ApplyZRamp(SelectionFileName());
    }},
    {709, [](uint16_t) { InlayMenu(); }},
    {710, [](uint16_t) { LaserHatching(); }},
    {711, [](uint16_t) { OpenOffsetMenu(); }},
    {712, [](uint16_t) { RoundContoursCommand(); }},
    {713, [](uint16_t) { InlayClearing(); }},
    {714, [](uint16_t) { ChamferRounding(); }},
    {796, [](uint16_t) { RunProfileCycle(); }},
    {797, [](uint16_t) { RadiusCorrection(); }},
    {798, [](uint16_t) { CopyWithTool(); }},
    {799, [](uint16_t) { ImportVectorFileAndPlace(); }},
};
// clang-format on
} // namespace

// The span points at a constant table with static storage, so it stays valid after the call.
std::span<const TCommandRow<TEditCommandRun>> EditCommandRows() {
    return kEditCommands;
}

// The numbers of the range without a row (52-54, 64, 65, 79, 80, 715-795) pass the selection
// guard and then do nothing.
void EditCamDispatcher(uint16_t command) {
    // The selection check is called only for commands that need it. When it fails, the command
    // ends here, before the wait and the lookup.
    if (!RunsWithoutSelection(command) && !RequireSelectionAfterToolCheck()) return;
    // The press that chose the command must be over before an interactive command starts to read
    // the mouse.
    WaitMouseRelease();
    // The number goes to the function as well, because the rows 71 to 74 share OffsetRunCommand;
    // the lambdas in the other rows ignore it. A number without a row gives a null pointer and is
    // passed over.
    if (const auto* row = FindCommandRow(EditCommandRows(), command)) row->run(command);
}
} // namespace vumo
