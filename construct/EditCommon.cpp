// The shared steps of the edits of the active layer: picking, taking a path out, writing the
// result back (or the path unchanged) and drawing records.
#include "construct/EditCommon.h"

#include "construct/Construction_context.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Snapping.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

bool IsClosedPath(const TPath& path) {
    // A single record would match itself, so at least two are needed.
    return path.size() >= 2 && SamePointXY(path.front(), path.back());
}

void AppendStart(TPath& out, const TVectorRecord& r, float link) {
    out.push_back(TVectorRecord{OpMove, r.X, r.Y, link});
    // The op-11 record has its Z taken up by the link, so the depth of a 3D start needs this
    // second record at the same point.
    if (r.Op == OpLine3D) out.push_back(r);
}

TVectorRecord AsLine(const TVectorRecord& r) {
    if (r.Op == OpMove) return TVectorRecord{OpLine, r.X, r.Y, 0.0f};
    return r;
}

// ---- Picking -----------------------------------------------------------------------------------

bool PickEditPoint(uint16_t prompt, TH2RRecord& point) {
    Str255 text;
    ReadMessageText39(prompt, text);
    // Starts at the mouse position, so the point holds usable coordinates before the input begins.
    point = TH2RRecord{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    InputPoint(text, point);
    return point.Op != 0 && GetMouseButtons() == 2;
}

TPath ReadSelectionFile() {
    TPath v;
    LoadRecords(SelectionFileName().view(), v);
    return v;
}

bool TakePathAtPoint(const TH2RRecord& point, uint8_t flags, TPath& path) {
    // Emptied first, so that records of an earlier pick cannot be read back as part of this path.
    CreateEmptyFile(SelectionFileName().view());
    bool found = false;
    SelectPathAtPoint(CurrentLayerFileName().view(), point, flags, found);
    path = found ? ReadSelectionFile() : TPath{};
    // Done whether or not a path was found, since the search may have changed the layer file.
    RefreshCurrentLayerCount();
    return found && !path.empty();
}

TExtentsPairH2R WindowExtents(const TH2RRecord (&w)[2]) {
    return TExtentsPairH2R{w[0], w[1]};
}

bool InWindow(const TVectorRecord& r, const TH2RRecord (&w)[2]) {
    // Expects ordered corners, lower left first, as DragPickWindow leaves them after a window.
    // Points on the edge count as inside.
    return r.X >= w[0].X && r.X <= w[1].X && r.Y >= w[0].Y && r.Y <= w[1].Y;
}

namespace {
// Drawn in exclusive-or: a second call with the same corners removes the rectangle again, so the
// calls must come in pairs.
void DrawPickRect(const TH2RRecord& a, const TH2RRecord& b) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawWorldRect(TAreaRect{{0, a.X, a.Y}, {0, b.X, b.Y}});
}
} // namespace

bool DragPickWindow(TH2RRecord (&pick)[2]) {
    pick[1] = pick[0];
    // Gives a short click time to end. If the button is up by then, both corners are still the
    // clicked point and no window was drawn.
    Delay(20);
    PumpAndUpdateButtons();
    if (GetMouseButtons() != 2) return false;
    DrawPickRect(pick[0], pick[1]);
    while (GetMouseButtons() != 0) {
        TrackMouseInView();
        const TH2RRecord m{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        // Without this the rectangle would be erased and redrawn constantly while the mouse rests.
        if (m.X == pick[1].X && m.Y == pick[1].Y) continue;
        // The old rectangle has to be erased while pick[1] still holds its corner.
        DrawPickRect(pick[0], pick[1]);
        pick[1] = m;
        DrawPickRect(pick[0], pick[1]);
    }
    DrawPickRect(pick[0], pick[1]);
    ResetDrawMode();
    const float x0 = pick[0].X, y0 = pick[0].Y, x1 = pick[1].X, y1 = pick[1].Y;
    pick[0].X = std::min(x0, x1), pick[1].X = std::max(x0, x1);
    pick[0].Y = std::min(y0, y1), pick[1].Y = std::max(y0, y1);
    // Six pixels in world units: at a scale of 2 pixels per unit the limit is 3 units. A scale of
    // 0 or less is replaced by 1 to avoid the division by zero.
    const float limit = 6.0f / (View.ViewScaleX > 0 ? View.ViewScaleX : 1.0f);
    const bool window = pick[1].X - pick[0].X > limit && pick[1].Y - pick[0].Y > limit;
    if (!window) {
        // The ordering above may have swapped the corners, so the clicked point is restored from
        // the saved values.
        pick[0].X = x0, pick[0].Y = y0;
        pick[1] = pick[0];
    }
    return window;
}

uint8_t RunPreviewLoop(uint16_t prompt, const TXorPreview& draw, TVectorRecord& point,
                       const TH2RRecord* ortho, Str255* typed) {
    Str255 text;
    ReadMessageText39(prompt, text);
    ShowPrompt(text);
    // The click that led here may still be down and would end the loop in its first round.
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 line;
    TVectorRecord shown = MousePoint();
    draw(shown);
    do {
        if (ortho)
            ReadSnappedPointOrtho(*ortho, line);
        else
            ReadSnappedPoint(line);
        const TVectorRecord m = MousePoint();
        // After a repaint the old preview is gone from the screen. Drawing it again to erase it
        // would leave it visible, so only the new one is drawn.
        if (RepaintRequested()) {
            shown = m;
            draw(shown);
        } else if (std::fabs(m.X - shown.X) >= 0.001f || std::fabs(m.Y - shown.Y) >= 0.001f) {
            draw(shown);
            shown = m;
            draw(shown);
        }
    } while (GetMouseButtons() == 0);
    draw(shown);
    ResetDrawMode();
    const uint8_t buttons = GetMouseButtons();
    TParsedPoints parsed;
    // Two typed numbers win over the mouse. Anything else in the line is ignored for the point,
    // but still handed back through typed.
    if (ScanCoordinates(line.view(), parsed) == 2)
        point = TVectorRecord{OpLine, parsed.p[0].X, parsed.p[0].Y, 0.0f};
    else
        point = TVectorRecord{OpLine, shown.X, shown.Y, 0.0f};
    if (typed) *typed = line;
    DrawCommandBar();
    return buttons;
}

uint8_t WaitPopupClick() {
    for (;;) {
        // The tracking step reads the keys too: Esc counts as the right button.
        TrackMouseStep();
        const uint8_t b = GetMouseButtons();
        // Button values 1 and 3 do not end the wait.
        if (b == 2 || b >= 4) return b;
        WaitForInput(kInputWaitLimitMs);
    }
}

} // namespace vumo
