// File variables with a pending I/O result, in the manner of the program's run-time library:
// an operation never throws; it leaves a code in InOutRes that IOResult takes and clears.
// Names are the program's own (code page, backslashes); the host file layer resolves them.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// I/O result codes as the run-time reports them.
enum IoCode : int16_t {
    IoOk = 0,
    IoFileNotFound = 2,
    IoPathNotFound = 3,
    IoTooManyFiles = 4,
    IoAccessDenied = 5,
    IoInvalidHandle = 6,
    IoDiskRead = 100,
    IoDiskWrite = 101,
    IoNotAssigned = 102,
    IoNotOpen = 103,
    IoNotOpenForInput = 104,
    IoNotOpenForOutput = 105,
};

enum class FileState : uint8_t { Closed, Input, Output, InOut };

constexpr int kFileNameCapacity = 259;

// A typed or untyped file: records of recSize bytes.
struct TFile {
    char name[kFileNameCapacity + 1] = {};
    bool assigned = false;
    FileState state = FileState::Closed;
    int fd = -1;
    uint32_t recSize = 128;
    // Written whole (RewriteWholeChecked): the file that this one, a temporary, takes the place of
    // when it is closed complete; and whether a write to it has failed.
    std::string replaces;
    bool writeFailed = false;
};

// A text file, read or written through a buffer.
struct TTextFile {
    char name[kFileNameCapacity + 1] = {};
    bool assigned = false;
    FileState state = FileState::Closed;
    int fd = -1;
    std::string buf; // read buffer, or bytes waiting to be written
    size_t pos = 0;
    bool atEnd = false;
    std::string replaces; // as in TFile
    bool writeFailed = false;
};

struct TRunTimeState {
    int16_t InOutRes = 0;
    uint8_t FileMode = 2; // 0 read, 1 write, 2 read and write; applies to Reset of TFile
};
extern TRunTimeState RunTime;

// Takes the pending I/O result and clears it.
int16_t IOResult();
// Records a failure unless one is already pending (the first one is kept).
void SetIoError(int16_t code);
// The run-time's code for an errno value of the host.
int16_t IoCodeFromErrno(int err, bool writing = false);

// ---- Typed and untyped files -------------------------------------------------------------
void Assign(TFile& f, std::string_view name);
void Reset(TFile& f, uint32_t recSize);
void Rewrite(TFile& f, uint32_t recSize);
// Reads up to count records; *done gets the number of whole records read (fewer at the end).
void BlockRead(TFile& f, void* buf, uint32_t count, uint32_t* done);
void BlockWrite(TFile& f, const void* buf, uint32_t count, uint32_t* done);
void Seek(TFile& f, int64_t record);
int64_t FilePos(TFile& f);
int64_t FileSize(TFile& f);
bool Eof(TFile& f);
void Truncate(TFile& f); // cuts the file at the current position
void Close(TFile& f);
void Erase(TFile& f);
void Rename(TFile& f, std::string_view newName);
// For readers to whom a missing or short file is an answer, not an error worth a box: an existing
// file opened in bytes (mode 0 read, 2 read and write, whatever FileMode says), and count bytes
// read at an offset. false takes the pending result, so nothing is left for a later check.
bool OpenBytesQuietly(TFile& f, std::string_view name, uint8_t mode);
bool ReadBytesAt(TFile& f, int64_t offset, void* buf, uint32_t count);

// ---- Text files --------------------------------------------------------------------------
void Assign(TTextFile& f, std::string_view name);
void Reset(TTextFile& f);
void Rewrite(TTextFile& f);
void Append(TTextFile& f);
void Close(TTextFile& f);
bool Eof(TTextFile& f);
bool Eoln(TTextFile& f);              // at a line end or at the end of the file
bool ReadChar(TTextFile& f, char& c); // false at the end of the file
// Reads the rest of the line (at most capacity characters are kept), then skips the line end.
// A line ends at CR LF, LF or CR.
std::string ReadLine(TTextFile& f, size_t capacity = std::string::npos);
void Write(TTextFile& f, std::string_view text);
void WriteLn(TTextFile& f, std::string_view text = {});
void Flush(TTextFile& f);

// ---- Folders -----------------------------------------------------------------------------
void ChDir(std::string_view name);
void MkDir(std::string_view name);
Str255 GetCurrentDir(); // the current folder in the program's spelling, no trailing backslash

// The program's spelling of a name turned into the host's code page (Windows code page).
std::string HostName(std::string_view name);
// A file or folder name as the user sees it: with the system's separator "/" and without the
// drive letter that the program's own names may carry.
Str255 ShownPath(std::string_view name);

} // namespace vumo
