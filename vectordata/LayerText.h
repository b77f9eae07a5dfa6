// A layer as the operations machine it, with its text objects turned into vectors. The text
// objects' layout lies above the vector data: the frame installs the renderer at start-up
// (ConnectModules); until then nothing is written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

struct TLayerTextHooks {
    // Creates the target with the records of the layer's file (a joined sub-path start becomes
    // a move) followed by the layer's text objects as vectors, each drawn in the layer colour.
    void (*RenderLayerTextLines)(std::string_view target, int16_t layer) = [](std::string_view,
                                                                              int16_t) {};
};
extern TLayerTextHooks LayerTextHooks;

} // namespace vumo
