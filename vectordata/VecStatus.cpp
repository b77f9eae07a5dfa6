#include "vectordata/VecStatus.h"

#include "platform/H3SYS_window.h"

namespace vumo {

int16_t ResultCode = 0;
TVecStatusState VecStatus;

void ResetVecStatus() {
    ResultCode = 0;
    VecStatus = TVecStatusState{};
}

void ShowVecMessage(int32_t n) {
    VecStatus.LastMessage = n;
    ++VecStatus.MessageCount;
}

void ShowVecErrorText(std::string_view text) {
    VecStatus.LastErrorText = text;
    ++VecStatus.ErrorTextCount;
}

bool VecCheckEscCancel() {
    while (KeyPressed())
        if (ReadKey() == 27) return true;
    return false;
}

bool VecAskYesNo(std::string_view text) { return VecStatus.AskYesNo != nullptr && VecStatus.AskYesNo(text); }

void VecDrawRecord(const TVectorRecord& rec, int16_t colour) {
    if (VecStatus.DrawRecord) VecStatus.DrawRecord(rec, colour);
}

void VecFlushFill() {
    if (VecStatus.FlushFill) VecStatus.FlushFill();
}

} // namespace vumo
