// The dialogs of the automatic sign layout answered as a user would: a cancelled layout leaves
// its table as it was, a confirmed one writes the sign's lines, and the matrix needs a layout
// first.
#include "platform/HChoiceLists.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"
#include "text/AutoSign.h"
#include "text/TextServices.h"
#include "vectordata/TextLineStore.h"

#include <cstring>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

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
    const std::string lines = ReadFile(kTextLinesFile);
    Press(host::VkEscape, 1);
    EXPECT_FALSE(RunColumnSignLayout());
    ASSERT_EQ(l.Columns.size(), columns.size());
    EXPECT_EQ(std::memcmp(l.Columns.data(), columns.data(), columns.size() * sizeof columns[0]), 0);
    // The rows take their height and gap from the letter share whenever the layout opens.
    EXPECT_NEAR(l.RowHeight, 7.2, 1e-4);
    EXPECT_NEAR(l.RowGap, 11, 1e-4);
    EXPECT_EQ(ReadFile(kTextLinesFile), lines);

    ResetSignLineTable(l.Lines, s);
    l.ResetLines = false;
    l.Lines[0].Height = 21;
    Press(host::VkEscape, 1);
    EXPECT_FALSE(RunSignLineLayout(1, 1));
    EXPECT_EQ(+l.Lines[0].Height, 21);
    EXPECT_EQ(ReadFile(kTextLinesFile), lines);
}

TEST_F(AutoSignSession, AConfirmedSingleSignWritesItsLines) {
    AllocSignLayout();
    // The dialog confirmed as it stands: four lines at 45 %.
    Press(host::VkF1, 59);
    ASSERT_TRUE(RunSignLineLayout(1, 1));
    const TTextLineSet set = LoadTextLineSet();
    ASSERT_EQ(set.Lines.size(), 4u);
    for (const TTextLine& l : set.Lines) {
        EXPECT_EQ(std::string(l.Text.view()), std::string(1, kSignPlaceholder));
        EXPECT_NEAR(l.Height, 9, 1e-3);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class AutoSignMenuSession : public SessionTest {
  protected:
    // A click on entry n of the icon menu that shows at that moment, with time for what it opens.
    void ClickEntry(int n) {
        ScriptIconMenuClick(n);
        Host().ScriptWait(300);
    }
    void Press(uint8_t vk, uint8_t scan, int times = 1) {
        for (int i = 0; i < times; ++i) {
            Host().ScriptKey(Key(vk, scan));
            Host().ScriptWait(60);
        }
    }
};

// The first single sign of a run asks for the plate first; its lines then wait in the plate for
// their texts, numbered in the editor.
TEST_F(AutoSignMenuSession, ASingleSignFromTheMenuAsksForThePlateFirst) {
    std::string edited;
    TAreaRect area{};
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        auto s = ReadGroup<TSignSettings>();
        s.Width = 120, s.Height = 60, s.LineCount = 3;
        WriteGroup(s);
        ScriptMenuCommand(9922, 1319, [&] {
            Host().ScriptWait(300);
            ClickEntry(2);
            Press(host::VkReturn, 28, 7); // the plate and margins as they stand
            Press(host::VkF1, 59);        // three lines at 45 %
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                edited = ReadFile(kPlainTextFile);
                area = View.WorkArea;
            });
            Host().ScriptWait(500);
            ScriptCloseTextEditor();
            Host().ScriptWait(300);
            Press(host::VkEscape, 1); // leaves the menu
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(true); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(edited.substr(0, 4), "001:");
    EXPECT_NE(edited.find("003:"), std::string::npos);
    const float x0 = area.lowerLeft.X, y0 = area.lowerLeft.Y, x1 = area.upperRight.X,
                y1 = area.upperRight.Y;
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 120);
    EXPECT_EQ(y1, 60);
    const std::string bytes = ReadFile(kTextLinesFile);
    TTextHeader h;
    ASSERT_GE(bytes.size(), sizeof h);
    std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
    EXPECT_EQ(+h.LineCount, 3);
    for (int i = 0; i < 3; ++i) {
        TTextLine l;
        std::memcpy(static_cast<void*>(&l), bytes.data() + kTextHeaderSize + i * kTextLineSize,
                    sizeof l);
        // Inside the plate's margins (10, 11, 10, 9 of the defaults), one under the other.
        const float x = l.X, y = l.Y, height = l.Height;
        EXPECT_NEAR(x, 60, 1e-3);
        EXPECT_GT(y, 11 - 1e-3);
        EXPECT_LT(y + height, 60 - 9 + 1e-3);
        EXPECT_EQ(+l.WidthMode, 'T');
    }
}

// The menu explains itself beside its entries and runs with the frame's reduced tool bar; its
// options offer their choices by name, and the lines of a new sign show their numbered frames
// while their texts are typed.
TEST_F(AutoSignMenuSession, TheMenuExplainsItselfNamesItsChoicesAndFramesTheLines) {
    std::string explanation, fitModes, scopes, orders;
    int frameModeInMenu = 0, frameModeAfter = 0;
    // For every line of the sign while its texts are typed (the text viewer dims the screen):
    // the colours inside its frame at the upper right, beside it and above it.
    struct Probe {
        uint32_t inside, beside, above;
    };
    std::vector<Probe> frames;
    TSignSettings stored;
    host::Framebuffer typing;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        auto s = ReadGroup<TSignSettings>();
        s.Width = 120, s.Height = 60, s.LineCount = 3;
        s.FitMode = 1, s.FitScope = 1, s.MatrixOrder = 1;
        WriteGroup(s);
        ScriptMenuCommand(9922, 1319, [&] {
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                explanation = OpenIconMenuExplanation();
                frameModeInMenu = ScreenLayout.FrameMode;
            });
            ClickEntry(10);            // the options
            Press(host::VkReturn, 28); // numbered entry as it stands; the fit modes open
            Host().ScriptCall([&] { fitModes = OpenDropDownTexts(); });
            Press(host::VkDown, 80, 2);
            Press(host::VkReturn, 28); // one factor per size; the scopes open
            Host().ScriptCall([&] { scopes = OpenDropDownTexts(); });
            Press(host::VkDown, 80);
            Press(host::VkReturn, 28); // all lines together; the orders open
            Host().ScriptCall([&] { orders = OpenDropDownTexts(); });
            Press(host::VkReturn, 28); // the meander stays, and the dialog ends
            Host().ScriptWait(300);
            ClickEntry(2);                // a single sign: the plate first
            Press(host::VkReturn, 28, 7); // the plate and margins as they stand
            Press(host::VkF1, 59);        // three lines at 45 %
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                typing = Host().Fb();
                TTextLineSet set = LoadTextLineSet();
                for (TTextLine& l : set.Lines) {
                    ClearTextLineExtra(l.Frame);
                    ComputeTextLineFrame(set.Header, l, l.Frame, 13, 0, false);
                    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    WorldToScreen(l.Frame.P1X, l.Frame.P1Y, x0, y0);
                    WorldToScreen(l.Frame.P3X, l.Frame.P3Y, x1, y1);
                    frames.push_back({typing.At(x1 - 3, y1 + 3), typing.At(x1 + 6, y1 + 3),
                                      typing.At(x1 - 3, y1 - 4)});
                }
            });
            Host().ScriptWait(500);
            ScriptCloseTextEditor();
            Host().ScriptWait(300);
            Press(host::VkEscape, 1); // leaves the menu
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                frameModeAfter = ScreenLayout.FrameMode;
                stored = ReadGroup<TSignSettings>();
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(explanation, GetText(3868, -39).str() + "|" + GetText(3869, -39).str() + "|" +
                               GetText(3870, -39).str());
    EXPECT_EQ(frameModeInMenu, 2);
    EXPECT_EQ(frameModeAfter, 1);
    const auto list = [](std::initializer_list<int16_t> texts) {
        std::string t;
        for (const int16_t n : texts) t += (t.empty() ? "" : "|") + GetText(n, -16).str();
        return t;
    };
    EXPECT_EQ(fitModes, list({3806, 3807, 3808}));
    EXPECT_EQ(scopes, list({3810, 3811}));
    EXPECT_EQ(orders, list({3813, 3814, 3815}));
    EXPECT_EQ(+stored.FitMode, 3);
    EXPECT_EQ(+stored.FitScope, 2);
    EXPECT_EQ(+stored.MatrixOrder, 1);
    // Each line has its filled frame where the line lies, and the plate shows around it.
    ASSERT_EQ(frames.size(), 3u);
    for (const Probe& p : frames) {
        EXPECT_EQ(p.inside, frames[0].inside);
        EXPECT_NE(p.inside, p.beside);
        EXPECT_NE(p.inside, p.above);
    }
}

// The texts of a range of lines are typed in a numbered list of just that range and come back
// into those lines only; a cancelled range leaves the list as it was.
TEST_F(AutoSignMenuSession, TheTextsOfARangeOfLinesAreTypedInANumberedList) {
    std::string listed, afterCancel;
    TSignSettings stored;
    TTextLineSet before, set;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        auto s = ReadGroup<TSignSettings>();
        s.Width = 120, s.Height = 200, s.LineCount = 9, s.NumberedEntry = 1;
        s.EntryFirst = 0, s.EntryLast = 0;
        WriteGroup(s);
        ScriptMenuCommand(9922, 1319, [&] {
            Host().ScriptWait(300);
            ClickEntry(2);
            Press(host::VkReturn, 28, 7); // the plate and margins as they stand
            Press(host::VkF1, 59);        // nine lines
            Host().ScriptWait(500);
            ScriptCloseTextEditor(); // the texts of all lines left as they are
            Host().ScriptWait(300);
            Host().ScriptCall([&] { before = LoadTextLineSet(); });
            ClickEntry(7); // the texts of the sign: lines 7 to 9
            Host().ScriptText("7");
            Press(host::VkReturn, 28);
            Host().ScriptText("9");
            Press(host::VkReturn, 28);
            Host().ScriptWait(500);
            Host().ScriptCall([&] {
                listed = ReadFile(kPlainTextFile);
                // What the user types, as the list is kept when the viewer closes.
                WriteFile(kPlainTextFile, "007:Seven\r\n008:Eight\r\n009:Nine\r\n");
            });
            ScriptCloseTextEditor();
            Host().ScriptWait(300);
            ClickEntry(7);
            Press(host::VkEscape, 1); // the range cancelled
            Host().ScriptWait(300);
            Host().ScriptCall([&] { afterCancel = ReadFile(kPlainTextFile); });
            Press(host::VkEscape, 1); // leaves the menu
            Host().ScriptWait(300);
            Host().ScriptCall([&] {
                stored = ReadGroup<TSignSettings>();
                set = LoadTextLineSet();
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(listed, "007:\r\n008:\r\n009:\r\n");
    EXPECT_EQ(afterCancel, "007:Seven\r\n008:Eight\r\n009:Nine\r\n");
    EXPECT_EQ(+stored.EntryFirst, 7);
    EXPECT_EQ(+stored.EntryLast, 9);
    ASSERT_EQ(before.Lines.size(), 9u);
    ASSERT_EQ(set.Lines.size(), 9u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(set.Lines[i].Text.str(), before.Lines[i].Text.str()) << i;
    EXPECT_EQ(set.Lines[6].Text.str(), "Seven");
    EXPECT_EQ(set.Lines[7].Text.str(), "Eight");
    EXPECT_EQ(set.Lines[8].Text.str(), "Nine");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
