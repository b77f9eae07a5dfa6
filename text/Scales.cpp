// Scales and dials: tick walk, tick shapes, label slots and scale files.
#include "text/Scales.h"

#include "platform/Geometry.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace vumo {

namespace {
// A scale file's values may ask for more ticks than anyone engraves: the walk stops there.
constexpr int32_t kMaxScaleTicks = 100000;

// The point turned about (cx, cy); records and lines are packed, so values go in and out.
std::pair<float, float> Rotated(float x, float y, float cx, float cy, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns counter-clockwise: (1, 0) about the origin by 90 degrees becomes (0,
    // 1).
    const double dx = double(x) - cx, dy = double(y) - cy;
    return {static_cast<float>(cx + dx * c - dy * s), static_cast<float>(cy + dx * s + dy * c)};
}

bool Labelled(const TScaleTickLevel& l) {
    return l.Label == 'J' || l.Label == 'j' || l.Label == 'Y' || l.Label == 'y';
}
} // namespace

void SetDefaultScaleLabel(TTextLine& l) {
    l = TTextLine{};
    l.X = l.Y = 0;
    l.FontName = "G1500010.HZE";
    l.CaseMode = 'K';
    l.Height = 10;
    l.WidthMode = 'V';
    l.WidthFactor = 1.0f;
    l.Length = 0;
    l.Slant = 0;
    l.Spacing = 2.5f;
    l.Alignment = 'L';
    l.ArcRadius = 0;
    l.Angle = 0;
    l.Direction = 'P';
    l.LinePitch = 0;
    l.Text = "";
    l.Layer = 0;
    ClearTextLineExtra(l.Frame);
}

// Refills the slots but sets only the count in the header, so its other values stay as the caller
// had them.
void ResetScaleLabels(TScaleLabels& labels) {
    labels.Slots.assign(kScaleLabelSlots, TTextLine{});
    for (TTextLine& l : labels.Slots) SetDefaultScaleLabel(l);
    labels.Header.LineCount = 0;
}

// Gives the shape in local coordinates: the base point is (0, 0) and the tick rises to Y = Length.
// Op 11 opens the outline and op 10 draws on from there. Shape 4 is a triangle standing on the
// base point, shape 5 one with its tip there. An unknown shape gives no records.
std::vector<TVectorRecord> TickShape(const TScaleTickLevel& lv) {
    const float a = lv.Width, b = lv.Length;
    auto R = [](uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; };
    switch (lv.Shape) {
    case 1:
        return {R(11, 0, 0), R(10, 0, b)};
    case 2:
        return {R(11, -a / 2, 0), R(10, a / 2, 0), R(10, a / 2, b), R(10, -a / 2, b),
                R(10, -a / 2, 0)};
    case 3: {
        std::vector<TVectorRecord> out{R(11, a / 2, b / 2)};
        const double steps = std::ceil(2 * kPi * ArcStepsPerRadian(double(a) / 2 + double(b) / 2));
        const int n = std::clamp(static_cast<int>(steps), 8, 360);
        for (int i = 1; i < n; ++i) {
            const double t = 2 * kPi * i / n;
            out.push_back(R(10, static_cast<float>(a / 2 * std::cos(t)),
                            static_cast<float>(b / 2 + b / 2 * std::sin(t))));
        }
        // The start point is repeated exactly rather than computed for the full turn, so rounding
        // leaves no gap in the outline.
        out.push_back(R(10, a / 2, b / 2));
        return out;
    }
    case 4:
        return {R(11, -a / 2, 0), R(10, a / 2, 0), R(10, 0, b), R(10, -a / 2, 0)};
    case 5:
        return {R(11, 0, 0), R(10, a / 2, b), R(10, -a / 2, b), R(10, 0, 0)};
    default:
        return {};
    }
}

// Takes the last level with a spacing and does not compare sizes, so it relies on the levels
// running from coarse to fine: 10, 5, 1, 0, 0 gives 1.
float FinestTickSpacing(const TScaleRecord& r) {
    for (int i = 4; i >= 0; --i)
        if (r.Levels[i].Spacing != 0) return r.Levels[i].Spacing;
    return 1.0f;
}

// Stops at the first level without a positive spacing, so 10, 0, 1 counts as one level.
int CountUsedTickLevels(const TScaleRecord& r) {
    int k = 0;
    while (k < 5 && r.Levels[k].Spacing > 0) ++k;
    return k;
}

namespace {
// The state of one build. The references point at the caller's data, so placing a tick adds
// directly to its records and label slots. Levels decides where the next tick goes and which level
// it has; Place draws it and fills its label slot.
struct TWalk {
    TScaleRecord& r;
    TScaleLabels& labels;
    TScaleTicks& out;
    bool dial;
    int16_t activeLayer;

    // One tick of the level (1..5) at the base point, turned by angle (radians) about the origin.
    void Place(int level, char position, bool label, double angle, float bx, float by) {
        const TScaleTickLevel& lv = r.Levels[level - 1];
        std::vector<TVectorRecord> recs = TickShape(lv);
        for (TVectorRecord& p : recs) {
            if (position == 'I' || position == 'U') {
                p.X += bx;
                p.Y = by - p.Y;
            } else if (position == 'Z') {
                p.X += bx;
                p.Y += by - lv.Length / 2;
            } else {
                p.X += bx;
                p.Y += by;
            }
            // The turn comes after the shift to the base point, so a dial tick placed above the
            // centre travels round the circle and still points along its radius.
            if (angle != 0) {
                const auto [x, y] = Rotated(p.X, p.Y, r.OriginX, r.OriginY, angle);
                p.X = x, p.Y = y;
            }
        }
        out.Records.insert(out.Records.end(), recs.begin(), recs.end());
        ++out.Ticks;
        float tx = bx, ty = by;
        if (angle != 0) std::tie(tx, ty) = Rotated(tx, ty, r.OriginX, r.OriginY, angle);
        out.Placed.push_back({level, tx, ty, static_cast<float>(angle)});
        const int16_t count = labels.Header.LineCount;
        // The count is the index of the next free slot. Once the slots are used up, ticks are
        // still drawn but get no label.
        if (!label || count < 0 || count >= kScaleLabelSlots) return;
        TTextLine& s = labels.Slots[static_cast<size_t>(count)];
        s.X = bx;
        s.Y = by + r.LabelOffset;
        // In a label slot LinePitch holds the tick's angle in radians, not a line distance;
        // AdjustScaleLabel reads it back from here.
        s.LinePitch = static_cast<float>(angle);
        if (angle != 0) {
            const auto [x, y] = Rotated(s.X, s.Y, r.OriginX, r.OriginY, angle);
            s.X = x, s.Y = y;
        }
        // A slot that already has a text keeps its layer when the scale is built again; only empty
        // ones follow the active layer.
        if (s.Text.len == 0) s.Layer = static_cast<uint16_t>(std::max<int16_t>(activeLayer, 0));
        const bool n = r.LabelDirection == 'N';
        const auto degrees = static_cast<float>(angle / kDegree);
        // Takes off a single turn, enough for the angles above 360 that the added half or
        // three-quarter turn makes: 270 + 180 gives 90. Negative angles pass unchanged.
        auto reduce = [](float a) { return a > 360 ? a - 360 : a; };
        // H and V give the label a fixed angle whatever the tick's. K, Z, T and S follow the tick,
        // and K on a dial also bends the text to the radius at which the label sits.
        switch (r.LabelOrientation) {
        case 'H':
            s.ArcRadius = 0, s.Direction = 'P', s.Alignment = 'Z', s.Angle = n ? 0.0f : 180.0f;
            break;
        case 'V':
            s.ArcRadius = 0, s.Direction = 'P', s.Alignment = 'Z', s.Angle = n ? 90.0f : -90.0f;
            break;
        case 'K':
            s.ArcRadius = dial ? r.Radius + r.LabelOffset : 0.0f;
            s.Direction = dial ? 'N' : 'P';
            s.Alignment = 'Z';
            s.Angle = degrees;
            break;
        case 'Z':
        case 'T':
            s.ArcRadius = 0, s.Direction = 'P';
            s.Alignment = n ? 'Z' : 218;
            s.Angle = reduce(n ? degrees : degrees + 180);
            break;
        case 'S':
            s.ArcRadius = 0;
            s.Alignment = n ? 140 : 146;
            s.Angle = reduce(n ? degrees + 90 : degrees + 270);
            break;
        default:
            break;
        }
        labels.Header.LineCount = static_cast<int16_t>(count + 1);
    }

    // The walk over the levels up to the limit; at(pos) gives the base point and angle.
    template <class At> void Levels(float limit, char position, At at) {
        float pos[5];
        bool done[5];
        // Positions start one spacing in, because BuildScale has already placed the tick at 0. The
        // negated test also ends a level whose spacing is not a number.
        for (int i = 0; i < 5; ++i) {
            pos[i] = r.Levels[i].Spacing;
            done[i] = !(pos[i] > 0) || pos[i] > limit;
        }
        auto advance = [&](int i) {
            const float before = pos[i];
            pos[i] += r.Levels[i].Spacing;
            // A spacing too fine to move the position on ends its level.
            done[i] = !(pos[i] > 0) || pos[i] > limit || pos[i] == before;
        };
        while (out.Ticks < kMaxScaleTicks) {
            int m = -1;
            float min = 0;
            // Running from fine to coarse with <= gives a tie to the coarser level, so with
            // spacings 10, 5 and 1 the tick at 5 is one of level 2.
            for (int i = 4; i >= 0; --i)
                if (!done[i] && (m < 0 || pos[i] <= min)) m = i, min = pos[i];
            if (m < 0) return;
            bool label = false;
            // A label is due if any level meeting here asks for one, even when a coarser level
            // without labels gives the tick its shape.
            for (int j = 0; j < 5; ++j)
                if (!done[j] && pos[j] <= min + 0.05f && Labelled(r.Levels[j])) {
                    label = true;
                    break;
                }
            // Levels within 0.05 of each other share one tick, which absorbs rounding from
            // repeated additions such as ten times 0.1. Each finer level is moved on without
            // drawing, and a coarser one takes over as m. With spacings 10, 5 and 1, position 10
            // draws one level 1 tick and the others go on to 15 and 11.
            for (int j = 0; j < 5; ++j) {
                if (j == m || done[j] || !(pos[j] <= min + 0.05f)) continue;
                if (j > m) {
                    advance(j);
                } else {
                    advance(m);
                    m = j;
                }
            }
            float bx = 0, by = 0;
            double angle = 0;
            at(pos[m], bx, by, angle);
            Place(m + 1, position, label, angle, bx, by);
            advance(m);
        }
    }
};
} // namespace

// Restarts the label count but leaves the slots' contents, so on a rebuild the texts return to the
// labelled ticks in the same order. The record is not const because a dial may have its end angle
// changed.
TScaleTicks BuildScale(TScaleRecord& r, int kind, TScaleLabels& labels, int16_t activeLayer) {
    TScaleTicks out;
    labels.Header.LineCount = 0;
    const bool dial = kind == 2;
    TWalk w{r, labels, out, dial, activeLayer};
    const float ox = r.OriginX, oy = r.OriginY;
    if (r.ScaleType == 1) {
        const int n = r.ArcsineDivisions;
        const int k = CountUsedTickLevels(r);
        if (n <= 0 || !(r.Levels[0].Spacing > 0) || k < 1) return out;
        for (int c = -n; c <= n; ++c) {
            // Division c sits at the arcsine of its share of n: with n 10, division 5 lies at 30
            // degrees and division 10 at 90, so the ticks spread out towards the ends.
            const double a = std::asin(std::min(1.0, std::abs(c) / double(n)));
            // The levels take turns outward from the middle: with three in use, divisions 0, 1, 2,
            // 3 get levels 1, 2, 3, 1.
            const int level = std::abs(c) % k + 1;
            const bool label = Labelled(r.Levels[level - 1]);
            if (dial) {
                const double angle = (r.StartAngle - 90) * kDegree + (c > 0 ? -a : a);
                w.Place(level, r.DialPosition, label, angle, ox, oy + r.Radius);
            } else {
                // Half a turn corresponds to the whole length, so the ends lie at plus and minus
                // Length / 2. With length 100 and n 10, division 5 stands at about -16.67.
                const auto x = static_cast<float>(a / kPi * r.Length * (c > 0 ? -1 : 1));
                w.Place(level, r.LinearPosition, label, r.Angle * kDegree, ox + x, oy);
            }
        }
        return out;
    }
    if (!(r.Levels[0].Spacing > 0)) return out;
    const bool label1 = Labelled(r.Levels[0]);
    if (dial) {
        // Dials run clockwise from the start, so the end has to lie below it: start 90 and end 180
        // become end -180 and a sweep of 270. The caller's record keeps the new value.
        if (r.EndAngle > 0 && r.EndAngle > r.StartAngle) r.EndAngle -= 360;
        const float sweep = r.StartAngle - r.EndAngle;
        const float bx = ox, by = oy + r.Radius;
        w.Place(1, r.DialPosition, label1, (r.StartAngle - 90) * kDegree, bx, by);
        w.Levels(sweep, r.DialPosition, [&](float pos, float& x, float& y, double& angle) {
            x = bx, y = by;
            // The base point lies straight above the centre, at 90 degrees, hence the 90 taken
            // off.
            angle = (r.StartAngle - pos - 90) * kDegree;
        });
    } else {
        const double angle = r.Angle * kDegree;
        w.Place(1, r.LinearPosition, label1, angle, ox, oy);
        w.Levels(r.Length, r.LinearPosition, [&](float pos, float& x, float& y, double& a) {
            x = ox + pos, y = oy;
            a = angle;
        });
    }
    return out;
}

// Moves an H or V label so that its frame's edge, not its text point, meets the slot's point. A
// line towards the frame's centre along the tick's angle finds that edge. At angle 0 with the slot
// at Y 50 and a frame from 40 to 50 below it, an H label moves up by 10; with a negative offset it
// stays, its upper edge at the point.
void AdjustScaleLabel(TTextLine& slot, TTextFrame& f, char orientation, float offset) {
    if (orientation != 'H' && orientation != 'V') return;
    const double a = slot.LinePitch;
    const double cx = (double(f.P1X) + f.P3X) / 2, cy = (double(f.P1Y) + f.P3Y) / 2;
    // The line starts 10000 away and ends at the centre, so only the side where it enters the
    // frame can be hit. X runs mirrored to the tick's direction, which suits the ix - slot.X used
    // below for a centred label.
    const double qx = cx - 10000 * std::sin(a), qy = cy - 10000 * std::cos(a);
    const double px[4] = {f.P1X, f.P2X, f.P3X, f.P4X}, py[4] = {f.P1Y, f.P2Y, f.P3Y, f.P4Y};
    bool hit = false;
    double ix = 0, iy = 0;
    for (int e = 0; e < 4 && !hit; ++e) {
        const double ax = px[e], ay = py[e], bx = px[(e + 1) % 4], by = py[(e + 1) % 4];
        const double rx = cx - qx, ry = cy - qy, sx = bx - ax, sy = by - ay;
        const double den = rx * sy - ry * sx;
        if (den == 0) continue;
        const double t = ((ax - qx) * sy - (ay - qy) * sx) / den;
        const double u = ((ax - qx) * ry - (ay - qy) * rx) / den;
        // Leaving out u = 0 counts a corner for one of its two edges only.
        if (t > 0 && t <= 1 && u > 0 && u <= 1) hit = true, ix = qx + t * rx, iy = qy + t * ry;
    }
    if (!hit) return;
    double dx = ix - slot.X, dy = slot.Y - iy;
    if (offset < 0) {
        if (orientation == 'H') dy += double(f.P3Y) - f.P1Y;
        dx = -dx, dy = -dy;
    } else if (orientation == 'V') {
        dx -= double(f.P3X) - f.P1X;
    }
    const auto fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    // Slot and frame move by the same rounded amounts, so they stay together.
    slot.X += fx, slot.Y += fy;
    f.P1X += fx, f.P2X += fx, f.P3X += fx, f.P4X += fx;
    f.P1Y += fy, f.P2Y += fy, f.P3Y += fy, f.P4Y += fy;
}

// Lays out the record, the header and then the parameter part of each filled slot, without frames.
// Kind, mark and the limited count go into copies, so the caller's data stays as it was and the
// written count matches the lines that follow.
std::string ScaleFileBytes(const TScaleRecord& r, int kind, const TScaleLabels& labels) {
    TScaleRecord rec = r;
    rec.Kind = static_cast<uint8_t>(kind);
    rec.Mark = 440;
    TTextHeader h = labels.Header;
    const int32_t n = std::clamp<int32_t>(h.LineCount, 0, kScaleLabelSlots);
    h.LineCount = static_cast<int16_t>(n);
    std::string out(reinterpret_cast<const char*>(&rec), sizeof rec);
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (int32_t i = 0; i < n; ++i)
        out.append(reinterpret_cast<const char*>(&labels.Slots[static_cast<size_t>(i)]),
                   kTextLineParamSize);
    return out;
}

bool LoadScaleFileBytes(std::string_view bytes, TScaleRecord& r, TScaleLabels& labels) {
    // The length is checked before the subtraction, which would wrap for shorter input. The checks
    // come before anything is copied, so a refused file leaves record and labels unchanged.
    if (bytes.size() < kScaleFileHead || (bytes.size() - kScaleFileHead) % kTextLineParamSize != 0)
        return false;
    TTextHeader h;
    std::memcpy(static_cast<void*>(&h), bytes.data() + sizeof(TScaleRecord), sizeof h);
    const size_t n = (bytes.size() - kScaleFileHead) / kTextLineParamSize;
    if (h.LineCount < 0 || static_cast<size_t>(h.LineCount) != n ||
        n > static_cast<size_t>(kScaleLabelSlots))
        return false;
    std::memcpy(static_cast<void*>(&r), bytes.data(), sizeof r);
    labels.Header = h;
    ResetScaleLabels(labels);
    // Set again because the reset put the line count to 0.
    labels.Header = h;
    for (size_t i = 0; i < n; ++i) {
        TTextLine& s = labels.Slots[i];
        std::memcpy(static_cast<void*>(&s), bytes.data() + kScaleFileHead + i * kTextLineParamSize,
                    kTextLineParamSize);
        // The file holds no frames, so each slot starts with a cleared one; the direction is set
        // to P whatever was stored.
        ClearTextLineExtra(s.Frame);
        s.Direction = 'P';
    }
    return true;
}

void NumberScaleLabels(TScaleLabels& labels, int32_t start, int32_t step) {
    const int32_t count = std::clamp<int32_t>(labels.Header.LineCount, 0, kScaleLabelSlots);
    // Start 0 and step 10 give 0, 10, 20 for the filled slots. The sum is formed in 64 bits, so
    // large steps do not overflow.
    for (int32_t i = 0; i < count; ++i)
        labels.Slots[static_cast<size_t>(i)].Text =
            std::to_string(int64_t(start) + int64_t(step) * i);
}

// Copies the look of slot k to the other filled slots. Text, position, Angle, ArcRadius and
// LinePitch stay, since they belong to each label's own tick. An index outside the filled slots
// changes nothing.
void CopyLabelFormat(TScaleLabels& labels, int32_t k) {
    const int32_t count = std::clamp<int32_t>(labels.Header.LineCount, 0, kScaleLabelSlots);
    if (k < 0 || k >= count) return;
    const TTextLine src = labels.Slots[static_cast<size_t>(k)];
    for (int32_t i = 0; i < count; ++i) {
        if (i == k) continue;
        TTextLine& s = labels.Slots[static_cast<size_t>(i)];
        s.FontName = src.FontName;
        s.CaseMode = src.CaseMode;
        s.Height = src.Height;
        s.WidthMode = src.WidthMode;
        s.WidthFactor = src.WidthFactor;
        s.Length = src.Length;
        s.Slant = src.Slant;
        s.Spacing = src.Spacing;
        s.Alignment = src.Alignment;
        s.Direction = src.Direction;
        s.Layer = src.Layer;
    }
}

// Corners relative to the scale's origin at (0, 0), using the tick length of the first level only.
// A dial gives a square: radius 50 and tick 10 reach 60 for A, 55 for Z and 50 otherwise.
std::array<TAreaPoint, 4> ScaleOutline(const TScaleRecord& r, int kind) {
    const float tick = r.Levels[0].Length;
    if (kind == 2) {
        const char p = r.DialPosition;
        const float h = r.Radius + (p == 'A' ? tick : p == 'Z' ? tick / 2 : 0.0f);
        return {TAreaPoint{0, -h, -h}, TAreaPoint{0, h, -h}, TAreaPoint{0, h, h},
                TAreaPoint{0, -h, h}};
    }
    // The arcsine scale lies on both sides of its origin, the even one starts there.
    const float x0 = r.ScaleType == 1 ? -r.Length / 2 : 0.0f;
    const float x1 = r.ScaleType == 1 ? r.Length / 2 : r.Length;
    const char p = r.LinearPosition;
    const float y0 = p == 'U' ? -tick : p == 'Z' ? -tick / 2 : 0.0f;
    const float y1 = p == 'U' ? 0.0f : p == 'Z' ? tick / 2 : tick;
    std::array<TAreaPoint, 4> c{TAreaPoint{0, x0, y0}, TAreaPoint{0, x1, y0}, TAreaPoint{0, x1, y1},
                                TAreaPoint{0, x0, y1}};
    if (r.Angle != 0)
        for (TAreaPoint& q : c) {
            const auto [x, y] = Rotated(q.X, q.Y, 0, 0, r.Angle * kDegree);
            q.X = x, q.Y = y;
        }
    return c;
}

} // namespace vumo
