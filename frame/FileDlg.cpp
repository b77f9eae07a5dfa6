/*
 * Passes the program's file choice unchanged to ChooseFileDialog, which leaves its answer in path.
 */
#include "frame/FileDlg.h"

#include "frame/FileDialog.h"

namespace vumo {

void ChooseFile(const Str255& defaultName, const Str255& extension, uint8_t fileClass, uint8_t mode,
                Str255& path) {
    ChooseFileDialog(defaultName, extension, fileClass, mode, path);
}

} // namespace vumo
