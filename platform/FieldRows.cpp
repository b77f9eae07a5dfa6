/*
 * Turns the code that ended a field into either a new row or a result, with one helper doing all
 * the moves.
 */
#include "platform/FieldRows.h"

#include "platform/HCommandBar.h"

namespace vumo {

void StepFieldRow(const TFieldRows& rows, uint8_t code, int& row, uint8_t& result) {
    const auto move = [&](int by) {
        if (by > 0 ? row >= rows.Last : row <= rows.First) return;
        // Steps on while the row is to be skipped, but stops at First and Last without asking
        // Skip. In rows 1 .. 5 without 3, a move down from 2 gives 4.
        do row += by;
        while (rows.Skip && rows.Skip(row) && row > rows.First && row < rows.Last);
    };
    const bool pageOn = rows.PageUpMovesOn;
    switch (code) {
    case EndCancel:
        result = EndCancel;
        break;
    case EndF1:
    case EndF10:
        result = EndF1;
        break;
    case EndAccept:
        if (rows.AcceptEnds && row == rows.Last)
            result = EndF1;
        else
            move(1);
        break;
    case EndDown:
        move(1);
        break;
    case EndUp:
        move(-1);
        break;
    case EndPgUp:
        move(pageOn ? 1 : -1);
        break;
    case EndPgDn:
        move(pageOn ? -1 : 1);
        break;
    default:
        break;
    }
}

} // namespace vumo
