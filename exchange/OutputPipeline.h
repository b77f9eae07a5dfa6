// The output pipeline: the chosen layers of the drawing become one path file, "VekAR1.TMP", which
// goes to the export menu, the printer or the hand-over to a machine-control program.
#pragma once

#include "state/LayerState.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The conversion of the listed layers into the path file that the pipeline hands on, with its
// dialogs, Esc and its result in PendingErrorCode (toolpath/DrawingToPath.h: DrawingToPathFile);
// the command that runs the pipeline hands it down.
using TLayersToPathFile = void (*)(std::string_view textLineFile, std::string_view target,
                                   const uint8_t (&layers)[kLayerListSize], bool toolBlocks,
                                   bool layerMarkers);

// Flags: bits 0-3 the layer-choice mode (7 tool paths, 8 picture export; (flags and 7) = 7 also
// converts in machine-output mode); 0x80 prints the path file; 0x40 shows the machine list menu.
void RunOutputPipeline(uint16_t flags, TLayersToPathFile convert);
// Reads the typed layer list (parameter group 21) and, unless automatic, runs the layer list.
// Mode 7 takes the typed list when it is not empty; otherwise the flagged layers in ascending
// order. The list is filled with 255 behind the layers. False when the layer list was cancelled.
bool ChooseOutputLayers(int16_t mode, bool automatic, uint8_t (&flags)[51],
                        uint8_t (&list)[kLayerListSize]);
// With mode 7, no pending error and arc fitting switched on (group 42), the path file's corners
// are rebuilt.
void FitArcsIntoPathFile(int16_t mode);
// The box that explains error 100: nothing to output, and which command found that.
void ShowNothingToOutput();
// 3196: the stored layers and the first recent export, no questions (nothing with route 0).
void RunAutoOutput(TLayersToPathFile convert);
// 3186: the layers converted the asked number of times, each copy framed by repeat markers.
void RunRepeatedOutput(TLayersToPathFile convert);
// Appends {op 128, X 0, Y 1.0 (start of a copy) or 2.0 (end), Z 0} to the file.
void AppendRepeatMarker(std::string_view file, bool start);
// 3184 and 3185: the path file written for the controller entry of the command.
void RunControllerOutput(uint16_t command, TLayersToPathFile convert);

} // namespace vumo
