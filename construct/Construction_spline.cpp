// The smooth curve through clicked points: as line records, or as the curve's control records
// that the drawing's curve flattening turns into the same curve.
#include "construct/Construction_context.h"

#include "construct/ConstructGeometry.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"

#include <cmath>
#include <deque>

namespace vumo {

namespace {

// The ends are held by value, so the same chord can be drawn again to remove it after CurrentPoint
// has moved on.
struct TBand {
    TVectorRecord from, to;
};

void XorSegment(const TBand& b) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    MoveToWorld(b.from.X, b.from.Y);
    LineToWorld(b.to.X, b.to.Y);
}

} // namespace

// Each accepted point goes into the run, which hands back the spans it has finished. Chords wait
// in bands in the order of their spans, so the front one belongs to the next span.
void SplineThroughPoints(TConstructionContext& c, bool elements) {
    TSplineRun run(c.CurrentPoint, Geo.CurveQuality);
    std::deque<TBand> bands; // the chords whose spans are not written yet
    bool closed = false;
    TVectorRecord last = c.CurrentPoint;
    const auto writeSpans = [&](const std::vector<std::vector<TVectorRecord>>& spans) {
        for (const std::vector<TVectorRecord>& span : spans) {
            // One chord leaves for every span, even an empty one; taking it after the empty test
            // would put chords and spans out of step.
            if (!bands.empty()) {
                XorSegment(bands.front());
                bands.pop_front();
            }
            if (span.empty()) continue;
            HideMouseCursor();
            SetLineStyle(0, 0xFFFF, 1);
            SetDrawModeColour(13, c.LayerColour);
            for (const TVectorRecord& p : span) {
                // Without elements every flattened point is stored as a line. With elements the
                // same points are only drawn, and one smooth point at the span's end is stored.
                if (!elements) AppendRecordPlain(c, TVectorRecord{OpLine, p.X, p.Y, 0.0f});
                LineToWorld(p.X, p.Y);
            }
            if (elements) {
                const TVectorRecord& end = span.back();
                AppendConstructionRecord(c, TVectorRecord{OpSmoothPoint, end.X, end.Y, 0.0f},
                                         false);
                closed = closed || c.ClosedByWrite;
            }
            last = span.back();
        }
    };
    // The span drawing starts where the last one ended.
    const auto penAtLast = [&] { MoveToWorld(last.X, last.Y); };
    bool ended = false;
    while (!ended) {
        WaitMouseRelease();
        c.CommandLine = Str255();
        const TVectorRecord p = GetConstructionPointRubber(c, Prompt39(17));
        // The point that ends the curve, by button 4, by snapping to the start or with Ctrl held,
        // still joins it unless it is too near.
        ended = c.Buttons == 4 || c.SnappedToStart || !IsCtrlUp();
        // The limit shrinks as the view is enlarged: scale 4 gives 0.5. A scale that is not
        // positive gives 0, which refuses no point and avoids the division.
        const float near = View.ViewScaleX > 0 ? 2.0f / View.ViewScaleX : 0.0f;
        const bool tooNear = DistanceXY(p, c.CurrentPoint) < near;
        if (tooNear) {
            RemoveRubberBand(c);
            if (ended) SignalAttention();
        } else {
            // The chord stays shown until its span is written.
            RemoveRubberBand(c);
            bands.push_back(TBand{c.CurrentPoint, p});
            XorSegment(bands.back());
            HideMouseCursor();
            DrawPlusMarker(p);
            std::vector<std::vector<TVectorRecord>> spans;
            run.Add(p, spans);
            // The first control point lies a third of the way along the first chord: (0, 0) to (9,
            // 3) gives (3, 1). It must be stored before writeSpans adds the first smooth point,
            // and while CurrentPoint is still the chord's start.
            if (run.PointCount() == 2 && elements) {
                const TVectorRecord& p0 = c.CurrentPoint;
                AppendConstructionRecord(
                    c,
                    TVectorRecord{OpSmooth, p0.X + (p.X - p0.X) / 3, p0.Y + (p.Y - p0.Y) / 3, 0.0f},
                    false);
            }
            penAtLast();
            writeSpans(spans);
            c.CurrentPoint = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
        }
        if (ended) {
            std::vector<std::vector<TVectorRecord>> spans;
            run.Finish(spans);
            penAtLast();
            writeSpans(spans);
            // Chords that got no span are still on the screen and are removed here.
            for (const TBand& b : bands) XorSegment(b);
            bands.clear();
            if (elements && !spans.empty()) {
                const TVectorRecord e = run.EndTangentPoint();
                // The closing control point and the end mark follow the last smooth point, and
                // only if Finish delivered spans.
                AppendConstructionRecord(c, TVectorRecord{OpSmooth, e.X, e.Y, 0.0f}, false);
                AppendConstructionRecord(c, TVectorRecord{OpEmpty, last.X, last.Y, 0.0f}, false);
            }
            if (!spans.empty() && (closed || (c.PathStart.Op != 0 && SamePoint(last, c.PathStart))))
                FlashLastPath(c);
            // An end by Ctrl or by the start point leaves the same button state as a cancel.
            c.Buttons = 4;
        }
    }
}

} // namespace vumo
