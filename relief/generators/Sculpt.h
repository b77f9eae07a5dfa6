// The sculpt generator: walks along the selected paths like a tool and leaves a mark at evenly
// spaced points: an elliptic bump of a falling profile, a copy of a relief file, an ellipse filled
// with a mirrored crest profile, or a local smoothing of the relief below under such an ellipse.
// The Z of the paths can scale each mark's size, height or base height.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/generators/InsertRelief.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

enum TSculptMethod : int16_t {
    SculptPoint = 0,  // "Punkt": an axis-parallel elliptic bump
    SculptStamp = 1,  // a relief file stamped at every sample
    SculptMirror = 2, // "SpiegelS": a mirrored crest in an ellipse
    SculptSmooth = 3, // "Smooth": the relief below smoothed under such ellipses
};

enum TSculptZMode : int16_t {
    SculptZNone = 0,   // "nichts ändern"
    SculptZExtent = 1, // "Punktausdehnung": size and height times Z
    SculptZHeight = 2, // "Höhe": height times Z
    SculptZBase = 3,   // "Grundhöhe": base height times Z
};

// The settings of one sculpt object, as its parameter line holds them.
struct TSculptSettings {
    int16_t Method = SculptPoint;
    Str255 ReliefFile;      // the relief stamped by method 1
    float SmoothFactor = 1; // R: mm of smoothing radius per mm of mask height (method 3)
    int16_t ZMode = SculptZNone;
    float HalfWidth = 5;          // A: the mark's semi-axis along X (mm)
    float HalfLength = 3;         // B: along Y; the profile's length of method 0
    float Height = 1;             // H (mm)
    float Plateau = 0;            // w: the profile's flat part, at most 0.9
    float Rotation = 0;           // degrees
    int16_t FollowPath = 1;       // 1 adds the path's direction to the rotation
    int16_t ProfileShape = 1;     // 0 "Nein", 1 "Linear", 2 "Radius", 4 "Parabol", 5 "Cubic"
    float CrestX = 0, CrestY = 0; // the crest's place as a fraction of the half axes (-0.9 .. 0.9)
    float BaseHeight = 0;         // G (mm), added to every height
    TReliefLogic Logic = 1;       // OR (max)
    float Step = -1; // the sample spacing (mm); below 0.002: pitchX + pitchY of the grid
};

TSculptSettings SculptSettingsFromLine(const TFeatureSCULPT& p);
TFeatureSCULPT SculptLineFromSettings(const TSculptSettings& s);

// One sample of the resampled paths: a point and the direction of its path there (radians,
// counter-clockwise from +X in (0, 2 pi]).
struct TSculptPoint {
    uint8_t Op = OpLine;
    float X = 0, Y = 0, Z = 0, Direction = 0;
};

// The most samples one run takes; the resampling stops there.
inline constexpr size_t kSculptSampleCap = 200001;

enum class TSculptError : uint8_t {
    None,
    TooFewRecords,  // fewer than two records in the selection
    NoReliefFile,   // method 1 without a relief to stamp
    RadiusTooSmall, // method 3 with a smoothing factor below 0.01
    NoRelief,       // method 3 without the relief below, or one of another size
    BadStampRelief, // method 1: the relief file cannot be read or placed
    Cancelled,
};

// The direction of (dx, dy): counter-clockwise from +X, in (0, 2 pi] (+X gives 2 pi).
float SculptDirection(double dx, double dy);

// The paths (a move starts one, draws and draws with Z add to it, other records are skipped)
// resampled at the spacing nearest to step that divides each path evenly, both ends included; a
// path shorter than half a step gives its two ends, a path of no length its one point. At most
// cap samples. TooFewRecords for fewer than two records.
TSculptError ResampleSculptPaths(const std::vector<TVectorRecord>& records, float step,
                                 std::vector<TSculptPoint>& samples, size_t cap = kSculptSampleCap);

// The profile that method 0 (a falling shape over B) or methods 2 and 3 (a rising shape over 1)
// sample, with the half length and height given.
void BuildSculptProfile(const TSculptSettings& s, float halfLength, float height,
                        TProfileCurve& profile);

// The height (mm, without base) of a method 2 or 3 mark of half axes a, b at the offset (u, v)
// from its centre in the mark's own axes; 0 from either axis's end on (the polygon of the ellipse
// bounds the points asked).
double SculptCrestHeight(const TProfileCurve& profile, double a, double b, float crestX,
                         float crestY, double u, double v);

// Method 1: stamps the prepared relief into the grid centred at (x, y) with its base at z, scaled
// to 2a x 2b x height and turned by angle (radians). None lets the run go on.
using TSculptStamp = std::function<TSculptError(TGeneratorGrid& grid, double x, double y, double z,
                                                double a, double b, double height, double angle)>;
// The placement of such a stamp for a relief of the extents (at zero): its middle on (x, y).
TReliefPlacement SculptStampPlacement(const TExtentsPair& extents, double x, double y, double z,
                                      double a, double b, double height, double angle);
// The stamp of the relief file (a work copy whose extents at zero are given).
TSculptStamp MakeSculptStamp(std::string_view reliefFile, const TExtentsPair& extents,
                             TProgress& progress);

// The kernel: the paths resampled, a mark at every sample raised into the begun grid (a point
// takes a mark's value where that is higher); method 3 then replaces the marks by the relief
// (the working relief as a grid of the same size, bottom row first) smoothed under them. Method 1
// calls the stamp. Cancelled or failed runs leave the grid as far as it came.
TSculptError RasterizeSculpt(const std::vector<TVectorRecord>& records, const TSculptSettings& s,
                             TGeneratorGrid& grid, const TGeneratorGrid* relief,
                             const TSculptStamp& stamp, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// "Punkt", the relief text, "SpiegelS", "Smooth"; "Fehler" for any other method.
std::string SculptMethodName(int16_t method);

// True unless the method is 1 and the name is empty or names no file; then the user is told and
// the name is cleared.
bool CheckSculptReliefFile(int16_t method, Str255& name);
// The kernel on the selection "VekAR1.TMP" and the working relief, combined by the logic code.
// Method 3 keeps no raster of its grid: its result depends on the relief below.
TGeneratorEnd RunSculptKernel(const TSculptSettings& s, TReliefLogic logic, TProgress& progress);
void EditSculptObject(uint8_t create);
void RecomputeSculptObject(int32_t objectNumber);

} // namespace vumo
