// Vortex milling, command 862: loops along the selected contours, cut-outs inside and outside,
// a pocket cleared inside its loops, a spiral pocket, and the parameters of the loops.
#pragma once

namespace vumo {

// The menu of the six entries; the chosen one runs its dialog and operation.
void VortexMillingCommand();
// The loop parameters dialog (entry 6); false when cancelled.
bool EditVortexParameters();

} // namespace vumo
