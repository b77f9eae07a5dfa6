// In the English interface the relief workspace and the photo workspace speak English: every
// command of their tables runs in its workspace, and so does every entry of each icon menu a
// command opens (two menus deep in the relief workspace, one in the photo workspace), with Esc and
// the right button at hand for whatever it asks, while a watch reads every text drawn on the
// screen. No drawn text and no journal line may hold a German word: a word of the German catalogues
// that the English ones do not know, or an umlaut. The words come from the catalogues themselves,
// so a German text that a command brings later fails the walk too.
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Paths.h"

#include "frame/pVumo.h"
#include "platform/CodePage.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "platform/TextPlaces.h"
#include "relief/workspace/PhotoWorkspace.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "text/TextEdit.h"

#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- The German words ------------------------------------------------------------------------

// A catalogue line's text in the Windows code page (the catalogues are written in UTF-8).
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<uint8_t>(utf8[i]);
        if (c == 0xC2 || c == 0xC3) {
            if (i + 1 < utf8.size())
                out += static_cast<char>((static_cast<uint8_t>(utf8[i + 1]) & 0x3F) |
                                         (c == 0xC3 ? 0xC0 : 0x80));
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
std::string Lower(std::string w) {
    for (char& c : w) {
        const auto u = static_cast<uint8_t>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = char(u + 32);
    }
    return w;
}
// The words of a text: runs of letters, three at least.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (char c : text + ' ') {
        if (IsLetter(static_cast<uint8_t>(c))) {
            w += c;
            continue;
        }
        if (w.size() >= 3) out.push_back(Lower(w));
        w.clear();
    }
    return out;
}

std::set<std::string> CatalogueWords(const char* code, std::initializer_list<const char*> files) {
    std::set<std::string> words;
    for (const char* f : files) {
        std::ifstream in(std::string(SourceDir()) + "/data/lang/" + code + "/" + f);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            for (const std::string& w : Words(Latin1(line))) words.insert(w);
        }
    }
    return words;
}

// The words of the German messages and menus that the English catalogues do not hold.
const std::set<std::string>& GermanWords() {
    static const std::set<std::string> german = [] {
        const std::set<std::string> en =
            CatalogueWords("en", {"messages.txt", "menus.txt", "help.txt"});
        std::set<std::string> de;
        for (const std::string& w : CatalogueWords("de", {"messages.txt", "menus.txt"}))
            if (!en.count(w)) de.insert(w);
        return de;
    }();
    return german;
}

// The German of a text in the Windows code page: its German words and umlauts, blank separated.
std::string GermanIn(const std::string& text) {
    std::string found;
    for (const std::string& w : Words(text)) {
        bool umlaut = false;
        for (char c : w)
            for (uint8_t u : {0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC})
                umlaut = umlaut || static_cast<uint8_t>(c) == u;
        if (umlaut || GermanWords().count(w)) found += (found.empty() ? "" : " ") + w;
    }
    return found;
}

TEST(GermanWords, AreTheCataloguesGermanWordsAndUmlauts) {
    EXPECT_GT(GermanWords().size(), 1000u);
    EXPECT_EQ(GermanIn("Relief speichern"), "speichern");
    EXPECT_EQ(GermanIn("Gesamtfl\xE4"
                       "che"),
              "gesamtfl\xE4"
              "che");
    EXPECT_EQ(GermanIn("Export Rahmen"), "rahmen");
    EXPECT_EQ(GermanIn("Save relief"), "");
    EXPECT_EQ(GermanIn("Relief resolution xy [mm]: 0.500"), "");
}

// ---- The walk --------------------------------------------------------------------------------

// A command and the icon menu entries chosen on the way.
struct TPlace {
    uint16_t command = 0;
    std::vector<int> entries;
    std::string Name() const {
        std::string n = std::to_string(command);
        for (int e : entries) n += "/" + std::to_string(e);
        return n;
    }
};

// What the walk is doing, and each German text with the first place that drew it.
std::string gStep;
std::map<std::string, std::string>* gFound = nullptr;
void WatchText(const Str255& text) {
    const std::string german = GermanIn(text.str());
    if (!german.empty())
        gFound->emplace("\"" + text.str() + "\" (" + german + ")", gStep.empty() ? "?" : gStep);
}

void (*gInputLoop)() = nullptr;

class WorkspaceLanguage : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        // A relief of 30 x 20 points, a dome, and a square parked for new relief objects.
        TRows rows(20, std::vector<int16_t>(30));
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 30; ++c)
                rows[r][c] =
                    int16_t(std::max(0.0, 800 - 4.0 * ((r - 10) * (r - 10) + (c - 15) * (c - 15))));
        relief_ = ReliefBytes(rows, 0.5f, 0.01f, "", "test");
        const TVectorRecord square[] = {{OpMove, 2, 2, 0},
                                        {OpLine, 10, 2, 0},
                                        {OpLine, 10, 8, 0},
                                        {OpLine, 2, 8, 0},
                                        {OpLine, 2, 2, 0}};
        parking_ = std::string(reinterpret_cast<const char*>(square), sizeof square);
        PutWork();
        gFound = &found_;
        DrawnTextWatch = WatchText;
        gInputLoop = FrameServices.ShowMainMenuLoop;
    }
    // Every place begins on the relief and the parked square, whatever the place before did.
    void PutWork() {
        WriteFile(kWorkReliefFile, relief_);
        WriteFile(kVekArZw, parking_);
    }
    void TearDown() override {
        DrawnTextWatch = nullptr;
        gFound = nullptr;
        FrameServices.ShowMainMenuLoop = gInputLoop;
        SessionTest::TearDown();
    }

    // Runs the places in the workspace that the command opens, one after the other; a place
    // that waits for more than the walk's answers ends the workspace, which opens again for the
    // next. Each place whose command opened an icon menu brings its entries as places of their
    // own, as deep as asked; each menu is walked once (known by its texts).
    void Walk(uint16_t open, uint16_t leave, TWorkspace workspace, size_t depth,
              const std::vector<TCommandListing>& commands) {
        workspace_ = workspace;
        depth_ = depth;
        for (const TCommandListing& l : commands)
            if (l.command < 9900 && l.command != 7901 && l.command != 7902)
                todo_.push_back({l.command, {}});
        static WorkspaceLanguage* self = nullptr;
        static uint16_t leaveCommand = 0;
        self = this;
        leaveCommand = leave;
        FrameServices.ShowMainMenuLoop = [] { self->NextPlace(leaveCommand); };
        while (!todo_.empty()) {
            Host().ClearScript();
            ClearKeyBuffer();
            first_ = true;
            Program.CurrentCommand = open;
            gStep = "opening " + std::to_string(open);
            try {
                DispatchMainCommand();
            } catch (const host::ScriptExhausted&) {
            }
            FinishPlace();
            PendingErrorCode = Code(ErrorCode::None);
        }
        Host().ClearScript();
        ClearKeyBuffer();
    }

    // The workspace's input loop: the frame once drawn as the loop draws it (the leave key ends
    // that read), then the next place's command with the answers scripted behind it.
    void NextPlace(uint16_t leave) {
        // A view that a command opens runs a loop of its own (the 3D view): it is left by
        // quitting it; one that will not leave ends the place.
        if (running_ && Program.Workspace != workspace_) {
            if (++nested_ > 3) throw host::ScriptExhausted("a nested loop does not end");
            Program.CurrentCommand = 9999;
            return;
        }
        if (first_) {
            first_ = false;
            gStep = "the workspace's frame";
            Host().ClearScript();
            Host().ScriptWait(40);
            Host().ScriptCall([this] { AnswerOnce(); });
            try {
                gInputLoop();
            } catch (const host::ScriptExhausted&) {
            }
            Host().ClearScript();
            ClearKeyBuffer();
        }
        FinishPlace();
        if (todo_.empty()) {
            Program.CurrentCommand = leave;
            return;
        }
        current_ = todo_.front();
        todo_.pop_front();
        ++places_;
        nested_ = 0;
        PutWork();
        running_ = true;
        chosen_ = 0;
        menuEntries_ = 0;
        menuTexts_.clear();
        gStep =
            current_.Name() + " (" +
            TrimTrailingSpaces(FindMenuText(static_cast<int16_t>(current_.command)).view()).str() +
            ")";
        Host().ClearScript();
        ClearKeyBuffer();
        for (size_t i = 0; i < current_.entries.size() + 6; ++i) {
            Host().ScriptWait(40);
            Host().ScriptCall([this] { AnswerOnce(); });
            Host().ScriptWait(40);
            Host().ScriptCall([this] { Release(); });
        }
        for (int i = 0; i < 2; ++i)
            for (bool down : {true, false}) {
                Host().ScriptWait(40);
                Host().ScriptCall([this, down] {
                    Host().Input().MouseButtonEvent(host::MouseButton::Right, down, Cursor.MouseX,
                                                    Cursor.MouseY);
                });
            }
        ScriptCloseTextEditor(false);
        Program.CurrentCommand = current_.command;
    }

    // The place that ran: the entries of the menu it left open become places.
    void FinishPlace() {
        if (!running_) return;
        running_ = false;
        if (menuEntries_ > 0 && current_.entries.size() < depth_ &&
            menus_.insert(menuTexts_).second)
            for (int e = 1; e <= menuEntries_; ++e) {
                TPlace deeper = current_;
                deeper.entries.push_back(e);
                todo_.push_back(deeper);
            }
    }

    // One answer: the text editor's close box, the next entry of the place in an icon menu,
    // the leave key in the workspace's own loop, else Esc.
    void AnswerOnce() {
        if (const TTextEditorForm* form = OpenTextEditorForm()) {
            int16_t x = 0, y = 0;
            TextEditorCloseBoxCentre(*form, x, y);
            Press(x, y);
            return;
        }
        const int open = OpenIconMenuEntries();
        if (running_ && open > 0 && chosen_ < current_.entries.size()) {
            const TButtonRect r = IconMenuEntryRect(current_.entries[chosen_++]);
            const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
            if (x2 > x1) {
                Press((x1 + x2) / 2, (y1 + y2) / 2);
                return;
            }
        }
        if (running_ && open > 0 && chosen_ == current_.entries.size() && menuEntries_ == 0) {
            menuEntries_ = open;
            menuTexts_ = OpenIconMenuTexts();
        }
        if (!running_ && open == 0) {
            Host().Input().Text(Program.Workspace == WorkspaceRelief ? "X" : "B");
            return;
        }
        Host().Input().Key(Key(host::VkEscape, 1));
    }
    void Press(int x, int y) {
        pressX_ = x, pressY_ = y;
        Host().Input().MouseMove(x, y);
        Host().Input().MouseButtonEvent(host::MouseButton::Left, true, x, y);
        pressed_ = true;
    }
    void Release() {
        if (!pressed_) return;
        Host().Input().MouseButtonEvent(host::MouseButton::Left, false, pressX_, pressY_);
        pressed_ = false;
    }

    // Every German text found, with where; and the journal's lines that hold German.
    void Report(const std::string& journalBefore) {
        for (const auto& [text, step] : found_) ADD_FAILURE() << text << " drawn in " << step;
        const std::string journal = ReadFile("MENUREC.TXT");
        std::istringstream lines(journal.substr(std::min(journal.size(), journalBefore.size())));
        std::string line;
        while (std::getline(lines, line)) {
            // The journal is written in the program's own code page.
            const std::string german = GermanIn(DosToAnsiText(line));
            if (!german.empty())
                ADD_FAILURE() << "journal line \"" << line << "\" (" << german << ")";
        }
        // A place that waits for more than the walk's answers has shown what it shows up to there;
        // whether it should wait is the command walk's question, not this one's.
        EXPECT_GT(places_, 100);
    }

    std::map<std::string, std::string> found_;
    std::deque<TPlace> todo_;
    std::set<std::string> menus_;
    TPlace current_;
    bool first_ = false, running_ = false, pressed_ = false;
    size_t chosen_ = 0;
    int menuEntries_ = 0, pressX_ = 0, pressY_ = 0, places_ = 0, nested_ = 0;
    TWorkspace workspace_ = WorkspaceRelief;
    size_t depth_ = 2;
    std::string menuTexts_, relief_, parking_;
};

TEST_F(WorkspaceLanguage, TheReliefWorkspaceShowsAndJournalsNoGermanWord) {
    const std::string before = ReadFile("MENUREC.TXT");
    Walk(9944, 9900, WorkspaceRelief, 2, ListCommands(ReliefWorkspaceRows()));
    Report(before);
}

TEST_F(WorkspaceLanguage, ThePhotoWorkspaceShowsAndJournalsNoGermanWord) {
    const std::string before = ReadFile("MENUREC.TXT");
    // One menu deep: the entries of the second menus run the engravings themselves.
    Walk(9923, 9998, WorkspacePhoto, 1, ListCommands(PhotoWorkspaceRows()));
    Report(before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
