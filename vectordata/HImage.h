// Picture files as grey rasters and index rasters, and the small picture conversions other
// features need: BMP to JPEG, GIF to BMP, and a drawing saved as BMP, JPEG or GIF. The bitmaps,
// the conversions and the colour-to-grey weights are those of platform/PictureBitmap.h.
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/PictureBitmap.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Load the file and convert it with BitmapToGreyRows; width and height 0 (and no rows) when it
// cannot be read, and why in why when given (Unsupported for a layout the conversion does not
// take); accept as for LoadPictureBitmap. fine: hundredths for 15-, 16- and 24-bit pictures; the
// previews pass false.
void LoadBmpGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height, TPictureRefusal* why = nullptr,
                       const TPictureSizeCheck& accept = nullptr);
void LoadGifGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height, TPictureRefusal* why = nullptr,
                       const TPictureSizeCheck& accept = nullptr);
void LoadJpegGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                        int32_t& height, TPictureRefusal* why = nullptr,
                        const TPictureSizeCheck& accept = nullptr);
// What the user is told of a picture that was not read.
Str255 PictureRefusalText(TPictureRefusal why);
// Load the file and convert it with BitmapToIndexRows.
void LoadGifIndexRaster(const Str255& fileName, int32_t& width, int32_t& height,
                        TPicturePalette& palette, TGreyRows& rows);
void LoadBmpIndexRaster(const Str255& fileName, int32_t& width, int32_t& height,
                        TPicturePalette& palette, TGreyRows& rows);

// The BMP written as JPEG of that quality; false when it could not be read or written.
bool ConvertBmpToJpeg(const Str255& source, const Str255& target, uint8_t quality);

// A 24-bit bitmap of w x h becomes the global drawing context; saved keeps the one it replaces.
// bitmap is 0 when it could not be made (the context is then left as it was).
void BeginBitmapDrawing(TBitmap& bitmap, int32_t width, int32_t height, TDeviceContext& saved);
// Gives the saved context back, writes the bitmap by the name's extension (".BMP", ".JPG" with
// that quality, ".GIF"; any other writes nothing) and frees it. A BMP that cannot be written
// leaves PendingErrorCode 102; false when nothing was written.
bool EndBitmapDrawing(const Str255& fileName, uint8_t quality, TBitmap bitmap,
                      const TDeviceContext& saved);

} // namespace vumo
