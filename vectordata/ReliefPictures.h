// Pictures as relief files: every pixel a grid point of an int16 relief, its grey level (BMP,
// GIF and JPEG through the grey rasters) or its value (PCX) the height, and the point pitch a
// picture gives.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum : uint8_t { PictureBmp = 0, PictureGif = 1, PictureJpeg = 2 };

// The point pitch (mm) of a picture: BMP from its pixels per metre, GIF so that the longer side
// is 100 mm, JPEG from the JFIF density (72 dpi without one).
void BmpPitch(std::string_view bytes, float& pitchX, float& pitchY);
void GifPitch(int32_t width, int32_t height, float& pitchX, float& pitchY);
void JpegPitch(std::string_view bytes, float& pitchX, float& pitchY);

// Writes the picture as an int16 relief (top row first); full white stands 5.1 mm high. False,
// with the relief file emptied, when the picture cannot be read.
bool GreyRasterToRelief(const Str255& picture, uint8_t kind, std::string_view relief);

// Writes a PCX picture (1 bit in up to 8 planes, 4 or 8 bits in one plane) as an int16 relief:
// each pixel's value, its palette index or grey level, is its height in hundredths of a
// millimetre; the pitch comes from the picture's dots per inch. False, with the error shown and
// the relief file emptied, when the picture cannot be read or the relief not written; false and
// nothing changed when the picture does not exist.
bool ImportPcxToRelief(const Str255& picture, std::string_view relief);

} // namespace vumo
