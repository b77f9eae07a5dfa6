// One polling step of the widgets' input loops: the pointer, the button state and the last key,
// with the keys that stand for clicks (Enter a left click, Esc a right click, F2 a middle click)
// and the extended keys mapped to their codes. Also the small waits and the attention beep.
// The CAD view's own step (snap, zoom, panning, the coordinate readout) builds on this one.
#pragma once

#include "platform/H3SYS_window.h"

#include <cstdint>

namespace vumo {

// The key code of a tracking step that read no key.
constexpr uint8_t kNoKey = 255;

struct TTrackState {
    // The last key read by a tracking step: an upper-cased character, or the code of an
    // extended key with ExtendedKey = 1; kNoKey when no key was read.
    uint8_t KeyCode = kNoKey;
    uint8_t ExtendedKey = 0;
    // Shows the help of the current command (installed at start-up); F9 calls it.
    THook HelpHook = nullptr;
};
extern TTrackState Track;

// One tracking step for popups, buttons and menus: waits for input (WaitForInput), reads the
// pointer and the buttons (pumping messages), takes one waiting key and moves the self-drawn
// cursor to the pointer.
void TrackMouse();
// The same step without the wait, for loops that do work between their steps.
void TrackMouseStep();
// True when the last tracking step read the extended key of that scan code (an arrow key or a
// function key, never the character that shares the code).
inline bool TrackedExtendedKey(uint8_t scan) {
    return Track.ExtendedKey == 1 && Track.KeyCode == scan;
}
// True when the last tracking step read that plain key.
inline bool TrackedKey(uint8_t code) {
    return Track.ExtendedKey == 0 && Track.KeyCode == code;
}
// Pumps messages until no button is down.
void WaitMouseRelease();
// Runs the help hook; the key is used up.
void CallF9Handler();
// The attention beep of the sound setting: 1 a plain beep, 2 the exclamation beep, else none.
void BeepBySoundMode();

} // namespace vumo
