// The tool correction of a whole relief and the figures of contour-level machining. The
// correction replaces a relief by its tool-shape offset, on the full grid or on a coarser copy;
// the level machining cuts the tool-offset relief at a series of depths (the loop itself is
// relief/machining/ReliefContourLevels.h).
#pragma once

#include "kernel/ToolShape.h"
#include "relief/machining/ToolOffset.h"
#include "state/Progress.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// ---- Whole-relief tool correction

// The tool-shape offset of source into target (mode 2 exact or 3 tip). Reduced: the offset is
// taken of a copy in cells of a quarter of the tool size (ballRadius + tipRadius), written to
// reducedCopy, with the tool grown by the copy's coarser pitch so that it still reaches every
// point of the source; the copy is deleted afterwards. No target is written on any error.
TToolOffsetError CorrectReliefByTool(std::string_view source, std::string_view target,
                                     std::string_view reducedCopy, const TToolShape& tool, int mode,
                                     bool reduced, TProgress& progress);

// ---- Contour-level machining

// The cell of the reduced copy (mm) for the dialog's reduction choice, with s = stepPercent of
// the tool size: 1 a plain copy (0), 2 .. 5 s / 64, s / 32, s / 16, s / 8, 6 and any other s / 4.
float ContourLevelReductionCell(int16_t choice, float stepPercent, float ballRadius,
                                float tipRadius);

// The most levels one run cuts.
constexpr int32_t kMostContourLevels = 1000;

// One level, depths in mm of the normalised range: the relief is sliced at Slice, the contour is
// written at Top, and Bottom is where the level's walls begin.
struct TContourLevel {
    float Bottom = 0, Slice = 0, Top = 0;
};
// The levels between zMin (taken as at most 0) and zMax: count (at most 1000) steps of
// (zMax - zMin - allowance) / count; the slice lies allowance above the top; the last level's top
// is zMax - allowance and it is sliced halfway between its top and zMax, but at least one Z step
// (zStep) below zMax. None when the step is not above 0.
std::vector<TContourLevel> PlanContourLevels(float zMin, float zMax, int32_t count, float allowance,
                                             float zStep);
// The horizontal run of one level step at the wall angle (degrees): step / tan(angle), and 0 for
// an angle whose tangent is 0, never a division by 0.
float LevelWallOffset(float step, float wallAngle);

} // namespace vumo
