/*
 * Carries out file, text and folder operations on top of the host file layer and turns host
 * failures into pending result codes. An operation checks the file variable's state, converts the
 * name, calls the host and passes an errno on through IoCodeFromErrno to SetIoError. All file
 * variables share the one RunTime record, so a code left by one file is still pending when another
 * is used, until IOResult takes it. A variable needs Assign before Reset, Rewrite or Append can
 * open it. Text files add a buffer, which Fill loads for reading and Flush empties for writing.
 */
#include "platform/RunTime.h"

#include "platform/CodePage.h"
#include "platform/host/HostFiles.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace vumo {

TRunTimeState RunTime;
VUMO_STATE(RunTime, Program);

int16_t IOResult() {
    int16_t r = RunTime.InOutRes;
    RunTime.InOutRes = 0;
    return r;
}

// After a Reset that failed with 2, a BlockRead on the closed file offers 103, but IOResult still
// gives 2, the cause.
void SetIoError(int16_t code) {
    if (RunTime.InOutRes == 0) RunTime.InOutRes = code;
}

// The writing flag matters for EIO alone, which by itself does not tell a failed read from a
// failed write.
int16_t IoCodeFromErrno(int err, bool writing) {
    switch (err) {
    case ENOENT:
        return IoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return IoPathNotFound;
    case EMFILE:
    case ENFILE:
        return IoTooManyFiles;
    case EBADF:
        return IoInvalidHandle;
    case EIO:
        return writing ? IoDiskWrite : IoDiskRead;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return IoDiskWrite;
    default:
        return IoAccessDenied; // EACCES, EPERM, EROFS, EISDIR, EEXIST and the rest
    }
}

std::string HostName(std::string_view name) {
    return DosToAnsiText(name);
}

Str255 ShownPath(std::string_view name) {
    std::string shown(name);
    // The cast is needed because isalpha is undefined for negative char values, which code page
    // letters can have. "C:\A\B" becomes "/A/B".
    if (shown.size() >= 2 && shown[1] == ':' && std::isalpha(static_cast<unsigned char>(shown[0])))
        shown.erase(0, 2);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return Str255(shown);
}

namespace {

// Shared by both file types. Longer names are cut to 259 characters, which leaves room for the
// closing zero. The descriptor is overwritten here, not closed, so Assign closes it beforehand.
template <class F> void SetName(F& f, std::string_view name) {
    size_t n = std::min<size_t>(name.size(), kFileNameCapacity);
    std::memcpy(f.name, name.data(), n);
    f.name[n] = 0;
    f.assigned = true;
    f.state = FileState::Closed;
    f.fd = -1;
    f.replaces.clear();
    f.writeFailed = false;
}

// A missing folder in the path is "path not found", a missing file "file not found".
int16_t OpenErrorCode(int err, const char* name) {
    if (err == ENOENT) {
        std::string_view n(name);
        // For "A\B.TXT" the folder tested is "A\": if it is missing the code is 3, otherwise 2.
        // The backslash stays on so that "C:\X" tests the root "C:\". A name whose only backslash
        // comes first skips the test.
        size_t cut = n.find_last_of('\\');
        if (cut != std::string_view::npos && cut > 0 &&
            !host::DirectoryExists(HostName(n.substr(0, cut + 1))))
            return IoPathNotFound;
    }
    return IoCodeFromErrno(err);
}

bool FileOpen(const TFile& f) {
    return f.state != FileState::Closed && f.fd >= 0;
}

// Drops the close error on purpose of reuse: reopening a variable must not leave a code from its
// previous file. Setting fd to -1 prevents a second close.
void CloseQuietly(int& fd) {
    if (fd >= 0) {
        int err = 0;
        host::CloseFile(fd, err);
        fd = -1;
    }
}

} // namespace

void Assign(TFile& f, std::string_view name) {
    CloseQuietly(f.fd);
    SetName(f, name);
}

void Reset(TFile& f, uint32_t recSize) {
    if (!f.assigned) return SetIoError(IoNotAssigned);
    CloseQuietly(f.fd);
    // Marked closed before the attempt, so a failed open leaves a variable that later operations
    // refuse.
    f.state = FileState::Closed;
    // Never 0, because positions, sizes and counts are divided by it.
    f.recSize = recSize ? recSize : 1;
    int err = 0;
    uint8_t mode = RunTime.FileMode;
    // Any mode other than 0 or 1 opens for reading and writing.
    host::OpenMode om = mode == 0   ? host::OpenMode::Read
                        : mode == 1 ? host::OpenMode::Write
                                    : host::OpenMode::ReadWrite;
    int fd = host::OpenFile(HostName(f.name), om, err);
    if (fd < 0) return SetIoError(OpenErrorCode(err, f.name));
    f.fd = fd;
    f.state = mode == 0 ? FileState::Input : mode == 1 ? FileState::Output : FileState::InOut;
}

bool OpenBytesQuietly(TFile& f, std::string_view name, uint8_t mode) {
    // Discards an older pending code, so that the answer below reflects this open alone.
    IOResult();
    Assign(f, name);
    const uint8_t saved = RunTime.FileMode;
    // Reset takes its mode from the shared FileMode, so the caller's value is put back right after
    // it, whether or not the open worked.
    RunTime.FileMode = mode;
    Reset(f, 1);
    RunTime.FileMode = saved;
    return IOResult() == 0;
}

bool ReadBytesAt(TFile& f, int64_t offset, void* buf, uint32_t count) {
    // Offset and count are in records, so they mean bytes only with a record size of 1, as
    // OpenBytesQuietly sets it.
    Seek(f, offset);
    uint32_t got = 0;
    // Passing got makes a short read a smaller count instead of error 100; the comparison below
    // then gives false.
    if (IOResult() == 0 && FilePos(f) == offset) BlockRead(f, buf, count, &got);
    return IOResult() == 0 && got == count;
}

void Rewrite(TFile& f, uint32_t recSize) {
    if (!f.assigned) return SetIoError(IoNotAssigned);
    CloseQuietly(f.fd);
    f.state = FileState::Closed;
    f.recSize = recSize ? recSize : 1;
    int err = 0;
    int fd = host::CreateFile(HostName(f.name), err);
    if (fd < 0) return SetIoError(OpenErrorCode(err, f.name));
    f.fd = fd;
    // Open both ways whatever FileMode says, so what was written can be read back.
    f.state = FileState::InOut;
}

void BlockRead(TFile& f, void* buf, uint32_t count, uint32_t* done) {
    if (done) *done = 0;
    if (!FileOpen(f)) return SetIoError(IoNotOpen);
    if (f.state == FileState::Output) return SetIoError(IoNotOpenForInput);
    if (count == 0) return;
    int err = 0;
    int64_t n = host::ReadFile(f.fd, buf, static_cast<size_t>(count) * f.recSize, err);
    if (n < 0) return SetIoError(IoCodeFromErrno(err));
    // A partial record is not counted: 300 bytes at a record size of 128 give 2, though the other
    // 44 bytes are in the buffer too.
    uint32_t whole = static_cast<uint32_t>(n / f.recSize);
    if (done)
        *done = whole;
    else if (whole < count)
        SetIoError(IoDiskRead); // without a count the short read is an error
}

void BlockWrite(TFile& f, const void* buf, uint32_t count, uint32_t* done) {
    if (done) *done = 0;
    if (!FileOpen(f)) return SetIoError(IoNotOpen);
    if (f.state == FileState::Input) return SetIoError(IoNotOpenForOutput);
    if (count == 0) return;
    int err = 0;
    int64_t n = host::WriteFile(f.fd, buf, static_cast<size_t>(count) * f.recSize, err);
    if (n < 0) {
        // IOResult clears the code but not this mark, so the failure can still be seen at closing
        // time.
        f.writeFailed = true;
        return SetIoError(IoCodeFromErrno(err, true));
    }
    if (done) *done = static_cast<uint32_t>(n / f.recSize);
}

void Seek(TFile& f, int64_t record) {
    if (!FileOpen(f)) return SetIoError(IoNotOpen);
    if (record < 0) return SetIoError(131);
    int err = 0;
    // Record 3 of 128 bytes starts at byte 384.
    if (host::SeekFile(f.fd, record * f.recSize, err) < 0) SetIoError(IoCodeFromErrno(err));
}

int64_t FilePos(TFile& f) {
    if (!FileOpen(f)) {
        SetIoError(IoNotOpen);
        return 0;
    }
    int err = 0;
    int64_t p = host::TellFile(f.fd, err);
    if (p < 0) {
        SetIoError(IoCodeFromErrno(err));
        return 0;
    }
    // Rounds down inside a record: byte 300 at size 128 is record 2. Since failures return 0 as
    // well, only IOResult tells them from the start of the file.
    return p / f.recSize;
}

int64_t FileSize(TFile& f) {
    if (!FileOpen(f)) {
        SetIoError(IoNotOpen);
        return 0;
    }
    int err = 0;
    int64_t n = host::FileLength(f.fd, err);
    if (n < 0) {
        SetIoError(IoCodeFromErrno(err));
        return 0;
    }
    return n / f.recSize;
}

bool Eof(TFile& f) {
    if (!FileOpen(f)) {
        SetIoError(IoNotOpen);
        return true;
    }
    // Compares whole records: a 300-byte file at size 128 is at its end from record 2 on, despite
    // the 44 bytes left. A file that is not open also answers true, which ends read loops.
    return FilePos(f) >= FileSize(f);
}

void Truncate(TFile& f) {
    if (!FileOpen(f)) return SetIoError(IoNotOpen);
    int err = 0;
    // Uses the byte position directly, so the cut need not fall on a record boundary.
    int64_t p = host::TellFile(f.fd, err);
    if (p < 0 || !host::TruncateFile(f.fd, p, err)) SetIoError(IoCodeFromErrno(err, true));
}

void Close(TFile& f) {
    if (!FileOpen(f)) {
        if (f.assigned) return SetIoError(IoNotOpen);
        return SetIoError(IoNotAssigned);
    }
    int err = 0;
    bool ok = host::CloseFile(f.fd, err);
    // Given up even when the close failed, so it is not closed twice. The name stays assigned and
    // the file can be opened again.
    f.fd = -1;
    f.state = FileState::Closed;
    if (!ok) SetIoError(IoCodeFromErrno(err));
}

void Erase(TFile& f) {
    if (!f.assigned) return SetIoError(IoNotAssigned);
    int err = 0;
    if (!host::EraseFile(HostName(f.name), err)) SetIoError(OpenErrorCode(err, f.name));
}

void Rename(TFile& f, std::string_view newName) {
    if (!f.assigned) return SetIoError(IoNotAssigned);
    int err = 0;
    if (!host::RenameFile(HostName(f.name), HostName(newName), err))
        return SetIoError(OpenErrorCode(err, f.name));
    // Renamed here only after the host succeeded; on failure the variable keeps naming the old
    // file.
    SetName(f, newName);
}

// ---- Text files --------------------------------------------------------------------------

namespace {
// Both the size of one read and the fill level at which Write flushes.
constexpr size_t kTextChunk = 8192;

bool TextOpen(const TTextFile& f) {
    return f.state != FileState::Closed && f.fd >= 0;
}

// Makes sure a character is buffered; false at the end of the file.
bool Fill(TTextFile& f) {
    // After true, buf[pos] is valid; callers index it without another check.
    if (f.pos < f.buf.size()) return true;
    if (f.atEnd) return false;
    f.buf.resize(kTextChunk);
    f.pos = 0;
    int err = 0;
    int64_t n = host::ReadFile(f.fd, f.buf.data(), kTextChunk, err);
    if (n < 0) {
        SetIoError(IoCodeFromErrno(err));
        // A read error counts as the end of the file, so loops over Fill stop while the code stays
        // pending.
        n = 0;
    }
    f.buf.resize(static_cast<size_t>(n));
    if (n == 0) f.atEnd = true;
    return n > 0;
}

// InOut serves here only as the request to append; an opened text file ends up as Input or Output.
void OpenText(TTextFile& f, FileState state) {
    if (!f.assigned) return SetIoError(IoNotAssigned);
    CloseQuietly(f.fd);
    f.state = FileState::Closed;
    f.buf.clear();
    f.pos = 0;
    f.atEnd = false;
    int err = 0;
    int fd = -1;
    if (state == FileState::Input)
        fd = host::OpenFile(HostName(f.name), host::OpenMode::Read, err);
    else if (state == FileState::Output)
        fd = host::CreateFile(HostName(f.name), err);
    else
        fd = host::OpenFile(HostName(f.name), host::OpenMode::Write, err);
    if (fd < 0) return SetIoError(OpenErrorCode(err, f.name));
    if (state == FileState::InOut) { // append: write behind the end
        int64_t len = host::FileLength(fd, err);
        if (len < 0 || host::SeekFile(fd, len, err) < 0) {
            // The descriptor is not yet in f, so it must be closed here. CloseQuietly has its own
            // err, which keeps the cause for the next line.
            CloseQuietly(fd);
            return SetIoError(IoCodeFromErrno(err));
        }
        state = FileState::Output;
    }
    f.fd = fd;
    f.state = state;
}
} // namespace

void Assign(TTextFile& f, std::string_view name) {
    CloseQuietly(f.fd);
    SetName(f, name);
    f.buf.clear();
    f.pos = 0;
    f.atEnd = false;
}

void Reset(TTextFile& f) {
    OpenText(f, FileState::Input);
}
void Rewrite(TTextFile& f) {
    OpenText(f, FileState::Output);
}
void Append(TTextFile& f) {
    OpenText(f, FileState::InOut);
}

void Flush(TTextFile& f) {
    // The same buffer holds read-ahead in an input file, which must not be written back.
    if (!TextOpen(f) || f.state != FileState::Output || f.buf.empty()) return;
    int err = 0;
    if (host::WriteFile(f.fd, f.buf.data(), f.buf.size(), err) < 0) {
        f.writeFailed = true;
        SetIoError(IoCodeFromErrno(err, true));
    }
    // Emptied after a failed write too, so those bytes are not tried again.
    f.buf.clear();
}

void Close(TTextFile& f) {
    if (!TextOpen(f)) return SetIoError(f.assigned ? IoNotOpen : IoNotAssigned);
    // Must come before the descriptor is closed. If both steps fail, the write error is the one
    // kept.
    Flush(f);
    int err = 0;
    bool ok = host::CloseFile(f.fd, err);
    f.fd = -1;
    f.state = FileState::Closed;
    f.buf.clear();
    f.pos = 0;
    if (!ok) SetIoError(IoCodeFromErrno(err));
}

bool Eof(TTextFile& f) {
    if (!TextOpen(f)) {
        SetIoError(IoNotOpen);
        return true;
    }
    if (f.state != FileState::Input) return true;
    // May read from the disk, so asking for the end can itself leave an error code.
    return !Fill(f);
}

bool Eoln(TTextFile& f) {
    if (Eof(f)) return true;
    char c = f.buf[f.pos];
    return c == '\r' || c == '\n';
}

bool ReadChar(TTextFile& f, char& c) {
    if (!TextOpen(f)) {
        SetIoError(IoNotOpen);
        return false;
    }
    if (f.state != FileState::Input) {
        SetIoError(IoNotOpenForInput);
        return false;
    }
    if (!Fill(f)) return false;
    c = f.buf[f.pos++];
    return true;
}

std::string ReadLine(TTextFile& f, size_t capacity) {
    std::string out;
    if (!TextOpen(f)) {
        SetIoError(IoNotOpen);
        return out;
    }
    if (f.state != FileState::Input) {
        SetIoError(IoNotOpenForInput);
        return out;
    }
    while (Fill(f)) {
        char c = f.buf[f.pos++];
        if (c == '\n') return out;
        if (c == '\r') {
            // Fill comes first because CR may be the last byte of one chunk and its LF the first
            // of the next.
            if (Fill(f) && f.buf[f.pos] == '\n') ++f.pos;
            return out;
        }
        // Surplus characters are consumed but dropped: with capacity 3, "ABCDE" gives "ABC" and
        // the next call starts on the following line.
        if (out.size() < capacity) out += c;
    }
    return out;
}

void Write(TTextFile& f, std::string_view text) {
    if (!TextOpen(f)) return SetIoError(IoNotOpen);
    if (f.state != FileState::Output) return SetIoError(IoNotOpenForOutput);
    f.buf.append(text);
    // The text is added whole before the test, so the buffer may pass the limit: 8190 bytes plus 5
    // are flushed as 8195.
    if (f.buf.size() >= kTextChunk) Flush(f);
}

void WriteLn(TTextFile& f, std::string_view text) {
    Write(f, text);
    Write(f, "\r\n");
}

// ---- Folders -----------------------------------------------------------------------------

void ChDir(std::string_view name) {
    int err = 0;
    // What is missing here is a folder, so code 2 is reported as 3.
    if (!host::ChangeDir(HostName(name), err))
        SetIoError(IoCodeFromErrno(err) == IoFileNotFound ? int16_t(IoPathNotFound)
                                                          : IoCodeFromErrno(err));
}

void MkDir(std::string_view name) {
    int err = 0;
    if (!host::MakeDir(HostName(name), err))
        SetIoError(IoCodeFromErrno(err) == IoFileNotFound ? int16_t(IoPathNotFound)
                                                          : IoCodeFromErrno(err));
}

Str255 GetCurrentDir() {
    // The reverse of HostName's direction: the host path gets the program's spelling first, then
    // its code page.
    return Str255(AnsiToDosText(host::ProgramPath(host::CurrentDir())));
}

} // namespace vumo
