/*
 * Runs the installed file dialog from the folder that a parameter group remembers.
 */
#include "platform/FrameServices.h"

#include "platform/H3SYS_files.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"

namespace vumo {

TFrameServicesState FrameServices;
VUMO_STATE(FrameServices, Program);

Str255 ChooseFileInGroupFolder(int16_t group, std::string_view extension, uint8_t fileClass,
                               uint8_t mode) {
    Str255 folder;
    ReadParamGroup(group, &folder, sizeof folder);
    Str255 chosen;
    FrameServices.ChooseFile(folder, Str255(extension), fileClass, mode, chosen);
    // Returning before the write keeps the remembered folder as it was when the user cancels.
    if (chosen.Empty()) return chosen;
    folder = PathDirectory(chosen.view());
    WriteParamGroup(group, &folder, sizeof folder);
    return chosen;
}

} // namespace vumo
