// The dialogs of the automatic sign layout answered as a user would: a cancelled layout leaves
// its table as it was, a confirmed one writes the sign's lines, and the matrix needs a layout
// first.
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "tests/support/Session.h"
#include "text/AutoSign.h"
#include "text/TextLineStore.h"

#include <cstring>

namespace vumo::test {
namespace {

class AutoSignSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        DestroySignLayout();
    }
    void TearDown() override {
        DestroySignLayout();
        SessionTest::TearDown();
    }
    void Press(uint8_t vk, uint8_t scan, int times = 1) {
        for (int i = 0; i < times; ++i) {
            Host().ScriptWait(40);
            Host().ScriptKey(Key(vk, scan));
        }
    }
};

TEST_F(AutoSignSession, TheMatrixWantsASignLayoutFirst) {
    Press(host::VkReturn, 28);
    EXPECT_FALSE(LayoutSignColumns());
    EXPECT_EQ(Messages.LastBoxText, GetText(42, -39).str());
}

TEST_F(AutoSignSession, CancelledLayoutsLeaveTheirTablesAndLines) {
    TSignLayout& l = AllocSignLayout();
    // A column table edited earlier in the run.
    auto s = ReadGroup<TSignSettings>();
    ResetColumnTable(l.Columns, s, 0.8f);
    l.ResetColumns = false;
    l.Columns[1].Width = 7;
    l.Columns[1].Alignment = 'R';
    l.RowHeight = 3, l.RowGap = 2;
    const auto columns = l.Columns;
    const std::string lines = ReadFile("HS01.TMP");
    Press(host::VkEscape, 1);
    EXPECT_FALSE(RunColumnSignLayout());
    ASSERT_EQ(l.Columns.size(), columns.size());
    EXPECT_EQ(std::memcmp(l.Columns.data(), columns.data(), columns.size() * sizeof columns[0]), 0);
    EXPECT_EQ(+l.RowHeight, 3);
    EXPECT_EQ(+l.RowGap, 2);
    EXPECT_EQ(ReadFile("HS01.TMP"), lines);

    ResetSignLineTable(l.Lines, s);
    l.ResetLines = false;
    l.Lines[0].Height = 21;
    Press(host::VkEscape, 1);
    EXPECT_FALSE(RunSignLineLayout(1, 1));
    EXPECT_EQ(+l.Lines[0].Height, 21);
    EXPECT_EQ(ReadFile("HS01.TMP"), lines);
}

TEST_F(AutoSignSession, AConfirmedSingleSignWritesItsLines) {
    AllocSignLayout();
    // The dialog's three fields confirmed as they stand: four lines at 45 %.
    Press(host::VkReturn, 28, 4);
    ASSERT_TRUE(RunSignLineLayout(1, 1));
    const TTextLineSet set = LoadTextLineSet();
    ASSERT_EQ(set.Lines.size(), 4u);
    for (const TTextLine& l : set.Lines) {
        EXPECT_EQ(std::string(l.Text.view()), std::string(1, kSignPlaceholder));
        EXPECT_NEAR(l.Height, 9, 1e-3);
    }
}

} // namespace
} // namespace vumo::test
