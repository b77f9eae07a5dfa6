// Corner edits of the active layer: rounding a corner by a tangent arc, a notch arc around it or a
// chamfer; sharpening the stretch of a path inside a box into the crossing of the lines that enter
// and leave the box; and joining two segments of a path at the crossing of their lines.
#pragma once

#include "construct/EditCommon.h"

#include <cstdint>

namespace vumo {

enum TCornerKind : uint8_t {
    CornerTangentArc = 1,
    CornerNotchArc = 2,
    CornerChamfer = 3,
};

// The settings in parameter group 0 that the corner and line tools keep.
float CornerRadiusSetting();
uint8_t CornerKindSetting();
void StoreCornerSettings(float radius, uint8_t kind);

// Node k of the path rounded (k = 0 or the last record: the start of a closed path); false when
// the corner cannot be treated (segments too short, a near reversal, a missing neighbour).
bool RoundCornerAt(const TPath& path, int32_t k, float radius, uint8_t kind, TPath& out);

// The run of the path inside the box (centre, half sizes in mm) replaced by the crossing of the
// lines that enter and leave it. found is false when no run lies in the box; the result is false
// also when the run is too short or the lines are parallel.
struct TCornerInBox {
    int32_t First = -1; // the first record inside the box
    int32_t After = -1; // the first record after it outside the box
    bool Wraps = false; // the run goes over the start of a closed path
    TVectorRecord Corner{};
};
bool FindBoxCorner(const TPath& path, float cx, float cy, float hw, float hh, TCornerInBox& corner);
TPath SharpenPath(const TPath& path, const TCornerInBox& corner);

// Segments k1 and k2 (end records) of a path joined at the crossing of their lines: k1 < k2 cuts
// off the stretch between them, k1 > k2 keeps only that stretch, closed through the crossing.
bool JoinSegmentsAtCrossing(const TPath& path, int32_t k1, int32_t k2, TPath& out);

// ---- The commands --------------------------------------------------------------------------
void RoundCorners();         // 630
void SharpenCornerInBox();   // 641
void CornerAtIntersection(); // 660

// The box cursor back at its start size.
void ResetCornerEditState();

} // namespace vumo
