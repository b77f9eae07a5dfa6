// The level loop of contour-level machining: the tool-offset relief cut at a series of depths,
// and at each only the contour of the relief there kept (no clearing), written at the level's
// depth into a path file.
#pragma once

#include "relief/machining/ReliefSingleLayer.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

struct TContourLevelFiles {
    std::string_view Relief; // the tool-offset relief
    std::string_view Output; // the paths are appended (created when missing)
    std::string_view Bitmap; // the slice
    std::string_view Swap;   // the tracer's and the dilation's scratch
    std::string_view Traced; // one level's contours, then its paths at depth
    std::string_view Copy;   // one level's contours while they are written at depth
};

struct TContourLevelSettings {
    bool Absolute = false;  // the relief's heights count from zero downwards (ReliefInvert)
    float WallAngle = 0;    // degrees
    TExtentsPair Extents{}; // X, Y and the normalised depth range of the relief
    bool Reverse = false;   // each level's paths are turned around
    int32_t LevelCount = 1; // at most 1000 are cut
    int16_t Smoothing = 20; // of the smoothed tracer
    int32_t Dilations = 1;  // 1 .. 10 one-pixel dilations of each slice; others none
    float Allowance = 0;    // mm, between the slice and the level's top
    int16_t Colour = -1;    // drawn in the view while written; negative: not drawn
    int64_t FreeMemory = INT64_MAX, FreeDisk = INT64_MAX;
};

struct TContourLevelResult {
    ErrorCode Error = ErrorCode::None;
    int32_t LevelsRun = 0;     // levels started
    int32_t LevelsWritten = 0; // levels that gave paths
};

// The level loop. Every level is sliced, dilated, traced with the smoothed tracer, thinned,
// written at its top depth and appended to the output (with the wall offset when it exceeds
// 0.01 mm, else as it is). A slice without content, or a contour too long for the tracer, skips
// its level; any other error, and a cancel, end the loop after the level. onLevel is told of each
// level before it is cut (number from 1, count, slice depth).
TContourLevelResult
MillContourLevels(const TContourLevelFiles& files, const TContourLevelSettings& settings,
                  TProgress& progress,
                  const std::function<void(int32_t, int32_t, float)>& onLevel = {});

} // namespace vumo
