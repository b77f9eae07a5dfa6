// The line patterns of the line cut (parallel wave rows at an angle, or concentric circles about
// one of nine reference points of the picture), clipped to the picture rectangle; the threshold
// cut of draped depths into travel and cutting stretches; and the small tool rules the line cut
// and the relief pattern engraving share.
//
// Patterns are vector records with Z 0: op 11 starts a path, op 10 continues it. The lists stop
// at their capacity and say so, so that a dense pattern never runs past its memory.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/PhotoSettings.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

enum class TLineCutError : uint8_t {
    None,
    ListFull,  // a list reached its capacity: the pattern is cut short
    BadValue,  // a line distance or picture size that would never end the rows
    FileError, // the pattern or path file could not be read or written
};

// The capacities of the whole pattern and of one wave row or circle.
constexpr size_t kLineCutListCapacity = 16000000;
constexpr size_t kLineCutTemplateCapacity = 200000;
// A circle holds at most this many points after its start.
constexpr int kCirclePointLimit = 1000;

// A list of records that takes no more than its capacity.
struct TPatternList {
    std::vector<TVectorRecord> Records;
    size_t Capacity = kLineCutListCapacity;
    bool Full = false;
    // False (and Full set) when the list holds its capacity already.
    bool Add(const TVectorRecord& r) {
        if (Records.size() >= Capacity) {
            Full = true;
            return false;
        }
        Records.push_back(r);
        return true;
    }
};

// The wave family: form 1 straight lines, 2 zigzag, 3 trapeze, 4 arcs, 5 quadratic and 6 cubic
// spline waves. Lengths in mm, the angle in radians.
struct TWaveArgs {
    int16_t Form = 1;
    bool Alternate = false;
    bool Cross = false;
    float Angle = 0;
    float XOffset = 0;   // s: moves the rows' ends
    float Amplitude = 0; // A, peak to peak
    float Wavelength = 1;
    float LineDistance = 1;
};

// The circle family about reference point 1..9 (1 left top, 5 centre, 9 right bottom).
struct TCircleArgs {
    int16_t RefPoint = 5;
    bool Alternate = false;
    bool Preview = false; // fewer points per radian, for drawing
    bool Cross = false;
    float CornerDistance = 0;
    float LineDistance = 1;
};

// The rows over the picture (0, 0) - (W, H), turned about its centre, clipped into out. Rows
// are thinned so that they fit the list (half of it with the cross copy).
TLineCutError BuildWavePattern(float W, float H, const TWaveArgs& args, TPatternList& out,
                               size_t templateCapacity = kLineCutTemplateCapacity);
TLineCutError BuildCirclePattern(float W, float H, const TCircleArgs& args, TPatternList& out,
                                 size_t templateCapacity = kLineCutTemplateCapacity);
// The paths clipped to the box (Cohen-Sutherland), appended to out: a path that leaves the box
// and comes back becomes two paths.
void ClipSegmentToBox(const std::vector<TVectorRecord>& in, float xmin, float ymin, float xmax,
                      float ymax, TPatternList& out);
// The pattern of the settings (form, distances, angle): waves for forms 1-6, circles for 10-18,
// nothing for any other form. preview asks for the lighter circles of the drawing.
TLineCutError BuildLineCutRecords(const TPhotoRasterParams& s, float W, float H, bool preview,
                                  TPatternList& out);

// Moves every record by (dx, dy): the pattern of a picture whose relief does not start at 0.
void ShiftRecords(std::vector<TVectorRecord>& records, float dx, float dy);

// Draped depths (0 .. 1) cut by two thresholds into one path: depths not above lower become 0
// (travel), depths at or above upper become 1; every cutting stretch starts and ends at Z 0.
// Records other than moves and lines pass through; moves never cut.
std::vector<TVectorRecord> ThresholdRecords(const std::vector<TVectorRecord>& in, float lower,
                                            float upper);
// The same from a path file, appended behind what the target holds (its tool block).
TLineCutError ThresholdPathDepths(std::string_view pathFile, std::string_view targetFile,
                                  float lower, float upper);

// The lines a hatch of line width w at the angle (radians) lays over a W x H picture.
int32_t CountPatternLines(float w, float angle, float H, float W);
// The width the tool cuts at depth, times scale percent.
float EngravingWidthAtDepth(const TToolRecord& tool, float depth, float scalePercent);
// The message that says why the tool cannot engrave (a missing value, or a flank angle below 5
// degrees: 3948); 0 when it can.
int16_t EngravingToolProblem(const TToolRecord& tool);
// The built-in engraving tool.
constexpr int16_t kPhotoToolIndex = 1001;
void BuiltInPhotoTool(TToolRecord& tool);
// Index 0..199 the tool of the table, 1001 the built-in tool; any other leaves tool as it is.
void LoadPhotoTool(int16_t index, TToolRecord& tool);

} // namespace vumo
