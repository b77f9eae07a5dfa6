// The parts of the main input loop that turn keys into clicks on the menus, and the top menu
// line's reaction to the mouse.
#include "frame/FrameAreas.h"
#include "frame/HMenue.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HScreenLayout.h"
#include "platform/HTrack.h"

namespace vumo {

bool RepeatableCommand() {
    const uint16_t c = Program.CurrentCommand;
    if (c == 69 || c == 84 || (c >= 93 && c <= 101) || (c >= 105 && c <= 107) || c == 114) return true;
    if ((c >= 116 && c <= 121) || c == 611 || (c >= 613 && c <= 618)) return true;
    return (c >= 633 && c <= 635) || (c >= 651 && c <= 653) || c == 1112 || c == 1115;
}

void HotKeyToClick() {
    // Below 128 an extended key carries a scan code, not a character: the arrows (72, 75, 77,
    // 80) would otherwise read as "H", "K", "M" and "P" and choose menu entries. Alt + letter
    // arrives as an extended key too, as the letter + 128.
    const uint8_t code = Track.KeyCode;
    if (code == 255 || (Track.ExtendedKey != 0 && code < 128)) return;
    if (code < 128) {
        for (int i = 0; i <= Menus.SidePanelLastRow && i < kMenuGroupLines; ++i) {
            if (static_cast<uint8_t>(Menus.SidePanelRows[i].hotKey) != code) continue;
            HideMouseCursor();
            Cursor.MouseX = static_cast<int16_t>(ScreenLayout.SidePanelLeft + 2);
            Cursor.MouseY = static_cast<int16_t>(FrameAreas.SidePanelArea.top + 17 * (i + 1) + 2);
            Win.MouseButtons = 2;
            return;
        }
        return;
    }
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

bool MouseInArea(const TAreaRecord& a) {
    return Cursor.MouseX >= a.left && Cursor.MouseX <= a.right && Cursor.MouseY >= a.top &&
           Cursor.MouseY <= a.bottom;
}

// The item under the mouse: the first p whose successor starts at or right of the mouse.
int16_t TopItemAtMouse() {
    for (int p = 1; p <= kTopMenuItems - 1; ++p)
        if (Menus.TopMenuItems[p].x >= Cursor.MouseX) return static_cast<int16_t>(p);
    return kTopMenuItems;
}

} // namespace

void TopLineInteraction() {
    if (!(ScreenLayout.GraphicModeFlags & 1)) return;
    if (!(Win.MouseButtons & 2)) return;
    const int16_t lastX = Menus.TopMenuItems[kTopMenuItems - 1].x;
    if (Cursor.MouseX >= lastX) return;
    for (;;) {
        const int16_t p = TopItemAtMouse();
        const TTopMenuItem& item = Menus.TopMenuItems[p - 1];
        if (p != Menus.TopHiItem) {
            DrawTopMenuLine();
            HighlightTopItem(p, true);
            Menus.TopHiItem = static_cast<uint8_t>(p);
            Program.CurrentCommand = 0;
        }
        if (Menus.MenuMode != item.command - 9900) {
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

} // namespace vumo
