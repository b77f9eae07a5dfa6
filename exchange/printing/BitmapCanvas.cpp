#include "exchange/printing/BitmapCanvas.h"

#include "platform/DefaultRecords.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"

namespace vumo {

namespace {
// The error of a picture that could not be written.
constexpr int32_t kPictureWriteError = Code(ErrorCode::ChainPieceLeftOver);

} // namespace

bool CreateBitmapCanvas(TBitmapCanvas& canvas, int width, int height) {
    const TBitmap bitmap = CreateMemoryBitmap(width, height);
    if (bitmap == 0) return false;
    canvas.bitmap = bitmap;
    canvas.saved = GlobalDC;
    GlobalDC = BitmapDC(bitmap);
    return true;
}

void ReleaseBitmapCanvas(TBitmapCanvas& canvas) {
    if (canvas.bitmap == 0) return;
    GlobalDC = canvas.saved;
    DeleteBitmap(canvas.bitmap);
    canvas.bitmap = 0;
}

bool SaveBitmapCanvas(const Str255& name, int16_t jpegQuality, TBitmapCanvas& canvas) {
    const host::Framebuffer* pic = BitmapSurface(canvas.bitmap);
    bool ok = false;
    if (pic) {
        const TPictureKind kind = PictureKindOf(name.view());
        std::vector<uint8_t> bytes;
        bool encoded = false;
        switch (kind) {
        case TPictureKind::Bmp:
            bytes = EncodeBmp24(*pic);
            encoded = true;
            break;
        case TPictureKind::Gif:
            encoded = EncodeGif(*pic, bytes);
            break;
        case TPictureKind::Jpeg:
            encoded = EncodeJpeg(*pic, jpegQuality, bytes);
            break;
        case TPictureKind::Unknown:
            break;
        }
        if (kind != TPictureKind::Unknown) {
            ok = encoded && WritePictureBytes(name.view(), bytes.data(), bytes.size());
            if (!ok) PendingErrorCode = kPictureWriteError;
        }
    }
    ReleaseBitmapCanvas(canvas);
    return ok;
}

} // namespace vumo
