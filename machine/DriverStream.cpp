/*
 * Brings driver texts to the serial port or into a file and formats the numbers in them.
 * MachineError is stored only while it is 0, so the first failure stays and SendDriverText is
 * silent from then on. In file mode OpenDriverFile has to succeed before the first text, because
 * texts are dropped while FileOk is false.
 */
#include "machine/DriverStream.h"

#include "machine/MachineDriver.h"
#include "machine/SerCom.h"
#include "platform/H3SYS_files.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vumo {

bool StorePortFailure(bool clearStatus) {
    if (SerCom.ComStatus == 0) return false;
    if (MachineError == 0) MachineError = PortErrorWord(SerCom.ComStatus);
    if (clearStatus) SerCom.ComStatus = 0;
    return true;
}

void OpenDriverFile(TDriverStream& out, std::string_view name) {
    out.FileName = std::string(name);
    // The pending code is cleared so that it shows the result of this open alone; the earlier code
    // comes back on success, while a failure leaves its own code standing.
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    AssignFileChecked(out.File, (Program.WorkFolder + name).view());
    if (PendingErrorCode == 0) RewriteWholeChecked(out.File, 1);
    out.FileOk = PendingErrorCode == 0;
    if (!out.FileOk) {
        if (MachineError == 0) MachineError = MachineErrorOutput;
    } else {
        PendingErrorCode = before;
    }
}

void CloseDriverFile(TDriverStream& out) {
    if (out.File.state == FileState::Closed) return;
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    CloseFileChecked(out.File);
    // A stream with FileOk false has reported its failure already.
    if (PendingErrorCode != 0 && out.FileOk && MachineError == 0) MachineError = MachineErrorOutput;
    if (PendingErrorCode == 0) PendingErrorCode = before;
    out.FileOk = false;
}

void SendDriverText(TDriverStream& out, std::string_view text) {
    if (MachineError != 0 || text.empty()) return;
    if (out.FileMode) {
        if (!out.FileOk) return;
        const std::string line = std::string(text) + "\r\n";
        uint16_t written = 0;
        BlockWriteChecked(out.File, line.data(), static_cast<uint16_t>(line.size()), written);
        if (written != line.size()) {
            out.FileOk = false;
            MachineError = MachineErrorOutput;
        }
        return;
    }
    if (out.PurgeInput) PurgeComInput();
    const std::string all = std::string(text) + out.Terminator;
    for (const char c : all) {
        // Checked before each byte, so a port that fails in mid-text gets nothing more of it.
        if (StorePortFailure(out.ClearStatus)) return;
        SendComByteAlways(static_cast<uint8_t>(c));
    }
    // The last byte's failure is known now, not only at the next text (which may never come).
    StorePortFailure(out.ClearStatus);
}

int32_t DriverWhole(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(RoundEven(std::clamp(v, -2147483647.0, 2147483647.0)));
}

std::string WholeText(double v) {
    return std::to_string(DriverWhole(v));
}

std::string DecimalText(double v, int decimals, bool trim) {
    if (!std::isfinite(v)) v = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    std::string t = buffer;
    if (trim && t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    // A small negative value can round to zero and keep its sign: -0.001 with two decimals prints
    // -0.00, which becomes 0.00, or with trim -0 and then 0.
    if (t == "-0" ||
        (t.size() > 1 && t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos))
        t.erase(0, 1);
    return t;
}

} // namespace vumo
