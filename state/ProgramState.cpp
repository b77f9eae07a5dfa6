#include "state/ProgramState.h"

namespace vumo {

TProgramState Program;

} // namespace vumo
