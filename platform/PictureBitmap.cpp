/*
 * Converts pictures between files and memory. LoadPictureBitmap reads a whole file and hands its
 * bytes to the BMP, GIF or JPEG reader, which fills a TPictureBitmap or gives a TPictureRefusal;
 * the caller's size check can decline a picture before its pixels are decoded. The encoders go the
 * other way, from a TPictureBitmap or, by way of FramebufferToBitmap, from a framebuffer. The last
 * part turns bitmaps into rows of grey values or palette indices with the shared GreyWeights,
 * which BitmapToGreyRows resets when it ends.
 */
#include "platform/PictureBitmap.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/LittleEndian.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace vumo {

namespace {

// Larger files and pictures are none this program reads.
constexpr int64_t kMaxPictureFileBytes = int64_t{256} << 20;
// This bound is needed beside the one on the sides: two sides of 65536 pass on their own but would
// make 2^32 pixels, 16 times this limit.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;
constexpr int32_t kMaxPictureSide = 1 << 16;
// Above this many pixels a GIF screen can be given up for the extent of its first picture, as
// GifCanvasSize decides.
constexpr int64_t kMaxGifScreenPixels = int64_t{1} << 24;
// Bounds the first GIF picture itself and is checked before its raster is allocated.
constexpr int64_t kMaxGifPixels = int64_t{1} << 26;

// Both helpers store the low byte first, as BMP files need it, whatever the byte order of the
// machine: 0x1234 becomes 34 12. The buffer must already reach past the bytes written; it is not
// grown here.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Index of pixel x in a row of 1, 4 or 8 bits.
uint8_t IndexAt(const uint8_t* row, int bits, int32_t x) {
    // The leftmost pixel sits in the highest bits. At 1 bit, pixel 10 is in byte 1 and is shifted
    // down by 5; at 4 bits, pixel 5 is the low half of byte 2.
    switch (bits) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
    default:
        return row[x];
    }
}
// The two 16-bit layouts: 5 bits of each colour, or 6 of green.
void Split16(uint16_t v, bool g6, uint8_t& r8, uint8_t& g8, uint8_t& b8) {
    // The components are widened with zero bits, so full intensity comes out as 31 * 8 = 248 or,
    // for 6-bit green, 63 * 4 = 252, and not as 255.
    b8 = static_cast<uint8_t>((v & 31) * 8);
    if (g6) {
        g8 = static_cast<uint8_t>(((v >> 5) & 63) * 4);
        r8 = static_cast<uint8_t>(((v >> 11) & 31) * 8);
    } else {
        // With 5 bits of green, red starts at bit 10 instead of 11, and the top bit is ignored.
        g8 = static_cast<uint8_t>(((v >> 5) & 31) * 8);
        r8 = static_cast<uint8_t>(((v >> 10) & 31) * 8);
    }
}

} // namespace

// The result 0 means that the format has no pixel layout known here; AllocBitmap and the encoders
// take it as the sign to refuse. Bit15 gives 16 because its pixels fill two bytes.
int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::Bit1:
        return 1;
    case TPixelFormat::Bit4:
        return 4;
    case TPixelFormat::Bit8:
        return 8;
    case TPixelFormat::Bit15:
    case TPixelFormat::Bit16:
        return 16;
    case TPixelFormat::Bit24:
        return 24;
    case TPixelFormat::Bit32:
    case TPixelFormat::Device:
        return 32;
    case TPixelFormat::Custom:
        break;
    }
    return 0;
}

// Makes a zeroed bitmap of the given format and size. The old contents are dropped first, so after
// a refusal the caller holds an empty bitmap and not the previous picture. The sides are tested
// before the product, which is formed in 64 bits.
bool AllocBitmap(TPictureBitmap& bitmap, TPixelFormat format, int32_t width, int32_t height) {
    bitmap = TPictureBitmap{};
    const int bits = BitsPerPixel(format);
    if (bits == 0 || width <= 0 || height <= 0 || width > kMaxPictureSide ||
        height > kMaxPictureSide || int64_t{width} * height > kMaxPicturePixels)
        return false;
    bitmap.format = format;
    bitmap.width = width;
    bitmap.height = height;
    // Rows are padded to whole 4-byte units, as in a BMP file, so that rows can be copied between
    // the two unchanged. A row of 5 pixels at 24 bits has 120 bits: (120 + 31) / 32 * 4 = 16
    // bytes, one of them padding.
    bitmap.stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    bitmap.bits.assign(bitmap.stride * static_cast<size_t>(height), 0);
    return true;
}

// Gives the pixel as 0xRRGGBB whatever the format, which lets the encoders treat the formats
// alike. Neither x nor y is checked here, so both must lie inside the picture.
uint32_t BitmapPixelRgb(const TPictureBitmap& b, int32_t x, int32_t y) {
    const uint8_t* row = b.ScanLine(y);
    const auto rgb = [](uint8_t r, uint8_t g, uint8_t bl) {
        return uint32_t{r} << 16 | uint32_t{g} << 8 | bl;
    };
    switch (b.format) {
    case TPixelFormat::Bit1:
    case TPixelFormat::Bit4:
    case TPixelFormat::Bit8: {
        // For these formats the stored value is an index, and the colour comes from the bitmap's
        // palette.
        const TPaletteEntry& e = b.palette[IndexAt(row, BitsPerPixel(b.format), x)];
        return rgb(e.red, e.green, e.blue);
    }
    case TPixelFormat::Bit15:
    case TPixelFormat::Bit16: {
        uint8_t r, g, bl;
        Split16(Le16(row + 2 * x), b.format == TPixelFormat::Bit16, r, g, bl);
        return rgb(r, g, bl);
    }
    case TPixelFormat::Bit24:
        // True colour pixels lie in memory as blue, green, red, hence the reversed order of the
        // bytes.
        return rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case TPixelFormat::Bit32:
    case TPixelFormat::Device:
        return rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    case TPixelFormat::Custom:
        break;
    }
    return 0;
}

// ---- BMP -------------------------------------------------------------------------------------

namespace {

// Values of the compression field in a BMP header; 0 stands for plain rows.
constexpr uint32_t kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3;

// Lets a reader give its reason and return false in one statement. The reason is optional: a null
// pointer is left alone.
bool Refuse(TPictureRefusal* why, TPictureRefusal reason) {
    if (why) *why = reason;
    return false;
}

// Run-length coded pixels (RLE8 with 8 bits, RLE4 with 4) into the bitmap, whose rows are zeroed:
// a pair {n > 0, v} repeats v n times (with 4 bits its two nibbles in turn); {0, 0} ends the row,
// {0, 1} the picture, {0, 2, dx, dy} moves right and up; {0, n >= 3} copies the n indices that
// follow, padded to a whole word. Rows are stored bottom row first; pixels skipped keep index 0,
// and pixels beyond the right edge are dropped. Data that ends before the end of the picture (its
// marker, or the last row) is damaged.
bool DecodeBmpRle(const uint8_t* data, size_t size, int bits, TPictureBitmap& out) {
    const int32_t w = out.width, h = out.height;
    // Both are 64 bits wide because runs and moves may carry them far beyond the picture; put
    // drops such pixels but still advances x.
    int64_t x = 0, y = 0; // y counted from the bottom row
    auto put = [&](uint8_t v) {
        if (x < w && y < h) {
            uint8_t* row = out.ScanLine(static_cast<int32_t>(h - 1 - y));
            if (bits == 8) {
                row[x] = v;
            } else {
                uint8_t& b = row[x / 2];
                // Two pixels share the byte, so the half of the neighbour is kept: an even x
                // replaces the high half, an odd x the low half.
                b = x % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | (v << 4))
                               : static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
            }
        }
        ++x;
    };
    size_t at = 0;
    while (at < size && y < h) {
        // Codes come in pairs, so a single byte left over means that the data was cut off.
        if (at + 2 > size) return false;
        const uint8_t n = data[at], v = data[at + 1];
        at += 2;
        // A run does not continue on the next row: y changes through the codes {0, 0} and {0, 2}
        // and nowhere else. With 4 bits, the pair {3, 0xAB} puts A, B, A.
        if (n > 0) {
            for (int i = 0; i < n; ++i)
                put(bits == 8 ? v : static_cast<uint8_t>(i % 2 == 0 ? v >> 4 : v & 0x0F));
        } else if (v == 0) {
            x = 0, ++y;
        } else if (v == 1) {
            return true;
        } else if (v == 2) {
            if (at + 2 > size) return false;
            // Rows are stored from the bottom, so adding to y moves up in the picture. The skipped
            // pixels keep the zeros that AllocBitmap wrote.
            x += data[at], y += data[at + 1];
            at += 2;
        } else {
            // With 4 bits two indices share a byte and an odd count is rounded up: 5 indices take
            // 3 bytes.
            const size_t bytes = bits == 8 ? v : (size_t{v} + 1) / 2;
            if (at + bytes > size) return false;
            for (int i = 0; i < v; ++i)
                put(bits == 8 ? data[at + size_t(i)]
                              : static_cast<uint8_t>(i % 2 == 0 ? data[at + size_t(i) / 2] >> 4
                                                                : data[at + size_t(i) / 2] & 0x0F));
            // Skips the padding as well: 3 bytes of indices advance by 4. Without it the next pair
            // would be read one byte off.
            at += (bytes + 1) / 2 * 2;
        }
    }
    // The data may run out without an end marker, but then the last row must have been closed by a
    // code that took y to h.
    return y >= h;
}

} // namespace

// Reads the header, picks a pixel format, checks the data against the file size, and only then
// allocates and fills. The work goes into a local bitmap that is moved to the caller's at the end,
// so a refused picture leaves the caller's bitmap empty. A picture with unusual colour masks
// succeeds with a size but without pixels.
bool ReadBmpBitmap(const uint8_t* data, size_t size, TPictureBitmap& bitmap, TPictureRefusal* why,
                   const TPictureSizeCheck& accept) {
    bitmap = TPictureBitmap{};
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return Refuse(why, TPictureRefusal::Unsupported);
    // 26 bytes are the file header of 14 and the smallest info header of 12; the fields read up to
    // the header choice lie within them.
    if (size < 26) return Refuse(why, TPictureRefusal::Damaged);
    const uint32_t offset = Le32(data + 10), header = Le32(data + 14);
    int64_t w = 0, h = 0;
    uint16_t bits = 0;
    uint32_t compression = 0, used = 0;
    int32_t metreX = 0, metreY = 0;
    if (header == 12) { // the old OS/2 header: 16-bit sizes, 3-byte palette entries
        w = Le16(data + 18), h = static_cast<int16_t>(Le16(data + 20)), bits = Le16(data + 24);
    } else if (header >= 40 && header <= 1024) {
        // With a header of at least 40 bytes this guarantees 54 bytes, which covers the fields
        // read below, the last of them ending at byte 50.
        if (size < 14 + size_t{header}) return Refuse(why, TPictureRefusal::Damaged);
        w = static_cast<int32_t>(Le32(data + 18)), h = static_cast<int32_t>(Le32(data + 22));
        bits = Le16(data + 28), compression = Le32(data + 30), used = Le32(data + 46);
        metreX = static_cast<int32_t>(Le32(data + 38)),
        metreY = static_cast<int32_t>(Le32(data + 42));
    } else {
        return Refuse(why, TPictureRefusal::Unsupported);
    }
    // A negative height is the format's sign for rows stored from the top. It has to be noted
    // before the sign is dropped.
    const bool topDown = h < 0;
    // The value is held in 64 bits, so even the smallest 32-bit height has a positive counterpart.
    h = std::abs(h);
    if (w <= 0 || h <= 0) return Refuse(why, TPictureRefusal::Damaged);
    if (w > kMaxPictureSide || h > kMaxPictureSide) return Refuse(why, TPictureRefusal::TooLarge);
    TPixelFormat format = TPixelFormat::Custom;
    // Each run-length code belongs to one depth; a mismatch such as RLE8 with 4 bits falls through
    // to the refusal below.
    const bool rle =
        (compression == kBmpRle8 && bits == 8) || (compression == kBmpRle4 && bits == 4);
    if (compression == 0 || rle) {
        switch (bits) {
        case 1:
            format = TPixelFormat::Bit1;
            break;
        case 4:
            format = TPixelFormat::Bit4;
            break;
        case 8:
            format = TPixelFormat::Bit8;
            break;
        case 16:
            // Without masks, 16-bit pixels have 5 bits for each colour; the layout with 6 bits of
            // green has to be announced by bit fields.
            format = TPixelFormat::Bit15;
            break;
        case 24:
            format = TPixelFormat::Bit24;
            break;
        case 32:
            format = TPixelFormat::Bit32;
            break;
        default:
            return Refuse(why, TPictureRefusal::Unsupported);
        }
        // Coded rows are stored from the bottom only.
        if (rle && topDown) return Refuse(why, TPictureRefusal::Unsupported);
    } else if (compression == kBmpBitFields && (bits == 16 || bits == 32)) {
        // The masks follow a 40-byte header and are part of the longer ones.
        const size_t at = 14 + 40;
        // The three masks take 12 bytes from byte 54, so the file must have at least 66.
        if (size < at + 12) return Refuse(why, TPictureRefusal::Damaged);
        const uint32_t r = Le32(data + at), g = Le32(data + at + 4), b = Le32(data + at + 8);
        // Three sets of masks match a format of this program. Any other set leaves the format at
        // Custom, which is handled below.
        if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F)
            format = TPixelFormat::Bit15;
        else if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F)
            format = TPixelFormat::Bit16;
        else if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            format = TPixelFormat::Bit32;
    } else {
        return Refuse(why, TPictureRefusal::Unsupported); // embedded JPEG or PNG pictures
    }
    TPictureBitmap out;
    // A custom layout keeps its size but no pixels: the conversions leave it alone.
    if (format == TPixelFormat::Custom) {
        // This return comes before the size check and the test of the data, so a caller cannot
        // take success as proof that there are pixels.
        bitmap.width = static_cast<int32_t>(w);
        bitmap.height = static_cast<int32_t>(h);
        return true;
    }
    // All rows must be in the file before anything is made for them.
    const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    // The offset is compared first because size - offset would wrap around for an offset beyond
    // the file. Run-length data is exempt: its length does not follow from the size, and the
    // decoder checks it as it goes.
    if (offset > size || (!rle && stride * static_cast<size_t>(h) > size - offset))
        return Refuse(why, TPictureRefusal::Damaged);
    // Asked before the allocation, so a declined picture costs no pixel memory. An empty check
    // accepts any size.
    if (accept && !accept(static_cast<int32_t>(w), static_cast<int32_t>(h)))
        return Refuse(why, TPictureRefusal::Declined);
    // The sides were checked above, so what can still fail here is the limit on the number of
    // pixels.
    if (!AllocBitmap(out, format, static_cast<int32_t>(w), static_cast<int32_t>(h)))
        return Refuse(why, TPictureRefusal::TooLarge);
    // Negative densities become 0, which the encoders treat as unknown.
    out.pixelsPerMetreX = std::max(metreX, 0), out.pixelsPerMetreY = std::max(metreY, 0);
    if (bits <= 8) {
        const size_t entry = header == 12 ? 3 : 4;
        const size_t at = 14 + size_t{header};
        size_t count = size_t{1} << bits;
        // A file may hold fewer colours than its depth allows: a count of 5 at 4 bits reads 5
        // entries, not 16. A count of 0 or one above the maximum means the full table.
        if (used > 0 && used < count) count = used;
        if (at + entry * count > size) return Refuse(why, TPictureRefusal::Damaged);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data + at + entry * i;
            // The file has blue first, while TPaletteEntry takes red first.
            out.palette[i] = TPaletteEntry{p[2], p[1], p[0], 0};
        }
    }
    if (rle) {
        if (!DecodeBmpRle(data + offset, size - offset, bits, out))
            return Refuse(why, TPictureRefusal::Damaged);
    } else {
        // Rows in memory run from the top. For a file stored from the bottom with 3 rows, row 0
        // comes from file row 2.
        for (int64_t y = 0; y < h; ++y) {
            const int64_t from = topDown ? y : h - 1 - y;
            std::memcpy(out.ScanLine(static_cast<int32_t>(y)),
                        data + offset + out.stride * static_cast<size_t>(from), out.stride);
        }
    }
    bitmap = std::move(out);
    return true;
}

// Writes a BMP with a 40-byte info header and rows from the bottom. A bitmap without a pixel
// layout or size gives an empty vector, so callers can test for that. The pixel rows are copied as
// they are, because the stride in memory is the one that the file needs.
std::vector<uint8_t> EncodeBmp(const TPictureBitmap& b) {
    const int bits = BitsPerPixel(b.format);
    if (bits == 0 || b.width <= 0 || b.height <= 0) return {};
    // Only the layout with 6 bits of green needs masks; Bit15 is what 16 bits mean without them.
    const bool masks = b.format == TPixelFormat::Bit16;
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    // The pixel data follows 54 bytes of headers and then either the masks or the palette, never
    // both: 66 for Bit16, 1078 for 8 bits, 54 for 24 bits.
    const uint32_t offset = 54 + (masks ? 12 : 0) + 4 * colours;
    const uint32_t dataSize = static_cast<uint32_t>(b.stride) * static_cast<uint32_t>(b.height);
    std::vector<uint8_t> file(offset + static_cast<size_t>(dataSize), 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    Put32(file, 10, offset);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<uint32_t>(b.width));
    // A positive height announces rows from the bottom, which the copy loop at the end has to
    // match.
    Put32(file, 22, static_cast<uint32_t>(b.height));
    Put16(file, 26, 1);
    Put16(file, 28, static_cast<uint16_t>(bits));
    Put32(file, 30, masks ? 3 : 0);
    Put32(file, 34, dataSize);
    // The picture's own pixel size, else 96 dpi.
    Put32(file, 38, static_cast<uint32_t>(b.pixelsPerMetreX > 0 ? b.pixelsPerMetreX : 3780));
    // 96 dots per inch are 96 / 0.0254 = 3779.5 dots per metre, rounded up.
    Put32(file, 42, static_cast<uint32_t>(b.pixelsPerMetreY > 0 ? b.pixelsPerMetreY : 3780));
    Put32(file, 46, colours);
    if (masks) {
        Put32(file, 54, 0xF800);
        Put32(file, 58, 0x7E0);
        Put32(file, 62, 0x1F);
    }
    // The fourth byte of an entry stays at the 0 that the vector was filled with.
    for (uint32_t i = 0; i < colours; ++i) {
        file[54 + 4 * i] = b.palette[i].blue;
        file[55 + 4 * i] = b.palette[i].green;
        file[56 + 4 * i] = b.palette[i].red;
    }
    for (int32_t y = 0; y < b.height; ++y)
        std::memcpy(&file[offset + b.stride * static_cast<size_t>(b.height - 1 - y)], b.ScanLine(y),
                    b.stride);
    return file;
}

// Copies a framebuffer into a 24-bit bitmap so that one set of encoders serves both. The pixels
// are taken as 0xRRGGBB and their highest byte is dropped. A size that AllocBitmap refuses gives
// an empty bitmap.
TPictureBitmap FramebufferToBitmap(const host::Framebuffer& pic) {
    TPictureBitmap b;
    if (!AllocBitmap(b, TPixelFormat::Bit24, pic.width, pic.height)) return b;
    for (int32_t y = 0; y < pic.height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int32_t x = 0; x < pic.width; ++x) {
            const uint32_t c = pic.At(x, y);
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return b;
}

std::vector<uint8_t> EncodeBmp24(const host::Framebuffer& picture) {
    return EncodeBmp(FramebufferToBitmap(picture));
}

// ---- GIF -------------------------------------------------------------------------------------

namespace {

// The reading position in bytes that the caller owns. The GIF library holds a pointer to this
// struct, so it must outlive the open GIF handle.
struct TGifSource {
    const uint8_t* data;
    size_t size, at;
};

// Read callback for the GIF library. At the end of the data it returns fewer bytes than asked for,
// which is how the library notices a file that was cut off. The position never passes the size, so
// the subtraction cannot wrap.
int ReadGifBytes(GifFileType* gif, GifByteType* out, int n) {
    auto* src = static_cast<TGifSource*>(gif->UserData);
    const size_t take = std::min(src->size - src->at, static_cast<size_t>(std::max(n, 0)));
    // An empty file has no data to copy from (its pointer may be null).
    if (take > 0) std::memcpy(out, src->data + src->at, take);
    src->at += take;
    return static_cast<int>(take);
}

// Write callback for the GIF library: appends to the vector given to EGifOpen and reports the full
// count as written.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

namespace {

// The first picture's description and pixels. Record by record instead of the library's whole
// read, so that a description claiming a huge picture is refused before room is made for it.
// The size of the picture a GIF gives: its screen, unless the screen has no size or would be a
// huge background around a small picture; then the first picture's own extent.
void GifCanvasSize(const GifFileType* gif, int32_t& w, int32_t& h) {
    const GifImageDesc& d = gif->Image;
    w = gif->SWidth, h = gif->SHeight;
    // The extent reaches from the screen's corner to the far edge of the picture. A screen of 5000
    // x 5000 exceeds 2^24 pixels; with a picture of 100 x 50 at (10, 20) the result is 110 x 70. A
    // large screen that the picture fills is kept.
    const int64_t extent = int64_t{d.Left + d.Width} * (d.Top + d.Height);
    if (w <= 0 || h <= 0 || (int64_t{w} * h > kMaxGifScreenPixels && int64_t{w} * h > extent))
        w = d.Left + d.Width, h = d.Top + d.Height;
}

// Walks the records up to the first picture and decodes it; later pictures are not read. The
// raster has the size of that picture, not of the screen, and ReadGifBitmap places it. False means
// damaged data unless declined is set.
bool ReadFirstGifImage(GifFileType* gif, std::vector<uint8_t>& raster,
                       const TPictureSizeCheck& accept, bool& declined) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
            const GifImageDesc& d = gif->Image;
            // Tested before the raster is sized, since the numbers come straight from the file.
            if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 ||
                int64_t{d.Width} * d.Height > kMaxGifPixels)
                return false;
            int32_t canvasW = 0, canvasH = 0;
            GifCanvasSize(gif, canvasW, canvasH);
            // The caller is asked about the canvas size, because that is the size of the bitmap it
            // would receive.
            if (accept && !accept(canvasW, canvasH)) {
                declined = true;
                return false;
            }
            const auto w = static_cast<size_t>(d.Width);
            raster.assign(w * static_cast<size_t>(d.Height), 0);
            const auto line = [&](int y) {
                return DGifGetLine(gif, raster.data() + w * static_cast<size_t>(y), d.Width) ==
                       GIF_OK;
            };
            if (d.Interlace) {
                // Four passes: every 8th row from 0 and from 4, every 4th from 2, every 2nd from 1.
                const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                // With 10 rows the passes fill 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
                // 9. The data holds the rows in this order, so each line is decoded directly into
                // its final place.
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = start[pass]; y < d.Height; y += step[pass])
                        if (!line(y)) return false;
            } else {
                for (int y = 0; y < d.Height; ++y)
                    if (!line(y)) return false;
            }
            return true;
        }
        // The blocks of an extension are read to their end and dropped, because the next record
        // starts after them. Transparency is among what is dropped, so transparent pixels show
        // their palette colour.
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    // The end of the file was reached without a picture.
    return false;
}

} // namespace

// Decodes the first picture and lays it on a canvas of the size that GifCanvasSize gives, with the
// background index around it. The GIF handle is closed on both outcomes, and after a failure the
// bitmap is emptied again.
bool ReadGifBitmap(const uint8_t* data, size_t size, TPictureBitmap& bitmap, TPictureRefusal* why,
                   const TPictureSizeCheck& accept) {
    bitmap = TPictureBitmap{};
    TGifSource source{data, size, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &err);
    if (!gif) return Refuse(why, TPictureRefusal::Damaged);
    TPictureRefusal reason = TPictureRefusal::Damaged;
    std::vector<uint8_t> raster;
    bool declined = false;
    bool ok = ReadFirstGifImage(gif, raster, accept, declined);
    if (declined) reason = TPictureRefusal::Declined;
    if (ok) {
        const GifImageDesc& d = gif->Image;
        // A palette of the picture itself takes precedence over the one of the screen. With
        // neither there are no colours to show, and the file counts as damaged.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        int32_t w = 0, h = 0;
        GifCanvasSize(gif, w, h);
        // Every GIF is an 8-bit picture, whatever the size of its palette: its palette is
        // shown as it is, and its grey values stay 0..255.
        ok = map && map->Colors;
        // The canvas can exceed the bitmap limits even when the picture passed its own limit, for
        // example when it lies far to the right.
        if (ok && !AllocBitmap(bitmap, TPixelFormat::Bit8, w, h))
            ok = false, reason = TPictureRefusal::TooLarge;
        if (ok) {
            for (int i = 0; i < map->ColorCount && i < 256; ++i)
                bitmap.palette[static_cast<size_t>(i)] =
                    TPaletteEntry{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 0};
            // An index beyond the palette is replaced by 0, so the bitmap refers to colours that
            // the file defines.
            const auto clampIndex = [&](int v) {
                return static_cast<uint8_t>(v < map->ColorCount ? v : 0);
            };
            const uint8_t background = clampIndex(gif->SBackGroundColor);
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* row = bitmap.ScanLine(y);
                for (int32_t x = 0; x < w; ++x) {
                    // From canvas to raster coordinates: with a picture at Left 10, canvas column
                    // 12 is raster column 2, and columns 0 to 9 are background.
                    const int32_t ix = x - d.Left, iy = y - d.Top;
                    const bool inside = ix >= 0 && iy >= 0 && ix < d.Width && iy < d.Height;
                    row[x] =
                        inside ? clampIndex(
                                     raster[static_cast<size_t>(iy) * static_cast<size_t>(d.Width) +
                                            static_cast<size_t>(ix)])
                               : background;
                }
            }
        }
    }
    // Comes after the copying because the description and the palettes used above belong to the
    // handle.
    DGifCloseFile(gif, &err);
    if (ok) return true;
    bitmap = TPictureBitmap{};
    return Refuse(why, reason);
}

namespace {

// A palette of at most 256 colours and one index per pixel: the picture's own palette, its own
// colours when there are at most 256, else the nearest colour of a cube of 6 reds, 7 greens and
// 6 blues.
void GifIndices(const TPictureBitmap& b, std::vector<GifColorType>& palette,
                std::vector<GifByteType>& indices) {
    const size_t w = static_cast<size_t>(b.width);
    indices.assign(w * static_cast<size_t>(b.height), 0);
    palette.clear();
    const int bits = BitsPerPixel(b.format);
    // Up to 8 bits the indices are taken over unchanged, so the palette keeps its order and also
    // its unused or double entries.
    if (bits <= 8) {
        for (int i = 0; i < (1 << bits); ++i)
            palette.push_back(GifColorType{b.palette[static_cast<size_t>(i)].red,
                                           b.palette[static_cast<size_t>(i)].green,
                                           b.palette[static_cast<size_t>(i)].blue});
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x)
                indices[static_cast<size_t>(y) * w + static_cast<size_t>(x)] =
                    IndexAt(b.ScanLine(y), bits, x);
        return;
    }
    // Maps a colour to its place in the palette; entries are added to both together, so the map's
    // size is the next free index.
    std::unordered_map<uint32_t, uint8_t> seen;
    bool few = true;
    for (int32_t y = 0; few && y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t c = BitmapPixelRgb(b, x, y);
            auto it = seen.find(c);
            if (it == seen.end()) {
                // A 257th colour ends the attempt. The break leaves the row, and the test of few
                // in the outer loop ends the rest.
                if (seen.size() == 256) {
                    few = false;
                    break;
                }
                it = seen.emplace(c, static_cast<uint8_t>(seen.size())).first;
                palette.push_back(GifColorType{static_cast<GifByteType>(c >> 16),
                                               static_cast<GifByteType>(c >> 8),
                                               static_cast<GifByteType>(c)});
            }
            indices[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = it->second;
        }
    if (few) return;
    // Starts over for the cube. The indices already written need no clearing, as the loop below
    // writes them all again.
    palette.clear();
    // Rounds to the nearest step. For red 128 with 6 steps, (128 * 5 + 127) / 255 is 3, and step 3
    // stands for 3 * 255 / 5 = 153.
    const auto level = [](int v, int steps) { return (v * (steps - 1) + 127) / 255; };
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int bl = 0; bl < 6; ++bl)
                palette.push_back(GifColorType{static_cast<GifByteType>(r * 255 / 5),
                                               static_cast<GifByteType>(g * 255 / 6),
                                               static_cast<GifByteType>(bl * 255 / 5)});
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t c = BitmapPixelRgb(b, x, y);
            const int r = level(int(c >> 16 & 255), 6), g = level(int(c >> 8 & 255), 7),
                      bl = level(int(c & 255), 6);
            // Must follow the nesting of the loops that built the palette: red outermost, blue
            // innermost. White gives (5 * 7 + 6) * 6 + 5 = 251, the last of the 252 entries.
            indices[static_cast<size_t>(y) * w + static_cast<size_t>(x)] =
                static_cast<GifByteType>((r * 7 + g) * 6 + bl);
        }
}

} // namespace

// Reduces the picture to at most 256 colours with GifIndices and writes a GIF with a single
// picture and a screen palette. On failure the output is empty, not half written.
bool EncodeGif(const TPictureBitmap& b, std::vector<uint8_t>& out) {
    out.clear();
    // A GIF stores its sizes in 16 bits, hence the limit of 65535.
    if (BitsPerPixel(b.format) == 0 || b.width <= 0 || b.height <= 0 || b.width > 65535 ||
        b.height > 65535)
        return false;
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indices;
    GifIndices(b, palette, indices);
    // A GIF palette has a power of two entries, at least 2. Five colours need 3 bits, and the
    // palette is filled up to 8 entries with black.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
    palette.resize(size_t{1} << bits, GifColorType{});
    ColorMapObject* map = GifMakeMapObject(1 << bits, palette.data());
    if (!map) return false;
    int err = 0;
    // The address of the output vector is passed along for GifWrite, which appends to it during
    // the calls below.
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, b.width, b.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, b.width, b.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < b.height; ++y)
        ok = EGifPutLine(gif, &indices[static_cast<size_t>(y) * static_cast<size_t>(b.width)],
                         b.width) == GIF_OK;
    // The library made a copy of the map for the screen description, so this one can go before the
    // file is closed.
    GifFreeMapObject(map);
    // Closing writes the end of the file, so its failure spoils the result too. It is called after
    // an earlier error as well, because it frees the handle.
    if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
    if (!ok) out.clear();
    return ok;
}

bool EncodeGif(const host::Framebuffer& picture, std::vector<uint8_t>& out) {
    return EncodeGif(FramebufferToBitmap(picture), out);
}

// ---- JPEG ------------------------------------------------------------------------------------

namespace {

// The library knows only the address of mgr. It has to stay the first member, since JpegFail casts
// that address back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// The library expects its error exit not to return, so this jumps to the setjmp of the guarded
// function. That function must still be active then.
void JpegFail(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}
// Warnings are not shown; a file that ends before its picture does is damaged, and is not
// decoded on as if the rest were grey.
void JpegWarning(j_common_ptr c, int level) {
    // Negative levels are warnings; the other levels are trace messages and are ignored here.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) JpegFail(c);
}

// The library's error exit jumps back into these frames, which keep no local that changes
// after the jump is set up.
bool DecodeJpegGuarded(jpeg_decompress_struct& cinfo, JpegError& jerr, const uint8_t* data,
                       size_t size, TPictureBitmap& b, TPictureRefusal& why,
                       const TPictureSizeCheck& accept) {
    // Reached a second time when JpegFail jumps. The reason is not touched here, so it stays at
    // the Damaged that the caller set.
    if (setjmp(jerr.jump) != 0) return false;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Printing colours (CMYK) are not turned into screen colours.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        // Set before the plain return, so that the caller reports the real cause instead of
        // damage.
        why = TPictureRefusal::Unsupported;
        return false;
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Blue, green, red is the byte order of a Bit24 row, so the library can write directly into
    // the bitmap.
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // The header is enough for this question; it comes before the bitmap is allocated and
    // decompression starts.
    if (accept &&
        !accept(static_cast<int32_t>(std::min<JDIMENSION>(cinfo.image_width, INT32_MAX)),
                static_cast<int32_t>(std::min<JDIMENSION>(cinfo.image_height, INT32_MAX)))) {
        why = TPictureRefusal::Declined;
        return false;
    }
    if (!AllocBitmap(b, grey ? TPixelFormat::Bit8 : TPixelFormat::Bit24,
                     static_cast<int32_t>(cinfo.image_width),
                     static_cast<int32_t>(cinfo.image_height))) {
        why = TPictureRefusal::TooLarge;
        return false;
    }
    if (grey)
        for (int i = 0; i < 256; ++i)
            b.palette[static_cast<size_t>(i)] = TPaletteEntry{
                static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    jpeg_start_decompress(&cinfo);
    // The rows were sized from the header, so a different output size would write past them.
    if (static_cast<int32_t>(cinfo.output_width) != b.width ||
        static_cast<int32_t>(cinfo.output_height) != b.height)
        return false;
    // The library advances output_scanline as rows are read, which moves both the loop and the
    // target row.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = b.ScanLine(static_cast<int32_t>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// The output pointer, its size and the row buffer belong to the caller. An error jumps out of this
// function without running destructors, so nothing that needs one may be created here.
bool CompressJpeg(jpeg_compress_struct& cinfo, JpegError& jerr, const TPictureBitmap& b,
                  int quality, unsigned char** mem, unsigned long* size,
                  std::vector<JSAMPLE>& row) {
    if (setjmp(jerr.jump)) return false;
    jpeg_mem_dest(&cinfo, mem, size);
    cinfo.image_width = static_cast<JDIMENSION>(b.width);
    cinfo.image_height = static_cast<JDIMENSION>(b.height);
    // Grey and palette pictures are written as three colours too, since BitmapPixelRgb delivers
    // the pixels.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // The quality is held to 1..100, so 0 is written as 1. The defaults have to be set before this
    // call and before the density, because they would overwrite both.
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    // The pixel size goes into the JFIF density in dots per inch, which the readers of pictures
    // take for the size of a point; without one only the aspect ratio 1:1 is written.
    if (b.pixelsPerMetreX > 0 && b.pixelsPerMetreY > 0) {
        // A metre holds 1 / 0.0254 inches: 3780 dots per metre are 96.01 and become 96. The lower
        // bound keeps a tiny density from turning into 0.
        const auto dpi = [](int32_t perMetre) {
            return static_cast<UINT16>(std::clamp<long>(std::lround(perMetre * 0.0254), 1, 65535));
        };
        // Unit 1 is dots per inch.
        cinfo.density_unit = 1;
        cinfo.X_density = dpi(b.pixelsPerMetreX);
        cinfo.Y_density = dpi(b.pixelsPerMetreY);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto y = static_cast<int32_t>(cinfo.next_scanline);
        // Fills one row as red, green, blue; the single buffer is reused because the library has
        // consumed it when the call returns.
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t c = BitmapPixelRgb(b, x, y);
            row[3 * static_cast<size_t>(x)] = static_cast<JSAMPLE>(c >> 16);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<JSAMPLE>(c >> 8);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<JSAMPLE>(c);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

// Sets up the library around DecodeJpegGuarded and tears it down after success and failure alike.
// The bitmap may be partly filled when decoding fails, so it is emptied before the refusal.
bool ReadJpegBitmap(const uint8_t* data, size_t size, TPictureBitmap& bitmap, TPictureRefusal* why,
                    const TPictureSizeCheck& accept) {
    bitmap = TPictureBitmap{};
    if (size == 0) return Refuse(why, TPictureRefusal::Damaged);
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    // The standard handlers are filled in first and two of them replaced afterwards; the other way
    // round the replacements would be lost.
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegFail;
    jerr.mgr.emit_message = JpegWarning;
    jpeg_create_decompress(&cinfo);
    TPictureRefusal reason = TPictureRefusal::Damaged;
    const bool ok = DecodeJpegGuarded(cinfo, jerr, data, size, bitmap, reason, accept);
    jpeg_destroy_decompress(&cinfo);
    if (ok) return true;
    bitmap = TPictureBitmap{};
    return Refuse(why, reason);
}

// Compresses into a buffer of the library and copies the result to the vector. Sizes above 65500
// are refused because the library does not take them.
bool EncodeJpeg(const TPictureBitmap& b, int quality, std::vector<uint8_t>& out) {
    out.clear();
    if (BitsPerPixel(b.format) == 0 || b.width <= 0 || b.height <= 0 || b.width > 65500 ||
        b.height > 65500)
        return false;
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegFail;
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 tells jpeg_mem_dest to allocate one itself. That memory comes from
    // malloc, hence the free below.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> row(static_cast<size_t>(b.width) * 3);
    const bool ok = CompressJpeg(cinfo, jerr, b, quality, &mem, &size, row);
    jpeg_destroy_compress(&cinfo);
    if (ok && mem) out.assign(mem, mem + size);
    std::free(mem);
    return ok && !out.empty();
}

bool EncodeJpeg(const host::Framebuffer& picture, int quality, std::vector<uint8_t>& out) {
    return EncodeJpeg(FramebufferToBitmap(picture), quality, out);
}

// ---- Files -----------------------------------------------------------------------------------

TPictureKind PictureKindOf(std::string_view name, bool jpegLong) {
    // Judges by the text after the last dot, without regard to case: "a.b.gif" is a GIF. The
    // extension ".jpeg" counts only when jpegLong is set.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return TPictureKind::Unknown;
    std::string ext(name.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".BMP") return TPictureKind::Bmp;
    if (ext == ".GIF") return TPictureKind::Gif;
    if (ext == ".JPG" || (jpegLong && ext == ".JPEG")) return TPictureKind::Jpeg;
    return TPictureKind::Unknown;
}

// Reads the file in one piece and passes it to the reader for the given kind. The kind is not
// corrected by the contents: GIF data passed as Bmp is refused by the BMP reader.
bool LoadPictureBitmap(std::string_view name, TPictureKind kind, TPictureBitmap& bitmap,
                       TPictureRefusal* why, const TPictureSizeCheck& accept) {
    bitmap = TPictureBitmap{};
    // A picture that cannot be read is simply not shown: the runtime's result is read and
    // cleared instead of raising a box.
    std::vector<uint8_t> bytes;
    TFile f;
    if (!OpenBytesQuietly(f, name, 0)) return Refuse(why, TPictureRefusal::Unreadable);
    const int64_t size = FileSize(f);
    uint32_t got = 0;
    // An oversized file is neither allocated nor read; the tests after closing then tell it apart
    // from a failed read.
    if (size > 0 && size <= kMaxPictureFileBytes) {
        bytes.resize(static_cast<size_t>(size));
        BlockRead(f, bytes.data(), static_cast<uint32_t>(size), &got);
    }
    Close(f);
    const bool failed = IOResult() != 0; // read, which clears it, whatever follows
    if (size > kMaxPictureFileBytes) return Refuse(why, TPictureRefusal::TooLarge);
    if (size == 0) return Refuse(why, TPictureRefusal::Damaged);
    // A short read counts as unreadable too, so the readers get complete files.
    if (failed || size < 0 || got != bytes.size()) return Refuse(why, TPictureRefusal::Unreadable);
    switch (kind) {
    case TPictureKind::Bmp:
        return ReadBmpBitmap(bytes.data(), bytes.size(), bitmap, why, accept);
    case TPictureKind::Gif:
        return ReadGifBitmap(bytes.data(), bytes.size(), bitmap, why, accept);
    case TPictureKind::Jpeg:
        return ReadJpegBitmap(bytes.data(), bytes.size(), bitmap, why, accept);
    case TPictureKind::Unknown:
        break;
    }
    return Refuse(why, TPictureRefusal::Unsupported);
}

// ---- Grey rasters ----------------------------------------------------------------------------

TGreyWeights GreyWeights;
VUMO_STATE(GreyWeights, Program);

// Puts the weights back to the defaults in TGreyWeights.
void ResetGreyWeights() {
    GreyWeights = TGreyWeights{};
}

namespace {

float ClampToUnit(float x) {
    // The test is written in the negative because a comparison with a value that is not a number
    // is false; x < 0 would let it through.
    if (!(x >= 0.0f)) return 0.0f; // below 0 or not a number
    return x > 1.0f ? 1.0f : x;
}

// Sets w to x and rescales o1 and o2 to the rest. When the three then add up to more than 1, the
// larger of the two (o2 on a tie) takes the remainder. A weight that was 1 leaves nothing to
// rescale: the rest is shared equally.
void SetWeight(float& w, float& o1, float& o2, float x) {
    x = ClampToUnit(x);
    // Here a is the share the other two had before and b the share they get now. With weights 0.5,
    // 0.25, 0.25 and x = 0.25, a is 0.5 and b 0.75, so both others become 0.25 / 0.5 * 0.75 =
    // 0.375 and keep their ratio.
    const float a = 1.0f - w, b = 1.0f - x;
    w = x;
    if (a > 0.0f) {
        o1 = o1 / a * b;
        o2 = o2 / a * b;
    } else {
        o1 = o2 = b / 2.0f;
    }
    // Rounding can lift the sum slightly above 1, which could push the grey of white past 255. A
    // sum slightly below 1 is left as it is.
    if (w + o1 + o2 <= 1.0f) return;
    if (o1 > o2)
        o1 = 1.0f - w - o2;
    else
        o2 = 1.0f - w - o1;
}

} // namespace

// The three setters differ in which weight is fixed and in the order of the other two. The order
// matters on a tie, when the last one takes the rounding remainder. Calls build on each other,
// because each one rescales what the earlier calls left.
void SetGreyWeightRed(float weight) {
    SetWeight(GreyWeights.GreyWeightRed, GreyWeights.GreyWeightBlue, GreyWeights.GreyWeightGreen,
              weight);
}
void SetGreyWeightGreen(float weight) {
    SetWeight(GreyWeights.GreyWeightGreen, GreyWeights.GreyWeightRed, GreyWeights.GreyWeightBlue,
              weight);
}
void SetGreyWeightBlue(float weight) {
    SetWeight(GreyWeights.GreyWeightBlue, GreyWeights.GreyWeightRed, GreyWeights.GreyWeightGreen,
              weight);
}

// The products and the sum in extended precision, truncated toward zero.
int32_t WeightedGrey(const uint8_t* p) {
    // The bytes are expected as blue, green, red, the order of a pixel in a Bit24 row.
    const long double v = static_cast<long double>(p[0]) * GreyWeights.GreyWeightBlue +
                          static_cast<long double>(p[1]) * GreyWeights.GreyWeightGreen +
                          static_cast<long double>(p[2]) * GreyWeights.GreyWeightRed;
    return static_cast<int32_t>(v);
}
int32_t WeightedGreyFine(const uint8_t* p) {
    const long double v = static_cast<long double>(p[0]) * GreyWeights.GreyWeightBlue * 100.0L +
                          static_cast<long double>(p[1]) * GreyWeights.GreyWeightGreen * 100.0L +
                          static_cast<long double>(p[2]) * GreyWeights.GreyWeightRed * 100.0L;
    return static_cast<int32_t>(v);
}

// Makes one vector per row, zeroed. Negative sizes count as 0.
void AllocGreyRows(int32_t width, int32_t height, TGreyRows& rows) {
    rows.assign(static_cast<size_t>(std::max(height, 0)),
                std::vector<int16_t>(static_cast<size_t>(std::max(width, 0))));
}

// The sizes are not needed, since the vectors know their own. Clearing alone would keep the memory
// of the outer vector, so its release is requested too.
void FreeGreyRows(int32_t, int32_t, TGreyRows& rows) {
    rows.clear();
    rows.shrink_to_fit();
}

namespace {

// Low byte of the weighted grey of each palette entry.
std::array<int16_t, 256> GreyTable(const TPictureBitmap& b, int entries) {
    std::array<int16_t, 256> table{};
    for (int i = 0; i < entries; ++i) {
        const TPaletteEntry& e = b.palette[static_cast<size_t>(i)];
        // Put in the byte order that WeightedGrey reads.
        const uint8_t bgr[3] = {e.blue, e.green, e.red};
        table[static_cast<size_t>(i)] = static_cast<int16_t>(WeightedGrey(bgr) & 0xFF);
    }
    return table;
}

int16_t Bit1Grey(const uint8_t* row, int32_t i) {
    // A set bit is white and a clear one black; the palette of the bitmap is not consulted.
    return (row[i / 8] >> (7 - i % 8)) & 1 ? 255 : 0;
}

void ConvertToGrey(const TPictureBitmap& b, bool fine, TGreyRows& rows) {
    const int32_t w = b.width;
    std::array<int16_t, 256> table{};
    // The weighting is done once per palette entry instead of once per pixel.
    if (b.format == TPixelFormat::Bit4) table = GreyTable(b, 16);
    if (b.format == TPixelFormat::Bit8) table = GreyTable(b, 256);
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* row = b.ScanLine(y);
        int16_t* out = rows[static_cast<size_t>(y)].data();
        for (int32_t i = 0; i < w; ++i) {
            switch (b.format) {
            case TPixelFormat::Bit1:
                out[i] = Bit1Grey(row, i);
                break;
            case TPixelFormat::Bit4:
                out[i] = table[IndexAt(row, 4, i)];
                break;
            case TPixelFormat::Bit8:
                out[i] = table[row[i]];
                break;
            case TPixelFormat::Bit15:
            case TPixelFormat::Bit16: {
                uint8_t r, g, bl;
                Split16(Le16(row + 2 * i), b.format == TPixelFormat::Bit16, r, g, bl);
                // These formats use fixed weights of 11, 59 and 30 percent and ignore GreyWeights.
                // The brightest Bit15 pixel, 248 in each colour, gives 24800 in hundredths, which
                // fits in 16 bits, or 248 after the division.
                const int32_t h = 11 * bl + 59 * g + 30 * r;
                out[i] = static_cast<int16_t>(fine ? h : h / 100);
                break;
            }
            case TPixelFormat::Bit24:
                out[i] = static_cast<int16_t>(fine ? WeightedGreyFine(row + 3 * i)
                                                   : WeightedGrey(row + 3 * i) & 0xFF);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace

// Gives grey rows and their size. Where nothing is converted, the rows are empty and both sizes 0,
// so callers can test the size. The format decides what happens then: 32-bit and device pictures
// also set the pending error code, while a custom layout passes silently.
void BitmapToGreyRows(const TPictureBitmap& b, bool fine, int32_t& width, TGreyRows& rows,
                      int32_t& height) {
    rows.clear();
    width = height = 0;
    switch (b.format) {
    case TPixelFormat::Bit1:
    case TPixelFormat::Bit4:
    case TPixelFormat::Bit8:
    case TPixelFormat::Bit15:
    case TPixelFormat::Bit16:
    case TPixelFormat::Bit24:
        if (b.width > 0 && b.height > 0 && !b.bits.empty()) {
            AllocGreyRows(b.width, b.height, rows);
            width = b.width;
            height = b.height;
            ConvertToGrey(b, fine, rows);
        }
        break;
    case TPixelFormat::Device:
    case TPixelFormat::Bit32:
        PendingErrorCode = Code(ErrorCode::PictureFormatUnsupported);
        break;
    case TPixelFormat::Custom:
        break;
    }
    // Done on every path, including the refusals: weights set by a caller hold for one call only.
    // BitmapToIndexRows uses the weights as well but leaves them set.
    ResetGreyWeights();
}

// Like BitmapToGreyRows, but an 8-bit picture keeps its palette indices and hands over its
// palette, and 32-bit pictures are taken. The other formats give grey values of 0..255 and leave
// the caller's palette alone.
void BitmapToIndexRows(const TPictureBitmap& b, int32_t& width, int32_t& height,
                       TPicturePalette& palette, TGreyRows& rows) {
    width = height = 0;
    const bool taken = b.format == TPixelFormat::Bit1 || b.format == TPixelFormat::Bit8 ||
                       b.format == TPixelFormat::Bit24 || b.format == TPixelFormat::Bit32 ||
                       b.format == TPixelFormat::Device;
    // 4-bit, 16-bit and custom pictures are not taken and raise no error. The sizes are then 0,
    // but the rows keep what they held before, so the sizes are what to test.
    if (!taken || b.width <= 0 || b.height <= 0 || b.bits.empty()) return;
    AllocGreyRows(b.width, b.height, rows);
    width = b.width;
    height = b.height;
    if (b.format == TPixelFormat::Bit8) palette = b.palette;
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* row = b.ScanLine(y);
        int16_t* out = rows[static_cast<size_t>(y)].data();
        for (int32_t i = 0; i < b.width; ++i) {
            switch (b.format) {
            case TPixelFormat::Bit1:
                out[i] = Bit1Grey(row, i);
                break;
            case TPixelFormat::Bit8:
                out[i] = row[i];
                break;
            case TPixelFormat::Bit24:
                out[i] = static_cast<int16_t>(WeightedGrey(row + 3 * i) & 0xFF);
                break;
            default: // 32 bit and device-dependent: the fourth byte is ignored
                out[i] = static_cast<int16_t>(WeightedGrey(row + 4 * i) & 0xFF);
                break;
            }
        }
    }
}

} // namespace vumo
