/*
 * Runs a small menu around one output: the printer choice, the parameters and the help come back
 * to the menu, while the export and any other result leave it. The functions share the stored
 * HP-GL settings group, which each reads afresh and, where it changes something, writes back. The
 * export therefore stores its separator and output mode first and only then starts the output run,
 * which gets just the path file, an empty output name and dialect code 8.
 */
#include "machine/HPGL_Roland.h"

#include "machine/HPGL_3D.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/SharedDialogs.h"

#include <algorithm>

namespace vumo {

Str255 ReadRawPrinterName() {
    THpglSettings s{};
    ReadHpglSettings(s);
    return Str255(s.PrinterName.view());
}

void SetRolandPrinterMode() {
    THpglSettings s{};
    ReadHpglSettings(s);
    s.Separator = ',';
    // The "D" stays stored after the export; UpgradeHpglOutputFlag later turns it into "J".
    s.OutputMode = 'D';
    WriteHpglSettings(s);
}

void EditRolandExportParameters() {
    THpglSettings s{};
    ReadHpglSettings(s);
    enum Item : int { kParkX, kParkY, kLiftHeight, kScale, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kParkX], GetText(220, -39), 'S', s.ParkX, -10000, 10000, 8, 3);
    SetDialogItem(items[kParkY], GetText(221, -39), 'S', s.ParkY, -10000, 10000, 8, 3);
    SetDialogItem(items[kLiftHeight], GetText(227, -39), 'S', s.LiftHeight, -10000, 10000, 8, 3);
    SetDialogItem(items[kScale], GetText(144, -39), 'S', s.Scale, 0.0001f, 0.1f, 8, 5);
    ShowParamDialog(Str255("Roland Export - Parameter"), items, kItemCount);
    // Leaving here on cancel also keeps the stored separator, which otherwise becomes a comma.
    if (DialogEndCode(items) == EndCancel) return;
    s.ParkX = std::clamp(items[kParkX].value, -10000.0f, 10000.0f);
    s.ParkY = std::clamp(items[kParkY].value, -10000.0f, 10000.0f);
    s.LiftHeight = std::clamp(items[kLiftHeight].value, -10000.0f, 10000.0f);
    s.Scale = std::clamp(items[kScale].value, 0.0001f, 0.1f);
    s.Separator = ',';
    WriteHpglSettings(s);
}

void RunRolandPrinterExport(std::string_view input) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.result = 1;
    while (true) {
        // Read again on each round, so that a newly stored printer shows at once; the title takes
        // 49 characters at most.
        menu.title = ReadRawPrinterName().view().substr(0, 49);
        menu.texts[0] = GetText(3883, -40).view();
        menu.keys[0] = "Printer16";
        menu.texts[1] = GetText(1456, -40).view();
        menu.keys[1] = "Parameter";
        menu.texts[2] = GetText(193, -8).view();
        menu.keys[2] = "_ROLANDDG";
        menu.texts[3] = GetText(1154, -40).view();
        menu.keys[3] = "HILFE_W";
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1:
            SharedDialogs.StoreRolandPrinter();
            break;
        case 2:
            EditRolandExportParameters();
            break;
        case 3:
            SetRolandPrinterMode();
            WriteHpglFile(input, "", 8);
            return;
        case 4:
            SharedDialogs.ShowHelpTopic(3119);
            break;
        default:
            return;
        }
    }
}

} // namespace vumo
