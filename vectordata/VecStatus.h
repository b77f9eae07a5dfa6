// The status words of the vector data layer and the calls it makes into the view and the
// keyboard. ResultCode is the second status word for soft failures of the record layer and the
// engines (the quiet file family, the path and relief engines): a caller clears it, runs a
// sequence and tests it once.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

// 0 at start; set by failing quiet operations and engines, never cleared by them.
extern int16_t ResultCode;

// Clears ResultCode and the view's hooks.
void ResetVecStatus();

// True when an Esc waits in the key buffer and the user confirms the cancel (message 29). The
// keys up to and including the Esc are taken from the buffer; without an Esc it stays as it is.
bool VecCheckEscCancel();
// Draws a record in the view in the given colour code; does nothing without a view
// (platform/ViewHooks.h).
void VecDrawRecord(const TVectorRecord& rec, int16_t colour);
void VecFlushFill();

} // namespace vumo
