// DXF files: read into records, texts and line types, then imported into the drawing as the
// import command does (the release check, the line types, the joining of contours, the texts).
#include "exchange/DXFImp.h"
#include "fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vumo::fuzz::dxf {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TDxfOutput out;
    ReadDxfText(text, out);
    PutFile("FUZZ.DXF", data, size);
    ImportDxfFile("FUZZ.DXF", false);
}

std::vector<TSeed> Seeds() {
    // The fixtures of the DXF tests, written by outside tools (see their README).
    std::vector<TSeed> seeds;
    for (const auto& e :
         std::filesystem::directory_iterator(SourceFile("tests/exchange/fixtures"))) {
        if (e.path().extension() != ".dxf") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        seeds.push_back({e.path().filename().string(), ss.str()});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(dxf)

} // namespace vumo::fuzz::dxf
