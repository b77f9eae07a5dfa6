// Sessions of the milling features of the selection (command 856) in the running program: a
// feature that was set is journaled as done, also after an Esc that cancelled nothing, and the
// shape shows in the view that it carries a feature.
#include "platform/HGRAF.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/frame/JournalCheck.h"
#include "tests/support/Session.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class MillingFeatureSession : public SessionTest {
  protected:
    // Select all, then the milling feature of the menu's entry, then the steps that follow.
    void SetFeature(int entry, std::function<void()> then) {
        ScriptMenuCommand(9905, 43, [this, entry, then] {
            ScriptMenuCommand(9908, 856, [this, entry, then] {
                ScriptIconMenuClick(entry);
                Host().ScriptCall(then);
            });
        });
    }
    // The start-record Z of every path of layer 0.
    std::vector<float> StartZ() const {
        const std::string bytes = ReadFile(DrawingLayerFileName(0));
        std::vector<float> z;
        for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
            if (bytes[at] != 11) continue;
            float v;
            std::memcpy(&v, bytes.data() + at + 9, 4);
            z.push_back(v);
        }
        return z;
    }
};

// An Esc in the main menu cancels nothing; the features set afterwards are journaled without a
// cancel or an error line.
TEST_F(MillingFeatureSession, CutOutOutsideAndPocketAreJournaledAsDone) {
    WriteSquareLayer();
    Host().ScriptWait(3000);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(100);
    SetFeature(2, [this] { // "Cut out outside"
        const auto z = StartZ();
        ASSERT_EQ(z.size(), 1u);
        EXPECT_EQ(z[0], -2.0f);
        SetFeature(3, [this] { // "Pocket"
            const auto z = StartZ();
            ASSERT_EQ(z.size(), 1u);
            EXPECT_EQ(ReadDrillPocketFeature(z[0]).Kind, FeaturePocket);
            ScriptQuit(true);
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_EQ(JournalLinesOf(journal, 856).size(), 2u) << journal;
    EXPECT_FALSE(JournalTellsFailure(journal, 856)) << journal;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
