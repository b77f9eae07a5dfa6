// Laying flat 2D paths onto a relief: every point follows the relief's height (bilinear between
// the four nearest points, through the relief's path sampler, which reads at most two rows at a
// time), segments are cut at the sampling steps so that the path follows the
// surface between its given points, and a run of points at one height keeps only its ends. Arcs
// are followed like lines. A relief made from a mesh hands its Z correction on as the record
// {158, 0, 0, z} before the first path.
//
// Pure: the relief header, a row reader, the source records and typed settings in; the records
// to append, the highest Z and whether it was cancelled out.
#pragma once

#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefPathSampling.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <functional>
#include <span>
#include <vector>

namespace vumo {

struct TReliefProjectionSettings {
    float StepX = 0.1f, StepY = 0.1f; // sampling steps (mm)
    float Depth = 0;                  // Z of op-10 lines until an op 156 gives another
    bool Invert = false;              // the height direction of the relief
};

struct TReliefProjection {
    std::vector<TVectorRecord> Records; // to append to the target
    float HighestZ = 0;                 // of the projected points, starting from 0
    bool Cancelled = false;
};

// The Z correction a relief header carries: true with the value when invert is set and the
// description begins "STL #ZKORR" followed by a number (characters 11 to 30).
bool ReliefZCorrection(const TReliefHeader& header, bool invert, float& z);

// Projects the source records. The progress is asked after every block of 1000 records; point
// (optional) sees every projected point as it is made.
TReliefProjection
ProjectPathsOntoRelief(const TReliefHeader& header, const TReliefRowFetch& fetch,
                       std::span<const TVectorRecord> source,
                       const TReliefProjectionSettings& settings, TProgress& progress,
                       const std::function<void(const TVectorRecord&)>& point = nullptr);

} // namespace vumo
