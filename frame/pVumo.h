// Program main: folders and the command word.
#pragma once

#include "platform/ShortString.h"

#include <cstdint>

namespace vumo {

struct TProgramState {
    // The folder of the program file, with a trailing backslash. Program folder and work folder
    // are always the same folder.
    Str255 ProgramFolder;
    Str255 WorkFolder;
    int16_t CurrentCommand = 0;
};
extern TProgramState Program;

// Makes the folder of the program file the current folder and sets both folder names.
void SetProgramFolder();

} // namespace vumo
