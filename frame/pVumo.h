// Program main: start-up, the main loop, the command dispatcher and the exit routine.
#pragma once

#include "platform/CommandTable.h"
#include "platform/H3SYS_window.h"
#include "state/ProgramState.h"
#include "state/ShortString.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vumo {

// Start-up warning bits.
enum : uint8_t {
    WarnProgramFiles = 1,
    WarnWriteTest = 2,
    WarnParamFile = 4,
    WarnParamRestored = 8
};

// ---- Start-up and exit -------------------------------------------------------------------
// The process entry: module start-up, ProgramMain, then the normal end (the exit routine).
int ProgramEntry(const std::vector<std::string>& arguments);
void ModuleStartUp();
// Installs the routines that the layers below call upward: the frame's services
// (platform/FrameServices.h) and the text lines' part of the view redraw.
void ConnectModules();
// The features' dialogs, viewers and menus that other features open (platform/SharedDialogs.h).
void ConnectSharedDialogs();
// The frame's routines that the text features call through their hooks.
void ConnectTextFrameHooks();
void ConnectReliefWorkspaceHooks();
void ProgramMain();
void SetProgramFolder();
void InitFolders();
void InitProgram();
bool IsUnderProgramFiles();
bool IsUnderProgramFiles(std::string_view programPath, std::string_view programFilesDir);
bool TestFolderWritable(); // true when the write test failed
void NormaliseFileAttributes(std::string_view folder);
void EnsureWorkFiles();
void ResetDataFileSlots();
void ApplyDisplayOptions();
// The cross-hair of the mouse cursor: 0 solid, 1 dashed, 2 the platform arrow.
void SetCursorLinePattern(uint8_t choice);
void CreateProjectFolder();
void CheckDataAtStart();
void ShowStartWarnings(uint8_t bits);
void WaitAtStart();
void ShutDownProgram();

// ---- Main loop and dispatch --------------------------------------------------------------
void RunMainLoop();
void DispatchMainCommand();
void ConfirmQuit();
void RunMachineOutput();
void SetWizardLayout();
void ProgramPresenceList();
// The files the presence list checks, with their labels and whether each was found.
struct TPresenceEntry {
    std::string file;
    std::string label;
    bool present;
};
std::vector<TPresenceEntry> CheckProgramPresence();
// Warns (message 59) when the current drive has no more free bytes than the active layer needs.
void CheckDiskForActiveLayer();
// The dispatcher's table: the rows of the command numbers and their routines.
using TMainCommandRun = void (*)(uint16_t command);
std::span<const TCommandRow<TMainCommandRun>> MainCommandRows();
// Command 69: the second dispatcher deletes a marked selection; without one the active layer's
// contents go after a question.
void DeleteOrEditSelection(uint16_t command);
// Every command number that the dispatcher answers, sorted.
const std::vector<uint16_t>& DispatchedCommands();

} // namespace vumo
