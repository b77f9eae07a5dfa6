// Pictures as relief files: every pixel a grid point of an int16 relief, its grey level (BMP,
// GIF and JPEG through the grey rasters) or its value (PCX) the height, and the point pitch a
// picture gives.
#pragma once

#include "state/ShortString.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

enum : uint8_t { PictureBmp = 0, PictureGif = 1, PictureJpeg = 2 };

// The point pitch (mm) of a picture: BMP from its pixels per metre, GIF so that the longer side
// is 100 mm, JPEG from the JFIF density (72 dpi without one).
void BmpPitch(std::string_view bytes, float& pitchX, float& pitchY);
void GifPitch(int32_t width, int32_t height, float& pitchX, float& pitchY);
void JpegPitch(std::string_view bytes, float& pitchX, float& pitchY);
// The X and Y density of the last APP0 segment of a JPEG file; 0 without one.
void JpegDensity(std::string_view bytes, uint16_t& densityX, uint16_t& densityY);

// The picture importers check the whole picture before they write anything. A relief file that
// the picture cannot become is emptied - except the working relief, which then stays exactly as
// it was; a picture that does become it moves the working relief before to its backup first.
bool IsWorkReliefTarget(std::string_view relief);
// A picture was refused: the relief file is emptied unless it is the working relief.
void RefusePictureRelief(std::string_view relief);
// Writes the relief of a checked picture: the header, then each row the callback fills (top row
// first), then the header again with the height range met (from 0 when rangeFromZero). A write
// error shows message 8, empties the file and brings the working relief's backup back.
bool WritePictureRelief(std::string_view relief, TReliefHeader& header, bool rangeFromZero,
                        const std::function<void(int32_t, std::vector<int16_t>&)>& row);

// Asked with the header of the relief a picture gives before the relief is written; false refuses
// the picture.
using TPictureReliefCheck = std::function<bool(const TReliefHeader&)>;

// Writes the picture as an int16 relief (top row first); full white stands 5.1 mm high. False,
// with the pending error shown, when the picture cannot be read or the check refuses it.
bool GreyRasterToRelief(const Str255& picture, uint8_t kind, std::string_view relief,
                        const TPictureReliefCheck& check = nullptr);

// Writes an uncompressed 8-bit single-plane BMP (at most 8191 wide) as an int16 relief: each
// pixel's palette index is its height in hundredths of a millimetre, the pitch 1000 / pixels per
// metre. False, with message 26 shown, for any other or a cut picture.
bool ImportBmpToRelief(const Str255& picture, std::string_view relief);

// Writes a PCX picture (1 bit in up to 8 planes, 4 or 8 bits in one plane) as an int16 relief:
// each pixel's value, its palette index or grey level, is its height in hundredths of a
// millimetre; the pitch comes from the picture's dots per inch. False, with the error shown, when
// the picture cannot be read (28) or the relief not written (8); false and nothing changed when
// the picture does not exist; false, and nothing decoded, when the check refuses its size.
bool ImportPcxToRelief(const Str255& picture, std::string_view relief,
                       const TPictureReliefCheck& check = nullptr);

} // namespace vumo
