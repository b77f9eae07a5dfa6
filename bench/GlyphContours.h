// Letters of the shipped fonts as closed contours for the path engine benchmarks.
#pragma once

#include "fonts/HZE.h"
#include "kernel/fonts/HZE_render.h"
#include "kernel/paths/Intersections.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vumo::bench {

// Appends the closed strokes of one glyph of the selected font, placed at (x, y) with the size
// (drawing units per glyph unit), to out. A glyph whose contours cross themselves or each other
// (a figure eight) is left out; returns whether it was taken.
inline bool AppendGlyphContours(uint8_t code, float x, float y, float size,
                                std::vector<TVectorRecord>& out) {
    TRecordArray rendered{};
    TGlyphPlacement pl;
    pl.Code = code;
    pl.X = x;
    pl.Y = y;
    pl.Size = size;
    pl.OutputArray = &rendered;
    RenderGlyph(pl);
    // A stroke that ends where it starts is a contour.
    std::vector<TVectorRecord> loops;
    for (int32_t i = 0; i < rendered.Count;) {
        int32_t j = i + 1;
        while (j < rendered.Count && rendered.Items[j].Op == OpLine) ++j;
        const TVectorRecord &a = rendered.Items[i], &b = rendered.Items[j - 1];
        if (a.Op == OpMove && j - i > 3 && std::fabs(a.X - b.X) < 0.001f &&
            std::fabs(a.Y - b.Y) < 0.001f)
            loops.insert(loops.end(), rendered.Items + i, rendered.Items + j);
        i = j;
    }
    FreeRecordArray(rendered);
    TRecordArray l{loops.data(), static_cast<int32_t>(loops.size()),
                   static_cast<int32_t>(loops.size())};
    int32_t n = 0;
    SaveRecordArray("GLYPH.TMP", l, n);
    TNoProgress none;
    if (n <= 0 || HasSelfIntersections("GLYPH.TMP", 0, none)) return false;
    out.insert(out.end(), loops.begin(), loops.end());
    return true;
}

} // namespace vumo::bench
