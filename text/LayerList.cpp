/*
 * Runs a modal list of the layers from 0 to the highest one, at most 50, in which clicks either
 * toggle a flag per layer or pick the active layer. The mode number decides which, and also the
 * title, the action button, the counts and the geometry. LayerListDialog copies the caller's flags
 * and name into a TLayerListRun, lays it out, loops on mouse and keys, and copies them back at the
 * end. During the run OpenLayerListRun points to that local record, so that the repaint callback
 * and the rectangle queries can reach it.
 */
#include "text/LayerList.h"

#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int kRowHeight = 20, kRowWidth = 280;
constexpr uint32_t kFace = RgbColour(212, 208, 200);

// Modes in which a click on a row toggles its flag and the action button confirms. In the others a
// row click picks the active layer; mode 1 has separate boxes for its flags.
bool FlagMode(int16_t mode) {
    return mode == 2 || (mode >= 6 && mode <= 9) || mode == 11 || mode == 12;
}
// Gives the number DrawAll passes to GetText for the title; modes 0 and 1 take the default.
int16_t TitleOf(int16_t mode) {
    switch (mode) {
    case 2:
    case 10:
    case 12:
        return 188;
    case 3:
        return 644;
    case 4:
        return 190;
    case 5:
        return 191;
    case 6:
        return 194;
    case 7:
        return 740;
    case 8:
        return 741;
    case 9:
        return 524;
    case 11:
        return 2354;
    default:
        return 189;
    }
}

// State of one run of the dialog. The rectangles and column values are valid only after Layout,
// and the arrays hold layers 0 to 50.
struct TLayerListRun {
    int16_t mode = 0, input = 0;
    uint8_t flags[51] = {};
    Str255 name;
    int16_t length = 255;
    TLayerTextStats stats[51];
    TPopupWindow popup;
    int rowsPerColumn = 1, extra = 0, boxWidth = 0;
    TButtonRect close, action, nameField, below;
    int32_t selectionRecords = 0;

    // The cap keeps every loop over the rows inside flags and stats.
    int16_t Highest() const { return std::min<int16_t>(LayerFiles.HighestLayer, 50); }
    // Layers fill the first column downwards, then the second. With 11 rows per column and extra
    // 0, layer 13 is in column 1, row 2, so it starts 296 pixels right of and 88 below the popup's
    // corner. In mode 1 extra is 4, which moves the second column 32 pixels further to make room
    // for the boxes.
    TButtonRect Row(int layer) const {
        const int column = layer / rowsPerColumn, row = layer % rowsPerColumn;
        const int x = popup.x1 + ((extra + 35) * column + 2) * 8;
        const int y = popup.y1 + 48 + kRowHeight * row;
        return TButtonRect{1, Wrap16(x), Wrap16(y), Wrap16(x + kRowWidth - 1),
                           Wrap16(y + kRowHeight - 1)};
    }
    // Starts one pixel right of the row, so a click cannot hit both. Outside mode 1 boxWidth is 0
    // and the rectangle has no area.
    TButtonRect Box(int layer) const {
        const TButtonRect r = Row(layer);
        return TButtonRect{1, Wrap16(r.x2 + 1), r.y1, Wrap16(r.x2 + boxWidth), r.y2};
    }
    // Whether the row shows its layer's colours: flagged, and every row of the delete list.
    bool Coloured(int layer) const { return mode == 6 || flags[layer] != 0; }

    Str255 NumberText(int layer) const {
        int32_t count = LayerRecordCountOf(static_cast<int16_t>(layer));
        // In these modes the active layer's count includes the records of the selection file,
        // which are counted once when the dialog opens.
        if (layer == LayerFiles.ActiveLayer && (mode == 0 || mode == 1 || mode == 4 || mode == 6))
            count += selectionRecords;
        const bool withLines = mode == 0 || mode == 1 || mode == 2 || mode == 5 || mode == 7 ||
                               mode == 8 || mode == 12;
        std::string t = withLines
                            ? std::to_string(count) + " / " + std::to_string(stats[layer].Lines)
                            : "  " + std::to_string(count);
        // The text is exactly 12 characters wide unless the count alone is longer. "120 / 8" gets
        // five leading blanks, while "1234567 / 123456" is too long and shrinks to the count.
        if (t.size() > 12) t = std::to_string(count);
        if (t.size() < 12) t.insert(0, 12 - t.size(), ' ');
        return Str255(t);
    }
    Str255 Label(int layer, int room) const {
        std::string number = std::to_string(layer);
        if (number.size() < 2) number.insert(0, 1, ' ');
        TToolRecord tool{};
        // The layer number serves as the tool number, so the label shows the name of the tool with
        // the same number.
        GetTool(static_cast<int16_t>(layer), tool);
        std::string name(TrimTrailingSpaces(tool.Name.view()).view());
        // The tool's name loses its end until the label fits beside the number.
        while (!name.empty() && TextWidthSmall(Str255(number + " " + name)) > room) name.pop_back();
        return Str255(name.empty() ? number : number + " " + name);
    }
    void DrawLayerRow(int layer, bool pressed) {
        const TButtonRect r = Row(layer);
        const bool coloured = Coloured(layer);
        const int16_t n = static_cast<int16_t>(layer);
        // Colours are looked up only for layers below kLayerCount; other rows get the plain pair
        // 15 and 7.
        const TColourCode fill = coloured && layer < kLayerCount ? LayerColour(n) : 15;
        const TColourCode text = coloured && layer < kLayerCount ? LayerLabelTextColour(n) : 7;
        // Drawn with an empty label because the row needs two texts, one at each end. They must
        // follow, or the button would cover them.
        DrawTextButton(Str255(), r, fill, text, pressed);
        const Str255 number = NumberText(layer);
        const int numberWidth = TextWidthSmall(number);
        SetColour(text);
        const int16_t y = Wrap16(r.y1 + 5);
        // The label gets what the count leaves over: a count 80 pixels wide leaves 280 - 8 - 80 -
        // 8 - 4 = 180.
        DrawTextSmall(Wrap16(r.x1 + 4), y, Label(layer, kRowWidth - 8 - numberWidth - 8 - 4));
        DrawTextSmall(Wrap16(r.x2 - 4 - numberWidth), y, number);
        // In the delete list every row is coloured, so a cross shows which ones are flagged.
        if (mode == 6 && flags[layer]) {
            SetColour(12);
            SetLineStyle(0, 0, 1);
            DrawLine(Wrap16(r.x1 + 4), Wrap16(r.y1 + 4), Wrap16(r.x2 - 4), Wrap16(r.y2 - 4));
            DrawLine(Wrap16(r.x1 + 4), Wrap16(r.y2 - 4), Wrap16(r.x2 - 4), Wrap16(r.y1 + 4));
        }
        if (mode == 1) {
            const TButtonRect b = Box(layer);
            DrawIconButton(Str255(flags[layer] ? "Eingabe" : "leer"), b, kFace, flags[layer] == 0);
        }
    }
    void DrawNameField() {
        if (!(mode == 7 && input == 3)) return;
        const TButtonRect& f = nameField;
        FillRectangleRgb(f.x1, f.y1, f.x2, f.y2, RgbColour(220, 220, 220));
        DrawSunkenFrame(f.x1, f.y1, f.x2, f.y2);
        const Str255 label = TrimTrailingSpaces(GetText(2086, -29).view());
        SetColour(0);
        DrawTextSmall(Wrap16(f.x2 - 4 - TextWidthSmall(label)), Wrap16(f.y1 + 4), label);
        // Text cells are 8 by 16 pixels, hence the divisions; Layout puts the field's top on a
        // multiple of 16 so that the text lines up with it.
        WriteCellText(Wrap16(f.x1 / 8 + 1), Wrap16(f.y1 / 16), CopyStr(name.view(), 1, 67), 261,
                      274);
    }
    // Paints the whole dialog from the current state, background first, so it serves for the first
    // drawing and for repaints.
    void DrawAll() {
        HideMouseCursor();
        FillRectangleRgb(popup.x1, popup.y1, popup.x2, popup.y2, kFace);
        DrawRaisedFrame(popup.x1, popup.y1, popup.x2, popup.y2);
        Str255 title = GetText(TitleOf(mode), -29);
        if (mode == 11) title = CopyStr(title.view(), 1, 20);
        SetColour(0);
        DrawTextSmall(Wrap16(popup.x1 + 16), Wrap16(popup.y1 + 14), title);
        DrawButton(Str255("Esc"), Str255("Abbruch"), close, 260, 274, 0);
        const Action a = ActionOf();
        DrawButton(a.label, Str255(a.key), action, 260, 274, 0);
        for (int n = 0; n <= Highest(); ++n) DrawLayerRow(n, false);
        DrawNameField();
    }
    struct Action {
        Str255 label;
        const char* key;
    };
    Action ActionOf() const {
        // Modes 6, 7 and 8 are flag modes too, so they must be tested before FlagMode or they
        // would get the general label.
        if (mode == 6) return {GetText(134, -20), "Loeschen"};
        if (mode == 7) return {GetText(193, -20), "ExportFr"};
        if (mode == 8) return {GetText(193, -20), "ExpGrafi"};
        if (FlagMode(mode)) return {GetText(192, -20), "OK"};
        // The choosing modes name the active layer on the button.
        return {Str255(std::to_string(LayerFiles.ActiveLayer)), ""};
    }
    void Layout() {
        // Half the layers, rounded up: with highest layer 20 there are 21 layers, and (20 + 2) / 2
        // gives columns of 11 and 10.
        rowsPerColumn = std::max(1, (Highest() + 2) / 2);
        extra = mode == 1 ? 4 : 0;
        boxWidth = mode == 1 ? 24 : 0;
        // Eleven rows without a name field give 283 pixels; input 3 adds three row heights, 343 in
        // all.
        const int height = (rowsPerColumn + input) * kRowHeight + 63;
        const int width = mode == 1 ? 648 : 592;
        // The dialog sits at the right edge at the top, except in mode 2, where it is centred.
        // Positions left of or above the screen are raised to 0 below.
        int x1 = Win.ScreenMaxX - width, y1 = 0;
        if (mode == 2) {
            x1 = (Win.ScreenMaxX + 1) / 2 - width / 2;
            y1 = (Win.ScreenMaxY + 1) / 2 - height / 2;
        }
        x1 = std::max(0, x1), y1 = std::max(0, y1);
        popup = TPopupWindow{};
        popup.x1 = Wrap16(x1), popup.y1 = Wrap16(y1);
        popup.x2 = Wrap16(x1 + width), popup.y2 = Wrap16(y1 + height);
        popup.lineCount = Wrap16(height / 16 + 2);
        const int x2 = popup.x2;
        close = TButtonRect{1, Wrap16(x2 - 144), Wrap16(y1 + 8), Wrap16(x2 - 16), Wrap16(y1 + 44)};
        action =
            TButtonRect{1, Wrap16(x2 - 272), Wrap16(y1 + 8), Wrap16(x2 - 144 - 4), Wrap16(y1 + 44)};
        const int belowY = y1 + 52 + kRowHeight * rowsPerColumn;
        below = TButtonRect{1, Wrap16(x1 + 320), Wrap16(belowY), Wrap16(x1 + 576),
                            Wrap16(belowY + kRowHeight - 1)};
        const int nameY = (popup.y2 - 40) / 16 * 16;
        nameField =
            TButtonRect{static_cast<uint8_t>(mode == 7 && input == 3 ? 1 : 0), Wrap16(x1 + 16),
                        Wrap16(nameY), Wrap16(x2 - 16), Wrap16(nameY + kRowHeight - 1)};
    }
};

// The repaint callback takes no argument, so it finds the running dialog here. The pointer refers
// to a local of LayerListDialog and must be null again before that function returns.
TLayerListRun* OpenLayerListRun = nullptr;
VUMO_STATE(OpenLayerListRun, Command);

void RepaintLayerList() {
    if (OpenLayerListRun) OpenLayerListRun->DrawAll();
}

bool Hit(const TButtonRect& r, int16_t x, int16_t y) {
    // All four edges belong to the rectangle; one with flag 0 is never hit.
    return r.flag && r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

// Draws the part pressed until the button is let go.
void PressUntilRelease(TLayerListRun& d, int layer) {
    // A layer of -1 just waits. A row is left drawn pressed, so the caller has to draw it again.
    if (layer >= 0) d.DrawLayerRow(layer, true);
    WaitMouseRelease();
}

} // namespace

bool LayerListDialog(int16_t mode, uint8_t (&flags)[51], int16_t input, int16_t length,
                     Str255& name) {
    // Esc in the list closes it; it is no cancel of the command that opened it.
    const int32_t pending = PendingErrorCode;
    DimScreen(80);
    TLayerListRun d;
    d.mode = mode;
    // Any input other than 3, or a mode other than 7, counts as no name field.
    d.input = mode == 7 && input == 3 ? 3 : 0;
    d.length = length;
    d.name = name;
    std::copy(std::begin(flags), std::end(flags), d.flags);
    CountLayerTextStats(d.stats);
    if (Drawing.MarkActive) d.selectionRecords = VectorFileRecordCount(SelectionFileName().view());
    d.Layout();
    HideMouseCursor();
    // Set before the popup opens with its callback, so a repaint finds the dialog from the start.
    OpenLayerListRun = &d;
    OpenPopupWithCallback(RepaintLayerList, d.popup);
    d.DrawAll();
    SetArrowCursor();
    // Lets the click that opened the list end, so that it is not taken as a click inside it.
    WaitMouseRelease();
    bool chosen = false, changed = false;
    for (;;) {
        TrackMouse();
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            d.DrawAll();
            continue;
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons >= 4 || Track.KeyCode == 27) break;
        if (Track.KeyCode == 59) {
            chosen = true;
            break;
        }
        if (buttons != 2) continue;
        const int16_t x = Cursor.MouseX, y = Cursor.MouseY;
        if (Hit(d.nameField, x, y)) {
            PressUntilRelease(d, -1);
            uint8_t code = 0;
            // Editing works on a copy, so a cancelled edit leaves the name as it was.
            Str255 edited = CopyStr(d.name.view(), 1, 67);
            EditTextField(Wrap16(d.nameField.x1 / 8 + 1), Wrap16(d.nameField.y1 / 16), 67, 0,
                          edited, 274, 261, code);
            if (code != EndCancel) d.name = edited;
            d.DrawNameField();
            continue;
        }
        const bool choosing = !FlagMode(mode);
        // The strip under the rows acts like the action button. In mode 10 both are ignored and
        // the list stays open; in the other choosing modes they close it with the active layer
        // kept and a false result.
        if (Hit(d.below, x, y) || Hit(d.action, x, y)) {
            PressUntilRelease(d, -1);
            if (mode == 10) continue;
            chosen = !choosing;
            break;
        }
        if (Hit(d.close, x, y)) {
            PressUntilRelease(d, -1);
            break;
        }
        int hit = -1;
        for (int n = 0; n <= d.Highest() && hit < 0; ++n)
            if (Hit(d.Row(n), x, y)) hit = n;
        if (hit >= 0) {
            PressUntilRelease(d, hit);
            if (!choosing) {
                d.flags[hit] = d.flags[hit] ? 0 : 1;
                d.DrawLayerRow(hit, false);
                continue;
            }
            d.DrawLayerRow(hit, false);
            // Picking the layer that is already active closes the list with a false result, except
            // in modes 4 and 10, where it counts as a choice.
            if (mode == 4 || mode == 10 || hit != LayerFiles.ActiveLayer) {
                SetActiveLayer(static_cast<int16_t>(hit));
                chosen = true;
            }
            break;
        }
        if (mode == 1) {
            for (int n = 0; n <= d.Highest(); ++n)
                if (Hit(d.Box(n), x, y)) {
                    WaitMouseRelease();
                    d.flags[n] = d.flags[n] ? 0 : 1;
                    d.DrawLayerRow(n, false);
                    changed = true;
                    // Leaves only the search over the boxes; the dialog goes on, so several boxes
                    // can be switched in one run.
                    break;
                }
            continue;
        }
        // In mode 2 a click beside the dialog closes it.
        if (mode == 2 &&
            !Hit(TButtonRect{1, d.popup.x1, d.popup.y1, d.popup.x2, d.popup.y2}, x, y)) {
            WaitMouseRelease();
            break;
        }
    }
    // Copied back on every exit, Esc included, so in a flag mode the caller must test the result
    // before acting on the flags.
    std::copy(std::begin(d.flags), std::end(d.flags), flags);
    name = CopyStr(d.name.view(), 1, length);
    // Cleared before the popup closes, so a repaint during closing does not draw the list again.
    OpenLayerListRun = nullptr;
    ClosePopupWithCallback(d.popup);
    UndimScreen();
    PendingErrorCode = pending;
    // Mode 1 reports whether a box was switched, even if the list was left with Esc or a layer was
    // picked.
    return mode == 1 ? changed : chosen;
}

bool ShowLayerList(int16_t mode, uint8_t (&flags)[51]) {
    Str255 scratch;
    // With input 0 there is no name field, so the name is just a placeholder and is dropped.
    return LayerListDialog(mode, flags, 0, 255, scratch);
}

TButtonRect LayerListRowRect(int layer) {
    // Gives an empty rectangle when no list is open or the layer has no row.
    if (!OpenLayerListRun || layer < 0 || layer > OpenLayerListRun->Highest()) return {};
    return OpenLayerListRun->Row(layer);
}

TButtonRect LayerListActionRect() {
    return OpenLayerListRun ? OpenLayerListRun->action : TButtonRect{};
}

} // namespace vumo
