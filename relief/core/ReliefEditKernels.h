// The arithmetic of the hand tools that correct the working relief: the point editor's new
// heights, the ramp between two grid points, the brush block and its value, the replacement of a
// height band, tilting and the shift of every second row. Nothing here draws, asks or names a
// file: the rows come and go through the caller's reader and writer, so that the tools run on a
// relief file and the tests on a grid in memory alike.
#pragma once

#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vumo {

// Rows are counted from the top row (file order). A reader fills the row's heights, a writer
// takes them; false when the row cannot be read or written.
using TReliefRowRead = std::function<bool(int32_t row, std::span<int16_t> heights)>;
using TReliefRowWrite = std::function<bool(int32_t row, std::span<const int16_t> heights)>;

// A grid in memory (rows top row first) as the source and the target of the whole-relief tools.
// The writer makes the grid as large as the rows written need.
TReliefRowRead GridRowReader(const TReliefGrid& grid);
TReliefRowWrite GridRowWriter(TReliefGrid& grid);

enum class TReliefEditError : uint8_t {
    None,
    Cancelled,  // the user stopped the run; the target is incomplete
    OutOfRange, // the result does not fit the height steps (or the columns of a relief)
    ShortRead,  // a row of the source could not be read
    ShortWrite, // a row of the target could not be written
};

struct TGridPoint {
    int32_t Column = 0, Row = 0; // row 0 the top row
    int16_t Height = 0;
};

// ---- The point editor ---------------------------------------------------------------------

// The height a point of height h gets from the editor's mode (0 set to ref, 1 raise to ref, 2
// lower to ref, 3 add ref up to the relief's maximum, 4 subtract ref down to 0, 5 a fifth of the
// way to the maximum, 6 a fifth of the way to 0). False when the point keeps its height.
bool EditedPointHeight(int mode, int32_t h, int32_t ref, int32_t maximum, int16_t& out);
// Widens the header's lowest and highest height (and their millimetres) to take the height in;
// true when they changed.
bool WidenHeaderBounds(TReliefHeader& header, int16_t height);

// ---- The ramp -----------------------------------------------------------------------------

// The points between two grid points, along the longer axis one a step, with heights linear
// between the two ends; the ends keep their heights. Closer than two steps: the second point
// alone, with its own height.
std::vector<TGridPoint> HeightRampPoints(const TGridPoint& first, const TGridPoint& second);

// ---- The brush ----------------------------------------------------------------------------

enum class TBrushMode : uint8_t { None = 0, Average = 1, Maximum = 2, Minimum = 3 };

// The points a brush of size x size covers under the mouse's grid point: from one column left and
// one row up (not below 0) to the right and down, limited to the grid.
struct TBrushBlock {
    int32_t FirstColumn = 0, FirstRow = 0, LastColumn = -1, LastRow = -1;
    int32_t Columns() const { return LastColumn - FirstColumn + 1; }
    int32_t Rows() const { return LastRow - FirstRow + 1; }
};
TBrushBlock BrushBlockAt(const TReliefHeader& header, int32_t column, int32_t row, int32_t size);
// The height the block takes: the average of its heights (truncated towards zero), their
// maximum or their minimum.
int16_t BrushValue(TBrushMode mode, std::span<const int16_t> heights);
// One dab of the brush on a grid in memory: every point of the block gets the block's value,
// which comes back.
int16_t BrushStroke(TReliefGrid& grid, const TBrushBlock& block, TBrushMode mode);

// ---- Height band --------------------------------------------------------------------------

// The heights sampled so far; empty (High < Low) until a height was taken in.
struct THeightBand {
    int32_t Low = 0, High = -1;
};
// The band before the first sample: the relief's maximum as low and its minimum as high.
THeightBand EmptyHeightBand(const TReliefHeader& header);
void WidenHeightBand(THeightBand& band, int16_t height);
// Every height within low .. high (inclusive) becomes the replacement; the target header is the
// source's with the lowest and highest height of the result.
TReliefEditError ReplaceHeightBand(const TReliefHeader& source, int16_t low, int16_t high,
                                   int16_t replacement, const TReliefRowRead& read,
                                   const TReliefRowWrite& write, TReliefHeader& target,
                                   TProgress& progress);

// ---- Tilt ---------------------------------------------------------------------------------

// The height steps added across the relief's width (X) and down its height (Y, from the top row
// to the bottom row).
struct TTiltRise {
    int32_t X = 0, Y = 0;
};
// Rises in millimetres: X from left to right, Y from bottom to top.
TTiltRise TiltRiseByHeights(const TReliefHeader& header, double riseX, double riseY);
// A slope of the angle (degrees) in the direction (degrees from +X towards +Y).
TTiltRise TiltRiseByAngle(const TReliefHeader& header, double angle, double direction);
// The rise that levels two picked points along X (kind 4) or Y (kind 5); none when the points
// share that column (row).
std::optional<TTiltRise> TiltRiseByTwoPoints(int kind, const TReliefHeader& header,
                                             const TGridPoint& p1, const TGridPoint& p2);
// The rise that levels the plane through three picked points, from the plane's heights at the
// corners of their bounding box; none when they share a column or a row, the first two
// coincide, or they lie on one line.
std::optional<TTiltRise> TiltRiseByThreePoints(const TReliefHeader& header, const TGridPoint& p1,
                                               const TGridPoint& p2, const TGridPoint& p3);
// The steps added at row i, column j.
int32_t TiltOffset(int32_t rows, int32_t columns, const TTiltRise& rise, int32_t row,
                   int32_t column);
// Adds the tilt to every height, then lowers the result so that its lowest height is 0 (points
// without height stay so). Out of range when the tilted heights span more than the steps hold.
// The source is read twice: once for the range, once for the result.
TReliefEditError TiltRelief(const TReliefHeader& source, const TTiltRise& rise,
                            const TReliefRowRead& read, const TReliefRowWrite& write,
                            TReliefHeader& target, TProgress& progress);

// ---- Row shift ----------------------------------------------------------------------------

// A relief one column wider: the even rows (which = 0) or the odd rows (which = 1, counted from
// the top row 0) move one column to the right, their first height standing twice; the others
// repeat their last height at the new end.
TReliefEditError ShiftAlternateRows(const TReliefHeader& source, int which,
                                    const TReliefRowRead& read, const TReliefRowWrite& write,
                                    TReliefHeader& target, TProgress& progress);

} // namespace vumo
