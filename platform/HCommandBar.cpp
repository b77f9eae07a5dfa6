/*
 * Draws the strip below the menu line, which holds either the tool bar or prompts and messages,
 * and edits one line of text in place on the character grid. CommandBar carries the shared state:
 * what the strip shows, how wide its info text is, and whether the caret is visible. EditTextField
 * loops over mouse and keyboard, hands keys to HandleKey and from there extended ones to
 * HandleExtendedKey, and repaints the field after each key. The loop runs until an end code other
 * than EndGoOn tells the caller how the user left the field.
 */
#include "platform/HCommandBar.h"

#include "platform/Calculator.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/TextCursor.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <algorithm>

namespace vumo {

TCommandBarState CommandBar;
VUMO_STATE(CommandBar, Program);

namespace {

// Code 260 takes the panel colour of the current scheme and so bypasses ColourCodeToRgb.
void FillCodeBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TColourCode code) {
    FillRectangleRgb(x1, y1, x2, y2,
                     code == 260 ? static_cast<uint32_t>(Scheme.UiColorPanel)
                                 : ColourCodeToRgb(code));
}

// column is the field column plus the cursor. Field column 10 and cursor 1 give 11, so the lines
// stand at x 80 and 81, the left edge of the first cell. Behind the last character of a full field
// of 5, column 16 gives 118 and 119, which keeps the caret inside the field box.
void CaretLines(int16_t column, int16_t row, int16_t cursor, int16_t maxLength) {
    const int x = cursor > maxLength ? 8 * column - 9 : 8 * column - 7;
    const int16_t top = Wrap16(16 * row + 5), bottom = Wrap16(16 * row + 15);
    SetLineStyle(0, 0, 1);
    DrawLine(Wrap16(x - 1), top, Wrap16(x - 1), bottom);
    DrawLine(Wrap16(x), top, Wrap16(x), bottom);
}

} // namespace

// ---- Command bar ---------------------------------------------------------------------------

void DrawCommandBar() {
    DrawInputBox(0, 17, ToolBar.PromptLineWidth, Wrap16(ScreenLayout.MenuBarHeight - 1), 0);
    SetDrawModeColour(13, 274);
    CommandBar.BarInfoWidth = 0;
    // The prompt needs 200 pixels to the right of its column. Column 30 needs 440, so a 400 pixel
    // strip builds the tool bar again and the prompt starts over at column 1.
    if (8 * CommandBar.PromptColumn + 200 > ToolBar.PromptLineWidth) {
        BuildGraphicsToolbar();
        CommandBar.PromptColumn = 1;
    }
    // Assigned, not combined, so that the mark of an earlier status message is dropped with its
    // text.
    CommandBar.CommandBarState = 1;
}

void RedrawGraphicsToolbar() {
    // The cursor is partly drawn by exclusive-or and must be removed while the pixels below it are
    // still unchanged.
    HideMouseCursor();
    DrawTopBarBackground(false);
    BuildGraphicsToolbar();
    CommandBar.CommandBarState = 0;
}

void RefreshGraphicsToolbar() {
    RedrawGraphicsToolbar();
}

void RestoreCommandBar() {
    // Without graphic mode flags the empty bar is drawn each time; otherwise the tool bar is drawn
    // only if something else has taken its place.
    if (ScreenLayout.GraphicModeFlags == 0)
        DrawCommandBar();
    else if (CommandBar.CommandBarState != 0)
        RefreshGraphicsToolbar();
}

void ShowPrompt(const Str255& prompt) {
    HideMouseCursor();
    DrawCommandBar();
    SetDrawModeColour(13, 274);
    Str255 text = prompt;
    // The text gets one leading blank unless it already has one, so an empty prompt becomes a
    // single blank.
    if (text.Length() == 0 || text[1] != ' ') text = Str255(" ") + prompt.view();
    DrawTextAt(0, 21, text);
    StartBarInput();
    ScreenLayout.ViewChanged = 1;
}

void StartBarInput() {
    CommandBar.PromptColumn = 1;
    // Characters that fit, less one: 640 pixels give 79. The lower limit of 1 also stops a
    // negative width from wrapping to a huge unsigned one.
    CommandBar.PromptFieldWidth =
        static_cast<uint16_t>(std::max(1, ToolBar.PromptLineWidth / 8 - 1));
    CommandBar.PromptCursor = 1;
    CommandBar.CaretVisible = 0;
}

void ShowBarInfo(const Str255& iconKey, const Str255& text) {
    // The bar must replace the tool bar first. DrawCommandBar also resets BarInfoWidth, so it has
    // to run before that width is read below.
    if (CommandBar.CommandBarState == 0) DrawCommandBar();
    int w = TextWidthSmall(text) + 8, b = 0;
    if (iconKey.Length() > 0) {
        b = 16;
        w += 16;
    }
    // Clears the wider of the old and the new text: after a text of 120 pixels, one of 60 still
    // clears 120, and nothing of the old one remains at the left.
    const int d = std::max<int>(w, CommandBar.BarInfoWidth);
    const int right = ToolBar.PromptLineWidth;
    FillRectangleRgb(Wrap16(right - 2 - d), 19, Wrap16(right - 3 - b), 31,
                     RgbColour(255, 255, 255));
    if (b) DrawNamedBitmap(Wrap16(right - 2 - b), 19, 16, 16, iconKey, host::RopSrcCopy);
    SetColour(13);
    ResetDrawMode();
    DrawTextSmall(Wrap16(right - 2 - w), 21, text);
    // Keeps the width of this text, not the cleared width, because only this text has to be
    // covered next time.
    CommandBar.BarInfoWidth = Wrap16(w);
}

void ShowBarInfoText(const Str255& text) {
    ShowBarInfo(Str255(), text);
}

void ShowStatusMessage(int16_t line, const Str255& text, TColourCode background,
                       TColourCode textColour) {
    // The text is cut to the characters that fit in the strip, which also keeps it from running
    // over the right edge.
    Str255 cut = text;
    const int limit = std::max(0, ToolBar.PromptLineWidth / 8 - 1);
    if (cut.Length() > limit) cut.len = static_cast<uint8_t>(limit);
    if (CommandBar.CommandBarState == 0) DrawCommandBar();
    if (line <= 0) {
        DrawCommandBar();
        line = Wrap16(-line);
    }
    if (line == 1 && background != 261) {
        WriteCellText(1, 2, cut, background, textColour);
    } else {
        SetDrawModeColour(13, textColour);
        DrawTextSmall(8, Wrap16(16 * (line + 1) + 5), cut);
    }
    CommandBar.CommandBarState |= 2;
}

void ShowAutomarkNotice() {
    // With Automark off, redrawing the tool bar is what removes the notice.
    if (ScreenLayout.AutomarkOn == 0) {
        RefreshGraphicsToolbar();
        return;
    }
    SetDrawModeColour(13, 12);
    DrawTextSmall(8, 37, Str255("*** VTR Automark is on - disable with <F3> ***"));
}

// ---- Typed input ---------------------------------------------------------------------------

bool IntervalElapsed(int16_t& stored, int16_t n) {
    uint16_t h = 0, m = 0, s = 0, hs = 0;
    GetTime(h, m, s, hs);
    int d = static_cast<int>(hs) - stored;
    // The hundredths start again at each second: 90 stored and 10 now give -80, corrected to 20.
    if (d < 0) d += 100;
    // The loop that checks the interval is woken when it passes: its wait must not outlast it.
    if (d < n) {
        // Hundredths become milliseconds: with n 50 and 20 passed, the wait ends within 300.
        if (n < 100) WakeWaitWithin(static_cast<uint32_t>(10 * (n - d)));
        return false;
    }
    stored = static_cast<int16_t>(hs);
    if (n > 0 && n < 100) WakeWaitWithin(static_cast<uint32_t>(10 * n));
    return true;
}

// Exclusive-or drawing, so a second call at the same place removes the caret again; blinking
// relies on this.
void DrawTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength) {
    SetDrawModeColour(7, 261);
    CaretLines(column, row, cursor, maxLength);
    ResetDrawMode();
}

void PlaceTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength) {
    DrawTextCaret(column, row, cursor, maxLength);
    CommandBar.CaretVisible = 1;
}

// Paints over the caret whether or not it is visible, unlike a second exclusive-or. It may also
// cover parts of letters, so the field text has to be drawn again afterwards, and it leaves
// CaretVisible alone.
void EraseTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength) {
    SetDrawModeColour(13, 261);
    CaretLines(column, row, cursor, maxLength);
}

void BlinkTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength) {
    // The caret stays visible for 50 hundredths and hidden for 15.
    const int16_t interval = CommandBar.CaretVisible == 1 ? 50 : 15;
    if (!IntervalElapsed(CommandBar.CaretBlinkStamp, interval)) return;
    DrawTextCaret(column, row, cursor, maxLength);
    CommandBar.CaretVisible = CommandBar.CaretVisible == 1 ? 0 : 1;
}

namespace {

// The fixed inputs of one edit. Mode 0 is free text with the editor control codes; 1 and 6 turn
// letters into capitals, and 6 shows asterisks; 2 to 4 turn a comma into a point. Modes from 2 up
// offer the calculator and let a first digit replace the old text. Mode 3 leaves the field on Left
// and Right, modes 3 and 4 on Del.
struct TField {
    int16_t column, row, maxLength;
    uint8_t mode;
    TColourCode background, textColour;
};

void DrawFieldText(const TField& f, const Str255& text) {
    // Column 10 with 5 characters fills x 80 to 119. Filling the whole width removes letters left
    // over from a longer text.
    FillCodeBox(Wrap16(8 * f.column), Wrap16(16 * f.row + 4),
                Wrap16(8 * (f.column + f.maxLength) - 1), Wrap16(16 * f.row + 15), f.background);
    // The asterisks go into a copy; the caller's text keeps what was typed.
    Str255 shown = text;
    if (f.mode == 6)
        for (int i = 1; i <= shown.Length(); ++i) shown.s[i - 1] = '*';
    WriteCellText(f.column, f.row, shown, f.background, f.textColour);
}

bool IsNumberStart(uint8_t k) {
    return (k >= '0' && k <= '9') || k == '.' || k == '-' || k == '+';
}

// The key after Ctrl+K: waits for it.
uint8_t ReadFollowingKey() {
    while (!KeyPressed()) {
        // Gives up with 0 when ScreenState is set, and the caller ignores 0.
        if (ScreenFrame.ScreenState != 0) return 0;
        PumpAndUpdateButtons();
        // Pumping may have brought the key, so it is checked again before sleeping.
        if (!KeyPressed()) WaitForInput(kInputWaitLimitMs);
    }
    const uint8_t k = ReadKey();
    if (k == 0 && KeyPressed()) ReadKey(); // an extended key is dropped whole
    return k;
}

// Entry i here belongs to entry i of the next table; both must keep the same order and length,
// which the loops fix at 13.
constexpr uint8_t kAltGlyphScans[13] = {20, 21, 22, 25, 31, 33, 34, 35, 37, 44, 45, 47, 49};
constexpr uint8_t kAltGlyphCodes[13] = {31, 27, 22, 4, 19, 219, 24, 30, 25, 8, 26, 29, 15};

// Called after a 0 was read as the first byte of an extended key; the scan code is the byte that
// follows. A missing second byte counts as 0 and changes nothing.
void HandleExtendedKey(const TField& f, Str255& text, int16_t& cursor, uint8_t& end) {
    const uint8_t s = Win.KeyCount > 0 ? ReadKey() : 0;
    switch (s) {
    case 18:
        end = EndAltE;
        return;
    case 19:
        if (f.mode >= 2) {
            ShortString<20> result;
            RunCalculator(result);
            // An empty result leaves the field as it was; a longer one is cut to the field length.
            if (result.Length() > 0) {
                text = Str255(
                    result.view().substr(0, static_cast<size_t>(std::max<int>(0, f.maxLength))));
                cursor = Wrap16(text.Length() + 1);
            }
        }
        return;
    case KeyHome:
        cursor = 1;
        return;
    case KeyUp:
        end = EndUp;
        return;
    case KeyPgUp:
        end = EndPgUp;
        return;
    case KeyLeft:
        // Ctrl is tested first, so in mode 3 too it gives its own end code rather than EndLeft.
        if (!IsCtrlUp())
            end = EndCtrlLeft;
        else if (f.mode == 3)
            end = EndLeft;
        else if (cursor > 1)
            --cursor;
        return;
    case KeyRight:
        if (!IsCtrlUp())
            end = EndCtrlRight;
        else if (f.mode == 3)
            end = EndRight;
        else if (cursor <= text.Length())
            ++cursor;
        return;
    case KeyEnd:
        cursor = Wrap16(text.Length() + 1);
        return;
    case KeyDown:
        end = EndDown;
        return;
    case KeyPgDn:
        end = EndPgDn;
        return;
    case KeyDel:
        if (f.mode == 3 || f.mode == 4)
            end = EndDel;
        else
            DeleteTextChar(text, cursor);
        return;
    case KeyCtrlHome:
        end = EndCtrlHome;
        return;
    case KeyCtrlEnd:
        end = EndCtrlEnd;
        return;
    case KeyF9:
        CallF9Handler();
        return;
    default:
        break;
    }
    // Subtracting 51 maps scan codes to end codes: 59 becomes EndF1 (8) and 68 becomes EndF10
    // (17).
    if ((s >= KeyF1 && s <= KeyF8) || s == 68) {
        end = static_cast<uint8_t>(s - 51);
        return;
    }
    if (f.mode != 0 || text.Length() >= f.maxLength) return;
    for (int i = 0; i < 13; ++i)
        if (kAltGlyphScans[i] == s) {
            InsertAtCursor(text, cursor, kAltGlyphCodes[i]);
            return;
        }
}

void HandleKey(const TField& f, uint8_t k, Str255& text, int16_t& cursor, bool& numericFirst,
               uint8_t& end) {
    // Besides a to z, the three small umlauts of the DOS code page become their capitals.
    if (f.mode == 1 || f.mode == 6) {
        if (k >= 'a' && k <= 'z')
            k = static_cast<uint8_t>(k - 32);
        else if (k == 0x81)
            k = 0x9A;
        else if (k == 0x84)
            k = 0x8E;
        else if (k == 0x94)
            k = 0x99;
    } else if (f.mode >= 2 && f.mode <= 4 && k == ',') {
        k = '.';
    }
    if (k >= 32) {
        // The first digit, point or sign replaces an old number: typing 7 over 12.5 leaves 7. Any
        // earlier key clears numericFirst, so after a cursor movement the number is edited
        // instead. A field of one character is always replaced.
        if (f.maxLength == 1 || (numericFirst && IsNumberStart(k))) {
            text = Str255(std::string(1, static_cast<char>(k)));
            cursor = 2;
        } else if (text.Length() < f.maxLength && text.Length() < 255) {
            InsertAtCursor(text, cursor, k);
        } else {
            BeepBySoundMode();
        }
        numericFirst = false;
        return;
    }
    numericFirst = false;
    switch (k) {
    case 1:
        CopyTextToClipboard(text);
        text = Str255();
        cursor = 1;
        break;
    case 2:
        // The cursor rides on the end code; a long field keeps the code a Ctrl+B code (at most
        // 255).
        if (f.mode == 0) end = static_cast<uint8_t>(std::min(255, EndCtrlB + cursor));
        break;
    case 3:
        CopyTextToClipboard(text);
        break;
    case 5:
        if (f.mode == 0) end = EndCtrlE;
        break;
    // The cursor steps back first, so the character deleted is the one that stood before it.
    case 8:
        if (cursor > 1) {
            --cursor;
            DeleteTextChar(text, cursor);
        }
        break;
    case 9:
        end = EndAccept;
        break;
    case 11:
        // Ctrl+A, A and a after Ctrl+K all give 19, and the following letters continue from there.
        // Other keys end the sequence without an end code.
        if (f.mode == 0) {
            const uint8_t n = ReadFollowingKey();
            if (n >= 1 && n <= 26)
                end = static_cast<uint8_t>(n + 18);
            else if (n >= 'A' && n <= 'Z')
                end = static_cast<uint8_t>(n - 46);
            else if (n >= 'a' && n <= 'z')
                end = static_cast<uint8_t>(n - 78);
        }
        break;
    case 12:
        if (f.mode == 0) end = EndCtrlL;
        break;
    case 13:
        end = EndAccept;
        break;
    case 19:
        if (f.mode == 0) end = EndCtrlS;
        break;
    // Pasted text is appended at the end, wherever the cursor stands, and the whole is cut to the
    // field length.
    case 22: {
        std::string s(text.view());
        s += PasteTextFromClipboard().view();
        if (s.size() > static_cast<size_t>(std::max<int>(0, f.maxLength)))
            s.resize(static_cast<size_t>(std::max<int>(0, f.maxLength)));
        text = Str255(s);
        cursor = Wrap16(text.Length() + 1);
        break;
    }
    // The text is emptied in every mode, but only mode 0 leaves the field.
    case 25:
        text = Str255();
        cursor = 1;
        if (f.mode == 0) end = EndCtrlY;
        break;
    case 27:
        end = EndCancel;
        break;
    case 0:
        HandleExtendedKey(f, text, cursor, end);
        break;
    default:
        break;
    }
}

} // namespace

// Edits the caller's text directly. Cancelling does not bring the old text back, so a caller that
// needs it must keep a copy.
void EditTextField(int16_t column, int16_t row, int16_t maxLength, uint8_t mode, Str255& text,
                   TColourCode background, TColourCode textColour, uint8_t& endCode) {
    const TField f{column, row, std::max<int16_t>(maxLength, 1), mode, background, textColour};
    // A text that is too long is cut at once, even if the user types nothing.
    if (text.Length() > f.maxLength) text.len = static_cast<uint8_t>(f.maxLength);
    bool numericFirst = mode >= 2;
    endCode = EndGoOn;
    int16_t cursor = Wrap16(text.Length() + 1);
    // Without this the click that opened the field could end it in the first pass of the loop.
    WaitMouseRelease();
    HideMouseCursor();
    DrawFieldText(f, text);
    PlaceTextCaret(Wrap16(column + cursor), row, cursor, f.maxLength);
    while (endCode == EndGoOn) {
        PumpAndUpdateButtons();
        const uint8_t b = GetMouseButtons();
        bool idle = true;
        if (b != 0) {
            // Button values from 4 up cancel, 1 alone gives EndF2, and 2 or 3 accept.
            endCode = b >= 4 ? EndCancel : b == 1 ? EndF2 : EndAccept;
        } else if (Win.KeyCount > 0) {
            idle = false;
            HandleKey(f, ReadKey(), text, cursor, numericFirst, endCode);
            // A key may have shortened the text, so the cursor is brought back to at most one
            // place behind it.
            cursor = std::clamp<int16_t>(cursor, 1, Wrap16(text.Length() + 1));
            EraseTextCaret(Wrap16(column + cursor), row, cursor, f.maxLength);
            // The repaint also wipes the caret at its old position; an exclusive-or over a
            // remaining caret would erase it instead of showing it.
            DrawFieldText(f, text);
            PlaceTextCaret(Wrap16(column + cursor), row, cursor, f.maxLength);
        }
        BlinkTextCaret(Wrap16(column + cursor), row, cursor, f.maxLength);
        // A set ScreenState ends the edit as cancelled, unless a key or button has already given
        // an end code.
        if (ScreenFrame.ScreenState != 0 && endCode == EndGoOn) endCode = EndCancel;
        // Sleeps only if no key was handled, so keys still queued are taken without delay.
        if (idle && endCode == EndGoOn) WaitForInput(kInputWaitLimitMs);
    }
    EraseTextCaret(Wrap16(column + cursor), row, cursor, f.maxLength);
    DrawFieldText(f, text);
    CommandBar.CaretVisible = 0;
}

int16_t CursorInText(const Str255& text, int16_t cursor) {
    return std::clamp<int16_t>(cursor, 1, Wrap16(text.Length() + 1));
}

// Inserting B at cursor 2 of ACD gives ABCD with cursor 3. Callers check beforehand that there is
// room.
void InsertAtCursor(Str255& text, int16_t& cursor, uint8_t k) {
    cursor = CursorInText(text, cursor);
    const std::string_view v = text.view();
    const size_t at = static_cast<size_t>(cursor - 1);
    text = Str255(std::string(v.substr(0, at)) + static_cast<char>(k) + std::string(v.substr(at)));
    cursor = CursorInText(text, Wrap16(cursor + 1));
}

void DeleteTextChar(Str255& text, int16_t position) {
    // Positions outside the text are ignored, so Del behind the last character does nothing.
    if (position < 1 || position > text.Length()) return;
    std::string s(text.view());
    s.erase(static_cast<size_t>(position - 1), 1);
    text = Str255(s);
}

// For lists: the 0 of the extended key has been read already. code keeps its value for keys not
// handled here and for F9, which only calls its handler.
void ReadNavigationKey(uint8_t& code) {
    // The scan code of an extended key: compared as it is, never as a letter.
    const uint8_t k = Win.KeyCount > 0 ? ReadKey() : 0;
    if ((k >= KeyF1 && k <= KeyF8) || k == 68)
        code = static_cast<uint8_t>(k - 51);
    else if (k == KeyF9)
        CallF9Handler();
    else if (k == KeyUp)
        code = EndUp;
    else if (k == KeyPgUp)
        code = EndPgUp;
    else if (k == KeyDown)
        code = EndDown;
    else if (k == KeyPgDn)
        code = EndPgDn;
}

uint8_t AltGlyphCode(uint8_t scan) {
    for (int i = 0; i < 13; ++i)
        if (kAltGlyphScans[i] == scan) return kAltGlyphCodes[i];
    return 0;
}

} // namespace vumo
