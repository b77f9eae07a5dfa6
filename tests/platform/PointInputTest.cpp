// Points and rectangles asked for in the command bar: the coordinate parser, the bar's line
// editor, point input by click and by typed coordinates, point-or-key input, rectangles by drag
// and by typed coordinates, and the number stepper in the bar.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "state/FrameAreas.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <random>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Checks how text becomes coordinates, and runs the command bar's inputs against a script of keys,
// mouse events, waits and calls. The script is filled first, because an input consumes it while it
// waits; Finish then pumps what is left, so that it cannot run into the next case. Points taken
// from the mouse are expected through WorldX and WorldY, which round to whole pixels, while typed
// points are expected as typed. The view, the command bar and the message records are globals, so
// SetUp and the tests put the values they depend on in place beforehand.
int helpCalls = 0;
uint16_t helpCommand = 0;
// Notes the command number at the moment of the call, since ParseCoordinates puts the old number
// back before it returns.
void RecordHelp() {
    ++helpCalls;
    helpCommand = Program.CurrentCommand;
}

TEST(Coordinates, ScanTable) {
    struct Case {
        const char* text;
        uint8_t count;
        float values[6];
    };
    // A comma is a decimal point, so "10,5" is 10.5, while blanks and semicolons separate. Each
    // token may be an expression, as 12*3 gives 36. Of seven numbers the first six are kept.
    // Values not listed in a row are 0 and are checked too.
    const Case cases[] = {
        {"10,5 20", 2, {10.5f, 20}},
        {"5;7", 2, {5, 7}},
        {"1 2 3 4 5 6 7", 6, {1, 2, 3, 4, 5, 6}},
        {"abc", 0, {}},
        {"", 0, {}},
        {"  -3.5   +4 ", 2, {-3.5f, 4}},
        {"12*3 100/4", 2, {36, 25}},
        {"1 2 --", 0, {1, 2, 0}},   // the last token does not evaluate: count 0
        {"1 -- 2", 3, {1, 0, 2}},   // a bad token in the middle is 0, the last one counts
        {"X 10 Y 20", 2, {10, 20}}, // capital X and Y separate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TParsedPoints out;
        // The garbage shows up any field the parser leaves unwritten: "abc" must still give six
        // zeros.
        std::memset(&out, 0x55, sizeof out);
        const uint8_t n = ScanCoordinates(c.text, out);
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(out.p[0].Op, c.count) << "byte 0 holds the count";
        EXPECT_EQ(out.p[1].Op, 0);
        EXPECT_EQ(out.p[2].Op, 0);
        const float got[6] = {out.p[0].X, out.p[0].Y, out.p[1].X,
                              out.p[1].Y, out.p[2].X, out.p[2].Y};
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], c.values[i]) << "value " << i;
    }
}

// Maps the world area 100 x 50 onto the view port from (100, 100) to (900, 500), about 8 pixels to
// a world unit. World y grows upwards and screen y downwards.
class PointInput : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        SetViewPortRect(100, 100, 900, 500);
        ResetViewPort();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        SetWorldWindow(TAreaRect{{0, 0, 0}, {0, 100, 50}});
        // The panel lies right of the view port, which ends at x = 900, so a pointer at (1100,
        // 100) is in the panel and outside the view.
        FrameAreas.SidePanelArea = TAreaRecord{1, 1000, 60, 1279, 300};
        ScreenLayout.SidePanelLeft = 1000;
        ScreenFrame.ScreenState = 0;
        Cursor.CursorKind = 0;
        Track.HelpHook = RecordHelp;
        // The counter is global and would otherwise carry calls over from an earlier test.
        helpCalls = 0;
        // An input empties the key buffer when it begins; the pause keeps the keys scripted after
        // it from being thrown away with it.
        Host().ScriptWait(20);
    }
    void Screen(float x, float y, int& sx, int& sy) {
        int16_t a, b;
        WorldToScreen(x, y, a, b);
        sx = a, sy = b;
    }
    // The pointer to a world point.
    void MoveTo(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Move(sx, sy);
        Host().ScriptWait(20);
    }
    void Enter() { Plain(host::VkReturn, 28); }
    void Esc() { Plain(host::VkEscape, 1); }
    // Takes the capital letter, because the virtual key code of a letter is its capital's
    // character code.
    void Ctrl(char letter) {
        host::KeyEvent e = test::Key(static_cast<uint8_t>(letter), 0);
        e.ctrl = true;
        Host().ScriptKey(e);
        Host().ScriptWait(20);
    }
    // The world point under a screen pixel, as the tracking step computes it.
    static float WorldX(float x) {
        int16_t sx, sy;
        WorldToScreen(x, 0, sx, sy);
        return static_cast<float>(sx - View.ViewPort[0]) / View.ViewScaleX + View.ViewOriginX;
    }
    // Counts up from the view port's bottom edge, ViewPort[3], because screen rows run downwards.
    static float WorldY(float y) {
        int16_t sx, sy;
        WorldToScreen(0, y, sx, sy);
        return static_cast<float>(View.ViewPort[3] - sy) / View.ViewScaleY + View.ViewOriginY;
    }
    // Call it after the input has returned; it runs the script to its end.
    void Finish() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
};

TEST_F(PointInput, AWrongCountOffersTheHelpTopic) {
    TParsedPoints out;
    uint8_t count = 0;
    Program.CurrentCommand = 411;
    // The answer is scripted before the call, because the question is asked and answered inside
    // ParseCoordinates. "j" is Yes and "n" is No.
    Host().ScriptText("j");
    ParseCoordinates("5", out, 2, count);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(out.p[0].X, 5.0f);
    EXPECT_EQ(helpCalls, 1);
    EXPECT_EQ(helpCommand, kCoordinateHelpTopic);
    EXPECT_EQ(Program.CurrentCommand, 411) << "the command comes back";
    EXPECT_EQ(Messages.LastBoxText,
              (GetText(1610, -39) + "\r\n" + GetText(1865, -39).view()).str());

    Host().ScriptText("n");
    ParseCoordinates("1 2 3", out, 2, count);
    // The count found is handed back as it is, not cut to the two expected.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(helpCalls, 1) << "No shows no help";

    // Emptied first, so that any question asked by the next three calls would show.
    Messages.LastBoxText.clear();
    ParseCoordinates("1 2", out, 2, count);
    ParseCoordinates("no numbers", out, 2, count);
    // An expected count of 0 accepts whatever is found.
    ParseCoordinates("1 2 3", out, 0, count);
    EXPECT_TRUE(Messages.LastBoxText.empty())
        << "a matching count, no count or no expectation ask nothing";
}

TEST_F(PointInput, TheLineEditorsKeys) {
    struct Case {
        const char* name;
        std::function<void(PointInput&)> keys;
        std::string text;
        uint8_t buttons;
    };
    // Keys end the input through the button value: 2 accepts and 4 cancels. Y and N do so only
    // while the line is empty, and Esc leaves the typed text in place.
    const Case cases[] = {
        {"digits, then letters are text", [](PointInput& t) { t.Text("5ab"), t.Enter(); }, "5ab",
         2},
        {"N on an empty line cancels", [](PointInput& t) { t.Text("n"); }, "", 4},
        {"Y on an empty line accepts", [](PointInput& t) { t.Text("y"); }, "", 2},
        {"Esc after text", [](PointInput& t) { t.Text("12"), t.Esc(); }, "12", 4},
        {"Backspace, Home, Del and End",
         [](PointInput& t) {
             t.Text("1234");
             t.Plain(host::VkBack, 14);      // 123
             t.Extended(host::VkHome, 71);   // |123
             t.Extended(host::VkDelete, 83); // |23
             t.Text("9");                    // 9|23
             t.Extended(host::VkRight, 77);  // 92|3
             t.Text(" ");                    // 92 |3
             // End gives 92 3|, x gives 92 3x|, Left gives 92 3|x, and y goes in before the x.
             t.Extended(host::VkEnd, 79), t.Text("x"), t.Extended(host::VkLeft, 75), t.Text("y");
             t.Enter();
         },
         "92 3yx", 2},
        {"Ctrl+Y clears", [](PointInput& t) { t.Text("77"), t.Ctrl('Y'), t.Text("4"), t.Enter(); },
         "4", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.keys(*this);
        ShowPrompt(Str255("Point:"));
        Str255 text;
        // The loop below ends on any button value, so one left from the case before would stop it
        // after the first step.
        Win.MouseButtons = 0;
        // Each call does only a part of the editing, so it is repeated until a key or a button
        // sets a button value.
        do EditCommandLine(text);
        while (GetMouseButtons() == 0);
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(GetMouseButtons(), c.buttons);
        Finish();
        WaitMouseRelease();
    }
}

// The bar's cursor outlives an input. Whatever an earlier input left there, and whatever keys
// come, the bar's editors keep their cursor inside their text: keys at random into the line
// editor (which every prompt that edits a point runs, through the point inputs or on its own)
// and into the number stepper, each round with the cursor an earlier input may have left.
TEST_F(PointInput, EveryBarEditorKeepsItsCursorInsideItsText) {
    // The fixed seed gives the same keys and cursors in each run, so a failing round can be
    // repeated.
    std::mt19937 random(101);
    // No entry ends the input; the Enter added to each round does that.
    const std::function<void(PointInput&)> keys[] = {
        [](PointInput& t) { t.Text("7"); },
        [](PointInput& t) { t.Text("x"); },
        [](PointInput& t) { t.Text(" "); },
        [](PointInput& t) { t.Plain(host::VkBack, 14); },
        [](PointInput& t) { t.Extended(host::VkLeft, 75); },
        [](PointInput& t) { t.Extended(host::VkRight, 77); },
        [](PointInput& t) { t.Extended(host::VkHome, 71); },
        [](PointInput& t) { t.Extended(host::VkEnd, 79); },
        [](PointInput& t) { t.Extended(host::VkDelete, 83); },
        [](PointInput& t) { t.Ctrl('Y'); },
    };
    bool inside = true;
    // The cursor counts from 1, before the first character, to Length() + 1, behind the last: in
    // "7" it may be 1 or 2. It is checked after each step, as a later key could bring a stray
    // cursor back inside.
    auto check = [&inside](const Str255& text) {
        const int16_t c = CommandBar.PromptCursor;
        if (c < 1 || c > text.Length() + 1) inside = false;
    };
    struct Editor {
        const char* name;
        std::function<void()> run;
    };
    const Editor editors[] = {
        {"the line editor without a prompt of its own (a marker point, a snap)",
         [&] {
             Str255 text;
             do {
                 EditCommandLine(text);
                 check(text);
             } while (GetMouseButtons() == 0);
         }},
        {"the number stepper",
         [&] {
             TStepperBox box;
             box.value = 2, box.minimum = 0, box.maximum = 10, box.step = 1;
             // The cursor set by the round is put back after the stepper is shown, so the editor
             // starts from it whatever showing the box does to it.
             const int16_t stale = CommandBar.PromptCursor;
             ShowStepperInBar(Str255("Count:"), box);
             CommandBar.PromptCursor = stale;
             do {
                 EditStepperInBar(box);
                 check(Str255(box.entryText.view()));
             } while (GetMouseButtons() == 0);
         }},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        for (int round = 0; round < 12; ++round) {
            Host().ScriptWait(20);
            MoveTo(30, 20);
            // From 1 to 14 keys.
            const int n = 1 + int(random() % 14);
            for (int k = 0; k < n; ++k) keys[random() % std::size(keys)](*this);
            Enter();
            // Gives -10 to 69, so both sides of the valid range are reached. The remainder becomes
            // an int before 10 is taken off, because the generator's numbers are unsigned and 3 -
            // 10 would wrap.
            CommandBar.PromptCursor = int16_t(int(random() % 80) - 10);
            inside = true;
            EXPECT_NO_THROW(e.run()) << "round " << round;
            EXPECT_TRUE(inside) << "round " << round;
            Finish();
            WaitMouseRelease();
        }
    }
}

TEST_F(PointInput, AFullLineDropsTheNextCharacter) {
    Text("123456"), Enter();
    ShowPrompt(Str255("Point:"));
    // With room for four characters, 5 and 6 are dropped, and Enter still accepts the line.
    CommandBar.PromptFieldWidth = 4;
    Str255 text;
    do EditCommandLine(text);
    while (GetMouseButtons() == 0);
    EXPECT_EQ(text.str(), "1234");
}

TEST_F(PointInput, PointsByMouseAndByTypedCoordinates) {
    struct Case {
        const char* name;
        std::function<void(PointInput&)> keys;
        float x, y;
        uint8_t op;
    };
    // Op comes back as 10 for an accepted point and 0 for a cancelled one. A cancelled point is
    // filled in as well, with the pointer's place or with the text typed so far.
    const Case cases[] = {
        {"Enter takes the mouse", [](PointInput& t) { t.MoveTo(30, 20), t.Enter(); }, WorldX(30),
         WorldY(20), 10},
        {"Esc cancels", [](PointInput& t) { t.MoveTo(30, 20), t.Esc(); }, WorldX(30), WorldY(20),
         0},
        {"a click",
         [](PointInput& t) {
             int x, y;
             t.Screen(40, 10, x, y);
             t.Click(x, y);
         },
         WorldX(40), WorldY(10), 10},
        {"typed", [](PointInput& t) { t.MoveTo(30, 20), t.Text("10,5 20"), t.Enter(); }, 10.5f, 20,
         10},
        {"typed, then the right button",
         [](PointInput& t) {
             t.MoveTo(30, 20), t.Text("10 20");
             // The click is away from (10, 20), which shows that typed numbers go before the
             // pointer's place.
             t.Click(500, 300, host::MouseButton::Right);
         },
         10, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().ScriptWait(20); // the input empties the key buffer first
        c.keys(*this);
        // None of these start values is an expected result, so each field has to be written by the
        // input.
        TH2RRecord p{7, -1, -1};
        InputPoint(Str255("Point:"), p);
        EXPECT_NEAR(p.X, c.x, 1e-4);
        EXPECT_NEAR(p.Y, c.y, 1e-4);
        EXPECT_EQ(p.Op, c.op);
        Finish();
    }
}

TEST_F(PointInput, TheSidePanelEndsAPointInputThatAsksForIt) {
    View.SidePanelLayout = 1;
    MoveTo(30, 20);
    Move(1100, 100); // into the side panel from the view
    Host().ScriptWait(20);
    // An Op of 255 on entry is the request to end at the side panel, and the same 255 comes back
    // when that happens.
    TH2RRecord p{255, 0, 0};
    InputPoint(Str255("Point:"), p);
    EXPECT_EQ(p.Op, 255);
    Finish();
}

TEST_F(PointInput, PointOrKey) {
    struct Case {
        const char* name;
        std::function<void(PointInput&)> keys;
        uint8_t op;
        float x;
    };
    // The function keys return their number plus 7: F1 is 8, F3 is 10, F4 is 11. A semicolon after
    // a number acts like F1 and takes the pointer's x, not the 5. An x of -1 marks a case whose
    // point is not checked.
    const Case cases[] = {
        {"F1", [](PointInput& t) { t.MoveTo(30, 20), t.Plain(host::VkF1, 59); }, 8, WorldX(30)},
        {"F3", [](PointInput& t) { t.MoveTo(30, 20), t.Plain(host::VkF1 + 2, 61); }, 10,
         WorldX(30)},
        {"F4", [](PointInput& t) { t.MoveTo(30, 20), t.Plain(host::VkF1 + 3, 62); }, 11,
         WorldX(30)},
        {"';' after a number", [](PointInput& t) { t.MoveTo(30, 20), t.Text("5;"); }, 8,
         WorldX(30)},
        {"typed and Enter", [](PointInput& t) { t.Text("7 8"), t.Enter(); }, 2, 7},
        {"the middle button",
         [](PointInput& t) {
             t.MoveTo(30, 20);
             t.Click(500, 300, host::MouseButton::Middle);
         },
         1, -1},
        {"Esc", [](PointInput& t) { t.Esc(); }, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().ScriptWait(20);
        c.keys(*this);
        TH2RRecord p{0, -1, -1};
        InputPointOrKey(Str255("Point:"), p);
        EXPECT_EQ(p.Op, c.op);
        if (c.x >= 0) {
            EXPECT_NEAR(p.X, c.x, 1e-4);
        }
        Finish();
        WaitMouseRelease();
    }
}

// Adds whole rectangle inputs and a count of the pixels the rubber band has changed. The count is
// only meaningful after the view was filled with 0x00336699.
class RectangleInput : public PointInput {
  public:
    uint8_t Run(TH2RRecord (&r)[2]) {
        // Starts at neither 0 nor 1, so the input has to set it.
        uint8_t accepted = 7;
        InputPointByMouse(r, accepted);
        Finish();
        return accepted;
    }
    // A press at a, then the pointer to b (after the hold), then the release.
    void Drag(float ax, float ay, float bx, float by, int holdMs) {
        int x0, y0, x1, y1;
        Screen(ax, ay, x0, y0);
        Screen(bx, by, x1, y1);
        Move(x0, y0);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x0, y0);
        Host().ScriptWait(holdMs);
        Move(x1, y1);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x1, y1);
        Host().ScriptWait(20);
    }
    int BandPixels() {
        // The pointer's own pixels would otherwise be counted as part of the band.
        HideMouseCursor();
        return CountNot(0x00336699);
    }
    // Looks only at the view port, edges included, so drawing in the command bar or the side panel
    // does not count.
    int CountNot(uint32_t c) {
        int n = 0;
        for (int y = 100; y <= 500; ++y)
            for (int x = 100; x <= 900; ++x) n += Pixel(x, y) != c;
        return n;
    }
};

TEST_F(RectangleInput, ByDrag) {
    Fill(0x00336699);
    Drag(60, 40, 20, 10, 250); // dragged from the upper right to the lower left
    TH2RRecord r[2];
    EXPECT_EQ(Run(r), 1);
    // The corners come back sorted: the drag began at (60, 40), yet r[0] is the lower left and
    // r[1] the upper right.
    EXPECT_NEAR(r[0].X, WorldX(20), 1e-4);
    EXPECT_NEAR(r[0].Y, WorldY(10), 1e-4);
    EXPECT_NEAR(r[1].X, WorldX(60), 1e-4);
    EXPECT_NEAR(r[1].Y, WorldY(40), 1e-4);
    EXPECT_EQ(r[0].Op, 255) << "accepted: the rectangle stays drawn";
    EXPECT_GT(BandPixels(), 100);
    // Drawing inverts what is there, so the same two corners must be given to restore the
    // background.
    DrawInputRectangle(r[0], r[1]);
    EXPECT_EQ(BandPixels(), 0) << "drawing it once more erases it";
}

TEST_F(RectangleInput, ByClickAndTypedCoordinates) {
    Fill(0x00336699);
    // A quick click is the first corner; the second one is typed.
    int x, y;
    Screen(10, 5, x, y);
    Click(x, y);
    MoveTo(70, 30);
    // The typed corner wins over the pointer, which rests at (70, 30).
    Text("60 40");
    Enter();
    TH2RRecord r[2];
    EXPECT_EQ(Run(r), 1);
    EXPECT_NEAR(r[0].X, WorldX(10), 1e-4);
    EXPECT_NEAR(r[0].Y, WorldY(5), 1e-4);
    EXPECT_FLOAT_EQ(r[1].X, 60);
    EXPECT_FLOAT_EQ(r[1].Y, 40);
    EXPECT_EQ(Messages.LastBoxText, "") << "two numbers ask nothing";

    // Both corners typed.
    Host().ScriptWait(20);
    Text("30 35"), Enter();
    // The second corner is a new input that empties the key buffer, so its keys must come after it
    // has begun.
    Host().ScriptWait(50);
    Text("5 2"), Enter();
    EXPECT_EQ(Run(r), 1);
    // Typed corners are sorted as well: (30, 35) and then (5, 2) give (5, 2) to (30, 35).
    EXPECT_FLOAT_EQ(r[0].X, 5);
    EXPECT_FLOAT_EQ(r[0].Y, 2);
    EXPECT_FLOAT_EQ(r[1].X, 30);
    EXPECT_FLOAT_EQ(r[1].Y, 35);
}

TEST_F(RectangleInput, AHeldButtonThatStaysInPlaceIsAClick) {
    Fill(0x00336699);
    int x, y;
    Screen(10, 5, x, y);
    Move(x, y);
    Host().ScriptWait(20);
    Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
    // Longer than the 250 ms of the real drags, so it is the short way moved and not the time that
    // makes this a click.
    Host().ScriptWait(400);
    Move(x + 5, y + 5); // within 6 pixels
    Host().ScriptWait(20);
    Host().ScriptMouseButton(host::MouseButton::Left, false, x + 5, y + 5);
    Host().ScriptWait(20);
    MoveTo(50, 30);
    // Runs inside the input, after the first corner is taken and before the second click, while
    // the bar still asks.
    Host().ScriptCall([] {
        // Click mode asks for the second corner with message 7.
        EXPECT_EQ(CommandBar.PromptColumn, 1);
    });
    int bx, by;
    Screen(50, 30, bx, by);
    Click(bx, by);
    TH2RRecord r[2];
    EXPECT_EQ(Run(r), 1);
    EXPECT_NEAR(r[1].X, WorldX(50), 1e-4);
    EXPECT_NEAR(r[1].Y, WorldY(30), 1e-4);
    EXPECT_EQ(BandPixels() > 0, true);
}

TEST_F(RectangleInput, CancelsAndEmptyRectangles) {
    Fill(0x00336699);
    TH2RRecord r[2];
    Host().ScriptWait(20);
    Esc();
    EXPECT_EQ(Run(r), 0) << "cancelled at the first corner";
    EXPECT_EQ(r[0].Op, 0);

    int x, y;
    Screen(10, 5, x, y);
    Host().ScriptWait(20);
    Click(x, y);
    MoveTo(40, 30);
    Esc();
    EXPECT_EQ(Run(r), 0) << "cancelled at the second corner";
    EXPECT_EQ(r[0].Op, 0);
    EXPECT_EQ(BandPixels(), 0) << "the rubber band is gone";

    Host().ScriptWait(20);
    Text("10 10"), Enter();
    Host().ScriptWait(50);
    Text("10 30"), Enter();
    // Both corners have x = 10, so a height of 20 does not help: the rectangle is refused and its
    // band removed.
    EXPECT_EQ(Run(r), 0) << "no width";
    EXPECT_EQ(BandPixels(), 0);
}

TEST_F(RectangleInput, TheZoomWindowCommandTakesTheRectangle) {
    // Scripted before the command, which asks for the rectangle itself; x = 20 becomes the left
    // edge of the window and x = 40 the right.
    Drag(20, 10, 40, 30, 250);
    ZoomWindowCommand(2);
    Finish();
    EXPECT_NEAR(View.ViewWindow.lowerLeft.X, WorldX(20), 1e-3);
    EXPECT_NEAR(View.ViewWindow.upperRight.X, WorldX(40), 1e-3);
}

class BarStepper : public PointInput {};

TEST_F(BarStepper, HeldButtonsStepWithinTheLimits) {
    TStepperBox box;
    box.value = 1.0f, box.minimum = 0.0f, box.maximum = 1.6f, box.step = 0.1f, box.decimals = 2;
    ShowStepperInBar(Str255("Width:"), box);
    EXPECT_EQ(box.spare1.flag, 1);
    EXPECT_EQ(box.spare2.x1 - box.spare1.x1, 92);
    // The middle of the second button, the one that raises the value.
    const int px = (box.spare2.x1 + box.spare2.x2) / 2, py = (box.spare2.y1 + box.spare2.y2) / 2;
    // Held for 0.6 s: once at once, once after 0.4 s, then every 0.05 s; never above 1.6.
    Move(px, py);
    Host().ScriptWait(20);
    Host().ScriptMouseButton(host::MouseButton::Left, true, px, py);
    std::vector<float> values;
    // Sample i is taken about 50 * (i + 1) ms after the press: values[6] at 350 ms, values[9] at
    // 500 ms and values[15] at 800 ms. With steps at 0, 400, 450 and 500 ms, values[9] is about
    // 1.4, and the limits allow one step either way.
    for (int i = 0; i < 16; ++i) {
        Host().ScriptWait(50);
        Host().ScriptCall([&] { values.push_back(box.value); });
    }
    Host().ScriptMouseButton(host::MouseButton::Left, false, px, py);
    Host().ScriptWait(20);
    Enter();
    box.repeatTime = -100; // the first step is due at once
    box.repeatInterval = 5;
    // The second condition ends the loop with the script, even if no button value was set.
    do EditStepperInBar(box);
    while (GetMouseButtons() == 0 && !Host().ScriptDone());
    ASSERT_EQ(values.size(), 16u);
    EXPECT_NEAR(values[0], 1.1f, 1e-5) << "the first step at once";
    EXPECT_NEAR(values[6], 1.1f, 1e-5) << "no second step before 0.4 s";
    EXPECT_GE(values[9], 1.3f - 1e-5) << "every 0.05 s after that";
    EXPECT_LE(values[9], 1.5f + 1e-5);
    EXPECT_NEAR(values[15], 1.6f, 1e-5) << "up to the maximum";
    EXPECT_FLOAT_EQ(box.value, 1.6f);
    EXPECT_EQ(GetMouseButtons(), 2) << "Enter ends the input";
    Finish();
}

TEST_F(BarStepper, TypedEntryGoesIntoTheEntryText) {
    TStepperBox box;
    box.value = 2, box.minimum = 0, box.maximum = 10, box.step = 1;
    ShowStepperInBar(Str255("Count:"), box);
    // Stays in the entry text as typed; the value remains 2 and does not become 8.
    Text("7+1");
    Enter();
    do EditStepperInBar(box);
    while (GetMouseButtons() == 0);
    EXPECT_EQ(box.entryText.str(), "7+1");
    EXPECT_FLOAT_EQ(box.value, 2) << "the caller evaluates the text";
    Finish();
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
