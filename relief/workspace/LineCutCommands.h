// The line cut and the relief pattern engraving of the photo workspace: a line pattern draped
// over the working relief and cut into path layer file 0.
#pragma once

namespace vumo {

// The line cut with its settings menu. depth receives the relief depth for the preview (at least
// 20). True when the paths were made.
bool RunLineCut(float& depth);
// The relief pattern engraving: variant 0 with a tool of the tool table, 1 and 2 for the direct
// outputs with the built-in tool. depth as for the line cut.
bool RunReliefPatternEngraving(float& depth, int variant);

} // namespace vumo
