// The menu text file's readers, the pop-up command list and the top menu line with its
// indicators.
#include "frame/HMenue.h"

#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/TextPlaces.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "text/HelpTopics.h"

#include <cstring>

namespace vumo {

// Fills every row, including empty ones, so nothing of the previous group remains. Rows start as
// available. SidePanelLastRow is not updated here; SetSidePanelGroup does that after the call.
void ReadSidePanelGroup(int16_t group) {
    Program.MenuMode = group;
    for (int r = 0; r < kMenuGroupLines; ++r) {
        const TMenuEntry e = ReadMenuEntry(group, static_cast<int16_t>(r + 1));
        TSidePanelRow& row = Menus.SidePanelRows[r];
        row.command = e.command;
        row.available = 1;
        row.hotKey = e.hotKey;
        row.text = e.text;
    }
}

namespace {

// F9 while a group's list is open: the group whose list it is, and the help topic asked for.
struct TListHelp {
    int16_t group = 0;
    // Zero means that no help was asked for while the list was open.
    int16_t topic = 0;
} ListHelp;

// The help hook while a group's list is open. The current command is no help of the list (the
// top line clears it), so F9 asks for the topic of the group's top-line item (9900 + group); the
// list ends as cancelled and the help follows once it is closed.
void AskGroupHelp() {
    // Group 12 asks for topic 9912. The hook takes no arguments, so the group has to be in
    // ListHelp before the list opens.
    ListHelp.topic = static_cast<int16_t>(9900 + ListHelp.group);
    Win.MouseButtons = 4;
}

} // namespace

// Runs a group as a list below the top line and leaves the choice in Program.CurrentCommand, which
// is 0 after a cancel or a help request. Group 0 is valid here; only negative groups are refused.
void ShowMenuGroupPopup(int16_t x, int16_t group) {
    if (group < 0) {
        Program.CurrentCommand = 0;
        return;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = 20;
    menu.title = "";
    for (int k = 0; k < kIconMenuEntries; ++k) {
        menu.texts[k] = "";
        menu.keys[k] = "";
        menu.states[k] = 129;
    }
    menu.result = -1;
    menu.closeOnArrows = 0;
    menu.options = 0;
    menu.titleStyle = 20;
    menu.picture = Str255();
    menu.pictureWidth = menu.pictureHeight = 0;
    menu.extraLines = nullptr;
    menu.iconSize = 16;
    menu.dim = 1;
    // The list reports a line number, not a command, so the commands are kept in the same order
    // beside it.
    int16_t commands[kIconMenuEntries] = {};
    int last = 0;
    for (int k = 0; k < kIconMenuEntries; ++k) {
        const TMenuEntry e = ReadMenuEntry(group, static_cast<int16_t>(k + 1));
        commands[k] = e.command;
        menu.texts[k] = e.text;
        // The icon lookup works on a copy, so the number stored in commands stays as read.
        int16_t n = e.command;
        FindCommandIcon(n, menu.keys[k]);
        if (!e.text.Empty()) last = k + 1;
    }
    // Gaps before the last entry are separators; the list ends after it.
    if (last >= 2)
        for (int k = 0; k < last; ++k)
            if (menu.texts[k].Empty()) menu.texts[k] = std::string_view("\x01", 1);
    CaptureMouse();
    // The previous hook is put back right after the list ends; otherwise F9 would go on asking for
    // this group's topic.
    const THook savedHelp = Track.HelpHook;
    ListHelp = {group, 0};
    Track.HelpHook = AskGroupHelp;
    RunIconMenuBox(menu, 17, 1, 4, 0);
    Track.HelpHook = savedHelp;
    ReleaseMouse();
    // Help is shown only after the hook is restored and the mouse released, so it runs outside the
    // list's own state.
    if (ListHelp.topic != 0) {
        Program.CurrentCommand = 0;
        Win.MouseButtons = 0; // the cancel that ended the list is no click
        ShowHelpByNumber(ListHelp.topic);
        ListHelp.topic = 0;
        return;
    }
    // The result starts as -1 and counts from 1: result 3 takes commands[2]. Any value outside the
    // list is a cancel and sets no pending command.
    if (menu.result < 1 || menu.result > kIconMenuEntries) {
        Program.CurrentCommand = 0;
    } else {
        Program.CurrentCommand = static_cast<uint16_t>(commands[menu.result - 1]);
        Program.CommandPending = 1;
        // The list closes on the press; the command starts once that click is over, so that a
        // command waiting for a click in the view does not take this one.
        WaitMouseRelease();
    }
}

// ---- The top menu line ----------------------------------------------------------------------

namespace {

// Marks the first letter of the item that equals the key, in the colour set by the caller. The
// text starts 7 pixels right of the item's x. A space as key means no hot key.
void UnderlineHotKey(int16_t x, char key, const Str255& text) {
    if (key == ' ') return;
    for (int i = 1; i <= text.len; ++i) {
        if (UpperDos(text[i]) != key) continue;
        const int16_t x1 =
            static_cast<int16_t>(x + 7 + TextWidthNarrow(Str255(text.view().substr(0, i - 1))));
        const int16_t w = TextWidthNarrow(Str255(std::string_view(&key, 1)));
        DrawLine(x1, 15, static_cast<int16_t>(x1 + w - 1), 15);
        return;
    }
}

void UnderlineAllHotKeys() {
    for (int k = 1; k <= kTopMenuItems; ++k) {
        const TTopMenuItem& it = Menus.TopMenuItems[k - 1];
        UnderlineHotKey(it.x, it.hotKey, Str255(Menus.TopItemTexts[k - 1].view()));
    }
}

// The x of the last slot is the width of all item texts before it. It serves as the right end of
// the text area when the line is cleared and the legend placed.
int16_t LastItemX() {
    return Menus.TopMenuItems[kTopMenuItems - 1].x;
}

} // namespace

// Bit 1 of TopBarIndicators chooses between the two pictures. The call draws without testing for
// room; BuildTopMenuLine makes that test.
void DrawLayerKindIndicator() {
    const int16_t x = static_cast<int16_t>(Win.ScreenMaxX - 50);
    DrawNamedBitmap(x, 0, 25, 26, (Menus.TopBarIndicators & 1) ? "_LDGLayer3D" : "_LDGLayer2D",
                    host::RopSrcCopy);
    // Each layer indicator moves the right end of the top bar area to its own left edge. They must
    // be drawn from right to left, or the area would reach under an indicator drawn earlier.
    ScreenFrame.TopBarArea.right = x;
}

// Draws only if BuildTopMenuLine found room and set bit 8.
void DrawWLayerIndicator() {
    if (!(Menus.TopBarIndicators & 8)) return;
    const int16_t x = static_cast<int16_t>(Win.ScreenMaxX - 76);
    DrawNamedBitmap(x, 0, 25, 26, Menus.WLayerSwitch ? "_LDWLayer" : "_LDNotWLayer",
                    host::RopSrcCopy);
    ScreenFrame.TopBarArea.right = x;
}

// The leftmost indicator, drawn last; its bit 0x10 is set only if the other three fit as well.
void DrawPLayerIndicator() {
    if (!(Menus.TopBarIndicators & 0x10)) return;
    const int16_t x = static_cast<int16_t>(Win.ScreenMaxX - 102);
    DrawNamedBitmap(x, 0, 25, 26, Menus.PLayerSwitch ? "_LDPLayer" : "_LDNotPLayer",
                    host::RopSrcCopy);
    ScreenFrame.TopBarArea.right = x;
}

// Shows busy or free and adds up the busy time: mode 1 notes the start, any other mode adds the
// time since then to the stored settings. Without bit 4 neither happens.
void DrawBusyIndicator(int16_t mode) {
    if (!(Menus.TopBarIndicators & 4)) return;
    DrawNamedBitmap(static_cast<int16_t>(Win.ScreenMaxX - 25), 0, 25, 26,
                    mode == 1 ? "_LDAktion" : "_LDFrei", host::RopSrcCopy);
    if (mode == 1) {
        Menus.BusyStartTicks = static_cast<int32_t>(GetTicks());
    } else if (Menus.BusyStartTicks > 0) {
        auto g0 = ReadGroup<TGeneralSettings>();
        uint32_t used = static_cast<uint32_t>(g0.RunMilliseconds);
        // The total starts again from 0 above this limit, which lies below the signed 32-bit
        // maximum. A negative stored value becomes very large as unsigned and is reset too.
        if (used > 2073600000u) used = 0;
        used += static_cast<uint32_t>(static_cast<int32_t>(GetTicks()) - Menus.BusyStartTicks);
        g0.RunMilliseconds = static_cast<int32_t>(used);
        WriteGroup(g0);
        Menus.BusyStartTicks = 0;
    }
}

// Reads the group's items, joins them into one text with a start column and pixel position each,
// then uses its width to decide which indicators fit.
void BuildTopMenuLine(int16_t group) {
    Menus.TopMenuGroup = group;
    FillRectangleRgb(0, 0, LastItemX(), 16, static_cast<uint32_t>(Scheme.UiColorBack));
    Menus.TopMenuText = "";
    for (int k = 1; k <= kTopMenuItems; ++k) {
        TMenuLine l;
        // Groups count from 0 and lines in a group from 1. The offset skips all lines of the
        // earlier groups and then k - 1 lines of this one.
        ReadMenuLine(int32_t(group) * kMenuLineSize * kMenuGroupLines + (k - 1) * kMenuLineSize, l);
        TTopMenuItem& it = Menus.TopMenuItems[k - 1];
        it.command = MenuLineNumber(l);
        it.hotKey = UpperDos(l.text[35]);
        const Str255 text = TrimTrailingSpaces(std::string_view(l.text, 15));
        CheckTextCut("top menu item", std::string_view(l.text, 19), 15);
        // Column and x are taken before the text is added. "Datei" followed by "Bild" gives
        // columns 0 and 7, five letters and two spaces. An empty item adds nothing and shares its
        // column with the next.
        it.startColumn = Menus.TopMenuText.len;
        it.x = TextWidthNarrow(Str255(Menus.TopMenuText.view()));
        if (!text.Empty()) Menus.TopMenuText.Append(text.view()).Append("  ");
        Menus.TopItemTexts[k - 1] = text.view();
    }
    while (Menus.TopMenuText.len > 1 && Menus.TopMenuText.s[Menus.TopMenuText.len - 1] == ' ')
        --Menus.TopMenuText.len;
    const int32_t w = TextWidthNarrow(Str255(Menus.TopMenuText.view())) + 8;
    const int32_t maxX = Win.ScreenMaxX;
    // Bit 1 is kept because it holds the layer kind and not whether there is room.
    Menus.TopBarIndicators &= static_cast<uint8_t>(~(4 | 2 | 8 | 0x10));
    int16_t edge = Win.ScreenMaxX;
    // Each step needs 25 pixels more for one more indicator. With maxX 639 and w 550 the limits
    // are 606, 581, 556 and 531, so three are shown and the edge is 564. Each bit is set before
    // its drawing call, as most of these calls return without it.
    if (w < maxX - 33) {
        Menus.TopBarIndicators |= 4;
        edge = static_cast<int16_t>(maxX - 25);
        DrawBusyIndicator(0);
    }
    if (w < maxX - 58) {
        Menus.TopBarIndicators |= 2;
        edge = static_cast<int16_t>(maxX - 50);
        DrawLayerKindIndicator();
    }
    if (w < maxX - 83) {
        Menus.TopBarIndicators |= 8;
        edge = static_cast<int16_t>(maxX - 75);
        DrawWLayerIndicator();
    }
    if (w < maxX - 108) {
        Menus.TopBarIndicators |= 0x10;
        edge = static_cast<int16_t>(maxX - 100);
        DrawPLayerIndicator();
    }
    // The legend starts 142 pixels before the indicators and needs 14 pixels of distance from the
    // last item; 0 says that there is no room.
    ScreenLayout.TopBarLegendX = LastItemX() < edge - 156 ? static_cast<int16_t>(edge - 142) : 0;
    DrawTopMenuLine();
}

// Bit 1 of GraphicModeFlags selects the colour with underlined hot keys; without it the keys are
// not marked. The repaint removes any highlight, so TopHiItem goes back to 0.
void DrawTopMenuLine() {
    FillRectangleRgb(0, 0, LastItemX(), 16, static_cast<uint32_t>(Scheme.UiColorBack));
    SetDrawMode(0);
    if (ScreenLayout.GraphicModeFlags & 1) {
        SetColour(274);
        DrawTextNarrow(8, 5, Str255(Menus.TopMenuText.view()));
        UnderlineAllHotKeys();
    } else {
        SetColour(261);
        DrawTextNarrow(8, 5, Str255(Menus.TopMenuText.view()));
    }
    Menus.TopHiItem = 0;
}

// Repaints one item, counted from 1, in highlighted or pressed colours. The last slot is refused
// because the length comes from the start of the slot after it.
void HighlightTopItem(int16_t item, bool pressed) {
    if (item < 1 || item > kTopMenuItems - 1) return;
    const TTopMenuItem& it = Menus.TopMenuItems[item - 1];
    // The index item is already the next slot. Columns 0 and 7 give 7 - 0 - 2 = 5 letters without
    // the two spaces. An empty item gives -2 and is skipped.
    const int count = Menus.TopMenuItems[item].startColumn - it.startColumn - 2;
    if (count <= 0) return;
    const Str255 text(Menus.TopMenuText.view().substr(it.startColumn, count));
    const int16_t x = static_cast<int16_t>(it.x + 7);
    const int16_t w = TextWidthNarrow(text);
    SetDrawMode(0);
    FillRectangleRgb(x, 1, static_cast<int16_t>(x + w - 1), 15,
                     ColourCodeToRgb(pressed ? 274 : 260));
    SetColour(pressed ? 261 : 274);
    DrawTextNarrow(x, 5, text);
    UnderlineHotKey(it.x, it.hotKey, text);
}

} // namespace vumo
