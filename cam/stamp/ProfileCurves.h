// Profile curves along contours: the contours of a file sampled into a point list, and hatch lines
// inside contours turned into 3D paths whose heights follow a profile (kernel/ProfileFiles.h) by
// their distance from the contours.
#pragma once

#include "kernel/ProfileFiles.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// The contours hatched into "VekH2R1.H2R" (through "VekH2R0.H2R") with connected lines at the
// spacing; false for fewer than 4 records or a hatch error n (PendingErrorCode n + 20).
bool HatchProfileContours(std::string_view contours, float step, float clearance);

// The same on up to 200000 records of a vector file. PendingErrorCode is set when the file
// cannot be read.
void SampleContourPoints(std::string_view file, TSampledPoints& points, float weight, float step);

// How the hatch lines get their heights: each segment is cut into n + 1 equal steps, n the
// segment's larger side divided by its part (rounded, or truncated), and a step point is written
// only where the height changes; a run of heights within the tolerance of the last written one
// ends with its last point at that height.
struct THatchHeightRule {
    bool rounded = true;
    bool runsAcrossSegments = false; // the last written height carries into the next segment
    bool lines3D = true;             // op 12 records are hatch segments too
    float tolerance = 0;             // 0: only equal heights continue a run
    int escEvery = 8;                // records between the polls for Esc
    bool draw = false;               // drawn while written, in the colour set by the caller
};
// Appends the hatch lines of the records to the output as 3D paths: a move at Z 0 and a 3D line
// at the height of each line's start, then its step points. part(from, to) is the part length of
// the segment from..to. Esc sets PendingErrorCode 1 and stops.
void WriteHatchHeights(
    const std::vector<TVectorRecord>& hatch, std::string_view output, int32_t bufferRecords,
    const THatchHeightRule& rule, const std::function<float(float x, float y)>& height,
    const std::function<float(const TVectorRecord& from, const TVectorRecord& to)>& part);

// The stamp mode's profile paths: the hatch lines of pathFile (or, with an empty name, of the
// contours hatched at the spacing into "VekH2R1.H2R"; nothing when the contour file holds fewer
// than 4 records) appended to the output as 3D paths whose heights are the profile of
// "VekAR12.TMP" at their distance from the contours. Each line is cut into parts of 1.01 x
// spacing x factor (half the spacing where its Z changes); a run of equal heights is one line.
void MakeStampProfilePaths(std::string_view contourFile, std::string_view pathFile,
                           std::string_view outputFile, float spacing, float factor);
// The same with the factor first.
void ProfilePathsByDistance(std::string_view contourFile, std::string_view pathFile,
                            std::string_view outputFile, float scale, float step);

} // namespace vumo
