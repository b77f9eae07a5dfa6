// The dot paths of a two-level picture: a black-and-white (or already dithered) picture held as a
// relief, every dark point one path point, visited in a serpentine order row by row or column by
// column. Mode 0 plunges the engraving tool once at each dark point (the dither picture); mode 1
// makes one continuous path that pecks at each dark point and never leaves the work (the
// stone-blast stencil, for a built-in tool).
#pragma once

#include "platform/DefaultRecords.h"
#include "state/PhotoSettings.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <vector>

namespace vumo {

enum TStencilMode : int { StencilDots = 0, StencilPecks = 1 };

// The tool index of the built-in stone-blast tool.
constexpr int16_t kStoneBlastToolIndex = 1002;
// The built-in stone-blast tool.
TToolRecord StoneBlastTool();
// The tool of a stored index: 0 .. 199 the tool table's, 1002 the built-in one; false for any
// other index (only a damaged parameter file holds one).
bool StencilTool(int16_t index, TToolRecord& tool);
// What the stencil asks of its tool: depth, tip, feeds and plunge feed given (the tool table's
// check), and a flank angle of at least 5 degrees. 0 when the tool passes, else the message that
// names the problem.
int16_t StencilToolProblem(const TToolRecord& tool);
constexpr int16_t kStencilAngleMessage = 3948;

// The threshold between light and dark: the middle of the lowest and highest heights, halves
// rounded towards 0. A point is dark above it.
int16_t StencilMiddleLevel(const TReliefHeader& header);
// Every height h becomes MinHeight + MaxHeight - h (or -h when that span would not fit); the
// header stays.
void InvertPictureGridHeights(TReliefGrid& grid);
// The number of distinct heights of the grid, counted up to limit + 1 (then it stops looking).
int CountGridHeights(const TReliefGrid& grid, int limit);

// The records of a run: the tool block of the tool (twelve records, path kind 40), then the dots
// or pecks, then one closing op 28 at the last point visited. Direction 0 runs along the rows,
// 1 along the columns; any other direction only the tool block.
std::vector<TVectorRecord> StencilRecords(const TReliefGrid& grid, TStencilMode mode,
                                          int16_t direction, const TToolRecord& tool);

} // namespace vumo
