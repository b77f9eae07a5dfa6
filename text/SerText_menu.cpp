// The sign series menu (command 1381): layout, markers, the list, its tabulator split and the
// two kinds of generation with the handling of lines that came out too wide.
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FieldRows.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/SharedDialogs.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "text/PlainText.h"
#include "text/SerText.h"
#include "text/SignLayout.h"
#include "text/TextLineRender.h"
#include "text/TextProperties.h"
#include "text/TextServices.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {
Str255 ListFileName() {
    return WorkFile(kSeriesListFile);
}

// Stays silent when nothing was lost. SplitSeparatedLines keeps at most 41 fields of a line, so a
// single line of 45 fields gives a count of 4 here.
void ReportDroppedFields(int32_t dropped) {
    if (dropped <= 0) return;
    ShowInfo(GetText(4633, -39) + " " + Str255(std::to_string(dropped)));
}

// Entry 4: every line of the list split at tabulators, each field a line of its own.
void SplitListAtTabs() {
    const Str255 list = ListFileName();
    std::string bytes;
    if (!FileExistsChecked(list.view()) || !LoadBytes(list.view(), bytes)) return;
    int32_t dropped = 0;
    const auto lines = SplitSeparatedLines(SplitFileLines(bytes), '\t', dropped);
    std::string out;
    // Each field gets its own line end, so the line "A<tab>B" comes back as the two lines "A" and
    // "B". The list is rewritten in place, which works because the whole file is already in bytes.
    for (const std::string& l : lines) out += l + "\r\n";
    SaveBytes(list.view(), out.data(), out.size());
    ReportDroppedFields(dropped);
}
} // namespace

namespace {

constexpr uint32_t kSeriesFace = RgbColour(212, 208, 200);
constexpr int16_t kSeriesLabelColumn = 1, kSeriesFieldColumn = 30;
constexpr int kFirstSeriesRow = 2, kLastSeriesRow = 28, kSeriesStatusRow = 30;

// The rows between the groups hold no field.
bool SeriesSpacer(int row) {
    // The groups between are 2-5 size and gaps, 7-11 margins and alignment, 13-15 count, lines and
    // order, 17-18 border, 20-28 the template line. Label, Value and Edit use the same row
    // numbers, so a row moved here has to move there too.
    return row == 6 || row == 12 || row == 16 || row == 19;
}

// The sign frames of the layout over the work area, each filled, outlined and with its margins
// dashed; the view is fitted to the work area in the part of the view right of the dialog.
void DrawSeriesLayout(const TSeriesSettings& s, int16_t leftEdge) {
    HideMouseCursor();
    TViewState saved;
    // Viewport and world window are changed below only for this drawing; the saved state is put
    // back at the end, while the drawn frames stay on the screen until the next redraw.
    SaveViewState(saved);
    const int16_t* vp = View.ViewPort;
    // A left edge of 0 leaves the viewport whole; the dialog passes 338, so that the plate is
    // drawn beside it and not under it.
    SetViewPortRect(std::max(vp[0], leftEdge), vp[1], vp[2], vp[3]);
    SetWorldWindow(View.WorkArea);
    DrawViewBackground();
    DrawPlateOutline(false);
    const auto positions = SeriesSignPositions(s, View.WorkArea);
    // There may be fewer positions than signs wanted or more, so the smaller number is drawn.
    const size_t shown = std::min<size_t>(positions.size(), static_cast<size_t>(+s.SignCount));
    for (size_t i = 0; i < shown; ++i) {
        const TSeriesRect& r = positions[i];
        int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        WorldToScreen(r.Left, r.Bottom, x0, y0);
        WorldToScreen(r.Right, r.Top, x1, y1);
        SetFillStyle(1, Display.ForegroundColor);
        SetColour(12);
        SetLineStyle(0, 0, 1);
        // The corners go in as left, top, right, bottom: y1 comes from r.Top and y0 from r.Bottom.
        DrawRectangle(x0, y1, x1, y0);
        const float w = r.Right - r.Left, h = r.Top - r.Bottom;
        // The margins are percentages of this sign. With the default 25 x 20 sign at 0,0 the
        // dashed frame runs from 2.5, 2.2 (10 % and 11 %) to 22.5, 18.2 (10 % and 9 % off the far
        // edges).
        DrawWorldRectStyled(
            TAreaPoint{0, r.Left + w * s.MarginLeft / 100, r.Bottom + h * s.MarginBottom / 100},
            TAreaPoint{0, r.Right - w * s.MarginRight / 100, r.Top - h * s.MarginTop / 100}, 0x7070,
            12, 13, 1);
        SetLineStyle(0, 0, 1);
        ResetDrawMode();
    }
    RestoreViewState(saved);
}

// The layout dialog: the fields of the signs and of their template line in text-cell rows,
// the plate drawn again after every change.
struct TSeriesDialog {
    // A reference to the caller's settings: edits take effect there at once, and EditSeriesLayout
    // keeps a copy to put back on cancel.
    TSeriesSettings& s;
    // The unpacked template line. Changes to it reach s only through SetSeriesTemplate, so
    // DrawCount, Preview and CheckFit call that before they use s.
    TTextLine t;
    TPopupWindow popup;
    TButtonRect ok, cancel;

    // Text number of a row's label. The numbers run on across the spacer rows: rows 2-5 give
    // 1177-1180, 7-11 give 1181-1185, 13-14 give 1186-1187, 17-18 give 1188-1189 and 20-28 give
    // 1190-1198. Row 15 lies outside this sequence with a number of its own.
    int16_t Label(int row) const {
        if (row <= 5) return static_cast<int16_t>(1177 + row - 2);
        if (row <= 11) return static_cast<int16_t>(1181 + row - 7);
        if (row == 13 || row == 14) return static_cast<int16_t>(1186 + row - 13);
        if (row == 15) return 3524;
        if (row == 17 || row == 18) return static_cast<int16_t>(1188 + row - 17);
        return static_cast<int16_t>(1190 + row - 20);
    }
    Str255 Value(int row) const {
        const auto number = [](float v, int decimals) { return Str255(Fixed(8, decimals, v)); };
        switch (row) {
        case 2:
            return number(s.Width, 3);
        case 3:
            return number(s.Height, 3);
        case 4:
            return number(s.GapX, 3);
        case 5:
            return number(s.GapY, 3);
        case 7:
            return number(s.MarginLeft, 3);
        case 8:
            return number(s.MarginBottom, 3);
        case 9:
            return number(s.MarginRight, 3);
        case 10:
            return number(s.MarginTop, 3);
        case 11: {
            int r = 0, c = 0;
            if (!CellOfAlignment(t.Alignment, r, c)) return Str255("?");
            // The nine alignment names are numbered row by row: cell row 1, column 2 gives 4804 +
            // 3 + 2 = 4809. An alignment without a cell shows "?".
            return GetText(static_cast<int16_t>(4804 + 3 * r + c), -11);
        }
        case 13:
            return number(s.SignCount, 0);
        case 14:
            return number(s.LinesPerSign, 0);
        case 15:
            return GetText(s.BottomUp ? 362 : 360, -11);
        case 17:
            return BorderStyleName(s.BorderStyle);
        case 18:
            return number(s.BorderLayer, 0);
        case 20:
            // Every case mode other than 'G' shows as yes; Edit writes 'K' for yes and 'G' for no.
            return YesNoText(t.CaseMode == 'G' ? 'N' : 'J');
        case 21: {
            std::string n(t.FontName.view());
            // Shows the name without its extension, padded with blanks or cut to exactly 8
            // characters, so that a shorter name overwrites all of a longer one.
            if (const auto dot = n.find('.'); dot != std::string::npos) n.erase(dot);
            n.resize(8, ' ');
            return Str255(n);
        }
        case 22:
            return number(t.Height, 3);
        case 23:
            return number(t.WidthFactor, 3);
        case 24:
            return number(t.Length, 3);
        case 25:
            return number(t.Slant, 3);
        case 26:
            return number(t.Spacing, 3);
        case 27:
            return number(t.LinePitch, 3);
        default:
            return number(t.Layer, 0);
        }
    }
    // Width factor and absolute width: the one of the width mode in use, the other greyed.
    TColourCode ValueColour(int row) const {
        if (row == 23) return t.WidthMode == 'V' ? 274 : 260;
        if (row == 24) return t.WidthMode == 'B' ? 274 : 260;
        // The border layer is only greyed while no border is chosen; it can still be edited.
        if (row == 18 && s.BorderStyle == 0) return 260;
        return 274;
    }
    void DrawRow(int row, bool current) {
        HideMouseCursor();
        // Clears the 29 cells of the label only; the value is written over its own field. The
        // current row swaps colours 274 and 261, so a greyed value loses its grey while it is
        // being edited.
        FillCellsRgb(kSeriesLabelColumn, static_cast<int16_t>(row),
                     kSeriesFieldColumn - kSeriesLabelColumn, kSeriesFace);
        SetColour(0);
        DrawTextSmall(8 * kSeriesLabelColumn, static_cast<int16_t>(16 * row + 4),
                      GetText(Label(row), -39));
        WriteCellText(kSeriesFieldColumn, static_cast<int16_t>(row), Value(row),
                      current ? 274 : 261, current ? 261 : ValueColour(row));
    }
    void DrawStatus(const Str255& text) {
        FillCellsRgb(kSeriesLabelColumn, kSeriesStatusRow, 40, kSeriesFace);
        SetColour(0);
        DrawTextSmall(8 * kSeriesLabelColumn, 16 * kSeriesStatusRow + 4, text);
    }
    void DrawCount() {
        // Also serves to wipe a hint from the status row, such as the layer hint of Edit, since
        // both use the same row.
        SetSeriesTemplate(s, t);
        const size_t n = SeriesSignPositions(s, View.WorkArea).size();
        DrawStatus(GetText(2846, -39) + " " + Str255(std::to_string(n)));
    }
    void DrawAll() {
        HideMouseCursor();
        // The frame has to come first: the fill starts 24 pixels below the top and 2 pixels inside
        // the other edges, so it leaves the title and border standing, and the rows are then
        // written on the fill.
        DrawDialogFrame(popup, GetText(1176, -39), false, ok, cancel);
        FillRectangleRgb(static_cast<int16_t>(popup.x1 + 2), static_cast<int16_t>(popup.y1 + 24),
                         static_cast<int16_t>(popup.x2 - 2), static_cast<int16_t>(popup.y2 - 2),
                         kSeriesFace);
        for (int row = kFirstSeriesRow; row <= kLastSeriesRow; ++row)
            if (!SeriesSpacer(row)) DrawRow(row, false);
        DrawCount();
    }
    void Preview() {
        SetSeriesTemplate(s, t);
        DrawSeriesLayout(s, static_cast<int16_t>(popup.x2 + 2));
    }
    // The fit check of the lines per sign and the letter height.
    void CheckFit() {
        SetSeriesTemplate(s, t);
        // Only a message: the value just entered is kept, and GenerateOnce makes the same check
        // again and refuses to start.
        if (!SeriesLinesFit(s)) ShowErrorByNumber(334);
    }
    // Edits one row in place; true when a value changed.
    bool Edit(int row, uint8_t& code);
};

template <typename T>
bool EditFloatRow(T& field, float minimum, float maximum, int row, uint8_t& code) {
    // Works on a plain float copy and writes back only a changed value, so the result tells the
    // caller whether a redraw is needed. Note the order of the limits: minimum first here, maximum
    // first in EditFloatField3.
    float v = field;
    EditFloatField3(v, kSeriesFieldColumn, static_cast<int16_t>(row), maximum, minimum, code);
    if (v == static_cast<float>(field)) return false;
    field = v;
    return true;
}

// A field that is chosen rather than typed: Enter or a click opens its chooser.
bool ChooserRow(uint8_t& code) {
    // Polls until some key or click ends the field. Anything but EndAccept returns false with code
    // kept, so that the caller can still move to another row with it.
    code = EndGoOn;
    while (code == EndGoOn) PollFieldInput(code);
    if (code != EndAccept) return false;
    // Without this wait the click that opened the chooser could also act inside it.
    WaitMouseRelease();
    return true;
}

// The new value goes straight into s or t; the result only says whether plate and dialog need
// drawing again. The ending key comes back in code in either case, for StepFieldRow.
bool TSeriesDialog::Edit(int row, uint8_t& code) {
    switch (row) {
    case 2:
        return EditFloatRow(s.Width, 0.1f, 1000, row, code);
    case 3:
        return EditFloatRow(s.Height, 0.1f, 1000, row, code);
    case 4:
        return EditFloatRow(s.GapX, 0, 1000, row, code);
    case 5:
        return EditFloatRow(s.GapY, 0, 1000, row, code);
    case 7:
        // Each margin stays below half, so two opposite ones take at most 99.98 % and some inner
        // width and height is left: at least 0.005 of a sign 25 wide.
        return EditFloatRow(s.MarginLeft, 0, 49.99f, row, code);
    case 8:
        return EditFloatRow(s.MarginBottom, 0, 49.99f, row, code);
    case 9:
        return EditFloatRow(s.MarginRight, 0, 49.99f, row, code);
    case 10:
        return EditFloatRow(s.MarginTop, 0, 49.99f, row, code);
    case 11:
        return ChooserRow(code) && PickTextAlignment(t.Alignment, 1199);
    case 13:
    case 14: {
        // Both int16_t fields are edited through one int32_t, which EditIntField works on; the
        // limits 1..900 and 1..20 keep the casts back within range.
        int32_t v = row == 13 ? s.SignCount : s.LinesPerSign;
        EditIntField(v, row == 13 ? 900 : kSeriesSlots, 1, kSeriesFieldColumn,
                     static_cast<int16_t>(row), code);
        if (v == (row == 13 ? s.SignCount : s.LinesPerSign)) return false;
        if (row == 13) {
            s.SignCount = static_cast<int16_t>(v);
        } else {
            s.LinesPerSign = static_cast<int16_t>(v);
            CheckFit();
        }
        return true;
    }
    case 15: {
        if (!ChooserRow(code)) return false;
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        const Str255 from = GetText(3328, -18) + " ";
        const int e = ChooseIconMenuEntry(
            GetText(1987, -39), x, y,
            {{from + GetText(3331, -18), "TextModOL"}, {from + GetText(3329, -18), "TextModUL"}},
            s.BottomUp ? 2 : 1);
        // No change when the menu gave no entry or the one already set: with BottomUp 1 and entry
        // 2 both sides of the comparison are true, and false is returned.
        if (e < 1 || (e == 2) == (s.BottomUp != 0)) return false;
        s.BottomUp = e == 2 ? 1 : 0;
        return true;
    }
    case 17: {
        if (!ChooserRow(code)) return false;
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        int16_t style = s.BorderStyle;
        ChooseSeriesBorderStyle(x, y, style);
        if (style == s.BorderStyle) return false;
        // The chooser works on an int16_t; the clamp keeps the stored byte within the styles 0..3.
        s.BorderStyle = static_cast<uint8_t>(std::clamp<int16_t>(style, 0, 3));
        return true;
    }
    case 18:
    case 28: {
        // Layers: the page keys step by one, the middle button opens the layer list.
        int16_t v = row == 18 ? s.BorderLayer : static_cast<int16_t>(t.Layer);
        const int16_t old = v;
        // Border layers end at 199 even when the drawing has more: a highest layer of 250 allows
        // 199 for the border and 250 for the text, one of 120 allows 120 for both.
        const int16_t most =
            row == 18 ? std::min<int16_t>(199, LayerFiles.HighestLayer) : LayerFiles.HighestLayer;
        DrawStatus(GetText(1200, -39));
        for (;;) {
            EditShortField(v, most, 0, 8, kSeriesFieldColumn, static_cast<int16_t>(row), code);
            if (code == EndPgUp || code == EndPgDn) {
                // Steps stop at the ends of the range, so page down on layer 0 stays at 0, and the
                // loop opens the field again with the new value.
                v = static_cast<int16_t>(std::clamp<int>(v + (code == EndPgUp ? 1 : -1), 0, most));
                continue;
            }
            if (code == EndF2) {
                WaitMouseRelease();
                int16_t layer = v;
                if (ChooseLayer(layer)) v = std::clamp<int16_t>(layer, 0, most);
                code = EndGoOn;
                continue;
            }
            break;
        }
        // Replaces the layer hint in the status row by the sign count.
        DrawCount();
        if (v == old) return false;
        if (row == 18)
            s.BorderLayer = v;
        else
            t.Layer = static_cast<uint16_t>(v);
        return true;
    }
    case 20: {
        TChoiceOption options[6];
        YesNoOptions(options);
        char answer = t.CaseMode == 'G' ? 'N' : 'J';
        const char before = answer;
        EditYesNoField(answer, options, kSeriesFieldColumn, static_cast<int16_t>(row), code);
        if (answer == before) return false;
        // Written only when the answer changed, so a case mode other than 'G' or 'K' survives a
        // mere pass through the field.
        t.CaseMode = answer == 'N' ? 'G' : 'K';
        return true;
    }
    case 21: {
        if (!ChooserRow(code)) return false;
        Str255 name(t.FontName.view());
        SharedDialogs.FontChooser(name, {});
        // Keeps the old font when the name is empty, unchanged or longer than the 12 characters
        // the field holds, which is just enough for 8 + dot + 3.
        if (name.len == 0 || name.len > 12 || name.view() == t.FontName.view()) return false;
        t.FontName = ShortString<12>(name.view());
        return true;
    }
    case 22:
        if (!EditFloatRow(t.Height, 0.1f, 100, row, code)) return false;
        CheckFit();
        return true;
    case 23:
    case 24: {
        // Rows 23 and 24 are two ways to set the same width. Entering one sets the other to 0 and
        // switches the width mode, 'V' for the factor and 'B' for the absolute width.
        const bool factor = row == 23;
        float v = factor ? t.WidthFactor : t.Length;
        const float old = v;
        EditFloatField3(v, kSeriesFieldColumn, static_cast<int16_t>(row), factor ? 10.0f : 999.0f,
                        factor ? -10.0f : -999.0f, code);
        if (v == old) return false;
        // Negative widths are allowed, so the typed range includes zero; values too near to it are
        // refused and the old one stays. A factor of -0.005 is refused, -1 is taken.
        if (std::fabs(v) < (factor ? 0.01f : 0.1f)) {
            ShowErrorByNumber(1610);
            return false;
        }
        if (factor) {
            t.WidthFactor = v, t.Length = 0, t.WidthMode = 'V';
        } else {
            t.Length = v, t.WidthFactor = 0, t.WidthMode = 'B';
            // Compares with the width between the margins: 25 - 25 * (10 + 10) / 100 = 20 with the
            // defaults, so a width of 22 brings the message but is kept.
            if (s.Width - s.Width * (s.MarginLeft + s.MarginRight) / 100 < v)
                ShowErrorByNumber(1201);
        }
        return true;
    }
    case 25:
        return EditFloatRow(t.Slant, -45, 45, row, code);
    case 26:
        return EditFloatRow(t.Spacing, 0, 10, row, code);
    default:
        // Of the field rows only 27, the line pitch, gets here; all others have a case above.
        return EditFloatRow(t.LinePitch, 0, 100, row, code);
    }
}

// Points to the dialog on the stack of EditSeriesLayout for the repaint callback, which takes no
// argument. It must be null whenever that dialog does not exist.
TSeriesDialog* OpenSeriesDialog = nullptr;
VUMO_STATE(OpenSeriesDialog, Command);

void RepaintSeriesDialog() {
    if (!OpenSeriesDialog) return;
    OpenSeriesDialog->Preview();
    OpenSeriesDialog->DrawAll();
}

} // namespace

void PreviewSeriesLayout(const TSeriesSettings& s) {
    DrawSeriesLayout(s, 0);
    if (SeriesSignPositions(s, View.WorkArea).size() < static_cast<size_t>(s.SignCount))
        ShowErrorByNumber(1169);
}

bool EditSeriesLayout(TSeriesSettings& s) {
    // The dialog edits s directly, so cancel needs this copy to go back to.
    const TSeriesSettings copy = s;
    TSeriesDialog d{s, SeriesTemplate(s), {}, {}, {}};
    // 32 text rows of 16 pixels from the top of the screen. Because the window starts at 0, a row
    // number is simply the screen y divided by 16.
    d.popup.x1 = 0, d.popup.y1 = 0, d.popup.x2 = 336, d.popup.y2 = 511;
    d.popup.lineCount = 32;
    d.popup.cellAligned = 1;
    HideMouseCursor();
    // Set before the popup opens, since the callback may need it from then on.
    OpenSeriesDialog = &d;
    OpenPopupWithCallback(RepaintSeriesDialog, d.popup);
    d.Preview();
    d.DrawAll();
    SetArrowCursor();
    int row = kFirstSeriesRow;
    uint8_t result = 0;
    while (result == 0) {
        d.DrawRow(row, true);
        uint8_t code = EndGoOn;
        const bool changed = d.Edit(row, code);
        d.DrawRow(row, false);
        // After a changed screen state everything is drawn again and the key that ended the field
        // is dropped, so the cursor stays on its row.
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            d.Preview();
            d.DrawAll();
            code = EndGoOn;
        }
        if (changed) {
            d.Preview();
            d.DrawAll();
        }
        d.DrawCount();
        int16_t mx = 0, my = 0;
        // Position and button are read before the wait for release, so the click counts where it
        // was made.
        ReadMouse(mx, my);
        if (GetMouseButtons() == 2) {
            WaitMouseRelease();
            code = EndGoOn;
            const auto in = [&](const TButtonRect& r) {
                return r.x1 <= mx && mx <= r.x2 && r.y1 <= my && my <= r.y2;
            };
            if (in(d.cancel)) {
                result = EndCancel;
            } else if (in(d.ok)) {
                result = EndF1;
            } else if (mx >= d.popup.x1 && mx <= d.popup.x2) {
                // For example y = 120 gives row 7, the left margin, while y = 100 gives the spacer
                // row 6 and is ignored.
                const int clicked = my / 16;
                if (clicked >= kFirstSeriesRow && clicked <= kLastSeriesRow &&
                    !SeriesSpacer(clicked))
                    row = clicked;
            }
            continue;
        }
        StepFieldRow({kFirstSeriesRow, kLastSeriesRow, SeriesSpacer, true, false}, code, row,
                     result);
    }
    // Cleared before the window closes, so a repaint during closing finds no dialog and does
    // nothing.
    OpenSeriesDialog = nullptr;
    ClosePopupWithCallback(d.popup);
    if (result == EndCancel) {
        s = copy;
        // The previewed signs are still on the screen and have to be cleared away.
        RedrawViewKind(2);
        return false;
    }
    // From here the settings are changed in memory only; storing them in the parameter group is
    // left to the callers.
    SetSeriesTemplate(s, d.t);
    PreviewSeriesLayout(s);
    return true;
}

void EditSeriesMarkers(TSeriesSettings& s) {
    enum Item : int { kNumberMarker, kListMarker, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kNumberMarker], GetText(2446, -39), 'T', 0, 0, 0, 1);
    a[kNumberMarker].text = std::string(1, static_cast<char>(s.NumberMarker));
    SetDialogItem(a[kListMarker], GetText(2447, -39), 'T', 0, 0, 0, 1);
    a[kListMarker].text = std::string(1, static_cast<char>(s.ListMarker));
    ParamDialogNoDim(GetText(2448, -39), a, kItemCount, Str255(), 0, 0, 0);
    if (DialogEndCode(a) == EndCancel) return;
    // An emptied field leaves its marker as it was; of a longer entry only the first character
    // counts.
    if (a[kNumberMarker].text.len > 0)
        s.NumberMarker = static_cast<uint8_t>(a[kNumberMarker].text.view()[0]);
    if (a[kListMarker].text.len > 0)
        s.ListMarker = static_cast<uint8_t>(a[kListMarker].text.view()[0]);
    // Reads the stored group again and changes just the two markers in it. Writing s instead would
    // also store layout changes that the menu has yet to ask about.
    auto g = ReadGroup<TSeriesSettings>();
    g.NumberMarker = s.NumberMarker;
    g.ListMarker = s.ListMarker;
    WriteGroup(g);
}

namespace {
// One generation: false when it could not start.
bool GenerateOnce(const TSeriesSettings& s, int mode, TSeriesResult& result) {
    const Str255 list = ListFileName();
    if (!FileExistsChecked(list.view())) {
        // Leaves an empty list behind for the user to fill in; this run ends all the same.
        CreateEmptyFile(list.view());
        ShowErrorByNumber(78);
        return false;
    }
    // Checked before the undo snapshot and the emptying below, so a refusal here leaves the
    // drawing untouched.
    if (!SeriesLinesFit(s)) {
        ShowErrorByNumber(334);
        return false;
    }
    const int16_t active = LayerFiles.ActiveLayer;
    if (s.BorderStyle != 0) {
        // The snapshot covers the active layer, so the border layer is made active just while it
        // is taken. It must come before the layer is emptied, or its old contents could not be had
        // back.
        LayerFiles.ActiveLayer = s.BorderLayer;
        SaveUndoSnapshot(UndoActiveLayer | UndoTextLines);
        CreateEmptyFile(LayerFileName(s.BorderLayer).view());
        LayerFiles.ActiveLayer = active;
    } else {
        // The text lines are replaced: they can be had back whatever the border setting.
        SaveUndoSnapshot(UndoTextLines);
    }
    ResetTextLines();
    std::string bytes;
    if (!LoadBytes(list.view(), bytes)) return false;
    std::vector<std::string> lines = SplitFileLines(bytes);
    // Converted before generation, because GenerateSeriesSigns expects the program's code page and
    // compares single-byte markers.
    for (std::string& l : lines) TextToDos(l);
    SetWorldWindow(View.WorkArea);
    TTextLineSet set;
    // The new set takes over the header of the current drawing; the running number's step is
    // derived from a header as well.
    set.Header = TextStore.DrawingHeader;
    result = GenerateSeriesSigns(s, mode, lines, View.WorkArea, set);
    SaveTextLineSet(set);
    if (s.BorderStyle != 0) {
        const Str255 file = LayerFileName(s.BorderLayer);
        // Borders go round the signs actually made, not round every free position. The layer count
        // is refreshed once afterwards, when all of them are in the file.
        for (const TSeriesRect& r : result.Signs)
            DrawSignBorder(s.BorderStyle, file, LayerColour(s.BorderLayer), r.Left, r.Bottom,
                           r.Right, r.Top);
        RefreshLayerCount(s.BorderLayer);
    }
    DrawTextLines();
    // Shows made against wanted, such as "12/20".
    WriteCellText(1, 2,
                  Str255(std::to_string(result.Made) + "/" + std::to_string(s.SignCount) + " ") +
                      GetText(2101, -39),
                  260, 274);
    return true;
}
} // namespace

bool RunSeriesGeneration(TSeriesSettings& s, int mode) {
    // Each round starts from emptied text lines and, with borders on, an emptied border layer, so
    // repeating it does not pile up signs.
    for (;;) {
        TSeriesResult r;
        const bool ran = GenerateOnce(s, mode, r);
        // Stored even when the run could not start. A width changed by the answers below is stored
        // in the next round.
        WriteGroup(s);
        if (!ran) return false;
        if (r.TooWide == 0) return true;
        const std::string text =
            std::to_string(r.TooWide) + " " + std::string(GetText(4634, -39).view()) + "\r" +
            std::string(GetText(3145, -39).view()) + "\r" + std::string(GetText(3146, -39).view()) +
            "\r" + std::string(GetText(3147, -39).view()) + "\r" +
            std::string(GetText(3148, -39).view());
        int16_t answer = 0;
        ShowChoiceDialog(GetText(1505, -39), text, GetText(3149, -39), Str255("OK"),
                         GetText(3150, -39), Str255("OK"), GetText(2830, -39), Str255("Abbruch"), 0,
                         0, answer);
        if (answer == 1) {
            TTextLine t = SeriesTemplate(s);
            // Narrows the template by the worst excess: a ratio of 1.25 turns a factor of 1.0 into
            // 0.8. The loop then generates again and checks the result.
            t.WidthFactor /= r.WorstRatio;
            SetSeriesTemplate(s, t);
        } else if (answer == 2) {
            // The result is not needed: after a cancel the next round simply runs with the
            // settings as they were.
            EditSeriesLayout(s);
        } else {
            // Answer 3 accepts the signs with their wide lines and ends the menu; any other
            // returns to it. The generated lines stay in both cases.
            return answer == 3;
        }
    }
}

namespace {
// The start of the list in a small window beside the menu.
void DrawListPopup(const TPopupWindow& popup) {
    DrawPopupFrame(popup, GetText(2428, -39));
    std::string bytes;
    const Str255 list = ListFileName();
    if (!FileExistsChecked(list.view()) || !LoadBytes(list.view(), bytes)) return;
    const int width = popup.x2 - popup.x1, height = popup.y2 - popup.y1;
    // Reckons 6 pixels a character less one for the edge: a window 220 wide takes 35. The lower
    // limit of 1 keeps a narrow window from giving a negative number, which would become huge as
    // size_t.
    const size_t chars = static_cast<size_t>(std::max(1, width / 6 - 1));
    int y = 28;
    SetColour(274);
    SetDrawMode(0);
    SetBackgroundOpaque(false);
    for (std::string line : SplitFileLines(bytes)) {
        // Lines stand 11 pixels apart from y = 28 on; in a window 159 high the last is at 138,
        // which makes 11 lines.
        if (y > height - 20) break;
        TextToDos(line);
        for (char& c : line)
            if (c == '\t') c = ' ';
        if (line.size() > chars) line.resize(chars);
        DrawTextSmall(static_cast<int16_t>(popup.x1 + 4), static_cast<int16_t>(popup.y1 + y),
                      Str255(line));
        y += 11;
    }
    ResetDrawMode();
}
} // namespace

void RunSignSeriesMenu() {
    TSeriesSettings s = ReadGroup<TSeriesSettings>();
    // The guides are zeroed while the menu runs and put back at the end; every way out of the loop
    // therefore has to pass the last line of the function.
    const TAreaRect guides = View.WorkAreaGuides;
    View.WorkAreaGuides.lowerLeft.X = View.WorkAreaGuides.lowerLeft.Y = 0;
    View.WorkAreaGuides.upperRight.X = View.WorkAreaGuides.upperRight.Y = 0;
    bool changed = false;
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(std::max(0, Win.ScreenMaxX - 220));
    popup.x2 = static_cast<int16_t>(Win.ScreenMaxX);
    popup.y1 = 0;
    popup.y2 = 159;
    popup.lineCount = 10;
    OpenPopup(popup);
    ShortString<39> explanation[11] = {GetText(2198, -39).view(), GetText(2199, -39).view(),
                                       GetText(2200, -39).view()};
    for (;;) {
        // Drawn again in every round, so edits to the list and its tabulator split show at once.
        DrawListPopup(popup);
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = 160;
        menu.title = GetText(1202, -39).view();
        menu.extraLines = &explanation;
        // The order is fixed: the result 1..6 is tested by number in the branches below.
        static constexpr struct {
            int16_t text;
            const char* key;
        } kEntries[] = {{1203, "Schild"},     {2448, "AKTNAVIG"},  {1204, "TEXEDIT"},
                        {3993, "_TextExcel"}, {1205, "SchErzeug"}, {1206, "SchMulti"}};
        for (int i = 0; i < 6; ++i) {
            menu.texts[i] = GetText(kEntries[i].text, -39).view();
            menu.keys[i] = std::string(kEntries[i].key);
            menu.states[i] = 1;
        }
        ShowIconMenu(menu);
        const int entry = menu.result;
        if (entry < 1 || entry > 6) break;
        if (entry == 1) {
            EditSeriesLayout(s);
            // Layout edits live only in s until a generation or the question at the end stores
            // them. Entry 2 does not set this, as EditSeriesMarkers writes its markers itself.
            changed = true;
        } else if (entry == 2) {
            EditSeriesMarkers(s);
        } else if (entry == 3) {
            const Str255 list = ListFileName();
            if (!FileExistsChecked(list.view())) CreateEmptyFile(list.view());
            ShowTextFileViewer(list.view(), 75, 0);
        } else if (entry == 4) {
            SplitListAtTabs();
        } else if (RunSeriesGeneration(s, entry == 5 ? 1 : 2)) {
            // The generation has already stored s, so there is nothing left to ask.
            changed = false;
            break;
        }
    }
    ClosePopup(popup);
    if (changed) {
        bool save = false;
        AskYesNo2Lines(GetText(1203, -39), GetText(40, -39), save);
        if (save) WriteGroup(s);
    }
    View.WorkAreaGuides = guides;
}

} // namespace vumo
