// The screen layout and the few frame, menu and view switches that the widgets read: the height
// of the top bar, the side panel's left edge, the CAD view's graphic area, the frame mode of the
// tool bar and the layer display switches. The screen frame, the menus and the view set them;
// they are kept here, in one place, until those modules own them.
#pragma once

#include <cstdint>

namespace vumo {

// A rectangle record of the screen layout: a flag (1 shown) and its edges.
#pragma pack(push, 1)
struct TAreaRecord {
    uint8_t flag = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};
#pragma pack(pop)
static_assert(sizeof(TAreaRecord) == 9, "an area record is a flag and four 16-bit edges");

constexpr int kLayerCount = 50;

struct TScreenLayoutState {
    int16_t MenuBarHeight = 51;   // the top bar: menu line and command bar, rows 0 .. 50
    int16_t SidePanelLeft = 0;    // left edge of the side panel
    TAreaRecord GraphicArea{};    // the CAD view's area on the screen
    uint8_t FrameMode = 1;        // which tool bar the frame shows (1 .. 6)
    uint8_t GraphicModeFlags = 0; // 0: no graphics tool bar in the top strip; bit 1 marking on
    uint8_t AutomarkOn = 0;
    uint8_t ViewChanged = 0; // the view's current point moved; the view redraws its overlays
    uint8_t LayerReliefFlags[kLayerCount] = {}; // a layer's display switch (the layer is in use)
    int16_t LayerLabelTextColour = 274;         // colour code of layer numbers on their colour
    int16_t TopBarLegendX = 0;                  // where the top bar keeps room for the ramp legend
    // The scheme's text colour (platform colour, red in the lowest byte).
    uint32_t UiColorText = 0x000000;
};
extern TScreenLayoutState ScreenLayout;

} // namespace vumo
