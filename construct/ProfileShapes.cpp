#include "construct/ProfileShapes.h"

#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

namespace vumo {

bool LoadProfileIntoFile(std::string_view target) {
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".RO1"), 5, 0, path);
    if (path.Length() == 0) return false;
    CopyVectorFileEx(path.view(), target, CopyCreate | CopySkipTools, 0);
    return true;
}

bool ExportSelectionAsProfile(std::string_view selection) {
    if (VectorFileRecordCount(selection) < 2) {
        ShowErrorByNumber(82);
        return false;
    }
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".RO1"), 5, 1, path);
    if (path.Length() == 0) return false;
    CopyVectorFileEx(selection, path.view(), CopyCreate | CopySkipTools, 0);
    return true;
}

} // namespace vumo
