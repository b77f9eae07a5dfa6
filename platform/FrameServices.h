// The frame's services that commands in every layer call: the one file dialog (with the choice
// in a parameter group's folder), the file dispatcher, the main screen restored after a command,
// the mode of the graphics tool bar and the screen settings (command 1092, which every workspace
// answers). The frame installs its routines at start-up (ModuleStartUp); before that the file
// dialog answers as if cancelled and the others do nothing.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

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
    // The same with a help picture under the side panel (a workspace's own menu).
    void (*RestoreMainScreenWithPicture)(int16_t group,
                                         const Str255& picture) = [](int16_t, const Str255&) {};
    // The question whether to save what a new drawing would lose, then the clearing
    // (frame/NewDrawing.h).
    void (*AskSaveChanges)(int16_t mode, int16_t flag) = [](int16_t, int16_t) {};
    // The graphics mode flags of the top line (0 none; bit 1 marking), redrawn.
    void (*SetGraphicMode)(int16_t mode) = [](int16_t) {};
    void (*EditScreenColours)() = [] {};
    // The input loop of the main menu, for the workspaces' loops: it returns with the chosen
    // command in the command word. Null until the frame installs it.
    void (*ShowMainMenuLoop)() = nullptr;
    // A value shown after the label of a side-panel row (row 0 the group's title line).
    void (*SetSidePanelValue)(int16_t row, const Str255& value) = [](int16_t, const Str255&) {};
    // Greys a side-panel row (a click on it then yields no command) or makes it choosable again.
    void (*SetSidePanelAvailable)(int16_t row, bool available) = [](int16_t, bool) {};
    // Clears the side panel to the background (after a panel of another feature lay over it).
    void (*ClearSidePanel)() = [] {};
    // The list of the project folder's files at the right of the screen while a project
    // command asks, and its closing.
    void (*ShowProjectFolderList)() = [] {};
    void (*CloseProjectFolderList)() = [] {};
    // The file dispatcher (frame/FileDispatcher.h): a view, import or export command on a vector
    // file; false for a command that is not a file command.
    bool (*DispatchFileCommand)(uint16_t command, std::string_view file, bool automatic) =
        [](uint16_t, std::string_view, bool) { return false; };
    // The heights of the one path of a vector file running linearly along it from a start to an
    // end height that the user gives (drawing construction); false when nothing was changed.
    bool (*SetLineHeightsLinear)(const Str255& file) = [](const Str255&) { return false; };
    // The four points of a cubic Bezier curve entered in the view as the drawing construction
    // enters them; p0's op 16 when given, 0 when cancelled.
    void (*InputCubicBezier)(TVectorRecord& p0, TVectorRecord& c1, TVectorRecord& c2,
                             TVectorRecord& p3) = [](TVectorRecord& p0, TVectorRecord&,
                                                     TVectorRecord&, TVectorRecord&) { p0.Op = 0; };
};
extern TFrameServicesState FrameServices;

// The file dialogs of the imports and exports: the dialog starts in the folder kept in the
// parameter group (50 imports, 11 exports), and a confirmed choice writes its folder back. Empty
// when cancelled.
Str255 ChooseFileInGroupFolder(int16_t group, std::string_view extension, uint8_t fileClass,
                               uint8_t mode);

} // namespace vumo
