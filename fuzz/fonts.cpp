// Engraving font files (".HZE"): the header and index, the glyph data of every character, a text
// line set in the font and the glyphs read out for the font editor.
#include "fonts/HZE.h"
#include "fuzz/FuzzTarget.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/HZE_render.h"
#include "vectordata/VecUtils.h"

namespace vumo::fuzz::fonts {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HZE", data, size);
    FreeFontBuffers();
    FontEngine.LastDamagedFont = "";
    SelectFontFile("FUZZ");
    TRecordArray out{};
    TGlyphPlacement pl;
    pl.OutputArray = &out;
    pl.Size = 0.5f;
    for (int c = 32; c <= 255; ++c) {
        pl.Code = static_cast<uint16_t>(c);
        RenderGlyph(pl);
    }
    ReadGlyphRecords("G.TMP", 'A');
    ReadGlyphRecords("G.TMP", size > 0 ? data[0] : 'Z');
    TTextHeader header;
    TTextLine line;
    line.FontName = "FUZZ.HZE";
    line.Text = "AVWaz09\x8E\xE1!?";
    ComputeTextLineFrame(header, line, line.Frame, 13, 0, false);
    RenderTextLine(header, line, line.Frame, TRecordTarget{0, &out});
    line.ArcRadius = 40;
    RenderTextLine(header, line, line.Frame, TRecordTarget{0, &out});
    FreeRecordArray(out);
    FreeFontBuffers();
}

std::vector<TSeed> Seeds() {
    // The installation's fonts, made from the Hershey fonts by the build.
    return {{"script.hze", GetFile("SCRIPT.HZE")}, {"greek.hze", GetFile("GREEK.HZE")}};
}

VUMO_FUZZ_TARGET(fonts)

} // namespace vumo::fuzz::fonts
