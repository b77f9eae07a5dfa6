// The command bar below the menu line: prompts, status messages and a small info text at its
// right end; the text caret, the in-place text field editor that every dialog uses with its
// modes and end codes, the list-key translation and the interval timer of caret blinking.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TCommandBarState {
    // 0 the strip shows the tool bar; bit 0 the empty bar is drawn; bit 1 a status message stands.
    uint8_t CommandBarState = 0;
    uint16_t PromptColumn = 1;     // text column where the typed text begins
    uint16_t PromptFieldWidth = 1; // characters of the typed-text field
    int16_t PromptCursor = 1;      // 1-based cursor in the typed text of the bar
    int16_t CaretBlinkStamp = 0;   // hundredths of the last caret blink
    uint8_t CaretVisible = 0;
    int16_t BarInfoWidth = 0; // pixel width of the info text last written
};
extern TCommandBarState CommandBar;

// Field end codes of the editors and dialogs.
enum TFieldEnd : uint8_t {
    EndGoOn = 0,
    EndAccept = 2,
    EndCancel = 3,
    EndUp = 4,
    EndDown = 5,
    EndPgDn = 6,
    EndPgUp = 7,
    EndF1 = 8,
    EndF2 = 9,
    EndF10 = 17,
    EndCtrlY = 18,
    EndAltE = 44,
    EndLeft = 45,
    EndRight = 46,
    EndDel = 47,
    EndCtrlRight = 121,
    EndCtrlLeft = 122,
    EndCtrlHome = 123,
    EndCtrlEnd = 124,
    EndCtrlL = 125,
    EndCtrlE = 126,
    EndCtrlS = 127,
    EndCtrlB = 155,
};

// ---- Command bar ---------------------------------------------------------------------------
void DrawCommandBar();
void RedrawGraphicsToolbar();
void RefreshGraphicsToolbar();
void RestoreCommandBar();
void ShowPrompt(const Str255& prompt);
void ShowBarInfo(const Str255& iconKey, const Str255& text);
void ShowBarInfoText(const Str255& text);
void ShowStatusMessage(int16_t line, const Str255& text, TColourCode background,
                       TColourCode textColour);
void ShowAutomarkNotice();

// ---- Typed input ---------------------------------------------------------------------------
bool IntervalElapsed(int16_t& stored, int16_t n);
void EditTextField(int16_t column, int16_t row, int16_t maxLength, uint8_t mode, Str255& text,
                   TColourCode background, TColourCode textColour, uint8_t& endCode);
void ReadNavigationKey(uint8_t& code);
// The text control code that Alt with the key of this scan code inserts; 0 for none.
uint8_t AltGlyphCode(uint8_t scan);
void DrawTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength);
// Draws the caret (exclusive-or) and notes it visible; removes it by drawing it white.
void PlaceTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength);
void EraseTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength);
// One blink step of a placed caret.
void BlinkTextCaret(int16_t column, int16_t row, int16_t cursor, int16_t maxLength);

} // namespace vumo
