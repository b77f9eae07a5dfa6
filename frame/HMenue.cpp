/*
 * Writes the journal line of a command, looks up icon keys and governs the life of the menu
 * tables. The tables come into being on first use: an icon lookup calls AllocateMenuTables, which
 * fills the key table and then builds the icon bar from it. ResetMenuTables drops both tables, so
 * the next lookup builds them anew; BuildMenus does this before it lays out the slots and restores
 * the screen.
 */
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
#include "platform/LanguageWords.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"

#include <cstring>

namespace vumo {

TMenuState Menus;
VUMO_STATE(Menus, Program);

// Commands 0 and 7926 leave no line. A command in kNames is logged under that name, the others
// under their menu text.
void LogCommand() {
    const uint16_t c = Program.CurrentCommand;
    if (c == 0 || c == 7926) return;
    // A fixed name: the same in every language, or a word of the menu language.
    struct TName {
        uint16_t command;
        const char* text;
        TLanguageWord word;
    };
    static const TName kNames[] = {
        {40, "MarkPos", {}},
        {41, nullptr, kWordMark},
        {45, nullptr, kWordMarkSecMenu},
        {632, "UnDo", {}},
        {636, "ReDo", {}},
        {945, nullptr, kWordLayerTool3D},
        {1092, "CAD-Parameter", {}},
        {1093, "CAD-Parameter", {}},
        {1101, nullptr, kWordGraphicsSettings},
        {1102, nullptr, kWordGraphicsNew},
        {1105, nullptr, kWordGraphicsNorm},
        {1106, nullptr, kWordGraphicsZoomOut},
        {1107, nullptr, kWordGraphicsZoomIn},
        {1111, nullptr, kWordGraphicsAll},
        {1113, nullptr, kWordGraphicsBackground},
        {1115, nullptr, kWordReliefGraphicsSettings},
        {1306, nullptr, kWordCutterTrack},
        {3189, "direct mill auto", {}},
        {3190, nullptr, kWordDirectMillSetup},
        {7927, nullptr, kWordSetActiveLayer},
        {9945, nullptr, kWordReliefFile},
        {9946, "Relief Edit:", {}},
        {9947, nullptr, kWordReliefAutoCorrect},
        {9948, nullptr, kWordReliefVectors},
    };
    Str255 name;
    bool fixed = false;
    for (const TName& n : kNames)
        if (n.command == c) name = n.text ? Str255(n.text) : LanguageWord(n.word), fixed = true;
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
        // The search ignores the sign of the row and hands it back in number: a row with -50 found
        // for 50 turns number into -50. A negative number on entry matches no row and gives an
        // empty key.
        if (std::abs(static_cast<int32_t>(rows[i].command)) != number) continue;
        key = rows[i].key;
        if (rows[i].command < 0) number = static_cast<int16_t>(-number);
        return;
    }
    key = ShortString<20>();
}

// number is a copy here, so the sign set by FindCommandIcon does not reach the caller.
void FindPanelIcon(int16_t number, ShortString<20>& key) {
    AllocateMenuTables();
    FindCommandIcon(number, key);
}

void AllocateMenuTables() {
    if (Menus.MenuSlots) return;
    Menus.MenuSlots = std::make_unique<TMenuSlot[]>(kMenuSlotCount);
    Menus.CommandKeys = std::make_unique<TCommandKeyRow[]>(kCommandKeyRowCount);
    FillCommandKeyTable(Menus.CommandKeys.get());
    // Must run last: the build looks up icons in the filled key table, and its own call of
    // AllocateMenuTables returns at once because MenuSlots is already set.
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
