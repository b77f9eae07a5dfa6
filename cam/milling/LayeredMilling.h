// Layered milling: paths deeper than the tool may cut in one go are cut in several depth passes,
// each entered along a ramp from the pass above, or in one continuous descent along a closed
// path. The pass engine works on paths that lie at their full depth (2D lines at the tool's
// cutting depth, 3D lines at their Z) and writes them again at every pass depth.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/GeneralSettings.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The settings stored with a layered milling in the CAM operation store (kind 100).
#pragma pack(push, 1)
struct TLayeredMillingRecord {
    float DepthOffset; // 0
    float DepthStep;   // 4
    int16_t PassRule;  // 8
    float EntryAngle;  // 10
    char PathByPath;   // 14
    float Deepest;     // 15: the deepest depth of the paths of the run
    int32_t PassCount; // 19: the passes of that depth
};
#pragma pack(pop)
static_assert(sizeof(TLayeredMillingRecord) == 23, "TLayeredMillingRecord is 23 bytes");
static_assert(offsetof(TLayeredMillingRecord, DepthOffset) == 0 &&
                  offsetof(TLayeredMillingRecord, DepthStep) == 4 &&
                  offsetof(TLayeredMillingRecord, PassRule) == 8 &&
                  offsetof(TLayeredMillingRecord, EntryAngle) == 10 &&
                  offsetof(TLayeredMillingRecord, PathByPath) == 14 &&
                  offsetof(TLayeredMillingRecord, Deepest) == 15 &&
                  offsetof(TLayeredMillingRecord, PassCount) == 19,
              "TLayeredMillingRecord field offsets");

// What one pass keeps from the one before.
struct TDepthPassState {
    bool MoveFlag =
        false; // write every move (else a move to where the tool already is is left out)
    float DepthOffset = 0; // added to every depth written
    bool FirstMove = true; // the first move of the run is always written
    bool HaveLast = false;
    float LastX = 0, LastY = 0; // the last point written
};

// The passes of a depth D for a step: min(999, trunc((D - 0.002) / step) + 1), at least 1.
int32_t DepthPassCount(float depth, float step);

// One pass of the paths (moves and 2D and 3D lines) at ratio of their depth: 2D lines at
// total x ratio, 3D lines at Z x ratio, with a plunge at the start of every path. False when
// cancelled with Esc.
bool WriteDepthPass(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& pass,
                    float total, float ratio, TDepthPassState& state);
// Appends the passes of the source's paths to the target: n equal passes ('L'), or passes of
// equal chip cross-section for a V-tool ('V'), or with n of 0 passes of the depth step; each
// entered along a ramp at the entry angle (degrees from the horizontal). False when cancelled.
bool MillDepthPasses(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                     int32_t passes, bool moveFlag, const TToolRecord& tool, float entryAngle,
                     float depthStep, float depthOffset, float total, float start, char division);
// Appends the source with a ramp entry at the start of each path, from the upper depth down to
// the lower along the path and back: half the way down running forwards, the rest running back.
void AppendWithRampEntry(const std::vector<TVectorRecord>& source,
                         std::vector<TVectorRecord>& target, float upper, float lower,
                         float entryAngle);
// A continuous descent along a closed path, the depth growing with the length travelled, then a
// last round at the full depth. False (message 2955) for an open or too short path, or on Esc.
bool DescendAlongPaths(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                       int32_t passes, float depthStep, float depthOffset, float total,
                       float start);
// Appends the source with the offset added to the Z of every 3D line and point.
void AddDepthOffset(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                    float offset);

// Writes "VekAR2.TMP" from the path file with every path split into its passes; tool-block
// records pass through (their blocks marked as split and their record counts made right). The
// operation is stored in the CAM operation store. False when cancelled.
bool MillPathsInLayers(std::string_view pathFile, const TToolRecord& tool,
                       const TGeneralSettings& settings);

// Command 83 (from the CAM data editor on "VekAR1.TMP"); true when the file was machined.
bool LayeredMilling(bool fromEditor);

} // namespace vumo
