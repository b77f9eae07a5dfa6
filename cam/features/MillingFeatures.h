// Milling features of the selection (commands 857 and 861): cut-outs inside and outside a
// closed contour, a pocket, milling along the selected lines, holes, spiral-drilled holes and
// countersinks, each built at once into finished tool paths behind a tool block of the target
// layer. The builders take the selection's records, the tool and the feature settings and give
// the paths; the commands around them ask for the values and write the result.
#pragma once

#include "cam/features/DrillingPatterns.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// What the selection holds: path kinds (closed, points, open, ORed as ScanPathFeatureIds gives
// them) and its shape (IsSinglePathFile).
struct TFeatureSelection {
    uint8_t Classes = 0;
    uint8_t Shape = 0;
    bool Single() const;
    bool Closed() const;
    bool Points() const;
    bool AnyPaths() const; // closed or open paths
};

enum TMillFeatureKind : int {
    FeatureCutOutInside = 1,
    FeatureCutOutOutside,
    FeaturePocketMill,
    FeatureAlongPaths,
    FeatureHoles,
    FeatureSpiralKind1,
    FeatureSpiralKind2,
    FeatureSpiralKind3,
    FeatureSpiralKind0,
    FeatureCountersink,
    FeatureSettings,
};

// Whether the menu entry may be chosen for the selection.
bool FeatureEntryUsable(int entry, const TFeatureSelection& s);

// The holes of the selection. A single selection gives one: a point element its point, anything
// else the middle of its extents, flagged as a circle of the radius (width + height) / 4. Other
// selections give the middle of each path's extents. Empty when the selection has no extent.
struct THoleSelection {
    std::vector<THolePoint> Points;
    bool Circle = false;
    double CircleRadius = 0;
};
THoleSelection SelectionHoles(const std::vector<TVectorRecord>& selection, bool single);

// The tool's depth per step (the cutting depth when the step is below 0.01).
float FeatureStep(const TToolRecord& tool);

// The contour of a single closed selection oriented for the feature and offset by the tip
// radius to the tool's centre: 0 when done, else the message (1289 not one closed contour, 58
// an offset failure, whose code comes back in engineError).
int16_t ToolCentreContour(const std::vector<TVectorRecord>& selection, int feature,
                          const TToolRecord& tool, const TMillFeatureSettings& f,
                          std::vector<TVectorRecord>& out, int32_t& engineError);

// The builders. Each appends to out and returns 0, or the message of its failure.
int16_t MillCutOut(const std::vector<TVectorRecord>& selection, bool inside,
                   const TToolRecord& tool, const TMillFeatureSettings& f,
                   std::vector<TVectorRecord>& out, int32_t& engineError);
int16_t MillPocketOf(const std::vector<TVectorRecord>& selection, const TToolRecord& tool,
                     const TMillFeatureSettings& f, std::vector<TVectorRecord>& out,
                     int32_t& engineError);
void MillAlong(const std::vector<TVectorRecord>& selection, bool single, const TToolRecord& tool,
               const TMillFeatureSettings& f, std::vector<TVectorRecord>& out);
// Holes of the settings' hole diameter; tooWide tells that the tool is wider than the hole (the
// holes are then drilled).
void MillHoles(const std::vector<THolePoint>& holes, const TToolRecord& tool,
               const TMillFeatureSettings& f, std::vector<TVectorRecord>& out, bool& tooWide);
// Spiral-drilled holes of kind 0 (helix with a circle at the bottom), 1 (helix down and to the
// centre), 2 (down and back up) or 3 (plunge at the centre, helix up). 1425 when the hole is no
// wider than the tool; -1 when a helix could not be made (out then holds nothing new).
int16_t SpiralDrillHoles(const std::vector<THolePoint>& holes, int kind, const TToolRecord& tool,
                         const TMillFeatureSettings& f, std::vector<TVectorRecord>& out);
// Countersinks: 1425 when the tool is wider than the hole.
int16_t CountersinkHoles(const std::vector<THolePoint>& holes, const TToolRecord& tool,
                         const TMillFeatureSettings& f, std::vector<TVectorRecord>& out);

// Commands 857 and 861.
void StartMillingFeatures();

} // namespace vumo
