// Meshes brought in as the working relief: STL models (turned in an orientation dialog first),
// DXF 3DFACE meshes, and IGES or VDA-FS files through the outside converter the user names; the
// question whether to put the highest point at Z 0 afterwards.
#pragma once

#include "platform/HStepper.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The previews of the orientation dialog, kept for the program run: bit 0 the wire view, bit 1 the
// grey relief, bit 2 the lit relief (never both reliefs, never none).
extern uint8_t MeshPreviewMode;

// The orientation dialog while it runs (tests click its buttons there).
struct TOrientationDialogView {
    const TStepperBox* steppers = nullptr; // three: XY, YZ, XZ
    const float* angles = nullptr;         // degrees, as taken so far
    TButtonRect ok, cancel, options, help;
};
const TOrientationDialogView* OpenOrientationDialog();

// The STL import: an empty name asks for the file first. True when the relief step ran (also when
// the new-relief dialog was then cancelled); false when no file was chosen, the file could not be
// read, the model has no X or Y extent or the orientation dialog was cancelled.
bool ImportStlRelief(std::string_view stlFile);
// The DXF 3DFACE import: true when the mesh held faces and the relief step ran.
bool ImportDxfMeshRelief(std::string_view dxfFile);

// The highest point of the relief put at Z 0: the Z offset becomes minus the highest height and
// the description tells the Z the point lay at ("STL #ZKORR " and four decimals).
void ShiftHeaderHighestToZero(TReliefHeader& header);
// The question whether to shift the working relief so; No marks it "STL #ZKORR 0.0".
void AskShiftReliefToZero();

// The converter menu: IGES or VDA-FS files turned into STL by the program the user chose, then
// imported as STL.
void ImportIgesVdaRelief();

} // namespace vumo
