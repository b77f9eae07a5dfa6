// Z-level machining, in the manner of layer-by-layer laser ablation: the relief is sliced at
// depths a fixed step apart, each slice traced into contours, and the area around what stands
// higher filled with hatch lines in one to six directions; every layer goes at its depth into one
// path file.
#pragma once

#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// The files of a run, full names the caller chooses.
struct TZLevelFiles {
    std::string_view Relief;   // the relief sliced: the working relief with a border
    std::string_view Bitmap;   // the slice
    std::string_view Swap;     // the dilation's and the tracer's scratch
    std::string_view Contours; // a layer's traced contours
    std::string_view Work3;    // clipped lines and contours
    std::string_view Work4;    // hatch lines as vector records
    std::string_view HatchInput, HatchOutput, HatchBand;
};

struct TZLevelSettings {
    float LineDistance = 0.05f; // mm between hatch lines
    bool Connect = false;       // the lines joined into zig-zag paths
    bool OneWay = true;         // every line runs the same way
    bool Contours = false;      // each layer's contours follow its lines
    int32_t Directions = 3;     // 1 .. 6 hatch directions at k x 180 / n degrees
    float ZStep = 0.01f;        // mm between layers
    int16_t Order = 0;          // 0 from the top down, 1 from the deepest layer up
    uint8_t TraceStyle = 2, TraceOption = 2;
    // Told before each layer: its number (from 1) and the layer count. False ends the run.
    std::function<bool(int32_t layer, int32_t layers)> OnLayer;
    // The drawing colour of a layer (below 0 nothing is drawn).
    std::function<int16_t(int32_t layer, int32_t layers)> LayerColour;
};

struct TZLevelResult {
    ErrorCode Error = ErrorCode::None; // a hatch engine's code, a file error, Cancelled
    int32_t Layers = 0;                // the layer count: trunc(depth range / Z step)
    int32_t LayersDone = 0;            // the layers processed
};

// The layer depths of a depth range: k x step for k = 1 .. trunc(range / step), from the top
// down for order 0 and from the deepest up for order 1 (the same layers either way: the full
// depth is cut, the top at depth 0 is not).
std::vector<float> ZLevelDepths(float range, float step, int16_t order);

// The hatch directions in radians: k x pi / n for k = 0 .. n - 1 (n held to 1 .. 6).
std::vector<float> ZLevelAngles(int32_t directions);

// Slices the relief at each depth below its top and appends the layer's hatch lines (and
// contours) at that depth to output, which must exist. area is the rectangle of the relief
// without its border: the lines and contours are kept inside it. pitchX and pitchY are the
// relief's. A hatch error ends the run after its layer.
TZLevelResult MillReliefZLevelsIn(std::string_view output, const TZLevelFiles& files,
                                  const TZLevelSettings& settings, const TExtentsPair& area,
                                  float pitchX, float pitchY, TProgress& progress);

} // namespace vumo
