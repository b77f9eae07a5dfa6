// Whole-font contour conversion: every character of the font editor's font rendered, run through
// a fixed pipeline of path steps and one contour operation (offset outline, offset rings or
// medial rings as a fill), and stored in a new font; a summary lists the characters that failed.
#pragma once

#include "fonts/FontEditor.h"
#include "platform/DefaultRecords.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

struct TContourConversionParams {
    Str255 NewFontFile;
    float OffsetDistance = 0.1f;
    float SecondDistance = 0.0f;
    uint8_t CornerType = 0; // 0 sharp (150 degrees), 1 rounded (20 degrees)
    char Operation = 'E';   // 'C' offset rings, 'D' medial rings, 'E' the plain offset
    uint8_t Display = 0;
    int16_t Pause = 0;
    uint8_t Result = 0; // 2 confirmed, 3 cancelled
};

#pragma pack(push, 1)
// Parameter group 36: the parameters kept between runs.
struct TContourConversionGroup {
    float OffsetDistance;
    float SecondDistance;
    uint8_t CornerType;
    uint8_t Operation;
    uint8_t Display;
    uint8_t Pause;
};
#pragma pack(pop)
static_assert(sizeof(TContourConversionGroup) == 12, "parameter group 36 is 12 bytes");

// Results of one character.
enum : uint8_t {
    GlyphConversionFailed = 0,
    GlyphNothingToConvert = 1,
    GlyphConverted = 2,
    GlyphConversionCancelled = 3
};

// "KOPF.HZE" proposes "ZOPF.HZE", "ABC.HZE" "KBC.HZE"; an empty name "KeinName.HZE".
std::string ProposedContourFontName(std::string_view fileName);
// The pipeline of one character from source into target ("VekAR2.TMP").
uint8_t ConvertGlyphContours(std::string_view source, std::string_view target,
                             const TContourConversionParams& params,
                             const TCorrectionSettings& settings, float cornerTolerance);

struct TContourConversionRun {
    int16_t Converted = 0;
    std::string Failed; // characters separated by ","
    bool Stopped = false;
};
// The characters of the font file from the copy on: every code with a glyph converted in place.
TContourConversionRun ConvertAllGlyphs(const TContourConversionParams& params);
// The text of the final box.
std::string ConversionSummaryText(const TContourConversionRun& run);
// The parameter dialog; leaves 2 (confirmed) or 3 (cancelled) in Result.
void EditContourConversionParams(TContourConversionParams& params);
// Command 8978.
void ConvertFontContours(TEditorFont& font);

} // namespace vumo
