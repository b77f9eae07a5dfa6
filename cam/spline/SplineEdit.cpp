/*
 * Edits a contour, or a section cut out of one, as a smooth spline on top of the drawing.
 * RunContourSectionEdit finds the section from three picked points, saves it to a work file, runs
 * RunSplineEditor on that file and joins the result back into the layer. While editing, the
 * section is one entry list: entries 0 and Handle are handles that steer the ends of the curve,
 * and 1 to Handle - 1 are its points. LoadSection builds the list, RunEditorCommand changes it and
 * WriteSection saves it. The overlay is taken off by drawing it again unchanged, so a change to
 * the list sits between two DrawOverlays calls.
 */
#include "cam/spline/SplineEdit.h"

#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Points closer than 0.001 count as one; this decides both whether a section is closed and whether
// its end points are usable.
bool Same(const TH2RRecord& a, const TH2RRecord& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y) < 0.001f;
}
float Dist(const TH2RRecord& a, float x, float y) {
    return std::hypot(a.X - x, a.Y - y);
}
TVectorRecord V(const TH2RRecord& r, uint8_t op) {
    return {op, r.X, r.Y, 0};
}

} // namespace

// Returns 0, or the number of the message that RunSplineEditor shows as the refusal. Records other
// than moves and lines are skipped, and Z is dropped. The section needs 3 to 4997 points.
int LoadSection(std::string_view file, TSplineSection& s) {
    std::vector<TVectorRecord> v;
    LoadRecords(file, v);
    s.E.assign(1, TH2RRecord{OpLine, 0, 0});
    bool started = false;
    for (const TVectorRecord& r : v) {
        if (r.Op == OpMove) {
            if (started) return 1234; // a second path
            started = true;
        } else if (r.Op != OpLine && r.Op != OpLine3D) {
            continue;
        }
        s.E.push_back({r.Op, r.X, r.Y});
        if (s.E.size() - 1 >= 4998) return 1234;
    }
    const int32_t points = static_cast<int32_t>(s.E.size()) - 1;
    if (points < 3) return 1234;
    s.Handle = points + 1;
    const int32_t N = s.Handle;
    // The first two and the last two points must differ, because the end handles take their
    // direction from them.
    if (Same(s.E[1], s.E[2]) || Same(s.E[N - 2], s.E[N - 1])) return 1234;
    // Makes room for the end handle, so that E[N] exists before it is assigned. ComputeEndHandle
    // reads just the points 1 to N - 1, so neither handle depends on the other.
    s.E.push_back({OpLine, 0, 0});
    s.E[0] = ComputeEndHandle(s, true);
    s.E[N] = ComputeEndHandle(s, false);
    return 0;
}

// Needs at least three points (Handle 4 or more), since it reads three entries inward from the
// chosen end. The handle lies 2 units from the end point; only its direction is derived from the
// neighbours.
TH2RRecord ComputeEndHandle(const TSplineSection& s, bool atStart) {
    const int32_t N = s.Handle;
    const TH2RRecord& P1 = atStart ? s.E[1] : s.E[N - 1];
    const TH2RRecord& P2 = atStart ? s.E[2] : s.E[N - 2];
    const TH2RRecord& P3 = atStart ? s.E[3] : s.E[N - 3];
    double dx, dy;
    if (Same(s.E[N - 1], s.E[1])) {
        // Closed: the handle points to the neighbour across the closing point.
        const TH2RRecord& target = Same(P2, s.E[2]) ? s.E[N - 2] : s.E[2];
        dx = target.X - P1.X, dy = target.Y - P1.Y;
    } else {
        // Open end: r is P3 mirrored through P2, and i is the foot of r on the line P1-P2, with t
        // = 0 at P1 and 1 at P2. With P1 (0,0), P2 (10,0), P3 (20,10), r is (0,-10), t is 0 and h
        // becomes (0,2.5). The direction from P2 to h is (-10,2.5), which puts the handle at about
        // (-1.94,0.49).
        const double rx = 2.0 * P2.X - P3.X, ry = 2.0 * P2.Y - P3.Y;
        const double ux = P2.X - P1.X, uy = P2.Y - P1.Y;
        const double uu = ux * ux + uy * uy;
        const double t = uu > 0 ? ((rx - P1.X) * ux + (ry - P1.Y) * uy) / uu : 0;
        const double ix = P1.X + t * ux, iy = P1.Y + t * uy;
        double hx, hy;
        // t exceeds 1 when P3 lies back towards P1 from P2, so the path folds; P3 itself then
        // gives the direction.
        if (t > 1) {
            hx = P3.X, hy = P3.Y;
        } else {
            hx = ix - (rx - ix) / 4, hy = iy - (ry - iy) / 4;
        }
        dx = hx - P2.X, dy = hy - P2.Y;
    }
    double l = std::hypot(dx, dy);
    // With no usable direction the handle continues the line from P2 through P1. If those coincide
    // too, it falls on P1, which avoids a division by zero.
    if (!(l > 1e-9)) {
        dx = P1.X - P2.X, dy = P1.Y - P2.Y;
        l = std::hypot(dx, dy);
        if (!(l > 1e-9)) return {OpLine, P1.X, P1.Y};
    }
    return {OpLine, static_cast<float>(P1.X + 2 * dx / l), static_cast<float>(P1.Y + 2 * dy / l)};
}

// Flattens the spline into line records, starting with the first point and its own operation.
// Fewer than three points give an empty result. The handles are fed to the spline as its outermost
// control entries.
std::vector<TVectorRecord> SplineCurveRecords(const TSplineSection& s, int16_t steps) {
    std::vector<TVectorRecord> out;
    const int32_t N = s.Handle;
    if (N < 4) return out;
    out.push_back(V(s.E[1], s.E[1].Op == OpMove ? OpMove : OpLine));
    TSmoothSplineState st;
    st.SegmentsPerSpan = std::clamp<int16_t>(steps, 2, 80);
    std::vector<TVectorRecord> buf(kCurveResultMax + 1);
    // The spline state starts with four entries, the start handle and three points; after that,
    // one more entry goes in per step.
    for (int i = 0; i < 4; ++i) SmoothSplinePush(st, V(s.E[i], OpLine));
    int16_t got = 0;
    StepSmoothSpline(st, buf.data(), got, SmoothStart, 0, false);
    for (int32_t i = 4; i <= N; ++i) {
        SmoothSplinePush(st, V(s.E[i], OpLine));
        got = 0;
        // The last argument is true for the end handle, which tells the spline that no further
        // entry follows.
        StepSmoothSpline(st, buf.data(), got, SmoothAdvance, 0, i == N);
        for (int16_t k = 0; k < got; ++k) {
            TVectorRecord r = buf[k];
            r.Op = OpLine;
            r.Z = 0;
            out.push_back(r);
        }
    }
    return out;
}

// Cuts the corners: an inner point gives way to two points, a third of the way along the segments
// on either side of it. The corner (9,0) between (0,0) and (9,9) becomes (6,0) and (9,3). End
// points and handles stay as they are, so the section still fits its neighbours.
bool SmoothSectionPoints(TSplineSection& s) {
    const int32_t N = s.Handle;
    // The new Handle is 2N - 3, so 6 becomes 9. The largest N accepted is 2501, which gives 4999.
    if (2 * (N - 3) + 3 >= 5000) return false;
    auto at = [&](int32_t a, int32_t b, float f) {
        return TH2RRecord{OpLine, s.E[a].X + f * (s.E[b].X - s.E[a].X),
                          s.E[a].Y + f * (s.E[b].Y - s.E[a].Y)};
    };
    std::vector<TH2RRecord> e{s.E[0], s.E[1], at(1, 2, 2.0f / 3)};
    for (int32_t k = 3; k <= N - 2; ++k) {
        e.push_back(at(k - 1, k, 1.0f / 3));
        e.push_back(at(k - 1, k, 2.0f / 3));
    }
    e.push_back(at(N - 2, N - 1, 1.0f / 3));
    e.push_back(s.E[N - 1]);
    e.push_back(s.E[N]);
    s.E = std::move(e);
    s.Handle = static_cast<int32_t>(s.E.size()) - 1;
    return true;
}

// Thins out points that add little to the shape. Refuses sections of fewer than six points, and
// returns true even when nothing was dropped. At least six entries survive, so the list stays long
// enough for the spline.
bool ReduceSectionPoints(TSplineSection& s, int32_t resolution) {
    const int32_t N = s.Handle;
    if (N < 7) return false;
    // The tolerance grows as the resolution falls: 4800 gives about 0.0053 and 2400 about 0.0106.
    // The lower bound of 1 prevents a division by zero.
    const double tol = 25.4 / std::max(resolution, 1);
    std::vector<bool> kept(static_cast<size_t>(N) + 1, true);
    // Twice the area of the triangle a, b, c, which is 0 when the three lie on one line.
    auto area2 = [&](int32_t a, int32_t b, int32_t c) {
        return std::fabs((static_cast<double>(s.E[b].X) - s.E[a].X) * (s.E[c].Y - s.E[a].Y) -
                         (static_cast<double>(s.E[b].Y) - s.E[a].Y) * (s.E[c].X - s.E[a].X));
    };
    auto protectedEntry = [&](int32_t k) {
        return k == 0 || k == 1 || k == 3 || k == N - 2 || k == N - 1 || k == N;
    };
    {
        // First pass, by area: h is the last anchor, m the candidate and i the entry after it. A
        // flat triangle drops m and leaves h in place, so a flat run can grow.
        int32_t h = 1, m = 2;
        for (int32_t i = 4; i <= N - 2; ++i) {
            if (area2(h, m, i) <= tol * tol) {
                if (!protectedEntry(m)) kept[m] = false;
                // A slow bend can look flat at each step. Once the run spans three entries or
                // more, its middle entry is tested against the whole chord and, if it stands out,
                // is kept and becomes the new anchor.
                if (i - h >= 3) {
                    const int32_t k = (h + i) / 2;
                    if (area2(h, k, i) > tol * tol) {
                        kept[k] = true;
                        h = k;
                    }
                }
            } else {
                h = m;
            }
            m = i;
        }
    }
    {
        // Second pass, by distance: m goes if it lies within the tolerance of i in both X and Y,
        // or if its height over the chord h-i, the doubled area divided by the chord length, is
        // below it. It measures the original entries, and clears marks without restoring any.
        int32_t h = 1, m = 2;
        for (int32_t i = 4; i <= N - 2; ++i) {
            bool drop =
                std::fabs(s.E[m].X - s.E[i].X) <= tol && std::fabs(s.E[m].Y - s.E[i].Y) <= tol;
            const double lx = s.E[i].X - s.E[h].X, ly = s.E[i].Y - s.E[h].Y;
            const double l = std::hypot(lx, ly);
            if (!drop && l > 0) drop = area2(h, m, i) / l < tol;
            if (drop && !protectedEntry(m))
                kept[m] = false;
            else if (!drop)
                h = m;
            m = i;
        }
    }
    std::vector<TH2RRecord> e;
    for (int32_t k = 0; k <= N; ++k)
        if (kept[k]) e.push_back(s.E[k]);
    s.E = std::move(e);
    s.Handle = static_cast<int32_t>(s.E.size()) - 1;
    return true;
}

// Includes the handles. Returns -1 if nothing is nearer than 10000. On a tie the lower index wins,
// so a click on the closing point of a closed section yields entry 1, not Handle - 1.
int32_t NearestEntry(const TSplineSection& s, float x, float y) {
    int32_t best = -1;
    float d = 10000.0f;
    for (int32_t k = 0; k <= s.Handle; ++k) {
        const float e = Dist(s.E[k], x, y);
        if (e < d) d = e, best = k;
    }
    return best;
}

// Returns the index of the segment's second point, so an insertion at that index lands between its
// two ends. The lines to the handles are left out; -1 means nothing is nearer than 10000.
int32_t NearestSegment(const TSplineSection& s, float x, float y) {
    int32_t best = -1;
    double d = 10000.0;
    for (int32_t a = 2; a <= s.Handle - 1; ++a) {
        const TH2RRecord& p = s.E[a - 1];
        const TH2RRecord& q = s.E[a];
        const double d1 = Dist(p, x, y), d2 = Dist(q, x, y), L = Dist(p, q.X, q.Y);
        double e;
        // Farther from one end than the segment is long: the click is measured to the nearer end
        // instead of to the line.
        if (d1 > L || d2 > L) {
            e = std::min(d1, d2);
        } else {
            // The distance to the line is d1 times the sine of the angle at p. For p (0,0), q
            // (10,0) and a click at (4,3), d1 is 5, the cross product 30 and the lengths 50, so e
            // is 3. The floor of 0.0001 covers a click exactly on p.
            const double ux = p.X - x, uy = p.Y - y, vx = q.X - p.X, vy = q.Y - p.Y;
            const double lengths = std::max(std::hypot(ux, uy) * std::hypot(vx, vy), 0.0001);
            e = d1 * std::fabs(ux * vy - uy * vx) / lengths;
        }
        if (e < d) d = e, best = a;
    }
    return best;
}

// ---- The editor ----------------------------------------------------------------------------

namespace {

// Steps is the number of pieces per span of the curve, and Resolution sets the tolerance for the
// next thinning.
struct TEditorState {
    TSplineSection S;
    int16_t Steps = 10;
    int32_t Resolution = 4800;
    Str255 File;
};

// Draws the handles, points and curve. A second call removes them only if the points, Steps and
// the view are the same as in the first, so call it before changing any of these and again
// afterwards.
void DrawOverlays(const TEditorState& e) {
    const TSplineSection& s = e.S;
    const int32_t N = s.Handle;
    SetGraphViewPort();
    SetDrawModeColour(7, 12);
    MoveToWorld(s.E[1].X, s.E[1].Y);
    LineToWorld(s.E[0].X, s.E[0].Y);
    MoveToWorld(s.E[N - 1].X, s.E[N - 1].Y);
    LineToWorld(s.E[N].X, s.E[N].Y);
    DrawMarker(8, s.E[0].X, s.E[0].Y);
    DrawMarker(8, s.E[N].X, s.E[N].Y);
    for (int32_t k = 1; k < N; ++k) DrawMarker(1, s.E[k].X, s.E[k].Y);
    const auto curve = SplineCurveRecords(s, e.Steps);
    for (size_t k = 0; k < curve.size(); ++k) {
        if (k == 0)
            MoveToWorld(curve[k].X, curve[k].Y);
        else
            LineToWorld(curve[k].X, curve[k].Y);
    }
    ResetDrawMode();
    ResetViewPort();
}

// The stored value is a float; it is rounded and held at 1 or more because it is used as a
// divisor.
int32_t GroupResolution() {
    float f = 0;
    ReadParamGroup(23, &f, 4);
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(f)));
}

bool Pick(TH2RRecord& p) {
    InputPoint(GetText(32, -39), p);
    return p.Op == 10;
}

// The point (or handle) at index follows the mouse; true when accepted with the left button.
bool Drag(TEditorState& e, int32_t index, int16_t prompt) {
    TSplineSection& s = e.S;
    ShowPrompt(GetText(prompt, -39));
    // A handle hangs on its end point by one line, while an inner point is tied to both
    // neighbours. End points themselves must not be passed in: their neighbours would include a
    // handle.
    const bool handle = index == 0 || index == s.Handle;
    const int32_t from = handle ? (index == 0 ? 1 : s.Handle - 1) : index - 1;
    const int32_t to = handle ? from : index + 1;
    auto rubber = [&](float x, float y) {
        SetGraphViewPort();
        SetDrawModeColour(7, 12);
        MoveToWorld(s.E[from].X, s.E[from].Y);
        LineToWorld(x, y);
        if (!handle) LineToWorld(s.E[to].X, s.E[to].Y);
        DrawMarker(1, x, y);
        ResetDrawMode();
        ResetViewPort();
    };
    float x = s.E[index].X, y = s.E[index].Y;
    WaitMouseRelease();
    rubber(x, y);
    bool accepted = false;
    for (;;) {
        TrackMouseInView();
        const uint8_t b = GetMouseButtons();
        const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        if (mx != x || my != y) {
            // The first call removes the line at the old position and the second draws it at the
            // new one, so x and y must change between them.
            rubber(x, y);
            x = mx, y = my;
            rubber(x, y);
        }
        if (b == 2 || TrackedKey(13)) {
            accepted = true;
            break;
        }
        if (b != 0 || TrackedKey(27)) break;
    }
    // Takes off the last rubber line, whether the drag was accepted or cancelled.
    rubber(x, y);
    WaitMouseRelease();
    // The entry is written only on acceptance; during the drag the position lives in x and y
    // alone.
    if (accepted) {
        s.E[index].X = x, s.E[index].Y = y;
        if (!handle) s.E[index].Op = OpLine;
    }
    return accepted;
}

// Saves either the flattened curve or the bare points. Handles are not saved; LoadSection computes
// them afresh.
void WriteSection(const TEditorState& e, bool curve) {
    std::vector<TVectorRecord> out;
    if (curve) {
        out = SplineCurveRecords(e.S, e.Steps);
    } else {
        for (int32_t k = 1; k < e.S.Handle; ++k) out.push_back(V(e.S.E[k], e.S.E[k].Op));
    }
    SaveRecords(e.File.view(), out, false);
    SetGraphViewPort();
    SetDrawModeColour(13, CurrentLayerColour());
    for (size_t k = 0; k < out.size(); ++k) {
        if (k == 0)
            MoveToWorld(out[k].X, out[k].Y);
        else
            LineToWorld(out[k].X, out[k].Y);
    }
    ResetDrawMode();
    ResetViewPort();
}

void StepsCommand(TEditorState& e) {
    float v = e.Steps;
    uint8_t result = 0;
    StepperDialogFloat(GetText(1231, -39), 2, v, 2, 80, 1, result);
    const int16_t steps = static_cast<int16_t>(std::clamp<long>(std::lround(v), 2, 80));
    // The curve depends on Steps, so the old overlay is removed before the new value is stored.
    if (result != 3 && steps != e.Steps) {
        DrawOverlays(e);
        e.Steps = steps;
        DrawOverlays(e);
    }
}

// One command of the editor; true when the editor ends (written is then set for 657 and 658).
bool RunEditorCommand(TEditorState& e, uint16_t command, bool& written) {
    TSplineSection& s = e.S;
    TH2RRecord p{};
    switch (command) {
    case 651:
        // More than three points are required, so at least three remain after the deletion.
        if (s.Handle > 4 && Pick(p)) {
            const int32_t k = NearestEntry(s, p.X, p.Y);
            // Just inner points can be deleted. The range also rejects -1, the handles and the two
            // end points.
            if (k >= 2 && k <= s.Handle - 2) {
                DrawOverlays(e);
                s.E.erase(s.E.begin() + k);
                --s.Handle;
                DrawOverlays(e);
            }
        }
        e.Resolution = GroupResolution();
        break;
    case 652:
        if (s.Handle < 5000 && Pick(p)) {
            const int32_t a = NearestSegment(s, p.X, p.Y);
            if (a >= 2) {
                DrawOverlays(e);
                // The drag works on a copy with the new point already inserted. A cancelled drag
                // leaves the section untouched, and the overlay comes back either way.
                TEditorState scratch = e;
                scratch.S.E.insert(scratch.S.E.begin() + a, TH2RRecord{OpLine, p.X, p.Y});
                ++scratch.S.Handle;
                if (Drag(scratch, a, 1230)) e.S = scratch.S;
                DrawOverlays(e);
            }
        }
        e.Resolution = GroupResolution();
        break;
    case 653:
        if (Pick(p)) {
            const int32_t k = NearestEntry(s, p.X, p.Y);
            const bool handle = k == 0 || k == s.Handle;
            // Handles and inner points can be moved, but not the end points: the rest of the
            // contour joins on there.
            if (handle || (k >= 2 && k <= s.Handle - 2)) {
                DrawOverlays(e);
                TEditorState scratch = e;
                if (Drag(scratch, k, handle ? 1229 : 1230)) e.S = scratch.S;
                DrawOverlays(e);
            }
        }
        e.Resolution = GroupResolution();
        break;
    case 654: {
        TSplineSection t = s;
        if (!SmoothSectionPoints(t)) {
            ShowError(GetText(1232, -40));
        } else {
            DrawOverlays(e);
            s = t;
            DrawOverlays(e);
        }
        e.Resolution = GroupResolution();
        break;
    }
    case 655:
        StepsCommand(e);
        break;
    case 656: {
        TSplineSection t = s;
        if (!ReduceSectionPoints(t, e.Resolution)) {
            ShowError(GetText(1233, -40));
        } else {
            DrawOverlays(e);
            s = t;
            DrawOverlays(e);
            // Repeating the command thins harder, as half the resolution doubles the tolerance.
            // Commands 651 to 654 read the resolution from the parameters again and so end this
            // progression.
            e.Resolution = std::max<int32_t>(1, e.Resolution / 2);
        }
        break;
    }
    case 657:
    case 658:
        DrawOverlays(e);
        // 657 saves the points and 658 the curve; 659 below ends without writing, so the file
        // keeps its former content.
        WriteSection(e, command == 658);
        written = true;
        return true;
    case 659:
        DrawOverlays(e);
        return true;
    case 1092:
        FrameServices.EditScreenColours();
        PressMarkButton();
        DrawOverlays(e);
        break;
    case 1101:
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
        if (command == 1106)
            ZoomOut3x(Str255(), 2);
        else if (command == 1107)
            ZoomWindow(Str255(), 2);
        else if (command == 1111)
            ZoomToExtents(Str255(), 2);
        else if (command != 1101)
            RedrawViewKind(2);
        DrawOverlays(e);
        break;
    default:
        break;
    }
    return false;
}

} // namespace

// Returns true only if the file was written. The refusals come before any program state is
// changed, so they have nothing to restore.
bool RunSplineEditor(std::string_view file) {
    if (Confirm3DStrip(file) == 1) return false;
    TEditorState e;
    e.File = Str255(file);
    if (const int refusal = LoadSection(file, e.S); refusal != 0) {
        ShowError(GetText(static_cast<int16_t>(refusal), -40));
        return false;
    }
    e.Steps = std::clamp<int16_t>(Geo.CurveQuality, 2, 80);
    DrawOverlays(e);
    const uint8_t savedMark = Drawing.MarkActive;
    const int16_t menuMode = Program.MenuMode;
    ScreenLayout.FrameMode = 2;
    FrameServices.SetGraphicMode(0);
    FrameServices.RestoreMainScreen(24);
    Drawing.MarkActive = 0;
    bool written = false;
    for (;;) {
        // Without a menu loop to supply commands, the editor removes its overlay and ends
        // unwritten.
        if (!FrameServices.ShowMainMenuLoop) {
            DrawOverlays(e);
            break;
        }
        FrameServices.ShowMainMenuLoop();
        const uint16_t command = Program.CurrentCommand;
        if (command >= 9999) {
            DrawOverlays(e);
            break;
        }
        // View commands run with the caller's mark state, the other commands with it switched off.
        if (command >= 1101 && command <= 1111) Drawing.MarkActive = savedMark;
        const bool ended = RunEditorCommand(e, command, written);
        Drawing.MarkActive = 0;
        if (ended) break;
    }
    Drawing.MarkActive = savedMark;
    ScreenLayout.FrameMode = 1;
    FrameServices.SetGraphicMode(7);
    Program.Workspace = WorkspaceDrawing;
    Program.MainFrameActive = 1;
    FrameServices.RestoreMainScreen(menuMode);
    return written;
}

// The three picks give the two ends of the section and the side of the contour it runs along.
// Choosing the same record for both ends edits the whole contour.
void RunContourSectionEdit() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p1{};
    InputPoint(GetText(50, -39), p1);
    if (p1.Op != 10) return;
    SaveUndoSnapshot(1);
    const Str255 layer = CurrentLayerFileName();
    const Str255 a1 = WorkFile(kVekAR1), a3 = WorkFile(kVekAR3), a4 = WorkFile(kVekAR4);
    bool found = false;
    SelectPathAtPoint(layer.view(), p1, 4, found);
    if (!found) {
        BeepBySoundMode();
        return;
    }
    Drawing.MarkActive = 1;
    int32_t i1 = -1, i2 = -1, i3 = -1;
    FindNearestRecord(a1.view(), p1, i1, 2);
    std::vector<TVectorRecord> v;
    LoadRecords(a1.view(), v);
    const int32_t n = static_cast<int32_t>(v.size());
    // Returns the selected path from its work file to the layer. An exit after the selection must
    // go through this, or the path would be missing from the layer.
    auto putBack = [&] {
        CopyVectorFileEx(a1.view(), layer.view(), 4, CurrentLayerColour());
        CreateEmptyFile(a1.view());
        Drawing.MarkActive = 0;
        RefreshCurrentLayerCount();
    };
    TH2RRecord p2{};
    InputPoint(GetText(51, -39), p2);
    if (p2.Op != 10) {
        putBack();
        return;
    }
    FindNearestRecord(a1.view(), p2, i2, 2);
    if (i2 < i1) std::swap(i1, i2);
    if (i1 == i2) {
        // The editor works directly on the selected path's file, so putBack delivers the edited
        // contour, or the unchanged one if nothing was written.
        RunSplineEditor(a1.view());
        putBack();
        return;
    }
    TH2RRecord p3{};
    InputPoint(GetText(52, -39), p3);
    if (p3.Op != 10) {
        putBack();
        return;
    }
    FindNearestRecord(a1.view(), p3, i3, 2);
    // The third pick lies between the ends, or else the section runs the other way round through
    // the start point. That is possible only on a closed contour.
    const bool inner = i1 <= i3 && i3 < i2;
    const bool closed = n > 1 && SamePointXY(v.front(), v.back());
    if (!closed && !inner) {
        ShowError(GetText(1235, -40));
        putBack();
        return;
    }
    // Both forms ask for at least three records, the minimum LoadSection accepts. The way round
    // holds n - i2 + i1 records: with n = 10, i1 = 2 and i2 = 7 that is 5.
    if ((inner && i2 - i1 <= 1) || (!inner && n - i2 + i1 < 3)) {
        ShowError(GetText(1236, -40));
        putBack();
        return;
    }
    std::vector<TVectorRecord> head, section, tail;
    if (inner) {
        head.assign(v.begin(), v.begin() + i1);
        section.assign(v.begin() + i1, v.begin() + i2 + 1);
        tail.assign(v.begin() + i2 + 1, v.end());
    } else {
        // The way round takes i2 to the end, then 1 to i1; record 0 is skipped because it repeats
        // the last one. In the example these are 7, 8, 9, 1, 2, and the tail is 3 to 7, so the
        // contour now starts and ends at record 7.
        section.assign(v.begin() + i2, v.end());
        for (int32_t k = 1; k <= i1; ++k) {
            TVectorRecord r = v[k];
            if (r.Op == OpMove) r.Op = OpLine;
            section.push_back(r);
        }
        tail.assign(v.begin() + i1 + 1, v.begin() + i2 + 1);
    }
    SaveRecords(a3.view(), section, false);
    const uint8_t frame = Program.MainFrameActive;
    Program.MainFrameActive = 0;
    // The result can be ignored: if nothing was written, the file still holds the section as cut,
    // and the joining below restores the same shape.
    RunSplineEditor(a3.view());
    // The editor sets this flag to 1 when it closes, so the former value is put back here.
    Program.MainFrameActive = frame;
    std::vector<TVectorRecord> edited;
    LoadRecords(a3.view(), edited);
    // A section that now opens the contour must begin with a move; one that follows a head must
    // begin with a line, or the path would break in two.
    if (!inner && !edited.empty()) edited[0].Op = OpMove;
    if (inner && !head.empty() && !edited.empty()) edited[0].Op = OpLine;
    std::vector<TVectorRecord> out = head;
    out.insert(out.end(), edited.begin(), edited.end());
    out.insert(out.end(), tail.begin(), tail.end());
    SaveRecords(a4.view(), out, false);
    DrawVectorFile(a1, 13, Display.ForegroundColor, 0);
    CopyVectorFileEx(a4.view(), layer.view(), 4, CurrentLayerColour());
    DeleteFileIfExists(a4.view());
    // The selected path is emptied after the joined contour has been copied to the layer, which
    // replaces it there.
    CreateEmptyFile(a1.view());
    Drawing.MarkActive = 0;
    RefreshCurrentLayerCount();
}

} // namespace vumo
