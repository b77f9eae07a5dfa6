// The relief workspace: its one table holds every command of the workspace once; the status panel
// counts the parking file's paths; headless sessions open it from the main dispatcher in modes 44
// (with the status panel, gone after the first command), 45 and 48, walk the side menu's groups,
// leave it by 9900, by a main tab and by quitting, give the view back after the rendered image,
// refuse the path commands without relief paths and name the commands whose features come later.
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/ReliefViewFixture.h"
#include "tests/support/Reference.h"

#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/WindowTitle.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/generators/ReliefGradient.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/workspace/ReliefSizeBox.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/Progress.h"
#include "state/ReliefSettings.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/TiffFixture.h"
#include "vectordata/HrpFile.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The cache file of object 1 (the program names it with its own separators).
std::filesystem::path CacheOfObject1() {
    const std::string name = ReliefObjectCacheName(1);
    return std::filesystem::current_path() / name.substr(name.find_last_of("\\/") + 1);
}

// The commands of the workspace's switch, as the workspace's description lists them.
const std::vector<uint16_t> kWorkspaceCommands = [] {
    std::vector<uint16_t> c = {
        11,   859,  944,  945,  1002, 1092, 1102, 1103, 1105, 1106, 1107, 1111, 1114, 1115,
        1116, 1201, 1202, 1701, 1702, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717,
        1718, 1719, 1720, 1721, 1722, 1723, 1724, 1725, 1726, 1727, 1728, 1729, 1730, 1731,
        1732, 1733, 1734, 1735, 1736, 1737, 1738, 1739, 1740, 1741, 1742, 1743, 1746, 1747,
        1748, 1749, 1750, 1751, 1752, 1756, 1757, 1758, 1759, 1760, 1761, 1762, 1765, 1766,
        1767, 1768, 1769, 1770, 1771, 1772, 1773, 1774, 1775, 1776, 1777, 1778, 1779, 1780,
        1781, 1782, 1783, 1784, 1785, 1786, 1787, 1788, 1789, 1800, 1801, 1802, 1803, 1804,
        1805, 1806, 1807, 1808, 1809, 1811, 1812, 1813, 1814, 1817, 1818, 1820, 1821, 1822,
        1829, 3095, 3096, 3123, 3192, 3194, 3195, 3301, 3302, 3303, 3304, 3305, 3306, 3307,
        3308, 3309, 3310, 3311, 3314, 3316, 7901, 7902, 7926, 7927, 9900};
    for (uint16_t g = 9901; g <= 9950; ++g) c.push_back(g);
    return c;
}();

TEST(ReliefWorkspaceTable, HoldsEveryCommandOfTheWorkspaceInOneRowAndNoOther) {
    std::map<uint16_t, int> rowOf;
    for (const TCommandListing& l : ListCommands(ReliefWorkspaceRows())) {
        const auto [at, isNew] = rowOf.emplace(l.command, l.row);
        EXPECT_TRUE(isNew) << l.command << " in rows " << at->second << " and " << l.row;
    }
    const std::set<uint16_t> wanted(kWorkspaceCommands.begin(), kWorkspaceCommands.end());
    for (uint16_t c : wanted) EXPECT_TRUE(rowOf.count(c)) << c << " has no row";
    for (const auto& [c, row] : rowOf) EXPECT_TRUE(wanted.count(c)) << c << " is no command here";
    // A command the table does not know does nothing.
    EXPECT_FALSE(RunReliefWorkspaceCommand(12));
    EXPECT_FALSE(RunReliefWorkspaceCommand(9998));
}

// ---- The status panel's count of the parking file ------------------------------------------

TVectorRecord V(uint8_t op, float x, float y) {
    return TVectorRecord{op, x, y, 0.0f};
}

class ReliefStatus : public SessionTest {
  protected:
    void Parking(const std::vector<TVectorRecord>& records) {
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(records.data()),
                                        records.size() * sizeof(TVectorRecord)));
    }
};

TEST_F(ReliefStatus, CountsPointsAndJudgesEachPathByItsStartAndTheLastLinePoint) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> records;
        TReliefContourCount expected;
    };
    const std::vector<TVectorRecord> square = {V(OpMove, 0, 0), V(OpLine, 10, 0), V(OpLine, 10, 10),
                                               V(OpLine, 0, 10), V(OpLine, 0, 0)};
    std::vector<TVectorRecord> twoSquares = square;
    for (TVectorRecord r : square) twoSquares.push_back({r.Op, r.X + 20, r.Y, 0});
    const Case cases[] = {
        {"empty", {}, {0, 0, 0}},
        {"two paths that end on their starts", twoSquares, {10, 2, 0}},
        {"an open path, 3D lines",
         {V(OpMove, 0, 0), V(OpLine3D, 5, 0), V(OpLine3D, 5, 5)},
         {3, 0, 1}},
        // An open path to (0, 0); then a start followed at once by the next start, judged against
        // the line point before it, which is where the lone start lies: closed; the last path
        // ends within 0.001 mm of its start: closed.
        {"a lone start",
         {V(OpMove, 5, 5), V(OpLine, 0, 0), V(OpMove, 0, 0), V(OpMove, 9, 9),
          V(OpLine, 9, 9.0005f)},
         {5, 2, 1}},
        // Closed within 0.001 mm; records of other ops are not counted.
        {"nearly closed, other ops",
         {V(OpMove, 1, 1), V(200, 0, 0), V(OpLine, 4, 1), V(OpLine, 1.0004f, 1)},
         {3, 1, 0}},
        // A start without any line point after it is judged only by a later start.
        {"starts only", {V(OpMove, 1, 1)}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Parking(c.records);
        const TReliefContourCount n = CountReliefContours(WorkFile(kVekArZw).view());
        EXPECT_EQ(n.points, c.expected.points) << c.what;
        EXPECT_EQ(n.closed, c.expected.closed) << c.what;
        EXPECT_EQ(n.open, c.expected.open) << c.what;
    }
    // A missing file counts nothing.
    std::filesystem::remove(Path(kVekArZw));
    const TReliefContourCount none = CountReliefContours(WorkFile(kVekArZw).view());
    EXPECT_EQ(none.points + none.closed + none.open, 0);
}

TEST_F(ReliefStatus, PanelShowsSizeDirectionDescriptionAndCounts) {
    StartProgramWithoutLoop();
    WriteFile(kWorkReliefFile,
              ReliefBytes(TRows(30, std::vector<int16_t>(40, 7)), 0.5f, 0.01f, "R1", "A test"));
    Parking({V(OpMove, 0, 0), V(OpLine, 1, 0), V(OpLine, 0, 0), V(OpMove, 5, 5), V(OpLine, 6, 6)});
    Params.ReliefInvert = 0;
    TLabelValue p[7];
    ReliefWorkspaceStatusPairs(p);
    EXPECT_EQ(p[0].label.str(), GetText(1803, -29).str());
    EXPECT_EQ(p[0].value.str(), "40x30");
    EXPECT_EQ(p[1].value.str(), GetText(337, -8).str());
    EXPECT_EQ(p[2].label.str(), "A test");
    EXPECT_EQ(p[3].value.str(), ""); // there are contours
    EXPECT_EQ(p[4].value.str(), "5");
    EXPECT_EQ(p[5].value.str(), "1");
    EXPECT_EQ(p[6].value.str(), "1");
    EXPECT_EQ(p[6].label.str(), GetText(672, -39).str());

    // No rows, no contours, the other height direction and a description too wide for the panel.
    WriteFile(kWorkReliefFile, ReliefBytes(TRows{}, 0.5f, 0.01f, "", std::string(63, 'W')));
    Parking({});
    Params.ReliefInvert = 1;
    ReliefWorkspaceStatusPairs(p);
    const std::string none = GetText(1409, -20).str();
    EXPECT_EQ(p[0].value.str(), none);
    EXPECT_EQ(p[1].value.str(), GetText(336, -8).str());
    EXPECT_LT(p[2].label.Length(), 63);
    EXPECT_LE(TextWidthSized(p[2].label, 7, 12), 272);
    EXPECT_GT(TextWidthSized(p[2].label + "W", 7, 12), 272);
    EXPECT_EQ(p[3].value.str(), none);
    EXPECT_EQ(p[4].value.str(), "0");
    EXPECT_EQ(p[5].value.str(), "0");
    EXPECT_EQ(p[6].value.str(), "0");
}

TEST(ReliefSizeBox, GivesGridPointsAndMillimetresFromThePitches) {
    TReliefHeader h;
    h.Rows = 30, h.Columns = 40, h.PitchX = 0.5f, h.PitchY = 0.25f;
    Str255 points, mm;
    ReliefSizeLines(h, points, mm);
    EXPECT_EQ(points.str(), "40 x 30");
    EXPECT_EQ(mm.str(), "19.50 x 7.25 mm");
    h.Rows = 0;
    ReliefSizeLines(h, points, mm);
    EXPECT_TRUE(points.Empty() && mm.Empty());
}

// ---- The start options ---------------------------------------------------------------------

TEST(ReliefWorkspaceOptions, RebuildTheMenusOnlyWhenTheOptionsChangedThem) {
    static std::vector<std::string> calls;
    static bool changed = false;
    calls.clear();
    ReliefWorkspaceFrame.StartOptionsMenu = [] { return changed; };
    ReliefWorkspaceFrame.BuildTopMenuLine = [](int16_t g) {
        calls.push_back("top " + std::to_string(g));
    };
    FrameServices.RestoreMainScreen = [](int16_t g) {
        calls.push_back("screen " + std::to_string(g));
    };
    RunReliefWorkspaceCommand(7901);
    EXPECT_TRUE(calls.empty());
    changed = true;
    RunReliefWorkspaceCommand(7902);
    EXPECT_EQ(calls, (std::vector<std::string>{"top 0", "screen 2"}));
}

// ---- Sessions ------------------------------------------------------------------------------

class ReliefWorkspaceSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        WriteFile(kWorkReliefFile,
                  ReliefBytes(TRows(30, std::vector<int16_t>(40, 7)), 0.5f, 0.01f, "R1", "A test"));
        // The steps below wait for the input loop: it says when it reads.
        inputLoop = FrameServices.ShowMainMenuLoop;
        FrameServices.ShowMainMenuLoop = [] {
            reading = true;
            inputLoop();
            reading = false;
        };
    }
    static inline bool reading = false;
    static inline void (*inputLoop)() = nullptr;

    // What the session does, in order: a command chosen once the input loop reads (after a look
    // at the screen), or the box that the last command shows closed.
    struct TStep {
        std::function<void()> look;
        uint16_t command = 0;
        bool closeBox = false;
        bool keys = false; // look types into the dialog of the last command
    };
    std::deque<TStep> steps_;
    int spins_ = 0;
    void Then(std::function<void()> look, uint16_t command) {
        steps_.push_back({std::move(look), command, false});
    }
    void Choose(uint16_t command) { Then({}, command); }
    void CloseBox() { steps_.push_back({{}, 0, true}); }
    void Drive() {
        if (!steps_.empty()) {
            TStep& s = steps_.front();
            if (s.keys && !reading) {
                s.look();
                steps_.pop_front();
            } else if (s.closeBox && !reading && !Messages.LastBoxText.empty()) {
                Host().Input().Key(Key(host::VkReturn, 28));
                steps_.pop_front();
            } else if (!s.closeBox && !s.keys && reading) {
                if (s.look) s.look();
                Messages.LastBoxText.clear();
                Program.CurrentCommand = s.command;
                Program.CommandPending = 1;
                steps_.pop_front();
            }
        }
        // A step that never comes to pass ends the session instead of waiting for ever.
        if (steps_.empty() || ++spins_ > 3000) return;
        Host().ScriptWait(40);
        Host().ScriptCall([this] { Drive(); });
    }
    // The tab command runs through the main dispatcher with the steps; true when the workspace
    // ended within them.
    bool Open(uint16_t tab) {
        Host().ScriptWait(40);
        Host().ScriptCall([this] { Drive(); });
        Program.CurrentCommand = tab;
        bool ended = true;
        try {
            DispatchMainCommand();
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        reading = false;
        Host().ClearScript();
        spins_ = 0;
        return ended && steps_.empty();
    }
    // The state seen in the loop.
    struct TSeen {
        int16_t menuMode = -1;
        uint16_t workspace = 99;
        uint8_t active = 0;
        std::string title;
        std::string box;
    };
    std::function<void()> See(TSeen& seen) {
        return [&seen] {
            seen.menuMode = Program.MenuMode;
            seen.workspace = Program.Workspace;
            seen.active = Program.ReliefWorkspaceActive;
            seen.title = BuildWindowTitle(kProgramVersion).str();
            seen.box = Messages.LastBoxText;
        };
    }
    std::function<void()> Grab(host::Framebuffer& fb) {
        return [this, &fb] { fb = Host().Fb(); };
    }
    // The status panel's title bar lies at the top left of the view: a blue bar, where the view
    // itself is grey.
    bool PanelShown(const host::Framebuffer& fb) const {
        const TAreaRecord& a = ScreenLayout.GraphicArea;
        int blue = 0;
        for (int x = a.left + 150; x < a.left + 300; ++x) {
            const uint32_t p = fb.At(x, a.top + 12);
            const int r = (p >> 16) & 0xFF, b = p & 0xFF;
            blue += b > r + 60;
        }
        return blue == 150;
    }
};

TEST_F(ReliefWorkspaceSession, Mode44ShowsTheStatusPanelUntilTheFirstCommand) {
    host::Framebuffer first, second;
    TSeen seen;
    Then(
        [&] {
            first = Host().Fb();
            See(seen)();
        },
        1102);
    Then(Grab(second), 9900);
    ASSERT_TRUE(Open(9944));
    EXPECT_EQ(seen.menuMode, 44);
    EXPECT_EQ(seen.workspace, WorkspaceRelief);
    EXPECT_EQ(seen.active, 1);
    // The title shows the relief's size ((count - 1) x pitch) and its header's name and text.
    EXPECT_NE(seen.title.find(" - {19.500mm x 29.000mm} - \"R1 : A test\""), std::string::npos)
        << seen.title;
    EXPECT_TRUE(PanelShown(first));
    EXPECT_FALSE(PanelShown(second));
    // Left: the main state is back.
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Program.ReliefWorkspaceActive, 0);
    EXPECT_EQ(BuildWindowTitle(kProgramVersion).str().find("19.500mm"), std::string::npos);
    bool wrote = !MatchReferencePicture(first, "tests/relief/data/ReliefWorkspace44.png");
    wrote =
        !MatchReferencePicture(second, "tests/relief/data/ReliefWorkspace44Redrawn.png") || wrote;
    if (wrote) GTEST_SKIP() << "wrote the references";
}

TEST_F(ReliefWorkspaceSession, Modes45And48ShowNoPanelAndLeaveOn9900InTheirOwnGroup) {
    for (uint16_t tab : {9945, 9948}) {
        SCOPED_TRACE(tab);
        // The side menu of the drawing tab before; it comes back after the workspace.
        Program.MenuMode = 4;
        host::Framebuffer fb;
        TSeen seen;
        Then(
            [&] {
                fb = Host().Fb();
                See(seen)();
            },
            9900);
        ASSERT_TRUE(Open(tab));
        EXPECT_EQ(seen.menuMode, tab - 9900);
        EXPECT_EQ(seen.workspace, WorkspaceRelief);
        EXPECT_FALSE(PanelShown(fb));
        EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
        EXPECT_EQ(Program.MenuMode, 4);
        if (tab == 9948 && !MatchReferencePicture(fb, "tests/relief/data/ReliefWorkspace48.png"))
            GTEST_SKIP() << "wrote the reference";
    }
}

TEST_F(ReliefWorkspaceSession, Command9900OutsideTheOwnGroupReturnsToGroup44) {
    // Mode 44: group 46, back to 44, then out.
    TSeen in46, back, stillIn;
    Choose(9946);
    Then(See(in46), 9900);
    Then(See(back), 9900);
    ASSERT_TRUE(Open(9944));
    EXPECT_EQ(in46.menuMode, 46);
    EXPECT_EQ(back.menuMode, 44);
    EXPECT_EQ(back.workspace, WorkspaceRelief);
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);

    // Mode 48: from group 49 the first 9900 shows group 44, which is not the mode's own: a second
    // 9900 stays too; only in group 48 it leaves.
    Choose(9949);
    Choose(9900);
    Then(See(stillIn), 9900);
    Choose(9948);
    Choose(9900);
    ASSERT_TRUE(Open(9948));
    EXPECT_EQ(stillIn.menuMode, 44);
    EXPECT_EQ(stillIn.workspace, WorkspaceRelief);
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
}

TEST_F(ReliefWorkspaceSession, AMainTabEndsTheWorkspaceAndIsRememberedForTheWayBack) {
    TSeen seen;
    Host().ScriptWait(80);
    Host().ScriptCall([this, &seen] {
        See(seen)();
        const TButtonRect& r = Menus.SlotRects[0];
        const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(100);
    });
    Program.MenuMode = 4;
    ASSERT_TRUE(Open(9945));
    EXPECT_EQ(seen.workspace, WorkspaceRelief);
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Program.ReliefWorkspaceActive, 0);
    // The first tab is the file tab, whose group the side menu shows next.
    EXPECT_EQ(Menus.SavedMenuMode, 2);
    EXPECT_EQ(Program.MenuMode, 2);
}

TEST_F(ReliefWorkspaceSession, QuittingEmptiesTheSelectionAndRecountsTheReliefVectorLayer) {
    const int16_t layer = Params.ReliefVectorLayer;
    const std::vector<TVectorRecord> path = {V(OpMove, 0, 0), V(OpLine, 3, 4)};
    const std::string bytes(reinterpret_cast<const char*>(path.data()), path.size() * 13);
    WriteFile(DrawingLayerFileName(layer), bytes);
    Drawing.LayerRecordCount[layer] = 77;
    Choose(9999);
    // The dispatcher's steps after the workspace find an empty selection: nothing to merge.
    ASSERT_TRUE(Open(9944));
    EXPECT_EQ(Program.CurrentCommand, 9999); // the main loop ends the program next
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Drawing.LayerRecordCount[layer], 2);
}

TEST_F(ReliefWorkspaceSession, PathCommandsWithoutReliefPathsShowMessage1254Only) {
    const std::string refusal = ErrorTextByNumber(1254).str();
    std::vector<TSeen> seen(4);
    int i = 0;
    for (uint16_t c : {1201, 1202, 3123, 9926}) {
        Choose(c);
        CloseBox();
        Then(See(seen[i++]), c == 9926 ? 9900 : 0);
    }
    const std::string journal = ReadFile("MENUREC.TXT");
    ASSERT_TRUE(Open(9945));
    for (TSeen& s : seen) EXPECT_NE(s.box.find(refusal), std::string::npos) << s.box;
    // Nothing else ran: no placeholder, no 3D view.
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str(), journal.size()),
              std::string::npos);

    // With relief paths marked, 9926 goes on to its output, which finds no path layer file.
    auto g5 = ReadGroup<TPathViewSettings>();
    reinterpret_cast<uint8_t*>(&g5)[2723] = 1;
    WriteGroup(g5);
    ASSERT_TRUE(ClearingOptionEquals(1));
    TSeen output;
    Choose(9926);
    CloseBox();
    Then(See(output), 9900);
    ASSERT_TRUE(Open(9945));
    EXPECT_NE(output.box.find(ErrorTextByNumber(42).str()), std::string::npos) << output.box;
    EXPECT_EQ(ReadFile("MENUREC.TXT").find("#9926 : " + LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

TEST_F(ReliefWorkspaceSession, TheSizeBoxGrowsToHoldTheLinesOfAWideRelief) {
    // 20,000 points a row at 1 mm: the millimetre line is wider than the box's usual width.
    WriteFile(kWorkReliefFile, ReliefBytes(TRows(3, std::vector<int16_t>(20000, 7)), 1.0f, 0.01f));
    const host::Framebuffer before = Host().Fb();
    DrawReliefSizeBox();
    const host::Framebuffer after = Host().Fb();
    const int right = ScreenLayout.GraphicArea.right - 2;
    int changed = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = right + 1; x < after.width; ++x)
            if (after.At(x, y) != before.At(x, y)) ++changed;
    EXPECT_EQ(changed, 0) << "pixels drawn right of the box";
    // The text did go somewhere: the box is there.
    int inside = 0;
    for (int x = right - 200; x <= right; ++x)
        if (after.At(x, ScreenLayout.GraphicArea.bottom - 20) !=
            before.At(x, ScreenLayout.GraphicArea.bottom - 20))
            ++inside;
    EXPECT_GT(inside, 0);
}

TEST_F(ReliefWorkspaceSession, TheInformationPanelAndTheDistanceRunFromTheTable) {
    host::Framebuffer panel;
    const size_t journalAtStart = ReadFile("MENUREC.TXT").size();
    // Inside each command: the panel is up and a right click closes it; Esc ends the measuring
    // at its first position.
    Choose(1750);
    steps_.push_back({[this, &panel] {
                          // Once the command waits for the mouse.
                          Host().ScriptWait(100);
                          Host().ScriptCall([this, &panel] { panel = Host().Fb(); });
                          Host().ScriptMouseButton(host::MouseButton::Right, true, 700, 500);
                          Host().ScriptWait(30);
                          Host().ScriptMouseButton(host::MouseButton::Right, false, 700, 500);
                          Host().ScriptWait(30);
                      },
                      0, false, true});
    Choose(1776);
    steps_.push_back({[this] {
                          Host().ScriptWait(100);
                          Host().ScriptKey(Key(host::VkEscape, 1));
                          Host().ScriptWait(20);
                      },
                      0, false, true});
    Choose(9900);
    ASSERT_TRUE(Open(9945)) << steps_.size() << " steps left; "
                            << ReadFile("MENUREC.TXT").substr(journalAtStart);
    const std::string journal = ReadFile("MENUREC.TXT").substr(journalAtStart);
    EXPECT_NE(journal.find("#1750"), std::string::npos) << journal;
    EXPECT_NE(journal.find("#1776"), std::string::npos) << journal;
    EXPECT_EQ(journal.find(LanguageWord(kWordNotAvailable).str()), std::string::npos) << journal;
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    ASSERT_GT(panel.width, 0);
    if (!MatchReferencePicture(panel, "tests/relief/data/ReliefInfoCommand.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ReliefWorkspaceSession, FilterDifferenceMeasuringAndHeightCommandsRunFromTheTable) {
    const size_t journalAtStart = ReadFile("MENUREC.TXT").size();
    host::Framebuffer filters, difference;
    // Each command waits in its menu, its rectangle or its question until Esc; the volume shows
    // its box.
    auto esc = [this](host::Framebuffer* grab) {
        steps_.push_back({[this, grab] {
                              Host().ScriptWait(100);
                              if (grab) Host().ScriptCall([this, grab] { *grab = Host().Fb(); });
                              Host().ScriptKey(Key(host::VkEscape, 1));
                              Host().ScriptWait(20);
                          },
                          0, false, true});
    };
    const uint16_t commands[] = {1741, 1780, 1749, 1802, 1718, 1779, 1758};
    for (uint16_t c : commands) {
        Choose(c);
        esc(c == 1741 ? &filters : c == 1780 ? &difference : nullptr);
    }
    TSeen volume;
    Choose(1709);
    CloseBox();
    Then(See(volume), 9900);
    ASSERT_TRUE(Open(9945)) << steps_.size() << " steps left; "
                            << ReadFile("MENUREC.TXT").substr(journalAtStart);
    const std::string journal = ReadFile("MENUREC.TXT").substr(journalAtStart);
    for (uint16_t c : commands) EXPECT_NE(journal.find("#" + std::to_string(c)), std::string::npos);
    EXPECT_EQ(journal.find(LanguageWord(kWordNotAvailable).str()), std::string::npos) << journal;
    // A flat relief of 30 x 40 points: nothing lies above its lowest height.
    EXPECT_NE(volume.box.find(GetText(2348, -39).str() + " ="), std::string::npos) << volume.box;
    EXPECT_NE(volume.box.find("0.000 mm"), std::string::npos) << volume.box;
    ASSERT_GT(filters.width, 0);
    ASSERT_GT(difference.width, 0);
    const bool same = MatchReferencePicture(filters, "tests/relief/data/ReliefFilterMenu.png");
    if (!MatchReferencePicture(difference, "tests/relief/data/ReliefDifferenceMenu.png") || !same)
        GTEST_SKIP() << "wrote the reference";
}

// ---- The relief's files, undo and inspection through the workspace ------------------------

class ReliefWorkspaceFiles : public ReliefWorkspaceSession {
  protected:
    void SetUp() override {
        ReliefWorkspaceSession::SetUp();
        savedChoose_ = FrameServices.ChooseFile;
        std::filesystem::create_directories(Path("RELIEFS"));
        asked_.clear();
    }
    void TearDown() override {
        FrameServices.ChooseFile = savedChoose_;
        ReliefWorkspaceSession::TearDown();
    }
    // The file dialog answers with this file of the folder "RELIEFS" and keeps the file classes
    // it was asked for.
    static void Answer(const std::string& name) {
        answer_ = std::string(Program.WorkFolder.view()) + "RELIEFS\\" + name;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t fileClass, uint8_t,
                                      Str255& out) {
            asked_.push_back(fileClass);
            out = Str255(answer_);
        };
    }
    // Keys typed into the dialog that the last command shows.
    void Type(std::function<void()> keys) { steps_.push_back({std::move(keys), 0, false, true}); }
    std::string Work() const { return ReadFile(kWorkReliefFile); }
    static inline std::string answer_;
    static inline std::vector<int> asked_;
    decltype(FrameServices.ChooseFile) savedChoose_ = nullptr;
};

TEST_F(ReliefWorkspaceFiles, LoadSaveExchangeUndoAndInspectInOneSession) {
    const TRows a = {{1, 2, 3}, {4, 5, 6}};
    const TRows b = {{7, 7, 7, 7}, {8, 9, 10, 11}, {2, 9, 10, 11}};
    WriteFile("RELIEFS/A.HRL", ReliefBytes(a, 0.5f, 0.01f, "A"));
    WriteFile("B.TMR", ReliefBytes(b, 0.5f, 0.01f, "B"));
    TNoProgress none;
    ASSERT_EQ(PackHrpFile(Path("B.TMR").string(), Path("RELIEFS/B.HRP").string(), none),
              THrpError::None);
    WriteFile("RELIEFS/dish.bff", Fixture("dish.bff"));
    const size_t journalAtStart = ReadFile("MENUREC.TXT").size();

    std::map<std::string, std::string> at; // the working relief after each step
    std::map<std::string, std::string> box;
    bool panel = false;
    auto keep = [this, &at, &box](const std::string& step) {
        return [this, &at, &box, step] {
            at[step] = Work();
            box[step] = Messages.LastBoxText;
        };
    };
    auto setSaveClass = [&](const char* yesNo) {
        Choose(1782);
        Type([this, yesNo] {
            Host().ScriptText(yesNo);
            Host().ScriptWait(20);
            Host().ScriptKey(Key(host::VkF1, 59));
        });
    };
    uint8_t classAfterNo = 9, classAfterYes = 9;
    Then(
        [&] {
            panel = PanelShown(Host().Fb());
            Answer("A.HRL");
        },
        1751);
    Then(
        [&] {
            keep("hrl")();
            Answer("B.HRP");
        },
        1751);
    Then(keep("hrp"), 0);
    setSaveClass("n");
    Then(
        [&] {
            classAfterNo = ReadGroup<TReliefSettings>().SaveFileClass;
            Answer("SAVED.HRL");
            SaveReliefCommand();
        },
        0);
    setSaveClass("y");
    Then(
        [&] {
            classAfterYes = ReadGroup<TReliefSettings>().SaveFileClass;
            Answer("SAVED.HRP");
            SaveReliefCommand();
            Answer("OUT.RLF");
        },
        3302);
    CloseBox(); // the pitches differ: the X pitch is written
    Then(keep("rlf out"), 3301);
    Then(
        [&] {
            keep("rlf in")();
            Answer("dish.bff");
        },
        3305);
    Then(keep("bff"), 1771);
    // An edit of the relief keeps its undo copy first, as the relief's editing commands do.
    const std::string edited = ReliefBytes(a, 0.5f, 0.01f, "EDITED");
    Then(
        [&] {
            keep("background")();
            SaveReliefUndo();
            WriteFile(kWorkReliefFile, edited);
        },
        1702);
    Then(keep("undone"), 1701);
    // The section view follows the mouse over the relief until a right click ends it.
    host::Framebuffer before, during, overlaid;
    Then(
        [&] {
            keep("redone")();
            before = Host().Fb();
            const TAreaRecord& g = ScreenLayout.GraphicArea;
            const int x = (g.left + g.right) / 2, y = (g.top + g.bottom) / 2;
            Host().ScriptWait(60);
            Host().ScriptMouseMove(x, y);
            Host().ScriptWait(60);
            Host().ScriptMouseMove(x + 3, y + 2);
            Host().ScriptWait(60);
            Host().ScriptCall([&] { during = Host().Fb(); });
            Host().ScriptMouseButton(host::MouseButton::Right, true, x + 3, y + 2);
            Host().ScriptWait(30);
            Host().ScriptMouseButton(host::MouseButton::Right, false, x + 3, y + 2);
        },
        1710);
    // The overlays: the parking file's paths across the relief.
    Then(
        [&] {
            const std::vector<TVectorRecord> cross = {V(OpMove, 0, 0), V(OpLine, 20, 15),
                                                      V(OpMove, 0, 15), V(OpLine, 20, 0)};
            WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(cross.data()),
                                            cross.size() * sizeof(TVectorRecord)));
            ReliefDisplay.ReliefVec2Shown = 0;
            RedrawFile(Str255(), 7);
            before = Host().Fb();
            ReliefDisplay.ReliefVec2Shown = 1;
        },
        1716);
    Then(Grab(overlaid), 9900);
    const bool ended = Open(9944);
    EXPECT_TRUE(ended) << steps_.size() << " steps left";

    EXPECT_TRUE(panel);
    // Loaded from ".HRL" as it is, from ".HRP" unpacked; the undo copy is the relief before.
    EXPECT_EQ(at["hrl"], ReliefBytes(a, 0.5f, 0.01f, "A"));
    EXPECT_EQ(ReadRelief(at["hrp"]).Rows, b);
    EXPECT_EQ(ReadRelief(at["hrp"]).Header.Name.view(), "B");
    // Saved in the file class the options dialog set: raw, then packed.
    EXPECT_EQ(+classAfterNo, 0);
    EXPECT_EQ(+classAfterYes, 1);
    ASSERT_GE(asked_.size(), 4u);
    EXPECT_EQ(asked_[2], 6);
    EXPECT_EQ(asked_[3], 13);
    EXPECT_EQ(ReadFile("RELIEFS/SAVED.HRL"), at["hrp"]);
    ASSERT_EQ(UnpackHrpFile(Path("RELIEFS/SAVED.HRP").string(), Path("BACK.TMR").string(), none),
              THrpError::None);
    EXPECT_EQ(ReadRelief(ReadFile("BACK.TMR")).Rows, b);
    // Exported as RLF and back: the heights start at 0.
    EXPECT_EQ(box["rlf out"], GetText(632, -39).str());
    EXPECT_EQ(ReadFile("RELIEFS/OUT.RLF").size(), 128 + 3 * 8 * 2u);
    TRows shifted = b;
    for (auto& r : shifted)
        for (int16_t& v : r) v = static_cast<int16_t>(v - 2);
    EXPECT_EQ(ReadRelief(at["rlf in"]).Rows, shifted);
    // From BFF; kept as the background.
    EXPECT_EQ(ReadRelief(at["bff"]).Header.Description.view(), "From dish.bff");
    EXPECT_EQ(ReadRelief(at["bff"]).Rows.size(), 4u);
    EXPECT_EQ(ReadFile(kBackgroundPictureFile), at["bff"]);
    // Undone: the relief before the edit; redone: the edited relief again.
    EXPECT_EQ(at["background"], at["bff"]);
    EXPECT_EQ(at["undone"], at["bff"]);
    EXPECT_EQ(at["redone"], edited);
    // The section view drew its profile in the strip above the view.
    ASSERT_GT(during.width, 0);
    int strip = 0;
    for (int y = 0; y < View.ViewPort[1]; ++y)
        for (int x = 0; x < during.width; ++x) strip += during.At(x, y) != before.At(x, y);
    EXPECT_GT(strip, 0);
    // The overlays drew the parking file's paths over the relief.
    int changed = 0;
    for (int y = 0; y < overlaid.height; ++y)
        for (int x = 0; x < overlaid.width; ++x) changed += overlaid.At(x, y) != before.At(x, y);
    EXPECT_GT(changed, 20);
    // Left, and the journal names no missing command and no damaged relief.
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    const std::string journal = ReadFile("MENUREC.TXT").substr(journalAtStart);
    EXPECT_EQ(journal.find(LanguageWord(kWordNotAvailable).str()), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Fehler"), std::string::npos) << journal;
}

// ---- The workspace's pictures in every display mode -----------------------------------------

TEST_F(ReliefWorkspaceSession, EveryDisplayModeShowsTheReliefInTheWorkspace) {
    // The dome with empty points at the left.
    TRows rows = DomeRows();
    for (int r = 21; r < 40; ++r)
        for (int c = 0; c < 6; ++c) rows[r][c] = kEmptyReliefHeight;
    WriteFile(kWorkReliefFile, ReliefBytes(rows, 0.5f, 0.01f, "DOME", "Dome"));
    const uint8_t modes[] = {0, 1, 2, 3, 10, 11, 30, 31};
    std::vector<host::Framebuffer> shots(std::size(modes));
    bool wrote = false;
    for (size_t i = 0; i < std::size(modes); ++i) {
        SCOPED_TRACE(+modes[i]);
        auto s = ReadGroup<TReliefSettings>();
        s.DisplayMode = modes[i];
        WriteGroup(s);
        Then(Grab(shots[i]), 9900);
        ASSERT_TRUE(Open(9945));
        ASSERT_GT(shots[i].width, 0);
        const std::string name =
            "tests/relief/data/ReliefWorkspaceMode" + std::to_string(modes[i]) + ".png";
        wrote = !MatchReferencePicture(shots[i], name.c_str()) || wrote;
    }
    // Each mode draws the relief differently in the view; 0 and 1 are both the grey display.
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j) {
            int differ = 0;
            for (int y = g.top; y < g.bottom; y += 2)
                for (int x = g.left; x < g.right; x += 2)
                    differ += shots[i].At(x, y) != shots[j].At(x, y);
            if (modes[i] == 0 && modes[j] == 1)
                EXPECT_EQ(differ, 0);
            else
                EXPECT_GT(differ, 50) << +modes[i] << " and " << +modes[j];
        }
    if (wrote) GTEST_SKIP() << "wrote the references";
}

TEST_F(ReliefWorkspaceSession, LeavingTheRenderedImageGivesTheSidePanelAndTheViewBack) {
    // The dome in the shaded display: the rendered image looks otherwise.
    WriteFile(kWorkReliefFile, ReliefBytes(DomeRows(), 0.5f, 0.01f, "DOME", "Dome"));
    auto s = ReadGroup<TReliefSettings>();
    s.DisplayMode = 3;
    WriteGroup(s);
    host::Framebuffer before, during, after, redrawn;
    TAreaRect window{};
    int16_t rx1 = 0, ry1 = 0, rx2 = 0, ry2 = 0; // the relief on the screen
    int16_t frameY = 0;                         // the plate's lower edge
    int slotX = -1, slotY = -1;
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    auto click = [&](int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    };
    // The rendered image is chosen by its icon, left by Esc, and the pointer moves into the view.
    Host().ScriptWait(400);
    Host().ScriptCall([&] {
        before = Host().Fb();
        for (int n = 0; n < kMenuSlotCount; ++n)
            if (std::abs(Menus.MenuSlots[size_t(n)].command) == 1781) {
                const TButtonRect& r = Menus.SlotRects[n];
                slotX = (r.x1 + r.x2) / 2, slotY = (r.y1 + r.y2) / 2;
            }
        click(slotX, slotY);
        Host().ScriptWait(600);
        Host().ScriptCall([&] { during = Host().Fb(); });
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(300);
        Host().ScriptMouseMove((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        Host().ScriptWait(300);
        Host().ScriptCall([&] {
            after = Host().Fb();
            // The shaded relief drawn anew in the same view, for comparison.
            window = TAreaRect{{0, View.ViewOriginX, View.ViewOriginY},
                               {0, View.ViewMaxX, View.ViewMaxY}};
            DrawWorkRelief();
            redrawn = Host().Fb();
            TReliefHeader h;
            TExtentsPair e;
            if (ReadReliefFileHeader(Path(kWorkReliefFile).string(), h))
                GetReliefHeaderExtents(h, e, false);
            WorldToScreen(e.Min.X, e.Max.Y, rx1, ry1);
            WorldToScreen(e.Max.X, e.Min.Y, rx2, ry2);
            int16_t fx = 0;
            WorldToScreen(e.Min.X, View.WorkArea.lowerLeft.Y, fx, frameY);
            Choose(9900);
            Drive();
        });
    });
    ASSERT_TRUE(Open(9944));
    ASSERT_GT(slotX, 0) << "the rendered image has an icon";
    ASSERT_GT(after.width, 0);
    EXPECT_EQ(ReadGroup<TReliefSettings>().DisplayMode, 3);
    // While the image is shown the view differs from the shaded relief; afterwards the view is
    // the relief's own over its extents, and the side panel's title bar is the one from before.
    auto differing = [&](const host::Framebuffer& a, const host::Framebuffer& b, int x1, int y1,
                         int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    };
    TReliefHeader h;
    ASSERT_TRUE(ReadReliefFileHeader(Path(kWorkReliefFile).string(), h));
    TExtentsPair e;
    GetReliefHeaderExtents(h, e, false);
    EXPECT_LE(+window.lowerLeft.X, +e.Min.X);
    EXPECT_GE(+window.upperRight.X, +e.Max.X);
    EXPECT_LE(+window.lowerLeft.Y, +e.Min.Y);
    EXPECT_GE(+window.upperRight.Y, +e.Max.Y);
    EXPECT_LT(window.upperRight.Y - window.lowerLeft.Y, 1.2 * (e.Max.Y - e.Min.Y))
        << "fitted to the relief";
    // The view shows the shaded relief again, not the image, with the plate's outline over it.
    ASSERT_GT(rx2 - rx1, 100);
    ASSERT_GT(frameY - ry1, 100);
    ASSERT_LT(frameY, ry2);
    EXPECT_EQ(differing(after, redrawn, rx1 + 1, ry1 + 1, rx2 - 1, frameY - 2), 0);
    EXPECT_GT(differing(during, redrawn, rx1 + 1, ry1 + 1, rx2 - 1, frameY - 2), 1000);
    EXPECT_GT(differing(after, redrawn, rx1 + 1, frameY, rx2 - 1, frameY), (rx2 - rx1) / 2);
    const TAreaRecord& bar = FrameAreas.SidePanelLowerArea;
    EXPECT_EQ(differing(before, after, bar.left, bar.top, bar.right, bar.top + 20), 0);
    EXPECT_GT(differing(before, during, bar.left, bar.top, bar.right, bar.top + 20), 50);
}

// ---- A gradient object made, re-edited, switched off and on, and rebuilt ---------------------

class GradientObjectSession : public ReliefWorkspaceSession {
  protected:
    // The relief: 41 x 41 points of height 7, pitch 0.5 mm in X and 1 mm in Y from (10, -5), Z
    // step 0.01 mm.
    static constexpr int kSize = 41;
    static constexpr int16_t kBase = 7;
    // The contour: a square from (12, 0) to (28, 16); its corner (12, 0) is the reference.
    static constexpr float kX0 = 12, kY0 = 0, kX1 = 28, kY1 = 16;

    void SetUp() override {
        ReliefWorkspaceSession::SetUp();
        WriteFile(kWorkReliefFile, ReliefBytes(TRows(kSize, std::vector<int16_t>(kSize, kBase)),
                                               0.5f, 0.01f, "G", "Gradient"));
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        TGradientSettings g{};
        g.ReferenceHeight = 5, g.ContourHeight = 0, g.Logic = 4;
        WriteGroup(g);
        AutoRecompute(0);
    }
    static void AutoRecompute(uint8_t on) {
        auto r = ReadGroup<TReliefSettings>();
        reinterpret_cast<uint8_t*>(&r)[120] = on;
        WriteGroup(r);
    }
    void Square(float dx = 0) {
        const std::vector<TVectorRecord> sq = {V(OpMove, kX0 + dx, kY0), V(OpLine, kX1 + dx, kY0),
                                               V(OpLine, kX1 + dx, kY1), V(OpLine, kX0 + dx, kY1),
                                               V(OpLine, kX0 + dx, kY0)};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(sq.data()), sq.size() * 13));
    }
    // Script: a left click at a world point of the view.
    void ClickAt(float x, float y, host::MouseButton b = host::MouseButton::Left) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        const TAreaRecord& g = ScreenLayout.GraphicArea;
        ASSERT_TRUE(sx > g.left && sx < g.right && sy > g.top && sy < g.bottom) << x << " " << y;
        ScriptClick(sx, sy, b);
    }
    // Input for the command that runs now, queued once it has left the input loop.
    void During(std::function<void()> input) {
        steps_.push_back({std::move(input), 0, false, true});
    }
    void Menu(int entry) {
        Host().ScriptWait(200);
        ScriptIconMenuClick(entry);
    }
    // The height the gradient gives a point inside the square: 5 mm at the corner (12, 0), falling
    // linearly to 0 along the ray from the corner to the far edges.
    static double Expected(double x, double y) {
        const double dx = x - kX0, dy = y - kY0;
        const double d = std::hypot(dx, dy);
        if (d == 0) return 5;
        const double t = std::min(dx > 0 ? (kX1 - kX0) / dx : 1e9, dy > 0 ? (kY1 - kY0) / dy : 1e9);
        return 5 * (1 - 1 / t);
    }
    // The relief's value at the grid point (column, grid row from the bottom).
    static int16_t At(const TReliefFileContents& r, int c, int gridRow) {
        return r.Rows[size_t(kSize - 1 - gridRow)][size_t(c)];
    }
    std::string Layer() const { return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)); }
    std::vector<TVectorRecord> LayerRecords() const {
        const std::string b = Layer();
        std::vector<TVectorRecord> v(b.size() / 13);
        std::memcpy(v.data(), b.data(), v.size() * 13);
        return v;
    }
};

TEST_F(GradientObjectSession, MadeReEditedSwitchedOffAndOnAndRebuiltByteForByte) {
    host::Framebuffer menu;
    std::map<std::string, std::string> relief, line, layer;
    auto keep = [&](const std::string& step) {
        return [&, step] {
            relief[step] = ReadFile(kWorkReliefFile);
            line[step] = ReadFile(kFeatureStoreFile);
            layer[step] = Layer();
        };
    };
    // 1728: the menu, the corner picked as the reference point, OK.
    // The clipboard's contour, put there once the workspace runs (opening it empties the
    // clipboard).
    Then([&] { Square(); }, 1728);
    During([&] {
        Host().ScriptWait(300);
        Host().ScriptCall([&] { menu = Host().Fb(); });
        Menu(3);
        Host().ScriptWait(200);
        ClickAt(kX0, kY0);
        Menu(7);
    });
    // 1730: the object picked on its lower edge; the combine mode made inactive; OK.
    Then(keep("made"), 1730);
    During([&] {
        Host().ScriptWait(200);
        ClickAt(20, kY0);
        Menu(6);
        Menu(7); // "InActiv", the last entry of the "Logik" menu
        Menu(7);
    });
    // A rebuild with the object inactive, then active again by choosing ADD.
    Then(keep("inactive"), 1731);
    Then(keep("rebuilt inactive"), 1730);
    During([&] {
        Host().ScriptWait(200);
        ClickAt(20, kY0);
        Menu(6);
        Menu(1); // "ADD (+)"
        Menu(7);
    });
    Then(keep("active"), 1731);
    bool cached = false;
    Then(
        [&] {
            keep("rebuilt")();
            cached = std::filesystem::exists(CacheOfObject1());
        },
        1731);
    Then(
        [&] {
            keep("from cache")();
            // Without caches the kernel runs for every object.
            for (const auto& e : std::filesystem::directory_iterator(Path("")))
                if (e.path().filename().string().rfind("RO0", 0) == 0)
                    std::filesystem::remove(e.path());
        },
        1731);
    // A re-edit that picks another reference and is cancelled.
    Then(keep("rebuilt again"), 1730);
    During([&] {
        Host().ScriptWait(200);
        ClickAt(20, kY0);
        Menu(3);
        Host().ScriptWait(200);
        ClickAt(kX1, kY1);
        Host().ScriptWait(200);
        ClickAt(20, 8, host::MouseButton::Right);
    });
    Then(keep("cancelled"), 9900);
    ASSERT_TRUE(Open(9944)) << steps_.size() << " steps left";

    // The object: its path in the relief object layer with start Z = -(1000 + 1), one closed
    // contour with the reference marks around the corner.
    const std::vector<TVectorRecord> made(
        reinterpret_cast<const TVectorRecord*>(layer["made"].data()),
        reinterpret_cast<const TVectorRecord*>(layer["made"].data()) + layer["made"].size() / 13);
    ASSERT_GE(made.size(), 7u);
    EXPECT_EQ(+made[0].Op, +OpMove);
    EXPECT_EQ(+made[0].Z, -1001.0f);
    EXPECT_EQ(GradientReferenceKind(made), 1);
    EXPECT_TRUE(SamePointXY(made.front(), made.back()));
    EXPECT_EQ(ReadFile(kVekArZw), ""); // the clipboard gave its contour
    // Its line in section 1, and its cache.
    EXPECT_NE(line["made"].find("#000001"), std::string::npos) << line["made"];
    EXPECT_NE(line["made"].find("VERLAU 5 0 4"), std::string::npos) << line["made"];
    // The relief after the create: the gradient added where it reaches 0.0005 mm, inside only.
    const TReliefFileContents r = ReadRelief(relief["made"]);
    ASSERT_EQ(r.Rows.size(), size_t(kSize));
    int inside = 0;
    for (int gr = 0; gr < kSize; ++gr)
        for (int c = 0; c < kSize; ++c) {
            const double x = 10 + 0.5 * c, y = -5 + 1.0 * gr;
            const bool in = x > kX0 + 0.5 && x < kX1 - 0.5 && y > kY0 + 1 && y < kY1 - 1;
            const bool out = x < kX0 - 0.5 || x > kX1 + 0.5 || y < kY0 - 1 || y > kY1 + 1;
            if (out) EXPECT_EQ(At(r, c, gr), kBase) << x << " " << y;
            if (!in) continue;
            ++inside;
            const double h = Expected(x, y + 0.1); // the scan line lies a tenth of a row up
            const int want = kBase + (h >= 0.0005 ? int(std::lround(h / 0.01)) : 0);
            EXPECT_NEAR(At(r, c, gr), want, 1) << x << " " << y;
        }
    EXPECT_GT(inside, 300);
    // Inactive: the line says so (bit 7), and a rebuild adds nothing for the object.
    EXPECT_NE(line["inactive"].find("VERLAU 5 0 132"), std::string::npos) << line["inactive"];
    EXPECT_EQ(relief["inactive"], relief["made"]); // a re-edit leaves the relief
    for (const auto& row : ReadRelief(relief["rebuilt inactive"]).Rows)
        for (int16_t v : row) EXPECT_EQ(v, 0);
    // Active again; rebuilt from the cache and without caches: the same relief byte for byte.
    EXPECT_NE(line["active"].find("VERLAU 5 0 4"), std::string::npos) << line["active"];
    ASSERT_EQ(relief["rebuilt"].size(), relief["made"].size());
    EXPECT_TRUE(cached);
    EXPECT_EQ(relief["rebuilt"], relief["from cache"]);
    EXPECT_EQ(relief["rebuilt"], relief["rebuilt again"]);
    const TReliefFileContents rb = ReadRelief(relief["rebuilt"]);
    EXPECT_NEAR(At(rb, 20, 13), std::lround(Expected(20, 8.1) / 0.01), 1);
    EXPECT_EQ(At(rb, 0, 0), 0);
    // The re-edits kept the object's records: the same contour as made.
    EXPECT_EQ(layer["inactive"], layer["made"]);
    EXPECT_EQ(layer["active"], layer["made"]);
    // The cancelled re-edit wrote nothing.
    EXPECT_EQ(layer["cancelled"], layer["rebuilt again"]);
    EXPECT_EQ(line["cancelled"], line["rebuilt again"]);
    EXPECT_EQ(relief["cancelled"], relief["rebuilt again"]);
    // The gradient's menu.
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/GradientMenu.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(GradientObjectSession, TheAutomaticRecomputeRunsAfterACreateWhenItsSwitchIsOn) {
    std::string after[2];
    for (uint8_t on : {0, 1}) {
        // Each create starts from the relief of height 7 and no objects.
        Then(
            [this, on] {
                ReliefRecompute.AutoRecomputeFlag = on;
                WriteFile(kWorkReliefFile,
                          ReliefBytes(TRows(kSize, std::vector<int16_t>(kSize, kBase)), 0.5f, 0.01f,
                                      "G", "Gradient"));
                WriteFile(DrawingLayerFileName(Params.ReliefVectorLayer), "");
                std::filesystem::remove(Path(kFeatureStoreFile));
                Square();
            },
            1728);
        During([&] {
            Host().ScriptWait(300);
            Menu(3);
            Host().ScriptWait(200);
            ClickAt(kX0, kY0);
            Menu(7);
        });
        Then([&after, this, on] { after[on] = ReadFile(kWorkReliefFile); }, 1102);
    }
    Choose(9900);
    ASSERT_TRUE(Open(9944)) << steps_.size() << " steps left";
    for (uint8_t on : {0, 1}) {
        SCOPED_TRACE(+on);
        const TReliefFileContents r = ReadRelief(after[on]);
        ASSERT_EQ(r.Rows.size(), size_t(kSize));
        // Off: the object is added onto the relief as it was; on: the relief is rebuilt from its
        // objects, so the base height is gone outside the square.
        EXPECT_EQ(At(r, 0, 0), on ? 0 : kBase);
        EXPECT_NEAR(At(r, 20, 13), (on ? 0 : kBase) + std::lround(Expected(20, 8.1) / 0.01), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(CacheOfObject1()));
}

TEST_F(GradientObjectSession, AReEditWithANewReferenceReplacesOnlyItsOwnRecords) {
    // Two gradient objects: the first with its reference at a corner, the second behind it.
    auto object = [](float x0, float y0, float x1, float y1, int32_t n, int32_t vertex) {
        std::vector<TVectorRecord> r = {V(OpMove, x0, y0), V(OpLine, x1, y0), V(OpLine, x1, y1),
                                        V(OpLine, x0, y1), V(OpLine, x0, y0)};
        EXPECT_TRUE(MarkGradientVertex(r, vertex));
        r[0].Z = float(-(1000 + n));
        return r;
    };
    const std::vector<TVectorRecord> first = object(kX0, kY0, kX1, kY1, 1, 2);
    const std::vector<TVectorRecord> second = object(20, 2, 26, 8, 2, 1);
    std::vector<TVectorRecord> both = first;
    both.insert(both.end(), second.begin(), second.end());
    auto bytes = [](const std::vector<TVectorRecord>& v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 13);
    };
    const std::string lines = "#000001\r\nVERLAU 5 0 4\r\n#000002\r\nVERLAU 3 0 4\r\n";
    std::string layer;
    Then(
        [&] {
            WriteFile(DrawingLayerFileName(Params.ReliefVectorLayer), bytes(both));
            WriteFile(kFeatureStoreFile, lines);
        },
        1730);
    // The first object picked; its lower edge made the reference; OK.
    During([&] {
        Host().ScriptWait(200);
        ClickAt(16, kY0);
        Menu(4);
        Host().ScriptWait(200);
        ClickAt(20, kY0);
        Menu(7);
    });
    Then([&] { layer = Layer(); }, 9900);
    ASSERT_TRUE(Open(9944)) << steps_.size() << " steps left";
    std::vector<TVectorRecord> now(layer.size() / 13);
    std::memcpy(now.data(), layer.data(), now.size() * 13);
    // The first object's records were replaced: one more (its start turned inward), the edge as
    // its reference, its number still on its start.
    ASSERT_EQ(now.size(), both.size() + 1);
    const std::vector<TVectorRecord> edited(now.begin(), now.end() - long(second.size()));
    EXPECT_EQ(+edited[0].Op, +OpMove);
    EXPECT_EQ(+edited[0].Z, -1001.0f);
    EXPECT_EQ(GradientReferenceKind(edited), 2);
    for (size_t i = 1; i < edited.size(); ++i) EXPECT_GT(+edited[i].Z, -1000.0f) << i;
    // The second object follows, untouched; the lines are the same.
    EXPECT_EQ(layer.substr(edited.size() * 13), bytes(second));
    EXPECT_EQ(ReadFile(kFeatureStoreFile), lines);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
