// The menus a relief generator's dialog is made of: its icon menu at the right of the screen, the
// info box above it that shows a profile, the "Logik" menu that chooses an object's combine mode
// (and makes the object inactive and active again), and the selection of the contours a new
// object is made of.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HIconMenu.h"
#include "relief/core/ReliefCombine.h"

#include <cstdint>

namespace vumo {

// The generator menus lie this far below the top of the graphic area (an info box above them
// pushes them to the lower place).
inline constexpr int16_t kGeneratorMenuTop = 32;
inline constexpr int16_t kGeneratorMenuBelowInfoBox = 160;
// The width of the generator menus and of the info box.
inline constexpr int16_t kGeneratorPanelWidth = 176;

// A generator menu at the right screen edge, 160 pixels below the graphic area's top: no title,
// 26 empty entries of state 257 with 32-pixel icons, no choice yet, the screen not dimmed.
void InitGeneratorMenu(TIconMenu& menu);
// Runs the menu in rows of 32 pixels, at least 176 pixels wide; the entry chosen (0 cancelled)
// comes back in the menu's result.
void ShowGeneratorMenu(TIconMenu& menu);
// Opens the info box at text row n: 176 pixels wide at the right screen edge, from 16 n - 1 to
// 16 n + 125 pixels below the graphic area's top, with a blank title bar. ClosePopup closes it.
void OpenGeneratorInfoBox(int16_t row, TPopupWindow& box);

// The "Logik" menu at the right screen edge beside the mouse: ADD, SUB, COPY, AND, OR, -OR, the
// optional codes that the flags ask for (64 INVERS, 128 SKAL, 256 AND (Clr)), and "InActiv". The
// current mode is marked; a mode replaces the code (an inactive object is active again),
// "InActiv" turns bit 7 over; cancelling changes nothing. The third argument is not used.
void ReliefLogicChoice(uint16_t flags, TReliefLogic& logic, uint8_t unused);

// The "Verlaufstyp" menu at the right screen edge beside the mouse: the transition types 0, 1, 2,
// 4 and 5 with their texts and icons, the current one marked; cancelling changes nothing.
void ReliefTransitionChoice(uint8_t& type);

// Puts the contours of a new relief object into the selection "VekAR1.TMP": with automark on the
// whole clipboard "VekArZw.TMP" (selected when it holds 2 records or more, the clipboard then
// emptied), otherwise the user picks contours of the clipboard (message 82 and the attention
// sound). The help topic shows beside the work meanwhile when help popups are on. MarkActive
// tells whether anything was selected.
void PrepareGeneratorSelection(int16_t help);

} // namespace vumo
