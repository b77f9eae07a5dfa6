// A request from outside to end the program (SIGTERM, SIGINT) belongs to the host it was made
// under: a host installed after it in the same process starts with no request pending and is
// not ending.
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "platform/host/HostSignals.h"

#include <gtest/gtest.h>

#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Whether the installed host hands out the quit message of a request among its waiting messages.
bool HandsOutQuitRequest() {
    host::Message m{};
    for (int k = 0; k < 100 && host::Current().PollMessage(m); ++k)
        if (m.id == host::MsgQuit && m.wParam == host::kQuitRequested) return true;
    return false;
}

TEST(HostQuitRequest, AHostInstalledAfterARequestStartsWithoutIt) {
    // A request that the first host never handed out.
    host::Install(std::make_unique<host::HeadlessBackend>());
    host::RequestQuit();
    host::Uninstall();
    host::Install(std::make_unique<host::HeadlessBackend>());
    EXPECT_FALSE(HandsOutQuitRequest()) << "the old request reached the new host";
    EXPECT_FALSE(host::EndingOnRequest());
    host::Uninstall();

    // A request the first host handed out: its program was ending on it, the next one is not.
    host::Install(std::make_unique<host::HeadlessBackend>());
    host::RequestQuit();
    EXPECT_TRUE(HandsOutQuitRequest());
    EXPECT_TRUE(host::EndingOnRequest());
    host::Uninstall();
    host::Install(std::make_unique<host::HeadlessBackend>());
    EXPECT_FALSE(host::EndingOnRequest()) << "the new program would end without its questions";
    EXPECT_FALSE(HandsOutQuitRequest());
    host::Uninstall();
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
