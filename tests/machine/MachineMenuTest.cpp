// The machine output menu as the export dispatcher opens it with command 3200: its commands
// chosen by their keys run the job on the machine or draw it, and Back leaves it.
#include "machine/MachineMenu.h"
#include "exchange/ExchangeServices.h"
#include "frame/HMenue.h"
#include "platform/HGRAF.h"
#include "state/ProgramState.h"
#include "tests/machine/IsoJobFixture.h"

#include <filesystem>

namespace vumo::test {
namespace {

namespace fs = std::filesystem;

class MachineMenuTest : public IsoJobTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        StartProgramWithoutLoop();
        WriteRecords("JOB.TMP", TwoToolJob());
    }

    // Once the menu waits: the hot key of the command's side-panel row.
    void ScriptMenuChoice(uint16_t command, std::function<void()> then = {}) {
        Host().ScriptCall([this, command, then] {
            char key = 0;
            for (const TSidePanelRow& row : Menus.SidePanelRows)
                if (key == 0 && row.command == command) key = row.hotKey;
            ASSERT_NE(key, 0) << "the menu does not offer command " << command;
            Host().ScriptText(std::string(1, key));
            if (then) {
                Host().ScriptWait(50);
                then();
            }
        });
    }

    // The export menu hands the path file over in the output state of the screen.
    void OpenMenu() {
        Program.MainFrameActive = 0;
        EXPECT_TRUE(DispatchFileCommand(3200, "JOB.TMP", false));
        EXPECT_TRUE(Host().ScriptDone());
    }
};

TEST_F(MachineMenuTest, TheMenuRunsTheJobOnTheMachineOfItsSettingsUntilBack) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    // The side panel names the machine type of the settings.
    Host().ScriptCall([] {
        EXPECT_NE(Menus.SidePanelRows[13].text.str().find("DIN/ISO"), std::string::npos)
            << Menus.SidePanelRows[13].text.str();
    });
    ScriptMenuChoice(3224, [this] { ScriptMenuChoice(9998); });
    OpenMenu();
    EXPECT_EQ(Program.CurrentCommand, 9998);
    std::vector<TSegment> expected;
    AddOutlines(expected, 0.5);
    AddBallPath(expected);
    ExpectCuts(ReplayIsoProgram(ReadFile("AUSGABE.TXT"), 0), expected, "run from the menu");
    // The run wrote the settings back: the machine stands at the park position.
    EXPECT_EQ(float{Settings().LastX}, 5.0f);
    EXPECT_FALSE(ReadFile("MENUREC.TXT").find("nicht verfuegbar") != std::string::npos);
}

TEST_F(MachineMenuTest, DrawingTheJobFromTheMenuWritesNoProgram) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    ScriptMenuChoice(3226, [this] { ScriptMenuChoice(9998); });
    OpenMenu();
    EXPECT_FALSE(fs::exists(Path("AUSGABE.TXT")));
    EXPECT_EQ(float{Settings().LastX}, 0.0f);
}

} // namespace
} // namespace vumo::test
