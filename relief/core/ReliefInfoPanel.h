// The relief info panel: a popup at the top left of the window with the key figures of one relief
// file (size on disk, grid, dimensions, corners, pitches and its description), read afresh at
// every repaint. Dialogs that work on a relief show it beside them; the information command
// shows it on a dimmed screen until it is closed.
#pragma once

#include "platform/D_Fenster.h"
#include "state/ShortString.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vumo {

struct TReliefInfoPanel {
    TPopupWindow Popup;
    Str255 FileName;
    uint8_t CloseButton = 0;
};

struct TReliefInfoPanelState {
    std::unique_ptr<TReliefInfoPanel> Panel; // the one open panel, none while closed
};
extern TReliefInfoPanelState ReliefInfo;

// The values of the panel's rows, as shown (without the "x=" prefixes).
struct TReliefInfoFigures {
    std::string sizeKb;
    std::string grid[3], dimensions[3], lowerLeft[3], upperRight[3], pitch[3];
};
TReliefInfoFigures ReliefInfoFigures(const TReliefHeader& header, bool absolute);

// Opens the panel for the working relief / a relief file and draws it; a panel already open is
// closed first. Without the close button the caller closes it.
void ShowWorkReliefInfoPanel(uint8_t closeButton);
void ShowReliefFileInfoPanel(const Str255& file, uint8_t closeButton);
// Draws the open panel from its file (the popup's repaint).
void DrawReliefInfoPanel();
void CloseReliefInfoPanel();
// The information command: the panel of the working relief on a dimmed screen until its close
// button or the right mouse button is pressed; message 42 without a working relief.
void ShowReliefInfo();

} // namespace vumo
