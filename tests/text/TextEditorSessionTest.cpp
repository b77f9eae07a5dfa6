// The text editor form as the user works in it: the sign's text lines edited as plain text from
// the text import menu (typed, changed, kept on closing), searching and replacing through its
// dialogs, the closing question, tabs and the font the caller asks for; and a help topic shown
// in the text viewer.
#include "exchange/PdfImport.h"
#include "exchange/printing/Printing.h"
#include "exchange/printing/TextPrint.h"
#include "frame/HMenue.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/text/TextSessionFixture.h"
#include "text/HelpTopics.h"
#include "text/TextEdit.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/TextLineStore.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TextEditorSession : public TextSessionTest {
  protected:
    void Press(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptKey(test::Key(vk, scan, extended));
        Host().ScriptWait(40);
    }
    void Ctrl(char letter) {
        host::KeyEvent e = test::Key(static_cast<uint8_t>(letter), 0);
        e.ctrl = true;
        Host().ScriptKey(e);
        Host().ScriptWait(60);
    }
    void Type(const std::string& text) {
        Host().ScriptText(text);
        Host().ScriptWait(40);
    }
    // A click on a button of the find or replace dialog that is open by then.
    void ClickFindButton(TFindAction action) {
        static int16_t x = 0, y = 0;
        for (bool down : {true, false}) {
            Host().ScriptCall([this, action, down] {
                if (down) {
                    ASSERT_TRUE(FindDialogButtonCentre(action, x, y));
                }
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
    }
    void ClickMatchCase() {
        static int16_t x = 0, y = 0;
        for (bool down : {true, false}) {
            Host().ScriptCall([this, down] {
                if (down) {
                    ASSERT_TRUE(FindDialogMatchCaseCentre(x, y));
                }
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
    }
    // A click on a menu title of the form or, with its menu pulled down, an entry.
    void ClickMenu(uint8_t item) {
        static int16_t x = 0, y = 0;
        for (bool down : {true, false}) {
            Host().ScriptCall([this, item, down] {
                if (down) {
                    ASSERT_TRUE(TextEditorMenuItemCentre(*OpenTextEditorForm(), item, x, y));
                }
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
    }
    std::string EditorText() {
        const TTextEditorForm* f = OpenTextEditorForm();
        return f ? f->Buffer.Text : std::string("(no form)");
    }
};

// Two stored lines edited from the text import menu: the first gets a word in front, the second
// is typed anew and a third line is added; kept on closing, the store holds the three texts and
// the old lines keep their parameters.
TEST_F(TextEditorSession, TheSignsLinesAreTypedChangedAndKeptFromTheImportMenu) {
    std::string shown, typed;
    Host().ScriptWait(3000);
    Host().ScriptCall([&] {
        UseSidePanel();
        TTextHeader h;
        InitTextHeader(h);
        h.LineCount = 2;
        std::string bytes(reinterpret_cast<const char*>(&h), kTextHeaderSize);
        for (int i = 0; i < 2; ++i) {
            TTextLine l;
            SetDefaultTextLine(l);
            l.Text = i == 0 ? "Alpha" : "Beta";
            l.X = 20, l.Y = i == 0 ? 60.0f : 40.0f;
            l.Height = 7, l.Layer = 2;
            ClearTextLineExtra(l.Frame);
            bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
        }
        WriteFile(kTextLinesFile, bytes);
        LoadTextHeader();
        ScriptMenuCommand(9922, 1382, [&] {
            Host().ScriptWait(200);
            ScriptIconMenuClick(5); // edit the texts as plain text
            Host().ScriptWait(200);
            Host().ScriptCall([&] { shown = EditorText(); });
            Type("First ");
            Press(host::VkDown, 80, true);
            Press(host::VkDown, 80, true); // the empty line behind the last line break
            Type("Gamma");
            Press(host::VkUp, 72, true); // the end of "Beta"
            for (int i = 0; i < 4; ++i) Press(host::VkBack, 14);
            Type("Second");
            Host().ScriptCall([&] { typed = EditorText(); });
            ScriptCloseTextEditor();
            ScriptConfirm(); // F1: yes, the changed text is kept
            Host().ScriptWait(300);
            Host().ScriptCall([&] { ScriptQuit(); });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(shown, "Alpha\nBeta\n");
    EXPECT_EQ(typed, "First Alpha\nSecond\nGamma");
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text.view(), "First Alpha");
    EXPECT_EQ(lines[1].Text.view(), "Second");
    EXPECT_EQ(lines[2].Text.view(), "Gamma");
    for (const TTextLine& l : lines) {
        EXPECT_EQ(+l.Layer, 2);
        EXPECT_FLOAT_EQ(+l.Height, 7);
    }
    EXPECT_FLOAT_EQ(+lines[0].Y, 60);
    EXPECT_FLOAT_EQ(+lines[1].Y, 40);
    // The new line stands below the one before it by that line's pitch.
    const float pitch = lines[1].LinePitch;
    EXPECT_NEAR(+lines[2].Y, pitch >= 0 ? 40 - 7 * pitch / 10 : 40 - 7 + pitch, 1e-4);
}

// Find goes on from the hit that is selected and finds capitals without match case; the replace
// dialog replaces every hit; answering no to the closing question leaves the file as it was and
// still tells the caller that the text was changed.
TEST_F(TextEditorSession, FindAndReplaceWorkThroughTheirDialogsAndNoKeepsTheFile) {
    StartProgramWithoutLoop();
    const std::string original = "Alpha beta\r\nBETA gamma\r\n";
    WriteFile("NOTE.TXT", original);
    int32_t firstHit = -1, secondHit = -1, hitLength = -1, caseHit = -1, noCaseHit = -1;
    std::string replaced;
    Host().ScriptWait(40);
    Ctrl('F');
    Type("beta");
    Press(host::VkReturn, 28);
    Host().ScriptCall([&] { firstHit = OpenTextEditorForm()->Buffer.SelStart; });
    Press(host::VkReturn, 28); // the dialog is still open: on from the selected hit
    Host().ScriptCall([&] {
        secondHit = OpenTextEditorForm()->Buffer.SelStart;
        hitLength = OpenTextEditorForm()->Buffer.SelLength;
    });
    Press(host::VkEscape, 1);
    Ctrl('R'); // the replace dialog keeps the search text
    Press(host::VkTab, 15);
    Type("delta");
    ClickFindButton(ReplaceAllAction);
    Host().ScriptCall([&] { replaced = EditorText(); });
    Press(host::VkEscape, 1);
    // Match case: "Delta" is no hit in the lower-case text; without it, it is.
    Ctrl('F');
    for (int i = 0; i < 4; ++i) Press(host::VkBack, 14);
    Type("Delta");
    ClickMatchCase();
    Press(host::VkReturn, 28);
    Host().ScriptCall([&] { caseHit = OpenTextEditorForm()->Buffer.SelLength; });
    ClickMatchCase();
    Press(host::VkReturn, 28);
    Host().ScriptCall([&] { noCaseHit = OpenTextEditorForm()->Buffer.SelStart; });
    Press(host::VkEscape, 1);
    ScriptCloseTextEditor();
    Press(0x71, 60); // F2: no: closed without saving
    const bool modified = ViewTextFile(ExpandPath("NOTE.TXT").view());
    EXPECT_EQ(firstHit, 6);
    EXPECT_EQ(secondHit, 11); // "BETA": without match case the capitals are a hit
    EXPECT_EQ(hitLength, 4);
    EXPECT_EQ(replaced, "Alpha delta\ndelta gamma\n");
    EXPECT_TRUE(modified);
    EXPECT_EQ(ReadFile("NOTE.TXT"), original);
    EXPECT_EQ(caseHit, 0);
    EXPECT_EQ(noCaseHit, 6);
}

// The journal is shown even before it exists (an empty one is made); a cancelled file choice
// shows nothing and keeps the folder of text files.
TEST_F(TextEditorSession, TheJournalIsMadeWhenMissingAndACancelledChoiceChangesNothing) {
    StartProgramWithoutLoop();
    WriteGroupString(11, Str255("/tmp/texts/"));
    std::filesystem::remove(Path("MENUREC.TXT"));
    bool formOpen = false;
    std::string shown = "unset";
    Host().ScriptWait(40);
    Host().ScriptCall([&] { shown = EditorText(); });
    ScriptCloseTextEditor();
    OpenSystemTextFile(5);
    EXPECT_TRUE(std::filesystem::exists(Path("MENUREC.TXT")));
    EXPECT_EQ(shown, "");
    EXPECT_EQ(ReadGroupString(11).view(), "/tmp/texts/");

    Host().ScriptWait(200);
    Host().ScriptCall([&] { formOpen = OpenTextEditorForm() != nullptr; });
    Press(host::VkEscape, 1); // the file dialog is cancelled
    OpenSystemTextFile(0);
    EXPECT_FALSE(formOpen);
    EXPECT_EQ(ReadGroupString(11).view(), "/tmp/texts/");
}

// The viewer stands left of the side panel, as wide as its characters and as high as its lines
// (or the view) allow, never beyond the screen.
TEST_F(TextEditorSession, TheViewerIsSizedByItsCharactersAndLines) {
    StartProgramWithoutLoop();
    int32_t left = 0, top = 0, width = 0, height = 0;
    TextViewerRect(75, 200, left, top, width, height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(left, std::max(0, ScreenLayout.SidePanelLeft - 601));
    EXPECT_GE(top, ScreenLayout.GraphicArea.top + 4);
    EXPECT_EQ(height, Win.ScreenMaxY - top); // 200 lines: as high as the screen allows
    TextViewerRect(75, 10, left, top, width, height);
    EXPECT_EQ(height, 160);
    TextViewerRect(75, 0, left, top, width, height);
    EXPECT_EQ(height, ScreenLayout.GraphicArea.bottom - top + 20);
}

// Parts of a separated text: empty ones between two separators, none behind a last one, at most
// 41; each part a line of its own in the converted file, with the record line behind each row.
TEST_F(TextEditorSession, SeparatedTextsSplitIntoPartsAndLines) {
    StartProgramWithoutLoop();
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitAtChar("a;b;;c", ';'), (V{"a", "b", "", "c"}));
    EXPECT_EQ(SplitAtChar("a;b;", ';'), (V{"a", "b"}));
    EXPECT_EQ(SplitAtChar("abc", ';'), (V{"abc"}));
    EXPECT_TRUE(SplitAtChar("", ';').empty());
    EXPECT_EQ(SplitAtChar(std::string(50, ';'), ';').size(), 41u);
    EXPECT_EQ(SplitAtChar(std::string(300, 'x'), ';')[0].size(), 255u);

    WriteFile("ROWS.TXT", "Anna\tBerlin\r\nBen\t\tKiel\r\n");
    ConvertSeparatedFile(Path("ROWS.TXT").string(), Path("LINES.TXT").string(), '\t', "#");
    EXPECT_EQ(ReadFile("LINES.TXT"), "Anna\r\nBerlin\r\n#\r\nBen\r\n\r\nKiel\r\n#\r\n");
    ConvertSeparatedFile(Path("MISSING.TXT").string(), Path("NONE.TXT").string(), '\t', "");
    EXPECT_FALSE(std::filesystem::exists(Path("NONE.TXT")));
}

// Tabs stand at every eighth column; the caller's font size counts only from 8 to 99 points.
TEST(TextEditorForm, TabsAlignToEightColumnsAndTheFontSizeHasItsRange) {
    const struct {
        const char* line;
        int32_t index, column;
    } columns[] = {{"abc", 2, 2},          {"\tx", 1, 8},    {"ab\tx", 3, 8},
                   {"abcdefgh\tx", 9, 16}, {"\t\tx", 2, 16}, {"ab", 5, 5}};
    for (const auto& c : columns) {
        EXPECT_EQ(DisplayColumn(c.line, c.index), c.column) << c.line << " " << c.index;
        if (c.index <= static_cast<int32_t>(std::strlen(c.line))) {
            EXPECT_EQ(IndexAtColumn(c.line, c.column), c.index) << c.line;
        }
    }
    EXPECT_EQ(IndexAtColumn("ab\tx", 5), 2); // inside the tab's gap: before the tab
    EXPECT_EQ(IndexAtColumn("ab", 9), 2);

    const struct {
        const char* face;
        int32_t size;
        const char* wantFace;
        int16_t height;
    } fonts[] = {{"Courier New", -12, "Courier New", 16},
                 {nullptr, 10, "Courier New", 13},
                 {"Arial", 12, "Arial", 16},
                 {"XY", 100, "Courier New", 16},
                 {"Liberation Mono", 7, "Liberation Mono", 16}};
    for (const auto& c : fonts) {
        TTextEditorParams p;
        p.FontName = c.face;
        p.FontSize = c.size;
        TTextEditorForm f;
        ApplyEditorFont(f, p);
        EXPECT_EQ(f.Font.FaceName.view(), c.wantFace) << c.size;
        EXPECT_EQ(f.RowHeight, c.height) << c.size;
        EXPECT_EQ(f.CellWidth, (c.height + 1) / 2) << c.size;
    }
}

// Printing from the editor. Printer setup keeps the printer chosen; Print asks again (the kept
// one preselected) and puts the text on pages, each a job under the caller's print title: one
// character a cell of the editor's font scaled to the printer, inside a margin of the paper;
// every line a row (a tab opened out, a line wider than the page going on in the next row, an
// empty line an empty row) and as many pages as the rows need.
TEST_F(TextEditorSession, PrintingPutsTheTextsLinesOnPagesOfThePrinterChosen) {
    StartProgramWithoutLoop();
    ResetPrinting();
    Host().printers = {"Office", "PDF"};
    Host().printerPage = host::HeadlessBackend::A4Page(100, 5);
    Host().printFolder = Path("").string();
    Host().printFolder.pop_back(); // no trailing slash
    std::string text = "Alpha\r\n\r\n\tTab\r\n" + std::string(200, 'x') + "\r\n";
    for (int i = 1; i <= 80; ++i) text += "Line " + std::to_string(i) + "\r\n";
    WriteFile("NOTE.TXT", text);
    const std::string path = Path("NOTE.TXT").string();
    TTextEditorParams params;
    params.FileName = path.c_str();
    params.FontName = "Courier New";
    params.FontSize = 10;
    params.PrintTitle = "Notes";
    std::string afterSetup;
    Host().ScriptWait(40);
    ClickMenu(MenuFile);
    ClickMenu(MenuPrinterSetup);
    ScriptIconMenuClick(2);
    Host().ScriptCall([&] { afterSetup = Printing.printer; });
    Ctrl('P');
    ScriptIconMenuClick(2);
    ScriptCloseTextEditor();
    EXPECT_FALSE(RunTextEditorForm(params));
    EXPECT_EQ(afterSetup, "PDF");

    // The grid as the pages have it: the editor's font at the printer's resolution.
    TTextEditorForm form;
    ApplyEditorFont(form, params);
    const host::PrinterPage& page = Host().printerPage;
    const TTextPageGrid grid = TextPageGrid(page, form.Font);
    const int margin = static_cast<int>(std::lround(20 * 100 / 25.4)) - page.left;
    ASSERT_EQ(grid.left, margin);
    ASSERT_EQ(grid.top, margin);
    ASSERT_TRUE(2 * grid.columns < 200 && 200 <= 3 * grid.columns)
        << "the long line takes three rows";
    EXPECT_LE(grid.left + grid.columns * grid.cellWidth, page.width - margin);
    EXPECT_LE(grid.top + grid.rows * grid.rowHeight, page.height - margin);
    // Rows: Alpha, the empty line, the tab, the long line in three rows, the 80 numbered lines.
    const int total = 6 + 80;
    ASSERT_GT(grid.rows, 10);
    const int pageCount = (total + grid.rows - 1) / grid.rows;
    ASSERT_EQ(pageCount, 2) << "the text needs a second page";
    ASSERT_EQ(Host().printedPages.size(), static_cast<size_t>(pageCount));

    // The columns a row's ink spans ([first, last], -1 when none), from the cells it touches.
    const auto inkColumns = [&](const host::Framebuffer& f, int row) {
        int first = -1, last = -1;
        const uint32_t paper = f.At(0, 0) & 0xFFFFFF;
        const int y0 = grid.top + row * grid.rowHeight;
        for (int y = y0; y < y0 + grid.rowHeight && y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if ((f.At(x, y) & 0xFFFFFF) != paper) {
                    const int c = (x - grid.left) / grid.cellWidth;
                    if (first < 0 || c < first) first = c;
                    last = std::max(last, c);
                }
        return std::pair{first, last};
    };
    const struct {
        int page, row, first, last;
    } rows[] = {
        {0, 0, 0, 4},                          // Alpha
        {0, 1, -1, -1},                        // the empty line
        {0, 2, 8, 10},                         // Tab behind its eight columns
        {0, 3, 0, grid.columns - 1},           // the long line, full
        {0, 4, 0, grid.columns - 1},           // and on
        {0, 5, 0, 200 - 2 * grid.columns - 1}, // its rest
        {0, 6, 0, 5},                          // Line 1
        {1, total - grid.rows - 1, 0, 6},      // Line 80, the last row of page 2
        {1, total - grid.rows, -1, -1},        // nothing below it
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("page " + std::to_string(r.page + 1) + " row " + std::to_string(r.row));
        const auto [first, last] = inkColumns(Host().printedPages[r.page].picture, r.row);
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(last, r.last);
    }
    for (const auto& printed : Host().printedPages) {
        EXPECT_EQ(printed.printer, "PDF");
        EXPECT_EQ(printed.title, "Vumo - Notes");
        // Read back, each job is one page of the printer's paper.
        TPdfPageImport read;
        ReadPdfPage(ReadFile(std::filesystem::path(printed.file).filename().string()), 1, read);
        EXPECT_EQ(read.Result, PdfDone) << read.Problem;
        EXPECT_EQ(read.PageCount, 1);
        EXPECT_NEAR(read.BoxX2 - read.BoxX1, 210, 0.5);
        EXPECT_NEAR(read.BoxY2 - read.BoxY1, 297, 0.5);
    }
}

// A menu pulled down below a low form leaves the screen under it as it was once it goes up,
// whether it is closed or one of its entries runs.
TEST_F(TextEditorSession, APulledDownMenuLeavesNoTraceBelowALowForm) {
    StartProgramWithoutLoop();
    WriteFile("NOTE.TXT", "Short\r\n");
    const std::string path = Path("NOTE.TXT").string();
    TTextEditorParams params;
    params.FileName = path.c_str();
    params.Left = 100, params.Top = 100, params.Width = 500, params.Height = 90;
    host::Framebuffer before, down, closed, ran;
    Host().ScriptWait(40);
    Host().ScriptCall([&] { before = Host().Fb(); });
    ClickMenu(MenuEdit);
    Host().ScriptCall([&] { down = Host().Fb(); });
    Press(host::VkEscape, 1);
    Host().ScriptCall([&] { closed = Host().Fb(); });
    ClickMenu(MenuEdit);
    ClickMenu(MenuSelectAll);
    Host().ScriptCall([&] { ran = Host().Fb(); });
    ScriptCloseTextEditor();
    RunTextEditorForm(params);
    ASSERT_FALSE(before.pixels.empty());
    // Below the form, where the menu of nine entries reaches.
    const auto below = [](const host::Framebuffer& f) {
        std::vector<uint32_t> px;
        for (int y = 191; y < 340; ++y)
            for (int x = 100; x < 320; ++x) px.push_back(f.At(x, y));
        return px;
    };
    EXPECT_NE(below(down), below(before)) << "the menu reaches below the form";
    EXPECT_EQ(below(closed), below(before)) << "closed with Esc";
    EXPECT_EQ(below(ran), below(before)) << "an entry ran";
}

// A help topic in the text viewer: its title first, the marks of its lines taken off, pictures
// left out, includes read from the help file; a topic only the fallback file holds is shown from
// it, and the last line of the file is part of the topic.
TEST_F(TextEditorSession, AHelpTopicIsShownInTheViewerWithoutItsMarks) {
    StartProgramWithoutLoop();
    WriteFile("H4HELP.TXT", "#0020 Included\r\nincluded a\r\nincluded b\r\n"
                            "#0030 Last topic\r\n!Warning\r\n%Big\r\n&PICTURE 100 40\r\n|\r\n"
                            "$0020\r\nthe very last line");
    WriteFile("H4Helpde.txt", "#0040 Fallback\r\nonly here\r\n$0020\r\n#0041 Next\r\nx\r\n");
    auto g = ReadGroup<TGeneralSettings>();
    g.StartAndHelpOptions |= HelpInTextViewer;
    WriteGroup(g);
    std::string shown30, shown40;
    Host().ScriptWait(40);
    Host().ScriptCall([&] { shown30 = EditorText(); });
    ScriptCloseTextEditor();
    Host().ScriptWait(40);
    Host().ScriptCall([&] { shown40 = EditorText(); });
    ScriptCloseTextEditor();
    Program.CurrentCommand = 30;
    ShowHelpTopic(30);
    EXPECT_EQ(Program.CurrentCommand, 0);
    ShowHelpTopic(40);
    EXPECT_EQ(shown30, "Last topic\nWarning\nBig\n\nincluded a\nincluded b\nthe very last line\n");
    EXPECT_EQ(shown40, "Fallback\nonly here\nincluded a\nincluded b\n");
    EXPECT_EQ(ReadFile(kHelpTopicFile), "Fallback\r\nonly here\r\nincluded a\r\nincluded b\r\n");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
