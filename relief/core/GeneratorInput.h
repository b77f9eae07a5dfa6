// What the relief generators share to turn contours into a grid: the selection as their input
// (read with its cap and its bounds), grid snapping, the scan-line filling between contours,
// filling gaps, smoothing a generator grid, and a percent progress over a range of values.
// Grids are generator grids (bottom row 0, empty points -32767).
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// The most records a generator takes, and the most crossings one scan line may have.
inline constexpr int32_t kGeneratorRecordCap = 200000;
inline constexpr int32_t kScanCrossingCap = 5001;

enum class TGeneratorInputError : uint8_t {
    None,
    CannotOpen,       // the selection file is missing or cannot be read or written
    TooManyRecords,   // more than 200,000 records (text 1097): nothing is taken
    TooManyCrossings, // a scan line crosses the contours more than 5,001 times
    Cancelled,
};

// The records of the selection file, all of them; more than 200,000 is an error and gives none.
TGeneratorInputError ReadSelectionFile(std::string_view fileName,
                                       std::vector<TVectorRecord>& records);
// The same, then the X and Y bounds of every record (the empty pair for fewer than 2) with the
// draw records of a pen-up mark (Z at or below -10000, or no number) turned into moves.
TGeneratorInputError ReadSelectionWithBounds(std::string_view fileName,
                                             std::vector<TVectorRecord>& records,
                                             TExtentsPairH2R& bounds);
// The bounds and pen-up moves of a list in memory; more than 200,000 records is an error.
TGeneratorInputError GetRecordListBounds(TVectorRecord* records, int32_t count,
                                         TExtentsPairH2R& bounds);
// Creates the selection file with the records; false when it cannot be written whole.
bool WriteSelectionFile(std::string_view fileName, const TVectorRecord* records, int32_t count);
// Every draw with a Z (op 12) becomes a plain draw (op 10), its Z kept.
void ConvertZDrawsToDraws(TVectorRecord* records, int32_t count);
// The same in the selection file, each such Z set to 0.
TGeneratorInputError FlattenSelectionZDraws(std::string_view fileName);
// True when a record after the first of the selection file starts a path.
bool SelectionHasSeveralPaths(std::string_view fileName);

// Adds the frame of the bounds (widened by 0.01 mm) joined with the work area (its top raised by
// one row) as a closed path of five records with Z 0, and widens the bounds to it.
void AddFrameContour(std::vector<TVectorRecord>& records, TExtentsPairH2R& bounds,
                     const TReliefHeader& h, const TAreaRect& workArea);
// Two path sets in one file: the source's paths are appended to the target behind a mark (its
// first record a draw with Z -10001) and all paths joined into one (every further path start a
// draw with Z -10000); the split puts everything from the mark on into the second file with the
// path starts restored, and cuts the first file before the mark.
inline constexpr float kNetSeparatorZ = -10001;
TGeneratorInputError AppendMarkedPathFile(std::string_view target, std::string_view source);
TGeneratorInputError SplitMarkedPathFile(std::string_view file, std::string_view second);

// Grid snapping: the X of the column and the Y of the row nearest to a coordinate.
inline float SnapToReliefColumn(const TReliefHeader& h, float x) {
    return SnapToReliefColumnF(h, x);
}
inline float SnapToReliefRow(const TReliefHeader& h, float y) {
    return SnapToReliefRowF(h, y);
}
// The first and last scan line over the bounds, a tenth of a row above the rows' centres so that
// they seldom meet a contour's vertex.
void GetRowScanRange(float& first, float& last, const TReliefHeader& h,
                     const TExtentsPairH2R& bounds);

// The crossings of the scan line y (x) with the contours: a line through a vertex, or one that
// gives an odd count, is moved down (left) by step and tried again, 11 scans at most; after that
// the line has none. More than 5,001 crossings is an error.
TGeneratorInputError IntersectContourWithRow(const TVectorRecord* records, int32_t count,
                                             std::vector<TRowCrossing>& crossings, double step,
                                             double y);
TGeneratorInputError IntersectContourWithColumn(const TVectorRecord* records, int32_t count,
                                                std::vector<TRowCrossing>& crossings, double step,
                                                double x);

// The columns of one scan line that lie inside the contours: pairs of crossings from the largest X
// down, each covering the columns nearest to its two ends and limited to the grid (a span off the
// grid gives none). xs is scratch.
struct TColumnSpan {
    int32_t First, Last;
};
void GetRowSpans(const TReliefHeader& h, int32_t columns,
                 const std::vector<TRowCrossing>& crossings, std::vector<float>& xs,
                 std::vector<TColumnSpan>& spans);

// How a row scan treats a scan line whose crossings cannot be counted (more than the cap).
enum class TRowScanCrossingRule : uint8_t {
    Fail,     // the scan stops with the error
    SkipLine, // the line gets no spans
};
// The scan lines over the bounds from the top down, one row's pitch apart, split over worker
// threads (threads 0: as many as the machine has) by whole grid rows, so that no two threads
// write a row. spanWork gets the row the line falls on, the line's Y and its column spans inside
// the contours, for every line with spans; it may write that row only. Progress counts lines.
using TRowSpanWork = std::function<void(int16_t* row, float y, const std::vector<TColumnSpan>&)>;
TGeneratorInputError ScanContourRows(TGeneratorGrid& grid, const TVectorRecord* records,
                                     int32_t count, const TExtentsPairH2R& bounds,
                                     TRowScanCrossingRule rule, TProgress& progress, int threads,
                                     const TRowSpanWork& spanWork);

// Sets the grid points between pairs of crossings of every scan line over the bounds to the fill
// value: inside the contours, or with frame (noFrame false) between the relief's edge and the
// contours. A span covers the columns nearest to its two ends, so a span narrower than a column
// still sets the column nearest to it; spans off the grid set nothing. Rows filled before a
// cancel or an error stay filled.
TGeneratorInputError FillBetweenContours(TGeneratorGrid& grid, const TVectorRecord* records,
                                         int32_t count, const TExtentsPairH2R& bounds,
                                         int16_t fillValue, bool noFrame, TProgress& progress);

// Gaps of empty points (-32767) between two set points at most largestGap points apart along each
// row (column) are filled by linear interpolation.
void FillGapsAlongRows(TGeneratorGrid& grid, int32_t largestGap);
void FillGapsAlongColumns(TGeneratorGrid& grid, int32_t largestGap);
// A single empty point between set points above and below takes their mean.
void FillSinglePointGaps(TGeneratorGrid& grid);
// Smooths the set points of the grid with their neighbours up to depth (1 .. 4) points away;
// the three rows at either end stay, and a grid of fewer than seven rows is left as it is.
void SmoothGeneratorGrid(TGeneratorGrid& grid, int32_t depth);

// A progress of 100 steps over the values start .. end.
struct TPercentProgress {
    double Start = 0, Factor = 100;
};
void StartPercentProgress(TPercentProgress& p, TProgress& progress, double start, double end);
void StepPercentProgress(const TPercentProgress& p, TProgress& progress, double value);

} // namespace vumo
