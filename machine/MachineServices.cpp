/*
 * Both closing calls are empty, so their order changes nothing.
 */
#include "machine/MachineServices.h"

namespace vumo {

void CloseComPort() {}
void CloseLangMcgConnection() {}

} // namespace vumo
