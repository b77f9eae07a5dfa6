// The fields of parameter group 5 that the 3D path view and the path projection keep beside the
// projection panel's own (TPathViewSettings): the level Z and the projection settings. They are
// read from and written back into the group's bytes at their places in the group.
#pragma once

#include <cstdint>

namespace vumo {

struct TPathViewExtras {
    float ProjectionDepth = 0;   // 4: depth of the first point of every path set to depth
    float GridStepX = 0.05f;     // 17
    float GridStepY = 0.05f;     // 21
    char SourceKind = 'H';       // 25: 'H' the active layer, 'W' the tool-path layer files
    float LevelZ = 10000.0f;     // 121: mm; 10000 no level
    uint8_t SetToDepth = 0;      // 2773: set the source to depth before projecting
    float SafetyHeight = 0;      // 2774: moves between paths at Z = minus this
    uint8_t SourceAtDepth = 0;   // 2778: the source was set to depth
    uint8_t ProjectionState = 0; // 2845
    int32_t ProjectionWord1 = 0; // 2846
    int32_t ProjectionWord2 = 0; // 2850
};

TPathViewExtras ReadPathViewExtras();
// Writes the fields into group 5, leaving its other bytes as they are.
void WritePathViewExtras(const TPathViewExtras& extras);

} // namespace vumo
