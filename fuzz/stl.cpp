// STL models, ASCII and binary: converted into the triangle file and shown as a preview.
#include "frame/FilePreview.h"
#include "fuzz/FuzzTarget.h"
#include "platform/HGRAF.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/StlModel.h"
#include "vectordata/ReliefFile.h"

#include <fstream>
#include <sstream>

namespace vumo::fuzz::stl {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.STL", data, size);
    TExtentsPair bounds{};
    Str255 description;
    IsAsciiStl("FUZZ.STL");
    ConvertStlToTriangles("FUZZ.STL", "FUZZ.TRI", bounds, 80, description);
    InPreviewBox([] { PreviewStlFile("FUZZ.STL", kPreviewBox, 261, true); });
    // The triangles, whatever their corners, turned and filled into a small grid.
    TGeneratorGrid grid;
    BuildReliefHeader(grid.Header, 40, 40, 0, 0, 0.5f, 0.5f, 0.01f, -10, -10, 0, "");
    grid.Rows = grid.Columns = 40;
    grid.Cells.assign(1600, kEmptyReliefHeight);
    TNoProgress none;
    RasterizeTriangleFile("FUZZ.TRI", grid, TVectorRecord{0, 1, 2, 3}, TMeshAngles{0.3f, 0, -0.2f},
                          none);
}

std::vector<TSeed> Seeds() {
    const std::string ascii = "solid pyramid\n"
                              " facet normal 0 0 -1\n  outer loop\n   vertex 0 0 0\n"
                              "   vertex 10 0 0\n   vertex 0 10 0\n  endloop\n endfacet\n"
                              " facet normal 1 1 1\n  outer loop\n   vertex 10 0 0\n"
                              "   vertex 0 10 0\n   vertex 0 0 5\n  endloop\n endfacet\n"
                              "endsolid pyramid\n";
    // Binary: an 80-byte header, the facet count, then per facet the normal, three corners and
    // the attribute word.
    std::string binary(80, ' ');
    binary.replace(0, 14, "binary pyramid");
    auto put = [&](const void* p, size_t n) { binary.append(static_cast<const char*>(p), n); };
    const uint32_t facets = 2;
    put(&facets, 4);
    const float tri[2][12] = {{0, 0, -1, 0, 0, 0, 10, 0, 0, 0, 10, 0},
                              {1, 1, 1, 10, 0, 0, 0, 10, 0, 0, 0, 5}};
    for (const auto& t : tri) {
        put(t, sizeof t);
        const uint16_t attribute = 0;
        put(&attribute, 2);
    }
    std::vector<TSeed> seeds = {{"pyramid_ascii.stl", ascii}, {"pyramid_binary.stl", binary}};
    // The cones and the wave of the relief import tests, written by OpenSCAD, admesh and
    // numpy-stl.
    for (const char* name : {"cone_ascii.stl", "cone_binary.stl", "wave_binary.stl"}) {
        std::ifstream in(SourceFile(std::string("tests/relief/data/mesh/") + name),
                         std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        seeds.push_back({name, bytes.str()});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(stl)

} // namespace vumo::fuzz::stl
