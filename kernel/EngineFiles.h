// Record files of the path engines: a file of fixed-size records opened, created or appended to
// through one of the two wrapper families of the record layer (the caller's choice: guarded, where
// a failure shows, journals and sets the program's error; quiet, where it sets only the result
// code), with a block buffer for writing and block reads by record number. The engines use it for
// their work files of 13-byte vector records, 25-byte offset points and 4-byte indexes.
#pragma once

#include "platform/host/HostMemory.h"
#include "vectordata/VecUtils_io.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

namespace vumo {

using fileio::CheckedIo;
using vecio::QuietIo;

template <class Io, class Rec> class TBlockFile {
  public:
    explicit TBlockFile(size_t block = 1024) : block_(std::max<size_t>(block, 1)) {}
    ~TBlockFile() { Close(); }
    TBlockFile(const TBlockFile&) = delete;
    TBlockFile& operator=(const TBlockFile&) = delete;

    // A new, empty file.
    bool Create(std::string_view name) {
        Close();
        Io::Assign(f_, name);
        Io::Rewrite(f_, sizeof(Rec));
        return Opened();
    }
    // An existing file, positioned at its start (for reading, or for writing in place).
    bool Open(std::string_view name, uint8_t sharing = 2) {
        Close();
        Io::Assign(f_, name);
        Io::Reset(f_, sizeof(Rec), sharing);
        return Opened();
    }
    // An existing file, positioned behind its last record.
    bool Append(std::string_view name) {
        if (!Open(name, 2)) return false;
        Io::Seek(f_, Io::Size(f_));
        return true;
    }
    bool IsOpen() const { return fileio::IsOpen(f_); }
    // False once a write came up short.
    bool Ok() const { return ok_; }

    int32_t Size() { return IsOpen() ? Io::Size(f_) : 0; }
    void Seek(int32_t record) {
        Flush();
        if (IsOpen()) Io::Seek(f_, record);
    }
    // Records read into buf (fewer at the end of the file or on a failure).
    int32_t Read(Rec* buf, int32_t n) {
        if (!IsOpen() || n <= 0) return 0;
        int32_t got = 0;
        Io::Read(f_, buf, n, got);
        return got;
    }
    // Reads records first .. first + n - 1; false when they are not all there.
    bool ReadAt(int32_t first, Rec* buf, int32_t n) {
        Seek(first);
        return Read(buf, n) == n;
    }

    void Put(const Rec& r) {
        buf_.push_back(r);
        if (buf_.size() >= block_) Flush();
    }
    // Writes the buffered records; false when the write came up short.
    bool Flush() {
        if (buf_.empty()) return ok_;
        int32_t put = 0;
        if (IsOpen()) Io::Write(f_, buf_.data(), static_cast<int32_t>(buf_.size()), put);
        if (put != static_cast<int32_t>(buf_.size())) ok_ = false;
        written_ += put;
        buf_.clear();
        return ok_;
    }
    // Writes a block at once, behind what the buffer holds.
    bool Write(const Rec* recs, int32_t n) {
        Flush();
        if (n <= 0) return ok_;
        int32_t put = 0;
        if (IsOpen()) Io::Write(f_, recs, n, put);
        if (put != n) ok_ = false;
        written_ += put;
        return ok_;
    }
    int64_t Written() const { return written_ + static_cast<int64_t>(buf_.size()); }
    // Cuts the file at the current position.
    void TruncateHere() {
        Flush();
        if (IsOpen()) {
            Truncate(f_);
            Io::ClearIo();
        }
    }
    // Closes without writing what the buffer holds (after a failure that ends the run).
    void Discard() {
        buf_.clear();
        if (IsOpen()) Io::Close(f_);
    }
    // Flushes and closes; false when any write came up short.
    bool Close() {
        if (!IsOpen()) {
            buf_.clear();
            return ok_;
        }
        Flush();
        Io::Close(f_);
        return ok_;
    }

  private:
    bool Opened() {
        ok_ = IsOpen();
        written_ = 0;
        buf_.clear();
        buf_.reserve(block_);
        return ok_;
    }

    TFile f_;
    size_t block_;
    std::vector<Rec> buf_;
    bool ok_ = false;
    int64_t written_ = 0;
};

// Reads a file of records from its start, one record at a time through a block buffer.
template <class Io, class Rec> class TBlockReader {
  public:
    explicit TBlockReader(size_t block = 1024) : buf_(std::max<size_t>(block, 1)) {}
    bool Open(std::string_view name) {
        pos_ = len_ = 0;
        return f_.Open(name, 0);
    }
    // False at the end of the file (or when it cannot be read).
    bool Next(Rec& r) {
        if (pos_ == len_) {
            len_ = static_cast<size_t>(
                std::max<int32_t>(f_.Read(buf_.data(), static_cast<int32_t>(buf_.size())), 0));
            pos_ = 0;
            if (len_ == 0) return false;
        }
        r = buf_[pos_++];
        return true;
    }
    int32_t Size() { return f_.Size(); }
    void Close() { f_.Close(); }

  private:
    TBlockFile<Io, Rec> f_{1};
    std::vector<Rec> buf_;
    size_t pos_ = 0, len_ = 0;
};

template <class Rec> using TQuietFile = TBlockFile<QuietIo, Rec>;
template <class Rec> using TGuardedFile = TBlockFile<CheckedIo, Rec>;

// A whole file read into memory; false when it cannot be opened, does not fit into memory or
// cannot be read whole (out is then empty). A file that does not fit sets the family's code to
// 1011.
template <class Io, class Rec, class A>
bool LoadWholeFile(std::string_view name, std::vector<Rec, A>& out) {
    out.clear();
    TBlockFile<Io, Rec> f;
    if (!f.Open(name, 0)) return false;
    const int32_t n = f.Size();
    if (n <= 0) return true;
    try {
        host::ReserveLarge(out, static_cast<size_t>(n));
        out.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        Io::Fail(FeBlockReadWrite);
        return false;
    }
    if (f.Read(out.data(), n) != n) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace vumo
