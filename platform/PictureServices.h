// The picture services that the platform's popups and menus use: taking a picture out of a
// picture archive, turning a GIF picture into an 8-bit BMP and drawing a picture file scaled
// into a rectangle.
#pragma once

#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TButtonRect;

// Writes the bytes as the whole file (created or replaced); false when that failed.
bool WritePictureBytes(std::string_view name, const uint8_t* data, size_t size);

// Copies the picture of that name (upper-cased) out of the archive into the output file; true
// when it was found. The output file is created, empty, also when the name is not found.
bool ExtractArchivePicture(const Str255& archiveName, const Str255& pictureName,
                           const Str255& outputName);
// Saves the first picture of a GIF file as an uncompressed 8-bit BMP with its palette; false
// (and no BMP) when the GIF cannot be read.
bool ConvertGifToBmp(const Str255& gifName, const Str255& bmpName);
// The scale that fits a picture into the rectangle less the margin, keeping its proportions
// (small pictures are enlarged); false when there is no picture or no room.
bool PictureScale(int32_t width, int32_t height, const TButtonRect& rect, int16_t margin,
                  double& scale);
// Draws a ".BMP" or ".GIF" file (as an index raster with its palette) or a ".JPG" or ".JPEG" file
// (as greys) scaled by PictureScale into the rectangle less the margin, from its top-left
// corner; a missing file is journaled; a picture of a format the rasters do not hold draws
// nothing. Stops when the screen state says the user interrupted.
void ShowPictureFile(const Str255& fileName, const TButtonRect& rect, int16_t margin);

// A decoded picture: 0x00RRGGBB pixels, rows from the top.
struct TRgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
// Reads a BMP, GIF or JPEG file in any of the formats the picture bitmaps take; false when it
// cannot.
bool LoadPictureFile(const Str255& fileName, TRgbPicture& picture);

} // namespace vumo
