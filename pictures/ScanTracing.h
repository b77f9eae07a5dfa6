// The raster tracers as the vectorise commands and the relief slicers call them: each traces the
// scan bitmap "Scan0.TMP" of the work folder into the named vector file, draws the trace in the
// graphic area at the given preview zoom (zoom 0: nothing visible), lets Esc stop it after a
// question, and leaves the outcome in PendingErrorCode (above 0: the caller stops).
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// Outlines along the pixel edges, thinned by runs.
void TraceScanBitmapA(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, std::string_view outputName);
// Outlines along the pixel edges as polygons with their bends marked.
void TraceScanBitmapB(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, std::string_view outputName);
// Paths through the pixel centres, thinned by runs; openPath 1: open paths along strokes.
void TraceScanBitmapD(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, uint8_t openPath, std::string_view outputName);

} // namespace vumo
