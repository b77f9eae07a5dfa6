// The imports of outside files as the file dispatcher runs them: the parameter file loaded, the
// files looked for in the program folder, the name typed into the file dialog.
#pragma once

#include "frame/FileDispatcher.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <string>

namespace vumo::test {

class ImportTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        Str255 folder = Program.WorkFolder;
        WriteParamGroup(50, &folder, sizeof folder);
    }
    // Runs the import command into the active layer with the file typed, then answers that many
    // boxes with Enter; true when the dispatcher handled the command.
    bool RunImport(uint16_t command, const std::string& file, int boxes = 0) {
        Host().ScriptWait(20);
        Host().ScriptText(file);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
        for (int i = 0; i < boxes; ++i) {
            Host().ScriptWait(40);
            AnswerBoxes(1);
        }
        Program.CurrentCommand = command;
        return DispatchFileCommand(command, CurrentLayerFileName().view(), false);
    }
};

} // namespace vumo::test
