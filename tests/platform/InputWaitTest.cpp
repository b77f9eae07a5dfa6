// Waiting for the user costs nothing: the headless host's wait returns at once when input is
// queued and otherwise sleeps until the next scripted input or its limit, a loop's timers cut
// the wait short, and the loops of menus, dialogs, message boxes and fields sleep through a long
// pause of the user and are woken by the key that ends it.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/host/HostHeadless.h"

#include <functional>
#include <memory>

namespace vumo {
namespace VUMO_TEST_LOCAL {

struct WaitCase {
    const char* what;
    std::function<void(host::HeadlessBackend&)> script; // what waits before the wait
    uint32_t limit;                                     // the wait's own limit
    bool input;                                         // the wait reports input
    uint32_t slept;                                     // virtual time it let pass
};

TEST(HeadlessWait, ReturnsAtOnceWithQueuedInputAndSleepsUntilTheNextOtherwise) {
    const WaitCase cases[] = {
        {"a queued message",
         [](auto& h) {
             h.PostMessage({host::MsgChar, 'a', 0});
         },
         500, true, 0},
        {"a scripted key not yet taken",
         [](auto& h) { h.ScriptKey(test::Key(host::VkReturn, 28)); }, 500, true, 0},
        {"nothing scripted: the whole limit", [](auto&) {}, 250, false, 250},
        {"a scripted pause shorter than the limit ends the wait with it",
         [](auto& h) {
             h.ScriptWait(300);
             h.ScriptKey(test::Key(host::VkReturn, 28));
         },
         1000, true, 300},
        {"a scripted pause longer than the limit: the limit",
         [](auto& h) {
             h.ScriptWait(3000);
             h.ScriptKey(test::Key(host::VkReturn, 28));
         },
         1000, false, 1000},
        {"a late pointer move is input when it is due",
         [](auto& h) {
             h.CreateWindow(0, 0, 100, 100);
             h.warpMotionDelayMs = 40;
             h.SetMousePos(10, 10);
         },
         500, true, 40},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        host::Install(std::make_unique<host::HeadlessBackend>());
        auto& h = host::Headless();
        c.script(h);
        int sleeps = 0;
        h.onSleep = [&] { ++sleeps; };
        const uint32_t t0 = h.Ticks();
        EXPECT_EQ(h.WaitEvent(c.limit), c.input);
        EXPECT_EQ(h.Ticks() - t0, c.slept);
        EXPECT_EQ(sleeps, c.slept > 0 ? 1 : 0);
        host::Uninstall();
    }
}

TEST(HeadlessWait, APauseGoesOnAcrossWaitsAndItsInputFollows) {
    host::Install(std::make_unique<host::HeadlessBackend>());
    auto& h = host::Headless();
    h.ScriptWait(300);
    h.ScriptText("x");
    EXPECT_FALSE(h.WaitEvent(100));
    EXPECT_EQ(h.Ticks(), 100u);
    EXPECT_TRUE(h.WaitEvent(1000)) << "the pause started with the first wait";
    EXPECT_EQ(h.Ticks(), 300u);
    host::Message m;
    ASSERT_TRUE(h.PollMessage(m));
    EXPECT_EQ(m.id, host::MsgChar);
    EXPECT_EQ(m.wParam, uint32_t{'x'});
    host::Uninstall();
}

class InputWait : public test::WidgetTest {};

// A timer of the loop ends the wait when it is due; keys coming into the buffer and a held
// button keep the wait to a polling step.
TEST_F(InputWait, TimersKeysAndHeldButtonsShortenTheWait) {
    Host().ScriptWait(100000);
    PumpAndUpdateButtons(); // the window's first paint message
    WaitForInput(0);        // taken in: the loop is idle from here
    const uint32_t t0 = GetTicks();
    WakeWaitWithin(30);
    WakeWaitWithin(70); // the earlier timer counts
    WaitForInput(kInputWaitLimitMs);
    EXPECT_EQ(GetTicks() - t0, 30u);
    WaitForInput(kInputWaitLimitMs);
    EXPECT_EQ(GetTicks() - t0, 30u + kInputWaitLimitMs) << "a timer wakes only once";

    // A blinking caret wakes the wait for its next blink.
    int16_t stamp = 0;
    uint16_t hs = 0;
    GetHundredths(hs);
    stamp = static_cast<int16_t>(hs);
    EXPECT_FALSE(IntervalElapsed(stamp, 15));
    const uint32_t t1 = GetTicks();
    WaitForInput(kInputWaitLimitMs);
    EXPECT_EQ(GetTicks() - t1, 150u);
    EXPECT_TRUE(IntervalElapsed(stamp, 15));

    const uint32_t t2 = GetTicks();
    Win.KeyBuffer[0] = 'a';
    Win.KeyCount = 1;
    WaitForInput(kInputWaitLimitMs);
    EXPECT_EQ(GetTicks() - t2, 1u) << "a key came into the buffer";
    WaitForInput(kInputWaitLimitMs);
    EXPECT_EQ(GetTicks() - t2, 1u + kInputWaitLimitMs)
        << "a key the loop leaves keeps no wait short";
    Win.KeyCount = 0;
    const uint32_t t3 = GetTicks();
    Win.MouseButtons = 2;
    WaitForInput(kInputWaitLimitMs);
    EXPECT_EQ(GetTicks() - t3, 1u) << "a held button repeats and drags by time";
    Win.MouseButtons = 0;
    Host().ClearScript();
}

// A quick click whose press a loop's key check pumped, and whose release the next pump takes,
// is still seen once as a press; a press left unread for long does not become a late click.
TEST_F(InputWait, AQuickClickPumpedByAKeyCheckIsSeenOnce) {
    Host().PostMessage({host::MsgLButtonDown, 1, 0});
    EXPECT_FALSE(KeyPressed()); // pumps the press without reading the buttons
    Host().PostMessage({host::MsgLButtonUp, 0, 0});
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 2) << "the press is seen";
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 0) << "and then the release";

    Host().PostMessage({host::MsgLButtonDown, 1, 0});
    EXPECT_FALSE(KeyPressed());
    Delay(500);
    Host().PostMessage({host::MsgLButtonUp, 0, 0});
    PumpAndUpdateButtons();
    EXPECT_EQ(GetMouseButtons(), 0) << "a stale press is no click";
}

// The loops that wait for the user sleep through five seconds of nothing in a few waits and
// end at the key the user then presses.
TEST_F(InputWait, LoopsSleepUntilTheKeyThatEndsThem) {
    struct Case {
        const char* what;
        host::KeyEvent key;
        std::function<bool()> run; // true when it ended as the key asks
    };
    const Case cases[] = {
        {"an icon menu, Esc", test::Key(host::VkEscape, 1),
         [] {
             TIconMenu menu;
             InitIconMenuBox(menu);
             menu.x = 100, menu.y = 100, menu.dim = 0;
             menu.texts[0] = ShortString<49>("Open");
             menu.texts[1] = ShortString<49>("Close");
             menu.result = 7;
             ShowIconMenu(menu);
             return menu.result == 0;
         }},
        {"a choice dialog, F1", test::Key(host::VkF1, 59),
         [] {
             int16_t result = 0;
             ShowChoiceDialog(Str255("Question"), "Save the changes", Str255("Save"), Str255(),
                              Str255("Discard"), Str255(), Str255("Back"), Str255(), 5, 6, result);
             return result == 5;
         }},
        {"a message box, Enter", test::Key(host::VkReturn, 28),
         [] { return AskMessageBox(Str255("Vumo"), Str255("Continue?"), MbYesNo); }},
        {"a text field with its blinking caret, Enter", test::Key(host::VkReturn, 28),
         [] {
             Str255 value("abc");
             uint8_t endCode = 0;
             EditTextField(2, 5, 10, 0, value, 261, 274, endCode);
             return endCode == EndAccept && value.view() == "abc";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFrame.ScreenState = 0;
        Host().ScriptWait(20);
        Host().ScriptWait(5000);
        Host().ScriptKey(c.key);
        int sleeps = 0;
        Host().onSleep = [&] { ++sleeps; };
        const uint32_t t0 = GetTicks();
        EXPECT_TRUE(c.run());
        Host().onSleep = nullptr;
        const uint32_t waited = GetTicks() - t0;
        EXPECT_GE(waited, 5020u);
        EXPECT_LE(waited, 5020u + kInputWaitLimitMs) << "the key woke the loop";
        // Polling steps of a millisecond would be thousands; the caret blinks about 16 times.
        EXPECT_LE(sleeps, 60);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
