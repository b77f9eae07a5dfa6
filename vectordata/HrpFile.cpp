/*
 * Converts reliefs between a file of raw 16-bit rows and a packed file of tagged header fields
 * followed by coded rows. The decoder hands the header and then each finished row to a sink;
 * unpacking is one such sink, which writes the relief file. Packing reads row by row, stores each
 * as a repeat code, as runs or raw, and sends it through a buffered writer that remembers a failed
 * write. The byte 60 has to end the header before the rows, because 10 and 11 are field tags in
 * the header but row starts after it.
 */
#include "vectordata/HrpFile.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

// The packed file's bytes through a buffer of 1000.
struct THrpReader {
    TFile file;
    uint8_t buffer[1000] = {};
    uint16_t filled = 0, next = 0;
    bool ended = false;

    bool Byte(uint8_t& b) {
        if (next >= filled) {
            next = 0;
            BlockReadChecked(file, buffer, sizeof buffer, filled);
            if (filled == 0) {
                ended = true;
                return false;
            }
        }
        b = buffer[next++];
        return true;
    }
    bool Bytes(void* out, size_t n) {
        auto* p = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            if (!Byte(p[i])) return false;
        return true;
    }
    template <class T> bool Value(T& v) { return Bytes(&v, sizeof v); }
    // The next byte without taking it.
    bool Peek(uint8_t& b) {
        if (!Byte(b)) return false;
        // Byte has just moved next to at least 1, also after a refill, so stepping back stays
        // inside the buffer.
        --next;
        return true;
    }
};

bool ReadText(THrpReader& in, std::string& text) {
    uint8_t length = 0;
    if (!in.Value(length)) return false;
    text.assign(length, '\0');
    return in.Bytes(text.data(), length);
}

// Reads the tags up to the end byte 60; an unknown tag ends the header without being taken.
void ReadHrpHeader(THrpReader& in, TReliefHeader& h) {
    for (;;) {
        uint8_t tag = 0;
        if (!in.Peek(tag)) return;
        // A packed row starts with 0, so a header without its end byte still stops there, and the
        // code stays in the reader for the row loop.
        if (tag == 0 || (tag >= 15 && tag != 60)) return;
        in.Byte(tag);
        if (tag == 60) return;
        uint16_t u = 0;
        int16_t i = 0;
        float f = 0;
        std::string text;
        bool ok = true;
        switch (tag) {
        case 1:
            ok = in.Value(u), h.Format = uint8_t(u);
            break;
        case 2:
            ok = in.Value(u), h.Kind = uint8_t(u);
            break;
        case 3:
            ok = in.Value(u), h.Rows = u;
            break;
        case 4:
            ok = in.Value(u), h.Columns = u;
            break;
        case 5:
            ok = in.Value(i), h.MinHeight = i;
            break;
        case 6:
            ok = in.Value(i), h.MaxHeight = i;
            break;
        case 7:
            ok = in.Value(f), h.PitchX = f;
            break;
        case 8:
            ok = in.Value(f), h.PitchY = f;
            break;
        case 9:
            ok = in.Value(f), h.ZStep = f;
            break;
        case 10:
            ok = in.Value(f), h.OriginX = f;
            break;
        case 11:
            ok = in.Value(f), h.OriginY = f;
            break;
        case 12:
            ok = in.Value(f), h.ZOffset = f;
            break;
        case 13:
            ok = ReadText(in, text), h.Name = text;
            break;
        case 14:
            ok = ReadText(in, text), h.Description = text;
            break;
        default:
            break;
        }
        if (!ok) return;
    }
}

} // namespace

bool ReadHrpFileHeader(std::string_view packedFile, TReliefHeader& header) {
    std::memset(static_cast<void*>(&header), 0, sizeof header); // fields without a tag stay 0
    THrpReader in;
    if (!ResetFileForReading(in.file, packedFile, 1)) return false;
    const bool some = FileSizeChecked(in.file) > 1;
    if (some) ReadHrpHeader(in, header);
    CloseFileChecked(in.file);
    RepairReliefHeaderRange(header);
    return some;
}

// The rows are a stream of codes. 0 starts a packed row and is followed by its first value, 10
// starts a raw row, 11 repeats the row before. After a packed start, 0x40 to 0x7F brings 1 to 64
// one-byte differences, 0x80 to 0xBF repeats the current value 1 to 64 times, and the other codes
// below 0x40 bring one whole 16-bit value. Codes from 0xC0 up are skipped.
THrpError DecodeHrpRows(std::string_view packedFile, const THrpRowSink& sink, TProgress& progress) {
    THrpReader in;
    if (!ResetFileForReading(in.file, packedFile, 1)) return THrpError::CannotOpen;
    if (FileSizeChecked(in.file) <= 1) {
        CloseFileChecked(in.file);
        return THrpError::NoRelief;
    }
    TReliefHeader header;
    std::memset(static_cast<void*>(&header), 0, sizeof header); // fields without a tag stay 0
    ReadHrpHeader(in, header);
    RepairReliefHeaderRange(header);
    // A header that declares no relief or more than one can hold unpacks to nothing.
    if (header.Columns > 32768) {
        CloseFileChecked(in.file);
        return THrpError::TooLarge;
    }
    if (const THrpError e = sink.Header(header); e != THrpError::None) {
        CloseFileChecked(in.file);
        return e;
    }

    // Taken after sink.Header, which gets the header by reference and may change it.
    const int columns = header.Columns;
    const int rows = header.Rows;
    progress.Begin(rows);
    // At least one element, because a packed row stores row[0] even when the header gives no
    // columns.
    std::vector<int16_t> row(size_t(std::max(columns, 1)), 0);
    int16_t v = 0;
    int c = 0, done = 0;
    bool inRow = false, packed = false;
    THrpError result = THrpError::None;
    // A row has no end code: it is complete when the next row starts or the file ends. So a row
    // reaches the sink only then, through this function, and a packed row that is short of values
    // stops the decoding instead of being passed on.
    auto finishRow = [&]() -> bool {
        if (!inRow) return true;
        inRow = false;
        if (packed && c < columns) {
            result = THrpError::Truncated;
            return false;
        }
        if (!sink.Row(done, row.data())) {
            result = THrpError::Stopped;
            return false;
        }
        progress.Step(++done);
        return true;
    };
    uint8_t code = 0;
    while (result == THrpError::None && in.Byte(code)) {
        if (code == 0 || code == 10 || code == 11) {
            if (!finishRow()) break;
            if (done >= rows) break; // rows beyond the header's count are dropped
            inRow = true;
            packed = code == 0;
            if (code == 0) {
                if (progress.Cancelled()) {
                    inRow = false;
                    result = THrpError::Cancelled;
                    break;
                }
                std::fill(row.begin(), row.end(), int16_t(0));
                c = 0;
                if (!in.Value(v)) break;
                row[0] = v;
                c = 1;
            } else if (code == 10) {
                std::fill(row.begin(), row.end(), int16_t(0));
                c = 0;
                if (!in.Bytes(row.data(), size_t(columns) * 2)) {
                    packed = true; // a raw row cut short is as incomplete as a packed one
                    break;
                }
                if (columns > 0) v = row[size_t(columns) - 1];
                c = columns;
            } else {
                // The buffer still holds the row before and is passed on again; as the first row
                // it is all zeros.
                c = columns;
            }
        } else if (code >= 0x40 && code <= 0x7F) {
            for (int n = code - 0x40 + 1; n > 0; --n) {
                int8_t d = 0;
                // Leaves only the inner loop; at the end of the file the next Byte call fails too
                // and ends the outer one.
                if (!in.Value(d)) break;
                v = int16_t(v + d);
                // Values beyond the row's width are dropped.
                if (c < columns) row[size_t(c++)] = v;
            }
        } else if (code >= 0x80 && code <= 0xBF) {
            for (int n = code - 0x80 + 1; n > 0 && c < columns; --n) row[size_t(c++)] = v;
        } else if (code < 0x40) {
            if (!in.Value(v)) break;
            if (c < columns) row[size_t(c++)] = v;
        }
    }
    if (result == THrpError::None) finishRow();
    if (result == THrpError::None && done < rows) result = THrpError::Truncated;
    CloseFileChecked(in.file);
    return result;
}

THrpError UnpackHrpFile(std::string_view packedFile, std::string_view reliefFile) {
    TNoProgress none;
    return UnpackHrpFile(packedFile, reliefFile, none);
}

THrpError UnpackHrpFile(std::string_view packedFile, std::string_view reliefFile,
                        TProgress& progress) {
    TFile out;
    bool opened = false;
    TReliefHeader header;
    bool recompute = false;
    int16_t lowest = 32767, highest = -32767;
    int32_t done = 0;
    uint16_t written = 0;
    // The file keeps no range in mm: it follows from the steps, as a built header has it.
    const auto rangeInMm = [&header] {
        if (header.Kind == 10) return;
        header.ZMin = static_cast<float>(header.MinHeight) * header.ZStep;
        header.ZMax = static_cast<float>(header.MaxHeight) * header.ZStep;
    };
    THrpRowSink sink;
    sink.Header = [&](TReliefHeader& h) {
        // The declared relief must fit the limits and the disk before any of it is written.
        switch (CheckDeclaredReliefSize(h, GetDiskFree(0))) {
        case TReliefSizeCheck::TooLarge:
            return THrpError::TooLarge;
        case TReliefSizeCheck::NoDiskSpace:
            return THrpError::NoDiskSpace;
        case TReliefSizeCheck::NoPoints:
        case TReliefSizeCheck::Fits:
            break;
        }
        // Record size 2: the counts below are 16-bit units, so 64 stands for a header of 128 bytes
        // and a row is header.Columns records.
        if (!RewriteFileForWriting(out, reliefFile, 2)) return THrpError::CannotCreate;
        opened = true;
        header = h;
        recompute = header.Kind == 255;
        // For kind 255 the range is found from the rows; these inverted start values are
        // provisional and are replaced when the header is written again at the end.
        if (recompute) header.Kind = 0, header.MinHeight = 32767, header.MaxHeight = -32767;
        rangeInMm();
        BlockWriteChecked(out, &header, 64, written);
        return THrpError::None;
    };
    sink.Row = [&](int32_t, const int16_t* row) {
        if (recompute)
            for (int k = 0; k < header.Columns; ++k) {
                const int16_t value = row[k];
                if (value <= kEmptyReliefHeight) continue; // an empty point has no height
                lowest = std::min(lowest, value), highest = std::max(highest, value);
            }
        BlockWriteChecked(out, row, header.Columns, written);
        ++done;
        return true;
    };
    const THrpError result = DecodeHrpRows(packedFile, sink, progress);
    if (!opened) return result;
    // The header never counts rows that were not written.
    if (recompute || done != header.Rows) {
        if (recompute) {
            const bool found = lowest <= highest;
            header.MinHeight = found ? lowest : int16_t(0);
            header.MaxHeight = found ? highest : int16_t(0);
            rangeInMm();
        }
        header.Rows = uint16_t(done);
        // The header has a fixed size, so it is overwritten in place and the rows behind it stay
        // untouched.
        SeekChecked(out, 0);
        BlockWriteChecked(out, &header, 64, written);
    }
    CloseFileChecked(out);
    return result;
}

namespace {

// The packed file's bytes through a buffer of 1000, written when the next piece would not fit.
// After a short write nothing more is written and the file is not complete.
struct THrpWriter {
    TFile file;
    std::vector<uint8_t> buffer;
    bool failed = false;

    // The count of one write is 16-bit, so larger contents go out in pieces: a raw row of 32768
    // columns is 65537 bytes, written as 65535 and 2. The buffer is emptied even after a failure,
    // so later pieces are dropped and failed keeps the news for the end.
    void Flush() {
        size_t at = 0;
        while (at < buffer.size() && !failed) {
            const uint16_t n = uint16_t(std::min<size_t>(buffer.size() - at, 65535));
            uint16_t put = 0;
            BlockWriteChecked(file, buffer.data() + at, n, put);
            at += n;
            if (put != n) failed = true;
        }
        buffer.clear();
    }
    void Put(const void* p, size_t n) {
        if (buffer.size() + n > 1000) Flush();
        const auto* b = static_cast<const uint8_t*>(p);
        buffer.insert(buffer.end(), b, b + n);
    }
    template <class T> void Tag(uint8_t tag, T value) {
        uint8_t piece[1 + sizeof value];
        piece[0] = tag;
        std::memcpy(piece + 1, &value, sizeof value);
        Put(piece, sizeof piece);
    }
    template <int N> void Text(uint8_t tag, const ShortString<N>& text) {
        uint8_t piece[2 + N];
        piece[0] = tag;
        piece[1] = text.len;
        std::memcpy(piece + 2, text.view().data(), text.len);
        Put(piece, size_t(2) + text.len);
    }
};

void WriteHrpHeader(THrpWriter& out, const TReliefHeader& h) {
    out.Tag<uint16_t>(1, h.Format);
    // A field tested against zero can be left out, because the reader clears the header before it
    // reads the tags.
    if (h.Kind != 0) out.Tag<uint16_t>(2, h.Kind);
    out.Tag<uint16_t>(3, h.Rows);
    out.Tag<uint16_t>(4, h.Columns);
    if (h.MinHeight != 0) out.Tag<int16_t>(5, h.MinHeight);
    out.Tag<int16_t>(6, h.MaxHeight);
    out.Tag<float>(7, h.PitchX);
    out.Tag<float>(8, h.PitchY);
    out.Tag<float>(9, h.ZStep);
    if (h.OriginX != 0.0f) out.Tag<float>(10, h.OriginX);
    if (h.OriginY != 0.0f) out.Tag<float>(11, h.OriginY);
    if (h.ZOffset != 0.0f) out.Tag<float>(12, h.ZOffset);
    if (h.Name.len > 0) out.Text(13, h.Name);
    if (h.Description.len > 0) out.Text(14, h.Description);
    const uint8_t end = 60;
    out.Put(&end, 1);
    out.Flush();
}

enum class TRun : uint8_t { None, Delta, Repeat };

// The run that starts at i after the value v: at most 64 values, deltas of -127 .. 127; zero
// deltas that end a delta run are left for a repeat run.
TRun AnalyseRun(const int16_t* r, int i, int columns, int v, int& n) {
    bool delta = false;
    int z = 0;
    n = 0;
    for (int k = i; k < columns && k < i + 64; ++k) {
        // The difference is taken in int, so two 16-bit values far apart cannot wrap into the
        // one-byte range.
        const int d = r[k] - v;
        v = r[k];
        if (d > 127 || d < -127) break;
        if (d == 0) {
            // A single unchanged value stays in the delta run; a second one directly after it
            // takes both out. After 5 the values 7, 9, 9, 9 give differences 2, 2, 0, 0: n reaches
            // 3 at the first zero and goes back to 2 at the second, so the last two nines become a
            // repeat run.
            if (delta && z > 0) {
                n -= z;
                break;
            }
            ++z, ++n;
        } else {
            if (!delta && n > 0) break;
            delta = true, z = 0, ++n;
        }
    }
    // n is 0 when the first value is too far from v for one byte; the caller then stores it whole.
    if (n == 0) return TRun::None;
    return delta ? TRun::Delta : TRun::Repeat;
}

// Needs at least one column, as r[0] is read unconditionally; the caller checks that. Each run is
// coded against r[i - 1], which is the value the decoder holds in v at the same point.
void PackRow(const int16_t* r, int columns, std::vector<uint8_t>& out) {
    out.clear();
    auto put16 = [&](int16_t value) {
        out.push_back(uint8_t(value & 0xFF));
        out.push_back(uint8_t((value >> 8) & 0xFF));
    };
    out.push_back(0);
    put16(r[0]);
    for (int i = 1; i < columns;) {
        int n = 0;
        const int v = r[i - 1];
        switch (AnalyseRun(r, i, columns, v, n)) {
        case TRun::None:
            out.push_back(63);
            put16(r[i]);
            ++i;
            break;
        case TRun::Delta:
            // Three differences give code 66 and three bytes; the decoder gets the count back as
            // 66 - 64 + 1.
            out.push_back(uint8_t(64 + n - 1));
            for (int k = i; k < i + n; ++k) out.push_back(uint8_t(int8_t(r[k] - r[k - 1])));
            i += n;
            break;
        case TRun::Repeat:
            // The longest run of 64 gives 191, the top of the decoder's repeat range.
            out.push_back(uint8_t(128 + n - 1));
            i += n;
            break;
        }
    }
    // A raw row takes its code and two bytes a column, so the packed form is kept only while it is
    // shorter. Four columns with large jumps pack to 1 + 2 + 3 * 3 = 12 bytes and are stored raw
    // in 9.
    if (out.size() > size_t(columns) * 2) {
        out.assign(1, 10);
        const auto* b = reinterpret_cast<const uint8_t*>(r);
        out.insert(out.end(), b, b + size_t(columns) * 2);
    }
}

} // namespace

THrpError PackHrpFile(std::string_view reliefFile, std::string_view packedFile,
                      TProgress& progress) {
    TFile in;
    if (!ResetFileForReading(in, reliefFile, 2)) return THrpError::CannotOpen;
    TReliefHeader header;
    uint16_t got = 0;
    BlockReadChecked(in, &header, 64, got);
    if (got < 64) {
        CloseFileChecked(in);
        return THrpError::NoRelief;
    }
    RepairReliefHeaderRange(header);
    THrpWriter out;
    if (!CreateOutputFile(out.file, packedFile)) {
        CloseFileChecked(in);
        return THrpError::CannotCreate;
    }
    header.Format = 2;
    WriteHrpHeader(out, header);

    const int columns = header.Columns;
    std::vector<int16_t> row(static_cast<size_t>(columns)), previous(row.size());
    std::vector<uint8_t> packed;
    THrpError result = THrpError::None;
    progress.Begin(header.Rows);
    for (int r = 0; r < header.Rows; ++r) {
        BlockReadChecked(in, row.data(), uint16_t(columns), got);
        if (got < columns) break;
        // The first row has nothing to repeat; previous is all zeros then and must not count as a
        // row.
        if (r > 0 && row == previous) {
            const uint8_t same = 11;
            out.Put(&same, 1);
        } else if (columns > 0) {
            PackRow(row.data(), columns, packed);
            out.Put(packed.data(), packed.size());
        }
        // previous must hold the row just handled; the other buffer is overwritten by the next
        // read.
        std::swap(row, previous);
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            result = THrpError::Cancelled;
            break;
        }
    }
    // What is still buffered must be written before failed is tested below.
    out.Flush();
    CloseFileChecked(in);
    // The old file of the name stays unless the packed one is whole and on the disk.
    if (!CloseWholeChecked(out.file, result == THrpError::None && !out.failed) &&
        result == THrpError::None)
        result = THrpError::WriteFailed;
    return result;
}

} // namespace vumo
