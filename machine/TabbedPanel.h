// The tabbed settings panel: a popup with a title bar, a close button and a row of up to six
// tabs above a framed content area. Its owner opens it, runs the page of the selected tab,
// asks the panel which tab the user clicks next, and so on until the panel is closed.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <memory>

namespace vumo {

struct TTabbedPanel {
    ShortString<40> title;
    ShortString<10> captions[6]; // an empty caption has no tab
    TButtonRect close;
    TButtonRect tabs[6];
    TPopupWindow popup;
    int16_t contentX1 = 0, contentX2 = 0, contentY1 = 0, contentY2 = 0;
    uint8_t lastTab = 0;
    int8_t selected = 0; // the tab chosen by the user; -1 when the panel was closed
};

// The panel's geometry from the screen size (also sets the last tab with a caption).
void PlaceTabbedPanel(TTabbedPanel& panel);
void OpenTabbedPanel(TTabbedPanel& panel);
struct TTabbedPanelState {
    // The panel's own copy, from opening to closing; a repaint draws from it.
    std::unique_ptr<TTabbedPanel> Open;
};
extern TTabbedPanelState TabbedPanels;

// Waits for a click on a tab (selected := that tab) or for the panel to be closed (-1: the close
// button, a right click, F1 or Esc).
void RunTabbedPanel(TTabbedPanel& panel);
void CloseTabbedPanel();
// Redraws the panel's frame and tabs (a repaint does it too) and shows the owner's tab active.
void RedrawTabbedPanel(const TTabbedPanel& panel);

// The names the program frame uses for them.
inline void OpenTabWindow(TTabbedPanel& panel) {
    OpenTabbedPanel(panel);
}
inline void TabWindowStep(TTabbedPanel& panel) {
    RunTabbedPanel(panel);
}
inline void RedrawTabWindow(const TTabbedPanel& panel) {
    RedrawTabbedPanel(panel);
}
inline void CloseTabWindow() {
    CloseTabbedPanel();
}

} // namespace vumo
