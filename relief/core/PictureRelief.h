// Grey pictures as reliefs: every pixel a grid point, its grey level the height (BMP, GIF and
// JPEG through the grey rasters, PCX read directly), and a relief file drawn in grey under the
// drawing.
#pragma once

#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

enum : uint8_t { PictureBmp = 0, PictureGif = 1, PictureJpeg = 2 };

// The file and information header of an 8-bit palette BMP (54 bytes), followed in the file by 256
// palette entries: pixels start at byte 1078.
#pragma pack(push, 1)
struct TBmpHeader {
    char Magic[2];     // "BM"
    uint32_t FileSize; // width x height + 1078
    uint32_t Reserved;
    uint32_t PixelOffset;  // 1078
    uint32_t InfoSize;     // 40
    int32_t Width, Height; // pixels; rows from the bottom up
    uint16_t Planes;       // 1
    uint16_t BitCount;     // 8
    uint32_t Compression;  // 0
    uint32_t ImageSize;    // width x height
    int32_t PixelsPerMetreX, PixelsPerMetreY;
    uint32_t ColoursUsed; // 256
    uint32_t ColoursImportant;
};
#pragma pack(pop)
static_assert(sizeof(TBmpHeader) == 54 && offsetof(TBmpHeader, Width) == 18 &&
                  offsetof(TBmpHeader, ImageSize) == 34 && offsetof(TBmpHeader, ColoursUsed) == 46,
              "the BMP headers are 14 and 40 bytes");

// The header of a width x height palette picture; pixels per metre round(1000 / pitch in mm).
void BuildBmpHeader(TBmpHeader& header, int32_t width, int32_t height, float pitchY, float pitchX);
// The file dialog of the BMP exports, in the picture folder kept in parameter group 10 (mode 0
// open, 1 save). The name is empty when the user cancelled.
void AskBmpFileName(Str255& name, uint8_t mode);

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

// The picture kinds a relief is made of: BMP, PCX, GIF, JPEG and TIFF height maps.
bool IsReliefPicture(const Str255& picture);
// Converts a picture into the relief file by its extension (other extensions do nothing); a TIFF
// that is not grey or is compressed is refused with a message.
void ImportPictureToRelief(const Str255& picture, std::string_view relief);
// Sets the Z step of an int16 relief file so that its height range becomes that height (mm).
bool SetReliefHeight(std::string_view relief, float height);
// Makes the picture the working relief; the relief before becomes its backup, and comes back
// when the picture gives no relief (false then). Mode 1 makes the relief 0.5 mm high.
bool ImportPictureIntoWorkRelief(const Str255& picture, int mode);

// Draws the relief file in grey levels under the drawing in the CAD view, lighter with a higher
// level (1 .. 10); inverted, the high points are dark.
void DrawReliefBackground(std::string_view relief, int level, bool inverted = false);
// The grey level (0 .. 255) of a height t (0 the lowest, 1 the highest) at that level.
int BackgroundGrey(double t, int level, bool inverted);

} // namespace vumo
