// PCX pictures as reliefs: the pixel value itself (palette index or grey level) is the height in
// hundredths of a millimetre; the palette is not looked at.
#include "platform/FileUtils.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefPictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

constexpr uint16_t kUnreadable = 28;

uint16_t Le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

// The pixel data after the header, run-length coded (a byte with both top bits set gives a count
// in its low six bits for the byte that follows) unless the header says it is not. A run may go
// on into the next row, as some writers have it.
struct TPcxData {
    std::string_view bytes;
    size_t at = 128;
    bool coded = true;
    uint8_t runValue = 0;
    int runLeft = 0;

    bool Next(uint8_t& value) {
        while (runLeft == 0) {
            if (at >= bytes.size()) return false;
            const auto b = static_cast<uint8_t>(bytes[at++]);
            if (coded && (b & 0xC0) == 0xC0) {
                if (at >= bytes.size()) return false;
                runLeft = b & 0x3F;
                runValue = static_cast<uint8_t>(bytes[at++]);
            } else {
                runLeft = 1;
                runValue = b;
            }
        }
        --runLeft;
        value = runValue;
        return true;
    }
};

struct TPcxLayout {
    int bits = 0, planes = 0;
    int32_t columns = 0, rows = 0, bytesPerLine = 0;
    uint16_t dpiX = 0, dpiY = 0;
};

// The header's layout when this reader takes it: 1 bit in up to 8 planes, or 4 or 8 bits in one
// plane, and rows long enough for the width.
bool ReadLayout(std::string_view b, TPcxLayout& l) {
    if (b.size() < 128) return false;
    l.bits = static_cast<uint8_t>(b[3]);
    l.planes = static_cast<uint8_t>(b[65]);
    l.columns = int32_t{Le16(b, 8)} - Le16(b, 4) + 1;
    l.rows = int32_t{Le16(b, 10)} - Le16(b, 6) + 1;
    l.dpiX = Le16(b, 12), l.dpiY = Le16(b, 14);
    l.bytesPerLine = Le16(b, 66);
    const bool depth = (l.bits == 1 && l.planes >= 1 && l.planes <= 8) ||
                       ((l.bits == 4 || l.bits == 8) && l.planes == 1);
    return depth && l.columns >= 1 && l.columns <= 65534 && l.rows >= 1 && l.rows <= 65535 &&
           int64_t{l.bytesPerLine} * 8 >= int64_t{l.columns} * l.bits;
}

// One row: every plane's bytes-per-line bytes; false when the data ends first.
bool ReadPcxRow(TPcxData& in, const TPcxLayout& l, std::vector<int16_t>& row) {
    std::fill(row.begin(), row.end(), int16_t{0});
    for (int plane = 0; plane < l.planes; ++plane) {
        int32_t pixel = 0;
        for (int32_t k = 0; k < l.bytesPerLine; ++k) {
            uint8_t b = 0;
            if (!in.Next(b)) return false;
            if (l.bits == 8) {
                if (pixel < l.columns) row[static_cast<size_t>(pixel)] = b;
                ++pixel;
            } else if (l.bits == 4) {
                for (int half : {b >> 4, b & 15}) {
                    if (pixel < l.columns)
                        row[static_cast<size_t>(pixel)] = static_cast<int16_t>(half);
                    ++pixel;
                }
            } else {
                for (int bit = 7; bit >= 0; --bit, ++pixel)
                    if (pixel < l.columns && ((b >> bit) & 1))
                        row[static_cast<size_t>(pixel)] =
                            static_cast<int16_t>(row[static_cast<size_t>(pixel)] | (1 << plane));
            }
        }
    }
    return true;
}

// The file name without its folder, cut to the header's 8 characters.
std::string_view ShortName(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path.substr(0, 8);
}

} // namespace

bool ImportPcxToRelief(const Str255& picture, std::string_view relief,
                       const TPictureReliefCheck& check) {
    PendingErrorCode = Code(ErrorCode::None);
    std::string bytes;
    if (!FileExistsWild(picture.view()) ||
        !LoadBytesUpTo(picture.view(), bytes, kMaxImportFileBytes))
        return false;
    TPcxLayout l;
    bool readable = ReadLayout(bytes, l);
    TReliefHeader header;
    if (readable) {
        const int highest = l.bits == 1 ? (1 << l.planes) - 1 : l.bits == 4 ? 15 : 255;
        BuildReliefHeader(header, static_cast<uint16_t>(l.rows), static_cast<uint16_t>(l.columns),
                          0, static_cast<int16_t>(highest), l.dpiX ? 25.4f / l.dpiX : 1.0f,
                          l.dpiY ? 25.4f / l.dpiY : 1.0f, 0.01f, 0, 0, 0, "PCX");
        header.Name = ShortName(picture.view());
        // The size is put to the check before a single row is decoded.
        if (check && !check(header)) {
            RefusePictureRelief(relief);
            return false;
        }
    }
    // A first pass decodes every row, so that a cut or damaged picture changes nothing.
    std::vector<int16_t> row(readable ? static_cast<size_t>(l.columns) : 0);
    const bool coded = readable && bytes[2] != 0;
    if (readable) {
        TPcxData in{bytes};
        in.coded = coded;
        for (int32_t r = 0; r < l.rows && readable; ++r) readable = ReadPcxRow(in, l, row);
    }
    if (!readable) {
        ShowErrorByNumber(kUnreadable);
        RefusePictureRelief(relief);
        return false;
    }
    TPcxData in{bytes};
    in.coded = coded;
    // The range runs from 0 to the highest value met, not the highest the depth allows.
    return WritePictureRelief(relief, header, true, [&](int32_t, std::vector<int16_t>& values) {
        ReadPcxRow(in, l, values);
    });
}

} // namespace vumo
