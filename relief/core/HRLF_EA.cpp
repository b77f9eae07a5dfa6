/*
 * Converts between relief files of int16 heights and the RLF and BFF formats, writes a relief as
 * an ISO point program, and narrows a relief's height range in place. An import checks its source,
 * opens it again, writes a first relief header, streams the rows and afterwards goes back to
 * offset 0 if the header has to change. The two exports write through TExchangeWriter, whose Close
 * is told whether the result was good. The work relief forms wrap an import in IntoWorkRelief,
 * which handles the undo copy. File opening reports through the shared ResultCode, and the first
 * error met is the one returned.
 */
#include "relief/core/HRLF_EA.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HFields.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/exchange/ExchangeBytes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// A file of bytes through the quiet wrappers; every failure only ends the transfer.
struct TBytes {
    TFile f;
    bool open = false;

    bool Open(std::string_view name) {
        Assign(f, name);
        // Cleared first, so that an error left by an earlier call is not taken for this one's.
        ResultCode = 0;
        // A record size of 1 makes sizes, positions and transfer counts plain bytes throughout
        // this struct.
        ResetFileQ(f, 1, 0);
        open = ResultCode == 0;
        return open;
    }
    bool Create(std::string_view name) {
        Assign(f, name);
        ResultCode = 0;
        RewriteFileQ(f, 1);
        open = ResultCode == 0;
        return open;
    }
    int64_t Size() { return FileSize(f); }
    // True when all n bytes came.
    bool Read(void* p, size_t n, size_t* got = nullptr) {
        int32_t read = 0;
        BlockReadQ(f, p, static_cast<int32_t>(n), read);
        // A short read returns false but still tells how much came, which is how the BFF loops
        // take the last, partly filled block.
        if (got) *got = size_t(std::max(read, 0));
        return read == static_cast<int32_t>(n);
    }
    bool Write(const void* p, size_t n) {
        int32_t put = 0;
        BlockWriteQ(f, p, static_cast<int32_t>(n), put);
        return put == static_cast<int32_t>(n);
    }
    bool WriteAt(int64_t at, const void* p, size_t n) {
        // The position stays behind the written bytes, so a later sequential transfer must seek
        // first.
        Seek(f, at);
        return Write(p, n);
    }
    ~TBytes() {
        if (open) CloseFileQ(f);
    }
};

// Brings a computed height into int16. NaN, the one value unequal to itself, becomes an empty
// point; 40000 becomes 32767. The cast cuts off the fraction (12.7 gives 12), so callers with
// fractional heights round before they call.
int16_t Limited(long double v) {
    if (!(v == v)) return kEmptyReliefHeight;
    return static_cast<int16_t>(std::clamp<long double>(v, -32767, 32767));
}

bool Positive(float v) {
    return std::isfinite(v) && v > 0;
}

Str255 WorkFile(const char* name) {
    return Program.WorkFolder + name;
}

// Makes the relief the working relief: the file is checked first, the working relief becomes the
// undo copy only then, and comes back when the import gives no relief.
template <class Check, class Import>
TExchangeError IntoWorkRelief(Check check, Import import,
                              const std::function<void()>& beforeReplace) {
    // The outcome of the import does not decide about the undo copy, the validity of the file left
    // behind does. An import stopped after some rows can therefore return Cancelled or DataShort
    // and still leave its rows as the working relief.
    const TExchangeError checked = check();
    if (checked != TExchangeError::None) return checked;
    if (beforeReplace) beforeReplace();
    MoveWorkReliefToBackup();
    const Str255 work = WorkFile(kWorkReliefFile);
    const TExchangeError e = import(work.view());
    if (!IsReliefFileValid(work.view())) RestoreWorkReliefBackup();
    return e;
}

} // namespace

// ---- RLF ------------------------------------------------------------------------------------

TExchangeError CheckRlfFile(std::string_view rlfFile, TRlfHeader& h) {
    // Zeroed before the file is opened, so a caller gets no stray values when the open fails.
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    TBytes in;
    if (!in.Open(rlfFile)) return TExchangeError::CannotOpen;
    const int64_t size = in.Size();
    if (!in.Read(&h, sizeof h)) return TExchangeError::BadHeader;
    // Rows are padded to whole groups of 8 values: 10 columns take 16, and 16 columns stay 16.
    const int64_t stride = (int64_t(h.Columns) + 7) / 8 * 8;
    // The stride limit is tighter than the column limit: 65528 columns pass, 65529 would pad to
    // 65536 and fail. The reciprocal is tested because a tiny UnitsPerMm would give an infinite Z
    // step. Only one whole row must be present, so a file with fewer rows than it claims passes
    // here and ends as DataShort in the import.
    if (h.Rows == 0 || h.Columns == 0 || h.Columns > 65534 || stride > 65535 ||
        !Positive(h.Pitch) || !Positive(h.UnitsPerMm) || !std::isfinite(1.0f / h.UnitsPerMm) ||
        h.Lowest > h.Highest || size < int64_t(sizeof h) + stride * 2)
        return TExchangeError::BadHeader;
    return TExchangeError::None;
}

TExchangeError ImportRlfRelief(std::string_view rlfFile, std::string_view reliefFile,
                               TProgress& progress, const TImportRowWatch* watch) {
    TRlfHeader rlf;
    const TExchangeError checked = CheckRlfFile(rlfFile, rlf);
    if (checked != TExchangeError::None) return checked;
    TBytes in, out;
    if (!in.Open(rlfFile)) return TExchangeError::CannotOpen;
    if (!out.Create(reliefFile)) return TExchangeError::CannotCreate;
    // The check used its own handle, so this read also moves the new one past the header to the
    // first row.
    in.Read(&rlf, sizeof rlf);
    // Taken as int32 because the difference of two int16 heights may need 17 bits. Heights from
    // -200 to 1000 are shifted by -200 and become 0 to 1200; a range from -20000 to 20000 spans
    // 40000 and is kept as it is.
    const int32_t lowest = rlf.Lowest, highest = rlf.Highest;
    const bool shifted = highest - lowest < 32768;
    const int32_t shift = shifted ? lowest : 0;
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    const Str255 name = PathPart(rlfFile, 'N');
    BuildReliefHeader(h, rlf.Rows, rlf.Columns, shifted ? int16_t(0) : int16_t(lowest),
                      shifted ? int16_t(highest - lowest) : int16_t(highest), rlf.Pitch, rlf.Pitch,
                      1.0f / rlf.UnitsPerMm, 0, 0, 0, ("LANG Relief " + name).view());
    if (!out.Write(&h, sizeof h)) return TExchangeError::WriteFailed;
    // The watcher gets the range claimed by the RLF header, since the range really found is known
    // only after the last row.
    if (watch && watch->Begin) watch->Begin(h);

    const size_t stride = (size_t(rlf.Columns) + 7) / 8 * 8;
    std::vector<int16_t> padded(stride), row(rlf.Columns);
    // Starting the wrong way round lets the first height set both ends, and leaves least above
    // most when no height came.
    int16_t least = 32767, most = -32767;
    int32_t done = 0;
    TExchangeError result = TExchangeError::None;
    progress.Begin(rlf.Rows);
    for (; done < rlf.Rows; ++done) {
        // A cancel is looked at from the second row on, so a stop by the user leaves at least one
        // row in the relief.
        if (done > 0 && progress.Cancelled()) {
            result = TExchangeError::Cancelled;
            break;
        }
        if (!in.Read(padded.data(), stride * 2)) {
            result = TExchangeError::DataShort;
            break;
        }
        for (size_t c = 0; c < row.size(); ++c) {
            // An empty point stays empty: the shift is for heights only.
            if (padded[c] <= kEmptyReliefHeight) {
                row[c] = kEmptyReliefHeight;
                continue;
            }
            // A height outside the claimed range is still taken, limited to int16: with a shift of
            // 100, a height of 50 becomes -50. That is why the range is measured again here.
            const int16_t v = Limited(static_cast<long double>(padded[c]) - shift);
            row[c] = v;
            least = std::min(least, v), most = std::max(most, v);
        }
        if (!out.Write(row.data(), row.size() * 2)) {
            result = TExchangeError::WriteFailed;
            break;
        }
        if (watch && watch->Row) watch->Row(done, row.data(), int32_t(row.size()));
        progress.Step(done + 1);
    }
    // The header holds the range found and counts only the rows written.
    const bool found = done > 0 && least <= most; // not when every point is empty
    // These three fields replace the first guess at the head of the file, after a cancel or a
    // short source too. Without the new row count the header would promise rows that are not
    // there.
    h.MinHeight = found ? least : 0;
    h.MaxHeight = found ? most : 0;
    h.Rows = uint16_t(done);
    if (!out.WriteAt(0, &h, sizeof h) && result == TExchangeError::None)
        result = TExchangeError::WriteFailed;
    return result;
}

TExchangeError ImportRlfIntoWorkRelief(std::string_view rlfFile, TProgress& progress,
                                       const TImportRowWatch* watch,
                                       const std::function<void()>& beforeReplace) {
    return IntoWorkRelief(
        [&] {
            // This header is thrown away, as ImportRlfRelief runs the same check again for itself.
            TRlfHeader h;
            return CheckRlfFile(rlfFile, h);
        },
        [&](std::string_view work) { return ImportRlfRelief(rlfFile, work, progress, watch); },
        beforeReplace);
}

TExchangeError ExportRlfRelief(std::string_view reliefFile, std::string_view rlfFile,
                               TProgress& progress, bool& pitchesDiffer, bool* rangeRepaired) {
    // Both flags are set before the first return, so the caller can read them after a failure as
    // well.
    pitchesDiffer = false;
    if (rangeRepaired) *rangeRepaired = false;
    TBytes in;
    if (!in.Open(reliefFile)) return TExchangeError::CannotOpen;
    TReliefHeader h;
    if (!in.Read(&h, sizeof h) || h.Kind == 10) return TExchangeError::BadHeader;
    // The repair changes the copy in memory; the source relief is only read.
    const bool repaired = RepairReliefHeaderRange(h);
    if (rangeRepaired) *rangeRepaired = repaired;
    // The RLF is written whole or not at all: a cancel or a failure leaves a file of the name as
    // it was.
    TExchangeWriter out;
    if (!out.CreateKept(rlfFile)) return TExchangeError::CannotCreate;
    pitchesDiffer = h.PitchX != h.PitchY;
    const float pitch = h.PitchX;
    const uint32_t stride = (uint32_t(h.Columns) + 7) / 8 * 8;
    TRlfHeader rlf;
    std::memset(static_cast<void*>(&rlf), 0, sizeof rlf);
    // The rows, their length and block count as the file holds them.
    rlf.Rows = h.Rows;
    const uint64_t values = uint64_t(h.Rows) * stride;
    // Counts started blocks of 64 values: 3 rows of 16 give 48 values and 1 block, 100 rows of 16
    // give 1600 values and exactly 25. The cap at 65534 leaves room for the extra block within
    // uint16.
    rlf.Blocks = uint16_t(std::min<uint64_t>(values / 64, 65534) + (values % 64 != 0 ? 1 : 0));
    rlf.Height = static_cast<float>(h.Rows) * pitch;
    rlf.Name = h.Name;
    rlf.Columns = h.Columns;
    // Not the number of groups in a padded row: 16 columns give 3 here although their stride is 2
    // groups.
    rlf.Eighths = uint16_t(h.Columns / 8 + 1);
    rlf.Width = static_cast<float>(h.Columns) * pitch;
    rlf.Pitch = pitch;
    rlf.Lowest = h.MinHeight;
    rlf.Highest = h.MaxHeight;
    rlf.UnitsPerMm = 1.0f / h.ZStep;
    out.Write(&rlf, sizeof rlf);
    std::vector<int16_t> row(stride, 0);
    TExchangeError result = TExchangeError::None;
    int32_t done = 0;
    progress.Begin(h.Rows);
    for (; done < h.Rows; ++done) {
        if (done > 0 && progress.Cancelled()) {
            result = TExchangeError::Cancelled;
            break;
        }
        // Only the real columns are read, as the relief file has no padding. The heights go out
        // unshifted, empty points included, and the RLF import knows those by the same value.
        if (!in.Read(row.data(), size_t(h.Columns) * 2)) {
            result = TExchangeError::DataShort;
            break;
        }
        std::fill(row.begin() + h.Columns, row.end(), int16_t(0));
        out.Write(row.data(), row.size() * 2);
        // result is still None here; WriteFailed is set from what Close returns below.
        if (out.Failed()) break;
        progress.Step(done + 1);
    }
    // Anything but a full success passes false, which drops the new file. The second test keeps an
    // earlier Cancelled or DataShort from being replaced by WriteFailed.
    if (!out.Close(result == TExchangeError::None) && result == TExchangeError::None)
        result = TExchangeError::WriteFailed;
    return result;
}

// ---- BFF ------------------------------------------------------------------------------------

namespace {

// That is 65532 bytes of float32. The block has no relation to the row length, so rows run across
// block ends.
constexpr size_t kBffBlock = 16383; // values read at a time

} // namespace

// Goes through all the values and not just the header, because the import needs the deepest value
// before it can turn the first depth into a height.
TExchangeError CheckBffFile(std::string_view bffFile, TBffHeader& h, float& smallest,
                            float& largest) {
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    smallest = 10000, largest = -9999;
    TBytes in;
    if (!in.Open(bffFile)) return TExchangeError::CannotOpen;
    if (!in.Read(&h, sizeof h) || h.Rows == 0 || h.Columns == 0 || h.Columns > 65534 ||
        !Positive(h.PitchX) || !Positive(h.PitchY))
        return TExchangeError::BadHeader;
    std::vector<float> block(kBffBlock);
    for (;;) {
        size_t got = 0;
        in.Read(block.data(), block.size() * 4, &got);
        for (size_t i = 0; i < got / 4; ++i) {
            const float v = block[i];
            if (!std::isfinite(v)) continue; // a value without a depth becomes an empty point
            smallest = std::min(smallest, v), largest = std::max(largest, v);
        }
        // A block that is not full marks the end of the file; up to 3 odd bytes at its end are
        // dropped by the division above.
        if (got < block.size() * 4) break;
    }
    // Written as a negated comparison so that a NaN would fail too. With no finite value at all
    // the difference is -19999, which also counts as flat.
    if (!(largest - smallest > 0) || !std::isfinite(largest - smallest))
        return TExchangeError::Flat;
    return TExchangeError::None;
}

TExchangeError ImportBffRelief(std::string_view bffFile, std::string_view reliefFile,
                               std::string_view description, TProgress& progress) {
    TBffHeader bff;
    float smallest = 0, largest = 0;
    const TExchangeError checked = CheckBffFile(bffFile, bff, smallest, largest);
    if (checked != TExchangeError::None) return checked;
    TBytes in, out;
    if (!in.Open(bffFile)) return TExchangeError::CannotOpen;
    if (!out.Create(reliefFile)) return TExchangeError::CannotCreate;
    in.Read(&bff, sizeof bff);
    // Heights are steps above the deepest point. With depths from 2 to 7 mm and a step of 0.001,
    // the top height is 5000, and a depth of 6.5 becomes (7 - 6.5) / 0.001 = 500.
    const float zStep = ChooseZStep(largest - smallest);
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, bff.Rows, bff.Columns, 0,
                      Limited(std::nearbyint(static_cast<long double>(largest - smallest) / zStep)),
                      bff.PitchX, bff.PitchY, zStep, 0, 0, 0, description);
    if (!out.Write(&h, sizeof h)) return TExchangeError::WriteFailed;

    std::vector<float> block(kBffBlock);
    // have counts the values in the block and next is the one to take; both live outside the row
    // loop because a block usually ends within a row.
    size_t have = 0, next = 0;
    bool ranOut = false;
    std::vector<int16_t> row(bff.Columns);
    int32_t done = 0;
    TExchangeError result = TExchangeError::None;
    progress.Begin(bff.Rows);
    while (done < bff.Rows && !ranOut) {
        for (auto& height : row) {
            // Refilled only when a value is wanted, so a file that ends exactly with its last row
            // is not reported as short.
            if (next >= have && !ranOut) {
                size_t got = 0;
                in.Read(block.data(), block.size() * 4, &got);
                have = got / 4, next = 0;
                ranOut = have == 0;
            }
            // The row in which the values end is filled up with height 0, then written and counted
            // like the others; DataShort is set after the loop.
            if (ranOut) {
                height = 0;
                continue;
            }
            const float v = block[next++];
            height = std::isfinite(v)
                         ? Limited(std::nearbyint(static_cast<long double>(largest - v) / zStep))
                         : kEmptyReliefHeight;
        }
        if (!out.Write(row.data(), row.size() * 2)) {
            result = TExchangeError::WriteFailed;
            break;
        }
        progress.Step(++done);
        if (progress.Cancelled()) {
            result = TExchangeError::Cancelled;
            break;
        }
    }
    if (ranOut && result == TExchangeError::None) result = TExchangeError::DataShort;
    // The height range needs no update, unlike in the RLF import, because the check had already
    // measured it.
    if (done < bff.Rows) {
        // The header counts only the rows written.
        h.Rows = uint16_t(done);
        if (!out.WriteAt(0, &h, sizeof h) && result == TExchangeError::None)
            result = TExchangeError::WriteFailed;
    }
    return result;
}

TExchangeError ImportBffIntoWorkRelief(std::string_view bffFile, std::string_view description,
                                       TProgress& progress,
                                       const std::function<void()>& beforeReplace) {
    return IntoWorkRelief(
        [&] {
            TBffHeader h;
            float smallest = 0, largest = 0;
            return CheckBffFile(bffFile, h, smallest, largest);
        },
        [&](std::string_view work) {
            return ImportBffRelief(bffFile, work, description, progress);
        },
        beforeReplace);
}

// ---- ISO point program ------------------------------------------------------------------------

namespace {

// Turns points into program lines and leaves out what the controller already knows: a repeated G
// word, the feed after the first cut, and points inside a level run. Lines collect in the buffer,
// so Flush must be called after the last one.
struct TIsoWriter {
    TExchangeWriter& out;
    float feed; // mm/min, written once with the first cut
    std::string buffer;
    bool failed = false;
    bool feedWritten = false;
    // The last point line written: its place and kind (0 none, 1 move, 2 cut).
    float lastX = 0, lastZ = 0;
    int lastKind = 0;
    // The newest point of a level run, held back until it is known whether the run goes on.
    bool pending = false;
    float px = 0, py = 0, pz = 0;

    void Line(const std::string& text) {
        // The 2 stands for the line end added below.
        if (buffer.size() + text.size() + 2 > 65535) Flush();
        buffer += text;
        buffer += "\r\n";
    }
    void Flush() {
        if (!buffer.empty()) out.Write(buffer.data(), buffer.size());
        if (out.Failed()) failed = true;
        buffer.clear();
    }
    void Emit(int kind, float x, float y, float z) {
        std::string text;
        // G0 and G1 stay in force until changed, so the word appears only when the kind changes.
        // lastKind starts at 0, which makes the first point carry one.
        if (kind != lastKind) text = kind == 1 ? "G0 " : "G1 ";
        text += "X" + std::string(FormatFloat(3, 3, x).view()) + " Y" +
                std::string(FormatFloat(3, 3, y).view()) + " Z" +
                std::string(FormatFloat(3, 3, z).view());
        // A controller cuts only at a feed it was given.
        if (kind == 2 && !feedWritten) {
            text += " F" + std::to_string(std::lround(feed));
            feedWritten = true;
        }
        Line(text);
        lastKind = kind;
        lastX = x;
        lastZ = z;
    }
    // kind 1 a move, 2 a cut; a merged cut at the last height waits as the pending point.
    void Point(int kind, bool merged, float x, float y, float z) {
        // Heights 5, 5, 5, 2 show the merging: the first 5 is written, the second waits, the third
        // takes its place. The 2 then releases the third before it is written itself; without that
        // the cut would slope from the first point straight to the 2. The comparison is with the
        // last height written, so small steps cannot add up unnoticed.
        if (merged && lastKind != 0 && std::fabs(z - lastZ) < 0.001f) {
            pending = true, px = x, py = y, pz = z;
            return;
        }
        if (pending && std::fabs(pz - z) >= 0.001f) Emit(2, px, py, pz);
        pending = false;
        Emit(kind, x, y, z);
    }
    // Up to the safe height where the cut stands, over points that have no height.
    void Lift(float y, float safeZ) {
        // The held point is written first, so the level run is cut to its end. This also moves
        // lastX there, and the lift goes straight up from that place.
        if (pending) Emit(2, px, py, pz);
        pending = false;
        Emit(1, lastX, y, safeZ);
    }
};

} // namespace

TExchangeError WriteReliefIsoFile(std::string_view reliefFile, std::string_view isoFile,
                                  const TIsoTitles& titles, TProgress& progress) {
    TBytes in;
    if (!in.Open(reliefFile)) return TExchangeError::CannotOpen;
    TReliefHeader h;
    if (!in.Read(&h, sizeof h) || h.Columns == 0 || h.Kind == 10) return TExchangeError::BadHeader;
    // Written whole or not at all, as every export.
    TExchangeWriter out;
    if (!out.CreateKept(isoFile)) return TExchangeError::CannotCreate;
    // A feed that is zero, negative or not finite is replaced by 1000.
    TIsoWriter iso{out, titles.Feed > 0 && std::isfinite(titles.Feed) ? titles.Feed : 1000.0f, {}};
    iso.Line("(" + titles.Title + ")");
    iso.Line("(" + titles.Version + ")");
    if (h.Description.len > 0)
        iso.Line("(" + std::string(h.Description.view().substr(0, 62)) + ")");
    if (h.Name.len > 0) iso.Line("(" + std::string(h.Name.view()) + ")");
    iso.Line("(" + titles.DateTime + ")");

    const int32_t columns = h.Columns;
    std::vector<int16_t> row(static_cast<size_t>(columns));
    auto zAt = [&](int32_t i) { return static_cast<float>(row[size_t(i)]) * h.ZStep + h.ZOffset; };
    auto xAt = [&](int32_t i) { return static_cast<float>(i) * h.PitchX + h.OriginX; };
    // Empty points are passed over at the height of the relief's highest point (at least the
    // height 0 that the rows start from), never cut.
    const float safeZ = std::max(0.0f, static_cast<float>(h.MaxHeight) * h.ZStep + h.ZOffset);
    TExchangeError result = TExchangeError::None;
    progress.Begin(h.Rows);
    for (int32_t a = 1; a <= h.Rows; ++a) {
        if (a > 1 && progress.Cancelled()) {
            result = TExchangeError::Cancelled;
            break;
        }
        if (!in.Read(row.data(), row.size() * 2)) {
            result = TExchangeError::DataShort;
            break;
        }
        // The first row of the file is the top one and gets the largest Y: of 100 rows at a pitch
        // of 0.1 it lies at 9.9 above the origin, the last at the origin itself.
        const float y = static_cast<float>(h.Rows - a) * h.PitchY + h.OriginY;
        bool lifted = false;
        // One lift serves a whole run of empty points. For 5, empty, empty, 3 the tool cuts the 5,
        // rises there, moves across to the last point at safeZ and cuts down to 3. That first cut
        // after a gap must not merge: at the relief's highest point its Z can equal safeZ, and it
        // would be held back as if already reached.
        const auto cut = [&](int32_t i, bool merged) {
            if (row[size_t(i)] <= kEmptyReliefHeight) {
                if (!lifted) iso.Lift(y, safeZ);
                lifted = true;
                return;
            }
            if (lifted) iso.Point(1, false, xAt(i), y, safeZ);
            iso.Point(2, merged && !lifted, xAt(i), y, zAt(i));
            lifted = false;
        };
        iso.Point(1, false, h.OriginX, y, 0);
        // The first and last points are never merged, so both ends of a row are written and no
        // held point is carried into the next row.
        cut(0, false);
        for (int32_t i = 1; i <= columns - 2; ++i) cut(i, true);
        cut(columns - 1, false);
        progress.Step(a);
        if (iso.failed) break;
    }
    // The end of the program, as the NC output ends its programs.
    iso.Line("M30");
    iso.Flush();
    if (iso.failed) result = TExchangeError::WriteFailed;
    if (!out.Close(result == TExchangeError::None) && result == TExchangeError::None)
        result = TExchangeError::WriteFailed;
    return result;
}

// ---- Height range ---------------------------------------------------------------------------

TExchangeError CompressReliefHeightRange(std::string_view reliefFile) {
    TBytes f;
    Assign(f.f, reliefFile);
    ResultCode = 0;
    // Opened by hand with mode 2, since the rows are rewritten in the same file; TBytes::Open uses
    // mode 0. Setting open afterwards lets the destructor close it.
    ResetFileQ(f.f, 1, 2);
    if (ResultCode != 0) return TExchangeError::CannotOpen;
    f.open = true;
    if (f.Size() <= 256) return TExchangeError::BadHeader;
    TReliefHeader h;
    if (!f.Read(&h, sizeof h)) return TExchangeError::BadHeader;
    // Must come before the rescaling, because it uses the old steps: heights from -20000 to 20000
    // at 0.01 give -200 to 200 mm. Both ends have to look like placeholders, otherwise the stored
    // values stay.
    if (h.ZMin <= -1000 && h.ZMax >= 1000) {
        h.ZMin = static_cast<float>(h.MinHeight) * h.ZStep;
        h.ZMax = h.ZStep * static_cast<float>(h.MaxHeight);
    }
    TExchangeError result = TExchangeError::None;
    if (h.Kind < 10) {
        RepairReliefHeaderRange(h);
        // The operands are promoted to int, so a span of up to 65535 does not overflow.
        const int32_t lowest = h.MinHeight, span = h.MaxHeight - h.MinHeight;
        if (span > 32767) {
            std::vector<int16_t> row(h.Columns);
            const int64_t bytes = int64_t(row.size()) * 2;
            for (int32_t r = 0; r < h.Rows; ++r) {
                const int64_t at = int64_t(sizeof h) + r * bytes;
                Seek(f.f, at);
                if (!f.Read(row.data(), size_t(bytes))) {
                    result = TExchangeError::DataShort;
                    break;
                }
                // With lowest -20000 and span 40000, the height 10000 becomes 30000 / 40000 *
                // 32767 = 24575. Empty points are skipped, as scaling would turn them into
                // heights.
                for (int16_t& v : row)
                    if (v > kEmptyReliefHeight)
                        v = Limited(
                            std::nearbyint(static_cast<long double>(v - lowest) / span * 32767));
                // Reading moved the position to the next row, so the write has to go back to where
                // this row began.
                if (!f.WriteAt(at, row.data(), size_t(bytes))) {
                    result = TExchangeError::WriteFailed;
                    break;
                }
            }
            // The old step is needed twice, and the next line overwrites it. In the example above
            // 0.01 becomes about 0.012207 and the offset falls by 200, so 24575 steps still mean
            // about 100 mm.
            const float step = h.ZStep;
            h.ZStep = static_cast<float>(span) * step / 32767.0f;
            h.ZOffset = step * static_cast<float>(lowest) + h.ZOffset;
            h.MaxHeight = 32767;
            h.MinHeight = 0;
        }
    }
    // Written even when no row was changed, because the range in mm or the repaired range may be
    // new.
    if (!f.WriteAt(0, &h, sizeof h) && result == TExchangeError::None)
        result = TExchangeError::WriteFailed;
    return result;
}

} // namespace vumo
