/*
 * Hands out the paths that the build passes in as compile-time macros.
 */
#include "tests/support/Paths.h"

namespace vumo::test {

const char* ProgramDir() {
    return VUMO_PROGRAM_DIR;
}

const char* SourceDir() {
    return VUMO_SOURCE_DIR;
}

const char* DataKitProgram() {
    return VUMO_DATAKIT;
}

} // namespace vumo::test
