// Contour milling in depth steps: the tool path that cuts contours down to a final depth in
// equal steps, each step entered along a ramp instead of a plunge, an optional finishing contour
// cut once at its own depth with a curved lead-in and lead-out, and up to four holding tabs that
// leave bridges of material standing across the contour.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TStepMilling {
    float StartDepth = 0, FinalDepth = 0;
    float FinishDepth = 0; // depth of the finishing contour
    float Step = 0;        // depth per step
    float RampAngle = 0;   // degrees from the vertical; 0 plunges straight down
    float Clearance = 0;   // sizes the lead-in and lead-out; 0 takes it from the contour
    // 'L' finishing contour with lead-in and lead-out, 'l' without them, 'A' loaded but not cut,
    // any other letter no finishing contour.
    char Mode = 'E';
    bool StayDown = false; // between steps the tool stays at depth on the way to the next ramp
    bool Inside = false;   // the lead-in and lead-out lie inside the contour (else outside)
    int16_t TabCount = 0;  // 0 .. 4
    float TabAngle = 0;    // degrees, the first tab's direction from the contour's centre
    float TabWidth = 0;    // the corridor of a tab
    float TabHeight = 0;   // the material left standing in a tab
};

// The core: the path of the contours (moves and lines) appended to out. The finishing contour is
// used for the modes 'L', 'l' and 'A' only.
void MillContoursInSteps(const std::vector<TVectorRecord>& contours,
                         const std::vector<TVectorRecord>& finishing,
                         std::vector<TVectorRecord>& out, const TStepMilling& s);
// The same from files, appended to the path file (which must exist).
void MillContourInSteps(std::string_view contourFile, std::string_view finishingFile,
                        std::string_view pathFile, const TStepMilling& s);

// The ramp into one step of a contour, with depths relative to the step's start: a ramp along
// the last stretch of a closed contour on its last step, else there and back from the
// contour's start (half the step down running forwards, the rest running back). A run of 0
// gives the start alone (a plunge).
std::vector<TVectorRecord> BuildEntryRamp(const TVectorRecord* contour, int32_t count,
                                          bool lastStep, float sideOffset, float relativeEnd,
                                          float run, float step);

} // namespace vumo
