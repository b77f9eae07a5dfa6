// The file note editor: the fitting of the memo to four lines of 50 characters, and the form in
// headless sessions (typing, confirming, cancelling, the question on a note that is too long),
// alone and from the file dialog's edit button in save mode.
#include "frame/FileDialog.h"
#include "frame/KTextDlg.h"
#include "frame/pVumo.h"
#include "platform/HMessages.h"
#include "tests/platform/WidgetFixture.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextServices.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(FileNoteFit, TrailingEmptyLinesGoAndTheRestIsCutToFourOfFifty) {
    const std::string x51(51, 'x'), x50(50, 'x');
    struct Case {
        const char* what;
        std::string memo;
        bool tooLong;
        std::string fitted;
    };
    const Case cases[] = {
        {"one line gets three empty ones", "plate", false, "plate\r\n\r\n\r\n"},
        {"empty lines at the end do not count", "a\r\nb\r\nc\r\nd\r\n\r\n\n", false,
         "a\r\nb\r\nc\r\nd"},
        {"a line of blanks is not empty", "a\r\nb\r\nc\r\nd\r\n  ", true, "a\r\nb\r\nc\r\nd"},
        {"a fifth line is too many", "1\r\n2\r\n3\r\n4\r\n5", true, "1\r\n2\r\n3\r\n4"},
        {"51 characters are too many", x51, true, x50 + "\r\n\r\n\r\n"},
        {"50 characters fit", "\r\n" + x50, false, "\r\n" + x50 + "\r\n\r\n"},
        {"an empty memo", "", false, "\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = SplitNoteLines(c.memo);
        DropTrailingEmptyLines(lines);
        EXPECT_EQ(NoteTooLong(lines), c.tooLong);
        EXPECT_EQ(FitNoteLines(lines), c.fitted);
    }
}

class NoteEditor : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        Host().ScriptWait(50);
    }
    void Enter() { Plain(host::VkReturn, 28); }
    void F1() { Plain(host::VkF1, 59); }
    // Keys that end the form: nothing waits after them.
    void FinalF1() { FinalKey(host::VkF1, 59); }
    void FinalEsc() { FinalKey(host::VkEscape, 1); }
    void FinalText(const std::string& text) { Host().ScriptText(text); }
    void ClickButton(bool ok) {
        int16_t x = 0, y = 0;
        FileNoteButtonPoint(ok, x, y);
        FinalClick(x, y);
    }
    bool Edit(std::string& text) {
        const bool confirmed = EditFileNoteText(text);
        EXPECT_TRUE(Host().ScriptDone()) << "the editor ended before its script";
        return confirmed;
    }
};

TEST_F(NoteEditor, TypedLinesComeBackAsFourLinesWhenConfirmed) {
    // The memo starts with the text; the caret is on its first line.
    Text(", rev 2");
    Enter();
    Text("brass plate");
    Enter();
    Enter();
    ClickButton(true);
    std::string text = "Customer A";
    ASSERT_TRUE(Edit(text));
    EXPECT_EQ(text, "Customer A, rev 2\r\nbrass plate\r\n\r\n");

    // F1 confirms too; a click on a memo row moves the caret there.
    Host().ScriptWait(50);
    int16_t x = 0, y = 0;
    FileNoteMemoPoint(2, x, y);
    Click(x, y);
    Text("third");
    FinalF1();
    ASSERT_TRUE(Edit(text));
    EXPECT_EQ(text, "Customer A, rev 2\r\nbrass plate\r\nthird\r\n");
}

TEST_F(NoteEditor, CancelKeepsTheCallersTextWhateverWasTyped) {
    const std::string before = "a\r\nb\r\nc\r\nd";
    std::string text = before;
    Text("changed");
    FinalEsc();
    EXPECT_FALSE(Edit(text));
    EXPECT_EQ(text, before);
    Host().ScriptWait(50);
    Text("changed");
    ClickButton(false);
    EXPECT_FALSE(Edit(text));
    EXPECT_EQ(text, before);
}

TEST_F(NoteEditor, ANoteTooLongIsCutOnlyWhenTheUserAgrees) {
    // Five lines: No keeps the form with all five, a later Yes keeps lines 1-4.
    for (const char* line : {"1", "2", "3", "4"}) {
        Text(line);
        Enter();
    }
    Text("5");
    F1();
    Text("n");
    Host().ScriptCall([&] {
        EXPECT_EQ(Messages.LastBoxText, "Die Dateinotiz ist auf 4 x 50 Zeichen beschr\x84nkt. \x9A"
                                        "bersch\x81ssige Zeichen entfernen?");
    });
    // Still in the form, on the fifth line.
    Text("5");
    F1();
    FinalText("y");
    std::string text;
    ASSERT_TRUE(Edit(text));
    EXPECT_EQ(text, "1\r\n2\r\n3\r\n4");

    // A line of 51 characters asks with the caller's question; Yes cuts it to 50.
    // Typed in parts: the keyboard buffer holds 16 keys.
    for (int i = 0; i < 5; ++i) Text(std::string(10, 'w'));
    Text("w");
    F1();
    FinalText("y");
    text.clear();
    EXPECT_TRUE(EditFileNoteText(text, nullptr, nullptr, nullptr, nullptr, "Cut it?"));
    EXPECT_EQ(Messages.LastBoxText, "Cut it?");
    EXPECT_EQ(text, std::string(50, 'w') + "\r\n\r\n\r\n");
}

class SaveDialogNote : public NoteEditor {
  protected:
    void ClickEdit() {
        int16_t x = 0, y = 0;
        FileDialogButtonPoint(TFileDialogButton::EditNote, x, y);
        Click(x, y);
    }
    Str255 Save(uint8_t fileClass, const char* extension) {
        Str255 path;
        ChooseFileDialog(Program.WorkFolder, Str255(extension), fileClass, 1, path);
        EXPECT_TRUE(Host().ScriptDone()) << "the dialog ended before its script";
        return path;
    }
};

TEST_F(SaveDialogNote, TheEditButtonEditsTheDrawingsNoteWhichTheSavedNameTakes) {
    TTextHeader& h = DrawingHeader();
    h.Note[0] = "old first";
    h.Note[1] = "old second";
    // Edit: the memo holds the drawing's note; the caret goes to line 3.
    ClickEdit();
    Extended(host::VkDown, 80);
    Extended(host::VkDown, 80);
    Text("new third");
    F1();
    Text("sign");
    Plain(host::VkReturn, 28);
    EXPECT_EQ(Save(0, ".SLD").view(), std::string(Program.WorkFolder.view()) + "sign.SLD");
    EXPECT_EQ(h.Note[0].view(), "old first");
    EXPECT_EQ(h.Note[1].view(), "old second");
    EXPECT_EQ(h.Note[2].view(), "new third");
    EXPECT_EQ(h.Note[3].view(), "");

    // Cancelling the dialog after an edit leaves the note as it was.
    Host().ScriptWait(50);
    ClickEdit();
    Text(" changed");
    F1();
    Plain(host::VkEscape, 1);
    EXPECT_TRUE(Save(0, ".SLD").Empty());
    EXPECT_EQ(h.Note[0].view(), "old first");
}

TEST_F(SaveDialogNote, OnlySavingANoteHolderOffersTheEditButton) {
    // A vector file has no note: the click where the edit button would be does nothing, and the
    // note stays.
    DrawingHeader().Note[0] = "kept";
    ClickEdit();
    Text("shape");
    Plain(host::VkReturn, 28);
    EXPECT_EQ(Save(2, "").view(), std::string(Program.WorkFolder.view()) + "shape.RO1");
    EXPECT_EQ(DrawingHeader().Note[0].view(), "kept");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class NoteSession : public SessionTest {};

TEST_F(NoteSession, SaveAsWritesTheEditedNoteAtItsPlaceInTheDrawing) {
    // A drawing whose note the open reads and the save writes, edited in between.
    TSldParts p;
    p.Header.AreaXMax = 100;
    p.Header.AreaYMax = 50;
    p.Header.Note[0] = "Customer A";
    p.Header.Note[1] = "brass";
    p.A = {R(11, 10, 10), R(10, 90, 10), R(10, 90, 40)};
    p.B = std::string(443, '\0');
    p.F = std::string(3825, '\0');
    std::filesystem::create_directories(Path("PROJECT"));
    WriteFile("PROJECT/SIGN.SLD", BuildSld(p));

    auto key = [this](uint8_t vk, uint8_t scan, bool extended = false, bool ctrl = false) {
        host::KeyEvent e = Key(vk, scan, extended);
        e.ctrl = ctrl;
        Host().ScriptKey(e);
        Host().ScriptWait(30);
    };
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(3011, [this, key] {
        Host().ScriptText("PROJECT\\");
        Host().ScriptWait(30);
        Host().ScriptText("sign.sld");
        key(host::VkReturn, 28);
        Host().ScriptWait(200);
        Host().ScriptCall([this, key] {
            EXPECT_EQ(DrawingHeader().Note[0].view(), "Customer A");
            ScriptFileMenuCommand(3114, [this, key] {
                // The save dialog proposes the drawing's name; its edit button opens the note.
                Host().ScriptWait(100);
                int16_t x = 0, y = 0;
                FileDialogButtonPoint(TFileDialogButton::EditNote, x, y);
                Host().ScriptMouseMove(x, y);
                Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
                Host().ScriptWait(20);
                Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
                Host().ScriptWait(100);
                key(host::VkDown, 80, true);
                Host().ScriptText(", polished");
                Host().ScriptWait(30);
                key(host::VkF1, 59);
                // A new name in place of the proposed one (Ctrl+Y clears the field).
                key('Y', 0, false, true);
                Host().ScriptText("noted");
                Host().ScriptWait(30);
                key(host::VkReturn, 28);
                Host().ScriptWait(500);
                ScriptQuit(true);
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);

    ASSERT_TRUE(std::filesystem::exists(Path("PROJECT/noted.SLD")));
    const std::string saved = ReadFile("PROJECT/noted.SLD");
    ASSERT_GE(saved.size(), 379u);
    EXPECT_EQ(saved.substr(175, 11), "\x0A"
                                     "Customer A");
    EXPECT_EQ(saved.substr(175 + 51, 16), "\x0F"
                                          "brass, polished");
    EXPECT_EQ(saved[175 + 102], '\0');
    EXPECT_EQ(saved[175 + 153], '\0');
    EXPECT_EQ(ReadFileNoteText(Path("PROJECT/noted.SLD").string(), ".sld"),
              "Customer A\r\nbrass, polished\r\n\r\n");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
