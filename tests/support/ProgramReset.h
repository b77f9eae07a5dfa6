// The state of every module of the program back at its start values, as for a new process: the
// tests' sessions and the fuzz targets start each run from it.
#pragma once

namespace vumo::test {

// Releases the instance lock, closes the open files of the modules and resets their state; the
// host back end is left to the caller.
void ResetModuleStates();

} // namespace vumo::test
