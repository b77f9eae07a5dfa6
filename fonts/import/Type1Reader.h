// Type 1 outlines: the font program of a PostScript Type 1 font (".PFB" segments, ".PFA" with its
// encrypted part in hex, or the raw binary form) is decrypted, its subroutines and charstrings
// read, and every glyph turned into absolute moves, lines and cubic curves in the font's
// character space, as a list of 16-bit words per glyph. Every buffer of the reader has a fixed
// bound; a font that exceeds one is refused or loses only the glyph concerned.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kType1GlyphEntries = 512;
constexpr int kType1FirstFurther = 256; // entries from here on take glyphs beyond the code table
constexpr int32_t kType1Window = 60000;
constexpr int kType1MaxSubrs = 1023;
constexpr int32_t kType1SubrBytes = 59999;
constexpr int32_t kType1CharstringBuffer = 32000;
constexpr int32_t kType1CharstringStart = 1024;
constexpr int kType1StackDepth = 24;
constexpr int kType1CallDepth = 10;

// Result codes of the reader.
constexpr int16_t kType1NoEexec = -21;
constexpr int16_t kType1Unreadable = -22;

// Word records of the outline work list.
enum Type1WordOp : int16_t { T1Line = 10, T1Move = 11, T1Curve = 16 };

#pragma pack(push, 1)
struct TType1GlyphEntry {
    ShortString<15> Name;
    int32_t Position = 0; // in words
    uint16_t WordCount = 0;
    int16_t Width = 0;
    int16_t Left = 0, Bottom = 0, Right = 0, Top = 0;
};
#pragma pack(pop)
static_assert(sizeof(TType1GlyphEntry) == 32, "a glyph table entry is 32 bytes");

struct TType1Import {
    TType1GlyphEntry Glyphs[kType1GlyphEntries];
    std::vector<int16_t> Words; // the outline work list of all glyphs
    int16_t Result = 0;
    int32_t SkippedGlyphs = 0; // glyphs left out because a bound was reached
};

// One step of the Type 1 decryption.
uint8_t DecryptType1Byte(uint8_t cipher, uint16_t& r);
// The font program with its encrypted part in binary form: PFB segments joined, the hex of a
// PFA decoded. Returns the offset where the encrypted part starts; -1 when there is no "eexec"
// within the first 60000 bytes.
int32_t NormaliseType1Program(std::string_view file, std::vector<uint8_t>& out);
// Reads all outlines of the font program into the import's word list and glyph table.
void ReadType1Outlines(std::string_view file, TType1Import& t);
// Interprets one decrypted charstring (its lenIV bytes removed) and appends its words; returns
// the words written. Exposed for the tests.
int32_t InterpretType1Charstring(const uint8_t* code, int32_t length,
                                 const std::vector<std::vector<uint8_t>>& subrs, TType1Import& t);

} // namespace vumo
