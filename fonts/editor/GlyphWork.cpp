/*
 * Loads, saves, measures and transforms one glyph held as a vector of records. InkOf walks the
 * records as they are drawn and supplies the measurements for both GlyphExtents and
 * MeasureAndMoveGlyph. IsGlyphPointOp decides which records carry a position, so that shifting and
 * scaling do not mistake an arc's radius for a coordinate. The transforms change the glyph in
 * memory only; callers must save it themselves.
 */
#include "fonts/editor/GlyphWork.h"

#include "platform/Geometry.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <limits>

namespace vumo {

namespace {

// Minimum and maximum start crossed over, so a glyph without ink reports a minimum of 900 and a
// maximum of -900.
constexpr float kExtentsStart = 900.0f;
constexpr size_t kSnapLimit = 10000;

struct TInk {
    float minX = kExtentsStart, minY = kExtentsStart, maxX = -kExtentsStart, maxY = -kExtentsStart;
    bool any = false;
    void Add(float x, float y) {
        // One infinite or undefined coordinate would spoil the extents, so such a point is skipped
        // and does not count as ink.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        any = true;
    }
};

// Walks the glyph as it is drawn: each drawn piece adds the move it starts from (once) and its
// points; Bezier control points count only through the sampled curve.
TInk InkOf(const TGlyph& glyph) {
    TInk ink;
    TCurveLineStream stream;
    stream.Reset();
    // A move is held back until something is drawn from it. A trailing move, or the first of two
    // in a row, therefore never widens the glyph.
    bool pendingMove = false;
    TVectorRecord move{};
    auto fromMove = [&] {
        if (pendingMove) ink.Add(move.X, move.Y);
        pendingMove = false;
    };
    for (const TVectorRecord& r : glyph) {
        switch (r.Op) {
        case OpMove:
            move = r;
            pendingMove = true;
            stream.Take(r);
            break;
        case OpLine:
        case OpLine3D:
        // Spline points count as ink themselves, unlike Bezier control points, which reach the
        // extents only through the sampled curve.
        case OpSplinePoint:
            fromMove();
            ink.Add(r.X, r.Y);
            stream.Take(r);
            break;
        default: {
            const int n = stream.Take(r);
            // A record that yields no samples draws nothing yet and leaves the move pending. A
            // spline end counts as drawn even without samples, and its own point is added below.
            if (n > 0 || r.Op == OpSplineEnd) fromMove();
            for (int i = 0; i < n; ++i) ink.Add(stream.Points()[i].X, stream.Points()[i].Y);
            if (r.Op == OpSplineEnd) ink.Add(r.X, r.Y);
            break;
        }
        }
    }
    return ink;
}

} // namespace

// A dot counts as the start of an extension only after the last folder separator. "GLYPH.DAT" with
// suffix "R" becomes "GLYPHR.TMP", while "OLD.SET\GLYPH" becomes "OLD.SET\GLYPHR.TMP" and keeps
// its folder.
Str255 ScratchFileName(std::string_view file, std::string_view suffix) {
    const size_t folder = file.find_last_of("\\/:");
    const size_t dot = file.find_last_of('.');
    Str255 name(dot != std::string_view::npos && (folder == std::string_view::npos || dot > folder)
                    ? file.substr(0, dot)
                    : file);
    name.Append(suffix).Append(".TMP");
    return name;
}

TGlyph LoadGlyphFile(std::string_view file) {
    TGlyph g;
    // A missing file or one shorter than a single record gives an empty glyph.
    if (FileSizeBytes(file) >= static_cast<int32_t>(sizeof(TVectorRecord)))
        LoadRecordVector(file, g);
    return g;
}

void SaveGlyphFile(std::string_view file, const TGlyph& glyph) {
    TRecordArray a;
    // The array only borrows the vector's records for the save, which is why the pointer is
    // cleared again before the array goes out of scope.
    a.Items = const_cast<TVectorRecord*>(glyph.data());
    a.Count = static_cast<int32_t>(glyph.size());
    a.Capacity = a.Count;
    int32_t written = 0;
    // An empty glyph still replaces the old contents, leaving an empty file that LoadGlyphFile
    // reads back as an empty glyph.
    if (glyph.empty())
        CreateEmptyFile(file);
    else
        SaveRecordArray(file, a, written);
    a.Items = nullptr; // not owned
}

bool IsGlyphPointOp(uint8_t op) {
    return op == OpLine || op == OpMove || (op >= OpBezier1 && op <= OpSmoothPoint) ||
           op == OpSplinePoint || op == OpSplineEnd;
}

TExtentsPairH2R GlyphExtents(const TGlyph& glyph) {
    const TInk ink = InkOf(glyph);
    return TExtentsPairH2R{{OpExtentsMin, ink.minX, ink.minY}, {OpExtentsMax, ink.maxX, ink.maxY}};
}

void ShiftGlyphX(TGlyph& glyph, float x) {
    for (TVectorRecord& r : glyph)
        if (IsGlyphPointOp(r.Op)) r.X -= x;
}

// The shift comes before the factor: Y 10 with t 2 and k 1.5 becomes 18, not 17. For an arc only
// the radius in X is scaled; its other values stay.
void ScaleGlyph(TGlyph& glyph, float t, float k) {
    for (TVectorRecord& r : glyph) {
        if (IsGlyphPointOp(r.Op)) {
            r.X *= k;
            r.Y = (r.Y + t) * k;
        } else if (r.Op == OpArc) {
            r.X *= k;
        }
    }
}

// Ink from 1.5 to 9 is moved left by 1.5 and gives a width of 7.5. The width is taken before the
// move. A glyph of fewer than two records is left alone and measures 0.
float MeasureAndMoveGlyph(TGlyph& glyph) {
    if (glyph.size() < 2) return 0.0f;
    const TInk ink = InkOf(glyph);
    const float minX = ink.any ? ink.minX : 0.0f;
    const float width = ink.any ? std::max(0.0f, ink.maxX - ink.minX) : 0.0f;
    ShiftGlyphX(glyph, minX);
    return width;
}

std::vector<float> GlyphSnapList(const TGlyph& glyph) {
    std::vector<float> list;
    // The current point is carried along because an arc record does not hold its end, which
    // ArcEndPoint works out from the point before it.
    float curX = 0, curY = 0;
    for (const TVectorRecord& r : glyph) {
        if (list.size() >= kSnapLimit) break;
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpBezierEnd || r.Op == OpSmoothPoint) {
            list.push_back(+r.X);
            curX = r.X, curY = r.Y;
        } else if (r.Op == OpArc) {
            TVectorRecord start{OpLine, curX, curY, 0};
            const TVectorRecord end = ArcEndPoint(start, r.X, r.Y, r.Z);
            list.push_back(+end.X);
            curX = end.X, curY = end.Y;
        } else if (IsGlyphPointOp(r.Op)) {
            curX = r.X, curY = r.Y;
        }
    }
    return list;
}

float NearestSnap(const std::vector<float>& list, float x) {
    float best = x, distance = 9999.999f;
    // Strictly smaller distances win, so for x 3 a list of 2 and 4 gives 2. A value 9999.999 or
    // more away is never chosen.
    for (float v : list)
        if (std::fabs(v - x) < distance) distance = std::fabs(v - x), best = v;
    return best;
}

Str255 CharacterText(uint8_t code) {
    if (code == 32) return Str255("\"SPACE\"");
    Str255 t("\"");
    t.Append(std::string_view(reinterpret_cast<const char*>(&code), 1));
    t.Append("\"    ");
    return t;
}

Str255 CharacterDescription(uint8_t code) {
    // Room for three digits and the terminator, enough for the highest code, 255.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(code));
    Str255 t(digits);
    t.Append("  ").Append(CharacterText(code).view());
    return t;
}

bool CharWidthFits(float width) {
    return std::isfinite(width) && width >= 0.0f && width <= kMaxCharWidth;
}

} // namespace vumo
