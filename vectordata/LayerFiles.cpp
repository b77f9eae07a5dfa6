#include "vectordata/LayerFiles.h"

#include "platform/Rounding.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <cmath>
#include <string>

namespace vumo {

int16_t LayerOfMarker(float x) {
    // A damaged marker (not a number, or beyond any 32-bit layer number) goes to layer 0.
    if (LayerFiles.HighestLayer == 0 || !(std::fabs(x) < 1.0e9f)) return 0;
    return static_cast<int16_t>(IntMod(Round32(x), LayerFiles.HighestLayer + 1));
}

} // namespace vumo

namespace vumo {

Str255 LayerFileName(int n) {
    return Program.WorkFolder + DrawingLayerFileName(n < 0 ? 0 : n);
}

} // namespace vumo
