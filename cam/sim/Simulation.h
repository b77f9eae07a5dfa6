// The machining simulation (command 1003): the tool moving along the active layer's paths over
// the plate (2D), over the relief of the finished shape, or removing material in a relief as it
// goes (virtual 3D milling, the path replay). Nothing of the drawing changes.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "vectordata/ToolStrokes.h"

#include <cstdint>

namespace vumo {

// The paths of the active layer that the 2D simulation animates.
constexpr const char* kSimulationPathFile = kVekAR4;

void SimulationCommand();
void Simulate2DDialog();
void SimulateOnShapeDialog();
void VirtualMillingDialog();

// The animation of one file over the plate or over the shape.
void SimulatePathFile(const Str255& fileName, int16_t colour, uint8_t drawTrack, float feedFactor,
                      uint8_t onShape, int16_t resolutionIndex, uint8_t lit, uint8_t animateRapids);

// The state of one animation.
struct TAnimation {
    TToolRecord Tool{};
    int16_t Colour = 12;
    float Feed = 1.0f, CutDepth = 0, Width = 0, FeedFactor = 1.0f;
    TVectorRecord Position{OpMove, 0, 0, 0};
    bool FirstMove = true, Cancelled = false;
    uint8_t DrawTrack = 0, AnimateRapids = 0;
    TStrokeState Stroke;
    int16_t GraphicHeight = 0;
    int16_t PanelBottom = 0;
    int32_t Steps = 0; // marker steps drawn, for the tests
};

// Moves the marker from the animation's position to X, Y, Z in steps of 100 ms at the feed;
// a feed of 0 or less moves in one step without waiting.
void AnimateToolMove(TAnimation& a, uint8_t op, int16_t colour, bool track, float feed, float z,
                     float y, float x);
// The wait of a distance at a feed (m/min), in milliseconds as it is slept: 0 under 0.5 ms,
// at most 5000; 0 for a feed of 0 or less.
uint32_t PaceMilliseconds(float feed, float distance);
void PaceDelay(float feed, float distance);

} // namespace vumo
