// The relief contours menu and its commands: the contour of a picked height level, the contour of
// a picked slope angle, and level curves lifted to their heights, each traced into the element
// clipboard; the side-panel picker of the level and the growth; and the wire mesh of the working
// relief. Thin shells over relief/core/ReliefContours.h and the relief slicing.
#pragma once

#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The contours menu (message 42 without a working relief).
void ReliefContoursMenu();
// The contour of the height level picked on the relief, traced by the contour type (0 edge runs,
// 1 polygons, 2 smoothed).
void ReliefLevelContour(int16_t contourType);
// The contour of the slope angle picked on the working relief's slope relief.
void ReliefSlopeContour(int16_t contourType);
// The dialog of the level curves' count, then the curves.
void ReliefLevelCurvesDialog();
// count levels (2 .. 50) of the working relief, their contours at their heights.
void ReliefLevelCurves(int count);

// The side-panel picker of a slice: the growth (0 .. 10 pitches) and the level (mm, lowest ..
// highest), the relief previewed in two tones at the level. endCode 2 OK (the values taken),
// 3 cancelled.
void ContourLevelPicker(float& level, float& growth, const TReliefHeader& header, uint8_t& endCode,
                        float lowest, float highest);

// The working relief as a wire mesh of 3D lines into output (spacing in mm, Z the depth below the
// top times zFactor). False when the relief cannot be read or the output written.
bool ReliefToMeshLines(std::string_view output, float zFactor, float spacing);

} // namespace vumo
