/*
 * Defines the scan bitmap's shared running values and display state.
 */
#include "state/ScanSettings.h"

#include "state/ModuleState.h"

namespace vumo {

TScanState ScanState;
VUMO_STATE(ScanState, Program);
TScanViewState ScanView;
VUMO_STATE(ScanView, Program);

} // namespace vumo
