// The paths of the line cut and of the relief pattern engraving: a flat pattern over the picture
// relief, draped over the relief (or its tool-shape offset), passed through the gradation curve
// and cut into depth layers (or, for the direct outputs, by two thresholds) behind the tool
// block of the target path file.
#pragma once

#include "relief/machining/AreaPatterns.h"
#include "relief/machining/ReliefPatternOnRelief.h"
#include "relief/photo/LineCutPattern.h"
#include "state/PhotoSettings.h"
#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The files of a run, full names the caller chooses.
struct TPhotoPatternFiles {
    std::string_view Relief;   // the picture relief; left as it was
    std::string_view Inverted; // the inverted picture relief when invert is on; removed
    std::string_view Work;     // the relief copy or its tool-shape offset; removed
    std::string_view Pattern;  // the flat pattern
    std::string_view Draped;   // the pattern on the relief
    std::string_view Target;   // the path file: created with the tool block, then the paths
    std::string_view HatchBoundary, HatchOutput, HatchBand; // the hatch engine's files
};

// What the commands need beside the settings: the tool, the path tolerance (also the first
// depth of the layers), whether depths count down from the relief's Z offset, and the angle of
// the radial patterns in radians.
struct TPhotoPatternRun {
    TToolRecord Tool{};
    float Tolerance = 0.01f;
    bool DepthFromZero = false;
    float RadialAngle = 0;
    int Variant = 0; // relief patterns: 0 layers, 1 and 2 thresholds
};

// Class 0 success, 1 a file could not be read or written, 3 a mode refused, 4 anything else (a
// cancel, a pattern cut short at its capacity). Depth: the depth of the relief the paths were
// laid on.
struct TPhotoPatternResult {
    int Class = 0;
    float Depth = 0;
    TLineCutError Pattern = TLineCutError::None;
};

// The line cut: the pattern of the settings over the picture, on a copy of the relief.
TPhotoPatternResult MakeLineCutPathFiles(const TPhotoRasterParams& s, const TPhotoPatternRun& run,
                                         const TPhotoPatternFiles& f, TProgress& progress,
                                         TPatternPen* pen = nullptr);

// The kernel letter of a relief pattern kind (0 and any kind outside 1..9: b).
char ReliefPatternLetter(int16_t kind);
// The flat pattern of the letter over the relief extents with line spacing s (angle in degrees
// for the hatches); B, Y and O are drawn over a box two pitches larger and then clipped 0.8
// pitches inside the relief, the others lie inside that inner box from the start.
TPatternError BuildReliefPattern(char letter, const TExtentsPair& extents, float pitchX,
                                 float pitchY, float angle, float radialAngle, float s,
                                 const TPhotoPatternFiles& f, TProgress& progress);
// The relief pattern engraving: the relief offset by the tool's shape, the pattern of the kind
// over it.
TPhotoPatternResult MakeReliefPatternPathFiles(const TPhotoRasterParams& s,
                                               const TPhotoPatternRun& run,
                                               const TPhotoPatternFiles& f, TProgress& progress,
                                               TPatternPen* pen = nullptr);

// Depth layers of a relief depth at the step, 1 .. 99.
int32_t PhotoLayerCount(float depth, float step);

} // namespace vumo
