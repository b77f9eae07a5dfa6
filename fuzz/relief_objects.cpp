// The relief object layer: the input as the layer's records, its paths classified, its objects
// counted and taken out one after another (every run of an object at once), each written back in
// its place.
#include "fuzz/FuzzTarget.h"
#include "relief/generators/ReliefObjects.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureExamine.h"

namespace vumo::fuzz::relief_objects {

namespace {
constexpr char kObject[] = "Object.TMP";

TVectorRecord Rec(uint8_t op, float x, float y, float z) {
    TVectorRecord r{};
    r.Op = op, r.X = x, r.Y = y, r.Z = z;
    return r;
}
} // namespace

void RunInput(const uint8_t* data, size_t size) {
    // The relief object layer (layer 15 unless the settings choose another).
    const std::string layer = DrawingLayerFileName(15);
    const std::string_view file = layer;
    PutFile(file, data, size);
    int32_t id = 0;
    ScanPathFeatureIds(file, 0, id);
    ScanPathFeatureIds(file, 1, id);
    const int32_t count = CountReliefObjects(file);
    TReliefObjectWalk walk;
    for (int32_t i = 0; i <= count; ++i) {
        const int32_t n = ExtractNextReliefObject(file, kObject, walk);
        if (n == 0) break;
        WriteSelectionToObjectStore(file, kObject, -(1000.0f + static_cast<float>(n)));
    }
}

std::vector<TSeed> Seeds() {
    // Object 1, a plain contour, object 2 in two runs around object 3, a joined object 4.
    std::vector<TVectorRecord> layer;
    auto square = [&](float x, float z) {
        layer.push_back(Rec(11, x, 0, z));
        layer.push_back(Rec(10, x + 2, 0, 0));
        layer.push_back(Rec(10, x + 2, 2, 0));
        layer.push_back(Rec(10, x, 2, 0));
        layer.push_back(Rec(10, x, 0, 0));
    };
    square(0, -1001), square(3, 0), square(6, -1002), square(9, -1003), square(12, -1002);
    square(15, -1004);
    layer.push_back(Rec(10, 18, 0, -10000));
    layer.push_back(Rec(10, 19, 0, 0));
    layer.push_back(Rec(12, 19, 1, 2));
    layer.push_back(Rec(128, 15, 0, 0));
    return {{"layer.tmp", RecordBytes(layer)}};
}

VUMO_FUZZ_TARGET(relief_objects)

} // namespace vumo::fuzz::relief_objects
