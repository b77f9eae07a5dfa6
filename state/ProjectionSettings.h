// Parameter group 5 as the relief views use it: the projection view's angles, layout word and
// mode, and the rendered image's light, view and options. The tool-path side reads the same group
// through TPathViewSettings (platform/HGRAF.h); both read and write the whole group, so neither
// disturbs the other's bytes.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TProjectionSettings {
    static constexpr int16_t kGroup = 5;

    uint8_t Reserved0[87];
    float Tilt;              // 87: degrees, the projection view's tilt
    float Rotation;          // 91: degrees, the projection view's rotation
    float LightWX;           // 95: degrees
    float LightWY;           // 99: degrees
    float LightDistance;     // 103: mm
    float RenderTilt;        // 107: degrees
    float RenderRotation;    // 111: degrees
    int16_t Layout;          // 115: set to 1 when the projection view opens
    uint8_t RenderRaster;    // 117: 1 coarse, 2 fine
    uint8_t RenderSmoothing; // 118: 1 window 7, 2 window 5, 3 none
    uint8_t RenderHeight;    // 119: 1 x0.5, 2 x1, 3 x2, 4 x4
    uint8_t Reserved120[5];  // 120: the tool-path view's mode and level
    int16_t ReliefViewMode;  // 125: 1 filled quads, 2 row lines, 3 dots, 4 shaded
    int16_t VolumeExtent;    // 127: the volume view's extent, 0 with the work area, 1 paths alone
    int16_t VolumeRaster;    // 129: the volume view's resolution choice 0..5
    uint8_t Reserved131[2731];
};
#pragma pack(pop)
static_assert(sizeof(TProjectionSettings) == 2862 && offsetof(TProjectionSettings, Tilt) == 87 &&
                  offsetof(TProjectionSettings, Rotation) == 91 &&
                  offsetof(TProjectionSettings, LightWX) == 95 &&
                  offsetof(TProjectionSettings, LightWY) == 99 &&
                  offsetof(TProjectionSettings, LightDistance) == 103 &&
                  offsetof(TProjectionSettings, RenderTilt) == 107 &&
                  offsetof(TProjectionSettings, RenderRotation) == 111 &&
                  offsetof(TProjectionSettings, Layout) == 115 &&
                  offsetof(TProjectionSettings, RenderRaster) == 117 &&
                  offsetof(TProjectionSettings, RenderHeight) == 119 &&
                  offsetof(TProjectionSettings, ReliefViewMode) == 125 &&
                  offsetof(TProjectionSettings, VolumeExtent) == 127 &&
                  offsetof(TProjectionSettings, VolumeRaster) == 129,
              "parameter group 5 is 2862 bytes");

} // namespace vumo
