/*
 * Places and runs the icon menus and the info box at the right edge of the screen, and prepares
 * the selection a generator works on. The choosers for relief logic and transition type share one
 * pattern: set the menu's defaults, override its position and title, fill the entries, run it, and
 * map the 1-based result back to a value. A result outside the entries leaves the caller's value
 * unchanged. The selection comes either from the clipboard file or from an interactive choice,
 * depending on the automark setting.
 */
#include "relief/core/GeneratorMenu.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"

#include <vector>

namespace vumo {

namespace {

constexpr int16_t kEntryState = 257;
// The icon menu's fixed run: rows of 32 pixels, chosen by a click, the small font, the width.
constexpr int16_t kRowHeight = 32;
constexpr int16_t kClickMode = 0;
constexpr int16_t kFontMode = 2;
// The info box: 126 pixels high, title bar style 19.
constexpr int16_t kInfoBoxHeight = 126;
constexpr int16_t kInfoTitleStyle = 19;
constexpr int16_t kLogicTitle = 5403;

int16_t GraphicTop() {
    return ScreenLayout.GraphicArea.top;
}

} // namespace

// Has to run before a caller sets its own fields, since it resets the box and overwrites position,
// states and result.
void InitGeneratorMenu(TIconMenu& menu) {
    InitIconMenuBox(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(GraphicTop() + kGeneratorMenuBelowInfoBox);
    SetIconMenuStates(menu, kEntryState);
    menu.result = -1;
    menu.options = 1;
    menu.iconSize = 32;
    menu.dim = 0;
}

void ShowGeneratorMenu(TIconMenu& menu) {
    RunIconMenuBox(menu, kRowHeight, kClickMode, kFontMode, kGeneratorPanelWidth);
}

void OpenGeneratorInfoBox(int16_t row, TPopupWindow& box) {
    // Starts from defaults so that nothing from an earlier use of the box carries over.
    box = TPopupWindow{};
    box.x1 = static_cast<int16_t>(Win.ScreenMaxX - kGeneratorPanelWidth);
    box.x2 = Win.ScreenMaxX;
    // Rows are 16 pixels high: with a graphic top of 40, row 3 gives y1 = 40 + 48 - 1 = 87 and y2
    // = 213.
    box.y1 = static_cast<int16_t>(GraphicTop() + 16 * row - 1);
    box.y2 = static_cast<int16_t>(box.y1 + kInfoBoxHeight);
    // Rounds the height up to whole text lines and adds one: (126 + 15) / 16 is 8, so 9 lines.
    box.lineCount = static_cast<int16_t>((kInfoBoxHeight + 15) / 16 + 1);
    HideMouseCursor();
    OpenPopup(box);
    DrawTitleBar(box.x1, box.y1, box.x2, box.y2, Str255(" "), kInfoTitleStyle);
}

void ReliefLogicChoice(uint16_t flags, TReliefLogic& logic, uint8_t) {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(kLogicTitle, -39).view();
    // The flags decide which entries appear, so a menu position does not identify a logic by
    // itself; the same list has to translate the result below.
    const std::vector<TReliefLogic> entries = ReliefLogicMenuEntries(flags);
    for (size_t i = 0; i < entries.size() && i < size_t(kIconMenuEntries); ++i) {
        // The entry's own text and icon, whatever the current code.
        const TReliefLogic shown = entries[i];
        Str255 text, key;
        GetReliefLogicText(shown, text);
        GetReliefLogicIcon(shown, key);
        menu.texts[i] = text.view();
        menu.keys[i] = key.view();
        menu.states[i] = static_cast<int16_t>(ReliefLogicEntryState(logic, shown));
    }
    menu.result = 1;
    ShowGeneratorMenu(menu);
    if (menu.result < 1 || menu.result > int16_t(entries.size())) return;
    // The chosen entry is combined with the current logic instead of simply replacing it, so the
    // outcome can depend on both.
    logic = ApplyReliefLogicEntry(logic, entries[size_t(menu.result - 1)]);
}

void ReliefTransitionChoice(uint8_t& type) {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = "Verlaufstyp";
    size_t i = 0;
    for (const uint8_t t : kReliefTransitionMenuTypes) {
        Str255 text, key;
        GetReliefTransitionText(t, text);
        GetReliefTransitionIcon(t, key);
        menu.texts[i] = text.view();
        menu.keys[i] = key.view();
        menu.states[i] = static_cast<int16_t>(t == type ? 257 : 258);
        ++i;
    }
    menu.result = 1;
    ShowGeneratorMenu(menu);
    if (menu.result < 1 || menu.result > int16_t(i)) return;
    // The menu was filled in the order of this table, so result 3 selects the type at index 2. The
    // two orders must stay the same.
    type = kReliefTransitionMenuTypes[size_t(menu.result - 1)];
}

void PrepareGeneratorSelection(int16_t help) {
    SharedDialogs.OpenWorkHelpPopup(help);
    DropSelection();
    const Str255 clipboard = WorkFile(kVekArZw), selection = WorkFile(kVekAR1);
    if (ScreenLayout.AutomarkOn == 1) {
        std::vector<TVectorRecord> records;
        // The selection needs at least two records. With fewer, nothing is written and MarkActive
        // becomes 0.
        LoadRecords(clipboard.view(), records);
        // A selection that could not be written leaves the clipboard as it was.
        const bool taken = records.size() >= 2 && SaveRecords(selection.view(), records, false);
        Drawing.MarkActive = taken ? 1 : 0;
        // Emptied only after the records are stored as the selection, so a failed write does not
        // lose them.
        if (taken) CreateEmptyFile(clipboard.view());
    } else {
        ShowStatusMessage(0, GetText(82, -39), 261, 274);
        BeepBySoundMode();
        SelectInteractively(clipboard, 24);
        RestoreCommandBar();
    }
    // Both branches must arrive here, or the help popup opened at the start would stay on the
    // screen; an early return above would skip it.
    SharedDialogs.CloseWorkHelpPopup();
}

} // namespace vumo
