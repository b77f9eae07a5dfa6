// The machine output menu as the export dispatcher opens it with command 3200, on a two-tool job,
// with its commands chosen by the hot keys of their side-panel rows.
#pragma once

#include "exchange/ExchangeServices.h"
#include "frame/FileDispatcher.h"
#include "frame/HMenue.h"
#include "state/ProgramState.h"
#include "tests/machine/IsoJobFixture.h"

#include <functional>
#include <string>

namespace vumo::test {

class MachineMenuSession : public IsoJobTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        StartProgramWithoutLoop();
        WriteRecords("JOB.TMP", TwoToolJob());
    }

    // Once the menu waits: the hot key of the command's side-panel row, then what follows.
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

} // namespace vumo::test
