// Pictures into relief files by their kind, and into the working relief with its earlier content
// kept until the picture has given a relief.
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "relief/core/NewRelief.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefScaleMenu.h"
#include "relief/core/TiffRelief.h"
#include "relief/core/WorkRelief.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/HImage.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefPictures.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kUnreadablePictureMessage = 4451; // "The file cannot be read."
constexpr int16_t kInvalidPictureSize = 5648;
constexpr int16_t kMuchLargerRelief = 5649; // and 5650: the question in two lines
constexpr int16_t kReliefView = 7;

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

bool ImportPictureToRelief(const Str255& picture, std::string_view relief,
                           const TPictureReliefCheck& check) {
    const std::string e = UpperExtension(picture);
    if (e == ".BMP") return GreyRasterToRelief(picture, PictureBmp, relief, check);
    if (e == ".PCX") return ImportPcxToRelief(picture, relief, check);
    if (e == ".GIF") return GreyRasterToRelief(picture, PictureGif, relief, check);
    if (e == ".JPG" || e == ".JPEG") return GreyRasterToRelief(picture, PictureJpeg, relief, check);
    if (e != ".TIF" && e != ".TIFF") return false;
    // The height map passes through the helper relief, so that a refused one leaves the working
    // relief as it was.
    const bool work = IsWorkReliefTarget(relief);
    const Str255 target = work ? WorkFile(kRelief1File) : Str255(relief);
    int16_t status = 0;
    ImportReliefPicture(picture.view(), target.view(), 0, status);
    if (status == -3 || status == -2) ShowInfo(GetText(4019, -39));
    if (status == -4) ShowInfo(GetText(kUnreadablePictureMessage, -39));
    if (status == -5) ShowInfo(PictureRefusalText(TPictureRefusal::TooLarge));
    bool made = status == 0 && FileSizeBytes(target.view()) > 128;
    // A height map that passed its checks and still gave no rows declares a size without them.
    if (status == 0 && !made) ShowInfo(GetText(kInvalidPictureSize, -39));
    TReliefHeader header{};
    if (made && check && (!ReadReliefFileHeader(target.view(), header) || !check(header))) {
        made = false;
        if (!work) CreateEmptyFile(target.view());
    }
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

namespace {

// Whether the picture says how large its pixels are: a BMP's pixels per metre, a PCX's dots per
// inch. Without them a pixel would count as a metre or a millimetre. The other kinds always give
// their pixels a size.
bool PictureStatesPixelSize(const Str255& picture) {
    const std::string e = UpperExtension(picture);
    if (e == ".BMP") {
        TBmpHeader h{};
        if (!ReadFileStart(picture.view(), &h, sizeof h)) return true;
        return h.PixelsPerMetreX > 0 && h.PixelsPerMetreY > 0;
    }
    if (e == ".PCX") {
        uint8_t h[16] = {};
        if (!ReadFileStart(picture.view(), h, sizeof h)) return true;
        return (h[12] | h[13] << 8) != 0 && (h[14] | h[15] << 8) != 0;
    }
    return true;
}

// The working relief made of such a picture is fitted into the box, as large as its proportions
// allow, from the box's lower left corner.
void FitWorkReliefInto(float x0, float y0, float x1, float y1) {
    TReliefHeader h{};
    if (!ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), h) || h.Columns < 2 || h.Rows < 2)
        return;
    const float pitch = std::min((x1 - x0) / static_cast<float>(h.Columns - 1),
                                 (y1 - y0) / static_cast<float>(h.Rows - 1));
    if (!(pitch > 0)) return;
    h.PitchX = h.PitchY = pitch;
    h.OriginX = x0, h.OriginY = y0;
    WriteWorkReliefHeader(h);
}

// A relief that would be far larger than the work area (ten times in width or height) is made
// only when the user says so: a picture of absurd pixel counts would fill memory and disk.
bool AskReliefLargerThanWorkArea(const TReliefHeader& h) {
    constexpr float kMuchLarger = 10;
    const float areaW = View.WorkArea.upperRight.X - View.WorkArea.lowerLeft.X;
    const float areaH = View.WorkArea.upperRight.Y - View.WorkArea.lowerLeft.Y;
    const float w = h.PitchX * static_cast<float>(std::max<int>(h.Columns, 1) - 1);
    const float hh = h.PitchY * static_cast<float>(std::max<int>(h.Rows, 1) - 1);
    if (!(areaW > 0 && areaH > 0) || (w <= kMuchLarger * areaW && hh <= kMuchLarger * areaH))
        return true;
    bool answer = false;
    AskYesNo2Lines(GetText(kMuchLargerRelief, -39), GetText(kMuchLargerRelief + 1, -39), answer);
    return answer;
}

} // namespace

bool ImportPictureFileToRelief(const Str255& picture) {
    if (picture.Empty()) return false;
    // Where the relief in place lies, or the work area without one: a picture that does not say
    // how large its pixels are is proposed at that size.
    // A new relief is flat: only its X and Y span count here.
    float x0 = View.WorkArea.lowerLeft.X, y0 = View.WorkArea.lowerLeft.Y;
    float x1 = View.WorkArea.upperRight.X, y1 = View.WorkArea.upperRight.Y;
    TReliefHeader inPlace{};
    if (IsReliefFileValid(WorkFile(kWorkReliefFile).view()) &&
        ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), inPlace) && inPlace.Columns > 1 &&
        inPlace.Rows > 1 && inPlace.PitchX > 0 && inPlace.PitchY > 0) {
        x0 = inPlace.OriginX, y0 = inPlace.OriginY;
        x1 = x0 + inPlace.PitchX * static_cast<float>(inPlace.Columns - 1);
        y1 = y0 + inPlace.PitchY * static_cast<float>(inPlace.Rows - 1);
    }
    const Str255 work = WorkFile(kWorkReliefFile);
    // The importers check the picture before the relief before becomes the backup: a picture
    // that gives no relief leaves the working relief (and its backup) as they were.
    if (!ImportPictureToRelief(picture, work.view(), [&](const TReliefHeader& h) {
            return PictureStatesPixelSize(picture) ? AskReliefLargerThanWorkArea(h) : true;
        }))
        return false;
    if (FileSizeBytes(work.view()) <= 128) {
        RestoreWorkReliefBackup();
        return false;
    }
    DeleteFeatureReliefFiles();
    if (!PictureStatesPixelSize(picture)) FitWorkReliefInto(x0, y0, x1, y1);
    MarkWorkReliefAsPicture();
    ZoomToExtents(Str255(), kReliefView);
    return true;
}

bool ImportPictureIntoWorkRelief(const Str255& picture, int mode) {
    if (!ImportPictureFileToRelief(picture)) return false;
    if (mode == 1) SetReliefHeight(WorkFile(kWorkReliefFile).view(), 0.5f);
    // The user sizes the relief before anything is made of it.
    ScaleReliefCommand('M', mode);
    ZoomToWorkRelief();
    return true;
}

} // namespace vumo
