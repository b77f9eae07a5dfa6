// The command bar and typed input: the field editor's end codes and editing per mode, the
// interval timer, the caret, prompts and status messages.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/HCommandBar.h"
#include "platform/HMedia.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/HScreenLayout.h"

#include <functional>

namespace vumo {
namespace VUMO_TEST_LOCAL {

class Field : public test::WidgetTest {
  public:
    void Ctrl(char letter) {
        host::KeyEvent e = test::Key(static_cast<uint8_t>(letter), 0);
        e.ctrl = true;
        Script().ScriptKey(e);
        Script().ScriptWait(20);
    }
    void Alt(char letter, uint8_t scan) {
        host::KeyEvent e = test::Key(static_cast<uint8_t>(letter), scan);
        e.alt = true;
        // Adding 32 turns an upper-case ASCII letter into its lower case, T (84) into t (116), so
        // callers must pass capitals.
        e.layoutChar = static_cast<uint8_t>(letter + 32);
        Script().ScriptKey(e);
        Script().ScriptWait(20);
    }
    // Queues a press of Ctrl with no release, so the next key arrives with Ctrl held. Unlike the
    // Ctrl helper it leaves state behind, which the test has to clear before its next case.
    void HoldCtrl() { Script().ScriptKey(test::Key(host::VkControl, 29)); }
};

int helpCalls = 0;
void CountHelp() {
    ++helpCalls;
}

TEST_F(Field, EndCodesAndEditingByMode) {
    using K = std::function<void(Field&)>;
    // The closures copy their arguments, since they run after the helper has returned. Here only
    // the pointer is copied, so the text must live on, as a literal does.
    auto text = [](const char* t) { return K([=](Field& f) { f.Text(t); }); };
    auto ext = [](uint8_t vk, uint8_t scan) { return K([=](Field& f) { f.Extended(vk, scan); }); };
    auto plain = [](uint8_t vk, uint8_t scan) { return K([=](Field& f) { f.Plain(vk, scan); }); };
    auto ctrl = [](char c) { return K([=](Field& f) { f.Ctrl(c); }); };
    const K enter = plain(host::VkReturn, 28), esc = plain(host::VkEscape, 1);
    const K home = ext(host::VkHome, 71), end = ext(host::VkEnd, 79), left = ext(host::VkLeft, 75),
            right = ext(host::VkRight, 77), del = ext(host::VkDelete, 83);
    struct Case {
        const char* name;
        uint8_t mode;
        int maxLength;
        const char* before;
        std::vector<K> keys;
        const char* after;
        int endCode;
    };
    // The table keeps bare c_str() pointers to this string, so it must outlive the cases. Ctrl+B
    // gives 155 plus the cursor: after "ab" the cursor is 3 and the code 158. After 150 characters
    // it is 151, and as the sum of 306 does not fit a byte, 255 is expected.
    const std::string longText(150, 'x');
    // Function keys that end the field give 7 plus their number: F1 gives 8, F8 gives 15. The
    // UTF-8 pair typed in mode 1 comes back as one byte, 0x9A, the capital U umlaut of code page
    // 437. H, P and K have the character codes 72, 80 and 75, equal to the scan codes of Up, Down
    // and Left, yet must be typed as text.
    const Case cases[] = {
        {"a first digit replaces a number", 2, 10, "12.5", {text("7"), enter}, "7", 2},
        {"End, then a digit appends", 2, 10, "12.5", {end, text("7"), enter}, "12.57", 2},
        {"a comma is a point in number fields", 2, 10, "1", {end, text(",5"), enter}, "1.5", 2},
        {"mode 5 keeps the comma", 5, 10, "1", {end, text(",5"), enter}, "1,5", 2},
        {"a field of one character takes every key alone", 0, 1, "a", {text("bc"), enter}, "c", 2},
        {"upper case", 1, 10, "", {text("ab\xc3\xbc"), enter}, "AB\x9A", 2},
        {"Home and Del", 0, 10, "123", {home, del, enter}, "23", 2},
        {"Left and Backspace", 0, 10, "123", {left, plain(host::VkBack, 14), enter}, "13", 2},
        {"mode 3: Left ends", 3, 10, "12", {left}, "12", 45},
        {"mode 3: Right ends", 3, 10, "12", {right}, "12", 46},
        {"mode 3: Del ends", 3, 10, "12", {del}, "12", 47},
        {"mode 4: Left moves, Del ends", 4, 10, "12", {left, del}, "12", 47},
        {"Ctrl+K q", 0, 10, "", {ctrl('K'), text("q")}, "", 35},
        {"Ctrl+K Q", 0, 10, "", {ctrl('K'), text("Q")}, "", 35},
        {"Ctrl+K Ctrl+Q", 0, 10, "", {ctrl('K'), ctrl('Q')}, "", 35},
        {"Ctrl+K does nothing in mode 2", 2, 10, "4", {ctrl('K'), esc}, "4", 3},
        {"Ctrl+Y in mode 0 clears and ends", 0, 10, "abc", {ctrl('Y')}, "", 18},
        {"Ctrl+Y in mode 2 clears and goes on", 2, 10, "12", {ctrl('Y'), text("5"), enter}, "5", 2},
        {"Ctrl+B gives 155 + the cursor", 0, 10, "ab", {ctrl('B')}, "ab", 158},
        {"Ctrl+B at the end of a long field keeps its code",
         0,
         200,
         longText.c_str(),
         {ctrl('B')},
         longText.c_str(),
         255},
        {"Ctrl+E", 0, 10, "", {ctrl('E')}, "", 126},
        {"Ctrl+L", 0, 10, "", {ctrl('L')}, "", 125},
        {"Ctrl+S", 0, 10, "", {ctrl('S')}, "", 127},
        {"Ctrl+S is nothing in mode 1", 1, 10, "", {ctrl('S'), enter}, "", 2},
        {"Tab", 0, 10, "", {plain(host::VkTab, 15)}, "", 2},
        {"Esc", 0, 10, "a", {esc}, "a", 3},
        {"Up", 0, 10, "", {ext(host::VkUp, 72)}, "", 4},
        {"Down", 0, 10, "", {ext(host::VkDown, 80)}, "", 5},
        {"PgDn", 0, 10, "", {ext(host::VkNext, 81)}, "", 6},
        {"PgUp", 0, 10, "", {ext(host::VkPrior, 73)}, "", 7},
        {"F1", 0, 10, "", {plain(host::VkF1, 59)}, "", 8},
        {"F8", 2, 10, "", {plain(host::VkF1 + 7, 66)}, "", 15},
        {"the letter H is typed, not Up", 0, 10, "", {text("HPK"), enter}, "HPK", 2},
        {"Alt+E", 2, 10, "", {[](Field& f) { f.Alt('E', 18); }}, "", 44},
        {"Alt+T types a glyph in mode 0",
         0,
         10,
         "",
         {[](Field& f) { f.Alt('T', 20); }, enter},
         "\x1F",
         2},
        {"Ctrl+Left", 0, 10, "ab", {[](Field& f) { f.HoldCtrl(); }, left}, "ab", 122},
        {"Ctrl+Home", 0, 10, "ab", {[](Field& f) { f.HoldCtrl(); }, home}, "ab", 123},
        {"a left click", 0, 10, "a", {[](Field& f) { f.Click(5, 5); }}, "a", 2},
        {"a middle click",
         0,
         10,
         "a",
         {[](Field& f) { f.Click(5, 5, host::MouseButton::Middle); }},
         "a",
         9},
        {"a right click",
         0,
         10,
         "a",
         {[](Field& f) { f.Click(5, 5, host::MouseButton::Right); }},
         "a",
         3},
        {"a repaint cancels",
         0,
         10,
         "a",
         {[](Field& f) {
             // The repaint request comes while the field is waiting for input and ends it with 3,
             // the same code as Esc.
             f.Script().ScriptCall([] { ScreenFrame.ScreenState = 2; });
             f.Script().ScriptWait(20);
         }},
         "a",
         3},
        {"F9 shows help and goes on", 0, 10, "", {plain(host::VkF9, 67), enter}, "", 2},
    };
    Track.HelpHook = CountHelp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These resets undo what earlier cases leave behind: a ScreenState of 2 would cancel the
        // next field, and a held Ctrl would turn a plain Left or Home into the end codes 122 and
        // 123.
        ScreenFrame.ScreenState = 0;
        Host().Input().SetModifiers(false, false);
        Win.MouseKeyFlags = 0;
        Host().ScriptWait(20); // the field waits for released buttons first
        // This only queues the keys. It has to come before EditTextField, which returns only once
        // a key, a click or a repaint ends it.
        for (const auto& k : c.keys) k(*this);
        Str255 value(c.before);
        uint8_t endCode = 0;
        EditTextField(2, 5, static_cast<int16_t>(c.maxLength), c.mode, value, 261, 274, endCode);
        EXPECT_EQ(std::string(c.after), std::string(value.view()));
        EXPECT_EQ(c.endCode, endCode);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    // F9 occurs in one case, so a count of 1 shows that no other key, F1 included, calls the hook.
    EXPECT_EQ(1, helpCalls);
}

TEST_F(Field, AFullFieldBeepsAndPastingIsCutToTheField) {
    Media.SoundMode = 2;
    Host().ScriptWait(20);
    Text("d");
    Plain(host::VkReturn, 28);
    // Three characters already fill the field of 3, so the typed d finds no place: the text stays
    // and a beep is recorded.
    Str255 value("abc");
    uint8_t endCode = 0;
    EditTextField(2, 5, 3, 0, value, 261, 274, endCode);
    EXPECT_EQ("abc", std::string(value.view()));
    EXPECT_FALSE(Host().beeps.empty());

    Host().SetClipboardText("12345");
    Host().ScriptWait(20);
    Ctrl('V');
    Plain(host::VkReturn, 28);
    // "ab" leaves 2 of the 4 places free, so just "12" of the pasted "12345" goes in, behind the
    // text.
    value = Str255("ab");
    EditTextField(2, 5, 4, 0, value, 261, 274, endCode);
    EXPECT_EQ("ab12", std::string(value.view()));
}

TEST_F(Field, AltRComputesAFormulaIntoANumberField) {
    WriteFile("MENUREC.TXT", "");
    // Each wait serves the next reader: the field, the calculator, then the field again. The first
    // Return therefore closes the calculator and the second one the field.
    Host().ScriptWait(20);
    Alt('R', 19);
    Host().ScriptWait(20); // the calculator waits for released buttons
    Text("2+3*4=");
    Plain(host::VkReturn, 28); // the calculator confirms its number
    Host().ScriptWait(20);
    Plain(host::VkReturn, 28); // the number field takes the result
    Str255 value("1");
    uint8_t endCode = 0;
    EditTextField(2, 5, 10, 2, value, 261, 274, endCode);
    EXPECT_EQ("20.00000", std::string(value.view())) << "left to right: (2 + 3) x 4";
    EXPECT_EQ(2, endCode);

    Host().ScriptWait(20);
    Alt('R', 19);
    Host().ScriptWait(20);
    Plain(host::VkEscape, 1); // the calculator is cancelled: the field keeps its text
    Host().ScriptWait(20);
    Plain(host::VkReturn, 28);
    value = Str255("7");
    EditTextField(2, 5, 10, 2, value, 261, 274, endCode);
    EXPECT_EQ("7", std::string(value.view()));
}

TEST_F(Field, TheFieldIsLeftDrawnWithoutACaret) {
    Fill(0x336699);
    Host().ScriptWait(20);
    Plain(host::VkReturn, 28);
    Str255 value("ab");
    uint8_t endCode = 0;
    EditTextField(2, 5, 6, 6, value, 261, 274, endCode);
    // Column 2 and 6 characters of 8 pixels give x = 16 to 63. A pixel still in the fill colour
    // would be a gap in the field.
    for (int x = 16; x < 64; ++x) EXPECT_NE(0x336699u, Pixel(x, 16 * 5 + 10)) << x;
    // The caret after the last character would stand at x = 8 (2 + 3) - 7 = 33 and 32: it is gone.
    EXPECT_EQ(0xFFFFFFu, Pixel(33, 16 * 5 + 6));
}

TEST_F(Field, NavigationKeysOfLists) {
    struct Case {
        uint8_t scan;
        uint8_t code;
    };
    // For the function keys the code is the scan code less 51: 59 gives 8, 68 gives 17. Scan codes
    // 75 and 104 are not handled, so the code keeps the 99 it was given.
    for (const Case c : {Case{59, 8}, Case{66, 15}, Case{68, 17}, Case{72, 4}, Case{73, 7},
                         Case{80, 5}, Case{81, 6}, Case{75, 99}, Case{104, 99}}) {
        Win.KeyCount = 0;
        PushKey(c.scan);
        uint8_t code = 99;
        ReadNavigationKey(code);
        EXPECT_EQ(c.code, code) << int{c.scan};
    }
}

TEST_F(Field, IntervalTimerWithinOneSecond) {
    host::LocalTime t;
    t.millisecond = 30; // hundredth 3
    Host().SetLocalTime(t);
    // From 95 to 3 the hundredths wrap round: 3 - 95 + 100 = 8 have passed. That is short of 9, so
    // the stored time stays at 95, but it is enough for 8, and then the stored time moves on to 3.
    int16_t stored = 95;
    EXPECT_FALSE(IntervalElapsed(stored, 9));
    EXPECT_EQ(95, stored);
    EXPECT_TRUE(IntervalElapsed(stored, 8));
    EXPECT_EQ(3, stored);
    stored = 0;
    // Only hundredths within a second are compared, so the measured time is at most 99 and can't
    // reach 100.
    EXPECT_FALSE(IntervalElapsed(stored, 100)) << "100 hundredths or more never pass";
}

// ---- The bar ---------------------------------------------------------------------------------

class Bar : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        Fill(0x336699);
        ToolBar.PromptLineWidth = 600;
    }
};

TEST_F(Bar, StatusMessages) {
    ShowPrompt(Str255("Prompt"));
    EXPECT_EQ(1, CommandBar.CommandBarState);
    EXPECT_EQ(74, CommandBar.PromptFieldWidth);
    EXPECT_EQ(0xFFFFFFu, Pixel(300, 40)) << "the bar is white";
    ShowStatusMessage(-1, Str255("Line one"), 12, 274);
    EXPECT_EQ(3, CommandBar.CommandBarState);
    EXPECT_EQ(SwapRedBlue(ColourCodeToRgb(12)), Pixel(8, 37))
        << "line 1 on a box of its background";
    ShowStatusMessage(-1, Str255("Plain"), 261, 274);
    // x = 56 lay under the 8 characters of "Line one" (8 to 71) but is right of the 5 of "Plain"
    // (8 to 47), so white here means that the old box was wiped.
    EXPECT_EQ(0xFFFFFFu, Pixel(8 * 7, 37)) << "the bar was cleared and the text has no box";
}

TEST_F(Bar, ALongPromptColumnLaysTheToolBarOutAgain) {
    Win.ScreenMaxX = 1279;
    ScreenLayout.FrameMode = 1;
    // DrawCommandBar sets a column this far right back to 1 and works out the line width anew, so
    // the 600 from SetUp becomes 1028.
    CommandBar.PromptColumn = 60;
    DrawCommandBar();
    EXPECT_EQ(1, CommandBar.PromptColumn);
    EXPECT_EQ(1028, ToolBar.PromptLineWidth);
    RestoreCommandBar();
    EXPECT_EQ(1, CommandBar.CommandBarState) << "without graphics the bar is drawn again";
    ScreenLayout.GraphicModeFlags = 1;
    RestoreCommandBar();
    EXPECT_EQ(0, CommandBar.CommandBarState) << "with graphics the tool bar comes back";
}

TEST_F(Bar, InfoTextWipesALongerEarlierOne) {
    ShowBarInfoText(Str255("A rather long info text"));
    // Kept in a local, since the second call overwrites BarInfoWidth.
    const int16_t wide = CommandBar.BarInfoWidth;
    EXPECT_GT(wide, 60);
    ShowBarInfoText(Str255("Hi"));
    EXPECT_LT(CommandBar.BarInfoWidth, wide);
    // Both texts end at 600 - 2 = 598, so the longer one began further left. The strip between the
    // two left edges must be white again, and the shorter text alone would not cover it.
    for (int x = 600 - 2 - wide; x < 600 - 2 - CommandBar.BarInfoWidth; ++x)
        EXPECT_EQ(0xFFFFFFu, Pixel(x, 25)) << x;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
