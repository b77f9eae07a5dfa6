/*
 * Cuts paths into dashes and gaps, thins points into dots and puts shapes on those dots. Dashing
 * gathers one path at a time with its length, then walks it while a shared walk state carries the
 * current dash from line to line and counts the output against a limit. A dot is a move followed
 * by a line to the same point; the dot pattern and the thinning both produce this form, and the
 * stamping looks for it. The file versions load records, run the in-memory work, save and redraw.
 */
#include "construct/ContourEffects.h"

#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

// Lengths closer than this (mm) are one length: far below what a float coordinate resolves.
constexpr double kDashSlack = 1e-6;

// The walk along one path: the working values, the current dash and the output.
struct TDashWalk {
    double values[kDashValues] = {};
    int count = 1;
    int index = 1; // 1-based, the next value to load
    // What is left of the current dash carries over to the next line, so a dash can bend around a
    // corner.
    double remaining = 0;
    bool draws = true;
    TPath* out = nullptr;
    size_t limit = kDashOutputLimit;
    bool full = false;

    // The sign tells the kind and the absolute value the length: 3 draws for 3, -2 leaves a gap of
    // 2. A zero counts as drawn, which is what makes a dot.
    void NextDash() {
        if (index > count) index = 1;
        remaining = std::fabs(values[index - 1]);
        draws = values[index - 1] >= 0;
        ++index;
    }
    void Put(const TVectorRecord& r) {
        // Set only by the record that would go past the limit, so an output of exactly that size
        // still succeeds.
        if (out->size() >= limit) {
            full = true;
            return;
        }
        out->push_back(r);
    }
};

// A count out of range becomes 1, and a single value is never walked, so such a pattern copies the
// path.
int UsedCount(const TDashPattern& p) {
    return p.Count >= 1 && p.Count <= kDashValues ? p.Count : 1;
}

// The sum of the absolute values in use (what the stored total should be).
double UsedTotal(const TDashPattern& p) {
    double t = 0;
    for (int k = 0; k < UsedCount(p); ++k) t += std::fabs(static_cast<double>(p.Values[k]));
    return t;
}

void EmitPath(const TPath& pts, double length, const TDashPattern& pattern, bool stretch,
              TDashWalk& w) {
    const int n = UsedCount(pattern);
    const double total = UsedTotal(pattern);
    w.count = n;
    for (int k = 0; k < kDashValues; ++k) w.values[k] = pattern.Values[k];
    // A pattern without length cannot advance along a path: the path is copied as it is.
    const bool walks = n > 1 && total > 0 && std::isfinite(total);
    if (walks && stretch) {
        // Length 23 with pattern 3, -2 gives m = 5, and the values shrink by 0.92 to 2.76 and
        // -1.84, so five repeats fill 23. Below two repeats the pattern stays as it is.
        const double m = std::round(length / total);
        if (m >= 2)
            for (int k = 0; k < n; ++k) w.values[k] *= length / m / total;
    }
    TVectorRecord prev{};
    for (const TVectorRecord& p : pts) {
        if (w.full) return;
        if (p.Op == OpMove) {
            // Every path begins again with the first value, whatever the one before had left over.
            w.index = 1;
            w.NextDash();
            w.Put(p);
        } else if (walks) {
            double d =
                std::hypot(static_cast<double>(p.X) - prev.X, static_cast<double>(p.Y) - prev.Y);
            double px = prev.X, py = prev.Y;
            const double ux = d > 0 ? (p.X - px) / d : 0, uy = d > 0 ? (p.Y - py) / d : 0;
            // A dash that ends on the line's end within the float noise of the stretched values
            // ends there: taking the remainder for a new dash would leave a zero-length one.
            while (d > w.remaining + kDashSlack && !w.full) {
                px += ux * w.remaining;
                py += uy * w.remaining;
                const float qx = static_cast<float>(px), qy = static_cast<float>(py);
                if (w.draws)
                    w.Put({p.Op, qx, qy, p.Z});
                else
                    w.Put({OpMove, qx, qy, 0.0f});
                // A zero value leaves d unchanged, but the loop still ends: the total is above
                // zero, so each round through the pattern shortens d.
                d -= w.remaining;
                w.NextDash();
            }
            // A line of no length neither draws nor uses up the dash.
            if (d != 0) {
                if (w.draws) w.Put(p);
                // The slack lets d exceed the remainder slightly, hence the floor at 0.
                w.remaining = std::max(w.remaining - d, 0.0);
            }
        } else {
            w.Put(p);
        }
        prev = p;
    }
}

} // namespace

// A path is collected whole before it is walked, because stretching needs its full length first.
// Records that are neither moves nor lines drop out.
bool ApplyDashPattern(const TPath& input, const TDashPattern& pattern, bool stretch, TPath& out,
                      size_t outputLimit) {
    out.clear();
    TDashWalk w;
    w.out = &out;
    w.limit = outputLimit;
    for (int k = 0; k < kDashValues; ++k) w.values[k] = pattern.Values[k];
    w.count = UsedCount(pattern);
    w.index = 1;
    w.NextDash();
    TPath pts;
    double length = 0;
    TVectorRecord prev{};
    bool first = true;
    for (const TVectorRecord& r : input) {
        if (r.Op == OpMove) {
            if (!first) {
                EmitPath(pts, length, pattern, stretch, w);
                if (w.full) break;
                pts.clear();
                length = 0;
            }
            first = false;
            prev = r;
            pts.push_back(r);
        } else if (IsLineOp(r.Op)) {
            if (!pts.empty())
                length += std::hypot(static_cast<double>(r.X) - prev.X,
                                     static_cast<double>(r.Y) - prev.Y);
            prev = r;
            pts.push_back(r);
        }
    }
    // The last path has no move after it to trigger its output. Empty input gets here too and
    // yields an empty, successful result.
    if (!w.full) EmitPath(pts, length, pattern, stretch, w);
    if (w.full) out.clear();
    return !w.full;
}

bool ApplyDashPatternToFile(std::string_view source, std::string_view target,
                            const TDashPattern& pattern, bool stretch, size_t outputLimit) {
    TPath in;
    // A source that cannot be loaded ends here, before anything is erased.
    if (!LoadRecords(source, in)) return false;
    EraseRecords(in);
    TPath out;
    // The result goes through a work name first, so the target (often the source itself) is
    // only replaced by a complete file.
    const Str255 work = WorkFile(kVekAR2);
    // Saving is tried only when the pattern was applied, so a result over the limit never reaches
    // the work file.
    if (!ApplyDashPattern(in, pattern, stretch, out, outputLimit) ||
        !SaveRecords(work.view(), out, false)) {
        DrawRecordsInColour(in, 12);
        ShowErrorByNumber(8);
        return false;
    }
    RenameFileIfExists(work.view(), target);
    DrawRecordsInColour(out, 12);
    return true;
}

// A drawn length of zero and then a gap: spacing 2 on a line of length 5 puts dots at 0, 2 and 4,
// and the rest of the gap puts the next dot 1 into the following line.
TDashPattern DotPattern(float spacing) {
    TDashPattern p{};
    p.Count = 2;
    p.Total = spacing;
    p.Values[0] = 0;
    p.Values[1] = -spacing;
    return p;
}

TPath ThinPointsToDots(const TPath& records, float limit) {
    TPath points;
    for (const TVectorRecord& r : records)
        if (r.Op == OpLine) points.push_back({OpLine, r.X, r.Y, 0.0f});
    std::vector<bool> dropped(points.size(), false);
    const double l2 = static_cast<double>(limit) * limit;
    if (points.size() > 1)
        for (size_t i = 0; i < points.size(); ++i) {
            // A dropped point drops no others: with limit 2, points at 0, 1.5 and 3 leave 0 and 3.
            // Earlier points win, so the input order matters.
            if (dropped[i]) continue;
            for (size_t j = i + 1; j < points.size(); ++j) {
                if (dropped[j]) continue;
                const double dx = points[j].X - points[i].X, dy = points[j].Y - points[i].Y;
                // Squares are compared, and a point exactly at the limit stays.
                if (dx * dx + dy * dy < l2) dropped[j] = true;
            }
        }
    TPath out;
    for (size_t i = 0; i < points.size(); ++i) {
        if (dropped[i]) continue;
        out.push_back({OpMove, points[i].X, points[i].Y, 0.0f});
        out.push_back(points[i]);
    }
    return out;
}

bool ThinPointsToDots(float limit) {
    const Str255 sel = SelectionFileName();
    TPath in;
    LoadRecords(sel.view(), in);
    TPath lines;
    for (const TVectorRecord& r : in)
        if (r.Op == OpLine) lines.push_back(r);
    // Each point is erased as a dot of its own, a move and a line to the same place.
    for (const TVectorRecord& r : lines) EraseRecords({{OpMove, r.X, r.Y, 0}, r});
    if (lines.size() > 5000) {
        if (!AskYesNo(GetText(1097, -80) + "\r\n" + GetText(1098, -80))) {
            DrawRecordsInColour(in, 12);
            return false;
        }
        // After a yes only the first 4999 points go on; the others are not in the saved result.
        lines.resize(4999);
    }
    const TPath dots = ThinPointsToDots(lines, limit);
    if (!SaveRecords(sel.view(), dots, false)) {
        ShowErrorByNumber(8);
        return false;
    }
    DrawRecordsInColour(dots, 12);
    return true;
}

// The shape's box is centred, so a triangle of height 4 runs from -2 to 2. Triangle and rectangle
// repeat their first point to close.
TPath BuildStampShape(uint8_t shape, float width, float height) {
    const float c = width / 2, b = height / 2;
    switch (shape) {
    case 1:
        return {{OpMove, -c, -b, 0}, {OpLine, c, -b, 0}, {OpLine, 0, b, 0}, {OpLine, -c, -b, 0}};
    case 2:
        return {{OpMove, -c, -b, 0},
                {OpLine, c, -b, 0},
                {OpLine, c, b, 0},
                {OpLine, -c, b, 0},
                {OpLine, -c, -b, 0}};
    case 3: {
        auto buf = std::make_unique<TVectorRecord[]>(kMaxCurvePoints + 1);
        int16_t n = 0;
        EllipseInBoxToLines({0, -c, -b}, {0, c, b}, buf.get(), n);
        return TPath(buf.get(), buf.get() + n);
    }
    default:
        return {};
    }
}

// A move is held back until the next record shows whether the two form a dot. An empty shape
// simply removes the dots.
TPath StampShapesAtDots(const TPath& records, const TPath& shape) {
    TPath out;
    bool held = false;
    TVectorRecord move{};
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            held = true; // a move held before is dropped
            move = r;
            continue;
        }
        // Exact comparison works because the dots made above write the same float values into both
        // records.
        if (held && IsLineOp(r.Op) && r.X == move.X && r.Y == move.Y) {
            for (TVectorRecord s : shape) {
                s.X += r.X;
                s.Y += r.Y;
                out.push_back(s);
            }
            held = false;
            continue;
        }
        // The line leads elsewhere, so the held move is a real path start and has to go out first.
        if (held) out.push_back(move);
        held = false;
        out.push_back(r);
    }
    return out;
}

} // namespace vumo
