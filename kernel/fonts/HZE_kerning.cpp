/*
 * Finds, changes, loads and saves the kerning between two character codes. The values come from
 * one of two places in the global FontEngine: the pair list in the font header, or the class table
 * once its Present flag is set, which then replaces the list completely. KerningValue and
 * SetKerningValue make the same choice, so a value that was set is read back from the same place.
 * LoadKerningTable and SaveKerningTable find the table through the data size in the header, which
 * must therefore be in memory first.
 */
#include "kernel/fonts/HZE_kerning.h"

#include "platform/H3SYS_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vumo {

namespace {

struct TPairList {
    char First;
    // Base is the total length of the lists before it, for example 8 for F after the eight seconds
    // of A. Changing a list or the order would attach the values stored in existing fonts to other
    // pairs.
    int16_t Base;
    std::string_view Seconds;
};

// The built-in pairs: the index of (a, b) is the base of a plus the position of b in its list.
constexpr TPairList kPairs[] = {
    {'A', 0, "'TVWYvwy"},
    {'F', 8, ",.A"},
    {'L', 11, "'TVWYy"},
    {'O', 17, "T"},
    {'P', 18, ",.A"},
    {'R', 21, "TVWY"},
    {'T', 25, ",-.:;AOacejorsuwy"},
    {'V', 42, ",-.:;Aaejoruy"},
    {'W', 55, ",-.Aaejoruy"},
    {'Y', 66, ",-.:;Aaejopquv"},
    {'f', 80, "'"},
    {'r', 81, "',-."},
    {'v', 85, ",."},
    {'w', 87, ",."},
    {'y', 89, ",."},
    {'\'', 91, "s"},
};

constexpr std::string_view kClassedSigns = "!,./0123456789:;=?";
constexpr uint8_t kClassedLetters[] = {129, 132, 142, 148, 153, 154, 225};
constexpr std::string_view kNoKerningFirst = "!,./:;=?";

int16_t Clamp127(int16_t v) {
    // With the limits at -127 and 127 the later cast to int8_t cannot overflow.
    return std::clamp<int16_t>(v, -127, 127);
}

int16_t PairValue(uint8_t a, uint8_t b) {
    int16_t i = PairKerningIndex(a, b);
    return i < 0 ? 0 : FontEngine.Header.PairKerning[i];
}

uint8_t ClassFromBuffer(uint8_t code) {
    return code < kHzeFirstCode ? 0 : FontEngine.Kerning->ClassMap[code - kHzeFirstCode];
}

} // namespace

uint8_t KerningClassOf(uint8_t code) {
    uint8_t cls = 0;
    // The class is the rank among the classed codes: '!' is 1, '0' is 5, 'A' is 19, 'a' is 45 and
    // 225 is 77. The counter is an int because a uint8_t could never pass 255 and end the loop.
    for (int c = kHzeFirstCode; c <= 255; ++c) {
        const auto ch = static_cast<uint8_t>(c);
        bool classed = kClassedSigns.find(static_cast<char>(ch)) != std::string_view::npos ||
                       (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       std::find(std::begin(kClassedLetters), std::end(kClassedLetters), ch) !=
                           std::end(kClassedLetters);
        if (classed) ++cls;
        if (ch == code) return classed ? cls : 0;
    }
    return 0;
}

void FillKerningClassMap(THzeKerningBuffer& buffer) {
    std::memset(buffer.ClassMap, 0, sizeof buffer.ClassMap);
    for (int c = kHzeFirstCode; c <= 255; ++c)
        buffer.ClassMap[c - kHzeFirstCode] = KerningClassOf(static_cast<uint8_t>(c));
}

int16_t PairKerningIndex(uint8_t a, uint8_t b) {
    for (const TPairList& p : kPairs) {
        if (static_cast<uint8_t>(p.First) != a) continue;
        size_t pos = p.Seconds.find(static_cast<char>(b));
        return pos == std::string_view::npos ? -1 : static_cast<int16_t>(p.Base + pos);
    }
    return -1;
}

int16_t KerningValue(uint8_t a, uint8_t b) {
    if (!FontEngine.Kerning || !FontEngine.Kerning->Present) return PairValue(a, b);
    uint8_t ca = ClassFromBuffer(a), cb = ClassFromBuffer(b);
    if (ca == 0 || cb == 0) return 0;
    // Rows are 80 apart and the class of b counts from 1. 'A' (19) before 'V' (40) gives 18 * 80 +
    // 40 = 1480; the highest index, 76 * 80 + 77 = 6157, stays inside the 6401 values.
    return FontEngine.Kerning->Table.Values[(ca - 1) * 80 + cb];
}

void SetPairKerning(uint8_t a, uint8_t b, int16_t value) {
    int16_t i = PairKerningIndex(a, b);
    if (i >= 0) FontEngine.Header.PairKerning[i] = static_cast<int8_t>(Clamp127(value));
}

void SetKerningValue(uint8_t a, uint8_t b, int16_t value) {
    value = Clamp127(value);
    if (FontEngine.Kerning && FontEngine.Kerning->Present) {
        uint8_t ca = ClassFromBuffer(a), cb = ClassFromBuffer(b);
        if (ca > 0 && cb > 0)
            FontEngine.Kerning->Table.Values[(ca - 1) * 80 + cb] = static_cast<int8_t>(value);
        return;
    }
    SetPairKerning(a, b, value);
}

int16_t KerningSlot(bool useTable, uint8_t a, uint8_t b) {
    if (!useTable) return PairKerningIndex(a, b);
    if (!FontEngine.Kerning) return -1;
    uint8_t ca = ClassFromBuffer(a), cb = ClassFromBuffer(b);
    // These signs have a class but get no slot as the first character; digits do.
    if (ca == 0 || cb == 0 || kNoKerningFirst.find(static_cast<char>(a)) != std::string_view::npos)
        return -1;
    return static_cast<int16_t>((ca - 1) * 80 + cb);
}

void ClearKerningTable() {
    if (!FontEngine.Kerning) return;
    std::memset(FontEngine.Kerning->Table.Values, 0, sizeof(THzeKerningTable));
    // An all-zero table that is present still overrides the pair list, so every pair then has
    // kerning 0.
    FontEngine.Kerning->Present = 1;
}

void LoadKerningTable(TFile& f) {
    if (!FontEngine.Kerning) FontEngine.Kerning = std::make_unique<THzeKerningBuffer>();
    THzeKerningBuffer& k = *FontEngine.Kerning;
    FillKerningClassMap(k);
    const int64_t d = HzeDataSize(FontEngine.Header);
    const int64_t size = FileSizeChecked(f);
    // Present is dropped before the size test, so a table left from an earlier font is not used.
    // With 1000 bytes of glyph data the file needs at least 1661 + 1000 + 6401 = 9062 bytes.
    k.Present = 0;
    if (d >= 0 && size >= kHzeHeaderSize + d + kHzeKerningTableSize) {
        SeekChecked(f, static_cast<int32_t>(kHzeHeaderSize + d));
        uint32_t got = 0;
        BlockReadLongChecked(f, k.Table.Values, sizeof(THzeKerningTable), got);
        k.Present = got == sizeof(THzeKerningTable) ? 1 : 0;
    }
    if (!k.Present) std::memset(k.Table.Values, 0, sizeof(THzeKerningTable));
}

void SaveKerningTable() {
    if (!FontEngine.Kerning || !FontEngine.Kerning->Present || FontEngine.CurrentFontName.Empty())
        return;
    TFile f;
    AssignFileChecked(f, FontEngine.CurrentFontName);
    ResetFileChecked(f, 1, 2);
    SeekChecked(f, kHzeHeaderSize + HzeDataSize(FontEngine.Header));
    uint32_t written = 0;
    BlockWriteLongChecked(f, FontEngine.Kerning->Table.Values, sizeof(THzeKerningTable), written);
    CloseFileChecked(f);
}

} // namespace vumo
