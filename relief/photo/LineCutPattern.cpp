/*
 * Fills a W x H rectangle with rows of waves or families of circles, and prepares path depths and
 * tools for engraving. Waves start as one template row that is thinned, stacked, turned about the
 * centre and clipped last; circles are clipped one by one as they are made. Both go through the
 * same clipper, which appends to the caller's list and shows lack of room by its Full flag. A
 * separate pass turns relative depths into plunges, cuts and lifts.
 */
#include "relief/photo/LineCutPattern.h"

#include "kernel/ToolTable.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kPiD = std::numbers::pi;

TVectorRecord At(uint8_t op, double x, double y) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// One wave row at Y = 0 from x0 on; false when the template list is full.
bool BuildWaveTemplate(int16_t form, double x0, double x1, double h, double A, TPatternList& row) {
    // A is the height from trough to crest, so the zigzag swings by half of it to either side of
    // the row; h is half a wavelength.
    const double a0 = A / 2;
    if (!row.Add(At(OpMove, x0, 0))) return false;
    double x = x0;
    switch (form) {
    case 1:
        return row.Add(At(OpLine, x1, 0));
    case 2:
        x = x0 + h / 2;
        // The end is tested once per full wave, so a row may run past x1. The later clipping
        // removes the excess.
        while (x < x1) {
            if (!row.Add(At(OpLine, x, a0))) return false;
            x += h;
            if (!row.Add(At(OpLine, x, -a0))) return false;
            x += h;
        }
        return true;
    case 3:
        while (x < x1) {
            // The flat top spans 0.35 to 0.65 of the half wave; the slopes fill the rest.
            if (!row.Add(At(OpLine, x + 0.35 * h, a0)) || !row.Add(At(OpLine, x + 0.65 * h, a0)))
                return false;
            x += h;
            if (!row.Add(At(OpLine, x + 0.35 * h, -a0)) || !row.Add(At(OpLine, x + 0.65 * h, -a0)))
                return false;
            x += h;
        }
        return true;
    case 4: {
        // Just under half circles at most: the arc through three points stays a bow.
        const double a = std::min(a0, 0.4999 * h);
        // Geo.ArcResolution is shared state: it is saved here and put back after the loop. A full
        // list therefore ends the loops through room; a return from inside them would leave the
        // resolution changed.
        const int16_t resolution = Geo.ArcResolution;
        Geo.ArcResolution = 10;
        bool room = true;
        TVectorRecord buf[kMaxCurvePoints];
        while (room && x < x1) {
            for (int half = 0; half < 2 && room; ++half) {
                const double xs = x + half * h, sign = half == 0 ? 1 : -1;
                TVectorRecord p1 = At(OpLine, xs, 0);
                const TVectorRecord p2 = At(OpLine, xs + h / 2, sign * a);
                const TVectorRecord p3 = At(OpLine, xs + h, 0);
                float start = 0, sweep = 0, radius = 0;
                ArcFromThreePoints(p1, p2, p3, start, sweep, radius);
                int16_t n = 0;
                // Three points nearly in line give a huge radius. No arc is made then, n stays 0
                // and the end point alone carries the row on.
                if (radius < kNoCircleRadius)
                    ArcToLines(buf, n, static_cast<float>(xs), 0.0f, 0.0f, radius, radius, start,
                               sweep);
                if (n == 0) buf[n++] = p3; // flat: a straight piece
                for (int16_t k = 0; k < n && room; ++k)
                    room = row.Add(At(OpLine, buf[k].X, buf[k].Y));
            }
            x += 2 * h;
        }
        Geo.ArcResolution = resolution;
        return room;
    }
    case 5: {
        TVectorRecord buf[kMaxCurvePoints];
        while (x < x1) {
            for (int half = 0; half < 2; ++half) {
                const double xs = x + half * h, sign = half == 0 ? 1 : -1;
                int16_t n = 0;
                QuadBezierToLines(At(OpLine, xs, 0), At(OpLine, xs + h / 2, sign * a0),
                                  At(OpLine, xs + h, 0), 20, buf, n);
                for (int16_t k = 0; k < n; ++k)
                    if (!row.Add(At(OpLine, buf[k].X, buf[k].Y))) return false;
            }
            x += 2 * h;
        }
        return true;
    }
    case 6: {
        const double b = 0.8 * A;
        TVectorRecord buf[kMaxCurvePoints];
        while (x < x1) {
            int16_t n = 0;
            // One curve covers the whole wave of 2h. Its inner points lie close together in X but
            // on opposite sides of the row, which makes the wave lopsided.
            CubicBezierToLines(At(OpLine, x, 0), At(OpLine, x + 0.95 * h, b), At(OpLine, x + h, -b),
                               At(OpLine, x + 2 * h, 0), 40, buf, n);
            for (int16_t k = 0; k < n; ++k)
                if (!row.Add(At(OpLine, buf[k].X, buf[k].Y))) return false;
            x += 2 * h;
        }
        return true;
    }
    default:
        // The template holds only its opening move, from which the clipper makes no output.
        return true;
    }
}

// The Cohen-Sutherland outcode of a point.
int OutCode(double x, double y, double xmin, double ymin, double xmax, double ymax) {
    int code = 0;
    // The comparisons are strict, so a point exactly on an edge has code 0 and counts as inside. A
    // segment end that was moved onto an edge is thus finished with that edge.
    if (x < xmin) code |= 1;
    if (x > xmax) code |= 2;
    if (y < ymin) code |= 4;
    if (y > ymax) code |= 8;
    return code;
}

// Points per radian of a circle of radius r.
double CirclePointsPerRadian(double r, bool preview) {
    struct TRow {
        double below;
        double preview, file;
    };
    static constexpr TRow kRows[] = {{1, 2, 2},   {2, 2, 4},    {5, 2, 10},   {10, 4, 20},
                                     {20, 8, 40}, {50, 16, 80}, {100, 24, 80}};
    // The rows ascend, so the first limit above r decides. A radius of 15 gets 40 points per
    // radian in a file, about 251 round the circle, and 8 in the preview, about 50.
    for (const TRow& row : kRows)
        if (r < row.below) return preview ? row.preview : row.file;
    return preview ? 32 : 80;
}

// The centre of reference point p on the rectangle (-c, -c) - (W + c, H + c).
void ReferencePoint(int p, double W, double H, double c, double& x, double& y) {
    // Points count row by row from the top left: 1 is (-c, H + c), 5 the middle of the rectangle,
    // 9 is (W + c, -c).
    const double xs[3] = {-c, W / 2, W + c}, ys[3] = {H + c, H / 2, -c};
    x = xs[(p - 1) % 3];
    y = ys[(p - 1) / 3];
}

// The angle at which a circle starts and closes. For every point but 5 it looks away from the
// rectangle, up from the top row, left, right or down from the bottom row, so the seam falls
// outside and does not split the visible arc.
double StartAngleOf(int p) {
    if (p <= 3) return kPiD / 2;
    if (p <= 5) return kPiD;
    if (p == 6) return 0;
    return 1.5 * kPiD;
}

// One family of circles about reference point p, clipped into out.
bool CirclesAbout(int p, double W, double H, const TCircleArgs& args, double d,
                  size_t templateCapacity, TPatternList& out) {
    // Moving a corner point out by c in both X and Y puts it CornerDistance from the corner: 10
    // gives c = 7.07.
    const double c = args.CornerDistance / std::sqrt(2.0);
    double cx = 0, cy = 0;
    ReferencePoint(p, W, H, c, cx, cy);
    double rMax = 0, r0 = 0;
    // With a corner distance the first circle lies one line distance beyond it, otherwise half a
    // line distance from the centre. rMax reaches at least to the farthest corner of the
    // rectangle; circles that miss the rectangle are clipped away.
    if (args.CornerDistance > 0) {
        rMax = std::hypot(W + 2 * c, H + 2 * c);
        r0 = args.CornerDistance + d;
    } else {
        rMax = std::hypot(W, H);
        r0 = d / 2;
    }
    const double start = StartAngleOf(p);
    double sweep = 2 * kPiD;
    TPatternList circle;
    // Room for the opening move, at most kCirclePointLimit - 1 inner points and the closing point.
    circle.Capacity = std::min<size_t>(templateCapacity, kCirclePointLimit + 1);
    for (int64_t i = 0;; ++i) {
        const double r = r0 + static_cast<double>(i) * d;
        if (!(r < rMax)) break;
        // Flipping the sign on each circle after the first makes neighbours run in opposite
        // directions.
        if (i > 0 && args.Alternate) sweep = -sweep;
        const double g = CirclePointsPerRadian(r, args.Preview);
        // The closing point is added on its own at the exact full turn, so the rounded point count
        // leaves no gap. With 40 points per radian, 251.3 rounds to 251: 250 inner points, the
        // last at 6.25 rad, then the closing one at 6.283.
        const int64_t inner = std::min<int64_t>(RoundEven(2 * kPiD * g) - 1, kCirclePointLimit - 1);
        circle.Records.clear();
        circle.Full = false;
        circle.Add(At(OpMove, cx + r * std::cos(start), cy + r * std::sin(start)));
        const double step = (sweep > 0 ? 1.0 : -1.0) / g;
        for (int64_t k = 1; k <= inner; ++k) {
            const double a = start + static_cast<double>(k) * step;
            circle.Add(At(OpLine, cx + r * std::cos(a), cy + r * std::sin(a)));
        }
        circle.Add(At(OpLine, cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep)));
        ClipSegmentToBox(circle.Records, 0, 0, static_cast<float>(W), static_cast<float>(H), out);
        if (out.Full) return false;
    }
    return true;
}

} // namespace

// Appends to out the parts of a polyline that lie inside the box. Every record that is not a move
// counts as a straight line from the record before it, and the output has Z 0. It stops when out
// is full, so callers must check out.Full.
void ClipSegmentToBox(const std::vector<TVectorRecord>& in, float xmin, float ymin, float xmax,
                      float ymax, TPatternList& out) {
    double px = 0, py = 0;
    bool penUp = true;
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            px = r.X;
            py = r.Y;
            penUp = true;
            continue;
        }
        double x1 = px, y1 = py, x2 = r.X, y2 = r.Y;
        // The next segment starts from the unclipped end, not from where this one was cut at the
        // edge.
        px = r.X;
        py = r.Y;
        int c1 = OutCode(x1, y1, xmin, ymin, xmax, ymax);
        int c2 = OutCode(x2, y2, xmin, ymin, xmax, ymax);
        // A segment that starts outside enters the box at a new place and needs its own move. This
        // also covers a path that left the box with the segment before.
        if (c1 != 0) penUp = true;
        bool accepted = false;
        // Each pass moves one outside end onto an edge line, normally four passes at most; the
        // bound keeps rounding from making the loop endless.
        for (int guard = 0; guard < 8; ++guard) {
            if ((c1 | c2) == 0) {
                accepted = true;
                break;
            }
            if ((c1 & c2) != 0) break;
            const bool first = c1 != 0;
            const int c = first ? c1 : c2;
            double x = 0, y = 0;
            // The ends share no code bit here, so they differ along the axis being cut and the
            // divisor is not zero. In a box 0 .. 100, (-10, 40) to (90, 140) is cut first to (0,
            // 50), then to (50, 100).
            if (c & (1 | 2)) {
                x = (c & 1) ? xmin : xmax;
                y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
            } else {
                y = (c & 4) ? ymin : ymax;
                x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
            }
            if (first) {
                x1 = x;
                y1 = y;
                c1 = OutCode(x1, y1, xmin, ymin, xmax, ymax);
            } else {
                x2 = x;
                y2 = y;
                c2 = OutCode(x2, y2, xmin, ymin, xmax, ymax);
            }
        }
        if (!accepted) continue;
        if (penUp) {
            if (!out.Add(At(OpMove, x1, y1))) return;
            penUp = false;
        }
        if (!out.Add(At(OpLine, x2, y2))) return;
    }
}

// Rows are laid out flat, larger than the rectangle, then turned and clipped. When a list fills up
// the result is ListFull, and out may already hold part of the pattern.
TLineCutError BuildWavePattern(float W, float H, const TWaveArgs& args, TPatternList& out,
                               size_t templateCapacity) {
    const double d = args.LineDistance, h = args.Wavelength / 2.0, A = args.Amplitude;
    const double s = args.XOffset;
    // A line distance of 0 would never bring the row loop to its end. Straight rows do not use the
    // wavelength, so form 1 may leave it at 0.
    if (!(d > 0) || !(W > 0) || !(H > 0) || (args.Form != 1 && !(h > 0)))
        return TLineCutError::BadValue;
    const double cx = W / 2.0, cy = H / 2.0;
    // The diagonal is never longer than W + H, so with no X offset the field covers the rectangle
    // at any angle. For 100 x 50, L is 165 and the rows run from -32.5 to 132.5.
    const double L = 1.1 * (static_cast<double>(W) + H) + s;
    const double x0 = cx - L / 2 + s, x1 = cx + L / 2;
    const double y0 = cy - L / 2 - A / 2, y1 = cy + L / 2 + A / 2;

    TPatternList row;
    row.Capacity = templateCapacity;
    if (!BuildWaveTemplate(args.Form, x0, x1, h, A, row)) return TLineCutError::ListFull;

    // Thinned so that rows x points stay below the list (half of it for the cross copy).
    const size_t limit = args.Cross ? out.Capacity / 2 : out.Capacity;
    const double rows = std::trunc((y1 - y0) / d) + 1;
    const double n = static_cast<double>(row.Records.size());
    std::vector<TVectorRecord> tmpl;
    if (limit > 0 && n * rows >= static_cast<double>(limit)) {
        // The added 1 brings the total below the limit even when the division is exact: 1000
        // points x 500 rows against 200000 gives 2.5, so every third point stays, 334 x 500 =
        // 167000. Record 0 is always kept, so the row still begins with its move.
        const size_t k = static_cast<size_t>(std::trunc(n * rows / static_cast<double>(limit))) + 1;
        for (size_t i = 0; i < row.Records.size(); i += k) tmpl.push_back(row.Records[i]);
    } else {
        tmpl = std::move(row.Records);
    }

    TPatternList all;
    all.Capacity = out.Capacity;
    for (int64_t i = 0;; ++i) {
        const double y = y0 + static_cast<double>(i) * d;
        if (!(y < y1) || all.Full) break;
        // Odd rows run backwards, so the template's last point becomes the move and its first the
        // end of the line.
        if (args.Alternate && (i % 2) == 1) {
            for (size_t k = tmpl.size(); k-- > 0;)
                all.Add(At(k + 1 == tmpl.size() ? OpMove : OpLine, tmpl[k].X, tmpl[k].Y + y));
        } else {
            for (const TVectorRecord& t : tmpl) all.Add(At(t.Op, t.X, t.Y + y));
        }
    }
    const TVectorRecord centre = At(OpLine, cx, cy);
    const float angle = args.Angle;
    for (TVectorRecord& r : all.Records) {
        float x = r.X, y = r.Y;
        RotatePoint(x, y, centre, angle);
        r.X = x;
        r.Y = y;
    }
    if (args.Cross) {
        // The count is fixed before the loop because the turned copies go into the same list. Each
        // record is copied first, since adding may relocate the storage.
        const size_t n0 = all.Records.size();
        for (size_t i = 0; i < n0; ++i) {
            TVectorRecord r = all.Records[i];
            float x = r.X, y = r.Y;
            RotatePoint(x, y, centre, static_cast<float>(kPiD / 2));
            r.X = x;
            r.Y = y;
            if (!all.Add(r)) break;
        }
    }
    ClipSegmentToBox(all.Records, 0, 0, W, H, out);
    return all.Full || out.Full ? TLineCutError::ListFull : TLineCutError::None;
}

TLineCutError BuildCirclePattern(float W, float H, const TCircleArgs& args, TPatternList& out,
                                 size_t templateCapacity) {
    const int p = std::clamp<int>(args.RefPoint, 1, 9);
    // The lower bound on the spacing keeps the number of circles finite when the line distance is
    // 0: a width of 400 gives at least 0.1.
    const double d = std::max<double>(args.LineDistance, W / 4000.0);
    if (!(d > 0) || !(W > 0) || !(H > 0)) return TLineCutError::BadValue;
    if (!CirclesAbout(p, W, H, args, d, templateCapacity, out)) return TLineCutError::ListFull;
    if (args.Cross) {
        // The second family starts from the point opposite through the centre, 1 with 9 or 4 with
        // 6. The centre point 5 is its own opposite, so it takes 8 instead.
        static constexpr int kCrossPoint[10] = {0, 9, 8, 7, 6, 8, 4, 3, 2, 1};
        if (!CirclesAbout(kCrossPoint[p], W, H, args, d, templateCapacity, out))
            return TLineCutError::ListFull;
    }
    return TLineCutError::None;
}

// Turns the raster settings into arguments for one of the two builders. Forms outside 1 .. 6 and
// 10 .. 18 add nothing and still return None.
TLineCutError BuildLineCutRecords(const TPhotoRasterParams& s, float W, float H, bool preview,
                                  TPatternList& out) {
    const int16_t form = s.LineCutForm;
    if (form >= 1 && form <= 6) {
        TWaveArgs a;
        // An amplitude below 0.1 percent of the wavelength is drawn as straight lines, which need
        // far fewer points.
        a.Form = s.Amplitude < 0.1f ? int16_t(1) : form;
        a.Alternate = s.AlternateDirection != 0;
        a.Cross = s.CrossPattern != 0;
        a.Angle = static_cast<float>(s.PatternAngle * kPiD / 180.0);
        a.Amplitude = s.Amplitude * s.Wavelength / 100.0f;
        // BuildWavePattern moves the row's start by only half of this value, so XOffset acts as a
        // percentage of the wavelength: 25 with a wavelength of 4 gives 2 here and a shift of 1.
        a.XOffset = s.Wavelength * s.XOffset / 50.0f;
        a.Wavelength = s.Wavelength;
        a.LineDistance = s.LineDistance;
        return BuildWavePattern(W, H, a, out);
    }
    if (form >= 10 && form <= 18) {
        TCircleArgs a;
        a.RefPoint = static_cast<int16_t>(form - 9);
        a.Alternate = s.AlternateDirection != 0;
        a.Preview = preview;
        a.Cross = s.CrossPattern != 0;
        a.CornerDistance = s.CornerDistance;
        a.LineDistance = s.LineDistance;
        return BuildCirclePattern(W, H, a, out);
    }
    return TLineCutError::None;
}

void ShiftRecords(std::vector<TVectorRecord>& records, float dx, float dy) {
    for (TVectorRecord& r : records) {
        r.X = r.X + dx;
        r.Y = r.Y + dy;
    }
}

// Rebuilds a path so that only points deeper than kCutting are cut. Depths not above lower become
// 0, those from upper on become 1. With limits 0.2 and 0.9, depths 0.1, 0.5, 0.95, 0.1 give a move
// and a cut at 0.5, a cut at 1, then a lift on that same spot.
std::vector<TVectorRecord> ThresholdRecords(const std::vector<TVectorRecord>& in, float lower,
                                            float upper) {
    constexpr float kCutting = 0.003f;
    std::vector<TVectorRecord> out;
    out.reserve(in.size() + 2);
    bool first = true, havePrevious = false;
    TVectorRecord previous{};
    for (const TVectorRecord& r : in) {
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) {
            out.push_back(r);
            continue;
        }
        TVectorRecord c = r;
        // A move counts as not cutting, so it ends a running cut like a shallow point does.
        if (c.Op == OpMove) c.Z = 0;
        if (!(c.Z > lower)) c.Z = 0;
        if (c.Z >= upper) c.Z = 1.0f;
        if (c.Z > kCutting) {
            if (first) {
                out.push_back(TVectorRecord{OpMove, c.X, c.Y, 0.0f});
                first = false;
            } else if (havePrevious && previous.Z < kCutting) {
                // After a lift, the path goes to the new point at depth 0 and plunges there,
                // instead of sloping down across the gap.
                out.push_back(TVectorRecord{c.Op, c.X, c.Y, 0.0f});
            }
            out.push_back(c);
            previous = c;
            havePrevious = true;
        } else if (havePrevious && previous.Z > kCutting) {
            // Setting the remembered depth to 0 writes the lift once; further shallow points add
            // nothing, and the next cutting point sees that it must plunge.
            previous.Z = 0;
            out.push_back(previous);
        }
    }
    return out;
}

// The source is read completely before the target is written, and a failed load leaves the target
// alone.
TLineCutError ThresholdPathDepths(std::string_view pathFile, std::string_view targetFile,
                                  float lower, float upper) {
    std::vector<TVectorRecord> in;
    if (!LoadRecords(pathFile, in)) return TLineCutError::FileError;
    const std::vector<TVectorRecord> out = ThresholdRecords(in, lower, upper);
    if (!SaveRecords(targetFile, out, true)) return TLineCutError::FileError;
    return TLineCutError::None;
}

int32_t CountPatternLines(float w, float angle, float H, float W) {
    if (w < 0.001f) return 0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {{0, 0}, {0, H}, {W, H}, {W, 0}};
    double lo = 0, hi = 0;
    for (const auto& p : corners) {
        // The corner's position across the lines, which run at the given angle in radians. At
        // angle 0 only H counts: H = 50 and w = 2 give 25 spacings and a count of 24.
        const double y = p[0] * s + p[1] * c;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    return static_cast<int32_t>(std::trunc((hi - lo) / w)) - 1;
}

float EngravingWidthAtDepth(const TToolRecord& tool, float depth, float scalePercent) {
    // The depth is handed over in the tool's FEt field, so a copy is changed and the caller's tool
    // stays as it was.
    TToolRecord t = tool;
    t.FEt = depth;
    return ToolWidthAtDepth(t) * scalePercent / 100.0f;
}

// Returns a message number, or 0 when the tool passes. Missing basic values are reported before
// the limit on FWi, and the negated comparison there also rejects NaN.
int16_t EngravingToolProblem(const TToolRecord& tool) {
    constexpr uint8_t kEngravingChecks =
        ToolNeedsTip | ToolNeedsFeed | ToolNeedsPlunge | ToolNeedsNumber;
    if (const int16_t m = ToolIncompleteMessage(CheckToolValues(tool, kEngravingChecks))) return m;
    if (!(tool.FWi >= 5.0f)) return 3948;
    return 0;
}

void BuiltInPhotoTool(TToolRecord& tool) {
    // The reset comes first so that no value of the previous tool survives in the fields not set
    // below.
    tool = TToolRecord{};
    tool.Off = 1.0f;
    tool.FrS = 0.001f;
    tool.FWi = 45.0f;
    tool.SnR = 2.0f;
    tool.VXY = 2.0f;
    tool.EVZ = 1.0f;
    tool.Spd = 20000.0f;
    tool.WSt = 1;
    tool.Far = 7;
}

// An index that is neither the built-in one nor 0 .. 199 leaves the tool unchanged, so the caller
// has to pass a record that already holds usable values.
void LoadPhotoTool(int16_t index, TToolRecord& tool) {
    if (index == kPhotoToolIndex)
        BuiltInPhotoTool(tool);
    else if (index >= 0 && index <= 199)
        GetTool(index, tool);
}

} // namespace vumo
