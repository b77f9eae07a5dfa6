/*
 * Moves a point onto the nearest guide line or element point in reach. The two searches work on
 * plain coordinates, and the record functions around them turn a hit into a point whose Op is
 * kSnapped. SnapPoint runs both on copies of the point and keeps the nearer result. Reach is set
 * in screen pixels and divided by View.ViewScaleX, so it shrinks in world units as the view zooms
 * in. The two ReadSnapped functions also write the result back to View.MouseWorldPoint, where
 * later steps read it.
 */
#include "vectordata/Snapping.h"

#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "platform/HPointInput.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"

#include <cmath>
#include <vector>

namespace vumo {

namespace {
double Squared(double v) {
    return v * v;
}

} // namespace

int16_t ReferenceLayerCode() {
    // Any negative setting becomes the active layer, so a stored -2 is not taken for the selection
    // code.
    return Params.ReferenceLayer < 0 ? kSnapActiveLayer : Params.ReferenceLayer;
}

// ---- Guide lines as values
// -----------------------------------------------------------------------

int NearestGuideLine(const float* list, int slots, float v, float threshold) {
    int best = -1;
    double bestDistance = threshold;
    for (int i = 0; i < slots; ++i) {
        // The list is packed from the front, so a value behind a free slot would not be found.
        if (list[i] <= kNoGuideLine) break;
        const double d = std::fabs(static_cast<double>(list[i]) - v);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool SnapToGuideLinesWithin(const TGuideLines& lines, float threshold, float& x, float& y) {
    // With both axes in reach, the point lands on the crossing of the two lines.
    const int ix = NearestGuideLine(lines.X, kGuideLineSlots, x, threshold);
    const int iy = NearestGuideLine(lines.Y, kGuideLineSlots, y, threshold);
    if (ix >= 0) x = lines.X[ix];
    if (iy >= 0) y = lines.Y[iy];
    return ix >= 0 || iy >= 0;
}

bool NearestObjectPoint(std::string_view file, float radius, float& x, float& y) {
    uint16_t h = 0;
    OpenDataFile(file, FileTypeVector, h, 0);
    if (h == 0) return false;
    std::vector<TVectorRecord> buf(kTransferBlock);
    const double r = radius;
    // This is the squared half diagonal of a square with half side r; the tests on dx and dy set
    // the real limit. With r = 5 the start is 50, and a point 4 off in both axes (32) is accepted
    // although it lies 5.66 away.
    double best = 2 * r * r;
    bool found = false;
    float bx = x, by = y;
    uint16_t got = 0;
    do {
        ReadDataRecordsTo(h, buf.data(), kTransferBlock, got);
        for (uint16_t i = 0; i < got; ++i) {
            const TVectorRecord& rec = buf[i];
            if (rec.Op != OpLine && rec.Op != OpMove && rec.Op != OpLine3D) continue;
            const double dx = static_cast<double>(x) - rec.X, dy = static_cast<double>(y) - rec.Y;
            const double d = dx * dx + dy * dy;
            if (d < best && std::fabs(dx) <= r && std::fabs(dy) <= r) {
                best = d;
                bx = rec.X, by = rec.Y;
                found = true;
            }
        }
    } while (got == kTransferBlock);
    CloseDataFile(h);
    // x and y stay unchanged during the scan because each distance is measured from them.
    if (found) x = bx, y = by;
    return found;
}

// ---- Snapping
// ------------------------------------------------------------------------------------

uint8_t SnapCursorPoint(TH2RRecord& point) {
    point = TH2RRecord{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    return SnapPoint(point, ReferenceLayerCode());
}

uint8_t SnapPoint(TH2RRecord& point, int16_t layer) {
    // Both copies inherit this 0, so a kSnapped in one of them can only come from its own search.
    point.Op = 0;
    TH2RRecord g = point, o = point;
    SnapToGuideLines(g);
    SnapToLayerPoints(o, layer);
    const double dg =
        Squared(static_cast<double>(g.X) - point.X) + Squared(static_cast<double>(g.Y) - point.Y);
    const double dobj =
        Squared(static_cast<double>(o.X) - point.X) + Squared(static_cast<double>(o.Y) - point.Y);
    const TH2RRecord* winner = nullptr;
    if (g.Op == kSnapped && o.Op == kSnapped)
        winner = dg < dobj ? &g : &o;
    else if (g.Op == kSnapped)
        winner = &g;
    else if (o.Op == kSnapped)
        winner = &o;
    if (winner) point = TH2RRecord{kSnapped, winner->X, winner->Y};
    return point.Op;
}

uint8_t SnapPointToLayer(TH2RRecord& point, uint16_t flags) {
    // Without the top bit the code is 0 to 32767, so the active-layer code cannot be passed; above
    // 50 only guide lines are left to snap to.
    const int16_t layer = (flags & 0x8000) ? kSnapSelection : static_cast<int16_t>(flags);
    return SnapPoint(point, layer);
}

void SnapToGuideLines(TH2RRecord& point) {
    // The negated test also refuses a NaN scale before the division below.
    if (!Params.GuideLineSnap || !(View.ViewScaleX > 0)) return;
    const TGuideLines lines = ReadGroup<TGuideLines>();
    float x = point.X, y = point.Y;
    // Ten pixels in world units: at a scale of 4 the reach is 2.5.
    if (SnapToGuideLinesWithin(lines, 10.0f / View.ViewScaleX, x, y))
        point = TH2RRecord{kSnapped, x, y};
}

void SnapToLayerPoints(TH2RRecord& point, int16_t layer) {
    if (Params.PickRadius == 0 || !(View.ViewScaleX > 0)) return;
    Str255 file;
    if (layer == kSnapSelection)
        file = SelectionFileName();
    else if (layer == kSnapActiveLayer)
        file = CurrentLayerFileName();
    else if (layer >= 0 && layer <= 50)
        file = LayerFileName(layer);
    else
        return;
    SnapToObjectPoint(file.view(), point, static_cast<float>(Params.PickRadius) / View.ViewScaleX);
}

void SnapToObjectPoint(std::string_view file, TH2RRecord& point, float radius) {
    float x = point.X, y = point.Y;
    // A miss leaves the point and its Op untouched, which SnapPoint relies on.
    if (NearestObjectPoint(file, radius, x, y)) point = TH2RRecord{kSnapped, x, y};
}

void SnapToReferencePoint(TH2RRecord& point) {
    point = TH2RRecord{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    SnapToLayerPoints(point, ReferenceLayerCode());
}

uint8_t ReadSnappedPoint(Str255& text) {
    EditCommandLine(text);
    TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    const uint8_t op = SnapPoint(p, ReferenceLayerCode());
    View.MouseWorldPoint.X = p.X;
    View.MouseWorldPoint.Y = p.Y;
    return op;
}

uint8_t ReadSnappedPointOrtho(const TH2RRecord& ref, Str255& text) {
    EditCommandLine(text);
    if (Win.MouseKeyFlags & 4) {
        const float dx = View.MouseWorldPoint.X - ref.X, dy = View.MouseWorldPoint.Y - ref.Y;
        // The larger offset decides the direction: with ref (0, 0) and the mouse at (8, 3), Y
        // becomes 0. Equal offsets give a vertical line. The snap that follows may still pull the
        // point off that axis.
        if (std::fabs(dx) > std::fabs(dy))
            View.MouseWorldPoint.Y = ref.Y;
        else
            View.MouseWorldPoint.X = ref.X;
    }
    TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    const uint8_t op = SnapPoint(p, ReferenceLayerCode());
    View.MouseWorldPoint.X = p.X;
    View.MouseWorldPoint.Y = p.Y;
    return op;
}

} // namespace vumo
