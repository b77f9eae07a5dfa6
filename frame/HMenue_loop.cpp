// The main input loop: keys and clicks become a command number. Hot keys become clicks on
// their side-panel row or top menu item; clicks on the view, the layer strip, the rulers, the
// side panel and the tool buttons of the top bar give their commands; button hints and the
// layer hint follow the mouse.
#include "construct/ConstructServices.h"
#include "drawing/DrawingFileCommands.h"
#include "frame/HMenue.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextServices.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

#include <cstring>
#include <vector>

namespace vumo {

// Each pass of ShowMainMenuLoop tracks the mouse and a key, offers them to KeyActions and
// ButtonActions, and then, if no command came of it, to MouseInView or MouseOutsideView; FollowUp
// closes the pass. A command is handed over in two fields of Program: CurrentCommand holds the
// number and CommandPending ends the loop. Copying, pasting, zooming and similar actions run
// inside a pass and leave the loop waiting. InputLoop keeps what must last from one pass to the
// next: help mode, the hint popup that button and layer hints share, the panel state and whether
// the last click fell in the view.
TInputLoopState InputLoop;
VUMO_STATE(InputLoop, Program);

// Answers for the number now in CurrentCommand. A left click in the view starts such a command
// again, while under other numbers the click marks objects. Both ends of a range belong to it: 93
// and 101 repeat, 102 to 104 do not.
bool RepeatableCommand() {
    const uint16_t c = Program.CurrentCommand;
    if (c == 69 || c == 84 || (c >= 93 && c <= 101) || (c >= 105 && c <= 107) || c == 114)
        return true;
    if ((c >= 116 && c <= 121) || c == 611 || (c >= 613 && c <= 618)) return true;
    return (c >= 633 && c <= 635) || (c >= 651 && c <= 653) || c == 1112 || c == 1115;
}

// Starts no command itself. It writes a click into Cursor and Win, and the same loop pass goes on
// to the area tests, which find the mouse on that row or item. Codes are compared byte for byte,
// so upper and lower case are different keys; without a match the mouse state stays as it was.
void HotKeyToClick() {
    // Below 128 an extended key carries a scan code, not a character: the arrows (72, 75, 77,
    // 80) would otherwise read as "H", "K", "M" and "P" and choose menu entries. Alt + letter
    // arrives as an extended key too, as the letter + 128.
    const uint8_t code = Track.KeyCode;
    if (code == kNoKey || (Track.ExtendedKey != 0 && code < 128)) return;
    if (code < 128) {
        for (int i = 0; i <= Menus.SidePanelLastRow && i < kMenuGroupLines; ++i) {
            if (static_cast<uint8_t>(Menus.SidePanelRows[i].hotKey) != code) continue;
            HideMouseCursor();
            Cursor.MouseX = static_cast<int16_t>(ScreenLayout.SidePanelLeft + 2);
            // Rows are 17 pixels high and begin one row height below the panel's top edge. Row 0
            // is therefore clicked at top + 19 and row 3 at top + 70, two pixels inside the row.
            Cursor.MouseY = static_cast<int16_t>(FrameAreas.SidePanelArea.top + 17 * (i + 1) + 2);
            Win.MouseButtons = 2;
            return;
        }
        return;
    }
    // The stored key itself loses the 128, whether or not an item matches: 196 becomes 68 ("D"),
    // and later readers of Track.KeyCode see the plain letter.
    Track.KeyCode = static_cast<uint8_t>(code - 128);
    for (int i = 1; i <= kTopMenuItems; ++i) {
        if (static_cast<uint8_t>(Menus.TopMenuItems[i - 1].hotKey) != Track.KeyCode) continue;
        HideMouseCursor();
        Cursor.MouseX = static_cast<int16_t>(Menus.TopMenuItems[i - 1].x + 8);
        Cursor.MouseY = 14;
        Win.MouseButtons = 2;
        return;
    }
}

namespace {

// Both edges count as inside, so two areas that share an edge both hold a mouse on it and the
// order of the tests decides. The area's flag is not looked at; callers that depend on it test it
// first.
bool MouseInArea(const TAreaRecord& a) {
    return Cursor.MouseX >= a.left && Cursor.MouseX <= a.right && Cursor.MouseY >= a.top &&
           Cursor.MouseY <= a.bottom;
}

bool MouseInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return Cursor.MouseX >= x1 && Cursor.MouseX <= x2 && Cursor.MouseY >= y1 && Cursor.MouseY <= y2;
}

// The item under the mouse: the first p whose successor starts at or right of the mouse.
int16_t TopItemAtMouse() {
    // The array counts from 0 and p from 1, so TopMenuItems[p] is the item after p. With left
    // edges at 10, 60 and 120, a mouse at 75 fails against 60 and stops at 120, which gives item
    // 2. A mouse left of the first item gives 1.
    for (int p = 1; p <= kTopMenuItems - 1; ++p)
        if (Menus.TopMenuItems[p].x >= Cursor.MouseX) return static_cast<int16_t>(p);
    return kTopMenuItems;
}

} // namespace

// Without the left button this just offers hover help. With it, the loop follows the mouse from
// item to item, switching the menu group and opening its list, until a command is chosen, the
// button is up or the mouse has left the top bar.
void TopLineInteraction() {
    if (!(ScreenLayout.GraphicModeFlags & 1)) return;
    if (!(Win.MouseButtons & 2)) {
        HoverHelp(1, 7907); // the same topic for every item
        return;
    }
    const int16_t lastX = Menus.TopMenuItems[kTopMenuItems - 1].x;
    // A press at or beyond the left edge of the last item does nothing here.
    if (Cursor.MouseX >= lastX) return;
    // The help of the top line goes before a group's list opens over it.
    ResetHoverHelp();
    for (;;) {
        const int16_t p = TopItemAtMouse();
        const TTopMenuItem& item = Menus.TopMenuItems[p - 1];
        // Work is done only when the item changes, so holding the mouse on one item does not
        // redraw the line each time round. Redrawing the whole line removes the old highlight
        // before the new one is set, and clearing CurrentCommand keeps an older number from
        // passing for a choice in the list.
        if (p != Menus.TopHiItem) {
            DrawTopMenuLine();
            HighlightTopItem(p, true);
            Menus.TopHiItem = static_cast<uint8_t>(p);
            Program.CurrentCommand = 0;
        }
        // Menu groups are numbered from 9900: command 9905 stands for menu mode 5. The button
        // state is cleared after the switch, so the press that changed the group is not taken as a
        // press again.
        if (Program.MenuMode != item.command - 9900) {
            RestoreMainScreen(static_cast<int16_t>(item.command - 9900));
            Win.MouseButtons = 0;
        }
        if (View.SidePanelLayout != 2) return;
        // Only group numbers open a list; any other item ends the interaction.
        if (item.command < 9900) return;
        ShowMenuGroupPopup(item.x, static_cast<int16_t>(item.command - 9900));
        // After a cancelled list the user may slide to the next item and its list opens.
        if (Program.CurrentCommand != 0) return;
        TrackMouseInView();
        if (!MouseInArea(ScreenFrame.TopBarArea) || !(Win.MouseButtons & 2)) return;
    }
}

// ---- Pressed toggles and buttons -----------------------------------------------------------

namespace {

struct ToolButton {
    TButtonRect* button;
    const char* key;
};

// The seven buttons that are drawn pressed while their command runs.
std::vector<ToolButton> PressableButtons() {
    TToolBarState& t = ToolBar;
    return {{&t.ButtonGrafikHintG, "GrafikHintG"}, {&t.ButtonGrafikAusw, "GRAFIKAUSW"},
            {&t.ButtonHandVersch, "HANDVERSCH"},   {&t.ButtonGrafikAlles, "GRAFIKALLES"},
            {&t.ButtonGrafikNeu, "GRAFIKNEU"},     {&t.ButtonHelp, "KHilfe1"},
            {&t.ButtonParameter, "Parameter"}};
}

// Setting the flag is what lets ReleasePressedToggles find the button later. The marker is drawn
// after the button, since drawing the button first would otherwise cover it.
void PressButton(TButtonRect& b, const char* key, bool marker) {
    b.flag = 1;
    DrawButton(Str255(" "), Str255(key), b, 260, 274, 2);
    if (marker) DrawMarkF2(b.x1);
}

// This bit and the zoom box bit live in Params, not in InputLoop, so the two modes outlast a
// single run of the loop and ShowMainMenuLoop can show their buttons pressed again.
bool MarkingMode() {
    return (Params.ViewOptionFlags & 0x10) != 0;
}
bool ZoomBoxMode() {
    return (Params.ViewOptionFlags & 0x20) != 0;
}
bool GraphicBit2() {
    return (ScreenLayout.GraphicModeFlags & 2) != 0;
}

// Ends the current wait: once CommandPending is set, the area tests are skipped if they have not
// run yet, and the loop stops after FollowUp unless help mode takes the command back.
void SetPending(uint16_t command) {
    Program.CurrentCommand = command;
    Program.CommandPending = 1;
}

void RedrawSidePanelRowNormally() {
    if (!Menus.IconMenuShown) DrawSidePanelRow(Menus.SidePanelRow, false);
}

} // namespace

// Draw state -1 is the released look and 2 the pressed one. Toggles 5 to 7 are redrawn only when
// graphic bit 2 is set, yet their flag is cleared either way.
void ReleasePressedToggles() {
    for (int k = 1; k <= 7; ++k) {
        TButtonRect& t = ToolBar.FrameButtons[k];
        if (!t.flag) continue;
        if (k <= 4 || GraphicBit2()) DrawStatusToggle(static_cast<int16_t>(k), true, -1);
        t.flag = 0;
    }
    for (const ToolButton& b : PressableButtons()) {
        if (!b.button->flag) continue;
        DrawButton(Str255(" "), Str255(b.key), *b.button, 260, 274, -1);
        if (b.button == &ToolBar.ButtonHelp ||
            (b.button == &ToolBar.ButtonParameter && ScreenLayout.FrameMode == 1))
            DrawMarkF2(b.button->x1);
    }
}

// Bit 7 of the saved kind is ignored when choosing the case. Kinds 5, 8, 10, 12 and 14 accept the
// next number as well: with 5 saved, a current 6 stays, while a current 4 goes back to 5. A saved
// kind outside the list leaves the cursor alone.
void RestoreCursorKind() {
    const uint8_t saved = Cursor.CursorKindSaved, kind = Cursor.CursorKind;
    bool restore = false;
    switch (saved & 0x7F) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
        restore = kind != saved;
        break;
    case 5:
    case 8:
    case 10:
    case 12:
    case 14:
        restore = kind != saved && kind != saved + 1;
        break;
    default:
        break;
    }
    if (!restore) return;
    HideMouseCursor();
    Cursor.CursorKind = saved;
}

// ---- Hints ------------------------------------------------------------------------------------

namespace {

void OpenHint(int16_t x1, int16_t y1, const Str255& text) {
    TPopupWindow& p = InputLoop.HintPopup;
    p = TPopupWindow{};
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = static_cast<int16_t>(x1 + TextWidthSmall(text) + 10);
    p.y2 = static_cast<int16_t>(y1 + 22);
    // A hint that would pass the right screen edge is moved left by the excess and keeps its
    // width. With ScreenMaxX 1023, x1 1000 and a text 90 wide, x2 is 1100, so the box moves by 77
    // to 923..1023.
    if (p.x2 > Win.ScreenMaxX) {
        p.x1 = static_cast<int16_t>(p.x1 - (p.x2 - Win.ScreenMaxX));
        p.x2 = Win.ScreenMaxX;
    }
    p.lineCount = 2;
    HideMouseCursor();
    OpenPopup(p);
    DrawSunkenPanel(p.x1, p.y1, p.x2, p.y2);
    SetDrawModeColour(0, 274);
    DrawTextSmall(static_cast<int16_t>(p.x1 + 5), static_cast<int16_t>(p.y1 + 7), text);
}

struct HintArea {
    int16_t number;
    int16_t x1, y1, x2, y2;
    Str255 text;
};

Str255 HintText(int16_t message, int16_t length) {
    return GetText(message, static_cast<int16_t>(-length));
}

// The first hint area that holds the mouse; number 0 when none does.
HintArea FindHintArea() {
    // The table order is the search order, and the first hit wins. The numbers serve to tell one
    // area from another in MenuHintSlot, so they need not rise, but they must stay distinct and
    // above 0. Texts are fetched just for the area that was hit.
    const TToolBarState& t = ToolBar;
    const int16_t mx = Win.ScreenMaxX;
    struct Entry {
        int16_t number;
        const TButtonRect* button;
        int16_t message, length;
        const char* literal;
    };
    const Entry entries[] = {
        {1, &t.FrameButtons[0], 2927, 39, nullptr},   {2, &t.ButtonHelp, 2928, 39, nullptr},
        {3, &t.ButtonParameter, 287, 29, nullptr},    {4, &t.ButtonGrafikHintG, 2028, 29, nullptr},
        {5, &t.ButtonGrafikAusw, 1459, 20, nullptr},  {6, &t.ButtonHandVersch, 2779, 29, nullptr},
        {7, &t.ButtonGrafikAlles, 2929, 39, nullptr}, {8, &t.ButtonGrafikNeu, 2930, 39, nullptr},
        {9, &t.FrameButtons[2], 2776, 29, nullptr},   {10, &t.FrameButtons[3], 2778, 29, nullptr},
        {11, &t.FrameButtons[4], 2777, 29, nullptr},  {12, &t.FrameButtons[7], 1667, 20, nullptr},
        {13, &t.FrameButtons[5], 2931, 39, nullptr},  {14, &t.FrameButtons[6], 2932, 39, nullptr},
        {24, &t.FrameButtons[8], 0, 0, "3D Volume"},  {25, &t.FrameButtons[9], 0, 0, "3D Lattice"},
        {15, &t.ButtonExport, 2933, 39, nullptr},     {16, &t.ButtonPrint, 756, 29, nullptr},
        {17, &t.ButtonSave, 1686, 20, nullptr},       {18, &t.ButtonRedo, 2934, 39, nullptr},
        {19, &t.ButtonUndo, 2935, 39, nullptr},
    };
    for (const Entry& e : entries) {
        const TButtonRect& b = *e.button;
        // A button without width counts as not shown and is passed over, so its old or empty
        // coordinates cannot catch the mouse.
        if (b.x2 <= b.x1 || !MouseInButton(b)) continue;
        return {e.number, b.x1, b.y1,
                b.x2,     b.y2, e.literal ? Str255(e.literal) : HintText(e.message, e.length)};
    }
    // The areas at the right end of the bar are measured from the screen edge. With ScreenMaxX
    // 1023 they are 998..1023, 973..998, 947..972 and 922..947; a shared column such as 998
    // belongs to the area tested first. The last two exist only while their indicator bit is set.
    if (MouseInRect(static_cast<int16_t>(mx - 25), 0, mx, 25))
        return {20, static_cast<int16_t>(mx - 25), 0, mx, 25, HintText(2936, 39)};
    if (MouseInRect(static_cast<int16_t>(mx - 50), 0, static_cast<int16_t>(mx - 25), 25))
        return {21, static_cast<int16_t>(mx - 50),
                0,  static_cast<int16_t>(mx - 25),
                25, HintText(2937, 39)};
    if ((Menus.TopBarIndicators & 8) &&
        MouseInRect(static_cast<int16_t>(mx - 76), 0, static_cast<int16_t>(mx - 51), 25))
        return {22, static_cast<int16_t>(mx - 76),
                0,  static_cast<int16_t>(mx - 51),
                25, HintText(2938, 39)};
    if ((Menus.TopBarIndicators & 0x10) &&
        MouseInRect(static_cast<int16_t>(mx - 101), 0, static_cast<int16_t>(mx - 76), 25))
        return {23, static_cast<int16_t>(mx - 101),
                0,  static_cast<int16_t>(mx - 76),
                25, HintText(2939, 39)};
    return {0, 0, 0, 0, 0, Str255()};
}

} // namespace

// A slot of -1 means that no button hint is open. The popup is closed only when the slot holds a
// number, so repeated calls do not close it twice.
void CloseButtonHint() {
    if (View.MenuHintSlot >= 0) {
        HideMouseCursor();
        ClosePopup(InputLoop.HintPopup);
    }
    View.MenuHintSlot = -1;
}

void UpdateButtonHint() {
    const HintArea a = FindHintArea();
    if (a.number == 0 || InputLoop.HelpMode) {
        CloseButtonHint();
        return;
    }
    // The same area as in the last pass keeps its open hint; without this test the popup would be
    // closed and reopened on every pass.
    if (a.number == View.MenuHintSlot) return;
    CloseButtonHint();
    OpenHint(static_cast<int16_t>(a.x2 + 2), static_cast<int16_t>(a.y2 + 2), a.text);
    View.MenuHintSlot = a.number;
}

void CloseLayerHint() {
    if (InputLoop.LayerHintLayer >= 0) {
        HideMouseCursor();
        ClosePopup(InputLoop.HintPopup);
    }
    InputLoop.LayerHintLayer = -1;
}

// For the active layer with marks, the records of the work file are added to the layer's own
// count: 120 in the layer and 5 in the file show as 125. Other layers show their number in place
// of the active layer word.
Str255 LayerHintText(int16_t n) {
    int32_t count = Drawing.LayerRecordCount[n];
    const bool active = n == LayerFiles.ActiveLayer;
    if (active && Drawing.MarkActive)
        count += VectorFileRecordCount((Program.WorkFolder + kVekAR1).view());
    Str255 text;
    if (active)
        text = LanguageWord(kWordActiveLayer) + ", ";
    else
        text = GetText(1511, -10) + std::to_string(n) + ", ";
    const TToolRecord tool = ReadGroup<TToolTable>().Tools[n];
    text += tool.Name.view();
    text += ", ";
    text += std::to_string(count);
    return text;
}

void UpdateLayerHint() {
    const TAreaRecord& strip = FrameAreas.ToolbarArea;
    if (Cursor.MouseX < strip.left || Cursor.MouseX > strip.right) return;
    // Rows are 20 pixels high: with the strip's top at 30, a mouse at 75 gives 45 / 20 = layer 2.
    // The test for a negative distance is needed because integer division rounds toward zero, and
    // -5 / 20 would give layer 0.
    const int n = Cursor.MouseY - strip.top < 0 ? -1 : (Cursor.MouseY - strip.top) / 20;
    if (n < 0 || n > LayerFiles.HighestLayer) {
        CloseLayerHint();
        return;
    }
    // The text, which reads the tool table and perhaps a file, is built only when the mouse
    // reaches another row. The count shown is therefore the one from that moment.
    if (n == InputLoop.LayerHintLayer) return;
    const Str255 text = LayerHintText(static_cast<int16_t>(n));
    // Both kinds of hint use the one HintPopup record, which OpenHint clears and refills, so
    // whichever is open has to be closed before that.
    CloseLayerHint();
    CloseButtonHint();
    OpenHint(static_cast<int16_t>(strip.right + 1), static_cast<int16_t>(strip.top + 20 * n - 1),
             text);
    InputLoop.LayerHintLayer = static_cast<int16_t>(n);
}

// ---- The loop -------------------------------------------------------------------------------

namespace {

void HideGrips() {
    HideSelectionGrips();
}
// Draws nothing itself. The flag makes the loop call UpdateSelectionGrips at the start of its next
// pass, after the action that changed the selection has finished.
void ShowGrips() {
    SelectionGrips.GripsPending = 1;
}

// Keys are sorted in three steps: extended keys below 128 are dropped except for a few, fixed keys
// act in the switch, and the rest go to HotKeyToClick. Alt + letter is extended but lies above
// 127, so it passes the first step.
void KeyActions() {
    const uint8_t k = Track.KeyCode;
    if (k == kNoKey) return;
    const bool ext = Track.ExtendedKey != 0;
    const TWorkspace ws = Program.Workspace;
    // Keys that are characters act only as characters: an extended key's scan code can equal
    // a letter's code (F12 is 88, "X").
    if (ext && k < 128) {
        switch (k) {
        case KeyF1:
        case KeyF3:
        case KeyF4:
            break;
        case KeyF9: // the next chosen command shows its help
            InputLoop.HelpMode = 1;
            HideMouseCursor();
            Cursor.CursorKind = 254;
            return;
        case KeyDel:
            break;
        default:
            return;
        }
    }
    // Delete is the extended key; a plain 8 (Backspace) is looked up as a hot key.
    if (ext && k == KeyDel) {
        // The text objects of the sign workspace take Delete for their marked lines.
        if (ws == WorkspaceTextObjects) {
            SetPending(1356);
        } else if ((ScreenLayout.GraphicModeFlags & ~4) != 0 &&
                   (Drawing.MarkActive || !(ScreenLayout.GraphicModeFlags & 1))) {
            HideGrips();
            DeleteSelection();
            ShowGrips();
        }
        return;
    }
    // Below 128 F1, F3 and F4 reach the switch with their scan codes, which are also the codes
    // of ";", "=" and ">".
    switch (k) {
    case KeyCtrlA:
        if (ws == WorkspaceDrawing) {
            SelectWholeActiveLayer();
            HideGrips();
            ShowGrips();
        }
        return;
    case KeyCtrlC:
        CopySelectionToClipboard();
        return;
    case KeyTab:
    case KeySpace:
        if ((ScreenLayout.GraphicModeFlags & ~4) != 0) {
            DrawBusyIndicator(1);
            HideGrips();
            // Command 643 is set just for the duration of the transform call. Number and pending
            // flag are cleared afterwards, because a flag left set would end the loop and pass the
            // command on a second time.
            SetPending(643);
            RunSelectionTransform();
            Program.CurrentCommand = 0;
            Program.CommandPending = 0;
            ShowGrips();
            PressMarkButton();
            DrawBusyIndicator(0);
        }
        return;
    case KeyCtrlS:
        if (ScreenLayout.GraphicModeFlags != 0) SaveDrawingAs(0);
        return;
    case KeyCtrlV:
        PasteClipboard();
        return;
    case KeyCtrlX:
        CutSelectionToClipboard();
        HideGrips();
        return;
    case KeyEsc:
        if (ws == WorkspaceDrawing) {
            HideGrips();
            MergeSelectionIntoActiveLayer();
        }
        // In the text workspace the first Esc leaves the typing for its menu, a second one
        // leaves the workspace; in the font editor and in stamp mode Esc goes back to the
        // drawing.
        if (ws == WorkspaceText || ws == WorkspaceTextObjects || ws == WorkspaceFontEditor ||
            ws == WorkspaceStamp)
            SetPending(9998);
        // The 3D surface view closes on Esc, back to where it was opened.
        if (ws == WorkspaceSurfaceView) SetPending(9999);
        return;
    case '+':
    case '-':
        if (ws != WorkspaceSurfaceView && ws != WorkspaceScanner) {
            ZoomAtMouse(k == '+');
            // With no graphic flags set, state 1 ends the loop, and ShowMainMenuLoop then returns
            // with command 0.
            if (ScreenLayout.GraphicModeFlags == 0) ScreenFrame.ScreenState = 1;
        }
        return;
    case KeyF1:
        TrackMouse();
        WaitMouseRelease();
        PressMarkButton();
        SetDrawModeColour(0, 274);
        RedrawSidePanelRowNormally();
        return;
    case KeyF3:
    case KeyF4:
        if (ws == WorkspaceRelief) {
            ScreenLayout.AutomarkOn = k == KeyF4;
            ShowAutomarkNotice();
        }
        return;
    case 'V':
    case 'v':
        // V and X return even where the workspace gives them no command, so the plain letters do
        // not reach the hot key search. Alt + V arrives as 86 + 128 = 214 and does.
        if (ws == WorkspaceDrawing)
            SetPending(9948);
        else if (ws == WorkspaceRelief)
            SetPending(9998);
        return;
    case 'X':
    case 'x':
        if (ws == WorkspaceRelief) SetPending(9998);
        return;
    case 'S':
    default:
        break;
    }
    HotKeyToClick();
}

void ButtonActions() {
    const uint8_t b = GetMouseButtons();
    if (b == 1) {
        if (Program.Workspace == WorkspaceDrawing) PressMarkButton();
    } else if (b == 4) {
        // Command 45 needs something to work on, either marked objects or at least one record in
        // the layers. With Esc as the current key it is held back, since KeyActions has already
        // answered that key in this pass.
        if (Program.Workspace == WorkspaceDrawing && MouseInArea(ScreenLayout.GraphicArea) &&
            Track.KeyCode != KeyEsc && (Drawing.MarkActive || TotalLayerRecords() > 0))
            SetPending(45);
    }
}

// Runs on every pass with the mouse in the view and no command pending, clicked or not. A left
// press becomes a grip drag, a repeat of the current command or a marking.
void MouseInView() {
    ReleaseHoverSlot(InputLoop.Panel);
    CloseButtonHint();
    InputLoop.ViewClick = Win.MouseButtons == 2;
    if (!InputLoop.HelpMode) RestoreCursorKind();
    // The text object mode marks with the button still down, so that a drag draws a rectangle.
    if (Program.Workspace == WorkspaceTextObjects && Win.MouseButtons == 2 && !InputLoop.HelpMode) {
        Program.CurrentCommand = 41;
        Program.CommandPending = 1;
        return;
    }
    // When a grip has been dragged, the press is used up and is not turned into a command at this
    // point.
    if (!DragSelectionGrip()) Program.CommandPending = Win.MouseButtons == 2;
    // Only drawing commands repeat on a left click; after any other command (one that said it
    // is not available among them) the click marks objects, as with no command.
    const bool repeats = Win.MouseButtons != 2 || RepeatableCommand();
    if (Program.CurrentCommand == 0 || Program.CurrentCommand >= 9900 || !repeats) {
        // A left press marks at once: the marking command finds the button still down and
        // takes the press point, or a rectangle when the mouse is dragged.
        if (Win.MouseButtons != 2 || Program.Workspace != WorkspaceDrawing) WaitMouseRelease();
        PressMarkButton();
        RedrawSidePanelRowNormally();
    }
    // Bit 2 of ViewDragState is set by the HANDVERSCH button and lets a repeatable command start
    // as soon as the mouse is in the view, without a click; the button state is then cleared so
    // that the command sees no press. Bit 1 says that a repeatable command is current. Any other
    // command drops both bits, so 3 becomes 0.
    if (Win.MouseButtons == 2 || (Menus.ViewDragState & 2)) {
        if (RepeatableCommand()) {
            if (Menus.ViewDragState & 2) Win.MouseButtons = 0;
            Menus.ViewDragState |= 1;
            Program.CommandPending = 1;
            InputLoop.ViewClick = 1;
        } else {
            Menus.ViewDragState &= static_cast<uint8_t>(~3);
        }
    }
    if ((Program.Workspace == WorkspaceDrawing || Program.Workspace == WorkspaceText) &&
        GetMouseButtons() == 1)
        SetPending(GuideLineNearMouse() ? 1695 : 1698);
}

// Left (L) and middle (M) button commands of the top bar's tool buttons.
void ToolButtonActions() {
    // MouseOutsideView calls this for button values 2 and 1 only, so "not left" means 1
    // throughout. The first button hit decides, and a hit ends the method.
    const uint8_t b = GetMouseButtons();
    const bool left = b == 2;
    TToolBarState& t = ToolBar;
    const int16_t mx = Win.ScreenMaxX;
    auto hit = [](const TButtonRect& r) { return r.x2 > r.x1 && MouseInButton(r); };
    if (hit(t.FrameButtons[0])) return SetPending(left ? 7926 : 8916);
    if (hit(t.FrameButtons[2]))
        return SetPending(left ? 1105 : (Program.Workspace == WorkspaceRelief ? 1115 : 1105));
    if (hit(t.FrameButtons[3])) return SetPending(left ? 1106 : 1114);
    if (hit(t.FrameButtons[4])) return SetPending(left ? 1107 : 1114);
    if (hit(t.FrameButtons[5])) return SetPending(40);
    if (hit(t.FrameButtons[6])) {
        if (!left) return SetPending(45);
        // Marking mode: it lasts until a command other than 41 is chosen.
        Program.CurrentCommand = 41;
        DrawStatusToggle(6, GraphicBit2(), 2);
        t.FrameButtons[6].flag = 1;
        WaitMouseRelease();
        Params.ViewOptionFlags |= 0x10;
        SetDrawModeColour(0, 274);
        RedrawSidePanelRowNormally();
        if (InputLoop.HelpMode) ShowHelpTopic(41);
        InputLoop.HelpMode = 0;
        return;
    }
    if (hit(t.FrameButtons[7])) return SetPending(left ? 1306 : 1094);
    if (hit(t.FrameButtons[8])) return SetPending(1841);
    if (hit(t.FrameButtons[9])) return SetPending(1840);
    if (hit(t.ButtonUndo)) return SetPending(632);
    if (hit(t.ButtonRedo)) return SetPending(636);
    if (hit(t.ButtonSave)) return SetPending(left ? 3113 : 3114);
    if (hit(t.ButtonPrint)) return SetPending(3232);
    if (hit(t.ButtonExport)) return SetPending(left ? 3189 : 3190);
    if (MouseInRect(static_cast<int16_t>(mx - 50), 0, static_cast<int16_t>(mx - 25), 25))
        return SetPending(left ? 945 : 946);
    if (hit(t.ButtonGrafikHintG))
        return PressButton(t.ButtonGrafikHintG, "GrafikHintG", false), SetPending(1113);
    if (hit(t.ButtonGrafikAusw))
        return PressButton(t.ButtonGrafikAusw, "GRAFIKAUSW", false), SetPending(1110);
    if (hit(t.ButtonHandVersch)) {
        PressButton(t.ButtonHandVersch, "HANDVERSCH", false);
        Menus.ViewDragState |= 2;
        return SetPending(1112);
    }
    if (hit(t.ButtonGrafikAlles))
        return PressButton(t.ButtonGrafikAlles, "GRAFIKALLES", false), SetPending(1111);
    if (hit(t.ButtonGrafikNeu))
        return PressButton(t.ButtonGrafikNeu, "GRAFIKNEU", false), SetPending(1102);
    if (hit(t.ButtonHelp)) {
        PressButton(t.ButtonHelp, "KHilfe1", true);
        if (!left) return SetPending(7901);
        // The left button starts no command. Help mode stays on over further passes, with cursor
        // 254, until the next pending command is explained instead of run.
        InputLoop.HelpMode = 1;
        HideMouseCursor();
        Cursor.CursorKind = 254;
        return;
    }
    if (hit(t.ButtonParameter))
        return PressButton(t.ButtonParameter, "Parameter", true), SetPending(left ? 1092 : 1109);
}

// The areas are tried in a fixed order: top bar, layer strip, rulers, panels, then the tool
// buttons. Each one that takes the mouse returns, so the later ones do not act on the same press.
void MouseOutsideView() {
    if (Cursor.MouseX > 0 && Cursor.MouseX < Win.ScreenMaxX && Cursor.MouseY > 0 &&
        Cursor.MouseY < Win.ScreenMaxY)
        SetArrowOrWaitCursor();
    if (!InputLoop.HelpMode) {
        // Kind 132, which is 4 with bit 7 set, also passes as the outside cursor and is left
        // alone.
        if ((Cursor.CursorKind & 0x7F) != 4) {
            HideMouseCursor();
            Cursor.CursorKind = 4;
        }
    } else if (Cursor.CursorKind != 254) {
        HideMouseCursor();
        Cursor.CursorKind = 254;
    }
    const bool left = Win.MouseButtons == 2;
    if (MouseInArea(ScreenFrame.TopBarArea)) {
        CloseButtonHint();
        TopLineInteraction();
        InitPanelLoopState(InputLoop.Panel);
        return;
    }
    if (FrameAreas.ToolbarArea.flag && MouseInArea(FrameAreas.ToolbarArea)) {
        if (left)
            SetPending(7927);
        else
            UpdateLayerHint();
        return;
    }
    if ((Program.Workspace == WorkspaceDrawing || Program.Workspace == WorkspaceText) && left) {
        if (ScreenFrame.HorizontalRuler.flag && MouseInArea(ScreenFrame.HorizontalRuler))
            return SetPending(1696);
        if (ScreenFrame.VerticalRuler.flag && MouseInArea(ScreenFrame.VerticalRuler))
            return SetPending(1697);
    }
    if (PanelsInteraction(InputLoop.Panel)) {
        UpdateButtonHint();
        return;
    }
    const uint8_t b = GetMouseButtons();
    if (b == 2 || b == 1)
        ToolButtonActions();
    else
        UpdateButtonHint();
}

void FollowUp() {
    if (!(FrameAreas.ToolbarArea.flag && MouseInArea(FrameAreas.ToolbarArea))) CloseLayerHint();
    if (Program.CommandPending) {
        // The side panel row goes back to its normal look for commands from keys, panels and
        // buttons; after a click in the view it is left as it is.
        if (!InputLoop.ViewClick && !Menus.IconMenuShown) {
            CloseButtonHint();
            DrawSidePanelRow(Menus.SidePanelRow, false);
        }
        TToolBarState& t = ToolBar;
        switch (Program.CurrentCommand) {
        case 1105:
        case 1106:
        case 1107: {
            // Commands 1105 to 1107 belong to toggles 2 to 4, so 1106 - 1103 gives 3.
            const int16_t k = static_cast<int16_t>(Program.CurrentCommand - 1103);
            DrawStatusToggle(k, true, 2);
            t.FrameButtons[k].flag = 1;
            break;
        }
        case 40:
            // Command 40 switches the zoom box mode on and off. While the mode is on, the command
            // is replaced by 1102, the one ButtonGrafikNeu gives. The bit is flipped after the
            // test, which has to see the old state.
            if (ZoomBoxMode()) {
                DrawStatusToggle(5, GraphicBit2(), -1);
                Program.CurrentCommand = 1102;
                WaitMouseRelease();
            } else {
                DrawStatusToggle(5, true, 2);
                t.FrameButtons[5].flag = 1;
            }
            Params.ViewOptionFlags ^= 0x20;
            break;
        case 1306:
            DrawStatusToggle(7, true, 2);
            t.FrameButtons[7].flag = 1;
            break;
        default:
            break;
        }
        // In help mode the pending command is explained and then withdrawn, so the loop goes on.
        // This comes after the switch above so that a toggle just drawn pressed is released again.
        if (InputLoop.HelpMode) {
            ShowHelpTopic(static_cast<int16_t>(Program.CurrentCommand));
            Win.RawMouseX = 0;
            ResetHoverHelp();
            ReleasePressedToggles();
            WaitMouseRelease();
            Program.CommandPending = 0;
            InputLoop.HelpMode = 0;
        }
        // A pending command other than 41 ends the marking mode and releases its toggle; marking
        // itself keeps the mode on for the next objects.
        if (MarkingMode() && Program.CurrentCommand != 41) {
            DrawStatusToggle(6, GraphicBit2(), -1);
            Params.ViewOptionFlags &= static_cast<uint8_t>(~0x10);
        }
    }
    EndHoverHelpOutside();
}

} // namespace

void ShowMainMenuLoop() {
    InputLoop.LayerHintLayer = -1;
    View.MenuHintSlot = -1;
    AllocateMenuTables();
    // Everything pressed is released first, and then the lasting modes are drawn pressed from
    // their bits. In the reverse order a mode's button could be drawn released again.
    ReleasePressedToggles();
    if (MarkingMode()) DrawStatusToggle(6, GraphicBit2(), 2);
    if (ZoomBoxMode()) DrawStatusToggle(5, GraphicBit2(), 2);
    if (Program.CurrentCommand == 1112)
        DrawButton(Str255(" "), Str255("HANDVERSCH"), ToolBar.ButtonHandVersch, 260, 274, 2);
    ReleaseMouse();
    InitPanelLoopState(InputLoop.Panel);
    if (Drawing.MarkActive == Menus.FlagSlotsMarkState) RefreshFlagSlots();
    SelectionGrips.GripsPending = 1;
    DrawBusyIndicator(0);
    InputLoop.ViewClick = 0;
    InputLoop.HelpMode = 0;
    DrawDeferredPanels();
    // Button value 4 still held from before would make ButtonActions start command 45 in the first
    // pass.
    if (GetMouseButtons() == 4) WaitMouseRelease();

    Program.CommandPending = 0;
    do {
        if (SelectionGrips.GripsPending) UpdateSelectionGrips();
        Program.CommandPending = 0;
        if (ScreenFrame.RedrawMode != 254) ScreenFrame.ScreenState = 0;
        TrackMouseInView();
        if (ScreenFrame.ScreenState == 2 && Win.EditionCode != 98) ScreenFrame.ScreenState = 0;
        KeyActions();
        ButtonActions();
        // Keys and buttons come first. A hot key leaves CommandPending at 0, so its written click
        // is handled by the area tests in this same pass.
        if (!Program.CommandPending) {
            if (MouseInArea(ScreenLayout.GraphicArea))
                MouseInView();
            else
                MouseOutsideView();
        }
        FollowUp();
    } while (Program.CommandPending == 0 && ScreenFrame.ScreenState == 0);
    // The command starts with nothing pending: what the last one left was shown before the loop
    // waited, and an Esc or "N" read while it waited cancelled nothing.
    PendingErrorCode = Code(ErrorCode::None);

    CloseLayerHint();
    CloseButtonHint();
    // State 1 means the loop ended for the screen and not for a command, so the caller gets 0 and
    // nothing is logged.
    if (ScreenFrame.ScreenState == 1) {
        Program.CurrentCommand = 0;
    } else {
        HideSelectionGrips();
        LogCommand();
    }
    DrawBusyIndicator(1);
    RestoreCursorKind();
    CaptureMouse();
    // Bit 1 is set afresh from the command about to run and the other bits stay: after the
    // HANDVERSCH button 2 becomes 3, while a command that does not repeat turns 1 into 0.
    Menus.ViewDragState =
        static_cast<uint8_t>((Menus.ViewDragState & ~1) | (RepeatableCommand() ? 1 : 0));
    HoverHelp(0, 0);
}

} // namespace vumo
