// Kernels that move relief heights in the plane: mirroring and inverting a grid, quarter turns,
// resampling to a coarser grid, tilting about the X and Y axes, the rectangular cut-out, the
// border around a relief and the cut-out of the part inside closed contours. Grids keep the file
// row order (row 0 the top row); every kernel takes either kind of relief unless it says int16.
// Values move as they are stored, so mirroring and turning give the input back bit for bit when
// repeated until they close.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// ---- Mirroring, inverting, turning --------------------------------------------------------------
// In place; the progress counts rows.
void MirrorGridX(TReliefGrid& grid, TProgress& progress);
void MirrorGridY(TReliefGrid& grid, TProgress& progress);
// Every height z becomes highest + lowest - z by the header's range (int16 in steps, float in
// mm); empty points stay empty.
void InvertGridHeights(TReliefGrid& grid, TProgress& progress);
void InvertMirrorGridX(TReliefGrid& grid, TProgress& progress);
// A quarter turn, counter-clockwise seen from above when positive: rows and columns, pitches
// swap, the origin stays, a point at (u, v) from the origin moves to (H - v, u) (positive) or
// (v, W - u), H and W the old spans in Y and X.
void RotateReliefGrid(TReliefGrid& grid, bool positive);

enum class TReliefTransform : uint8_t { MirrorX = 1, MirrorY = 2, Invert = 3, InvertMirrorX = 4 };
// Loads the source, transforms it, recomputes its range and writes the target (which may be the
// source).
TReliefKernelError TransformReliefFile(std::string_view source, std::string_view target,
                                       TReliefTransform type, TProgress& progress);
// The same with a quarter turn (the range stays).
TReliefKernelError RotateReliefFile(std::string_view source, std::string_view target, bool positive,
                                    TProgress& progress);

// ---- Resampling ---------------------------------------------------------------------------------
// A coarser grid, 0 < factor <= 1: round(count x factor) rows and columns, pitches old count x
// pitch / new count, the origin kept. Target column k takes the largest of the source columns
// after the previous target column's up to round(k / factor); target row t counted from the
// bottom takes the source row round(t / factor) counted from the bottom, so the kept rows and
// columns stay where they were. BadSetting for another factor, TooSmall when nothing would be
// left.
TReliefKernelError ResampleReliefXY(TReliefGrid& grid, float factor);
// The same from file to file (the target may be the source).
TReliefKernelError ResampleReliefFile(std::string_view source, std::string_view target,
                                      float factor);
// As ResampleReliefXY, and also finer (factor above 1), where every target point takes the
// source point nearest to it; TooLarge when a relief could not hold the grid.
TReliefKernelError ResampleReliefAnyXY(TReliefGrid& grid, float factor);
TReliefKernelError ResampleReliefFileAny(std::string_view source, std::string_view target,
                                         float factor);

// ---- Tilting ------------------------------------------------------------------------------------
// Leans the source's heights over by angle X (about the Y axis: heights move toward +X for a
// positive angle) and angle Y (toward +Y), each held to +-89 degrees (radians), into the target,
// which has the source's header and rows the caller filled (the Y tilt keeps the higher value
// there). Every point above the source's lowest height becomes a ramp as long as the shadow of
// its height; with rotate heights the heights shrink by the cosine of the angle. Both angles 0
// copy the rows.
void TiltReliefGrid(const TReliefGrid& source, TReliefGrid& target, bool rotateHeights,
                    float angleX, float angleY, TProgress& progress);

// ---- Cut-outs and the border (int16 reliefs) ----------------------------------------------------
// The box's points from the first to the last column and row, both included (rows counted from
// the top), clamped to the relief. The heights start at 0: the Z offset takes the lowest set
// height, the heights are shifted down by it (a range of more than 32767 steps keeps its top) and
// empty points become 0, or -1 with empty below. With move origin the cut-out keeps its place in
// the world. NothingToCut for a box without points.
TReliefKernelError CutOutReliefGridRect(const TReliefGrid& source, const TGridIndexBox& box,
                                        bool moveOrigin, bool emptyBelow, TReliefGrid& target);
TReliefKernelError CutOutReliefRect(std::string_view source, std::string_view target,
                                    const TGridIndexBox& box, bool moveOrigin, bool emptyBelow);
// The grid points inside a world box (X and Y of Min and Max), both ends included.
TGridIndexBox GridBoxInside(const TReliefHeader& header, const TExtentsPairH2R& bounds);

enum class TBorderMode : uint8_t {
    Fill,        // the border takes the fill height
    ExtendEdges, // the border repeats the edge heights outward
};
// A border of width mm (at least one column and row on each side) around the relief; the fill
// height in mm without the Z offset, held to the relief's range. The relief keeps its place.
// TooLarge when a row would pass 32768 points or the rows 65534.
TReliefKernelError AddReliefBorder(TBorderMode mode, std::string_view source,
                                   std::string_view target, float widthMm, float heightMm);

// ---- Height limits (int16 reliefs) -------------------------------------------------------------
// The heights between low and high (steps), shifted to start at 0: MinHeight 0 (-1 with empty
// below, where every height at or below low becomes -1) and MaxHeight high - low. A span of more
// than 32767 steps is halved with the Z step doubled. Z offset, ZMin and ZMax stay: the relief's
// lowest level lies at the Z offset afterwards. Empty points stay empty.
void ClampReliefGridHeights(TReliefGrid& grid, int32_t low, int32_t high, bool emptyBelow);
TReliefKernelError ClampReliefHeights(std::string_view source, std::string_view target, int32_t low,
                                      bool emptyBelow, int32_t high, TProgress& progress);
// Every height at or below the level (mm without the Z offset, held to the range) is raised to
// it; the level becomes MinHeight and the top lies at Z 0 (the Z offset -MaxHeight x Z step).
void LimitReliefGridDepth(TReliefGrid& grid, float levelMm);
// The first and last column and row (rows from the top) that hold a value other than 0, empty
// points counted as data; false when every value is 0.
bool FindReliefGridDataBox(const TReliefGrid& grid, TGridIndexBox& box);

// The points of the source that lie inside the contours (records of ops 11 and 10, holes by the
// even-odd rule), cropped to the grid points within the bounds with heights from 0 and every
// other point -1. NothingToCut when the bounds hold no grid point; fewer than 4 records give a
// relief of -1 only. The progress counts rows and may cancel.
TReliefKernelError CutOutReliefRegion(std::string_view source, std::string_view target,
                                      const TVectorRecord* contours, int32_t count, bool moveOrigin,
                                      const TExtentsPairH2R& bounds, TProgress& progress);

} // namespace vumo
