// The contour offset engine, the tool radius compensation of every operation that moves a tool
// beside a contour. Stage 1 takes closed contours and, for a working distance Dw, writes for
// every edge the boundary of the area that the edge governs within Dw into the files of a store:
// the prepared contours, the boundary points with their depth ratios and where each edge's points
// begin. Stage 2 cuts those boundaries at any true distance up to Dw and writes the offset paths;
// one stage-1 run serves many stage-2 runs until the next stage 1 replaces the store. The caller
// chooses the store's files and the output files; the engine opens nothing else, asks nobody and
// reports its failure as its result.
#pragma once

#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
// A point of the prepared contours and of the boundary points.
struct TOffsetPointRecord {
    uint8_t Op; // 11 first point of a contour, 10 further point
    double X;
    double Y;
    double W; // 0 in the prepared contours; the depth ratio in the boundary points
};

// One edge of a contour in memory, and a border segment of the per-edge working array.
struct TOffsetEdge {
    uint8_t Kind;  // corner at the start: 0 plain, 1 sharp concave, 2 concave; border: 1 rejected
    uint8_t Steep; // 1 when |dy| >= |dx|
    int32_t Id;    // global edge number (of the edge a border segment comes from)
    double X, Y;   // start point
    double Dx, Dy; // vector to the end point
    float Slope;   // dy/dx, or dx/dy when steep; 0 when the divisor is 0
    float Angle;   // direction in radians, 0 <= angle < 2 pi
};
#pragma pack(pop)
static_assert(sizeof(TOffsetPointRecord) == 25 && offsetof(TOffsetPointRecord, X) == 1 &&
                  offsetof(TOffsetPointRecord, Y) == 9 && offsetof(TOffsetPointRecord, W) == 17,
              "TOffsetPointRecord is 25 bytes");
static_assert(sizeof(TOffsetEdge) == 46 && offsetof(TOffsetEdge, X) == 6 &&
                  offsetof(TOffsetEdge, Slope) == 38 && offsetof(TOffsetEdge, Angle) == 42,
              "TOffsetEdge is 46 bytes");

// The engine's limits: edges are numbered, and the boundary points placed, in 32 bits; one edge
// meets at most so many others within the working distance, and a border walk takes at most so
// many steps (beyond them the work for one edge grows with the square of the drawing).
constexpr int32_t kOffsetMaxEdges = 2147483000;
constexpr int32_t kOffsetMaxCandidates = 32767;
constexpr int32_t kOffsetMaxBorders = 32764;
constexpr int32_t kOffsetChainPoints = 7999;

// The rounding step that callers pass when their settings give none: 20 degrees.
constexpr float kOffsetRoundStep20 = 0.34906584f;
// Corner limits: pi marks no concave corner sharp; 36 degrees where sharp inner corners matter.
constexpr float kOffsetNoSharpCorners = 3.14159265f;
constexpr float kOffsetSharpCorners36 = 0.6283185f;

// The join tolerances of the 3D mode, index 1 .. 5.
constexpr float kOffsetTolerances[6] = {0.0f, 0.002f, 0.0025f, 0.001f, 0.0005f, 0.0002f};

// The files of one stage-1 run, which stage 2 reads.
struct TOffsetStore {
    Str255 Prepared; // the prepared contours (TOffsetPointRecord, W 0)
    Str255 Boundary; // the boundary points of every edge with their depth ratios
    Str255 Index;    // int32 per edge: where its points begin in Boundary, then the total
    Str255 Overflow; // not written: the edge grid is held in memory
};

struct TOffsetPreparation {
    uint8_t Side = 1; // 1 offsets to the right of each contour's direction of travel, 0 left
    float Dw = 0;     // the working distance, the farthest offset stage 2 can make
    // The largest angle (radians) one segment of an outer corner's rounding spans.
    float RoundStep = kOffsetRoundStep20;
    // Concave corners turning by more than this (radians) are sharp.
    float CornerLimit = kOffsetNoSharpCorners;
};

// Stage 1 on the closed contours among the records (a move starts a contour, lines continue it,
// every contour is taken as closed; contours of any number and length). Errors: ChainNoData for
// fewer than 4 records; OffsetContourFault for a working distance or rounding step that is not
// positive (the store is not touched) or a missing border segment at a concave corner;
// OffsetTooManyPoints beyond 32-bit edge numbers or boundary places, OffsetCrossing (too many
// candidates for one edge), OffsetTooManyControlVectors (too many border segments),
// OffsetCrossingWalk (a walk too long), OffsetTooMany3DVectors (a chain too long);
// OffsetOutOfMemory; OffsetDiskError for a short write of the boundary file; Cancelled; the file
// error of the operation when a store file could not be made (the record layer has told why).
// After a cancel the store's files are empty: no stage 2 takes a part of a run for a result.
ErrorCode PrepareOffsets(std::span<const TVectorRecord> contours,
                         const TOffsetPreparation& settings, const TOffsetStore& store,
                         TProgress& progress);

struct TOffsetPaths {
    uint8_t Side = 1; // as in stage 1
    float Dw = 0;     // the working distance of stage 1
    float Dt = 0;     // the true distance, 0 < Dt <= Dw
    // Pieces mode writes only the stretches on the true offset line, each starting with a move;
    // else the boundary is followed everywhere, with Z below 1 where the area is narrower than Dt.
    bool Pieces = false;
    // Above 0: everything goes to the 3D file instead (the output stays empty): the offset at
    // Dist3D where the one at Dt is missing, with connecting paths found within the tolerance of
    // ToleranceIndex (1 .. 5).
    float Dist3D = 0;
    int16_t ToleranceIndex = 1;
    int16_t Colour = -1; // the drawing colour; below 0 nothing is set
    bool Draw = false;   // written points are drawn (XOR) in the colour
};

// Stage 2: the offset paths of the last stage-1 run in the store into output (created new) or
// file3D. A distance that is not positive gives empty output. The file error of the operation
// when a file could not be made or read.
ErrorCode TraceOffsetPaths(const TOffsetStore& store, const TOffsetPaths& settings,
                           std::string_view output, std::string_view file3D);

} // namespace vumo
