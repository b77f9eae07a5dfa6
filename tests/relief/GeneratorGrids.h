// What the generator kernel tests share: an empty generator grid and a path record.
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo::test {

// rows x columns empty points at the pitch from (x0, y0), heights in steps of zStep.
inline TGeneratorGrid EmptyGeneratorGrid(int32_t rows, int32_t columns, float pitch, float x0,
                                         float y0, float zStep) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitch, pitch, zStep, x0,
                      y0, 0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), kEmptyReliefHeight);
    return g;
}

inline TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) {
    return {op, x, y, z};
}

} // namespace vumo::test
