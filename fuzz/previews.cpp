// The file previews of vector files (".RO1", ".H2R", ".PLI"), drawings (".SLD") and project files
// (".PRO"), in a box and in a thumbnail cell.
#include "frame/FilePreview.h"
#include "fuzz/DrawingSeeds.h"
#include "platform/HGRAF.h"

namespace vumo::fuzz::previews {

void RunInput(const uint8_t* data, size_t size) {
    // The bytes are the same on each pass, so only the file name can make the previews differ.
    for (const char* name : {"FUZZ.RO1", "FUZZ.H2R", "FUZZ.PLI"}) {
        PutFile(name, data, size);
        InPreviewBox([&] { PreviewVectorFile(name, kPreviewBox, 261, true); });
    }
    // Reads the file the loop's first pass stored, so it has to come after the loop.
    PreviewVectorFileInCell("FUZZ.RO1", kPreviewBox);
    PutFile("FUZZ.SLD", data, size);
    InPreviewBox([] { PreviewDrawingFile("FUZZ.SLD", kPreviewBox, -1, true); });
    PreviewDrawingFileInCell("FUZZ.SLD", kPreviewBox);
    PutFile("FUZZ.PRO", data, size);
    InPreviewBox([] { PreviewProjectFile("FUZZ.PRO", kPreviewBox); });
}

std::vector<TSeed> Seeds() {
    // The extents pair goes in front of the drawing's records and spans 100 by 50, from (-10, -10)
    // to (90, 40).
    std::vector<TVectorRecord> drawing = {R(OpExtentsMin, -10, -10), R(OpExtentsMax, 90, 40)};
    for (const TVectorRecord& r : DrawingRecords()) drawing.push_back(r);
    // In the project seed the explicit length 2 keeps the zero byte, at which a plain literal
    // would end; with the 78 blanks the text lines begin at offset 80.
    return {{"drawing.ro1", RecordBytes(drawing)},
            {"paths.ro1", RecordBytes(PathRecords())},
            {"lines.sld", SavedDrawing(true)},
            {"project.pro", std::string("\x02\x00", 2) + std::string(78, ' ') +
                                "A sign for the door\r\nBrass, 2 mm\r\n2026\r\nend\r\n"}};
}

VUMO_FUZZ_TARGET(previews)

} // namespace vumo::fuzz::previews
