/*
 * Runs work in a forked child that ends itself at a chosen file operation, and tells from the exit
 * code how far it came. The hooks count in globals set after the fork, so the caller's copies stay
 * untouched.
 */
#include "tests/support/KillAtStep.h"

#include "platform/host/HostFiles.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace vumo::test {

namespace {
int gStepsLeft = 0;

void KillHere(host::FileOp, const std::string&) {
    // With step 2 the first call leaves 1 and the second ends the process; _exit skips destructors
    // and stdio flushing, as a sudden death would.
    if (--gStepsLeft == 0) ::_exit(0);
}
} // namespace

KillResult RunKilledAtStep(int step, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        gStepsLeft = step;
        host::SetFileStepHook(KillHere);
        work();
        ::_exit(1);
    }
    int status = 0;
    // A child ended by a signal has no exit code, so it counts as crashed.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return KillResult::Crashed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return KillResult::Killed;
    case 1:
        return KillResult::Finished;
    default:
        return KillResult::Crashed;
    }
}

namespace {
std::string gFaultName;
int gWrites = 0, gFaultAt = 0;
bool gKillAtFault = false;

void CountWrites(host::FileOp op, const std::string& path) {
    // An empty name is found in every path, so then each write counts.
    if (op != host::FileOp::Write || path.find(gFaultName) == std::string::npos) return;
    if (++gWrites == gFaultAt && gKillAtFault) ::_exit(0);
}
} // namespace

FaultResult RunWithWriteFault(int n, WriteFault fault, const std::string& name,
                              const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        gFaultName = name;
        gWrites = 0;
        gFaultAt = n;
        gKillAtFault = fault == WriteFault::Kill;
        if (fault == WriteFault::DiskFull)
            host::InjectFileFault({host::FileOp::Write, name, ENOSPC, 1, n - 1});
        host::SetFileStepHook(CountWrites);
        // Under DiskFull no hook ends the child, so the count decides: n = 3 with two writes exits
        // 1, NotReached.
        work();
        ::_exit(gWrites >= n ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return FaultResult::Crashed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return FaultResult::Hit;
    case 1:
        return FaultResult::NotReached;
    default:
        return FaultResult::Crashed;
    }
}

} // namespace vumo::test
