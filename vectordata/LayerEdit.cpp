/*
 * Writes edited paths back to the active layer's file and draws paths on the view. When a save
 * fails, the write functions put the earlier records back, and they refresh the layer's cached
 * record count whether the save succeeded or not. A replacement path is staged in a work file,
 * appended undrawn, and only then swapped with the old one on screen. The drawing functions hide
 * the mouse cursor and set the line style first, then paint in mode 13 or use exclusive-or in mode
 * 7, where repeating a call removes what it drew.
 */
#include "vectordata/LayerEdit.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>

namespace vumo {

bool IsNodeOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}

// ---- Writing back ------------------------------------------------------------------------------

bool RewriteActiveLayer(const TPath& records) {
    const Str255 layer = CurrentLayerFileName();
    // The old records are read before the save replaces the file, since afterwards this copy is
    // the only source for putting the layer back.
    TPath before;
    LoadRecords(layer.view(), before);
    if (!SaveRecords(layer.view(), records, false)) {
        SaveRecords(layer.view(), before, false);
        ShowErrorByNumber(8);
        RefreshCurrentLayerCount();
        return false;
    }
    RefreshCurrentLayerCount();
    return true;
}

bool AppendToActiveLayer(const TPath& records, bool draw) {
    const Str255 layer = CurrentLayerFileName();
    // The count taken before the append marks where the new records begin: with 40 before and 43
    // found after a failed write, the last 3 are cut off.
    const int32_t before = VectorFileRecordCount(layer.view());
    if (!SaveRecords(layer.view(), records, true)) {
        // A part of the records may have landed: the layer is cut back to what it held.
        TPath v;
        LoadRecords(layer.view(), v);
        if (static_cast<int32_t>(v.size()) > before) {
            // A negative count is taken as 0, as the cast to size_t would otherwise turn it into a
            // huge length.
            v.resize(static_cast<size_t>(std::max(before, 0)));
            SaveRecords(layer.view(), v, false);
        }
        ShowErrorByNumber(8);
        RefreshCurrentLayerCount();
        return false;
    }
    if (draw) DrawRecordsInColour(records, CurrentLayerColour());
    RefreshCurrentLayerCount();
    return true;
}

void GiveBackPath(const TPath& original) {
    if (!original.empty()) AppendToActiveLayer(original);
}

bool ReplaceTakenPath(const TPath& original, const TPath& rebuilt) {
    const Str255 work = WorkFile(kVekAR2);
    TPath check;
    // Reading the staged file back shows that the whole path could be stored. The layer is not
    // touched until the record counts match, and the copy read back is what gets appended.
    const bool staged = SaveRecords(work.view(), rebuilt, false) &&
                        LoadRecords(work.view(), check) && check.size() == rebuilt.size();
    if (!staged) {
        ShowErrorByNumber(8);
        GiveBackPath(original);
        return false;
    }
    if (!AppendToActiveLayer(check, false)) {
        GiveBackPath(original);
        return false;
    }
    // Erasing comes before drawing because the two paths may share segments, which a later erase
    // would wipe out of the new path; hence the append above runs with drawing off.
    EraseRecords(original);
    DrawRecordsInColour(check, CurrentLayerColour());
    return true;
}

void EndEdit() {
    CreateEmptyFile(SelectionFileName().view());
    CreateEmptyFile(WorkFile(kVekAR2).view());
    CreateEmptyFile(WorkFile(kVekAR3).view());
    ResetDrawMode();
    WaitMouseRelease();
}

// ---- Drawing ---------------------------------------------------------------------------------

namespace {
void DrawRecords(const TPath& records, int mode, int16_t colour) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(mode, colour);
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
    FlushFillBuffer();
}
} // namespace

void DrawRecordsInColour(const TPath& records, int16_t colour) {
    DrawRecords(records, 13, colour);
}

void EraseRecords(const TPath& records) {
    DrawRecords(records, 13, Display.ForegroundColor);
}

void DrawRecordsXor(const TPath& records, int16_t colour) {
    DrawRecords(records, 7, colour);
}

void DrawSegmentXor(const TVectorRecord& a, const TVectorRecord& b, int16_t colour) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, colour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

void DrawPolylineXor(const TPath& points, int16_t colour) {
    if (points.empty()) return;
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, colour);
    MoveToWorld(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
}

void MarkNodeXor(const TVectorRecord& r, int16_t n) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, 13);
    DrawWorldBox(n, r.X, r.Y);
}

void MarkPathStart(const TVectorRecord& r, int16_t colour) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, colour);
    DrawMarker(1, r.X, r.Y);
}

void MarkCutNode(float x, float y) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, 2);
    DrawMarker(1, x, y);
    SetDrawModeColour(13, 4);
    DrawMarker(4, x, y);
}

} // namespace vumo
