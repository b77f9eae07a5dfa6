#include "state/ProgramState.h"

namespace vumo {

TProgramState Program;

Str255 WorkFile(std::string_view name) {
    return Program.WorkFolder + name;
}

} // namespace vumo
