/*
 * Menu commands that bring a picture into the working relief or write the relief out as a picture.
 * Each first asks for a file name, and an empty name is the signal that nothing was chosen, which
 * ends the command without a report. Exports then hand the relief and the name to a converter and
 * pass its success or failure to ReportReliefExport. JPEG has no direct converter here and goes
 * through a temporary BMP.
 */
#include "relief/workspace/ReliefPictureCommands.h"

#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "relief/core/NewRelief.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefExportReport.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/HImage.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kPictureFolderGroup = 10;
constexpr uint8_t kPictureClass = 15, kPcxClass = 7, kOpen = 0, kSave = 1;

} // namespace

// The name is cleared first, so a refusal leaves it empty. With maxLength 80, a name of 80
// characters passes and one of 81 is refused.
bool AskPictureFileName(Str255& name, int maxLength) {
    name = Str255();
    const Str255 chosen = ChooseFileInGroupFolder(kPictureFolderGroup, "", kPictureClass, kOpen);
    // Reset after the dialog whether or not a file was chosen.
    ScreenFrame.ScreenState = 0;
    if (chosen.Empty() || static_cast<int>(chosen.Length()) > maxLength) return false;
    name = chosen;
    return true;
}

// False can mean that no file was chosen as well as that the import returned false.
bool ImportPictureCommand(int mode) {
    Str255 name;
    if (!AskPictureFileName(name, 255)) return false;
    return ImportPictureIntoWorkRelief(name, mode);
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
    if (name.Empty()) return;
    ReportReliefExport(ExportReliefAsPcx(WorkReliefName().view(), name.view())
                           ? TExportOutcome::Written
                           : TExportOutcome::Failed,
                       name.view());
}

void ExportBmpCommand() {
    Str255 name;
    AskBmpFileName(name, kSave);
    if (name.Empty()) return;
    ReportReliefExport(ExportReliefAsBmp(WorkReliefName().view(), name.view())
                           ? TExportOutcome::Written
                           : TExportOutcome::Failed,
                       name.view());
}

void ExportJpegCommand() {
    Str255 name;
    AskJpegFileName(name, kSave);
    if (name.Empty()) return;
    // The picture passes through a BMP of the same name beside the chosen file; a BMP that is
    // already there is the user's and stays: the passing one then takes a numbered name.
    const Str255 stem = PathDirectory(name.view()) + FileNameWithoutExt(name.view()).view();
    // For PART.JPG the passing picture is PART.BMP; if that exists, PART_1.BMP is tried, then
    // PART_2.BMP.
    Str255 bmp = stem + ".BMP";
    for (int n = 1; FileExistsWild(bmp.view()) && n < 1000; ++n)
        bmp = stem + ("_" + std::to_string(n) + ".BMP");
    // The JPEG is written whole or not at all.
    const bool written =
        ExportReliefAsBmp(WorkReliefName().view(), bmp.view()) && ConvertBmpToJpeg(bmp, name, 90);
    // Deleted only after the conversion has read it, and after a failed export too, so no passing
    // picture stays behind.
    DeleteFileIfExists(bmp.view());
    ReportReliefExport(written ? TExportOutcome::Written : TExportOutcome::Failed, name.view());
}

} // namespace vumo
