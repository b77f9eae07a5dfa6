// All text lines of the store on the screen and in the layer files, polled for Esc as they go.
#pragma once

namespace vumo {

// Draws the lines of the visible layers in their layer colours (only their frames for small or
// hidden lines while TextOutline is set).
void DrawTextLines();
// Appends every line as vector records to its layer file; with reset, the store is emptied
// afterwards (after a cancel, of the lines rendered so far only).
void RenderTextLinesToLayers(bool reset);
// The choice before a whole-drawing transform: "into vectors" renders every line into its layer
// file and empties the store; "keep" leaves them as text lines. False when cancelled.
bool AskConvertTextToGraphics();

} // namespace vumo
