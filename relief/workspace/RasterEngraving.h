// The file side of the raster cut: the path layer files emptied, the working relief read row by
// row into the engine and its records written into a path file, the preview squares drawn.
#pragma once

#include "relief/photo/RasterCut.h"
#include "state/PhotoSettings.h"
#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Creates the 16 tool-path layer files empty.
void ClearPathLayerFiles();
// A preview square of half size h pixels around the world point (one pixel for 0), drawn only
// when the point lies inside the view.
void DrawRasterMarker(float x, float y, int16_t halfSize);
// Empties the path layer files and engraves the working relief into the output file (a path
// layer file) with the settings. A run that does not finish leaves the output empty.
TRasterCutError RunRasterEngraving(std::string_view outputFile, const TPhotoRasterParams& params,
                                   TProgress& progress, uint32_t seed);
// Tells the user why a run made no paths (the file errors are told by the file layer).
void ShowRasterCutError(TRasterCutError e);

} // namespace vumo

namespace vumo {

struct TReliefGrid;
struct TToolRecord;

// ---- The stencils of two-level pictures --------------------------------------------------------
// The warning "Warnung: Falsche Farbtiefe!" when the grid holds more than limit heights; the
// caller goes on either way.
void CheckTwoLevelPicture(const TReliefGrid& grid, int limit);
// The stencil's check of its tool; shows what fails.
bool CheckStencilTool(const TToolRecord& tool);
// The settings menu of the dither picture (mode 0) or the stone blast (1) over group 27: 0 none,
// 2 accepted (the group written), 3 cancelled.
uint8_t RunStencilMenu(int mode);
uint8_t EditStoneBlastSettings(TPhotoRasterParams& params);
uint8_t EditDitherPictureSettings(TPhotoRasterParams& params);
// The dots (mode 0) or the peck path (mode 1) of the grid into path layer file 0 with the tool
// and settings of group 27. False when the tool fails its check or the file was not written.
bool WriteStencilPaths(TReliefGrid& grid, int mode);
// The path layer files merged and, when the user agrees, written as a DIN/ISO program for the
// stone-blast controller.
void OutputStoneBlast();

} // namespace vumo
