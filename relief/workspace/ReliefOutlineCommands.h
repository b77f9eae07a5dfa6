// Two tools of the relief workspace that work on the working relief through temporary relief
// files: the outline of its groove lines traced into the clipboard, and the closing of a dragged
// box of it by a flat tool of radius 1 mm.
#pragma once

namespace vumo {

// Command 1778: the groove lines of the working relief, at a threshold the user chooses, traced
// into the clipboard "VekArZw.TMP" (its contents replaced when anything was traced). The working
// relief is left as it was.
void TraceReliefOutline();
// Command 1783: the box the user drags over the relief is closed by the tool; an undo step and
// "RELAR0.BAK" hold the relief from before.
void OffsetReliefAreaForTool();

} // namespace vumo
