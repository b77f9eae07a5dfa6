// Closing the open contours of a file: the chains oriented behind the pieces left open, a gap
// wider than the tolerance refused and told, a stepwise run that bridges wider gaps saying so,
// and the command that asks for the tolerance first.
#include "kernel/paths/ContourClosing.h"

#include "platform/LanguageWords.h"
#include "state/GeneralSettings.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/toolpath/OffsetGeometry.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Two halves of a 10 x 10 square whose ends lie `gap` apart at both joints.
std::vector<TVectorRecord> Halves(float gap) {
    return {R(11, 0, 0),         R(10, 10, 0), R(10, 10, 10),
            R(11, 10 - gap, 10), R(10, 0, 10), R(10, 0, gap)};
}

class ClosingFiles : public MenuClickTest {
  protected:
    std::string Journal() { return ReadFile("MENUREC.TXT"); }
};

TEST_F(ClosingFiles, AGapWithinTheToleranceClosesAndTheContourIsOriented) {
    WriteRecords("Work.TMP", Halves(0.003f));
    CloseContoursInFile(WorkFile("Work.TMP").view(), 0, false, 0.01);
    EXPECT_EQ(PendingErrorCode, 0);
    const auto paths = PathsOf(ReadRecords("Work.TMP"));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosed(paths[0], 0));
    EXPECT_NEAR(SignedArea(paths[0]), 100, 0.1) << "counter-clockwise";
    EXPECT_TRUE(TakeBox().empty()) << "nothing to tell";
    EXPECT_EQ(Journal().find(LanguageWord(kWordContoursClosed).str()), std::string::npos);
}

TEST_F(ClosingFiles, AWiderGapIsRefusedAndTheOpenChainTold) {
    WriteRecords("Work.TMP", Halves(0.05f));
    AnswerBoxes(); // the open chain
    CloseContoursInFile(WorkFile("Work.TMP").view(), 0, false, 0.01);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(TakeBox().find(GetText(672, -40).str()), std::string::npos);
    const auto paths = PathsOf(ReadRecords("Work.TMP"));
    ASSERT_EQ(paths.size(), 2u) << "the two halves left as they were";
    EXPECT_FALSE(IsClosed(paths[0], 0.04) || IsClosed(paths[1], 0.04));
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ClosingFiles, StepwiseClosingTellsTheJoinsWiderThanTheUsersTolerance) {
    // The path check closes stepwise up to 40 mm: the gap of 0.05 closes at 0.16, which is
    // wider than the user's tolerance of 0.02, so the user is told how many and how wide.
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    g.GapTolerance = 0.02f;
    WriteGroup(g);
    WriteRecords("Work.TMP", Halves(0.05f));
    AnswerBoxes();
    CloseContoursInFile(WorkFile("Work.TMP").view(), 0, false, 0.0);
    EXPECT_TRUE(Host().ScriptDone());
    const std::string box = TakeBox();
    EXPECT_NE(box.find(GetText(4670, -40).str()), std::string::npos) << box;
    EXPECT_NE(box.find("0.02 mm"), std::string::npos) << box;
    EXPECT_NE(box.find("0.05 mm"), std::string::npos) << "the widest join: " << box;
    EXPECT_NE(Journal().find(LanguageWord(kWordContoursClosed).str()), std::string::npos);
    const auto paths = PathsOf(ReadRecords("Work.TMP"));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosed(paths[0], 0));

    // Without a box the journal still tells it.
    WriteRecords("Work.TMP", Halves(0.05f));
    WriteFile("MENUREC.TXT", "");
    CloseContoursInFile(WorkFile("Work.TMP").view(), CloseNoMessage, false, 0.0);
    EXPECT_TRUE(TakeBox().empty());
    EXPECT_NE(Journal().find(LanguageWord(kWordContoursClosed).str()), std::string::npos);
}

TEST_F(ClosingFiles, TheCommandAsksTheToleranceAndClosesTheActiveLayer) {
    PutLayer(0, Halves(0.05f));
    for (int i = 0; i < 8; ++i) Host().ScriptKey(Key(host::VkBack, 14));
    Type("0.1");
    Enter();
    CloseContoursCommand();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_FLOAT_EQ(ReadGroup<TGeneralSettings>().GapTolerance, 0.1f);
    const auto paths = PathsOf(ReadRecords(Layer(0)));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosed(paths[0], 0));
    EXPECT_NEAR(std::abs(SignedArea(paths[0])), 100, 0.5);
    EXPECT_EQ(TakeBox(), "") << "a join within the user's own tolerance";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
