// The scale, mirror and tilt menu run headless from the workspace's table: the tilt of a spike
// against its hand-computed ramp, the copy at angles 0, 90 degrees held to 89, the choices that
// change no height, the coupled scale editor, the reduce editor that starts at 100, the cancel
// that writes nothing, and the refusal without a working relief.
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "relief/core/ReliefScale.h"
#include "relief/core/ReliefTilt.h"
#include "state/FrameAreas.h"
#include "state/ReliefSettings.h"
#include "tests/support/Reference.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ScaleCoupling, TheOtherTwoValuesFollowTheChangedOne) {
    struct TCase {
        float before[3];
        int changed;
        float now;
        float after[3];
    };
    const TCase cases[] = {
        {{100, 100, 100}, 0, 200, {200, 200, 200}}, // X doubled doubles Y and Z
        {{100, 50, 400}, 1, 25, {50, 25, 200}},     // Y halved halves X and Z
        {{100, 9000, 20}, 2, 40, {200, 10000, 40}}, // held to the largest value
        {{100, 100, 100}, 1, 100, {100, 100, 100}}, // no change
    };
    for (const TCase& t : cases) {
        float v[3] = {t.before[0], t.before[1], t.before[2]};
        const float old = v[t.changed];
        v[t.changed] = t.now;
        CoupleScaleValues(v, t.changed, old, 1, 10000);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v[i], t.after[i]) << t.changed << " " << i;
    }
}

TEST(TiltPreview, ALongSideIsReducedToThePanelWidth) {
    TReliefHeader h{};
    h.Rows = 100, h.Columns = 400;
    EXPECT_FLOAT_EQ(TiltPreviewFactor(h, 168), 168.0f / 400);
    h.Columns = 150;
    EXPECT_FLOAT_EQ(TiltPreviewFactor(h, 168), 1.0f);
}

class ScaleTiltMenu : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        TScaleTiltSettings s{};
        s.ScaleX = s.ScaleY = s.ScaleZ = 1, s.ReduceXY = 1, s.Operation = 1;
        WriteGroup(s);
    }
    // Three rows of 20 points at 1 mm, Z step 0.01 mm and no Z offset, flat at 0 but for a spike
    // of the given steps at column 4 of the middle row.
    void WriteSpike(int16_t steps) {
        TRows rows(3, std::vector<int16_t>(20, 0));
        rows[1][4] = steps;
        WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 1.0f, 0, 0, 0, steps), rows));
    }
    void Store(float tiltX, float tiltY, uint8_t operation) {
        TScaleTiltSettings s = ReadGroup<TScaleTiltSettings>();
        s.TiltX = tiltX, s.TiltY = tiltY, s.Operation = operation;
        WriteGroup(s);
    }
    void Apply() {
        Menu(10);
        Run(1813);
    }
    void PressF1() {
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkF1, 59));
        Host().ScriptWait(50);
    }
};

TEST_F(ScaleTiltMenu, TiltLeansASpikeIntoItsHandComputedRamp) {
    // 10 mm tilted by 45 degrees with the heights turned: a shadow of 7.071 columns toward +X,
    // the ramp rising by 1 mm a column from 0.5 mm, its top cos 45 x 10 = 7.071 mm at column 11.
    WriteSpike(1000);
    Store(45, 0, 11);
    Apply();
    const TReliefFileContents after = Work();
    ASSERT_EQ(after.Rows.size(), 3u);
    const std::vector<int16_t> expected = {0,   0,   0, 0, 50, 150, 250, 350, 450, 550,
                                           650, 707, 0, 0, 0,  0,   0,   0,   0,   0};
    EXPECT_EQ(after.Rows[1], expected);
    EXPECT_EQ(after.Rows[0], std::vector<int16_t>(20, 0));
    EXPECT_EQ(after.Rows[2], std::vector<int16_t>(20, 0));
    EXPECT_EQ(after.Header.MaxHeight, 707);
    EXPECT_TRUE(std::filesystem::exists(Path(kGeneratorGridFile))) << "the last generator grid";
    EXPECT_EQ(ReadGroup<TScaleTiltSettings>().Operation, 11);
}

TEST_F(ScaleTiltMenu, TiltAlongYLeansTowardTheTopRow) {
    // Pitch Y 1 mm: a spike of 3 mm tilted by 30 degrees about X leans sin 30 x 3 = 1.5 rows
    // toward +Y (the top row): its top cos 30 x 3 = 2.598 mm two rows up (1.5 rounded to even).
    TRows rows(8, std::vector<int16_t>(3, 0));
    rows[6][1] = 300;
    WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 1.0f, 0, 0, 0, 300), rows));
    Store(0, 30, 11);
    Apply();
    const TReliefFileContents after = Work();
    ASSERT_EQ(after.Rows.size(), 8u);
    EXPECT_EQ(after.Rows[4][1], 260);
    EXPECT_EQ(after.Rows[6][1], 87);  // (0 + 0.5) x 2.598 / 1.5 mm
    EXPECT_EQ(after.Rows[5][1], 260); // (1 + 0.5) x 2.598 / 1.5 mm
    EXPECT_EQ(after.Rows[7][1], 0);
    EXPECT_EQ(after.Rows[3][1], 0);
    EXPECT_EQ(after.Rows[4][0], 0);
}

TEST_F(ScaleTiltMenu, AnglesOfZeroGiveTheReliefUnchanged) {
    const TReliefFileContents before = Work();
    Store(0, 0, 11);
    Apply();
    const TReliefFileContents after = Work();
    EXPECT_EQ(after.Rows, before.Rows);
    EXPECT_EQ(after.Header.MinHeight, before.Header.MinHeight);
    EXPECT_EQ(after.Header.MaxHeight, before.Header.MaxHeight);
}

TEST_F(ScaleTiltMenu, NinetyDegreesAreTakenAsEightyNine) {
    WriteSpike(200);
    const std::string spike = ReadFile(kWorkReliefFile);
    Store(89, 0, 11);
    Apply();
    const std::string at89 = ReadFile(kWorkReliefFile);
    WriteFile(kWorkReliefFile, spike);
    Store(90, 0, 11);
    Apply();
    EXPECT_EQ(ReadFile(kWorkReliefFile), at89);
    WriteFile(kWorkReliefFile, spike);
    Store(80, 0, 11);
    Apply();
    EXPECT_NE(ReadFile(kWorkReliefFile), at89);
}

TEST_F(ScaleTiltMenu, MirrorAndTurnChoicesAreStoredAndChangeNoHeight) {
    for (int entry = 3; entry <= 8; ++entry) {
        SCOPED_TRACE(entry);
        const std::string before = ReadFile(kWorkReliefFile);
        Menu(entry);
        Apply();
        EXPECT_EQ(Work().Rows, ReadRelief(before).Rows);
        EXPECT_EQ(ReadGroup<TScaleTiltSettings>().Operation, entry + 2);
    }
}

TEST_F(ScaleTiltMenu, ACancelWritesNothing) {
    Store(45, 0, 1);
    const std::vector<uint8_t> group = ReadParamGroupBytes(TScaleTiltSettings::kGroup);
    const std::string relief = ReadFile(kWorkReliefFile);
    Menu(9); // the tilt dialog, cancelled
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Menu(5);
    Menu(0); // the menu cancelled
    Run(1813);
    EXPECT_EQ(ReadParamGroupBytes(TScaleTiltSettings::kGroup), group);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
}

TEST_F(ScaleTiltMenu, TheCoupledScaleEditorDoublesYAndZWithX) {
    host::Framebuffer editor;
    Menu(1);
    Host().ScriptWait(150);
    Host().ScriptCall([this, &editor] { editor = Host().Fb(); });
    Type({"200"});
    PressF1();
    Apply();
    const TScaleTiltSettings s = ReadGroup<TScaleTiltSettings>();
    EXPECT_FLOAT_EQ(s.ScaleX, 2.0f);
    EXPECT_FLOAT_EQ(s.ScaleY, 2.0f);
    EXPECT_FLOAT_EQ(s.ScaleZ, 2.0f);
    EXPECT_EQ(s.Operation, 1);
    EXPECT_EQ(s.Reserved, 0);
    ASSERT_GT(editor.width, 0);
    if (!MatchReferencePicture(editor, "tests/relief/data/ScaleTiltScaleEditor.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ScaleTiltMenu, TheReduceEditorStartsAtOneHundredWhateverIsStored) {
    TScaleTiltSettings s = ReadGroup<TScaleTiltSettings>();
    s.ReduceXY = 0.25f;
    WriteGroup(s);
    Menu(2);
    Type({""}); // Enter takes the value shown
    Apply();
    EXPECT_FLOAT_EQ(ReadGroup<TScaleTiltSettings>().ReduceXY, 1.0f);
    Menu(2);
    Type({"40"});
    Apply();
    s = ReadGroup<TScaleTiltSettings>();
    EXPECT_FLOAT_EQ(s.ReduceXY, 0.4f);
    EXPECT_EQ(s.Operation, 3);
}

TEST_F(ScaleTiltMenu, TheMenuAndTheTiltDialogAsShown) {
    Store(30, -20, 11);
    host::Framebuffer menu, dialog;
    Host().ScriptWait(100);
    Host().ScriptCall([this, &menu] { menu = Host().Fb(); });
    Menu(9);
    Host().ScriptWait(200);
    Host().ScriptCall([this, &dialog] { dialog = Host().Fb(); });
    // OK in the dialog's title bar keeps the angles.
    const int okX = Win.ScreenMaxX - 36, okY = FrameAreas.SidePanelArea.top + 86 + 15;
    Host().ScriptMouseMove(okX, okY);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Left, true, okX, okY);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Left, false, okX, okY);
    Host().ScriptWait(50);
    Menu(0);
    Run(1813);
    const TScaleTiltSettings s = ReadGroup<TScaleTiltSettings>();
    EXPECT_FLOAT_EQ(s.TiltX, 30);
    EXPECT_FLOAT_EQ(s.TiltY, -20);
    ASSERT_GT(menu.width, 0);
    ASSERT_GT(dialog.width, 0);
    const bool a = MatchReferencePicture(menu, "tests/relief/data/ScaleTiltMenu.png");
    const bool b = MatchReferencePicture(dialog, "tests/relief/data/ScaleTiltDialog.png");
    if (!a || !b) GTEST_SKIP() << "wrote the reference";
}

TEST_F(ScaleTiltMenu, WithoutAWorkingReliefTheMenuIsNotShown) {
    WriteFile(kWorkReliefFile, "");
    const std::vector<uint8_t> group = ReadParamGroupBytes(TScaleTiltSettings::kGroup);
    Messages.LastBoxText.clear();
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(1813);
    EXPECT_EQ(Messages.LastBoxText, GetText(3178, -39).str());
    EXPECT_EQ(ReadParamGroupBytes(TScaleTiltSettings::kGroup), group);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
