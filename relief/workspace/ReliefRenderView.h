// The relief projection view and the rendered relief image: the commands over the engines of
// relief/view3d/ReliefProjectionView.h, with their work files, dialogs and menu.
#pragma once

#include "relief/generators/ToolStamping.h"
#include "state/Progress.h"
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
// The same from any relief file (read whole before "RELAR0.TMR" is written, so it may be the
// working relief itself).
void RenderReliefFileImage(std::string_view sourceFile, uint8_t heightFactor, uint8_t raster,
                           uint8_t smoothing, double tilt, double rotation,
                           const TVectorRecord& light, int32_t draw);

// The relief of what a path file's tools take away from a flat plate over the work area (Z 0 ..
// topZ), shown in the CAD view: in grey, or with render as the lit image of the preview settings
// (which parameter group 5 then keeps). The file must hold tool records. The user's working
// relief and its undo copy are the same afterwards, byte for byte, whatever the outcome.
TVolumeError PreviewVectorFileAsRelief(std::string_view fileName, bool render, float topZ,
                                       TProgress& progress);
TVolumeError PreviewVectorFileAsRelief(std::string_view fileName, bool render, float topZ);
// The working relief rendered lit from the upper left (height factor x4, fine raster, no
// smoothing, no view angles) without drawing: the image becomes the working relief and the relief
// its undo copy "RELAR0.BAK". Without a working relief nothing changes; a failed or cancelled
// render (PendingErrorCode set) leaves the working relief where it was.
void RenderPreviewImage();

// The light dialog: light.Op 12 when accepted (the angles and the distance then stored in
// parameter group 5), 0 when cancelled.
void LightDirectionDialog(TVectorRecord& light);
// The view angles from the rotation pad (degrees). True when accepted (stored in parameter group
// 5); a cancel sets both to 0 without storing them.
bool ProjectionAnglesDialog(float& tilt, float& rotation);

// DownsampleStep of a relief file's header.
int DownsampleStep(std::string_view fileName);

} // namespace vumo
