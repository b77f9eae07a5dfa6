// Small path builders for one machining element at a point: a peck-drilling cycle, a circular
// hole milled in depth steps, an Archimedean spiral or helix, and concentric circles. Each
// appends finished tool-path records (Z the depth below the surface) behind what the list holds;
// the caller writes the tool block around them.
#pragma once

#include "kernel/features/MillFeatureSettings.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// One drill cycle with the feeds of the given tool: the first plunge at its Z feed times the
// percentage, the pecks at its Z feed, the retracts (type 2) at twice it. Type 1 lifts with 3D
// lines, type 2 adds retract feeds and a final retract, type 3 lifts with stand-alone points and
// ends with a retract. No further peck when the cycle grows beyond 995 records: false then, for
// the caller to tell the user (message 27).
[[nodiscard]] bool AppendDrillCycle(std::vector<TVectorRecord>& out, const TToolRecord& tool,
                                    int cycleType, float x, float y, float startDepth,
                                    float finalDepth, float step, float lift,
                                    float firstPlungePercent);
// A circular hole at a point (tool-centre radii): drilled and its finishing circle cut when the
// roughing radius is 0.01 or less, else milled in depth steps ('L' adds the finishing circle
// with leads, 'K' and 'E' mill the roughing circle only). False when its drill cycle was cut
// short (see AppendDrillCycle).
[[nodiscard]] bool MillHoleAtPoint(std::vector<TVectorRecord>& out, const TToolRecord& tool,
                                   char mode, float x, float y, float roughRadius,
                                   float finishRadius, float startDepth, float roughDepth,
                                   float finishDepth, float step, float rampAngle, float lift,
                                   float firstPlungePercent, int cycleType);
// A spiral (or a helix with equal radii) from the start radius to the end radius, growing by the
// pitch and going down by the depth per turn; full circles at its ends by the mode letter ('E'
// inner, 'J' outer, 'K' both). Angles in radians. 1 when the values give no path, else 0.
int AppendSpiral(std::vector<TVectorRecord>& out, char endCircles, float cx, float cy,
                 float startRadius, float endRadius, float startAngle, float angleStep, float pitch,
                 float depthPerTurn, float startDepth, float depthLimit);
// Concentric circles from the start radius to the end radius at the radial step, their depth
// going from the start depth to the end depth; entry mode 0 a move to the centre, 1 a ramp record
// down to the first circle, 2 and 3 a move onto it (3: every circle a path of its own).
void AppendConcentricCircles(std::vector<TVectorRecord>& out, bool depthFlag, float cx, float cy,
                             float startRadius, float endRadius, float angleStep, float radialStep,
                             float startDepth, float endDepth, float rampAngle, float rampDepth,
                             int entryMode);

// Spokes about a centre between radius A (at depth A) and radius B (at depth B), about one step
// apart on radius B; even spokes run outwards from A, odd ones back. One zig-zag path, or every
// spoke a path of its own.
void AppendRadialLines(std::vector<TVectorRecord>& out, bool depthFlag, float cx, float cy,
                       float radiusA, float radiusB, float step, float depthA, float depthB,
                       bool separateSpokes);

// A slower feed for the last stretch of a cut: the slow-down length before the end gets a feed
// record {156, XY feed x percentage, depth value, offset value}, behind a point inserted where the
// stretch begins. Nothing for a feed below 0.01, a length below 0.01, a percentage above 99, or a
// path not wider and higher than the minimum size (measured along its longest segment).
void InsertSlowDownFeed(std::vector<TVectorRecord>& path, const TMillFeatureSettings& settings,
                        float offsetValue, float depthValue, float feed, float minimumSize);
// Lifts the last length of a 2D path to the tab depth (a holding tab at its end). Refused, with
// the path unchanged, when that stretch holds a 3D line. A path shorter than the length is
// raised from its first record.
void RaisePathEnd(std::vector<TVectorRecord>& path, bool& refused, float tabDepth, float length);

} // namespace vumo
