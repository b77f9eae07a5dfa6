// Walking a dialog's rows by the end codes of its fields: the dialogs whose fields stand one a row
// move between them, and end, alike.
#pragma once

#include <cstdint>

namespace vumo {

// The rows of a dialog that hold fields: First .. Last, less those Skip names.
struct TFieldRows {
    int First = 0, Last = 0;
    bool (*Skip)(int row) = nullptr;
    bool AcceptEnds = false;    // confirming the last row's field confirms the dialog
    bool PageUpMovesOn = false; // page-up moves on and page-down back (else as up and down)
};

// Applies one end code: Cancel sets result to EndCancel, F1 and F10 to EndF1; confirming a field
// and the arrow and page keys move row to the next or the previous row, never past the ends;
// other codes change nothing.
void StepFieldRow(const TFieldRows& rows, uint8_t code, int& row, uint8_t& result);

} // namespace vumo
