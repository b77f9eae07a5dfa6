// The program state that every layer reads: the program and work folders, the command word and
// the workspace.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The workspace whose loop runs; each workspace sets its own and the main drawing's again when it
// ends.
enum TWorkspace : uint16_t {
    WorkspaceDrawing = 0,
    WorkspaceRelief = 1,
    WorkspaceSurfaceView = 2, // the 3D view of the relief: no zoom by keys
    WorkspaceStamp = 3,
    WorkspaceScanner = 4,
    WorkspaceText = 5,          // the text and sign editor
    WorkspacePhoto = 6,         // raster photo
    WorkspaceTextObjects = 261, // the text object mode inside the text and sign editor
    // The font editor has a code of its own (its menu group's number), apart from the surface
    // view's, so that Esc leaves it.
    WorkspaceFontEditor = 11,
};

struct TProgramState {
    // The folder of the program file, with a trailing backslash. Program folder and work folder
    // are always the same folder.
    Str255 ProgramFolder;
    Str255 WorkFolder;
    // The command word: the number of the next command (the number of its text in the menu text
    // file); 9999 quits, 9998 leaves a workspace, 9900-9950 open workspaces.
    uint16_t CurrentCommand = 0;
    uint8_t CommandPending = 0;
    // The menu group last loaded into the side panel; commands restore it when they end.
    int16_t MenuMode = 0;
    TWorkspace Workspace = WorkspaceDrawing;
    uint8_t ReliefWorkspaceActive = 0;
    uint8_t MainFrameActive = 0;
    // The project archiver is the program's own code here; there is no library to bind.
    uint8_t ArchiverPresent = 1;
    void (*SavedExitRoutine)() = nullptr;
    // The loop's remembered cursor kind.
    uint8_t LoopCursorKind = 0;
    // The command line, without the program name.
    std::vector<std::string> Arguments;
};
extern TProgramState Program;

// A file of the work folder: WorkFolder + name.
Str255 WorkFile(std::string_view name);

} // namespace vumo
