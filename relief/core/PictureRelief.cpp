#include "relief/core/PictureRelief.h"

#include "platform/DisplaySettings.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// The relief to be written as a picture, with a header repaired for use.
bool LoadPictureRelief(std::string_view relief, TReliefGrid& grid) {
    const TReliefLoadError e = IsFloatReliefFile(relief) ? LoadFloatReliefAsInt16Grid(relief, grid)
                                                         : LoadAnyReliefGrid(relief, grid);
    if (e != TReliefLoadError::None || grid.Rows.empty()) return false;
    RepairReliefHeaderRange(grid.Header);
    return true;
}

// A height as a pixel over the relief's range. An empty point takes the lowest grey, and a height
// outside the header's range the nearest end of the greys, never a wrapped value.
struct TPixelScale {
    int32_t lowest, span;
    explicit TPixelScale(const TReliefGrid& grid)
        : lowest(grid.Header.MinHeight), span(int32_t{grid.Header.MaxHeight} - lowest) {
        // A range that counts the empty points (lowest -32767) starts at the lowest height, or
        // the heights would crowd into the top greys.
        int16_t least = 0, most = 0;
        if (lowest <= kEmptyReliefHeight && GridHeightRange(grid, least, most))
            lowest = least, span = int32_t{grid.Header.MaxHeight} - least;
    }
    uint8_t operator()(int16_t v) const {
        if (span <= 0 || v <= kEmptyReliefHeight) return 0;
        return static_cast<uint8_t>(std::clamp((int32_t{v} - lowest) * 255 / span, 0, 255));
    }
};

void PutLe16(std::string& b, size_t at, int32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// One row, run-length coded: runs of up to 63 equal pixels, and single pixels of 192 or more,
// as the count byte 192 + n and the pixel.
void PutPcxRow(std::string& out, const std::vector<uint8_t>& row) {
    for (size_t i = 0; i < row.size();) {
        size_t n = 1;
        while (i + n < row.size() && n < 63 && row[i + n] == row[i]) ++n;
        if (n > 1 || row[i] >= 192) out.push_back(static_cast<char>(192 + n));
        out.push_back(static_cast<char>(row[i]));
        i += n;
    }
}

} // namespace

bool ExportReliefAsPcx(std::string_view relief, std::string_view picture) {
    TReliefGrid grid;
    if (!LoadPictureRelief(relief, grid)) return false;
    const TReliefHeader& h = grid.Header;
    const int32_t columns = h.Columns + 1;
    std::string out(128, '\0');
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
    PutLe16(out, 4, 1);
    PutLe16(out, 6, 1);
    PutLe16(out, 8, columns);
    PutLe16(out, 10, h.Rows);
    PutLe16(out, 12, static_cast<int32_t>(std::lround(25.4 / h.PitchX)));
    PutLe16(out, 14, static_cast<int32_t>(std::lround(25.4 / h.PitchY)));
    out[65] = 1;
    PutLe16(out, 66, columns);
    PutLe16(out, 68, 2);
    const TPixelScale pixel(grid);
    std::vector<uint8_t> row(static_cast<size_t>(columns), 0);
    for (const auto& heights : grid.Rows) {
        // The extra last pixel of each row stays black.
        for (size_t c = 0; c < heights.size(); ++c) row[c] = pixel(heights[c]);
        PutPcxRow(out, row);
    }
    out.push_back(12);
    for (int i = 0; i < 256; ++i) out.append(3, static_cast<char>(i));
    return SaveWholeFile(picture, out.data(), out.size());
}

bool ExportReliefAsBmp(std::string_view relief, std::string_view picture) {
    TReliefGrid grid;
    if (!LoadPictureRelief(relief, grid)) return false;
    const TReliefHeader& h = grid.Header;
    std::string out(1078, '\0');
    TBmpHeader header;
    BuildBmpHeader(header, h.Columns, h.Rows, h.PitchY, h.PitchX);
    std::memcpy(out.data(), &header, sizeof header);
    FillSchemePalette(reinterpret_cast<uint8_t*>(out.data()));
    const TPixelScale pixel(grid);
    const size_t stride = (size_t{h.Columns} + 3) & ~size_t{3};
    out.reserve(out.size() + stride * grid.Rows.size());
    // The bottom relief row is the first picture line.
    for (auto r = grid.Rows.rbegin(); r != grid.Rows.rend(); ++r) {
        std::string line(stride, '\0');
        for (size_t c = 0; c < r->size(); ++c) line[c] = static_cast<char>(pixel((*r)[c]));
        out += line;
    }
    return SaveWholeFile(picture, out.data(), out.size());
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
