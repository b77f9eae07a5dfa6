/*
 * Measures or fills closed contours by laying horizontal lines across them and pairing the
 * crossings from left to right. The contours come from the active layer: CollectClosedPaths puts
 * them into a RAM file, RamFileRecords copies that into a vector, and ScanContours works on the
 * vector. The area command multiplies the summed span lengths by the step and then draws each
 * contour in a colour that tells its direction; the fill draws the spans in the layer's colour and
 * ignores the scan's result. Both depend on the current view, since one pixel row (1 / ViewScaleY)
 * sets the step.
 */
#include "vectordata/ContourAreas.h"

#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Paths.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

struct TSegment {
    float x0, y0, x1, y1;
};

// One place where a scan line meets a contour edge. The direction lets a measurement tell the two
// sides of a span apart: on properly nested contours it alternates from left to right.
struct TCrossing {
    float x;
    int8_t direction; // +1 rising, -1 falling
};

// A move begins a new path and never ends a segment, so no segment bridges the gap between two
// contours.
std::vector<TSegment> LineSegments(const std::vector<TVectorRecord>& c) {
    std::vector<TSegment> s;
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i].Op == OpLine && (c[i - 1].Op == OpLine || c[i - 1].Op == OpMove))
            s.push_back({c[i - 1].X, c[i - 1].Y, c[i].X, c[i].Y});
    return s;
}

// The crossings of the line at y, or false when y meets a record or gives an odd count.
bool CrossingsAt(const std::vector<TSegment>& segs, const std::vector<float>& ys, double y,
                 std::vector<TCrossing>& out) {
    out.clear();
    // A line through a record's own Y would touch a corner, where two edges meet and the crossing
    // could count twice or not at all. ys must be sorted for this search.
    if (std::binary_search(ys.begin(), ys.end(), static_cast<float>(y))) return false;
    for (const TSegment& s : segs) {
        const double dy = static_cast<double>(s.y1) - s.y0;
        // A horizontal edge has no single crossing; its neighbours at either end supply the
        // crossings.
        if (dy == 0) continue;
        const double t = (y - s.y0) / dy;
        if (t <= 0 || t >= 1) continue;
        out.push_back({static_cast<float>(s.x0 + t * (static_cast<double>(s.x1) - s.x0)),
                       static_cast<int8_t>(dy > 0 ? 1 : -1)});
    }
    // A closed contour is entered as often as it is left, so an odd count means that the pairing
    // cannot be relied on and the caller has to try another y.
    return out.size() % 2 == 0;
}

void MarkCrossing(const TCrossing& c, double y) {
    SetColour(12);
    DrawWorldBox(3, c.x, static_cast<float>(y));
}

} // namespace

// Reads in blocks of at most 4096 records because the count passed to RamFileRead is 16 bits wide.
// The read starts from record 0 whatever the position was before.
std::vector<TVectorRecord> RamFileRecords(TRamFile& ram) {
    std::vector<TVectorRecord> recs(static_cast<size_t>(ram.Count));
    RamFileSeek(ram, 0);
    for (size_t done = 0; done < recs.size();) {
        const auto n = static_cast<uint16_t>(std::min<size_t>(recs.size() - done, 4096));
        uint16_t got = 0;
        RamFileRead(ram, recs.data() + done, n, got);
        // An empty read ends the loop, which would otherwise never reach the count.
        if (got == 0) break;
        done += got;
    }
    return recs;
}

TContourScan ScanContours(const std::vector<TVectorRecord>& contours, int16_t colour, bool measure,
                          double step) {
    TContourScan scan;
    // A step of zero or less would never bring the line down to the bottom.
    if (step <= 0) return scan;
    float top = -10000, bottom = 10000;
    std::vector<float> ys;
    for (const TVectorRecord& r : contours) {
        if (r.Op != OpLine && r.Op != OpLine3D && r.Op != OpMove) continue;
        // Moves count here too, since a scan line must avoid every corner; the height below is
        // taken from the line records alone.
        ys.push_back(+r.Y);
        if (r.Op == OpMove) continue;
        top = std::max(top, +r.Y);
        bottom = std::min(bottom, +r.Y);
    }
    std::sort(ys.begin(), ys.end());
    // A fill shows what the view shows; a measurement takes the whole contours.
    if (!measure) {
        top = std::min(top, View.ViewMaxY);
        bottom = std::max(bottom, View.ViewOriginY);
    }
    const std::vector<TSegment> segs = LineSegments(contours);
    const bool draw = colour >= 0;
    if (draw) SetDrawModeColour(13, colour);
    std::vector<TCrossing> cross;
    const double nudge = step / 20;
    // A measurement's line stands for the band of one step below the top: it runs through the
    // middle of its band, so that a contour's top and bottom edges each count half. A fill's
    // lines lie on whole steps from the view's origin: a step of one pixel row then lands on
    // every pixel row once, where lines between two rows would round onto the same row twice
    // and leave the next one empty.
    const double first =
        measure ? top - 0.5 * step
                : View.ViewOriginY + std::floor((top - View.ViewOriginY) / step) * step;
    // For a measured square from Y 0 to 10 with step 1, the lines run at 9.5, 8.5 down to 0.5. Ten
    // spans of length 10 give a SpanSum of 100, and the caller multiplies that by the step. The y
    // is computed from the line number, so rounding errors do not add up.
    for (long line = 0;; ++line) {
        const double y0 = first - line * step;
        if (y0 <= bottom) break;
        double y = y0;
        bool ok = false;
        // Up to seven attempts, each a twentieth of a step higher, so the line moves by at most
        // 0.3 of a step. If none succeeds, the line contributes nothing.
        for (int tries = 0; tries <= 6 && !ok; ++tries, y += nudge)
            ok = CrossingsAt(segs, ys, y, cross);
        // The loop raises y once more after the successful try; this takes it back to the height
        // at which the crossings were found.
        y -= nudge;
        if (!ok) cross.clear();
        // Ascending X; of equal X values the later one first.
        std::stable_sort(cross.begin(), cross.end(),
                         [](const TCrossing& a, const TCrossing& b) { return a.x < b.x; });
        // Crossings 0 and 1 bound the first inside span, 2 and 3 the next; the stretch from 1 to 2
        // is a hole or the outside.
        for (size_t i = 0; i + 1 < cross.size(); i += 2) {
            const TCrossing &a = cross[i], &b = cross[i + 1];
            // Leaving one span and entering the next must also change direction. This marks the
            // error but still lets the span be summed if its own two sides are opposite.
            if (measure && i > 0 && a.direction == cross[i - 1].direction) {
                MarkCrossing(cross[i - 1], y);
                MarkCrossing(a, y);
                scan.DirectionError = true;
            }
            // A span whose sides run the same way is left out of the sum.
            if (measure && a.direction == b.direction) {
                MarkCrossing(a, y);
                MarkCrossing(b, y);
                scan.DirectionError = true;
                continue;
            }
            if (measure) scan.SpanSum += static_cast<double>(b.x) - a.x;
            if (draw) {
                SetColour(colour);
                MoveToWorld(a.x, static_cast<float>(y));
                LineToWorld(b.x, static_cast<float>(y));
            }
        }
        // Esc is asked for once every 64 lines. A cancelled scan returns without the direction
        // message, and its sum is incomplete.
        if ((line & 63) == 63 && CheckEscCancel()) {
            scan.Failed = true;
            return scan;
        }
    }
    if (scan.DirectionError) ShowError(GetText(58, -40));
    return scan;
}

// True when the path runs counter-clockwise with Y upwards, because the left side of such a path
// runs down. For (0,0), (10,0), (10,10), (0,10), (0,0) the leftmost point found is (0,10); the
// edge leaving it falls to (0,0), so the result is true.
bool ContourIsPositive(const std::vector<TVectorRecord>& c) {
    if (c.size() < 4) return false;
    size_t at = 0, start = 0, pathStart = 0;
    bool found = false;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i].Op == OpMove) pathStart = i;
        if (c[i].Op != OpLine && c[i].Op != OpLine3D) continue;
        if (!found || c[i].X < c[at].X) {
            at = i, start = pathStart;
            found = true;
        }
    }
    if (!found) return false;
    // The neighbours of the leftmost point along its path (a closed path: its start repeats at
    // its end, so the point before the start is the one before the end).
    size_t end = start + 1;
    while (end < c.size() && c[end].Op != OpMove) ++end;
    // At the path's start the record at end - 1 repeats the same point, hence end - 2. Past the
    // end, next likewise skips the repeated start.
    const size_t prev = at > start ? at - 1 : end - 2;
    size_t next = at + 1;
    if (next >= end) next = start + 1;
    const TVectorRecord &p = c[prev], &q = c[at], &s = c[next];
    const auto crossX = [](const TVectorRecord& a, const TVectorRecord& b, double y) {
        const double dy = static_cast<double>(b.Y) - a.Y;
        if (dy == 0) return 10000.0;
        const double t = (y - a.Y) / dy;
        if (t < 0 || t > 1) return 10000.0;
        return a.X + t * (static_cast<double>(b.X) - a.X);
    };
    // Both edges at the leftmost point are compared at half the height of the incoming one, or of
    // the outgoing one if the incoming is horizontal. The edge further left there is the outer
    // side, and its direction decides. An edge that does not reach y gets X 10000 and so loses.
    const double y =
        p.Y != q.Y ? (static_cast<double>(p.Y) + q.Y) / 2 : (static_cast<double>(q.Y) + s.Y) / 2;
    const double x1 = crossX(p, q, y), x2 = crossX(q, s, y);
    return x1 >= x2 ? q.Y > s.Y : p.Y > q.Y;
}

void ShowContourOrientation(const std::vector<TVectorRecord>& contours) {
    static constexpr const char* kLegend[] = {"Leer", "DrehPositiv", "Leer", "DrehNegativ", "Leer"};
    for (int k = 0; k < 5; ++k)
        ShowKeyedPicture(Str255(kLegend[k]), static_cast<int16_t>(8 + 16 * k), 24, 16, 16, -1);
    // Each move opens a new contour, so the records are cut into one slice per path and judged
    // separately.
    for (size_t i = 0; i < contours.size();) {
        size_t j = i + 1;
        while (j < contours.size() && contours[j].Op != OpMove) ++j;
        const std::vector<TVectorRecord> one(contours.begin() + static_cast<long>(i),
                                             contours.begin() + static_cast<long>(j));
        SetDrawModeColour(13, ContourIsPositive(one) ? 10 : 9);
        for (const TVectorRecord& r : one) {
            if (r.Op == OpMove)
                MoveToWorld(r.X, r.Y);
            else
                LineToWorld(r.X, r.Y);
        }
        i = j;
    }
}

void ShowContourAreas() {
    if (Drawing.MarkActive) MergeSelectionIntoActiveLayer();
    const Str255 layer = CurrentLayerFileName();
    if (VectorFileRecordCount(layer.view()) <= 0) {
        ShowErrorByNumber(42);
        return;
    }
    if (!ConfirmStripContent(layer.view(), CurrentLayerColour(), 7)) {
        ShowError(GetText(3214, -40));
        return;
    }
    const double pixelRow = 1.0 / View.ViewScaleY;
    DrawViewBackground();
    TRamFile ram;
    RamFileInit(ram);
    bool failed = false;
    CollectClosedPaths(failed, layer.view(), ram, 14, 10);
    const std::vector<TVectorRecord> contours = RamFileRecords(ram);
    RamFileClear(ram);
    if (failed) return;
    if (contours.empty()) {
        ShowInfo(GetText(1812, -39) + " 0");
        return;
    }
    float step = static_cast<float>(pixelRow), unused = 0;
    uint8_t code = 0;
    EditValuesDialog(GetText(1093, -30) + " " + FormatFloat(8, 3, step), GetText(1094, -20), step,
                     Str255(), unused, Str255(), unused, Str255(), unused, 1, code);
    if (code == EndCancel) return;
    // With a pixel row of 0.25, an entry of 1 becomes 0.25 and an entry of 0 becomes 0.001. The
    // area below must use this same value, not the entered one.
    const double used = std::clamp(static_cast<double>(step), 0.001, pixelRow);
    const TContourScan scan = ScanContours(contours, 5, true, used);
    if (scan.Failed) return;
    ShowContourOrientation(contours);
    const double area = scan.SpanSum * used;
    char buffer[kTextBufferSize] = "";
    int16_t counter = 0;
    AppendToTextBuffer(buffer, counter, GetText(2427, -39).view());
    const char* units[] = {" mm\xB2", " cm\xB2", " m\xB2"};
    // Divisors from square millimetres: 25000 mm² also reads as 250 cm² and 0.025 m².
    const double scale[] = {1, 100, 1000000};
    for (int k = 0; k < 3; ++k)
        AppendToTextBuffer(buffer, counter, "\r\n= " + FormatFixed(area / scale[k], 4) + units[k]);
    ShowTextBuffer(buffer);
}

// Returns silently whenever there is nothing to fill, unlike the area command, which reports an
// empty layer.
void FillActiveLayerContours() {
    const Str255 layer = CurrentLayerFileName();
    if (LayerRecordCountOf(LayerFiles.ActiveLayer) <= 0) return;
    if ((ReadGroup<TGeneralSettings>().MillingFlags & MillingShowClosedFilled) == 0) return;
    // A layer of tool paths or 3D records is no drawing to fill.
    if (FileContentKinds(layer.view()) != 0) return;
    const int16_t colour = CurrentLayerColour();
    TRamFile ram;
    RamFileInit(ram);
    bool failed = false;
    CollectClosedPaths(failed, layer.view(), ram, colour, colour);
    const std::vector<TVectorRecord> contours = RamFileRecords(ram);
    RamFileClear(ram);
    if (failed || contours.empty()) return;
    ScanContours(contours, colour, false, 1.0 / View.ViewScaleY);
}

} // namespace vumo
