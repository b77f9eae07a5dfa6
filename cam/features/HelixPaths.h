// The helices with which a tool smaller than a hole spiral-drills it: down, down and back up the
// same way, and a plunge at the centre followed by a helix up. The first record is a move, the
// others 3D lines; Z is the depth below the surface.
#pragma once

#include "state/VecRecords.h"

#include <cstddef>
#include <vector>

namespace vumo {

struct THelix {
    float X = 0, Y = 0;   // centre
    float Radius = 0;     // tool-centre radius
    float StartAngle = 0; // radians
    float AngleStep = 0;  // radians per record
    float DepthPerTurn = 0;
    float FinalDepth = 0;
};

constexpr size_t kHelixCapacity = 10000;

// Each fills out (emptied first) with at most capacity records and returns true when the helix is
// complete; false when its values are too small to give one (out stays empty) or the capacity
// ran out (out full).
// Clockwise down from the surface to the last point not deeper than the final depth.
bool BuildHelixDown(std::vector<TVectorRecord>& out, const THelix& h,
                    size_t capacity = kHelixCapacity);
// The same, then back up along it to the last point below the surface.
bool BuildHelixDownUp(std::vector<TVectorRecord>& out, const THelix& h,
                      size_t capacity = kHelixCapacity);
// Plunge at the centre to the final depth, out to the circle, then counter-clockwise up until the
// surface is passed.
bool BuildHelixUpFromCentre(std::vector<TVectorRecord>& out, const THelix& h,
                            size_t capacity = kHelixCapacity);

} // namespace vumo
