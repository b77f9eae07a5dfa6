#include "relief/core/PictureRelief.h"

#include "pictures/HImage.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// An int16 relief file whole: false when it is shorter than its header says.
bool ReadReliefGrid(std::string_view name, TReliefGrid& grid) {
    std::string bytes;
    if (!LoadBytes(name, bytes) || bytes.size() < sizeof(TReliefHeader)) return false;
    std::memcpy(static_cast<void*>(&grid.Header), bytes.data(), sizeof(TReliefHeader));
    const TReliefHeader& h = grid.Header;
    if (h.Kind == 10 || h.Rows == 0 || h.Columns == 0) return false;
    const size_t row = size_t{h.Columns} * 2;
    if (bytes.size() < sizeof(TReliefHeader) + row * h.Rows) return false;
    grid.Rows.assign(h.Rows, std::vector<int16_t>(h.Columns));
    for (size_t r = 0; r < h.Rows; ++r)
        std::memcpy(grid.Rows[r].data(), bytes.data() + sizeof(TReliefHeader) + r * row, row);
    return true;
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

int BackgroundGrey(double t, int level, bool inverted) {
    // A higher level lifts the dark end towards white, so that the drawing stays readable.
    const double floor = std::clamp(level, 1, 10) * 20.0;
    const double v = inverted ? 1.0 - std::clamp(t, 0.0, 1.0) : std::clamp(t, 0.0, 1.0);
    return static_cast<int>(std::lround(floor + v * (255.0 - floor)));
}

void DrawReliefBackground(std::string_view relief, int level, bool inverted) {
    TReliefGrid grid;
    if (!ReadReliefGrid(relief, grid) || grid.Rows.empty()) return;
    const TReliefHeader& h = grid.Header;
    const int rows = static_cast<int>(grid.Rows.size()), columns = h.Columns;
    if (columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0)) return;
    const double span = std::max(1, h.MaxHeight - h.MinHeight);
    const int16_t* vp = View.ViewPort;
    HideMouseCursor();
    for (int sy = vp[1]; sy <= vp[3]; ++sy) {
        const double wy = (vp[3] - sy) / View.ViewScaleY + View.ViewOriginY;
        // The cell is found in floating point first: a far origin or a tiny pitch gives indices
        // no int holds.
        const double fromBottom = std::floor((wy - h.OriginY) / h.PitchY + 0.5);
        if (!(fromBottom >= 0 && fromBottom < rows)) continue;
        const int r = rows - 1 - static_cast<int>(fromBottom);
        const std::vector<int16_t>& row = grid.Rows[static_cast<size_t>(r)];
        int runStart = -1;
        uint32_t runColour = 0;
        auto flush = [&](int end) {
            if (runStart >= 0)
                FillRectangleRgb(static_cast<int16_t>(runStart), static_cast<int16_t>(sy),
                                 static_cast<int16_t>(end), static_cast<int16_t>(sy), runColour);
            runStart = -1;
        };
        for (int sx = vp[0]; sx <= vp[2]; ++sx) {
            const double wx = (sx - vp[0]) / View.ViewScaleX + View.ViewOriginX;
            const double column = std::floor((wx - h.OriginX) / h.PitchX + 0.5);
            const int c = column >= 0 && column < columns ? static_cast<int>(column) : -1;
            if (c < 0 || c >= static_cast<int>(row.size()) ||
                row[static_cast<size_t>(c)] <= kEmptyReliefHeight) {
                flush(sx - 1);
                continue;
            }
            const double t = (row[static_cast<size_t>(c)] - h.MinHeight) / span;
            const auto g = static_cast<uint32_t>(BackgroundGrey(t, level, inverted));
            const uint32_t colour = RgbColour(static_cast<uint8_t>(g), static_cast<uint8_t>(g),
                                              static_cast<uint8_t>(g));
            if (runStart >= 0 && colour != runColour) flush(sx - 1);
            if (runStart < 0) runStart = sx, runColour = colour;
        }
        flush(vp[2]);
    }
}

void BuildBmpHeader(TBmpHeader& h, int32_t width, int32_t height, float pitchY, float pitchX) {
    h = TBmpHeader{};
    h.Magic[0] = 'B', h.Magic[1] = 'M';
    h.ImageSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    h.FileSize = h.ImageSize + 1078;
    h.PixelOffset = 1078;
    h.InfoSize = 40;
    h.Width = width, h.Height = height;
    h.Planes = 1, h.BitCount = 8;
    h.PixelsPerMetreX = static_cast<int32_t>(std::lround(1000.0 / pitchX));
    h.PixelsPerMetreY = static_cast<int32_t>(std::lround(1000.0 / pitchY));
    h.ColoursUsed = 256;
}

void AskBmpFileName(Str255& name, uint8_t mode) {
    constexpr int16_t kPictureFolderGroup = 10;
    name = ChooseFileInGroupFolder(kPictureFolderGroup, ".BMP", 0, mode);
}

} // namespace vumo
