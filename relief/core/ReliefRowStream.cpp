/*
 * Passes relief rows between a file and a caller's buffer, keeping only the header and the row
 * size in memory. A reader is opened once and then read until its rows are used up. A writer goes
 * through Create, Write for each row, RewriteHeader where needed, and Finish. A failed write is
 * remembered, so later writes are refused and Finish removes the target. The destructors close
 * whatever is still open, and the writer's also deletes the unfinished file.
 */
#include "relief/core/ReliefRowStream.h"

#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vumo {

int32_t ReliefRowBytes(const TReliefHeader& header) {
    return int32_t(header.Columns) * (IsFloatGrid(header) ? 4 : 2);
}

TReliefRowReader::~TReliefRowReader() {
    if (open_) CloseFileQ(file_);
}

TReliefKernelError TReliefRowReader::Open(std::string_view fileName) {
    std::memset(static_cast<void*>(&header_), 0, sizeof header_);
    name_ = std::string(fileName);
    Assign(file_, fileName);
    ResultCode = 0;
    ResetFileQ(file_, 1, 0);
    if (ResultCode != 0) return TReliefKernelError::CannotRead;
    open_ = true;
    const int64_t size = FileSize(file_);
    int32_t got = 0;
    BlockReadQ(file_, &header_, sizeof header_, got);
    if (got != int32_t(sizeof header_) || header_.Rows == 0 || header_.Columns == 0)
        return TReliefKernelError::CannotRead;
    // The stored kind decides how the rows are read: the quiet repair would turn a flat float
    // relief (no span in mm) into an int16 one.
    if (IsFloatGrid(header_)) {
        // The whole header is repaired and the three stored values are then put back. An int16
        // header has no such risk and gets only the range repair.
        const TReliefHeader stored = header_;
        RepairReliefHeader(header_);
        header_.Kind = stored.Kind;
        header_.ZMin = stored.ZMin;
        header_.ZMax = stored.ZMax;
    } else {
        RepairReliefHeaderRange(header_);
    }
    rowBytes_ = ReliefRowBytes(header_);
    // Computed in 64 bits so that a large grid cannot overflow. 50 rows of 100 int16 values need
    // 10000 bytes after the header, and extra bytes are accepted.
    if (size - int64_t(sizeof header_) < int64_t(header_.Rows) * rowBytes_)
        return TReliefKernelError::CannotRead;
    return TReliefKernelError::None;
}

bool TReliefRowReader::IsFloat() const {
    return IsFloatGrid(header_);
}

bool TReliefRowReader::Read(void* row) {
    if (!open_) return false;
    int32_t got = 0;
    BlockReadQ(file_, row, rowBytes_, got);
    return got == rowBytes_;
}

TReliefRowWriter::~TReliefRowWriter() {
    if (open_) Abandon();
}

TReliefKernelError TReliefRowWriter::Create(std::string_view fileName, const TReliefHeader& header,
                                            std::string_view sourceName) {
    // Compared before the file is created, since creating it would empty the source.
    auto lower = [](unsigned char c) { return std::tolower(c); };
    if (std::ranges::equal(fileName, sourceName, {}, lower, lower))
        return TReliefKernelError::BadSetting;
    name_ = std::string(fileName);
    Assign(file_, fileName);
    ResultCode = 0;
    RewriteFileQ(file_, 1);
    if (ResultCode != 0) return TReliefKernelError::CannotWrite;
    open_ = true;
    failed_ = false;
    rowBytes_ = ReliefRowBytes(header);
    TReliefHeader h = header;
    // Cleared in a copy, so the caller's header keeps its table.
    std::memset(h.RowTable, 0, sizeof h.RowTable);
    int32_t written = 0;
    BlockWriteQ(file_, &h, sizeof h, written);
    if (written != int32_t(sizeof h)) {
        Abandon();
        return TReliefKernelError::CannotWrite;
    }
    return TReliefKernelError::None;
}

bool TReliefRowWriter::Write(const void* row) {
    if (!open_ || failed_) return false;
    int32_t written = 0;
    BlockWriteQ(file_, row, rowBytes_, written);
    failed_ = written != rowBytes_;
    return !failed_;
}

bool TReliefRowWriter::RewriteHeader(const TReliefHeader& header) {
    if (!open_ || failed_) return false;
    TReliefHeader h = header;
    std::memset(h.RowTable, 0, sizeof h.RowTable);
    // The position is restored afterwards, so rows can still be appended.
    const int64_t at = FilePos(file_);
    Seek(file_, 0);
    int32_t written = 0;
    BlockWriteQ(file_, &h, sizeof h, written);
    Seek(file_, at);
    failed_ = written != int32_t(sizeof h) || IOResult() != 0;
    return !failed_;
}

TReliefKernelError TReliefRowWriter::Finish() {
    if (!open_) return TReliefKernelError::CannotWrite;
    if (failed_) {
        Abandon();
        return TReliefKernelError::CannotWrite;
    }
    // Closing can still report a write error, so the result is cleared first and tested
    // afterwards.
    ResultCode = 0;
    CloseFileQ(file_);
    open_ = false;
    if (ResultCode != 0) {
        DeleteFileQ(name_);
        return TReliefKernelError::CannotWrite;
    }
    return TReliefKernelError::None;
}

// Deletes by name even when the file is already closed, so a call after a successful Finish
// removes the finished target.
void TReliefRowWriter::Abandon() {
    if (open_) CloseFileQ(file_);
    open_ = false;
    DeleteFileQ(name_);
}

} // namespace vumo
