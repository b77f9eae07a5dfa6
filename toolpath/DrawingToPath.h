// The conversion of the drawing's layers into one path file, which the exports, the NC writer and
// the machine drivers read.
#pragma once

#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/Progress.h"
#include "state/ShortString.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

struct TToolTable;

// What the conversion asks whoever runs it, about a layer's tool.
struct TDrawingToPathAsk {
    enum : int16_t { Cancel = 1, GoOn = 2, EditTool = 3 };
    // The question about a layer's tool, its text given: Cancel, GoOn or EditTool (anything else
    // counts as Cancel).
    std::function<int16_t(const Str255& text)> AboutTool;
    // The tool of the layer edited in the table; true when the user confirmed it (the caller has
    // then written the table back).
    std::function<bool(TToolTable& tools, int16_t layer)> Edit;
    // A notice; the run goes on.
    std::function<void(const Str255& text)> Tell;
};

// Writes the listed layers into the target, in list order, with their text objects behind their
// records. Plain mode copies each layer behind a layer marker {op 128, X = list position}.
// Tool-block mode copies a layer that starts with a tool block unchanged and gives any other
// layer the block of its layer tool (a tool never set is asked about) in front of its paths; its
// marked contours become milling paths in depth steps: -1 and -2 beside the contour at the
// tool's radius (inside and outside), -4 on the line; points linked to drilling features become
// their holes, contours linked to pocket features are cleared inside. Returns Cancelled when the
// progress or a question stopped the run (the target is then left empty), ChainNoData when
// nothing was written, or the error of an engine it ran.
ErrorCode ConvertDrawingToPaths(std::string_view textLineFile, std::string_view target,
                                const uint8_t (&layers)[kLayerListSize], bool toolBlocks,
                                bool layerMarkers, const TDrawingToPathAsk& ask,
                                TProgress& progress);

// The questions as the program asks them: the choice dialog, the tool table's editor, the info
// box.
TDrawingToPathAsk DrawingToPathDialogs();

// The conversion run by a command: the dialogs, Esc, the result in PendingErrorCode (0, 1 when
// cancelled, 100 when nothing was written, or an engine's error).
void DrawingToPathFile(std::string_view textLineFile, std::string_view target,
                       const uint8_t (&layers)[kLayerListSize], bool toolBlocks, bool layerMarkers);

} // namespace vumo
