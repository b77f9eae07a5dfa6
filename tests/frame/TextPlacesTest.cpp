// Every text of the menus and of the dialogs that the commands open must fit its place on the
// smallest screen the program supports (800 x 600), in English and in German: a walk over all
// menu groups (pop-up command lists, side panel, top line, icon menu bar) and over the first
// dialog of every command, with the text check installed.
#include "platform/TextPlaces.h"
#include "frame/HMenue.h"
#include "frame/Languages.h"
#include "frame/pVumo.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "tests/support/Session.h"
#include "text/TextEdit.h"

#include <map>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// What the walk was doing when a text overflowed: filled in by the walk, read by the check.
std::string WalkStep;
// Each overflowing text once, with the first step that showed it.
std::map<std::string, std::string>* Overflows = nullptr;

void RecordOverflow(const TTextOverflow& o) {
    std::ostringstream key;
    key << o.place << " \"" << o.text << "\" is " << o.width << " wide in a place of " << o.room;
    if (o.x || o.y) key << " (at " << o.x << ", " << o.y << ")";
    Overflows->emplace(key.str(), WalkStep);
}

class TextPlaces : public SessionTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::map<std::string, std::string> found;

    void SetUp() override {
        SessionTest::SetUp();
        ResetProgramState(800, 600);
        StartProgramWithoutLoop();
        if (std::string(GetParam()) != "EN") SwitchLanguage(GetParam());
        Overflows = &found;
        TextOverflowCheck = RecordOverflow;
    }
    void TearDown() override {
        TextOverflowCheck = nullptr;
        Overflows = nullptr;
        SessionTest::TearDown();
    }

    void RunCommand(uint16_t command) {
        WalkStep = "command " + std::to_string(command) + " (" +
                   TrimTrailingSpaces(FindMenuText(static_cast<int16_t>(command)).view()).str() +
                   ")";
        ScriptEscapes(6);
        // The relief workspace is left by its own key, not by Esc.
        Host().ScriptCall([this] {
            if (Program.Workspace == WorkspaceRelief) Host().Input().Text("X");
        });
        Host().ScriptWait(40);
        // A report shown in the text editor form closes by its close box.
        ScriptCloseTextEditor(false);
        Program.CurrentCommand = command;
        // The picture mode and the photo workspace are entered, drawn with their panels, and
        // left by their "Back to drawing" as the first choice: their own commands' texts are
        // walked by their own tests.
        const auto menuLoop = FrameServices.ShowMainMenuLoop;
        if (command == 9917 || command == 1754 || command == 9923)
            FrameServices.ShowMainMenuLoop = [] { Program.CurrentCommand = 9998; };
        try {
            DispatchMainCommand();
        } catch (const host::ScriptExhausted&) {
            ADD_FAILURE() << WalkStep << " waits for more than Esc";
        }
        FrameServices.ShowMainMenuLoop = menuLoop;
        Host().ClearScript();
        ClearKeyBuffer();
        PendingErrorCode = Code(ErrorCode::None);
    }

    int16_t MenuGroupCount() {
        return static_cast<int16_t>(FileSizeBytes("Vumo.TXT") / (kMenuLineSize * kMenuGroupLines));
    }

    void Report() {
        for (const auto& [what, step] : found)
            ADD_FAILURE() << GetParam() << ": " << what << ", in " << step;
    }
};

TEST_P(TextPlaces, EveryMenuEntryFitsItsPlace) {
    const int16_t groups = MenuGroupCount();
    ASSERT_GT(groups, 40);
    for (int16_t g : {int16_t{0}, int16_t{44}}) {
        WalkStep = "top menu line of group " + std::to_string(g);
        BuildTopMenuLine(g);
    }
    for (int16_t g = 0; g < groups; ++g) {
        WalkStep = "menu group " + std::to_string(g) + " as a pop-up list";
        ScriptEscapes(1);
        try {
            ShowMenuGroupPopup(static_cast<int16_t>(8 + 40 * (g % 10)), g);
        } catch (const host::ScriptExhausted&) {
            ADD_FAILURE() << WalkStep << " did not close on Esc";
        }
        Host().ClearScript();
        WalkStep = "menu group " + std::to_string(g) + " in the side panel";
        ReadSidePanelGroup(g);
        for (int16_t r = 0; r < kMenuGroupLines; ++r) DrawSidePanelRow(r, false);
    }
    // The icon menu bar's tabs, with the info line that hovering shows for each slot.
    for (int16_t type : {int16_t{3}, int16_t{4}, int16_t{7}, int16_t{44}, int16_t{48}}) {
        WalkStep = "icon menu bar of menu type " + std::to_string(type);
        BuildMenuBar(type, true);
        for (int s = 1; s <= kMenuSlotCount; ++s) {
            const TMenuSlot& slot = Menus.MenuSlots[static_cast<size_t>(s - 1)];
            if (slot.text.Length() > 0) DrawIconInfoLine(Str255(slot.text.view()), true, true);
        }
    }
    Report();
}

// Every command of the dispatchers' table, each up to the first question that Esc answers: the
// generic parameter dialogs, the layer lists of output and printing, the limits panel, the tool
// table, the simulation's panel and the other dialogs that open without a drawing.
TEST_P(TextPlaces, TheDialogsOfTheCommandsFitTheirTexts) {
    const auto& commands = DispatchedCommands();
    ASSERT_GT(commands.size(), 500u);
    for (uint16_t c : commands) RunCommand(c);
    Report();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextPlaces, ::testing::Values("EN", "DE"));

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
