#include "frame/ModuleState.h"

#include "state/ModuleState.h"

namespace vumo {

void ResetModuleState() {
    // Every module registers its state next to its definition (state/ModuleState.h); the
    // registry resets them all, closing and freeing what they hold.
    ResetAllStates();
}

} // namespace vumo
