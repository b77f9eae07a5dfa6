#include "construct/ConstructServices.h"
#include "exchange/ExchangeServices.h"
#include "frame/EditDispatcher.h"
#include "frame/FileDispatcher.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "tests/support/Paths.h"
#include "tests/support/Session.h"
#include "text/TextEdit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace vumo::test {
namespace {

namespace fs = std::filesystem;

// The commands that still wait for their subsystem: one file per folder that will build them in
// tests/frame/unbuilt-commands/, one command a line (its number, then its menu text as a note),
// sorted. The lists may only shrink: a command leaves its list when it is built.
const fs::path kUnbuiltFolder =
    fs::path(::vumo::test::SourceDir()) / "tests/frame/unbuilt-commands";

struct UnbuiltCommands {
    std::map<uint16_t, std::string> fileOf; // command -> its list's file name
    std::vector<std::string> faults;        // how the lists are malformed
};

UnbuiltCommands ReadUnbuiltCommands() {
    UnbuiltCommands out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kUnbuiltFolder))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::string line;
        long previous = -1;
        int row = 0;
        while (std::getline(in, line)) {
            ++row;
            const std::string where = f.filename().string() + ":" + std::to_string(row);
            std::istringstream words(line);
            long number = -1;
            if (!(words >> number) || number <= 0 || number > 65535) {
                out.faults.push_back(where + " does not start with a command number: \"" + line +
                                     "\"");
                continue;
            }
            if (number <= previous)
                out.faults.push_back(where + ": " + std::to_string(number) +
                                     " is out of order (after " + std::to_string(previous) + ")");
            previous = number;
            const auto [at, isNew] =
                out.fileOf.emplace(static_cast<uint16_t>(number), f.filename().string());
            if (!isNew)
                out.faults.push_back(where + ": " + std::to_string(number) + " is listed in " +
                                     at->second + " already");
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
        ScriptEscapes(6);
        // A report shown in the text editor form closes by its close box, as the user closes it.
        ScriptCloseTextEditor(false);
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

TEST(UnbuiltCommandLists, AreSortedAndNameCommandsOfTheDispatcherOnce) {
    const UnbuiltCommands unbuilt = ReadUnbuiltCommands();
    for (const std::string& fault : unbuilt.faults)
        ADD_FAILURE() << kUnbuiltFolder.string() << "/" << fault;
    const auto& commands = DispatchedCommands();
    for (const auto& [command, file] : unbuilt.fileOf)
        EXPECT_TRUE(std::binary_search(commands.begin(), commands.end(), command))
            << "command " << command << " in " << file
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
// it reaches the "Not available" placeholder exactly when its list of unbuilt commands names it.
TEST_F(Dispatch, EveryCommandOfTheTableEndsAndOnlyTheListedOnesAreNotAvailable) {
    const UnbuiltCommands unbuilt = ReadUnbuiltCommands();
    StartProgram();
    const auto& commands = DispatchedCommands();
    ASSERT_GT(commands.size(), 500u);
    size_t placeholders = PlaceholderEntries(ReadFile("MENUREC.TXT"));
    for (uint16_t c : commands) {
        EXPECT_TRUE(RunCommand(c))
            << "command " << c << " waits for more than Esc; last box: " << Messages.LastBoxText;
        // A command may end cancelled (the Esc), never with a file error.
        EXPECT_LE(PendingErrorCode, 1) << "command " << c << "\n" << JournalTail();
        PendingErrorCode = Code(ErrorCode::None);

        const size_t now = PlaceholderEntries(ReadFile("MENUREC.TXT"));
        const bool reached = now > placeholders;
        placeholders = now;
        const auto listed = unbuilt.fileOf.find(c);
        // The menu text is looked up only for a message: the lookup reads the menu file.
        auto text = [c] { return MenuTextOfCommand(c, true).str(); };
        if (listed == unbuilt.fileOf.end())
            EXPECT_FALSE(reached)
                << "command " << c << " (" << text()
                << ") reaches the \"Not available\" placeholder, but no list in "
                << kUnbuiltFolder.string()
                << " names it: a built command must do its work (the lists may only shrink)";
        else
            EXPECT_TRUE(reached)
                << "command " << c << " (" << text()
                << ") no longer reaches the \"Not available\" placeholder: delete its line from "
                << kUnbuiltFolder.string() << "/" << listed->second;
    }
    // A command the table does not know does nothing.
    const std::string before = ReadFile("MENUREC.TXT");
    EXPECT_TRUE(RunCommand(12));
    EXPECT_EQ(ReadFile("MENUREC.TXT"), before);
}

TEST_F(Dispatch, CommandsOfFeaturesNotInThisVersionSaySoNameThemselvesAndJournalIt) {
    StartProgram();
    EXPECT_TRUE(RunCommand(1792));
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#1792 : " + LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
    // The box names the command by its menu entry and number.
    const std::string entry = MenuTextOfCommand(1792, true).str();
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(Messages.LastBoxText, entry + " (1792)\r\n" + GetText(4400, -39).str());
    // A command whose number is also a group of the top menu line is named by its own entry.
    EXPECT_TRUE(RunCommand(9945));
    const std::string relief = MenuTextOfCommand(9945, true).str();
    ASSERT_FALSE(relief.empty());
    EXPECT_EQ(Messages.LastBoxText.rfind(relief + " (9945)\r\n", 0), 0u) << Messages.LastBoxText;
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
