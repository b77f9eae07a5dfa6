// Vectorising: the scan bitmap traced into contours of the drawing's active layer. The commands
// ask what becomes of the layer's contents and for the settings, choose the tracer by the trace
// option, and carry the traced paths through smoothing, corner rebuilding and path ordering into
// the active layer.
#pragma once

#include "state/VumoPar.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The commands of the picture mode: mode 10 traces outlines (8002), 11 centre lines (8003).
void VectoriseCommand(int16_t mode);
// The vectorise settings of group 8; true when confirmed.
bool VectoriseSettingsDialog();
// Traces the scan bitmap with the tracer of the mode (10, 11 or 13) into the active layer; with
// replaceLayer the layer's contents give way to the contours once they are all there.
void VectoriseImage(int16_t mode, bool replaceLayer = false);
// The settings of the smoothed trace: the level and the values of the three choices; true when
// confirmed.
bool SmoothTraceDialog(int16_t& level, float& passFraction, float& cornerThreshold,
                       float& toleranceDivisor);
// The processing after tracers A and D: smoothing by the trace option, corners and order, and
// the paths appended to the active layer.
void FinishTracedPaths(uint8_t minimumPoints, int16_t mode, bool replaceLayer = false);
// The box of the scan bitmap and the work area, where traced contours lie.
TAreaRect TraceExtents();
// Fits the view to that box and draws the plate.
void ShowTraceExtents();
// The icon menu of the usual resolutions; cancel keeps the value.
void PickScanResolution(int32_t& resolution);
// The smoothed trace with the fixed settings of the relief generators.
void TraceSmoothedForReliefs(std::string_view outputFile, float offsetY, float offsetX,
                             float scaleY, float scaleX);

// The values behind the choices 1..10 of the smoothed trace; a choice outside leaves the value.
void MapSmoothTraceChoices(int32_t passChoice, int32_t cornerChoice, int32_t toleranceChoice,
                           float& passFraction, float& cornerThreshold, float& toleranceDivisor);

} // namespace vumo
