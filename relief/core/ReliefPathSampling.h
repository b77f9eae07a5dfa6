// Tool paths that follow a relief: the depth of the relief sampled along every segment of flat
// paths at a fixed step (bilinear between the four grid points around each sample), written as
// draw records whose Z is that depth. Runs of equal depth along a segment collapse to their last
// point, so flat areas give few records.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <span>
#include <vector>

namespace vumo {

struct TPathSampling {
    // Taken from every depth written; a negative value means none (the caller then draws
    // nothing while sampling).
    float Offset = -1;
    // The tool's size: samples lie a pitch apart, or an eighth of it when that is larger.
    float ToolSize = 0;
    // Heights measured from -Z offset (at most 0) rather than from the relief's highest height.
    bool HeightsAbsolute = false;
};

struct TSampledPaths {
    std::vector<TVectorRecord> Records; // op 11 at Z 0 starting each path, then op 12 with depth
    float LargestDepth = 0;             // the largest depth sampled
};

// The depth (mm below the reference, positive downwards) of a relief grid in file order (row 0
// the top row) at a point. Points off the relief, and points whose surrounding grid points are all
// empty, have depth 0; empty grid points never count as heights: the others are weighted among
// themselves. The relief's last column and top row belong to it. A float grid (kind 10) counts
// from its ZMax, or with heightsAbsolute from height zero (depth = -height).
float SampleReliefDepth(const TReliefGrid& relief, bool heightsAbsolute, float x, float y);

// The depth of one grid point (column from the left, row in file order) as SampleReliefDepth
// counts it; 0 for an empty point or one off the grid.
float ReliefPointDepth(const TReliefGrid& relief, bool heightsAbsolute, int32_t column,
                       int32_t row);

// The depth of a height in the grid's own units (mm of a float grid, Z steps of an int16 one) as
// ReliefPointDepth counts it.
float ReliefHeightDepth(const TReliefHeader& header, bool heightsAbsolute, float height);
// The height in the grid's own units at that depth: the inverse of ReliefHeightDepth.
float ReliefDepthHeight(const TReliefHeader& header, bool heightsAbsolute, float depth);

// Samples the paths (op 11 starts a path, op 10 draws; other records only move the previous
// point) in blocks of 5000 records, asking the progress about a cancel after each block.
TReliefKernelError SamplePathsOnRelief(std::span<const TVectorRecord> paths,
                                       const TReliefGrid& relief, const TPathSampling& settings,
                                       TProgress& progress, TSampledPaths& out);

} // namespace vumo
