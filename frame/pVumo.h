// Program main: start-up, the main loop, the command dispatcher and the exit routine.
#pragma once

#include "platform/H3SYS_window.h"
#include "platform/ShortString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

struct TProgramState {
    // The folder of the program file, with a trailing backslash. Program folder and work folder
    // are always the same folder.
    Str255 ProgramFolder;
    Str255 WorkFolder;
    // The command word: the number of the next command (the number of its text in the menu text
    // file); 9999 quits, 9998 leaves a workspace, 9900-9950 open workspaces.
    uint16_t CurrentCommand = 0;
    uint8_t CommandPending = 0;
    // 0 main drawing, 1 relief, 3 stamp, 4 scanner, 5 text and sign editor, 6 raster photo.
    uint8_t Workspace = 0;
    uint8_t ReliefWorkspaceActive = 0;
    uint8_t MainFrameActive = 0;
    // The project archiver is the program's own code here; there is no library to bind.
    uint8_t ArchiverPresent = 1;
    THook SavedExitRoutine = nullptr;
    // The loop's remembered cursor kind.
    uint8_t LoopCursorKind = 0;
    // The command line, without the program name.
    std::vector<std::string> Arguments;
};
extern TProgramState Program;

// Start-up warning bits.
enum : uint8_t { WarnProgramFiles = 1, WarnWriteTest = 2, WarnParamFile = 4 };

// ---- Start-up and exit -------------------------------------------------------------------
// The process entry: module start-up, ProgramMain, then the normal end (the exit routine).
int ProgramEntry(const std::vector<std::string>& arguments);
void ModuleStartUp();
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
// Every command number that the dispatcher answers.
const std::vector<uint16_t>& DispatchedCommands();

// The text of the box that says a command's feature is not part of this version yet: the
// command's menu text and number, then the message.
Str255 FeatureMissingText(uint16_t command);
// A command whose feature is not part of this version yet: says so and journals it.
void ReportFeatureMissing(uint16_t command);

} // namespace vumo
