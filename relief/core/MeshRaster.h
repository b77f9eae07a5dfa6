// Geometry drawn into relief grids: 3D polylines point by point (keeping the higher or the lower
// height), triangle meshes turned about a centre and filled row by row (the higher height wins),
// and the row-span filler the generators share. Grids hold int16 height steps, bottom row first.
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "relief/core/StlModel.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The row the stores write to: a cursor into one grid, owned by whoever draws. It lives no longer
// than the drawing, so it can never be left pointing at a row of a grid that is gone.
struct TGridRowCursor {
    TGeneratorGrid* Grid = nullptr;
    int16_t* Row = nullptr;
    int32_t Index = -1;
};

// Stores into a row (column i). Max and Min take h in mm above the Z offset; the rounded step is
// limited to the int16 range instead of wrapping. Max keeps the higher value; Min keeps the lower
// one, and an empty point takes any height.
void StoreRowHeightMax(int16_t* row, int32_t i, float h, float zStep);
void StoreRowHeightMin(int16_t* row, int32_t i, float h, float zStep);
// The same with an absolute z in mm, and the header's highest and lowest step widened.
void StoreRowHeightMaxTracked(int16_t* row, int32_t i, float z, TReliefHeader& header);

// Points the cursor at row i (limited to the grid), or at the row nearest to y.
void SelectGridRowByIndex(TGridRowCursor& cursor, int32_t i);
void SelectReliefRowByY(TGridRowCursor& cursor, float y);

// Fills the cursor's row from x1 to x2 (mm) with heights z1 .. z2 interpolated by position, the
// higher height kept. Every column from the one nearest x1 to the one nearest x2 gets a height; a
// column whose centre lies outside the span takes the nearer end's height.
void FillRowSpanMax(TGridRowCursor& cursor, float x1, float x2, float z1, float z2);
// The Y at which the outline of a triangle or face whose highest Y is topY is cut for the scan
// line y: the line itself, or the top where the line (a tenth of a row above its row's centre)
// passes above the outline while the row's centre lies on it, so that a row at the top of a
// model gets its heights.
double RowScanBelowTop(const TReliefHeader& header, float y, float topY);

// Every empty point takes the height (mm above the Z offset); a height beyond the steps' range is
// limited to it, and one below the empty value changes nothing.
void ReplaceEmptyHeights(TGeneratorGrid& grid, float height);

// Angles of a mesh turned about a centre, radians: XY, then YZ, then XZ.
struct TMeshAngles {
    float XY = 0, YZ = 0, XZ = 0;
};

// One triangle turned and filled into the grid, the higher height kept.
void RasterizeTriangle(TGridRowCursor& cursor, const TTriangleRecord& triangle,
                       const TVectorRecord& centre, const TMeshAngles& angles);

enum class TMeshRasterError : uint8_t {
    None,
    CannotOpen,  // the input file is missing or cannot be read
    CannotWrite, // the relief could not be written whole
    NoGrid,      // the relief file holds no grid that can be drawn into
    Cancelled,   // the user stopped it
};

// The triangles of a triangle file, turned and filled into the grid. A cancel is asked after
// each block of 9999 triangles; the grid keeps the triangles drawn so far.
TMeshRasterError RasterizeTriangleFile(std::string_view triangleFile, TGeneratorGrid& grid,
                                       const TVectorRecord& centre, const TMeshAngles& angles,
                                       TProgress& progress);

// Modes of the line drawing: keep the higher or the lower height.
enum : uint8_t { kKeepHigher = 1, kKeepLower = 2 };

// Draws the polylines of the vector file into the relief file's grid, whose header gives its size
// (every point starts at the fill value). Extents are the box the columns and rows span; heights
// are measured down from its top (Z1 - Z). Gaps are closed along rows and columns, points still
// empty take the box's lowest Z, and the relief is written top row first with the description.
// A cancel (asked every 16 records) leaves the relief file as it was.
TMeshRasterError RasterizeLinesIntoRelief(std::string_view vectorFile, const TExtentsPair& extents,
                                          std::string_view reliefFile, uint8_t mode,
                                          int32_t gapRows, int32_t gapColumns, float fill,
                                          std::string_view description, TProgress& progress);

} // namespace vumo
