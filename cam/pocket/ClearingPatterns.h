// Clearing patterns as plain geometry (op 11 and op 10 records at Z 0, no tool): parallel lines
// and rectangular spirals over a box, a rectangular spiral with arc corners, a spiral whose
// corners round more towards the middle of the work area, and the work area's outline. Command
// 855 adds one of them, or a spiral, circles or radial lines about a centre, to the active layer.
#pragma once

#include "state/VecRecords.h"

#include <vector>

namespace vumo {

struct TPatternBox {
    float X0, Y0, X1, Y1;
};

// Lines ('H' horizontal, 'V' vertical, zig-zag linked, with a frame for 'J') or a rectangular
// spiral ('S', 'R' counter-clockwise, 'T', 'U' clockwise; 'R' and 'T' run outward) over the box.
// Empty for an empty box, another letter, 10,000 lines or more, or a step that is not above 0.
std::vector<TVectorRecord> RectPattern(const TPatternBox& box, char direction, float step,
                                       char frame);
// The rectangular spiral with corner arcs of the radius ('S', 'R' counter-clockwise, 'T', 'U'
// clockwise; 'R' and 'T' reversed into one outward path) over the box.
std::vector<TVectorRecord> ArcCornerSpiral(const TPatternBox& box, char direction, float radius,
                                           float step);
// The spiral over the whole work area with corners rounded by quadratic curves that grow with
// their distance from its edges: 'T' outward from the middle, 'U' inward. Empty for a work area
// without width or height or a step that is not above 0.
std::vector<TVectorRecord> CurvedCornerSpiral(const TPatternBox& area, char direction, float step);
// The closed outline of the box, from its lower left corner counter-clockwise.
std::vector<TVectorRecord> WorkAreaOutline(const TPatternBox& box);

// Command 855: the pattern menu, the chosen pattern's dialog, the pattern appended to (entry 6:
// written over) the active layer as one undo step.
void ClearingPatternMenu();
// Appends the work area's outline to the active layer (entry 7, also used by other menus).
void AppendWorkAreaOutline();

} // namespace vumo
