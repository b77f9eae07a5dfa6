// Relief grids of either kind: int16 height steps (every kind but 10) or float32 heights in mm
// (kind 10). Row conversions between the two, point and range accessors in mm, loading and writing
// grids of either kind, recomputing a grid's range and filling short gaps of empty points.
#pragma once

#include "vectordata/ReliefFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Every float height of this value or below marks a point without height.
constexpr float kEmptyFloatHeight = -9999.999f;
constexpr uint8_t kFloatReliefKind = 10;

inline bool IsFloatGrid(const TReliefHeader& h) {
    return h.Kind == kFloatReliefKind;
}

// Float heights (mm) into height steps of the header's Z step and Z offset; empty stays empty.
// Steps beyond the int16 range are limited to it rather than wrapped. The header's lowest and
// highest steps are widened to the values stored.
void FloatRowToInt16(const float* source, int16_t* target, TReliefHeader& header);
// Height steps into mm; only the empty value -32767 itself stays empty. ZMin and ZMax are widened
// (in mm, Z offset included) to the values stored.
void Int16RowToFloat(const int16_t* source, float* target, TReliefHeader& header);

// Rows and points in mm of a grid of either kind (rows as the grid keeps them). Reading int16 rows
// widens ZMin/ZMax, writing them widens MinHeight/MaxHeight, as the conversions do.
void GetGridRowAsFloat(TReliefGrid& grid, int32_t row, float* target);
void PutGridRowFromFloat(TReliefGrid& grid, int32_t row, const float* source);
float GetGridHeight(const TReliefGrid& grid, int32_t column, int32_t row);
void SetGridHeight(TReliefGrid& grid, int32_t column, int32_t row, float height);
float GetGridLowestHeight(const TReliefGrid& grid);
float GetGridHighestHeight(const TReliefGrid& grid);
void SetGridLowestHeight(TReliefGrid& grid, float height);
void SetGridHighestHeight(TReliefGrid& grid, float height);
// The range from every point, empty ones included: kind 10 ZMin/ZMax (then Z step 1, steps 0 and
// 1); int16 MinHeight/MaxHeight and ZMin/ZMax from them without the Z offset.
void RecomputeGridRange(TReliefGrid& grid);
// The lowest and highest height of an int16 grid's rows (as far as the header counts them), empty
// points left out; false when every point is empty. The header's range counts the empty points,
// so a relief with one has -32767 there.
bool GridHeightRange(const TReliefGrid& grid, int16_t& lowest, int16_t& highest);
// Gaps of empty points between two set points along each row (each column) are filled by linear
// interpolation when the set points lie at most largestGap points apart.
void FillGridGapsAlongRows(TReliefGrid& grid, int32_t largestGap);
void FillGridGapsAlongColumns(TReliefGrid& grid, int32_t largestGap);
// The same on one line of int16 heights: count points, each stride points after the one before.
void FillInt16LineGaps(int16_t* first, int32_t count, ptrdiff_t stride, int32_t largestGap);

enum class TReliefLoadError : uint8_t {
    None,
    CannotOpen, // the file is missing or cannot be read
    NoRelief,   // not longer than its header, or a header without rows or columns
    TooLarge,   // 1 GiB of points or more
    Truncated,  // fewer rows than the header says
};

// Loads a relief file of either kind (header as stored, rows in file order). On an error the grid
// holds no rows.
TReliefLoadError LoadAnyReliefGrid(std::string_view fileName, TReliefGrid& grid);
// A float relief file into an int16 grid whose steps span its range over -16383 .. 16383 (format
// and kind 1); empty points stay empty.
TReliefLoadError LoadFloatReliefAsInt16Grid(std::string_view fileName, TReliefGrid& grid);
// Writes header and rows of either kind (the last row first with reverse set). False when the file
// cannot be written whole.
bool WriteAnyReliefGrid(const TReliefGrid& grid, std::string_view fileName, bool reverse);
bool IsFloatReliefFile(std::string_view fileName);

// ---- Scan lines over any relief header ----------------------------------------------------------

#pragma pack(push, 1)
// A crossing of a scan line with a contour: Used 1 valid, 0 consumed.
struct TRowCrossing {
    uint8_t Used;
    float X;
};
#pragma pack(pop)
static_assert(sizeof(TRowCrossing) == 5, "a row crossing is 5 bytes");

// Columns and rows (counted from the top) of the grid points a box covers.
struct TGridIndexBox {
    int32_t FirstColumn, FirstRow, LastColumn, LastRow;
};

// Y of the relief row nearest to y, limited to the relief.
float SnapToReliefRowF(const TReliefHeader& header, float y);
// X of the relief column nearest to x, limited to the relief.
float SnapToReliefColumnF(const TReliefHeader& header, float x);
// The Y range a scan over the bounds runs down: from margin rows above the row of its top to
// margin rows below its bottom, limited to the relief; bounds wholly above the relief give
// last = first. Float reliefs scan a fifth of a row off the rows, int16 generators a tenth.
void GetRowScanRangeF(float& first, float& last, const TReliefHeader& header,
                      const TExtentsPairH2R& bounds, float margin = 0.2f);
// The crossings of the scan line y with the contour's draw records (op 10), in the order found. A
// line through a vertex, or one that gives an odd count, is moved down by step and tried again,
// at most 11 scans; after that there are none.
void IntersectContourWithRowF(const TVectorRecord* list, int32_t n,
                              std::vector<TRowCrossing>& crossings, double step, double y);
// The same with a vertical line X = x; the crossings hold Y.
void IntersectContourWithColumnF(const TVectorRecord* list, int32_t n,
                                 std::vector<TRowCrossing>& crossings, double step, double x);
// The used crossing of largest X (the later one of equal ones); n when none is used.
void FindLargestFlaggedF(const TRowCrossing* entries, int32_t n, int32_t& index);
// The X and Y bounds of a list of 2 .. 199,999 records, draw records without a height (Z at or
// below -10000) turned into moves; 200,000 or more set ResultCode 1101 and change nothing.
void GetRecordListBoundsF(TVectorRecord* list, int32_t n, TExtentsPairH2R& pair);
// The same for any count (callers hold their own limit): the empty pair for 1 record or none.
void TakeRecordListBounds(TVectorRecord* list, int32_t n, TExtentsPairH2R& pair);
// The grid points the bounds cover, limited to the relief; all 0 for a relief without points.
void GetGridIndexBox(const TReliefHeader& header, const TExtentsPairH2R& bounds,
                     TGridIndexBox& box);

} // namespace vumo
