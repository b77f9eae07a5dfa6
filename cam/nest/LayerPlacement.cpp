/*
 * Drags the active layer's records and its text lines with the mouse, on copies in memory until a
 * click accepts them. Two record lists run side by side: one is drawn, the other is saved, and
 * both take the same turn and shift. The loop draws the list, changes it and draws it again. The
 * layer file and the text store are written after the loop, and only when the content was placed.
 */
#include "cam/nest/LayerPlacement.h"

#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerText.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore_bulk.h"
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
    const int16_t layerNumber = LayerFiles.ActiveLayer;
    const Str255 layer = CurrentLayerFileName();
    std::vector<TVectorRecord> v;
    LoadRecords(layer.view(), v);
    // The layer's text objects go along: their reference points move and turn with the content,
    // and the drawing that follows the mouse shows their strokes too.
    std::vector<TTextLine> lines = ReadAllTextLines();
    std::vector<size_t> own;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].Layer == static_cast<uint16_t>(layerNumber) && lines[i].Text.Length() > 0)
            own.push_back(i);
    std::vector<TVectorRecord> shown;
    if (!own.empty()) {
        const Str255 strokes = WorkFile(kVekAR3);
        CreateEmptyFile(strokes.view());
        LayerTextHooks.RenderLayerTextLines(strokes.view(), layerNumber);
        LoadRecords(strokes.view(), shown);
    }
    // Without text strokes the layer's own records are drawn. The list shown supplies the box that
    // follows the pointer, but it is never saved.
    if (shown.empty()) shown = v;
    if (shown.empty() && own.empty()) return false;
    std::vector<TVectorRecord> moved = v;
    float turned = 0; // degrees
    HideMouseCursor();
    Draw(shown);
    bool placed = false;
    for (;;) {
        TrackMouseInView();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 4 || TrackedKey(27)) break;
        const bool f3 = TrackedExtendedKey(61), f4 = TrackedExtendedKey(62);
        float x, y;
        LowerLeft(shown, x, y);
        const float dx = View.MouseWorldPoint.X - x, dy = View.MouseWorldPoint.Y - y;
        if (f3 || f4 || std::fabs(dx) > 1e-4f || std::fabs(dy) > 1e-4f) {
            // Drawn once more with the old points before they change; the Draw after the loop
            // repeats the last points too, so the calls stay paired.
            Draw(shown);
            const TVectorRecord centre{OpMove, x, y, 0};
            const float angle = static_cast<float>(f3 ? M_PI / 6 : f4 ? -M_PI / 6 : 0);
            // The pivot is the old lower-left corner, so the turn has to come before the shift. A
            // turn gives the box a new corner, which the next pass moves to the pointer.
            const auto place = [&](float& px, float& py) {
                if (angle != 0) RotatePoint(px, py, centre, angle);
                px += dx, py += dy;
            };
            for (std::vector<TVectorRecord>* records : {&moved, &shown})
                for (TVectorRecord& r : *records) {
                    if (!CarriesPoint(r.Op)) {
                        // An arc record holds an angle in Y, in radians: a turn is added to it, a
                        // shift leaves it alone.
                        if (r.Op == OpArc && angle != 0) r.Y = r.Y + angle;
                        continue;
                    }
                    float px = r.X, py = r.Y;
                    place(px, py);
                    r.X = px, r.Y = py;
                }
            for (size_t i : own) {
                float px = lines[i].X, py = lines[i].Y;
                place(px, py);
                lines[i].X = px, lines[i].Y = py;
            }
            turned += f3 ? 30.0f : f4 ? -30.0f : 0.0f;
            // Clears the key, so one press of F3 or F4 turns the content once.
            Track.KeyCode = kNoKey;
            Draw(shown);
        }
        if (buttons == 2) {
            placed = true;
            break;
        }
    }
    Draw(shown);
    if (placed) {
        if (!v.empty()) SaveRecords(layer.view(), moved, false);
        // One by one: the lines of other layers between them stay untouched.
        for (size_t i : own) {
            // 350 degrees turned by 30 gives 380 and is stored as 20; exactly 360 stays 360.
            float a = lines[i].Angle + turned;
            while (a > 360) a -= 360;
            while (a < -360) a += 360;
            lines[i].Angle = a;
            // The store counts its lines from 1, the vector from 0.
            const auto n = static_cast<int32_t>(i + 1);
            WriteTextLineRange(lines, n, n);
        }
    }
    RedrawViewKind(2);
    return placed;
}

} // namespace vumo
