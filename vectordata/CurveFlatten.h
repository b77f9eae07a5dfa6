// Curve records to line records: FlattenCurves copies a vector file into a new one in which every
// curve (arcs, elliptic arcs, Bezier curves, B-spline runs, smooth-curve runs) is replaced by line
// records, paths that continue where the last one ended are joined, and repeated points are
// dropped.
#pragma once

#include "platform/CurveMath.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum FlattenFlags : uint8_t {
    FlattenLine3D = 1,    // curve points as op 12
    FlattenCloseArcs = 2, // keep each path's start for the arc closing rule
};
void FlattenCurves(std::string_view source, std::string_view destination, int16_t colour,
                   uint8_t flags);

} // namespace vumo
