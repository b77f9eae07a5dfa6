// Where the tests find the built program folder and the sources. The paths are compiled into one
// file only, so that every other test file compiles alike in any checkout and the compiler cache
// of a checkout elsewhere serves it.
#pragma once

namespace vumo::test {

const char* ProgramDir();
const char* SourceDir();
// The build-time data tool, which the data tests also run.
const char* DataKitProgram();

} // namespace vumo::test
