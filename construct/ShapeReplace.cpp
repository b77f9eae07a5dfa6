// Shapes of extents and drill points of picked paths, and their commands.
#include "construct/ShapeReplace.h"

#include "construct/PathPart.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

// The rectangle runs from (x1, y1) round and back to it, so its last record closes the path. A
// kind that is neither rectangle nor circle gives the ellipse.
TPath ShapeOfExtents(uint8_t kind, float x1, float y1, float x2, float y2, bool ccw) {
    if (kind == ShapeRectangle) {
        if (ccw)
            return {{OpMove, x1, y1, 0},
                    {OpLine, x2, y1, 0},
                    {OpLine, x2, y2, 0},
                    {OpLine, x1, y2, 0},
                    {OpLine, x1, y1, 0}};
        return {{OpMove, x1, y1, 0},
                {OpLine, x1, y2, 0},
                {OpLine, x2, y2, 0},
                {OpLine, x2, y1, 0},
                {OpLine, x1, y1, 0}};
    }
    float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    // The radius is the mean of the two half sides: a box of 40 by 20 gives (40 + 20) / 4 = 15,
    // where the ellipse takes 20 and 10. The circle thus keeps the centre of the box but fits it
    // only when the box is square.
    if (kind == ShapeCircle) rx = ry = ((x2 - x1) + (y2 - y1)) / 4;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The curve starts at its rightmost point, angle 0, and the sign of the full turn sets its
    // sense.
    TPath out{{OpMove, cx + rx, cy, 0.0f}};
    TVectorRecord buf[kMaxCurvePoints];
    int16_t n = 0;
    AppendArcPoints(buf, n, cx + rx, cy, 0.0f, rx, ry, 0.0f, ccw ? kTwoPiF : -kTwoPiF);
    out.insert(out.end(), buf, buf + n);
    return out;
}

// Keeps a running box that is flushed at each start and once more at the end. A path with the box
// (0, 0) to (10, 20) becomes a start and a line at (5, 10).
TPath DrillPointsOf(const TPath& records) {
    TPath out;
    float x0 = 100000, y0 = 100000, x1 = -100000, y1 = -100000;
    const auto close = [&] {
        // An inverted box has taken in no record, as at the call for the very first start.
        if (x0 > x1) return;
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        out.push_back({OpMove, cx, cy, 0.0f});
        out.push_back({OpLine, cx, cy, 0.0f});
    };
    const auto extend = [&](const TVectorRecord& r) {
        // The unary plus makes a temporary value for std::min and std::max, which take references,
        // so none is bound to the record's own field.
        x0 = std::min(x0, +r.X), x1 = std::max(x1, +r.X);
        y0 = std::min(y0, +r.Y), y1 = std::max(y1, +r.Y);
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            close();
            x0 = y0 = 100000, x1 = y1 = -100000;
            extend(r);
        } else if (IsLineOp(r.Op)) {
            extend(r);
        }
    }
    close();
    return out;
}

namespace {

// The paths picked by a click or a dragged window into the selection work file; false when
// nothing of more than one record was picked.
bool PickPaths(bool& window, TPath& picked) {
    // On true the caller holds the picked records and must replace them or give them back, then
    // call EndEdit. On false that has been done here wherever it was needed.
    if (!PrepareActiveLayerForOperation(7)) return false;
    TH2RRecord pick[2];
    if (!PickEditPoint(32, pick[0])) return false;
    window = DragPickWindow(pick);
    // The snapshot must come before the selecting, which can change the layer: its count is
    // refreshed afterwards, and a pick that leads nowhere is given back.
    SaveUndoSnapshot(UndoActiveLayer);
    CreateEmptyFile(SelectionFileName().view());
    bool found = false;
    if (window)
        SelectPathsInWindow(CurrentLayerFileName().view(), TExtentsPairH2R{pick[0], pick[1]}, 0,
                            found);
    else
        SelectPathAtPoint(CurrentLayerFileName().view(), pick[0], 5, found);
    RefreshCurrentLayerCount();
    picked = found ? ReadSelectionFile() : TPath{};
    if (picked.size() > 1) return true;
    GiveBackPath(picked);
    EndEdit();
    return false;
}

// The turning sense chosen in an icon menu: 'P', 'N' or 'A' (abandoned).
char AskTurningSense(const TPath& preview) {
    // The preview is erased with the same records once the menu is gone; a result other than 1 and
    // 2 counts as abandoned.
    DrawRecordsInColour(preview, 12);
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = Cursor.MouseY;
    m.title = ShortString<49>(GetText(1656, -39).view());
    m.texts[0] = ShortString<49>(GetText(356, -39).view());
    m.keys[0] = ShortString<20>("DrehPositiv");
    m.texts[1] = ShortString<49>(GetText(357, -39).view());
    m.keys[1] = ShortString<20>("DrehNegativ");
    ShowIconMenu(m);
    WaitMouseRelease();
    EraseRecords(preview);
    return m.result == 1 ? 'P' : m.result == 2 ? 'N' : 'A';
}

} // namespace

void ReplaceByShape(uint8_t kind) {
    bool window = false;
    TPath picked;
    if (!PickPaths(window, picked)) return;
    TExtentsPairH2R box;
    GetFileExtents2DQuiet(SelectionFileName().view(), true, box);
    const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
    char sense = 'P';
    // A window can take in paths of differing sense, so the user is asked; a clicked path passes
    // its own sense on to the shape.
    if (window)
        sense = AskTurningSense(ShapeOfExtents(kind, x1, y1, x2, y2, true));
    else
        sense = IsPathFileCounterClockwise(SelectionFileName().view()) ? 'P' : 'N';
    // Only the menu can give 'A'. The extents records and those with ops 150 to 157 are left out
    // of what is given back.
    if (sense == 'A') {
        TPath back;
        for (const TVectorRecord& r : picked)
            if (r.Op != OpExtentsMin && r.Op != OpExtentsMax && (r.Op < 150 || r.Op > 157))
                back.push_back(r);
        GiveBackPath(back);
    } else {
        ReplaceTakenPath(picked, ShapeOfExtents(kind, x1, y1, x2, y2, sense == 'P'));
    }
    EndEdit();
}

void ContoursToDrillPoints() {
    bool window = false;
    TPath picked;
    if (!PickPaths(window, picked)) return;
    ReplaceTakenPath(picked, DrillPointsOf(picked));
    EndEdit();
}

} // namespace vumo
