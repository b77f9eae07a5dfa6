/*
 * Reads vector files record by record and shows what they hold: figures for the selection as text,
 * tool paths drawn in colour bands by depth, and the position of a picked point on a path. For the
 * depth views the extents of the files give the levels, which the user may change in a popup
 * before the background is redrawn. One layout supplies the popup's rectangles both for drawing
 * and for mouse hits. For the position readout the points are first gathered in a work file, which
 * is then searched for the segment nearest to the pick.
 */
#include "vectordata/PathReadouts.h"

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

// One pass over the records: a move ends the path before it through finish and opens the next,
// while lines add to the box and the length. A file that cannot be loaded gives the default
// figures, with HasBox false.
TSelectionStats MeasureSelection(std::string_view file) {
    TSelectionStats s;
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return s;
    s.Records = static_cast<int32_t>(recs.size());
    TVectorRecord start{}, prev{};
    bool inPath = false, sawLine = false;
    int paths = 0;
    // The first point sets all four limits, so the zeros the figures start with do not pull the
    // box to the origin.
    const auto widen = [&](const TVectorRecord& r) {
        if (!s.HasBox) {
            s.Xmin = s.Xmax = r.X, s.Ymin = s.Ymax = r.Y;
            s.HasBox = true;
            return;
        }
        // The unary plus yields a temporary value, so std::min and std::max do not bind a
        // reference to the record's own member.
        s.Xmin = std::min(s.Xmin, +r.X), s.Xmax = std::max(s.Xmax, +r.X);
        s.Ymin = std::min(s.Ymin, +r.Y), s.Ymax = std::max(s.Ymax, +r.Y);
    };
    // Closed or open depends only on whether the last point falls on the start in X and Y. It has
    // to run before the next move overwrites start and prev, and once more after the loop for the
    // last path.
    const auto finish = [&] {
        if (!inPath) return;
        const bool closed = SamePointXY(start, prev);
        (closed ? s.Closed : s.Open)++;
        // paths is still the number of the path being finished, because the move raises it only
        // after this call.
        if (paths == 1) s.FirstClosed = closed;
    };
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) {
            finish();
            widen(r);
            start = prev = r;
            inPath = true;
            ++paths;
            sawLine = false;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            widen(r);
            if (r.Op == OpLine3D) s.Is3D = true;
            // sawLine limits this to one line of the first path. Rounding makes the code exact for
            // comparison: a Z of -905.98 gives -906.
            if (paths == 1 && !sawLine) s.KindCode = static_cast<int32_t>(std::lround(r.Z));
            sawLine = true;
            s.Length += DistanceXY(prev, r);
            prev = r;
        }
    }
    finish();
    return s;
}

// The code is the rounded Z from MeasureSelection. Only -906 and -905 look at closed: -905 gives
// 2728 for a closed path and 2729 for an open one. A code outside the listed values gives 0, and
// ShowSelectionInfo then leaves the line out.
int16_t ElementKindMessage(int32_t code, bool closed) {
    if (code >= -917 && code <= -915) return 2730;
    if (code == -908 || code == -907) return 1279;
    if (code == -906 || code == -905) return closed ? 2728 : 2729;
    if (code == -904 || code == -903) return 1305;
    if (code == -902 || code == -901) return 1278;
    if (code == 0) return 2727;
    return 0;
}

void ShowSelectionInfo() {
    // A selection without extent in X (a vertical line) is measured like any other.
    const TSelectionStats s = MeasureSelection(SelectionFileName().view());
    char buffer[kTextBufferSize] = "";
    int16_t counter = 0;
    const auto line = [&](const Str255& label, const std::string& value) {
        AppendToTextBuffer(buffer, counter, label.view());
        AppendToTextBuffer(buffer, counter, " " + value + "\r\n");
    };
    AppendToTextBuffer(buffer, counter, GetText(2731, -39).view());
    AppendToTextBuffer(buffer, counter, "\r\n");
    const char* dims = s.Is3D ? " 3D" : " 2D";
    // A kind is named only when there is exactly one path. An empty selection takes the other
    // branch and shows both counts as zero.
    if (s.Closed + s.Open == 1) {
        const int16_t kind = ElementKindMessage(s.KindCode, s.FirstClosed);
        if (kind != 0) line(GetText(kind, -39), "");
    } else {
        line(GetText(2732, -30) + dims, std::to_string(s.Closed));
        line(GetText(2733, -30) + dims, std::to_string(s.Open));
    }
    const auto fixed = [](double v) { return FormatFixed(v, 3); };
    line(GetText(2734, -30), std::to_string(s.Records));
    // Size, centre and lower corner all come from the box: X from 10 to 30 gives a width of 20, a
    // centre of 20 and a corner of 10.
    line(GetText(2735, -30), fixed(s.Xmax - s.Xmin));
    line(GetText(2736, -30), fixed(s.Ymax - s.Ymin));
    line(GetText(2737, -30), fixed((s.Xmin + s.Xmax) / 2.0));
    line(GetText(2738, -30), fixed((s.Ymin + s.Ymax) / 2.0));
    line(GetText(1461, -30), fixed(s.Xmin));
    line(GetText(1462, -30), fixed(s.Ymin));
    AppendToTextBuffer(buffer, counter, GetText(3315, -30).view());
    AppendToTextBuffer(buffer, counter, " " + fixed(s.Length));
    ShowTextBuffer(buffer);
}

// Depth grows with Z, so level1 is meant to be the smaller level. Each segment is cut where its
// interpolated depth crosses a level and drawn in up to three pieces; with equal levels the middle
// piece is empty.
void DrawFileByDepth(std::string_view file, int16_t colourLow, int16_t colourMid,
                     int16_t colourHigh, float level1, float level2) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return;
    float depth = 0;
    TVectorRecord prev{};
    const auto part = [&](double t0, double t1, const TVectorRecord& a, const TVectorRecord& b,
                          int16_t colour) {
        // An empty or reversed piece draws nothing, so the calls below can pass all three pieces
        // without testing which of them exist.
        if (t1 <= t0) return;
        SetDrawModeColour(13, colour);
        MoveToWorld(static_cast<float>(a.X + (b.X - a.X) * t0),
                    static_cast<float>(a.Y + (b.Y - a.Y) * t0));
        LineToWorld(static_cast<float>(a.X + (b.X - a.X) * t1),
                    static_cast<float>(a.Y + (b.Y - a.Y) * t1));
    };
    // The parameter where the segment's depth passes a level (clamped into the segment).
    const auto at = [](double z0, double z1, double level) {
        // A segment of constant depth has no crossing and would divide by zero. It lies wholly
        // below the level (1) or at or beyond it (0): depth 5 with levels 4 and 8 gives a = 0 and
        // b = 1, so all of it is in the middle colour.
        if (z1 == z0) return z0 < level ? 1.0 : 0.0;
        return std::clamp((level - z0) / (z1 - z0), 0.0, 1.0);
    };
    for (size_t i = 0; i < recs.size(); ++i) {
        TVectorRecord r = recs[i];
        if (r.Op == OpTool7) {
            depth = r.Y;
        } else if (r.Op == OpMove) {
            prev = r;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            // r is a copy, so giving a 2D line its depth leaves the loaded record as it was.
            if (r.Op == OpLine) r.Z = depth;
            const double z0 = prev.Z, z1 = r.Z;
            // Split points along the segment, in its own order.
            double a = at(z0, z1, level1), b = at(z0, z1, level2);
            // With levels 4 and 8, a segment from depth 0 to 10 gives a = 0.4 and b = 0.8, and
            // low, middle and high follow in that order. From 10 to 0 it gives a = 0.6 and b =
            // 0.2, so the order has to be turned round.
            if (z1 < z0) {
                // Going up: the part beyond level 2 comes first.
                part(0, b, prev, r, colourHigh);
                part(b, a, prev, r, colourMid);
                part(a, 1, prev, r, colourLow);
            } else {
                part(0, a, prev, r, colourLow);
                part(a, b, prev, r, colourMid);
                part(b, 1, prev, r, colourHigh);
            }
            prev = r;
        }
        // Esc is looked at once in 5000 records, first at index 4999. What was drawn up to then
        // stays on the screen.
        if (i % 5000 == 4999 && CheckEscCancel()) break;
    }
}

// Everything is placed from the right screen edge. With ScreenMaxX = 1023 the popup runs from x
// 872 to 1023 and from y 80 to 239, both ends included.
TDepthRangeLayout DepthRangeLayout() {
    TDepthRangeLayout l;
    const auto at = [](int v) { return static_cast<int16_t>(v); };
    TPopupWindow& p = l.Popup;
    p.x1 = at(Win.ScreenMaxX + 1 - 152);
    p.x2 = Win.ScreenMaxX;
    p.y1 = 80;
    p.lineCount = 10;
    p.y2 = at(p.y1 + 16 * p.lineCount - 1);
    // Rows 7 and 8 of the screen the minimum and maximum, then each level's label and its spin
    // field: minus, the value, plus.
    // OK and Cancel in the title bar, where the dialog frame places them.
    l.Ok = {1, at(p.x2 - 48), at(p.y1 + 4), at(p.x2 - 26), at(p.y1 + 26)};
    l.Cancel = {1, at(p.x2 - 26), at(p.y1 + 4), at(p.x2 - 4), at(p.y1 + 26)};
    // The next 8-pixel text column beyond x1 + 40: for x1 = 872 this is 912 / 8 + 1 = 115, which
    // begins at x 920.
    l.ValueColumn = at((p.x1 + 40) / 8 + 1);
    for (int k = 0; k < 2; ++k) {
        // Rows 10 and 12 hold the values, which leaves rows 9 and 11 above them for the labels.
        // Row 10 begins at y 160, and its buttons run from 157 to 178.
        const int row = 10 + 2 * k;
        l.ValueRow[k] = at(row);
        l.Minus[k] = {1, at(p.x1 + 6), at(16 * row - 3), at(p.x1 + 32), at(16 * row + 18)};
        l.Plus[k] = {1, at(p.x2 - 32), at(16 * row - 3), at(p.x2 - 6), at(16 * row + 18)};
        l.Value[k] = {1, at(8 * l.ValueColumn - 2), at(16 * row - 1), at(8 * l.ValueColumn + 66),
                      at(16 * row + 16)};
    }
    return l;
}

namespace {

void DrawRangeValue(const TDepthRangeLayout& l, int k, float v) {
    WriteCellTextPlain(l.ValueColumn, l.ValueRow[k], FormatFloat(8, 3, v), 261, 274);
}

// A step button drawn pressed, the value changed, then the button released.
void PressStep(const TDepthRangeLayout& l, int k, bool plus, float& v, float minimum,
               float maximum) {
    const TButtonRect& b = plus ? l.Plus[k] : l.Minus[k];
    const Str255 key(plus ? "StepPlus" : "StepMinus");
    DrawButton(Str255(" "), key, b, 260, 274, 1);
    // A step stops at the limits: 9.95 plus 0.1 becomes 10 when the maximum is 10.
    v = std::clamp(v + (plus ? 0.1f : -0.1f), minimum, maximum);
    DrawRangeValue(l, k, v);
    // The value has already changed, so holding the mouse button down makes one step and not a
    // series.
    WaitMouseRelease();
    DrawButton(Str255(" "), key, b, 260, 274, 0);
}

} // namespace

// Works on copies and writes the levels back only when accepted. minimum must not be greater than
// maximum, as std::clamp requires. Each level is held within these limits, but the two are not
// compared with each other.
bool DepthRangeDialog(float& level1, float& level2, int16_t colourMin, int16_t colourMax,
                      float minimum, float maximum) {
    TDepthRangeLayout l = DepthRangeLayout();
    float v[2] = {std::clamp(level1, minimum, maximum), std::clamp(level2, minimum, maximum)};
    HideMouseCursor();
    OpenPopup(l.Popup);
    DrawDialogFrame(l.Popup, GetText(1736, -16), false, l.Ok, l.Cancel);
    const auto text = [&](int row, const char* label, float value, int16_t colour) {
        SetColour(colour);
        DrawTextSmall(static_cast<int16_t>(l.Popup.x1 + 10), static_cast<int16_t>(16 * row + 3),
                      Str255(label) + FormatFloat(8, 3, value));
    };
    text(7, "Min=", minimum, colourMin);
    text(8, "Max=", maximum, colourMax);
    for (int k = 0; k < 2; ++k) {
        SetColour(274);
        DrawTextSmall(static_cast<int16_t>(l.Popup.x1 + 10),
                      static_cast<int16_t>(16 * (l.ValueRow[k] - 1) + 3),
                      Str255(k == 0 ? "Level1" : "Level2"));
        DrawStepButtons(l.Minus[k], l.Plus[k]);
        DrawRangeValue(l, k, v[k]);
    }
    SetArrowCursor();
    // A click or key left over from opening the dialog must not answer it.
    WaitMouseRelease();
    ClearKeyBuffer();
    uint8_t result = 0;
    while (result == 0) {
        uint8_t code = EndGoOn;
        PollFieldInput(code);
        if (code == EndGoOn) continue;

        if (code == EndCancel) {
            result = EndCancel; // Esc or the right button
        } else if (code == EndAccept && GetMouseButtons() == 2) {
            // A click arrives as EndAccept just like Enter, and the mouse button state tells them
            // apart. This branch therefore has to stand before the plain accept, or a click on a
            // step button would close the dialog.
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            // MouseInRect is given only the rectangle, so the position just read has to be in
            // Cursor before the tests.
            Cursor.MouseX = mx, Cursor.MouseY = my;
            if (MouseInRect(l.Ok)) result = EndAccept;
            if (MouseInRect(l.Cancel)) result = EndCancel;
            for (int k = 0; k < 2 && result == 0; ++k) {
                if (MouseInRect(l.Minus[k])) PressStep(l, k, false, v[k], minimum, maximum);
                if (MouseInRect(l.Plus[k])) PressStep(l, k, true, v[k], minimum, maximum);
                if (MouseInRect(l.Value[k])) {
                    WaitMouseRelease();
                    uint8_t end = 0;
                    EditFloatField(v[k], l.ValueColumn, l.ValueRow[k], maximum, minimum, 3, end);
                    // A typed value is held to the same limits as a stepped one, then shown again
                    // as it was taken.
                    v[k] = std::clamp(v[k], minimum, maximum);
                    DrawRangeValue(l, k, v[k]);
                }
            }
            WaitMouseRelease();
        } else if (code == EndAccept || code == EndF1) {
            result = EndAccept; // Enter or F1
        }
    }
    ClosePopup(l.Popup);
    if (result != EndAccept) return false;
    level1 = v[0], level2 = v[1];
    return true;
}

// Without ask both levels lie 0.001 short of the greatest Z: for 5 that is 4.999, so only the
// deepest parts get colour 9. With ask the dialog starts at half and full depth, 3 and 6 for a
// greatest Z of 6.
void ShowFileDepthView(std::string_view file, bool ask) {
    TExtentsPair box{};
    ScanFileExtents3D(file, box);
    float level1 = box.Max.Z - 0.001f, level2 = level1;
    if (ask) {
        level1 = box.Max.Z / 2, level2 = box.Max.Z;
        // Cancelling returns before the background is redrawn. 12 and 9 are also the low and high
        // colours of the drawing below, so the minimum and maximum in the popup serve as its key.
        if (!DepthRangeDialog(level1, level2, 12, 9, box.Min.Z, box.Max.Z)) return;
    }
    DrawViewBackground();
    DrawFileByDepth(file, 12, 10, 9, level1, level2);
}

// The files are collected first, because their joint extents must be known before the dialog
// opens. Later files are drawn over earlier ones, so the order of the list decides what stays
// visible where paths cross.
void ShowSlotDepthView(bool ask) {
    TCorrectionSettings g;
    ReadParamGroup(kCorrectionGroup, g);
    // The selected slots in the order the slot panel draws them.
    std::vector<Str255> files;
    for (int k = 0; k < 16; ++k) {
        // Downwards, k = 0 takes slot 15 and k = 15 takes slot 0.
        const int n = SlotsDrawnDownwards(g) ? 15 - k : k;
        if (g.SlotInUse[n] == 0) continue;
        const Str255 name = WLayerFileName(n);
        if (FileExistsChecked(name.view())) files.push_back(name);
    }
    float level1 = 0, level2 = 0;
    if (ask) {
        TExtentsPair all{};
        InitExtentsPair(all);
        for (const Str255& f : files) {
            TExtentsPair one{};
            ScanFileExtents3D(f.view(), one);
            UnionBoxes3D(all, one, all);
        }
        level1 = all.Max.Z / 2, level2 = all.Max.Z;
        if (!DepthRangeDialog(level1, level2, 9, 7, all.Min.Z, all.Max.Z)) return;
    }
    DrawViewBackground();
    // The drawing held while stamp mode runs, under the paths.
    const Str255 held = WorkFile(kVekARH0);
    if (FileExistsChecked(held.view())) DrawVectorFile(held, 13, 8, 0);
    for (const Str255& f : files) {
        // Levels are taken afresh for each file, so a shallow path still shows its own deepest
        // parts beside a deeper one.
        if (!ask) {
            TExtentsPair one{};
            ScanFileExtents3D(f.view(), one);
            level1 = level2 = one.Max.Z - 0.001f;
        }
        DrawFileByDepth(f.view(), 9, 10, 7, level1, level2);
    }
}

void ShowPathPoints(bool useSelection) {
    // The sources are appended one after another, so the file has to start empty.
    // SelectPathsInWindow writes its unchosen records to the same work file, so the contents last
    // only until one of the two runs again.
    const Str255 target = WorkFile(kVekAR2);
    CreateEmptyFile(target.view());
    std::vector<Str255> sources;
    if (useSelection) {
        sources.push_back(SelectionFileName());
    } else {
        TCorrectionSettings g;
        ReadParamGroup(kCorrectionGroup, g);
        for (int n = 0; n < 16; ++n)
            if (g.SlotInUse[n] != 0) sources.push_back(WLayerFileName(n));
    }
    SetPenRgb(RgbColour(204, 204, 204)); // grey level 12 of 15
    for (const Str255& f : sources) {
        std::vector<TVectorRecord> recs;
        if (!FileExistsChecked(f.view()) || !LoadRecords(f.view(), recs)) continue;
        for (const TVectorRecord& r : recs) {
            if (r.Op < OpLine || r.Op > OpLine3D) continue;
            // Points outside the view are not drawn, but the whole source is still appended below,
            // so the position search can reach them.
            if (r.X < View.ViewOriginX || r.X > View.ViewMaxX || r.Y < View.ViewOriginY ||
                r.Y > View.ViewMaxY)
                continue;
            int16_t sx = 0, sy = 0;
            WorldToScreen(r.X, r.Y, sx, sy);
            DrawLine(sx, sy, sx, sy);
        }
        SaveRecords(target.view(), recs, true);
    }
    ShowPathPosition(target.view());
}

// The pick is shared out by distance and not dropped at a right angle: with A (0, 0), B (6, 0) and
// P (0, 8), dA = 8 and dB = 10, so t = 0.444 and X = 2.667. t stays between 0 and 1, which keeps
// the result on the segment. Fields other than the position come from B.
TVectorRecord PathPositionAt(const TVectorRecord& a, const TVectorRecord& b, float px, float py) {
    const double da = std::hypot(px - a.X, py - a.Y), db = std::hypot(px - b.X, py - b.Y);
    // The sum is zero only when A, B and P coincide, and t = 0 then gives A's position.
    const double t = da + db > 0 ? da / (da + db) : 0;
    TVectorRecord q = b;
    q.X = static_cast<float>(a.X + (b.X - a.X) * t);
    q.Y = static_cast<float>(a.Y + (b.Y - a.Y) * t);
    q.Z = static_cast<float>(a.Z + (b.Z - a.Z) * t);
    return q;
}

void ShowPathPosition(std::string_view file) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs) || recs.size() < 2) return;
    TH2RRecord p{};
    InputPoint(GetText(631, -39), p);
    WaitMouseRelease();
    if (p.Op == 0) return;
    // Kept here because FindNearestRecord overwrites p with the record it finds.
    const float px = p.X, py = p.Y;
    int32_t index = 0;
    FindNearestRecord(file, p, index, 1);
    // Index 0 means that no segment was found, since the end of a segment has a record before it.
    if (index < 1 || static_cast<size_t>(index) >= recs.size()) return;
    const TVectorRecord &a = recs[static_cast<size_t>(index) - 1],
                        &b = recs[static_cast<size_t>(index)];
    SetColour(2);
    DrawMarker(1, a.X, a.Y);
    SetColour(13);
    DrawMarker(4, b.X, b.Y);
    const TVectorRecord q = PathPositionAt(a, b, px, py);
    SetColour(12);
    DrawMarker(2, q.X, q.Y);
    ShowStatusMessage(-1, PathPositionText(a, b, q), 261, 274);
}

// Both ends decide, so a segment that begins at a move is reported as Pos3D even when it ends in a
// 2D line.
Str255 PathPositionText(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& q) {
    const auto n = [](float v) { return FormatFixed(v, 3); };
    if (a.Op == OpLine && b.Op == OpLine) return Str255("PosE: X=" + n(q.X) + " Y=" + n(q.Y));
    return Str255("Pos3D: X=" + n(q.X) + " Y=" + n(q.Y) + " Z=" + n(q.Z));
}

} // namespace vumo
