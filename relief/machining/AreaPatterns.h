// Flat patterns that cover a rectangle of the relief: line meanders, one-way lines, rectangle
// rings, elliptic spirals, rays from the centre, circles, angled hatching and slanted cross lines.
// Every pattern is a file of vector records with Z 0, each pass a move followed by lines; the
// caller lays it onto the relief afterwards. The builders are pure: they get the files to write
// and the area, and return a named error; no drawing, no questions.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

enum class TPatternError : uint8_t {
    None,
    FileError,      // a pattern or work file could not be written
    HatchFailed,    // the hatch engine refused the boundary; the pattern file is left as it was
    TooFewContours, // a contour file of fewer than 4 records: nothing to clear
    BadStep,        // a step of 0 or less (or not a number) would never end; nothing is written
    NoVortexPath,   // the vortex path along a contour could not be laid
    Cancelled,
};

// The rectangle a pattern covers, in mm.
struct TPatternArea {
    float Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
};

// An angle step (radians) at or below this selects the spiral whose points lie a chord apart.
constexpr float kAutoSpiralAngleStep = 0.0018326f;
// The automatic chord spiral turns by at most 15 degrees a point.
constexpr float kMaxSpiralAngleStep = 0.2617994f;

// The patterns in memory (what the file builders write), for the builders here and for block
// clearing. direction 'A': from the outside inwards (or, for R and S, towards the middle).
std::vector<TVectorRecord> AreaPatternRecords(char letter, char direction, float angleStep,
                                              float step, const TPatternArea& area);
std::vector<TVectorRecord> RingPatternRecords(char letter, char direction, float step,
                                              const TPatternArea& area);
std::vector<TVectorRecord> CrossLinePatternRecords(bool downwards, const TPatternArea& area,
                                                   float step);
// The elliptic spiral about (cx, cy) with outer radii (a, b): the larger radius changes by step
// per turn, the smaller in proportion; sizeSum (width + height of the area) sets the chord of the
// automatic spiral. withEllipse adds the full ellipse at the outer end (first for 'A', last
// otherwise); clipTo (when given) cuts the spiral at that rectangle's edges and resumes it where
// it comes back in.
struct TSpiralShape {
    double Cx = 0, Cy = 0, A = 0, B = 0, SizeSum = 0;
    bool WithEllipse = false;
    const TPatternArea* ClipTo = nullptr;
};
std::vector<TVectorRecord> EllipticSpiralRecords(char direction, float angleStep, float step,
                                                 const TSpiralShape& shape);

// letter H I h K L M N O P R S V W v; J, X and every other letter give an empty pattern.
// angleStep (radians) only for K and L. The pattern file is created new.
TPatternError BuildAreaPattern(char letter, char direction, std::string_view patternFile,
                               float angleStep, float step, float Ymax, float Xmax, float Ymin,
                               float Xmin);

// letter k (circles about the centre, cut to the area) or t (rectangular rings); other letters
// give an empty pattern.
TPatternError BuildRingPattern(char letter, char direction, std::string_view patternFile,
                               float step, float Ymax, float Xmax, float Ymin, float Xmin);

// The files of an angled hatch: the pattern written, the 9-byte boundary and hatch output, and
// the hatch engine's scratch file for connecting lines.
struct TAngledHatchFiles {
    std::string_view Pattern;
    std::string_view Boundary;
    std::string_view Hatch;
    std::string_view BandLines;
};

// B, Y: connected lines; b, y: separate lines; Y and y add a second hatch turned by 90 degrees.
// The boundary is reliefRange shrunk by half a pitch on every side. On HatchFailed the pattern
// file is as it was before the failing hatch.
TPatternError BuildAngledHatchPattern(const TExtentsPair& reliefRange, char letter,
                                      float angleDegrees, float pitchY, float pitchX, float step,
                                      const TAngledHatchFiles& files, TProgress& progress);

// Slanted lines across the relief, each its own pass, falling (downwards) or rising by one step.
TPatternError BuildCrossLinePattern(bool downwards, const TExtentsPair& reliefRange, float step,
                                    std::string_view patternFile);

} // namespace vumo
