/*
 * Runs a modal dialog made of an array of items, one per text row, and writes the answers back
 * into that same array. ParamDialog sizes and places the popup on a grid of 8 by 16 pixel cells,
 * then edits one item at a time; the editor for the item's kind returns an end code, which the
 * main loop, after looking at the mouse, turns into a move, a chooser call or the end. A nonzero
 * ScreenState means the window was repainted and the dialog must be drawn again. The remaining
 * functions fill items or call ParamDialog with fixed settings.
 */
#include "platform/HParamDialog.h"

#include <vector>

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HToolProfile.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/TextPlaces.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <algorithm>

namespace vumo {

TParamDialogState ParamDialogs;
VUMO_STATE(ParamDialogs, Command);

namespace {

// Rounds up for a not negative and b positive: a picture 50 pixels wide needs CeilDiv(50, 8) = 57
// / 8 = 7 columns.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// All four kinds share one editor. They differ in that C and c swap the colours of yes and no, and
// a yes on D ends the dialog.
bool IsYesNoKind(char k) {
    return k == 'B' || k == 'C' || k == 'c' || k == 'D';
}
bool IsNumberKind(char k) {
    return k == 'I' || k == 'R' || k == 'S' || k == 'L' || k == 'W';
}
// A kind not listed here is a display-only row: its text is drawn, but the main loop never stops
// on it.
bool IsEditable(char k) {
    return IsNumberKind(k) || IsYesNoKind(k) || k == 'T' || k == 'A';
}

// Working data of one ParamDialog call. title and items point to the caller's objects and are not
// owned. lw and fw are the label and field widths in characters, e is the number of rows kept for
// the picture area, and lines is the height of the whole popup in rows.
struct TDialogRun {
    const Str255* title;
    TDialogItem* items;
    int n;
    uint16_t count;
    int16_t placement, buttonMode;
    int lw = 15, fw = 8, e = 0, lines = 0;
    int pictureW = 0, pictureH = 0;
    int toolItem = -1; // index of the item that holds the preview's tool number
    TPopupWindow popup;
    TButtonRect ok, cancel, extra;
    // Grid (recomputed when the popup moves).
    int labelColumn = 0, valueColumn = 0;

    // Text row on the screen, not inside the popup: with y1 = 160 and e = 0, item 1 is in row 10 +
    // 0 + 1 + 1 = 12, which is pixel 192.
    int Row(int k) const { return popup.y1 / 16 + e + 1 + k; } // item k from 1
    int FirstRowTop() const { return 16 * Row(1); }
    int FieldWidth(const TDialogItem& it) const { return std::clamp<int>(it.width, 1, fw); }
    // Fields are aligned on the right: with fw = 8, a field 3 wide starts 5 columns after
    // valueColumn.
    int FieldColumn(const TDialogItem& it) const { return valueColumn + fw - FieldWidth(it); }
    void Grid() {
        labelColumn = popup.x1 / 8 + 1;
        valueColumn = labelColumn + lw + 1;
    }
    // With y1 on a multiple of 16 this lies 3 pixels above the first item row, so the picture area
    // cannot touch the fields.
    int PreviewBottom() const { return popup.y1 + 29 + 16 * e; }
};

// Only exactly 1 counts as yes; any other value reads as no.
Str255 YesNoWord(float value) {
    return GetText(value == 1.0f ? 100 : 101, 5);
}

Str255 FieldText(const TDialogRun& r, const TDialogItem& it) {
    const int w = it.width;
    Str255 t;
    switch (it.kind) {
    case 'A': {
        const int k = Round32(it.value);
        // The value is an index counted from 1. Without a list, or with an index out of range, the
        // field stays blank.
        if (it.list && k >= 1 && k <= kDropDownEntries) t = it.list->entries[k - 1];
        break;
    }
    case 'B':
    case 'C':
    case 'c':
    case 'D':
        t = YesNoWord(it.value);
        break;
    case 'T':
        t = PadRight(it.text.view(), w);
        break;
    case 'I':
        t = FormatFloat(static_cast<uint8_t>(w), 0, it.value);
        break;
    case 'R':
    case 'S':
        t = FormatFloat(static_cast<uint8_t>(w), it.decimals, it.value);
        break;
    case 'L':
    case 'W':
        t = FormatFloat(static_cast<uint8_t>(w), 0, it.value);
        // The '#' replaces the first character of the formatted number, so the width has to leave
        // one place beside the digits.
        if (t.Length() > 0) t[1] = '#';
        break;
    default:
        t = it.text;
        break;
    }
    // Every field box is fw characters wide, so a longer text would be written over the popup's
    // frame.
    if (t.Length() > r.fw) t.SetLength(r.fw);
    return t;
}

void FieldColours(const TDialogItem& it, TColourCode& background, TColourCode& text) {
    background = 261;
    text = 274;
    const bool yes = it.value == 1.0f;
    switch (it.kind) {
    case 'C':
        text = yes ? 2 : 4;
        break;
    case 'c':
        text = yes ? 4 : 2;
        break;
    case 'R':
        text = 9;
        break;
    case 'L':
    case 'W':
        // The field is filled with the colour of the layer whose number it shows; a negative value
        // is taken as 0 before the lookup.
        background = static_cast<TColourCode>(LayerColour(Wrap16(std::max(0, Round32(it.value)))));
        break;
    default:
        break;
    }
}

void DrawField(const TDialogRun& r, int k, bool highlighted) {
    const TDialogItem& it = r.items[k - 1];
    TColourCode background, text;
    FieldColours(it, background, text);
    if (highlighted) background = 274, text = 261;
    WriteCellText(Wrap16(r.FieldColumn(it)), Wrap16(r.Row(k)), FieldText(r, it), background, text);
}

// Splits a label into its name, drawn on the left, and its unit, drawn against the value column.
// "Feed (mm/min):" gives the name "Feed " and the unit "(mm/min)". A '[' anywhere wins over '(' as
// the start of the unit, and the name may only use the space the unit leaves.
void DrawLabel(const TDialogRun& r, int k) {
    const std::string_view label = r.items[k - 1].label.view();
    size_t unit = label.find('[');
    if (unit == std::string_view::npos) unit = label.find('(');
    const int16_t y = Wrap16(16 * r.Row(k) + 5), x = Wrap16(8 * r.labelColumn);
    SetColour(274);
    // The value's input box starts 2 pixels left of the value column.
    const int fieldLeft = 8 * r.valueColumn - 2;
    if (unit == std::string_view::npos) {
        DrawTextInPlace(TTextFont::Small, x, y, Str255(label.substr(0, label.find(':'))),
                        fieldLeft - 4 - x, "dialog label");
        return;
    }
    std::string_view u = label.substr(unit);
    if (!u.empty() && u.back() == ':') u.remove_suffix(1); // labels end in ':' as a rule
    const Str255 unitText(u);
    const int16_t unitX = Wrap16(8 * r.valueColumn - TextWidthSmall(unitText) - 8);
    DrawTextInPlace(TTextFont::Small, x, y, Str255(label.substr(0, unit)), unitX - 3 - x,
                    "dialog label");
    DrawTextSmall(unitX, y, unitText);
    // A unit that lost its closing bracket was cut.
    const char close = label[unit] == '[' ? ']' : ')';
    if (unitText.Empty() || unitText[unitText.Length()] != close)
        CheckTextCut("dialog unit", label.substr(unit), unitText.Length());
}

void DrawDialog(TDialogRun& r) {
    HideMouseCursor();
    DrawDialogFrame(r.popup, TrimTrailingSpaces(r.title->view()), false, r.ok, r.cancel);
    if (r.buttonMode == 1 || r.buttonMode == 2) {
        // The flag makes the button answer clicks; in other modes it is never set here and the
        // main loop does not test the button.
        r.extra.flag = 1;
        r.extra.x1 = Wrap16(r.popup.x2 - 70), r.extra.y1 = Wrap16(r.popup.y1 + 4);
        r.extra.x2 = Wrap16(r.popup.x2 - 48), r.extra.y2 = Wrap16(r.popup.y1 + 26);
        DrawTextButton(Str255(), r.extra, 260, 274, false);
        DrawNamedBitmap(Wrap16(r.extra.x1 + 3), Wrap16(r.extra.y1 + 3), 16, 16,
                        Str255(r.buttonMode == 1 ? "_BUPFEILAB" : "_BUPFEILAUF"), host::RopSrcCopy);
    }
    for (int k = 1; k <= r.n; ++k) {
        DrawLabel(r, k);
        const int row = r.Row(k);
        DrawInputBox(Wrap16(8 * r.valueColumn - 2), Wrap16(16 * row + 2), Wrap16(r.popup.x2 - 6),
                     Wrap16(16 * row + 17), 0);
        DrawField(r, k, false);
    }
    // Clearing the state after drawing lets any later nonzero value be read as a repaint that
    // happened since.
    ScreenFrame.ScreenState = 0;
}

// Called before each edit, because every item can bring its own picture. The area is wiped first,
// so an item without a picture does not show the previous one.
void DrawPictureArea(const TDialogRun& r, int k) {
    if (r.e < 1) return;
    const int b = r.PreviewBottom();
    FillRectangleRgb(Wrap16(r.popup.x1 + 6), Wrap16(r.popup.y1 + 29), Wrap16(r.popup.x2 - 6),
                     Wrap16(b), static_cast<uint32_t>(Scheme.UiColorPanel));
    SetColour(274);
    DrawLine(Wrap16(r.popup.x1 + 6), Wrap16(b), Wrap16(r.popup.x2 - 5), Wrap16(b));
    const TDialogItem& it = r.items[k - 1];
    // A picture named by its file ("CAM_Werkzeug.GIF") comes from the picture archive, a key
    // from the bitmaps.
    if (it.pictureKey.Length() > 0 && it.pictureWidth > 1 && it.pictureHeight > 1)
        ShowKeyedPicture(Str255(it.pictureKey.view()), Wrap16(r.popup.x1 + 6),
                         Wrap16(b - it.pictureHeight), it.pictureWidth, it.pictureHeight, -1);
    // The tool profile follows the tool item's present value, whichever item is being edited, and
    // is drawn after the picture at the right edge.
    if (r.toolItem >= 0) {
        TToolRecord tool;
        ReadToolRecord(tool, Wrap16(Round32(r.items[r.toolItem].value)));
        DrawToolProfileBox(Wrap16(r.popup.x2 - 110), Wrap16(b - 143), Wrap16(r.popup.x2 - 6),
                           Wrap16(b - 1), tool, 0);
    }
}

// Hands the tool number to the hook through ParamDialogs and takes it back from there, so a hook
// that changes nothing leaves the rounded old value. The upper four bits of previewFlags select
// the chooser's variant.
void RunToolChooser(TDialogRun& r) {
    if (r.toolItem < 0) return;
    TDialogItem& it = r.items[r.toolItem];
    ParamDialogs.ToolChooserValue = Round32(it.value);
    ParamDialogs.ToolChooserVariant = it.previewFlags >> 4;
    if (ParamDialogs.ToolChooserHook) ParamDialogs.ToolChooserHook();
    it.value = static_cast<float>(ParamDialogs.ToolChooserValue);
    DrawField(r, r.toolItem + 1, false);
}

// Edits a number item; false when the entry is not accepted and must be edited again.
bool EditNumberItem(TDialogRun& r, int k, uint8_t& code) {
    TDialogItem& it = r.items[k - 1];
    const float old = it.value;
    const uint8_t decimals = it.kind == 'R' || it.kind == 'S' ? it.decimals : 0;
    Str255 text =
        TrimLeadingBlanks(FormatFloat(static_cast<uint8_t>(it.width), decimals, it.value).view());
    const Str255 before = text;
    EditTextField(Wrap16(r.FieldColumn(it)), Wrap16(r.Row(k)), Wrap16(r.FieldWidth(it)), 2, text,
                  274, 261, code);
    int16_t error = 0;
    if (!(text == before)) { // an untouched field keeps its value exactly
        const float v = EvaluateExpression(text.view(), error);
        if (error == 0) it.value = v;
    }
    if (error != 0) {
        // An entry that cannot be evaluated never reaches the item. Returning false makes the
        // caller open the field again, formatted from the old value.
        if (code != EndCancel) return false;
        it.value = old; // Esc always leaves a field, also one that is not a number
    }
    if (it.kind == 'L' && code == EndF2) {
        int16_t layer = Wrap16(std::max(0, Round32(it.value)));
        // The value changes only if the hook reports true. EndGoOn keeps the dialog on this item,
        // and the early return skips the range check for this pass.
        if (ParamDialogs.LayerChooserHook && ParamDialogs.LayerChooserHook(layer)) it.value = layer;
        code = EndGoOn;
        return true;
    }
    if (it.kind == 'W' && code == EndF2) {
        // The chooser is not run here: code 11 tells the main loop to do it, the same way as a
        // click on the tool profile.
        code = 11;
        return true;
    }
    if (it.value > it.maximum || it.value < it.minimum) {
        if (code == EndCancel) {
            it.value = it.minimum;
            return true;
        }
        // A W item is pulled to the nearest limit before it is edited again: with limits 1 to 20,
        // an entry of 25 comes back as 20. Other kinds come back showing the rejected number.
        if (it.kind == 'W') it.value = std::clamp(it.value, it.minimum, it.maximum);
        return false;
    }
    return true;
}

void EditYesNoItem(TDialogRun& r, int k, uint8_t& code) {
    TDialogItem& it = r.items[k - 1];
    DrawField(r, k, true);
    // The click that led to this item may still be held; without the wait it would be taken as the
    // answer below.
    WaitMouseRelease();
    code = EndGoOn;
    // Letter keys leave code at EndGoOn, so the user can switch between yes and no until a key or
    // button ends the field. A repaint also ends the loop with EndGoOn, and the caller then
    // redraws and edits the same item again.
    while (code == EndGoOn && ScreenFrame.ScreenState == 0) {
        PumpAndUpdateButtons();
        const uint8_t b = GetMouseButtons();
        if (b != 0) {
            code = b >= 4 ? EndCancel : b == 1 ? EndF2 : EndAccept;
            break;
        }
        if (!KeyPressed()) {
            WaitForInput(kInputWaitLimitMs);
            continue;
        }
        uint8_t key = ReadKey();
        // Folds letters to upper case, 'a' (97) to 'A' (65), so that the tests below need one form
        // each.
        if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
        if (key == 'J' || key == 'O' || key == 'Y')
            it.value = 1.0f;
        else if (key == 'N')
            it.value = 0.0f;
        else if (key == 9)
            code = EndDown;
        else if (key == 13)
            code = EndAccept;
        else if (key == 27)
            code = EndCancel;
        else if (key == 0)
            ReadNavigationKey(code);
        DrawField(r, k, true);
    }
}

// Places the list over the item's field and starts it at the item's value; the list's own result
// becomes the end code. An item without a list counts as accepted at once, so the dialog moves on.
void EditListItem(TDialogRun& r, int k, uint8_t& code, bool open) {
    TDialogItem& it = r.items[k - 1];
    if (!it.list) {
        code = EndAccept;
        return;
    }
    TDropDownList& list = *it.list;
    list.column = Wrap16(r.FieldColumn(it));
    list.row = Wrap16(r.Row(k));
    list.width = Wrap16(r.FieldWidth(it));
    list.selected = Wrap16(Round32(it.value));
    RunDropDownList(list, open);
    // The limits of the item, not the length of the list, bound what is stored.
    it.value = std::clamp(static_cast<float>(list.selected), it.minimum, it.maximum);
    code = list.result;
}

} // namespace

// items must have at least 20 elements and reach kDialogResultItem, however few rows are shown,
// because the results are written there. A buttonMode of -1 leaves the screen undimmed; 1 and 2
// add a third button.
void ParamDialog(const Str255& title, TDialogItem* items, uint16_t count, int16_t placement,
                 int16_t buttonMode, uint8_t& endCode) {
    endCode = EndCancel;
    TDialogRun r;
    r.title = &title;
    r.items = items;
    // The low seven bits are the number of items and the bits above are flags: 131 = 128 + 3 shows
    // 3 items.
    r.n = count & 127;
    r.count = count;
    r.placement = placement;
    r.buttonMode = buttonMode;
    // With no items the answer is Cancel, and the result item is left as it was.
    if (r.n == 0) {
        WaitMouseRelease();
        return;
    }
    if (buttonMode != -1) DimScreen(80);
    const uint16_t savedCommand = Program.CurrentCommand;
    // DrawDialog clears the screen state, so it is kept here and put back at the end, replaced by
    // the latest repaint state if one came while the dialog was open.
    uint8_t savedScreenState = ScreenFrame.ScreenState;
    HideMouseCursor();

    // Sizes.
    int longest = 0, widest = 0;
    for (int k = 0; k < r.n; ++k) {
        longest = std::max(longest, items[k].label.Length());
        widest = std::max<int>(widest, items[k].width);
        if (items[k].pictureKey.Length() > 0) {
            r.pictureW = std::max<int>(r.pictureW, items[k].pictureWidth);
            r.pictureH = std::max<int>(r.pictureH, items[k].pictureHeight);
        }
        if (r.toolItem < 0 && (items[k].previewFlags & 15) == 1) r.toolItem = k;
    }
    r.lw = std::max(15, longest);
    r.fw = std::clamp(widest, 8, 16);
    // A long title widens the label column: a title of 30 characters with fw = 8 gives lw = 22.
    if (title.Length() > r.lw + r.fw) r.lw = title.Length() - r.fw;
    const bool picture = r.pictureW > 1 && r.pictureH > 1;
    int p = picture ? CeilDiv(r.pictureW, 8) : 0;
    if (r.toolItem >= 0) p += 13;
    // The popup is lw + fw + 3 columns wide. A picture of 200 pixels needs 25 columns and the tool
    // profile 13 more, so p = 38 and, with fw = 8, lw becomes 28 and the popup 39 columns wide.
    if (p - r.fw - 2 > r.lw) r.lw = p - r.fw - 2;
    r.e = picture ? CeilDiv(r.pictureH, 16) : 0;
    // Nine rows are 144 pixels, just enough for the profile box, which starts 143 pixels above the
    // area's bottom line.
    if (r.toolItem >= 0) r.e = std::max(r.e, 9);
    r.lines = r.n + 3 + r.e;

    // Copies for Cancel and the changed flag, as many as there are items.
    std::vector<ShortString<16>> texts(static_cast<size_t>(r.n));
    std::vector<float> values(static_cast<size_t>(r.n));
    for (int k = 0; k < r.n; ++k) {
        // Cutting comes before copying, so it does not count as a change, and Cancel gives back
        // the cut text.
        if (items[k].text.Length() > r.fw) items[k].text.SetLength(r.fw);
        texts[static_cast<size_t>(k)] = items[k].text;
        values[static_cast<size_t>(k)] = items[k].value;
    }
    const float firstValue = items[0].value;

    // Placement.
    const int w = 8 * (r.lw + 3 + r.fw), h = 16 * r.lines - 8;
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    int x1, y1;
    // Placements are laid out in rows of three: 1 to 3 at the top, 7 to 9 at the bottom, with 1, 4
    // and 7 on the left and 3, 6 and 9 on the right. Anything else is centred. Rounding to 8 and
    // 16 keeps the popup on the cell grid that Row and Grid divide by.
    switch (placement) {
    case 1:
    case 4:
    case 7:
        x1 = area.left / 8 * 8;
        break;
    case 3:
    case 6:
    case 9:
        x1 = (Win.ScreenMaxX - w) / 8 * 8;
        break;
    default:
        x1 = (cx - w / 2) / 8 * 8;
        break;
    }
    switch (placement) {
    case 1:
    case 2:
    case 3:
        y1 = area.top / 16 * 16;
        break;
    case 7:
    case 8:
    case 9:
        y1 = (Win.ScreenMaxY - h) / 16 * 16;
        break;
    default:
        // With cy = 384 and 7 lines this gives 16 * (24 - 3) = 336.
        y1 = 16 * (cy / 16 - r.lines / 2);
        break;
    }
    x1 = std::max(0, x1), y1 = std::max(0, y1);

    int current = 1;
    uint8_t code = EndAccept;
    bool answeredD = false;
    // Each turn opens the popup afresh and starts at item 1, but keeps the values entered so far
    // and the place it was dragged to. The copies for Cancel are taken before this loop, so they
    // still hold the original values.
    for (bool show = true; show;) {
        r.popup = TPopupWindow{};
        r.popup.x1 = Wrap16(x1), r.popup.y1 = Wrap16(y1), r.popup.x2 = Wrap16(x1 + w),
        r.popup.y2 = Wrap16(y1 + h);
        r.popup.lineCount = Wrap16(r.lines);
        r.popup.cellAligned = 1;
        OpenPopup(r.popup);
        r.Grid();
        DrawDialog(r);
        SetArrowCursor();
        current = 1;
        code = EndAccept;
        bool fresh = true; // the dialog has just started on this item
        uint8_t previousOnItem = 0;
        WaitMouseRelease();
        int direction = 1;
        for (;;) {
            TDialogItem& it = items[current - 1];
            if (!IsEditable(it.kind)) {
                // Display-only rows are passed over in the direction of travel.
                if (direction < 0 && current == 1) direction = 1;
                code = direction < 0 ? EndUp : EndDown;
                // Passing a display-only last row counts as accepting it. If row 5 of 5 is
                // display-only, moving down from row 4 therefore ends the dialog instead of
                // stopping there.
                if (direction > 0 && current == r.n) code = EndAccept;
            } else {
                for (bool accepted = false; !accepted;) {
                    DrawPictureArea(r, current);
                    if (IsNumberKind(it.kind))
                        accepted = EditNumberItem(r, current, code);
                    else if (it.kind == 'T') {
                        Str255 text(it.text.view());
                        EditTextField(Wrap16(r.FieldColumn(it)), Wrap16(r.Row(current)),
                                      Wrap16(r.FieldWidth(it)), it.width == 1 ? 1 : 0, text, 274,
                                      261, code);
                        // Esc drops what was typed; otherwise trailing blanks are removed, so
                        // padding alone is no change.
                        if (code != EndCancel)
                            it.text = ShortString<16>(TrimTrailingSpaces(text.view()).view());
                        accepted = true;
                    } else if (IsYesNoKind(it.kind)) {
                        EditYesNoItem(r, current, code);
                        // Checked below together with the end codes: leaving a D item with yes
                        // closes the dialog without visiting the rows after it.
                        answeredD = it.kind == 'D' && it.value == 1.0f;
                        accepted = true;
                    } else {
                        EditListItem(r, current, code, !(fresh || previousOnItem == EndAccept));
                        accepted = true;
                    }
                    DrawField(r, current, false);
                    // The window was repainted during the edit and the popup is drawn over. It is
                    // redrawn in place, and EndGoOn keeps the current item.
                    if (ScreenFrame.ScreenState != 0) {
                        code = EndGoOn;
                        savedScreenState = ScreenFrame.ScreenState;
                        DrawDialog(r);
                    }
                }
            }
            fresh = false;
            const int before = current;
            // The mouse.
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            Cursor.MouseX = mx, Cursor.MouseY = my;
            // A button press ends the Yes/No editor while it is still held, so the place of the
            // click can replace that editor's end code here. The order of the tests matters: the
            // buttons lie inside the title bar, which would otherwise start a drag.
            if (GetMouseButtons() == 2) {
                auto inside = [&](const TButtonRect& b) {
                    return b.flag && b.x1 < mx && mx < b.x2 && b.y1 < my && my < b.y2;
                };
                const int px1 = r.popup.x1, px2 = r.popup.x2, py1 = r.popup.y1, py2 = r.popup.y2;
                if (inside(r.ok))
                    code = EndF1;
                else if (inside(r.cancel))
                    code = EndCancel;
                else if ((r.buttonMode == 1 || r.buttonMode == 2) && inside(r.extra))
                    code = 10;
                else if (placement != 0 && px1 < mx && mx < px2 && py1 < my && my < py1 + 22) {
                    DragPopup(r.popup);
                    // The new place is stored for a later reopening, and the grid columns have to
                    // follow the popup before anything else is drawn.
                    x1 = r.popup.x1, y1 = r.popup.y1;
                    r.Grid();
                    code = EndGoOn;
                } else if (r.toolItem >= 0 && px2 - 110 < mx && mx < px2 - 6 &&
                           r.PreviewBottom() - 143 < my && my < r.PreviewBottom() - 1) {
                    code = 11;
                } else if (px1 < mx && mx < px2 && r.FirstRowTop() < my && my < py2) {
                    // With the first row at pixel 192, a click at 230 gives 38 / 16 + 1 = row 3.
                    // EndGoOn stops the navigation below from moving on from that row.
                    current = std::clamp((my - r.FirstRowTop()) / 16 + 1, 1, r.n);
                    code = EndGoOn;
                }
            }
            Program.CurrentCommand = savedCommand;
            // Navigation.
            if (code == 1) code = EndAccept;
            // Only EndAccept can step past the last row, which ends the dialog; the up and down
            // codes stop at the first and last item.
            switch (code) {
            case EndAccept:
                ++current;
                direction = 1;
                break;
            case EndUp:
            case EndPgUp:
                direction = -1;
                if (current > 1) --current;
                break;
            case EndDown:
            case EndPgDn:
                direction = 1;
                if (current < r.n) ++current;
                break;
            case 11:
                RunToolChooser(r);
                code = EndGoOn;
                break;
            default:
                break;
            }
            previousOnItem = current == before ? code : 0;
            // The comparison is with the value at opening. The dialog then ends with code 10, the
            // same as for the third button.
            if ((count & kDialogEndOnFirstChange) && items[0].value != firstValue) code = 10;
            // The flag is tested with >=, so it has to stay above every other flag in count. The
            // end code is left as the last step set it.
            if (count >= kDialogClickOutsideEnds && GetMouseButtons() == 2 &&
                (mx < r.popup.x1 || mx > r.popup.x2 || my < r.popup.y1 || my > r.popup.y2))
                break;
            if (code == EndCancel || code == EndF1 || code == EndF2 || code == 10 || answeredD ||
                current > r.n)
                break;
        }
        ClosePopup(r.popup);
        // A repaint still pending once the popup is closed opens the dialog again, whatever ended
        // it.
        show = ScreenFrame.ScreenState != 0;
        if (show) savedScreenState = ScreenFrame.ScreenState;
    }
    ScreenFrame.ScreenState = savedScreenState;
    if (buttonMode != -1) UndimScreen();

    // Results.
    const int recorded = std::min(r.n, 20);
    // Clears decimals in 20 items, whatever their number, so that a code above 8 marks the item it
    // was given on. A caller that reuses its items for another run must set decimals again.
    for (int k = 0; k < std::max(recorded, 20); ++k) items[k].decimals = 0;
    if (code > 8 && current <= r.n) items[current - 1].decimals = code;
    uint8_t changed = 0;
    for (int k = 0; k < r.n; ++k) {
        // Cancel restores texts and values and leaves the changed flag at 0.
        if (code == EndCancel) {
            items[k].text = texts[static_cast<size_t>(k)];
            items[k].value = values[static_cast<size_t>(k)];
        } else if (!(items[k].text == texts[static_cast<size_t>(k)]) ||
                   items[k].value != values[static_cast<size_t>(k)]) {
            changed = 1;
        }
    }
    // Filled in last, because the clearing loop above would wipe the end code. minimum holds the
    // item the dialog ended on, or n + 1 if it was accepted past the last row; decimals holds the
    // end code and width the changed flag.
    TDialogItem& result = items[kDialogResultItem];
    result.minimum = static_cast<float>(std::min(current, r.n + 1));
    result.decimals = code;
    result.width = changed;
    // The lists are freed with the dialog, so choice items need a new list before each run.
    for (int k = 0; k < r.n; ++k)
        if (items[k].kind == 'A') items[k].list.reset();
    endCode = code;
    // With the click-outside flag the button may still be down on return, so the caller can still
    // see that click.
    if (count < kDialogClickOutsideEnds) WaitMouseRelease();
}

// Gives all items the same picture and turns off the tool preview. Placement 1 is passed on as 5
// and so means centred, not top left. The end code is not returned; callers read it from the
// result item.
void ParamDialogEx(const Str255& title, TDialogItem* items, uint16_t count,
                   const Str255& pictureKey, int16_t pictureWidth, int16_t pictureHeight,
                   int16_t placement) {
    for (int k = 0; k < (count & 127); ++k) {
        items[k].pictureKey = ShortString<39>(pictureKey.view());
        items[k].pictureWidth = pictureWidth;
        items[k].pictureHeight = pictureHeight;
        items[k].previewFlags = 0;
    }
    uint8_t endCode = 0;
    ParamDialog(title, items, count, placement == 1 ? 5 : placement, 0, endCode);
}

// Works like ParamDialogEx but passes -1 as buttonMode, so the screen is neither dimmed nor
// restored.
void ParamDialogNoDim(const Str255& title, TDialogItem* items, uint16_t count,
                      const Str255& pictureKey, int16_t pictureWidth, int16_t pictureHeight,
                      int16_t placement) {
    for (int k = 0; k < (count & 127); ++k) {
        items[k].pictureKey = ShortString<39>(pictureKey.view());
        items[k].pictureWidth = pictureWidth;
        items[k].pictureHeight = pictureHeight;
        items[k].previewFlags = 0;
    }
    uint8_t endCode = 0;
    ParamDialog(title, items, count, placement == 1 ? 5 : placement, -1, endCode);
}

void ParamDialogHelp(const Str255& title, TDialogItem* items, uint16_t count,
                     const Str255& pictureKey, int16_t pictureWidth, int16_t pictureHeight) {
    ParamDialogEx(title, items, count, pictureKey, pictureWidth, pictureHeight, 1);
}

// An empty picture size keeps the picture area at zero rows.
void ShowParamDialog(const Str255& title, TDialogItem* items, uint16_t count) {
    ParamDialogEx(title, items, count, Str255(), 0, 0, 1);
}

// Edits up to four numbers with three decimals between -9999.999 and 9999.999. The array has 20
// items although at most 4 are shown, as ParamDialog writes beyond the rows.
void EditValuesDialog(const Str255& title, const Str255& label1, float& value1,
                      const Str255& label2, float& value2, const Str255& label3, float& value3,
                      const Str255& label4, float& value4, int16_t count, uint8_t& endCode) {
    TDialogItem items[20];
    const Str255* labels[4] = {&label1, &label2, &label3, &label4};
    float* values[4] = {&value1, &value2, &value3, &value4};
    for (int k = 0; k < 4; ++k) {
        items[k].kind = 'S';
        items[k].width = 8;
        items[k].decimals = 3;
        items[k].minimum = -9999.999f;
        items[k].maximum = 9999.999f;
        items[k].label = ShortString<39>(labels[k]->view());
        items[k].value = *values[k];
    }
    ParamDialogEx(title, items, static_cast<uint16_t>(std::clamp<int16_t>(count, 1, 4)), Str255(),
                  0, 0, 1);
    // All four are copied back even if fewer were shown: hidden ones return unchanged, and after
    // Cancel the shown ones hold their old values again.
    for (int k = 0; k < 4; ++k) *values[k] = items[k].value;
    endCode = items[kDialogResultItem].decimals;
}

// Sets only the fields given here. Text, list, picture and preview flags keep what they had, which
// matters when an item is used again.
TDialogItem& SetDialogItem(TDialogItem& item, const Str255& label, char kind, float value,
                           float minimum, float maximum, int width, int decimals) {
    item.label = ShortString<39>(label.view());
    item.kind = kind;
    item.value = value;
    item.minimum = minimum;
    item.maximum = maximum;
    item.width = static_cast<uint8_t>(width);
    item.decimals = static_cast<uint8_t>(decimals);
    return item;
}

// The value is the number of the chosen entry counted from 1, so 2 stands for the second entry.
void SetChoiceItem(TDialogItem& item, int16_t label, float value,
                   std::initializer_list<Str255> entries) {
    SetDialogItem(item, GetText(label, -39), 'A', value, 1, static_cast<float>(entries.size()));
    item.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (const Str255& e : entries) {
        // The list holds a fixed number of entries; further ones are left out.
        if (k >= static_cast<int>(std::size(item.list->entries))) break;
        item.list->entries[k++] = ShortString<20>(e.view());
    }
}

} // namespace vumo
