/*
 * Polls the pointer, buttons and keyboard once per step and leaves the outcome in Win.MouseButtons
 * and Track for the calling loop. Keys that stand for clicks are written over the button state, so
 * a loop need only test the buttons. TrackMouse waits first and then runs TrackMouseStep, which
 * reads the mouse before the key because the key's click must win.
 */
#include "platform/HTrack.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCursor.h"
#include "platform/HMedia.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <cstdio>

namespace vumo {

TTrackState Track;
VUMO_STATE(Track, Command);

namespace {

// A first read of 0 announces an extended key, whose scan code is the next read. Plain keys finish
// in the first branch and leave ExtendedKey at 0.
void HandleTrackedKey() {
    uint8_t k = ReadKey();
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
    if (k != 0) {
        Track.KeyCode = k;
        if (k == 13 || k == 'J' || k == 'O' || k == 'Y') {
            Win.MouseButtons = 2;
        } else if (k == 27 || k == 'N') {
            Win.MouseButtons = 4;
            PendingErrorCode = Code(ErrorCode::Cancelled);
        } else if (k == 2) {
            uint16_t d = 0, m = 0, y = 0, wd = 0, h = 0, mi = 0, s = 0, hs = 0;
            GetDate(y, m, d, wd);
            GetTime(h, mi, s, hs);
            char text[64];
            std::snprintf(text, sizeof text, "***MARKE*** %02u.%02u.%04u %02u:%02u:%02u", d, m, y,
                          h, mi, s);
            WriteLogEntry(0, text);
        }
        return;
    }
    Track.ExtendedKey = 1;
    // The second read happens only if something is queued; otherwise the code counts as 0.
    const uint8_t s = Win.KeyCount > 0 ? ReadKey() : 0;
    if (const int letter = host::LetterOfScanCode(s); letter >= 0) {
        // Letter index 0 becomes 193 and index 25 becomes 218. These keys return before the switch
        // and never act as clicks.
        Track.KeyCode = static_cast<uint8_t>(193 + letter);
        return;
    }
    if (s >= 120 && s <= 128) {
        Track.KeyCode = static_cast<uint8_t>(177 + (s - 120));
        return;
    }
    // 129 continues the row of 120 to 128 but maps below it, so the ten keys fill 176 to 185
    // without a gap.
    if (s == 129) {
        Track.KeyCode = 176;
        return;
    }
    switch (s) {
    case KeyF1:
    case KeyF3:
    case KeyF4:
    case KeyF6:
    case KeyF7:
    case KeyF8:
    case KeyHome:
    case KeyUp:
    case KeyPgUp:
    case KeyLeft:
    case KeyRight:
    case KeyEnd:
    case KeyDown:
    case KeyPgDn:
    case KeyDel:
    case 8:
        // Zooming belongs to the CAD view's step; here F7 and F8 are only keys.
        Track.KeyCode = s;
        break;
    case KeyF2:
        Track.KeyCode = s;
        Win.MouseButtons = 1;
        break;
    case KeyF5:
        Track.KeyCode = s;
        Win.MouseButtons = 8;
        break;
    case KeyF9:
        Track.KeyCode = s;
        CallF9Handler();
        break;
    default:
        Track.KeyCode = 255;
        break;
    }
}

} // namespace

void TrackMouse() {
    // The loop sleeps until the user does something or one of its timers is due.
    WaitForInput(kInputWaitLimitMs);
    TrackMouseStep();
}

void TrackMouseStep() {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    // In this screen state every step reports a right click, so that waiting loops can end.
    if (ScreenFrame.ScreenState == 1) Win.MouseButtons = 4;
    // Cleared on each step, since HandleTrackedKey only ever sets it.
    Track.ExtendedKey = 0;
    // The step pumps once (ReadMouse): the buttons and the key belong to the same moment.
    if (Win.KeyCount > 0)
        HandleTrackedKey();
    else
        Track.KeyCode = 255;
    if (x == Cursor.MouseX && y == Cursor.MouseY && Cursor.CursorDrawn) return;
    // The draw at the old position takes the cursor off there, so CursorDrawn and the stored
    // position must match what is on screen.
    if (Cursor.CursorDrawn) DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
    DrawMouseCursor(x, y);
    Cursor.CursorDrawn = 1;
    Cursor.MouseX = x;
    Cursor.MouseY = y;
}

void WaitMouseRelease() {
    if (!host::Installed()) return;
    // Pumping before the first test keeps a stale button state from deciding the loop.
    PumpAndUpdateButtons();
    while (GetMouseButtons() != 0) {
        WaitForInput(kInputWaitLimitMs);
        PumpAndUpdateButtons();
    }
}

void CallF9Handler() {
    if (Track.HelpHook) Track.HelpHook();
    // Cleared after the hook, so the caller sees no key even if the hook ran tracking steps of its
    // own.
    Track.KeyCode = 255;
}

void BeepBySoundMode() {
    if (Media.SoundMode == 1)
        BeepByType(0);
    else if (Media.SoundMode == 2)
        BeepByType(4);
}

} // namespace vumo
