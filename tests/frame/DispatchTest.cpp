#include "construct/ConstructServices.h"
#include "exchange/ExchangeServices.h"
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
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/support/Paths.h"
#include "tests/support/Session.h"
#include "text/TextEdit.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// The commands that still wait for their subsystem: one file per folder that will build them in
// tests/frame/unbuilt-commands/, one command a line (its number, then its menu text as a note),
// sorted. A command whose own run is built but one of whose menu entries is not is named by its
// number and the entries chosen on the way, each after a "/" ("707/1": entry 1 of the menu that
// command 707 opens). The lists may only shrink: a command leaves its list when it is built.
const fs::path kUnbuiltFolder =
    fs::path(::vumo::test::SourceDir()) / "tests/frame/unbuilt-commands";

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

struct UnbuiltCommands {
    std::map<TWalkPlace, std::string> fileOf; // command or menu entry -> its list's file name
    std::vector<std::string> faults;          // how the lists are malformed
};

// "707" or "707/1/2"; false when the word is no such name.
bool ParsePlace(const std::string& word, TWalkPlace& place) {
    std::istringstream parts(word);
    std::string part;
    bool first = true;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos ||
            part.size() > 5)
            return false;
        const long v = std::stol(part);
        if (first) {
            if (v <= 0 || v > 65535) return false;
            place.command = static_cast<uint16_t>(v);
        } else {
            if (v <= 0 || v > kIconMenuEntries) return false;
            place.entries.push_back(static_cast<int>(v));
        }
        first = false;
    }
    return !first;
}

UnbuiltCommands ReadUnbuiltCommands() {
    UnbuiltCommands out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kUnbuiltFolder))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::string line;
        std::optional<TWalkPlace> previous;
        int row = 0;
        while (std::getline(in, line)) {
            ++row;
            const std::string where = f.filename().string() + ":" + std::to_string(row);
            std::istringstream words(line);
            std::string word;
            TWalkPlace place;
            if (!(words >> word) || !ParsePlace(word, place)) {
                out.faults.push_back(where + " does not start with a command number: \"" + line +
                                     "\"");
                continue;
            }
            if (previous && place <= *previous)
                out.faults.push_back(where + ": " + place.Name() + " is out of order (after " +
                                     previous->Name() + ")");
            previous = place;
            const auto [at, isNew] = out.fileOf.emplace(place, f.filename().string());
            if (!isNew)
                out.faults.push_back(where + ": " + place.Name() + " is listed in " + at->second +
                                     " already");
        }
    }
    return out;
}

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
            DispatchMainCommand();
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        gLoopReading = false;
        Host().ClearScript();
        ClearKeyBuffer();
        return ended;
    }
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

TEST(UnbuiltCommandLists, AreSortedAndNameCommandsOfTheDispatcherOnce) {
    const UnbuiltCommands unbuilt = ReadUnbuiltCommands();
    for (const std::string& fault : unbuilt.faults)
        ADD_FAILURE() << kUnbuiltFolder.string() << "/" << fault;
    const auto& commands = DispatchedCommands();
    for (const auto& [place, file] : unbuilt.fileOf)
        EXPECT_TRUE(std::binary_search(commands.begin(), commands.end(), place.command))
            << "command " << place.command << " in " << file
            << " is no command of the dispatcher: delete its line";
}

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

// Every command runs with Esc at hand for whatever it asks. It must end without a file error, and
// it reaches the "Not available" placeholder exactly when a list of unbuilt commands names it. The
// walk then goes into every entry of every icon menu a command opens, and of the menus those
// entries open in turn, with a square in the active layer and one selected, so that the commands
// of the selection open their menus too: no entry may end with a file error or reach the
// placeholder unless a list names it. Every entry must end with the walk's answers: Esc, a click
// on the close box of the text editor form, and the right button for the popups that read the
// mouse alone.
TEST_F(Dispatch, EveryCommandAndMenuEntryEndsAndOnlyTheListedOnesAreNotAvailable) {
    const UnbuiltCommands unbuilt = ReadUnbuiltCommands();
    StartProgram();
    const auto& commands = DispatchedCommands();
    ASSERT_GT(commands.size(), 500u);
    std::set<uint16_t> ofSelection;
    for (const TCommandListing& l : ListCommands(EditCommandRows())) ofSelection.insert(l.command);
    size_t placeholders = PlaceholderEntries(ReadFile("MENUREC.TXT"));
    std::set<TWalkPlace> walked;
    std::vector<std::string> waiting;
    size_t entries = 0;
    // One run: true when it reached the placeholder, checked against the lists.
    auto check = [&](TWalkRun& run, bool mustEnd) {
        const std::string name = run.place.Name();
        const bool ended = RunAlong(run);
        if (mustEnd)
            EXPECT_TRUE(ended) << name
                               << " waits for more than Esc; last box: " << Messages.LastBoxText;
        else if (!ended)
            waiting.push_back(name);
        walked.insert(run.place);
        // A command may end cancelled (the Esc), never with a file error.
        EXPECT_LE(PendingErrorCode, 1) << name << "\n" << JournalTail();
        PendingErrorCode = Code(ErrorCode::None);

        const size_t now = PlaceholderEntries(ReadFile("MENUREC.TXT"));
        const bool reached = now > placeholders;
        placeholders = now;
        const auto listed = unbuilt.fileOf.find(run.place);
        // The menu text is looked up only for a message: the lookup reads the menu file.
        auto text = [&run] { return MenuTextOfCommand(run.place.command, true).str(); };
        if (listed == unbuilt.fileOf.end())
            EXPECT_FALSE(reached)
                << name << " (" << text()
                << ") reaches the \"Not available\" placeholder, but no list in "
                << kUnbuiltFolder.string()
                << " names it: a built command must do its work (the lists may only shrink)";
        else if (!(run.place.entries.empty() && !mustEnd))
            EXPECT_TRUE(reached)
                << name << " (" << text()
                << ") no longer reaches the \"Not available\" placeholder: delete its line from "
                << kUnbuiltFolder.string() << "/" << listed->second;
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
    // Every menu entry that a list names was walked to.
    for (const auto& [place, file] : unbuilt.fileOf)
        EXPECT_TRUE(walked.count(place))
            << place.Name() << " in " << file << " is no entry the walk reaches: delete its line";
    EXPECT_GT(entries, 100u) << "the walk went into the menus";
    std::string waits;
    for (const std::string& w : waiting) waits += " " + w;
    EXPECT_TRUE(waiting.empty()) << "waiting for more than the walk's answers:" << waits;
    // A command the table does not know does nothing.
    const std::string before = ReadFile("MENUREC.TXT");
    EXPECT_TRUE(RunCommand(12));
    EXPECT_EQ(ReadFile("MENUREC.TXT"), before);
}

// The placeholder of a feature this version does not have: its box names the command by its menu
// entry and number, and the journal keeps it.
TEST_F(Dispatch, CommandsOfFeaturesNotInThisVersionSaySoNameThemselvesAndJournalIt) {
    StartProgram();
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    ReportFeatureMissing(6005);
    Host().ClearScript();
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#6005 : " + LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
    const std::string entry = MenuTextOfCommand(6005, true).str();
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(Messages.LastBoxText, entry + " (6005)\r\n" + GetText(4400, -39).str());
    // A command whose number is also a group of the top menu line is named by its own entry.
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    ReportFeatureMissing(9915);
    Host().ClearScript();
    const std::string wizard = MenuTextOfCommand(9915, true).str();
    ASSERT_FALSE(wizard.empty());
    EXPECT_EQ(Messages.LastBoxText.rfind(wizard + " (9915)\r\n", 0), 0u) << Messages.LastBoxText;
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
