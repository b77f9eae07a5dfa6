/*
 * Defines the shared hook table that renders layer text as vectors.
 */
#include "vectordata/LayerText.h"

#include "state/ModuleState.h"

namespace vumo {

TLayerTextHooks LayerTextHooks;
VUMO_STATE(LayerTextHooks, Program);

} // namespace vumo
