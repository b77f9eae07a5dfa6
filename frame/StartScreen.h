// The start screen: six ways to begin, shown over the dimmed main window before the main loop
// takes its first command, unless the user has switched it off.
#pragma once

#include <cstdint>

namespace vumo {

// Shows the start screen when the general settings ask for it, then runs the chosen action.
void ShowStartScreens();

struct TStartScreenState {
    int32_t StartChoice = -1; // the choice made, 1-6; -1 before one (or when closed otherwise)
};
extern TStartScreenState StartScreen;

// Where the start screen stands on the current screen: the middle of choice k's image (1-6), of
// its label, and of the form's close box.
void StartChoiceImagePoint(int k, int16_t& x, int16_t& y);
void StartChoiceLabelPoint(int k, int16_t& x, int16_t& y);
void StartScreenClosePoint(int16_t& x, int16_t& y);

} // namespace vumo
