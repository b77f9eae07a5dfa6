// The graphics tool bar in the top strip (rows 25 to 50): flat icon buttons, the status
// toggles of the CAD view and the current-layer field, laid out by frame mode; the shaded layer
// field, the maker's logo, the view side menu and the 3D view rotation pad.
#pragma once

#include "platform/HButtons.h"

#include <cstdint>

namespace vumo {

constexpr int kFrameButtonCount = 10;

struct TToolBarState {
    // 0-7 the status toggles, 8 and 9 the wide relief buttons of frame mode 1.
    TButtonRect FrameButtons[kFrameButtonCount];
    TButtonRect ButtonGrafikNeu, ButtonGrafikAlles, ButtonHandVersch, ButtonGrafikAusw,
        ButtonGrafikHintG, ButtonHelp, ButtonParameter, ButtonUndo, ButtonRedo, ButtonSave,
        ButtonExport, ButtonPrint;
    int16_t PromptLineWidth = 639; // right end of the command bar
};
extern TToolBarState ToolBar;

// The state of the rotation pad, owned by its caller.
struct TRotationPad {
    float angleA = 0; // -89.99 .. 89.99 degrees
    float angleB = 0; // 0 .. 89.99 degrees
    int16_t projection =
        0; // 1 grid, 2 vector, 3 point, 4 surface; 0 or less: no projection buttons
    uint8_t positionMode = 0; // 0 .. 3
    uint8_t result = 0;       // 0 running, 2 OK, 3 cancelled
};

int16_t ToolbarSlotX(int16_t n);
void PlaceToolbarButton(int16_t x, uint8_t flag, const Str255& iconKey, TButtonRect& button);
void SetFrameButtonRect(int16_t x1, int16_t x2, int16_t index);
void DrawFrameToggle(int16_t index, bool enabled);
void PlaceFrameToggle(int16_t x1, int16_t x2, int16_t index, bool enabled);
void DrawStatusToggle(int16_t index, bool pressed, int16_t state);
// Ends the zoom box mode: its toggle drawn up and its view option cleared.
void ClearZoomBoxMode();
void ClearToolbarSlot(int16_t x1, int16_t x2);
void ClearButtonRect(TButtonRect& button);
void DrawWideToolButton(const TButtonRect& button, const Str255& iconKey, TColourCode fill,
                        int16_t state);
void BuildGraphicsToolbar();
void DrawLayerIndicator(int16_t layer, bool framed);
void DrawShadedField(const Str255& text, TButtonRect rect, TColourCode fill, TColourCode textColour,
                     bool framed);
void DrawMakerLogo(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float brightness);
void PressMarkButton();
void RunViewSideMenu(int16_t& choice);
void RunViewRotationPad(TRotationPad& pad);

} // namespace vumo
