// The level-line view: the working relief fitted into the graphic area as a map of 50 height
// levels, a pixel marked wherever its level differs from its left or upper neighbour.
#include "relief/core/ViewPicture.h"

#include "platform/H3SYS_draw.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "relief/core/ReliefRowStream.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {

class TLevelMarker {
  public:
    TLevelMarker(TLevelMap& map, int32_t span) : map_(map), span_(span) {}
    void Mark(int32_t k, int32_t y) {
        if (k < 0 || y < 0 || k >= map_.Width || y >= map_.Height) return;
        map_.Pixels[static_cast<size_t>(y) * static_cast<size_t>(map_.Width) + k] = kLevelMapLine;
    }
    // The level borders along one line of levels.
    void MarkAlong(const std::vector<int32_t>& levels, int32_t y) {
        for (int32_t k = 1; k < span_; ++k)
            if (levels[k - 1] != levels[k]) Mark(k, y);
    }
    // The level borders between two lines of levels.
    void MarkAcross(const std::vector<int32_t>& upper, const std::vector<int32_t>& lower,
                    int32_t y) {
        for (int32_t k = 0; k < span_; ++k)
            if (upper[k] != lower[k]) Mark(k, y);
    }

  private:
    TLevelMap& map_;
    int32_t span_;
};

} // namespace

TLevelMap MakeReliefLevelMap(const TReliefHeader& header, int32_t width, int32_t height,
                             const TReliefNextRow& next, const TReliefCancel& cancel) {
    TLevelMap map;
    map.Width = std::max(width, 0);
    map.Height = std::max(height, 0);
    map.Pixels.assign(static_cast<size_t>(map.Width) * static_cast<size_t>(map.Height),
                      kLevelMapBackground);
    const int32_t rows = header.Rows, columns = header.Columns;
    if (rows == 0 || columns == 0 || header.MinHeight >= header.MaxHeight || map.Pixels.empty())
        return map;
    const double s = std::min(double(map.Width) / columns, double(map.Height) / rows);
    // The stretch table holds at most kMaxReliefSpan + 2 pixels.
    const auto n = static_cast<int32_t>(
        std::min<double>({std::trunc(columns * s), double(map.Width), double(kMaxReliefSpan + 1)}));
    if (n < 1) return map;
    TColumnTable table{};
    BuildStretchTable(n - 1, columns, table, static_cast<float>(s));

    const double lowest = header.MinHeight;
    const double perStep = double(kLevelMapSteps) / (double(header.MaxHeight) - lowest);
    std::vector<int16_t> heights(static_cast<size_t>(columns), 0);
    std::vector<int32_t> previous(static_cast<size_t>(n)), current(static_cast<size_t>(n));
    auto levelsOf = [&](std::vector<int32_t>& levels) {
        for (int32_t k = 0; k < n; ++k)
            levels[k] = static_cast<int32_t>(RoundEven((heights[table[k]] - lowest) * perStep));
    };

    TLevelMarker marker(map, n);
    next(heights.data());
    levelsOf(previous);
    int32_t e0 = 0;
    bool finished = true;
    for (int32_t i = 0; i < rows; ++i) {
        // Past the last row the buffer keeps the last row read.
        next(heights.data());
        levelsOf(current);
        const auto e1 = static_cast<int32_t>(RoundEven(i * s));
        if (e1 > e0) {
            for (int32_t y = e0 + 1; y <= e1; ++y) marker.MarkAlong(previous, y);
            marker.MarkAcross(previous, current, e1);
            e0 = e1;
        } else {
            marker.MarkAlong(previous, e0);
            // The border between the first two rows has no later line to go on.
            if (i == 0) marker.MarkAcross(previous, current, e0);
        }
        std::swap(previous, current);
        if (cancel && cancel()) {
            finished = false;
            break;
        }
    }
    if (finished) marker.MarkAlong(previous, e0 + 1);
    return map;
}

void DrawReliefLevelLines() {
    DrawViewBackground();
    const Str255 work = WorkFile(kWorkReliefFile);
    TReliefHeader header{};
    // The stored height range decides: a repaired one would draw a flat relief as levels.
    if (!ReadReliefFileHeader(work.view(), header) || header.Rows == 0 || header.Columns == 0 ||
        header.MinHeight >= header.MaxHeight)
        return;
    TReliefRowReader reader;
    if (reader.Open(work.view()) != TReliefKernelError::None || reader.IsFloat()) return;
    const TAreaRecord g = ScreenLayout.GraphicArea;
    const TLevelMap map = MakeReliefLevelMap(
        reader.Header(), g.right - g.left - 4, g.bottom - g.top - 4,
        [&](int16_t* out) { return reader.Read(out); }, [] { return CheckEscCancel(); });
    if (map.Width == 0) return;
    const size_t stride = (static_cast<size_t>(map.Width) + 3) & ~size_t{3};
    std::vector<uint8_t> line(sizeof(TRasterHeader) + stride, 0);
    const TRasterHeader h{static_cast<uint16_t>(map.Width), 1};
    std::memcpy(line.data(), &h, sizeof h);
    for (int32_t y = 0; y < map.Height; ++y) {
        std::memcpy(line.data() + sizeof h, &map.Pixels[static_cast<size_t>(y) * map.Width],
                    static_cast<size_t>(map.Width));
        DrawRaster8(static_cast<int16_t>(g.left + 2), static_cast<int16_t>(g.top + 2 + y),
                    line.data());
    }
}

} // namespace vumo
