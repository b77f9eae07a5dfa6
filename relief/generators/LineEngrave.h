// The line engraving ("LINE - Grav"): three-dimensional lines drawn in the relief view with the
// line input editor (by positions, freehand or as a spline through clicked control points, every
// point at the Z set while drawing) and swept with a profile that follows each point's Z. Its
// settings group, the pieces of the editor and of the re-edit that work on records alone, and the
// object's entries.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Settings group 28: the values of the last created or changed object.
struct TLineEngraveSettings {
    static constexpr int16_t kGroup = 28;
    Str255 Profile{"#Rad003.000"};
    uint8_t Logic = 5;
    uint8_t EndShape = 1;  // 1 round, 0 flat
    uint8_t InputMode = 3; // 1 positions, 2 freehand, 3 spline
    float CurrentZ = 0.2f, ZMax = 10, ZMin = 0, ZStep = 0.1f;
    float ZRange256 = 0.0390625f; // (ZMax - ZMin) / 256
    // The start and end heights of the last confirmed 3D line.
    float Line3DStartZ = 1, Line3DEndZ = 1;
};
#pragma pack(pop)
static_assert(sizeof(TLineEngraveSettings) == 287, "settings group 28");

enum : uint8_t { LineInputPositions = 1, LineInputFreehand = 2, LineInputSpline = 3 };

// False for settings a new object must not start from: a negative (or no number) current Z, the
// maximum below the minimum or above 100, a step below 0.01.
bool LineEngraveSettingsUsable(const TLineEngraveSettings& s);
// Group 28; unusable settings are reset to the defaults and written back.
TLineEngraveSettings ReadLineEngraveSettings();

// The current Z after F3 (up 1) or F4 (down -1): one step, held to the minimum and maximum.
float StepLineZ(const TLineEngraveSettings& s, int direction);
// A Z held to the minimum and maximum.
float ClampLineZ(const TLineEngraveSettings& s, float z);

// A spline path through control points (each with its own Z): its start (op 11, Z 0), the first
// point as a line point (op 12) and as a control record (op 10), then for every span perSpan
// curve points (op 12, Z interpolated) and the control record at its end. One control point
// gives the first point's records alone.
std::vector<TVectorRecord> LineSplineRecords(const std::vector<TVectorRecord>& controls,
                                             int16_t perSpan);
// The curve points per span of a rebuild: the curve quality held to 20 .. 80.
int16_t LineSplineSpanPoints(int32_t curveQuality);
// A control record: op 10 with a real Z (a pen-up mark has Z -10000 or below).
bool IsLineControlRecord(const TVectorRecord& r);
// The records without their control records: what the sweep runs on.
std::vector<TVectorRecord> WithoutControlRecords(const std::vector<TVectorRecord>& records);
// The path starts and the control records alone: what a spline's re-edit works on.
std::vector<TVectorRecord> SplineControlsOnly(const std::vector<TVectorRecord>& records);
// The curves rebuilt from starts and control records: each path keeps its start record (and so
// its object number) and gets the spline through its control points.
std::vector<TVectorRecord> RebuildSplinePaths(const std::vector<TVectorRecord>& controls,
                                              int16_t perSpan);

// A freehand stroke (a start and its line points, each with its Z) appended to the editor's
// output: the first stroke of the input begins with a start, every later one with a pen-up mark
// (op 10, Z -10000), so that all strokes form one path and the joins raise nothing; the stroke's
// first point and its line points follow as op 12 points.
void AppendFreehandStroke(std::vector<TVectorRecord>& output,
                          const std::vector<TVectorRecord>& stroke);

// The index of the first point (an op 12 point or a control record) nearest to (x, y); -1 for
// none.
int32_t NearestLinePoint(const std::vector<TVectorRecord>& records, float x, float y);
// Moves point i to (x, y); a start or pen-up mark right before it moves with it.
void MoveLinePoint(std::vector<TVectorRecord>& records, int32_t i, float x, float y);
// The layer without every run of the object whose starts carry the selection's first Z, and the
// selection after it: the re-edited object moves to the end, and so is replayed last.
std::vector<TVectorRecord> MoveObjectToLayerEnd(const std::vector<TVectorRecord>& layer,
                                                const std::vector<TVectorRecord>& selection);

// ---- The editor and the object ---------------------------------------------------------------

// The line input: runs the mode of the settings in the relief view and leaves the lines in
// "VekAR1.TMP" (created afresh). False when the first point was cancelled (nothing written).
// The settings' current Z follows the keys and the wheel.
bool InputEngraveLines(TLineEngraveSettings& settings);

// Workspace command 1743: the creation menu, then the line input and the new object.
void CreateLineEngraveObject();
// The line input and the object built from it.
void BuildLineEngraveObject();
// The kind's edit entry: create 1 the creation menu, 0 the re-edit of the object in "VekAR1.TMP".
void EditLineEngraveObject(uint8_t create);
void RecomputeLineEngraveObject(int32_t n);

} // namespace vumo
