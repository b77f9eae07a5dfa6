// The mark and edit context menu: the join marks of the selection decide which of join and split
// is offered, joining three marked paths and splitting them again through the menu, and Esc that
// still leaves the marking command pending.
#include "cam/markmenu/MarkEditMenu.h"

#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "state/ProgramState.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class MarkEditMenu : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        OpenWindow();
        Cursor.MouseX = 300, Cursor.MouseY = 300;
    }
    void ChooseEntry(int n) {
        Host().ScriptWait(150); // the screen dims behind the menu first
        ScriptIconMenuClick(n);
    }
};

TEST_F(MarkEditMenu, JoinMarksOfTheSelection) {
    WriteRecords(Sel(), {});
    EXPECT_EQ(SelectionHasJoinMarks(Sel()), 2);
    WriteRecords(Sel(), Join({Square(0, 0, 5), Square(10, 0, 5)}));
    EXPECT_EQ(SelectionHasJoinMarks(Sel()), 0);
    WriteRecords(Sel(), {R(11, 0, 0), R(10, 1, 1), R(10, 5, 5, -10000)});
    EXPECT_EQ(SelectionHasJoinMarks(Sel()), 1);
}

TEST_F(MarkEditMenu, JoiningThreeMarkedPathsAndSplittingThemAgain) {
    const auto paths = Join({Square(0, 0, 5), Square(10, 0, 5), Square(20, 0, 5)});
    WriteRecords(Sel(), paths);
    Drawing.MarkActive = 1;
    ChooseEntry(12);
    EXPECT_FALSE(ShowMarkEditMenu());
    EXPECT_EQ(SelectionHasJoinMarks(Sel()), 1) << "one joined path";
    int starts = 0;
    for (const auto& r : ReadRecords(Sel())) starts += r.Op == OpMove;
    EXPECT_EQ(starts, 1);
    ChooseEntry(13);
    EXPECT_FALSE(ShowMarkEditMenu());
    EXPECT_EQ(SelectionHasJoinMarks(Sel()), 0);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), paths)) << "split back as they were";
}

TEST_F(MarkEditMenu, NothingMarkedJoinDoesNothingAndEscLeavesMarkingPending) {
    PutLayer(0, Square(0, 0, 5));
    WriteRecords(Sel(), {});
    Drawing.MarkActive = 0;
    ChooseEntry(12);
    EXPECT_FALSE(ShowMarkEditMenu());
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u);
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Program.CurrentCommand = 45;
    EXPECT_FALSE(ShowMarkEditMenu());
    EXPECT_EQ(Program.CurrentCommand, 41);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
