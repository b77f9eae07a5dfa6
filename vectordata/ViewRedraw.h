// What the CAD view shows: the view kinds, the redraw of a kind fitted to a rectangle, the hook
// that repeats the last redraw, the extents of each kind and the zoom commands.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstdint>

namespace vumo {

void RedrawFileInRect(const Str255& file, const TAreaRect& rect, int16_t kind);
void RedrawFile(const Str255& file, int16_t kind);
// A dotted guide line across the view at world X = value (vertical) or Y = value; nothing for a
// free slot (-10000 or less) or a value outside the view.
void DrawGuideLine(bool vertical, int rop, int16_t colour, float value);
void RedrawCurrentView();
void RedrawViewKind(int16_t kind);
void RedrawViewRect(const TAreaRect& rect, int16_t kind);
void RedrawByMode(); // installed as the view redraw hook
// The text lines' part of a redraw, installed by the frame at start-up; until then a redraw
// shows no text lines.
struct TViewRedrawHooks {
    void (*DrawTextLines)() = nullptr;
};
extern TViewRedrawHooks ViewRedrawHooks;
inline void RedrawCurrentKind() {
    RedrawByMode();
}
void AdjustViewKind(int16_t& kind);
void RedrawByViewKind(const Str255& file, int16_t kind, uint8_t options);
void DrawVisibleLayers(uint8_t options);
void GetVisibleLayersExtents(int16_t kind, TAreaRect& box);
int32_t FamilyRecordTotal(int16_t kind);
void DrawPointsInView(const Str255& file, uint8_t marks);
void ZoomOut3x(const Str255& file, int16_t kind);
void ZoomWindow(const Str255& file, int16_t kind);
void ZoomToExtents(const Str255& file, int16_t kind);
void ZoomMenu(const Str255& file, int16_t kind, int16_t extra);
void ZoomOutCommand(int16_t kind);
void ZoomWindowCommand(int16_t kind);
void ZoomExtentsCommand(int16_t kind);
// Bit 0x20 of the kind: the work area first, then the navigation pad again and again until it is
// closed; without it, one choice. Pad 1-9 pan by 0.7 of the window (5 redraws), 10 zoom window,
// 11 zoom out, 12 extents, 13 the work area.
void RedrawViewRepeating(const Str255& file, int16_t kind);
// Moves the world window one pad step; false when the work area's edge stops it.
bool PanViewWindow(int16_t choice);
void SetViewDefaults();
void SaveViewSettings();
// The zoom menu's rectangle for a percentage entry (3 .. 9): centred on the work area.
TAreaRect ZoomPercentRect(int16_t choice);

} // namespace vumo
