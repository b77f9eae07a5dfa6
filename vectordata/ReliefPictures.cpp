#include "vectordata/ReliefPictures.h"

#include "platform/FileUtils.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/HImage.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vumo {

namespace {

uint32_t Le32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint16_t Be16(std::string_view b, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(b[at]) << 8) |
                                 static_cast<uint8_t>(b[at + 1]));
}

} // namespace

void BmpPitch(std::string_view bytes, float& pitchX, float& pitchY) {
    int32_t ppmX = 1, ppmY = 1;
    if (bytes.size() >= 46) {
        ppmX = static_cast<int32_t>(Le32(bytes, 38));
        ppmY = static_cast<int32_t>(Le32(bytes, 42));
    }
    pitchX = 1000.0f / static_cast<float>(ppmX > 0 ? ppmX : 1);
    pitchY = 1000.0f / static_cast<float>(ppmY > 0 ? ppmY : 1);
}

void GifPitch(int32_t width, int32_t height, float& pitchX, float& pitchY) {
    const int32_t longer = std::max(width, height);
    pitchX = pitchY = longer > 1 ? 100.0f / static_cast<float>(longer - 1) : 100.0f;
}

void JpegPitch(std::string_view b, float& pitchX, float& pitchY) {
    uint16_t dx = 0, dy = 0;
    if (b.size() >= 2 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
        size_t at = 2;
        while (at + 4 <= b.size()) {
            if (static_cast<uint8_t>(b[at]) != 0xFF || static_cast<uint8_t>(b[at + 1]) == 0xFF) {
                ++at;
                continue;
            }
            const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
            const uint16_t length = Be16(b, at + 2);
            const size_t data = at + 4;
            if (marker == 0xE0 && length >= 14 && data + 12 <= b.size())
                dx = Be16(b, data + 8), dy = Be16(b, data + 10);
            at += 2 + std::max<size_t>(length, 2);
        }
    }
    if (dx > 25.4 && dy > 25.4) {
        pitchX = 25.4f / dx, pitchY = 25.4f / dy;
    } else {
        pitchX = pitchY = 25.4f / 72.0f;
    }
}

bool GreyRasterToRelief(const Str255& picture, uint8_t kind, std::string_view relief) {
    PendingErrorCode = Code(ErrorCode::None);
    if (!FileExistsWild(picture.view())) return false;
    int32_t width = 0, height = 0;
    TGreyRows rows;
    if (kind == PictureBmp)
        LoadBmpGreyRaster(picture, true, width, rows, height);
    else if (kind == PictureGif)
        LoadGifGreyRaster(picture, true, width, rows, height);
    else
        LoadJpegGreyRaster(picture, true, width, rows, height);
    if (width <= 0 || height <= 0 || width > 65534 || height > 65535) {
        FreeGreyRows(width, height, rows);
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
        CreateEmptyFile(relief);
        return false;
    }
    float px = 1, py = 1;
    if (kind == PictureGif) {
        GifPitch(width, height, px, py);
    } else {
        std::string bytes;
        LoadBytes(picture.view(), bytes);
        if (kind == PictureBmp) {
            BmpPitch(bytes, px, py);
            while (width * px > 10000 || height * py > 10000) px /= 10, py /= 10;
        } else {
            JpegPitch(bytes, px, py);
        }
    }
    TReliefGrid grid;
    int16_t lo = 32767, hi = -32767;
    for (int32_t r = 0; r < height; ++r) {
        std::vector<int16_t> row(rows[static_cast<size_t>(r)].begin(),
                                 rows[static_cast<size_t>(r)].begin() + width);
        for (int16_t v : row) lo = std::min(lo, v), hi = std::max(hi, v);
        grid.Rows.push_back(std::move(row));
    }
    FreeGreyRows(width, height, rows);
    // Full white is 5.1 mm high in both grey scales (0 .. 255 and hundredths).
    const float zStep = hi <= 255 ? 0.02f : 0.0002f;
    BuildReliefHeader(grid.Header, static_cast<uint16_t>(height), static_cast<uint16_t>(width), lo,
                      hi, px, py, zStep, 0, 0, 0, picture.view());
    grid.Header.ZMin = 0, grid.Header.ZMax = 25.5f;
    ResultCode = 0;
    WriteReliefGrid(grid, relief, false);
    return ResultCode == 0;
}

} // namespace vumo
