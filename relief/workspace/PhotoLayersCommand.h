// The photo layers command and the picture import with its size popup, the shells around the
// photo layer engine (relief/core/PhotoLayers.h): they ask, name the work files, poll Esc and draw.
// The photo workspace runs them for its photo layers entry and its picture imports.
#pragma once

#include "relief/core/PhotoLayers.h"

#include <cstdint>

namespace vumo {

// The photo layers of the working relief into path layer file 0: the settings dialog, the tool
// dialog, then the layers. True when the settings were confirmed (also when a later step failed);
// false without a working relief (message 3178) or when a dialog was cancelled (PendingErrorCode
// 1). The working relief is as it was afterwards.
bool PhotoLayersCommand();
// Its two dialogs on the settings: false when cancelled (the settings then stay as they were).
bool EditPhotoLayerSettings(TPhotoLayerParams& params);
bool EditPhotoLayerTool(TPhotoLayerParams& params);

// A picture chosen in the picture file dialog becomes the working relief, which is then scaled to
// the width and height entered in the size popup and shown whole. True when a picture was loaded
// and sized.
bool ImportPictureWithSize();
// The size popup over the working relief's extents, then the relief distorted to the sizes (its
// heights as they were); false when the popup was cancelled.
bool ResizeWorkReliefToPicture();
// The size popup started with the working relief's width and height (mm); the Z factor is 1. The
// end code is 3 when cancelled, 8 when confirmed, 0 without a working relief.
void AskWorkReliefSize(float& width, float& height, float& zFactor, uint8_t& endCode);
// The size popup: keep proportions, width and height, each 0.1 .. 10000 mm. End code 3 cancelled,
// 8 confirmed; width and height are what the fields held (also on cancel).
void AskPictureSize(float& width, float& height, uint8_t& endCode);

} // namespace vumo
