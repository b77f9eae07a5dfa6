// The find and replace dialogs of the text editor form: the search text, the replacement, the
// match-case switch and the buttons. They stay open while the user searches on, as the form's
// own dialogs do; the form carries out each action and draws the hit before the dialog returns.
#include "text/TextEdit.h"

#include "platform/CodePage.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"

#include <algorithm>

namespace vumo {

namespace {

// Each field is 34 character cells of 8 pixels wide, of which 33 show text and the last is left
// for the caret. Typing stops at 255 characters, while a longer text handed in by the caller is
// not cut.
constexpr int16_t kWidth = 440, kFieldColumns = 34, kFieldChars = 255;

// Screen positions of everything that can be clicked, worked out once per dialog and shared by
// drawing and hit testing. Entries that the plain find dialog lacks keep the flag 0 from the
// zeroed struct, and both sides skip them.
struct TFindLayout {
    int16_t x1, y1, x2, y2;
    TButtonRect fields[2], matchCase, buttons[4]; // find next, replace, replace all, cancel
};

int16_t FieldCount(bool replace) {
    return replace ? 2 : 1;
}

TFindLayout Layout(int16_t x, int16_t y, bool replace) {
    TFindLayout l{};
    const int16_t height = replace ? 150 : 120;
    // The inner max keeps the upper bound of the clamp from dropping below 0 on a screen smaller
    // than the dialog, because std::clamp needs its bounds in order.
    l.x1 = static_cast<int16_t>(std::clamp<int>(x, 0, std::max(0, Win.ScreenMaxX - kWidth)));
    l.y1 = static_cast<int16_t>(std::clamp<int>(y, 0, std::max(0, Win.ScreenMaxY - height)));
    l.x2 = static_cast<int16_t>(l.x1 + kWidth - 1);
    l.y2 = static_cast<int16_t>(l.y1 + height - 1);
    int16_t row = static_cast<int16_t>(l.y1 + 32);
    for (int i = 0; i < FieldCount(replace); ++i) {
        l.fields[i] = TButtonRect{1, static_cast<int16_t>(l.x1 + 140), row,
                                  static_cast<int16_t>(l.x1 + 140 + 8 * kFieldColumns + 4),
                                  static_cast<int16_t>(row + 20)};
        row = static_cast<int16_t>(row + 28);
    }
    l.matchCase = TButtonRect{1, static_cast<int16_t>(l.x1 + 12), row,
                              static_cast<int16_t>(l.x1 + 26), static_cast<int16_t>(row + 14)};
    const int16_t by = static_cast<int16_t>(l.y2 - 30);
    const int count = replace ? 4 : 2;
    const int16_t bw = 100, gap = 6;
    // The button row ends 10 pixels from the right edge. With four buttons it starts at x2 - 10 -
    // 400 - 18 = x2 - 428, with two at x2 - 10 - 200 - 6 = x2 - 216.
    int16_t bx = static_cast<int16_t>(l.x2 - 10 - count * bw - (count - 1) * gap);
    for (int i = 0; i < 4; ++i) {
        // A button keeps its slot number in both dialogs, so kActions and kButtonOf hold for
        // either. Only shown buttons advance bx, which puts cancel right beside find next when the
        // two replace buttons are absent.
        const bool shown = replace || i == 0 || i == 3;
        if (!shown) continue;
        l.buttons[i] = TButtonRect{1, bx, by, static_cast<int16_t>(bx + bw - 1),
                                   static_cast<int16_t>(by + 22)};
        bx = static_cast<int16_t>(bx + bw + gap);
    }
    return l;
}

// A caption from the message file, cut to its length, trailing blanks removed.
Str255 Label(int16_t message, int16_t length) {
    return TrimTrailingSpaces(GetText(message, length).view());
}

// Paints the whole dialog again on each call, so no state of an earlier drawing has to be undone.
// The close box given to the frame has the same corners that RunFindDialog tests by hand; change
// both together.
void Draw(const TFindLayout& l, const Str255& title, bool replace, const std::string (&texts)[2],
          bool matchCase, int focus) {
    HideMouseCursor();
    DrawFormFrame(l.x1, l.y1, l.x2, l.y2, 22, title, static_cast<int16_t>(l.x2 - 22),
                  static_cast<int16_t>(l.y1 + 3), static_cast<int16_t>(l.x2 - 5),
                  static_cast<int16_t>(l.y1 + 18));
    SetBackgroundOpaque(false);
    static constexpr int16_t kFieldLabels[2] = {5101, 5102};
    for (int i = 0; i < FieldCount(replace); ++i) {
        const TButtonRect& r = l.fields[i];
        SetPenAndTextRgb(RgbColour(0, 0, 0));
        DrawTextSmall(static_cast<int16_t>(l.x1 + 12), static_cast<int16_t>(r.y1 + 7),
                      Label(kFieldLabels[i], 18));
        FillRectangleRgb(r.x1, r.y1, r.x2, r.y2, RgbColour(255, 255, 255));
        DrawSunkenFrame(r.x1, r.y1, r.x2, r.y2);
        // The end of a long text stays in sight, as the caret stands there.
        const std::string& t = texts[i];
        // With 40 characters, from is 7: the last 33 are drawn and the caret stands 264 pixels
        // behind the start of the text. Up to 33 characters, from is 0 and the text shows whole.
        const size_t from = t.size() > kFieldColumns - 1 ? t.size() - (kFieldColumns - 1) : 0;
        SetPenAndTextRgb(RgbColour(0, 0, 0));
        DrawTextRaw(static_cast<int16_t>(r.x1 + 3), static_cast<int16_t>(r.y1 + 5),
                    Str255(std::string_view(t).substr(from)));
        if (i == focus) {
            const int16_t cx = static_cast<int16_t>(r.x1 + 3 + 8 * (t.size() - from));
            FillRectangleRgb(cx, static_cast<int16_t>(r.y1 + 3), static_cast<int16_t>(cx + 1),
                             static_cast<int16_t>(r.y2 - 3), RgbColour(0, 0, 0));
        }
    }
    const TButtonRect& c = l.matchCase;
    FillRectangleRgb(c.x1, c.y1, c.x2, c.y2, RgbColour(255, 255, 255));
    DrawSunkenFrame(c.x1, c.y1, c.x2, c.y2);
    if (matchCase) {
        SetPenAndTextRgb(RgbColour(0, 0, 0));
        DrawTextRaw(static_cast<int16_t>(c.x1 + 3), static_cast<int16_t>(c.y1 + 2), Str255("x"));
    }
    SetPenAndTextRgb(RgbColour(0, 0, 0));
    DrawTextSmall(static_cast<int16_t>(c.x2 + 8), static_cast<int16_t>(c.y1 + 4), Label(5103, 30));
    static constexpr int16_t kButtonLabels[4] = {5104, 5105, 5106, 609};
    for (int i = 0; i < 4; ++i)
        if (l.buttons[i].flag)
            DrawTextButton(Label(kButtonLabels[i], 16), l.buttons[i], 260, 274, false);
}

// Points at the layout on the stack of RunFindDialog, which therefore has to clear it before it
// returns.
const TFindLayout* gOpen = nullptr; // the dialog while it is open
VUMO_STATE(gOpen, Command);

// The edges belong to the rectangle. Without the flag test a button that is not shown, all zeros,
// would still be hit at the screen corner 0, 0.
bool Inside(const TButtonRect& r, int16_t x, int16_t y) {
    return r.flag && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

} // namespace

// The texts are edited in copies and written back however the dialog closes, so a cancelled search
// text is kept too. The match-case switch is changed directly in the caller's variable. The action
// starts as FindCancel, so each way out that sets nothing else counts as cancelling.
TFindAction RunFindDialog(const Str255& title, bool replace, std::string& search, std::string& with,
                          bool& matchCase, int16_t x, int16_t y) {
    const TFindLayout l = Layout(x, y, replace);
    std::string texts[2] = {search, with};
    int focus = 0;
    TPopupWindow popup;
    popup.x1 = l.x1, popup.y1 = l.y1, popup.x2 = l.x2, popup.y2 = l.y2;
    popup.lineCount = static_cast<int16_t>((l.y2 - l.y1) / 16 + 1);
    HideMouseCursor();
    OpenPopup(popup);
    // The click that led here must be over before the loop looks at the buttons, or it would count
    // as a click in the dialog.
    WaitMouseRelease();
    TFindAction action = FindCancel;
    bool done = false;
    gOpen = &l;
    Draw(l, title, replace, texts, matchCase, focus);
    while (!done) {
        PumpAndUpdateButtons();
        bool changed = false;
        if (Win.KeyCount > 0) {
            uint8_t key = ReadKey();
            const bool extended = key == 0;
            // A 0 announces an extended key, whose scan code is the next byte in the buffer. If
            // that byte is not there, key stays 0 instead of waiting for one.
            if (extended) key = Win.KeyCount > 0 ? ReadKey() : 0;
            std::string& t = texts[focus];
            if (extended) {
                // With two fields Up and Down both switch to the other one; with a single field
                // the modulo keeps the focus at 0.
                if (key == KeyUp || key == KeyDown) focus = (focus + 1) % FieldCount(replace);
            } else if (key == 27) {
                done = true;
            } else if (key == 13) {
                // Enter means find next in the replace dialog as well; replacing takes a click on
                // its button.
                action = FindNextAction, done = true;
            } else if (key == 9) {
                focus = (focus + 1) % FieldCount(replace);
            } else if (key == 8) {
                // The caret has no position of its own: it stands behind the last character, so
                // typing appends and Backspace takes from the end.
                if (!t.empty()) t.pop_back();
            } else if (key >= 32 && t.size() < kFieldChars) {
                // Keys come in the program's code page, the editor's text is in the Windows one.
                t += static_cast<char>(MapDosToAnsi(key));
            }
            changed = true;
        } else if (GetMouseButtons() == 2) {
            int16_t mx = 0, my = 0;
            // The position is read before the wait, so the place where the button went down counts
            // and not where it was let go.
            ReadMouse(mx, my);
            WaitMouseRelease();
            for (int i = 0; i < FieldCount(replace); ++i)
                if (Inside(l.fields[i], mx, my)) focus = i;
            if (Inside(l.matchCase, mx, my)) matchCase = !matchCase;
            static constexpr TFindAction kActions[4] = {FindNextAction, ReplaceOneAction,
                                                        ReplaceAllAction, FindCancel};
            for (int i = 0; i < 4; ++i)
                if (Inside(l.buttons[i], mx, my)) action = kActions[i], done = true;
            // The close box leaves action at FindCancel.
            if (mx >= l.x2 - 22 && mx <= l.x2 - 5 && my >= l.y1 + 3 && my <= l.y1 + 18) done = true;
            changed = true;
        } else if (GetMouseButtons() == 4) {
            WaitMouseRelease();
            done = true;
        } else {
            WaitForInput(kInputWaitLimitMs);
        }
        // A closing dialog is not drawn again, as its popup is about to be removed.
        if (changed && !done) Draw(l, title, replace, texts, matchCase, focus);
    }
    gOpen = nullptr;
    ClosePopup(popup);
    search = texts[0];
    // The plain find dialog has no field for the replacement, so the caller's text stays
    // untouched.
    if (replace) with = texts[1];
    return action;
}

bool FindDialogButtonCentre(TFindAction action, int16_t& x, int16_t& y) {
    if (!gOpen) return false;
    // Indexed by TFindAction, the reverse of kActions: FindCancel is slot 3, FindNextAction slot
    // 0, and the two replace actions slots 1 and 2. In the plain find dialog the flag test then
    // refuses the replace actions, and x and y keep their values.
    static constexpr int kButtonOf[4] = {3, 0, 1, 2};
    const TButtonRect& r = gOpen->buttons[kButtonOf[action]];
    if (!r.flag) return false;
    x = static_cast<int16_t>((r.x1 + r.x2) / 2);
    y = static_cast<int16_t>((r.y1 + r.y2) / 2);
    return true;
}

bool FindDialogMatchCaseCentre(int16_t& x, int16_t& y) {
    if (!gOpen) return false;
    x = static_cast<int16_t>((gOpen->matchCase.x1 + gOpen->matchCase.x2) / 2);
    y = static_cast<int16_t>((gOpen->matchCase.y1 + gOpen->matchCase.y2) / 2);
    return true;
}

} // namespace vumo
