// The relief written as a surface mesh for other CAD and 3D programs: binary STL in three forms
// and DXF 3DFACE, built from an adaptive quad mesh (large quads where the relief is flat within
// the tolerance, small ones where it is not), and the plain DXF 3DFACE mesh of one face per cell.
// Empty points never become heights: quads and cells touching one are left out.
#pragma once

#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

enum class TMeshForm : uint8_t {
    StlQuads = 0,      // binary STL, two triangles per quad
    Dxf = 1,           // DXF, one 3DFACE per quad
    StlConnected = 10, // binary STL, quads fanned to the corners of their neighbours
    // binary STL, corners of small quads moved onto the edges of larger ones, then fanned as the
    // connected form, so that no edge stays open
    StlClosed = 11,
};

enum class TMeshError : uint8_t {
    None,
    NoRelief,     // no rows or columns, or float heights
    CannotCreate, // the output file cannot be created
    WriteFailed,  // the output took fewer bytes than written: no file written
    Cancelled,    // stopped by the user: no file written
};

// A rectangle of grid points (c0, r0) - (c1, r1), c0 < c1, r0 < r1, row 0 the top row, with its
// corner heights in steps: z00 (c0, r0), z01 (c1, r0), z10 (c0, r1), z11 (c1, r1).
struct TMeshQuad {
    int32_t c0, r0, c1, r1;
    int32_t z00, z01, z10, z11;
};

struct TMeshWatch {
    // The running count of faces written.
    std::function<void(int64_t faces)> Faces;
    // Every quad as it is meshed (the command draws its outline).
    std::function<void(const TMeshQuad& quad)> Quad;
};

// The adaptive quads of the grid's blocks in the order they are written: blocks of
// min(ceil(columns / divisor), ceil(rows / divisor)) intervals, each quad flat when every grid
// point in it lies within half the tolerance (mm) of the two triangles TL-BR-TR and TL-BL-BR, so
// that the seam passes of the connected and closed forms keep the whole mesh within it.
std::vector<TMeshQuad> MeshReliefQuads(const TReliefGrid& grid, int32_t divisor, float tolerance,
                                       TProgress& progress, const TMeshWatch& watch = {});
// Writes the mesh of the grid (int16 heights, top row first) in the form. The divisor is 6 for
// every caller. The file is written whole or not at all: after a cancel or a failure a file of
// that name stays as it was.
TMeshError WriteReliefMesh(const TReliefGrid& grid, std::string_view outputFile, int32_t divisor,
                           TProgress& progress, TMeshForm form, float tolerance,
                           const TMeshWatch& watch = {});

// The head lines of the plain DXF export: program title and version, relief name and
// description with the date.
struct TDxfGridTitles {
    std::string Title, Version, DateTime;
};
// One 3DFACE on layer "Relief" per grid cell whose four corners have heights.
TMeshError WriteReliefDxfGrid(const TReliefGrid& grid, std::string_view outputFile,
                              const TDxfGridTitles& titles, TProgress& progress);

} // namespace vumo
