// The controller chooser "DIN/ISO - Filter": the names of the 125 controller entries of the
// controller table, eighteen rows at a time, in code order or sorted by name. A click on a row
// chooses its name; "OK" looks the name up in the table, "Esc" forgets the choice.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

constexpr int kChooserRows = 18;

struct TControllerChooserState {
    std::vector<std::string> ControllerNameList; // exists only while the chooser runs
    int32_t FirstVisibleRow = 0;
    ShortString<21> ChosenControllerName;
    int32_t ChosenControllerIndex = -1;
    int32_t ScrollPosition = 0;
    bool SortedByName = false;
    Str255 ShownChoice; // the text under the panel
};
extern TControllerChooserState ControllerChooser;

// Runs the chooser modally; afterwards ChosenControllerName and ChosenControllerIndex hold the
// result (empty and -1 when cancelled or when nothing was chosen).
void ChooseControllerForm();

// The controls of the chooser, for a pointer that wants to reach them.
enum class ChooserControl { Row, CodeOrder, NameOrder, Ok, Esc, ScrollUp, ScrollDown };
// The screen point in the middle of a control (row: 0..17 from the top).
void ControllerChooserPoint(ChooserControl control, int row, int16_t& x, int16_t& y);
// The order of the sorted list: by name without regard to case or accents.
bool ControllerNameLess(const std::string& a, const std::string& b);

} // namespace vumo
