#include "exchange/printing/BitmapCanvas.h"

#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "vectordata/HImage.h"

#include <algorithm>

namespace vumo {

namespace {
// The error of a picture that could not be written.
constexpr int32_t kPictureWriteError = Code(ErrorCode::ChainPieceLeftOver);

} // namespace

bool CreateBitmapCanvas(TBitmapCanvas& canvas, int width, int height) {
    TBitmapCanvas made;
    BeginBitmapDrawing(made.bitmap, width, height, made.saved);
    if (made.bitmap == 0) return false;
    canvas = made;
    return true;
}

void ReleaseBitmapCanvas(TBitmapCanvas& canvas) {
    if (canvas.bitmap == 0) return;
    GlobalDC = canvas.saved;
    DeleteBitmap(canvas.bitmap);
    canvas.bitmap = 0;
}

bool SaveBitmapCanvas(const Str255& name, int16_t jpegQuality, TBitmapCanvas& canvas) {
    if (canvas.bitmap == 0) return false;
    const auto quality = static_cast<uint8_t>(std::clamp<int>(jpegQuality, 0, 255));
    const bool ok = EndBitmapDrawing(name, quality, canvas.bitmap, canvas.saved);
    canvas.bitmap = 0;
    // Any picture that was asked for and not written is an error here, not only a BMP.
    if (!ok && PictureKindOf(name.view()) != TPictureKind::Unknown)
        PendingErrorCode = kPictureWriteError;
    return ok;
}

} // namespace vumo
