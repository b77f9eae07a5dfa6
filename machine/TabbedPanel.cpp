/*
 * Draws a popup with up to six tabs and reports which one the user picks, or -1 when the panel is
 * closed. The open panel is held as a copy in shared state, from which the repaint callback draws
 * without its owner. Opening works out the geometry, opens the popup and hands the geometry back
 * to the owner; running takes the owner's panel in, waits for a click and copies the result out;
 * closing frees the copy. With no panel open, running returns -1 at once and redrawing or closing
 * does nothing.
 */
#include "machine/TabbedPanel.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/KeyCodes.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <memory>

namespace vumo {

TTabbedPanelState TabbedPanels;
VUMO_STATE(TabbedPanels, Command);

namespace {

// A reference to the shared state, not a second pointer: resetting it here empties
// TabbedPanels.Open.
std::unique_ptr<TTabbedPanel>& OpenPanel = TabbedPanels.Open;

constexpr TColourCode kLight = 15, kDark = 8;

void Line(TColourCode colour, int x1, int y1, int x2, int y2) {
    SetColour(colour);
    DrawLine(Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2));
}

// Draws just the bottom and right edges, then the caption centred across the tab. On a tab from 9
// to 102, a caption 53 wide starts at (9 + 102 - 53) / 2 = 29.
void DrawPanelTab(const TTabbedPanel& p, int i) {
    const TButtonRect& t = p.tabs[i];
    Line(kLight, t.x1, t.y2, t.x2, t.y2);
    Line(kLight, t.x2, t.y2, t.x2, t.y1);
    SetColour(274);
    const Str255 caption(p.captions[i].view());
    DrawTextNarrow(Wrap16((t.x1 + t.x2 - TextWidthNarrow(caption)) / 2),
                   Wrap16((t.y1 + t.y2) / 2 - 4 - 6), caption);
}

// The active tab joins the content area: its bottom edge takes the panel background.
void MarkActiveTab(const TTabbedPanel& p, int i) {
    const TButtonRect& t = p.tabs[i];
    // Covers the tab's bottom edge and the light line just below it, but stops one pixel short of
    // each side so that the side edges remain.
    FillRectangleRgb(Wrap16(t.x1 + 1), t.y2, Wrap16(t.x2 - 1), Wrap16(t.y2 + 1),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
}

void DrawTabbedPanel(TTabbedPanel& p) {
    HideMouseCursor();
    const TPopupWindow& w = p.popup;
    DrawTitleBar(w.x1, w.y1, w.x2, w.y2, Str255(p.title.view()), 2);
    DrawTextButton(Str255(), p.close, 260, 274, false);
    DrawIconButton("Abbruch", p.close, ColourCodeToRgb(260), false);
    FillRectangleRgb(p.contentX1, p.contentY1, p.contentX2, p.contentY2,
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawMakerLogo(w.x1, w.y1, Wrap16(w.x2 - 10), Wrap16(w.y2 - 5), 1.4f);
    // A two-line 3D edge: dark on the top and left, light on the bottom and right.
    for (int k = 0; k < 2; ++k) {
        Line(kDark, p.contentX1 + k, p.contentY2 - k, p.contentX1 + k, p.contentY1 + k);
        Line(kDark, p.contentX1 + k, p.contentY1 + k, p.contentX2 - k, p.contentY1 + k);
        Line(kLight, p.contentX2 - k, p.contentY1 + k, p.contentX2 - k, p.contentY2 - k);
        Line(kLight, p.contentX2 - k, p.contentY2 - k, p.contentX1 + k, p.contentY2 - k);
    }
    Line(kLight, p.contentX1 + 2, p.contentY1 + 1, p.contentX2 - 2, p.contentY1 + 1);
    for (int i = 0; i <= p.lastTab; ++i)
        if (p.captions[i].Length() > 0) DrawPanelTab(p, i);
    // A full draw marks tab 0 and records that in the selection. Callers that want another tab
    // must switch to it afterwards, and RunTabbedPanel relies on this value to know which tab is
    // marked.
    p.selected = 0;
    MarkActiveTab(p, 0);
}

void RepaintPanel() {
    if (OpenPanel) DrawTabbedPanel(*OpenPanel);
}

// Redrawing the old tab brings back its bottom edge, which closes the gap to the content area. It
// must come before the marking, so that the call also works when both tabs are the same.
void Activate(TTabbedPanel& p, int from, int to) {
    if (from >= 0 && from <= p.lastTab && p.captions[from].Length() > 0) {
        FillRectangleRgb(p.tabs[from].x1, p.tabs[from].y1, p.tabs[from].x2, p.tabs[from].y2,
                         static_cast<uint32_t>(Scheme.UiColorPanel));
        DrawPanelTab(p, from);
    }
    MarkActiveTab(p, to);
}

} // namespace

void PlaceTabbedPanel(TTabbedPanel& p) {
    // Centred across the screen and rounded down to a multiple of 8: with ScreenMaxX 1023, 512 -
    // 288 gives 224.
    const int left = std::max(0, ((Win.ScreenMaxX + 1) / 2 - 288) / 8 * 8);
    int contentTop = 16 * ((Win.ScreenMaxY + 1) / 2 / 16) - 224;
    int top = contentTop - 24;
    // On a low screen the title bar is held at the top edge. ScreenMaxY 479 gives a content top of
    // 16 and a top of -8, which become 24 and 0.
    if (top < 0) top = 0, contentTop = 24;
    const int right = left + 576, bottom = contentTop + 404;
    p.popup = TPopupWindow{};
    p.popup.x1 = Wrap16(left), p.popup.y1 = Wrap16(top), p.popup.x2 = Wrap16(right),
    p.popup.y2 = Wrap16(bottom);
    p.popup.lineCount = Wrap16((bottom - top + 15) / 16);
    // Whole-number division gives 93 pixels for each tab, so the row ends at left + 567.
    const int slot = (576 - 14) / 6;
    for (int i = 0; i < 6; ++i)
        p.tabs[i] = TButtonRect{1, Wrap16(left + 9 + i * slot), Wrap16(contentTop + 7),
                                Wrap16(left + 9 + (i + 1) * slot), Wrap16(contentTop + 39)};
    p.close =
        TButtonRect{1, Wrap16(right - 26), Wrap16(top + 4), Wrap16(right - 3), Wrap16(top + 26)};
    p.contentX1 = p.tabs[0].x1, p.contentX2 = p.tabs[5].x2;
    p.contentY1 = p.tabs[0].y2, p.contentY2 = Wrap16(bottom - 6);
    p.lastTab = 5;
    while (p.lastTab > 0 && p.captions[p.lastTab].Length() == 0) --p.lastTab;
}

void OpenTabbedPanel(TTabbedPanel& panel) {
    OpenPanel = std::make_unique<TTabbedPanel>(panel);
    PlaceTabbedPanel(*OpenPanel);
    OpenPopupWithCallback(RepaintPanel, OpenPanel->popup);
    // Drawing resets the copy's selection to 0, so the owner's choice is kept aside and put back.
    // The geometry must reach the owner, because RunTabbedPanel later overwrites the copy with the
    // owner's panel.
    const int8_t wanted = panel.selected;
    DrawTabbedPanel(*OpenPanel);
    panel = *OpenPanel;
    panel.selected = wanted;
}

void RedrawTabbedPanel(const TTabbedPanel& panel) {
    if (!OpenPanel) return;
    DrawTabbedPanel(*OpenPanel);
    if (panel.selected > 0 && panel.selected <= OpenPanel->lastTab)
        Activate(*OpenPanel, 0, panel.selected);
}

void RunTabbedPanel(TTabbedPanel& panel) {
    if (!OpenPanel) {
        panel.selected = -1;
        return;
    }
    TTabbedPanel& p = *OpenPanel;
    // Read before the copy is overwritten: this is the tab marked on screen, which may differ from
    // the owner's. The popup record is kept as well, so that closing uses the one that was opened.
    const int8_t shown = p.selected;
    const TPopupWindow popup = p.popup;
    p = panel;
    p.popup = popup;
    Cursor.CursorKind = 4;
    if (p.selected >= 0 && p.selected <= p.lastTab) Activate(p, shown, p.selected);
    // A button still held from the page before must not count as a click on a tab.
    WaitMouseRelease();
    for (bool done = false; !done;) {
        TrackMouse();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2) {
            if (MouseInRect(p.close)) {
                p.selected = -1;
                done = true;
            }
            for (int i = 0; i <= p.lastTab && !done; ++i) {
                if (p.captions[i].Length() == 0 || !MouseInRect(p.tabs[i])) continue;
                // The gap under the old tab has wiped part of this line, so it is drawn whole
                // before the new tab opens its own gap.
                Line(kLight, p.contentX1 + 2, p.contentY1 + 1, p.contentX2 - 2, p.contentY1 + 1);
                Activate(p, p.selected, i);
                p.selected = static_cast<int8_t>(i);
                done = true;
            }
        } else if (buttons == 4 || TrackedExtendedKey(kKeyF1) ||
                   TrackedKey(1)) { // right button, F1, Esc
            p.selected = -1;
            done = true;
        }
    }
    WaitMouseRelease();
    panel = p;
}

void CloseTabbedPanel() {
    if (!OpenPanel) return;
    // The popup record lives in the copy, so the popup is closed before the copy is freed.
    ClosePopupWithCallback(OpenPanel->popup);
    OpenPanel.reset();
}

} // namespace vumo
