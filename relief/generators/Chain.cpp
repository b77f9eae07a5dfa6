// The chain's kernel: the lines walked link point by link point, each link's shape turned and
// moved between two link points into its list, and the three lists swept with the wire's profile.
#include "relief/generators/Chain.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Geometry.h"
#include "relief/generators/ProfileSweep.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kPiD = std::numbers::pi;

// Adds only line records, so the caller must already have placed the move or point from which the
// arc continues.
void AppendArc(std::vector<TVectorRecord>& out, float x, float y, float rx, float ry, float start,
               float sweep, bool lifted, float top) {
    std::array<TVectorRecord, kMaxCurvePoints> buf{};
    int16_t n = 0;
    AppendArcPoints(buf.data(), n, x, y, 0, rx, ry, start, sweep);
    for (int16_t i = 0; i < n; ++i) {
        const TVectorRecord& p = buf[size_t(i)];
        // A lifted arc is drawn in X and height: its Y is the fraction of the top it reaches.
        out.push_back(lifted ? TVectorRecord{OpLine3D, p.X, 0, top * p.Y}
                             : TVectorRecord{OpLine, p.X, p.Y, 0});
    }
}

double SegmentXY(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// The shapes for one line, centred on the origin with the link lying along X, so that AppendLink
// has only to turn and shift them. Bar stays empty when no centre bar is wanted.
struct TLinkShapes {
    std::vector<TVectorRecord> Flat, Bar, Standing;
};

// One link between two link points: the next shape turned by the direction's angle (a line
// walked leftwards gives the same links as one walked rightwards) and moved to the middle.
bool AppendLink(const std::vector<TVectorRecord>& shape, const TVectorRecord& a,
                const TVectorRecord& b, size_t capacity, std::vector<TVectorRecord>& list) {
    // An empty shape counts as success, which lets a link without a bar or with an unknown joint
    // type pass through.
    if (shape.empty()) return true;
    // Checked for the whole shape before anything is added, so a full list never ends in part of a
    // shape.
    if (list.size() + shape.size() > capacity) return false;
    // The arctangent of the slope stays within 90 degrees either way, so (0,0) to (2,2) and (2,2)
    // to (0,0) both give 45 degrees. A vertical step is given 90 degrees directly, as its slope
    // would divide by zero.
    const float mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
    const float angle =
        b.X != a.X ? float(std::atan((double(b.Y) - a.Y) / (double(b.X) - a.X))) : float(kPiD / 2);
    const TVectorRecord origin{OpMove, 0, 0, 0};
    for (const TVectorRecord& p : shape) {
        float x = p.X, y = p.Y;
        // Turned while still centred on the origin and only then moved; in the other order the
        // shift would be turned as well.
        RotatePointAbout(x, y, origin, angle);
        list.push_back(TVectorRecord{p.Op, x + mx, y + my, p.Z});
    }
    return true;
}

} // namespace

// Fits the pitch so that a whole number of link pairs fills the line, then changes stretch, and if
// need be radius, to match. Radius 5, thickness 1 and no stretch give a pitch of 8; a line of 100
// then holds 6.25 pairs. Mode 1 takes 6 pairs, pitch 8.333 and stretch 0.333. Mode 3 takes 7 pairs
// and pitch 7.143, for which the radius shrinks to 4.571.
TChainPitch AdjustChainPitch(double lineLength, const TChainSettings& s) {
    const float stretch = std::max(0.0f, s.Stretch);
    const double p = (double(s.Radius) - s.Thickness) * 2 + stretch;
    TChainPitch out{float(p), stretch, s.Radius, 0};
    // Any other rounding mode keeps the natural pitch and leaves Pairs at 0.
    if (s.Rounding < 1 || s.Rounding > 3 || !(p > 0)) return out;
    const double v = lineLength / p / 2;
    double k = 0;
    if (s.Rounding == 1) {
        k = std::nearbyint(v);
    } else if (s.Rounding == 2) {
        k = std::trunc(v);
    } else {
        // Rounds up unless the excess is at most 0.05 of a pair: 6.04 gives 6, 6.25 gives 7.
        const float vf = float(v);
        k = vf - std::trunc(vf) <= 0.05f ? std::nearbyint(vf) : std::trunc(vf) + 1;
    }
    // A line shorter than a link pair still gets one pair rather than a division by zero.
    k = std::max(1.0, k);
    out.Pairs = int32_t(std::min(k, 1e9));
    const double pitch = lineLength / (2 * k);
    const double delta = pitch - p;
    out.Pitch = float(pitch);
    if (delta > 0) {
        out.Stretch = float(stretch + delta);
    } else if (stretch >= -delta) {
        out.Stretch = float(stretch + delta);
    } else {
        out.Stretch = 0;
        // Stretch is used up first. The pitch contains the radius twice, so the radius gives up
        // half of what is still too long.
        out.Radius = float(s.Radius - (-delta - stretch) / 2);
    }
    return out;
}

// A closed outline run clockwise from the upper left: top edge, right half circle, bottom edge,
// left half circle back to the start. Without stretch the straight edges would have no length and
// are left out.
std::vector<TVectorRecord> BuildFlatLinkOutline(float radius, float stretch) {
    const float h = stretch / 2;
    std::vector<TVectorRecord> out{{OpMove, -h, radius, 0}};
    if (stretch > 0) out.push_back({OpLine, h, radius, 0});
    AppendArc(out, h, radius, radius, radius, float(kPiD / 2), float(-kPiD), false, 0);
    if (stretch > 0) out.push_back({OpLine, -h, -radius, 0});
    AppendArc(out, -h, -radius, radius, radius, float(3 * kPiD / 2), float(-kPiD), false, 0);
    return out;
}

std::vector<TVectorRecord> BuildStandingLinkCurve(int16_t curveType, float thickness, float radius,
                                                  float length) {
    const float w = length / 2, t = thickness, top = 2 * thickness;
    std::vector<TVectorRecord> out;
    switch (curveType) {
    case 0:
        out = {{OpMove, -w, 0, top}, {OpLine, w, 0, top}};
        break;
    case 1:
        out = {{OpMove, -w, 0, top}, {OpLine3D, -w, 0, top}, {OpLine3D, w, 0, top}};
        break;
    case 2:
        out.push_back({OpMove, -w, 0, 0});
        // The height climbs in eight steps over half a radius; with thickness 1 it goes from 1.125
        // to 2. The loop after the level stretch brings it down from 2 to 1.
        for (int i = 1; i <= 8; ++i)
            out.push_back({OpLine3D, -w + radius / 2 * float(i) / 8, 0, t * (1 + float(i) / 8)});
        out.push_back({OpLine3D, w - radius / 2, 0, top});
        for (int i = 1; i <= 8; ++i)
            out.push_back(
                {OpLine3D, w - radius / 2 + radius / 2 * float(i) / 8, 0, t * (2 - float(i) / 8)});
        break;
    case 3:
        out.push_back({OpMove, -w, 0, 0});
        // A quarter arc of Y radius 1, so its Y runs from 0 to 1 and AppendArc scales it to the
        // top height. The second arc starts at Y 1 and descends.
        AppendArc(out, -w, 0, radius, 1, float(kPiD), float(-kPiD / 2), true, top);
        out.push_back({OpLine3D, w - radius, 0, top});
        AppendArc(out, w - radius, 1, radius, 1, float(kPiD / 2), float(-kPiD / 2), true, top);
        break;
    default:
        break;
    }
    return out;
}

// Walks one line and sets a link between successive points one pitch apart, measured along the
// line, so a link across a corner spans less than a pitch. A line without length is no error and
// gets no links. The pitch must be positive or the walk would not advance; RasterizeChainGrid
// ensures this by holding the thickness to a third of the radius.
TChainError PlaceChainLinks(const TVectorRecord* line, int32_t count, const TChainSettings& s,
                            TChainLinks& links) {
    if (count < 2) return TChainError::None;
    double length = 0;
    for (int32_t i = 1; i < count; ++i) length += SegmentXY(line[i - 1], line[i]);
    if (!(length > 0)) return TChainError::None;
    const TChainPitch a = AdjustChainPitch(length, s);
    const double pitch = a.Pitch;
    const float linkLength = 2 * a.Radius + a.Stretch;
    TLinkShapes shapes;
    shapes.Flat = BuildFlatLinkOutline(a.Radius, a.Stretch);
    if (s.Centre > 0) shapes.Bar = {{OpMove, 0, a.Radius, 0}, {OpLine, 0, -a.Radius, 0}};
    shapes.Standing = BuildStandingLinkCurve(s.Joint, s.Thickness, a.Radius, linkLength);

    // Each line starts with a flat link, and flat and standing links then alternate.
    bool flatNext = true;
    const auto place = [&](const TVectorRecord& from, const TVectorRecord& to) {
        const bool flat = flatNext;
        flatNext = !flatNext;
        if (flat)
            return AppendLink(shapes.Flat, from, to, kChainLinkRecords, links.Flat) &&
                   AppendLink(shapes.Bar, from, to, kChainBarRecords, links.Bars);
        return AppendLink(shapes.Standing, from, to, kChainLinkRecords, links.Standing);
    };
    // d is the distance walked since the last link point and stays below the pitch between rounds;
    // walk is the position reached, last the previous link point.
    double d = 0;
    TVectorRecord last = line[0], walk = line[0];
    int32_t i = 1;
    while (i < count) {
        const TVectorRecord& b = line[i];
        const double seg = SegmentXY(walk, b);
        if (d + seg > pitch) {
            // The link point lies inside this segment, and i is not advanced, so the rest of the
            // segment is walked again. At pitch 8 a segment of 20 gives points at 8 and 16 and
            // carries 4 over.
            const double f = (pitch - d) / seg;
            const TVectorRecord c{OpLine, float(walk.X + (double(b.X) - walk.X) * f),
                                  float(walk.Y + (double(b.Y) - walk.Y) * f), 0};
            if (!place(last, c)) return TChainError::TooManyLinks;
            last = walk = c;
            d = 0;
            continue;
        }
        d += seg;
        walk = b;
        // The vertex itself is the link point. Resetting d here keeps it below the pitch for the
        // next round.
        if (d == pitch) {
            if (!place(last, b)) return TChainError::TooManyLinks;
            last = b;
            d = 0;
        }
        ++i;
    }
    // A remainder nearly a pitch long (or one that rounding left just short) gets one more link.
    if (d > pitch - double(s.Thickness) / 2 && !place(last, line[count - 1]))
        return TChainError::TooManyLinks;
    return TChainError::None;
}

TChainError BuildChainLinks(const std::vector<TVectorRecord>& records, const TChainSettings& s,
                            TChainLinks& links) {
    links = TChainLinks{};
    size_t start = 0;
    // Runs one past the last record so that the final line, which no move follows, is placed too.
    // The lists are shared by all lines, so their capacity limits the whole chain.
    for (size_t i = 1; i <= records.size(); ++i) {
        if (i < records.size() && records[i].Op != OpMove) continue;
        if (const TChainError e =
                PlaceChainLinks(records.data() + start, int32_t(i - start), s, links);
            e != TChainError::None)
            return e;
        start = i;
    }
    return TChainError::None;
}

TChainError RasterizeChainGrid(const std::vector<TVectorRecord>& records, const TChainSettings& in,
                               TGeneratorGrid& grid, TProgress& progress) {
    TChainSettings s = in;
    // The negated comparisons also refuse NaN. With radius 3 the thickness may be at most 1.
    if (records.size() < 2 || !(s.Radius >= 0.1f) || !(s.Thickness >= 0.05f) ||
        !(s.Thickness <= s.Radius / 3))
        return TChainError::BadSettings;
    s.Centre = std::min(s.Centre, 1.0f);
    TChainLinks links;
    if (const TChainError e = BuildChainLinks(records, s, links); e != TChainError::None) return e;

    const uint8_t type = uint8_t(s.LinkType);
    const auto sweep = [&](const std::vector<TVectorRecord>& list, float height, float offset,
                           bool lowered) {
        // Nothing to sweep counts as done, so a list left empty does not read as a cancel.
        if (list.empty()) return TSweepEnd::Done;
        TProfileCurve curve;
        BuildProfileCurveFromShape(type, curve, 1, 1, height, 0);
        TSweepSettings set;
        set.RoundEnds = true;
        set.Offset = offset;
        // The standing links' top follows the curve's height: the wire is lowered by its peak.
        set.SubtractMax = lowered;
        set.MaxSample = lowered ? GetProfileCurveMax(curve) : 0;
        return SweepProfileAlongPath(list.data(), int32_t(list.size()), curve, set, grid, progress);
    };
    // Curved joints carry their height in the path. Joint 0 is raised by one thickness through the
    // offset instead.
    const bool curved = s.Joint > 0;
    // The first sweep that does not finish skips the rest; what was already swept stays in the
    // grid.
    if (sweep(links.Flat, s.Thickness, s.BaseHeight, false) != TSweepEnd::Done ||
        (s.Centre > 0 &&
         sweep(links.Bars, s.Centre * s.Thickness, s.BaseHeight, false) != TSweepEnd::Done) ||
        sweep(links.Standing, s.Thickness, curved ? s.BaseHeight : s.BaseHeight + s.Thickness,
              curved) != TSweepEnd::Done)
        return TChainError::Cancelled;
    return TChainError::None;
}

} // namespace vumo
