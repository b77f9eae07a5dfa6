// Geometric comparison of glyph outlines for the font import tests: outlines as polylines, the
// largest distance from either one to the other, and FreeType's own outline of a character as
// the reference.
#pragma once

#include "state/VecRecords.h"
#include "tests/toolpath/OffsetGeometry.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {

using Outline = std::vector<Polyline>;

// Lines of flattened records (op 11 starts a polyline, op 10 continues it).
inline Outline OutlineOfRecords(const std::vector<TVectorRecord>& recs) {
    // Only moves and lines are read, so curve records must be flattened beforehand. A line that
    // comes before the first move is dropped, because there is no polyline yet for back() to
    // return.
    Outline o;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove)
            o.push_back({{r.X, r.Y}});
        else if (r.Op == OpLine && !o.empty())
            o.back().push_back({r.X, r.Y});
    }
    return o;
}

// The largest distance of a point of a (its vertices and points every step along its lines) from
// b, and the other way round.
inline double OutlineDistance(const Outline& a, const Outline& b, double step = 0.02) {
    // Measures one direction only. Both are needed: a contour missing from one outline adds
    // nothing when measured from that side and shows up only from the other.
    auto oneWay = [step](const Outline& from, const Outline& to) {
        double worst = 0;
        for (const Polyline& l : from)
            for (size_t i = 0; i < l.size(); ++i) {
                worst = std::max(worst, DistanceTo(l[i], to));
                if (i == 0) continue;
                const double len = std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
                // Rounding down leaves gaps of at least one step. A line of 0.05 with step 0.02
                // gives n = 2 and one extra point at its middle; a line shorter than two steps
                // gets none, as its ends are measured anyway.
                const int n = static_cast<int>(len / step);
                for (int k = 1; k < n; ++k) {
                    const double t = static_cast<double>(k) / n;
                    worst = std::max(worst, DistanceTo({l[i - 1].x + t * (l[i].x - l[i - 1].x),
                                                        l[i - 1].y + t * (l[i].y - l[i - 1].y)},
                                                       to));
                }
            }
        return worst;
    };
    // Two empty outlines are equal. If just one is empty, the huge distance makes any tolerance
    // check fail.
    if (a.empty() || b.empty()) return a.empty() && b.empty() ? 0 : 1e300;
    return std::max(oneWay(a, b), oneWay(b, a));
}

// FreeType's outline of a code point in font units, every curve cut into fine lines.
struct FreeTypeReference {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FreeTypeReference(const std::string& file) {
        FT_Init_FreeType(&lib);
        // A font that cannot be opened leaves face null. Ok() reports this and must be true before
        // UnitsPerEm() or Glyph() is called.
        if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) face = nullptr;
    }
    // The face goes first, since it belongs to the library.
    ~FreeTypeReference() {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    bool Ok() const { return face != nullptr; }
    int UnitsPerEm() const { return face->units_per_EM; }
    Outline Glyph(unsigned long codePoint) const {
        Outline o;
        FT_UInt g = FT_Get_Char_Index(face, codePoint);
        // Index 0 means that the font has no glyph for the character, which gives an empty
        // outline. Without scaling, coordinates stay in font units and no character size has to be
        // set.
        if (g == 0 || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return o;
        // The callbacks are plain function pointers and cannot capture, so their state travels
        // through the user pointer. FreeType passes no start point for a segment, hence the pen.
        struct Ctx {
            Outline* o;
            Pt pen;
        } ctx{&o, {}};
        // Zeroed shift and delta pass the coordinates on unchanged.
        FT_Outline_Funcs f{};
        f.move_to = [](const FT_Vector* to, void* u) {
            auto* c = static_cast<Ctx*>(u);
            c->pen = {static_cast<double>(to->x), static_cast<double>(to->y)};
            c->o->push_back({c->pen});
            // Zero lets the decomposition go on; any other value would stop it.
            return 0;
        };
        f.line_to = [](const FT_Vector* to, void* u) {
            auto* c = static_cast<Ctx*>(u);
            c->pen = {static_cast<double>(to->x), static_cast<double>(to->y)};
            c->o->back().push_back(c->pen);
            return 0;
        };
        f.conic_to = [](const FT_Vector* ctl, const FT_Vector* to, void* u) {
            auto* c = static_cast<Ctx*>(u);
            const Pt a = c->pen, b{static_cast<double>(ctl->x), static_cast<double>(ctl->y)},
                     e{static_cast<double>(to->x), static_cast<double>(to->y)};
            // Starts at 1 because the pen's point is already stored. At k = 64, s is 0 and the
            // last point is exactly e. From (0,0) over (64,128) to (128,0), k = 32 gives (64,64).
            for (int k = 1; k <= 64; ++k) {
                const double t = k / 64.0, s = 1 - t;
                c->o->back().push_back({s * s * a.x + 2 * s * t * b.x + t * t * e.x,
                                        s * s * a.y + 2 * s * t * b.y + t * t * e.y});
            }
            c->pen = e;
            return 0;
        };
        f.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
            auto* c = static_cast<Ctx*>(u);
            const Pt a = c->pen, b{static_cast<double>(c1->x), static_cast<double>(c1->y)},
                     d{static_cast<double>(c2->x), static_cast<double>(c2->y)},
                     e{static_cast<double>(to->x), static_cast<double>(to->y)};
            // The same scheme with cubic weights: halfway, the four points count 1/8, 3/8, 3/8 and
            // 1/8.
            for (int k = 1; k <= 64; ++k) {
                const double t = k / 64.0, s = 1 - t;
                c->o->back().push_back(
                    {s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * d.x + t * t * t * e.x,
                     s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * d.y +
                         t * t * t * e.y});
            }
            c->pen = e;
            return 0;
        };
        // The next load reuses the face's glyph slot, so the points are copied into o here.
        FT_Outline_Decompose(&face->glyph->outline, &f, &ctx);
        // Closed contours: back to each start.
        for (Polyline& l : o)
            if (!l.empty()) l.push_back(l.front());
        return o;
    }
};

// Scales first, so dx and dy are in the scaled units: x = 200 with scale 0.01 and dx = 1 becomes
// 3.
inline Outline Transformed(Outline o, double scale, double dx, double dy = 0) {
    for (Polyline& l : o)
        for (Pt& p : l) p = {p.x * scale + dx, p.y * scale + dy};
    return o;
}

inline double MaxY(const Outline& o) {
    double m = -1e300;
    for (const Polyline& l : o)
        for (const Pt& p : l) m = std::max(m, p.y);
    return m;
}
// Looks at vertices only, including those exactly at y; a line crossing that height adds no point.
// Parts below y, such as a descender, do not affect the result, which is 1e300 if nothing
// qualifies.
inline double MinXAbove(const Outline& o, double y) {
    double m = 1e300;
    for (const Polyline& l : o)
        for (const Pt& p : l)
            if (p.y >= y) m = std::min(m, p.x);
    return m;
}

} // namespace vumo::test
