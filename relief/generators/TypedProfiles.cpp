/*
 * Turns fixed tables of points into profile curves and rescales finished grids to a wanted height.
 * A profile starts as a move to the origin, gets the points of its type and perhaps a level run,
 * and is then resampled by BuildProfileCurve with the caller's scales. The rescaling goes over the
 * grid twice, first to find the highest point and then to rewrite it, taking each row from Z steps
 * to mm and back. Nothing is kept between calls.
 */
#include "relief/generators/TypedProfiles.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vumo {

namespace {

// Distance and height as fractions of the whole rise; the scales are applied only when the curve
// is resampled.
struct TTypePoint {
    float x, y;
};

// The fixed points after the start (0, 0); the values are those of the stored tables.
constexpr TTypePoint kStep[] = {{0, 1}, {1, 1}};
constexpr TTypePoint kStraight[] = {{1, 1}};
// (1 - cos t, sin t) for t = 1/6 .. 8/6, then (1, 1).
constexpr TTypePoint kCircular[] = {
    {0.013856f, 0.165896f}, {0.055043f, 0.327194f}, {0.122417f, 0.479425f},
    {0.214112f, 0.618369f}, {0.327588f, 0.740177f}, {0.459697f, 0.841471f},
    {0.606781f, 0.919444f}, {0.764762f, 0.971937f}, {1, 1}};
// 1 - (1 - x)^2.
constexpr TTypePoint kParabola[] = {{0.099999f, 0.19f},     {0.2f, 0.359999f},
                                    {0.3f, 0.509999f},      {0.4f, 0.639999f},
                                    {0.5f, 0.75f},          {0.6f, 0.84f},
                                    {0.699999f, 0.909999f}, {0.8f, 0.959999f},
                                    {0.899999f, 0.99f},     {1, 1}};
// Heights 3t^2 - 2t^3 for t = 0.1 .. 0.9.
constexpr TTypePoint kSCurve[] = {{0.150849f, 0.028f},    {0.2768f, 0.103999f},
                                  {0.38295f, 0.215999f},  {0.4744f, 0.351999f},
                                  {0.55625f, 0.5f},       {0.6336f, 0.648f},
                                  {0.711549f, 0.783999f}, {0.7952f, 0.896f},
                                  {0.889649f, 0.972f},    {1, 1}};

// Taking the array by reference lets the compiler supply its length, so a table can grow or shrink
// without a count to keep in step.
template <size_t N> void Append(std::vector<TH2RRecord>& out, const TTypePoint (&points)[N]) {
    for (const TTypePoint& p : points) out.push_back(TH2RRecord{OpLine, p.x, p.y});
}

} // namespace

std::vector<TH2RRecord> ProfileTypePoints(int16_t type, float c) {
    std::vector<TH2RRecord> out{TH2RRecord{OpMove, 0, 0}};
    switch (type) {
    // The first point lies at distance 0 and height 1, so the profile jumps straight up and then
    // runs level to (1, 1).
    case 0:
        Append(out, kStep);
        break;
    case 2:
        Append(out, kCircular);
        break;
    case 4:
        Append(out, kParabola);
        break;
    case 5:
        Append(out, kSCurve);
        break;
    default: // 1, 3 and any other: the straight rise
        Append(out, kStraight);
        break;
    }
    // Every table ends at (1, 1), which makes the added stretch level. Type 0 with c = 0.5 gives a
    // move to (0, 0) and lines to (0, 1), (1, 1) and (1.5, 1); with c at 0 or below the last one
    // is left out.
    if (c > 0) out.push_back(TH2RRecord{OpLine, c + 1, 1});
    return out;
}

void BuildProfileCurveByType(int16_t type, std::array<float, kProfileSamples>& samples,
                             float& length, float c, float& step, float& endHeight,
                             float lengthScale, float heightScale) {
    const TProfileCurve curve = ProfileCurveByType(type, c, lengthScale, heightScale);
    samples = curve.Samples;
    length = curve.Length;
    step = curve.Step;
    endHeight = curve.EndHeight;
}

TProfileCurve ProfileCurveByType(int16_t type, float c, float lengthScale, float heightScale) {
    TProfileCurve curve;
    BuildProfileCurve(ProfileTypePoints(type, c), curve, lengthScale, heightScale);
    return curve;
}

namespace {

// Marks an empty point while a row is held in mm; heights count as set only when they lie above
// it.
constexpr float kEmptyMm = -9999.999f;

// A row's heights in mm; empty points are kEmptyMm.
void GetGridRowHeights(const TGeneratorGrid& grid, int32_t row, std::vector<float>& out) {
    const int16_t* cells = grid.Row(row);
    out.resize(static_cast<size_t>(grid.Columns));
    for (int32_t k = 0; k < grid.Columns; ++k)
        out[static_cast<size_t>(k)] =
            cells[k] <= kEmptyReliefHeight
                ? kEmptyMm
                : static_cast<float>(cells[k]) * grid.Header.ZStep + grid.Header.ZOffset;
}

// Heights in mm back into Z steps (held to the int16 range of set heights); values at or below
// kEmptyMm become empty. lowest and highest follow the written set values.
void SetGridRowHeights(TGeneratorGrid& grid, int32_t row, const std::vector<float>& heights,
                       int32_t& lowest, int32_t& highest) {
    int16_t* cells = grid.Row(row);
    // Keeps the division below from dividing by zero.
    const float zStep = grid.Header.ZStep != 0 ? grid.Header.ZStep : 1.0f;
    for (int32_t k = 0; k < grid.Columns; ++k) {
        const float v = heights[static_cast<size_t>(k)];
        // Written as a negated comparison so that a NaN also ends up as an empty point.
        if (!(v > kEmptyMm)) {
            cells[k] = kEmptyReliefHeight;
            continue;
        }
        // Without the limits a large scale factor could overflow the int16_t cast. The range is
        // tracked after limiting, so it describes what the cells really hold.
        const int32_t s = std::max(RoundedWithin((v - grid.Header.ZOffset) / zStep, 32767), -32766);
        cells[k] = static_cast<int16_t>(s);
        lowest = std::min(lowest, s), highest = std::max(highest, s);
    }
}

} // namespace

void ScaleGridToHeight(TGeneratorGrid& grid, float h) {
    // Starting from the empty mark keeps empty points from counting. In a grid without set points
    // m stays there, and the second pass then changes no height.
    float m = kEmptyMm;
    std::vector<float> row;
    for (int32_t r = 0; r < grid.Rows; ++r) {
        GetGridRowHeights(grid, r, row);
        for (float v : row) m = std::max(m, v);
    }
    // A highest point of 0 mm would make the factor a division by zero.
    if (m == 0) return;
    const float factor = h / m;
    int32_t lowest = 32767, highest = -32767;
    for (int32_t r = 0; r < grid.Rows; ++r) {
        // Read again instead of kept from the first pass, so one row of memory is enough for a
        // grid of any size.
        GetGridRowHeights(grid, r, row);
        // Empty points must be skipped: halved, the mark would become about -5000 and pass for a
        // set height. Scaling is done in mm with the offset included: at a Z step of 0.01 and an
        // offset of 1, cell 100 is 2 mm; doubled to 4 mm it is stored as 300.
        for (float& v : row)
            if (v > kEmptyMm) v *= factor;
        SetGridRowHeights(grid, r, row, lowest, highest);
    }
    // The bounds start crossed and stay so when no point was set; the header then keeps its old
    // range.
    if (lowest <= highest) {
        grid.Header.MinHeight = static_cast<int16_t>(lowest);
        grid.Header.MaxHeight = static_cast<int16_t>(highest);
    }
}

} // namespace vumo
