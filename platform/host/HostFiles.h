// The host file layer. The program names files as it always has: backslashes, an optional
// drive prefix, any mix of upper and lower case, bytes in the Windows code page. Here such a
// name becomes a real path: '\' becomes '/', and a path component that does not exist as
// spelled is matched case-insensitively. New files take the name as the program spells it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo::host {

enum class FileOp {
    Open,
    Create,
    Read,
    Write,
    Seek,
    Size,
    Close,
    Erase,
    Rename,
    MakeDir,
    SetAttr,
    ChangeDir,
    Truncate,
    Sync,
    Link
};

// The real path for a program name. Existing components are found whatever their case;
// missing ones keep the program's spelling.
std::string RealPath(std::string_view programName);
// A real path in the program's spelling (backslashes, Windows code page).
std::string ProgramPath(std::string_view realPath);

// Every call returns -1 (or false) on failure and sets err to the errno value.
enum class OpenMode { Read, Write, ReadWrite };
int OpenFile(std::string_view name, OpenMode mode, int& err);
int CreateFile(std::string_view name, int& err); // create or truncate, read and write
int64_t ReadFile(int fd, void* buf, size_t count, int& err);
// Reads from the given offset without moving the file position: safe from several threads at once.
int64_t ReadFileAt(int fd, int64_t offset, void* buf, size_t count, int& err);
int64_t WriteFile(int fd, const void* buf, size_t count, int& err);
int64_t SeekFile(int fd, int64_t offset, int& err); // from the start; returns the new position
int64_t TellFile(int fd, int& err);
int64_t FileLength(int fd, int& err);
bool TruncateFile(int fd, int64_t length, int& err);
bool CloseFile(int fd, int& err);
bool EraseFile(std::string_view name, int& err);
bool RenameFile(std::string_view from, std::string_view to, int& err);
// Puts the file from in the place of to in one step: an existing to is replaced, never lost
// (a finished temporary file takes the place of the file it renews).
bool ReplaceFile(std::string_view from, std::string_view to, int& err);
// Waits until the file's bytes are on the disk (a later rename then never shows a file whose
// contents a crash has lost).
bool SyncFile(int fd, int& err);
// The same for the folder that holds the named file: its renames and new names are kept.
bool SyncFolderOf(std::string_view name, int& err);
// Whether SyncFile and SyncFolderOf wait for the disk (on unless switched off: the fuzz targets,
// which test readers, would spend their time waiting).
void SetDiskSync(bool on);
// A second name for an existing file (a hard link); false where the file system has none.
bool LinkFile(std::string_view existing, std::string_view newName, int& err);
bool MakeDir(std::string_view name, int& err);
bool ChangeDir(std::string_view name, int& err);
std::string CurrentDir(); // real path

// File attributes in the program's bits: 1 read-only, 2 hidden, 4 system, 16 folder, 32 archive.
enum FileAttr : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSysFile = 4,
    AttrVolume = 8,
    AttrDirectory = 16,
    AttrArchive = 32
};
bool SetFileAttributes(std::string_view name, int attr, int& err);
int GetFileAttributes(std::string_view name); // -1 when the file does not exist
bool FileExists(std::string_view name);       // an existing file that is not a folder
bool DirectoryExists(std::string_view name);
// The size of the file or folder of a name without wildcards, found as every name is (any case);
// -1 when there is none.
int64_t SizeOfName(std::string_view name);

struct DirEntry {
    std::string name; // Windows code page
    int64_t size = 0;
    int64_t mtime = 0; // seconds since 1970
    int attr = 0;
};
// Entries of the folder of a pattern like "PROJECT\*.SLD" whose names match its last component
// (with * and ?, case-insensitively; "*.*" matches every name). Sorted by name.
std::vector<DirEntry> ListDirectory(std::string_view pattern);
bool WildcardMatch(std::string_view pattern, std::string_view name);

// A lock that marks a running instance of the program: the open descriptor, -1 when the lock
// file cannot be made, kLockHeldElsewhere when another process holds it.
constexpr int kLockHeldElsewhere = -2;
int AcquireInstanceLock(std::string_view name);
void ReleaseInstanceLock(int fd);

// Failure injection for tests: the next matching operations on a name that contains the given
// text fail with the given errno value. count < 0 means every time. The first skip matching
// operations succeed (a disk that fills at the n-th write: skip n - 1, count 1).
struct FileFault {
    FileOp op;
    std::string nameContains;
    int err;
    int count = -1;
    int skip = 0;
};
void InjectFileFault(const FileFault& fault);
void ClearFileFaults();
// Called before every operation of the file layer with its kind and real path (tests stop a
// process there to see what a kill at that step leaves); nullptr removes it.
using FileStepHook = void (*)(FileOp op, const std::string& path);
void SetFileStepHook(FileStepHook hook);

} // namespace vumo::host
