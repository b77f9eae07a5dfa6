// Command 8800: thins the paths of the selection, or else of the active layer, to the resolution
// the user gives: collinear and nearly coincident points go, small clockwise paths and paths of
// too few points are dropped, paths are closed when asked, and duplicate paths removed.
#pragma once

namespace vumo {

void OptimizeVectorsCommand();

} // namespace vumo
