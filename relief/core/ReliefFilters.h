// Numerical filters on whole reliefs: weighted 5 x 5 and 7 x 7 smoothing, doubling the
// resolution, both together (refining), removing single spikes, a median-of-three filter, the
// limit of every point to a circular arc through its neighbours, and the recomputation of a relief
// file's height range. The file filters read one file and write another (never the same one);
// on any error or a cancel no target is left behind. Smoothing and doubling take either kind of
// relief (int16 or float heights); the others int16 reliefs.
//
// Each filter's rows are computed by a function of the source rows around it alone (the spike and
// arc filters excepted, which feed each finished row into the next), so the row functions below
// can be shared out over threads by a row-split worker with the same result.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <string_view>

namespace vumo {

struct TReliefFilterResult {
    TReliefKernelError Error = TReliefKernelError::None;
    int64_t Changed = 0; // points the spike or median filter changed
};

// ---- Smoothing ----------------------------------------------------------------------------------
// Kernel sizes 5 and 7; any other value means 5.
int SmoothingKernelSize(int size);
// One smoothed row: window holds the size rows around it (the row itself in the middle). The
// first and last size / 2 points are copied; every other point becomes the weighted mean of the
// points around it (int16: rounded, halves to even). Empty points take part with their value.
void SmoothReliefRow(const int16_t* const* window, int32_t columns, int size, int16_t* out);
void SmoothReliefRow(const float* const* window, int32_t columns, int size, float* out);
// The grid's rows replaced by smoothed ones (the first and last size / 2 rows copied); the range
// follows every new row: int16 MinHeight/MaxHeight with ZMin/ZMax = steps x Z step, float
// ZMin/ZMax. TooSmall for fewer rows or columns than the kernel; a cancel leaves the grid as it
// was. SmoothReliefGrid takes int16 grids, SmoothFloatReliefGrid float ones (kind 10).
TReliefKernelError SmoothReliefGrid(TReliefGrid& grid, int size, TProgress& progress);
TReliefKernelError SmoothFloatReliefGrid(TReliefGrid& grid, int size, TProgress& progress);
// The same from file to file, rows in file order, either kind by the source's.
TReliefKernelError SmoothReliefFile(std::string_view source, std::string_view target, int size,
                                    TProgress& progress);

// ---- Doubling -----------------------------------------------------------------------------------
// One source row q after the previous one p (p = q for the first): doubled holds 2 x columns
// points, the source points on the odd ones and the mean of each point and the one before it on
// the even ones (column 0 repeats the first point); between holds the row that lies between the
// doubled rows of p and q (p's doubled row is passed in previous). Int16 means truncate toward
// zero; a mean with an empty point is empty, except that an empty between point is bridged
// diagonally or from its left neighbour where both partners are set.
void DoubleReliefRow(const int16_t* row, int32_t columns, int16_t* doubled);
void DoubleReliefRow(const float* row, int32_t columns, float* doubled);
void BetweenReliefRow(const int16_t* previous, const int16_t* doubled, int32_t points,
                      int16_t* between);
void BetweenReliefRow(const float* previous, const float* doubled, int32_t points, float* between);
// Twice the rows and columns at half the pitches, any width: the source rows land on the odd
// rows (row 0 repeats the first one), origin, Z step and range stay. TooLarge when the doubled
// counts would pass 65534. Either kind by the source's.
TReliefKernelError DoubleReliefResolution(std::string_view source, std::string_view target,
                                          TProgress& progress);
// Doubling, then smoothing with the kernel, in one pass without an intermediate file.
TReliefKernelError RefineReliefFile(std::string_view source, std::string_view target, int size,
                                    TProgress& progress);

// ---- Spikes, median, arc limit ------------------------------------------------------------------
// The middle of three values.
int16_t MedianOfThree(int16_t a, int16_t b, int16_t c);
// Points that stand out from the mean of each of their four pairs of opposite neighbours by more
// than the threshold (mm, as whole Z steps) become the rounded mean of their eight neighbours;
// rows are done top down and left to right in place, so a point sees the finished points above
// and left of it. The outer rows and columns stay. TooSmall below 5 rows.
TReliefFilterResult RemoveReliefSpikes(std::string_view source, std::string_view target,
                                       float thresholdMm, TProgress& progress);
// One median row from the source rows above, at and below it (null above the first row and below
// the last): the number of points changed.
int32_t MedianFilterRow(const int16_t* upper, const int16_t* row, const int16_t* lower,
                        int32_t columns, int16_t* out);
// Every point whose row median and column median both differ from it becomes their mean; the
// outer rows take the row median, the end points of the other rows the column median. Only
// source values are read. TooSmall below 5 rows (the grid stays).
TReliefFilterResult MedianFilterGrid(TReliefGrid& grid, TProgress& progress);
TReliefFilterResult MedianFilterReliefFile(std::string_view source, std::string_view target,
                                           TProgress& progress);
// Every inner point is held to the circle of the radius (mm) through its two neighbours: first
// between the points above and below it (one pitch Y apart), then between its left and right
// neighbours in both directions (one pitch X apart). A point above the chord does not rise above
// the arc, one below does not sink beneath it; where no circle of that radius reaches both
// neighbours the point takes the chord's middle. Empty points and their neighbours stay. TooSmall
// below 3 rows.
TReliefKernelError CircleLimitReliefFile(std::string_view source, std::string_view target,
                                         float radiusMm, TProgress& progress);
// The height on the arc: the point of the circle of radius r through (0, ya) and (2h, yb) that
// lies straight above or below the middle, on the far side of the chord from the circle's centre
// (above for up). False when no circle of that radius passes through both.
bool ArcHeightBetween(double ya, double yb, double h, double r, bool up, double& height);

// ---- Height range -------------------------------------------------------------------------------
// MinHeight and MaxHeight of an int16 relief file from its rows, empty points included, with
// ZMin/ZMax = steps x Z step; the rows stay as they are.
TReliefKernelError RescanReliefRange(std::string_view fileName);

} // namespace vumo
