// The dialogs of the single-sign and the column layout: a popup at the right edge of the screen
// with the settings of the sign and a scrolling table of its lines or columns, beside a preview
// of the plate in the view that is drawn again whenever a value changes.
#include "text/AutoSign.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/SharedDialogs.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vumo {

namespace {

// Runs the modal dialogs in which a sign's lines or columns are set out. A base class owns the
// geometry, the drawing and the loop over keys and mouse, and asks its derived classes through
// virtual methods for labels, values, edits and the preview. Settings are edited in a copy that is
// written back on OK, while the tables of the shared layout are edited in place. The two entry
// functions prepare the table, run the dialog, turn a confirmed layout into text lines and redraw
// the plate. A global pointer to the open dialog lets the repaint callback reach it.
constexpr int16_t kPopupWidth = 332;
constexpr uint32_t kFace = RgbColour(212, 208, 200);

// 'L' is left and 'R' is right; any other character, including the 'Z' that EditAlignment stores,
// counts as centred.
Str255 AlignmentName(char a) {
    return GetText(a == 'L' ? 653 : a == 'R' ? 655 : 654, -14);
}

// The text of a line for the command bar: a line not typed yet shows its number.
Str255 LineTextForBar(const TTextLineSet& lines, int32_t index) {
    // The negative case is tested before the cast to size_t. A table row without a text line gives
    // an empty prompt.
    if (index < 0 || static_cast<size_t>(index) >= lines.Lines.size()) return Str255();
    const auto text = lines.Lines[static_cast<size_t>(index)].Text.view();
    // An untouched line holds just the placeholder character; index 2 is then shown as "<003>".
    if (text.size() == 1 && text[0] == kSignPlaceholder) {
        char number[16];
        std::snprintf(number, sizeof number, "<%03d>", static_cast<int>(index + 1));
        return Str255(number);
    }
    return Str255(text);
}

// The font name without folder and extension, cut or padded to 13 characters.
Str255 FontShown(const ShortString<40>& name) {
    std::string n(name.view());
    // The folder goes first, so that a dot in a folder name does not cut the name short:
    // "A.B\BLOCK.X" becomes "BLOCK" and is then padded with eight blanks.
    if (const auto slash = n.find_last_of("\\/"); slash != std::string::npos) n.erase(0, slash + 1);
    if (const auto dot = n.find('.'); dot != std::string::npos) n.erase(dot);
    n.resize(13, ' ');
    return Str255(n);
}

// The frame of both dialogs: settings fields at the top, a table of rows below with four scroll
// buttons, and the field loop with its navigation; the two layouts fill in the fields, the
// cells and the preview.
class TSignTableDialog {
  public:
    virtual ~TSignTableDialog() = default;
    // Runs the field loop; true when it ended with OK.
    bool Run(int startField);

  protected:
    // The three counts fix the height of the popup and the limits of navigation, and stay constant
    // for the life of the dialog.
    TSignTableDialog(int headerFields, int columns, int visible)
        : headers(headerFields), cells(columns), visible(visible) {}
    virtual Str255 Title() const = 0;
    virtual int16_t HeaderLabel(int f) const = 0;
    virtual Str255 HeaderValue(int f) const = 0;
    // Affects only the colour of a field that is not current; a grey field can still be entered
    // and edited.
    virtual bool HeaderGrey(int) const { return false; }
    virtual int16_t TableTitle() const = 0;
    virtual int16_t CellTitle(int c) const = 0;
    virtual Str255 CellValue(int32_t row, int c) const = 0;
    virtual int32_t RowCount() const = 0;
    virtual TColourCode CellMarkColour(int32_t, int) const { return 0; }
    // Edits a field or cell in place; true when the layout changed (the preview is drawn again).
    virtual bool EditHeader(int f, int16_t column, int16_t row, uint8_t& code) = 0;
    // The code comes back with the key that ended the edit, and Run moves on by it. It is separate
    // from the return value, which only says whether something changed.
    virtual bool EditCell(int32_t row, int c, int16_t column, int16_t cellRow, uint8_t& code) = 0;
    virtual int32_t BarLine(int32_t row) const = 0; // the text line shown for a table row
    virtual void Preview() = 0;
    // Guards both the drawing of the button and the click on it, so Repair is not called unless
    // this returns true.
    virtual bool HasRepair() const { return false; }
    virtual void Repair() {}

    // The working copy, filled by the constructors of the derived classes. Nothing here writes it
    // back; the entry functions fetch it after an OK.
    TSignSettings s{};
    // Loaded once at the start of Run and used only for the text in the command bar, so it does
    // not follow changes made in the dialog.
    TTextLineSet lines;

  private:
    const int headers, cells, visible;
    TPopupWindow popup;
    // The corners are in pixels, firstRow counts text rows of 16 pixels, and the two columns count
    // cells of 8 pixels.
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, firstRow = 0, labelColumn = 0, fieldColumn = 0;
    TButtonRect cancel, ok, repair, scroll[4];
    // The first table row on show, counted from 0. It is kept between 0 and RowCount() - visible,
    // or at 0 when all rows fit.
    int32_t top = 0;

    // The four rows above the first field hold the title bar and the two lines with the plate's
    // size.
    int16_t HeaderRow(int f) const { return static_cast<int16_t>(firstRow + 4 + f); }
    // Two rows of headings lie between the fields and the table. With firstRow 5, four fields and
    // top 3, table row 5 lands on text row 5 + 4 + 4 + 2 + 2 = 17.
    int16_t TableRow(int32_t row) const {
        return static_cast<int16_t>(firstRow + 4 + headers + 2 + (row - top));
    }
    // Five cells are left for the row number. Each table column takes 11 cells, 10 for the value
    // and one as a gap, which the mouse test in Run relies on.
    int16_t CellColumn(int c) const { return static_cast<int16_t>(labelColumn + 5 + 11 * c); }
    static bool In(const TButtonRect& r, int x, int y) {
        return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
    }

  public:
    // Derives all positions from the screen and the viewport. It must run before anything is drawn
    // or a click is tested, since both use these members.
    void Place() {
        const auto at = [](int v) { return static_cast<int16_t>(v); };
        x2 = Win.ScreenMaxX;
        // Rounded down to a whole cell: with ScreenMaxX 1279, 948 becomes 944, so the popup is a
        // little wider than kPopupWidth.
        x1 = at((x2 + 1 - kPopupWidth) / 8 * 8);
        // Rounded up to the next full text row below the top of the viewport: 90 gives row 6,
        // which is pixel 96.
        firstRow = at((View.ViewPort[1] + 15) / 16);
        y1 = at(16 * firstRow);
        // Both layouts come to 21 rows: 4 + 4 + 2 + 10 + 1 for the single sign and 4 + 9 + 2 + 5 +
        // 1 for the columns. With the 8 extra pixels below, the popup is 344 pixels high.
        const int rows = 4 + headers + 2 + visible + 1;
        y2 = at(y1 + 16 * rows + 8 - 1);
        popup.x1 = x1, popup.x2 = x2, popup.y1 = y1, popup.y2 = y2;
        popup.lineCount = at((y2 - y1 + 1 + 15) / 16);
        popup.cellAligned = 1;
        labelColumn = at(x1 / 8 + 1);
        fieldColumn = at(x1 / 8 + 26);
        // The buttons sit 24 pixels apart, counted from the right edge: OK, then Cancel, then the
        // optional repair button.
        cancel = TButtonRect{1, at(x2 - 48), at(y1 + 2), at(x2 - 28), at(y1 + 21)};
        ok = TButtonRect{1, at(x2 - 24), at(y1 + 2), at(x2 - 4), at(y1 + 21)};
        repair = TButtonRect{1, at(x2 - 72), at(y1 + 2), at(x2 - 52), at(y1 + 21)};
    }
    void Open(TPopupCallback repaint) { OpenPopupWithCallback(repaint, popup); }
    void Close() { ClosePopupWithCallback(popup); }
    // The plate beside the popup, fitted into the part of the view that the popup leaves free.
    void DrawPreview() {
        HideMouseCursor();
        // The viewport and work area are changed only for the preview. The saved state brings the
        // plate's own view back afterwards.
        TViewState saved;
        SaveViewState(saved);
        const int16_t* vp = View.ViewPort;
        // The right edge is pulled in to two pixels left of the popup, unless the viewport already
        // ends before that.
        SetViewPortRect(vp[0], vp[1], static_cast<int16_t>(std::min<int>(vp[2], x1 - 2)), vp[3]);
        View.WorkArea = TAreaRect{{0, 0, 0}, {0, s.Width, s.Height}};
        SetWorldWindow(View.WorkArea);
        Preview();
        RestoreViewState(saved);
    }
    void DrawHeader(int f, bool current) {
        const int16_t row = HeaderRow(f);
        FillCellsRgb(labelColumn, row, static_cast<int16_t>(fieldColumn - labelColumn), kFace);
        SetColour(0);
        DrawTextSmall(static_cast<int16_t>(8 * labelColumn), static_cast<int16_t>(16 * row + 4),
                      GetText(HeaderLabel(f), -30));
        // The current field is drawn with text and background colours swapped. Grey applies only
        // while the field is not current, so it stays readable during an edit.
        WriteCellText(fieldColumn, row, HeaderValue(f), current ? 274 : 261,
                      current ? 261 : (HeaderGrey(f) ? 7 : 274));
    }
    // The position depends on top, so the row must be one of those on show; Run calls Show first
    // for that reason.
    void DrawCell(int32_t row, int c, bool current) {
        const Str255 value = CellValue(row, c);
        WriteCellText(CellColumn(c), TableRow(row), value, current ? 274 : 261,
                      current ? 261 : 274);
        const TColourCode mark = CellMarkColour(row, c);
        // The last character of the value in a colour of its own (the fixed mark).
        if (mark != 0 && value.len > 0)
            WriteCellText(static_cast<int16_t>(CellColumn(c) + value.len - 1), TableRow(row),
                          Str255(value.view().substr(value.len - 1)), current ? 274 : 261, mark);
    }
    void DrawTable() {
        HideMouseCursor();
        const int16_t head = static_cast<int16_t>(firstRow + 4 + headers);
        // All fills stop 24 pixels before the right edge, which leaves the strip for the scroll
        // buttons.
        FillCellsRgb(labelColumn, head, static_cast<int16_t>((x2 - 24) / 8 - labelColumn), kFace);
        FillCellsRgb(labelColumn, static_cast<int16_t>(head + 1),
                     static_cast<int16_t>((x2 - 24) / 8 - labelColumn), kFace);
        SetColour(0);
        DrawTextSmall(static_cast<int16_t>(8 * labelColumn), static_cast<int16_t>(16 * head + 4),
                      GetText(TableTitle(), -39));
        for (int c = 0; c < cells; ++c)
            DrawTextSmall(static_cast<int16_t>(8 * CellColumn(c)),
                          static_cast<int16_t>(16 * (head + 1) + 4), GetText(CellTitle(c), -12));
        for (int32_t r = top; r < top + visible; ++r) {
            const int16_t row = TableRow(r);
            FillCellsRgb(labelColumn, row, static_cast<int16_t>((x2 - 24) / 8 - labelColumn),
                         kFace);
            // The row has been cleared by now, so rows beyond the end stay blank and nothing
            // remains of a table that has become shorter.
            if (r >= RowCount()) continue;
            char number[8];
            std::snprintf(number, sizeof number, "%03d", static_cast<int>(r + 1));
            SetColour(0);
            DrawTextSmall(static_cast<int16_t>(8 * labelColumn), static_cast<int16_t>(16 * row + 4),
                          Str255(number));
            for (int c = 0; c < cells; ++c) DrawCell(r, c, false);
        }
        // Also fills in the four rectangles that Run tests clicks against: one row up, a page up,
        // a page down and one row down.
        DrawScrollButtons(static_cast<int16_t>(x2 - 4), static_cast<int16_t>(16 * TableRow(top)),
                          static_cast<int16_t>(16 * TableRow(top + visible) - 1), 16, scroll[0],
                          scroll[1], scroll[2], scroll[3]);
    }
    void DrawAll() {
        HideMouseCursor();
        FillRectangleRgb(x1, y1, x2, y2, kFace);
        DrawTitleBar(x1, y1, x2, y2, Title(), 2);
        FillRectangleRgb(static_cast<int16_t>(x1 + 2), static_cast<int16_t>(y1 + 24),
                         static_cast<int16_t>(x2 - 2), static_cast<int16_t>(y2 - 2), kFace);
        DrawIconButton(Str255("Abbruch"), cancel, kFace, false);
        DrawIconButton(Str255("OK"), ok, kFace, false);
        if (HasRepair()) DrawIconButton(Str255("_REPARATUR"), repair, kFace, false);
        // The plate's size, not editable here.
        for (int k = 0; k < 2; ++k) {
            // Width and height take rows 2 and 3 of the popup, just above the first field that
            // HeaderRow gives.
            const int16_t row = static_cast<int16_t>(firstRow + 2 + k);
            SetColour(0);
            DrawTextSmall(static_cast<int16_t>(8 * labelColumn), static_cast<int16_t>(16 * row + 4),
                          GetText(3825 + k, -30));
            SetColour(0);
            DrawTextSmall(static_cast<int16_t>(8 * fieldColumn), static_cast<int16_t>(16 * row + 4),
                          Str255(Fixed(8, 3, k == 0 ? s.Width : s.Height)));
        }
        for (int f = 0; f < headers; ++f) DrawHeader(f, false);
        DrawTable();
    }
    // Draws the preview first, so that the popup drawn after it lies on top. It serves both
    // changed values and the repaint callback.
    void Redraw() {
        DrawPreview();
        DrawAll();
    }

  private:
    // Scrolls so that the row is visible.
    void Show(int32_t row) {
        const int32_t before = top;
        if (row < top) top = row;
        // Scrolls just far enough to make the row the last one on show: with 10 rows visible and
        // top 0, row 12 gives top 3.
        if (row >= top + visible) top = row - visible + 1;
        // The inner maximum keeps the upper limit at 0 or more when the table is shorter than the
        // window, as std::clamp needs a lower limit that does not exceed the upper one.
        top = std::clamp<int32_t>(top, 0, std::max<int32_t>(0, RowCount() - visible));
        if (top != before) DrawTable();
    }
    // Moves the window over the table and leaves the current row alone; the paging keys in Run
    // change both.
    void ScrollBy(int32_t n) {
        const int32_t before = top;
        top = std::clamp<int32_t>(top + n, 0, std::max<int32_t>(0, RowCount() - visible));
        if (top != before) DrawTable();
    }
};

// The dialog that a repaint draws again.
TSignTableDialog* OpenSignDialog = nullptr;
VUMO_STATE(OpenSignDialog, Command);

void RepaintSignDialog() {
    // Without an open dialog the callback does nothing.
    if (OpenSignDialog) OpenSignDialog->Redraw();
}

// Each pass edits one field until a key or a click ends it, redraws if something changed, and then
// handles the mouse before the key. Only a result of Cancel or F1 ends the loop, and F1 stands for
// OK. A negative startField would start in the table.
bool TSignTableDialog::Run(int startField) {
    lines = LoadTextLineSet();
    DrawCommandBar();
    HideMouseCursor();
    Place();
    // Set before the popup opens, so that a repaint arriving from then on finds the dialog.
    OpenSignDialog = this;
    Open(RepaintSignDialog);
    Redraw();
    SetArrowCursor();
    // The current field: a settings field (header >= 0) or a cell of the table.
    int header = startField;
    int32_t row = 0;
    int col = 0;
    uint8_t result = 0;
    while (result != EndCancel && result != EndF1) {
        // An edited field can shorten the table under the current row: with row 9 and a new count
        // of 4, the row becomes 3.
        row = std::clamp<int32_t>(row, 0, std::max<int32_t>(0, RowCount() - 1));
        uint8_t code = EndGoOn;
        bool changed = false;
        if (header >= 0) {
            DrawHeader(header, true);
            changed = EditHeader(header, fieldColumn, HeaderRow(header), code);
            DrawHeader(header, false);
        } else {
            // Must come before the cell is drawn or edited, as its screen row is worked out from
            // top.
            Show(row);
            ShowPrompt(LineTextForBar(lines, BarLine(row)));
            DrawCell(row, col, true);
            changed = EditCell(row, col, CellColumn(col), TableRow(row), code);
            DrawCell(row, col, false);
        }
        if (ScreenFrame.ScreenState != 0) {
            // A repaint ends the edit: the dialog is drawn again and the field goes on.
            ScreenFrame.ScreenState = 0;
            changed = true;
            code = EndGoOn;
        }
        if (changed) {
            // A smaller row count can leave top too far down, so it is corrected before the redraw
            // uses it.
            top = std::clamp<int32_t>(top, 0, std::max<int32_t>(0, RowCount() - visible));
            Redraw();
        }
        int16_t mx = 0, my = 0;
        // The mouse is read after the edit has returned, because a click is one of the things that
        // can end a field.
        ReadMouse(mx, my);
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2) {
            // Without waiting for the release, the next field would take the same press as a new
            // click.
            WaitMouseRelease();
            code = EndGoOn; // a click is no Enter
            if (In(cancel, mx, my)) {
                result = EndCancel;
            } else if (In(ok, mx, my)) {
                result = EndF1;
            } else if (HasRepair() && In(repair, mx, my)) {
                bool yes = false;
                AskYesNo2Lines(GetText(3832, -39), GetText(1019, -39), yes);
                if (yes) Repair();
                Redraw();
            } else if (In(scroll[0], mx, my)) {
                ScrollBy(-1);
            } else if (In(scroll[1], mx, my)) {
                ScrollBy(-visible);
            } else if (In(scroll[2], mx, my)) {
                ScrollBy(visible);
            } else if (In(scroll[3], mx, my)) {
                ScrollBy(1);
            } else if (mx >= x1 && mx <= x2) {
                // Converts the pixel into a text row, so a click at 187 falls on row 11. A click
                // that hits neither a field nor a cell leaves the current field as it is.
                const int16_t cellRow = static_cast<int16_t>(my / 16);
                for (int f = 0; f < headers; ++f)
                    if (cellRow == HeaderRow(f)) header = f;
                // Only rows that are on show and exist can be hit, and the gap of one cell between
                // columns belongs to none of them.
                for (int32_t r = top; r < std::min(top + visible, RowCount()); ++r)
                    for (int c = 0; c < cells; ++c)
                        if (cellRow == TableRow(r) && mx >= 8 * CellColumn(c) &&
                            mx < 8 * (CellColumn(c) + 10))
                            header = -1, row = r, col = c;
            }
            // Skips the key handling below, but the loop condition still sees a result set by a
            // click on Cancel or OK.
            continue;
        }
        // Overrides whatever key code the field gave, so this button leaves the dialog from any
        // field.
        if (buttons >= 4) code = EndCancel;
        switch (code) {
        case EndCancel:
        case EndF1:
            result = code;
            break;
        case EndAccept:
        case 10:
            if (header >= 0) {
                // Behind the last field the table is entered at the first row on show, which need
                // not be row 0.
                if (++header >= headers) header = -1, row = top, col = 0;
            } else if (++col >= cells) {
                // Goes on to the first cell of the next row. On the last row the row stays and
                // only the column goes back to the start.
                col = 0;
                if (row + 1 < RowCount()) ++row;
            }
            break;
        case EndUp:
            if (header > 0) {
                --header;
            } else if (header < 0) {
                // From the first table row the way up leads to the last settings field.
                if (row == 0)
                    header = headers - 1;
                else
                    --row;
            }
            break;
        case EndDown:
            if (header >= 0) {
                if (++header >= headers) header = -1, row = top, col = 0;
            } else if (row + 1 < RowCount()) {
                ++row;
            }
            break;
        case EndPgDn:
            if (header < 0) {
                // Moves the current row by a page as well, but not beyond the last row; in the
                // settings fields the paging keys do nothing.
                row = std::min<int32_t>(row + visible, RowCount() - 1);
                ScrollBy(visible);
            }
            break;
        case EndPgUp:
            if (header < 0) {
                row = std::max<int32_t>(row - visible, 0);
                ScrollBy(-visible);
            }
            break;
        case EndF2: // the field to the left
            // Steps back one field, or from the first cell of a row to the last cell of the row
            // above. It stops at the very first cell and does not cross over into the settings
            // fields.
            if (header > 0) {
                --header;
            } else if (header < 0) {
                if (col > 0)
                    --col;
                else if (row > 0)
                    --row, col = cells - 1;
            }
            break;
        default:
            break;
        }
    }
    // Cleared before the popup closes, so that a repaint during closing does not draw the dialog
    // again.
    OpenSignDialog = nullptr;
    Close();
    RestoreCommandBar();
    return result == EndF1;
}

// ---- The single sign -----------------------------------------------------------------------

class TSignLineDialog : public TSignTableDialog {
  public:
    // The table is kept as a reference and edited in place, while the settings are copied. The
    // copy is assigned in the body because s belongs to the base class. The sign number and the
    // count serve only the title.
    TSignLineDialog(std::vector<TSignLineEntry>& table, const TSignSettings& settings, int32_t sign,
                    int32_t count)
        : TSignTableDialog(4, 3, 10), t(table), sign(sign), count(count) {
        s = settings;
    }
    const TSignSettings& Settings() const { return s; }

  protected:
    Str255 Title() const override {
        return GetText(3810, -30) + "  [" + Str255(std::to_string(sign)) + "/" +
               Str255(std::to_string(count)) + "]";
    }
    int16_t HeaderLabel(int f) const override {
        static constexpr int16_t kLabels[] = {3827, 3828, 3829, 3830};
        return kLabels[f];
    }
    Str255 HeaderValue(int f) const override {
        switch (f) {
        case 0:
            return FontShown(s.FontName);
        case 1:
            return Str255(Fixed(8, 0, s.LineCount));
        case 2:
            return Str255(Fixed(8, 3, s.LetterShare));
        default:
            return AlignmentName(s.Alignment);
        }
    }
    int16_t TableTitle() const override { return 3821; }
    int16_t CellTitle(int c) const override { return static_cast<int16_t>(3822 + c); }
    Str255 CellValue(int32_t row, int c) const override {
        const TSignLineEntry& e = t[static_cast<size_t>(row)];
        return Str255(Fixed(8, 3, c == 0 ? e.Weight : c == 1 ? e.Height : e.Gap));
    }
    int32_t RowCount() const override { return s.LineCount; }
    // A single sign has one text line for each table row, so the two indices are the same.
    int32_t BarLine(int32_t row) const override { return row; }
    bool EditHeader(int f, int16_t column, int16_t row, uint8_t& code) override {
        if (f == 0) return EditFont(s.FontName, column, row, code);
        if (f == 1) {
            int32_t n = s.LineCount;
            // The field gets the upper limit first and then the lower one, here 1, so the table
            // cannot become empty.
            EditIntField(n, kMaxSignLines, 1, column, row, code);
            if (n == s.LineCount) return false;
            s.LineCount = n;
            // Needs the new line count in the settings, hence the assignment before it. The letter
            // share below follows the same order.
            DistributeLineHeights(t, s);
            return true;
        }
        if (f == 2) {
            float p = s.LetterShare;
            EditFloatField3(p, column, row, 99, 10, code);
            if (p == s.LetterShare) return false;
            s.LetterShare = p;
            RescaleLineTable(t, s);
            return true;
        }
        return EditAlignment(s.Alignment, column, row, 14, code);
    }
    bool EditCell(int32_t row, int c, int16_t column, int16_t cellRow, uint8_t& code) override {
        TSignLineEntry& e = t[static_cast<size_t>(row)];
        // Heights and gaps may take up to half the plate. The small surplus lets a value of
        // exactly half pass in spite of rounding: a height of 2 gives 1.001.
        const float most = s.Height / 2 + 0.001f;
        float v = c == 0 ? e.Weight : c == 1 ? e.Height : e.Gap;
        const float old = v;
        EditFloatField3(v, column, cellRow, c == 0 ? 20.0f : most,
                        c == 0   ? 0.05f
                        : c == 1 ? 0.1f
                                 : 0.0f,
                        code);
        // The field works with three decimals, so a difference this small is rounding and not an
        // edit. Without the tolerance, passing through a cell could count as a change.
        if (std::fabs(v - old) <= 0.001f) return false;
        // The new value is not stored here; it is handed to the function for the cell's kind,
        // together with the whole table and the plate settings.
        const bool fits = c == 0   ? SetLineWeight(t, s, row, v)
                          : c == 1 ? SetLineHeight(t, s, row, v)
                                   : SetLineGap(t, s, row, v);
        if (!fits) {
            bool answer = false;
            AskYesNoByNumber(3831, answer);
        }
        return true;
    }
    void Preview() override { DrawSignLinePreview(t, s); }
    bool HasRepair() const override { return true; }
    void Repair() override { ResetSignLineTable(t, s); }

  public:
    // Public and static because the column dialog, which is not derived from this class, uses the
    // same two field editors.
    static bool EditFont(ShortString<40>& font, int16_t column, int16_t row, uint8_t& code);
    static bool EditAlignment(char& alignment, int16_t column, int16_t row, int16_t width,
                              uint8_t& code);

  private:
    // Refers to the table of the shared layout, so each edit takes effect there at once;
    // RunSignLineLayout keeps a copy for the way back.
    std::vector<TSignLineEntry>& t;
    int32_t sign, count;
};

// The font field: Enter or F2 opens the font chooser, the other keys move on.
bool TSignLineDialog::EditFont(ShortString<40>& font, int16_t column, int16_t row, uint8_t& code) {
    (void)column, (void)row;
    code = EndGoOn;
    while (code == EndGoOn) PollFieldInput(code);
    if (code != EndAccept) return false;
    WaitMouseRelease();
    Str255 name(font.view());
    SharedDialogs.FontChooser(name, {});
    // An empty name, one of 40 characters or more, and the name already set all count as no
    // change.
    if (name.len == 0 || name.len >= 40 || name.view() == font.view()) return false;
    font = ShortString<40>(name.view());
    return true;
}

// The alignment as a drop-down list of its three names, open while the field is current.
bool TSignLineDialog::EditAlignment(char& alignment, int16_t column, int16_t row, int16_t width,
                                    uint8_t& code) {
    TDropDownList list;
    list.column = column, list.row = row, list.width = width;
    // The texts 653 to 655 are left, centred and right, in the same order as in AlignmentName, so
    // the positions in the list map straight to the three letters.
    for (int k = 0; k < 3; ++k)
        list.entries[k] = ShortString<20>(
            GetText(static_cast<int16_t>(653 + k), static_cast<int16_t>(-width)).view());
    // Positions count from 1. A letter that is neither 'L' nor 'R' preselects the middle entry.
    list.selected = alignment == 'L' ? 1 : alignment == 'R' ? 3 : 2;
    // The list opens at once; Enter (which the list takes as a click) picks and moves on.
    RunDropDownList(list, true);
    // A result of 1 is the pick of an entry and becomes Enter, so that Run goes on to the next
    // field; other end codes pass through unchanged.
    code = list.result == 1 ? EndAccept : list.result;
    WaitMouseRelease();
    const char chosen = list.selected == 1 ? 'L' : list.selected == 3 ? 'R' : 'Z';
    // A Cancel leaves the letter as it was, even if another entry was selected.
    if (code == EndCancel || chosen == alignment) return false;
    alignment = chosen;
    return true;
}

// ---- The column sign -----------------------------------------------------------------------

class TColumnDialog : public TSignTableDialog {
  public:
    // Only the settings are copied. Columns, row height and row gap are changed directly in the
    // layout passed in, which must outlive the dialog.
    TColumnDialog(TSignLayout& layout, const TSignSettings& settings)
        : TSignTableDialog(9, 3, 5), l(layout) {
        s = settings;
    }
    const TSignSettings& Settings() const { return s; }

  protected:
    Str255 Title() const override { return GetText(3838, -39); }
    int16_t HeaderLabel(int f) const override {
        static constexpr int16_t kLabels[] = {3827, 3839, 3840, 3841, 3842, 3843, 3844, 3845, 3846};
        return kLabels[f];
    }
    Str255 HeaderValue(int f) const override {
        switch (f) {
        case 0:
            return FontShown(s.FontName);
        case 1:
            return Str255(Fixed(8, 0, s.Columns));
        case 2:
            return Str255(Fixed(8, 0, s.Rows));
        case 3:
            return Str255(Fixed(8, 3, l.RowHeight));
        case 4:
            return Str255(Fixed(8, 3, s.LetterShare));
        default:
            // The last four fields, 5 to 8, are plain sizes that HeaderFooter looks up by number.
            return Str255(Fixed(8, 3, HeaderFooter(f)));
        }
    }
    bool HeaderGrey(int f) const override {
        // A height of 0 or less means there is no header or footer, so its height and gap are
        // greyed. Entering a height above 0 brings the fields back to normal colour.
        return ((f == 5 || f == 6) && s.HeaderHeight <= 0) ||
               ((f == 7 || f == 8) && s.FooterHeight <= 0);
    }
    int16_t TableTitle() const override { return 3834; }
    int16_t CellTitle(int c) const override { return static_cast<int16_t>(3835 + c); }
    Str255 CellValue(int32_t row, int c) const override {
        const TSignColumnEntry& e = l.Columns[static_cast<size_t>(row)];
        if (c == 2) return Str255(AlignmentName(e.Alignment).view().substr(0, 10));
        const bool fixed = c == 0 ? e.WidthFixed != 0 : e.GapFixed != 0;
        // The last character tells whether the layout must keep the value: "!" for fixed, "~" for
        // free. DrawCell recolours just this character through CellMarkColour.
        return Str255(Fixed(8, 3, c == 0 ? e.Width : e.Gap) + (fixed ? "!" : "~"));
    }
    // At least one row, so the table can be entered even when the settings hold no column count.
    int32_t RowCount() const override { return std::max(1, +s.Columns); }
    TColourCode CellMarkColour(int32_t row, int c) const override {
        const TSignColumnEntry& e = l.Columns[static_cast<size_t>(row)];
        // Limited to width and gap, as alignment cells have no mark and would get their last
        // letter coloured.
        return (c == 0 && e.WidthFixed) || (c == 1 && e.GapFixed) ? 12 : 0;
    }
    // The first cell of the column, below the header line when there is one.
    int32_t BarLine(int32_t row) const override {
        // Text lines run down one column after the other. With a header, 4 rows and table row 2,
        // this gives 1 + 2 * 4 = 9.
        return (s.HeaderHeight > 0 ? 1 : 0) + row * std::max(1, +s.Rows);
    }
    bool EditHeader(int f, int16_t column, int16_t row, uint8_t& code) override {
        if (f == 0) return TSignLineDialog::EditFont(s.FontName, column, row, code);
        if (f == 1 || f == 2) {
            int32_t n = f == 1 ? s.Columns : s.Rows;
            // The limit on rows comes from the columns, because their product is the number of
            // text lines. If the limit were 30, four columns would allow 7 rows.
            const int32_t most = f == 1 ? kMaxSignColumns : kMaxSignLines / std::max(1, +s.Columns);
            EditIntField(n, most, 1, column, row, code);
            if (n == (f == 1 ? s.Columns : s.Rows)) return false;
            if (f == 1)
                s.Columns = n;
            else
                s.Rows = n;
            // More columns can make the present row count too large, so it is cut here, before the
            // table is rebuilt from both counts.
            s.Rows = std::min(+s.Rows, kMaxSignLines / std::max(1, +s.Columns));
            ResetColumnTable(l.Columns, s, l.ColumnShare);
            SetColumnLetterShare(s, l.RowHeight, l.RowGap);
            return true;
        }
        if (f == 3) {
            float h = l.RowHeight;
            EditFloatField3(h, column, row, s.Height / 2, 0.1f, code);
            if (h == l.RowHeight) return false;
            l.RowHeight = h;
            // The new height is stored first, since the check works on the layout's own values.
            RowHeightChanged();
            return true;
        }
        if (f == 4) {
            float p = s.LetterShare;
            EditFloatField3(p, column, row, 99, 10, code);
            if (p == s.LetterShare) return false;
            s.LetterShare = p;
            SetColumnLetterShare(s, l.RowHeight, l.RowGap);
            return true;
        }
        // Fields 5 to 8 share this path. The lower limit of 0 is what allows a header or footer to
        // be switched off.
        float v = HeaderFooter(f);
        EditFloatField3(v, column, row, s.Height / 2, 0, code);
        if (v == HeaderFooter(f)) return false;
        if (f == 5)
            s.HeaderHeight = v;
        else if (f == 6)
            s.HeaderGap = v;
        else if (f == 7)
            s.FooterGap = v;
        else
            s.FooterHeight = v;
        RowHeightChanged();
        return true;
    }
    bool EditCell(int32_t row, int c, int16_t column, int16_t cellRow, uint8_t& code) override {
        TSignColumnEntry& e = l.Columns[static_cast<size_t>(row)];
        if (c == 2) return TSignLineDialog::EditAlignment(e.Alignment, column, cellRow, 10, code);
        // The last column has no gap after it.
        if (c == 1 && row >= s.Columns - 1) {
            // There is nothing to edit, but the cell still waits for a key, so that moving through
            // the table works as in the other cells.
            code = EndGoOn;
            while (code == EndGoOn) PollFieldInput(code);
            return false;
        }
        const float old = c == 0 ? e.Width : e.Gap;
        float v = old;
        EditFloatFieldWidth(v, column, cellRow, s.Width / 2, c == 0 ? 0.05f : 0.01f, 8, 3, code);
        uint8_t fixed = c == 0 ? e.WidthFixed : e.GapFixed;
        const uint8_t wasFixed = fixed;
        // The question of fixed or free comes only after Enter without a mouse button; other keys
        // and clicks keep the old mark. A Cancel in that list drops the typed value and, through
        // the code, ends the whole dialog.
        if (code == EndAccept && GetMouseButtons() == 0)
            if (!ChooseFixedOrFree(column, cellRow, fixed, code)) return false;
        // A changed mark alone counts as an edit, even when the number is the same.
        if (fixed == wasFixed && v == old) return false;
        if (c == 0) {
            // The neighbouring function gets the table first; the typed value and its mark are
            // then stored in the entry whatever it returned. A false return only gives a signal.
            if (!SetColumnWidth(l.Columns, s, row, v)) SignalAttention();
            e.Width = v, e.WidthFixed = fixed;
        } else {
            if (!SetColumnGap(l.Columns, s, row, v)) SignalAttention();
            e.Gap = v, e.GapFixed = fixed;
        }
        return true;
    }
    void Preview() override { DrawColumnLayoutPreview(l.Columns, s, l.RowHeight, l.RowGap); }

  private:
    TSignLayout& l;
    float HeaderFooter(int f) const {
        return f == 5   ? s.HeaderHeight
               : f == 6 ? s.HeaderGap
               : f == 7 ? s.FooterGap
                        : s.FooterHeight;
    }
    // Shared by the row height and the header and footer fields, which all come through here after
    // storing their value.
    void RowHeightChanged() {
        if (!SetRowHeight(s, l.RowHeight, l.RowGap)) ShowInfo(GetText(3833, -39));
    }
    // The list of "free" and "fixed" at the field; its end code becomes the field's.
    static bool ChooseFixedOrFree(int16_t column, int16_t row, uint8_t& fixed, uint8_t& code) {
        TDropDownList list;
        list.column = column, list.row = row, list.width = 12;
        list.entries[0] = ShortString<20>(GetText(3847, -20).view());
        list.entries[1] = ShortString<20>(GetText(3848, -20).view());
        // Entry 1 is free and entry 2 is fixed, which maps to 0 and 1 in the column's mark.
        list.selected = fixed ? 2 : 1;
        RunDropDownList(list, true);
        WaitMouseRelease();
        if (list.result == EndCancel) {
            code = EndCancel;
            return false;
        }
        code = list.result == 1 ? EndAccept : list.result;
        fixed = list.selected == 2 ? 1 : 0;
        return true;
    }
};

} // namespace

namespace {
// Runs after OK and Cancel alike, since the popup and the preview were drawn over the plate in
// both cases.
void RedrawSignPlateAfterDialog() {
    LoadTextHeader();
    RefreshGraphicsToolbar();
    RedrawSignPlate();
}
} // namespace

// Returns true on OK. Settings and text lines are written only then; after a Cancel the line table
// is put back as well.
bool RunSignLineLayout(int32_t sign, int32_t count) {
    TSignLayout& layout = AllocSignLayout();
    const auto settings = ReadGroup<TSignSettings>();
    // The dialog indexes the table by row without a check of its own, so an empty table must be
    // filled before it opens.
    if (layout.Lines.empty()) layout.ResetLines = true;
    if (layout.ResetLines) {
        ResetSignLineTable(layout.Lines, settings);
        layout.ResetLines = false;
    }
    View.WorkArea =
        TAreaRect{{0, layout.PlateX0, layout.PlateY0}, {0, layout.PlateX1, layout.PlateY1}};
    SetWorldWindow(View.WorkArea);
    // Taken after a possible reset, so a Cancel leads back to the fresh defaults and not to an
    // empty table.
    const auto copy = layout.Lines;
    TSignLineDialog d(layout.Lines, settings, sign, count);
    // Starts in the line count, not in the font field above it.
    const bool confirmed = d.Run(1);
    if (!confirmed) {
        layout.Lines = copy;
    } else {
        // The snapshot has to be taken before the new lines are saved, or Undo would have nothing
        // older to return to.
        SaveUndoSnapshot(UndoTextLines);
        WriteGroup(d.Settings());
        // Loaded again here because the dialog's own set serves the command bar and stays private
        // to it.
        TTextLineSet set = LoadTextLineSet();
        LayOutSignLines(set, layout.Lines, d.Settings(), DefaultSignLine(), LayerFiles.ActiveLayer);
        SaveTextLineSet(set);
    }
    View.WorkArea =
        TAreaRect{{0, layout.PlateX0, layout.PlateY0}, {0, layout.PlateX1, layout.PlateY1}};
    SetWorldWindow(View.WorkArea);
    RedrawSignPlateAfterDialog();
    return confirmed;
}

bool RunColumnSignLayout() {
    TSignLayout& layout = AllocSignLayout();
    const auto settings = ReadGroup<TSignSettings>();
    if (layout.Columns.empty()) layout.ResetColumns = true;
    // Set before a possible reset, which takes it as an argument; the dialog passes it again when
    // a count changes.
    layout.ColumnShare = 0.8f;
    if (layout.ResetColumns) {
        // The reset gets a copy of its own, so the settings handed to the dialog stay as they were
        // read.
        auto s = settings;
        ResetColumnTable(layout.Columns, s, layout.ColumnShare);
        layout.ResetColumns = false;
    }
    View.WorkArea =
        TAreaRect{{0, layout.PlateX0, layout.PlateY0}, {0, layout.PlateX1, layout.PlateY1}};
    SetWorldWindow(View.WorkArea);
    // Brings the row sizes in line with the letter share before the dialog first shows and
    // previews them.
    SetColumnLetterShare(settings, layout.RowHeight, layout.RowGap);
    TColumnDialog d(layout, settings);
    // Edits of the table made before a Cancel stay, as the table has no copy.
    const bool confirmed = d.Run(1);
    if (confirmed) {
        SaveUndoSnapshot(UndoTextLines);
        // After a Cancel this is skipped, so the settings edited in the dialog are dropped with
        // it.
        WriteGroup(d.Settings());
        TTextLineSet set = LoadTextLineSet();
        // The row gap comes before the row height here, the other way round from
        // SetColumnLetterShare.
        LayOutColumnLines(set, layout.Columns, d.Settings(), layout.RowGap, layout.RowHeight,
                          DefaultSignLine());
        SaveTextLineSet(set);
    }
    View.WorkArea =
        TAreaRect{{0, layout.PlateX0, layout.PlateY0}, {0, layout.PlateX1, layout.PlateY1}};
    SetWorldWindow(View.WorkArea);
    RedrawSignPlateAfterDialog();
    return confirmed;
}

} // namespace vumo
