// Sessions of picking paths with the mouse: Edit, Select by click takes the path under the click,
// a plain click in the view marks it as well, a click far from everything says so, and a
// command that worked is journaled without a cancel or an error line.
#include "frame/HMenue.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/frame/JournalCheck.h"
#include "tests/support/Session.h"
#include "vectordata/LayerWork.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SelectByClick : public SessionTest {
  protected:
    // Once the main menu waits, with the side panel as icon menus.
    void WhenReady(std::function<void()> rest) {
        Host().ScriptWait(3000); // the start wait
        Host().ScriptCall(std::move(rest));
    }
    // A click at a world point of the view as it is shown when the script reaches the click,
    // then the steps that follow it (steps added in a call run after those already scripted).
    void ClickAt(float x, float y, std::function<void()> then) {
        Host().ScriptCall([this, x, y, then] {
            int16_t sx = 0, sy = 0;
            WorldToScreen(x, y, sx, sy);
            ScriptClick(sx, sy);
            then();
        });
    }
    size_t SelectedRecords() const { return ReadFile(kVekAR1).size() / 13; }
};

// Edit, Select by click, then a click on the middle of the square's lower edge: far from its
// corners, on its line.
TEST_F(SelectByClick, AClickOnAnEdgeSelectsThePath) {
    WriteSquareLayer();
    WhenReady([this] {
        ScriptMenuCommand(9905, 411, [this] {
            ClickAt(30, 10, [this] {
                Host().ScriptCall([this] {
                    EXPECT_TRUE(Drawing.MarkActive);
                    EXPECT_EQ(SelectedRecords(), 5u);
                });
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_EQ(JournalLinesOf(journal, 411).size(), 1u) << journal;
    EXPECT_FALSE(JournalTellsFailure(journal, 411)) << journal;
}

// A plain click on an edge (marking mode, command 41) marks the path as well.
TEST_F(SelectByClick, APlainClickInTheViewMarksThePath) {
    WriteSquareLayer();
    WhenReady([this] {
        ClickAt(50, 30, [this] {
            Host().ScriptCall([this] {
                EXPECT_TRUE(Drawing.MarkActive);
                EXPECT_EQ(SelectedRecords(), 5u);
            });
            ScriptQuit(true);
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_EQ(JournalLinesOf(journal, 41).size(), 1u) << journal;
    EXPECT_FALSE(JournalTellsFailure(journal, 41)) << journal;
}

// A click far from every path selects nothing and says so in the status line, with the
// attention sound; a click that picks a path says nothing.
TEST_F(SelectByClick, AClickFarFromEverythingSaysSo) {
    WriteSquareLayer();
    auto statusLine = std::make_shared<std::vector<uint32_t>>();
    auto beeps = std::make_shared<size_t>();
    // The status line's text row, where the prompts and messages are written.
    auto row = [this] {
        std::vector<uint32_t> px;
        for (int y = 21; y < 35; ++y)
            for (int x = 8; x < 300; ++x) px.push_back(Host().Fb().At(x, y));
        return px;
    };
    auto remember = [this, statusLine, beeps, row] {
        Host().ScriptCall([this, statusLine, beeps, row] {
            *statusLine = row();
            *beeps = Host().beeps.size();
        });
    };
    WhenReady([this, statusLine, beeps, row, remember] {
        ScriptMenuCommand(9905, 411, [this, statusLine, beeps, row, remember] {
            remember();
            // The middle of the square: 20 mm from each edge.
            ClickAt(30, 30, [this, statusLine, beeps, row, remember] {
                Host().ScriptCall([this, statusLine, beeps, row] {
                    EXPECT_FALSE(Drawing.MarkActive);
                    EXPECT_EQ(SelectedRecords(), 0u);
                    EXPECT_NE(row(), *statusLine) << "the status line tells the user";
                    EXPECT_EQ(Host().beeps.size(), *beeps + 1);
                });
                // A plain click on the edge picks the square and tells nothing.
                remember();
                ClickAt(10, 30, [this, beeps] {
                    Host().ScriptCall([this, beeps] {
                        EXPECT_TRUE(Drawing.MarkActive);
                        EXPECT_EQ(Host().beeps.size(), *beeps);
                    });
                    ScriptQuit(true);
                });
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
