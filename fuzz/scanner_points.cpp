// Scanner point files (".DAT"): the reader, and what it read written back as a scanner file and
// meshed.
#include "fuzz/FuzzTarget.h"
#include "relief/exchange/ReliefMesh.h"
#include "relief/exchange/ScannerPointFile.h"

#include <fstream>
#include <sstream>

namespace vumo::fuzz::scanner_points {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TNoProgress none;
    TReliefGrid grid;
    if (ParseScannerPointText(text, grid, none) != TScannerError::None) return;
    // Keep the work of one input small.
    if (size_t(grid.Header.Rows) * grid.Header.Columns > 100000) return;
    WriteScannerPointFile(grid, "FUZZ.DAT", {"01.01.2000", "00:00:00"}, none);
    WriteReliefMesh(grid, "FUZZ.STL", 6, none, TMeshForm::StlConnected, 0.01f);
}

std::vector<TSeed> Seeds() {
    std::ifstream in(SourceFile("tests/relief/fixtures/scanner.dat"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return {{"scanner.dat", bytes.str()}};
}

VUMO_FUZZ_TARGET(scanner_points)

} // namespace vumo::fuzz::scanner_points
