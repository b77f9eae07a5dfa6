/*
 * Moves files between disk and memory, either as plain bytes or as 13-byte vector records. File
 * operations run inside GuardedCall, and a flag set after a successful open decides whether the
 * file is closed again. The byte loaders share one routine that differs only in where the room
 * comes from, while LoadRecords and SaveRecords are thin loops over TRecordReader and
 * TRecordWriter. For the general loaders a missing file counts as empty and succeeds; the import
 * loaders treat it as a failure.
 */
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"

#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "platform/RunTime.h"
#include "platform/host/HostMemory.h"

#include <algorithm>

namespace vumo {

namespace {
// Reads the whole file into the room that room(size) gives and returns the bytes read through
// got. A missing file reads as empty; one larger than limit is not read (false): its size is
// asked before any room is taken.
template <class Room>
bool ReadWholeFile(std::string_view name, Room room, uint32_t& got, int64_t limit) {
    got = 0;
    if (!FileExistsChecked(name)) return true;
    TFile f;
    bool opened = false, tooLarge = false;
    const bool ok = GuardedCall([&] {
        AssignFileChecked(f, name);
        ResetFileChecked(f, 1, 0);
        if (PendingErrorCode) return;
        opened = true;
        const int64_t whole = FileSize(f);
        // The limit is also capped at INT32_MAX because the size is narrowed to 32 bits just
        // below.
        if (whole > std::min<int64_t>(limit, INT32_MAX)) {
            tooLarge = true;
            return;
        }
        const int32_t size = static_cast<int32_t>(std::max<int64_t>(whole, 0));
        char* at = room(static_cast<size_t>(size));
        if (size > 0) BlockReadLongChecked(f, at, static_cast<uint32_t>(size), got);
    });
    // Outside the guarded body, so the file is closed even when the read inside it failed.
    if (opened) CloseFileChecked(f);
    return ok && !tooLarge;
}
} // namespace

// The string is sized for the whole file and then cut to the bytes that arrived, so a short read
// leaves no zero bytes at the end. If the file is too large, the string stays empty.
bool LoadBytesUpTo(std::string_view name, std::string& out, int64_t limit) {
    uint32_t got = 0;
    out.clear();
    const bool ok = ReadWholeFile(
        name,
        [&](size_t n) {
            out.resize(n);
            return out.data();
        },
        got, limit);
    out.resize(got);
    return ok;
}

// The buffer is not cleared before reading, so only the first Size bytes hold data. For a missing
// file Data stays null and Size is 0.
bool LoadBytesUpTo(std::string_view name, TFileBytes& out, int64_t limit) {
    uint32_t got = 0;
    out = TFileBytes{};
    const bool ok = ReadWholeFile(
        name,
        [&](size_t n) {
            out.Data = std::make_unique_for_overwrite<char[]>(n);
            return out.Data.get();
        },
        got, limit);
    out.Size = got;
    return ok;
}

bool LoadBytes(std::string_view name, std::string& out) {
    return LoadBytesUpTo(name, out, INT32_MAX);
}

bool LoadBytes(std::string_view name, TFileBytes& out) {
    return LoadBytesUpTo(name, out, INT32_MAX);
}

// With n of 0 the file is still created, or emptied if it exists. A partial write counts as
// failure.
bool SaveBytes(std::string_view name, const void* data, size_t n) {
    TFile f;
    bool opened = false;
    uint32_t put = 0;
    const bool ok = GuardedCall([&] {
        AssignFileChecked(f, name);
        RewriteFileChecked(f, 1);
        if (PendingErrorCode) return;
        opened = true;
        if (n) BlockWriteLongChecked(f, data, static_cast<uint32_t>(n), put);
    });
    if (opened) CloseFileChecked(f);
    return ok && put == n;
}

// True with no records for a missing file. The vector is trimmed to what was really read if the
// file ends early.
bool LoadRecords(std::string_view name, std::vector<TVectorRecord>& out) {
    out.clear();
    TRecordReader r(name);
    if (!r.Ok()) return false;
    host::ReserveLarge(out, static_cast<size_t>(r.Count()));
    out.resize(static_cast<size_t>(r.Count()));
    size_t at = 0;
    while (at < out.size()) {
        const size_t got = r.Next(out.data() + at, out.size() - at);
        if (got == 0) break;
        at += got;
    }
    out.resize(at);
    return true;
}

// The result has to come from Close, since records may still be in the buffer until then.
bool SaveRecords(std::string_view name, const TVectorRecord* recs, size_t n, bool append) {
    TRecordWriter w(name, append);
    if (!w.Ok()) return false;
    w.Put(recs, n);
    return w.Close();
}

TRecordReader::TRecordReader(std::string_view name) {
    if (!FileExistsChecked(name)) {
        ok_ = true;
        return;
    }
    ok_ = GuardedCall([&] {
        AssignFileChecked(f_, name);
        // With a record size of 13 the count and all reads are in records: a file of 26 bytes has
        // a count of 2.
        ResetFileChecked(f_, 13, 0);
        if (PendingErrorCode) return;
        open_ = true;
        count_ = FileSizeChecked(f_);
    });
}

TRecordReader::~TRecordReader() {
    Close();
}

void TRecordReader::Close() {
    if (open_) CloseFileChecked(f_);
    open_ = false;
}

// One call delivers at most 1048576 records however large the buffer is, so callers must loop
// until it returns 0.
size_t TRecordReader::Next(TVectorRecord* buf, size_t max) {
    if (!open_ || max == 0) return 0;
    uint32_t got = 0;
    BlockReadLongChecked(f_, buf, static_cast<uint32_t>(std::min<size_t>(max, 1u << 20)), got);
    return got;
}

TRecordWriter::TRecordWriter(std::string_view name, bool append) {
    buf_.reserve(kBlock);
    ok_ = GuardedCall([&] {
        AssignFileChecked(f_, name);
        // Appending to a file that does not exist creates it instead.
        if (append && FileExistsChecked(name)) {
            ResetFileChecked(f_, 13, 2);
            if (PendingErrorCode) return;
            open_ = true;
            SeekChecked(f_, FileSizeChecked(f_));
        } else {
            RewriteFileChecked(f_, 13);
            if (PendingErrorCode) return;
            open_ = true;
        }
    });
}

// Flushes what is left, but a failure here goes unnoticed; call Close first to learn the result.
TRecordWriter::~TRecordWriter() {
    Close();
}

namespace {
// A run of this many records or more goes to the file from where it is, without a copy in the
// buffer (as large as the blocks that file copies move).
constexpr size_t kDirectRecords = 4096;

// The records written to the open file f; ok stays true only when all of them went.
void WriteRecordsTo(TFile& f, const TVectorRecord* r, size_t n, bool& ok, int64_t& written) {
    uint32_t put = 0;
    // Callers write only while ok is true, so a failure sticks and later records are dropped.
    ok = GuardedCall([&] { BlockWriteLongChecked(f, r, static_cast<uint32_t>(n), put); }) &&
         put == n;
    written += put;
}
} // namespace

void TRecordWriter::Put(const TVectorRecord* r, size_t n) {
    if (n >= kDirectRecords) {
        // The buffered records came earlier and must reach the file before this run does.
        Flush();
        if (open_ && ok_) WriteRecordsTo(f_, r, n, ok_, written_);
        return;
    }
    for (size_t i = 0; i < n;) {
        // The buffer is emptied whenever it reaches kBlock, so there is room for at least one
        // record here and the loop advances.
        const size_t take = std::min(n - i, kBlock - buf_.size());
        buf_.insert(buf_.end(), r + i, r + i + take);
        i += take;
        if (buf_.size() >= kBlock) Flush();
    }
}

void TRecordWriter::Flush() {
    if (buf_.empty()) return;
    if (open_ && ok_) WriteRecordsTo(f_, buf_.data(), buf_.size(), ok_, written_);
    buf_.clear();
}

bool TRecordWriter::Close() {
    // A second call, such as the destructor's, changes nothing and returns the same result.
    if (!open_) return ok_;
    Flush();
    CloseFileChecked(f_);
    open_ = false;
    return ok_;
}

// On success the file is left open with a record size of 1, and closing it falls to the caller.
bool CreateOutputFile(TFile& file, std::string_view name) {
    return GuardedCall([&] {
               AssignFileChecked(file, name);
               RewriteWholeChecked(file, 1);
           }) &&
           file.fd >= 0;
}

bool LoadImportFile(std::string_view name, std::string& bytes) {
    bytes.clear();
    bool read = false;
    return FileExistsChecked(name) &&
           GuardedCall([&] { read = LoadBytesUpTo(name, bytes, kMaxImportFileBytes); }) && read;
}

bool LoadImportFileOrTell(std::string_view name, std::string& bytes) {
    constexpr uint16_t kUnreadableImport = 2042;
    if (LoadImportFile(name, bytes)) return true;
    ShowErrorByNumber(kUnreadableImport);
    return false;
}

} // namespace vumo
