/*
 * Hands CAM commands on, one call each, to the modules that do the work, and adds no state or
 * checks of its own. Some names differ from what they start: SearchPathsCommand opens the CAM data
 * editor, SplineEditCommand the contour section edit and ExportMaxFieldCommand the tiled output.
 * MarkChoiceMenu passes the menu's result back; the other commands return nothing.
 */
#include "cam/CamServices.h"

#include "cam/camedit/CAMedit.h"
#include "cam/features/DrillingPatterns.h"
#include "cam/features/MillingFeatures.h"
#include "cam/markmenu/MarkEditMenu.h"
#include "cam/nest/Nesting.h"
#include "cam/pocket/ClearingPatterns.h"
#include "cam/pocket/VortexMilling.h"
#include "cam/sim/Simulation.h"
#include "cam/spline/SplineEdit.h"
#include "cam/tiles/TiledOutput.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

bool MarkChoiceMenu() {
    return ShowMarkEditMenu();
}
void UnmarkAllCommand() {
    UnmarkAll();
}
void MarkInLayerCommand() {
    MarkInAnyLayer();
}
void PathInfoCommand() {
    ShowMarkedPathInfo();
}
void NestingMenu() {
    NestingMenuCommand();
}
void SplineEditCommand() {
    RunContourSectionEdit();
}
void NestingCommand() {
    AutoNestCommand();
}
void DrillingMenu() {
    DrillingPatternMenu();
}
void ClearingMenu() {
    ClearingPatternMenu();
}
void DrillingCommand(int16_t) {
    StartMillingFeatures();
}
void SearchPathsCommand() {
    RunCamDataEditor();
}
void VortexMillingMenu() {
    VortexMillingCommand();
}
void SimulationMenu() {
    SimulationCommand();
}
void ExportMaxFieldCommand() {
    RunTiledOutput();
}

} // namespace vumo
