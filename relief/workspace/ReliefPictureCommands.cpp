#include "relief/workspace/ReliefPictureCommands.h"

#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/PictureServices.h"
#include "relief/core/NewRelief.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefScaleMenu.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"

namespace vumo {

namespace {

constexpr int16_t kPictureFolderGroup = 10;
constexpr uint8_t kPictureClass = 15, kPcxClass = 7, kOpen = 0, kSave = 1;

Str255 WorkRelief() {
    return WorkFile(kWorkReliefFile);
}

} // namespace

bool AskPictureFileName(Str255& name, int maxLength) {
    name = Str255();
    const Str255 chosen = ChooseFileInGroupFolder(kPictureFolderGroup, "", kPictureClass, kOpen);
    ScreenFrame.ScreenState = 0;
    if (chosen.Empty() || static_cast<int>(chosen.Length()) > maxLength) return false;
    name = chosen;
    return true;
}

bool ImportPictureCommand(int mode) {
    Str255 name;
    if (!AskPictureFileName(name, 255)) return false;
    if (!ImportPictureIntoWorkRelief(name, mode)) return false;
    ScaleReliefCommand('M', mode);
    ZoomToWorkRelief();
    return true;
}

void AskPcxFileName(Str255& name, uint8_t mode) {
    name = ChooseFileInGroupFolder(kPictureFolderGroup, "", kPcxClass, mode);
}

void AskJpegFileName(Str255& name, uint8_t mode) {
    name = ChooseFileInGroupFolder(kPictureFolderGroup, ".JPG", 0, mode);
}

void ExportPcxCommand() {
    Str255 name;
    AskPcxFileName(name, kSave);
    if (!name.Empty()) ExportReliefAsPcx(WorkRelief().view(), name.view());
}

void ExportBmpCommand() {
    Str255 name;
    AskBmpFileName(name, kSave);
    if (!name.Empty()) ExportReliefAsBmp(WorkRelief().view(), name.view());
}

} // namespace vumo
