// The menus and the main input loop: the menu text file, the top menu line, the icon menu bar
// and side panel, and the loop that turns keys and clicks into a command number.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "platform/MenuData.h"
#include "platform/RunTime.h"
#include "state/HScreenLayout.h"
#include "state/ShortString.h"
#include "text/TextServices.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
// One slot of the icon menu bar.
struct TMenuSlot {
    ShortString<21> text;
    int16_t command = 0; // negative: active only while a selection is marked
    ShortString<20> key;
};
static_assert(sizeof(TMenuSlot) == 45);
#pragma pack(pop)

struct TSidePanelRow {
    ShortString<21> text;
    int16_t command = 0;
    char hotKey = ' ';
    uint8_t available = 0; // 0 greys the row; a click on it yields no command
};

struct TTopMenuItem {
    uint8_t startColumn = 0; // length of the line text before the item
    int16_t x = 0;           // width of that text in the narrow font
    int16_t command = 0;
    char hotKey = ' ';
};

constexpr int kTopMenuItems = 25;
constexpr int kMenuSlotCount = 120;
constexpr int kMenuRows = 20;

// The hover help: the popup of a help topic that opens when the mouse rests on a menu entry.
struct THoverHelpState {
    int32_t start = 0;  // milliseconds
    int16_t topic = 0;  // the help topic to show
    int16_t source = 0; // 1 top line, 2 side-panel row, 3 icon slot, 0 nothing
    int16_t shown = 0;  // 1 once the popup has been opened
    THelpPopup popup;
};

// What the main input loop keeps for the side panel during one call: the hovered icon slot, the
// text menu's hit rectangle and whether that rectangle reaches into the icon menu bar's area.
struct TPanelLoopState {
    int16_t hoveredSlot = 0;
    TAreaRecord panelRect{};
    bool overlap = false;
};

struct TMenuState {
    // The icon menu bar's slots and the command key table, created together on first use.
    std::unique_ptr<TMenuSlot[]> MenuSlots;
    std::unique_ptr<TCommandKeyRow[]> CommandKeys;
    int16_t SavedMenuMode = 0;
    int16_t TopMenuGroup = 0;
    TSidePanelRow SidePanelRows[kMenuGroupLines];
    int8_t SidePanelLastRow = -1; // the highest row with a text; -1 after clearing
    int8_t SidePanelRow = -1;     // the row under the mouse
    int8_t SidePanelHiRow = -1;   // the row drawn highlighted
    uint8_t IconMenuShown = 0;    // the icon menu bar has the focus
    int16_t MenuBarType = 0;      // the menu type last built into the icon menu bar
    uint8_t FlagSlotsMarkState = 0;
    uint8_t SidePanelDrawPending = 0; // the panels are drawn when the input loop next starts
    TButtonRect SlotRects[kMenuSlotCount];
    // The icon menu bar: the tab whose menu is built (1 .. 5, 0 none), its title in brackets
    // (the text of empty slots and the info line's idle text), what is drawn above each row
    // (0 nothing, 1 a line, 4 a section header) and the headers.
    uint8_t ActiveTab = 0;
    ShortString<19> TabTitle;
    uint8_t RowMarks[kMenuRows] = {};
    ShortString<19> RowTitles[kMenuRows];
    // A bar build's next free slot and the number of the menu line being read.
    int16_t BuildNext = 7;
    int16_t BuildNumber = 0;
    THoverHelpState HoverHelp;
    // Bit 0: the last command repeats on a click in the view; bit 1: a hand drag of the view.
    uint8_t ViewDragState = 0;
    // The top menu line and the indicators at the right end of the top bar.
    TTopMenuItem TopMenuItems[kTopMenuItems];
    ShortString<110> TopMenuText;
    ShortString<16> TopItemTexts[kTopMenuItems];
    uint8_t TopHiItem = 0;
    // 1 the active layer holds 3D or tool records; 2 layer kind, 4 busy, 8 tool-path layer
    // switch, 0x10 photo layer switch shown.
    uint8_t TopBarIndicators = 0;
    uint8_t WLayerSwitch = 0;
    uint8_t PLayerSwitch = 0;
    int32_t BusyStartTicks = 0;
};
extern TMenuState Menus;

// The main input loop's state: what one call keeps, and the hint popup that outlives it.
struct TInputLoopState {
    TPanelLoopState Panel;       // the hovered icon slot and the text menu's rows
    int16_t LayerHintLayer = -1; // the layer whose hint is open, -1 none
    uint8_t ViewClick = 0;       // the left button went down in the view during this pass
    uint8_t HelpMode = 0;        // the next chosen command shows its help topic instead
    TPopupWindow HintPopup;      // the button hint and the layer hint
};
extern TInputLoopState InputLoop;

// The journal line of the current command.
void LogCommand();

// The icon key of a command; a command that works on the marked selection comes back negated.
void FindCommandIcon(int16_t& number, ShortString<20>& key);
// The icon key of a command, without the flag.
void FindPanelIcon(int16_t number, ShortString<20>& key);
void AllocateMenuTables();

void ReadSidePanelGroup(int16_t group);
// The group as a pop-up command list at (x, 20); a choice sets the current command.
void ShowMenuGroupPopup(int16_t x, int16_t group);
void DrawTopMenuLine();
// A click on the top menu line (the main input loop calls it while the mouse is over the top bar).
void TopLineInteraction();
// Whether a click into the view repeats the current command.
bool RepeatableCommand();
// A typed hot key becomes a left click on its side-panel row; Alt + letter a click on its top
// menu item.
void HotKeyToClick();
void HighlightTopItem(int16_t item, bool pressed);
void DrawLayerKindIndicator();
void DrawWLayerIndicator();
void DrawPLayerIndicator();
// mode 1 when a command starts, 0 when the input loop waits again (adds the time used).
void DrawBusyIndicator(int16_t mode);
void ResetMenuTables();
void FreeMenuTables();

void BuildMenus();
void BuildTopMenuLine(int16_t group);
// The relief wizard's top line: one item that opens the wizard's own menu (group 15), whose
// commands the wizard runs; the menu itself is too long for the line.
constexpr int16_t kWizardTopMenuGroup = 30;
// The side-panel text menu.
bool PointerInArea(const TAreaRecord& area);
void ApplyMiddleButtonCommand();
// Loads a group into the text menu; group 0 or less clears it.
void SetSidePanelGroup(int16_t group);
void DrawSidePanel();
void DrawSidePanelRow(int16_t row, bool highlighted);
void SidePanelHover();
// A click on the row under the mouse; true when it was taken.
bool SidePanelRowClick();
// The rectangles of the icon menu bar's slots in the lower side panel.
void LayoutMenuSlots();
// The side panel's parts after a frame rebuild.
void DrawDeferredPanels();
// After a command: the menus of the group.
void RestoreMainScreen(int16_t group);
void RestoreMainScreenWithPicture(int16_t group, const Str255& picture);
void SetGraphicMode(int16_t mode);
void MeasureActiveLayer();
void CheckViewDrag();
void ShowMainMenuLoop();
// Parts of the input loop.
void ReleasePressedToggles();
void RestoreCursorKind();
void CloseButtonHint();
void UpdateButtonHint();
void CloseLayerHint();
void UpdateLayerHint();
// The layer hint's text: the layer's label, its tool and its record count.
Str255 LayerHintText(int16_t layer);

// ---- The icon menu bar (HMenue_icons) -------------------------------------------------------
// Slots above 120 are ignored.
void SetMenuSlot(int16_t slot, int16_t command, const Str255& text, const ShortString<20>& key);
// Appends a menu group's entries to the slots of the bar being built.
void ReadMenuGroup(int16_t group);
// Builds the tabs and the menu of a menu type (3 file, 4 drawing, 7 tool paths, 44 relief, 48
// relief vectors; the types of each tab's list map to it).
void BuildMenuBar(int16_t type, bool redraw);
// The bar of a side-panel group's menu type, without redrawing.
void BuildMenuBarForMode(int16_t group);
void DrawIconMenu();
void RefreshFlagSlots();
// look 0 normal, 1 pressed, 2 raised.
void DrawMenuSlot(int16_t slot, int16_t look, bool inverted);
void DrawMenuTabs();
void DrawRowMarks();
void DrawIconInfoLine(const Str255& text, bool emphasis, bool active);
void ClearIconArea();
void ClearSidePanel();
// A slot takes clicks while its command is above 0 or a selection is marked.
bool MenuSlotActive(int16_t slot);
// The loop's state at the start of an input loop call: no hovered slot, the text menu's hit
// rectangle and its overlap with the icon bar.
void InitPanelLoopState(TPanelLoopState& loop);
// The mouse over the side panel: hover and clicks of the text menu or the icon bar; true when
// the mouse was handled.
bool PanelsInteraction(TPanelLoopState& loop);
void IconAreaInteraction(TPanelLoopState& loop);
void ReleaseHoverSlot(TPanelLoopState& loop);
// Side-panel rows that show a value or a picture beside their label.
void SetSidePanelValue(int16_t row, const Str255& value);
// The label of a side-panel row: its text up to its ":" (at most 9 characters), without it.
Str255 SidePanelRowLabel(int16_t row);
void SetSidePanelColouredValue(int16_t row, const Str255& value, TColourCode colour);
void SetSidePanelPicture(int16_t row, const Str255& key, int16_t width, int16_t height);
void SetSidePanelAvailable(int16_t row, bool available);
// The hover help, fed once per input step with who asks (1 top line, 2 side-panel row, 3 icon
// slot) and the topic.
void HoverHelp(int16_t source, int16_t topic);
void ResetHoverHelp();
void EndHoverHelpOutside();

} // namespace vumo
