// The self-drawn mouse cursor. Over the CAD view the program hides the platform's pointer and
// draws its own cursor in exclusive-or mode on the screen picture itself: a crosshair reaching
// into the rulers, a box or an arrow, with the circle of the current tool and the pick square.
// Drawing it again at the same place removes it. Elsewhere the kind selects a platform pointer.
#pragma once

#include "platform/H3SYS_draw.h"

#include <cstdint>

namespace vumo {

// The platform pointers the cursor kinds select.
enum class TPlatformPointer : uint8_t { Hidden, Arrow, Wait, Cross, Relief, Help };

// An open popup window, which the self-drawn cursor keeps out of: known by the saved screen area
// that the popup puts back (and deletes) when it closes.
struct TCursorShield {
    TBitmap background = 0;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // both corners included
};
constexpr int kCursorShields = 16;

struct TCursorState {
    uint8_t CursorKind = 4; // the shape; the top bit marks variants drawn like the kind without it
    uint8_t CursorKindBase = 0;  // the kind drawn last
    uint8_t CursorKindSaved = 4; // the kind the input loop returns to
    uint8_t CursorDrawn = 0;     // 1 while a self-drawn cursor is on the screen
    int16_t MouseX = 0, MouseY = 0;
    uint8_t BusyCursor = 0;
    uint16_t CursorLinePattern = 0x3333; // 0x7070: the platform arrow replaces the crosshair
    uint8_t BoxCursorHalfWidth = 10, BoxCursorHalfHeight = 10;
    uint16_t ToolCircleRadius = 0; // pixels
    TPoint32 ToolCirclePoints[40] = {};
    uint16_t PickRadius = 0;                            // pixels
    TPlatformPointer Pointer = TPlatformPointer::Arrow; // the platform pointer last chosen
    TCursorShield Shields[kCursorShields];
};
extern TCursorState Cursor;

// Draws the cursor of CursorKind at (x, y); returns CursorKind.
uint8_t DrawMouseCursor(int16_t x, int16_t y);
void HideMouseCursor();
void DrawBoxCursor(int16_t x, int16_t y);
void DrawToolCircleCursor(int16_t x, int16_t y);
void SetArrowOrWaitCursor();

// Popup windows lie over the CAD view: the crosshair, box and arrow of the view are not drawn
// into them, and over them the platform arrow stands for the view's cursor. A popup is shielded
// from the moment its background is saved until that saved area is deleted.
void KeepCursorOut(TBitmap background, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Ends the shield of that saved area at once (an area saved for drawing over the view itself).
void LetCursorIn(TBitmap background);

} // namespace vumo
