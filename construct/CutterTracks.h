// A preview of what the tools will cut: the layers (or the selection) drawn as the tracks of
// their tools, strokes as wide as the tool cuts at its depth, laid over the contours. Closed
// contours marked for inside or outside cutting are offset by the radius first, drilling and
// pocket features show their milling paths, tool paths draw with the shape of the tool in their
// blocks, and text lines with the tool of their layer. Nothing is written to the drawing.
#pragma once

#include "platform/DefaultRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The half-width of the cut: 0 for a tool without a number; else its width at its depth when
// the track option asks for it (MillingTrackAtDepth), otherwise its tip radius.
float TrackRadius(const TToolRecord& tool, uint8_t millingFlags);
// A layer's contours as tracks of the tool, then the contours over them (unless cancelled).
void DrawContourTracks(std::string_view file, const TToolRecord& tool, int16_t colour,
                       uint8_t millingFlags);
// A file of tool paths: each path drawn with the shape of the tool of its block, then the file.
void DrawToolPathTracks(std::string_view file, const TToolRecord& layerTool, int16_t colour,
                        uint8_t millingFlags, bool layerColour);
// Command 1306 (DrawCutterTracks) is declared with the other construction commands.

} // namespace vumo
