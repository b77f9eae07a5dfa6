// The setup commands of the machine output menu, chosen by their keys: the windows open their
// first page at once, their tabs run the other pages, and each command does its work (none ends
// at the "not available" placeholder).
#include "machine/SetupWindows.h"
#include "exchange/ExchangeServices.h"
#include "frame/HMenue.h"
#include "machine/MachineMenu.h"
#include "machine/TabbedPanel.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ProgramState.h"
#include "tests/machine/MachineMenuFixture.h"
#include "tests/machine/ManualFixture.h"
#include "tests/support/Reference.h"

#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SetupWindowsTest : public MachineMenuSession {
  protected:
    // A click on a tab of the open window, then what follows.
    void ClickTab(int tab, std::function<void()> then) {
        Host().ScriptCall([this, tab, then] {
            ASSERT_TRUE(TabbedPanels.Open) << "no setup window is open";
            const TButtonRect r = TabbedPanels.Open->tabs[tab];
            const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
            ScriptClick((x1 + x2) / 2, (y1 + y2) / 2);
            then();
        });
    }
    void Esc() {
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(50);
    }
    void Enter() {
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(50);
    }
};

TEST_F(SetupWindowsTest, EverySetupCommandIsReachedFromTheMachineMenu) {
    TMachineSettings s = IsoSettings(0);
    s.ToolLengthCheck = 0;
    WriteMachineSettings(s);
    std::vector<std::string> seen;
    // 3209: the machine page runs at once; Esc leaves it, Esc closes the window.
    ScriptMenuChoice(3209, [&, this] {
        Host().ScriptCall([&] { seen.push_back(TabbedPanels.Open ? "3209 open" : "3209 shut"); });
        Esc();
        Esc();
        // 3210: tool lengths are off: the notice.
        ScriptMenuChoice(3210, [&, this] {
            Host().ScriptCall([&] {
                if (Messages.LastBoxText.find(GetText(1995, -39).str()) != std::string::npos)
                    seen.push_back("3210 notice");
            });
            Enter();
            // 3211: the job window's first tab is the clamping devices dialog: Esc asks
            // whether to leave it, Yes does; Esc then closes the window.
            ScriptMenuChoice(3211, [&, this] {
                Host().ScriptCall(
                    [&] { seen.push_back(TabbedPanels.Open ? "3211 open" : "shut"); });
                Esc();
                Host().ScriptText("J");
                Host().ScriptWait(50);
                Esc();
                // 3214: the same notice.
                ScriptMenuChoice(3214, [&, this] {
                    Messages.LastBoxText.clear();
                    Enter();
                    // 3218: the tool editor over the job's two tools.
                    ScriptMenuChoice(3218, [&, this] {
                        Esc();
                        ScriptMenuChoice(9998);
                    });
                });
            });
        });
    });
    Messages.LastBoxText.clear();
    OpenMenu();
    EXPECT_EQ(Program.CurrentCommand, 9998);
    const std::vector<std::string> expected = {"3209 open", "3210 notice", "3211 open"};
    for (const std::string& e : expected)
        EXPECT_NE(std::find(seen.begin(), seen.end(), e), seen.end()) << e;
    EXPECT_FALSE(TabbedPanels.Open) << "every window was closed";
    const std::string journal = ReadFile("MENUREC.TXT");
    for (const char* command : {"3209", "3210", "3211", "3214", "3218"})
        EXPECT_EQ(journal.find(std::string("#") + command + " : " +
                               LanguageWord(kWordNotAvailable).str()),
                  std::string::npos)
            << command;
}

TEST_F(SetupWindowsTest, ATabRunsItsPageAndAPageLeftWithEscWritesNothing) {
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    bool wrote = false;
    ScriptMenuChoice(3209, [&, this] {
        // The machine page of a DIN/ISO machine: the maximum feed first.
        Host().ScriptCall([&] {
            ASSERT_TRUE(TabbedPanels.Open);
            const TPopupWindow& w = TabbedPanels.Open->popup;
            wrote = !MatchReferencePicture(Crop(Host().Fb(), w.x1, w.y1, w.x2, w.y2),
                                           "tests/machine/data/MachinePage.png");
        });
        Host().ScriptText("9");
        Esc();
        // The axes tab: the work area X.
        ClickTab(1, [this] {
            Host().ScriptWait(50);
            Host().ScriptCall([] { EXPECT_EQ(TabbedPanels.Open->selected, 1); });
            Host().ScriptText("333");
            Enter();
            Host().ScriptKey(Key(0x71, 60)); // F2 on the work area Y: no suggestion, the end
            Host().ScriptWait(50);
            Esc();
            ScriptMenuChoice(9998);
        });
    });
    OpenMenu();
    const TMachineSettings stored = Settings();
    EXPECT_FLOAT_EQ(stored.MaxFeed, s.MaxFeed) << "the page left with Esc";
    EXPECT_FLOAT_EQ(stored.WorkAreaX, 333.0f) << "the axes page changed it";
    if (wrote) GTEST_SKIP() << "reference written";
}

TEST_F(SetupWindowsTest, OnlyTheF1KeyClosesTheWindowNotTheSemicolonThatSharesItsCode) {
    WriteMachineSettings(IsoSettings(0));
    bool openAfterSemicolon = false, openAfterF1 = true;
    ScriptMenuChoice(3209, [&, this] {
        Esc(); // the machine page; the window waits for a tab
        Host().ScriptText(";");
        Host().ScriptWait(50);
        Host().ScriptCall([&] { openAfterSemicolon = TabbedPanels.Open != nullptr; });
        Host().ScriptKey(Key(host::VkF1, 59));
        Host().ScriptWait(50);
        Host().ScriptCall([&] { openAfterF1 = TabbedPanels.Open != nullptr; });
        ScriptMenuChoice(9998);
    });
    OpenMenu();
    EXPECT_TRUE(openAfterSemicolon);
    EXPECT_FALSE(openAfterF1);
    EXPECT_EQ(Program.CurrentCommand, 9998);
}

TEST_F(SetupWindowsTest, TheToolSetupIsRefusedForTheEngraversAndTheVhf) {
    for (uint8_t type : {MachineVhf, MachineGravograph, MachineRoland3D, MachineRoland2D}) {
        TMachineSettings s = Settings();
        s.ToolLengthCheck = 5;
        TMachineJob job;
        TSetupContext c{s, type, job};
        for (auto run : {RunToolSetupWindow, StartToolLengthSetup}) {
            Messages.LastBoxText.clear();
            Host().ScriptWait(30);
            Host().ScriptKey(Key(host::VkReturn, 28));
            run(c);
            EXPECT_NE(Messages.LastBoxText.find(GetText(2443, -39).str()), std::string::npos)
                << int(type);
            EXPECT_FALSE(TabbedPanels.Open);
        }
    }
}

TEST_F(SetupWindowsTest, EditingTheJobsToolsRaisesDepthsAndHintsAtChanges) {
    TMachineJob job;
    job.Tools.resize(kJobToolLimit);
    job.Sections.resize(kJobToolLimit);
    job.ToolCount = 2;
    job.Tools[0].FEt = 0.5f;
    job.Tools[1].FEt = 1.0f;
    job.Sections[0].DeepestZ = 0.8f;
    job.Sections[1].DeepestZ = 0.2f;
    RaiseSectionDepths(job);
    EXPECT_FLOAT_EQ(job.Tools[0].FEt, 0.8f);
    EXPECT_FLOAT_EQ(job.Tools[1].FEt, 1.0f);
    TToolRecord a{}, b{};
    a.Name = b.Name = "V 30";
    EXPECT_FALSE(ToolsDiffer(a, b));
    b.StZ = 3;
    EXPECT_TRUE(ToolsDiffer(a, b)) << "the tenth number";
    b = a;
    b.WSt = 4;
    EXPECT_TRUE(ToolsDiffer(a, b));
    b = a;
    b.StepDepths[2] = 1;
    EXPECT_FALSE(ToolsDiffer(a, b)) << "the step depths are not among the ten";
    // A job that could not be analysed opens no editor.
    job.Status = JobNotRunnable;
    TMachineSettings s = Settings();
    TSetupContext c{s, MachineMimaki, job};
    Messages.LastBoxText.clear();
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28));
    EditJobToolList(c, job);
    EXPECT_NE(Messages.LastBoxText.find(GetText(840, -39).str()), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
