// The poly blend's stored object: the input as the object's records, its net split off behind the
// separator, read as curves and, when it fits, expanded and measured; the net written back and
// read again the same.
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/PolyBlend.h"
#include "state/WorkFiles.h"

#include <cstdlib>
#include <cstring>

namespace vumo::fuzz::poly_blend_net {

void RunInput(const uint8_t* data, size_t size) {
    PutFile(kVekAR1, data, size);
    if (SplitMarkedPathFile(kVekAR1, kVekAR2) != TGeneratorInputError::None) return;
    std::vector<TPolyBlendCurve> net;
    if (ReadPolyBlendNet(kVekAR2, net) != TPolyBlendError::None) return;
    const TPolyBlendNet expanded = ExpandPolyBlendNet(net, 10);
    for (double x : {-1.0, 0.5, 3.0})
        for (uint8_t method : {PolyBlendNearest, PolyBlendHighest})
            PolyBlendHeight(expanded, 1, x, x / 2, 1, method);
    if (!WritePolyBlendNet(kVekAR2, net)) std::abort();
    std::vector<TPolyBlendCurve> again;
    if (ReadPolyBlendNet(kVekAR2, again) != TPolyBlendError::None || again.size() != net.size())
        std::abort();
    // The writer makes every control point a draw with Z; the coordinates come back as they were.
    for (size_t c = 0; c < net.size(); ++c)
        for (size_t k = 0; k < 4; ++k)
            if (again[c].P[k].Op != OpLine3D ||
                std::memcmp(&again[c].P[k].X, &net[c].P[k].X, 12) != 0)
                std::abort();
}

std::vector<TSeed> Seeds() {
    // Object 1: a square outline, the separator, two curves joined by a mark.
    std::vector<TVectorRecord> object = {R(11, 0, 0, -1001), R(10, 4, 0, 0), R(10, 4, 4, 0),
                                         R(10, 0, 4, 0), R(10, 0, 0, 0)};
    object.push_back(R(10, 1, 1, -10001));
    for (float x : {1.0f, 2.0f, 3.0f, 3.5f}) object.push_back(R(12, x, 1, 0.5f));
    object.push_back(R(10, 1, 3, -10000));
    for (float x : {1.0f, 1.5f, 2.0f, 3.0f}) object.push_back(R(12, x, 3, -0.25f));
    return {{"object.tmp", RecordBytes(object)}};
}

VUMO_FUZZ_TARGET(poly_blend_net)

} // namespace vumo::fuzz::poly_blend_net
