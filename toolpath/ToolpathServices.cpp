#include "toolpath/ToolpathServices.h"

#include "frame/VumoPar.h"
#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"

namespace vumo {

std::string FormatTrimmed(double value, int decimals);

void ShowPendingError() {
    const int32_t code = PendingErrorCode;
    if (code == 0) return;
    if (code == 1) {
        MarkLastLogEntryAborted(Program.CurrentCommand);
        return;
    }
    if (code >= 1000 && code <= 1100) {
        WriteLogEntry(static_cast<uint16_t>(code), "IOFehler " + std::to_string(code));
        ShowError(Str255(" File-Error IOResult=") + std::to_string(code));
        PendingErrorCode = 0;
        return;
    }
    WriteLogEntry(static_cast<uint16_t>(code), "Fehler " + std::to_string(code));
    ShowError(Str255("Error: ") + std::to_string(code));
}

void LogCorrectionSettings() {
    TCorrectionSettings c;
    ReadParamGroup(7, c);
    auto f = [](float v) { return FormatTrimmed(v, 3); };
    auto b = [](uint8_t v) { return std::string(v ? "1" : "0"); };
    // "Ü" is byte 154 in the program's code page.
    std::string a = "AKor A2=" + f(c.A2) + " A3=" + f(c.A3) + " GL=" + b(c.GL) + " \x9AZ=" + f(c.UeZ) +
                    " \x9AO=" + f(c.UeO);
    std::string d = "AKor DC=" + b(c.DC) + " AZ=" + b(c.AZ) + " AV=" + b(c.AV) + " AN=" + b(c.AN) +
                    " PN=" + std::to_string(c.PN) + " BL=" + std::to_string(c.BL) + " SI=" + std::to_string(c.SI);
    WriteLogEntry(9803, a.substr(0, 80));
    WriteLogEntry(9804, d.substr(0, 80));
}

void SetZAboveZeroWarning(uint8_t flag) {
    auto g3 = ReadParamGroupBytes(3);
    PutGroupField<uint8_t>(g3, 81, flag);
    WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
}

void EditCorrectionSettings(uint8_t, int16_t) { ReportFeatureMissing(0); }
void ResetPathViewSettings() {}
void LayeredMilling(int16_t) { ReportFeatureMissing(83); }
bool Show3DPathView(uint8_t) {
    ReportFeatureMissing(1202);
    return true;
}
void OptimisePathsCommand() { ReportFeatureMissing(8800); }
void PathCheckMenu() { ReportFeatureMissing(8801); }
void DrawingStatisticsCommand() { ReportFeatureMissing(8803); }
void ConnectPathsCommand() { ReportFeatureMissing(8804); }

} // namespace vumo
