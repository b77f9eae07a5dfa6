/*
 * Joins the work folder, as it stands at the call, with the work files' fixed names.
 */
#include "relief/core/ReliefCoreServices.h"

#include "state/ProgramState.h"
#include "state/WorkFiles.h"

namespace vumo {

Str255 WorkReliefName() {
    return Program.WorkFolder + kWorkReliefFile;
}
Str255 WorkReliefBackupName() {
    return Program.WorkFolder + kWorkReliefBackupFile;
}
void SetReliefFolder() {}

} // namespace vumo
