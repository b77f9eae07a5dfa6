// The main of every test program. A program runs many cases in one process, so each case must
// find the program's state as a new process would: after every case the state of all modules is
// reset, the host back end removed and injected file faults cleared, whatever the case left.
#include "frame/ModuleState.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"

#include <gtest/gtest.h>

namespace {

class ResetAfterEachCase : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        vumo::ResetModuleState();
        vumo::host::ClearFileFaults();
        vumo::host::Uninstall();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachCase);
    return RUN_ALL_TESTS();
}
