// The tool-slot panel of stamp mode: which tool-path layer files the stamp views draw, and the
// two yes/no choices of the slots.
#include "cam/CorrectionSettings.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

// The slots are drawn in four rows of three, and the panel's height and the text below them rest
// on that.
constexpr int kPanelSlots = 12;
constexpr int kSlotRecords = 500;
constexpr TColourCode kGrey = 272, kPanelBackground = 260;

} // namespace

TToolSlotLook ToolSlotLook(int n) {
    TToolSlotLook look;
    const Str255 name = WLayerFileName(n);
    if (!FileExistsChecked(name.view())) return look;
    std::vector<TVectorRecord> records(kSlotRecords);
    TFile f;
    AssignFileChecked(f, name.view());
    ResetFileChecked(f, 1, 0);
    // A file that cannot be opened keeps the default look.
    if (f.state == FileState::Closed) return look;
    uint32_t got = 0;
    BlockReadLongChecked(f, records.data(), sizeof(TVectorRecord) * kSlotRecords, got);
    CloseFileChecked(f);
    // The division drops a record that is cut off at the end of the file.
    const size_t count = got / sizeof(TVectorRecord);
    // The colour record is expected as the sixth record of the file; anything else there leaves
    // the default look.
    if (count < 6 || records[5].Op != OpTool2) return look;
    uint32_t rgb = 0;
    // The colour lies as raw bits in the float field Z, so the bytes are copied; a numeric
    // conversion would give another value.
    std::memcpy(&rgb, &records[5].Z, sizeof rgb);
    look.colour = RgbToColourCode(rgb);
    // The first 12 records count as the tool block. A file of 12 records or fewer therefore has no
    // path, and the search for 3D lines starts at index 12.
    if (count <= 12) look.kind = "-";
    for (size_t i = 12; i < count; ++i)
        if (records[i].Op == OpLine3D) look.kind = "3D";
    return look;
}

namespace {

// State of the open panel. Clicks change only the copy c. The button rectangles are filled while
// the panel is drawn, so DrawPanel has to run before a click can be tested.
struct TPanel {
    TCorrectionSettings c;
    TToolSlotLook looks[kPanelSlots];
    TPopupWindow popup;
    TButtonRect ok, cancel, slots[kPanelSlots];

    // Text cells are 8 pixels wide and 16 high. With the popup at 160, 64 the two lines stand in
    // rows 14 and 15, and their fields start in column 49.
    int16_t LineRow(int line) const { return static_cast<int16_t>(popup.y1 / 16 + 10 + line); }
    int16_t LineColumn() const { return static_cast<int16_t>(popup.x1 / 8 + 29); }
};

// Slots 10 and 11 carry fixed texts; the others show their kind, padded to nine characters, and
// then their number.
Str255 SlotLabel(const TPanel& p, int n) {
    if (n == 10) return GetText(1439, -12);
    if (n == 11) return GetText(1440, -12);
    std::string label = p.looks[n].kind;
    label.resize(9, ' ');
    return Str255(label + "#" + std::string(IntToStr32(n, 2).view()));
}

void DrawSlotButton(TPanel& p, int n) {
    HideMouseCursor();
    const bool inUse = p.c.SlotInUse[n] != 0;
    DrawTextButton(SlotLabel(p, n), p.slots[n], inUse ? p.looks[n].colour : kGrey, 274, false);
}

// Returns a reference, so the same call serves to read the line's byte and to store into it.
uint8_t& LineByte(TPanel& p, int line) {
    return line == 0 ? p.c.ShownPaths : p.c.ClearingDrawOrder;
}

// A stored 1 is shown as N and every other value as J.
void DrawPanelLine(TPanel& p, int line) {
    HideMouseCursor();
    const int16_t row = p.LineRow(line);
    WriteCellText(static_cast<int16_t>(p.popup.x1 / 8 + 1), row,
                  PadRight(GetText(line == 0 ? 671 : 1284, -27).view(), 27), kPanelBackground, 274);
    WriteCellText(p.LineColumn(), row,
                  PadRight(YesNoText(LineByte(p, line) == 1 ? 'N' : 'J').view(), 9), 261, 274);
}

void DrawPanel(TPanel& p) {
    HideMouseCursor();
    DrawOkCancelTitle(p.popup.x1, p.popup.y1, p.popup.x2, p.popup.y2, GetText(920, -39), p.ok,
                      p.cancel);
    FillRectangleRgb(static_cast<int16_t>(p.popup.x1 + 2), static_cast<int16_t>(p.popup.y1 + 24),
                     static_cast<int16_t>(p.popup.x2 - 2), static_cast<int16_t>(p.popup.y2 - 2),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    // Slot 7 has column 1 and row 2, so its button starts at x 160 + 16 + 104 = 280 and y 64 + 32
    // + 56 = 152. The rectangle is kept for the click test.
    for (int n = 0; n < kPanelSlots; ++n) {
        const int16_t x = static_cast<int16_t>(p.popup.x1 + 16 + 104 * (n % 3));
        const int16_t y = static_cast<int16_t>(p.popup.y1 + 32 + 28 * (n / 3));
        p.slots[n] =
            TButtonRect{1, x, y, static_cast<int16_t>(x + 96), static_cast<int16_t>(y + 22)};
        DrawSlotButton(p, n);
    }
    SetColour(274);
    DrawTextSmall(static_cast<int16_t>(p.popup.x1 + 16), static_cast<int16_t>(p.popup.y1 + 148),
                  GetText(188, -39));
    DrawPanelLine(p, 0);
    DrawPanelLine(p, 1);
}

// The edges belong to the button, and a rectangle whose flag is 0 is never hit.
bool Inside(const TButtonRect& b, int16_t x, int16_t y) {
    return b.flag && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// Gives the yes/no line under a point, or -1. Row 14, for example, takes the y values 224 to 239.
int LineAt(const TPanel& p, int16_t x, int16_t y) {
    if (x < p.popup.x1 || x > p.popup.x2) return -1;
    for (int line = 0; line < 2; ++line)
        if (y / 16 == p.LineRow(line)) return line;
    return -1;
}

// The choices behind a yes/no line's list key; the entry's number - 1 is stored.
void LineMenu(TPanel& p, int line) {
    TIconMenu m;
    InitIconMenuBox(m);
    const int16_t first[2][3] = {{1441, 1440, 1442}, {1443, 1444, 1445}};
    for (int i = 0; i < 3; ++i) m.texts[i] = ShortString<49>(GetText(first[line][i], -39).view());
    ShowIconMenu(m);
    // Leaving the menu without a choice keeps the old value; entry 2 stores 1, which the line
    // shows as N.
    if (m.result >= 1 && m.result <= 3) LineByte(p, line) = static_cast<uint8_t>(m.result - 1);
}

// Edits the yes/no lines starting with one of them, until a key or a click ends the edit.
void EditLines(TPanel& p, int line) {
    TChoiceOption options[6];
    YesNoOptions(options);
    for (;;) {
        char answer = LineByte(p, line) == 1 ? 'N' : 'J';
        uint8_t code = EndGoOn;
        EditYesNoField(answer, options, p.LineColumn(), p.LineRow(line), code);
        if (answer == 'N')
            LineByte(p, line) = 1;
        else if (answer == 'J')
            LineByte(p, line) = 0;
        // The list key opens the menu, after which the whole panel is drawn again and the same
        // line is edited further.
        if (code == EndF2) {
            WaitMouseRelease();
            LineMenu(p, line);
            DrawPanel(p);
            continue;
        }
        DrawPanelLine(p, line);
        // With only two lines, up and down both lead to the other one.
        if (code == EndDown || code == EndUp) {
            line = 1 - line;
            continue;
        }
        if (GetMouseButtons() == 2) {
            int16_t x = 0, y = 0;
            ReadMouse(x, y);
            const int other = LineAt(p, x, y);
            if (other >= 0 && other != line) {
                line = other;
                continue;
            }
        }
        return; // the click that ended the edit goes to the panel
    }
}

} // namespace

// Runs the panel until OK, Cancel, Esc, a button state of 4 or more, or a changed screen state
// ends it. Only OK sets save, so every other way out leaves the stored group as it was.
void EditToolSlots() {
    TPanel p;
    ReadParamGroup(kCorrectionGroup, p.c);
    for (int n = 0; n < kPanelSlots; ++n) p.looks[n] = ToolSlotLook(n);
    HideMouseCursor();
    p.popup.x1 = 160, p.popup.y1 = 64;
    // Gives a popup 42 columns wide and 13 rows high, which ends at x 495 and y 271.
    p.popup.x2 = static_cast<int16_t>(p.popup.x1 + 8 * 42 - 1);
    p.popup.lineCount = 13;
    p.popup.y2 = static_cast<int16_t>(p.popup.y1 + 16 * p.popup.lineCount - 1);
    p.popup.cellAligned = 1;
    OpenPopup(p.popup);
    DrawPanel(p);
    WaitMouseRelease();
    bool save = false;
    for (;;) {
        PumpAndUpdateButtons();
        if (ScreenFrame.ScreenState != 0) break;
        if (KeyPressed()) {
            const uint8_t key = ReadKey();
            if (key == 27) break;
            // A key code of 0 announces a second code, which is read away so that it is not taken
            // for a key of its own.
            if (key == 0 && KeyPressed()) ReadKey();
            continue;
        }
        const uint8_t b = GetMouseButtons();
        if (b == 0) {
            // Without a button or key the loop sleeps up to the limit instead of spinning.
            WaitForInput(kInputWaitLimitMs);
            continue;
        }
        if (b >= 4) break;
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        if (Inside(p.ok, x, y)) {
            save = true;
            break;
        }
        if (Inside(p.cancel, x, y)) break;
        if (const int line = LineAt(p, x, y); line >= 0) {
            // No wait for the release here: the click that ended the edit may still be held, and
            // the next round tests it against the buttons.
            EditLines(p, line);
            continue;
        }
        for (int n = 0; n < kPanelSlots; ++n)
            if (Inside(p.slots[n], x, y)) {
                p.c.SlotInUse[n] = p.c.SlotInUse[n] ? 0 : 1;
                DrawSlotButton(p, n);
            }
        // Without this wait a held button would switch the slot back and forth in every round.
        WaitMouseRelease();
    }
    WaitMouseRelease();
    ClosePopup(p.popup);
    if (save) WriteParamGroup(kCorrectionGroup, p.c);
}

} // namespace vumo
