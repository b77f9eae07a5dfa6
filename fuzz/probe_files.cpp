// The work files of probing that the program reads back: the grid file of the surface grid probe
// (a settings header and the depths), turned into the working relief, and the saved projection
// of probe-and-mill (a header text with the plunge offset, then path records whose tool blocks
// link to probe lines).
#include "fuzz/FuzzTarget.h"
#include "machine/MTastFra.h"

#include <cstdlib>
#include <cstring>

namespace vumo::fuzz::probe_files {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PutFile(kGridProbeFile, bytes);
    if (GridFileToRelief() && GetFile(kWorkReliefFile).size() < 128) std::abort();

    const float offset = ProjectionHeaderOffset(bytes);
    if (offset != offset) std::abort();
    const std::string line = FormatProjectionHeader(bytes);
    if (line.find('\n') != std::string::npos) std::abort();
    std::vector<TVectorRecord> records(size / sizeof(TVectorRecord));
    if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(TVectorRecord));
    const TProbeBlockTable table = ScanProbeBlocks(records);
    for (const TProbeLineEntry& l : table.Lines)
        if (l.First > l.End || static_cast<size_t>(l.End) > table.LineRecords.size()) std::abort();
    if (table.LineRecords.size() > static_cast<size_t>(kProbePointCapacity)) std::abort();
}

std::vector<TSeed> Seeds() {
    TProbeGridSettings g{};
    g.FieldRightX = 10, g.FieldTopY = 4, g.ResolutionX = 2.5f, g.ResolutionY = 2;
    g.PointsPerRow = 4, g.RowCount = 2, g.HighZ = 1.5f;
    std::string grid(reinterpret_cast<const char*>(&g), sizeof g);
    for (int i = 0; i < 8; ++i) {
        const float d = 0.2f * static_cast<float>(i);
        grid.append(reinterpret_cast<const char*>(&d), sizeof d);
    }
    std::string projection = MakeProjectionHeader(0.3f, Str255("13.12.2026 08:15:00"));
    const TVectorRecord records[] = {
        {OpExtentsMin, 0, 0, 0}, {OpTool8, 0, 0, 9003},   {OpMove, 0, 0, 0},    {OpLine, 5, 0, 0},
        {OpToolEnd, 0, 0, 0},    {OpExtentsMin, 0, 0, 0}, {OpTool8, 0, 0, 305}, {OpMove, 1, 1, 0},
        {OpLine3D, 2, 2, 0.5f},  {OpToolEnd, 0, 0, 0}};
    projection.append(reinterpret_cast<const char*>(records), sizeof records);
    return {{"grid.tmp", grid}, {"projection.tmp", projection}};
}

VUMO_FUZZ_TARGET(probe_files)

} // namespace vumo::fuzz::probe_files
