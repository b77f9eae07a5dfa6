// The side-panel text menu: one menu group as up to 26 rows with icons and hot keys, its hover
// look and its row clicks; the screen restore after a command.
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/TextPlaces.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"

#include <algorithm>

namespace vumo {

namespace {

// Rows are 17 pixels apart and begin one row height below the panel top: row 0 starts at top + 18,
// row 1 at top + 35.
int16_t RowTop(int r) {
    return static_cast<int16_t>(FrameAreas.SidePanelArea.top + 17 * (r + 1) + 1);
}

// Only a to z are changed; every other character comes back as it is, so it matches a hot key only
// by the identical code.
char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace

// All four borders count as inside.
bool PointerInArea(const TAreaRecord& a) {
    // With grid snap the cursor sits on the grid; the menus follow the real pointer.
    int16_t x = Cursor.MouseX, y = Cursor.MouseY;
    // ReadMouse overwrites only the local copies, so the snapped position in Cursor stays as it
    // was. Cursor kind 4 in the low seven bits keeps the stored position even with grid snap on.
    if (View.GridSnap && (Cursor.CursorKind & 0x7F) != 4) ReadMouse(x, y);
    return x >= a.left && x <= a.right && y >= a.top && y <= a.bottom;
}

// Swaps the current command for its variant while GetMouseButtons reports 1, for example 38 for
// 39. CurrentCommand must be set before the call; a command without a pair is left alone.
void ApplyMiddleButtonCommand() {
    if (GetMouseButtons() != 1) return;
    // The first number of each pair is repeated in hasVariant of SidePanelRowClick. A pair added
    // only here would not work from the panel, because the middle click on that row is refused
    // earlier.
    static const std::pair<uint16_t, uint16_t> kVariants[] = {
        {38, 39}, {618, 627}, {3187, 3188}, {8992, 8993}, {9927, 3191}};
    for (const auto& [command, variant] : kVariants)
        if (Program.CurrentCommand == command) {
            Program.CurrentCommand = variant;
            return;
        }
}

// Loads a group and erases the old list but draws no rows; DrawSidePanel has to follow. A group of
// 0 or less empties the rows and leaves the screen as it is.
void SetSidePanelGroup(int16_t group) {
    Menus.SidePanelRow = -1;
    Menus.SidePanelHiRow = -1;
    Program.CurrentCommand = 0;
    if (group <= 0) {
        for (TSidePanelRow& row : Menus.SidePanelRows) row = TSidePanelRow{};
        Menus.SidePanelLastRow = -1;
        return;
    }
    ReadSidePanelGroup(group);
    HideMouseCursor();
    const TAreaRecord& a = FrameAreas.SidePanelArea;
    // SidePanelLastRow still holds the value of the previous list here, and that gives the height
    // to erase. With last row 5 the fill ends at top + 17 * 7 + 4 = top + 123. Computing the new
    // value earlier would leave remains of a longer list.
    if (Menus.SidePanelLastRow > 0) {
        FillRectangleRgb(static_cast<int16_t>(a.left + 1), static_cast<int16_t>(a.top + 18),
                         Win.ScreenMaxX,
                         static_cast<int16_t>(a.top + 17 * (Menus.SidePanelLastRow + 2) + 4),
                         static_cast<uint32_t>(Scheme.UiColorBack));
        SetDrawMode(0);
        SetColour(15);
        DrawLine(a.left, a.top, a.left, a.bottom);
    }
    Menus.SidePanelLastRow = 0;
    // The search runs backwards, so gaps inside the list are kept. It stops at row 1: the result
    // is 0 both for a group with only its first row and for an empty one.
    for (int r = kMenuGroupLines - 1; r >= 1; --r)
        if (!Menus.SidePanelRows[r].text.Empty()) {
            Menus.SidePanelLastRow = static_cast<int8_t>(r);
            break;
        }
}

// Paints one row completely: bar, label, hot key underline and icon. The row state picks the
// colours, and a row number outside the group is ignored.
void DrawSidePanelRow(int16_t r, bool highlighted) {
    if (r < 0 || r >= kMenuGroupLines) return;
    const TSidePanelRow& row = Menus.SidePanelRows[r];
    const TAreaRecord& a = FrameAreas.SidePanelArea;
    const int16_t left = a.left;
    const int16_t y = RowTop(r);
    TColourCode text = 274;
    int16_t dark = -1; // shaded dark bar of this colour, -1 for the flat bar colour
    // This test comes before the highlight, so a row without a command looks the same with and
    // without the pointer on it.
    if (row.command == 0) {
        text = 261;
        dark = 1;
    } else if (highlighted) {
        text = row.available ? 261 : 7;
        dark = 274;
    } else if (row.command >= 9900) {
        text = row.available ? 1 : 7;
    } else {
        text = row.available ? 274 : 7;
    }
    Str255 label(row.text.view());
    int16_t right = static_cast<int16_t>(Win.ScreenMaxX - 3);
    // A zero byte at the end of the label is a mark and not text. It is taken off, and the bar
    // then ends 52 instead of 3 pixels before the right screen edge.
    if (label.len > 0 && label.s[label.len - 1] == 0) {
        --label.len;
        right = static_cast<int16_t>(Win.ScreenMaxX - 52);
    }
    // An empty row becomes a separator, two lines of different colour in the middle of the row,
    // and needs no text, underline or icon.
    if (row.text.Empty()) {
        FillRectangleRgb(static_cast<int16_t>(left + 24), y, right, static_cast<int16_t>(y + 16),
                         static_cast<uint32_t>(Scheme.UiColorBar));
        SetDrawMode(0);
        SetColour(8);
        DrawLine(static_cast<int16_t>(left + 3), static_cast<int16_t>(y + 8),
                 static_cast<int16_t>(Win.ScreenMaxX - 3), static_cast<int16_t>(y + 8));
        SetColour(261);
        DrawLine(static_cast<int16_t>(left + 3), static_cast<int16_t>(y + 9),
                 static_cast<int16_t>(Win.ScreenMaxX - 3), static_cast<int16_t>(y + 9));
        return;
    }
    if (dark >= 0) {
        SetColour(static_cast<TColourCode>(dark));
        DrawShadedBarDark(static_cast<int16_t>(left + 24), y, right);
    } else {
        FillRectangleRgb(static_cast<int16_t>(left + 24), y, right, static_cast<int16_t>(y + 16),
                         static_cast<uint32_t>(Scheme.UiColorBar));
    }
    SetDrawMode(0);
    SetColour(text);
    // A colon splits the label. The part up to and including the colon stays on the left, and up
    // to 12 characters after it are set flush right, 8 pixels before the panel edge. The left part
    // gets only the width that remains, less a gap of 4 pixels.
    const size_t colon = label.view().find(':');
    const int16_t textX = static_cast<int16_t>(left + 26), textY = static_cast<int16_t>(y + 4);
    if (colon == std::string_view::npos) {
        DrawTextInPlace(TTextFont::Small, textX, textY, label, right - 2 - textX, "side panel row");
    } else {
        const Str255 rest(label.view().substr(colon + 1, 12));
        const int16_t restX = static_cast<int16_t>(a.right - 8 - TextWidthSmall(rest));
        DrawTextInPlace(TTextFont::Small, textX, textY, Str255(label.view().substr(0, colon + 1)),
                        restX - 4 - textX, "side panel row");
        DrawTextSmall(restX, textY, rest);
    }
    // The first letter that matches the hot key is underlined. Its position is the width of the
    // text before it: for "Draw" with key A, i is 3 and "Dr" is measured. Space and hyphen mean
    // that nothing is underlined.
    if (row.hotKey != ' ' && row.hotKey != '-') {
        for (int i = 1; i <= label.len; ++i) {
            if (UpperChar(label[i]) != row.hotKey) continue;
            const int16_t x1 = static_cast<int16_t>(
                left + 25 + TextWidthSmall(Str255(label.view().substr(0, i - 1))));
            const char c = label[i];
            DrawLine(x1, static_cast<int16_t>(y + 14),
                     static_cast<int16_t>(x1 + TextWidthSmall(Str255(std::string_view(&c, 1))) - 1),
                     static_cast<int16_t>(y + 14));
            break;
        }
    }
    ShortString<20> key;
    FindPanelIcon(row.command, key);
    // The bar starts at left + 24, so the 16 pixel icon at left + 4 has its own column. Without an
    // icon name nothing is drawn there.
    if (!key.Empty())
        DrawNamedBitmap(static_cast<int16_t>(left + 4), static_cast<int16_t>(y + 1), 16, 16,
                        Str255(key.view()), host::RopSrcCopy);
}

// Draws the frame and all rows up to the last used one, then the selected row again in its
// highlighted look. In layout 2 it does nothing while the main frame is active.
void DrawSidePanel() {
    if (View.SidePanelLayout == 2 && Program.MainFrameActive != 0) return;
    HideMouseCursor();
    const TAreaRecord& a = FrameAreas.SidePanelArea;
    // The lower edge uses the same formula as the erase in SetSidePanelGroup; the two have to be
    // changed together.
    DrawTitleBar(a.left, static_cast<int16_t>(a.top + 17), static_cast<int16_t>(a.right - 1),
                 static_cast<int16_t>(a.top + 17 * (Menus.SidePanelLastRow + 2) + 4), Str255(), 1);
    for (int r = 0; r <= Menus.SidePanelLastRow; ++r)
        DrawSidePanelRow(static_cast<int16_t>(r), false);
    if (Menus.SidePanelRow >= 0 && !Menus.SidePanelRows[Menus.SidePanelRow].text.Empty())
        DrawSidePanelRow(Menus.SidePanelRow, true);
    // In layout 3, RestoreMainScreen and DrawDeferredPanels read this value to choose which part
    // is drawn last.
    Menus.IconMenuShown = 0;
}

// Moves the highlight to the row under the pointer and stores it in SidePanelRow, which
// SidePanelRowClick uses. Above or below the rows it returns early and the last highlight stays.
void SidePanelHover() {
    const int16_t top = FrameAreas.SidePanelArea.top;
    if (Cursor.MouseY < top + 17 || Cursor.MouseY > top + 17 * (Menus.SidePanelLastRow + 2)) return;
    // Offsets 17 to 33 from the top give row 0, 34 to 50 row 1. The lowest accepted offset gives
    // one row too many: with last row 5, 119 / 17 - 1 = 6, which the clamp brings back to 5.
    int r = (Cursor.MouseY - top) / 17 - 1;
    // The inner maximum keeps the upper bound at 0 when the panel is empty and the last row is -1;
    // std::clamp needs a range that is not reversed.
    r = std::clamp<int>(r, 0, std::max<int>(Menus.SidePanelLastRow, 0));
    Menus.SidePanelRow = static_cast<int8_t>(r);
    // Without this exit each mouse move inside a row would repaint it and hide the cursor.
    if (Menus.SidePanelRow == Menus.SidePanelHiRow) return;
    HideMouseCursor();
    const int8_t old = Menus.SidePanelHiRow;
    if (old >= 0 && !Menus.SidePanelRows[old].text.Empty()) DrawSidePanelRow(old, false);
    if (!Menus.SidePanelRows[r].text.Empty()) DrawSidePanelRow(static_cast<int16_t>(r), true);
    Menus.SidePanelHiRow = Menus.SidePanelRow;
    DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
}

// Turns a click on the selected row into a pending command and returns true if the click was used.
// A row that is not available still uses up the click, with command 0.
bool SidePanelRowClick() {
    const int8_t r = Menus.SidePanelRow;
    if (r < 0 || r >= kMenuGroupLines) return false;
    const TSidePanelRow& row = Menus.SidePanelRows[r];
    if (row.command <= 0) return false;
    const uint8_t buttons = Win.MouseButtons;
    const bool left = (buttons & 2) != 0;
    const bool middle = GetMouseButtons() == 1;
    const bool hasVariant = row.command == 38 || row.command == 618 || row.command == 3187 ||
                            row.command == 8992 || row.command == 9927;
    // The middle button counts only on rows whose command has a variant; elsewhere the click is
    // left to the caller.
    if (!left && !(middle && hasVariant)) return false;
    Program.CommandPending = 1;
    Program.CurrentCommand = row.available ? static_cast<uint16_t>(row.command) : 0;
    // This has to run before the wait for the release, since it looks at the button that is still
    // held down.
    ApplyMiddleButtonCommand();
    WaitMouseRelease();
    return true;
}

// Loads the group and redraws the parts that the current layout shows. Layouts other than 1 to 3
// draw no panel, but the command is still cleared and the layer indicator drawn.
void RestoreMainScreen(int16_t group) {
    SetSidePanelGroup(group);
    Menus.MenuBarType = 0;
    switch (View.SidePanelLayout) {
    case 1:
        DrawSidePanel();
        break;
    case 2:
        BuildMenuBarForMode(group);
        DrawIconMenu();
        if (Program.MainFrameActive == 0) DrawSidePanel();
        break;
    case 3:
        // The part that has the focus is drawn last.
        if (Menus.IconMenuShown == 0 || Program.MainFrameActive == 0) {
            BuildMenuBarForMode(group);
            DrawIconMenu();
            DrawSidePanel();
        } else {
            DrawSidePanel();
            BuildMenuBarForMode(group);
            DrawIconMenu();
        }
        break;
    default:
        break;
    }
    Program.CurrentCommand = 0;
    DrawLayerIndicator(Params.ActiveLayer, false);
}

// Unlike RestoreMainScreen, this draws the icon menu in every layout, and the side panel only
// while the main frame is not active.
void RestoreMainScreenWithPicture(int16_t group, const Str255& picture) {
    SetSidePanelGroup(group);
    Menus.MenuBarType = 0;
    BuildMenuBarForMode(group);
    DrawIconMenu();
    if (Program.MainFrameActive == 0) {
        if (!picture.Empty())
            ShowArchivePicture("TLVBiPrg.DAT", picture,
                               static_cast<int16_t>(ScreenLayout.SidePanelLeft + 4),
                               static_cast<int16_t>(Win.ScreenMaxY - 202), 170, 200, 1.0f);
        DrawSidePanel();
    }
    Program.CurrentCommand = 0;
    DrawLayerIndicator(Params.ActiveLayer, false);
}

} // namespace vumo

namespace vumo {

// Places the slots in rows of six, 26 pixels apart across and 32 down, and resets the icon menu's
// state.
void LayoutMenuSlots() {
    const TAreaRecord& a = FrameAreas.SidePanelLowerArea;
    for (int n = 1; n <= kMenuSlotCount; ++n) {
        // Slot 8 gives c = 1 and r = 1, so it starts at left + 35 and top + 61. Neighbours in a
        // row share a border column: slot 1 ends at left + 35, where slot 2 starts.
        const int c = (n - 1) % 6, r = (n - 1) / 6;
        TButtonRect& b = Menus.SlotRects[n - 1];
        b.flag = 1;
        b.x1 = static_cast<int16_t>(a.left + 9 + 26 * c);
        b.x2 = static_cast<int16_t>(a.left + 35 + 26 * c);
        b.y1 = static_cast<int16_t>(a.top + 29 + 32 * r);
        b.y2 = static_cast<int16_t>(a.top + 55 + 32 * r);
    }
    Menus.IconMenuShown = 0;
    Menus.FlagSlotsMarkState = 0;
}

// Makes up for a postponed drawing once. It uses the rows and menu bar already loaded, so it reads
// no group and leaves the current command alone.
void DrawDeferredPanels() {
    if (!Menus.SidePanelDrawPending) return;
    switch (View.SidePanelLayout) {
    case 1:
        DrawSidePanel();
        break;
    case 2:
        DrawIconMenu();
        if (Program.MainFrameActive == 0) DrawSidePanel();
        break;
    case 3:
        if (Menus.IconMenuShown == 0 || Program.MainFrameActive == 0) {
            DrawIconMenu();
            DrawSidePanel();
        } else {
            DrawSidePanel();
            DrawIconMenu();
        }
        break;
    default:
        break;
    }
    Menus.SidePanelDrawPending = 0;
}

} // namespace vumo
