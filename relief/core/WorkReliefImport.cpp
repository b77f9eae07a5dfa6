// Pictures into relief files by their kind, and into the working relief with its earlier content
// kept until the picture has given a relief.
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/TiffRelief.h"
#include "relief/core/WorkRelief.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefPictures.h"

#include <cctype>
#include <cstring>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kUnreadablePictureMessage = 4451; // "The file cannot be read."

std::string UpperExtension(const Str255& path) {
    std::string ext(PathPart(path.view(), 'E').view());
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

bool IsReliefPicture(const Str255& picture) {
    const std::string e = UpperExtension(picture);
    return e == ".BMP" || e == ".PCX" || e == ".GIF" || e == ".JPG" || e == ".JPEG" ||
           e == ".TIF" || e == ".TIFF";
}

bool ImportPictureToRelief(const Str255& picture, std::string_view relief) {
    const std::string e = UpperExtension(picture);
    if (e == ".BMP") return GreyRasterToRelief(picture, PictureBmp, relief);
    if (e == ".PCX") return ImportPcxToRelief(picture, relief);
    if (e == ".GIF") return GreyRasterToRelief(picture, PictureGif, relief);
    if (e == ".JPG" || e == ".JPEG") return GreyRasterToRelief(picture, PictureJpeg, relief);
    if (e != ".TIF" && e != ".TIFF") return false;
    // The height map passes through the helper relief, so that a refused one leaves the working
    // relief as it was.
    const bool work = IsWorkReliefTarget(relief);
    const Str255 target = work ? WorkFile(kRelief1File) : Str255(relief);
    int16_t status = 0;
    ImportReliefPicture(picture.view(), target.view(), 0, status);
    if (status == -3 || status == -2) ShowInfo(GetText(4019, -39));
    if (status == -4) ShowInfo(GetText(kUnreadablePictureMessage, -39));
    const bool made = status == 0 && FileSizeBytes(target.view()) > 128;
    if (!work) return made;
    if (made) {
        const Str255 backup = WorkFile(kWorkReliefBackupFile);
        if (FileSizeBytes(relief) > 128) {
            DeleteFileIfExists(backup.view());
            RenameFileIfExists(relief, backup.view());
        }
        DeleteFileIfExists(relief);
        RenameFileIfExists(target.view(), relief);
    }
    DeleteFileIfExists(target.view());
    return made;
}

bool SetReliefHeight(std::string_view relief, float height) {
    TReliefHeader h;
    if (!ReadFileStart(relief, &h, sizeof h) || h.Kind == 10) return false;
    const int d = h.MaxHeight - h.MinHeight;
    h.ZStep = d >= 2 ? height / static_cast<float>(d) : height;
    TFile f;
    if (!OpenBytesQuietly(f, relief, 2)) return false;
    uint32_t put = 0;
    BlockWrite(f, &h, sizeof h, &put);
    Close(f);
    return IOResult() == 0 && put == sizeof h;
}

bool ImportPictureIntoWorkRelief(const Str255& picture, int mode) {
    if (picture.Empty()) return false;
    const Str255 work = WorkFile(kWorkReliefFile);
    // The importers check the picture before the relief before becomes the backup: a picture
    // that gives no relief leaves the working relief (and its backup) as they were.
    if (!ImportPictureToRelief(picture, work.view())) return false;
    if (FileSizeBytes(work.view()) <= 128) {
        RestoreWorkReliefBackup();
        return false;
    }
    DeleteFeatureReliefFiles();
    if (mode == 1) SetReliefHeight(work.view(), 0.5f);
    MarkWorkReliefAsPicture();
    return true;
}

} // namespace vumo
