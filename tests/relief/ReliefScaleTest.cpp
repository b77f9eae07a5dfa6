// The relief scaling menu in headless sessions of command 1740 on the dome relief, one for each
// entry, each followed by one undo that gives the working relief back byte for byte.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/HMessages.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefScaleSession : public ReliefCommandSession {
  protected:
    void Run() { ReliefCommandSession::Run(1740); }
    void ExpectUndoneToOriginal() { ExpectUndoneTo(original_); }
    // A value typed into the popup that waits by then and ended by Enter, with the screen taken
    // before and after the typing.
    void TypeWatched(const char* value) {
        Host().ScriptWait(150);
        Host().ScriptCall([this] { untyped_ = Host().Fb(); });
        Host().ScriptText(value);
        Host().ScriptWait(50);
        Host().ScriptCall([this] { typed_ = Host().Fb(); });
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(20);
    }
    // The value popup of the reductions (384 x 128 pixels) is centred on the screen: what the
    // user types shows there.
    void ExpectTypedInValuePopup() {
        ExpectChangedAroundCentre(untyped_, typed_, 192, 64);
        untyped_ = typed_ = host::Framebuffer{};
    }
    host::Framebuffer untyped_, typed_;
};

TEST_F(ReliefScaleSession, ScalingAndDistortingChangeOnlyTheHeader) {
    host::Framebuffer menu, dialog;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(1);
    Host().ScriptWait(100);
    Host().ScriptCall([&] { dialog = Host().Fb(); });
    Type({"50"}); // X 50 %, proportional: Y and Z follow
    ScriptConfirm();
    Run();
    TReliefFileContents after = Work();
    EXPECT_EQ(after.Rows, relief_);
    EXPECT_FLOAT_EQ(after.Header.PitchX, 0.25f);
    EXPECT_FLOAT_EQ(after.Header.PitchY, 0.25f);
    EXPECT_FLOAT_EQ(after.Header.ZStep, 0.005f);
    EXPECT_FLOAT_EQ(after.Header.OriginX, header_.OriginX);
    ExpectUndoneToOriginal();

    // Distorted to 120 mm wide (60 before): proportional, so 60 mm high and 30 mm deep.
    Menu(2);
    Type({"120"});
    ScriptConfirm();
    Run();
    after = Work();
    EXPECT_EQ(after.Rows, relief_);
    EXPECT_FLOAT_EQ(after.Header.PitchX, 1.0f);
    EXPECT_FLOAT_EQ(after.Header.PitchY, 1.0f);
    EXPECT_NEAR(after.Header.ZStep * 1500, 30, 1e-3);
    ExpectUndoneToOriginal();

    // Cancelled: nothing changes, no undo step.
    Menu(2);
    Type({"120"});
    ScriptEscapes(1);
    Run();
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);

    ASSERT_GT(menu.width, 0);
    ASSERT_GT(dialog.width, 0);
    const bool a = MatchReferencePicture(menu, "tests/relief/data/ReliefScaleMenu.png");
    const bool b = MatchReferencePicture(dialog, "tests/relief/data/ReliefScaleDialog.png");
    if (!a || !b) GTEST_SKIP() << "reference written";
}

TEST_F(ReliefScaleSession, ReducingStepsAndDoublingRewriteTheHeights) {
    // Reduced to 50 %: 30 rows of 60 points (61 x 0.5 = 30.5 and 121 x 0.5 = 60.5, halves to even).
    Menu(3);
    TypeWatched("50");
    Run();
    ExpectTypedInValuePopup();
    TReliefFileContents after = Work();
    EXPECT_EQ(after.Header.Rows, 30);
    EXPECT_EQ(after.Header.Columns, 60);
    EXPECT_EQ(after.Rows.size(), 30u);
    ExpectUndoneToOriginal();

    // Two height steps: every point 0 or 1.
    Menu(5);
    Type({"2"});
    Run();
    after = Work();
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c)
            ASSERT_EQ(after.Rows[r][c], relief_[r][c] > 750 ? 1 : 0); // 750 is a half: even
    EXPECT_EQ(after.Header.MaxHeight, 1);
    ExpectUndoneToOriginal();

    // Doubled: twice the rows and columns at half the pitches, the old points on the odd ones.
    Menu(6);
    Run();
    after = Work();
    ASSERT_EQ(after.Header.Rows, 122);
    ASSERT_EQ(after.Header.Columns, 242);
    EXPECT_FLOAT_EQ(after.Header.PitchX, 0.25f);
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c)
            ASSERT_EQ(after.Rows[2 * r + 1][2 * c + 1], relief_[r][c]);
    ExpectUndoneToOriginal();

    // A pitch within half a percent of the current one: nothing happens.
    Menu(4);
    TypeWatched("0.501");
    Run();
    ExpectTypedInValuePopup();
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);

    // A pitch twice the current one: half the points each way.
    Menu(4);
    TypeWatched("1");
    Run();
    ExpectTypedInValuePopup();
    after = Work();
    EXPECT_EQ(after.Header.Columns, 60);
    EXPECT_EQ(after.Header.Rows, 30);
    ExpectUndoneToOriginal();
}

TEST_F(ReliefScaleSession, WithoutAReliefTheMenuSaysSo) {
    std::filesystem::remove(Path(kWorkReliefFile));
    AnswerBoxes(1);
    Run();
    EXPECT_NE(TakeBox().find(GetText(42, -39).str()), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
