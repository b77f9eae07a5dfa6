// The frame's services that commands in every layer call: the one file dialog, the main screen
// restored after a command, the mode of the graphics tool bar and the screen settings (command
// 1092, which every workspace answers). The frame installs its routines at start-up
// (ModuleStartUp); before that the file dialog answers as if cancelled and the others do
// nothing.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TFrameServicesState {
    // The program's one file choice (frame/FileDlg.h): defaultName a start folder or a proposed
    // name, extension the default extension, fileClass the filter class, mode 0 .. 3 open or
    // save; path the chosen full path, empty when the user cancelled.
    void (*ChooseFile)(const Str255& defaultName, const Str255& extension, uint8_t fileClass,
                       uint8_t mode, Str255& path) = [](const Str255&, const Str255&, uint8_t,
                                                        uint8_t, Str255& path) { path = Str255(); };
    // The side panel and icon menu bar of the menu group.
    void (*RestoreMainScreen)(int16_t group) = [](int16_t) {};
    // The graphics mode flags of the top line (0 none; bit 1 marking), redrawn.
    void (*SetGraphicMode)(int16_t mode) = [](int16_t) {};
    void (*EditScreenColours)() = [] {};
};
extern TFrameServicesState FrameServices;

} // namespace vumo
