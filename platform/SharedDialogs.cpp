/*
 * Defines the single SharedDialogs table, which starts with its type's default handlers.
 */
#include "platform/SharedDialogs.h"

#include "state/ModuleState.h"

namespace vumo {

TSharedDialogsState SharedDialogs;
VUMO_STATE(SharedDialogs, Program);

} // namespace vumo
