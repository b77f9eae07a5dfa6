/*
 * Draws the records of a path file into the current drawing context in one of three ways, picked
 * by the print settings: plain lines, filled closed paths, or strokes in the tool's shape. The
 * line and fill modes load the records, pass them through a curve-to-line stream and take their
 * colours from layer markers and tool records. For the fill, paths are collected until the colour
 * changes, and the closed ones are then covered by horizontal scanlines. Drawing relies on the
 * global view and the global pen, line style and colour, so the view must be set before anything
 * is drawn.
 */
#include "exchange/printing/PathDrawing.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "state/LayerState.h"
#include "vectordata/CurveLines.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ToolStrokes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

// The largest gap, in drawing units, between a path's end and its start that still counts as
// closed.
constexpr float kClosedTolerance = 0.001f;
// Six nudges of a twentieth of the spacing move a scanline by at most 0.3 of it, so it never
// reaches the next row.
constexpr int kMaxScanlineNudges = 6;

struct TSegment {
    TFillPoint a, b;
    float ymin = 0, ymax = 0;
};

// Adds no segment from the last point to the first: a closed polygon has to repeat its first
// point. Polygons with fewer than two points add nothing.
void AddSegments(const std::vector<TFillPoint>& polygon, std::vector<TSegment>& out) {
    for (size_t i = 1; i < polygon.size(); ++i) {
        const TFillPoint a = polygon[i - 1], b = polygon[i];
        out.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
}

// The crossings of one scanline with the segments; false when y runs through a segment's end
// point or the count is odd.
bool Crossings(const std::vector<const TSegment*>& segs, double y, std::vector<float>& xs) {
    xs.clear();
    bool throughPoint = false;
    for (const TSegment* s : segs) {
        // At a shared corner it is unclear whether the outline is crossed once, twice or not at
        // all, so the caller is told to try another height.
        if (y == s->a.y || y == s->b.y) throughPoint = true;
        const double dy = static_cast<double>(s->b.y) - s->a.y;
        // A horizontal segment has no single crossing, and the division below would fail.
        if (dy == 0) continue;
        // The share of the way from a to b: for (0,0) to (10,4) and y = 1, t is 0.25 and x is 2.5.
        const double t = (y - s->a.y) / dy;
        if (t > 0 && t < 1) xs.push_back(static_cast<float>(s->a.x + t * (s->b.x - s->a.x)));
    }
    return !throughPoint && xs.size() % 2 == 0;
}

// Pairs the sorted crossings by the even-odd rule, so a path inside another leaves a hole:
// crossings 0, 4, 6 and 10 give the spans 0 to 4 and 6 to 10. If every nudge fails, the last
// crossings are used and an unpaired one is dropped. The height really used comes back in usedY.
std::vector<std::pair<float, float>> SpansOf(const std::vector<const TSegment*>& segs, float y,
                                             float spacing, float& usedY) {
    std::vector<float> xs;
    double yy = y;
    for (int nudge = 0; !Crossings(segs, yy, xs) && nudge < kMaxScanlineNudges; ++nudge)
        yy += spacing / 20.0;
    usedY = static_cast<float>(yy);
    std::stable_sort(xs.begin(), xs.end());
    std::vector<std::pair<float, float>> spans;
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        // Far-off crossings are values the page cannot show.
        if (xs[i] < -9999 || xs[i] > 10000 || xs[i + 1] < -9999 || xs[i + 1] > 10000) continue;
        spans.emplace_back(xs[i], xs[i + 1]);
    }
    return spans;
}

// Fills the closed paths with horizontal lines one device pixel apart, from the top of the
// paths (or the view) down; only the segments that reach the scanline are looked at.
void FillPolygons(const std::vector<std::vector<TFillPoint>>& polygons) {
    std::vector<TSegment> segs;
    for (const auto& p : polygons) AddSegments(p, segs);
    if (segs.empty() || !(View.ViewScaleY > 0)) return;
    float ymin = segs[0].ymin, ymax = segs[0].ymax;
    for (const TSegment& s : segs) ymin = std::min(ymin, s.ymin), ymax = std::max(ymax, s.ymax);
    const float top = std::min(ymax, View.ViewMaxY), bottom = std::max(ymin, View.ViewOriginY);
    const float spacing = 1.0f / View.ViewScaleY;
    // Sorted by upper end, the segments join the active list in one forward pass as y falls. The
    // list points into segs, which must not change from here on.
    std::sort(segs.begin(), segs.end(),
              [](const TSegment& a, const TSegment& b) { return a.ymax > b.ymax; });
    std::vector<const TSegment*> active;
    size_t next = 0;
    int row = 0;
    // Each y is worked out from the top, not from the row before, so rounding errors do not add
    // up: with top 10 and spacing 0.25, row 3 lies at 9.25.
    for (float y = top; y >= bottom; y = top - static_cast<float>(++row) * spacing) {
        while (next < segs.size() && segs[next].ymax >= y) active.push_back(&segs[next++]);
        // A scanline moved up stays below y + spacing: segments wholly above that are done.
        std::erase_if(active, [&](const TSegment* s) { return s->ymin > y + spacing; });
        float usedY = y;
        for (const auto& [x0, x1] : SpansOf(active, y, spacing, usedY)) {
            MoveToWorld(x0, usedY);
            LineToWorld(x1, usedY);
        }
        // The cancel key is asked for only once in 64 rows.
        if (row % 64 == 63 && CheckEscCancelKeepView()) break;
    }
}

// Expects a record that passed IsLayerMarker; layers above the highest one take that one's colour.
TColourCode LayerMarkerColour(const TVectorRecord& r, bool colours) {
    if (!colours) return 0;
    return LayerColour(
        static_cast<int16_t>(std::min<int>(static_cast<int>(+r.X), LayerFiles.HighestLayer)));
}

bool IsLayerMarker(const TVectorRecord& r) {
    return r.Op == OpLayer && +r.X >= 0 && +r.X <= 50;
}

// The collection of the paths of one colour group for the fill.
class TFillCollector {
  public:
    void StartPath(TFillPoint first) {
        ClosePath();
        path_.assign(1, first);
    }
    void Add(TFillPoint p) { path_.push_back(p); }
    // A path whose end comes back to its start is kept for the fill; an open one is drawn.
    void ClosePath() {
        if (path_.size() < 2) {
            path_.clear();
            return;
        }
        const TFillPoint first = path_.front(), last = path_.back();
        const bool closed =
            path_.size() > 2 && std::hypot(last.x - first.x, last.y - first.y) <= kClosedTolerance;
        if (closed) {
            // The exact start point is repeated, since a remaining gap would give scanlines
            // through it an odd number of crossings.
            if (last.x != first.x || last.y != first.y) path_.push_back(first);
            closed_.push_back(std::move(path_));
        } else {
            // Open paths are drawn at once in the current colour, while closed ones wait for
            // Flush.
            MoveToWorld(first.x, first.y);
            for (size_t i = 1; i < path_.size(); ++i) LineToWorld(path_[i].x, path_[i].y);
        }
        path_.clear();
    }
    // Must run before the colour is changed, because the fill uses the colour set at that moment.
    void Flush() {
        ClosePath();
        FillPolygons(closed_);
        closed_.clear();
    }

  private:
    std::vector<TFillPoint> path_;
    std::vector<std::vector<TFillPoint>> closed_;
};

} // namespace

// Tests all segments for a single scanline. The result does not tell whether the line was nudged
// off y.
std::vector<std::pair<float, float>>
ScanlineSpans(const std::vector<std::vector<TFillPoint>>& polygons, float y, float spacing) {
    std::vector<TSegment> segs;
    for (const auto& p : polygons) AddSegments(p, segs);
    std::vector<const TSegment*> all;
    for (const TSegment& s : segs) all.push_back(&s);
    float usedY = y;
    return SpansOf(all, y, spacing, usedY);
}

void FitViewToPage(const TAreaRect& e) {
    const float wp = static_cast<float>(View.ViewPort[2] - View.ViewPort[0]);
    const float hp = static_cast<float>(View.ViewPort[3] - View.ViewPort[1]);
    const float w = e.upperRight.X - e.lowerLeft.X, h = e.upperRight.Y - e.lowerLeft.Y;
    if (!(wp > 0) || !(hp > 0)) return;
    // The height the view must cover so that both directions fit. A port of 800 x 400 and an area
    // of 100 x 20 give max(50, 20) = 50, and without a margin a scale of 8, which fills the width
    // exactly.
    const float m = std::max(w * hp / wp, h);
    // An empty area or a value that is not finite leaves the view as it was.
    if (!(m > 0.001f) || !std::isfinite(m)) return;
    // A picture too low for the margin is filled without it.
    const float margin = hp > 2.0f * View.ViewMargin ? static_cast<float>(View.ViewMargin) : 0.0f;
    const float scale = (hp - margin) / m;
    if (!(scale > 0)) return;
    View.ViewScaleX = View.ViewScaleY = scale;
    View.ViewOriginX = e.lowerLeft.X;
    View.ViewOriginY = e.lowerLeft.Y;
    // The view's upper limits follow from the whole port, so they reach beyond the area wherever
    // the scale leaves room.
    View.ViewMaxX = e.lowerLeft.X + wp / scale;
    View.ViewMaxY = e.lowerLeft.Y + hp / scale;
    View.ViewWindow = e;
}

void DrawPathLines(std::string_view file, const TScreenSettings& settings) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return;
    const bool colours = settings.PrintColours == 'J';
    SetLineStyle(0, 0xFFFF,
                 static_cast<int16_t>(std::clamp<int>(+settings.PrintLineWidth, 1, 100)));
    SetDrawModeColour(13, 0);
    // Gives a file that begins with a line record a defined starting point.
    MoveToWorld(0, 0);
    const auto curves = std::make_unique<TCurveLineStream>();
    for (const TVectorRecord& rec : recs)
        PassCurvesAsLines(*curves, rec, [&](const TVectorRecord& r) {
            if (r.Op == OpLine || r.Op == OpLine3D)
                LineToWorld(r.X, r.Y);
            else if (r.Op == OpMove)
                MoveToWorld(r.X, r.Y);
            else if (IsLayerMarker(r))
                SetColour(LayerMarkerColour(r, colours));
            else if (r.Op == OpTool2)
                SetColour(colours ? ToolRecordColourCode(r) : TColourCode{0});
        });
    // The line style is global, so the width goes back to 1 for whatever is drawn next.
    SetLineStyle(0, 0xFFFF, 1);
}

void DrawFilledPaths(std::string_view file, const TScreenSettings& settings) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return;
    const bool colours = settings.PrintColours == 'J';
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, 0);
    TFillCollector fill;
    TFillPoint pen{};
    // Set after a move or a colour change, so that the next line opens a new path at the pen.
    bool startsPath = true;
    const auto curves = std::make_unique<TCurveLineStream>();
    for (const TVectorRecord& rec : recs)
        PassCurvesAsLines(*curves, rec, [&](const TVectorRecord& r) {
            if (r.Op == OpMove) {
                pen = {r.X, r.Y};
                startsPath = true;
            } else if (r.Op == OpLine || r.Op == OpLine3D) {
                if (startsPath) fill.StartPath(pen);
                startsPath = false;
                pen = {r.X, r.Y};
                fill.Add(pen);
            } else if (IsLayerMarker(r) || r.Op == OpTool2) {
                // The group so far is filled in its old colour first. The pen stays where it is,
                // so a path interrupted here goes on from the same point as a new path.
                fill.Flush();
                SetColour(r.Op == OpTool2 ? (colours ? ToolRecordColourCode(r) : TColourCode{0})
                                          : LayerMarkerColour(r, colours));
                startsPath = true;
            }
        });
    fill.Flush();
}

// Applies the colour rules of the drawing loops to a single record; for other records it returns
// false and leaves the colour untouched.
bool PathRecordColour(const TVectorRecord& r, bool colours, TColourCode& colour) {
    if (IsLayerMarker(r))
        colour = LayerMarkerColour(r, colours);
    else if (r.Op == OpTool2)
        colour = colours ? ToolRecordColourCode(r) : TColourCode{0};
    else
        return false;
    return true;
}

void DrawPathsWithToolShape(std::string_view file) {
    // Bit 4: the active layer's tool.
    DrawFileWithToolShapeLayer(file, 0x10, 0);
}

// Any mode letter other than B and J draws plain lines.
void DrawPathFile(std::string_view file, const TScreenSettings& settings) {
    if (settings.PrintDrawMode == 'B')
        DrawPathsWithToolShape(file);
    else if (settings.PrintDrawMode == 'J')
        DrawFilledPaths(file, settings);
    else
        DrawPathLines(file, settings);
}

} // namespace vumo
