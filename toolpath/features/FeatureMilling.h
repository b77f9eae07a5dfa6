// The milling paths of a drawing's marked paths: a contour offset by the tool radius (with a
// finishing contour when the tool leaves an allowance), and the paths of the drilling and pocket
// features that a path start links to. The path file conversion writes them; the cutter tracks
// draw them.
#pragma once

#include "kernel/features/MillFeatureSettings.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TFeatureMilling {
    TToolRecord Tool{};              // the layer's tool
    float Radius = 0;                // the radius the tool cuts at
    TMillFeatureSettings Features{}; // ramps and holding tabs
    int16_t Colour = 0;              // of what is drawn on the way
    float Step = 0;                  // depth per pass of a pocket
    float HatchSpacing = 0;          // of the lines that clear a pocket
};

// The path offset by d (negative: to the left of its direction) into "VekAR10.TMP", through
// "VekAR2.TMP" and "VekAR9.TMP"; the working distance comes back in w for a second offset of
// the same preparation. False when no offset came (an engine error is shown and cleared;
// PendingErrorCode stays 1 after a cancel).
bool OffsetPathToWorkFile(const std::vector<TVectorRecord>& path, float d, int16_t colour,
                          float& w);
// The contour offset inward by the radius and the allowance into "VekAR10.TMP"; with an
// allowance the finishing contour at the radius itself, and mode 'L' (else 'E').
bool OffsetForMilling(const TFeatureMilling& m, const std::vector<TVectorRecord>& path,
                      std::vector<TVectorRecord>& finishing, char& mode);
// Rotates the one closed path of the file so that it starts at its topmost point (the largest
// Y, then the largest X).
void StartPathAtTopPoint(std::string_view file);

// A pocket: its contour turned counter-clockwise, offset inward, started at its topmost point,
// hatched inside and all of it milled in depth steps. False when the offset failed.
bool MillPocketPath(const TFeatureMilling& m, std::vector<TVectorRecord> path,
                    std::vector<TVectorRecord>& out);
// The path of the feature that the path's start links to (drilling, spiral drilling and
// countersinking at a lone point, a pocket on a closed contour), appended to out. False when the
// pocket could not be offset; an unknown feature is reported (message 1394) and writes nothing.
bool MillFeaturePath(const TFeatureMilling& m, const std::vector<TVectorRecord>& path,
                     std::vector<TVectorRecord>& out);

} // namespace vumo
