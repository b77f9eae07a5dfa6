// Character sets of two outside formats turned into fonts of the program's own format: ".LZ1"
// (a directory of characters and vector records already in glyph units) and ".BIN" (per code a
// byte-coded program of moves, lines and arcs with 7-bit packed coordinates). Every read stays
// inside the file.
#pragma once

#include "fonts/FontEditor.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// ---- LZ1 ------------------------------------------------------------------------------------
constexpr int kLz1MaxEntries = 256;

struct TLz1Entry {
    uint16_t Code = 0;
    int32_t First = 0; // record number, from 1
    int32_t Count = 0;
};
// The directory: at most 256 entries, and no more than the file holds.
std::vector<TLz1Entry> ReadLz1Directory(std::string_view file);
// The records of the first entry of the code (ops 14 and 15 as 18 and 17); records of other ops
// are counted in badOps and left out.
std::vector<TVectorRecord> ExtractLz1Glyph(std::string_view file, const std::vector<TLz1Entry>& dir,
                                           int code, int& badOps);
// The rightmost X of a glyph, its smooth curves sampled (0 when it is left of 0).
float Lz1GlyphWidth(const std::vector<TVectorRecord>& recs);
// The font image of the codes 32..255.
std::string BuildLz1Font(std::string_view file, int& badOps);
// The import of the chosen file; the font record then names the new font (a file name of the
// program folder, which the record's short name holds where a chosen path would not fit).
void ImportLz1Font(TEditorFont& font, std::string_view chosenFile);
// The menu entry: the file choice, the import and the font index menu.
void StartLz1Import(TEditorFont& font);

// ---- BIN ------------------------------------------------------------------------------------
constexpr int32_t kBinHeaderSize = 2560;
constexpr int32_t kBinProgramLimit = 4000;
constexpr double kBinPointUnit = 0.001665806514;
constexpr double kBinRadiusUnit = 0.000832875783;
constexpr double kBinAngleUnit = 6.0178952608764485e-06;

// A 14-bit point value: bit 13 the sign, bits 0..12 the magnitude.
double BinPointValue(uint8_t high, uint8_t low);
// The records of the program of a file code; advance: the X of its "E"; unknown command letters
// are collected in badLetters.
std::vector<TVectorRecord> ReadBinCharacter(std::string_view file, int fileCode, float& advance,
                                            std::string& badLetters);
// Moves the character so that its leftmost point lies at X 0; returns its width.
float NormalizeBinCharacter(std::vector<TVectorRecord>& recs, float scale = 1, float yShift = 0);
// The font image; the short variant takes the file's codes 0..31 as the codes 32..63.
std::string BuildBinFont(std::string_view file, bool shortVariant, std::string& badLetters);
void ImportBinFont(bool shortVariant, TEditorFont& font, std::string_view chosenFile);
void StartBinImport(int variant, TEditorFont& font);

} // namespace vumo
