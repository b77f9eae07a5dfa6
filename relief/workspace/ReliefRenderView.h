// The relief projection view and the rendered relief image: the commands over the engines of
// relief/view3d/ReliefProjectionView.h, with their work files, dialogs and menu.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The projection view of the working relief inside the projection view panel, until the panel
// is closed.
void RunReliefProjectionView();
// Draws the working relief once in the projection mode of parameter group 5; fit shows the whole
// relief, otherwise the user picks the window.
void RenderProjectionByMode(bool fit);

// Workspace command 1781: the rendered image of the working relief and its menu. Leaving the
// menu brings the relief back as it was.
void ReliefViewMenu();

// Renders the relief waiting in "RELAR0.BAK" into "RELAR0.TMR" (the caller moved it there).
// heightFactor, raster and smoothing are the option codes of parameter group 5, the angles in
// radians. draw >= 0 shows the image, -1 leaves the screen alone. PendingErrorCode: 0 done, 1
// cancelled or empty.
void RenderReliefImage(uint8_t heightFactor, uint8_t raster, uint8_t smoothing, double tilt,
                       double rotation, const TVectorRecord& light, int32_t draw);

// The light dialog: light.Op 12 when accepted (the angles and the distance then stored in
// parameter group 5), 0 when cancelled.
void LightDirectionDialog(TVectorRecord& light);
// The view angles from the rotation pad (degrees). True when accepted (stored in parameter group
// 5); a cancel sets both to 0 without storing them.
bool ProjectionAnglesDialog(float& tilt, float& rotation);

// DownsampleStep of a relief file's header.
int DownsampleStep(std::string_view fileName);

} // namespace vumo
