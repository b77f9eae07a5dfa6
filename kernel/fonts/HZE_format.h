// The ".HZE" font file: the 1661-byte header with its glyph index, the glyph data as streams of
// compact drawing elements, and the optional class kerning table behind the glyph data. This
// file holds the layouts and the element coding; reading and writing files is HZE_font.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

constexpr int32_t kHzeHeaderSize = 1661;
constexpr int32_t kHzeKerningTableSize = 6401;
constexpr int kHzeFirstCode = 32;
constexpr int kHzeIndexEntries = 225; // codes 32..256; the entry of 256 holds the data size
constexpr int kHzePairKerningBytes = 256;
constexpr int kHzeBuiltInPairs = 92;
constexpr int32_t kHzeGlyphCacheSize = 65535;
constexpr double kHzeDefaultScale = 180900000.0;
// A float field beyond this magnitude is damage, not a coordinate.
constexpr float kHzeMaxCoordinate = 100000.0f;

#pragma pack(push, 1)
struct THzeIndexEntry {
    int32_t Offset; // from the end of the header
    uint16_t Width; // hundredths of a glyph unit
};

struct THzeHeader {
    ShortString<7> Maker;
    uint8_t ScaleReal[6]; // 6-byte real, carried unchanged
    uint8_t Flag;         // carried unchanged
    ShortString<32> DisplayName;
    THzeIndexEntry Index[kHzeIndexEntries];
    int8_t PairKerning[kHzePairKerningBytes];
    uint8_t KerningDistance;   // hundredths of a glyph unit
    uint8_t ReciprocalReal[6]; // 6-byte real, carried unchanged
};

struct THzeKerningTable {
    int8_t Values[kHzeKerningTableSize];
};
#pragma pack(pop)

static_assert(sizeof(THzeIndexEntry) == 6, "an index entry is 6 bytes");
static_assert(sizeof(THzeHeader) == kHzeHeaderSize, "THzeHeader is 1661 bytes");
static_assert(offsetof(THzeHeader, ScaleReal) == 8 && offsetof(THzeHeader, Flag) == 14 &&
                  offsetof(THzeHeader, DisplayName) == 15 && offsetof(THzeHeader, Index) == 48 &&
                  offsetof(THzeHeader, PairKerning) == 1398 &&
                  offsetof(THzeHeader, KerningDistance) == 1654 &&
                  offsetof(THzeHeader, ReciprocalReal) == 1655,
              "THzeHeader field offsets");
static_assert(sizeof(THzeKerningTable) == kHzeKerningTableSize, "THzeKerningTable is 6401 bytes");

// Index entry of a code 32..256.
inline THzeIndexEntry& IndexEntry(THzeHeader& h, int code) {
    return h.Index[code - kHzeFirstCode];
}
inline const THzeIndexEntry& IndexEntry(const THzeHeader& h, int code) {
    return h.Index[code - kHzeFirstCode];
}
// The data size D: the offset stored in the entry of code 256.
inline int32_t HzeDataSize(const THzeHeader& h) {
    return IndexEntry(h, 256).Offset;
}

// Element op bytes of the glyph data.
enum HzeElementOp : uint8_t {
    HzeArcCcw16 = 8, // radius, start, sweep as unsigned 16-bit hundredths (degrees)
    HzeArcCw16 = 9,  // the same with the sweep negated
    HzeLine16 = 10,  // 10, 11, 14..18, 25, 26, 128: x, y as signed 16-bit hundredths
    HzeMove16 = 11,
    HzeArcFloat = 13,   // radius, start, sweep as floats (radians)
    HzeSpline119 = 119, // 119..127: x, y as floats
    HzeLayer = 128,
};

// The default header of a new font.
void FillDefaultHzeHeader(THzeHeader& h);

// Length of the element that starts with the op byte; 0 for an op that ends the glyph.
int HzeElementLength(uint8_t op);

// Decodes the element at p (at most avail bytes). Returns its length, 0 when the op ends the
// glyph, and -1 when the element is cut off by the end of the bytes. The record gets the op of
// the record kind it stands for; arcs get radius, start and sweep in radians. Float fields that
// are not finite or exceed kHzeMaxCoordinate in magnitude are read as 0 and counted in damaged.
int DecodeHzeElement(const uint8_t* p, size_t avail, TVectorRecord& rec, int32_t& damaged);

// Encodes a record as the element that glyph replacement writes (points as float elements, arcs
// as op 13, layer markers in the 16-bit form). Returns the bytes written to out (at most 13); 0
// for a record that has no element. With onlyDrawing, ops 119..128 are refused as input.
int EncodeHzeElement(const TVectorRecord& rec, uint8_t* out, bool onlyDrawing);

// The compact form of the character-set conversion: points in the 16-bit form when their
// hundredths fit, otherwise as floats; arcs as op 13.
int EncodeHzeElementCompact(const TVectorRecord& rec, uint8_t* out);

// A whole font file built in memory: header (its index and data size filled in here from the
// glyphs) followed by the glyph data of the codes 32..255 and, when given, the class kerning
// table. glyphs[c] holds the records of code c (codes below 32 are ignored). This is the writer
// that the build-time font converter uses.
struct THzeFontSource {
    THzeHeader Header; // widths, names and pair kerning as wanted
    std::vector<TVectorRecord> Glyphs[256];
    bool Compact = true; // 16-bit point forms where they fit
    bool HasKerningTable = false;
    THzeKerningTable KerningTable{};
};
std::vector<uint8_t> BuildHzeFontImage(THzeFontSource& source);

} // namespace vumo
