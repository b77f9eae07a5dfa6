/*
 * Runs a form in which the user picks one installed TrueType style and hands the choice to the
 * import once the form is closed. ChooseTrueTypeFont builds the font list, resets the global
 * WinFonts and enters RunForm, which polls mouse and keyboard and calls the handlers. The handlers
 * only change the state in WinFonts; RunForm then repaints the rows and the edit field from it. A
 * choice waits in Choice and SelectionFields until OK copies it to SelectionLabel, and an empty
 * SelectionLabel at the end means that nothing is imported.
 */
#include "fonts/import/TrueTypePicker.h"

#include "fonts/import/TrueTypeImport.h"
#include "platform/CodePage.h"
#include "platform/D_Fenster.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/host/Host.h"
#include "platform/host/HostOutline.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vumo {

TWinFontsForm WinFonts;
VUMO_STATE(WinFonts, Command);

namespace {

constexpr int16_t kClientWidth = 464, kClientHeight = 377, kCaption = 24;
// Sample positions relative to the panel. The labels stand at 20 + 22 * k; the samples match that
// in the first two rows and sit 2 pixels lower from the third on, 66 against 64.
constexpr int kSampleY[kWinFontsRows] = {20, 42, 66, 88, 110, 132, 154, 176, 198, 220};
constexpr int kPanelY = 8;
constexpr uint32_t kCream = RgbColour(255, 251, 240);
constexpr uint32_t kNavy = RgbColour(0, 0, 128);
constexpr uint32_t kFormGrey = RgbColour(240, 240, 240);

TWinFontsForm& F() {
    return WinFonts;
}

// In the Windows code page ä, ö and ü lie 0x20 above their capitals, as a to z do. Other accented
// letters come back unchanged, so FindFontEntry matches them only in the same case.
uint8_t FoldUpper(uint8_t c) {
    if (c == 0xE4 || c == 0xF6 || c == 0xFC) return static_cast<uint8_t>(c - 0x20);
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
    return c;
}

bool Inside(const TButtonRect& r, int16_t x, int16_t y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// The far corner is inclusive, as Inside expects: width 16 at x 100 covers 100 to 115, and a
// neighbour can start at 116 without both being hit.
TButtonRect Rect(int x, int y, int w, int h) {
    return TButtonRect{1, Wrap16(x), Wrap16(y), Wrap16(x + w - 1), Wrap16(y + h - 1)};
}

// Text of the Windows code page drawn in the program's own code page.
void Text(int x, int y, std::string_view text, uint32_t rgb) {
    SetPenAndTextRgb(rgb);
    DrawTextSmall(Wrap16(x), Wrap16(y), Str255(AnsiToDosText(text)));
}

// The sample in the row's family and style, filled from the same outlines that the import
// reads: all contours of a character in one polygon, each reached from the first point and
// left back to it, so that the even-odd fill keeps the holes and the bridges cancel out.
void DrawSample(int x, int baseline, int right, const std::string& family,
                const std::string& style) {
    // The style code has two places: "NI" is italic only, "B " bold only. An empty style is
    // allowed, since index 0 then reads the terminator and gives neither.
    host::OutlineFontRequest font;
    font.family = host::Cp1252ToUtf8(family);
    font.height = 16;
    font.bold = style[0] == 'B';
    font.italic = style.size() > 1 && style[1] == 'I';
    // Both buffers serve all characters of the sample; a new TTFParRec for each one restarts the
    // record count.
    auto buffer = std::make_unique<TVectorRecord[]>(kTrueTypeRecordCapacity);
    auto outline = std::make_unique<uint8_t[]>(kTrueTypeOutlineBytes);
    SetSolidFillRgb(0);
    SetSolidPenRgb(1, 0);
    double pen = x;
    for (const char ch : std::string_view(kWinFontsSample)) {
        const auto code = static_cast<uint8_t>(ch);
        const int32_t size =
            host::GetNativeGlyphOutline(font, code, outline.get(), kTrueTypeOutlineBytes);
        // Without a usable outline nothing is drawn, but the advance further down still moves the
        // pen, so the character leaves a gap.
        if (size > 0 && size <= kTrueTypeOutlineBytes) {
            TTFParRec par;
            par.Records = buffer.get();
            if (DecodeNativeOutline(outline.get(), size, par)) {
                const std::vector<TVectorRecord> lines = FlattenGlyphCurves(
                    std::vector<TVectorRecord>(buffer.get(), buffer.get() + par.Count));
                std::vector<TPoint32> poly;
                TPoint32 anchor{}, start{};
                for (const TVectorRecord& r : lines) {
                    const TPoint32 p{static_cast<int32_t>(std::lround(pen + r.X)),
                                     static_cast<int32_t>(std::lround(baseline - r.Y))};
                    // An outer contour A B C and a hole D E F become A B C A A D E F D A. Going
                    // back to the contour's start before the anchor is what makes the bridges A-D
                    // and D-A coincide; leaving from F would add a real edge F-A and spoil the
                    // fill.
                    if (r.Op == OpMove) {
                        if (poly.empty()) {
                            anchor = p;
                        } else {
                            poly.push_back(start);
                            poly.push_back(anchor);
                        }
                        start = p;
                    }
                    poly.push_back(p);
                }
                if (!poly.empty()) {
                    poly.push_back(start);
                    poly.push_back(anchor);
                    DrawPolygon(static_cast<int>(poly.size()), poly.data());
                }
            }
        }
        pen += host::GetGlyphAdvance(font, code);
        // Tested after the advance, so a character that begins before the right edge is drawn
        // whole and may reach past it.
        if (pen > right) break;
    }
}

void DrawRows(TWinFontsLayout& g) {
    HideMouseCursor();
    const int px = g.cx, py = g.cy + kPanelY;
    FillRectangleRgb(Wrap16(px + 2), Wrap16(py + 18), Wrap16(px + 434), Wrap16(py + 244), kCream);
    for (int k = 0; k < kWinFontsRows; ++k) {
        if (F().RowFamily[k].empty()) continue;
        const int y = py + 20 + 22 * k;
        Text(px + 8, y + 3, F().RowFamily[k].substr(0, 24), kNavy);
        Text(px + 174, y + 3, F().RowStyle[k], 0);
        DrawSample(px + 230, py + kSampleY[k] + 15, px + 430, F().RowFamily[k], F().RowStyle[k]);
    }
    SetPenRgb(0);
    DrawScrollButtons(Wrap16(px + 452), Wrap16(py + 21), Wrap16(py + 21 + 216), 16, g.rowUp,
                      g.pageUp, g.pageDown, g.rowDown);
    // The buttons have just been drawn; without scrolling a framed grey field covers them. RunForm
    // checks ScrollEnabled as well, so clicks there do nothing.
    if (!F().ScrollEnabled) {
        FillRectangleRgb(Wrap16(px + 436), Wrap16(py + 21), Wrap16(px + 452), Wrap16(py + 237),
                         kFormGrey);
        SetPenRgb(RgbColour(160, 160, 160));
        DrawFrame(Wrap16(px + 436), Wrap16(py + 21), Wrap16(px + 452), Wrap16(py + 237));
    }
}

void DrawEditAndChoice(const TWinFontsLayout& g) {
    HideMouseCursor();
    FillRectangleRgb(g.edit.x1, g.edit.y1, g.edit.x2, g.edit.y2, kCream);
    SetPenRgb(RgbColour(120, 120, 120));
    DrawFrame(g.edit.x1, g.edit.y1, g.edit.x2, g.edit.y2);
    Text(g.edit.x1 + 4, g.edit.y1 + 6, F().EditText.substr(0, 24), 0);
    FillRectangleRgb(Wrap16(g.cx + 8), Wrap16(g.cy + 347), Wrap16(g.cx + 320), Wrap16(g.cy + 367),
                     kFormGrey);
    // Only this copy for display loses its TAB. Choice must keep it, because WinFontsOk passes it
    // on as the label in which the TAB divides family and style.
    std::string choice = F().Choice;
    std::replace(choice.begin(), choice.end(), '\t', ' ');
    Text(g.cx + 8, g.cy + 350, choice.substr(0, 40), kNavy);
    DrawTextButton(Str255("OK"), g.ok, 260, F().OkEnabled ? 274 : 8, false);
}

void Paint(TWinFontsLayout& g) {
    HideMouseCursor();
    DrawFormFrame(g.x1, g.y1, g.x2, g.y2, kCaption, Str255("  Import Windows Font"), g.close.x1,
                  g.close.y1, g.close.x2, g.close.y2);
    FillRectangleRgb(g.cx, g.cy, Wrap16(g.cx + kClientWidth - 1), Wrap16(g.cy + kClientHeight - 1),
                     kFormGrey);
    const int px = g.cx, py = g.cy + kPanelY;
    FillRectangleRgb(Wrap16(px), Wrap16(py), Wrap16(px + 456), Wrap16(py + 248), kCream);
    SetPenRgb(RgbColour(160, 160, 160));
    DrawFrame(Wrap16(px), Wrap16(py), Wrap16(px + 456), Wrap16(py + 248));
    Text(px + 8, py + 2, "Schriftart", 0);
    Text(px + 174, py + 2, "Schnitt", 0);
    Text(px + 230, py + 2, "Grafik", 0);
    Text(g.cx + 8, g.cy + 314, "Auswahl:", 0);
    DrawTextButton(Str255("Esc"), g.esc, 260, 274, false);
    DrawRows(g);
    DrawEditAndChoice(g);
}

// Esc, a right click, the close box or the Esc button.
bool Cancelled(uint8_t buttons, int16_t x, int16_t y, const TWinFontsLayout& g) {
    return buttons >= 4 || (buttons == 2 && (Inside(g.esc, x, y) || Inside(g.close, x, y)));
}

void RunForm(TWinFontsLayout& g) {
    for (;;) {
        TrackMouse();
        // The delta is reset once used, or the same turn of the wheel would scroll again on the
        // next pass.
        if (Win.WheelDelta != 0) {
            WinFontsScrollTo(F().ScrollPosition + (Win.WheelDelta > 0 ? -1 : 1));
            Win.WheelDelta = 0;
            DrawRows(g);
        }
        if (Track.ExtendedKey == 0 && Track.KeyCode != kNoKey) {
            const uint8_t key = Track.KeyCode;
            if (key == 27) {
                WinFontsEsc();
                return;
            }
            if (key == 13) {
                if (F().OkEnabled && WinFontsOk()) return;
                continue;
            }
            std::string text = F().EditText;
            if (key == 8) {
                if (!text.empty()) text.pop_back();
            } else if (key >= 32 && text.size() < 60) {
                // Keys arrive in the DOS code page while the labels use the Windows one; without
                // the conversion a typed umlaut would not find its family.
                text += static_cast<char>(MapDosToAnsi(key));
            } else {
                continue;
            }
            WinFontsEditChange(text);
            DrawRows(g);
            DrawEditAndChoice(g);
            continue;
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 0) continue;
        const int16_t x = Cursor.MouseX, y = Cursor.MouseY;
        if (Cancelled(buttons, x, y, g)) {
            WinFontsEsc();
            WaitMouseRelease();
            return;
        }
        if (buttons == 2) {
            if (Inside(g.ok, x, y) && F().OkEnabled && WinFontsOk()) {
                WaitMouseRelease();
                return;
            }
            // The row handler itself ignores rows without an entry, so they need no test here.
            for (int k = 0; k < kWinFontsRows; ++k)
                if (Inside(g.rows[k], x, y)) WinFontsRowClick(k);
            if (F().ScrollEnabled) {
                if (Inside(g.rowUp, x, y)) WinFontsScrollTo(F().ScrollPosition - 1);
                if (Inside(g.rowDown, x, y)) WinFontsScrollTo(F().ScrollPosition + 1);
                if (Inside(g.pageUp, x, y)) WinFontsScrollTo(F().ScrollPosition - kWinFontsRows);
                if (Inside(g.pageDown, x, y)) WinFontsScrollTo(F().ScrollPosition + kWinFontsRows);
            }
            DrawRows(g);
            DrawEditAndChoice(g);
        }
        // One press acts once: without the wait, the next pass could see the button still down and
        // scroll again.
        WaitMouseRelease();
    }
}

} // namespace

TWinFontsLayout WinFontsGeometry() {
    TWinFontsLayout g;
    // One border column on either side and one border row at the bottom give 466 x 402 pixels. On
    // a screen 1024 wide, x1 is (1024 - 466) / 2 = 279 and x2 is 744. A screen smaller than the
    // form puts it at 0.
    const int width = kClientWidth + 2, height = kClientHeight + kCaption + 1;
    g.x1 = Wrap16(std::max(0, (Win.ScreenMaxX + 1 - width) / 2));
    g.y1 = Wrap16(std::max(0, (Win.ScreenMaxY + 1 - height) / 2));
    g.x2 = Wrap16(g.x1 + width - 1);
    g.y2 = Wrap16(g.y1 + height - 1);
    g.cx = Wrap16(g.x1 + 1);
    g.cy = Wrap16(g.y1 + kCaption);
    g.close = Rect(g.x2 - 24, g.y1 + 3, 20, 18);
    for (int k = 0; k < kWinFontsRows; ++k)
        g.rows[k] = Rect(g.cx + 8, g.cy + kPanelY + 20 + 22 * k, 160, 20);
    g.edit = Rect(g.cx + 8, g.cy + 263, 160, 24);
    g.ok = Rect(g.cx + 331, g.cy + 283, 126, 30);
    g.esc = Rect(g.cx + 331, g.cy + 337, 126, 30);
    // The bar is 217 pixels high. Counted from sy, the buttons cover 0 to 15, 16 to 31, 185 to 200
    // and 201 to 216; DrawRows draws the bar over the same height, so both places must change
    // together.
    const int sx = g.cx + 436, sy = g.cy + kPanelY + 21;
    g.rowUp = Rect(sx, sy, 16, 16);
    g.pageUp = Rect(sx, sy + 16, 16, 16);
    g.pageDown = Rect(sx, sy + 217 - 32, 16, 16);
    g.rowDown = Rect(sx, sy + 217 - 16, 16, 16);
    return g;
}

int FindFontEntry(std::string_view text) {
    if (text.empty()) return -1;
    std::string want(text);
    for (char& c : want) c = static_cast<char>(FoldUpper(static_cast<uint8_t>(c)));
    for (int i = 0; i < TrueTypeFontList.Count; ++i) {
        const std::string_view label =
            TrueTypeFontList.Entries[static_cast<size_t>(i)].Label.view();
        // Keeps label[k] inside the label. The first match in list order wins, so "ari" stops at
        // the first style of Arial.
        if (label.size() < want.size()) continue;
        bool same = true;
        for (size_t k = 0; k < want.size() && same; ++k)
            same = FoldUpper(static_cast<uint8_t>(label[k])) == static_cast<uint8_t>(want[k]);
        if (same) return i;
    }
    return -1;
}

void ShowFontRows(int first) {
    F().First = first;
    for (int k = 0; k < kWinFontsRows; ++k) {
        const int i = first + k;
        if (i < 0 || i >= TrueTypeFontList.Count) continue;
        const TTrueTypeStyleEntry& e = TrueTypeFontList.Entries[static_cast<size_t>(i)];
        const std::string_view label = e.Label.view();
        // A label without a TAB counts as family alone, with an empty style. The blank in "N " is
        // kept, since WinFontsRowClick joins both parts into the label again.
        const size_t tab = label.find('\t');
        F().RowFamily[k] = std::string(label.substr(0, std::min<size_t>(tab, 47)));
        F().RowStyle[k] =
            tab == std::string_view::npos ? std::string() : std::string(label.substr(tab + 1, 2));
        F().RowFields[k] = e.Fields.view();
    }
}

void WinFontsEditChange(std::string_view text) {
    F().EditText = text;
    const int i = FindFontEntry(text);
    // Text that matches nothing leaves the rows and an earlier choice as they are, and OK stays
    // enabled if it was.
    if (i < 0) return;
    const TTrueTypeStyleEntry& e = TrueTypeFontList.Entries[static_cast<size_t>(i)];
    F().Choice = e.Label.view();
    F().SelectionFields = e.Fields.view();
    F().OkEnabled = true;
    // The found entry goes to the top row unless that would leave rows empty below: with 25 styles
    // entry 7 comes first, while entry 20 gives min(20, 15) = 15 and appears in the row with index
    // 5.
    int first = std::min(i, TrueTypeFontList.Count - kWinFontsRows);
    if (TrueTypeFontList.Count < kWinFontsRows) first = 0;
    ShowFontRows(first);
}

void WinFontsRowClick(int k) {
    if (k < 0 || k >= kWinFontsRows || F().RowFamily[k].empty()) return;
    F().Choice = F().RowFamily[k] + '\t' + F().RowStyle[k];
    F().SelectionFields = F().RowFields[k];
    F().OkEnabled = true;
}

void WinFontsScrollTo(int position) {
    if (!F().ScrollEnabled) return;
    // The clamp keeps the last page full: with 25 styles ScrollMax is 15, so a page down from 10
    // asks for 20 and gets 15.
    F().ScrollPosition = std::clamp(position, 0, F().ScrollMax);
    ShowFontRows(F().ScrollPosition);
}

bool WinFontsOk() {
    // Choice starts as ">", so it is not empty before a selection; RunForm therefore tests
    // OkEnabled before it calls this.
    if (F().Choice.empty()) return false;
    F().SelectionLabel = std::string_view(F().Choice);
    return true;
}

void WinFontsEsc() {
    // A row click or a typed match has already filled the fields, so they are cleared along with
    // the label.
    F().SelectionFields = Str255();
    F().SelectionLabel = Str255();
}

void ChooseTrueTypeFont() {
    DimScreen(80);
    // Has to precede ShowFontRows, which leaves rows beyond the end of the list untouched; rows
    // from an earlier run would otherwise reappear.
    WinFonts = TWinFontsForm{};
    BuildTrueTypeFontList();
    if (TrueTypeFontList.Count == 0) {
        // No fonts: the message, and the picker closes without a choice; the program goes on.
        ShowError(Str255("Keine Fonts gefunden!"));
        UndimScreen();
        return;
    }
    // Exactly ten styles still show the bar, but ScrollMax is then 0 and scrolling stays at 0.
    F().ScrollEnabled = TrueTypeFontList.Count >= kWinFontsRows;
    F().ScrollMax = std::max(0, TrueTypeFontList.Count - kWinFontsRows);
    ShowFontRows(0);
    TWinFontsLayout g = WinFontsGeometry();
    TPopupWindow popup;
    popup.x1 = g.x1, popup.x2 = g.x2, popup.y1 = g.y1, popup.y2 = g.y2;
    popup.lineCount = Wrap16((g.y2 - g.y1) / 16 + 1);
    OpenPopup(popup);
    SetArrowCursor();
    Paint(g);
    WaitMouseRelease();
    // Restored after the form, so whatever error code arises while it runs does not outlast it.
    const int32_t pending = PendingErrorCode;
    RunForm(g);
    PendingErrorCode = pending;
    ClosePopup(popup);
    // The popup is closed before the import starts, while the screen stays dimmed until the import
    // has returned.
    const Str255 label = F().SelectionLabel, fields = F().SelectionFields;
    if (!label.Empty()) ImportTrueTypeFont(label.view(), fields.view());
    UndimScreen();
}

} // namespace vumo
