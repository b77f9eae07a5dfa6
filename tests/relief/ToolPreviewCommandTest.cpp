// The tool preview run headless on the dome relief: the dialog takes the tool and the step-over
// and stores them for the job's first role, a click on the relief fills the four panels beside
// it (the picture looked at and kept as a reference), the right button ends it and the relief
// stays as it was; a cancelled dialog or an incomplete tool stores nothing.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "kernel/ToolTable.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"

#include <gtest/gtest.h>

#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ToolPreviewCommand : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        job.Role[0].Tool = -1;
        job.Role[0].StepPercent = 50;
        WriteGroup(job);
        // Tool 3: a ball of 2 mm; tool 4 lacks its tool number.
        for (int16_t k : {3, 4}) {
            TToolRecord t{};
            InitToolRecord(t, 3);
            t.WSt = k == 3 ? uint16_t(k + 1) : 0;
            t.FrK = 2, t.SnR = 2, t.FrS = 0, t.FEt = 5;
            t.VXY = 1, t.EVZ = 1, t.Spd = 10000;
            PutTool(t, k);
        }
    }
    void RunCommand() {
        Program.CurrentCommand = 1784;
        Run(1784);
    }
    // The distinct colours in the first panel: the shaded cut-out of the relief.
    size_t FirstPanelColours(const host::Framebuffer& fb) const {
        std::set<uint32_t> colours;
        const TAreaRecord& a = ScreenLayout.GraphicArea;
        const int left = a.right - (a.right - a.left) / 3 - 6, top = a.top + 26 + 6;
        for (int y = top + 4; y < top + 50; ++y)
            for (int x = left + 4; x < left + 110; ++x) colours.insert(fb.At(x, y) & 0xFFFFFF);
        return colours.size();
    }
};

TEST_F(ToolPreviewCommand, AClickFillsThePanelsAndTheToolAndStepAreStored) {
    host::Framebuffer shown;
    Type({"3", "25"}, 60);
    ClickAt(30, 25);
    Host().ScriptWait(200);
    Host().ScriptCall([&] { shown = Host().Fb(); });
    ClickAt(30, 25, host::MouseButton::Right);
    RunCommand();
    const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    EXPECT_EQ(+job.Role[0].Tool, 3);
    EXPECT_EQ(+job.Role[0].StepPercent, 25);
    EXPECT_GT(FirstPanelColours(shown), 8u);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    if (!MatchReferencePicture(shown, "tests/relief/data/ToolPreview.png"))
        ADD_FAILURE() << "reference written";
}

TEST_F(ToolPreviewCommand, CancelledOrIncompleteToolStoresNothing) {
    struct Case {
        const char* tool;
        bool cancel;
    } cases[] = {{"3", true}, {"4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Host().ScriptWait(150);
        Host().ScriptText(c.tool);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(60);
        if (c.cancel) {
            Host().ScriptKey(Key(host::VkEscape, 1));
        } else {
            Host().ScriptText("30");
            Host().ScriptKey(Key(host::VkReturn, 28));
            // The box that names the missing value.
            Host().ScriptWait(150);
            Host().ScriptKey(Key(host::VkReturn, 28));
        }
        // Whatever the dialog leaves of the script is dropped with the command.
        Host().ScriptWait(300);
        RunCommand();
        const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        EXPECT_EQ(+job.Role[0].Tool, -1);
        EXPECT_EQ(+job.Role[0].StepPercent, 50);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
