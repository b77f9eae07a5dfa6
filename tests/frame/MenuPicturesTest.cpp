// A session that opens every menu finds a picture for every key it shows: the groups the program
// opens in the side panel and in the icon menu bar, the popups of the top menu line, and the
// first menu or dialog of every command of the dispatcher. A key without a picture leaves a
// journal line of a missing picture.
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/MenuData.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "tests/support/Session.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class MenuPictures : public SessionTest {
  protected:
    // The keys the journal names as missing since `from`.
    static std::vector<std::string> MissingSince(const std::string& j, size_t from) {
        std::vector<std::string> out;
        const std::string mark = LanguageWord(kWordPictureMissing).str() + " ";
        for (size_t at = j.find(mark, from); at != std::string::npos; at = j.find(mark, at + 1)) {
            const size_t begin = at + mark.size();
            out.push_back(j.substr(begin, j.find_first_of("\r\n", begin) - begin));
        }
        return out;
    }
    // One closed square in the active layer, marked.
    void MarkASquare() {
        std::string layer;
        const float pts[5][2] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
        for (int i = 0; i < 5; ++i) {
            char rec[13] = {};
            rec[0] = static_cast<char>(i == 0 ? 11 : 10);
            std::memcpy(rec + 1, &pts[i][0], 4);
            std::memcpy(rec + 5, &pts[i][1], 4);
            layer.append(rec, 13);
        }
        // The program names its files by their path in the work folder.
        auto name = [](const Str255& path) {
            const std::string p(path.view());
            return p.substr(p.find_last_of("\\/") + 1);
        };
        WriteFile(name(CurrentLayerFileName()), layer);
        WriteFile(name(SelectionFileName()), layer);
        Drawing.MarkActive = 1;
    }
    // Esc at hand for whatever the step asks; true when it ended without waiting for more.
    bool WithEscAtHand(const std::function<void()>& step) {
        for (int i = 0; i < 6; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(host::VkEscape, 1));
        }
        bool ended = true;
        try {
            step();
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        Host().ClearScript();
        ClearKeyBuffer();
        PendingErrorCode = Code(ErrorCode::None);
        return ended;
    }
};

TEST_F(MenuPictures, EveryMenuOfASessionShowsAPictureForEachOfItsKeys) {
    StartProgramWithoutLoop();
    const size_t start = 0;
    struct Step {
        std::string what;
        std::vector<std::string> missing;
    };
    std::vector<Step> faults;
    size_t seen = start;
    auto check = [&](const std::string& what) {
        const std::string journal = ReadFile("MENUREC.TXT");
        std::vector<std::string> missing = MissingSince(journal, seen);
        seen = journal.size();
        if (!missing.empty()) faults.push_back({what, missing});
    };
    check("the start");

    // The groups of the side panel and of the icon menu bar.
    const int groups[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14,
                          15, 17, 23, 27, 29, 45, 46, 47, 48, 49, 50};
    ScreenLayout.GraphicModeFlags |= 4;
    for (int g : groups) {
        SetSidePanelGroup(static_cast<int16_t>(g));
        DrawSidePanel();
        BuildMenuBarForMode(static_cast<int16_t>(g));
        DrawIconMenu();
        check("group " + std::to_string(g));
    }
    // The popups of the top menu lines: each item names its group.
    std::set<int> topGroups;
    for (int16_t top : {0, 44})
        for (int16_t k = 1; k <= kMenuGroupLines; ++k) {
            const TMenuEntry e = ReadMenuEntry(top, k);
            if (e.command >= 9900) topGroups.insert(e.command - 9900);
        }
    ASSERT_GE(topGroups.size(), 6u);
    for (int g : topGroups) {
        EXPECT_TRUE(WithEscAtHand([g] { ShowMenuGroupPopup(40, static_cast<int16_t>(g)); }))
            << "the popup of group " << g << " waits for more than Esc";
        check("the popup of group " + std::to_string(g));
    }
    // Every command's first menu or dialog, once with nothing marked and once with a square
    // marked (the commands that work on the selection show their menus only then).
    const auto& commands = DispatchedCommands();
    ASSERT_GT(commands.size(), 500u);
    for (bool marked : {false, true})
        for (uint16_t c : commands) {
            if (marked) MarkASquare();
            WithEscAtHand([c] {
                Program.CurrentCommand = c;
                DispatchMainCommand();
            });
            check("command " + std::to_string(c) + (marked ? " with a selection" : ""));
        }

    for (const Step& f : faults) {
        std::string keys;
        for (const std::string& k : f.missing) keys += " " + k;
        ADD_FAILURE() << f.what << " shows keys without a picture:" << keys;
    }
    // The journal names each missing key once; none is named at all.
    EXPECT_EQ(MissingSince(ReadFile("MENUREC.TXT"), start).size(), 0u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
