// The scale workspace as a user runs it from the Text menu: the ruler switched to a dial, the
// dial looked at, then engraved into the active layer and taken back by one undo step.
#include "platform/HIconMenu.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "text/Scales.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/Undo.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace {

class ScaleWorkspaceSession : public SessionTest {
  protected:
    // A click on entry n of the icon menu that shows at that moment, with time for what it opens.
    void ClickEntry(int n) {
        ScriptIconMenuClick(n);
        Host().ScriptWait(300);
    }
    static TScaleRecord Dial() {
        TScaleRecord r;
        r.OriginX = 50, r.OriginY = 30;
        r.Radius = 40;
        r.StartAngle = 180, r.EndAngle = 0;
        r.Levels[0] = {30, 8, 0, 1, 'J'};
        r.Levels[1] = {10, 5, 0, 1, 'N'};
        r.Levels[2] = {2, 3, 0, 1, 'N'};
        r.LabelOffset = 10;
        return r;
    }
};

TEST_F(ScaleWorkspaceSession, ADialIsShownEngravedAndUndone) {
    // Labels 0, 30 ... 180 kept from an earlier run, 4 mm high.
    TScaleRecord r = Dial();
    TScaleLabels labels;
    ResetScaleLabels(labels);
    BuildScale(r, 2, labels, 0);
    ASSERT_EQ(+labels.Header.LineCount, 7);
    NumberScaleLabels(labels, 0, 30);
    for (int i = 0; i < 7; ++i) labels.Slots[static_cast<size_t>(i)].Height = 4;
    WriteFile(kScaleFile, ScaleFileBytes(r, 2, labels));

    host::Framebuffer shot;
    size_t engraved = 0, undone = 1;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        auto g = ReadParamGroupBytes(4);
        std::memcpy(g.data() + 9, &r, sizeof r);
        WriteParamGroup(4, g.data(), static_cast<uint16_t>(g.size()));
        ScriptMenuCommand(9912, 9912, [&] {
            Host().ScriptWait(300);
            ClickEntry(14); // the dial
            Host().ScriptCall([&] { shot = Host().Fb(); });
            ClickEntry(21); // engrave
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                engraved = ReadFile(DrawingLayerFileName(0)).size();
                UndoRedo(0);
                undone = ReadFile(DrawingLayerFileName(0)).size();
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    // 91 ticks (every 2 degrees over 180) of two records each, then the labels' strokes.
    const std::string before = ReadFile(DrawingLayerFileName(0));
    EXPECT_GT(engraved, 91u * 2 * sizeof(TVectorRecord));
    EXPECT_EQ(undone, 0u);
    // The dial was kept for the next run, with its kind.
    TScaleRecord kept;
    TScaleLabels keptLabels;
    ResetScaleLabels(keptLabels);
    ASSERT_TRUE(LoadScaleFileBytes(ReadFile(kScaleFile), kept, keptLabels));
    EXPECT_EQ(+kept.Kind, 2);
    EXPECT_EQ(std::string(keptLabels.Slots[6].Text.view()), "180");
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/ScaleDial.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace
} // namespace vumo::test
