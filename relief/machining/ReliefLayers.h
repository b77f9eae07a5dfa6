// Cutting a surface path into depth layers with ramped entries, and the outline pre-pass that
// mills the outline of the area first in layers as deep as the relief is along it.
#pragma once

#include "relief/machining/ReliefPatternOnRelief.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Prepares a relief's extents (GetReliefExtents) for layering: the Z fields of Min and Max become
// the smallest and the largest depth. With depthFromZero: -ZMax and -ZMin; else 0 and
// ZMax - ZMin.
void SetLayerDepthRange(TExtentsPair& depthRange, bool depthFromZero);

// Appends the surface path to the target (created when missing) in layerCount layers (held to
// 1 .. 100) of equal thickness between the smallest and the largest depth of depthRange. A layer
// keeps every stretch of the path that reaches below its shallow bound, cut off at its deep bound;
// each stretch is entered along a ramp at rampAngle degrees (at least 5; above 88 no ramps).
// skipTop starts the first layer at firstDepth (+0.0002) rather than at the top. A cancel ends the
// layer being cut; the layers after it take only the first block of the path.
TReliefPathError MillPathInLayers(std::string_view surfacePath, std::string_view targetPath,
                                  const TExtentsPair& depthRange, float firstDepth, bool skipTop,
                                  float rampAngle, int32_t layerCount, TProgress& progress);

// Mills the outline of the relief area (or, for the strategies that need it, a point or a line
// inside it) in layers before the main pattern: only for direction 'A' and 10 <= layerPercent <=
// 998. The outline is written to patternFile, laid onto the relief into surfaceFile and appended
// to targetPath in as many layers as the depth found along it needs at layerPercent of the tool
// (toolSizeA + toolSizeB) per layer. stepPercent of the tool is the sample step. Letters without
// an outline leave patternFile empty.
TReliefPathError MillOutlinePrepass(std::string_view reliefFile, std::string_view targetPath,
                                    std::string_view patternFile, std::string_view surfaceFile,
                                    int32_t layerPercent, float tolerance, float rampAngle,
                                    float zOffset, float stepPercent, float toolSizeA,
                                    float toolSizeB, char letter, char direction,
                                    bool depthFromZero, TProgress& progress,
                                    TPatternPen* pen = nullptr,
                                    const TToolOffsetSurface* exact = nullptr);

} // namespace vumo
