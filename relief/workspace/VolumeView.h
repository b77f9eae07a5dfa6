// The volume view of a path file: the material its tools take away, built as a relief that stands
// in for the working relief while it is shown (in the 3D surface view or through a small relief
// menu); the user's working relief is put back afterwards.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The volume view's settings, three int16 values that parameter group 5 (the 3D path view's
// group) keeps at offsets 127, 129 and 131.
struct TVolumeViewSettings {
    int16_t Extent = 0;  // 0 the paths and the work area, 1 the paths alone
    int16_t Raster = 2;  // resolution choice 0..5 (factor 0.25, 0.5, 1, 2, 3, 4)
    int16_t Display = 0; // 0 the 3D surface view ("Surf"), 1 the relief view menu ("Relief")
};
TVolumeViewSettings ReadVolumeViewSettings();
void WriteVolumeViewSettings(const TVolumeViewSettings& settings);

// Main commands 1203 and 1841: the volume view of the active layer's file.
void ShowLayerVolumeView();
// The menu of the settings, then the view of the file.
void ShowVolumeViewMenu(const Str255& fileName);
// The resolution choice 0..5; a cancel gives 2.
int16_t ChooseVolumeRaster();
// The relief view menu over the volume relief, until it is cancelled.
void RunVolumeReliefMenu();

// The texts of the settings as the menu shows them: the extent (0 with the work area, 1 the paths
// alone) and the resolution choice (none outside 0..5).
Str255 VolumeExtentText(int16_t extent);
Str255 VolumeRasterText(int16_t raster);

} // namespace vumo
