// Dialog building blocks: icon buttons and their hit tests, the dialog click poll, the Esc
// question of long operations, the choice dialog with its line splitting, the information panel.
#include "tests/platform/WidgetFixture.h"

#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"

namespace vumo {
namespace VUMO_TEST_LOCAL {

TEST(ChoiceLines, Splitting) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string wide(100, 'w');
    // Two limits apply besides the breaks: of seven lines the seventh is dropped, and a line of
    // 100 characters is cut to 80 without its rest moving to the next line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\n\r\r\ntwo", {"one", "two"}}, // a run of breaks is one break
        {"\r\none", {"", "one"}},           // a break at the start: an empty first line
        {"one\r\n", {"one"}},               // a break at the end: no further line
        {"\n", {""}},
        {"1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5", "6"}},
        {wide + "\rb", {wide.substr(0, 80), "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lines, SplitChoiceLines(c.text)) << c.text;
}

class Dialogs : public test::WidgetTest {
  public:
    // The graphic area decides where things appear: the choice dialog is centred in it, and the
    // label panel starts at its top left corner (0, 100).
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        ScreenLayout.GraphicArea = TAreaRecord{1, 0, 100, 800, 700}; // centre (400, 400)
    }
    // Builds a button that counts as live, since flag is 1; a default one has no flag and is not
    // placed.
    static TButtonRect Button(int x1, int y1, int x2, int y2) {
        TButtonRect b;
        b.flag = 1;
        b.x1 = static_cast<int16_t>(x1), b.y1 = static_cast<int16_t>(y1),
        b.x2 = static_cast<int16_t>(x2), b.y2 = static_cast<int16_t>(y2);
        return b;
    }
};

TEST_F(Dialogs, IconButtonsArePlacedOnlyWhenLive) {
    TButtonRect off;
    PlaceIconButton(off, 100, 50, Str255("OK"));
    EXPECT_EQ(0, int{off.x1});
    EXPECT_EQ(0x336699u, Pixel(105, 55)) << "nothing drawn";
    TButtonRect ok;
    // InitOkButton sets the flag itself and makes the button 22 pixels wide and high: 100 + 22 =
    // 122 and 50 + 22 = 72.
    InitOkButton(100, 50, ok);
    EXPECT_EQ(1, int{ok.flag});
    EXPECT_EQ(122, int{ok.x2});
    EXPECT_EQ(72, int{ok.y2});
    EXPECT_NE(0x336699u, Pixel(105, 55));
    EXPECT_EQ(0x336699u, Pixel(123, 55));
}

TEST_F(Dialogs, MouseInRectIsInclusiveAndTheClickPollExclusive) {
    const TButtonRect ok = Button(100, 10, 122, 32), cancel = Button(130, 10, 152, 32);
    struct Case {
        int x, y;
        bool inOk;
        int code;
        int line;
    };
    // Dialog area (90, 0)-(300, 200), lines 1..5.
    const Case cases[] = {
        {110, 20, true, 8, 0},
        {100, 20, true, 0, 2}, // the border of OK belongs to the area: 1 + 20 div 16
        {140, 20, false, 3, 0},
        {200, 150, false, 0, 5}, // 1 + 9, limited to the last line
        {95, 5, false, 0, 1},
        {90, 5, false, 0, 0}, // on the area's border: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Host().ScriptMouseMove(c.x, c.y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, c.x, c.y);
        // The scripted move and press take effect when events are pumped, so this has to come
        // before the poll.
        PumpAndUpdateButtons();
        int32_t line = 0;
        uint8_t code = 0;
        PollDialogClick(90, 0, 300, 200, 1, 5, ok, cancel, line, code);
        EXPECT_EQ(c.inOk, MouseInRect(ok));
        EXPECT_EQ(c.inOk, ClickedInRect(ok));
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.line, line);
        // The release is pumped as well, so the next case starts without a held button and the
        // poll after the loop sees none.
        Host().ScriptMouseButton(host::MouseButton::Left, false, c.x, c.y);
        PumpAndUpdateButtons();
    }
    // Without the left button nothing is changed.
    int32_t line = 7;
    uint8_t code = 9;
    PollDialogClick(90, 0, 300, 200, 1, 5, ok, cancel, line, code);
    EXPECT_EQ(7, line);
    EXPECT_EQ(9, code);
}

TEST_F(Dialogs, EscCancelAsksAndJournals) {
    WriteFile("MENUREC.TXT", "");
    // An unusual number, so that finding it in the journal below shows that the interrupted
    // command was recorded.
    Program.CurrentCommand = 1234;
    EXPECT_FALSE(CheckEscCancel()) << "no key waiting";

    PushKey('a');
    EXPECT_FALSE(CheckEscCancel());
    EXPECT_FALSE(KeyPressed()) << "the key is used up";

    PendingErrorCode = Code(ErrorCode::None);
    PushKey(27);
    // The wait holds the answer back until the Esc key has been taken and the question is up; "n"
    // goes on with the operation, "j" cancels it.
    Host().ScriptWait(20);
    Host().ScriptText("n");
    EXPECT_FALSE(CheckEscCancel());
    EXPECT_EQ(0, PendingErrorCode);

    PushKey(27);
    Host().ScriptWait(20);
    Host().ScriptText("j");
    EXPECT_TRUE(CheckEscCancelKeepView());
    EXPECT_EQ(1, PendingErrorCode);
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(std::string::npos, journal.find("Cancelled with the Esc key")) << journal;
    EXPECT_NE(std::string::npos, journal.find("1234")) << journal;
}

TEST_F(Dialogs, KeepViewPutsTheCallersViewPortBack) {
    // The key is not Esc, so no question appears, but the view port must still be the caller's
    // afterwards.
    SetViewPort(10, 20, 300, 400);
    PushKey('x');
    EXPECT_FALSE(CheckEscCancelKeepView());
    EXPECT_EQ(10, Gfx.CurrentViewPort[0]);
    EXPECT_EQ(400, Gfx.CurrentViewPort[3]);
}

TEST_F(Dialogs, ChoiceDialogAnswers) {
    // One text line: height 22 + 48 + 40 = 110, y1 = 345, y2 = 454; buttons from 422 to 446.
    // Labels "Save", "Discard", "Back": B cells wide, button 1 at x1 + 8.
    struct Case {
        const char* name;
        std::function<void(Dialogs&)> input;
        int result;
    };
    const Case cases[] = {
        {"button 2 (centred)", [](Dialogs& d) { d.Click(400, 434); }, 2},
        {"right click", [](Dialogs& d) { d.Click(10, 10, host::MouseButton::Right); }, 0},
        {"Esc", [](Dialogs& d) { d.Plain(host::VkEscape, 1); }, 0},
        {"F1", [](Dialogs& d) { d.Plain(host::VkF1, 59); }, 21},
        {"F2", [](Dialogs& d) { d.Plain(host::VkF1 + 1, 60); }, 22},
        {"a click beside the buttons goes on",
         [](Dialogs& d) {
             // This click hits neither a button nor the close box, so the dialog stays open, and
             // the F1 key behind it supplies the result.
             d.Click(400, 380);
             d.Plain(host::VkF1, 59);
         },
         21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait comes first in the script so that the input arrives when the dialog is already
        // open.
        Host().ScriptWait(20);
        c.input(*this);
        // None of the expected answers is -5, so a result that was never written would be noticed.
        int16_t result = -5;
        ShowChoiceDialog(Str255("Question"), "Save the changes", Str255("Save"), Str255(),
                         Str255("Discard"), Str255(), Str255("Back"), Str255(), 21, 22, result);
        EXPECT_EQ(c.result, result);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
        // Remaining script events are used up, then pumped once more, so that nothing left over
        // answers the next dialog.
        PumpAndUpdateButtons();
    }
}

TEST_F(Dialogs, ChoiceDialogButtonsOneAndThreeAndTheCloseBox) {
    // The widest label decides B; button 1 starts at x1 + 8, button 3 ends at x2 - 8.
    const int b = (std::max({TextWidthSmall(Str255("Save")), TextWidthSmall(Str255("Discard")),
                             TextWidthSmall(Str255("Back"))}) +
                   16 + 7) /
                  8;
    // The widest of title, text and button row decides; three buttons with their gaps take 3 * b +
    // 4 cells.
    const int w =
        std::max((TextWidthSmall(Str255("Question")) + 24 + 7) / 8,
                 std::max((TextWidthSmall(Str255("Save the changes")) + 16 + 7) / 8, 3 * b + 4));
    // Half of w cells is 4 * w pixels, which centres the dialog on x = 400.
    const int x1 = 400 - 4 * w, x2 = 400 + 4 * w;
    struct Case {
        int x, y, result;
    };
    for (const Case c :
         {Case{x1 + 10, 434, 1}, Case{x2 - 10, 434, 3}, Case{x2 - 15, 345 + 10, 0}}) {
        Host().ScriptWait(20);
        Click(c.x, c.y);
        int16_t result = -5;
        ShowChoiceDialog(Str255("Question"), "Save the changes", Str255("Save"), Str255(),
                         Str255("Discard"), Str255(), Str255("Back"), Str255(), 21, 22, result);
        EXPECT_EQ(c.result, result) << c.x;
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
        PumpAndUpdateButtons();
    }
}

TEST_F(Dialogs, ChoiceDialogWithoutTextShowsNothingAndAQuestionSignals) {
    int16_t result = -5;
    ShowChoiceDialog(Str255("T"), "", Str255("a"), Str255(), Str255("b"), Str255(), Str255("c"),
                     Str255(), 1, 2, result);
    // With an empty text the call returns at once and leaves the caller's result alone.
    EXPECT_EQ(-5, result);
    EXPECT_EQ(0x336699u, Pixel(400, 400));

    Media.SoundMode = 2;
    Host().ScriptWait(20);
    Plain(host::VkEscape, 1);
    ShowChoiceDialog(Str255("T"), "Really?", Str255("a"), Str255(), Str255("b"), Str255(),
                     Str255("c"), Str255(), 1, 2, result);
    EXPECT_EQ(0, result);
    // The text ends in a question mark, and with this sound mode it must beep exactly once; the
    // earlier call without text added no beep.
    EXPECT_EQ(1u, Host().beeps.size());
    EXPECT_EQ(0x336699u, Pixel(400, 400)) << "the popup is closed";
}

TEST_F(Dialogs, LabelValuePanelTakesRowsOnlyForFilledPairs) {
    TLabelValue empty[7];
    // Even without a filled pair the panel has its least height of 53 pixels, rows 100 to 152.
    ShowLabelValuePanel(empty);
    EXPECT_NE(0x336699u, Pixel(10, 100 + 52));
    EXPECT_EQ(0x336699u, Pixel(10, 100 + 54)) << "four rows: 16 x 3 + 5 pixels high";
    EXPECT_EQ(0x336699u, Pixel(322, 110));

    // Repaints the ground so that the second panel is measured without the first one underneath.
    Fill(0x336699);
    TLabelValue two[7];
    two[2] = {Str255("Length"), Str255("12.5")};
    // A value without a label still takes a row. The two pairs add 2 x 16 pixels to the 53, so the
    // panel is 85 high and ends at row 184.
    two[5] = {Str255(), Str255("x")};
    ShowLabelValuePanel(two);
    EXPECT_NE(0x336699u, Pixel(10, 100 + 84));
    EXPECT_EQ(0x336699u, Pixel(10, 100 + 86));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
