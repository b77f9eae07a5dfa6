/*
 * Finds a point on existing geometry for a running point input. ChooseSnapPoint picks the vector
 * file to search, shows the menu of aids and hands the choice to RunSnapAid. An aid asks for
 * clicks, computes its point with the geometry helpers and answers through shared state: Succeed
 * puts the point into View.MouseWorldPoint and sets Win.MouseButtons to 2, Fail sets it to 4. Aids
 * on a whole object copy it into the selection file, so the selection and the mark flag are put
 * aside and restored around them.
 */
#include "construct/SnapChooser.h"

#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/RamFile.h"
#include "vectordata/Snapping.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

// Catch ranges in screen pixels; Pixels turns them into drawing units, so they look equally wide
// at each zoom.
constexpr float kAidPixels = 30.0f;
constexpr float kAlignPixels = 20.0f;

// At a scale of 10 pixels a unit, 30 pixels become 3. Without a positive scale the range is 0,
// within which AlignWithPoints finds nothing.
float Pixels(float n) {
    return View.ViewScaleX > 0 ? n / View.ViewScaleX : 0.0f;
}

TVectorRecord Rec(uint8_t op, double x, double y) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// The buffer is sized from the file and then cut to what was really read. One transfer counts in
// 16 bits, hence the blocks, and an empty block ends the loop, which would otherwise not finish on
// a short read. A file that does not open gives an empty list.
std::vector<TVectorRecord> LoadFile(std::string_view file) {
    std::vector<TVectorRecord> v;
    uint16_t h = 0;
    OpenDataFile(file, FileTypeVector, h, 0);
    if (h == 0) return v;
    v.resize(static_cast<size_t>(std::max(0, DataFileSize(h))));
    size_t at = 0;
    while (at < v.size()) {
        uint16_t got = 0;
        const auto want = static_cast<uint16_t>(std::min<size_t>(v.size() - at, kTransferBlock));
        ReadDataRecordsTo(h, v.data() + at, want, got);
        if (got == 0) break;
        at += got;
    }
    v.resize(at);
    CloseDataFile(h);
    return v;
}

bool IsSegmentEnd(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The end of an aid: the point handed over as a left click, or a cancel with a beep.
void Succeed(Str255& text, float x, float y) {
    View.MouseWorldPoint.X = x;
    View.MouseWorldPoint.Y = y;
    text = Str255();
    Win.MouseButtons = 2;
}

void Fail() {
    Win.MouseButtons = 4;
    BeepBySoundMode();
}

Str255 Text39(uint16_t n) {
    Str255 t;
    ReadMessageText39(n, t);
    return t;
}

// Asks for a point; true when it was clicked.
bool ClickPoint(const Str255& prompt, TH2RRecord& p) {
    p = TH2RRecord{};
    InputPoint(prompt, p);
    return GetMouseButtons() == 2;
}

void DrawSegment(const TVectorRecord (&s)[2], int rop, int16_t colour) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(rop, colour);
    MoveToWorld(s[0].X, s[0].Y);
    LineToWorld(s[1].X, s[1].Y);
}

// The object under a click copied into the selection file for the aid; an active selection waits
// under its backup name meanwhile.
struct TPickedObject {
    bool picked = false;
    bool parked = false;
    uint8_t markActive = 0;
    Str255 selection = SelectionFileName();

    // The found path lands in the selection file, which is emptied first, so a marked selection is
    // renamed beforehand. parked notes this for the destructor, and the mark flag is 0 while the
    // copy lies there.
    bool Pick(std::string_view file) {
        TH2RRecord p{};
        if (!ClickPoint(Text39(1168), p)) return false;
        markActive = Drawing.MarkActive;
        const Str255 backup = BackupFileName(selection.view());
        if (Drawing.MarkActive && FileSizeBytes(selection.view()) > 13) {
            RenameFileIfExists(selection.view(), backup.view());
            parked = true;
        }
        Drawing.MarkActive = 0;
        CreateEmptyFile(selection.view());
        bool found = false;
        SelectPathAtPoint(file, TH2RRecord{0, p.X, p.Y}, 1, found);
        picked = found;
        return found;
    }
    ~TPickedObject() {
        // Runs on every way out of an aid, after its result is set. Without a parked selection the
        // flag is left as it is here; ChooseSnapPoint puts it back itself.
        if (parked) {
            RenameFileIfExists(BackupFileName(selection.view()).view(), selection.view());
            Drawing.MarkActive = markActive;
        }
    }
};

// ---- The aids --------------------------------------------------------------------------------

void EndPointAid(Str255& text, std::string_view file) {
    TH2RRecord p{};
    if (!ClickPoint(Text39(1381), p)) return Fail();
    // Cleared first, so that kSnapped afterwards can only come from this search.
    p.Op = 0;
    SnapToObjectPoint(file, p, Pixels(kAidPixels));
    if (p.Op != kSnapped) return Fail();
    Succeed(text, p.X, p.Y);
}

void SegmentMiddleAid(Str255& text, std::string_view file) {
    TVectorRecord s[2];
    if (!PickSegment(Text39(39), s, file)) return Fail();
    Succeed(text, (s[0].X + s[1].X) / 2, (s[0].Y + s[1].Y) / 2);
}

void ObjectMiddleAid(Str255& text, std::string_view file) {
    TPickedObject object;
    if (!object.Pick(file)) return Fail();
    TExtentsPair box{};
    GetFileExtents3D(object.selection.view(), true, box);
    // Missing extents or an inverted box mean that there is nothing to take the middle of. The
    // point is the middle of the bounding box, which need not lie on the object.
    if (box.Min.Op == 0 || box.Min.X > box.Max.X) return Fail();
    Succeed(text, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2);
}

void CrossingAid(Str255& text, std::string_view file, bool segments) {
    TVectorRecord a[2], b[2];
    if (!PickSegment(Text39(39) + " #1", a, file)) return Fail();
    DrawSegment(a, 13, 12);
    const bool second = PickSegment(Text39(39) + " #2", b, file);
    // The first segment loses its highlight before the second pick is judged, so a cancel leaves
    // none behind.
    DrawSegment(a, 13, CurrentLayerColour());
    if (!second) return Fail();
    float x = 0, y = 0;
    const bool crossed = segments ? IntersectSegments(a[0].X, a[0].Y, a[1].X, a[1].Y, b[0].X,
                                                      b[0].Y, b[1].X, b[1].Y, x, y)
                                  : IntersectLines(a[0].X, a[0].Y, a[1].X, a[1].Y, b[0].X, b[0].Y,
                                                   b[1].X, b[1].Y, x, y);
    if (!crossed) return Fail();
    Succeed(text, x, y);
}

void PerpendicularAid(Str255& text, std::string_view file) {
    TVectorRecord s[2];
    if (!PickSegment(Text39(39), s, file)) return Fail();
    // The perpendicular is dropped from the last record of the current layer, even when the
    // segment comes from another file.
    const TVectorRecord p = LastLayerRecord();
    float x = 0, y = 0;
    if (p.Op == 0 || !PerpendicularFoot(s[0], s[1], p, x, y)) return Fail();
    Succeed(text, x, y);
}

void NearestAid(Str255& text, std::string_view file) {
    TH2RRecord p{};
    if (!ClickPoint(GetText(2000, -39) + " :", p)) return Fail();
    float x = p.X, y = p.Y;
    if (!NearestPointOnElements(file, x, y)) return Fail();
    Succeed(text, x, y);
}

void LineObjectAid(const TH2RRecord& ref, Str255& text, std::string_view file) {
    TPickedObject object;
    if (!object.Pick(file)) return Fail();
    const TVectorRecord a = LastLayerRecord();
    // An empty layer has no point for the line to start from.
    if (a.Op == 0) return Fail();
    float x = 0, y = 0;
    if (!LineCrossingNearest(object.selection.view(), a, Rec(OpLine, ref.X, ref.Y), x, y))
        return Fail();
    Succeed(text, x, y);
}

void ExtremesAid(Str255& text, std::string_view file) {
    TPickedObject object;
    if (!object.Pick(file)) return Fail();
    TVectorRecord pts[4];
    if (!ExtremePoints(object.selection.view(), pts)) return Fail();
    // Drawn in XOR, so the second call wipes the four markers out. It has to come before the click
    // is judged, or a cancel would leave them standing.
    const auto marks = [&] {
        HideMouseCursor();
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawModeColour(7, Gfx.XorColor);
        for (const TVectorRecord& p : pts) DrawMarker(2, p.X, p.Y);
    };
    marks();
    TH2RRecord p{};
    const bool clicked = ClickPoint(Text39(1381), p);
    marks();
    if (!clicked) return Fail();
    int best = 0;
    const TVectorRecord q = Rec(OpLine, p.X, p.Y);
    for (int i = 1; i < 4; ++i)
        if (DistanceXY(pts[i], q) < DistanceXY(pts[best], q)) best = i;
    Succeed(text, pts[best].X, pts[best].Y);
}

void MiddleOfTwoAid(Str255& text, std::string_view file) {
    TH2RRecord a{}, b{};
    if (!ClickPoint(Text39(11), a)) return Fail();
    a.Op = 0;
    SnapToObjectPoint(file, a, Pixels(kAidPixels));
    if (a.Op != kSnapped) return Fail();
    HideMouseCursor();
    SetDrawModeColour(13, 12);
    DrawMarker(2, a.X, a.Y);
    // Keeps the first click from being read as the second point.
    WaitMouseRelease();
    if (!ClickPoint(Text39(12), b)) return Fail();
    b.Op = 0;
    SnapToObjectPoint(file, b, Pixels(kAidPixels));
    if (b.Op != kSnapped) return Fail();
    Succeed(text, (a.X + b.X) / 2, (a.Y + b.Y) / 2);
}

// The reference points of the last path of the file: its end, the record before, their middle,
// the centre of its box and its extreme points.
std::vector<TVectorRecord> AlignmentReferences(std::string_view file) {
    std::vector<TVectorRecord> all = LoadFile(file);
    // Only the last kTransferBlock records are looked at; a longer last path then begins at the
    // cut. Starts at the very end have no path behind them and are dropped before the search back
    // for the last start.
    if (all.size() > kTransferBlock) all.erase(all.begin(), all.end() - kTransferBlock);
    while (!all.empty() && all.back().Op == OpMove) all.pop_back();
    size_t start = 0;
    for (size_t i = all.size(); i-- > 0;)
        if (all[i].Op == OpMove) {
            start = i;
            break;
        }
    std::vector<TVectorRecord> path(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
    std::vector<TVectorRecord> refs;
    if (path.empty()) return refs;
    const TVectorRecord end = path.back();
    // For a start at (0, 0) and lines to (10, 0) and (10, 6), the first three references are (10,
    // 6), (10, 0) and (10, 3).
    refs.push_back(Rec(OpLine, end.X, end.Y));
    if (path.size() < 2) return refs;
    const TVectorRecord before = path[path.size() - 2];
    refs.push_back(Rec(OpLine, before.X, before.Y));
    refs.push_back(Rec(OpLine, (before.X + end.X) / 2.0, (before.Y + end.Y) / 2.0));
    float x0 = 100000, y0 = 100000, x1 = -100000, y1 = -100000;
    TVectorRecord extremes[4] = {};
    bool any = false;
    for (const TVectorRecord& r : path) {
        // The start does not enter the box, as in ExtremePoints. A closed path loses nothing by
        // this, since its last line ends on the start.
        if (r.Op != OpLine && r.Op != OpLine3D && r.Op != OpSmoothPoint) continue;
        if (r.X < x0) x0 = r.X, extremes[0] = r;
        if (r.Y > y1) y1 = r.Y, extremes[1] = r;
        if (r.Y < y0) y0 = r.Y, extremes[2] = r;
        if (r.X > x1) x1 = r.X, extremes[3] = r;
        any = true;
    }
    if (any) {
        refs.push_back(Rec(OpLine, (x0 + x1) / 2.0, (y0 + y1) / 2.0));
        for (const TVectorRecord& e : extremes) refs.push_back(Rec(OpLine, e.X, e.Y));
    }
    return refs;
}

// The drawing is in XOR: a second call with the same alignment erases it, so each call that shows
// one must be paired with one that removes it.
void DrawAlignment(const TAlignment& a) {
    HideMouseCursor();
    const TVectorRecord& r = a.reference;
    if (a.kind == TAlignKind::Vertical) {
        DrawGuideLine(true, 7, Gfx.XorColor, r.X);
    } else if (a.kind == TAlignKind::Horizontal) {
        DrawGuideLine(false, 7, Gfx.XorColor, r.Y);
    } else {
        // The signs pick the diagonal that runs through the point's quadrant: a greater X with a
        // smaller Y gives 1 and -1, a falling line.
        const double sx = a.point.X >= r.X ? 1 : -1, sy = a.point.Y >= r.Y ? 1 : -1;
        SetDrawModeColour(7, Gfx.XorColor);
        SetLineStyle(4, 0x3333, 1);
        MoveToWorld(static_cast<float>(r.X - sx * 99999), static_cast<float>(r.Y - sy * 99999));
        LineToWorld(static_cast<float>(r.X + sx * 99999), static_cast<float>(r.Y + sy * 99999));
    }
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawMarker(2, a.point.X, a.point.Y);
    DrawMarker(2, r.X, r.Y);
}

bool SameAlignment(const TAlignment& a, const TAlignment& b) {
    return a.kind == b.kind && a.point.X == b.point.X && a.point.Y == b.point.Y &&
           a.reference.X == b.reference.X && a.reference.Y == b.reference.Y;
}

void AlignmentAid(Str255& text, std::string_view file) {
    const std::vector<TVectorRecord> refs = AlignmentReferences(file);
    if (refs.empty()) return Fail();
    const auto marks = [&](int16_t colour) {
        HideMouseCursor();
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawModeColour(13, colour);
        for (const TVectorRecord& r : refs) DrawMarker(2, r.X, r.Y);
    };
    marks(12);
    ShowPrompt(Text39(1382));
    ClearKeyBuffer();
    WaitMouseRelease();
    // shown is what stands on the screen and must be erased; last is the most recent alignment and
    // outlives it when the pointer moves off.
    TAlignment shown, last;
    float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
    bool first = true;
    do {
        EditCommandLine(text);
        // In a do loop continue goes to the condition, so the buttons are still tested while the
        // pointer rests. first forces one pass at the beginning, or a still pointer would show
        // nothing.
        if (!first && View.MouseWorldPoint.X == mx && View.MouseWorldPoint.Y == my) continue;
        first = false;
        mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        const TAlignment now = AlignWithPoints(refs.data(), static_cast<int>(refs.size()), mx, my,
                                               Pixels(kAlignPixels));
        if (now.kind != TAlignKind::None) {
            // An unchanged alignment is not drawn again, since in XOR that would erase it.
            if (!SameAlignment(now, shown)) {
                if (shown.kind != TAlignKind::None) DrawAlignment(shown);
                DrawAlignment(now);
                shown = now;
            }
            last = now;
            ShowBarInfoText(Str255("dx=") + FormatFloat(8, 3, now.dx).view() +
                            " dy=" + FormatFloat(8, 3, now.dy).view());
        } else if (shown.kind != TAlignKind::None) {
            DrawAlignment(shown);
            shown = TAlignment{};
            ShowBarInfoText(Str255());
        }
    } while (GetMouseButtons() == 0);
    if (shown.kind != TAlignKind::None) DrawAlignment(shown);
    marks(Display.ForegroundColor);
    DrawCommandBar();
    if (GetMouseButtons() != 2) return;
    if (last.kind == TAlignKind::None) {
        // Nothing was aligned: the click stands as it is.
        Succeed(text, View.MouseWorldPoint.X, View.MouseWorldPoint.Y);
        return;
    }
    TParsedPoints parsed;
    const uint8_t count = ScanCoordinates(text.view(), parsed);
    const float values[2] = {parsed.p[0].X, parsed.p[0].Y};
    float x = 0, y = 0;
    // Numbers typed meanwhile count as distances from the reference. When they do not suit the
    // alignment there is a beep, and the aligned point, already in x and y, is used.
    if (!ApplyAlignmentInput(last, values, count, x, y)) BeepBySoundMode();
    Succeed(text, x, y);
}

} // namespace

// ---- Helpers with other users -------------------------------------------------------------------

bool PickSegment(const Str255& prompt, TVectorRecord (&segment)[2], std::string_view file) {
    TH2RRecord p{};
    if (!ClickPoint(prompt, p)) return false;
    int32_t index = 0;
    TH2RRecord q{0, p.X, p.Y};
    FindNearestRecord(file, q, index, 1);
    // Index 0 has no record before it to start a segment; index 5 gives records 4 and 5.
    if (q.Op == 0 || index < 1) return false;
    const std::vector<TVectorRecord> all = LoadFile(file);
    if (static_cast<size_t>(index) >= all.size()) return false;
    segment[0] = all[static_cast<size_t>(index - 1)];
    segment[1] = all[static_cast<size_t>(index)];
    return true;
}

// Op 0 in the result means no record: the file did not open, is empty or could not be read.
// Callers must test it before using the point.
TVectorRecord LastLayerRecord() {
    uint16_t h = 0;
    OpenDataFile(CurrentLayerFileName().view(), FileTypeVector, h, 0);
    TVectorRecord r{};
    if (h == 0) return r;
    const int32_t n = DataFileSize(h);
    if (n > 0) {
        SeekDataFile(h, n - 1);
        uint16_t got = 0;
        ReadDataRecordsTo(h, &r, 1, got);
        if (got != 1) r = TVectorRecord{};
    }
    CloseDataFile(h);
    return r;
}

// Projects p onto the line through a and b. For a (0, 0), b (10, 0) and p (4, 7), t is 40 / 100 =
// 0.4 and the foot (4, 0). t is not limited to 0 to 1, so the foot may lie beyond the segment.
// Equal ends give no direction and fail.
bool PerpendicularFoot(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& p,
                       float& x, float& y) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return false;
    const double t =
        ((static_cast<double>(p.X) - a.X) * dx + (static_cast<double>(p.Y) - a.Y) * dy) / len2;
    x = static_cast<float>(a.X + t * dx);
    y = static_cast<float>(a.Y + t * dy);
    return true;
}

// x and y carry the searched place in and the found point out, so the best point is gathered aside
// until the loop has ended. Candidates 10000 or farther away do not count.
bool NearestPointOnElements(std::string_view file, float& x, float& y) {
    const std::vector<TVectorRecord> v = LoadFile(file);
    const TVectorRecord q = Rec(OpLine, x, y);
    double best = 10000;
    bool found = false;
    float bx = x, by = y;
    const auto consider = [&](float cx, float cy) {
        const double d = DistanceXY(Rec(OpLine, cx, cy), q);
        if (d < best) best = d, bx = cx, by = cy, found = true;
    };
    for (size_t i = 0; i < v.size(); ++i) {
        const TVectorRecord& r = v[i];
        if (r.Op != OpMove && !IsSegmentEnd(r.Op)) continue;
        consider(r.X, r.Y);
        if (IsSegmentEnd(r.Op) && i > 0) {
            float nx = 0, ny = 0;
            if (NearestPointOnSegment(v[i - 1], r, x, y, nx, ny)) consider(nx, ny);
        }
    }
    if (found) x = bx, y = by;
    return found;
}

// The line through a and ref has no ends; only the file's segments are limited. The crossing
// nearest to ref wins, and x and y stay as they were when there is none.
bool LineCrossingNearest(std::string_view file, const TVectorRecord& a, const TVectorRecord& ref,
                         float& x, float& y) {
    const std::vector<TVectorRecord> v = LoadFile(file);
    const double ax = a.X, ay = a.Y, bx = ref.X, by = ref.Y;
    double best = 9999;
    bool found = false;
    for (size_t i = 1; i < v.size(); ++i) {
        if (!IsSegmentEnd(v[i].Op)) continue;
        const double x1 = v[i - 1].X, y1 = v[i - 1].Y, x2 = v[i].X, y2 = v[i].Y;
        // Zero when the segment is parallel to the line, or when a and ref coincide and there is
        // no line.
        const double d = (by - ay) * (x1 - x2) - (bx - ax) * (y1 - y2);
        if (d == 0) continue;
        // The parameter along the segment of its crossing with the infinite line.
        const double u = ((by - ay) * (x1 - ax) - (bx - ax) * (y1 - ay)) / d;
        // For the line from (0, 0) to (10, 0) and the segment from (4, -2) to (4, 6), d is 80 and
        // u = 20 / 80 = 0.25: the crossing is (4, 0), at distance 6 from ref.
        if (u < 0 || u > 1) continue;
        const double cx = x1 + u * (x2 - x1), cy = y1 + u * (y2 - y1);
        const double dist = std::hypot(cx - bx, cy - by);
        if (dist < best) {
            best = dist;
            x = static_cast<float>(cx), y = static_cast<float>(cy);
            found = true;
        }
    }
    return found;
}

// Fills left, top, bottom and right in this order; the strict comparisons keep the first record
// among equals. False means that no record counted, and points is then untouched.
bool ExtremePoints(std::string_view file, TVectorRecord (&points)[4]) {
    const std::vector<TVectorRecord> v = LoadFile(file);
    float left = 100000, top = -100000, bottom = 100000, right = -100000;
    bool any = false;
    for (const TVectorRecord& r : v) {
        if (r.Op != OpLine && r.Op != OpLine3D && r.Op != OpSmoothPoint) continue;
        if (r.X < left) left = r.X, points[0] = r;
        if (r.Y > top) top = r.Y, points[1] = r;
        if (r.Y < bottom) bottom = r.Y, points[2] = r;
        if (r.X > right) right = r.X, points[3] = r;
        any = true;
    }
    return any;
}

// d starts at the threshold and shrinks with every hit, so a later reference wins only by being
// closer. For one reference the kinds are tried as vertical, horizontal, diagonal, and the first
// within d is taken. With threshold 5 and a reference at (0, 0), the pointer (3, 50) aligns
// vertically at (0, 50).
TAlignment AlignWithPoints(const TVectorRecord* refs, int count, float x, float y,
                           float threshold) {
    TAlignment best;
    double d = threshold;
    for (int i = 0; i < count; ++i) {
        const TVectorRecord& r = refs[i];
        const double dx = static_cast<double>(x) - r.X, dy = static_cast<double>(y) - r.Y;
        if (std::fabs(dx) < d) {
            d = std::fabs(dx);
            best = TAlignment{TAlignKind::Vertical, Rec(OpLine, r.X, y), r, 0.0f,
                              static_cast<float>(dy)};
        } else if (std::fabs(dy) < d) {
            d = std::fabs(dy);
            best = TAlignment{TAlignKind::Horizontal, Rec(OpLine, x, r.Y), r,
                              static_cast<float>(dx), 0.0f};
        } else if (std::fabs(std::fabs(dx) - std::fabs(dy)) < d) {
            d = std::fabs(std::fabs(dx) - std::fabs(dy));
            // The point keeps the pointer's distance from the reference: with the reference at (0,
            // 0), the pointer (40, 42) is 58 away, and 58 / sqrt(2) puts the point at (41.01,
            // 41.01).
            const double h = std::hypot(dx, dy) / std::sqrt(2.0);
            const double hx = dx < 0 ? -h : h, hy = dy < 0 ? -h : h;
            best = TAlignment{TAlignKind::Diagonal, Rec(OpLine, r.X + hx, r.Y + hy), r,
                              static_cast<float>(hx), static_cast<float>(hy)};
        }
    }
    return best;
}

// Two numbers are offsets from the reference in X and Y, whatever the kind; one number runs along
// the guide line. Horizontal through (100, 50) with 25 typed gives (125, 50). One number on a
// diagonal is refused, with x and y still at the aligned point. Without numbers that point is the
// result.
bool ApplyAlignmentInput(const TAlignment& a, const float* values, int count, float& x, float& y) {
    x = a.point.X, y = a.point.Y;
    if (count == 2) {
        x = a.reference.X + values[0];
        y = a.reference.Y + values[1];
    } else if (count == 1) {
        if (a.kind == TAlignKind::Vertical) {
            x = a.reference.X, y = a.reference.Y + values[0];
        } else if (a.kind == TAlignKind::Horizontal) {
            x = a.reference.X + values[0], y = a.reference.Y;
        } else {
            return false;
        }
    }
    return true;
}

// ---- The chooser --------------------------------------------------------------------------------

void RunSnapAid(int aid, const TH2RRecord& ref, Str255& text, std::string_view file) {
    switch (aid) {
    case AidTyped:
        // No button is reported and text stays as it was, so the input can go on by typing.
        Win.MouseButtons = 0;
        break;
    case AidEndPoint:
        EndPointAid(text, file);
        break;
    case AidSegmentMiddle:
        SegmentMiddleAid(text, file);
        break;
    case AidObjectMiddle:
        ObjectMiddleAid(text, file);
        break;
    case AidLineCrossing:
        CrossingAid(text, file, false);
        break;
    case AidSegmentCrossing:
        CrossingAid(text, file, true);
        break;
    case AidPerpendicular:
        PerpendicularAid(text, file);
        break;
    case AidNearest:
        NearestAid(text, file);
        break;
    case AidLineObjectCrossing:
        LineObjectAid(ref, text, file);
        break;
    case AidExtremes:
        ExtremesAid(text, file);
        break;
    case AidAlignment:
        AlignmentAid(text, file);
        break;
    case AidMiddleOfTwo:
        MiddleOfTwoAid(text, file);
        break;
    default:
        break;
    }
}

void ChooseSnapPoint(const TH2RRecord& ref, Str255& text, int16_t layer) {
    const Str255 selection = SelectionFileName(), parked = WorkFile(kVekAR2);
    const uint8_t markActive = Drawing.MarkActive;
    Str255 file;
    bool renamed = false;
    if (layer == kSnapSelection) {
        // TPickedObject empties the selection file, so a marked selection that is itself searched
        // is moved to another name for the time.
        if (Drawing.MarkActive && FileSizeBytes(selection.view()) > 13) {
            RenameFileIfExists(selection.view(), parked.view());
            file = parked;
            renamed = true;
        } else {
            file = selection;
        }
        // The selection is the searched file now, not one to keep aside.
        Drawing.MarkActive = 0;
    } else if (layer >= 0 && layer <= 50) {
        file = LayerFileName(layer);
    } else {
        file = CurrentLayerFileName();
    }
    const uint16_t savedCommand = Program.CurrentCommand;
    Program.CurrentCommand = 8502;
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = Cursor.MouseY;
    m.title = ShortString<49>(GetText(1383, -39).view());
    struct TEntry {
        int16_t text;
        const char* key;
    };
    // The order is that of the aid numbers, as the menu result, counted from 1, goes to RunSnapAid
    // unchanged. A new aid needs its entry in the matching place and the limits of 12 raised.
    static const TEntry kEntries[12] = {
        {1384, "Eingabe"},    {1381, "Endpunkt"},      {1385, "VektMitte"},
        {1386, "ObjektMitt"}, {1387, "SchnittPkt"},    {1388, "SpktAufVek"},
        {1389, "LotAufVekt"}, {2000, "VektNaechst"},   {2033, "VektSchnObjekt"},
        {1390, "ExtremPkte"}, {1391, "HauptRichtung"}, {2739, "_ZwPktMitte"},
    };
    for (int i = 0; i < 12; ++i) {
        m.texts[i] = ShortString<49>(GetText(kEntries[i].text, -39).view());
        m.keys[i] = ShortString<20>(kEntries[i].key);
    }
    WaitMouseRelease();
    ShowIconMenu(m);
    WaitMouseRelease();
    if (m.result >= 1 && m.result <= 12) {
        // The click that chose the entry is cleared, so it cannot pass for the aid's answer.
        Win.MouseButtons = 0;
        RunSnapAid(m.result, ref, text, file.view());
    } else {
        Win.MouseButtons = 0;
    }
    Program.CurrentCommand = savedCommand;
    // By now the aid's TPickedObject has ended and no longer uses the selection file. A return
    // added above would leave the selection under the other name and the mark flag at 0.
    if (renamed) RenameFileIfExists(parked.view(), selection.view());
    Drawing.MarkActive = markActive;
}

} // namespace vumo
