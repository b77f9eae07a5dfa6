/*
 * Lets the user edit a file note in a modal pop-up and gives it back in a fixed number of lines.
 * EditFileNoteText splits the text, then edits one line at a time in a text field and acts on the
 * key or click that ended the field. TNoteForm holds the lines, the scroll position and the button
 * areas that this loop shares with the drawing. The caller's text changes only on confirmation,
 * after the length check. The two point functions compute the form's position again from the same
 * constants, so they need no open form.
 */
#include "frame/KTextDlg.h"

#include "platform/D_Fenster.h"
#include "platform/FileNote.h"
#include "platform/H3SYS.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vumo {

namespace {

// The form on the 8 x 16 cell grid, relative to its top left cell: the memo's rows and columns,
// the buttons in pixels below the title bar.
constexpr int16_t kColumns = 58, kLines = 13;
// The memo shows more rows and columns than a note may have; the limits are applied only on
// confirmation.
constexpr int16_t kMemoRow = 2, kMemoRows = 7, kMemoColumn = 2, kMemoColumns = 54;
constexpr int16_t kTitleHeight = 27, kButtonTop = 136, kButtonWidth = 81, kButtonHeight = 25;
constexpr int16_t kOkLeft = 112, kCancelLeft = 248;
constexpr int16_t kPanelColour = 260, kWhite = 261, kBlack = 1;

const char* const kFormCaption = "Dateinotiz-Eingabe - maximal 4 x 50 Zeichen";
const char* const kQuestionCaption = "Abfrage";
// The bytes are DOS characters. The literal is split after \x9A because the following b and e are
// hex digits and would otherwise be read as part of the escape.
const char* const kQuestionText = "Die Dateinotiz ist auf 4 x 50 Zeichen beschr\x84nkt. \x9A"
                                  "bersch\x81ssige Zeichen entfernen?";

// Centres the form in whole cells and stops at 0 on a small screen. A centre of 512, 384 gives
// column 64 - 29 = 35 and row 24 - 6 = 18.
void FormOrigin(int16_t& column, int16_t& row) {
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    column = Wrap16(std::max(0, cx / 8 - kColumns / 2));
    row = Wrap16(std::max(0, cy / 16 - kLines / 2));
}

// A rectangle whose flag is 0 is never hit; the borders belong to the button.
bool Inside(const TButtonRect& r, int x, int y) {
    return r.flag && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// There must be at least one line at all times, since the loop reads lines[current] and MoveTo
// clamps to the last index. SplitNoteLines starts with one, and Ctrl+Y does not remove the only
// one.
struct TNoteForm {
    std::vector<std::string> lines;
    // Both are indexes into lines. MoveTo keeps current within the seven rows that start at top.
    int current = 0, top = 0;
    int16_t col0 = 0, row0 = 0;
    TPopupWindow popup;
    TButtonRect titleOk, titleCancel, ok, cancel;
    Str255 formCaption, okCaption, cancelCaption;

    void DrawLine(int row) {
        const int n = top + row;
        std::string text = n < int(lines.size()) ? lines[size_t(n)] : std::string();
        // Padding with spaces wipes what was in the row before, also below the last line. A longer
        // line is cut in this copy only.
        text.resize(size_t(kMemoColumns), ' ');
        WriteCellText(Wrap16(col0 + kMemoColumn), Wrap16(row0 + kMemoRow + row), Str255(text),
                      kWhite, kBlack);
    }

    void DrawMemo() {
        for (int r = 0; r < kMemoRows; ++r) DrawLine(r);
    }

    // Also sets the areas of the two lower buttons, so it has to run before the loop tests any
    // click.
    void DrawAll() {
        HideMouseCursor();
        FillRectangleRgb(popup.x1, popup.y1, popup.x2, popup.y2, 0xC0C0C0);
        DrawOkCancelTitle(popup.x1, popup.y1, popup.x2, popup.y2, formCaption, titleOk,
                          titleCancel);
        DrawInputBox(Wrap16(popup.x1 + 8), Wrap16(16 * (row0 + kMemoRow) + 1),
                     Wrap16(8 * (col0 + kMemoColumn + kMemoColumns) + 8),
                     Wrap16(16 * (row0 + kMemoRow + kMemoRows) + 3), 0);
        DrawMemo();
        const int16_t y = Wrap16(popup.y1 + kTitleHeight + kButtonTop);
        ok = TButtonRect{1, Wrap16(popup.x1 + kOkLeft), y,
                         Wrap16(popup.x1 + kOkLeft + kButtonWidth), Wrap16(y + kButtonHeight)};
        cancel =
            TButtonRect{1, Wrap16(popup.x1 + kCancelLeft), y,
                        Wrap16(popup.x1 + kCancelLeft + kButtonWidth), Wrap16(y + kButtonHeight)};
        DrawTextButton(okCaption, ok, kPanelColour, kBlack, false);
        DrawTextButton(cancelCaption, cancel, kPanelColour, kBlack, false);
    }

    void MoveTo(int line) {
        current = std::clamp(line, 0, int(lines.size()) - 1);
        const int before = top;
        if (current < top) top = current;
        if (current >= top + kMemoRows) top = current - kMemoRows + 1;
        if (top != before) DrawMemo();
    }
};

} // namespace

// Splits at line feeds and drops one carriage return before each. Empty text gives one empty line,
// and a line feed at the end gives an empty last line.
std::vector<std::string> SplitNoteLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t lf = text.find('\n', at);
        std::string_view line =
            text.substr(at, lf == std::string_view::npos ? text.size() - at : lf - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    return lines;
}

// Empty lines between others stay, because they are part of the note. The result can be an empty
// list.
void DropTrailingEmptyLines(std::vector<std::string>& lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

bool NoteTooLong(const std::vector<std::string>& lines) {
    if (lines.size() > size_t(kFileNoteLines)) return true;
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.size() > size_t(kFileNoteLineLength); });
}

// The result has kFileNoteLines lines in any case: surplus ones are dropped, long ones cut and
// missing ones left empty. With four lines, "abc" alone becomes "abc" and three line breaks.
std::string FitNoteLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < size_t(kFileNoteLines); ++i) {
        if (i > 0) text += "\r\n";
        if (i < lines.size()) text += lines[i].substr(0, size_t(kFileNoteLineLength));
    }
    return text;
}

// Returns true with the new text, or false with the text unchanged. A null caption selects the
// built-in one.
bool EditFileNoteText(std::string& text, const char* okCaption, const char* cancelCaption,
                      const char* questionCaption, const char* formCaption,
                      const char* questionText) {
    TNoteForm form;
    form.lines = SplitNoteLines(text);
    form.formCaption = Str255(formCaption ? formCaption : kFormCaption);
    form.okCaption = Str255(okCaption ? okCaption : "OK");
    form.cancelCaption = Str255(cancelCaption ? cancelCaption : "Abbrechen");
    const Str255 askCaption(questionCaption ? questionCaption : kQuestionCaption);
    const Str255 ask(questionText ? questionText : kQuestionText);

    FormOrigin(form.col0, form.row0);
    TPopupWindow& popup = form.popup;
    popup.x1 = Wrap16(8 * form.col0);
    popup.x2 = Wrap16(8 * (form.col0 + kColumns) - 1);
    popup.y1 = Wrap16(16 * form.row0);
    popup.lineCount = kLines;
    popup.y2 = Wrap16(popup.y1 + 16 * kLines - 1);
    popup.cellAligned = 1;
    OpenPopup(popup);
    form.DrawAll();

    bool confirmed = false;
    for (;;) {
        Str255 line(std::string_view(form.lines[size_t(form.current)]).substr(0, 255));
        uint8_t end = EndGoOn;
        // The field lies exactly over the memo row of the current line; without subtracting top it
        // would be off after scrolling.
        EditTextField(Wrap16(form.col0 + kMemoColumn),
                      Wrap16(form.row0 + kMemoRow + form.current - form.top), kMemoColumns, 0, line,
                      kWhite, kBlack, end);
        // The line is stored before the end code is looked at, so a click on OK or on another line
        // includes what was just typed.
        form.lines[size_t(form.current)] = std::string(line.view());
        bool close = false;
        if (GetMouseButtons() == 2) {
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            // Changes a pixel into a memo row. With row0 18 the memo starts at y 320, so y 340
            // gives 21 - 18 - 2 = 1.
            const int row = my / 16 - form.row0 - kMemoRow;
            if (Inside(form.ok, mx, my) || Inside(form.titleOk, mx, my)) {
                close = true;
            } else if (Inside(form.cancel, mx, my) || Inside(form.titleCancel, mx, my)) {
                break;
            } else if (row >= 0 && row < kMemoRows && mx >= form.popup.x1 + 8 &&
                       mx <= form.popup.x2 - 8) {
                // A click below the last line goes to the last line, as MoveTo limits the index.
                form.MoveTo(form.top + row);
            }
        } else if (end == EndCancel) {
            break;
        } else if (end == EndF1) {
            close = true;
        } else if (end == EndAccept) {
            // Enter opens a new line below the current one.
            form.lines.insert(form.lines.begin() + form.current + 1, std::string());
            // The lines below have moved down, and MoveTo alone would repaint only if it scrolled.
            form.DrawMemo();
            form.MoveTo(form.current + 1);
        } else if (end == EndUp || end == EndDown) {
            form.MoveTo(form.current + (end == EndUp ? -1 : 1));
        } else if (end == EndPgUp || end == EndPgDn) {
            form.MoveTo(form.current + (end == EndPgUp ? -kMemoRows : kMemoRows));
        } else if (end == EndCtrlY && form.lines.size() > 1) {
            // Ctrl+Y removes the line.
            form.lines.erase(form.lines.begin() + form.current);
            form.DrawMemo();
            // After the last line is removed, current lies one past the end: of three lines, index
            // 2 becomes 1.
            form.MoveTo(form.current);
        }
        if (!close) continue;
        // Works on a copy, so the lines stay as typed if the user declines the cut.
        std::vector<std::string> lines = form.lines;
        DropTrailingEmptyLines(lines);
        // Empty lines at the end are already gone, so they do not raise the question.
        if (NoteTooLong(lines)) {
            BeepByType(0);
            const bool cut = AskMessageBox(askCaption, ask, MbYesNo);
            if (!cut) {
                // The whole form is painted again after the question, and editing goes on in the
                // same line.
                form.DrawAll();
                continue;
            }
        }
        text = FitNoteLines(lines);
        confirmed = true;
        break;
    }
    ClosePopup(popup);
    // Waits so that the click that closed the form is not taken as a click by what comes next.
    WaitMouseRelease();
    return confirmed;
}

// Gives a screen point inside a visible memo row, five cells from its left edge. With the origin
// at 35, 18, row 0 gives 336, 330.
void FileNoteMemoPoint(int row, int16_t& x, int16_t& y) {
    int16_t column = 0, line = 0;
    FormOrigin(column, line);
    x = Wrap16(8 * (column + kMemoColumn) + 40);
    y = Wrap16(16 * (line + kMemoRow + row) + 10);
}

// Gives the middle of a lower button, with the same offsets as DrawAll. With the origin at 35, 18,
// OK lies at 280 + 112 + 40 = 432 and 288 + 27 + 136 + 12 = 463.
void FileNoteButtonPoint(bool ok, int16_t& x, int16_t& y) {
    int16_t column = 0, line = 0;
    FormOrigin(column, line);
    x = Wrap16(8 * column + (ok ? kOkLeft : kCancelLeft) + kButtonWidth / 2);
    y = Wrap16(16 * line + kTitleHeight + kButtonTop + kButtonHeight / 2);
}

} // namespace vumo
