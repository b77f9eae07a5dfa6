// The controller chooser form, drawn by the program itself: a title bar, the name panel with its
// eighteen rows and scroll bar, the order buttons "#" and "abc...", "OK" and "Esc", and the line
// that shows the chosen name.
#include "ncout/ISOFilter.h"

#include "platform/CodePage.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/NcSettings.h"

#include <algorithm>
#include <cctype>

namespace vumo {

// Shows the controller names in a modal form and leaves the chosen name and its code in
// ControllerChooser, the state that drawing, clicks and keys share. ChooseControllerForm fills the
// name list, then draws the whole form again after each key or mouse click until one of them
// closes it. The list holds names without their codes, so a row click stores a name, and only
// LookUpChoice on OK or Enter turns it into a code by reading the settings again. Drawing, hit
// testing and ControllerChooserPoint share the same rectangle helpers.
TControllerChooserState ControllerChooser;
VUMO_STATE(ControllerChooser, Command);

namespace {

constexpr int16_t kFormLeft = 30, kFormTop = 30, kFormWidth = 390, kClientHeight = 446;
constexpr int16_t kTitleHeight = 24;
constexpr int16_t kPanelLeft = 5, kPanelTop = 25, kPanelWidth = 210, kPanelHeight = 370;
// The rows fill the panel exactly: 5 + 18 * 20 + 5 = 370 = kPanelHeight. Another row count or row
// height needs another panel height.
constexpr int16_t kRowLeft = 5, kRowTop = 5, kRowWidth = 200, kRowHeight = 20;
constexpr int16_t kScrollWidth = 17, kArrowHeight = 17;
constexpr int16_t kButtonLeft = 250, kButtonWidth = 120, kButtonHeight = 30;
constexpr int16_t kCodeTop = 25, kNameTop = 65, kOkTop = 360, kEscTop = 400;
constexpr int kScrollMax = kControllerCount - kChooserRows; // 107

int16_t ClientX() {
    return kFormLeft;
}
int16_t ClientY() {
    return Wrap16(kFormTop + kTitleHeight);
}

struct TRect {
    // Both corners belong to the rectangle. Row 0 ends at y 103 and row 1 starts at y 104, so no
    // point lies in two rows.
    int16_t x1, y1, x2, y2;
    bool Holds(int16_t x, int16_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
// Left and top count from the client area below the title bar, the result is in screen points.
// RowRect(0) gives x 40 to 239 and y 84 to 103.
TRect ClientRect(int left, int top, int width, int height) {
    return {Wrap16(ClientX() + left), Wrap16(ClientY() + top), Wrap16(ClientX() + left + width - 1),
            Wrap16(ClientY() + top + height - 1)};
}
TRect RowRect(int row) {
    return ClientRect(kPanelLeft + kRowLeft, kPanelTop + kRowTop + kRowHeight * row, kRowWidth,
                      kRowHeight);
}
TRect ScrollRect() {
    return ClientRect(kPanelLeft + kPanelWidth, kPanelTop, kScrollWidth, kPanelHeight);
}
TRect ButtonRect(int top) {
    return ClientRect(kButtonLeft, top, kButtonWidth, kButtonHeight);
}
TRect ChoiceRect() {
    return ClientRect(5, kPanelHeight + 35, 226, 25);
}

// Letters of the code page folded to their plain lower-case letter, as a name sort of the
// platform orders them.
char FoldLetter(uint8_t c) {
    c = MapDosToAnsi(c);
    // The last character of each string is the plain letter, the bytes before it are the letters
    // folded to it: 0xC4 gives 'a'. The literals for a, c and e are split because a hex escape
    // would swallow these letters as further hex digits.
    static const char* const kFolds[] = {"\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5"
                                         "a",
                                         "\xC7\xE7"
                                         "c",
                                         "\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB"
                                         "e",
                                         "\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF"
                                         "i",
                                         "\xD1\xF1n",
                                         "\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8o",
                                         "\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFCu",
                                         "\xDD\xFD\xFFy"};
    for (const char* f : kFolds) {
        const std::string_view set(f);
        if (set.substr(0, set.size() - 1).find(static_cast<char>(c)) != std::string_view::npos)
            return set.back();
    }
    return static_cast<char>(std::tolower(c));
}

// The code indexes the table unchecked, so callers must stay within 0 to kControllerCount - 1.
Str255 ControllerName(const TNcOutputSettings& s, int code) {
    return Str255(s.Controllers[code].view());
}

// Rebuilds the list from the stored settings and scrolls to the top. It leaves the choice alone;
// callers clear that themselves.
void Fill(bool sorted) {
    TControllerChooserState& c = ControllerChooser;
    c.FirstVisibleRow = 0;
    TNcOutputSettings s{};
    ReadNcOutputSettings(s);
    c.ControllerNameList.clear();
    for (int code = 0; code < kControllerCount; ++code)
        c.ControllerNameList.push_back(ControllerName(s, code).str());
    // The stable sort keeps code order among names that differ only in case or accents, since
    // ControllerNameLess treats them as equal.
    if (sorted)
        std::stable_sort(c.ControllerNameList.begin(), c.ControllerNameList.end(),
                         ControllerNameLess);
    c.SortedByName = sorted;
    c.ScrollPosition = 0;
}

// The enabled flag changes the label colour only; Click decides by itself whether a press counts.
void DrawButtonAt(const TRect& r, const char* label, bool enabled) {
    FillRectangleRgb(r.x1, r.y1, r.x2, r.y2, RgbColour(225, 225, 225));
    DrawRaisedFrame(r.x1, r.y1, r.x2, r.y2);
    SetPenAndTextRgb(enabled ? RgbColour(0, 0, 0) : RgbColour(160, 160, 160));
    const Str255 text(label);
    DrawTextAt(Wrap16((r.x1 + r.x2 - TextWidth(text)) / 2), Wrap16(r.y1 + 8), text);
}

// The layout: every control drawn from the state.
void DrawForm() {
    const TControllerChooserState& c = ControllerChooser;
    const int16_t x1 = kFormLeft, y1 = kFormTop;
    const int16_t x2 = Wrap16(x1 + kFormWidth - 1), y2 = Wrap16(ClientY() + kClientHeight - 1);
    FillRectangleRgb(x1, y1, x2, y2, RgbColour(240, 240, 240));
    DrawRaisedFrame(x1, y1, x2, y2);
    DrawTitleBarStd(x1, y1, x2, Wrap16(y1 + kTitleHeight - 1), Str255("DIN/ISO - Filter"));
    SetPenAndTextRgb(RgbColour(0, 0, 0));
    DrawTextAt(Wrap16(ClientX() + 10), Wrap16(ClientY() + 5), Str255("Name"));
    const TRect panel = ClientRect(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    // 15462129 is a light blue-grey (blue in the high byte).
    FillRectangleRgb(panel.x1, panel.y1, panel.x2, panel.y2, 15462129u);
    for (int row = 0; row < kChooserRows; ++row) {
        const TRect r = RowRect(row);
        // One pixel row less than the row height lets the panel colour show as a dividing line
        // between the rows.
        FillRectangleRgb(r.x1, r.y1, r.x2, Wrap16(r.y2 - 1), RgbColour(255, 255, 255));
        const size_t item = static_cast<size_t>(c.FirstVisibleRow + row);
        if (item < c.ControllerNameList.size()) {
            SetPenAndTextRgb(RgbColour(0, 0, 0));
            DrawTextAt(Wrap16(r.x1 + 2), Wrap16(r.y1 + 2), Str255(c.ControllerNameList[item]));
        }
    }
    const TRect bar = ScrollRect();
    FillRectangleRgb(bar.x1, bar.y1, bar.x2, bar.y2, RgbColour(235, 235, 235));
    DrawRaisedFrame(bar.x1, bar.y1, bar.x2, Wrap16(bar.y1 + kArrowHeight - 1));
    DrawRaisedFrame(bar.x1, Wrap16(bar.y2 - kArrowHeight + 1), bar.x2, bar.y2);
    // The thumb's travel is the bar without both arrows and the thumb itself: 370 - 51 = 319. At
    // position 107 the thumb covers y 415 to 431, just above the lower arrow at 432.
    const int track = bar.y2 - bar.y1 + 1 - 3 * kArrowHeight;
    const int16_t thumb = Wrap16(bar.y1 + kArrowHeight + track * c.ScrollPosition / kScrollMax);
    FillRectangleRgb(bar.x1, thumb, bar.x2, Wrap16(thumb + kArrowHeight - 1),
                     RgbColour(200, 200, 200));
    DrawRaisedFrame(bar.x1, thumb, bar.x2, Wrap16(thumb + kArrowHeight - 1));
    // The button of the order already in force is greyed, in step with the test in Click.
    DrawButtonAt(ButtonRect(kCodeTop), "#", c.SortedByName);
    DrawButtonAt(ButtonRect(kNameTop), "abc...", !c.SortedByName);
    DrawButtonAt(ButtonRect(kOkTop), "OK", true);
    DrawButtonAt(ButtonRect(kEscTop), "Esc", true);
    const TRect choice = ChoiceRect();
    // 15263976 is a light grey.
    FillRectangleRgb(choice.x1, choice.y1, choice.x2, choice.y2, 15263976u);
    SetPenAndTextRgb(RgbColour(0, 0, 0));
    DrawTextAt(Wrap16(choice.x1 + 2), Wrap16(choice.y1 + 5), c.ShownChoice);
}

// ShownChoice stays as it is, so a caller that keeps the form open must empty it as well.
void ClearChoice() {
    ControllerChooser.ChosenControllerName = ShortString<21>();
    ControllerChooser.ChosenControllerIndex = -1;
}

// Keeps ScrollPosition and FirstVisibleRow equal and in range, so callers may pass any overshoot:
// a page down from 100 asks for 118 and gets 107.
void ScrollTo(int position) {
    TControllerChooserState& c = ControllerChooser;
    c.ScrollPosition = std::clamp(position, 0, kScrollMax);
    c.FirstVisibleRow = c.ScrollPosition;
}

// OK: the first entry whose stored name equals the chosen name exactly.
void LookUpChoice() {
    TControllerChooserState& c = ControllerChooser;
    // With no name chosen, or none that matches, the index keeps the -1 that ClearChoice gave it.
    if (c.ChosenControllerName.Empty()) return;
    TNcOutputSettings s{};
    ReadNcOutputSettings(s);
    for (int code = 0; code < kControllerCount; ++code)
        if (ControllerName(s, code).view() == c.ChosenControllerName.view()) {
            c.ChosenControllerIndex = code;
            return;
        }
}

enum class Close { No, Ok, Esc };

// Applies one press to the state and tells the form loop whether to go on. The screen changes only
// with the next DrawForm.
Close Click(int16_t x, int16_t y) {
    TControllerChooserState& c = ControllerChooser;
    for (int row = 0; row < kChooserRows; ++row)
        if (RowRect(row).Holds(x, y)) {
            const size_t item = static_cast<size_t>(c.FirstVisibleRow + row);
            if (item < c.ControllerNameList.size()) {
                // The cut matches the capacity of ChosenControllerName, 21 characters.
                c.ChosenControllerName = std::string_view(c.ControllerNameList[item]).substr(0, 21);
                c.ShownChoice = " " + c.ChosenControllerName.str();
            }
            return Close::No;
        }
    const TRect bar = ScrollRect();
    if (bar.Holds(x, y)) {
        if (y < bar.y1 + kArrowHeight)
            ScrollTo(c.ScrollPosition - 1);
        else if (y > bar.y2 - kArrowHeight)
            ScrollTo(c.ScrollPosition + 1);
        else {
            const int track = bar.y2 - bar.y1 + 1 - 3 * kArrowHeight;
            // Centres the thumb on the pointer, hence the extra half thumb height of 8. A press at
            // y 263 gives (263 - 104) * 107 / 319 = 53. Near the arrows the result can leave the
            // range, which ScrollTo clamps.
            ScrollTo((y - bar.y1 - kArrowHeight - kArrowHeight / 2) * kScrollMax / track);
        }
        return Close::No;
    }
    const bool byCode = ButtonRect(kCodeTop).Holds(x, y), byName = ButtonRect(kNameTop).Holds(x, y);
    // Only a change of order counts; a press on the greyed button does nothing and keeps the
    // choice.
    if ((byCode && c.SortedByName) || (byName && !c.SortedByName)) {
        ClearChoice();
        c.ShownChoice = Str255();
        // One of the two buttons was hit, so byName alone tells the new order.
        Fill(byName);
        return Close::No;
    }
    if (ButtonRect(kOkTop).Holds(x, y)) {
        LookUpChoice();
        return Close::Ok;
    }
    if (ButtonRect(kEscTop).Holds(x, y)) {
        ClearChoice();
        return Close::Esc;
    }
    return Close::No;
}

} // namespace

// Compares the folded letters one by one; if one name is the start of the other, the shorter comes
// first, so "abc" precedes "ABCD". Digits compare as characters: "mill 10" comes before "MILL 2".
bool ControllerNameLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char fa = FoldLetter(static_cast<uint8_t>(a[i]));
        const char fb = FoldLetter(static_cast<uint8_t>(b[i]));
        // The unsigned comparison places characters above 127 after the ASCII ones, whether or not
        // char is signed.
        if (fa != fb) return static_cast<uint8_t>(fa) < static_cast<uint8_t>(fb);
    }
    return a.size() < b.size();
}

// The row is read for ChooserControl::Row only. For Ok the rectangle is x 280 to 399 and y 414 to
// 443, which gives the point 339, 428.
void ControllerChooserPoint(ChooserControl control, int row, int16_t& x, int16_t& y) {
    TRect r{};
    switch (control) {
    case ChooserControl::Row:
        r = RowRect(row);
        break;
    case ChooserControl::CodeOrder:
        r = ButtonRect(kCodeTop);
        break;
    case ChooserControl::NameOrder:
        r = ButtonRect(kNameTop);
        break;
    case ChooserControl::Ok:
        r = ButtonRect(kOkTop);
        break;
    case ChooserControl::Esc:
        r = ButtonRect(kEscTop);
        break;
    case ChooserControl::ScrollUp:
        r = ScrollRect();
        // The arrows have no rectangle of their own; each is cut from an end of the scroll bar, 17
        // pixels high.
        r.y2 = Wrap16(r.y1 + kArrowHeight - 1);
        break;
    case ChooserControl::ScrollDown:
        r = ScrollRect();
        r.y1 = Wrap16(r.y2 - kArrowHeight + 1);
        break;
    }
    x = Wrap16((r.x1 + r.x2) / 2);
    y = Wrap16((r.y1 + r.y2) / 2);
}

void ChooseControllerForm() {
    TControllerChooserState& c = ControllerChooser;
    DimScreen(80);
    // The state outlives the form, so the result of an earlier run must go before this one starts.
    ClearChoice();
    c.ShownChoice = Str255();
    Fill(false);
    Close result = Close::No;
    while (result == Close::No) {
        DrawForm();
        // Waits until one key or press has been handled, then leaves to redraw or to close.
        for (;;) {
            if (KeyPressed()) {
                const uint8_t key = ReadKey();
                if (key == 27) {
                    ClearChoice();
                    result = Close::Esc;
                } else if (key == 13) {
                    LookUpChoice();
                    // An extended key arrives as 0 followed by its scan code. Asking KeyPressed
                    // first avoids waiting for a second byte that never comes.
                    result = Close::Ok;
                } else if (key == 0 && KeyPressed()) {
                    const uint8_t scan = ReadKey();
                    if (scan == KeyUp) ScrollTo(c.ScrollPosition - 1);
                    if (scan == KeyDown) ScrollTo(c.ScrollPosition + 1);
                    if (scan == KeyPgUp) ScrollTo(c.ScrollPosition - kChooserRows);
                    if (scan == KeyPgDn) ScrollTo(c.ScrollPosition + kChooserRows);
                }
                break;
            }
            PumpAndUpdateButtons();
            if (GetMouseButtons() == 2) {
                int16_t x = 0, y = 0;
                // The position is read before the release is awaited, so the press counts where it
                // began.
                ReadMouse(x, y);
                WaitMouseRelease();
                result = Click(x, y);
                break;
            }
            WaitForInput(kInputWaitLimitMs);
        }
    }
    // Only the list is dropped; the chosen name and index stay for the caller.
    c.ControllerNameList.clear();
    if (result == Close::Esc) ClearChoice();
    UndimScreen();
    // The click or key that closed the form must not reach the program.
    WaitMouseRelease();
    ClearKeyBuffer();
}

} // namespace vumo
