// Type 1 font import: a ".PFB" font with its ".afm" metrics becomes two fonts of the program's
// own format, the glyphs that the code table "ZUORD.ASC" places at the codes 32..255 and a
// second font ("SonderZ. ...") with up to 224 further glyphs.
#pragma once

#include "fonts/FontEditor.h"
#include "fonts/import/Type1Reader.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

constexpr const char* kType1CodeTable = "ZUORD.ASC";
constexpr int16_t kType1NoCodeTable = 1;
constexpr int16_t kType1NoFontFile = -1;
constexpr int16_t kType1NoCharMetrics = -25;

struct TType1Metrics {
    ShortString<39> FullName;
    int16_t CapHeight = 0;
};

// The two font file names of an import (12 characters at most each): the first 8 characters of
// the name, and the name padded with "_" to 8 characters with the 8th replaced by "S".
std::string Type1MainFontName(std::string_view name);
std::string Type1SecondFontName(std::string_view name);
// Texts of 29 characters or more are cut to their last 29 characters.
std::string ShortenForDisplay(std::string_view text);

// Reads the code table text and the metrics text (empty: no metrics file) into the glyph table.
int16_t ReadAfmAndCodeTable(std::string_view codeTable, const std::string* afm, TType1Import& t,
                            TType1Metrics& m);
// The font file image of one font from the glyph table entries first + 32 .. first + 255.
std::string BuildType1Font(const TType1Import& t, const TType1Metrics& m, int first,
                           std::string_view displayName);
// Reads font path + ".PFB" (and ".afm"), writes both fonts; the result code.
int16_t ReadType1Font(std::string_view fontPath, std::string_view mainFont,
                      std::string_view secondFont, std::string_view codeTable);
// The whole import from the file choice on.
void ImportType1Font(TEditorFont& font);

} // namespace vumo
