// The CAD view's place in the screen frame: the graphic area with or without the layer legend
// column and the rulers.
#include "platform/ViewLayout.h"

#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

namespace vumo {

namespace {
TAreaRecord Area(uint8_t flag, int16_t l, int16_t t, int16_t r, int16_t b) {
    return TAreaRecord{flag, l, t, r, b};
}
} // namespace

// The tool bar is placed first because its width x0 shifts everything to its right. With both
// switches on and a menu bar 20 high, x0 is 21 and the graphic area starts at (35, 34), 14 pixels
// in from the rulers' outer edges.
void ApplyViewLayoutWith(bool toolbar, bool rulers) {
    auto& L = ScreenLayout;
    const int16_t maxY = Win.ScreenMaxY, top = L.MenuBarHeight;
    int16_t x0 = 0;
    if (toolbar) {
        FrameAreas.ToolbarArea = Area(1, 0, top, 21, maxY);
        x0 = 21;
    } else {
        // A strip that is switched off gets zero width and height as well as flag 0, so no old
        // extent remains in it.
        FrameAreas.ToolbarArea = Area(0, 0, top, 0, top);
    }
    if (rulers) {
        L.GraphicArea = Area(1, static_cast<int16_t>(x0 + 14), static_cast<int16_t>(top + 14),
                             static_cast<int16_t>(L.SidePanelLeft - 1), maxY);
        ScreenFrame.HorizontalRuler = Area(1, x0, top, static_cast<int16_t>(L.SidePanelLeft - 1),
                                           static_cast<int16_t>(top + 14));
        ScreenFrame.VerticalRuler =
            Area(1, x0, static_cast<int16_t>(top + 1), static_cast<int16_t>(x0 + 14), maxY);
    } else {
        L.GraphicArea = Area(0, x0, top, static_cast<int16_t>(L.SidePanelLeft - 1), maxY);
        // Only the flags are cleared; the rulers keep their last coordinates, so a reader must
        // test the flag before using them.
        ScreenFrame.HorizontalRuler.flag = 0;
        ScreenFrame.VerticalRuler.flag = 0;
    }
    const auto& g = L.GraphicArea;
    // The CAD view's rectangle: the transform and the pointer's limits work in it.
    SetViewPortRect(g.left, g.top, g.right, g.bottom);
    ScreenFrame.RulerStripTop =
        Area(0, static_cast<int16_t>(x0 + 26), top, g.right, static_cast<int16_t>(g.top - 15));
    ScreenFrame.RulerStripLeft =
        Area(0, static_cast<int16_t>(x0 + 1), top, static_cast<int16_t>(g.left - 15), g.bottom);
}

void ApplyViewLayout() {
    // The group is read anew at each call, so a changed switch takes effect once this is called
    // again.
    auto g3 = ReadGroup<TScreenSettings>();
    ApplyViewLayoutWith(g3.LayerLegend != 0, g3.Rulers != 0);
}

void ResetViewLayout() {
    // Gives the graphic area the full space under the menu bar, up to the side panel. The stored
    // switches stay as they are, so a later ApplyViewLayout brings the strips back.
    ApplyViewLayoutWith(false, false);
}

} // namespace vumo
