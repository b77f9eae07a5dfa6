#include "construct/ConstructServices.h"
#include "exchange/ExchangeServices.h"
#include "exchange/exporthelper/ExportHelper.h"
#include "frame/EditDispatcher.h"
#include "frame/FileDispatcher.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Paths.h"
#include "tests/support/Session.h"
#include "text/TextEdit.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <tuple>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A command and the menu entries chosen on the way (none: the command's own run).
struct TWalkPlace {
    uint16_t command = 0;
    std::vector<int> entries;
    auto operator<=>(const TWalkPlace&) const = default;
    std::string Name() const {
        std::string n = std::to_string(command);
        for (int e : entries) n += "/" + std::to_string(e);
        return n;
    }
};

// The journal's entries of the "Not available" placeholder.
size_t PlaceholderEntries(const std::string& journal) {
    size_t n = 0;
    for (size_t at = journal.find(LanguageWord(kWordNotAvailable).str()); at != std::string::npos;
         at = journal.find(LanguageWord(kWordNotAvailable).str(), at + 1))
        ++n;
    return n;
}

// A workspace's input loop waits for a command (the walk's answers differ there).
bool gLoopReading = false;
void (*gInputLoop)() = nullptr;

class Dispatch : public SessionTest {
  protected:
    void TearDown() override {
        if (gInputLoop) FrameServices.ShowMainMenuLoop = gInputLoop;
        gInputLoop = nullptr;
        SessionTest::TearDown();
    }
    std::string JournalTail() {
        std::string j = ReadFile("MENUREC.TXT");
        return j.size() > 400 ? j.substr(j.size() - 400) : j;
    }
    // Start-up as the program runs it, without the main loop.
    void StartProgram() {
        StartProgramWithoutLoop();
        gInputLoop = FrameServices.ShowMainMenuLoop;
        FrameServices.ShowMainMenuLoop = [] {
            gLoopReading = true;
            gInputLoop();
            gLoopReading = false;
        };
    }
    // Runs one command with a few Esc presses at hand for whatever it asks; true when it ended
    // without waiting for more input than that.
    bool RunCommand(uint16_t command) {
        TWalkRun run{TWalkPlace{command, {}}, 0, {}};
        return RunAlong(run);
    }

    // One run of a walk: the command, the entries to choose in the icon menus it opens on the
    // way, and what waited after them: the icon menu then open (its entries, 0 for none, and its
    // texts).
    struct TWalkRun {
        TWalkPlace place;
        int entries = 0;
        std::string menu;
    };
    // Each icon menu that waits gets the next entry of the place while there is one; after that
    // (and for any other question) Esc comes, a few times.
    bool RunAlong(TWalkRun& run) {
        struct TStep {
            size_t chosen = 0;
            bool pressed = false;
            int x = 0, y = 0;
        } step;
        auto act = [this, &run, &step] {
            // A text shown in the text editor form closes by its close box, as the user closes
            // it (the form takes no Esc).
            if (const TTextEditorForm* form = OpenTextEditorForm()) {
                int16_t x = 0, y = 0;
                TextEditorCloseBoxCentre(*form, x, y);
                step.x = x, step.y = y;
                Host().Input().MouseMove(step.x, step.y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, true, step.x, step.y);
                step.pressed = true;
                return;
            }
            const int open = OpenIconMenuEntries();
            if (open > 0 && step.chosen < run.place.entries.size()) {
                const TButtonRect r = IconMenuEntryRect(run.place.entries[step.chosen++]);
                const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
                if (x2 > x1) {
                    step.x = (x1 + x2) / 2, step.y = (y1 + y2) / 2;
                    Host().Input().MouseMove(step.x, step.y);
                    Host().Input().MouseButtonEvent(host::MouseButton::Left, true, step.x, step.y);
                    step.pressed = true;
                    return;
                }
            }
            if (open > 0 && step.chosen == run.place.entries.size() && run.entries == 0) {
                run.entries = open;
                run.menu = OpenIconMenuTexts();
            }
            // The relief workspace waits for its own leave key in its input loop; Esc does not
            // leave it. Its dialogs take Esc.
            if (open == 0 && Program.Workspace == WorkspaceRelief && gLoopReading) {
                Host().Input().Text("X");
                return;
            }
            // The picture mode and the photo workspace are left by their "Back to drawing": the
            // slot of the icon bar, or the hot key of the side panel's entry.
            if (open == 0 &&
                (Program.Workspace == WorkspaceScanner || Program.Workspace == WorkspacePhoto)) {
                for (int n = 0; Menus.MenuSlots && n < kMenuSlotCount; ++n) {
                    const TButtonRect& r = Menus.SlotRects[n];
                    const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
                    if (Menus.MenuSlots[n].command != 9998 || x2 <= x1) continue;
                    step.x = (x1 + x2) / 2, step.y = (y1 + y2) / 2;
                    Host().Input().MouseMove(step.x, step.y);
                    Host().Input().MouseButtonEvent(host::MouseButton::Left, true, step.x, step.y);
                    step.pressed = true;
                    return;
                }
                Host().Input().Text("B");
                return;
            }
            Host().Input().Key(Key(host::VkEscape, 1));
        };
        auto release = [this, &step] {
            if (!step.pressed) return;
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, step.x, step.y);
            step.pressed = false;
        };
        for (size_t i = 0; i < run.place.entries.size() + 6; ++i) {
            Host().ScriptWait(40);
            Host().ScriptCall(act);
            Host().ScriptWait(40);
            Host().ScriptCall(release);
        }
        // A popup that reads the mouse alone (the display settings) is left with the right
        // button, as the user leaves it: a few right clicks after the Escs.
        for (int i = 0; i < 2; ++i)
            for (bool down : {true, false}) {
                Host().ScriptWait(40);
                Host().ScriptCall([this, down] {
                    Host().Input().MouseButtonEvent(host::MouseButton::Right, down, Cursor.MouseX,
                                                    Cursor.MouseY);
                });
            }
        // A report shown in the text editor form closes by its close box, as the user closes it.
        ScriptCloseTextEditor(false);
        Program.CurrentCommand = run.place.command;
        bool ended = true;
        try {
            if (runner_)
                runner_(run.place.command);
            else
                DispatchMainCommand();
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        gLoopReading = false;
        Host().ClearScript();
        ClearKeyBuffer();
        return ended;
    }
    // How a walked command runs: by the main dispatcher, or as another table or window runs it.
    std::function<void(uint16_t)> runner_;
    // Layer 0 holds a square, and a second one is selected: the commands of the selection open
    // their menus too. Written as files, as whatever mode the walk left may not select.
    void PutSelectedSquare() {
        DropSelection();
        WriteSquareLayer();
        WriteFile(kVekAR1, ReadFile(DrawingLayerFileName(0)));
        Drawing.MarkActive = 1;
        RefreshAllLayerCounts();
    }
};

// The dispatchers' tables: each number is held by one row of its table (a second row would never
// run), and a number that both the main and the file dispatcher hold names the other dispatcher
// in both rows. The second dispatcher and the construction dispatcher take over numbers that a
// row of the main table hands to them.
TEST(CommandTables, EachNumberHasOneRowAndSharedNumbersNameTheOtherDispatcher) {
    struct Table {
        const char* name;
        std::vector<TCommandListing> commands;
    };
    const Table tables[] = {{"main", ListCommands(MainCommandRows())},
                            {"file", ListCommands(FileCommandRows())},
                            {"edit", ListCommands(EditCommandRows())}};
    std::map<uint16_t, std::vector<std::pair<const Table*, const char*>>> holders;
    for (const Table& t : tables) {
        std::map<uint16_t, int> rowOf;
        for (const TCommandListing& l : t.commands) {
            const auto [at, isNew] = rowOf.emplace(l.command, l.row);
            EXPECT_TRUE(isNew) << t.name << " table: " << l.command << " in rows " << at->second
                               << " and " << l.row;
            holders[l.command].push_back({&t, l.alsoIn});
        }
    }
    for (const auto& [command, held] : holders) {
        std::vector<std::pair<const Table*, const char*>> peers;
        for (const auto& h : held)
            if (std::string(h.first->name) != "edit") peers.push_back(h);
        if (peers.size() < 2) {
            for (const auto& [table, alsoIn] : peers)
                EXPECT_EQ(alsoIn, nullptr) << table->name << " table: " << command
                                           << " names a dispatcher that does not hold it";
            continue;
        }
        for (const auto& [table, alsoIn] : peers) {
            const std::string other = table == &tables[0] ? "file" : "main";
            EXPECT_TRUE(alsoIn && std::string(alsoIn).rfind(other, 0) == 0)
                << table->name << " table: " << command << " is held by the " << other
                << " dispatcher too and must name it";
        }
    }
    // The numbers of the second dispatcher and the construction codes reach them through the
    // main table.
    for (const TCommandListing& l : tables[2].commands) {
        const auto* row = FindCommandRow(MainCommandRows(), l.command);
        ASSERT_NE(row, nullptr) << l.command;
        // 69 first looks for a selection, which it hands to the second dispatcher.
        EXPECT_EQ(row->run, l.command == 69 ? &DeleteOrEditSelection : &EditCamDispatcher)
            << l.command;
    }
    const auto* constructions = FindCommandRow(MainCommandRows(), 90);
    ASSERT_NE(constructions, nullptr);
    for (int i = 0; i < ConstructionCodeCount(); ++i) {
        const uint16_t code = ConstructionCode(i);
        EXPECT_EQ(FindCommandRow(MainCommandRows(), code), constructions) << code;
    }
}

// Every command runs with Esc at hand for whatever it asks. It must end without a file error and
// never reach the "Not available" placeholder. The walk then goes into every entry of every icon
// menu a command opens, and of the menus those entries open in turn, with a square in the active
// layer and one selected, so that the commands of the selection open their menus too: no entry
// may end with a file error or reach the placeholder. Every entry must end with the walk's
// answers: Esc, a click on the close box of the text editor form, and the right button for the
// popups that read the mouse alone.
TEST_F(Dispatch, EveryCommandAndMenuEntryEndsAndNoneIsNotAvailable) {
    StartProgram();
    const auto& commands = DispatchedCommands();
    ASSERT_GT(commands.size(), 500u);
    std::set<uint16_t> ofSelection;
    for (const TCommandListing& l : ListCommands(EditCommandRows())) ofSelection.insert(l.command);
    size_t placeholders = PlaceholderEntries(ReadFile("MENUREC.TXT"));
    std::vector<std::string> waiting;
    size_t entries = 0;
    // One run, checked.
    auto check = [&](TWalkRun& run, bool mustEnd) {
        const std::string name = run.place.Name();
        const bool ended = RunAlong(run);
        if (mustEnd)
            EXPECT_TRUE(ended) << name
                               << " waits for more than Esc; last box: " << Messages.LastBoxText;
        else if (!ended)
            waiting.push_back(name);
        // A command may end cancelled (the Esc), never with a file error.
        EXPECT_LE(PendingErrorCode, 1) << name << "\n" << JournalTail();
        PendingErrorCode = Code(ErrorCode::None);

        const size_t now = PlaceholderEntries(ReadFile("MENUREC.TXT"));
        const bool reached = now > placeholders;
        placeholders = now;
        // The menu text is looked up only for a message: the lookup reads the menu file.
        EXPECT_FALSE(reached) << name << " (" << MenuTextOfCommand(run.place.command, true).str()
                              << ") reaches the \"Not available\" placeholder";
        return reached;
    };
    for (uint16_t c : commands) {
        TWalkRun first{TWalkPlace{c, {}}, 0, {}};
        if (check(first, true) || (first.entries == 0 && !ofSelection.count(c))) continue;
        // Breadth first through the menus, each run on the selected square. A menu met again
        // (one that shows itself anew after an entry, or after the Esc of an entry's question)
        // is not walked twice; a menu is known by its title, or by its entries when it has none
        // (entries may show values that an entry changed). Three menus deep is enough.
        std::vector<TWalkPlace> todo{{c, {}}};
        std::set<std::string> menusWalked;
        for (size_t next = 0; next < todo.size(); ++next) {
            TWalkRun run{todo[next], 0, {}};
            PutSelectedSquare();
            check(run, false);
            const std::string menu = run.menu.substr(0, run.menu.find('|'));
            if (run.entries > 0 && run.place.entries.size() < 3 &&
                menusWalked.insert(menu.empty() ? run.menu : menu).second)
                for (int e = 1; e <= run.entries; ++e) {
                    TWalkPlace deeper = run.place;
                    deeper.entries.push_back(e);
                    todo.push_back(deeper);
                    ++entries;
                }
        }
        // The next command finds the drawing empty again, as the walk began.
        Drawing.MarkActive = 0;
        WriteFile(kVekAR1, "");
        WriteFile(DrawingLayerFileName(0), "");
        RefreshAllLayerCounts();
    }
    EXPECT_GT(entries, 100u) << "the walk went into the menus";
    std::string waits;
    for (const std::string& w : waiting) waits += " " + w;
    EXPECT_TRUE(waiting.empty()) << "waiting for more than the walk's answers:" << waits;
    // A command the table does not know does nothing.
    const std::string before = ReadFile("MENUREC.TXT");
    EXPECT_TRUE(RunCommand(12));
    EXPECT_EQ(ReadFile("MENUREC.TXT"), before);
}

// Records as a file's bytes.
std::string RecordBytes(const std::vector<TVectorRecord>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TVectorRecord));
}

std::vector<TVectorRecord> SquareAt(float x, float y, float side, float z) {
    return {{OpMove, x, y, z},
            {OpLine, x + side, y, 0},
            {OpLine, x + side, y + side, 0},
            {OpLine, x, y + side, 0},
            {OpLine, x, y, 0}};
}

// Beyond the main dispatcher's commands: the relief workspace's commands in each state their work
// depends on (a working relief with a relief object on it, the object without a working relief)
// and the export helper's entries on an output of tool paths, each with every entry of the menus
// they open. None may reach the "Not available" placeholder or end with a file error.
TEST_F(Dispatch, TheReliefCommandsInEachStateAndTheExportHelperReachNoPlaceholder) {
    StartProgram();
    size_t placeholders = PlaceholderEntries(ReadFile("MENUREC.TXT"));
    std::vector<std::string> reached;
    size_t runs = 0;
    // Walks a root and the menus it opens, up to depth deep, each run after prepare.
    auto walk = [&](uint16_t root, const std::string& state, size_t depth,
                    const std::function<void()>& prepare) {
        std::vector<TWalkPlace> todo{{root, {}}};
        std::set<std::string> menusWalked;
        for (size_t next = 0; next < todo.size(); ++next) {
            TWalkRun run{todo[next], 0, {}};
            prepare();
            RunAlong(run);
            ++runs;
            EXPECT_LE(PendingErrorCode, 1) << run.place.Name() << " " << state << "\n"
                                           << JournalTail();
            PendingErrorCode = Code(ErrorCode::None);
            const size_t now = PlaceholderEntries(ReadFile("MENUREC.TXT"));
            if (now > placeholders) reached.push_back(run.place.Name() + " " + state);
            placeholders = now;
            const std::string menu = run.menu.substr(0, run.menu.find('|'));
            if (run.entries > 0 && run.place.entries.size() < depth &&
                menusWalked.insert(menu.empty() ? run.menu : menu).second)
                for (int e = 1; e <= run.entries; ++e) {
                    TWalkPlace deeper = run.place;
                    deeper.entries.push_back(e);
                    todo.push_back(deeper);
                }
        }
    };
    // The relief object: a gradient over a square, on a relief of 40 x 30 points.
    const TRows flat(30, std::vector<int16_t>(40, 0));
    auto putObject = [&] {
        WriteFile(DrawingLayerFileName(Params.ReliefVectorLayer),
                  RecordBytes(SquareAt(4, 4, 5, -1001)));
        WriteFile(kFeatureStoreFile, "#000001\r\nVERLAU 0 1 4\r\n");
        WriteFile(kVekArZw, RecordBytes(SquareAt(12, 6, 4, 0)));
        WriteFile(kVekAR1, "");
        Drawing.MarkActive = 0;
    };
    // Without a relief the menus stop at their first question: one level is enough there.
    const std::tuple<const char*, size_t, std::function<void()>> states[] = {
        {"(relief and object)", 3,
         [&] {
             putObject();
             WriteFile(kWorkReliefFile, ReliefBytes(flat));
         }},
        {"(object without relief)", 1,
         [&] {
             putObject();
             WriteFile(kWorkReliefFile, "");
         }},
    };
    runner_ = [](uint16_t command) { RunReliefWorkspaceCommand(command); };
    for (const TCommandListing& l : ListCommands(ReliefWorkspaceRows())) {
        // The workspace changes and the leave commands end the loop, which is not running here.
        if (l.command >= 9900) continue;
        for (const auto& [state, depth, prepare] : states) walk(l.command, state, depth, prepare);
    }
    // The export helper on an output of two tool blocks.
    std::vector<TVectorRecord> output;
    for (int tool : {1, 2}) {
        output.insert(output.end(), {{1, 0, 0, 0},
                                     {5, 0, 0, 0},
                                     {6, 1, 0, 0},
                                     {7, 1, 0, float(tool)},
                                     {150, 1, 0.1f, 30},
                                     {151, 0, 0, 0},
                                     {152, 0, 0, 0},
                                     {153, 0, 0, 0},
                                     {154, 0, 0, 0},
                                     {155, 0, 0, 0.5f},
                                     {156, 1.2f, 0.5f, 5},
                                     {157, 12000, 0, float(tool)}});
        const std::vector<TVectorRecord> path = SquareAt(20.0f * float(tool), 0, 10, 0);
        output.insert(output.end(), path.begin(), path.end());
        output.push_back({9, 0, 0, 0});
    }
    runner_ = [](uint16_t) { ShowExportHelper(WorkFile(kVekAR1).view()); };
    walk(3193, "(export helper)", 3, [&] {
        WriteFile(kVekAR1, RecordBytes(output));
        Drawing.MarkActive = 0;
    });
    runner_ = nullptr;
    std::string names;
    for (const std::string& r : reached) names += "\n  " + r;
    EXPECT_TRUE(reached.empty()) << "these reach the \"Not available\" placeholder:" << names;
    EXPECT_GT(runs, 400u);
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

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
