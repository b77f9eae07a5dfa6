// The small relief that stands for a triangle model in the file previews: the triangles seen
// from above, the highest surface at each point.
#pragma once

#include "state/VecRecords.h"

#include <string_view>

namespace vumo {

constexpr int kMeshPreviewPoints = 186;

// Writes a relief of 186 x 186 points over the larger side of the bounds (the shorter side
// centred) with the highest triangle at each point; points that no triangle covers stay empty.
// Bounds without a positive X and Y span write nothing.
void RenderMeshPreview(const TExtentsPair& bounds, std::string_view triangleFile,
                       std::string_view reliefFile);

// The square that the preview of a model shows: about the middle of the bounds, 1.08 times the
// larger half side to each side in X and Y; Z as the bounds have it.
TExtentsPair CubeAroundExtents(const TExtentsPair& bounds);
// The file previews' renderer of a triangle model: RenderMeshPreview over that square.
void TriangleFilePreviewHook(const TExtentsPair& bounds, std::string_view triangleFile,
                             std::string_view reliefFile);

// Angles in radians in the planes XY, then YZ, then XZ.
struct TMeshTurn {
    float XY = 0, YZ = 0, XZ = 0;
};

// The same with the triangles first turned about the centre, on a grid of points x points
// over the bounds.
void RenderTurnedMeshPreview(const TExtentsPair& bounds, std::string_view triangleFile,
                             std::string_view reliefFile, int points, const TVectorRecord& centre,
                             const TMeshTurn& turn);

} // namespace vumo
