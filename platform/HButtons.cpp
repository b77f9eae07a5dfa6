/*
 * Draws text, icon and glyph buttons and a column of four scroll boxes, and runs a drop-down list
 * until the user chooses an entry or leaves it. The button routines fill a rectangle up to one
 * pixel before its right and bottom edge, frame it and add icon and text; the scroll boxes use
 * their full rectangle and hand it back for hit tests. The list works in text cells of 8 by 16
 * pixels, polls through TrackMouse and reports how it was left as a number in list.result. While
 * an open list waits, WaitingList points to it, so that OpenDropDownTexts can tell its entries.
 */
#include "platform/HButtons.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HChoiceLists.h"
#include "platform/HCursor.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vumo {

namespace {
// The list that waits for a choice now (for sessions that check what it offers).
const TDropDownList* WaitingList = nullptr;
VUMO_STATE(WaitingList, Command);

// The scheme colour as the screen keeps it (red in bits 16-23), for keyed bitmaps.
uint32_t ScreenColour(uint32_t platform) {
    return SwapRedBlue(platform);
}
// The three colour parts are equal, so the value reads the same with red and blue swapped and
// needs no ScreenColour.
constexpr uint32_t kLightGrey = 0xC0C0C0;

// Codes 0 and 260 stand for scheme colours and are filled directly; every other code goes through
// the fill style, which leaves the current fill and line style changed.
void FillByCode(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TColourCode fill) {
    if (fill == 0)
        FillRectangleRgb(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorBack));
    else if (fill == 260)
        FillRectangleRgb(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    else {
        SetFillStyle(1, fill);
        SetLineStyle(0, 0, 1);
        DrawRectangle(x1, y1, x2, y2);
    }
}

// What DrawButton shows when the first character of a label is a control code instead of text: the
// bitmap, whether it is centred, and when the small mark is added.
struct TGlyphLabel {
    const char* key;
    bool centred;
    int marker; // 0 never, 1 always, 2 unless workspace 5, 3 only in workspace 1
};
// Indexed by the character code itself. Entries 0 and 5 are placeholders that DrawButton never
// looks up, and they must stay to keep the other codes in place.
constexpr TGlyphLabel kGlyphLabels[17] = {
    {"", false, 0},
    {"MarkAbLi", true, 0},
    {"MarkAb", true, 0},
    {"MarkAbRe", true, 0},
    {"MarkLinks", true, 0},
    {"", false, 0},
    {"MarkRechts", true, 0},
    {"MarkSuch", true, 1},
    {"MarkHoch", true, 0},
    {"MarkHochR", true, 0},
    {"MarkStPkt", true, 0},
    {"GrafikZoomP", false, 2},
    {"GrafikZoomM", false, 2},
    {"GrafikNorm", false, 3},
    {"GrafikNeu", false, 0},
    {"FRSpur", false, 1},
    {"MarkSuch", true, 0},
};

// The scroll glyphs as stored: 'X' ink, '.' background.
constexpr const char* kSingleArrow[16] = {
    "......XXXX......", "......XXXX......", "......XXXX......", ".XX...XXXX...XX.",
    ".XXX..XXXX..XXX.", "..XXX.XXXX.XXX..", "..XXXXXXXXXXXX..", "...XXXXXXXXXX...",
    "...XXXXXXXXXX...", "....XXXXXXXX....", "....XXXXXXXX....", ".....XXXXXX.....",
    ".....XXXXXX.....", "......XXXX......", "......XXXX......", ".......XX.......",
};
// As stored this one points up while the single arrow points down, so the turned flags in
// DrawScrollButtons differ between the two for the same direction.
constexpr const char* kDoubleArrow[16] = {
    "................", ".......XX.......", "......XXXX......", ".....XXXXXX.....",
    "....XXXXXXXX....", "...XXXX..XXXX...", "..XXXX....XXXX..", ".XXXX..XX..XXXX.",
    "XXXX..XXXX..XXXX", "XXX..XXXXXX..XXX", "....XXXXXXXX....", "...XXXXXXXXXX...",
    "..XXXXXXXXXXXX..", ".XXXXXXXXXXXXXX.", "XXXXXXXXXXXXXXXX", "................",
};

void DrawScrollGlyph(int16_t x, int16_t y, const char* const* pattern, bool turned) {
    uint8_t raster[sizeof(TRasterHeader) + 16 * 4];
    TRasterHeader h;
    h.Width = 16;
    h.Height = 1;
    std::memcpy(raster, &h, sizeof h);
    for (int r = 0; r < 16; ++r) {
        const char* row = pattern[turned ? 15 - r : r];
        for (int c = 0; c < 16; ++c) {
            const char ch = row[turned ? 15 - c : c];
            const uint32_t v = ch == 'X' ? 0x000000 : kLightGrey;
            // Copied bytewise because the pixels lie behind the header in a byte buffer, which
            // promises no alignment for 32-bit writes.
            std::memcpy(raster + sizeof h + 4 * c, &v, 4);
        }
        DrawRaster32(x, Wrap16(y + r), raster);
    }
}

// Stores the rectangle in b before drawing, so the caller can test the mouse against just what was
// drawn. The glyph covers x1 + 1 to x1 + 16, so a box narrower than 17 would have its frame
// overdrawn.
void ScrollBox(TButtonRect& b, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               const char* const* glyph, bool turned) {
    b = TButtonRect{1, x1, y1, x2, y2};
    FillRectangleRgb(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    SetColour(274);
    SetLineStyle(0, 0, 1);
    DrawFrame(x1, y1, x2, y2);
    DrawScrollGlyph(Wrap16(x1 + 1), Wrap16(y1 + 1), glyph, turned);
}

} // namespace

// All four edges count as inside. Neighbouring scroll boxes share an edge, so there both match and
// the order of the caller's tests decides.
bool MouseInButton(const TButtonRect& r) {
    return Cursor.MouseX >= r.x1 && Cursor.MouseX <= r.x2 && Cursor.MouseY >= r.y1 &&
           Cursor.MouseY <= r.y2;
}

void DrawButton(const Str255& label, const Str255& iconKey, TButtonRect rect, TColourCode fill,
                TColourCode textColour, int16_t state) {
    if (rect.x2 - rect.x1 <= 0 || rect.y2 - rect.y1 <= 0) return;
    int16_t x1 = rect.x1;
    const int16_t y1 = rect.y1, x2 = Wrap16(rect.x2 - 1), y2 = Wrap16(rect.y2 - 1);
    FillByCode(x1, y1, x2, y2, fill);
    // State 0 is raised, 1 and 2 are sunken; any other value leaves the button flat, without a
    // frame.
    if (state == 0)
        DrawRaisedFrame(x1, y1, x2, y2);
    else if (state == 1 || state == 2)
        DrawSunkenFrame(x1, y1, x2, y2);
    int16_t cx = Wrap16((x1 + x2) / 2);
    const int16_t cy = Wrap16((y1 + y2) / 2);
    // A button without a label still shows its icon (the flat icon buttons of the tool bar).
    if (label.Length() == 0 && iconKey.Length() == 0) return;
    Str255 text = label, key = iconKey;
    bool marker = false;
    // The cast to an unsigned byte keeps characters above 127 from turning negative and passing
    // for a control code.
    const auto code = label.Length() > 0 ? static_cast<uint8_t>(label[1]) : uint8_t{0};
    if (code >= 1 && code <= 16 && code != 5) {
        const TGlyphLabel& g = kGlyphLabels[code];
        key = Str255(g.key);
        // The blank replaces the control code, which must not be drawn as text.
        text = Str255(" ");
        // Moves x1 so that the icon, drawn at x1 + 6, is centred: with cx 119, x1 becomes 105 and
        // the 16 pixel icon covers 111 to 126. The mark drawn at the end follows the moved x1 too.
        if (g.centred) x1 = Wrap16(cx - 14);
        const TWorkspace ws = Program.Workspace;
        marker = g.marker == 1 || (g.marker == 2 && ws != 5) || (g.marker == 3 && ws == 1);
    }
    if (key.Length() > 0) {
        if (fill == 0)
            DrawNamedBitmapKeyed(Wrap16(x1 + 6), Wrap16(cy - 8), 16, 16, key, kLightGrey,
                                 ScreenColour(static_cast<uint32_t>(Scheme.UiColorBack)));
        else
            DrawNamedBitmap(Wrap16(x1 + 6), Wrap16(cy - 8), 16, 16, key, host::RopSrcCopy);
        // The text is centred on cx, so the shift makes room for the icon on its left.
        cx = Wrap16(cx + 12);
    }
    SetColour(textColour);
    ResetDrawMode();
    SetTextJustify(1, 2);
    DrawTextAlt(cx, Wrap16(cy - 4), text);
    SetTextJustify(0, 2);
    if (marker) DrawMarkF2(x1);
}

// A label that starts with a glyph code still becomes a glyph button here, since DrawButton
// decides that by the label and not by the icon key.
void DrawTextButton(const Str255& label, const TButtonRect& rect, TColourCode fill,
                    TColourCode textColour, bool pressed) {
    DrawButton(label, Str255(), rect, fill, textColour, pressed ? 1 : 0);
}

// The fill is an RGB value here, not a colour code as in DrawButton and DrawPanelIconButton.
void DrawIconButton(const Str255& iconKey, const TButtonRect& rect, uint32_t fill, bool pressed) {
    if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1) return;
    const int16_t x2 = Wrap16(rect.x2 - 1), y2 = Wrap16(rect.y2 - 1);
    FillRectangleRgb(rect.x1, rect.y1, x2, y2, fill);
    if (pressed)
        DrawSunkenFrame(rect.x1, rect.y1, x2, y2);
    else
        DrawRaisedFrame(rect.x1, rect.y1, x2, y2);
    if (iconKey.Length() > 0)
        DrawNamedBitmapKeyed(Wrap16((rect.x1 + rect.x2) / 2 - 8),
                             Wrap16((rect.y1 + rect.y2) / 2 - 8), 16, 16, iconKey, kLightGrey,
                             ScreenColour(fill));
}

// Only code 260 is taken from the scheme here; unlike in DrawButton, code 0 goes through the fill
// style like any other. The icon is copied without a key colour.
void DrawPanelIconButton(const Str255& iconKey, const TButtonRect& rect, TColourCode fill,
                         bool sunken) {
    if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1) return;
    const int16_t x2 = Wrap16(rect.x2 - 1), y2 = Wrap16(rect.y2 - 1);
    if (fill == 260) {
        FillRectangleRgb(rect.x1, rect.y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    } else {
        SetFillStyle(1, fill);
        SetLineStyle(0, 0, 1);
        DrawRectangle(rect.x1, rect.y1, x2, y2);
    }
    if (sunken)
        DrawSunkenFrame(rect.x1, rect.y1, x2, y2);
    else
        DrawRaisedFrame(rect.x1, rect.y1, x2, y2);
    if (iconKey.Length() > 0)
        DrawNamedBitmap(Wrap16((rect.x1 + rect.x2) / 2 - 8), Wrap16((rect.y1 + rect.y2) / 2 - 8),
                        16, 16, iconKey, host::RopSrcCopy);
}

// Only x follows the button; the height is fixed, so the mark fits only buttons in the row at that
// place.
void DrawMarkF2(int16_t x) {
    DrawNamedBitmap(Wrap16(x + 3), 42, 5, 5, Str255("MarkF2"), host::RopSrcCopy);
}

// Two boxes are laid down from y1 and two up from y2, pointing up, up, down, down. The height must
// be at least 4 * w, or the middle boxes overlap.
void DrawScrollButtons(int16_t x2, int16_t y1, int16_t y2, int16_t w, TButtonRect& top,
                       TButtonRect& second, TButtonRect& third, TButtonRect& bottom) {
    SetColour(274);
    ResetDrawMode();
    SetLineStyle(0, 0, 1);
    DrawFrame(Wrap16(x2 - w), y1, x2, y2);
    ScrollBox(top, Wrap16(x2 - w), y1, x2, Wrap16(y1 + w), kSingleArrow, true);
    ScrollBox(second, Wrap16(x2 - w), Wrap16(y1 + w), x2, Wrap16(y1 + 2 * w), kDoubleArrow, false);
    ScrollBox(third, Wrap16(x2 - w), Wrap16(y2 - 2 * w), x2, Wrap16(y2 - w), kDoubleArrow, true);
    ScrollBox(bottom, Wrap16(x2 - w), Wrap16(y2 - w), x2, y2, kSingleArrow, false);
}

void NewDropDownList(std::unique_ptr<TDropDownList>& list) {
    list = std::make_unique<TDropDownList>();
}

namespace {

// Entries count from 1, and entry 1 stands one row below list.row. The text is padded with blanks
// to the full width, so that a highlight covers the whole line and a rewrite leaves nothing of the
// old one.
void WriteListEntry(const TDropDownList& list, int j, bool highlighted) {
    Str255 text(list.entries[j - 1].view());
    while (text.Length() < list.width) text = text + std::string_view(" ");
    WriteCellText(list.column, Wrap16(list.row + j), text, 261, 274, highlighted);
}

// The keys both ways of the list share; 0 when the key means nothing here.
uint8_t ListKeyResult() {
    if (TrackedKey(9)) return 5;
    if (Track.ExtendedKey != 1) return 0;
    const uint8_t k = Track.KeyCode;
    // F1 gives 59 - 51 = 8 and F8 gives 66 - 51 = 15; F9 falls through to 0.
    if (k >= KeyF1 && k <= KeyF8) return static_cast<uint8_t>(k - 51);
    if (k == 68) return 17;
    if (k == KeyPgUp) return 7;
    if (k == KeyPgDn) return 6;
    return 0;
}

} // namespace

// Stops at the first empty entry, as the open list does, and joins the texts with a bar. Empty
// when no open list waits.
std::string OpenDropDownTexts() {
    if (!WaitingList) return {};
    std::string t;
    for (const auto& e : WaitingList->entries) {
        if (e.Length() == 0) break;
        if (!t.empty()) t += "|";
        t += std::string(e.view());
    }
    return t;
}

// Closed, it shows the current entry and waits for one key or click. Open, it shows the box and
// lets the user move through it. Results: 1 an entry clicked, 2 a click elsewhere or the middle
// button, 3 the right button, 4 left upwards, 5 left downwards or by Tab; the rest come from
// ListKeyResult.
void RunDropDownList(TDropDownList& list, bool open) {
    if (!open) {
        // The clamp serves the display only; list.selected itself keeps its value here, while the
        // open list corrects it.
        Str255 text(list.entries[std::clamp<int>(list.selected, 1, kDropDownEntries) - 1].view());
        WriteCellText(list.column, list.row, text, 261, 274, true);
        list.result = 0;
        // A button still held from the click that led here would otherwise end the loop in its
        // first pass.
        WaitMouseRelease();
        while (list.result == 0) {
            TrackMouse();
            uint8_t r = ListKeyResult();
            if (TrackedExtendedKey(KeyDown))
                r = 5;
            else if (TrackedExtendedKey(KeyUp))
                r = 4;
            if (r == 0) {
                const uint8_t b = GetMouseButtons();
                if (b == 2 || b == 1)
                    r = 5;
                else if (b >= 4)
                    r = 3;
            }
            list.result = r;
        }
        return;
    }
    int n = 0;
    while (n < kDropDownEntries && list.entries[n].Length() > 0) {
        // Cuts the entry in the list itself, not in a copy, so the caller finds it shortened
        // afterwards.
        if (list.entries[n].Length() > list.width)
            list.entries[n].len = static_cast<uint8_t>(std::max<int>(0, list.width));
        ++n;
    }
    // With no entries nothing is drawn, and list.result keeps the value it had.
    if (n == 0) return;
    list.selected = Wrap16(std::clamp<int>(list.selected, 1, n));
    HideMouseCursor();
    const uint8_t savedKind = Cursor.CursorKind;
    Cursor.CursorKind = 132;
    TPopupWindow box;
    // For column 10, row 5, width 20 and 3 entries the box runs from 75, 96 to 245, 146, and
    // lineCount is 50 / 16 + 1 = 4 text rows, enough to cover the two extra pixels below the last
    // entry.
    box.x1 = Wrap16(8 * list.column - 5);
    box.y1 = Wrap16(16 * (list.row + 1));
    box.x2 = Wrap16(box.x1 + 8 * list.width + 10);
    box.y2 = Wrap16(box.y1 + 16 * n + 2);
    box.lineCount = Wrap16((box.y2 - box.y1) / 16 + 1);
    // Must come before the first drawing of the box, since it keeps what lies beneath for
    // ClosePopup.
    SaveScreenRect(box.x1, box.x2, box.y1, box.lineCount, box.background);
    SetFillStyle(1, 261);
    SetLineStyle(0, 0, 1);
    DrawRectangle(box.x1, box.y1, box.x2, box.y2);
    for (int j = 1; j <= n; ++j) WriteListEntry(list, j, j == list.selected);
    SetColour(274);
    ResetDrawMode();
    DrawFrame(box.x1, box.y1, box.x2, box.y2);
    WaitMouseRelease();
    list.result = 0;
    struct TWaiting {
        // Initialised before the constructor body sets WaitingList, so it holds the list that
        // waited before. The destructor puts that back even when an exception leaves the loop.
        const TDropDownList* outer = WaitingList;
        explicit TWaiting(const TDropDownList& l) { WaitingList = &l; }
        ~TWaiting() { WaitingList = outer; }
    } waiting(list);
    bool hitEntry = false;
    do {
        TrackMouse();
        // Cleared on every pass, so that after the loop it speaks only of the click that ended it.
        hitEntry = false;
        if (GetMouseButtons() == 2) {
            for (int j = 1; j <= n; ++j) {
                // Both edges count, so a point on the border of two entries matches both and the
                // upper one wins: with row 5, y 112 selects entry 1.
                if (Cursor.MouseX >= 8 * list.column &&
                    Cursor.MouseX <= 8 * (list.column + list.width) &&
                    Cursor.MouseY >= 16 * (list.row + j) &&
                    Cursor.MouseY <= 16 * (list.row + j + 1)) {
                    list.selected = Wrap16(j);
                    hitEntry = true;
                    break;
                }
            }
        }
        uint8_t r = ListKeyResult();
        if (TrackedExtendedKey(KeyUp)) {
            // Inside the list the arrow moves the highlight and the loop goes on; at the first
            // entry it leaves with 4, as Down does with 5 at the last.
            if (list.selected > 1) {
                WriteListEntry(list, list.selected, false);
                --list.selected;
                WriteListEntry(list, list.selected, true);
            } else {
                r = 4;
            }
        } else if (TrackedExtendedKey(KeyDown)) {
            if (list.selected < n) {
                WriteListEntry(list, list.selected, false);
                ++list.selected;
                WriteListEntry(list, list.selected, true);
            } else {
                r = 5;
            }
        }
        if (r == 0) {
            const uint8_t b = GetMouseButtons();
            if (b == 2 || b == 1)
                r = 2;
            else if (b >= 4)
                r = 3;
        }
        // The loop also ends when ScreenState is no longer 0, and then the result can still be 0,
        // so callers must expect that value.
        list.result = r;
    } while (list.result == 0 && ScreenFrame.ScreenState == 0);
    if (hitEntry) {
        WaitMouseRelease();
        // Only a click result is turned into a choice; a key pressed in the same pass keeps its
        // own result, though the entry under the mouse is selected already.
        if (list.result == 2) list.result = 1;
    }
    HideMouseCursor();
    Cursor.CursorKind = savedKind;
    ClosePopup(box);
}

} // namespace vumo
