/*
 * Divides the height of a relief into slabs, cuts one slab out of a relief file, and finds the
 * grid area that rises above the lowest height. A slab is planned in mm from the top down, turned
 * into whole height steps with the header's Z step and offset, and those steps then bound the
 * row-by-row cut. The area search yields a box of grid points that can be widened by a margin in
 * mm. The file passes take int16 reliefs only. Nothing is shared between the functions but the
 * values passed in.
 */
#include "relief/core/ReliefSlabs.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

int32_t SlabCountForThickness(float range, float thickness) {
    if (!(thickness > 0) || !(range > 0)) return 1;
    const double n = std::trunc(double(range) / double(thickness));
    // The cap comes before the cast, so a tiny thickness cannot overflow the integer.
    if (n >= 1e6) return 1000000;
    int32_t count = static_cast<int32_t>(n);
    // A remainder needs a slab of its own: range 10 at thickness 3 truncates to 3, which covers
    // only 9, so the count becomes 4.
    if (double(count) * thickness < range) ++count;
    return std::max(count, 1);
}

std::vector<TReliefSlab> PlanReliefSlabs(float lowest, float highest, float thickness) {
    std::vector<TReliefSlab> slabs;
    float top = highest;
    // The test follows each slab, so one slab is always cut; a thickness that is no positive
    // number cuts that one only.
    do {
        // From 10 down to 0 at thickness 4 the slabs are 10 to 6, 6 to 2 and 2 to -2. The last may
        // reach below the lowest height, and ReliefSlabSteps later holds its bottom at the
        // header's minimum. A rest thinner than the tolerance gets no slab.
        const float bottom = thickness > 0 ? top - thickness : lowest;
        slabs.push_back({top, bottom});
        top = bottom;
    } while (!(top - lowest < kSlabFloorTolerance) && top > lowest);
    return slabs;
}

TSlabSteps ReliefSlabSteps(const TReliefHeader& h, const TReliefSlab& slab) {
    // A missing Z step counts as 1, which avoids a division by 0.
    const double step = h.ZStep != 0 ? double(h.ZStep) : 1.0;
    // Inverts height = step * ZStep + ZOffset: a bottom of 2 mm at Z step 0.01 and offset 0 is
    // step 200.
    const double b = RoundHalfEven((double(slab.Bottom) - h.ZOffset) / step);
    const double t = RoundHalfEven((double(slab.Top) - h.ZOffset) / step);
    TSlabSteps s;
    s.Lower = static_cast<int32_t>(std::max<double>(b, h.MinHeight));
    s.Upper = static_cast<int32_t>(std::min<double>(t, h.MaxHeight));
    return s;
}

TReliefKernelError CutReliefHeightSlab(std::string_view source, std::string_view target,
                                       int32_t lower, int32_t upper, TProgress& progress) {
    TReliefRowReader in;
    if (TReliefKernelError e = in.Open(source); e != TReliefKernelError::None) return e;
    if (in.IsFloat()) return TReliefKernelError::NotInt16;
    TReliefHeader h = in.Header();
    // The lower bound stays above the empty marker, so no clamped height turns into an empty
    // point. The upper one is held at or above it, as std::clamp requires.
    lower = std::clamp<int32_t>(lower, kEmptyReliefHeight + 1, 32767);
    upper = std::clamp<int32_t>(upper, lower, 32767);
    h.MinHeight = static_cast<int16_t>(lower);
    h.MaxHeight = static_cast<int16_t>(upper);
    h.ZMin = float(h.MinHeight) * h.ZStep;
    h.ZMax = float(h.MaxHeight) * h.ZStep;
    TReliefRowWriter out;
    if (TReliefKernelError e = out.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> row(h.Columns);
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!in.Read(row.data())) {
            out.Abandon();
            return TReliefKernelError::CannotRead;
        }
        // Points outside the slab are flattened to its faces, not removed: for 200 to 300, 50
        // becomes 200 and 450 becomes 300. The grid keeps its size.
        for (int16_t& v : row)
            if (v > kEmptyReliefHeight)
                v = static_cast<int16_t>(std::clamp<int32_t>(v, lower, upper));
        out.Write(row.data());
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            out.Abandon();
            return TReliefKernelError::Cancelled;
        }
    }
    return out.Finish();
}

bool FindOccupiedArea(std::string_view relief, TGridIndexBox& area, TProgress& progress) {
    TReliefRowReader in;
    if (in.Open(relief) != TReliefKernelError::None || in.IsFloat()) return false;
    const TReliefHeader& h = in.Header();
    // The box starts inside out, so the first point found sets both its first and last edges. It
    // is meaningful only when true is returned.
    area = {h.Columns, h.Rows, 0, 0};
    bool found = false;
    std::vector<int16_t> row(h.Columns);
    progress.Begin(h.Rows);
    for (int32_t y = 0; y < h.Rows; ++y) {
        if (!in.Read(row.data())) break;
        bool inRow = false;
        for (int32_t x = 0; x < h.Columns; ++x) {
            // Points at the header's lowest height count as ground, not as occupied.
            if (row[size_t(x)] <= h.MinHeight) continue;
            area.FirstColumn = std::min(area.FirstColumn, x);
            area.LastColumn = std::max(area.LastColumn, x);
            inRow = true;
        }
        if (inRow) {
            area.FirstRow = std::min(area.FirstRow, y);
            area.LastRow = std::max(area.LastRow, y);
            found = true;
        }
        progress.Step(y + 1);
        if (progress.Cancelled()) return false;
    }
    return found;
}

// A margin of 2 mm at a pitch of 0.5 adds 4 points on each side, cut off at the edges of the grid.
// A pitch that is not positive adds none in that direction.
TGridIndexBox WidenGridArea(const TReliefHeader& h, const TGridIndexBox& area, float margin) {
    // A pitch far below the margin widens to the whole relief, never to a value cast wild.
    const int32_t dx = h.PitchX > 0 ? RoundedWithin(double(margin) / h.PitchX, 65535) : 0;
    const int32_t dy = h.PitchY > 0 ? RoundedWithin(double(margin) / h.PitchY, 65535) : 0;
    TGridIndexBox b;
    b.FirstColumn = std::max(area.FirstColumn - dx, 0);
    b.FirstRow = std::max(area.FirstRow - dy, 0);
    b.LastColumn = std::min(area.LastColumn + dx, int32_t(h.Columns) - 1);
    b.LastRow = std::min(area.LastRow + dy, int32_t(h.Rows) - 1);
    return b;
}

} // namespace vumo
