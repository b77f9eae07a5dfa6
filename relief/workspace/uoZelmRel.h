// The relief wizard: a guided workspace that leads a picture, a mesh or a relief file through
// loading, filtering, mirroring and milling to the NC output (main command 9915), its step page
// (also main command 6005 and the pattern gallery, in the simple form: pictures and relief files,
// milling with the finishing role alone), and the path page that places a 2D drawing over the
// relief and projects it onto the surface for engraving (the wizard's commands 8757-8769, 8728).
#pragma once

#include "platform/CommandTable.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vumo {

// The wizard's steps.
enum : uint8_t {
    WizardStepImport = 0,
    WizardStepFilter = 1,
    WizardStepMirror = 2,
    WizardStepMill = 3,
    WizardStepExport = 4
};

struct TReliefWizardState {
    uint8_t ModuleStep = WizardStepImport;
    uint8_t ModuleStep2 = 0;
    // Set after milling when the path layer files hold paths.
    uint8_t ModulePathsPresent = 0;
    // The path page's projection tool: it lives while the page is open, so that a second
    // projection starts from the tool as last edited.
    TToolRecord PathTool{};
};
extern TReliefWizardState ReliefWizard;

// The workspace (main command 9915) and its step page; simple: the form of command 6005 and the
// pattern gallery. The step page sets the command word to the given command first.
void RunReliefWizard();
void RunReliefWizardSteps(int16_t simple, int16_t command);

// The workspace's start-up defaults; each changes nothing unless the stored settings are in the
// state it fills in.
void SetExamplesFolder();
void LoadStartToolFile();
void InitWizardMillingSettings();

// A new source chosen and loaded as the working relief; true when a relief was loaded.
bool LoadWizardSource(bool simple);
// The working relief milled (all tool roles, or the finishing role alone when simple); true when
// the path layer files hold paths.
bool MillWizardRelief(bool simple);

// The workspace's switch: one row per command number or range.
using TReliefWizardRun = void (*)(uint16_t command);
std::span<const TCommandRow<TReliefWizardRun>> ReliefWizardRows();
// Runs the command's row; false when the table holds no row for it (the command does nothing).
bool RunReliefWizardCommand(uint16_t command);

// ---- The drawing on the relief ("VekAR2.TMP", projected into "PLayer0.TMP") -----------------
// The wizard paths are present when "VekAR2.TMP" holds more than its two extents records.
bool WizardPathsPresent();
// Every existing path layer file "PLayer0.TMP" .. "PLayer15.TMP" cut to length 0.
void EmptyPathLayers();

void OpenWizardPaths();         // 8769
void CentreWizardPaths();       // 8768
void PlaceWizardPathsByMouse(); // 8767
void MoveWizardPaths();         // 8766
void ScaleWizardPaths();        // 8765
void DistortWizardPaths();      // 8763
// 8762, 8728: the paths projected with the tool (the dialog starts from it and keeps the edit).
void ProjectWizardPaths(TToolRecord& tool);
void ShowWizardPaths3D(uint16_t command); // 8757 (mode 2), 8758 (mode 3)
void ExportWizardPaths();                 // 8759
void RunWizardPathPage();                 // 8760

// The record edits of scaling and distorting: scaling multiplies X, Y and Z of the extents,
// 3D line and point records, X and Y of the lines and moves and the radius of arcs; distorting
// multiplies X and Y of the lines, moves and 3D lines by their own factors.
void ScaleWizardRecords(std::vector<TVectorRecord>& records, float factor);
void DistortWizardRecords(std::vector<TVectorRecord>& records, float factorX, float factorY);
// The distortion dialog's factor kept within 0.001 .. 1000.
float ClampWizardFactor(float factor);

} // namespace vumo
