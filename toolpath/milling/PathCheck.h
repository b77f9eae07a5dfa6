// The path check: the contours of the active layer thinned, closed, optionally turned around,
// thinned again and searched for crossings, whose markers the view then shows.
#pragma once

namespace vumo {

// Command 8801: the path-check menu (check, contour areas, mark crossings, clear the markers).
void PathCheckMenu();
// Command 8803: the check of the active layer. A layer with text objects is checked as a copy in
// "VekAR1.TMP"; otherwise the layer file itself is changed.
void CheckPaths();
// Removes all crossing markers.
void ClearIntersectionMarks();

} // namespace vumo
