// Damaged and foreign font files: whatever their index and data say, the engine reads nothing
// outside the file and sets only finite points.
#include "tests/fonts/FontFixtures.h"

#include <cmath>
#include <memory>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Each round builds the image of a font from random bytes, writes it under one fixed file name and
// drives the engine over it. Glyph rendering for the codes 32 to 255, three record reads and a
// whole text line run on the same font. The rendered points gather in one record array, emptied
// before each round, and are checked at its end.
class DamagedFontsTest : public FontTest {};

std::string RandomFont(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    THzeHeader h;
    FillDefaultHzeHeader(h);
    const int dataSize = std::uniform_int_distribution<int>(0, 3000)(rng);
    std::string data;
    // Mostly elements with a valid op, some noise, and floats of any bit pattern.
    const uint8_t ops[] = {8,  9,  10,  11,  13,  14,  15,  16,  17, 18,
                           25, 26, 119, 121, 122, 123, 126, 127, 128};
    while (static_cast<int>(data.size()) < dataSize) {
        // 230 of 256 draws take an op from the list; the rest take any byte, which may also be a
        // listed op.
        const uint8_t op =
            byte(rng) < 230 ? ops[byte(rng) % sizeof ops] : static_cast<uint8_t>(byte(rng));
        data += static_cast<char>(op);
        // An op whose length comes back as 0 or less counts as one byte, so it gets no operands
        // and the loop still moves on.
        const int len = std::max(HzeElementLength(op), 1) - 1;
        for (int i = 0; i < len; ++i) data += static_cast<char>(byte(rng));
    }
    // The last element may run past dataSize, so the cut can leave it without part of its
    // operands.
    data.resize(static_cast<size_t>(dataSize));
    const int kind = byte(rng) % 3;
    std::vector<int32_t> offsets(kHzeIndexEntries);
    for (int32_t& o : offsets) {
        if (kind == 0)
            o = std::uniform_int_distribution<int32_t>(0, dataSize)(rng); // plausible
        else if (kind == 1)
            o = std::uniform_int_distribution<int32_t>(-5000, 2 * dataSize + 10)(rng); // wild
        else
            o = static_cast<int32_t>(rng()); // anything
    }
    // The other two kinds stay unsorted, so an offset there can be smaller than the one before it.
    if (kind == 0) std::sort(offsets.begin(), offsets.end());
    // The index has 225 entries in use, one more than the codes 32 to 255, so kHzeIndexEntries
    // must be at least 225.
    for (int c = 32; c <= 256; ++c) {
        IndexEntry(h, c).Offset = offsets[c - 32];
        IndexEntry(h, c).Width = static_cast<uint16_t>(rng());
    }
    std::string image(reinterpret_cast<const char*>(&h), sizeof h);
    return image + data;
}

TEST_F(DamagedFontsTest, NothingIsReadOutsideTheFile) {
    // Without a user interface the reports of damage pass without waiting for an answer.
    host::Uninstall();
    // The fixed seed repeats the same fonts, so a round named by the trace can be run again.
    std::mt19937 rng(20261212);
    TTextHeader header;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        WriteFile("FUZZ.HZE", RandomFont(rng));
        FreeFontBuffers();
        FontEngine.LastDamagedFont = "";
        SelectFontFile("FUZZ");
        ASSERT_EQ(GetCurrentFontName().view(), "FUZZ.HZE");
        FreeRecordArray(out_);
        TGlyphPlacement pl;
        pl.OutputArray = &out_;
        pl.Size = 0.5f;
        for (int c = 32; c <= 255; ++c) {
            pl.Code = static_cast<uint16_t>(c);
            RenderGlyph(pl);
        }
        for (int k = 0; k < 3; ++k)
            ReadGlyphRecords("G.TMP", static_cast<uint8_t>(32 + rng() % 224));
        TTextLine line;
        line.FontName = "FUZZ.HZE";
        line.Text = "AVWaz09\x8E\xE1!?";
        ComputeTextLineFrame(header, line, line.Frame, 13, 0, false);
        RenderTextLine(header, line, line.Frame, TRecordTarget{0, &out_});
        // This covers the points of the single glyphs and of the text line, as both write to out_.
        for (const TVectorRecord& r : ArrayRecords(out_)) {
            const float x = r.X, y = r.Y;
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
        }
    }
    host::Install(std::make_unique<host::HeadlessBackend>());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
