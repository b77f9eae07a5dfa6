// Ways out of a view: Esc in the 3D path view's rotation pad goes back to the main loop, a close
// of the window there ends the program cleanly, and a request to end from outside (what SIGTERM
// and SIGINT become) ends it as File, Exit does, without any question, from wherever it waits.
#include "platform/host/HostSignals.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class EndRequest : public SessionTest {
  protected:
    void TearDown() override {
        host::ClearQuitRequest();
        SessionTest::TearDown();
    }
    // A square in layer 0, so that the 3D path view has something to show.
    void PutSquare() {
        std::string bytes;
        auto add = [&](uint8_t op, float x, float y) {
            const float z = 0;
            bytes.push_back(static_cast<char>(op));
            for (float v : {x, y, z}) bytes.append(reinterpret_cast<const char*>(&v), 4);
        };
        add(OpMove, 20, 20);
        for (auto [x, y] : {std::pair{60.f, 20.f}, {60.f, 50.f}, {20.f, 50.f}, {20.f, 20.f}})
            add(OpLine, x, y);
        WriteFile(DrawingLayerFileName(0), bytes);
    }
    // The 3D path view of the active layer (Tool paths, 3D path view), then the steps in its pad.
    void ScriptPathView(std::function<void()> inPad) {
        Host().ScriptWait(3000); // the start's wait
        ScriptMenuCommand(9907, 1202, [this, inPad] {
            Host().ScriptWait(300);
            inPad();
        });
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    size_t Ends() const {
        const std::string journal = ReadFile("MENUREC.TXT");
        // The end line in the menu language: "End: " in English, "Ende: " in German.
        size_t n = 0;
        for (const char* word : {"End: ", "Ende: "})
            for (size_t p = journal.find(word); p != std::string::npos;
                 p = journal.find(word, p + 1))
                ++n;
        return n;
    }
};

TEST_F(EndRequest, EscInTheRotationPadGoesBackToTheMainLoop) {
    PutSquare();
    ScriptPathView([this] {
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(100);
        ScriptQuit();
    });
    EXPECT_EQ(RunVumo(), 0) << "ended from the menu after the pad";
    EXPECT_EQ(Ends(), 1u);
}

TEST_F(EndRequest, ClosingTheWindowInThePadEndsTheProgramCleanly) {
    PutSquare();
    ScriptPathView([this] { Host().ScriptClose(); });
    EXPECT_EQ(RunVumo(), 0);
    EXPECT_EQ(Ends(), 1u);
    EXPECT_FALSE(Exists("Vumo.LCK"));
}

// With the save question at exit switched on and a drawing in work, a request to end asks
// nothing: the parameter file is written, the lock is gone, the end is journaled.
TEST_F(EndRequest, AQuitRequestEndsAsFileExitWithoutQuestions) {
    struct Case {
        const char* where;
        bool inPad;
    };
    for (const Case c : {Case{"main loop", false}, Case{"rotation pad", true}}) {
        SCOPED_TRACE(c.where);
        WriteParamFile([](std::vector<uint8_t>& g3) { g3[87] = 0; });
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        std::filesystem::last_write_time(Path("Vumo.PAR"), old);
        PutSquare();
        if (c.inPad) {
            ScriptPathView([this] { Host().ScriptCall(host::RequestQuit); });
        } else {
            Host().ScriptWait(3000);
            Host().ScriptCall(host::RequestQuit);
        }
        EXPECT_EQ(RunVumo(), 0);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(Ends(), 1u);
        EXPECT_FALSE(Exists("Vumo.LCK"));
        EXPECT_GT(std::filesystem::last_write_time(Path("Vumo.PAR")), old)
            << "the parameter file was saved";
        host::ClearQuitRequest();
        ResetProgramState();
        std::filesystem::remove(Path("MENUREC.TXT"));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
