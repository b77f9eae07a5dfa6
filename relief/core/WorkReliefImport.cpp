// Pictures into relief files by their kind, and into the working relief with its earlier content
// kept until the picture has given a relief.
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/TiffRelief.h"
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

void ImportPictureToRelief(const Str255& picture, std::string_view relief) {
    const std::string e = UpperExtension(picture);
    if (e == ".BMP") {
        GreyRasterToRelief(picture, PictureBmp, relief);
    } else if (e == ".PCX") {
        ImportPcxToRelief(picture, relief);
    } else if (e == ".GIF") {
        GreyRasterToRelief(picture, PictureGif, relief);
    } else if (e == ".JPG" || e == ".JPEG") {
        GreyRasterToRelief(picture, PictureJpeg, relief);
    } else if (e == ".TIF" || e == ".TIFF") {
        int16_t status = 0;
        ImportReliefPicture(picture.view(), relief, 0, status);
        if (status == -3 || status == -2) ShowInfo(GetText(4019, -39));
        if (status == -4) ShowInfo(GetText(kUnreadablePictureMessage, -39));
    }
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
    DeleteFeatureReliefFiles();
    Str255 work, backup;
    WorkReliefFileName(work);
    WorkReliefBackupName(backup);
    // The relief before stays as the backup until the picture has given a relief.
    DeleteFileIfExists(backup.view());
    BackupWorkRelief();
    ImportPictureToRelief(picture, work.view());
    if (FileSizeBytes(work.view()) <= 128) {
        DeleteFileIfExists(work.view());
        RenameFileIfExists(backup.view(), work.view());
        return false;
    }
    if (mode == 1) SetReliefHeight(work.view(), 0.5f);
    return true;
}

} // namespace vumo
