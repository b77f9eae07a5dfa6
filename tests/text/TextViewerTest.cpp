// The text viewer (the program's editor form over the side panel) and a help popup, as the user
// sees them: compared with the reference pictures tests/text/data/TextViewer.png and
// HelpPopup.png. After a deliberate change of the drawing, run the tests with
// VUMO_WRITE_REFERENCE=1, look at the pictures written and commit them.
#include "text/TextViewer.h"

#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "state/ProgramState.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "text/HelpTopics.h"
#include "text/TextEdit.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TextViewerSession : public SessionTest {
  protected:
    static host::Framebuffer Cut(const host::Framebuffer& fb, int x1, int y1, int x2, int y2) {
        host::Framebuffer part;
        part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) part.Row(y - y1)[x - x1] = fb.At(x, y);
        return part;
    }
};

TEST_F(TextViewerSession, AFileIsShownOverTheSidePanelAndClosedByItsBox) {
    StartProgramWithoutLoop();
    WriteFile("NOTE.TXT", "First line of the note\r\nSecond line: 12.5 mm\r\n\tTabbed\r\n");
    host::Framebuffer form;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Host().ScriptWait(40);
    Host().ScriptCall([&] {
        const TTextEditorForm* f = OpenTextEditorForm();
        ASSERT_NE(f, nullptr);
        x1 = f->X1, y1 = f->Y1, x2 = f->X2, y2 = f->Y2;
        EXPECT_EQ(f->Buffer.LineCount(), 4);
        EXPECT_NE(f->Caption.view().find("NOTE.TXT"), std::string_view::npos);
        // Below the caption, which names the test's temporary folder.
        form = Cut(Host().Fb(), x1, y1 + 22, x2, y2);
    });
    ScriptCloseTextEditor();
    const Str255 path = ExpandPath("NOTE.TXT");
    EXPECT_FALSE(ViewTextFile(path.view())); // nothing changed: closed without a question
    EXPECT_EQ(ReadFile("NOTE.TXT"),
              "First line of the note\r\nSecond line: 12.5 mm\r\n\tTabbed\r\n");
    EXPECT_EQ(OpenTextEditorForm(), nullptr);

    // Over the side panel, as wide as 75 characters allow.
    EXPECT_LE(x2 - x1 + 1, 8 * 75);
    ASSERT_GT(form.width, 0);
    if (!MatchReferencePicture(form, "tests/text/data/TextViewer.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The replace dialog over the form's text, with its texts typed: compared with
// tests/text/data/ReplaceDialog.png.
TEST_F(TextViewerSession, TheReplaceDialogStandsOverTheText) {
    StartProgramWithoutLoop();
    WriteFile("NOTE.TXT", "Alpha beta\r\n\tBETA gamma\r\n");
    host::Framebuffer shot;
    Host().ScriptWait(40);
    host::KeyEvent ctrlR = Key('R', 19);
    ctrlR.ctrl = true;
    Host().ScriptKey(ctrlR);
    Host().ScriptWait(60);
    Host().ScriptText("beta");
    Host().ScriptKey(Key(host::VkTab, 15));
    Host().ScriptText("delta");
    Host().ScriptWait(60);
    Host().ScriptCall([&] {
        const TTextEditorForm* f = OpenTextEditorForm();
        ASSERT_NE(f, nullptr);
        shot = Cut(Host().Fb(), f->X1, f->Y1 + 22, f->X2, f->Y2);
    });
    Host().ScriptKey(Key(host::VkEscape, 1));
    ScriptCloseTextEditor();
    EXPECT_FALSE(ViewTextFile(ExpandPath("NOTE.TXT").view()));
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/ReplaceDialog.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(TextViewerSession, AHelpPopupShowsItsTopicUpToTheBreak) {
    StartProgramWithoutLoop();
    THelpPopup help;
    OpenHelpPopup(1301, help, 1);
    ASSERT_EQ(help.open, 1);
    const TPopupWindow& p = help.popup;
    EXPECT_LE(p.x2, Win.ScreenMaxX);
    EXPECT_GE(p.x1, 0);
    const host::Framebuffer shot = Cut(Host().Fb(), p.x1, p.y1, p.x2, p.y2);
    CloseHelpPopup(help);
    EXPECT_EQ(help.open, 0);
    if (!MatchReferencePicture(shot, "tests/text/data/HelpPopup.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
