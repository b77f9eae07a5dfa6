// The status words of the vector data layer and the few calls it makes into the user interface.
// ResultCode is the second status word for soft failures of the record layer and the engines
// (the quiet file family, the path and relief engines): a caller clears it, runs a sequence and
// tests it once.
//
// The message boxes, the Esc confirmation and the CAD view drawing of records belong to the
// platform layer. Until they exist, the record layer calls them through the small functions
// here: a message is only remembered (so that it can be read back), an Esc waiting in the key
// buffer counts as a confirmed cancel, and records are drawn only when a drawing routine has
// been installed.
#pragma once

#include "platform/ShortString.h"
#include "vectordata/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// 0 at start; set by failing quiet operations and engines, never cleared by them.
extern int16_t ResultCode;

using TDrawRecordHook = void (*)(const TVectorRecord& rec, int16_t colour);
using TFlushFillHook = void (*)();
using TAskYesNoHook = bool (*)(std::string_view text);

struct TVecStatusState {
    int32_t LastMessage = 0;   // number of the last message shown (ShowVecMessage)
    int32_t MessageCount = 0;  // messages shown since the reset
    Str255 LastErrorText;      // text of the last error box (ShowVecErrorText)
    int32_t ErrorTextCount = 0;
    TDrawRecordHook DrawRecord = nullptr; // the CAD view's record drawing, when installed
    TFlushFillHook FlushFill = nullptr;
    TAskYesNoHook AskYesNo = nullptr;     // the Yes/No box, when installed
};
extern TVecStatusState VecStatus;

void ResetVecStatus();

// Shows message n of the message file as an error box (n above 10000: the file-error text with
// n - 10000).
void ShowVecMessage(int32_t n);
// Shows a text as an error box.
void ShowVecErrorText(std::string_view text);
// True when an Esc waits in the key buffer and the user confirms the cancel. The keys read up to
// and including the Esc are taken from the buffer.
bool VecCheckEscCancel();
// A Yes/No question; without an installed box the answer is No.
bool VecAskYesNo(std::string_view text);
// Draws a record in the view in the given colour code; does nothing without a view.
void VecDrawRecord(const TVectorRecord& rec, int16_t colour);
void VecFlushFill();

} // namespace vumo
