// Message texts by number, the short string routines and the message boxes.
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "tests/support/Session.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A message file of three records: 0 empty, 1 a nine-letter word, 2 a full 40-character text.
class MessageTexts : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        WriteFile("MENUREC.TXT", "");
        std::string file;
        for (std::string t : {std::string(), std::string("Engraving"), std::string(40, 'x')}) {
            // Each record is 40 characters plus CR LF, so record n starts at byte 42 * n.
            t.resize(40, ' ');
            file += t + "\r\n";
        }
        // Puts a distinct tail on record 2: byte 2 * 42 + 35 = 119 is its 36th character, so a
        // read that loses the end of a full record shows up.
        file.replace(2 * 42 + 35, 5, "ABCDE");
        WriteFile("Vumo.TX0", file);
        OpenMessageFile();
    }
};

TEST_F(MessageTexts, ReadAtTheWidthTheCallerGives) {
    struct Case {
        int16_t n, length;
        std::string text;
    };
    // A positive length gives exactly that many characters, padded with blanks: 12 turns the nine
    // letters into nine plus three blanks. A negative length is only an upper limit, and the
    // trailing blanks go. Both cut a longer text, so 4 and -4 agree on "Engr".
    const Case cases[] = {
        {1, -39, "Engraving"},
        {1, 12, "Engraving   "},
        {1, 4, "Engr"},
        {1, -4, "Engr"},
        {0, -39, ""},
        {0, 3, "   "},
        {2, -40, std::string(35, 'x') + "ABCDE"},
        {2, 38, std::string(35, 'x') + "ABC"},
        {1, 0, ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a call which leaves its result alone fails, above all where
        // the empty text is expected.
        Str255 t = "stale";
        GetText(c.n, c.length, t);
        EXPECT_EQ(t.str(), c.text) << c.n << " at " << c.length;
    }
    EXPECT_EQ(PendingErrorCode, 0);

    Str255 t;
    // This reader has a fixed width of 39: nine letters and 30 blanks.
    ReadMessageText39(1, t);
    EXPECT_EQ(t.str(), "Engraving" + std::string(30, ' '));
    GetTextIndented(1, -39, t);
    EXPECT_EQ(t.str(), "  Engraving");
}

TEST_F(MessageTexts, PastTheEndGivesBlanksAndReportsTheRead) {
    Str255 t;
    GetText(2, 39, t); // fills the buffer that a careless reader would hand on
    // The file holds records 0 to 2, so 3 is the first number past its end. The result still has
    // the full width asked for.
    GetText(3, 20, t);
    EXPECT_EQ(t.str(), std::string(20, ' '));
    EXPECT_EQ(PendingErrorCode, FeBlockReadWrite);
    PendingErrorCode = Code(ErrorCode::None);
    GetText(500, -39, t);
    EXPECT_EQ(t.str(), "");
    // Cleared so that the error checked at the end can only come from the negative number.
    PendingErrorCode = Code(ErrorCode::None);
    GetText(-1, 10, t);
    EXPECT_EQ(t.str(), std::string(10, ' '));
    EXPECT_NE(PendingErrorCode, 0);
}

TEST_F(MessageTexts, TheMessageFileIsOpenedWhenFirstNeeded) {
    // SetUp has already opened the file; with it closed, GetText has to open it again by itself.
    CloseMessageFile();
    EXPECT_EQ(GetText(1, -39).str(), "Engraving");
}

TEST_F(MessageTexts, ErrorTexts) {
    // Above 10000 the number is 10000 plus an I/O result, which is set right-aligned in three
    // columns: 10002 gives "  2". A longer result is shown whole, as 65535 - 10000 = 55535.
    // Numbers up to 10000 are looked up as messages.
    EXPECT_EQ(ErrorTextByNumber(10002).str(), " File-Error IOResult=  2");
    EXPECT_EQ(ErrorTextByNumber(10103).str(), " File-Error IOResult=103");
    EXPECT_EQ(ErrorTextByNumber(65535).str(), " File-Error IOResult=55535");
    EXPECT_EQ(ErrorTextByNumber(1).str(), "Engraving");
    // 10000 is still a message number.
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(ErrorTextByNumber(10000).str(), "");
    EXPECT_EQ(PendingErrorCode, FeBlockReadWrite); // past the end of this small file
}

TEST(TextBuffer, AppendsUpTo1023Characters) {
    struct Case {
        int16_t counter;
        size_t text;
        int16_t after;
    };
    // The text is cut to the room left: from 1020 only 3 of 10 characters fit, from 1013 all 10
    // just fit, and from 1023 none do.
    for (Case c : {Case{0, 5, 5}, Case{1020, 10, 1023}, Case{1013, 10, 1023}, Case{1023, 4, 1023},
                   Case{1012, 10, 1022}}) {
        std::vector<char> buffer(kTextBufferSize, '#');
        int16_t counter = c.counter;
        AppendToTextBuffer(buffer.data(), counter, std::string(c.text, 'a'));
        EXPECT_EQ(counter, c.after) << c.counter << "+" << c.text;
        EXPECT_EQ(buffer[counter], 0);
        // The counter must grow by exactly the number of characters stored, since the next append
        // starts where it points.
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'a'), c.after - c.counter);
    }
}

TEST(ShortStrings, BlanksPaddingAndTrimming) {
    EXPECT_EQ(Blanks(3).str(), "   ");
    // The count wraps at 256, so 258 gives 258 - 256 = 2 blanks.
    EXPECT_EQ(Blanks(258).str(), "  ");
    EXPECT_EQ(Blanks(0).str(), "");
    EXPECT_EQ(TrimLeadingBlanks("  a b ").str(), "a b ");
    EXPECT_EQ(TrimTrailingSpaces("  a b  ").str(), "  a b");
    EXPECT_EQ(PadRight("ab", 4).str(), "ab  ");
    EXPECT_EQ(PadRight("abcdef", 4).str(), "abcdef");
    EXPECT_EQ(PadLeft("ab", 4).str(), "  ab");
    EXPECT_EQ(PadLeft("abcdef", 4).str(), "abcdef");

    // The literal is split after \xDF and \xFC because the letters that follow, e and b, are hex
    // digits and would be read as part of the escape. Sharp s (\xDF) has no capital in this
    // character set and stays as it is.
    Str255 u = "m\xE4\xDF"
               "e \xF6l \xFC"
               "ber-9";
    UpperCaseUmlauts(u);
    EXPECT_EQ(u.str(), "M\xC4\xDF"
                       "E \xD6L \xDC"
                       "BER-9");

    ShortString<40> line("Datei       ");
    // Builds a full 40-character field by hand: 12 characters from the literal and 28 blanks after
    // them, with the length set to 40. SetTrimmedLength then has to find the real end.
    line.len = 40;
    std::memset(line.s + 12, ' ', 28);
    SetTrimmedLength(line, 19);
    EXPECT_EQ(line.str(), "Datei");
    std::memset(line.s, ' ', 40);
    SetTrimmedLength(line, 19);
    EXPECT_EQ(line.Length(), 0);
}

class CutText : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
    }
};

TEST_F(CutText, CutsUntilTheTextFitsItsWidth) {
    Str255 text = "Engraving plate", result;
    const int16_t full = TextWidthSmall(text);
    ASSERT_GT(full, 0);
    // A text exactly as wide as the limit counts as fitting and is not cut.
    CutToWidth(text, full, result);
    EXPECT_EQ(result.str(), "Engraving plate");
    CutToWidth(text, static_cast<int16_t>(TextWidthSmall("Engraving") + 1), result);
    EXPECT_EQ(result.str(), "Engraving");
    EXPECT_EQ(text.str(), "Engraving"); // the caller's text is cut too

    Str255 left = "Engraving plate";
    // Here characters go from the front, so the end of the text is what remains.
    CutToWidthFromLeft(left, TextWidthSmall("plate"), result);
    EXPECT_EQ(result.str(), "plate");

    // Widths that nothing fits: the empty text, at once.
    for (int16_t w : {0, -1, -100}) {
        Str255 t = "abc", r = "x";
        CutToWidth(t, w, r);
        EXPECT_EQ(r.str(), "") << w;
    }
    Str255 empty, r;
    CutToWidth(empty, 0, r);
    EXPECT_EQ(r.str(), "");
    // From the left, a negative width leaves both texts alone.
    Str255 t = "abc", untouched = "keep";
    CutToWidthFromLeft(t, -1, untouched);
    EXPECT_EQ(t.str(), "abc");
    EXPECT_EQ(untouched.str(), "keep");
}

// ---- Message boxes ---------------------------------------------------------------------------

class MessageBoxes : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
    }
    // Gives the tests the place of the box and its buttons. The text must be the same as in the
    // AskYesNo and ShowInfo calls, because the layout depends on it and clicks or pixel checks
    // would otherwise miss.
    TMessageBoxLayout Layout(bool yesNo) {
        return LayoutMessageBox(GetProductName().view(), {"Save the drawing?"}, yesNo);
    }
    // A click once the box is up: the waits let the box see the button down, then up.
    void Click(host::MouseButton b, int x, int y) {
        Host().ScriptWait(20);
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(b, false, x, y);
    }
    void ClickButton(int index) {
        const TBoxButton b = Layout(true).buttons[static_cast<size_t>(index)];
        Click(host::MouseButton::Left, (b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    }
};

TEST_F(MessageBoxes, YesNoBoxAnswers) {
    struct Case {
        const char* name;
        std::function<void()> script;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"Enter takes Yes", [this] { Host().ScriptKey(Key(host::VkReturn, 28)); }, true},
        {"Esc cancels", [this] { Host().ScriptKey(Key(host::VkEscape, 1)); }, false},
        {"Y", [this] { Host().ScriptText("y"); }, true},
        {"J", [this] { Host().ScriptText("J"); }, true},
        {"N", [this] { Host().ScriptText("n"); }, false},
        {"other keys are ignored",
         [this] {
             Host().ScriptText("xq");
             Host().ScriptText("n");
         },
         false},
        {"click on Yes", [this] { ClickButton(0); }, true},
        {"click on No", [this] { ClickButton(1); }, false},
        {"right click cancels", [this] { Click(host::MouseButton::Right, 5, 5); }, false},
        {"a click beside the buttons does nothing",
         [this] {
             Click(host::MouseButton::Left, 2, 2);
             ClickButton(0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is queued first because AskYesNo returns only when the box has been answered.
        c.script();
        EXPECT_EQ(AskYesNo("Save the drawing?"), c.answer);
        // Catches a box that closes too early: if "x" had answered it, the later "n" would still
        // be waiting in the script.
        EXPECT_TRUE(Host().ScriptDone());
    }
}

TEST_F(MessageBoxes, AnswerByNumberIsAlsoStored) {
    // Record 0, padded to the record width: 15 characters and 25 blanks make 40.
    WriteFile("Vumo.TX0", std::string("Cancel the job?") + std::string(25, ' ') + "\r\n");
    OpenMessageFile();
    Host().ScriptText("j");
    bool answer = false;
    EXPECT_TRUE(AskYesNoByNumber(0, answer));
    EXPECT_TRUE(answer);
    EXPECT_EQ(Messages.LastBoxText, "Cancel the job?");
    Host().ScriptKey(Key(host::VkEscape, 1));
    // The answer is still true from the call before, so the false checked next must have been
    // written by this one.
    AskYesNo2Lines("first", "second", answer);
    EXPECT_FALSE(answer);
    EXPECT_EQ(Messages.LastBoxText, "first\r\nsecond");
}

TEST_F(MessageBoxes, BoxIsDrawnAndTheScreenComesBack) {
    auto& fb = Host().Fb();
    FillRectangleRgb(0, 0, static_cast<int16_t>(fb.width - 1), static_cast<int16_t>(fb.height - 1),
                     0x00FF00);
    // The screen is one colour, so its first pixel serves as the background colour in the checks
    // below.
    const TLargeArray<uint32_t> before = fb.pixels;
    const auto box = Layout(false);
    Host().ScriptWait(20); // the box comes up after the wait for released buttons
    Host().ScriptCall([&] {
        // While the box is up its panel covers the middle of the screen.
        EXPECT_NE(fb.At((box.x1 + box.x2) / 2, box.y1 + 40), before[0]);
        EXPECT_EQ(fb.At(box.x1 - 2, box.y1), before[0]);
    });
    Host().ScriptKey(Key(host::VkReturn, 28));
    ShowInfo("Save the drawing?");
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(fb.pixels == before);
}

// Serves as the repaint hook: it paints over the whole screen, the box included, and leaves a
// ScreenState that the test looks for after the box has closed.
void PaintBlue() {
    FillRectangleRgb(0, 0, Win.ScreenMaxX, Win.ScreenMaxY, 0xFF0000);
    ScreenFrame.ScreenState = 2;
}

TEST_F(MessageBoxes, ARepaintWhileTheBoxIsUpDrawsItAgain) {
    auto& fb = Host().Fb();
    Win.RepaintHook = PaintBlue;
    ScreenFrame.RedrawMode = 0;
    const auto box = Layout(false);
    // The same blue as in PaintBlue: FillRectangleRgb takes red in the lowest byte, while the
    // frame buffer keeps blue there.
    const uint32_t blue = 0x0000FF;
    Host().ScriptWait(20);
    Host().ScriptMessage({host::MsgNull, 0, 0});
    // Requested from the script so that the repaint falls while ShowInfo is still waiting for its
    // key.
    Host().ScriptCall([&] { Host().RequestPaint(); });
    Host().ScriptWait(20);
    Host().ScriptCall([&] {
        EXPECT_EQ(fb.At(box.x1 - 2, box.y1), blue);                 // the repaint happened
        EXPECT_NE(fb.At((box.x1 + box.x2) / 2, box.y1 + 40), blue); // and the box is back on top
    });
    Host().ScriptKey(Key(host::VkReturn, 28));
    ShowInfo("Save the drawing?");
    EXPECT_TRUE(Host().ScriptDone());
    // The screen as it was before the box opened is out of date by now; putting that back would
    // undo the repaint.
    EXPECT_EQ(fb.At((box.x1 + box.x2) / 2, box.y1 + 40),
              blue);                       // closing restores the repainted screen
    EXPECT_EQ(ScreenFrame.ScreenState, 2); // and the caller still sees the repaint
}

TEST_F(MessageBoxes, OkBoxesAnswerTrueWhicheverWayTheyClose) {
    for (auto key : {Key(host::VkReturn, 28), Key(host::VkEscape, 1)}) {
        Host().ScriptKey(key);
        EXPECT_TRUE(AskMessageBox("Vumo", "Done.", MbOk));
    }
    Host().ScriptKey(Key(host::VkReturn, 28));
    ShowErrorByNumber(10005);
    EXPECT_EQ(Messages.LastBoxText, " File-Error IOResult=  5");
    Host().ScriptKey(Key(host::VkReturn, 28));
    char buffer[kTextBufferSize];
    // With the counter at 0 the first append starts at the front of the buffer, so its old content
    // does not matter. The same counter must go to each further append.
    int16_t counter = 0;
    AppendToTextBuffer(buffer, counter, "line 1\r\n");
    AppendToTextBuffer(buffer, counter, "line 2");
    ShowTextBuffer(buffer);
    EXPECT_EQ(Messages.LastBoxText, "line 1\r\nline 2");
}

TEST_F(MessageBoxes, LongTextsStayInsideTheScreen) {
    // A line of 400 letters without a blank is wider than the screen and offers no place to break
    // at a word.
    const auto box = LayoutMessageBox("Vumo", {std::string(400, 'w'), "", "x"}, true);
    EXPECT_GE(box.x1, 0);
    EXPECT_LT(box.x2, Host().Fb().width);
    EXPECT_LT(box.y2, Host().Fb().height);
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_LT(box.buttons[0].x2, box.buttons[1].x1);
    EXPECT_EQ(box.buttons[0].text.str(), "Yes");

    // More lines than the screen holds: the buttons stay on the screen, the last line says so.
    const auto tall = LayoutMessageBox("Vumo", std::vector<std::string>(500, "line"), false);
    EXPECT_GE(tall.y1, 0);
    EXPECT_LT(tall.buttons[0].y2, Host().Fb().height);
    EXPECT_EQ(tall.lines.back(), "...");
    EXPECT_LT(tall.lines.size(), 500u);
}

TEST_F(MessageBoxes, LongTextsLeaveNothingBehind) {
    auto& fb = Host().Fb();
    FillRectangleRgb(0, 0, static_cast<int16_t>(fb.width - 1), static_cast<int16_t>(fb.height - 1),
                     0x00FF00);
    const TLargeArray<uint32_t> before = fb.pixels;
    std::string text(300, 'W');
    // The text comes to 300 + 200 * 6 = 1500 characters, more than the buffer takes. It is cut at
    // 1023, after 120 whole lines and partway into the next.
    for (int i = 0; i < 200; ++i) text += "\r\nline";
    char buffer[kTextBufferSize];
    int16_t counter = 0;
    AppendToTextBuffer(buffer, counter, text);
    Host().ScriptWait(20);
    Host().ScriptCall([&] {
        // The box fills the screen's width but for a margin; its long line ends at its frame.
        const auto box = LayoutMessageBox(GetProductName().view(), {std::string(300, 'W')}, false);
        // Makes sure that the column left of the box, read in the loop, lies on the screen. A
        // failed ASSERT leaves only this lambda; the key queued below still closes the box.
        ASSERT_GT(box.x1, 1);
        for (int y = 0; y < fb.height; ++y) {
            ASSERT_EQ(fb.At(box.x1 - 1, y), before[0]) << y;
            ASSERT_EQ(fb.At(box.x2 + 1, y), before[0]) << y;
        }
    });
    Host().ScriptKey(Key(host::VkReturn, 28));
    ShowTextBuffer(buffer);
    EXPECT_TRUE(fb.pixels == before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
