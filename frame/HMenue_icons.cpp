// The icon menu bar below the side panel: its five tabs and 120 slots built from menu groups,
// drawing, hover and clicks, the focus between it and the side-panel text menu, the hover help,
// and the side-panel rows that show values. Also the active layer's measurement and the few
// frame switches the input loop uses.
#include "frame/HMenue.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "platform/TextPlaces.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vumo {

namespace {

const TAreaRecord& Lower() {
    return FrameAreas.SidePanelLowerArea;
}

// Slots are numbered from 1, so slot 1 is element 0. There is no check here: the caller must have
// allocated the tables and keep n within 1 to kMenuSlotCount.
TMenuSlot& Slot(int n) {
    return Menus.MenuSlots[n - 1];
}

// Trailing blanks go first, then the length limit applies. 19 is the capacity of TabTitle and of
// the row titles.
Str255 Cut19(Str255 text) {
    while (text.len > 0 && text.s[text.len - 1] == ' ') --text.len;
    if (text.len > 19) text.len = 19;
    return text;
}

// A message without trailing blanks, at most 19 characters.
Str255 TabText(int16_t message) {
    return Cut19(GetText(message, -40));
}

// The group a bar of that type shows when no tab stands for it: the workspaces of text, scales
// and stamps, the picture mode and the 3D surface view keep their own.
int16_t UntabbedGroup(int16_t type) {
    // Type 13 keeps its own group 13, while type 30 falls back to group 2.
    return type == 17 || type == 20 || type == 25 || type == 29 || (type >= 12 && type <= 14) ? type
                                                                                              : 2;
}

// A bar without a tab is titled by its group: the group's first line when that is a title (a
// line without a command).
Str255 GroupTitle(int16_t group) {
    const TMenuEntry e = ReadMenuEntry(group, 1);
    // If the first line is a command the title stays empty, and BuildMenuBar then leaves out the
    // brackets as well.
    return e.command == 0 ? Cut19(Str255(e.text.view())) : Str255();
}

// Empty slots carry the tab title as their text, so the info line shows that title when the mouse
// rests on one. With from above to nothing happens.
void EmptySlots(int16_t from, int16_t to) {
    for (int n = from; n <= to; ++n)
        SetMenuSlot(Wrap16(n), 0, Str255(Menus.TabTitle.view()), ShortString<20>());
}

// The row operations of a bar build: all work on the next free slot.
void PadMenuRow() {
    // Moves to the next row start but stays put when already at one: 7 gives (5 / 6 + 1) * 6 + 1 =
    // 7, while 8 gives 13. The slot at e is emptied too; the next entry overwrites it.
    const int16_t e = Wrap16(((Menus.BuildNext - 2) / 6 + 1) * 6 + 1);
    EmptySlots(Menus.BuildNext, e);
    Menus.BuildNext = e;
}

void StartMenuSection(const Str255& title) {
    // Unlike PadMenuRow this also leaves a row start, because the header needs a blank row to
    // stand in: 7 gives (6 / 6 + 1) * 6 + 1 = 13.
    const int16_t e = Wrap16(((Menus.BuildNext - 1) / 6 + 1) * 6 + 1);
    EmptySlots(Menus.BuildNext, e);
    Menus.BuildNext = e;
    // Past the last slot there is no row to mark. The highest row start that passes is 115, and
    // 115 / 6 = 19 is the last element of both arrays.
    if (e <= kMenuSlotCount) {
        Menus.RowMarks[e / 6] = 4;
        Menus.RowTitles[e / 6] = Cut19(title).view();
    }
}

void MarkMenuRow(uint8_t value) {
    // The second test is needed for slot 120, which passes the first one but gives index 20, one
    // past the end of RowMarks.
    if (Menus.BuildNext <= kMenuSlotCount && Menus.BuildNext / 6 < kMenuRows)
        Menus.RowMarks[Menus.BuildNext / 6] = value;
}

// Keeps the type of the tab's bar, not the type asked for: types 0 and 2 are stored as 3.
// AllocateMenuTables rebuilds the bar from this value after the tables were dropped.
void SetMenuBarType(int16_t type) {
    Menus.MenuBarType = type;
    DrawLayerIndicator(Params.ActiveLayer, false);
}

void SyncTabWithTopItem(int k) {
    // Before the top menu line is built its items open no group.
    if (Menus.TopMenuItems[k - 1].command < 9900) return;
    // Top menu items that open a group carry 9900 plus the group number, so 9904 opens group 4. If
    // that group is already the menu mode, nothing is redrawn.
    const int16_t g = Wrap16(Menus.TopMenuItems[k - 1].command - 9900);
    if (Program.MenuMode == g) return;
    SetSidePanelGroup(g);
    DrawSidePanel();
    DrawLayerIndicator(Params.ActiveLayer, false);
    ClearIconArea();
    Menus.IconMenuShown = 1;
    DrawTopMenuLine();
    Menus.SavedMenuMode = Program.MenuMode;
}

// In the relief workspace the build ends with command 9998 queued for the input loop; elsewhere it
// presses the mark button instead.
void EndTabBuild() {
    if (Program.ReliefWorkspaceActive) {
        Program.CurrentCommand = 9998;
        Program.CommandPending = 1;
    } else {
        PressMarkButton();
    }
}

// Groups one after another: with section headers on a tall bar, else separated by lines.
struct TSection {
    int16_t message; // 0: no header; -1: the header "Extras"
    int16_t group;
};

// Puts the groups into the slots in list order. Suppose a group ends with slot 20 as the next free
// one: PadMenuRow moves to 25, and a low bar marks row 25 / 6 = 4 with a line. A tall bar goes on
// to 31 and sets the header above row 5. Once the bar is full, further entries are dropped because
// SetMenuSlot ignores slots above 120.
void BuildSections(std::initializer_list<TSection> sections, bool tall, bool lines) {
    bool first = true;
    for (const TSection& s : sections) {
        if (!first) {
            PadMenuRow();
            if (!tall && lines) MarkMenuRow(1);
        }
        if (tall && s.message != 0)
            StartMenuSection(s.message < 0 ? Str255("Extras") : TabText(s.message));
        ReadMenuGroup(s.group);
        first = false;
    }
}

// Returns the lowest slot number whose rectangle holds the mouse, or 0 when the pointer lies
// between or outside the slots.
int16_t SlotAt() {
    for (int n = 1; n <= kMenuSlotCount; ++n)
        if (MouseInButton(Menus.SlotRects[n - 1])) return Wrap16(n);
    return 0;
}

// All slots, then the maker's logo below the last one with a command.
void DrawAllSlots() {
    int16_t lastTop = Lower().top;
    for (int n = 1; n <= kMenuSlotCount; ++n) {
        const TMenuSlot& s = Slot(n);
        // A negative command without a marked selection is drawn inverted, which shows that the
        // slot takes no click at present.
        DrawMenuSlot(Wrap16(n), 0, s.command <= 0 && Drawing.MarkActive == 0);
        if (s.command > 0) lastTop = Menus.SlotRects[n - 1].y1;
    }
    DrawMakerLogo(Lower().left, Wrap16(lastTop + 16), Lower().right, Lower().bottom, 3.0f);
}

// The text menu's rectangle holds the mouse.
bool InPanelRect(const TPanelLoopState& loop) {
    return PointerInArea(loop.panelRect);
}

// A row click waits for the buttons to be released itself.
void PanelRowClick() {
    SidePanelRowClick();
}

} // namespace

// ---- Building ------------------------------------------------------------------------------

void SetMenuSlot(int16_t slot, int16_t command, const Str255& text, const ShortString<20>& key) {
    if (slot < 1 || slot > kMenuSlotCount) return;
    TMenuSlot& s = Slot(slot);
    s.text = text.view().substr(0, 21);
    s.command = command;
    s.key = key;
}

// Appends from BuildNext onwards and leaves it on the next free slot, so that several groups can
// follow one another. When slot 120 has been filled it stops with BuildNext at 121.
void ReadMenuGroup(int16_t group) {
    bool blankRun = false;
    for (int line = 1; line <= kMenuGroupLines; ++line) {
        const TMenuEntry e = ReadMenuEntry(group, Wrap16(line));
        Menus.BuildNumber = e.command;
        // Lines of kind '0' leave no gap and do not end a run of blank lines.
        if (e.kind == '0') continue;
        // Kinds '2' and '3' begin a new row; the rest of the current one is filled with empty
        // slots.
        if (e.kind == '2' || e.kind == '3') PadMenuRow();
        if (group == 44 && (e.command == 9946 || e.command == 9947)) continue;
        if (!e.text.Empty()) {
            ShortString<20> key;
            int16_t number = Menus.BuildNumber;
            // May turn number negative. The slot stores it with its sign, from which
            // MenuSlotActive and the drawing know that a marked selection is needed.
            FindCommandIcon(number, key);
            SetMenuSlot(Menus.BuildNext, number, Str255(e.text.view()), key);
            blankRun = false;
            if (++Menus.BuildNext > kMenuSlotCount) return;
        } else if (!blankRun) {
            // A run of blank lines gives one gap, and none at the start of a row.
            if (Menus.BuildNext % 6 != 1) {
                SetMenuSlot(Menus.BuildNext, 0, Str255(Menus.TabTitle.view()), ShortString<20>());
                if (++Menus.BuildNext > kMenuSlotCount) return;
            }
            blankRun = true;
        }
    }
}

// Fills slots 1 to 6 with the tabs, works out the title, then lays the groups of type t into the
// slots from 7 on. Nothing is built unless bit 4 of the graphic mode is set. On first use
// AllocateMenuTables builds the bar of the stored type, and this call then clears that and builds
// its own. With redraw set, the file, drawing and tool path tabs also bring the side panel and top
// line to the matching group.
void BuildMenuBar(int16_t t, bool redraw) {
    if (!(ScreenLayout.GraphicModeFlags & 4)) return;
    AllocateMenuTables();
    Menus.TabTitle = ShortString<19>();
    std::memset(Menus.RowMarks, 0, sizeof Menus.RowMarks);
    for (auto& title : Menus.RowTitles) title = ShortString<19>();
    Menus.ActiveTab = 0;

    struct TTab {
        int16_t command, message;
        const char* activeKey;
        const char* key;
        int16_t low, high; // the menu types for which the tab is active
    };
    // The command of a tab is itself a menu type: a click on the tab passes it back to
    // BuildMenuBar. The range low to high also covers the other groups that the tab shows.
    static constexpr TTab kTabs[5] = {
        {2, 692, "_MenDatei1A", "MenDatei1", 2, 3},
        {4, 693, "_MenZeichnen3A", "MenZeichnen3", 4, 4},
        {7, 695, "_MenWBahn1A", "MenWBahn1", 7, 8},
        {45, 697, "_MenReliefA", "MenRelief", 44, 47},
        {48, 696, "_MenRelVTRA", "MenRelVTR", 48, 50},
    };
    for (int i = 0; i < 5; ++i) {
        const TTab& tab = kTabs[i];
        // Types 0 and 1 lie outside the ranges and are added by hand for the first two tabs,
        // matching their cases in the switch below.
        const bool active =
            (t >= tab.low && t <= tab.high) || (i == 0 && t == 0) || (i == 1 && t == 1);
        const Str255 text = TabText(tab.message);
        SetMenuSlot(Wrap16(i + 1), tab.command, text,
                    ShortString<20>(active ? tab.activeKey : tab.key));
        if (active) {
            Menus.TabTitle = text.view();
            Menus.ActiveTab = static_cast<uint8_t>(i + 1);
        }
    }
    SetMenuSlot(6, 0, Str255(), ShortString<20>());
    // The title must be complete before any group is read, because empty slots copy it. Brackets
    // count towards the 19 characters: a title of 18 characters loses its closing bracket.
    if (Menus.ActiveTab == 0) Menus.TabTitle = GroupTitle(UntabbedGroup(t)).view();
    // No title at all rather than empty brackets.
    if (!Menus.TabTitle.Empty())
        Menus.TabTitle = Cut19(Str255("[") + Menus.TabTitle.view() + "]").view();
    Menus.BuildNext = 7;

    const int16_t height = Wrap16(Lower().bottom - Lower().top);
    // Headers take an extra row per section, so they need layout 2 and enough height. The drawing
    // tab has four groups and asks for more: at a height of 600 the file tab gets headers, while
    // the drawing tab gets lines.
    const bool tallLayout = View.SidePanelLayout == 2;
    switch (t) {
    case 0:
    case 2:
    case 3:
        if (redraw) SyncTabWithTopItem(1);
        SetMenuBarType(3);
        BuildSections({{692, 2}, {2399, 3}, {-1, 10}}, tallLayout && height > 470, true);
        EndTabBuild();
        break;
    case 1:
    case 4:
        if (redraw) SyncTabWithTopItem(3);
        SetMenuBarType(4);
        BuildSections({{693, 4}, {2885, 9}, {2831, 5}, {694, 6}}, tallLayout && height > 665, true);
        EndTabBuild();
        break;
    case 7:
    case 8:
        if (redraw) SyncTabWithTopItem(8);
        SetMenuBarType(7);
        BuildSections({{1694, 7}, {695, 8}}, tallLayout && height > 470, true);
        EndTabBuild();
        break;
    case 44:
    case 45:
    case 46:
    case 47:
        SetMenuBarType(44);
        BuildSections({{3937, 45}, {3938, 46}, {3939, 47}}, tallLayout && height > 470, true);
        // Queued whether or not redraw is set, so a rebuild through AllocateMenuTables with stored
        // type 44 queues this command too. The case of type 48 below works the same way with 9948.
        Program.CurrentCommand = 9944;
        Program.CommandPending = 1;
        ScreenLayout.FrameMode = 2;
        break;
    case 48:
    case 49:
    case 50:
        SetMenuBarType(48);
        // One header above the first group; the others follow after a row break, without lines.
        BuildSections({{696, 48}, {0, 49}, {0, 50}}, tallLayout && height > 470, false);
        Program.CurrentCommand = 9948;
        Program.CommandPending = 1;
        ScreenLayout.FrameMode = 2;
        break;
    default:
        // The text, scale, stamp and picture-mode workspaces show their own commands, else a bar
        // without a side panel (the tall bar) would offer only the file commands and no way to the
        // workspace's own.
        ReadMenuGroup(UntabbedGroup(t));
        break;
    }
    // Overwrites what an earlier, longer bar left behind. If the bar is full, BuildNext is above
    // 120 and the loop does not run.
    EmptySlots(Menus.BuildNext, kMenuSlotCount);
}

// Groups that share a tab are mapped to one type, so 5, 6 and 9 build the bar of type 4. Group -1
// keeps the present bar, and other groups pass through unchanged. Without redraw,
// SyncTabWithTopItem is skipped and the side panel group stays as it is.
void BuildMenuBarForMode(int16_t group) {
    int16_t type = group;
    switch (group) {
    case -1:
        return;
    case 2:
    case 3:
    case 10:
        type = 2;
        break;
    case 4:
    case 5:
    case 6:
    case 9:
        type = 4;
        break;
    case 7:
    case 8:
        type = 7;
        break;
    default:
        break;
    }
    BuildMenuBar(type, false);
}

// ---- Drawing -------------------------------------------------------------------------------

bool MenuSlotActive(int16_t slot) {
    // Slot 0 stands for no hovered slot and is answered with false, so callers may pass
    // hoveredSlot unchecked.
    if (slot < 1 || slot > kMenuSlotCount || !Menus.MenuSlots) return false;
    return Slot(slot).command > 0 || (Slot(slot).command < 0 && Drawing.MarkActive != 0);
}

// Draws the background by look, then the icon on top of it. Look 0 paints the plain bar colour,
// which also wipes a raised or pressed button. An icon key is optional: without one the slot shows
// just its background.
void DrawMenuSlot(int16_t n, int16_t look, bool inverted) {
    if (n < 1 || n > kMenuSlotCount) return;
    if (n <= 6 && Menus.ActiveTab != 0) return; // the tab picture covers them
    const TMenuSlot& s = Slot(n);
    const TButtonRect& r = Menus.SlotRects[n - 1];
    const uint32_t bar = static_cast<uint32_t>(Scheme.UiColorBar);
    if (look == 0) {
        if (s.command != 0) FillRectangleRgb(r.x1, r.y1, r.x2, r.y2, bar);
    } else {
        DrawTextButton(Str255(" "), r, 260, 274, look == 1);
    }
    if (s.key.Empty()) return;
    const Str255 key(s.key.view());
    // Inverted wins over look for the picture. At look 0 the grey 0xC0C0C0 of the icon is replaced
    // by the bar colour so that it blends in; on a button the icon is copied as it is.
    if (inverted)
        DrawNamedBitmap(Wrap16(r.x1 + 5), Wrap16(r.y1 + 5), 16, 16, key, host::RopNotSrcCopy);
    else if (look == 0)
        DrawNamedBitmapKeyed(Wrap16(r.x1 + 5), Wrap16(r.y1 + 5), 16, 16, key, 0xC0C0C0,
                             static_cast<uint32_t>(Scheme.UiColorBarBgr));
    else
        DrawNamedBitmap(Wrap16(r.x1 + 5), Wrap16(r.y1 + 5), 16, 16, key, host::RopSrcCopy);
}

// One picture shows the whole tab row with its active tab, so tab 3 uses "_KReiter3_8".
// DrawMenuSlot leaves these slots alone while a tab is active. Without an active tab nothing is
// drawn here.
void DrawMenuTabs() {
    if (Menus.ActiveTab < 1 || Menus.ActiveTab > 5) return;
    Str255 name("_KReiter");
    name += static_cast<char>('0' + Menus.ActiveTab);
    name += "_8";
    DrawNamedBitmapKeyed(Wrap16(Lower().left + 2), Wrap16(Lower().top + 28), 172, 30, name,
                         0xC0C0C0, static_cast<uint32_t>(Scheme.UiColorBarBgr));
    for (int n = 1; n <= 6; ++n) {
        // The picture also spans the sixth slot, which has no key; its middle is painted over in
        // the bar colour.
        if (!Slot(n).key.Empty()) continue;
        const TButtonRect& r = Menus.SlotRects[n - 1];
        FillRectangleRgb(Wrap16(r.x1 + 2), Wrap16(r.y1 + 4), Wrap16(r.x2 - 4), Wrap16(r.y2 - 3),
                         static_cast<uint32_t>(Scheme.UiColorBar));
    }
}

void DrawRowMarks() {
    const TAreaRecord& a = Lower();
    SetDrawMode(0);
    for (int j = 0; j <= 18; ++j) {
        // Rows are 32 pixels apart and the mark sits in the gap above its row: for row 2 y is top
        // + 90 and the line is drawn at top + 91. A section title stands 12 pixels above y.
        const int16_t y = Wrap16(a.top + 32 * j + 26);
        if (Menus.RowMarks[j] == 1) {
            SetColour(261);
            DrawLine(Wrap16(a.left + 5), Wrap16(y + 1), Wrap16(a.right - 3), Wrap16(y + 1));
        } else if (Menus.RowMarks[j] == 4) {
            SetPenAndTextRgb(RgbColour(220, 220, 255));
            DrawLine(Wrap16(a.left + 7), Wrap16(y + 1), Wrap16(a.right - 5), Wrap16(y + 1));
            SetColour(1);
            DrawTextInPlace(TTextFont::Alt, Wrap16(a.left + 12), Wrap16(y - 12),
                            Str255(Menus.RowTitles[j].view()), a.right - 5 - (a.left + 12),
                            "icon menu section header");
        }
    }
}

void DrawIconInfoLine(const Str255& text, bool emphasis, bool active) {
    if (View.SidePanelLayout == 1 || Program.MainFrameActive == 0) return;
    const TAreaRecord& a = Lower();
    // The bar is drawn even for an empty text, since this is what erases the former one.
    DrawShadedBarGrey(Wrap16(a.left + 4), Wrap16(a.top + 4), Wrap16(a.right - 3));
    if (text.Empty()) return;
    SetDrawMode(0);
    // An inactive entry gets 272 whether emphasised or not. Emphasis matters just for active ones,
    // which get 274 instead of 261.
    SetColour(emphasis && active ? 274 : active ? 261 : 272);
    // With left 800, right 980 and a text 100 wide, the text starts at 890 - 50 = 840.
    const int16_t x = Wrap16((a.left + a.right) / 2 - TextWidthSmall(text) / 2);
    DrawTextSmall(x, Wrap16(a.top + 10), text);
    // Centred in the shaded bar, with a little margin at either end.
    CheckTextPlace("icon menu info line", text, x, Wrap16(a.top + 10), TextWidthSmall(text),
                   a.right - a.left - 11);
}

void ClearIconArea() {
    const TAreaRecord& a = Lower();
    FillRectangleRgb(a.left, a.top, a.right, a.bottom, static_cast<uint32_t>(Scheme.UiColorBar));
    // Must follow the fill, which covers the info line as well.
    DrawIconInfoLine(Str255(Menus.TabTitle.view()), false, true);
}

void ClearSidePanel() {
    FillRectangleRgb(ScreenLayout.SidePanelLeft, FrameAreas.SidePanelArea.top, Win.ScreenMaxX,
                     Win.ScreenMaxY, static_cast<uint32_t>(Scheme.UiColorBack));
}

// Redraws the whole bar and gives it the focus. The area is filled first, then come tabs, slots
// and row marks, so that later steps are not painted over by the fill. While the main frame is
// inactive the area is merely painted in the background colour.
void DrawIconMenu() {
    if (View.SidePanelLayout != 2 && View.SidePanelLayout != 3) return;
    const TAreaRecord& a = Lower();
    if (a.right <= a.left) return;
    if (Program.MainFrameActive == 0) {
        FillRectangleRgb(a.left, a.top, a.right, a.bottom,
                         static_cast<uint32_t>(Scheme.UiColorBack));
        Menus.FlagSlotsMarkState = 0;
        return;
    }
    HideMouseCursor();
    Menus.IconMenuShown = 1;
    ClearIconArea();
    AllocateMenuTables();
    DrawMenuTabs();
    DrawAllSlots();
    DrawRowMarks();
    // Stores the opposite of the mark state drawn, so PanelsInteraction finds a change by testing
    // for equality. Drawn with MarkActive 1 this holds 0; when the selection ends MarkActive
    // becomes 0, the two are equal and the flagged slots are refreshed. This relies on MarkActive
    // being 0 or 1.
    Menus.FlagSlotsMarkState = Drawing.MarkActive ^ 1;
}

// Redraws the slots with a negative command, as their look alone depends on the marked selection.
// It does nothing while IconMenuShown is 0, so the caller must set the focus first.
void RefreshFlagSlots() {
    if (View.SidePanelLayout != 2 && View.SidePanelLayout != 3) return;
    if (Program.MainFrameActive == 0 || Menus.IconMenuShown == 0) return;
    HideMouseCursor();
    AllocateMenuTables();
    DrawMenuTabs();
    for (int n = 1; n <= kMenuSlotCount; ++n)
        if (Slot(n).command < 0) DrawMenuSlot(Wrap16(n), 0, Drawing.MarkActive == 0);
    DrawRowMarks();
    Menus.FlagSlotsMarkState = Drawing.MarkActive ^ 1;
}

// ---- Interaction ---------------------------------------------------------------------------

void InitPanelLoopState(TPanelLoopState& loop) {
    loop.hoveredSlot = 0;
    loop.panelRect = FrameAreas.SidePanelArea;
    // One line of 17 pixels above the rows, then the rows, then 2 pixels: last row 4 gives 17 * 6
    // + 2 = 104, and an empty menu (-1) gives 19. The rectangle is a copy, so it fits the rows
    // present at this call.
    loop.panelRect.bottom = Wrap16(loop.panelRect.top + 17 * (Menus.SidePanelLastRow + 2) + 2);
    // With an overlap, handing the focus from one menu to the other needs a full redraw of the one
    // that gains it.
    loop.overlap = loop.panelRect.bottom >= Lower().top;
}

void ReleaseHoverSlot(TPanelLoopState& loop) {
    if (loop.hoveredSlot == 0) return;
    // Hovering raises active slots only, so an inactive one needs no redraw; the info line goes
    // back to the tab title in both cases.
    if (MenuSlotActive(loop.hoveredSlot)) DrawMenuSlot(loop.hoveredSlot, 0, false);
    DrawIconInfoLine(Str255(Menus.TabTitle.view()), false, true);
    loop.hoveredSlot = 0;
}

// Handles one pass of the input loop over the icon bar: hover help first, then a click, then the
// change of the raised slot. A click on a tab rebuilds the bar here; a click on another slot
// queues its command.
void IconAreaInteraction(TPanelLoopState& loop) {
    if (View.SidePanelLayout != 2 && View.SidePanelLayout != 3) return;
    if (Program.MainFrameActive == 0) return;
    const int16_t s = SlotAt();
    if (s == 0) {
        HoverHelp(0, 0);
        ReleaseHoverSlot(loop);
        return;
    }
    AllocateMenuTables();
    // Copied, because a tab click rebuilds the slots below while the value is still needed.
    const int16_t command = Slot(s).command;
    int16_t topic = Wrap16(std::abs(command));
    // Tabs take the help topic of their group in the top menu, so tab command 4 gives 9904. The
    // empty sixth slot gives topic 0, which opens no help.
    if (s <= 6) topic = command == 0 ? Wrap16(0) : Wrap16(command + 9900);
    HoverHelp(3, topic);
    const bool active = MenuSlotActive(s);
    // Only the left and the middle button choose: Esc and "N" arrive as the right button and F5
    // as button 8, and a key must not start the command that the pointer happens to rest on.
    if ((Win.MouseButtons & 3) != 0 && active) {
        HideMouseCursor();
        ResetHoverHelp();
        DrawMenuSlot(s, 1, false);
        // The sign is just the mark flag, so the input loop gets the plain command number.
        Program.CurrentCommand = static_cast<uint16_t>(std::abs(command));
        ApplyMiddleButtonCommand();
        WaitMouseRelease();
        DrawMenuSlot(s, 0, false);
        // Tested after ApplyMiddleButtonCommand, which can take part in the choice of the command.
        // For a tab CommandPending is not set here; the build queues a command itself where the
        // type calls for one.
        if (s < 7 && Program.CurrentCommand < 9998) {
            BuildMenuBar(command, true);
            // Holds for the tabs with commands 2, 4 and 7; the relief tabs 45 and 48 leave the
            // saved mode alone.
            if (Program.ReliefWorkspaceActive && command <= 10) Menus.SavedMenuMode = command;
            DrawMenuTabs();
            DrawAllSlots();
            DrawRowMarks();
        } else {
            Program.CommandPending = 1;
        }
        return;
    }
    // Runs once per change of slot, which avoids flicker from repeated drawing. An inactive slot
    // still shows its text on the info line but is not raised.
    if (Win.MouseButtons == 0 && s != loop.hoveredSlot) {
        if (active) DrawMenuSlot(s, 2, false);
        if (MenuSlotActive(loop.hoveredSlot)) DrawMenuSlot(loop.hoveredSlot, 0, false);
        DrawIconInfoLine(Str255(Slot(s).text.view()), true, active);
        loop.hoveredSlot = s;
    }
}

// Decides whether the icon bar or the text menu owns the mouse and moves the focus as the pointer
// crosses over. Layout 1 has just the text menu. In layout 2 the text menu is passed over while
// the icon bar has the focus or the main frame is active. In layout 3 the two share the panel and
// IconMenuShown tells which has the focus. False means that the mouse was not taken here.
bool PanelsInteraction(TPanelLoopState& loop) {
    if (View.SidePanelLayout == 1) Menus.IconMenuShown = 0;
    if (Menus.IconMenuShown) {
        if (PointerInArea(Lower())) {
            IconAreaInteraction(loop);
            return true;
        }
        HoverHelp(0, 0);
        ReleaseHoverSlot(loop);
        if (!InPanelRect(loop)) return false;
        if (View.SidePanelLayout == 2) return false;
        Menus.IconMenuShown = 0;
        DrawIconInfoLine(Str255(Menus.TabTitle.view()), false, true);
        // The icon bar may have covered the lower rows of the text menu, so these are restored
        // before the hover draws on them.
        if (loop.overlap) DrawSidePanel();
        SidePanelHover();
        PanelRowClick();
        return true;
    }
    ReleaseHoverSlot(loop);
    if (InPanelRect(loop)) {
        if (View.SidePanelLayout == 2 && Program.MainFrameActive != 0) return false;
        SidePanelHover();
        PanelRowClick();
        return true;
    }
    HoverHelp(0, 0);
    if (!PointerInArea(Lower()) || Program.MainFrameActive == 0) return false;
    // Set before the drawing below, because RefreshFlagSlots returns at once while this is 0.
    Menus.IconMenuShown = 1;
    // A full redraw is needed if the text menu reached into the area or one is pending. Otherwise
    // the flagged slots are refreshed, and that only if the mark state has changed since they were
    // drawn.
    if (loop.overlap || Display.IconMenuRedrawPending)
        DrawIconMenu();
    else if (Drawing.MarkActive == Menus.FlagSlotsMarkState)
        RefreshFlagSlots();
    Display.IconMenuRedrawPending = 0;
    DrawIconInfoLine(Str255(Menus.TabTitle.view()), false, true);
    IconAreaInteraction(loop);
    return true;
}

// ---- Values in side-panel rows ---------------------------------------------------------------

namespace {

// The row's label up to and including its first colon (at most 9 characters).
Str255 RowLabel(int16_t row) {
    const std::string_view text = Menus.SidePanelRows[row].text.view();
    size_t p = text.find(':');
    // "Tool: 5" has its colon at 4 and gives "Tool:". A colon at index 9 or later counts as
    // missing, and the label is then the first 9 characters.
    p = (p == std::string_view::npos || p >= 9) ? 9 : p + 1;
    return Str255(text.substr(0, p));
}

bool ValidRow(int16_t row) {
    return row >= 0 && row < kMenuGroupLines;
}

int16_t ValueRowTop(int16_t row) {
    // The line above row 0 is 17 pixels high, so row 0 starts at top + 18 and row 3 at top + 69.
    return Wrap16(FrameAreas.SidePanelArea.top + 17 * (row + 1) + 1);
}

} // namespace

Str255 SidePanelRowLabel(int16_t row) {
    if (!ValidRow(row)) return Str255();
    Str255 label = RowLabel(row);
    if (label.Length() > 0 && label.view().back() == ':') label.SetLength(label.Length() - 1);
    return label;
}

// The old value is replaced, not extended: "Speed:10" set to "25" becomes "Speed:25". The result
// is cut to the 21 characters that a row holds.
void SetSidePanelValue(int16_t row, const Str255& value) {
    if (!ValidRow(row)) return;
    Menus.SidePanelRows[row].text = (RowLabel(row) + value.view()).view().substr(0, 21);
    DrawSidePanelRow(row, false);
}

// The value is painted over the row and not stored in it, so a later redraw of the row cannot
// bring it back and the caller must set it again. The row is drawn first, then the value,
// right-aligned 8 pixels from the edge.
void SetSidePanelColouredValue(int16_t row, const Str255& value, TColourCode colour) {
    if (!ValidRow(row)) return;
    Str255 label = RowLabel(row);
    label += '\0';
    Menus.SidePanelRows[row].text = label.view();
    DrawSidePanelRow(row, false);
    const int16_t y = ValueRowTop(row);
    const int16_t w = TextWidthSmall(value);
    const int16_t x = Wrap16(FrameAreas.SidePanelArea.right - 8 - w);
    FillRectangleRgb(x, Wrap16(y + 3), Wrap16(x + w), Wrap16(y + 17),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    SetDrawMode(0);
    SetColour(colour);
    DrawTextSmall(x, Wrap16(y + 5), value);
}

// Like the coloured value, the picture is not part of the row's text and must be set again after a
// redraw. Its top lies one pixel below ValueRowTop.
void SetSidePanelPicture(int16_t row, const Str255& key, int16_t width, int16_t height) {
    if (!ValidRow(row)) return;
    Str255 label = RowLabel(row);
    label += '\0';
    Menus.SidePanelRows[row].text = label.view();
    DrawSidePanelRow(row, false);
    DrawNamedBitmap(Wrap16(FrameAreas.SidePanelArea.right - width - 8),
                    Wrap16(FrameAreas.SidePanelArea.top + 17 * row + 19), width, height, key,
                    host::RopSrcCopy);
}

void SetSidePanelAvailable(int16_t row, bool available) {
    if (!ValidRow(row)) return;
    Menus.SidePanelRows[row].available = available ? 1 : 0;
    DrawSidePanelRow(row, false);
}

// ---- Hover help ----------------------------------------------------------------------------

void HoverHelp(int16_t source, int16_t topic) {
    THoverHelpState& h = Menus.HoverHelp;
    if (topic == h.topic && source == h.source) {
        if (h.shown != 0 || topic <= 0) return;
        const int16_t delay = ReadGroup<TScreenSettings>().HoverHelpDelay;
        if (delay <= 0) return;
        const int32_t rested = static_cast<int32_t>(GetTicks()) - h.start;
        // The delay counts tenths of a second: with 5 the popup opens after more than 500
        // milliseconds. If 200 have passed, the next wake-up is asked for within 301. A delay of 0
        // or less turns the hover help off.
        if (rested > delay * 100) {
            OpenHelpPopup(topic, h.popup, 0);
            h.shown = 1;
        } else {
            // The waiting loop wakes when the pointer has rested long enough.
            WakeWaitWithin(static_cast<uint32_t>(delay * 100 - rested + 1));
        }
        return;
    }
    if (h.shown != 0) CloseHelpPopup(h.popup);
    h.start = static_cast<int32_t>(GetTicks());
    h.topic = topic;
    h.source = source;
    h.shown = 0;
    h.popup.open = 0;
    const int16_t delay = topic > 0 ? ReadGroup<TScreenSettings>().HoverHelpDelay : 0;
    if (delay > 0) WakeWaitWithin(static_cast<uint32_t>(delay * 100 + 1));
}

// Forgets source and topic as well, so the next real topic begins a full wait even if the pointer
// has not moved.
void ResetHoverHelp() {
    THoverHelpState& h = Menus.HoverHelp;
    if (h.shown != 0 && h.popup.open) CloseHelpPopup(h.popup);
    h.start = static_cast<int32_t>(GetTicks());
    h.topic = h.source = h.shown = 0;
    h.popup.open = 0;
}

void EndHoverHelpOutside() {
    const bool side = PointerInArea(FrameAreas.SidePanelArea);
    const bool lower = PointerInArea(Lower());
    const bool top = PointerInArea(ScreenFrame.TopBarArea);
    bool over = false;
    // The areas that count depend on which menus the layout shows. For another layout value over
    // stays false, and the help ends wherever the pointer is.
    switch (View.SidePanelLayout) {
    case 1:
        over = side || top;
        break;
    case 2:
        over = lower || top;
        break;
    case 3:
        over = side || lower || top;
        break;
    default:
        break;
    }
    if (!over) HoverHelp(0, 0);
}

// ---- Layer measurement and frame switches --------------------------------------------------

void MeasureActiveLayer() {
    const Str255 name = CurrentLayerFileName();
    // Without a file, or if it does not open, the old record count and indicator stay as they are.
    if (!FileExistsChecked(name.view())) return;
    TFile f;
    AssignFileChecked(f, name.view());
    ResetFileChecked(f, 13, 0);
    if (f.state == FileState::Closed) return;
    // The file was opened with a record size of 13, so this is a count of records and not of
    // bytes.
    const int32_t size = FileSizeChecked(f);
    Drawing.LayerRecordCount[LayerFiles.ActiveLayer] = size;
    // At most the first 1000 records are examined: with 5000 in the file the count is 5000, but a
    // matching record beyond the first 1000 does not set the indicator. A size of 0 reads nothing
    // and clears it.
    std::vector<TVectorRecord> records(static_cast<size_t>(std::clamp<int32_t>(size, 0, 1000)));
    uint16_t got = 0;
    if (!records.empty())
        BlockReadChecked(f, records.data(), static_cast<uint16_t>(records.size()), got);
    CloseFileChecked(f);
    bool deep = false;
    for (uint16_t i = 0; i < got && i < records.size(); ++i) {
        const uint8_t op = records[i].Op;
        if (op == 12 || op == 150 || op == 151 || op == 155 || op == 156 || op == 157) deep = true;
    }
    if (deep)
        Menus.TopBarIndicators |= 1;
    else
        Menus.TopBarIndicators &= static_cast<uint8_t>(~1);
    // Bit 2 tells that the layer indicators are on screen; otherwise the new state is just
    // remembered.
    if (Menus.TopBarIndicators & 2) {
        DrawLayerKindIndicator();
        DrawWLayerIndicator();
        DrawPLayerIndicator();
    }
}

void SetGraphicMode(int16_t mode) {
    // Compares and stores the low byte alone. An unchanged mode costs no redraw, and the flags are
    // set before the two redraws so that these can use the new mode.
    if (static_cast<uint8_t>(mode) == ScreenLayout.GraphicModeFlags) return;
    ScreenLayout.GraphicModeFlags = static_cast<uint8_t>(mode);
    DrawTopMenuLine();
    RefreshGraphicsToolbar();
}

// Keeps bit 1 of the drag state in step with button bit 2, but only while bit 0 allows a repeat.
// Without bit 0, or with the pointer outside the graphic area, it waits for the release and ends
// the drag.
void CheckViewDrag() {
    uint8_t& state = Menus.ViewDragState;
    if (!(state & 1)) {
        WaitMouseRelease();
        state &= static_cast<uint8_t>(~2);
        return;
    }
    if (Win.MouseButtons & 2)
        state |= 2;
    else
        state &= static_cast<uint8_t>(~2);
    if (!PointerInArea(ScreenLayout.GraphicArea)) {
        WaitMouseRelease();
        state &= static_cast<uint8_t>(~2);
    }
}

} // namespace vumo
