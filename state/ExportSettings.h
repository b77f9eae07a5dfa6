// The parameter groups of the output and the exports that several layers read.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

// Parameter group 71: the 3D output of exported path files.
#pragma pack(push, 1)
struct T3DOutputSettings {
    static constexpr int16_t kGroup = 71;

    uint8_t PlungeMoves;  // 1: moves become 3D moves with a plunge
    float PlungeDistance; // mm
    uint8_t On;           // 1: the export asks for the 3D output
};
#pragma pack(pop)
static_assert(sizeof(T3DOutputSettings) == 6 && offsetof(T3DOutputSettings, PlungeDistance) == 1 &&
                  offsetof(T3DOutputSettings, On) == 5,
              "parameter group 71 is 6 bytes");

// Parameter group 21: the output settings of several features: the tiling, the typed list of
// output layers, the DXF export, the layer-marker question and the recent imports and exports.
#pragma pack(push, 1)
struct TOutputSettings {
    static constexpr int16_t kGroup = 21;

    ShortString<3> Extension;
    int16_t SorZFactor; // -1 .. 1: the depth factor of the SOR export; 0: 2D only
    char Reserved6;
    char Reserved7;
    uint8_t TileSettings[17]; // bytes 8-24: the tiling's own record
    Str255 OutputLayerText;   // the typed list of output layers, such as 1-5,7
    uint8_t DxfDecimals;
    uint8_t DxfMode;
    uint8_t RemoveLayerMarkers; // the last answer of the layer-marker question
    uint8_t Reserved284;
    int16_t RecentImports[3]; // most recent first
    int16_t RecentExports[3]; // most recent first; the first is the automatic export
    int16_t Reserved297;
    Str255 ProjectFolder;
    uint8_t Reserved555[5];
};
#pragma pack(pop)
static_assert(sizeof(TOutputSettings) == 560 && offsetof(TOutputSettings, OutputLayerText) == 25 &&
                  offsetof(TOutputSettings, DxfDecimals) == 281 &&
                  offsetof(TOutputSettings, RemoveLayerMarkers) == 283 &&
                  offsetof(TOutputSettings, RecentImports) == 285 &&
                  offsetof(TOutputSettings, RecentExports) == 291 &&
                  offsetof(TOutputSettings, ProjectFolder) == 299,
              "parameter group 21 is 560 bytes");

} // namespace vumo
