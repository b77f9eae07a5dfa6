// Corner edits: the rounded, notched and chamfered corner, the corner sharpened in a box and two
// segments joined at their crossing, as functions on paths, and their commands.
#include "construct/CornerEdit.h"

#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <memory>

namespace vumo {

namespace {

// Angle from a to b in radians, from -pi to pi. Subtracting in double avoids a further rounding of
// the float coordinates.
double Direction(const TVectorRecord& a, const TVectorRecord& b) {
    return std::atan2(static_cast<double>(b.Y) - a.Y, static_cast<double>(b.X) - a.X);
}

double Length(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// The tolerance applies to each axis separately, so points 0.009 apart in both X and Y still count
// as one at a tolerance of 0.01.
bool Apart(const TVectorRecord& a, const TVectorRecord& b, float tolerance) {
    return std::fabs(a.X - b.X) >= tolerance || std::fabs(a.Y - b.Y) >= tolerance;
}

// The difference of two directions can reach two pi, so it is brought back into -pi to pi to get
// the shorter turn: 170 less -170 degrees is 340, which becomes -20.
double Reduce(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// A share of 0 gives from and 1 gives to. The result is a line record with Z 0, whatever the two
// ends are.
TVectorRecord Along(const TVectorRecord& from, const TVectorRecord& to, double share) {
    return TVectorRecord{OpLine, static_cast<float>(from.X + (to.X - from.X) * share),
                         static_cast<float>(from.Y + (to.Y - from.Y) * share), 0.0f};
}

// T1 followed by the arc's points, the last one exactly the arc's end.
TPath ArcCorner(const TVectorRecord& t1, const TVectorRecord& t2, double radius, double start,
                double sweep) {
    TPath pts{t1};
    TVectorRecord buf[kMaxCurvePoints];
    int16_t n = 0;
    ArcToLines(buf, n, t1.X, t1.Y, 0.0f, static_cast<float>(radius), static_cast<float>(radius),
               static_cast<float>(start), static_cast<float>(sweep));
    pts.insert(pts.end(), buf, buf + n);
    // The computed end may be off by rounding, so it is replaced by t2, on which the next segment
    // starts.
    if (n > 0) pts.back() = TVectorRecord{OpLine, t2.X, t2.Y, 0.0f};
    return pts;
}

} // namespace

float CornerRadiusSetting() {
    return ReadGroup<TGeneralSettings>().CornerRadius;
}

uint8_t CornerKindSetting() {
    return ReadGroup<TGeneralSettings>().CornerKind;
}

void StoreCornerSettings(float radius, uint8_t kind) {
    // The group is read first so that writing it back keeps the other general settings.
    auto g = ReadGroup<TGeneralSettings>();
    g.CornerRadius = radius;
    g.CornerKind = kind;
    WriteGroup(g);
}

// Replaces corner k by a notch arc around the corner, a chamfer or a rounding arc. On false, out
// is unchanged. It must be a different object from path, because it is cleared before path is
// copied into it.
bool RoundCornerAt(const TPath& path, int32_t k, float radius, uint8_t kind, TPath& out) {
    const auto last = static_cast<int32_t>(path.size()) - 1;
    // The last record counts as the same corner as the first, as on a closed path. In a rectangle
    // of 5 records, k = 4 becomes 0, with path[3] before the corner and path[1] after it.
    if (k == last) k = 0;
    if (last < 2 || k < 0 || k > last) return false;
    const TVectorRecord b = path[static_cast<size_t>(k)];
    const TVectorRecord a =
        k == 0 ? path[static_cast<size_t>(last - 1)] : path[static_cast<size_t>(k - 1)];
    const TVectorRecord c = path[static_cast<size_t>(k + 1)];
    // A move after the corner starts another path, so the corner has no outgoing segment.
    if (c.Op == OpMove) return false;
    const double r = radius;
    const double ab = Length(a, b), bc = Length(b, c);
    TPath pts;
    if (kind == CornerNotchArc) {
        if (!Apart(a, b, 0.01f) || !Apart(b, c, 0.01f) || !Apart(a, c, 0.01f)) return false;
        // The notch is an arc centred on the corner itself, so both of its ends lie at the
        // distance r from b. The Apart tests above keep the divisors ab and bc from being zero.
        const TVectorRecord t1 = Along(b, a, r / ab), t2 = Along(b, c, r / bc);
        const double start = Direction(b, t1);
        const double sweep = Reduce(Direction(b, t2) - start);
        pts = ArcCorner(t1, t2, r, start, sweep);
    } else {
        if (!Apart(a, b, 0.02f) || !Apart(b, c, 0.02f) || !Apart(a, c, 0.02f)) return false;
        // The change of direction at b: 0 for a straight run, positive for a turn to the left,
        // close to pi for a path that doubles back.
        const double s = Reduce(Direction(b, c) - Direction(a, b));
        // Close to a full reversal the tangent below grows without bound, so such corners are
        // refused.
        if (std::fabs(s) > kPi - 0.01) return false;
        // Distance from the corner to the points where the arc touches the edges. A turn of 90
        // degrees at radius 5 gives 5, one of 60 degrees gives 5 * tan(30) = 2.89.
        const double t = std::fabs(std::tan(s / 2)) * r;
        // Both touching points have to lie on their edges, so a radius too large for either edge
        // is refused.
        if (ab < t || bc < t) return false;
        const bool left = (static_cast<double>(b.X) - a.X) * (static_cast<double>(c.Y) - a.Y) -
                              (static_cast<double>(b.Y) - a.Y) * (static_cast<double>(c.X) - a.X) >
                          0;
        const TVectorRecord t1 = Along(a, b, (ab - t) / ab), t2 = Along(b, c, t / bc);
        // The angle from the arc's centre to t1. On a path heading east that turns left, the
        // centre lies above t1, so the arc starts at -90 degrees; for a right turn the centre lies
        // below and it starts at 90.
        const double start = Direction(a, b) + (left ? -kPi / 2 : kPi / 2);
        if (kind == CornerChamfer) {
            // The chamfer is the chord of the rounding arc, so it uses the same two touching
            // points and drops the points in between.
            const TVectorRecord end = ArcEndPoint(t1, static_cast<float>(r),
                                                  static_cast<float>(start), static_cast<float>(s));
            pts = {t1, TVectorRecord{OpLine, end.X, end.Y, 0.0f}};
        } else {
            pts = ArcCorner(t1, t2, r, start, s);
        }
    }
    out.clear();
    if (k > 0) {
        out.assign(path.begin(), path.begin() + k);
        out.insert(out.end(), pts.begin(), pts.end());
        out.insert(out.end(), path.begin() + k + 1, path.end());
        return true;
    }
    // At the start of a closed path both its first and last record stand for the corner, so both
    // are replaced and the path closes on t1 again. Chamfering a rectangle of 5 records gives the
    // move to t1, t2, path[1] to path[3] and t1, 6 records in all.
    out.push_back(TVectorRecord{OpMove, pts[0].X, pts[0].Y, path[0].Z});
    out.insert(out.end(), pts.begin() + 1, pts.end());
    out.insert(out.end(), path.begin() + 1, path.begin() + last);
    out.push_back(pts[0]);
    return true;
}

// Finds the corner that two edges would form if the nodes inside the box were taken away: the
// crossing of the segment that enters the box with the one that leaves it. First is set as soon as
// a node lies in the box, so after a false result the caller can tell a path that misses the box
// from one without a usable corner.
bool FindBoxCorner(const TPath& path, float cx, float cy, float hw, float hh, TCornerInBox& c) {
    c = TCornerInBox{};
    const auto n = static_cast<int32_t>(path.size());
    const auto inside = [&](int32_t i) {
        const TVectorRecord& r = path[static_cast<size_t>(i)];
        return IsNodeOp(r.Op) && std::fabs(r.X - cx) <= hw && std::fabs(r.Y - cy) <= hh;
    };
    // Not the plain opposite of inside: records that are no nodes count as neither, so they do not
    // end the run in the box.
    const auto outside = [&](int32_t i) {
        return IsNodeOp(path[static_cast<size_t>(i)].Op) && !inside(i);
    };
    int32_t first = 0;
    while (first < n && !inside(first)) ++first;
    if (first >= n) return false;
    c.First = first;
    int32_t after = first + 1;
    while (after < n && !outside(after)) ++after;
    if (after >= n) return false;
    c.After = after;
    TVectorRecord enterA, enterB;
    const int32_t count = after - first;
    // The path starts inside the box, so the entering segment has to be sought near its end, which
    // makes sense for a closed path alone.
    if (first == 0) {
        if (!IsClosedPath(path)) return false;
        // Looks for the point where the path comes back into the box after having left it. First
        // is then that index, which is larger than After.
        int32_t m = after + 1;
        while (m < n && !inside(m)) ++m;
        if (m >= n) return false;
        c.Wraps = true;
        c.First = m;
        enterA = path[static_cast<size_t>(m - 1)];
        enterB = path[static_cast<size_t>(m)];
        // The box holds n - m records at the end and after at the start. A closed path has its
        // start point in both parts, so 3 records mean two different nodes. With n = 10, m = 8 and
        // after = 2 there are 4.
        if (n - m + after < 3) return false;
    } else {
        enterA = path[static_cast<size_t>(first - 1)];
        enterB = path[static_cast<size_t>(first)];
        // With a single node in the box the entering and leaving segments already meet in it, so
        // there is nothing to sharpen.
        if (count < 2) return false;
    }
    const TVectorRecord& leaveA = path[static_cast<size_t>(after - 1)];
    const TVectorRecord& leaveB = path[static_cast<size_t>(after)];
    float x = 0, y = 0;
    if (!IntersectLines(enterA.X, enterA.Y, enterB.X, enterB.Y, leaveA.X, leaveA.Y, leaveB.X,
                        leaveB.Y, x, y))
        return false;
    c.Corner = TVectorRecord{OpLine, x, y, 0.0f};
    return true;
}

// Needs a corner that FindBoxCorner found in this same path. With First = 3 and After = 6, records
// 3 to 5 give way to the one corner.
TPath SharpenPath(const TPath& path, const TCornerInBox& c) {
    TPath out;
    if (!c.Wraps) {
        out.assign(path.begin(), path.begin() + c.First);
        out.push_back(c.Corner);
        out.insert(out.end(), path.begin() + c.After, path.end());
        return out;
    }
    out.push_back(TVectorRecord{OpMove, c.Corner.X, c.Corner.Y, path[0].Z});
    // In a wrapped path the records from After up to First lie outside the box run and are kept.
    // The corner is put at both ends, so the path stays closed.
    out.insert(out.end(), path.begin() + c.After, path.begin() + c.First);
    out.push_back(c.Corner);
    return out;
}

bool JoinSegmentsAtCrossing(const TPath& path, int32_t k1, int32_t k2, TPath& out) {
    const auto n = static_cast<int32_t>(path.size());
    // An index names the end record of its segment, so it must be at least 1. Neighbouring
    // segments already share a node and are refused.
    if (std::abs(k1 - k2) < 2 || k1 < 1 || k2 < 1 || k1 >= n || k2 >= n) return false;
    const TVectorRecord &a0 = path[static_cast<size_t>(k1 - 1)],
                        &a1 = path[static_cast<size_t>(k1)];
    const TVectorRecord &b0 = path[static_cast<size_t>(k2 - 1)],
                        &b1 = path[static_cast<size_t>(k2)];
    float x = 0, y = 0;
    if (!IntersectLines(a0.X, a0.Y, a1.X, a1.Y, b0.X, b0.Y, b1.X, b1.Y, x, y)) return false;
    const TVectorRecord corner{OpLine, x, y, 0.0f};
    out.clear();
    // The order of the two picks decides which part survives. With k1 = 2 and k2 = 6, records 2 to
    // 5 are cut out and the outer ends meet in the corner. With k1 = 6 and k2 = 2, the same
    // records 2 to 5 are kept and closed into a ring through the corner.
    if (k1 < k2) {
        out.assign(path.begin(), path.begin() + k1);
        out.push_back(corner);
        out.insert(out.end(), path.begin() + k2, path.end());
    } else {
        out.push_back(TVectorRecord{OpMove, x, y, path[0].Z});
        for (int32_t i = k2; i < k1; ++i) out.push_back(AsLine(path[static_cast<size_t>(i)]));
        out.push_back(corner);
    }
    return true;
}

// ---- The commands --------------------------------------------------------------------------

namespace {
// The corner settings dialog; false when cancelled or the radius is too small.
bool AskCornerSettings(float& radius, uint8_t& kind) {
    enum Item : int { kRadius, kCornerKind, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kRadius], GetText(117, -39), 'S', radius, 0.001f, 9999.999f, 8, 3);
    // A stored kind outside 1 to 3 would have no entry in the list, so it is offered as 1.
    SetDialogItem(items[kCornerKind], GetText(1859, -39), 'A', kind >= 1 && kind <= 3 ? kind : 1, 1,
                  3, 8, 0);
    items[kCornerKind].list = std::make_unique<TDropDownList>();
    int e = 0;
    // The entries stand in the order of the kind values, as the chosen position is stored as the
    // kind.
    for (int16_t n : {1860, 2431, 1861})
        items[kCornerKind].list->entries[e++] = ShortString<20>(GetText(n, -20).view());
    ParamDialogHelp(GetText(116, -39), items, kItemCount, Str255("BogenFase"), 0, 0);
    if (DialogEndCode(items) == EndCancel) return false;
    radius = items[kRadius].value;
    kind = static_cast<uint8_t>(std::lround(items[kCornerKind].value));
    // Checked before the settings are stored, so too small a radius ends the command and leaves
    // the old settings in place.
    if (radius < 0.001f) return false;
    StoreCornerSettings(radius, kind);
    return true;
}
} // namespace

void RoundCorners() {
    if (!PrepareActiveLayerForOperation(7)) return;
    float radius = CornerRadiusSetting();
    uint8_t kind = CornerKindSetting();
    if (!AskCornerSettings(radius, kind)) return;
    // One snapshot covers the whole loop, so undo takes back all corners of this run together.
    SaveUndoSnapshot(UndoActiveLayer);
    for (;;) {
        TH2RRecord p;
        if (!PickEditPoint(32, p)) break;
        TPath path;
        // The path is taken out of the layer here. Each way through the rest of the loop must put
        // it back, either with ReplaceTakenPath or with GiveBackPath.
        if (!TakePathAtPoint(p, 4, path)) break;
        int32_t k = 0;
        // The selection holds the path just taken, so the record index found there also applies to
        // path.
        FindNearestRecord(SelectionFileName().view(), p, k, 0);
        TPath rounded;
        if (RoundCornerAt(path, k, radius, kind, rounded)) {
            ReplaceTakenPath(path, rounded);
        } else {
            const TVectorRecord b = path[static_cast<size_t>(k)];
            HideMouseCursor();
            // The marker is drawn in XOR mode, so the second identical drawing after the message
            // removes it. Mode and colour are set again before that, as the message may have
            // changed them.
            SetDrawModeColour(7, 12);
            DrawMarker(1, b.X, b.Y);
            ShowErrorByNumber(1285);
            HideMouseCursor();
            SetDrawModeColour(7, 12);
            DrawMarker(1, b.X, b.Y);
            GiveBackPath(path);
        }
        // Both files are emptied so that the next pick does not find the path of this round.
        CreateEmptyFile(SelectionFileName().view());
        CreateEmptyFile(WorkFile(kVekAR2).view());
    }
    EndEdit();
}

namespace {
struct TBoxCursorSize {
    // Half sizes in screen pixels. They are divided by the view scale when used, so the box looks
    // the same at each zoom.
    int16_t HalfWidth = 20, HalfHeight = 20;
};
TBoxCursorSize BoxCursor;
VUMO_STATE(BoxCursor, Command);

// XOR drawing: a second call with the same values removes the box. A change of position or size
// therefore needs one call before it and one after it.
void DrawBox(float cx, float cy, float hw, float hh) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawWorldRect(TAreaRect{{0, cx - hw, cy - hh}, {0, cx + hw, cy + hh}});
}
} // namespace

void SharpenCornerInBox() {
    if (!PrepareActiveLayerForOperation(7)) return;
    CreateEmptyFile(WorkFile(kVekAR2).view());
    // The scale is a divisor below, so a zero or negative one is replaced by 1.
    const float sx = View.ViewScaleX > 0 ? View.ViewScaleX : 1.0f;
    const float sy = View.ViewScaleY > 0 ? View.ViewScaleY : 1.0f;
    // The box follows the mouse; with Ctrl held it stays and the mouse sets its size.
    Str255 prompt;
    ReadMessageText39(64, prompt);
    ShowPrompt(prompt);
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 line;
    float cx = View.MouseWorldPoint.X, cy = View.MouseWorldPoint.Y;
    // The lambdas read BoxCursor at each call, so they give the new size as soon as it changes.
    auto hw = [&] { return BoxCursor.HalfWidth / sx; };
    auto hh = [&] { return BoxCursor.HalfHeight / sy; };
    DrawBox(cx, cy, hw(), hh());
    bool anchored = false;
    float ax = cx, ay = cy;
    do {
        EditCommandLine(line);
        const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        if (!IsCtrlUp()) {
            // The centre at the moment Ctrl goes down is the anchor. Measuring from it makes the
            // mouse distance the new half size while the box itself stays put.
            if (!anchored) anchored = true, ax = cx, ay = cy;
            // World distance times scale gives pixels, held between 5 and 100: 12 units at 4
            // pixels per unit make a half width of 48.
            const auto w =
                static_cast<int16_t>(std::clamp(std::lround(std::fabs(mx - ax) * sx), 5L, 100L));
            const auto h =
                static_cast<int16_t>(std::clamp(std::lround(std::fabs(my - ay) * sy), 5L, 100L));
            if (w != BoxCursor.HalfWidth || h != BoxCursor.HalfHeight) {
                // The old box has to be removed before the size changes, because DrawBox can only
                // remove it with the values it was drawn with.
                DrawBox(cx, cy, hw(), hh());
                BoxCursor.HalfWidth = w, BoxCursor.HalfHeight = h;
                DrawBox(cx, cy, hw(), hh());
            }
            // In a do-while loop this goes on to the condition, so a mouse button ends the loop
            // even while Ctrl is held.
            continue;
        }
        anchored = false;
        if (mx != cx || my != cy) {
            DrawBox(cx, cy, hw(), hh());
            cx = mx, cy = my;
            DrawBox(cx, cy, hw(), hh());
        }
    } while (GetMouseButtons() == 0);
    // Removes the last box, which is still on the screen when the loop ends.
    DrawBox(cx, cy, hw(), hh());
    ResetDrawMode();
    DrawCommandBar();
    const uint8_t buttons = GetMouseButtons();
    if (buttons != 2) {
        EndEdit();
        return;
    }
    TParsedPoints parsed;
    // Coordinates typed on the command line take precedence over the mouse position, provided that
    // two values were read.
    if (ScanCoordinates(line.view(), parsed) == 2) cx = parsed.p[0].X, cy = parsed.p[0].Y;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath all;
    LoadRecords(CurrentLayerFileName().view(), all);
    const auto n = static_cast<int32_t>(all.size());
    // Walks the layer path by path: s stands on the first record of a path and e on the move that
    // starts the next one, or on n.
    for (int32_t s = 0; s < n;) {
        int32_t e = s + 1;
        while (e < n && all[static_cast<size_t>(e)].Op != OpMove) ++e;
        const TPath path(all.begin() + s, all.begin() + e);
        TCornerInBox corner;
        const bool made = FindBoxCorner(path, cx, cy, hw(), hh(), corner);
        // No node of this path lies in the box, so the search goes on with the next path.
        if (corner.First < 0) {
            s = e;
            continue;
        }
        // The path reaches into the box but yields no corner. The search ends here and does not
        // try a path further on.
        if (!made) break;
        const float far = std::hypot(corner.Corner.X - cx, corner.Corner.Y - cy);
        bool accept = true;
        // Nearly parallel edges can cross far away, so a distant corner is shown and has to be
        // confirmed. With a half height of 20 pixels at scale 4, which is 5 units, the question
        // comes beyond 15 units.
        if (far > 3 * hh()) {
            ShowPrompt(GetText(44, -39));
            const TVectorRecord centre{OpLine, cx, cy, 0.0f};
            DrawSegmentXor(centre, corner.Corner, 12);
            accept = AskYesNoKey();
            DrawSegmentXor(centre, corner.Corner, 12);
            ResetDrawMode();
        }
        if (accept) {
            // The old path is first taken out of the layer, and the sharpened one is written only
            // if that succeeded. Otherwise the layer could hold both.
            TPath rest = all;
            rest.erase(rest.begin() + s, rest.begin() + e);
            if (RewriteActiveLayer(rest)) ReplaceTakenPath(path, SharpenPath(path, corner));
        }
        // One path at most is sharpened per command, even if several run through the box.
        break;
    }
    DrawCommandBar();
    EndEdit();
}

void CornerAtIntersection() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p;
    if (!PickEditPoint(1227, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 5, path)) {
        EndEdit();
        return;
    }
    // Both indexes are used as the end record of a segment: the arrow runs from k - 1 to k, and
    // JoinSegmentsAtCrossing reads them in the same way.
    int32_t k1 = 0, k2 = 0;
    FindNearestRecord(SelectionFileName().view(), p, k1, 1);
    const auto arrow = [&](int32_t k) {
        // Record 0 has no predecessor, so there is no segment to draw.
        if (k < 1) return;
        HideMouseCursor();
        SetDrawModeColour(7, 12);
        DrawDirectionArrow(path[static_cast<size_t>(k - 1)], path[static_cast<size_t>(k)]);
    };
    arrow(k1);
    TH2RRecord q;
    const bool second = PickEditPoint(1228, q);
    if (second) FindNearestRecord(SelectionFileName().view(), q, k2, 1);
    // The arrow is drawn in XOR mode, so this second call removes the one that marked the first
    // segment during the second pick.
    arrow(k1);
    ResetDrawMode();
    TPath joined;
    // If the second pick was cancelled or the segments cannot be joined, the path taken above goes
    // back into the layer unchanged.
    if (second && JoinSegmentsAtCrossing(path, k1, k2, joined))
        ReplaceTakenPath(path, joined);
    else
        GiveBackPath(path);
    EndEdit();
}

void ResetCornerEditState() {
    // Back to the default half sizes of 20 by 20 pixels.
    BoxCursor = TBoxCursorSize{};
}

} // namespace vumo
