/*
 * Supplies the frame with a fixed, empty mail program name.
 */
#include "ncout/NcServices.h"

namespace vumo {

Str255 GetDefaultMailProgram() {
    return Str255();
}

} // namespace vumo
