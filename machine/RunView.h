// The run view of the machine: while a job runs, its moves drawn in the oblique projection of
// the paths (vectordata/PathView3D.h) inside a box fitted into the CAD view.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/VecRecords.h"

namespace vumo {

// One view at a time: a box fitted into the CAD view, drawn with its edges, and the moves of a
// job in it. Feed moves are drawn in the path colour where they cut (below Z 0) and grey above.
void BeginRunViewBox(const TExtentsPair& box, float angle1, float angle2, bool showRapids,
                     bool record, TColourCode pathColour, bool drawPaths);
void RunViewPen(float x, float y, float z);
void RunViewRapid(float x, float y, float z);
void RunViewFeed(float x, float y, float z);
void EndRunViewBox();
bool RunViewActive();

// No run view open.
void ResetRunViewState();

} // namespace vumo
