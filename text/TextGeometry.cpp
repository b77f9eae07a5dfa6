/*
 * Geometry shared by the text features, working on the text line store, the layer files and the
 * guide-line parameter group. A hit test computes a line's frame afresh, turns it into a closed
 * polygon and counts edge crossings. Placing a line beside an object runs in a fixed order:
 * distance, object, temporary guides, point, alignment from the guides hit, then the user's guides
 * written back. Two of the picks used here can move the active layer, so their callers note it
 * first and put it back afterwards.
 */
#include "text/TextGeometry.h"

#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/LayerList.h"
#include "text/TextServices.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

// Heights of 10 for a and 5 for b give h = 5 + 0.3 * 5 = 6.5. A pitch of 15 counts in tenths of h
// and puts b 9.75 below a; a negative pitch is a fixed gap added to h, so -4 puts b 10.5 below.
// With pitch 0 both lines share one position.
void NextLinePosition(const TTextLine& a, const TTextLine& b, float& x, float& y) {
    double h = b.Height;
    if (a.Height > b.Height) h += 0.3 * (a.Height - b.Height);
    double nx = a.X, ny = b.LinePitch >= 0 ? a.Y - h * b.LinePitch / 10.0 : a.Y - h + b.LinePitch;
    // Up to here the step goes straight down. It turns with a: at 90 degrees a step of 9.75 down
    // becomes 9.75 to the right. The angle of b plays no part.
    if (a.Angle != 0) {
        const double r = a.Angle * kDegree, c = std::cos(r), s = std::sin(r);
        const double dx = nx - a.X, dy = ny - a.Y;
        nx = a.X + dx * c - dy * s;
        ny = a.Y + dx * s + dy * c;
    }
    x = static_cast<float>(nx);
    y = static_cast<float>(ny);
}

// Only X and Y of b change. A chain of lines has to be placed from the top down, because each call
// builds on the final position of the line above.
void PlaceBelow(const TTextLine& a, TTextLine& b) {
    float x = 0, y = 0;
    NextLinePosition(a, b, x, y);
    b.X = x;
    b.Y = y;
}

// ---- Hit tests -----------------------------------------------------------------------------

bool PointInPolygon(const std::vector<TH2RRecord>& p, float x, float y) {
    // The ray runs towards smaller X. Op is not looked at and no closing edge is added, so the
    // list must end with its first point again.
    double ty = y;
    for (int attempt = 0; attempt < 64; ++attempt) {
        int crossings = 0;
        bool onVertex = false;
        for (size_t i = 1; i < p.size() && !onVertex; ++i) {
            const double y0 = p[i - 1].Y, y1 = p[i].Y;
            // This test stands before the skip of level edges, so a point level with a horizontal
            // edge is shifted as well. Without it a ray through a vertex could miss both edges
            // that meet there.
            if (std::fabs(ty - y0) < 1e-5 || std::fabs(ty - y1) < 1e-5) onVertex = true;
            if (y0 == y1) continue;
            const double t = (ty - y0) / (y1 - y0);
            if (t > 0 && t < 1 && p[i - 1].X + t * (p[i].X - p[i - 1].X) < x) ++crossings;
        }
        // The shift of 2e-5 is twice the tolerance, so one step clears the vertex that stopped the
        // test; further tries are for other vertices just above. After 64 tries, about 0.0013
        // higher, the point counts as outside.
        if (!onVertex) return crossings % 2 == 1;
        // Level with a vertex: decided a little higher, never on the vertex.
        ty += 2e-5;
    }
    return false;
}

// The caller adds the start point itself. The sign of the sweep gives the direction of travel.
void AddArcPolygonPoints(std::vector<TH2RRecord>& polygon, double sweep, double start,
                         double radius, float startX, float startY) {
    const double cx = startX - radius * std::cos(start), cy = startY - radius * std::sin(start);
    // Steps per radian, at least 4. Geo.ArcStepsMax must not be below 4, since std::clamp needs
    // ordered bounds.
    const double perRadian =
        std::clamp<double>(std::fabs(radius) * View.ViewScaleX / 40.0, 4.0, Geo.ArcStepsMax);
    auto add = [&](double a) {
        polygon.push_back(TH2RRecord{10, static_cast<float>(cx + radius * std::cos(a)),
                                     static_cast<float>(cy + radius * std::sin(a))});
    };
    const double t = sweep * perRadian;
    if (std::fabs(t) > 2) {
        // A sweep of 1.57 at 4 steps per radian gives t = 6.28, so n = 5 inner points lie sweep /
        // 6 apart and the end point is the sixth. A shorter arc still gets its middle point, so
        // that it does not shrink to its chord.
        const int64_t n = static_cast<int64_t>(std::nearbyint(std::fabs(t))) - 1;
        const double step = sweep / static_cast<double>(n + 1);
        for (int64_t i = 1; i <= n; ++i) add(start + static_cast<double>(i) * step);
    } else {
        add(start + sweep / 2);
    }
    add(start + sweep);
}

// Op 11 begins the outline and 10 continues it. The arc form follows the first arc from P1,
// crosses to P3, follows the second arc and returns to P1. Both forms repeat P1 at the end, which
// PointInPolygon relies on.
std::vector<TH2RRecord> TextFramePolygon(const TTextFrame& f) {
    std::vector<TH2RRecord> p;
    if (f.ArcFlag) {
        p.push_back({11, f.P1X, f.P1Y});
        AddArcPolygonPoints(p, f.Sweep1, f.Start1, f.R1, f.P1X, f.P1Y);
        p.push_back({10, f.P3X, f.P3Y});
        AddArcPolygonPoints(p, f.Sweep2, f.Start2, f.R2, f.P3X, f.P3Y);
        p.push_back({10, f.P1X, f.P1Y});
    } else {
        p = {{11, f.P1X, f.P1Y},
             {10, f.P2X, f.P2Y},
             {10, f.P3X, f.P3Y},
             {10, f.P4X, f.P4Y},
             {10, f.P1X, f.P1Y}};
    }
    return p;
}

bool PointInTextFrame(const TTextFrame& frame, float x, float y) {
    const std::vector<TH2RRecord> p = TextFramePolygon(frame);
    return p.size() >= 2 && PointInPolygon(p, x, y);
}

// Where frames overlap, the lowest line number wins. The lines are read into a local variable, so
// the current line stays as it is, but the header in TextStore is loaded again.
int32_t FindTextLineAtPoint(int16_t layer, float x, float y) {
    if (FileSizeBytes(TextLineFileName().view()) < kTextHeaderSize) return 0;
    LoadTextHeader();
    const int32_t count = std::min<int32_t>(TextStore.DrawingHeader.LineCount, kMaxTextLines);
    for (int32_t n = 1; n <= count; ++n) {
        TTextLine line;
        LoadTextLineParams(n, line);
        if (layer != -1 && line.Layer != static_cast<uint16_t>(layer)) continue;
        // Lines without text take part with their (very small) frames.
        ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 13, 0, false);
        if (PointInTextFrame(line.Frame, x, y)) return n;
    }
    return 0;
}

int32_t PickTextLineAtMouse(TH2RRecord& point) {
    do {
        TrackMouseInView();
    } while (GetMouseButtons() == 0 && ScreenFrame.ScreenState != 1);
    // The point is filled in whatever ended the loop. ScreenState 1 can end it with no button
    // down, and that gives -1 too.
    point = TH2RRecord{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    if (GetMouseButtons() != 2) return -1;
    return FindTextLineAtPoint(-1, point.X, point.Y);
}

// ---- Objects as reference boxes ------------------------------------------------------------

bool PickObjectExtents(TExtentsPairH2R& box) {
    TH2RRecord point{};
    InputPoint(GetText(1168, -39), point);
    bool found = false;
    if (point.Op == 10 && GetMouseButtons() != 4) {
        const Str255 selection = WorkFile(kVekAR1);
        // The old selection is merged into the active layer before its file is emptied; the other
        // way round those objects would be lost.
        MergeSelectionIntoActiveLayer();
        CreateEmptyFile(selection.view());
        if (IsCtrlUp()) {
            SelectPathAtPoint(CurrentLayerFileName().view(), point, 1, found);
        } else {
            // The nearest path of any layer; its layer becomes the active one.
            float best = 1e30f;
            int16_t chosen = -1;
            for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n) {
                const Str255 name = LayerFileName(n);
                if (VectorFileRecordCount(name.view()) == 0) continue;
                int32_t index = -1;
                float d = 1e30f;
                NearestSegmentInFile(name.view(), point, index, d);
                // At equal distance the lower layer number stays, and a layer without a segment
                // found (index -1) takes no part.
                if (index >= 0 && d < best) best = d, chosen = n;
            }
            if (chosen >= 0) {
                // The active layer stays switched after the return, even if no path is then
                // selected; the caller has to restore it.
                SetActiveLayer(chosen);
                SelectPathAtPoint(LayerFileName(chosen).view(), point, 1, found);
            }
        }
        if (found && VectorFileRecordCount(selection.view()) > 0) {
            GetFileExtents2DQuiet(selection.view(), true, box);
            Drawing.MarkActive = 0;
            return true;
        }
    }
    ShowError(GetText(1854, -39));
    return false;
}

// A box from (10, 20) to (30, 60) at distance 3 gives X 7, 20, 33 and Y 63, 40, 17.
// AlignmentAtGuidePoint depends on this order.
void ObjectGuides(const TExtentsPairH2R& b, float d, float (&xs)[3], float (&ys)[3]) {
    xs[0] = b.Min.X - d;
    xs[1] = (b.Min.X + b.Max.X) / 2;
    xs[2] = b.Max.X + d;
    ys[0] = b.Max.Y + d;
    ys[1] = (b.Min.Y + b.Max.Y) / 2;
    ys[2] = b.Min.Y - d;
}

uint8_t AlignmentAtGuidePoint(const TExtentsPairH2R& box, float distance, float x, float y) {
    float xs[3], ys[3];
    ObjectGuides(box, distance, xs, ys);
    auto on = [](float a, float b) { return std::fabs(a - b) <= 0.001f; };
    // For that same box the point (33, 40) gives 12 + 128 = 140. Typed coordinates may lie on no
    // guide at all; they fall through to 12 and 64.
    const uint8_t horizontal = on(x, xs[0]) ? 18 : on(x, xs[1]) ? 26 : 12;
    const uint8_t vertical = on(y, ys[0]) ? 64 : on(y, ys[1]) ? 128 : on(y, ys[2]) ? 192 : 64;
    return static_cast<uint8_t>(horizontal + vertical);
}

namespace {

// Puts the value into the first free slot among the first 50 of the list; false when none.
bool AddGuide(float* list, float value) {
    for (int i = 0; i < kGuideLineEditSlots; ++i)
        if (list[i] <= kNoGuideLine) {
            list[i] = value;
            // The first slot at or below kNoGuideLine ends the list, so the end mark moves on by
            // one slot and overwrites what stood there.
            if (i + 1 < kGuideLineSlots) list[i + 1] = kNoGuideLine;
            return true;
        }
    return false;
}

// A point on the guide lines: a cross follows the snapped mouse; typed coordinates win.
bool PickGuidePoint(float& x, float& y) {
    ShowPrompt(GetText(2336, -39));
    // The button from the object pick must be up first, or the loop below would end at once.
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 text;
    TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    bool shown = false;
    // Drawing the same cross a second time removes it, so it has to be drawn at the old p before p
    // moves.
    auto cross = [&] {
        SetDrawModeColour(7, 12);
        DrawMarker(3, p.X, p.Y);
        shown = !shown;
    };
    do {
        EditCommandLine(text);
        TH2RRecord q{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        SnapToGuideLines(q);
        if (q.X != p.X || q.Y != p.Y || !shown) {
            if (shown) cross();
            p = q;
            cross();
        }
    } while (GetMouseButtons() == 0 && ScreenFrame.ScreenState != 1);
    if (shown) cross();
    const bool picked = GetMouseButtons() == 2;
    if (picked) {
        TParsedPoints typed;
        // Typed text counts only when it yields exactly two numbers; otherwise the snapped point
        // stands.
        if (ScanCoordinates(text.view(), typed) == 2) p = typed.p[0];
        x = p.X;
        y = p.Y;
    }
    WaitMouseRelease();
    DrawCommandBar();
    return picked;
}

} // namespace

bool PlaceTextBesideObject(TTextLine& line) {
    TTextHeader& header = TextStore.DrawingHeader;
    float d = header.GuideDistance;
    // Written as a negated range test so that NaN, which fails both comparisons, also becomes 3.0.
    if (!(d >= 0.5f && d <= 9999.0f)) d = 3.0f;
    uint8_t result = 0;
    StepperDialogFloat(GetText(1038, -39), 4, d, 0.5f, 9999.0f, 0.5f, result);
    if (result == 3) return false;
    // The new distance stays in the header in memory even if the pick is broken off; it is written
    // out only once a point was picked.
    header.GuideDistance = d;
    const int16_t active = LayerFiles.ActiveLayer;
    TExtentsPairH2R box;
    const bool picked = PickObjectExtents(box);
    // Restored before the result is looked at, because a failed pick can have switched the layer
    // as well.
    SetActiveLayer(active);
    if (!picked) return false;

    TGuideLines guides;
    ReadParamGroup(kGuideLineGroup, &guides, sizeof guides);
    const TGuideLines kept = guides;
    guides.Shown = guides.Snapping = 1;
    float xs[3], ys[3];
    ObjectGuides(box, d, xs, ys);
    int added = 0;
    // Each round needs both guides of the round before. If the Y list is full in the second round,
    // added stops at 3, the third round does not start and the total of 6 is missed.
    for (int i = 0; i < 3 && added == i * 2; ++i) {
        if (AddGuide(guides.X, xs[i])) ++added, DrawGuideLine(true, 7, 12, xs[i]);
        if (added == i * 2 + 1 && AddGuide(guides.Y, ys[i]))
            ++added, DrawGuideLine(false, 7, 12, ys[i]);
    }
    bool changed = false;
    if (added == 6) {
        // SnapToGuideLines is given only the point, so the guides must be in the parameter group
        // before the pick starts.
        WriteParamGroup(kGuideLineGroup, &guides, sizeof guides);
        float x = 0, y = 0;
        if (PickGuidePoint(x, y)) {
            line.X = x;
            line.Y = y;
            // A line on an arc takes the new point but keeps its alignment.
            if (line.ArcRadius == 0) line.Alignment = AlignmentAtGuidePoint(box, d, x, y);
            WriteTextHeader(header, 0);
            changed = true;
        }
    } else {
        ShowError(GetText(1137, -39));
    }
    // The added guides go again; the user's own come back.
    for (int i = 0; i < 3; ++i) {
        DrawGuideLine(true, 7, 12, xs[i]);
        DrawGuideLine(false, 7, 12, ys[i]);
    }
    // Reached after a broken-off pick and after a full list too, so the temporary guides never
    // outlast this call.
    WriteParamGroup(kGuideLineGroup, &kept, sizeof kept);
    return changed;
}

// ---- Layers --------------------------------------------------------------------------------

bool ChooseTextLineLayer(int16_t& layer) {
    // The indicator shows the line's layer while the list is open and the active layer afterwards,
    // whether or not one was chosen.
    DrawLayerIndicator(layer, false);
    const bool chosen = ChooseLayer(layer);
    DrawLayerIndicator(LayerFiles.ActiveLayer, false);
    return chosen;
}

bool TakeTextLineLayerFromPanel(int16_t& layer) {
    const int16_t active = LayerFiles.ActiveLayer;
    // The panel hands over its choice through LayerFiles.ActiveLayer, so the value is read from
    // there and the drawing's own active layer is put back.
    PickLayerFromSidePanel();
    const int16_t picked = LayerFiles.ActiveLayer;
    SetActiveLayer(active);
    DrawLayerIndicator(picked, false);
    const bool changed = picked != layer;
    layer = picked;
    return changed;
}

} // namespace vumo
