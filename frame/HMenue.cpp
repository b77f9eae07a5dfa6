#include "frame/HMenue.h"

#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingServices.h"
#include "vectordata/LayerFiles.h"

#include <cstring>

namespace vumo {

TMenuState Menus;

void AssignMenuTextFile(std::string_view name) {
    AssignFileChecked(Menus.MenuTextFile, name);
}

void OpenMenuTextFile() {
    ResetFileChecked(Menus.MenuTextFile, 1, 0);
}

void CloseMenuTextFile() {
    if (Menus.MenuTextFile.state != FileState::Closed) CloseFileChecked(Menus.MenuTextFile);
}

Str255 MenuTextOfCommand(uint16_t command, bool entriesOnly) {
    TFile& f = Menus.MenuTextFile;
    if (f.state == FileState::Closed) return Str255();
    // The lookup reads quietly: a failed read gives an empty name, not an error.
    Seek(f, 0);
    char line[kMenuLineSize];
    for (int32_t index = 0;; ++index) {
        uint32_t got = 0;
        BlockRead(f, line, kMenuLineSize, &got);
        if (IOResult() != 0 || got < static_cast<uint32_t>(kMenuLineSize)) return Str255();
        int16_t err = 0;
        int32_t number = ValInt(std::string_view(line + 36, 4), err);
        if (err != 0) {
            // Blank number fields are empty lines; anything else ends the scan.
            if (std::string_view(line + 36, 4) != "    ") return Str255();
            continue;
        }
        // The top menu lines (groups 0 and 44) name the groups that their numbers open.
        const int32_t group = index / kMenuGroupLines;
        if (entriesOnly && (group == 0 || group == 44)) continue;
        if (number == command) {
            Str255 name(std::string_view(line, 19));
            while (name.len > 0 && name.s[name.len - 1] == ' ') --name.len;
            return name;
        }
    }
}

void LogCommand() {
    const uint16_t c = Program.CurrentCommand;
    if (c == 0 || c == 7926) return;
    static const std::pair<uint16_t, const char*> kNames[] = {
        {40, "MarkPos"},
        {41, "markieren"},
        {45, "markieren-SecMenu"},
        {632, "UnDo"},
        {636, "ReDo"},
        {945, "Layer- (3D-) Werkzeug"},
        {1092, "CAD-Parameter"},
        {1093, "CAD-Parameter"},
        {1101, "Grafik einstellen"},
        {1102, "Grafik Neu"},
        {1105, "Grafik NORM"},
        {1106, "Grafik ZOOM-"},
        {1107, "Grafik ZOOM+"},
        {1111, "Grafik Alles"},
        {1113, "Grafik Hintergrund"},
        {1115, "Reliefgrafik-Einstellung [N]"},
        {1306, "Fr\x84serSpur"},
        {3189, "direct mill auto"},
        {3190, "direct mill einricht."},
        {7927, "SetAktLayer"},
        {9945, "Relief Datei:"},
        {9946, "Relief Edit:"},
        {9947, "Relief Autokorr:"},
        {9948, "Relief VTR:"},
    };
    Str255 name;
    bool fixed = false;
    for (const auto& [number, text] : kNames)
        if (number == c) name = text, fixed = true;
    if (!fixed) name = MenuTextOfCommand(c);
    WriteLogEntry(c, (FormatDate() + FormatTime() + " " + name).view());
}

// ---- The menus: built from the menu text file by the menu issue's code --------------------

void BuildMenus() {
    ResetMenuTables();
    LayoutMenuSlots();
    RestoreMainScreen(-1);
    BuildTopMenuLine(0);
    RestoreMainScreen(2);
}

} // namespace vumo
