/*
 * Defines the one shared LayerFiles; a Drawing reset restores HighestLayer 49 and ActiveLayer 0.
 */
#include "state/LayerState.h"

#include "state/ModuleState.h"

namespace vumo {

TLayerFilesState LayerFiles;
VUMO_STATE(LayerFiles, Drawing);

} // namespace vumo
