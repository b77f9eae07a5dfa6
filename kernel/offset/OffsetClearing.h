// Offsetting with retries and contour-parallel clearing, built on the two stages of the contour
// offset engine: one offset path extracted with retries at a slightly larger distance when its
// pieces do not close; a whole contour file offset in one call, with coarser passes when no path
// can be built; the boundary of a clearing area; concentric rings that fill an area, many rings
// from one preparation of the contours, and the medial variant that also cuts the middle of areas
// too narrow for a further ring; rings by repeated whole-file offsets; and a point thinning of a
// record array.
//
// The settings are taken as they are: what the retries change (the rounding angle, the side
// byte) lives in a working copy for the one call, so a caller's settings stay as they were.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The most rings one batch makes.
constexpr int32_t kMaxRingsPerBatch = 100;

// Appends {op 128, 0, 0, value} to the file: the distance in front of a clearing's rings.
void AppendDistanceMarker(std::string_view file, float value);
// The point-reduction tolerance of rings at a step.
float ClearingTolerance(float step);

// The offset at Dt of the last stage-1 run (made with Dw) into target as closed paths. When the
// pieces do not close (102) Dt grows by (Dw - Dt) / 2, at most 0.01, up to 0.999 Dw; after the
// sixth failure the error is 103. colour < 0 draws nothing.
void OffsetWithRetries(std::string_view target, uint8_t side, int16_t colour, float Dt, float Dw);

// The contours of source offset by Dt into target, with up to three passes of coarser settings
// when no path can be built (103). 100 when nothing is left after the point reduction. Concave
// corners turning by more than the corner limit (radians) stay sharp. The first pass works at
// Dw when given (above 0), else at a little more than Dt.
void OffsetContourFile(std::string_view source, std::string_view target, int16_t colour,
                       const TCorrectionSettings& settings, float Dt,
                       float cornerLimit = 3.14159265f, float Dw = 0);

// Appends the outer boundary of a clearing area to target: the boundary file (direction 0: turned
// around through workFile), or without one the box as a closed path (direction 1 clockwise, 0
// counter-clockwise), drawn when colour >= 0.
void AppendBoundary(std::string_view target, std::string_view workFile,
                    std::string_view boundaryFile, int16_t colour, uint8_t direction,
                    const TExtentsPairH2R& box);

// Clears the area whose contours the caller prepared with OffsetContours at Dw: a distance
// marker, the first ring at the radius into "VekAR11.TMP" (with the boundary unless noBoundary),
// then rings at the step, round(width / step) per batch, into target until the area is used up.
void ClearByOffsets(std::string_view target, std::string_view boundaryFile, bool noBoundary,
                    int16_t colour, const TExtentsPairH2R& box, const TCorrectionSettings& settings,
                    float width, float step, float radius, float Dw);
// Rings at the step from "VekAR11.TMP" into target, batch after batch, until the area is used up
// (error 100, cleared); error 2 when a batch's last ring crosses itself for real.
void ClearRings(std::string_view target, int32_t rings, int16_t colour,
                const TCorrectionSettings& settings, float step);
// One batch of rings from "VekAR11.TMP" into target.
void ClearRingsOnce(std::string_view target, int32_t rings, int16_t colour,
                    const TCorrectionSettings& settings, float step);
// Up to rings rings at step x start, step x (start + 1) ... from the contours of source, prepared
// once; each ring goes through workFile (which holds the last one at the end) and is appended to
// target. Mode 'V' keeps the rings within the source's extents (inward), 'E' within the extents
// widened by the working distance (outward). 103 when even the coarser passes fail.
void OffsetRingBatch(std::string_view source, std::string_view target, std::string_view workFile,
                     const TCorrectionSettings& settings, char mode, int16_t colour, int32_t rings,
                     int32_t start, float step);
// Rings outward from the contours of contourFile into ringFile (which starts with the contours);
// "VekAR8.TMP" ends with the outermost ring and the contours. Contours are turned around in
// place first when the side byte is 0.
void ClearContourFile(std::string_view contourFile, std::string_view ringFile,
                      const TCorrectionSettings& settings, int16_t colour, float width, float step);
// The first ring at Dt of the prepared contours into "VekAR11.TMP", then one batch of rings at
// the step from it into target.
void ClearRingsFromFirstOffset(std::string_view target, const TCorrectionSettings& settings,
                               char mode, int16_t colour, int32_t rings, float step, float Dt,
                               float Dw);

// The whole clearing from source: a distance marker, the first ring at the radius (prepared with
// the second rounding angle and sharp inner corners marked) into target and "VekAR3.TMP", then
// rings at the step, four per batch.
void OffsetAndClear(std::string_view source, std::string_view target,
                    const TCorrectionSettings& settings, int16_t colour, float step, float radius);
// The medial variants: one ring per batch, and of each ring only its deep part (at least 0.49 of
// the ring's distance from the previous ring), so that where no further ring fits the middle of
// the area is still cut.
void OffsetAndClearMedial(std::string_view source, std::string_view target,
                          const TCorrectionSettings& settings, int16_t colour, float step,
                          float radius);
void ClearByOffsetsMedial(std::string_view target, std::string_view boundaryFile, bool noBoundary,
                          int16_t colour, const TExtentsPairH2R& box,
                          const TCorrectionSettings& settings, float step, float radius, float Dw);
void ClearRingsMedial(std::string_view target, int32_t rings, int16_t colour,
                      const TCorrectionSettings& settings, float step);
void OffsetRingBatchMedial(std::string_view source, std::string_view target,
                           std::string_view workFile, const TCorrectionSettings& settings,
                           int16_t colour, int32_t rings, int32_t start, float step);
// The deep part of the offset at Dt of the last stage-1 run: stage 2 in continuous mode into
// "VekAR2.TMP", then ExtractDeepPart into target.
void OffsetMedialPart(std::string_view target, uint8_t side, int16_t colour, float Dw, float Dt);
// Appends to target the parts of the paths of source whose depth value (Z) is at least 0.49, the
// crossings of 0.49 interpolated; every written Z is 0.
void ExtractDeepPart(std::string_view source, std::string_view target, int16_t colour);

// Flags of OffsetWithBoundary.
enum : uint8_t {
    BoundaryFirstOffset = 1, // the first ring is the offset at Dt of the prepared contours
    BoundarySideOne = 2,     // the side byte is 1
};
// Rings by repeated whole-file offsets at the step, from source (or its first offset) and the
// boundary, alternating between "VekAR11.TMP" and "VekAR8.TMP", all appended to target.
void OffsetWithBoundary(std::string_view source, std::string_view target,
                        std::string_view boundaryFile, int16_t colour, const TExtentsPairH2R& box,
                        uint8_t flags, float step, float Dt, float Dw,
                        const TCorrectionSettings& settings);
// The orientation test of OffsetWithBoundary: true for fewer than 4 records, else when the path
// turns counter-clockwise at the leftmost point of the file.
bool RunsCounterClockwiseAtLeftmost(std::string_view file);

// Thins the records in place: only moves, lines, 3D lines and points are kept, and a point is
// dropped when it lies within the distance of the last one kept (the first line after a move is
// always kept). Every path keeps its start and its true end point.
void ThinRecordArray(TRecordArray& array, float distance);

} // namespace vumo
