// Pictures and reliefs: the palette BMP of the picture exports, and pictures made the working
// relief by their kind. The conversions of the picture files themselves are
// vectordata/ReliefPictures.h.
#pragma once

#include "state/ShortString.h"
#include "vectordata/ReliefPictures.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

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
// Writes an int16 relief file as an 8-bit picture whose pixel follows the height over the
// relief's range, (v - MinHeight) x 255 div (MaxHeight - MinHeight) (0 on a flat relief). PCX:
// run-length coded grey picture with one black column more than the relief; BMP: the colours of
// the display scheme, bottom row first, rows padded to 4 bytes. False when the relief cannot be
// read or the picture not written; the picture is written whole or not at all (a failure of the
// file layer is shown and left pending, and a file of that name stays as it was).
bool ExportReliefAsPcx(std::string_view relief, std::string_view picture);
bool ExportReliefAsBmp(std::string_view relief, std::string_view picture);
// The file dialog of the BMP exports, in the picture folder kept in parameter group 10 (mode 0
// open, 1 save). The name is empty when the user cancelled.
void AskBmpFileName(Str255& name, uint8_t mode);

// The picture kinds a relief is made of: BMP, PCX, GIF, JPEG and TIFF height maps.
bool IsReliefPicture(const Str255& picture);
// Converts a picture into the relief file by its upper-cased extension (other extensions do
// nothing); a TIFF that is not grey or is compressed is refused with message 4019. True when the
// picture became the relief; a refused picture leaves the working relief as it was. The relief is
// made only when the check (if any) agrees to its header: a BMP, GIF, JPEG or PCX picture is asked
// about before its pixels are decoded.
bool ImportPictureToRelief(const Str255& picture, std::string_view relief,
                           const TPictureReliefCheck& check = nullptr);
// Sets the Z step of an int16 relief file so that its height range becomes that height (mm).
bool SetReliefHeight(std::string_view relief, float height);
// Makes the picture the working relief and shows it; the relief before becomes its backup, and
// comes back when the picture gives no relief (false then). A picture that does not say how large
// its pixels are fills the relief in place, or the work area without one.
bool ImportPictureFileToRelief(const Str255& picture);
// The picture as the working relief, then the user sizes it in the scaling dialog (mode 0 from
// the relief workspace, 1 from the others, which also make the relief 0.5 mm high), and the view
// shows it whole. False when the picture gave no relief.
bool ImportPictureIntoWorkRelief(const Str255& picture, int mode);

} // namespace vumo
