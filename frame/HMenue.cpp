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
#include "vectordata/LayerFiles.h"

#include <cstring>

namespace vumo {

TMenuState Menus;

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

void FindCommandIcon(int16_t& number, ShortString<20>& key) {
    AllocateMenuTables();
    const TCommandKeyRow* rows = Menus.CommandKeys.get();
    for (int i = 0; i < kCommandKeyRowCount; ++i) {
        if (std::abs(static_cast<int32_t>(rows[i].command)) != number) continue;
        key = rows[i].key;
        if (rows[i].command < 0) number = static_cast<int16_t>(-number);
        return;
    }
    key = ShortString<20>();
}

void FindPanelIcon(int16_t number, ShortString<20>& key) {
    AllocateMenuTables();
    FindCommandIcon(number, key);
}

void AllocateMenuTables() {
    if (Menus.MenuSlots) return;
    Menus.MenuSlots = std::make_unique<TMenuSlot[]>(kMenuSlotCount);
    Menus.CommandKeys = std::make_unique<TCommandKeyRow[]>(kCommandKeyRowCount);
    FillCommandKeyTable(Menus.CommandKeys.get());
    BuildMenuBar(Menus.MenuBarType, true);
}

void ResetMenuTables() {
    Menus.MenuSlots.reset();
    Menus.CommandKeys.reset();
}

void FreeMenuTables() {
    ResetMenuTables();
}

} // namespace vumo
