// Curves handed on as lines: writers and printers that know only lines take a file's records
// through PassCurvesAsLines, so that its arcs and curves reach the page and the plotter.
#pragma once

#include "vectordata/CurveFlatten.h"

namespace vumo {

// Hands what a record draws to take: a curve record (arc, Bezier end, smooth-curve run, ellipse,
// rectangle element, B-spline end) as the line records that replace it, every other record as it
// is. The stream follows the pen from one record to the next.
template <class F>
void PassCurvesAsLines(TCurveLineStream& curves, const TVectorRecord& r, F&& take) {
    const int n = curves.Take(r);
    if (!TCurveLineStream::IsCurveOp(r.Op)) {
        take(r);
        return;
    }
    for (int i = 0; i < n; ++i) take(curves.Points()[i]);
}

} // namespace vumo
