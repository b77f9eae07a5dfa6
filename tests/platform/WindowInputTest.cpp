/*
 * Feeds keys, mouse events and raw window messages into the headless host and checks what the
 * program's window state makes of them. Input waits in the message queue until something pumps it:
 * PumpMessages, PumpAndUpdateButtons, or a reading call such as ReadKey or ReadMouse that pumps by
 * itself. Keys end up as bytes in Win.KeyBuffer, mouse events as a button mask and a position, and
 * paint and close messages as calls of the hooks in Win. The later tests cover the end of the
 * program, the lock against a second instance, and the conversion between screen and client
 * points.
 */
#include "frame/ScreenFrame.h"
#include "platform/H3SYS.h"
#include "platform/host/HostFiles.h"
#include "tests/support/Session.h"

#include <functional>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using host::KeyEvent;

class WindowInput : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
        PumpMessages(); // the first paint
        // The tests compare the list of beeps as a whole, so it has to start empty.
        Host().beeps.clear();
    }
    // Copies only the KeyCount bytes that are waiting and takes none of them out, unlike ReadKey.
    std::vector<uint8_t> Buffer() const { return {Win.KeyBuffer, Win.KeyBuffer + Win.KeyCount}; }
    // Posts a message past the event translator, so that a test can choose a repeat count or a
    // flag combination itself.
    void Send(uint32_t id, uint32_t wParam, int32_t lParam) {
        Host().PostMessage({id, wParam, lParam});
    }
    static int32_t KeyLParam(uint8_t scan, uint16_t repeat = 1, bool extended = false,
                             bool previous = false) {
        // This is the Windows layout of a key message: repeat count in bits 0 to 15, scan code in
        // 16 to 23, extended flag in 24, previous key state in 30. Scan code 77, extended, with
        // one repeat gives 0x014D0001, and 0x414D0001 when the key was already down.
        uint32_t lp =
            repeat | (uint32_t(scan) << 16) | (extended ? 1u << 24 : 0) | (previous ? 1u << 30 : 0);
        return static_cast<int32_t>(lp);
    }
};

KeyEvent Down(uint8_t vk, uint8_t scan, bool extended = false) {
    return Key(vk, scan, extended);
}
KeyEvent Up(uint8_t vk, uint8_t scan, bool extended = false) {
    KeyEvent e = Key(vk, scan, extended);
    e.down = false;
    return e;
}

// The input is a function and not a list of keys, because some cases need modifiers, releases or
// typed text in a certain order.
struct KeyCase {
    const char* name;
    std::function<void(host::EventTranslator&)> type;
    std::vector<uint8_t> bytes;
};

// A character takes one byte in the buffer. Keys without a character take two, a 0 and then a
// code, which for function and navigation keys is the scan code. A reader that meets a 0 must
// therefore fetch one more byte.
TEST_F(WindowInput, KeysBecomeBufferBytesAsTheKeyTableSays) {
    const std::vector<KeyCase> cases = {
        {"Enter, Esc, Tab, Backspace",
         [](auto& in) {
             in.Key(Down(host::VkReturn, 28));
             in.Key(Down(host::VkEscape, 1));
             in.Key(Down(host::VkTab, 15));
             in.Key(Down(host::VkBack, 14));
         },
         {13, 27, 9, 8}},
        {"typed characters, umlauts in the program's code page",
         [](auto& in) { in.Text("aZ\xC3\xA4\xC2\xB0"); }, // a Z ä °
         {'a', 'Z', 132, 248}},
        {"Ctrl+A and Ctrl+M",
         [](auto& in) {
             KeyEvent a = Down('A', 30), m = Down('M', 50);
             // Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+M yields 13,
             // the same byte as Enter.
             a.ctrl = m.ctrl = true;
             in.Key(a);
             in.Key(m);
         },
         {1, 13}},
        {"F1 and F9",
         [](auto& in) {
             in.Key(Down(host::VkF1, 59));
             in.Key(Down(host::VkF9, 67));
         },
         {0, 59, 0, 67}},
        {"navigation keys and Del",
         [](auto& in) {
             in.Key(Down(host::VkHome, 71, true));
             in.Key(Down(host::VkPrior, 73, true));
             in.Key(Down(host::VkDown, 80, true));
             in.Key(Down(host::VkDelete, 83, true));
         },
         {0, 71, 0, 73, 0, 80, 0, 83}},
        {"keypad navigation with Num Lock off gives the same codes",
         [](auto& in) {
             in.Key(Down(host::VkEnd, 79));
             in.Key(Down(host::VkLeft, 75));
         },
         {0, 79, 0, 75}},
        {"Ctrl+Home, Ctrl+End, Ctrl+Left",
         [](auto& in) {
             // With Ctrl held, Home and End change to codes of their own, 254 and 255, while Left
             // keeps its scan code 75. The Ctrl key itself adds no byte.
             in.Key(Down(host::VkControl, 29));
             for (auto [vk, scan] :
                  {std::pair{host::VkHome, 71}, {host::VkEnd, 79}, {host::VkLeft, 75}}) {
                 KeyEvent e = Down(vk, static_cast<uint8_t>(scan), true);
                 e.ctrl = true;
                 in.Key(e);
             }
             in.Key(Up(host::VkControl, 29));
         },
         {0, 254, 0, 255, 0, 75}},
        {"Alt+letter by the letter the layout delivers",
         [](auto& in) {
             // The key in the position of Y delivers z on this layout: Alt+Z.
             KeyEvent e = Down('Z', 21);
             e.alt = true;
             // The key's own scan code is 21, but the expected 44 is the scan code of Z on a US
             // keyboard. The Alt code thus follows the letter and not the key's position.
             e.layoutChar = 'z';
             in.Key(e);
         },
         {0, 44}},
        {"Alt+O and the letter that the window system types for it as well",
         [](auto& in) {
             KeyEvent e = Down('O', 24);
             e.alt = true;
             e.layoutChar = 'o';
             in.Key(e);
             // This text belongs to the Alt+O press that has already given its pair, so it must be
             // dropped. Otherwise the buffer would hold an extra 'o'.
             in.Text("o");
             e.down = false;
             in.Key(e);
             // Typed again after the Alt key, the letter is a letter.
             in.Key(Down('O', 24));
             in.Text("o");
         },
         {0, 24, 'o'}},
        {"Alt+1, Alt+0 and Alt with a key that is neither letter nor digit",
         [](auto& in) {
             // The digits run from 120 for 1 to 129 for 0, which counts as the tenth. The same
             // scan code 2 is passed for all three keys, so the result cannot come from it.
             for (char c : {'1', '0', '-'}) {
                 KeyEvent e = Down(static_cast<uint8_t>(c), 2);
                 e.alt = true;
                 e.layoutChar = static_cast<uint8_t>(c);
                 in.Key(e);
             }
         },
         {0, 120, 0, 129}},
        {"Insert, F10, F11 and F12 give nothing",
         [](auto& in) {
             in.Key(Down(host::VkInsert, 82, true));
             in.Key(Down(host::VkF10, 68));
             in.Key(Down(host::VkF11, 87));
             in.Key(Down(host::VkF12, 88));
         },
         {}},
    };
    for (const auto& c : cases) {
        // Only the buffer is emptied between cases. The translator stays the same, so a case that
        // holds Ctrl down also has to release it.
        ClearKeyBuffer();
        c.type(Host().Input());
        PumpMessages();
        EXPECT_EQ(Buffer(), c.bytes) << c.name;
    }
    // The longest case gives 8 bytes and the buffer takes 16, so a beep here would mean that a key
    // was refused.
    EXPECT_TRUE(Host().beeps.empty());
}

TEST_F(WindowInput, HeldKeysAndCoalescedRepeats) {
    // Every key-down with a repeat count of 1 adds a pair; coalesced messages add nothing.
    Send(host::MsgKeyDown, host::VkRight, KeyLParam(77, 1, true));
    Send(host::MsgKeyDown, host::VkRight, KeyLParam(77, 1, true, true));
    Send(host::MsgKeyDown, host::VkRight, KeyLParam(77, 3, true, true));
    PumpMessages();
    EXPECT_EQ(Buffer(), (std::vector<uint8_t>{0, 77, 0, 77}));

    // Held F1: only the first key-down counts; repeats carry the previous-state flag.
    ClearKeyBuffer();
    // The previous-state flag alone does not decide: a held Right key above still added a pair
    // with it, while F1 must not repeat.
    KeyEvent f1 = Down(host::VkF1, 59);
    Host().Input().Key(f1);
    f1.repeat = true;
    Host().Input().Key(f1);
    Host().Input().Key(f1);
    PumpMessages();
    EXPECT_EQ(Buffer(), (std::vector<uint8_t>{0, 59}));
}

TEST_F(WindowInput, ReadKeyTakesBytesFromTheFront) {
    Host().ScriptKey(Down(host::VkUp, 72, true));
    Host().ScriptText("x");
    // Nothing has pumped the script yet, so ReadKey has to fetch the input itself. The pair comes
    // out in order, first the 0 and then the code.
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), 72);
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_FALSE(KeyPressed());
}

// The buffer holds 16 bytes; the seventeenth character is dropped and sounds one beep.
TEST_F(WindowInput, FullBufferBeepsAndNeverSplitsAPair) {
    Host().Input().Text(std::string(17, 'k'));
    PumpMessages();
    EXPECT_EQ(Win.KeyCount, 16);
    EXPECT_EQ(Host().beeps.size(), 1u);

    // A pair that meets one free place is dropped whole, with the beep.
    ClearKeyBuffer();
    Host().beeps.clear();
    Host().Input().Text(std::string(15, 'k'));
    Host().Input().Key(Down(host::VkDown, 80, true));
    PumpMessages();
    EXPECT_EQ(Win.KeyCount, 15);
    EXPECT_EQ(Host().beeps.size(), 1u);
    // Once the 15 characters are read, the next byte must be the new 'q'. A 0 left over from half
    // a pair would come out first, and the reader would take 'q' for its key code.
    for (int i = 0; i < 15; ++i) ReadKey();
    Host().Input().Text("q");
    EXPECT_EQ(ReadKey(), 'q');
}

// The button mask is 1 for the middle button, 2 for the left and 4 for the right, so left and
// right together read 6.
TEST_F(WindowInput, MouseButtonsAndPosition) {
    auto& in = Host().Input();
    // Shift with the right button counts as the middle button.
    in.SetModifiers(true, false);
    in.MouseButtonEvent(host::MouseButton::Right, true, 10, 20);
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 1);
    in.MouseButtonEvent(host::MouseButton::Right, false, 10, 20);
    in.SetModifiers(false, false);
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 0);

    // Both buttons together.
    in.MouseButtonEvent(host::MouseButton::Left, true, 30, 40);
    in.MouseButtonEvent(host::MouseButton::Right, true, 31, 41);
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 6);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    EXPECT_EQ(x, 31);
    EXPECT_EQ(y, 41);
    // Both buttons are released first, so that the middle button below is read alone.
    in.MouseButtonEvent(host::MouseButton::Left, false, 31, 41);
    in.MouseButtonEvent(host::MouseButton::Right, false, 31, 41);

    // The middle button reads 1 while down and 0 at once after its release.
    in.MouseButtonEvent(host::MouseButton::Middle, true, 5, 5);
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 1);
    EXPECT_EQ(Win.MouseKeyFlags, 0x80);
    in.MouseButtonEvent(host::MouseButton::Middle, false, 5, 5);
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 0);

    // Positions outside the window (while captured) keep their sign.
    in.MouseMove(-7, 2000);
    ReadMouse(x, y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 2000);

    in.Wheel(-2, 0, 0);
    PumpMessages();
    // One notch counts 120, so two notches in the negative direction give -240.
    EXPECT_EQ(Win.WheelDelta, -240);
}

// A short tap delivers press and release before the program pumps again: the program still
// sees the press, then the release.
TEST_F(WindowInput, APressAndItsReleaseInOnePumpStillCountAsAPress) {
    auto& in = Host().Input();
    for (auto [button, down] : {std::pair{host::MouseButton::Left, 2},
                                {host::MouseButton::Right, 4},
                                {host::MouseButton::Middle, 1}}) {
        in.MouseMove(50, 60);
        in.MouseButtonEvent(button, true, 50, 60);
        in.MouseButtonEvent(button, false, 50, 60);
        // The second move comes after the release, so the position read below must be the newest
        // one and not the place of the click.
        in.MouseMove(70, 80);
        PumpAndUpdateButtons();
        EXPECT_EQ(GetMouseButtons(), down) << down;
        int16_t x = 0, y = 0;
        // The press stays visible for one reading, and after this call the release has taken
        // effect. If both were applied in the first pump, a short tap would go unnoticed.
        ReadMouse(x, y);
        EXPECT_EQ(GetMouseButtons(), 0) << down;
        EXPECT_EQ(x, 70);
        EXPECT_EQ(y, 80);
    }
}

TEST_F(WindowInput, CtrlKeySetsAndClearsTheCtrlFlag) {
    Host().Input().Key(Down(host::VkControl, 29));
    PumpMessages();
    EXPECT_FALSE(IsCtrlUp());
    Host().Input().Key(Up(host::VkControl, 29));
    PumpMessages();
    EXPECT_TRUE(IsCtrlUp());
}

// The hooks are lambdas without captures, so what they count in must have static storage.
int gRepaints = 0;
int gPrePaints = 0;

TEST_F(WindowInput, PaintRunsTheHooksUnlessRedrawModeIs254) {
    gRepaints = gPrePaints = 0;
    Win.RepaintHook = [] { ++gRepaints; };
    Win.PrePaintHook = [] { ++gPrePaints; };
    // Mode 254 holds back the drawing but not the bookkeeping. The request must still be cleared,
    // or the paint would stay pending and be delivered again.
    ScreenFrame.RedrawMode = 254;
    Host().RequestPaint();
    PumpMessages();
    EXPECT_EQ(gRepaints, 0);
    EXPECT_FALSE(Host().PaintPending()); // validated all the same

    ScreenFrame.RedrawMode = 0;
    ScreenFrame.ScreenState = 2;
    Host().RequestPaint();
    PumpMessages();
    EXPECT_EQ(gRepaints, 1);
    EXPECT_EQ(gPrePaints, 1);
    EXPECT_EQ(ScreenFrame.ScreenState, 0);

    // A paint message with nothing to update draws nothing.
    Send(host::MsgPaint, 0, 0);
    PumpMessages();
    EXPECT_EQ(gRepaints, 1);
}

TEST_F(WindowInput, CloseCallsTheExitHookAndQuitEndsWith255) {
    static int closes = 0;
    closes = 0;
    Win.CloseHook = [] { ++closes; };
    // Closing only calls the hook, and PumpMessages returns normally. The program ends only when
    // the window is destroyed, which surfaces as the exception below.
    Host().ScriptClose();
    PumpMessages();
    EXPECT_EQ(closes, 1);

    Send(host::MsgDestroy, 0, 0);
    try {
        PumpMessages();
        FAIL() << "the quit message must end the program";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 255);
    }
}

TEST_F(WindowInput, ASecondInstanceEndsWithCode2) {
    // This test's window holds the lock; a second window in the same folder must not open.
    TWindowState first = Win;
    // With -1 in place of the handle, CreateMainWindow has to ask for the lock anew and meets the
    // one that the first window still holds.
    Win.instanceLock = -1;
    try {
        CreateMainWindow(0, 3);
        FAIL() << "a second instance must end";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 2);
    }
    // Puts the handle of the first window's lock back, which would otherwise be lost.
    Win.instanceLock = first.instanceLock;
}

TEST_F(WindowInput, WindowQueries) {
    int16_t mx = 0, my = 0;
    GetScreenMax(mx, my);
    // These are the last valid coordinates, one less than the screen's 1280 x 1024 pixels.
    EXPECT_EQ(mx, 1279); // the headless screen, maximised
    EXPECT_EQ(my, 1023);
    EXPECT_EQ(Host().showMode(), host::ShowMode::Maximized);
    SetWindowTitle(Str255("Vumo - M\x81ller")); // ü in the program's code page
    // The program's single byte 0x81 becomes the two UTF-8 bytes C3 BC in the window system's
    // title.
    EXPECT_EQ(Host().Title(), "Vumo - M\xC3\xBCller");
    SetMousePos(100, 200);
    EXPECT_EQ(Host().mouseScreenX(), 100);
    EXPECT_EQ(Host().mouseScreenY(), 200);
    int32_t major, minor, platform;
    GetWindowsVersion(major, minor, platform);
    EXPECT_EQ(Win.WindowsVersionCode, 622);
    Win.EditionCode = 12;
    EXPECT_EQ(GetProductName(), "iKLOM");
    Win.EditionCode = 7;
    EXPECT_EQ(GetProductName(), "");
    BeepByType(4);
    BeepByType(9);
    // Type 9 is not a known kind of beep and falls back to 0.
    EXPECT_EQ(Host().beeps, (std::vector<int>{4, 0}));
}

// A client point plus the window's origin places the pointer on that client point: the mouse
// reports it there, in a window that is not at the screen's corner, whether the window server
// reports the move at once or a little later.
TEST_F(WindowInput, ThePointerLandsOnTheClientPointItWasPlacedOn) {
    // The origin differs in x and y and is not 0, so a forgotten or swapped offset shows in the
    // checks.
    Host().CreateWindow(50, 70, 800, 600);
    Host().ShowWindow(host::ShowMode::Normal);
    int16_t ox = 0, oy = 0;
    GetWindowOrigin(ox, oy);
    EXPECT_EQ(ox, 50);
    EXPECT_EQ(oy, 70);
    const struct {
        int16_t x, y;
        uint32_t late;
    } cases[] = {{0, 0, 0}, {120, 45, 0}, {799, 599, 0}, {300, 200, 12}, {10, 590, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " late " << c.late);
        Host().warpMotionDelayMs = c.late;
        int16_t x0 = 0, y0 = 0;
        // Keeps the position before the jump, which a late report must still deliver. For the
        // first late case that is (799, 599), well away from the target (300, 200).
        ReadMouse(x0, y0);
        SetMousePos(static_cast<int16_t>(c.x + ox), static_cast<int16_t>(c.y + oy));
        // The pointer itself moves at once in every case; only the report to the program may lag
        // behind.
        EXPECT_EQ(Host().mouseScreenX(), c.x + 50);
        EXPECT_EQ(Host().mouseScreenY(), c.y + 70);
        int16_t x = 0, y = 0;
        if (c.late) {
            ReadMouse(x, y);
            EXPECT_EQ(x, x0) << "not reported yet";
            EXPECT_EQ(y, y0);
            // Once the delay has passed, the report is due and the next reading must give the new
            // client point.
            Delay(c.late);
        }
        ReadMouse(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
