#include "cam/nest/LayerPlacement.h"

#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

void Draw(const std::vector<TVectorRecord>& v) {
    SetGraphViewPort();
    SetDrawModeColour(7, 12);
    for (const TVectorRecord& r : v) {
        if (!CarriesPoint(r.Op)) continue;
        if (r.Op == OpMove || r.Op == OpPoint || r.Op == OpDisplayMove)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }
    ResetDrawMode();
    ResetViewPort();
}

void LowerLeft(const std::vector<TVectorRecord>& v, float& x, float& y) {
    x = y = 1e30f;
    for (const TVectorRecord& r : v)
        if (CarriesPoint(r.Op)) x = std::min(x, +r.X), y = std::min(y, +r.Y);
}

} // namespace

bool PlaceLayerInteractively() {
    const Str255 layer = CurrentLayerFileName();
    std::vector<TVectorRecord> v;
    LoadRecords(layer.view(), v);
    if (v.empty()) return false;
    std::vector<TVectorRecord> moved = v;
    HideMouseCursor();
    Draw(moved);
    bool placed = false;
    for (;;) {
        TrackMouseInView();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 4 || TrackedKey(27)) break;
        const bool f3 = TrackedExtendedKey(61), f4 = TrackedExtendedKey(62);
        float x, y;
        LowerLeft(moved, x, y);
        const float dx = View.MouseWorldPoint.X - x, dy = View.MouseWorldPoint.Y - y;
        if (f3 || f4 || std::fabs(dx) > 1e-4f || std::fabs(dy) > 1e-4f) {
            Draw(moved);
            const TVectorRecord centre{OpMove, x, y, 0};
            for (TVectorRecord& r : moved) {
                if (!CarriesPoint(r.Op)) {
                    if (r.Op == OpArc && (f3 || f4))
                        r.Y = r.Y + static_cast<float>(f3 ? M_PI / 6 : -M_PI / 6);
                    continue;
                }
                float px = r.X, py = r.Y;
                if (f3 || f4)
                    RotatePoint(px, py, centre, static_cast<float>(f3 ? M_PI / 6 : -M_PI / 6));
                r.X = px + dx, r.Y = py + dy;
            }
            Track.KeyCode = kNoKey;
            Draw(moved);
        }
        if (buttons == 2) {
            placed = true;
            break;
        }
    }
    Draw(moved);
    if (placed) SaveRecords(layer.view(), moved, false);
    RedrawViewKind(2);
    return placed;
}

} // namespace vumo
