/*
 * Sends finished files to a printer without rendering them. The printer chosen in the shared
 * chooser is kept in the HP-GL settings, and sending reads it back from there.
 */
#include "exchange/printing/RawPrint.h"

#include "exchange/printing/Printing.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"
#include "state/HpglSettings.h"

#include <string>

namespace vumo {

bool SendFileToPrinter(std::string_view file, std::string_view printer) {
    if (printer.empty()) return false;
    std::string reason;
    // The program's path is turned into the host's real path for the service; the log keeps the
    // program's form.
    const Str255 path(file);
    if (host::Current().PrintRawFile(std::string(printer), host::RealPath(path.view()), "Vumo",
                                     &reason))
        return true;
    WriteLogEntry(0, "raw print of " + std::string(path.view()) + " to " + std::string(printer) +
                         " refused: " + reason);
    return false;
}

void StoreRolandPrinter() {
    if (!ChoosePrinter()) return;
    const Str255 name = GetPrinterDeviceName();
    if (name.view().substr(0, 6) != "Roland") return;
    THpglSettings s{};
    // Read first, so that writing back changes only the printer name.
    ReadHpglSettings(s);
    s.PrinterName = name.view().substr(0, 127);
    WriteHpglSettings(s);
}

bool SendFileToConfiguredPrinter(std::string_view file) {
    THpglSettings s{};
    ReadHpglSettings(s);
    // With no printer stored the name is empty, which fails like a refused job.
    if (SendFileToPrinter(file, s.PrinterName.view())) return true;
    ShowInfo(Str255("Printer error!"));
    return false;
}

} // namespace vumo
