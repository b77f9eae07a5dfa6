// Guarded file wrappers and the journal. Every file operation of the program goes through a
// wrapper that, on a failure, shows the I/O result at the top left of the screen, sets
// PendingErrorCode to the operation's FileErrorCode, journals the operation and returns a
// neutral result. The caller goes on and tests PendingErrorCode when it needs to.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/RunTime.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

enum FileErrorCode : int32_t {
    FeOpenRecords = Code(ErrorCode::FileOpenRecords),
    FeCreateText = Code(ErrorCode::FileCreateText),
    FeOpenText = Code(ErrorCode::FileOpenText),
    FeAssignClose = Code(ErrorCode::FileAssignClose),
    FeErase = Code(ErrorCode::FileErase),
    FeRename = Code(ErrorCode::FileRename),
    FeReadLine = Code(ErrorCode::FileReadLine),
    FeCreateRecords = Code(ErrorCode::FileCreateRecords),
    FeSetAttr = Code(ErrorCode::FileSetAttr),
    FePosSize = Code(ErrorCode::FilePosSize),
    FeBlockReadWrite = Code(ErrorCode::FileBlockReadWrite),
};

int16_t CheckIOResult();

// Runs op (a sequence of guarded operations) with the pending error cleared; true when op set
// no error. An error pending from before stays pending when op succeeds: only this call's
// failure counts.
template <class Op> bool GuardedCall(Op op) {
    const int32_t pending = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    op();
    const bool ok = PendingErrorCode == 0;
    if (ok) PendingErrorCode = pending;
    return ok;
}

void AssignFileChecked(TFile& f, std::string_view name);
void AssignFileChecked(TTextFile& f, std::string_view name);
void ResetFileChecked(TFile& f, uint32_t recordSize, uint8_t mode);
void RewriteFileChecked(TFile& f, uint32_t recordSize);
bool ResetTextChecked(TTextFile& f);
void RewriteTextChecked(TTextFile& f);
void CloseFileChecked(TFile& f);
// Waits until what was written to the open file is on the disk.
void SyncFileChecked(TFile& f);
void CloseFileChecked(TTextFile& f);
void EraseFileChecked(TFile& f);
void RenameFileChecked(TFile& f, std::string_view newName);
void MoveFileReplacing(std::string_view oldName, std::string_view newName);
// Puts a finished temporary file in the target's place in one step (the target is either the old
// or the new file, never a part) and waits until the folder holds the new name; false after the
// failure has been shown.
bool ReplaceFileDurably(std::string_view temporary, std::string_view target);

// A file that the user keeps (an NC program, an export, a picture, a drawing, the settings ...)
// is written whole or not at all. RewriteWholeChecked, on a variable assigned to the file's name,
// creates a temporary beside it (WholeFileTemporary: the name with "~" added) and writes into
// that; CloseWholeChecked puts the temporary in the name's place once it is complete and on the
// disk. After a failed write or rename, or when the caller says the file is not complete, the old
// file stays as it was and the temporary goes; false then (a failure of the file layer has been
// shown, journaled and left pending). CloseFileChecked on such a variable is CloseWholeChecked.
// A temporary that a killed process left is replaced by the next write of the same file, and
// removed at the next start when a journal of temporaries is kept (SetWholeFileJournal).
void RewriteWholeChecked(TFile& f, uint32_t recordSize);
void RewriteWholeChecked(TTextFile& f);
bool CloseWholeChecked(TFile& f, bool complete = true);
bool CloseWholeChecked(TTextFile& f, bool complete = true);
std::string WholeFileTemporary(std::string_view target);
// A whole file that is built by several opens and closes (a font, glyph by glyph) in a temporary
// of the caller's naming beside the target: BeginWholeFile notes the temporary in the journal and
// removes an old one; EndWholeFile puts it in the target's place once complete and on the disk,
// or removes it (false then, a failure shown as above).
void BeginWholeFile(std::string_view temporary);
bool EndWholeFile(std::string_view temporary, std::string_view target, bool complete);
// The whole file written from memory in that way; false after a failure.
bool SaveWholeFile(std::string_view name, const void* data, size_t size);
// Removes the temporaries that the whole-file writes of killed processes left in a folder
// (names "<folder>\<pattern>~", e.g. pattern "*.SLD").
void RemoveWholeFileLeftovers(std::string_view folder, std::string_view pattern);
// The file in which every whole-file write notes its temporary when it begins ("+name") and
// when the temporary is gone ("-name"), so that a start finds what a killed run left wherever
// it wrote; empty: no journal. Only one running program uses the file (the instance lock).
void SetWholeFileJournal(std::string_view name);
// Removes the temporaries that the journal names as begun and not ended (those of a killed
// run), then empties the journal. Called at the start, before anything is written.
void RemoveJournaledWholeFileLeftovers();
int32_t FilePosChecked(TFile& f);
int32_t FileSizeChecked(TFile& f);
void SeekChecked(TFile& f, int32_t record);
// Cuts the file at its current position.
void TruncateChecked(TFile& f);
void BlockReadChecked(TFile& f, void* buffer, uint16_t count, uint16_t& read);
void BlockReadLongChecked(TFile& f, void* buffer, uint32_t count, uint32_t& read);
void BlockWriteChecked(TFile& f, const void* buffer, uint16_t count, uint16_t& written);
// What BlockWriteChecked does when its write fails, for a write done elsewhere (another thread)
// with that system error number.
void ReportFailedBlockWrite(int err);
void BlockWriteLongChecked(TFile& f, const void* buffer, uint32_t count, uint32_t& written);
void SetFileAttrChecked(std::string_view name, int attributes);
void ReadLnChecked(TTextFile& f, char* text, uint8_t& length, int capacity);
template <int N> void ReadLnChecked(TTextFile& f, ShortString<N>& text, int capacity = N) {
    ReadLnChecked(f, text.s, text.len, capacity < N ? capacity : N);
}
void ReadLnLongChecked(TTextFile& f, std::string& text);
void ReadLnWideChecked(TTextFile& f, std::string& text); // UTF-8
void ReadLineToLf(TTextFile& f, char* text, uint8_t& length, int capacity);
void ReadLineToCr(TTextFile& f, char* text, uint8_t& length, int capacity);
void ReadLineByMode(TTextFile& f, int mode, char* text, uint8_t& length, int capacity);
template <int N>
void ReadLineByMode(TTextFile& f, int mode, ShortString<N>& text, int capacity = N) {
    ReadLineByMode(f, mode, text.s, text.len, capacity < N ? capacity : N);
}

// Journal "MENUREC.TXT" in the work folder.
void WriteLogEntry(uint16_t code, std::string_view text);
void WriteLogEntryWithTime(std::string_view text);
void MarkLastLogEntryAborted(uint16_t code);
// One journal line: "#", the code with at least four digits, " : ", the text, CR LF; at most
// 255 characters, and a long text is cut so that the line keeps its line end.
std::string FormatLogLine(uint16_t code, std::string_view text);

// Names and search
Str255 GetFileVarName(const TFile& f);
Str255 GetFileVarName(const TTextFile& f);
bool FileExistsChecked(std::string_view name);

struct TSearchRec {
    int32_t Time = 0; // packed date and time of the file; -1 marks a search that found nothing
    int64_t Size = 0;
    int32_t Attr = 0;
    Str255 Name;
    int32_t ExcludeAttr = 0;
    std::vector<host::DirEntry> entries;
    size_t next = 0;
};
constexpr int32_t faReadOnly = 1, faHidden = 2, faSysFile = 4, faVolumeID = 8, faDirectory = 16,
                  faArchive = 32, faAnyFile = 63;
int32_t FindFirstChecked(std::string_view pattern, int32_t attributeMask, TSearchRec& rec);
int32_t FindNextChecked(TSearchRec& rec);
void FindCloseChecked(TSearchRec& rec);
// The size FindFirstChecked(name, faAnyFile) finds for a name without wildcards, without listing
// its folder; -1 when it finds nothing.
int64_t SizeOfNamedFile(std::string_view name);
bool DirectoryExistsChecked(std::string_view name);
void ForceDirectoriesChecked(std::string_view path);
void MakeDirectory(std::string_view name);

// Path routines
// The full path of a name in the program's spelling: relative to the current folder unless it
// starts with a separator, "." and ".." resolved; "/" is taken as a backslash.
Str255 ExpandPath(std::string_view path);
int LastCharPos(char c, std::string_view text);
Str255 FileNameWithoutExt(std::string_view path);
void SplitPath(std::string_view path, char* folder, uint8_t& folderLen, int folderCapacity,
               char* name, uint8_t& nameLen, int nameCapacity, char* ext, uint8_t& extLen,
               int extCapacity);
template <int A, int B, int C>
void SplitPath(std::string_view path, ShortString<A>& folder, ShortString<B>& name,
               ShortString<C>& ext) {
    SplitPath(path, folder.s, folder.len, A, name.s, name.len, B, ext.s, ext.len, C);
}
Str255 PathPart(std::string_view path, char letter);
Str255 PathDirectory(std::string_view path);

} // namespace vumo
