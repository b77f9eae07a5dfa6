// The installed menu text files: every command the dispatcher answers can be chosen from a menu
// group that the top menu line reaches, every group the program opens exists, hot keys are
// usable, and F9 finds a help topic for every menu command.
#include "exchange/ExchangeMenus.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Entry {
    int line;
    int command;
    char kind, hotKey;
    std::string text;
};

struct MenuFile {
    std::string code;
    std::string bytes;
    int Groups() const {
        return static_cast<int>(bytes.size() / (kMenuLineSize * kMenuGroupLines));
    }
    // The lines of a group that carry a text.
    std::vector<Entry> Group(int g) const {
        std::vector<Entry> out;
        for (int k = 1; k <= kMenuGroupLines; ++k) {
            const size_t at = (static_cast<size_t>(g) * kMenuGroupLines + (k - 1)) * kMenuLineSize;
            if (at + kMenuLineSize > bytes.size()) break;
            const std::string l = bytes.substr(at, 40);
            std::string text = l.substr(0, 19);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (text.empty()) continue;
            const std::string number = l.substr(36, 4);
            out.push_back({k, number == "    " ? 0 : std::stoi(number), l[28], l[35], text});
        }
        return out;
    }
};

std::vector<MenuFile> MenuFiles() {
    const fs::path program = ::vumo::test::ProgramDir();
    return {{"EN", Slurp(program / "Vumo7_EN.TXT")}, {"DE", Slurp(program / "Vumo7_DE.TXT")}};
}

// The groups the program opens by number: the start group, the groups of the icon menu bar's
// tabs, the workspaces' groups (11 the font editor's, 12 to 14 the scales') and the relief
// workspace's top line with its tabs; 25 the 3D surface view's.
const std::set<int> kGroupsTheProgramOpens = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                              11, 12, 13, 14, 15, 24, 25, 26, 17, 23,
                                              27, 29, 44, 45, 46, 47, 48, 49, 50};

// The commands of the dispatch table a user chooses from a menu. The construction and edit
// dispatchers take whole number ranges; of those, the commands with a menu icon are meant.
std::set<int> MenuCommands() {
    std::vector<TCommandKeyRow> keys(kCommandKeyRowCount);
    FillCommandKeyTable(keys.data());
    std::set<int> iconed;
    for (const TCommandKeyRow& r : keys) iconed.insert(r.command < 0 ? -r.command : r.command);
    auto edited = [](int c) {
        return c == 50 || c == 51 || (c >= 55 && c <= 63) || (c >= 66 && c <= 78) ||
               (c >= 700 && c <= 714) || (c >= 796 && c <= 799);
    };
    std::set<int> out;
    for (uint16_t c : DispatchedCommands()) {
        const bool ranged = (c >= 50 && c <= 80) || (c >= 90 && c <= 399) || (c >= 700 && c <= 799);
        const bool construction = c >= 90 && c <= 399;
        if (!ranged || (iconed.count(c) && (construction ? c <= 136 : edited(c)))) out.insert(c);
    }
    return out;
}

TEST(MenuContent, EveryDispatchedCommandCanBeChosenFromAGroupTheTopLineReaches) {
    const std::set<int> wanted = MenuCommands();
    ASSERT_GT(wanted.size(), 200u);
    for (const MenuFile& m : MenuFiles()) {
        SCOPED_TRACE(m.code);
        ASSERT_FALSE(m.bytes.empty());
        std::set<int> reachable = {2}; // the start group is shown first
        for (const Entry& e : m.Group(0)) {
            ASSERT_GE(e.command, 9900) << "top line item " << e.line << " names no group";
            reachable.insert(e.command - 9900);
        }
        std::set<int> offered;
        for (int g : reachable) {
            ASSERT_LT(g, m.Groups()) << "the top line names group " << g;
            EXPECT_FALSE(m.Group(g).empty()) << "group " << g;
            for (const Entry& e : m.Group(g)) offered.insert(e.command);
        }
        for (int c : wanted)
            EXPECT_TRUE(offered.count(c)) << "command " << c << " is in no reachable group";
        EXPECT_TRUE(offered.count(9999)) << "the way out";
    }
}

TEST(MenuContent, EveryGroupTheProgramOpensExistsWithATitle) {
    for (const MenuFile& m : MenuFiles()) {
        SCOPED_TRACE(m.code);
        for (int g : kGroupsTheProgramOpens) {
            ASSERT_LT(g, m.Groups()) << "group " << g;
            const auto entries = m.Group(g);
            ASSERT_FALSE(entries.empty()) << "group " << g;
            if (g == 0 || g == 44) continue; // top lines: every item names a group
            // Side-panel groups open with a title line, which the icon menu bar leaves out.
            EXPECT_EQ(entries.front().line, 1) << "group " << g;
            EXPECT_EQ(entries.front().command, 0) << "group " << g;
            EXPECT_EQ(entries.front().kind, '0') << "group " << g;
        }
        for (const Entry& e : m.Group(44))
            EXPECT_TRUE(kGroupsTheProgramOpens.count(e.command - 9900)) << e.text;
    }
}

TEST(MenuContent, HotKeysAreUniqueLettersOfTheirEntries) {
    for (const MenuFile& m : MenuFiles()) {
        SCOPED_TRACE(m.code);
        for (int g = 0; g < m.Groups(); ++g) {
            std::set<char> seen;
            for (const Entry& e : m.Group(g)) {
                if (e.hotKey == ' ') continue;
                EXPECT_TRUE(e.hotKey >= 'A' && e.hotKey <= 'Z') << g << ": " << e.text;
                EXPECT_TRUE(seen.insert(e.hotKey).second)
                    << "group " << g << " has hot key " << e.hotKey << " twice";
                // The key is underlined in the text, so the text holds it.
                std::string upper = e.text;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                EXPECT_NE(upper.find(e.hotKey), std::string::npos) << g << ": " << e.text;
                // In the side panel, "N" answers no (it is the right button) and "V" opens the
                // relief vectors before a hot key is looked up.
                if (g != 0 && g != 44) {
                    EXPECT_TRUE(e.hotKey != 'N' && e.hotKey != 'V') << g << ": " << e.text;
                }
            }
        }
    }
}

// The help files of both languages, by language code.
std::vector<std::pair<std::string, std::string>> HelpFiles() {
    const fs::path program = ::vumo::test::ProgramDir();
    return {{"EN", Slurp(program / "H4HELPEN.TXT")}, {"DE", Slurp(program / "H4HELPDE.TXT")}};
}

// The numbers of the topics of a help file ("#" and four digits start a topic).
std::set<int> TopicNumbers(const std::string& help) {
    std::set<int> topics;
    std::istringstream in(help);
    for (std::string l; std::getline(in, l);)
        if (l.size() > 5 && l[0] == '#') topics.insert(std::stoi(l.substr(1, 4)));
    return topics;
}

TEST(MenuContent, EveryMenuCommandHasAHelpTopicForF9) {
    for (const auto& [code, help] : HelpFiles()) {
        SCOPED_TRACE(code);
        const std::set<int> topics = TopicNumbers(help);
        for (const MenuFile& m : MenuFiles())
            for (int g = 1; g < m.Groups(); ++g)
                for (const Entry& e : m.Group(g))
                    if (e.command > 0 && g != 44) {
                        EXPECT_TRUE(topics.count(e.command))
                            << "command " << e.command << " (" << e.text << ")";
                    }
        EXPECT_TRUE(topics.count(7907)) << "the top line's hover help";
    }
}

// The import and export menus offer their commands too: F9 on one of their entries finds its
// topic in both languages.
TEST(MenuContent, EveryImportAndExportEntryHasAHelpTopicForF9) {
    std::vector<int> commands;
    for (const TMenuTableEntry& e : ImportMenuTable) commands.push_back(CommandOfMenuEntry(e));
    for (const TMenuTableEntry& e : ExportMenuTable) commands.push_back(CommandOfMenuEntry(e));
    ASSERT_EQ(commands.size(), static_cast<size_t>(kImportMenuEntries + kExportMenuEntries));
    for (const auto& [code, help] : HelpFiles()) {
        SCOPED_TRACE(code);
        const std::set<int> topics = TopicNumbers(help);
        for (int c : commands) EXPECT_TRUE(topics.count(c)) << "command " << c;
    }
}

// F9 while a group's list is open shows the topic of the group's top-line item (9900 + group).
TEST(MenuContent, EveryTopLineGroupHasAHelpTopic) {
    for (const auto& [code, help] : HelpFiles()) {
        SCOPED_TRACE(code);
        const std::set<int> topics = TopicNumbers(help);
        for (const MenuFile& m : MenuFiles())
            for (const Entry& e : m.Group(0))
                if (e.command >= 9900) {
                    EXPECT_TRUE(topics.count(e.command))
                        << "top-line item " << e.command << " (" << e.text << ")";
                }
    }
}

// Every help topic says more than one line: what the command does, what it asks and what it
// changes. No line is longer than the reader takes (100 characters).
TEST(MenuContent, EveryHelpTopicIsRealHelp) {
    for (const auto& [code, help] : HelpFiles()) {
        SCOPED_TRACE(code);
        std::map<int, int> lines; // topic: its lines of text
        int topic = -1;
        std::istringstream in(help);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.size() > 5 && l[0] == '#' && std::isdigit(static_cast<unsigned char>(l[1]))) {
                topic = std::stoi(l.substr(1, 4));
                lines[topic] = 0;
                continue;
            }
            if (topic < 0) continue;
            EXPECT_LE(l.size(), 100u) << "topic " << topic << ": " << l;
            if (!l.empty() && l != "|") ++lines[topic];
        }
        ASSERT_GT(lines.size(), 300u);
        for (const auto& [t, n] : lines) {
            EXPECT_GT(n, 1) << "topic " << t << " is a single line";
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
