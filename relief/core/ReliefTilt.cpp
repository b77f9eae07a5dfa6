/*
 * Feeds the tilting kernel for two uses: a relief file tilted into a generator grid, and a quick
 * lean of a grid already in memory. Both first give the target the source's header and lowest
 * height, because TiltReliefGrid does nothing for a target of another size or kind and its Y tilt
 * only raises what is there.
 */
#include "relief/core/ReliefTilt.h"

#include "relief/core/ReliefTransforms.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// A grid of the source's header and kind, every point at the source's lowest height.
void FillLikeSource(const TReliefGrid& source, TReliefGrid& target) {
    target.Header = source.Header;
    const size_t rows = source.Header.Rows, columns = source.Header.Columns;
    // Both kinds are emptied, so a reused target keeps no rows of the other kind.
    target.Rows.clear();
    target.FloatRows.clear();
    if (IsFloatGrid(source.Header))
        target.FloatRows.assign(rows, std::vector<float>(columns, GetGridLowestHeight(source)));
    else
        target.Rows.assign(rows, std::vector<int16_t>(columns, source.Header.MinHeight));
}

} // namespace

float TiltDegreesToRadians(float degrees) {
    return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

TReliefKernelError TiltReliefFileToGrid(std::string_view relief, float angleX, float angleY,
                                        TGeneratorGrid& grid, TProgress& progress) {
    TReliefGrid source;
    if (LoadAnyReliefGrid(relief, source) != TReliefLoadError::None)
        return TReliefKernelError::CannotRead;
    if (IsFloatGrid(source.Header)) return TReliefKernelError::NotInt16;
    TReliefGrid target;
    FillLikeSource(source, target);
    TiltReliefGrid(source, target, true, TiltDegreesToRadians(angleX), TiltDegreesToRadians(angleY),
                   progress);
    // Frees the source's heights before the cells, a further full copy, are allocated.
    source.Rows.clear();
    const int32_t rows = target.Header.Rows, columns = target.Header.Columns;
    grid.Header = target.Header;
    grid.Rows = rows, grid.Columns = columns;
    // Widened before multiplying, since 65535 x 65535 does not fit an int32.
    grid.Cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    // The generator grid counts rows from the bottom.
    for (int32_t r = 0; r < rows; ++r)
        std::copy(target.Rows[size_t(r)].begin(), target.Rows[size_t(r)].end(),
                  grid.Row(rows - 1 - r));
    return TReliefKernelError::None;
}

void TiltPreviewGrid(const TReliefGrid& source, TReliefGrid& preview, float angleX, float angleY,
                     TProgress& progress) {
    FillLikeSource(source, preview);
    TiltReliefGrid(source, preview, false, TiltDegreesToRadians(angleX),
                   TiltDegreesToRadians(angleY), progress);
}

float TiltPreviewFactor(const TReliefHeader& header, int32_t width) {
    const int32_t longer = std::max<int32_t>(header.Rows, header.Columns);
    // With 3000 rows, 2000 columns and width 400 the factor is 400 / 3000, about 0.133. It never
    // exceeds 1, so small reliefs are not enlarged.
    if (width <= 0 || longer <= width) return 1.0f;
    return static_cast<float>(width) / static_cast<float>(longer);
}

} // namespace vumo
