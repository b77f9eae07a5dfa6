#include "relief/machining/ReliefAreaClosing.h"

#include "relief/core/ReliefMeasure.h"
#include "relief/core/ReliefTransforms.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>

namespace vumo {
namespace {

// The offset of the grid, its heights then turned upside down within the range [low, high], so
// that a second pass rolls the tool along the underside.
TToolOffsetError OffsetAndInvert(const TReliefGrid& source, TReliefGrid& target,
                                 const TToolShape& tool, int16_t low, int16_t high,
                                 TProgress& progress) {
    const TToolOffsetError e =
        OffsetReliefGrid(source, target, TToolOffsetRoute::Int16, kOffsetExact, tool, progress);
    if (e != TToolOffsetError::None) return e;
    // The inversion turns about the source's own range, not the offset's: the two turns then
    // cancel exactly, whatever the offset did to the range.
    target.Header.MinHeight = low;
    target.Header.MaxHeight = high;
    TNoProgress quiet;
    InvertGridHeights(target, quiet);
    return TToolOffsetError::None;
}

} // namespace

TToolShape ClosingTool(uint8_t direction, float size) {
    TToolShape t;
    t.CutterRadius = size;
    if (direction == 0)
        t.TipRadius = size;
    else
        t.BallRadius = size;
    return t;
}

TToolOffsetError CloseReliefGrid(const TReliefGrid& source, TReliefGrid& target,
                                 const TToolShape& tool, TProgress& progress) {
    if (IsFloatGrid(source.Header)) return TToolOffsetError::CannotRead;
    // Points without height are the lowest ground of the closing: one step below the rest.
    int32_t low = 32767, high = -32767;
    for (const auto& row : source.Rows)
        for (int16_t v : row)
            if (v > kEmptyReliefHeight)
                low = std::min<int32_t>(low, v), high = std::max<int32_t>(high, v);
    if (low > high) low = high = 0;
    const int16_t floor = int16_t(std::max(low - 1, kEmptyReliefHeight + 1));
    TReliefGrid ground = source;
    bool anyEmpty = false;
    for (auto& row : ground.Rows)
        for (int16_t& v : row)
            if (v <= kEmptyReliefHeight) v = floor, anyEmpty = true;
    if (anyEmpty) low = floor;
    ground.Header.MinHeight = int16_t(low);
    ground.Header.MaxHeight = int16_t(high);
    TReliefGrid under;
    if (TToolOffsetError e =
            OffsetAndInvert(ground, under, tool, int16_t(low), int16_t(high), progress);
        e != TToolOffsetError::None)
        return e;
    if (TToolOffsetError e =
            OffsetAndInvert(under, target, tool, int16_t(low), int16_t(high), progress);
        e != TToolOffsetError::None)
        return e;
    target.Header = source.Header;
    for (size_t r = 0; r < target.Rows.size(); ++r)
        for (size_t c = 0; c < target.Rows[r].size(); ++c)
            if (anyEmpty && target.Rows[r][c] <= floor && source.Rows[r][c] <= kEmptyReliefHeight)
                target.Rows[r][c] = kEmptyReliefHeight;
    RecomputeGridRange(target);
    return TToolOffsetError::None;
}

TReliefClosingResult CloseReliefArea(std::string_view relief, std::string_view part,
                                     TGridIndexBox area, const TToolShape& tool,
                                     TProgress& progress) {
    TReliefClosingResult out;
    TReliefGrid whole;
    if (LoadAnyReliefGrid(relief, whole) != TReliefLoadError::None || IsFloatGrid(whole.Header)) {
        out.Relief = TReliefKernelError::CannotRead;
        return out;
    }
    const TReliefHeader& h = whole.Header;
    area.FirstColumn = std::max(area.FirstColumn, 0);
    area.FirstRow = std::max(area.FirstRow, 0);
    area.LastColumn = std::min<int32_t>(area.LastColumn, h.Columns - 1);
    area.LastRow = std::min<int32_t>(area.LastRow, h.Rows - 1);
    if (area.LastColumn < area.FirstColumn || area.LastRow < area.FirstRow) {
        out.Relief = TReliefKernelError::NothingToCut;
        return out;
    }
    // The box in the relief's own steps, so that the paste puts the heights back as they are.
    TReliefGrid box;
    box.Header = h;
    box.Header.Columns = uint16_t(area.LastColumn - area.FirstColumn + 1);
    box.Header.Rows = uint16_t(area.LastRow - area.FirstRow + 1);
    for (int32_t r = area.FirstRow; r <= area.LastRow; ++r) {
        const auto& row = whole.Rows[size_t(r)];
        box.Rows.emplace_back(row.begin() + area.FirstColumn, row.begin() + area.LastColumn + 1);
    }
    whole = TReliefGrid{};
    TReliefGrid closed;
    out.Offset = CloseReliefGrid(box, closed, tool, progress);
    if (out.Offset != TToolOffsetError::None) return out;
    if (!WriteAnyReliefGrid(closed, part, false)) {
        DeleteFileQ(part);
        out.Relief = TReliefKernelError::CannotWrite;
        return out;
    }
    out.Relief = PasteReliefArea(relief, part, area);
    if (out.Relief == TReliefKernelError::None) out.Relief = UpdateReliefMinMax(relief);
    return out;
}

} // namespace vumo
