// The state of one conversion of the drawing into a path file, shared by its main sequence and
// the conversion of a layer's marked contours into milling paths.
#pragma once

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/MillFeatureSettings.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "toolpath/DrawingToPath.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TPathRun {
    uint16_t Target = 0;
    bool ToolBlocks = false;
    TToolTable* Tools = nullptr; // the run's copy of the tool table
    const TDrawingToPathAsk* Ask = nullptr;
    TProgress* Progress = nullptr;
    TMillFeatureSettings Features{};
    bool RadiusFromWidth = false; // the layer radius is the tool's width at its depth
    std::vector<int16_t> UsedTools;
    // The layer in work.
    int16_t Layer = 0;
    int16_t Colour = 0;
    float Radius = 0; // the correction radius of the layer's tool
    TToolBlock Block{};
    int32_t BlockStart = 0;
    bool BlockOpen = false;
    bool NoBlock = false; // the user chose to write the layer without a tool block
    bool Warned = false;  // the step-depth warning of this layer was given
    double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0; // the layer's extents, from the work area on
};

// Writes records behind what the target holds, drawn in the layer colour when asked; the points
// grow the layer's extents.
void PutRecords(TPathRun& run, const TVectorRecord* records, size_t n, bool draw);
inline void PutRecords(TPathRun& run, const std::vector<TVectorRecord>& r, bool draw) {
    PutRecords(run, r.data(), r.size(), draw);
}
// A layer without a tool block: its moves and lines, the marked contours turned into milling
// paths. False when Esc cancelled the run.
bool ConvertLayer(TPathRun& run, std::string_view file);

} // namespace vumo
