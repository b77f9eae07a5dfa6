/*
 * Reads whole files into a string and writes files through a 1 MiB buffer in one of two modes.
 * Work files collect errors in ResultCode, while kept files run their writes inside GuardedCall
 * and have their fate decided in Close. Write and Room fill the buffer, Flush hands it to Put, and
 * flushed_ + used_ is the position in both modes. Once failed_ is set, nothing more reaches the
 * disk until Create or CreateKept starts a new file.
 */
#include "relief/exchange/ExchangeBytes.h"

#include "platform/H3SYS_files.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {
constexpr size_t kBufferBytes = size_t(1) << 20;
}

bool ReadExchangeFile(std::string_view name, std::string& bytes) {
    bytes.clear();
    TFile f;
    Assign(f, name);
    ResultCode = 0;
    ResetFileQ(f, 1, 0);
    if (ResultCode != 0) return false;
    const int64_t size = FileSize(f);
    bool whole = size >= 0 && size < (int64_t(1) << 31);
    if (whole) {
        bytes.resize(size_t(size));
        size_t done = 0;
        while (done < bytes.size()) {
            // Pieces of at most 16 MiB: a file of 40 MiB is read as 16, 16 and 8.
            const int32_t want = int32_t(std::min<size_t>(bytes.size() - done, 1 << 24));
            int32_t got = 0;
            BlockReadQ(f, bytes.data() + done, want, got);
            if (got != want) {
                whole = false;
                break;
            }
            done += size_t(got);
        }
    }
    // A short read comes here too, so the file is closed either way.
    CloseFileQ(f);
    ResultCode = 0;
    if (!whole) bytes.clear();
    return whole;
}

TExchangeWriter::TExchangeWriter()
    : buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {}

TExchangeWriter::~TExchangeWriter() {
    Close(!kept_);
}

bool TExchangeWriter::Create(std::string_view name) {
    // Ends a file still open before file_ is overwritten.
    Close(!kept_);
    file_ = TFile{};
    Assign(file_, name);
    ResultCode = 0;
    RewriteFileQ(file_, 1);
    open_ = ResultCode == 0;
    failed_ = !open_;
    kept_ = false;
    ResultCode = 0;
    Begin();
    return open_;
}

bool TExchangeWriter::CreateKept(std::string_view name) {
    Close(!kept_);
    file_ = TFile{};
    open_ = GuardedCall([&] {
                AssignFileChecked(file_, name);
                RewriteWholeChecked(file_, 1);
            }) &&
            file_.state != FileState::Closed;
    failed_ = !open_;
    kept_ = open_;
    Begin();
    return open_;
}

void TExchangeWriter::Begin() {
    flushed_ = 0;
    used_ = 0;
}

void TExchangeWriter::Put(const char* data, size_t n) {
    if (open_ && !failed_ && kept_) {
        // The first failure is shown and journaled with the file's name; the rest is not written.
        uint32_t put = 0;
        if (!GuardedCall([&] { BlockWriteLongChecked(file_, data, uint32_t(n), put); }) ||
            put != uint32_t(n))
            failed_ = true;
    } else if (open_ && !failed_) {
        int32_t put = 0;
        ResultCode = 0;
        BlockWriteQ(file_, data, int32_t(n), put);
        if (put != int32_t(n)) failed_ = true;
        ResultCode = 0;
    }
    // Counted even when nothing was written, so Position() keeps matching what the caller handed
    // over.
    flushed_ += int64_t(n);
}

void TExchangeWriter::Flush() {
    if (used_ == 0) return;
    Put(buffer_.get(), used_);
    used_ = 0;
}

void TExchangeWriter::Write(const void* data, size_t n) {
    if (n == 0) return; // an empty list's data may be null
    if (used_ + n > kBufferBytes) Flush();
    // The buffer is empty here, so the large block lands behind the earlier bytes.
    if (n > kBufferBytes) {
        Put(static_cast<const char*>(data), n);
        return;
    }
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
}

char* TExchangeWriter::Room(size_t n) {
    // This flush reuses the buffer, so a pointer from an earlier Room must not be used any more.
    if (used_ + n > kBufferBytes) Flush();
    return buffer_.get() + used_;
}

void TExchangeWriter::WriteAt(int64_t at, const void* data, size_t n) {
    // Still in memory: with flushed_ at 1000, position 1010 is buffer offset 10.
    if (at >= flushed_) {
        const size_t from = size_t(at - flushed_);
        if (from + n <= used_) std::memcpy(buffer_.get() + from, data, n);
        return;
    }
    // Buffered bytes belong at the end of the file, so they must go out before the seek.
    Flush();
    if (!open_ || failed_) return;
    ResultCode = 0;
    Seek(file_, at);
    if (kept_) {
        uint32_t put = 0;
        if (!GuardedCall([&] { BlockWriteLongChecked(file_, data, uint32_t(n), put); }) ||
            put != uint32_t(n))
            failed_ = true;
    } else {
        int32_t put = 0;
        BlockWriteQ(file_, data, int32_t(n), put);
        if (put != int32_t(n)) failed_ = true;
    }
    // Back to the end, where the next Put appends.
    Seek(file_, flushed_);
    ResultCode = 0;
}

bool TExchangeWriter::Close(bool complete) {
    if (!open_) return !failed_;
    if (kept_) {
        if (complete) Flush();
        used_ = 0;
        // Cleared before the file layer is called, so a later Close, such as the destructor's,
        // returns at once.
        open_ = kept_ = false;
        if (!CloseWholeChecked(file_, complete && !failed_)) failed_ = true;
        return !failed_ && complete;
    }
    Flush();
    open_ = false;
    ResultCode = 0;
    CloseFileQ(file_);
    if (ResultCode != 0) failed_ = true;
    ResultCode = 0;
    return !failed_;
}

} // namespace vumo
