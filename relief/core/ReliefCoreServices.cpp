#include "relief/core/ReliefCoreServices.h"

#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/VecUtils.h"

namespace vumo {

Str255 WorkReliefName() {
    return Program.WorkFolder + kWorkReliefFile;
}
void FreeViewMarkers() {}
void SetReliefFolder() {}

} // namespace vumo

namespace vumo {

// Relief files are not part of this version: a working relief that holds heights stays in its
// work file, and the user is told that it was not saved.
bool SaveReliefCommand() {
    if (FileSizeBytes(WorkReliefName().view()) > 128) {
        WriteLogEntry(Program.CurrentCommand, LanguageWord(kWordReliefSaveMissing).view());
        ShowInfo(FeatureMissingText(Program.CurrentCommand));
    }
    return false;
}

} // namespace vumo
