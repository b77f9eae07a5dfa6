// A layer as the operations machine it: the records of its file followed by its text objects
// turned into vectors.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// Creates the target with the records of the layer's file (a joined sub-path start becomes a
// move) followed by the layer's text objects as vectors, each drawn in the layer colour.
void RenderLayerTextLines(std::string_view target, int16_t layer);

} // namespace vumo
