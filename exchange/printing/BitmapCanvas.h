// Off-screen pictures: a picture that takes the place of the window as the global drawing
// context while something is drawn into it, and the picture saved as BMP, GIF or JPEG.
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/PictureBitmap.h"
#include "state/ShortString.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TBitmapCanvas {
    TBitmap bitmap = 0;
    TDeviceContext saved; // the context the canvas took the place of
};

// A picture of width x height pixels becomes the global drawing context; false (and nothing
// changed) when it cannot be made.
bool CreateBitmapCanvas(TBitmapCanvas& canvas, int width, int height);
// Gives the saved context back and frees the picture (also when nothing was saved).
void ReleaseBitmapCanvas(TBitmapCanvas& canvas);

// The file kinds and the encoders of the pictures are those of platform/PictureBitmap.h.

// Saves the canvas under the name by its extension, then releases it. False for an unknown
// extension (nothing written) and for a failed write (PendingErrorCode 102).
bool SaveBitmapCanvas(const Str255& name, int16_t jpegQuality, TBitmapCanvas& canvas);

} // namespace vumo
