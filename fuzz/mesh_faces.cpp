// DXF files read for their 3DFACE entities, the face file written and filled into a relief grid
// and smoothed.
#include "fuzz/FuzzTarget.h"
#include "relief/core/MeshFaces.h"
#include "vectordata/ReliefFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vumo::fuzz::mesh_faces {

void RunInput(const uint8_t* data, size_t size) {
    TDxfFaceScan scan;
    TNoProgress none;
    ReadDxf3DFaceText(std::string_view(reinterpret_cast<const char*>(data), size), scan, none);
    PutFile("FUZZ.DXF", data, size);
    TExtentsPair extents{};
    if (ImportDxf3DFaceRelief("FUZZ.DXF", "FUZZ.FAC", extents, none) != TMeshFileError::None)
        return;
    TGeneratorGrid grid;
    BuildReliefHeader(grid.Header, 30, 30, 0, 0, 0.5f, 0.5f, 0.01f, -5, -5, 0, "");
    grid.Rows = grid.Columns = 30;
    grid.Cells.assign(900, kEmptyReliefHeight);
    RasterizeFaceFile("FUZZ.FAC", grid, none);
    MedianFilterReliefGrid(grid);
}

std::vector<TSeed> Seeds() {
    // The meshes of the relief import tests, written by ezdxf (make_mesh_fixtures.sh).
    std::vector<TSeed> seeds;
    for (const auto& e :
         std::filesystem::directory_iterator(SourceFile("tests/relief/data/mesh"))) {
        if (e.path().extension() != ".dxf") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        seeds.push_back({e.path().filename().string(), bytes.str()});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(mesh_faces)

} // namespace vumo::fuzz::mesh_faces
