#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "tests/support/Session.h"

namespace vumo::test {
namespace {

class Dispatch : public SessionTest {
  protected:
    std::string JournalTail() {
        std::string j = ReadFile("MENUREC.TXT");
        return j.size() > 400 ? j.substr(j.size() - 400) : j;
    }
    // Start-up as the program runs it, without the main loop.
    void StartProgram() { StartProgramWithoutLoop(); }
    // Runs one command with a few Esc presses at hand for whatever it asks; true when it ended
    // without waiting for more input than that.
    bool RunCommand(uint16_t command) {
        for (int i = 0; i < 6; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        Program.CurrentCommand = command;
        bool ended = true;
        try {
            DispatchMainCommand();
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        Host().ClearScript();
        ClearKeyBuffer();
        return ended;
    }
};

TEST_F(Dispatch, EveryCommandOfTheTableReachesItsHandlerAndEnds) {
    StartProgram();
    const auto& commands = DispatchedCommands();
    ASSERT_GT(commands.size(), 500u);
    for (uint16_t c : commands) {
        EXPECT_TRUE(RunCommand(c))
            << "command " << c << " waits for more than Esc; last box: " << Messages.LastBoxText;
        // A command may end cancelled (the Esc), never with a file error.
        EXPECT_LE(PendingErrorCode, 1) << "command " << c << "\n" << JournalTail();
        PendingErrorCode = 0;
    }
    // A command the table does not know does nothing.
    const std::string before = ReadFile("MENUREC.TXT");
    EXPECT_TRUE(RunCommand(12));
    EXPECT_EQ(ReadFile("MENUREC.TXT"), before);
}

TEST_F(Dispatch, CommandsOfFeaturesNotInThisVersionSaySoAndJournalIt) {
    StartProgram();
    EXPECT_TRUE(RunCommand(8800));
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#8800 : nicht verfuegbar"), std::string::npos);
    EXPECT_EQ(Messages.LastBoxText, GetText(4400, -39).str());
}

TEST_F(Dispatch, QuitAsksFirst) {
    StartProgram();
    Host().ScriptWait(40);
    Host().ScriptText("N");
    Program.CurrentCommand = 9999;
    DispatchMainCommand();
    EXPECT_EQ(Program.CurrentCommand, 0);
    Host().ScriptWait(40);
    Host().ScriptText("J");
    Program.CurrentCommand = 9999;
    DispatchMainCommand();
    EXPECT_EQ(Program.CurrentCommand, 9999);
}

TEST_F(Dispatch, TheDiskCheckWantsRoomForTheActiveLayersRecords) {
    StartProgram();
    Messages.LastBoxText.clear();
    Host().ScriptKey(Key(host::VkEscape, 1));
    CheckDiskForActiveLayer(); // an empty layer needs no room
    EXPECT_TRUE(Messages.LastBoxText.empty());
}

} // namespace
} // namespace vumo::test
