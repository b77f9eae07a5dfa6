// Surface meshes of four-cornered faces: the 3DFACE entities of a DXF file, the face file they
// are kept in (five records a face: a move to corner 1, draws to corners 2, 3, 4 and back to 1),
// the face rasteriser into a generator grid and the 3-point median smoothing of such a grid.
#pragma once

#include "relief/core/MeshRaster.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TMeshFace {
    TVectorRecord Corner[4]; // X, Y, Z in mm as the file gives them
};

struct TDxfFaceScan {
    std::vector<TMeshFace> Faces;
    // X and Y from the empty pair (+-100000) widened by every corner; Z from 0, so the Z range
    // of a mesh always holds 0.
    TExtentsPair Extents;
    std::string LastComment; // the last "999" comment line met
    bool Cancelled = false;
};

// The 3DFACE entities of the ENTITIES section of a DXF text, read as group code and value pairs.
// Each entity starts with no corners; one that gives no X or Y of corners 1 to 3 yields no face,
// corner 4 not given is corner 3 (a triangle), and a Z not given is 0. Numbers may carry an
// exponent. Progress counts bytes; a cancel keeps the faces read so far.
void ReadDxf3DFaceText(std::string_view text, TDxfFaceScan& scan, TProgress& progress);

enum class TMeshFileError : uint8_t { None, CannotOpen, CannotWrite, Cancelled };

// Writes faces as a face file (created anew), five 13-byte records a face.
bool WriteFaceFile(std::string_view faceFile, const std::vector<TMeshFace>& faces);

// Reads the DXF file's 3DFACE entities into the face file and gives their extents. A file that is
// missing or shorter than 2 bytes is not read and the extents stay as the caller set them.
TMeshFileError ImportDxf3DFaceRelief(std::string_view dxfFile, std::string_view faceFile,
                                     TExtentsPair& extents, TProgress& progress,
                                     std::string* comment = nullptr);

// Fills one face outline (records from a move, closed) into the grid, the higher height kept.
// With topRow the row whose centre lies on the face's top gets its heights too (the mesh import:
// a model's top row); the generators' patches are filled on the scan lines alone.
void RasterizeFace(TGridRowCursor& cursor, const TVectorRecord* records, int32_t count,
                   bool topRow = false);
// Every face of the face file into the grid, the higher height kept; cells no face covers stay
// empty. A face is a move and the four records after it (records before a move are skipped; one
// cut short by the file's end fills what it has). The file is read a block at a time, so a file
// of any size takes little memory; progress counts records, a cancel is asked every 1024 faces.
// topRow as for RasterizeFace (set by the mesh import).
TMeshRasterError RasterizeFaceFile(std::string_view faceFile, TGeneratorGrid& grid,
                                   TProgress& progress, bool topRow = false);

// The median of three along each row, then across the rows (the row above already smoothed);
// the outer columns stay, rows of fewer than 3 columns are left alone.
void MedianFilterReliefGrid(TGeneratorGrid& grid);

} // namespace vumo
