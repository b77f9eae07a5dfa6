// The relief export menus of the relief workspace and the export commands behind them that write
// the working relief as a mesh or surface for other programs: STL in three forms and DXF 3DFACE
// (adaptive quads within a tolerance), VDA-FS Bezier surfaces, and the plain DXF of one face per
// relief cell.
#pragma once

#include <cstdint>

namespace vumo {

// Command 3310: the relief export menu (every relief format written); message 42 and no menu
// without a working relief.
void ShowReliefExportMenu();
// Command 3311: the mesh export menu (connected STL, DXF 3DFACE, BMP).
void ShowReliefMeshExportMenu();

// Asks for the output file (folder of parameter group 11; ".STL", ".DXF" or ".VDA" by the form)
// and the tolerance (parameter group 55), then writes the working relief: form 0, 10 or 11 STL,
// 1 DXF 3DFACE, 2 VDA-FS. A cancelled question does nothing.
void ExportReliefMesh(uint8_t form);
// Command 3314: the DXF 3DFACE mesh of one face per relief cell.
void ExportReliefDxf3DFace();
// Entry 10 of the export menu: the working relief as a 16-bit TIFF picture (folder of parameter
// group 10).
void ExportReliefTiff16();

} // namespace vumo
