// Roughing a relief in horizontal levels: at each level the area where the relief stands higher is
// sliced, traced into closed contours and the material around them cleared by rings, parallel
// lines or the contours alone; each level's paths go, at the level's depth, behind a tool block
// into one path layer file. Also the services the layer and Z-level commands share: the start of
// a path layer file with its tool block, the clamping of paths to an area and the writer that
// gives flat paths their machining depth.
//
// Depths count downwards from the relief's top: a level at depth 2 holds the paths cut 2 mm deep.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

// The quiet file layer leaves its failures in ResultCode and the engines theirs in
// PendingErrorCode: a step of the level engines takes them as one named error and leaves both as
// they were before the step.
struct TEngineErrorScope {
    int32_t pending = PendingErrorCode;
    int16_t result = ResultCode;
    TEngineErrorScope() {
        PendingErrorCode = Code(ErrorCode::None);
        ResultCode = 0;
    }
    ErrorCode Take() {
        const int32_t p = PendingErrorCode;
        const int16_t r = ResultCode;
        PendingErrorCode = pending;
        ResultCode = result;
        if (p > 0) return static_cast<ErrorCode>(p);
        return r > 1 ? ErrorCode::FileBlockReadWrite : ErrorCode::None;
    }
};

// The most levels one run cuts.
constexpr int32_t kMaxReliefLevels = 1000;

// Creates the path layer file n and writes the twelve head records of the tool block of tool
// toolNumber of the tool table (entry n, relief path kind); the paths follow, the op-9 trailer is
// not written. False when the file could not be written.
bool StartPLayerWithToolBlock(int16_t n, int16_t toolNumber);

// In place: the X of every op 10, 11 and 12 record held to X1 .. X2 and its Y to Y1 .. Y2, block
// by block. False when the file could not be read or written whole.
bool ClampPathsToExtents(std::string_view file, const TExtentsPair& extents);

// The 2D paths of source as machining paths at depth z in target (created when create is set,
// else appended): a move is held back; at a path's first draw (op 10 or 12) come {11, start, 0},
// {12, start, z} and {12, point, z}, then {12, point, z} for each further draw; all other records
// are dropped. Drawn in the colour while written (nothing below 0). False on a failed write.
bool WritePathsAtDepth(std::string_view source, std::string_view target, bool create,
                       int16_t colour, float z);

// Appends the paths of one level (as WritePathsAtDepth writes them) to output (created when
// missing); draws without a depth get levelZ. With a wall offset above 0.01 mm each path is
// entered from the level's bottom, already cut, down a ramp along the path that covers the wall
// offset horizontally, so that the entry slopes like the wall; a closed path is cut once more over
// the ramp's stretch at the level's depth. False on a failed read or write.
bool AppendLevelPaths(std::string_view source, std::string_view output, float wallOffset,
                      float levelZ, float bottomZ);

// One slice of a relief traced: the relief cut at a depth below its top (with Invert: at minus
// the depth as a height), grown by one pixel and traced along the pixel edges into closed
// contours in the relief's own coordinates. An empty slice leaves the contours file empty.
struct TReliefDepthTrace {
    std::string_view Relief, Bitmap, Swap, Contours;
    bool Invert = false;
    uint8_t TraceStyle = 2, TraceOption = 2;
};
ErrorCode TraceReliefAtDepth(const TReliefDepthTrace& trace, float depth, TProgress& progress);

// The files a level run works on, full names the caller chooses; all are overwritten per level.
struct TReliefLevelFiles {
    std::string_view Relief;     // the relief sliced (its heights; the extents may be grown)
    std::string_view Bitmap;     // the slice
    std::string_view Swap;       // the dilation's and the tracer's scratch
    std::string_view Contours;   // the traced contours; each level's paths at its depth
    std::string_view Kept;       // the contours kept for the ring links
    std::string_view Work3;      // clipped and ordered paths
    std::string_view Work4;      // hatch lines, ordered lines
    std::string_view RingSource; // the clearing engine reads its contours from its own file:
    std::string_view RingWork;   // these two must be the files it uses
    std::string_view Rings;      // the rings before they are ordered
    std::string_view BoundaryWork;
    std::string_view HatchInput;  // 9-byte points
    std::string_view HatchOutput; // 9-byte points
    std::string_view HatchBand;   // the hatch engine's band scratch
    std::string_view Frame;       // the clearing boundary for rings; empty: the outer rectangle
};

// What the loop cuts with.
struct TReliefLevelSettings {
    char Letter = 'N';        // 'J' rings, 'N' parallel lines, 'S' contours only; others: contours
    bool AddContours = false; // 'N': the level's contours follow its lines
    int16_t Colour = 13;      // drawing colour while written; below 0 nothing is drawn
    int32_t LevelCount = 1;   // held to 1 .. kMaxReliefLevels
    float Allowance = 0;      // mm above each level where it is sliced
    float HatchAngle = 0;     // degrees
    float Spacing = 1;        // mm between lines or rings, also the corner rounding
    float WallAngle = 0;      // degrees; 0 enters each path straight down
    bool Invert = false;      // the relief's heights count downwards from zero
    TCorrectionSettings Correction{};
    uint8_t TraceStyle = 2, TraceOption = 2;
    // Told before each level: its number (from 1), the level count and its depth.
    std::function<void(int32_t level, int32_t levels, float depth)> OnLevel;
};

struct TReliefLevelsResult {
    ErrorCode Error = ErrorCode::None; // what ended the run (a hatch engine's code, a file error,
                                       // Cancelled)
    int32_t Levels = 0;                // the level count of the run
    int32_t LevelsCut = 0;             // the levels that added paths
};

// The level loop over the depth range Zmin (taken as at most 0) .. Zmax of extents, whose X/Y
// are the area machined; header is that of the relief (its pitches place the contours). Level i
// reaches from Zmin + (i - 1) step to Zmin + i step, sliced at its depth + allowance (at most
// Zmax). A level whose slice holds no contour adds nothing. A cancel ends the run.
TReliefLevelsResult MillReliefByLevels(std::string_view output, const TReliefLevelFiles& files,
                                       const TReliefLevelSettings& settings,
                                       const TReliefHeader& header, TExtentsPair extents,
                                       TProgress& progress);

} // namespace vumo
