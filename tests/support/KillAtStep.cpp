#include "tests/support/KillAtStep.h"

#include "platform/host/HostFiles.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vumo::test {

namespace {
int gStepsLeft = 0;

void KillHere(host::FileOp, const std::string&) {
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

} // namespace vumo::test
