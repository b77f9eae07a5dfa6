// Letters of the shipped fonts as closed contours for the path engine tests.
#pragma once

#include "tests/toolpath/OffsetGeometry.h"

#include "fonts/HZE.h"
#include "kernel/fonts/HZE_render.h"
#include "vectordata/VecUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vumo::test {

// The closed strokes of a glyph of a shipped font, rendered 20 mm high at x.
inline std::vector<Polyline> GlyphLoops(const char* font, char c, double x) {
    EXPECT_TRUE(SelectTextFont(font));
    TRecordArray out{};
    TGlyphPlacement pl;
    pl.Code = static_cast<uint8_t>(c);
    pl.X = static_cast<float>(x);
    pl.Size = 2;
    pl.OutputArray = &out;
    RenderGlyph(pl);
    std::vector<TVectorRecord> recs(out.Items, out.Items + out.Count);
    FreeRecordArray(out);
    std::vector<Polyline> loops;
    for (const Polyline& p : test::PathsOf(recs))
        if (IsClosed(p, 0.001)) loops.push_back(p);
    return loops;
}

// Every stroke of a text in a shipped font, the letters 12 size apart from x = 0.
inline std::vector<TVectorRecord> TextStrokes(const char* font, const std::string& text,
                                              float size) {
    EXPECT_TRUE(SelectTextFont(font));
    std::vector<TVectorRecord> v;
    float x = 0;
    for (const char c : text) {
        TRecordArray out{};
        TGlyphPlacement pl;
        pl.Code = static_cast<uint8_t>(c);
        pl.X = x;
        pl.Size = size;
        pl.OutputArray = &out;
        RenderGlyph(pl);
        v.insert(v.end(), out.Items, out.Items + out.Count);
        FreeRecordArray(out);
        x += 12 * size;
    }
    return v;
}

} // namespace vumo::test
