// The contour operations that turn the working contours into tool paths in a target layer: the
// shared settings dialog of the radius correction family and the radius correction commands.
// Each leaves a tool block with its path, an entry in the CAM operation store and one undo step.
#pragma once

#include "cam/contour/CamOpRecords.h"
#include "platform/DefaultRecords.h"

#include <cstdint>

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

// Command 798: the working contours copied unchanged behind a tool block into the target layer.
void CopyWithTool();
// The source step of the operations: with deleteOriginal 'J' a pending selection is dropped, or
// without one the active layer is emptied with its text lines; otherwise the selection goes back
// into the active layer.
void TakeSourceContours(char deleteOriginal);

// Command 702: the active layer corrected with the settings of its row of the per-layer table
// into the row's target layer.
void LayerRadiusCorrection();
// The target proposed for a layer whose row has none yet: 16 layers on, wrapping at the count.
int16_t ProposedCorrectionTarget(int16_t layer, int16_t highestLayer);

} // namespace vumo
