#include "state/LayerState.h"

namespace vumo {

TLayerFilesState LayerFiles;

} // namespace vumo
