// What the text features need of the program frame above them beside its common services
// (platform/FrameServices.h): the main input loop that reads the next command, the main screen
// of a menu group with its picture and the side panel's value rows. The frame
// installs its routines at start-up; until then they do nothing (the input loop reads the
// command "back to the drawing").
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TTextFrameHooks {
    // The main input loop: the next command into CurrentCommand.
    void (*ReadCommand)() = nullptr;
    void (*RestoreMainScreenWithPicture)(int16_t group,
                                         const Str255& picture) = [](int16_t, const Str255&) {};
    // A side-panel row keeps its label and shows the value: normal, greyed, or a named picture.
    void (*SidePanelValue)(int16_t row, const Str255& value) = [](int16_t, const Str255&) {};
    void (*SidePanelGreyValue)(int16_t row, const Str255& value) = [](int16_t, const Str255&) {};
    void (*SidePanelPicture)(int16_t row, const Str255& key, int16_t width,
                             int16_t height) = [](int16_t, const Str255&, int16_t, int16_t) {};
    // The label of a side-panel row up to its ":".
    Str255 (*SidePanelLabel)(int16_t row) = [](int16_t) { return Str255(); };
};
extern TTextFrameHooks TextFrame;

} // namespace vumo
