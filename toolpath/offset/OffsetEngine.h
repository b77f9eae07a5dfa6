// The contour offset engine, the tool radius compensation of every operation that moves a tool
// beside a contour. Stage 1 reads the closed contours of a vector file once and, for a working
// distance Dw, writes for every edge the boundary of the area that the edge governs within Dw
// into the work files "VekAR7.TMP" (the prepared contours), "VekAR6.TMP" (the boundary points with
// their depth ratios) and "VekAR5.TMP" (where each edge's points begin). Stage 2 cuts those
// boundaries at any true distance up to Dw and writes the offset paths; one stage-1 run serves
// many stage-2 runs until the next stage 1 replaces the work files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
// A point of "VekAR7.TMP" and "VekAR6.TMP".
struct TOffsetPointRecord {
    uint8_t Op; // 11 first point of a contour, 10 further point
    double X;
    double Y;
    double W; // 0 in "VekAR7.TMP"; the depth ratio in "VekAR6.TMP"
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

// The engine's limits.
constexpr int32_t kOffsetContourPoints = 32766; // a contour reaching this many points is refused
constexpr int32_t kOffsetMaxContours = 20000;
constexpr int32_t kOffsetMaxCandidates = 32767;
constexpr int32_t kOffsetMaxBorders = 32764;
constexpr int32_t kOffsetChainPoints = 7999;
constexpr int32_t kOffsetGridMemoryBytes = 20480000;
constexpr int32_t kOffsetGridOverflowBytes = 81920000;
constexpr int kOffsetGridMaxCells = 126;

// The rounding step that callers pass when their settings give none: 20 degrees.
constexpr float kOffsetRoundStep20 = 0.34906584f;
// Corner limits: pi marks no concave corner sharp; 36 degrees where sharp inner corners matter.
constexpr float kOffsetNoSharpCorners = 3.14159265f;
constexpr float kOffsetSharpCorners36 = 0.6283185f;

// The join tolerances of the 3D mode, index 1 .. 5.
constexpr float kOffsetTolerances[6] = {0.0f, 0.002f, 0.0025f, 0.001f, 0.0005f, 0.0002f};

// Stage 1. side 1 offsets to the right of each contour's direction of travel, 0 to the left.
// roundStep: the largest angle (radians) one segment of an outer corner's rounding spans;
// cornerLimit: concave corners turning by more than this (radians) are sharp. PendingErrorCode
// is left as it was on success, else: 100 fewer than 4 records; 2 a contour with too many points;
// 3 too many contours; 4 a short write of "VekAR6.TMP"; 6 too many candidates for one edge; 7 too
// many border segments for one edge; 8 a walk too long; 9 a grid cell full; 10 a chain too long;
// 13 a missing border segment at a concave corner or a working distance that is not positive;
// 14 not enough memory; 1 cancelled with Esc; file errors from the guarded wrappers.
void OffsetContours(std::string_view fileName, uint8_t side, float Dw, float roundStep,
                    float cornerLimit);

// Stage 2: the offset paths at the true distance Dt (0 < Dt <= Dw) of the last stage-1 run into
// fileOut (created new). piecesMode 1 writes only the stretches on the true offset line, each
// starting with a move; 0 follows the boundary everywhere, with Z below 1 where the area is
// narrower than Dt. dist3D > 0 writes everything to file3D instead (fileOut stays empty): the
// offset at dist3D where the one at Dt is missing, with connecting paths found within the
// tolerance of tolIndex (1 .. 5). Written points are drawn in the colour (XOR) when it is 0 or
// more.
void WriteOffsetPaths(std::string_view file3D, std::string_view fileOut, uint8_t side, float Dw,
                      float Dt, float dist3D, uint8_t piecesMode, int16_t colour, int16_t tolIndex);

} // namespace vumo
