/*
 * Defines two shared state objects and makes the folder of the program file the current directory.
 */
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"

#include "platform/H3SYS.h"

namespace vumo {

TScreenFrameState ScreenFrame;
TProgramState Program;

void SetProgramFolder() {
    Str255 path;
    GetProgramPath(path, 255);
    Str255 folder = PathDirectory(path);
    Str255 current = ExpandPath("");
    if (!(current == folder)) {
        ChangeDir(folder);
        IOResult();
    }
    // Asked again after the change instead of copied from folder.
    Program.ProgramFolder = ExpandPath("");
    Program.WorkFolder = Program.ProgramFolder;
}

} // namespace vumo
