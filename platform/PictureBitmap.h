// Pictures in memory and their grey rasters. A picture file is decoded into a bitmap of one of the
// pixel formats below (BMP by our own reader, GIF through giflib, JPEG through libjpeg), and a
// bitmap becomes a grey raster (rows of 16-bit grey values, row 0 the top) or an index raster
// (palette indices of an 8-bit picture). The three colour-to-grey weights are module state: the
// colour dialog sets them for the next conversion, which sets them back to the defaults.
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/host/Host.h"
#include "state/ShortString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// Device-dependent and custom bitmaps are formats the conversions do not take.
enum class TPixelFormat : uint8_t { Device, Bit1, Bit4, Bit8, Bit15, Bit16, Bit24, Bit32, Custom };

// Rows from the top, each padded to four bytes as in a BMP; 15 and 16 bit little-endian words
// (blue in the low bits), 24 and 32 bit blue, green, red (and a fourth byte).
struct TPictureBitmap {
    TPixelFormat format = TPixelFormat::Custom;
    int32_t width = 0, height = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;
    std::array<TPaletteEntry, 256> palette{}; // 1, 4 and 8 bit
    // The size of a pixel as a BMP gives it, 0 when unknown; the BMP and JPEG encoders write it.
    int32_t pixelsPerMetreX = 0, pixelsPerMetreY = 0;
    const uint8_t* ScanLine(int32_t row) const { return bits.data() + stride * size_t(row); }
    uint8_t* ScanLine(int32_t row) { return bits.data() + stride * size_t(row); }
};
int BitsPerPixel(TPixelFormat format);
// Sets the format and size and makes zeroed rows; false (an empty bitmap) when the size is not
// one this program handles.
bool AllocBitmap(TPictureBitmap& bitmap, TPixelFormat format, int32_t width, int32_t height);
// The colour of a pixel as 0x00RRGGBB (0 for formats without colours).
uint32_t BitmapPixelRgb(const TPictureBitmap& bitmap, int32_t x, int32_t y);

// Why a picture was not read, for the user.
enum class TPictureRefusal : uint8_t {
    None,
    Unreadable,  // the file cannot be opened or read whole
    TooLarge,    // more bytes or pixels than this program reads
    Damaged,     // the file ends early or holds values no picture of its kind has
    Unsupported, // a layout or compression of its kind that this program does not read
    Declined,    // the caller's size check turned the declared size down (it told the user)
};

// Asked with the size a picture declares, after its header is read and before room is made for
// its pixels or they are decoded; false declines the picture.
using TPictureSizeCheck = std::function<bool(int32_t width, int32_t height)>;

// Decoders of whole files in memory; false (an empty bitmap, and the reason in why when given)
// for a file they cannot read. BMP: 1, 4, 8 bit with palette, 16 bit (555 plain or by bit
// fields, 565 by bit fields), 24 and 32 bit, uncompressed, bottom-up or top-down; 4 and 8 bit
// also run-length coded (bottom-up). GIF: the first picture, 8 bit with its palette whatever the
// palette's size. JPEG: grey pictures 8 bit with a grey palette, colour pictures 24 bit.
// accept, when given, is asked with the declared size before the pixels are decoded.
bool ReadBmpBitmap(const uint8_t* data, size_t size, TPictureBitmap& bitmap,
                   TPictureRefusal* why = nullptr, const TPictureSizeCheck& accept = nullptr);
bool ReadGifBitmap(const uint8_t* data, size_t size, TPictureBitmap& bitmap,
                   TPictureRefusal* why = nullptr, const TPictureSizeCheck& accept = nullptr);
bool ReadJpegBitmap(const uint8_t* data, size_t size, TPictureBitmap& bitmap,
                    TPictureRefusal* why = nullptr, const TPictureSizeCheck& accept = nullptr);
enum class TPictureKind : uint8_t { Unknown, Bmp, Gif, Jpeg };
// ".BMP", ".GIF" and ".JPG" in any case; ".JPEG" only when jpegLong is set.
TPictureKind PictureKindOf(std::string_view name, bool jpegLong = false);
// Reads the file quietly (no box, no pending error) and decodes it as that kind; the reason of a
// refusal goes to why when given.
bool LoadPictureBitmap(std::string_view name, TPictureKind kind, TPictureBitmap& bitmap,
                       TPictureRefusal* why = nullptr, const TPictureSizeCheck& accept = nullptr);

// Encoders. BMP: the bitmap's own format (1, 4, 8 bit with palette, 15, 16, 24, 32 bit), rows
// bottom-up. JPEG: quality 1..100. GIF: the picture's own palette for 1, 4 and 8 bit, else its
// colours when there are at most 256 of them, else the nearest colours of a 6 x 7 x 6 cube.
std::vector<uint8_t> EncodeBmp(const TPictureBitmap& bitmap);
bool EncodeJpeg(const TPictureBitmap& bitmap, int quality, std::vector<uint8_t>& out);
bool EncodeGif(const TPictureBitmap& bitmap, std::vector<uint8_t>& out);
// A drawing surface as a 24-bit bitmap, and its encodings.
TPictureBitmap FramebufferToBitmap(const host::Framebuffer& picture);
std::vector<uint8_t> EncodeBmp24(const host::Framebuffer& picture);
bool EncodeGif(const host::Framebuffer& picture, std::vector<uint8_t>& out);
bool EncodeJpeg(const host::Framebuffer& picture, int quality, std::vector<uint8_t>& out);

// ---- Grey rasters ----------------------------------------------------------------------------
// Row r holds width values; the owner frees it with the width and height it was given.
using TGreyRows = std::vector<std::vector<int16_t>>;
// Palette buffer of an index raster: 256 entries red, green, blue, flags.
using TPicturePalette = std::array<TPaletteEntry, 256>;

void AllocGreyRows(int32_t width, int32_t height, TGreyRows& rows);
void FreeGreyRows(int32_t width, int32_t height, TGreyRows& rows);

// The colour-to-grey weights, single floats.
struct TGreyWeights {
    float GreyWeightRed = 0.30f;
    float GreyWeightGreen = 0.59f;
    float GreyWeightBlue = 0.11f;
};
extern TGreyWeights GreyWeights;
void ResetGreyWeights();
// Set one weight (clamped into 0..1) and rescale the other two so the three add up to 1.
void SetGreyWeightRed(float weight);
void SetGreyWeightGreen(float weight);
void SetGreyWeightBlue(float weight);

// Grey of three bytes blue, green, red with the weights, truncated: white gives 254; fine gives
// hundredths (white 25499).
int32_t WeightedGrey(const uint8_t* bgr);
int32_t WeightedGreyFine(const uint8_t* bgr);

// Normal mode: 0..255. Fine: 15, 16 and 24 bit in hundredths (0..25500), 1, 4 and 8 bit still
// 0..255. 32-bit and device-dependent bitmaps: an empty raster and PendingErrorCode 200. The
// weights are reset afterwards on every path.
void BitmapToGreyRows(const TPictureBitmap& bitmap, bool fine, int32_t& width, TGreyRows& rows,
                      int32_t& height);
// 8 bit: palette indices, and the palette into the buffer; 1, 24, 32 bit and device-dependent:
// grey values 0..255 (palette untouched); other formats: width and height 0.
void BitmapToIndexRows(const TPictureBitmap& bitmap, int32_t& width, int32_t& height,
                       TPicturePalette& palette, TGreyRows& rows);

// Upper-cases a..z in place.
template <int N> void UpCaseShortString(ShortString<N>& text) {
    char* s = text.data();
    for (int i = 0; i < text.Length() && i < N; ++i)
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
}

} // namespace vumo
