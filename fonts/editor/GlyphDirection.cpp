/*
 * Finds the contours of a glyph that run the wrong way round and turns just those. OrientGlyphFile
 * drives the work: SplitGlyphPaths cuts the records into paths with a flattened contour each,
 * ContoursAgainstRule flags contours by index, and every flagged path goes through a scratch file
 * to ReverseGlyphPaths. That function first tries to relabel the records exactly and falls back to
 * flattening and arc fitting when the path holds arcs or smooth curves. Ranges, contours and flags
 * share one index, so they must stay the same length and order.
 */
#include "fonts/editor/GlyphDirection.h"

#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "vectordata/CurveFlatten.h"

#include <cmath>
#include <limits>

namespace vumo {

namespace {

constexpr size_t kOrientRecordLimit = 5000;
// Contours from index 500 on are never flagged, though they are still counted when the nesting of
// earlier ones is worked out.
constexpr size_t kOrientPathLimit = 500;
constexpr double kClosedGap = 0.05;
// The step is twice the catch distance, so one step always clears the vertex that caused it.
constexpr double kOnLine = 0.00001, kLineStep = 0.00002;
// Keeps a contour's own leftmost crossing from being counted as lying left of itself.
constexpr double kNestingGap = 0.0005;

bool IsPathPointOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpBezierEnd || op == OpSplineEnd;
}

// Moves the line up until no vertex of the contours lies on it.
double ClearOfVertices(const std::vector<TContour>& contours, double y) {
    // One step can land on another vertex, hence the loop. The guard ends it after 1000 steps, a
    // rise of about 0.02, and the last position is then used as it is.
    for (int guard = 0; guard < 1000; ++guard) {
        bool on = false;
        for (const TContour& c : contours)
            for (const TContourPoint& p : c)
                if (std::fabs(p.y - y) < kOnLine) on = true;
        if (!on) return y;
        y += kLineStep;
    }
    return y;
}

} // namespace

// Walks the records backwards and gives each point a new op. Move A, Line B, Line C becomes Move
// C, Line B, Line A. Move A, Bezier1 P, Bezier2 Q, BezierEnd B becomes Move B, Bezier1 Q, Bezier2
// P, BezierEnd A. With several paths their order is reversed as well.
std::optional<TGlyph> ReverseGlyphRecords(const TGlyph& glyph) {
    TGlyph out;
    out.reserve(glyph.size());
    for (size_t k = glyph.size(); k-- > 0;) {
        TVectorRecord r = glyph[k];
        // A record's op describes the segment that ends at it. Read backwards, a point ends the
        // segment that used to follow it, so the following source record decides the new op; 0
        // stands for the end of the glyph.
        const uint8_t next = k + 1 < glyph.size() ? glyph[k + 1].Op : 0;
        const uint8_t op = r.Op;
        if (op == OpArc || op == OpSmooth || op == OpSmoothPoint) return std::nullopt;
        if (IsPathPointOp(op)) {
            // The last point of a path has no record or a move after it, and so becomes the start
            // of the reversed path.
            if (next == 0 || next == OpMove)
                r.Op = OpMove;
            else if (next == OpLine || next == OpSplineEnd)
                r.Op = OpLine;
            else if (next == OpBezier1)
                r.Op = OpBezierEnd;
            else if (next == OpSplinePoint)
                r.Op = OpSplineEnd;
        } else if (op == OpBezier1 && next == OpBezier2) {
            // The two control points swap roles, since the one nearest the old end is now met
            // first.
            r.Op = OpBezier2;
        } else if (op == OpBezier2 && next == OpBezierEnd) {
            r.Op = OpBezier1;
        } else if (op != OpBezier1 && op != OpBezier2 && op != OpSplinePoint) {
            continue; // other records do not take part in a path
        }
        out.push_back(r);
    }
    return out;
}

void ReverseGlyphPaths(std::string_view file) {
    const TGlyph glyph = LoadGlyphFile(file);
    const Str255 backup = ScratchFileName(file, "R");
    // The exact way: the reversed records are written to the scratch file first and then take the
    // file's name.
    if (auto reversed = ReverseGlyphRecords(glyph)) {
        SaveGlyphFile(backup.view(), *reversed);
        RenameFileIfExists(backup.view(), file);
        return;
    }
    // Arcs and smooth curves: as lines, reversed, and fitted with arcs again.
    FlattenCurves(file, backup.view(), 12, 0);
    ReversePaths(backup.view(), 12);
    // Arc fitting never works finer than 0.005: a setting of 0.001 is raised to 0.005, while 0.02
    // is used as it is.
    const float tolerance = std::max(0.005f, +ReadGroup<TGeneralSettings>().ArcTolerance);
    TScreenProgress rebuildProgress;
    PutPendingError(CleanAndRebuildPathCorners(backup.view(), file, 0, kTwoPiF, tolerance, 5000.0f,
                                               rebuildProgress));
    DeleteFileIfExists(backup.view());
}

// Lays a horizontal line through the middle of each closed contour. The edge at its leftmost
// crossing runs down when the contour is counter-clockwise, and the number of crossings further
// left tells whether the contour lies inside others.
std::vector<bool> ContoursAgainstRule(const std::vector<TContour>& contours) {
    std::vector<bool> flags(contours.size(), false);
    for (size_t i = 0; i < contours.size() && i < kOrientPathLimit; ++i) {
        const TContour& c = contours[i];
        // A closed contour repeats its first point, so even a triangle has four.
        if (c.size() <= 3) continue;
        if (std::fabs(c.front().x - c.back().x) >= kClosedGap ||
            std::fabs(c.front().y - c.back().y) >= kClosedGap)
            continue;
        double ymin = c.front().y, ymax = c.front().y;
        for (const TContourPoint& p : c) ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        // Vertices of all contours are avoided, not just this one's, because the same line is used
        // below to count crossings with the others.
        const double y = ClearOfVertices(contours, (ymin + ymax) / 2);
        // The leftmost crossing of the line with the contour, and whether its edge goes down.
        double left = std::numeric_limits<double>::infinity();
        bool down = false;
        for (size_t k = 1; k < c.size(); ++k) {
            const TContourPoint &a = c[k - 1], &b = c[k];
            // Only edges with ends on different sides of the line count. Horizontal edges drop out
            // here, so the division below never meets a zero height.
            if ((a.y > y) == (b.y > y)) continue;
            const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < left) left = x, down = a.y > b.y;
        }
        if (!std::isfinite(left)) continue;
        // Crossings of all contours left of it: an odd count makes it a hole.
        const double x0 = left - kNestingGap;
        int crossings = 0;
        for (const TContour& o : contours)
            for (size_t k = 1; k < o.size(); ++k) {
                const TContourPoint &a = o[k - 1], &b = o[k];
                if ((a.y > y) == (b.y > y)) continue;
                if (a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) < x0) ++crossings;
            }
        const bool hole = crossings % 2 == 1;
        // Take a counter-clockwise square from 0 to 10: its left edge runs down with nothing to
        // its left, so it is not flagged. A second one from 3 to 7 inside it, with the same sense,
        // has one crossing at X 0, is therefore a hole, and is flagged.
        flags[i] = down == hole; // counter-clockwise hole, or clockwise outer contour
    }
    return flags;
}

// Each record falls into exactly one range and the ranges follow on without gaps, so
// OrientGlyphFile can join the pieces again without losing records. Records before the first move
// open a path too.
TGlyphPaths SplitGlyphPaths(const TGlyph& glyph) {
    TGlyphPaths p;
    TCurveLineStream stream;
    stream.Reset();
    const size_t n = std::min(glyph.size(), kOrientRecordLimit);
    for (size_t k = 0; k < n; ++k) {
        const TVectorRecord& r = glyph[k];
        if (r.Op == OpMove || p.Ranges.empty()) {
            p.Ranges.push_back({k, k});
            p.Contours.emplace_back();
        }
        p.Ranges.back().second = k + 1;
        TContour& c = p.Contours.back();
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) {
            // The stream needs straight records as well, as the starting point of a curve that
            // follows, although their points are added here directly.
            stream.Take(r);
            c.push_back({r.X, r.Y});
            continue;
        }
        const int m = stream.Take(r);
        for (int i = 0; i < m; ++i) c.push_back({stream.Points()[i].X, stream.Points()[i].Y});
    }
    // Records past the sampling limit are joined to the last path: they have no part in the
    // contour test but stay in the glyph.
    if (n < glyph.size() && !p.Ranges.empty()) p.Ranges.back().second = glyph.size();
    return p;
}

bool OrientGlyphFile(std::string_view file) {
    const TGlyph glyph = LoadGlyphFile(file);
    TGlyphPaths paths;
    {
        // Curves sampled coarsely: only the sense of each contour is wanted.
        const int16_t arcResolution = Geo.ArcResolution;
        const uint8_t curveQuality = Geo.CurveQuality;
        Geo.ArcResolution = 5;
        Geo.CurveQuality = 8;
        paths = SplitGlyphPaths(glyph);
        Geo.ArcResolution = arcResolution;
        Geo.CurveQuality = curveQuality;
    }
    const std::vector<bool> flags = ContoursAgainstRule(paths.Contours);
    bool any = false;
    for (bool f : flags) any = any || f;
    // With nothing to turn, the file is left unwritten and the caller need not store or redraw.
    if (!any) return false;
    // ReverseGlyphPaths adds its own "R" to this name, so the two scratch files never collide: a
    // file A.TMP gives AO.TMP here and AOR.TMP there.
    const Str255 scratch = ScratchFileName(file, "O");
    TGlyph out;
    for (size_t i = 0; i < paths.Ranges.size(); ++i) {
        const auto [a, b] = paths.Ranges[i];
        TGlyph piece(glyph.begin() + static_cast<std::ptrdiff_t>(a),
                     glyph.begin() + static_cast<std::ptrdiff_t>(b));
        if (flags[i]) {
            SaveGlyphFile(scratch.view(), piece);
            ReverseGlyphPaths(scratch.view());
            piece = LoadGlyphFile(scratch.view());
        }
        out.insert(out.end(), piece.begin(), piece.end());
    }
    DeleteFileIfExists(scratch.view());
    SaveGlyphFile(file, out);
    return true;
}

} // namespace vumo
