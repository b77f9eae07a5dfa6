/*
 * Turns picture files into rasters and drawings into picture files. The public loaders only fix
 * the picture kind; two shared helpers decode the file to a bitmap and convert that to grey rows,
 * or to index rows with a palette. Saving a drawing takes a pair of calls around the caller's
 * drawing code: the first puts a memory bitmap's context into GlobalDC, the second puts the old
 * context back, encodes the bitmap by the file name's kind and frees it.
 */
#include "vectordata/HImage.h"

#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"

namespace vumo {

namespace {

// The code of a BMP that could not be written.
constexpr int32_t kPictureWriteError = Code(ErrorCode::ChainPieceLeftOver);

// A failed load clears the rows and sets both sizes to 0, so no values of an earlier picture
// remain. A file that loads but converts to no area gets the reason Unsupported.
void LoadGreyRaster(const Str255& fileName, TPictureKind kind, bool fine, int32_t& width,
                    TGreyRows& rows, int32_t& height, TPictureRefusal* why,
                    const TPictureSizeCheck& accept) {
    TPictureBitmap bitmap;
    if (!LoadPictureBitmap(fileName.view(), kind, bitmap, why, accept)) {
        rows.clear();
        width = height = 0;
        return;
    }
    BitmapToGreyRows(bitmap, fine, width, rows, height);
    if (why && (width <= 0 || height <= 0)) *why = TPictureRefusal::Unsupported;
}

void LoadIndexRaster(const Str255& fileName, TPictureKind kind, int32_t& width, int32_t& height,
                     TPicturePalette& palette, TGreyRows& rows) {
    // Set first, since the conversion that would fill them is skipped when the file cannot be
    // loaded; palette and rows then stay as the caller passed them.
    width = height = 0;
    TPictureBitmap bitmap;
    if (LoadPictureBitmap(fileName.view(), kind, bitmap))
        BitmapToIndexRows(bitmap, width, height, palette, rows);
}

} // namespace

void LoadBmpGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height, TPictureRefusal* why, const TPictureSizeCheck& accept) {
    LoadGreyRaster(fileName, TPictureKind::Bmp, fine, width, rows, height, why, accept);
}
void LoadGifGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height, TPictureRefusal* why, const TPictureSizeCheck& accept) {
    LoadGreyRaster(fileName, TPictureKind::Gif, fine, width, rows, height, why, accept);
}
void LoadJpegGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                        int32_t& height, TPictureRefusal* why, const TPictureSizeCheck& accept) {
    LoadGreyRaster(fileName, TPictureKind::Jpeg, fine, width, rows, height, why, accept);
}

Str255 PictureRefusalText(TPictureRefusal why) {
    // Messages: the file cannot be opened; too large; damaged or too short, nothing loaded; the
    // format not supported.
    switch (why) {
    case TPictureRefusal::Unreadable:
        return GetText(2042, -40);
    case TPictureRefusal::TooLarge:
        return GetText(5160, -40);
    case TPictureRefusal::Damaged:
        return Str255(GetText(4470, -40).str() + "\r\n" + GetText(4471, -40).str());
    // None and Declined have no text of their own and share the one for Unsupported.
    case TPictureRefusal::None:
    case TPictureRefusal::Declined:
    case TPictureRefusal::Unsupported:
        break;
    }
    return Str255(GetText(5134, -40).str() + "\r\n" + GetText(5135, -40).str());
}
void LoadGifIndexRaster(const Str255& fileName, int32_t& width, int32_t& height,
                        TPicturePalette& palette, TGreyRows& rows) {
    LoadIndexRaster(fileName, TPictureKind::Gif, width, height, palette, rows);
}
void LoadBmpIndexRaster(const Str255& fileName, int32_t& width, int32_t& height,
                        TPicturePalette& palette, TGreyRows& rows) {
    LoadIndexRaster(fileName, TPictureKind::Bmp, width, height, palette, rows);
}

bool ConvertBmpToJpeg(const Str255& source, const Str255& target, uint8_t quality) {
    TPictureBitmap bitmap;
    std::vector<uint8_t> bytes;
    // The chain stops at the first step that fails, so the target is written only after the source
    // was loaded and encoded.
    return LoadPictureBitmap(source.view(), TPictureKind::Bmp, bitmap) &&
           EncodeJpeg(bitmap, quality, bytes) &&
           WritePictureBytes(target.view(), bytes.data(), bytes.size());
}

void BeginBitmapDrawing(TBitmap& bitmap, int32_t width, int32_t height, TDeviceContext& saved) {
    // Saved even when no bitmap can be made, so saved holds the current context on both paths.
    saved = GlobalDC;
    bitmap = CreateMemoryBitmap(width, height);
    if (bitmap != 0) GlobalDC = BitmapDC(bitmap);
}

bool EndBitmapDrawing(const Str255& fileName, uint8_t quality, TBitmap bitmap,
                      const TDeviceContext& saved) {
    // Must come before DeleteBitmap, or GlobalDC would still refer to the freed bitmap.
    GlobalDC = saved;
    const host::Framebuffer* surface = BitmapSurface(bitmap);
    bool written = false;
    if (surface) {
        std::vector<uint8_t> bytes;
        switch (PictureKindOf(fileName.view())) {
        case TPictureKind::Bmp:
            bytes = EncodeBmp24(*surface);
            written = WritePictureBytes(fileName.view(), bytes.data(), bytes.size());
            // Of the three kinds only BMP sets PendingErrorCode here; for JPEG and GIF the return
            // value tells.
            if (!written) PendingErrorCode = kPictureWriteError;
            break;
        case TPictureKind::Jpeg:
            written = EncodeJpeg(*surface, quality, bytes) &&
                      WritePictureBytes(fileName.view(), bytes.data(), bytes.size());
            break;
        case TPictureKind::Gif:
            written = EncodeGif(*surface, bytes) &&
                      WritePictureBytes(fileName.view(), bytes.data(), bytes.size());
            break;
        case TPictureKind::Unknown:
            break;
        }
    }
    // Reached for every kind and also without a surface, so the bitmap is freed whether or not a
    // file was written.
    DeleteBitmap(bitmap);
    return written;
}

} // namespace vumo
