/*
 * Holds the soft-failure word and passes drawing on to hooks the view may have installed, so
 * record code runs the same with no view present.
 */
#include "vectordata/VecStatus.h"

#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "platform/ViewHooks.h"
#include "state/ModuleState.h"

namespace vumo {

int16_t ResultCode = 0;
VUMO_STATE(ResultCode, Command);

void ResetVecStatus() {
    ResultCode = 0;
    ViewHooks = TViewHooksState{};
}

bool VecCheckEscCancel() {
    if (!KeyPressed()) return false;
    // Keys typed ahead stay in the buffer unless an Esc is among them.
    bool esc = false;
    for (int i = 0; i < Win.KeyCount && !esc; ++i) esc = Win.KeyBuffer[i] == 27;
    if (!esc) return false;
    // The scan found an Esc, so this loop stops at it, dropping the keys typed before it.
    while (ReadKey() != 27) {
    }
    bool answer = false;
    return AskYesNoByNumber(29, answer);
}

void VecDrawRecord(const TVectorRecord& rec, int16_t colour) {
    if (ViewHooks.DrawRecord) ViewHooks.DrawRecord(rec, colour);
}

void VecFlushFill() {
    if (ViewHooks.FlushFill) ViewHooks.FlushFill();
}

} // namespace vumo
