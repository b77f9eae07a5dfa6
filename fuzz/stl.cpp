// STL models, ASCII and binary: converted into the triangle file and shown as a preview.
#include "frame/FilePreview.h"
#include "fuzz/FuzzTarget.h"
#include "platform/HGRAF.h"
#include "relief/core/StlModel.h"

namespace vumo::fuzz::stl {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.STL", data, size);
    TExtentsPair bounds{};
    Str255 description;
    IsAsciiStl("FUZZ.STL");
    ConvertStlToTriangles("FUZZ.STL", "FUZZ.TRI", bounds, 80, description);
    InPreviewBox([] { PreviewStlFile("FUZZ.STL", kPreviewBox, 261, true); });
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
    return {{"pyramid_ascii.stl", ascii}, {"pyramid_binary.stl", binary}};
}

VUMO_FUZZ_TARGET(stl)

} // namespace vumo::fuzz::stl
