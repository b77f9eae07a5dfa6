// Vector files of the program's record formats: ".RO1" (13-byte records, with the repair of old
// tool blocks) and ".H2R" (9-byte records), imported as a new drawing and merged.
#include "drawing/VectorFiles.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::vector_import {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.RO1", data, size);
    ImportVectorFile("FUZZ.RO1", ImportNewDrawing | ImportNoToolNotice);
    ImportVectorFile("FUZZ.RO1", ImportDraw);
    PutFile("FUZZ.H2R", data, size);
    ImportVectorFile("FUZZ.H2R", ImportNewDrawing | ImportDraw);
}

std::vector<TSeed> Seeds() {
    std::vector<TVectorRecord> drawing = {R(OpExtentsMin, 0, 0), R(OpExtentsMax, 100, 50)};
    for (const TVectorRecord& r : DrawingRecords()) drawing.push_back(r);
    drawing.push_back(R(OpLayer, 3));
    drawing.push_back(R(OpMove, 1, 2));
    drawing.push_back(R(OpLine, 3, 4));
    // Two-coordinate records as the ".H2R" files hold them.
    std::string points;
    for (const TVectorRecord& r : DrawingRecords()) {
        points += static_cast<char>(r.Op);
        points.append(reinterpret_cast<const char*>(&r.X), 8);
    }
    return {{"drawing.ro1", RecordBytes(drawing)},
            {"paths.ro1", RecordBytes(PathRecords())},
            {"points.h2r", points}};
}

VUMO_FUZZ_TARGET(vector_import)

} // namespace vumo::fuzz::vector_import
