#include "relief/core/ReliefCoreServices.h"

#include "state/ProgramState.h"
#include "state/WorkFiles.h"

namespace vumo {

Str255 WorkReliefName() {
    return Program.WorkFolder + kWorkReliefFile;
}
void FreeViewMarkers() {}
void SetReliefFolder() {}

} // namespace vumo
