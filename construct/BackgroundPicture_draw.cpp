// The background picture drawn in grey levels under the drawing.
#include "construct/BackgroundPicture.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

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

void DrawReliefBackground(std::string_view relief, int16_t mode) {
    TReliefGrid grid;
    if (!ReadReliefGrid(relief, grid) || grid.Rows.empty()) return;
    const TReliefHeader& h = grid.Header;
    const int rows = static_cast<int>(grid.Rows.size()), columns = h.Columns;
    if (columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0)) return;
    // Heights take the grey tables' indices; the indices show the background-picture ramp of the
    // display level, loaded for this drawing only.
    std::vector<uint8_t> index(65536);
    BuildGreyTable(h.MaxHeight, h.MinHeight, index.data());
    std::array<uint8_t, 256 * 3> saved{};
    std::array<uint32_t, 256> shown{};
    for (int e = 0; e < 256; ++e) {
        int16_t r = 0, g = 0, b = 0;
        GetPaletteColour(e, r, g, b);
        saved[3 * size_t(e)] = uint8_t(r), saved[3 * size_t(e) + 1] = uint8_t(g);
        saved[3 * size_t(e) + 2] = uint8_t(b);
    }
    LoadBackPicturePalette(mode);
    // The grey tables reach index 255; beyond the palette's last entry the ramp's last grey holds.
    const size_t last = static_cast<size_t>(std::clamp<int>(Gfx.PaletteSize, 0, 255));
    for (int e = 0; e < 256; ++e) {
        int16_t r = 0, g = 0, b = 0;
        GetPaletteColour(e, r, g, b);
        shown[size_t(e)] = RgbColour(r, g, b);
    }
    // The scheme's ramp comes back at once: only this drawing shows the picture's ramp.
    SetPaletteColours(saved.data(), 0, 256);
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
            const int32_t above = row[static_cast<size_t>(c)] - h.MinHeight;
            const uint32_t colour = shown[std::min<size_t>(
                index[static_cast<size_t>(std::clamp(above, 0, 65535))], last)];
            if (runStart >= 0 && colour != runColour) flush(sx - 1);
            if (runStart < 0) runStart = sx, runColour = colour;
        }
        flush(vp[2]);
    }
}

} // namespace vumo
