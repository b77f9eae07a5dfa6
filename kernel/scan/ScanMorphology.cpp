#include "kernel/scan/ScanMorphology.h"

#include "kernel/EngineFiles.h"
#include "platform/FileUtils_io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vumo {

namespace {

// ---- Rows as bytes -------------------------------------------------------------------------

int32_t RowBytes(int32_t width) {
    return (width + 7) / 8;
}

// The pixel x of a row (clear outside 0 .. width - 1).
inline uint32_t Bit(const uint8_t* row, int32_t width, int32_t x) {
    if (x < 0 || x >= width) return 0;
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}
inline void PutBit(uint8_t* row, int32_t x, bool value) {
    const uint8_t m = static_cast<uint8_t>(0x80u >> (x & 7));
    if (value)
        row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | m);
    else
        row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~m);
}
// The pixels x0 .. x0 + n - 1 as an n-bit value, the leftmost highest.
inline uint32_t Bits(const uint8_t* row, int32_t width, int32_t x0, int32_t n) {
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) v = (v << 1) | Bit(row, width, x0 + i);
    return v;
}

// Every byte of the row moved so that each pixel's left (west) neighbour stands at its place.
inline uint8_t WestAt(const uint8_t* r, int32_t i) {
    return static_cast<uint8_t>((r[i] >> 1) | (i > 0 ? (r[i - 1] & 1) << 7 : 0));
}
// ... and its right (east) neighbour.
inline uint8_t EastAt(const uint8_t* r, int32_t i, int32_t bytes) {
    return static_cast<uint8_t>((r[i] << 1) | (i + 1 < bytes ? r[i + 1] >> 7 : 0));
}

// Clears the bits beyond the width and, with edges set, the first and last pixel of the row.
void MaskRow(uint8_t* row, int32_t width, bool edges) {
    const int32_t bytes = RowBytes(width);
    const int32_t tail = width & 7;
    if (tail != 0) row[bytes - 1] = static_cast<uint8_t>(row[bytes - 1] & (0xFF00u >> tail));
    if (edges) {
        PutBit(row, 0, false);
        PutBit(row, width - 1, false);
    }
}

// ---- The pass rules on whole rows ------------------------------------------------------------

// The 3 x 3 erosion of the middle row; with invert the rows count inverted and the result is
// inverted back, which is the dilation.
void ErodeRow(const uint8_t* a, const uint8_t* m, const uint8_t* b, uint8_t* out, int32_t width,
              bool invert) {
    const int32_t bytes = RowBytes(width);
    if (!invert) {
        for (int32_t i = 0; i < bytes; ++i) {
            const uint8_t ra = a[i] & WestAt(a, i) & EastAt(a, i, bytes);
            const uint8_t rm = m[i] & WestAt(m, i) & EastAt(m, i, bytes);
            const uint8_t rb = b[i] & WestAt(b, i) & EastAt(b, i, bytes);
            out[i] = ra & rm & rb;
        }
    } else {
        // The dilation: any of the nine set (pixels outside count as clear, so the inverted rows
        // count as set there and the erosion of the inverted rows never sees them as clear).
        for (int32_t i = 0; i < bytes; ++i) {
            const uint8_t ra = a[i] | WestAt(a, i) | EastAt(a, i, bytes);
            const uint8_t rm = m[i] | WestAt(m, i) | EastAt(m, i, bytes);
            const uint8_t rb = b[i] | WestAt(b, i) | EastAt(b, i, bytes);
            out[i] = ra | rm | rb;
        }
    }
    MaskRow(out, width, true);
}

// The outline: the row exclusive-or its erosion by the plus-shaped neighbourhood. The first and
// last column keep their pixels.
void OutlineRow(const uint8_t* a, const uint8_t* m, const uint8_t* b, uint8_t* out, int32_t width) {
    const int32_t bytes = RowBytes(width);
    for (int32_t i = 0; i < bytes; ++i) {
        const uint8_t plus = m[i] & a[i] & b[i] & WestAt(m, i) & EastAt(m, i, bytes);
        out[i] = m[i] ^ plus;
    }
    PutBit(out, 0, Bit(m, width, 0) != 0);
    PutBit(out, width - 1, Bit(m, width, width - 1) != 0);
    MaskRow(out, width, false);
}

// ---- Thinning --------------------------------------------------------------------------------

// A neighbourhood as one key: two above (3 bits), above (4), the own row (5, the pixel in the
// middle), below (3), the leftmost pixel of each highest.
inline uint32_t ThinKey(uint32_t twoAbove, uint32_t above, uint32_t row, uint32_t below) {
    return (twoAbove << 12) | (above << 8) | (row << 3) | below;
}

struct TThinTemplate {
    uint32_t mask, value;
};

// The removal templates: two above, above, own row, below; "1" set, "0" clear, "-" either, "X"
// the pixel itself.
constexpr const char* kThinTemplates[32][4] = {
    {"---", "---0", "--X0-", "000"}, {"---", "--00", "-1X0-", "-00"},
    {"---", "--00", "11X--", "111"}, {"---", "--00", "11X0-", "--0"},
    {"---", "--1-", "-0X--", "000"}, {"---", "--1-", "-0X1-", "-11"},
    {"---", "--1-", "-0X1-", "0-1"}, {"---", "-0--", "-0X--", "000"},
    {"000", "-0-0", "-1X0-", "110"}, {"---", "-00-", "--X1-", "111"},
    {"---", "-00-", "-0X1-", "-1-"}, {"---", "-00-", "-0X1-", "0--"},
    {"---", "-000", "--X--", "111"}, {"---", "-000", "--X0-", "--0"},
    {"---", "-000", "-0X--", "0--"}, {"---", "-001", "0-X1-", "01-"},
    {"---", "-01-", "0-X1-", "00-"}, {"--1", "-010", "11X1-", "100"},
    {"-1-", "-010", "11X1-", "100"}, {"1--", "-010", "11X1-", "100"},
    {"---", "-1-0", "11X0-", "1-0"}, {"-1-", "-1-0", "11X00", "11-"},
    {"---", "-101", "11X1-", "-1-"}, {"111", "-11-", "--X--", "000"},
    {"-1-", "-11-", "--X1-", "000"}, {"---", "-11-", "11X0-", "100"},
    {"111", "-11-", "11X00", "11-"}, {"--1", "-110", "--X--", "000"},
    {"---", "-110", "-0X1-", "-1-"}, {"-1-", "-111", "--X11", "00-"},
    {"111", "-111", "11X--", "-00"}, {"-1-", "001-", "0-X--", "000"},
};

constexpr std::array<TThinTemplate, 32> BuildThinTemplates() {
    std::array<TThinTemplate, 32> t{};
    for (size_t k = 0; k < t.size(); ++k) {
        uint32_t mask = 0, value = 0;
        for (const char* part : kThinTemplates[k]) {
            for (const char* c = part; *c != 0; ++c) {
                mask <<= 1;
                value <<= 1;
                if (*c == '0' || *c == '1' || *c == 'X') mask |= 1;
                if (*c == '1' || *c == 'X') value |= 1;
            }
        }
        t[k] = {mask, value};
    }
    return t;
}

constexpr std::array<TThinTemplate, 32> kThinRules = BuildThinTemplates();

void ThinRow(const uint8_t* twoAbove, const uint8_t* a, const uint8_t* m, const uint8_t* b,
             uint8_t* out, int32_t width) {
    const int32_t bytes = RowBytes(width);
    std::memcpy(out, m, static_cast<size_t>(bytes));
    for (int32_t i = 0; i < bytes; ++i) {
        if (m[i] == 0) continue; // a clear pixel stays clear
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t x = i * 8 + k;
            if (x >= width) break;
            if (!Bit(m, width, x)) continue;
            if (ThinningRule(Bits(twoAbove, width, x - 1, 3), Bits(a, width, x - 2, 4),
                             Bits(m, width, x - 2, 5), Bits(b, width, x - 1, 3)))
                PutBit(out, x, false);
        }
    }
    MaskRow(out, width, true);
}

// ---- Staircase smoothing ---------------------------------------------------------------------

constexpr std::array<uint8_t, 512> BuildSmoothTable() {
    // Each pattern: above / own row / below, the pixel in the middle; the result it takes.
    struct P {
        const char* text;
        uint8_t result;
    };
    constexpr P patterns[] = {
        {"010011000", 0}, {"011011000", 0}, {"010110000", 0}, {"110110000", 0},
        {"000011010", 0}, {"000110010", 0}, {"000011011", 0}, {"000110110", 0},
        {"111001001", 1}, {"111100100", 1}, {"001001111", 1}, {"100100111", 1},
    };
    std::array<uint8_t, 512> t{};
    for (uint32_t k = 0; k < 512; ++k) t[k] = static_cast<uint8_t>((k >> 4) & 1);
    for (const P& p : patterns) {
        uint32_t k = 0;
        for (const char* c = p.text; *c != 0; ++c) k = (k << 1) | (*c == '1' ? 1u : 0u);
        t[k] = p.result;
    }
    return t;
}

constexpr std::array<uint8_t, 512> kSmoothTable = BuildSmoothTable();

void SmoothRow(const uint8_t* aboveSmoothed, uint8_t* m, const uint8_t* b, int32_t width) {
    const std::array<uint8_t, 512>& table = kSmoothTable;
    const int32_t bytes = RowBytes(width);
    for (int32_t i = 0; i < bytes; ++i) {
        // Nothing changes where the three rows are clear around the byte.
        const bool quiet =
            (aboveSmoothed[i] | m[i] | b[i]) == 0 &&
            (i == 0 || ((aboveSmoothed[i - 1] | m[i - 1] | b[i - 1]) & 1) == 0) &&
            (i + 1 >= bytes || ((aboveSmoothed[i + 1] | m[i + 1] | b[i + 1]) & 0x80) == 0);
        if (quiet) continue;
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t x = i * 8 + k;
            if (x >= width) break;
            if (x == 0) continue; // the first column is kept
            const uint32_t key = (Bits(aboveSmoothed, width, x - 1, 3) << 6) |
                                 (Bits(m, width, x - 1, 3) << 3) | Bits(b, width, x - 1, 3);
            PutBit(m, x, table[key] != 0);
        }
    }
}

// ---- Doubling --------------------------------------------------------------------------------

constexpr std::array<uint16_t, 256> BuildDoubleTable() {
    std::array<uint16_t, 256> t{};
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t d = 0;
        for (int32_t k = 7; k >= 0; --k) d = (d << 2) | (((v >> k) & 1) ? 3u : 0u);
        t[v] = static_cast<uint16_t>(d);
    }
    return t;
}

constexpr std::array<uint16_t, 256> kDoubleTable = BuildDoubleTable();

void DoubleRow(const uint8_t* in, uint8_t* out, int32_t width) {
    const std::array<uint16_t, 256>& table = kDoubleTable;
    const int32_t inBytes = RowBytes(width), outBytes = RowBytes(2 * width);
    for (int32_t i = 0; i < inBytes; ++i) {
        const uint16_t d = table[in[i]];
        if (2 * i < outBytes) out[2 * i] = static_cast<uint8_t>(d >> 8);
        if (2 * i + 1 < outBytes) out[2 * i + 1] = static_cast<uint8_t>(d & 0xFF);
    }
    MaskRow(out, 2 * width, false);
}

// ---- The pass frame --------------------------------------------------------------------------

// The bitmap read a row at a time; a short read ends it.
class TRowReader {
  public:
    TRowReader(TGuardedFile<uint8_t>& f, int32_t bytes, TProgress& progress)
        : f_(f), bytes_(bytes), progress_(progress) {}
    bool Next(uint8_t* row) {
        if (f_.Read(row, bytes_) != bytes_) return false;
        ++rows_;
        done_ += bytes_;
        progress_.Step(static_cast<int32_t>(std::min<int64_t>(done_, kMaxSteps)));
        return true;
    }
    int32_t Rows() const { return rows_; }
    static constexpr int64_t kMaxSteps = std::numeric_limits<int32_t>::max();

  private:
    TGuardedFile<uint8_t>& f_;
    int32_t bytes_;
    TProgress& progress_;
    int32_t rows_ = 0;
    int64_t done_ = 0;
};

using TRow = std::array<uint8_t, kScanRowBufferBytes>;

// How a pass over the rows ended.
enum class TRowsEnd : uint8_t { Done, Cancelled, WriteFailed };

// The passes on a 3 x 3 (or, for thinning, 3 + 1 rows) neighbourhood: the first and last row
// are written clear, every row between is computed from its neighbours.
enum class TRowsKind : uint8_t { Erode, Dilate, Outline, Thin };

TRowsEnd NeighbourhoodPass(TRowsKind kind, TRowReader& in, TGuardedFile<uint8_t>& out,
                           int32_t width, TProgress& progress, int32_t& written) {
    const int32_t bytes = RowBytes(width);
    // Four row buffers turned round: two above, above, the row, below.
    std::array<TRow, 4> rows{};
    std::array<uint8_t*, 4> r = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
    TRow result{};
    TRow clear{};
    // r[0]: two above (clear for row 1), r[1]: above, r[2]: the row, r[3]: below.
    if (!in.Next(r[1])) return TRowsEnd::Done;
    if (!in.Next(r[2])) {
        written = 1;
        return out.Write(clear.data(), bytes) ? TRowsEnd::Done : TRowsEnd::WriteFailed;
    }
    if (!out.Write(clear.data(), bytes)) return TRowsEnd::WriteFailed; // row 0
    written = 1;
    while (in.Next(r[3])) {
        if (progress.Cancelled()) return TRowsEnd::Cancelled;
        switch (kind) {
        case TRowsKind::Erode:
            ErodeRow(r[1], r[2], r[3], result.data(), width, false);
            break;
        case TRowsKind::Dilate:
            ErodeRow(r[1], r[2], r[3], result.data(), width, true);
            break;
        case TRowsKind::Outline:
            OutlineRow(r[1], r[2], r[3], result.data(), width);
            break;
        case TRowsKind::Thin:
            ThinRow(r[0], r[1], r[2], r[3], result.data(), width);
            break;
        }
        if (!out.Write(result.data(), bytes)) return TRowsEnd::WriteFailed;
        ++written;
        std::rotate(r.begin(), r.begin() + 1, r.end());
    }
    if (!out.Write(clear.data(), bytes)) return TRowsEnd::WriteFailed; // the last row
    ++written;
    return TRowsEnd::Done;
}

TRowsEnd SmoothPass(TRowReader& in, TGuardedFile<uint8_t>& out, int32_t width, TProgress& progress,
                    int32_t& written) {
    const int32_t bytes = RowBytes(width);
    TRow above{}, row{}, below{}; // above: the smoothed row above (clear for row 0)
    if (!in.Next(row.data())) return TRowsEnd::Done;
    while (in.Next(below.data())) {
        if (progress.Cancelled()) return TRowsEnd::Cancelled;
        SmoothRow(above.data(), row.data(), below.data(), width);
        MaskRow(row.data(), width, false);
        if (!out.Write(row.data(), bytes)) return TRowsEnd::WriteFailed;
        ++written;
        above = row;
        row = below;
    }
    // The last row is kept as it was.
    if (!out.Write(row.data(), bytes)) return TRowsEnd::WriteFailed;
    ++written;
    return TRowsEnd::Done;
}

TRowsEnd DoublePass(TRowReader& in, TGuardedFile<uint8_t>& out, int32_t width, TProgress& progress,
                    int32_t& written) {
    const int32_t outBytes = RowBytes(2 * width);
    TRow row{}, doubled{};
    while (in.Next(row.data())) {
        if (progress.Cancelled()) return TRowsEnd::Cancelled;
        DoubleRow(row.data(), doubled.data(), width);
        if (!out.Write(doubled.data(), outBytes) || !out.Write(doubled.data(), outBytes))
            return TRowsEnd::WriteFailed;
        written += 2;
    }
    return TRowsEnd::Done;
}

} // namespace

bool ThinningRule(uint32_t twoAbove, uint32_t above, uint32_t row, uint32_t below) {
    const uint32_t key = ThinKey(twoAbove & 7, above & 15, row & 31, below & 7);
    for (const TThinTemplate& t : kThinRules)
        if ((key & t.mask) == t.value) return true;
    return false;
}

bool SmoothStepRule(uint32_t above, uint32_t row, uint32_t below) {
    return kSmoothTable[((above & 7) << 6) | ((row & 7) << 3) | (below & 7)] != 0;
}

TScanPassResult RunScanPass(TScanPass pass, std::string_view bitmap, std::string_view work,
                            int32_t width, TProgress& progress) {
    TScanPassResult res;
    if (width < 1) {
        res.error = TScanPassError::BadWidth;
        return res;
    }
    // The row buffers are bounded: a row that does not fit is refused before anything changes.
    const int32_t outWidth =
        pass == TScanPass::Double ? 2 * static_cast<int32_t>(std::min(width, 1 << 29)) : width;
    if (RowBytes(width) > kScanRowBufferBytes || RowBytes(outWidth) > kScanRowBufferBytes) {
        res.error = TScanPassError::RowTooLong;
        return res;
    }
    TGuardedFile<uint8_t> in(1);
    if (!in.Open(bitmap, 0)) {
        res.error = TScanPassError::OpenBitmap;
        return res;
    }
    TGuardedFile<uint8_t> out(static_cast<size_t>(kScanRowBufferBytes) * 4);
    if (!out.Create(work)) {
        in.Close();
        res.error = TScanPassError::CreateWork;
        return res;
    }
    progress.Begin(static_cast<int32_t>(std::min<int64_t>(in.Size(), TRowReader::kMaxSteps)));
    TRowReader reader(in, RowBytes(width), progress);
    TRowsEnd end = TRowsEnd::Done;
    switch (pass) {
    case TScanPass::Erode:
        end = NeighbourhoodPass(TRowsKind::Erode, reader, out, width, progress, res.rowsWritten);
        break;
    case TScanPass::Dilate:
        end = NeighbourhoodPass(TRowsKind::Dilate, reader, out, width, progress, res.rowsWritten);
        break;
    case TScanPass::Outline:
        end = NeighbourhoodPass(TRowsKind::Outline, reader, out, width, progress, res.rowsWritten);
        break;
    case TScanPass::Thin:
        end = NeighbourhoodPass(TRowsKind::Thin, reader, out, width, progress, res.rowsWritten);
        break;
    case TScanPass::Smooth:
        end = SmoothPass(reader, out, width, progress, res.rowsWritten);
        break;
    case TScanPass::Double:
        end = DoublePass(reader, out, width, progress, res.rowsWritten);
        break;
    }
    res.rowsRead = reader.Rows();
    in.Close();
    const bool closed = out.Close();
    if (end != TRowsEnd::Done || !closed) {
        // The bitmap stays as it was; the half-written work file goes.
        res.error =
            end == TRowsEnd::Cancelled ? TScanPassError::Cancelled : TScanPassError::WriteFailed;
        CheckedIo::EraseName(work);
        return res;
    }
    if (!fileio::ReplaceByRenameT<CheckedIo>(work, bitmap))
        res.error = TScanPassError::ReplaceFailed;
    return res;
}

TScanPassResult ErodeScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                              TProgress& progress) {
    return RunScanPass(TScanPass::Erode, bitmap, work, width, progress);
}
TScanPassResult DilateScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                               TProgress& progress) {
    return RunScanPass(TScanPass::Dilate, bitmap, work, width, progress);
}
TScanPassResult OutlineScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                                TProgress& progress) {
    return RunScanPass(TScanPass::Outline, bitmap, work, width, progress);
}
TScanPassResult ThinScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                             TProgress& progress) {
    return RunScanPass(TScanPass::Thin, bitmap, work, width, progress);
}
TScanPassResult SmoothScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                               TProgress& progress) {
    return RunScanPass(TScanPass::Smooth, bitmap, work, width, progress);
}
TScanPassResult DoubleScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                               TProgress& progress) {
    return RunScanPass(TScanPass::Double, bitmap, work, width, progress);
}

} // namespace vumo
