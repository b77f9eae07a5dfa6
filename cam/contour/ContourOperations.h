// The contour operations that turn the working contours into tool paths in a target layer: the
// shared settings dialog of the radius correction family and the radius correction commands.
// Each leaves a tool block with its path, an entry in the CAM operation store and one undo step.
#pragma once

#include "kernel/CamOpRecords.h"
#include "platform/DefaultRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The settings of the radius correction family (group 32), short or full form as last chosen.
// Confirmed (8): the record is stored and the tool loaded and checked; a failed tool check or a
// cancel gives 3.
void EditCamOpSettings(TCamOpSettings& settings, TToolRecord& tool, uint8_t& result);
// Commands 701 and 797: the selection, or else the whole active layer, corrected into the
// target layer.
void RadiusCorrection();
// The CAM data editor's form: the contours its caller put into "VekAR1.TMP", the source left
// alone, no redraw. True when it ran.
bool RadiusCorrectionForEditor();

// One pass of the radius correction on the contours in "VekAR1.TMP" with the prepared settings
// (FixedOffset above 0 replaces the tool's width) and tool: oriented, corrected into the target
// layer behind a block, stored and linked. FixedOffset is -1 afterwards.
void RunCorrectionPass(TCamOpSettings& settings, const TToolRecord& tool);
// The passes of a rounding of that radius with a ball of that radius: at k x 90 / (steps + 2)
// degrees round the quarter circle, the offset from the contour (inside when sunk, at least
// 0.01) and the depth.
struct TRoundingPass {
    float Offset;
    float Depth;
    bool Sunk;
};
std::vector<TRoundingPass> RoundingPasses(float radius, float ballRadius, int32_t steps);
// Command 714: chamfer or rounding of the working contours' edges, chosen from a small menu.
void ChamferRounding();
// Command 798: the working contours copied unchanged behind a tool block into the target layer.
void CopyWithTool();
// The source step of the operations: with deleteOriginal 'J' a pending selection is dropped, or
// without one the active layer is emptied with its text lines; otherwise the selection goes back
// into the active layer.
void TakeSourceContours(char deleteOriginal);
// The working contours into "VekAR1.TMP" for an operation; when that fails the pending error is
// dropped, the view redrawn and false comes back.
bool FetchWorkingContours();

// Command 702: the active layer corrected with the settings of its row of the per-layer table
// into the row's target layer.
void LayerRadiusCorrection();
// The target proposed for a layer whose row has none yet: 16 layers on, wrapping at the count.
int16_t ProposedCorrectionTarget(int16_t layer, int16_t highestLayer);

} // namespace vumo
