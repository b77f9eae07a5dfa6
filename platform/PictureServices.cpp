#include "platform/PictureServices.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HButtons.h"
#include "platform/LittleEndian.h"
#include "platform/PictureArchive.h"
#include "platform/PictureBitmap.h"
#include "platform/RunTime.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

bool WritePictureBytes(std::string_view name, const uint8_t* data, size_t size) {
    // The failure is the caller's to report: nothing of it is left pending.
    const int32_t pending = PendingErrorCode;
    const bool ok = SaveWholeFile(name, data, size);
    PendingErrorCode = pending;
    return ok;
}

bool ExtractArchivePicture(const Str255& archiveName, const Str255& pictureName,
                           const Str255& outputName) {
    TPictureArchive archive;
    if (!OpenPictureArchive(archiveName.view(), archive)) {
        PendingErrorCode = FeOpenRecords;
        WriteLogEntry(FeOpenRecords, archiveName.view());
        return false;
    }
    // The output is made once the archive is read, so a missing entry leaves an empty file.
    if (!WritePictureBytes(outputName.view(), nullptr, 0)) {
        PendingErrorCode = FeCreateRecords;
        WriteLogEntry(FeCreateRecords, outputName.view());
        return false;
    }
    Str255 upper = pictureName;
    UpCaseShortString(upper);
    // Names are stored upper-case and compared exactly. The last entry only marks the end of
    // the data, so a match needs the entry after it; nothing past the directory is read.
    int index = -1;
    for (size_t i = 0; index < 0 && i + 1 < archive.Entries.size(); ++i)
        if (archive.Entries[i].Name.view() == upper.view()) index = static_cast<int>(i);
    std::vector<uint8_t> bytes;
    if (index < 0 || !ReadPictureEntry(archive, index, bytes)) return false;
    if (!WritePictureBytes(outputName.view(), bytes.data(), bytes.size())) {
        PendingErrorCode = FeBlockReadWrite;
        WriteLogEntry(FeBlockReadWrite, outputName.view());
        return false;
    }
    return true;
}

bool ConvertGifToBmp(const Str255& gifName, const Str255& bmpName) {
    TPictureBitmap bitmap;
    if (!LoadPictureBitmap(gifName.view(), TPictureKind::Gif, bitmap)) return false;
    const std::vector<uint8_t> file = EncodeBmp(bitmap);
    return !file.empty() && WritePictureBytes(bmpName.view(), file.data(), file.size());
}

bool LoadPictureFile(const Str255& fileName, TRgbPicture& picture) {
    picture = TRgbPicture{};
    TPictureBitmap b;
    if (!LoadPictureBitmap(fileName.view(), PictureKindOf(fileName.view(), true), b) ||
        BitsPerPixel(b.format) == 0)
        return false;
    picture.width = b.width;
    picture.height = b.height;
    picture.pixels.resize(static_cast<size_t>(b.width) * static_cast<size_t>(b.height));
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x)
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(b.width) +
                           static_cast<size_t>(x)] = BitmapPixelRgb(b, x, y);
    return true;
}

bool PictureScale(int32_t width, int32_t height, const TButtonRect& rect, int16_t margin,
                  double& scale) {
    scale = 0;
    if (width < 1 || height < 1) return false;
    const double boxW = rect.x2 - rect.x1 - 2.0 * margin, boxH = rect.y2 - rect.y1 - 2.0 * margin;
    scale = std::min(boxW / width, boxH / height);
    // A box with no room left inside the margin shows nothing (and is never divided by).
    return std::isfinite(scale) && scale > 0;
}

void ShowPictureFile(const Str255& fileName, const TButtonRect& rect, int16_t margin) {
    if (!FileExistsChecked(fileName.view())) {
        WriteLogEntry(0, "HImage . Datei " + std::string(fileName.view()) + " nicht gefunden!");
        return;
    }
    // Pictures without a palette of their own (grey values) are shown in greys.
    TPicturePalette palette;
    for (int i = 0; i < 256; ++i)
        palette[static_cast<size_t>(i)] = TPaletteEntry{
            static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    int32_t width = 0, height = 0;
    TGreyRows rows;
    TPictureBitmap bitmap;
    const TPictureKind kind = PictureKindOf(fileName.view(), true);
    if (LoadPictureBitmap(fileName.view(), kind, bitmap)) {
        if (kind == TPictureKind::Jpeg)
            BitmapToGreyRows(bitmap, false, width, rows, height);
        else
            BitmapToIndexRows(bitmap, width, height, palette, rows);
    }
    double s = 0;
    if (!PictureScale(width, height, rect, margin, s)) {
        FreeGreyRows(width, height, rows);
        return;
    }
    // Source pixel c covers the screen pixels from c * s up to (c + 1) * s, in both directions.
    const int n = std::max(1, static_cast<int>(width * s));
    std::vector<int32_t> column(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        column[static_cast<size_t>(k)] = std::min(static_cast<int32_t>(k / s), width - 1);
    std::vector<uint8_t> raster(sizeof(TRasterHeader) + static_cast<size_t>(n) * 4);
    TRasterHeader head;
    head.Width = static_cast<uint16_t>(std::min(n, 65535));
    head.Height = 1;
    std::memcpy(raster.data(), &head, sizeof head);
    auto* out = raster.data() + sizeof head;
    SetViewPort(static_cast<int16_t>(rect.x1 + margin), static_cast<int16_t>(rect.y1 + margin),
                static_cast<int16_t>(rect.x2 - margin), static_cast<int16_t>(rect.y2 - margin));
    int next = 0;
    for (int32_t r = 0; r < height; ++r) {
        const int e = static_cast<int>(std::lround((r + 1) * s));
        if (e > next) {
            const std::vector<int16_t>& src = rows[static_cast<size_t>(r)];
            for (int k = 0; k < n; ++k) {
                const TPaletteEntry& p =
                    palette[static_cast<size_t>(src[static_cast<size_t>(column[size_t(k)])] & 255)];
                const uint8_t pixel[4] = {p.blue, p.green, p.red, 0};
                std::memcpy(out + 4 * static_cast<size_t>(k), pixel, 4);
            }
            for (; next < e; ++next) DrawRaster32(0, static_cast<int16_t>(next), raster.data());
        }
        // The user interrupted or the window is being repainted.
        if (ScreenFrame.ScreenState != 0) break;
    }
    ResetViewPort();
    FreeGreyRows(width, height, rows);
}

} // namespace vumo
