// The state of every module of the program back at its start values, as for a new process: the
// program starts from it, and the tests' sessions and the fuzz targets start each run from it.
#pragma once

namespace vumo {

// Releases the instance lock, closes the open files of the modules and resets their state; the
// host back end and the file faults that tests inject into it are left to the caller.
void ResetModuleState();

} // namespace vumo
