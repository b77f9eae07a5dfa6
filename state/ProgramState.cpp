/*
 * Defines the shared program state and its path helper.
 */
#include "state/ProgramState.h"

#include "state/ModuleState.h"

namespace vumo {

TProgramState Program;
VUMO_STATE(Program, Program);

Str255 WorkFile(std::string_view name) {
    // Adds no separator; WorkFolder must end in a backslash.
    return Program.WorkFolder + name;
}

} // namespace vumo
