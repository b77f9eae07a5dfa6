#include "vectordata/VecStatus.h"

#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"

namespace vumo {

int16_t ResultCode = 0;
TVecStatusState VecStatus;

void ResetVecStatus() {
    ResultCode = 0;
    VecStatus = TVecStatusState{};
}

bool VecCheckEscCancel() {
    while (KeyPressed()) {
        if (ReadKey() != 27) continue;
        bool answer = false;
        return AskYesNoByNumber(29, answer);
    }
    return false;
}

void VecDrawRecord(const TVectorRecord& rec, int16_t colour) {
    if (VecStatus.DrawRecord) VecStatus.DrawRecord(rec, colour);
}

void VecFlushFill() {
    if (VecStatus.FlushFill) VecStatus.FlushFill();
}

} // namespace vumo
