// An empty generator grid of size x size points over a square of 100 mm, for the benchmarks that
// run one kernel at several sizes over the same drawing.
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "vectordata/ReliefFile.h"

#include <cstddef>
#include <cstdint>

namespace vumo::bench {

inline TGeneratorGrid SquareGrid(int64_t size) {
    TGeneratorGrid g;
    const float pitch = 100.0f / float(size);
    BuildReliefHeader(g.Header, int32_t(size), int32_t(size), 0, 0, pitch, pitch, 0.001f, 0, 0, 0,
                      "bench");
    g.Rows = g.Columns = int32_t(size);
    g.Cells.assign(size_t(size) * size_t(size), kEmptyReliefHeight);
    return g;
}

} // namespace vumo::bench
