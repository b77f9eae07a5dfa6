// Tilting the working relief about the X and Y axes: the whole relief as a generator grid that
// replaces it, and the quick preview of the tilt dialog on a copy small enough for the panel.
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The tilt angles of the menu are degrees; the kernel takes radians and holds them to 89 degrees.
float TiltDegreesToRadians(float degrees);

// The relief file tilted by angle X and angle Y (degrees) with its heights turned, as a generator
// grid (bottom row first) of its header that the combine copies over the relief: every point
// starts at the relief's lowest height. Both angles 0 give the relief unchanged. CannotRead when
// the file holds no relief, NotInt16 for float heights (the combine works in steps).
TReliefKernelError TiltReliefFileToGrid(std::string_view relief, float angleX, float angleY,
                                        TGeneratorGrid& grid, TProgress& progress);

// The preview of the tilt dialog: the source (file row order) leaned by the angles (degrees)
// without turning the heights, into preview, which gets the source's header and its lowest
// height everywhere first.
void TiltPreviewGrid(const TReliefGrid& source, TReliefGrid& preview, float angleX, float angleY,
                     TProgress& progress);

// The share a relief is resampled by so that its longer side (rows or columns) fits the width in
// points; 1 when it fits already.
float TiltPreviewFactor(const TReliefHeader& header, int32_t width);

} // namespace vumo
