// TrueType font import: the installed TrueType styles as a list for the picker, and one style
// turned into a new font of the program's own format (outlines with their quadratic segments,
// cap height 10, umlauts at their DOS positions, widths, then preview, kerning and the index).
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kTrueTypeListMax = 10000;
constexpr int32_t kTrueTypeRecordCapacity = 30000;
constexpr int32_t kTrueTypeOutlineBytes = 30000;

struct TTrueTypeStyleEntry {
    ShortString<47> Label;   // family, TAB, style code "N ", "NI", "B " or "BI"
    ShortString<255> Fields; // TAB, character set, TAB, em size, TAB, cell height, TAB
};

struct TTrueTypeFontList {
    std::vector<TTrueTypeStyleEntry> Entries;
    int32_t Count = 0;
};
extern TTrueTypeFontList TrueTypeFontList;

// The parameters of one glyph conversion.
struct TTFParRec {
    std::string FamilyName;
    std::string CodeAndFields; // availability code ("1000" ...) and the fields text
    uint8_t Bold = 0;
    uint8_t Italic = 0;
    int32_t CharCode = 0;
    int32_t Count = 0;
    TVectorRecord* Records = nullptr;
    int32_t Capacity = kTrueTypeRecordCapacity;
    int32_t CurveSteps = 10;
    uint8_t Spline = 1;
    bool Full = false; // the capacity was reached
};

// Field n (0: before the first TAB) of a TAB-separated text; a field counts only when a TAB
// follows it.
std::string GetTabField(std::string_view text, int n);
int32_t GetTabFieldInt(std::string_view text, int n);

// The family names (sorted without regard to case, no duplicates) and, parallel to them, the
// style availability strings ("1010" + fields).
void EnumerateTrueTypeFamilies(std::vector<std::string>& names, std::vector<std::string>& styles);
void BuildTrueTypeFontList();

void AddOutlineRecord(TTFParRec& par, uint8_t op, double x, double y);
// Decodes a native outline (see platform/host/HostOutline.h) into records: op 11 at each
// contour start, op 10 lines, op 25/26 for quadratic segments, op 10 back to the start.
// False when the capacity was reached.
bool DecodeNativeOutline(const uint8_t* data, int32_t size, TTFParRec& par);
// The records of the character; 0 for no outline, -1 when the capacity was reached.
int32_t ReadTrueTypeGlyph(TTFParRec& par);

// Curve records as lines for measuring (curve quality 10).
std::vector<TVectorRecord> FlattenGlyphCurves(const std::vector<TVectorRecord>& recs);

// Exchanges the glyphs of the Windows positions of ä ö ü Ä Ö Ü ß with their DOS positions.
void SwapUmlautSlots(std::vector<TVectorRecord> (&glyphs)[256]);
// Moves a glyph so that the leftmost point at or above Y -0.1 lies at X 0.
void RemoveLeftBearing(std::vector<TVectorRecord>& glyph);

// Writes the new font file; the base name gives the file name (12 characters at most).
void ConvertTrueTypeFont(std::string_view family, std::string_view baseName,
                         std::string_view codeAndFields, bool bold, bool italic);
// The whole import of a picker entry.
void ImportTrueTypeFont(std::string_view label, std::string_view fields);

void ShowImportSteps(std::string_view previous, std::string_view current);
void ImportDoneMessage();

} // namespace vumo
