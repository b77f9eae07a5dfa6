// The font editor's whole-font rewrites on stored font files (".HZE"): the font read whole,
// scaled, re-measured, its codes shifted and written back, and each glyph's contours oriented
// and its arcs rounded.
#include "fonts/HZE.h"
#include "fonts/editor/ArcRounding.h"
#include "fonts/editor/FontRewrite.h"
#include "fonts/editor/GlyphDirection.h"
#include "fuzz/FuzzTarget.h"

#include <memory>

namespace vumo::fuzz::font_editor {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HZE", data, size);
    FreeFontBuffers();
    auto font = std::make_unique<THzeFontSource>();
    if (!ReadFontImage("FUZZ.HZE", *font)) return;
    for (int c : {65, 97, size > 0 ? data[0] : 66}) {
        if (c < 32) continue;
        SaveGlyphFile("G.TMP", font->Glyphs[c]);
        OrientGlyphFile("G.TMP");
        RoundGlyphArcRecords(font->Glyphs[c]);
    }
    ScaleFontImage(*font, 0.5f, 1.5f);
    RemeasureFontImage(*font);
    ShiftFontImageCodes(*font, size > 1 ? data[1] % 224 : 1);
    WriteFontImage("FUZZ.HZE", *font);
    ReadFontImage("FUZZ.HZE", *font);
}

std::vector<TSeed> Seeds() {
    // The installation's fonts; the default font carries a class kerning table.
    return {{"g1500010.hze", GetFile("G1500010.HZE")}, {"greek.hze", GetFile("GREEK.HZE")}};
}

VUMO_FUZZ_TARGET(font_editor)

} // namespace vumo::fuzz::font_editor
