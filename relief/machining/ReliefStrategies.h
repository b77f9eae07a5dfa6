// From a strategy letter to relief milling paths: the flat pattern of the letter (built here for
// contours, by the area, spiral and block builders otherwise), laid onto the tool-shaped offset
// relief and cut into depth layers behind the role's tool block.
//
// The contour patterns work inside the closed contours of a contour store: hatch lines joined
// into zig-zags or left separate (with or without the contours themselves after them),
// contour-parallel rings, hatch plus three rings along the contours, or the store's own paths
// flattened to Z 0. They use the shared hatch and clearing engines and nothing else.
#pragma once

#include "platform/DefaultRecords.h"
#include "relief/machining/ReliefPatternOnRelief.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The files a pattern run works on, full names the caller chooses.
struct TReliefPatternFiles {
    std::string_view ContourStore; // the closed contours of the relief work
    std::string_view Pattern;      // the flat pattern, written anew by every builder
    std::string_view OnRelief;     // the pattern laid onto the offset relief
    std::string_view Rings;        // the rings of the ring builders before they are ordered
    // The oriented contours the rings grow from. The clearing engine reads its ring source from
    // its own file, so this must be that file.
    std::string_view Oriented;
    std::string_view HatchInput;   // the contours (or a boundary) as 9-byte points
    std::string_view HatchOutput;  // the hatch lines as 9-byte points
    std::string_view HatchBand;    // the hatch engine's band scratch
    std::string_view GroupPattern; // block clearing: the pattern of one group of contours
    std::string_view GroupSplit;   // block clearing: that pattern split at the contours
};

// Contour hatch and rings, letters A a Z z D: A and a join the hatch lines into zig-zags, Z and z
// leave them separate, A and Z add the contours behind the lines; D makes rings at the step
// inside the contours until nothing is left, ordered nearest first (forward for direction 'A').
// The angle is in degrees. The pattern file is created empty before anything else, so that a
// failed run leaves no earlier pattern behind. Returns the hatch engine's program code or the
// clearing's error.
ErrorCode BuildContourHatchPattern(const TReliefPatternFiles& files, char direction, char letter,
                                   const TExtentsPairH2R& reliefRect,
                                   const TCorrectionSettings& correction, float angle, float step,
                                   TProgress& progress);
// Letters E (lines joined) and F (separate lines): the hatch, then three rings along the
// contours, ordered nearest first and appended.
ErrorCode BuildCombinedContourPattern(const TReliefPatternFiles& files, char letter,
                                      const TCorrectionSettings& correction,
                                      const TExtentsPairH2R& reliefRect, float angle, float step,
                                      TProgress& progress);
// Letter y: the paths of the contour store into the pattern file, every point at Z 0.
ErrorCode FlattenObjectContours(std::string_view contourStore, std::string_view pattern);

// True for the letters this file builds (A a Z z D E F y).
bool IsContourPatternLetter(char letter);

// What a role hands to the strategy run.
struct TReliefStrategyArgs {
    float Tolerance = 0.01f; // path tolerance, also the first depth of the layers
    TCorrectionSettings Correction{};
    bool SkipTop = false; // role 3: its layering skips the top layer
    float Angle = 0;      // hatch angle, degrees
    float CornerRadius = 5;
    float AngleStep = 0; // radians
    int16_t Layers = 1;
    float RampAngle = 90; // degrees
    float ZOffset = 0;    // roles 1 and 2 only
    int16_t StepPercent = 50;
    float BallRadius = 0, TipRadius = 0;
    char Letter = 'R';
    char Direction = 'A';
    bool DepthFromZero = false; // depths of the laid-on pattern count from the relief's zero
    // The exact offset of the relief the offset grid was made from, when the caller has it.
    const TToolOffsetSurface* Exact = nullptr;
};

// The result of a strategy run: the class the job shows (0 success, 1 read or write failed, 3
// mode refused, 4 cancelled or other) and the program error the builder left (a hatch engine's
// code, shown by the workspace after the command).
struct TReliefStrategyResult {
    int Class = 0;
    ErrorCode Error = ErrorCode::None;
};

// The class of a failed stage of laying on or layering: 1 for a file, 4 for a cancel.
int ReliefPathErrorClass(TReliefPathError e);
// The letter a role builds with: role 3 takes 'R' as 'S' (lines closing to the middle).
char RoleStrategyLetter(char letter, bool role3);

// Roles 1 and 2: the pattern of the letter from the offset relief, laid on at the step-over with
// the Z offset, cut into layers into the path file (which already holds the tool block).
TReliefStrategyResult BuildReliefPathsByStrategyNoBlock(std::string_view offsetRelief,
                                                        std::string_view pathFile,
                                                        const TReliefPatternFiles& files,
                                                        const TReliefStrategyArgs& args,
                                                        TProgress& progress);
// Role 3: the same at the relief's own pitch, without Z offset, with the skip-top option.
TReliefStrategyResult BuildReliefPathsByStrategy(std::string_view offsetRelief,
                                                 std::string_view pathFile,
                                                 const TReliefPatternFiles& files,
                                                 const TReliefStrategyArgs& args,
                                                 TProgress& progress);

} // namespace vumo
