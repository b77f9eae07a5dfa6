// Path files of the relief milling through its path stages: the input as a pattern laid onto the
// dome relief, the result joined into a zigzag and cut into layers; and the input itself as a
// surface path, joined and layered.
#include "fuzz/ReliefSeeds.h"
#include "relief/machining/ReliefLayers.h"
#include "vectordata/QuietFiles.h"

#include <cmath>
#include <cstring>

namespace vumo::fuzz::relief_paths {

// Coordinates far off the relief only make long segments of depth 0; they are not what is
// looked for here, and sampling them would take the run's time.
bool Reasonable(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + sizeof(TVectorRecord) <= size; at += sizeof(TVectorRecord)) {
        TVectorRecord r;
        std::memcpy(&r, data + at, sizeof r);
        if (!(std::fabs(r.X) <= 1000 && std::fabs(r.Y) <= 1000)) return false;
    }
    return true;
}

void RunInput(const uint8_t* data, size_t size) {
    if (!Reasonable(data, size)) return;
    WriteAnyReliefGrid(DomeReliefGrid(), "FUZZR.HRL", false);
    TReliefHeader header;
    if (!ReadReliefFileHeader("FUZZR.HRL", header)) return;
    TExtentsPair range;
    GetReliefExtents(header, range);
    SetLayerDepthRange(range, false);
    TNoProgress none;
    PutFile("FUZZ.TMP", data, size);
    float largest = 0;
    PutPatternOnRelief("FUZZ.TMP", "FUZZ2.TMP", "FUZZR.HRL", header, 0.1f, 1, largest, 0.01f, false,
                       none);
    JoinPassesZigzag("FUZZ2.TMP", "FUZZR.HRL", header, 0.1f, 1, false, none);
    DeleteFileIfExistsQ("FUZZ3.TMP");
    MillPathInLayers("FUZZ2.TMP", "FUZZ3.TMP", range, 0.01f, true, 20, 3, none);
    PutFile("FUZZ2.TMP", data, size);
    JoinPassesZigzag("FUZZ2.TMP", "", header, 0, 1, false, none);
    DeleteFileIfExistsQ("FUZZ3.TMP");
    MillPathInLayers("FUZZ2.TMP", "FUZZ3.TMP", range, 0, false, 30, 4, none);
}

std::vector<TSeed> Seeds() {
    const std::vector<TVectorRecord> pattern = {
        {OpMove, 0.2f, 0.3f, 0}, {OpLine, 1.8f, 0.3f, 0}, {OpMove, 1.8f, 1.1f, 0},
        {OpLine, 0.2f, 1.1f, 0}, {OpLine, 0.2f, 2.4f, 0}, {OpToolEnd, 0, 0, 0},
        {OpMove, 0.5f, 2.0f, 0}, {OpLine, 1.5f, 2.2f, 0},
    };
    const std::vector<TVectorRecord> surface = {
        {OpMove, 0.2f, 0.3f, 0},      {OpLine3D, 0.2f, 0.3f, 0.3f},
        {OpLine3D, 1.0f, 0.3f, 0.1f}, {OpLine3D, 1.8f, 0.3f, 0.3f},
        {OpMove, 1.8f, 1.1f, 0},      {OpLine3D, 1.8f, 1.1f, 0.2f},
        {OpLine, 0.2f, 1.1f, 0},      {157, 0, 0, 0},
    };
    return {{"pattern.tmp", RecordBytes(pattern)}, {"surface.tmp", RecordBytes(surface)}};
}

VUMO_FUZZ_TARGET(relief_paths)

} // namespace vumo::fuzz::relief_paths
