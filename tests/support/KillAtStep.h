// A kill at a chosen moment: the work runs in a child process that ends at once, without any
// clean-up, just before its n-th operation of the file layer, as a kill or a power cut would
// end it there. The files are then as that moment left them.
#pragma once

#include <functional>
#include <string>

namespace vumo::test {

enum class KillResult { Killed, Finished, Crashed };

// Runs work in a child process killed before its step-th file operation (from 1).
KillResult RunKilledAtStep(int step, const std::function<void()>& work);

// A fault at the n-th write (from 1) to a file whose real path contains name: the process is
// killed before it, or the disk is full and the write fails with ENOSPC. Hit when the work
// reached that write, NotReached when it ended with fewer writes.
enum class WriteFault { Kill, DiskFull };
enum class FaultResult { Hit, NotReached, Crashed };
FaultResult RunWithWriteFault(int n, WriteFault fault, const std::string& name,
                              const std::function<void()>& work);

} // namespace vumo::test
