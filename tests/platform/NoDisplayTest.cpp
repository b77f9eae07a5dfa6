// The program started where there is no display: it says that it cannot open a window and how
// to run it, and ends at once with an error status instead of running on unseen.
#include "platform/host/Host.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class NoDisplay : public SessionTest {};

TEST_F(NoDisplay, TheProgramSaysWhyAndEndsWithAnError) {
    // No display named, and a display named that is not there: the words say which.
    struct Case {
        const char* driver;
        const char* display;
        const char* says;
    };
    for (const Case c :
         {Case{"", "", "are not set"}, Case{"x11", "", ""}, Case{"", ":87", "cannot be opened"}}) {
        const char* driver = c.driver;
        SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + driver + " DISPLAY=" + c.display);
        const std::string program = Path("vumo").string(), out = Path("out.txt").string();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (*c.display)
                setenv("DISPLAY", c.display, 1);
            else
                unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (*driver)
                setenv("SDL_VIDEODRIVER", driver, 1);
            else
                unsetenv("SDL_VIDEODRIVER");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            freopen(out.c_str(), "w", stderr);
            freopen("/dev/null", "w", stdout);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        bool ended = false;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(ended) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        std::ifstream f(out);
        std::stringstream text;
        text << f.rdbuf();
        EXPECT_NE(text.str().find("cannot open a window"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("DISPLAY"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("xvfb-run"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find(c.says), std::string::npos) << text.str();
        EXPECT_FALSE(std::filesystem::exists(Path("Vumo.LCK"))) << "the lock was left";
    }
}

// Opening the display may fork (SDL starts the session bus on demand) and the child allocates
// before it execs: a thread running then could leave a lock held in the child for ever, and the
// start would wait for the child. So nothing is started before the display is open, and a request
// to end made meanwhile ends the program as it does by default. Shown where the display cannot be
// opened: the window fails with no thread started and SIGTERM still at its default.
TEST_F(NoDisplay, NoThreadRunsAndSigtermStaysAsItWasUntilTheDisplayIsOpen) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("DISPLAY", ":87", 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        freopen("/dev/null", "w", stderr);
        std::signal(SIGTERM, SIG_DFL);
        const auto threads = [] {
            return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                 std::filesystem::directory_iterator{});
        };
        const auto before = threads();
        const bool opened = host::MakeSdlBackend()->CreateWindow(50, 50, 800, 600);
        struct sigaction now {};
        sigaction(SIGTERM, nullptr, &now);
        // 1: the window opened, 2: a thread more, 4: SIGTERM taken over.
        _exit((opened ? 1 : 0) | (threads() != before ? 2 : 0) |
              (now.sa_handler != SIG_DFL ? 4 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the window opened, 2: a thread more, 4: SIGTERM taken";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
