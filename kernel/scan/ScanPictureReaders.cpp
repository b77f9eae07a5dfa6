/*
 * Turns PCX, BMP and TIFF files held in memory into one-bit pictures with the top row first and
 * set bits dark. Each reader clears the output, checks the header, and has StartPicture check the
 * size and allocate before the preview is told of it. It then decodes row by row, brings the bits
 * to the dark-is-set sense, masks the padding and shows the row. Errors found after allocation go
 * through Fail, so no half-filled picture is left with an error code. Data that merely ends early
 * is tolerated: PCX and BMP leave the missing rows light, TIFF cuts the picture to the rows it
 * has.
 */
#include "kernel/scan/ScanPictureReaders.h"

#include "state/ScanSettings.h"

#include <algorithm>
#include <array>
#include <new>

namespace vumo {
namespace {

// Low byte first, without a range check: the caller must know that at + 1 lies inside b. The same
// holds for Le32 with at + 3.
uint16_t Le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Sets out up for a picture w pixels wide (rowBytes bytes a row) and h high, or says why not.
int16_t StartPicture(int64_t rowBytes, int64_t h, const TScanReadLimits& limits,
                     TScanPicture& out) {
    // The order of the tests matters: both sides are limited before they are multiplied, so the
    // product below cannot overflow 64 bits, nor the casts to 32 bits lose anything.
    if (rowBytes <= 0 || h <= 0) return kScanReadBadHeader;
    if (rowBytes * 8 > kMaxScanPixels || h > kMaxScanPixels) return kScanReadTooLarge;
    if (rowBytes * h > limits.MaxBitmapBytes) return kScanReadTooLarge;
    try {
        // The picture gets the full width of its bytes, not the pixel width of the file: a
        // 33-pixel row of 5 bytes makes a picture 40 wide. The readers mask the surplus pixels
        // themselves.
        out.Resize(static_cast<int32_t>(rowBytes * 8), static_cast<int32_t>(h));
    } catch (const std::bad_alloc&) {
        // An allocation that fails is reported like a picture over the limits, and the output goes
        // back to empty.
        out = {};
        return kScanReadTooLarge;
    }
    return kScanReadDone;
}

// Empties the picture and hands the code through, so that a reader can reject and clean up in one
// return statement.
int16_t Fail(int16_t result, TScanPicture& out) {
    out = {};
    return result;
}

// Keeps the first rows rows of out.
void KeepRows(TScanPicture& out, int32_t rows) {
    // Rows lie one after another from the top, so cutting the end of the bits drops the bottom
    // rows and leaves the others where they are.
    out.Height = rows;
    out.Bits.resize(static_cast<size_t>(rows) * out.RowBytes());
}

// Has to follow a successful StartPicture, since it passes on the row length and height set there.
// The height is the announced one; a TIFF that ends early shows fewer rows.
void BeginShowing(const TScanReadOptions& options, const TScanPicture& out) {
    if (options.Preview) options.Preview->Begin(out.RowBytes(), out.Height);
}

void Show(const TScanReadOptions& options, int32_t index, const uint8_t* row, int32_t bytes) {
    if (options.Preview) options.Preview->ShowRow(index, row, bytes);
}

// ---- Modified Huffman (one-dimensional T.4 coding) ------------------------------------------

struct TRunCode {
    // The code as text of the characters 0 and 1, the bit that comes first in the data leftmost.
    const char* bits;
    int16_t run;
};

// Terminating codes of runs 0 .. 63, then the make-up codes of 64 .. 1728.
constexpr TRunCode kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},
    {"1011", 4},         {"1100", 5},         {"1110", 6},         {"1111", 7},
    {"10011", 8},        {"10100", 9},        {"00111", 10},       {"01000", 11},
    {"001000", 12},      {"000011", 13},      {"110100", 14},      {"110101", 15},
    {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},
    {"0101000", 24},     {"0101011", 25},     {"0010011", 26},     {"0100100", 27},
    {"0011000", 28},     {"00000010", 29},    {"00000011", 30},    {"00011010", 31},
    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},    {"00010100", 35},
    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},
    {"00101101", 44},    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},
    {"00001011", 48},    {"01010010", 49},    {"01010011", 50},    {"01010100", 51},
    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},    {"01011000", 55},
    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},
    {"11011", 64},       {"10010", 128},      {"010111", 192},     {"0110111", 256},
    {"00110110", 320},   {"00110111", 384},   {"01100100", 448},   {"01100101", 512},
    {"01101000", 576},   {"01100111", 640},   {"011001100", 704},  {"011001101", 768},
    {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};
// Black has its own codes for the same runs: a run of 2 is 11 here and 0111 in white. A decoder
// that loses track of the colour therefore reads the wrong lengths from there on.
constexpr TRunCode kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};
// The make-up codes of 1792 .. 2560 that both colours share.
constexpr TRunCode kSharedMakeUpCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// The longest code in the tables above has 13 bits (black 0000001101100, run 512), so one look-up
// settles any code. A longer code would make the shift in AddCodes negative.
constexpr int kPeekBits = 13;

// A table of every 13-bit prefix: the run of the code it starts with and the code's length (0:
// no code). Codes are prefix-free, so each prefix names at most one.
struct TRunTable {
    // Holds runs up to 2560, and 0 both for a run of zero and for a prefix without a code; the
    // length tells the two apart.
    std::array<int16_t, 1 << kPeekBits> run{};
    std::array<uint8_t, 1 << kPeekBits> length{};
};

// Enters a code under each 13-bit prefix that begins with it. Black 11 (run 2) has length 2 and
// value 3, so it starts at 3 << 11 = 6144 and fills the 2048 entries up to 8191. Whatever bits
// follow the code, the look-up gives run 2 and length 2.
template <size_t N> constexpr void AddCodes(TRunTable& t, const TRunCode (&codes)[N]) {
    for (const TRunCode& c : codes) {
        int len = 0;
        uint32_t value = 0;
        for (const char* p = c.bits; *p; ++p, ++len) value = value << 1 | (*p == '1' ? 1u : 0u);
        const uint32_t first = value << (kPeekBits - len);
        for (uint32_t i = 0; i < (1u << (kPeekBits - len)); ++i) {
            t.run[first + i] = c.run;
            t.length[first + i] = static_cast<uint8_t>(len);
        }
    }
}

// The shared make-up codes go into both tables, so the decoder needs one look-up per code
// whichever colour is current.
template <size_t N> constexpr TRunTable MakeRunTable(const TRunCode (&codes)[N]) {
    TRunTable t{};
    AddCodes(t, codes);
    AddCodes(t, kSharedMakeUpCodes);
    return t;
}

// Both tables are built at compile time, so decoding needs no set-up call and no locking.
constexpr TRunTable kWhiteTable = MakeRunTable(kWhiteCodes);
constexpr TRunTable kBlackTable = MakeRunTable(kBlackCodes);

// Reads the bytes of a strip most significant bit first.
class TBitReader {
  public:
    // The position is given in bytes but kept in bits, because codes do not end on byte
    // boundaries.
    TBitReader(std::span<const uint8_t> bytes, size_t pos) : bytes_(bytes), bit_(pos * 8) {}
    // The next 13 bits (zeros beyond the end).
    uint32_t Peek() const {
        // Three bytes are enough: at most 7 bits of the first are already used, and 7 + 13 = 20
        // fits in 24. At bit 13 the window starts with byte 1, 5 bits are used, and the shift is
        // 24 - 13 - 5 = 6.
        uint32_t v = 0;
        size_t byte = bit_ >> 3;
        // Zeros stand in for bytes past the end, so a short code in the last byte can still be
        // looked up without reading outside the data.
        for (int i = 0; i < 3; ++i, ++byte) v = v << 8 | (byte < bytes_.size() ? bytes_[byte] : 0u);
        return (v >> (24 - kPeekBits - (bit_ & 7))) & ((1u << kPeekBits) - 1);
    }
    void Skip(int bits) { bit_ += static_cast<size_t>(bits); }
    bool AtEnd() const { return (bit_ >> 3) >= bytes_.size(); }
    // Moves up to the next byte boundary and stays put when already on one: bit 17 becomes 24, bit
    // 24 stays 24.
    void AlignToByte() { bit_ = (bit_ + 7) & ~size_t{7}; }
    size_t BytePos() const { return bit_ >> 3; }
    void SetBytePos(size_t pos) { bit_ = pos * 8; }

  private:
    std::span<const uint8_t> bytes_;
    size_t bit_;
};

// One row of width pixels into row (cleared first); result 0 or the error.
int16_t DecodeHuffmanRow(TBitReader& in, uint8_t* row, int32_t rowBytes, int32_t width) {
    std::fill(row, row + rowBytes, uint8_t{0});
    int32_t x = 0;
    // A row begins with a white run by convention; one that starts with a black pixel opens with
    // the white code for run 0.
    bool black = false;
    while (x < width) {
        const TRunTable& table = black ? kBlackTable : kWhiteTable;
        int32_t run = 0;
        // Adds up make-up codes until a terminating code (below 64) closes the run. White 70 comes
        // as 11011 (64) and 1110 (6); a run of exactly 64 still needs the code for 0 after it.
        for (;;) {
            // Tested before each code, because the zeros that Peek supplies past the end are not
            // data. The error names the colour being read.
            if (in.AtEnd()) return black ? kScanReadBadBlackCode : kScanReadBadWhiteCode;
            const uint32_t prefix = in.Peek();
            const int len = table.length[prefix];
            if (len == 0) return black ? kScanReadBadBlackCode : kScanReadBadWhiteCode;
            in.Skip(len);
            run += table.run[prefix];
            // Checked inside the loop as well, so a long chain of make-up codes is stopped before
            // the sum can overflow.
            if (run > width) return kScanReadRowTooWide;
            if (table.run[prefix] < 64) break;
        }
        // Checked before any pixel is set, which keeps the writes below inside the row.
        if (x + run > width) return kScanReadRowTooWide;
        if (black)
            for (int32_t i = x; i < x + run; ++i) SetScanPixel(row, i, true);
        x += run;
        black = !black;
    }
    // The next row starts on a fresh byte, so the leftover bits of this one are skipped.
    in.AlignToByte();
    return kScanReadDone;
}

// One PackBits row of rowBytes bytes from pos on; false when the data ends first.
bool DecodePackBitsRow(std::span<const uint8_t> b, size_t& pos, uint8_t* row, int32_t rowBytes) {
    // The caller's position moves along with the data, so the next row carries on where this one
    // stopped. On failure the row may be partly filled, and the TIFF reader does not count it.
    int32_t made = 0;
    while (made < rowBytes) {
        if (pos >= b.size()) return false;
        // The control byte is signed: 0 to 127 announces n + 1 literal bytes, -1 to -127 repeats
        // the next byte 1 - n times, and -128 does nothing. So 0x02 copies 3 bytes and 0xFE (-2)
        // repeats one byte 3 times.
        const int n = static_cast<int8_t>(b[pos++]);
        if (n >= 0) {
            for (int i = 0; i <= n; ++i) {
                if (pos >= b.size()) return false;
                const uint8_t v = b[pos++];
                // Literals beyond the row's end are read but dropped, so that the position still
                // lands on the next control byte. With 3 bytes of room and 5 literals, 3 are kept
                // and 5 consumed.
                if (made < rowBytes) row[made++] = v;
            }
        } else if (n != -128) {
            if (pos >= b.size()) return false;
            const uint8_t v = b[pos++];
            for (int i = 0; i < 1 - n && made < rowBytes; ++i) row[made++] = v;
        }
    }
    return true;
}

// The values of a TIFF's first image directory, in its byte order.
class TTiffReader {
  public:
    // Takes the byte order from the first byte, so the data must not be empty.
    explicit TTiffReader(std::span<const uint8_t> b) : b_(b), big_(b[0] == 'M') {}
    // The sum is made in 64 bits, so a 32-bit offset near its maximum cannot wrap round and pass.
    // U16, U32 and Value check nothing themselves; ask here first.
    bool Has(uint64_t at, uint64_t n) const { return at + n <= b_.size(); }
    uint16_t U16(size_t at) const {
        return big_ ? static_cast<uint16_t>(b_[at] << 8 | b_[at + 1]) : Le16(b_, at);
    }
    uint32_t U32(size_t at) const {
        return big_
                   ? static_cast<uint32_t>(b_[at]) << 24 | static_cast<uint32_t>(b_[at + 1]) << 16 |
                         static_cast<uint32_t>(b_[at + 2]) << 8 | b_[at + 3]
                   : Le32(b_, at);
    }
    // The value of an entry's value field: SHORT values take its first two bytes.
    uint32_t Value(size_t entry) const {
        // A SHORT sits at the front of its four-byte field in either byte order. Read as four
        // bytes, a big-endian 1 would come out as 65536.
        return U16(entry + 2) == 3 ? U16(entry + 8) : U32(entry + 8);
    }

  private:
    std::span<const uint8_t> b_;
    bool big_;
};

} // namespace

int16_t ReadPcxScan(std::span<const uint8_t> b, TScanPicture& out,
                    const TScanReadOptions& options) {
    out = {};
    // The header takes 128 bytes; this test covers the fixed-position reads that follow, the
    // colour map included.
    if (b.size() < 128) return kScanReadNothing;
    if (b[2] != 1 || b[3] != 1 || b[65] != 1) return kScanReadNotBitonal;
    // The corners and the row length are unsigned words, so pictures wider than 32767 pixels
    // keep their size.
    const int64_t w = int64_t{Le16(b, 8)} - Le16(b, 4) + 1;
    // Both corners belong to the picture, hence the + 1: rows 1 to 800 and rows 0 to 799 both give
    // 800.
    const int64_t h = int64_t{Le16(b, 10)} - Le16(b, 6) + 1;
    const int32_t rowBytes = Le16(b, 66);
    if (w <= 0) return kScanReadBadHeader;
    if (const int16_t r = StartPicture(rowBytes, h, options.Limits, out)) return Fail(r, out);
    BeginShowing(options, out);
    // A set bit shows colour 1 of the header's colour map. Where that is darker than colour 0
    // (as ImageMagick writes, white first) a set bit is dark and the bytes are kept; otherwise
    // (black first, or no colours given) a set bit is light and every byte is inverted.
    const auto brightness = [&](size_t entry) {
        return int{b[16 + 3 * entry]} + b[17 + 3 * entry] + b[18 + 3 * entry];
    };
    // Example: the header made by PcxScanHeader has colour 0 at 0 and colour 1 at 765, so flip is
    // 0xFF and undoes the inversion of AppendPcxScanRow. With white first it is 765 against 0 the
    // other way round, and flip is 0.
    const uint8_t flip = brightness(1) < brightness(0) ? 0 : 0xFF;
    size_t pos = 128;
    // Beyond the end of the data every byte reads as light pixels.
    auto next = [&] { return pos < b.size() ? b[pos++] : flip; };
    for (int32_t r = 0; r < out.Height; ++r) {
        uint8_t* row = out.Row(r);
        int32_t i = 0;
        while (i < rowBytes) {
            const uint8_t c = next();
            if (c >= 192) {
                const uint8_t v = static_cast<uint8_t>(next() ^ flip);
                // The low six bits are the count, and what would pass the row's end is dropped.
                // With flip 0xFF, the pair 0xC5 0x00 gives five bytes of 0xFF. A count of 0 uses
                // up its value byte and writes nothing.
                for (int n = c & 63; n > 0 && i < rowBytes; --n) row[i++] = v;
            } else {
                row[i++] = static_cast<uint8_t>(c ^ flip);
            }
        }
        // Clears the pixels between the picture's width and the end of its bytes; padding that was
        // inverted would otherwise show as dark.
        MaskScanRowTail(row, rowBytes, static_cast<int32_t>(w));
        Show(options, r, row, rowBytes);
    }
    return kScanReadDone;
}

int16_t ReadBmpScan(std::span<const uint8_t> b, TScanPicture& out,
                    const TScanReadOptions& options) {
    out = {};
    // The length test comes first, since the header fields below are read without further checks,
    // up to byte 33.
    if (b.size() < 38 || b[0] != 'B' || b[1] != 'M') return kScanReadNotBitonal;
    if (Le16(b, 28) != 1 || Le32(b, 30) != 0) return kScanReadNotBitonal;
    const uint64_t dataOffset = Le32(b, 10);
    // The palette follows the info header, whose size is stored in its first field: 14 + 40 = 54
    // for the common 40-byte header. The sum is 64-bit, so a huge size fails the range test below
    // instead of wrapping.
    const uint64_t palette = 14 + uint64_t{Le32(b, 14)};
    // Width and height are signed in the file, and the cast brings out the negative height that
    // marks rows stored top first.
    const int64_t w = static_cast<int32_t>(Le32(b, 18));
    const int64_t h = static_cast<int32_t>(Le32(b, 22));
    // Rows stored top row first are not read: a failure, where a picture without rows would
    // have replaced the scan.
    if (h < 0) return kScanReadTopDown;
    if (w <= 0 || h == 0 || palette >= b.size()) return kScanReadBadHeader;
    const int64_t rowBytes = (w + 7) / 8;
    // Stored rows are padded to four bytes, the picture's are not: 33 pixels take 5 bytes in the
    // picture and 8 in the file.
    const uint64_t stride = static_cast<uint64_t>((w + 31) / 32 * 4);
    if (const int16_t r = StartPicture(rowBytes, h, options.Limits, out)) return Fail(r, out);
    BeginShowing(options, out);
    // Palette entry 0 black: a clear bit is dark, so every byte is inverted.
    const bool invert = b[palette] == 0;
    const int32_t L = static_cast<int32_t>(rowBytes);
    for (int32_t r = 0; r < out.Height; ++r) {
        uint8_t* row = out.Row(r);
        // The file holds the bottom row first, so the top row is the last one stored. A file that
        // was cut short therefore lacks rows at the top of the picture.
        const uint64_t at = dataOffset + stride * static_cast<uint64_t>(out.Height - 1 - r);
        // A row the file does not hold whole stays light.
        if (at + static_cast<uint64_t>(L) <= b.size()) {
            for (int32_t i = 0; i < L; ++i)
                row[i] = invert ? static_cast<uint8_t>(~b[at + i]) : b[at + i];
            MaskScanRowTail(row, L, static_cast<int32_t>(w));
        }
        Show(options, r, row, L);
    }
    return kScanReadDone;
}

int16_t ReadTiffScan(std::span<const uint8_t> b, TScanPicture& out,
                     const TScanReadOptions& options) {
    out = {};
    if (b.size() < 8 || !((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M')))
        return kScanReadBadHeader;
    const TTiffReader t(b);
    if (t.U16(2) != 42) return kScanReadBadHeader;
    const uint64_t ifd = t.U32(4);
    if (!t.Has(ifd, 2)) return kScanReadBadHeader;
    // Looks at no more than 64 entries; any beyond that are ignored.
    const int entries = std::min<int>(t.U16(ifd), 64);
    // These values stand where a tag is absent. No bit depth, sample count or compression means
    // plain one-bit data, while a missing width or missing strips stay 0 and are refused below.
    int64_t width = 0, length = 0, rowsPerStrip = 0;
    uint32_t compression = 1, photometric = 0, bits = 1, samples = 1;
    uint32_t stripCount = 0, stripValue = 0, stripType = 4;
    for (int i = 0; i < entries; ++i) {
        const size_t e = ifd + 2 + 12 * static_cast<size_t>(i);
        // Each 12-byte entry is checked before its fields are read, because the count in the file
        // may promise more than it holds.
        if (!t.Has(e, 12)) return kScanReadBadHeader;
        const uint32_t v = t.Value(e);
        switch (t.U16(e)) {
        case 256:
            width = v;
            break;
        case 257:
            length = v;
            break;
        case 258:
            bits = v;
            break;
        case 259:
            compression = v;
            break;
        case 262:
            photometric = v;
            break;
        case 273:
            stripType = t.U16(e + 2);
            stripCount = t.U32(e + 4);
            stripValue = v;
            break;
        case 277:
            samples = v;
            break;
        case 278:
            rowsPerStrip = v;
            break;
        default:
            break;
        }
    }
    // A picture of more than one bit a pixel would read as noise.
    if (bits != 1 || samples != 1) return kScanReadNotBitonal;
    // These codings are not decoded here; their number itself becomes the result, so the caller
    // can tell them apart.
    if (compression == 3 || compression == 4 || compression == 5)
        return static_cast<int16_t>(compression);
    const bool plain = compression == 1 || compression == 32771;
    if (!plain && compression != 32773 && compression != 2) return kScanReadUnknownCompression;
    if (stripCount == 0 || width <= 0) return kScanReadBadHeader;
    // The strips' offsets; strips the table does not name follow the one before.
    std::vector<uint64_t> strips;
    if (stripCount == 1) {
        strips.push_back(stripValue);
    } else {
        const uint64_t size = stripType == 3 ? 2 : 4;
        // Also limits stripCount by the size of the file, so an absurd count is refused before
        // memory is reserved for it.
        if (!t.Has(stripValue, size * stripCount)) return kScanReadBadHeader;
        strips.reserve(stripCount);
        for (uint32_t i = 0; i < stripCount; ++i) {
            const size_t at = stripValue + size * i;
            strips.push_back(size == 2 ? t.U16(at) : t.U32(at));
        }
    }
    // The first offset is checked here because decoding starts there; later ones are checked when
    // their strip is reached.
    if (strips[0] >= b.size()) return kScanReadBadHeader;
    const int64_t rowBytes = (width + 7) / 8;
    if (const int16_t r = StartPicture(rowBytes, length, options.Limits, out)) return Fail(r, out);
    BeginShowing(options, out);
    // Without this tag the picture is one strip. It also keeps the division by rowsPerStrip below
    // from dividing by zero.
    if (rowsPerStrip <= 0) rowsPerStrip = length;
    const int32_t L = static_cast<int32_t>(rowBytes);
    TBitReader bitsIn(b, static_cast<size_t>(strips[0]));
    size_t pos = static_cast<size_t>(strips[0]);
    int32_t rows = 0;
    for (int32_t r = 0; r < out.Height; ++r) {
        // With 8 rows a strip, row 16 starts strip 2. If the table has no such strip, reading goes
        // on from the current position. An offset outside the file ends the picture with the rows
        // made so far.
        if (r > 0 && r % rowsPerStrip == 0) {
            const uint64_t strip = static_cast<uint64_t>(r / rowsPerStrip);
            if (strip < strips.size()) {
                if (strips[strip] >= b.size()) break;
                pos = static_cast<size_t>(strips[strip]);
                // Both positions are set, though a given compression reads through just one of
                // them.
                bitsIn.SetBytePos(pos);
            }
        }
        uint8_t* row = out.Row(r);
        if (plain) {
            if (pos + static_cast<size_t>(L) > b.size()) break;
            std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(pos), L, row);
            pos += static_cast<size_t>(L);
        } else if (compression == 32773) {
            if (!DecodePackBitsRow(b, pos, row, L)) break;
        } else {
            // Data that ends between two rows ends the picture and keeps what was read. A row that
            // breaks off or holds a bad code returns an error and drops the whole picture.
            if (bitsIn.AtEnd()) break;
            if (const int16_t e = DecodeHuffmanRow(bitsIn, row, L, static_cast<int32_t>(width)))
                return Fail(e, out);
        }
        // With photometric 0 a set bit is already dark; otherwise the row is inverted. The mask
        // has to come afterwards, since inverting turns the clear padding bits dark.
        if (photometric != 0)
            for (int32_t i = 0; i < L; ++i) row[i] = static_cast<uint8_t>(~row[i]);
        MaskScanRowTail(row, L, static_cast<int32_t>(width));
        Show(options, r, row, L);
        // Counted once the row is complete, so a row that breaks off is cut away by KeepRows.
        rows = r + 1;
        // Stopping is not an error: the rows read so far, this one included, are kept and the
        // result is the normal one.
        if (options.Progress && options.Progress->Cancelled()) break;
    }
    if (rows == 0) return Fail(kScanReadBadHeader, out);
    KeepRows(out, rows);
    return kScanReadDone;
}

} // namespace vumo
