// A kill at a chosen moment: the work runs in a child process that ends at once, without any
// clean-up, just before its n-th operation of the file layer, as a kill or a power cut would
// end it there. The files are then as that moment left them.
#pragma once

#include <functional>

namespace vumo::test {

enum class KillResult { Killed, Finished, Crashed };

// Runs work in a child process killed before its step-th file operation (from 1).
KillResult RunKilledAtStep(int step, const std::function<void()>& work);

} // namespace vumo::test
