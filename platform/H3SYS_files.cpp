/*
 * Wraps the run-time's file operations so that a failure is shown on the screen, written to the
 * journal MENUREC.TXT and left in PendingErrorCode, where callers look for it. Control runs from
 * the operation through Failed and CheckIOResult to WriteLogEntry, which writes the journal with
 * the same wrappers, so a busy flag has to stop the recursion. On top of these sits whole-file
 * writing: data goes to a temporary named after the target plus "~", is synced and closed, and
 * then takes the target's place by a rename. A second journal notes temporaries begun and ended,
 * so that a later clean-up can remove what an interrupted run left. The rest covers directory
 * search with DOS-style results and the handling of backslash paths.
 */
#include "platform/H3SYS.h"

#include "platform/CodePage.h"
#include "platform/DefaultRecords.h"
#include "platform/JournalLines.h"
#include "platform/LanguageWords.h"
#include "platform/host/HostSignals.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vumo {

namespace {

// True while WriteLogEntry runs. The checked operations it uses may fail and call WriteLogEntry
// again; that nested call finds the flag set and returns, which ends the recursion.
bool gJournalBusy = false;
VUMO_STATE(gJournalBusy, Command);

// The cut at 184 keeps the whole message within one journal line: 186 characters with the quotes,
// plus 16 for the opening quote and " -> BlockRdL() ", make 202, and FormatLogLine has room for
// 245 after a four-digit code.
std::string Quoted(const char* name) {
    std::string n(name);
    if (n.size() > 184) n.resize(184);
    return "\"" + n + "\"";
}

// On a failure of the operation just done: show and journal the I/O result, journal the
// wrapper's own text, and set the pending error. True when the operation failed.
bool Failed(int32_t code, std::string_view journalText) {
    if (CheckIOResult() == 0) return false;
    PendingErrorCode = code;
    WriteLogEntry(0, journalText);
    return true;
}

std::string Q(std::string_view rest) {
    return "\"" + std::string(rest);
}

} // namespace

// Shows and journals a non-zero I/O result and returns it, but leaves PendingErrorCode alone;
// Failed adds that, and ReplaceFileDurably leaves it to its caller.
int16_t CheckIOResult() {
    int16_t r = IOResult();
    if (r != 0) {
        // Mode 13 is copy-pen, so the message is drawn plainly even when the program was drawing
        // in exclusive-or mode.
        SetDrawModeColour(13, 12);
        DrawTextAt(8, 20, Str255("IOResult:") + std::to_string(r));
        ResetDrawMode();
        WriteLogEntry(0, "IOResult " + std::to_string(r));
    }
    return r;
}

namespace {
// An empty name never reaches the run-time: the variable stays unassigned.
template <class F> void AssignChecked(F& f, std::string_view name) {
    if (name.empty()) {
        f.assigned = false;
        PendingErrorCode = FeReadLine;
        WriteLogEntry(0, "Assign(\"leer\")");
        return;
    }
    Assign(f, name);
    Failed(FeAssignClose, Q(" -> Assign() " + std::string(name)));
}
} // namespace

void AssignFileChecked(TFile& f, std::string_view name) {
    AssignChecked(f, name);
}
void AssignFileChecked(TTextFile& f, std::string_view name) {
    AssignChecked(f, name);
}

void ResetFileChecked(TFile& f, uint32_t recordSize, uint8_t mode) {
    // FileMode is shared by the whole run-time, so the mode is set for this one Reset only. It
    // goes back to 2 before Failed, because a failure there opens the journal file.
    RunTime.FileMode = mode;
    Reset(f, recordSize);
    RunTime.FileMode = 2;
    Failed(FeOpenRecords, Q(" -> Reset() " + Quoted(f.name)));
}

void RewriteFileChecked(TFile& f, uint32_t recordSize) {
    Rewrite(f, recordSize);
    Failed(FeCreateRecords, Q(" -> Rewrite()"));
}

bool ResetTextChecked(TTextFile& f) {
    RunTime.FileMode = 0;
    Reset(f);
    RunTime.FileMode = 2;
    return !Failed(FeOpenText, Q(" -> ResetTX()"));
}

void RewriteTextChecked(TTextFile& f) {
    Rewrite(f);
    Failed(FeCreateText, Q(" -> RewriteT()"));
}

// A file started by RewriteWholeChecked carries its target's name in replaces, so an ordinary
// close also finishes the replacement. Callers that need to know whether the target was really
// replaced call CloseWholeChecked and read its result.
void CloseFileChecked(TFile& f) {
    if (!f.replaces.empty()) {
        CloseWholeChecked(f);
        return;
    }
    Close(f);
    Failed(FeAssignClose, Q(" -> Close()"));
}

// A file that is not open is passed over, since it has no descriptor to sync.
void SyncFileChecked(TFile& f) {
    int err = 0;
    if (f.state != FileState::Closed && !host::SyncFile(f.fd, err))
        SetIoError(IoCodeFromErrno(err, true));
    Failed(FeBlockReadWrite, Q(" -> Flush() " + Quoted(f.name)));
}

void CloseFileChecked(TTextFile& f) {
    if (!f.replaces.empty()) {
        CloseWholeChecked(f);
        return;
    }
    Close(f);
    Failed(FeAssignClose, Q(" -> Close()"));
}

void EraseFileChecked(TFile& f) {
    Erase(f);
    Failed(FeErase, Q(" -> Erase()"));
}

void RenameFileChecked(TFile& f, std::string_view newName) {
    Rename(f, newName);
    Failed(FeRename, Q(" -> ReName(" + std::string(newName) + ")"));
}

// Unlike ReplaceFileDurably this erases the target first and then renames, so for a moment neither
// name holds the old target. The rename is tried even when the erase failed, and its own result is
// then reported as well.
void MoveFileReplacing(std::string_view oldName, std::string_view newName) {
    // A target that is the source itself under another spelling is not erased: that would lose it.
    const bool sameFile = host::RealPath(HostName(oldName)) == host::RealPath(HostName(newName));
    if (!sameFile && FileExistsChecked(newName)) {
        TFile target;
        AssignFileChecked(target, newName);
        EraseFileChecked(target);
    }
    int err = 0;
    if (!host::RenameFile(HostName(oldName), HostName(newName), err))
        SetIoError(IoCodeFromErrno(err));
    Failed(FeRename,
           Q(" -> ReNameFile(" + std::string(oldName) + "," + std::string(newName) + ")"));
}

// Renames the temporary over the target. A failure is shown and journaled here, but setting the
// pending error is left to the caller.
bool ReplaceFileDurably(std::string_view temporary, std::string_view target) {
    int err = 0;
    if (!host::ReplaceFile(HostName(temporary), HostName(target), err)) {
        SetIoError(IoCodeFromErrno(err, true));
        CheckIOResult();
        return false;
    }
    // The new name is an entry in the folder, so the folder is synced too, or a power loss could
    // bring the old entry back. Its result is ignored, because the rename itself has already
    // succeeded.
    host::SyncFolderOf(HostName(target), err);
    return true;
}

// For example "A.PLT" gives "A.PLT~". The "~" must stay one final character: StartWhole cuts
// exactly one off to get the target back, and the journal clean-up ignores names that do not end
// in it.
std::string WholeFileTemporary(std::string_view target) {
    return std::string(target) + "~";
}

namespace {

// The journal of temporaries: its host name, empty when none is kept.
std::string gWholeFileJournal;
VUMO_STATE(gWholeFileJournal, Program);

// The temporary's name as an absolute host name, which stays right when the current folder
// changes.
std::string AbsoluteHostName(std::string_view programName) {
    std::string real = host::RealPath(HostName(programName));
    if (!real.empty() && real.front() != '/') real = host::CurrentDir() + "/" + real;
    return host::ProgramPath(real);
}

// Appends one line to the journal; a journal that cannot be written costs only the clean-up.
void NoteTemporary(char mark, std::string_view temporary) {
    if (gWholeFileJournal.empty()) return;
    const std::string line = mark + AbsoluteHostName(temporary) + "\n";
    int err = 0;
    int fd = host::FileExists(gWholeFileJournal)
                 ? host::OpenFile(gWholeFileJournal, host::OpenMode::Write, err)
                 : host::CreateFile(gWholeFileJournal, err);
    if (fd < 0) return;
    // Moving to the file's length makes the write an append; earlier lines must survive, since a
    // "+" is only cancelled by a later "-".
    if (host::SeekFile(fd, host::FileLength(fd, err), err) >= 0)
        host::WriteFile(fd, line.data(), line.size(), err);
    host::CloseFile(fd, err);
}

} // namespace

void SetWholeFileJournal(std::string_view name) {
    gWholeFileJournal = name.empty() ? std::string() : AbsoluteHostName(name);
}

// Erases the temporaries that were begun and never ended, then the journal itself. It must not run
// while a whole file is being written, because that temporary is still open in the journal and
// would be erased.
void RemoveJournaledWholeFileLeftovers() {
    if (gWholeFileJournal.empty()) return;
    std::string text;
    int err = 0;
    const int fd = host::OpenFile(gWholeFileJournal, host::OpenMode::Read, err);
    if (fd < 0) return;
    const int64_t size = host::FileLength(fd, err);
    // A run notes two lines per file written; more than this is not a journal of ours.
    if (size > 0 && size <= (16 << 20)) {
        text.resize(static_cast<size_t>(size));
        // A short or failed read leaves only the bytes that arrived, so no zero padding is taken
        // for text.
        const int64_t got = host::ReadFile(fd, text.data(), text.size(), err);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    host::CloseFile(fd, err);
    // Names begun and not ended, in the order of their last beginning. Only whole lines count:
    // a line cut short by a kill could name another file.
    std::vector<std::string> open;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(text.data() + start, end - start);
        // The shortest usable line has three characters: the mark, one character of name and the
        // "~". The test for "~" also keeps a damaged line from erasing an ordinary file.
        if (line.size() < 3 || line.back() != '~' || (line[0] != '+' && line[0] != '-')) continue;
        const std::string name(line.substr(1));
        // Removing the name first keeps it in the list at most once. The lines "+a~", "-a~",
        // "+b~", "+b~" leave just b~.
        std::erase(open, name);
        if (line[0] == '+') open.push_back(name);
    }
    for (const std::string& name : open)
        if (host::FileExists(name)) host::EraseFile(name, err);
    // The journal goes last: if the clean-up is interrupted before this, the next one finds the
    // same names and carries on.
    host::EraseFile(gWholeFileJournal, err);
}

namespace {

// Completes RewriteWholeChecked once the outcome of the Rewrite is known. Setting replaces is what
// turns the later close into a replacement. If the file could not be created, the "-" cancels the
// line AssignTemporary wrote and replaces stays empty.
template <class F> void StartWhole(F& f, bool opened) {
    if (opened) {
        f.replaces = std::string(f.name);
        f.replaces.pop_back(); // the "~"
    } else if (f.assigned) {
        NoteTemporary('-', f.name);
    }
}

// Redirects a file variable from its target to the temporary. The name is copied first because
// assigning changes f.name. The "+" is noted before the file is created, so an interruption in
// between leaves a noted name without a file, which the clean-up skips, and not a file that nobody
// noted.
template <class F> void AssignTemporary(F& f) {
    const std::string target(f.name);
    if (!f.assigned || target.empty()) return;
    AssignFileChecked(f, WholeFileTemporary(target));
    NoteTemporary('+', f.name);
}

// Puts a finished temporary in the target's place, or removes it when it is not complete or the
// rename fails.
bool PlaceTemporary(const std::string& temporary, std::string_view target, bool ok) {
    if (ok && !ReplaceFileDurably(temporary, target)) {
        PendingErrorCode = FeRename;
        WriteLogEntry(0, Q(" -> ReName(" + std::string(target) + ")"));
        ok = false;
    }
    if (!ok) {
        int err = 0;
        host::EraseFile(HostName(temporary), err);
    }
    // Written only after the rename or removal. If the run stops just before it, the name stays
    // open in the journal but its file is gone, so the clean-up finds nothing to erase.
    NoteTemporary('-', temporary);
    return ok;
}

// Closes the temporary and puts it in the target's place, or removes it.
template <class F> bool FinishWhole(F& f, bool complete, void (*sync)(F&)) {
    const std::string target = f.replaces, temporary(f.name);
    // Cleared before the close below, because CloseFileChecked would otherwise see replaces still
    // set and come back here without end.
    f.replaces.clear();
    bool ok = complete && !f.writeFailed && f.state != FileState::Closed;
    // The sync needs the open descriptor, so it comes before the close, and both come before the
    // rename: the target's name must not point to data that has not reached the disk. The close is
    // made even for an incomplete file.
    if (ok) ok = GuardedCall([&] { sync(f); });
    if (!GuardedCall([&] { CloseFileChecked(f); })) ok = false;
    return PlaceTemporary(temporary, target, ok);
}

// A text file has a buffer of its own; it is flushed first, since syncing the descriptor only
// covers what has already been handed to the system.
void SyncTextChecked(TTextFile& f) {
    Flush(f);
    int err = 0;
    if (f.state != FileState::Closed && !host::SyncFile(f.fd, err))
        SetIoError(IoCodeFromErrno(err, true));
    Failed(FeBlockReadWrite, Q(" -> Flush() " + Quoted(f.name)));
}

} // namespace

void RewriteWholeChecked(TFile& f, uint32_t recordSize) {
    AssignTemporary(f);
    RewriteFileChecked(f, recordSize);
    StartWhole(f, f.state != FileState::Closed);
}

void RewriteWholeChecked(TTextFile& f) {
    AssignTemporary(f);
    RewriteTextChecked(f);
    StartWhole(f, f.state != FileState::Closed);
}

// Returns true only when the file was complete and everything up to the last step succeeded. For a
// file without a target it is a plain close, which is made even when complete is false; nothing is
// erased in that case.
bool CloseWholeChecked(TFile& f, bool complete) {
    if (f.replaces.empty()) {
        if (f.state == FileState::Closed) return false; // never created
        return GuardedCall([&] { CloseFileChecked(f); }) && complete;
    }
    return FinishWhole<TFile>(f, complete, SyncFileChecked);
}

bool CloseWholeChecked(TTextFile& f, bool complete) {
    if (f.replaces.empty()) {
        if (f.state == FileState::Closed) return false; // never created
        return GuardedCall([&] { CloseFileChecked(f); }) && complete;
    }
    return FinishWhole<TTextFile>(f, complete, SyncTextChecked);
}

// Starts a whole file that the caller writes by means of its own instead of through a TFile. Every
// call needs a matching EndWholeFile, which writes the "-" line. An older file of that name is
// erased, so its content cannot be mistaken for new data.
void BeginWholeFile(std::string_view temporary) {
    NoteTemporary('+', temporary);
    int err = 0;
    if (host::FileExists(HostName(temporary))) host::EraseFile(HostName(temporary), err);
}

// With complete false the temporary is just removed and the target stays as it was. Otherwise the
// file is opened again, because syncing needs a descriptor and the writer has already closed its
// own.
bool EndWholeFile(std::string_view temporary, std::string_view target, bool complete) {
    bool ok = complete;
    if (ok) {
        TFile f;
        ok = GuardedCall([&] {
            AssignFileChecked(f, temporary);
            ResetFileChecked(f, 1, 2);
            if (f.state == FileState::Closed) return;
            SyncFileChecked(f);
            CloseFileChecked(f);
        });
        // A guarded call that broke off after the open leaves the file open; it is closed here
        // before the rename or removal.
        if (f.state != FileState::Closed) Close(f);
    }
    return PlaceTemporary(std::string(temporary), target, ok);
}

// Replaces the named file by size bytes from data, or leaves the old one in place and returns
// false. A size of 0 gives an empty file.
bool SaveWholeFile(std::string_view name, const void* data, size_t size) {
    TFile f;
    uint32_t put = 0;
    const bool written = GuardedCall([&] {
        AssignFileChecked(f, name);
        RewriteWholeChecked(f, 1);
        if (PendingErrorCode == 0 && size > 0)
            BlockWriteLongChecked(f, data, static_cast<uint32_t>(size), put);
    });
    if (f.replaces.empty()) return false; // not created
    // Comparing put with the full size also catches a size beyond 32 bits: 4 GiB + 10 bytes is
    // narrowed to 10 by the cast, put becomes 10, the two differ and the temporary is removed.
    return CloseWholeChecked(f, written && put == size) && written;
}

// Erases by pattern rather than by journal: "*.PLT" looks for "*.PLT~". It cannot tell a leftover
// from a temporary still being written, so no whole file of that pattern may be open in the
// folder.
void RemoveWholeFileLeftovers(std::string_view folder, std::string_view pattern) {
    std::string base(folder);
    if (!base.empty() && base.back() != '\\') base += '\\';
    int err = 0;
    for (const host::DirEntry& e :
         host::ListDirectory(HostName(base + WholeFileTemporary(pattern))))
        if (!(e.attr & host::AttrDirectory)) host::EraseFile(HostName(base + e.name), err);
}

// On failure the result is 0, which is also the position of the first record; only
// PendingErrorCode tells the two apart.
int32_t FilePosChecked(TFile& f) {
    int64_t p = FilePos(f);
    if (Failed(FePosSize, Q(" -> FilePos()"))) return 0;
    return static_cast<int32_t>(p);
}

int32_t FileSizeChecked(TFile& f) {
    int64_t n = FileSize(f);
    if (Failed(FePosSize, Q(" -> FileSize()"))) return 0;
    return static_cast<int32_t>(n);
}

void SeekChecked(TFile& f, int32_t record) {
    Seek(f, record);
    Failed(FePosSize, Q(" -> Seek()"));
}

void TruncateChecked(TFile& f) {
    Truncate(f);
    Failed(FePosSize, Q(" -> Truncate()"));
}

// After a failure read is 0 even if some bytes arrived, so the buffer's content counts only up to
// read.
void BlockReadChecked(TFile& f, void* buffer, uint16_t count, uint16_t& read) {
    uint32_t done = 0;
    BlockRead(f, buffer, count, &done);
    read = static_cast<uint16_t>(done);
    if (Failed(FeBlockReadWrite, Q(" -> BlockRead()"))) read = 0;
}

void BlockReadLongChecked(TFile& f, void* buffer, uint32_t count, uint32_t& read) {
    read = 0;
    uint32_t done = 0;
    BlockRead(f, buffer, count, &done);
    read = done;
    if (Failed(FeBlockReadWrite, Q(" -> BlockRdL() " + Quoted(f.name)))) read = 0;
}

void BlockWriteChecked(TFile& f, const void* buffer, uint16_t count, uint16_t& written) {
    uint32_t done = 0;
    BlockWrite(f, buffer, count, &done);
    written = static_cast<uint16_t>(done);
    if (Failed(FeBlockReadWrite, Q(" -> BlockWrite()"))) written = 0;
}

// For writers that do not go through BlockWrite: their system error is turned into an I/O result
// and then treated like any failed block write.
void ReportFailedBlockWrite(int err) {
    SetIoError(IoCodeFromErrno(err, true));
    Failed(FeBlockReadWrite, Q(" -> BlockWrite()"));
}

void BlockWriteLongChecked(TFile& f, const void* buffer, uint32_t count, uint32_t& written) {
    written = 0;
    uint32_t done = 0;
    BlockWrite(f, buffer, count, &done);
    written = done;
    if (Failed(FeBlockReadWrite, Q(" -> BlockWrL()"))) written = 0;
}

void SetFileAttrChecked(std::string_view name, int attributes) {
    int err = 0;
    if (!host::SetFileAttributes(HostName(name), attributes, err)) SetIoError(IoCodeFromErrno(err));
    Failed(FeSetAttr, Q(" -> SetFAttr()"));
}

// The capacity must not exceed 255, because the length is a single byte: 256 characters would be
// stored as length 0. After a failure the length is 0, whatever the buffer holds.
void ReadLnChecked(TTextFile& f, char* text, uint8_t& length, int capacity) {
    std::string line = ReadLine(f, static_cast<size_t>(capacity));
    length = static_cast<uint8_t>(line.size());
    std::copy(line.begin(), line.end(), text);
    if (Failed(FeReadLine, Q(" -> ReadLn()"))) length = 0;
}

void ReadLnLongChecked(TTextFile& f, std::string& text) {
    text = ReadLine(f);
    if (Failed(FeReadLine, Q(" -> ReadLnL()"))) text.clear();
}

void ReadLnWideChecked(TTextFile& f, std::string& text) {
    text = ReadLine(f);
    if (Failed(FeReadLine, Q(" -> ReadLnU()"))) text.clear();
}

namespace {
// Reads character by character up to the end mark, which is consumed but not stored, and drops the
// skip character. With end LF and skip CR, "AB" CR LF gives "AB". With the two swapped, reading
// stops at the CR and the next call drops the LF that is left over.
void ReadLineTo(TTextFile& f, char* text, uint8_t& length, int capacity, char end, char skip) {
    length = 0;
    while (length != 255 && !Eof(f)) {
        char c = 0;
        bool ok = ReadChar(f, c);
        if (Failed(FeReadLine, Q(" -> ReadLnU()")) || !ok) continue;
        if (c == end) break;
        if (c == skip) continue;
        // Characters beyond the capacity are read and dropped, so the next call starts on the next
        // line. With a capacity of 255 the loop stops when the buffer is full, and the rest of a
        // longer line comes with the next call.
        if (length < capacity) text[length++] = c;
    }
    Failed(FeReadLine, Q(" -> ReadLnU()")); // a failing end-of-file test counts as a failing read
}
} // namespace

void ReadLineToLf(TTextFile& f, char* text, uint8_t& length, int capacity) {
    ReadLineTo(f, text, length, capacity, '\n', '\r');
}

void ReadLineToCr(TTextFile& f, char* text, uint8_t& length, int capacity) {
    ReadLineTo(f, text, length, capacity, '\r', '\n');
}

void ReadLineByMode(TTextFile& f, int mode, char* text, uint8_t& length, int capacity) {
    if (mode == 1)
        ReadLineToCr(f, text, length, capacity);
    else if (mode == 2)
        ReadLineToLf(f, text, length, capacity);
    else
        ReadLnChecked(f, text, length, capacity);
}

// ---- Journal -----------------------------------------------------------------------------

std::string FormatLogLine(uint16_t code, std::string_view text) {
    char num[8];
    std::snprintf(num, sizeof num, "%04u", static_cast<unsigned>(code));
    std::string line = "#" + std::string(num) + " : ";
    // The line with its CR LF is at most 255 characters; a long text is cut, not the line end.
    size_t room = line.size() + 2 >= 255 ? 0 : 255 - 2 - line.size();
    line.append(text.substr(0, room));
    line += "\r\n";
    return line;
}

void WriteLogEntry(uint16_t code, std::string_view text) {
    if (gJournalBusy) return; // the journal writer never journals its own failures
    gJournalBusy = true;
    std::string line = FormatLogLine(code, text);
    int32_t saved = PendingErrorCode;
    // The pending error is set aside, so that the test after the open sees only the journal's own
    // outcome. It is put back at the end, which keeps the error that led to this entry.
    PendingErrorCode = Code(ErrorCode::None);
    TFile f;
    AssignFileChecked(f, (Program.WorkFolder + "MENUREC.TXT").view());
    ResetFileChecked(f, 1, 2);
    if (PendingErrorCode == 0) {
        // The record size is 1, so the file size is also the position just past the last byte, and
        // the entry is appended. The file must already exist, as Reset does not create it.
        SeekChecked(f, FileSizeChecked(f));
        uint32_t written = 0;
        BlockWriteLongChecked(f, line.data(), static_cast<uint32_t>(line.size()), written);
        CloseFileChecked(f);
        PendingErrorCode = saved;
    }
    gJournalBusy = false;
}

void WriteLogEntryWithTime(std::string_view text) {
    WriteLogEntry(0, std::string(text) + " " + FormatDate().str() + FormatTime().str());
}

void MarkLastLogEntryAborted(uint16_t code) {
    // Lines of code 0 are what follows a command (errors, files written): no command to mark.
    if (code == 0) return;
    char num[8];
    std::snprintf(num, sizeof num, "%04u", static_cast<unsigned>(code));
    std::string key = ("#" + std::string(num)).substr(0, 5);
    // Cleared so that the test after the open sees only this open's outcome; an earlier code is
    // not put back.
    PendingErrorCode = Code(ErrorCode::None);
    TFile f;
    AssignFileChecked(f, (Program.WorkFolder + "MENUREC.TXT").view());
    ResetFileChecked(f, 1, 2);
    if (PendingErrorCode != 0) return;
    int32_t size = FileSizeChecked(f);
    // Only the last 80 bytes are searched. A journal of 200 bytes is read from 120, and a key
    // found at 50 in the tail lies at 170 in the file; one of 30 bytes is read whole from 0.
    int32_t start = std::max(0, size - 80);
    char tail[80];
    uint32_t got = 0;
    SeekChecked(f, start);
    BlockReadLongChecked(f, tail, static_cast<uint32_t>(size - start), got);
    std::string_view t(tail, got);
    size_t p = t.find(key);
    if (p != std::string_view::npos) {
        std::string rest(t.substr(p));
        const std::string aborted = ": " + LanguageWord(kWordAborted).str();
        // An entry that already carries the mark is left alone, so a second call adds nothing.
        if (rest.find(aborted) == std::string::npos) {
            // The last two characters, the CR LF, are taken off and written again after the added
            // word. The write starts at the key and runs past the old end, so the file grows by
            // the length of the mark.
            std::string mark =
                rest.substr(0, rest.size() >= 2 ? rest.size() - 2 : 0) + " " + aborted + "\r\n";
            if (mark.size() > 80) mark.resize(80);
            SeekChecked(f, start + static_cast<int32_t>(p));
            uint32_t written = 0;
            BlockWriteLongChecked(f, mark.data(), static_cast<uint32_t>(mark.size()), written);
        }
    }
    CloseFileChecked(f);
}

void JournalFinished(std::string_view what) {
    const uint16_t command = Program.CurrentCommand;
    if (command == 0 || command >= 9999) return;
    // Code 0, as the lines that follow a command: the command's own line stays its last line of
    // that number, for the cancel mark.
    WriteLogEntry(0, LanguageWord(kWordFinished).str() + " " + std::string(what));
}

void InstallCrashJournalLine() {
    // The path as the system takes it, absolute: the handler opens it with no lookup of its own.
    std::string path = host::RealPath(HostName((Program.WorkFolder + "MENUREC.TXT").view()));
    if (!path.empty() && path.front() != '/') path = host::CurrentDir() + "/" + path;
    // Path and text are put together now, so the work folder and the language must be set before
    // the call; a later change of either needs a new call.
    host::InstallCrashJournal(path, "#0000 : " + LanguageWord(kWordCrash).str());
}

// ---- Names and search --------------------------------------------------------------------

Str255 GetFileVarName(const TFile& f) {
    return Str255(Quoted(f.name));
}
Str255 GetFileVarName(const TTextFile& f) {
    return Str255(Quoted(f.name));
}

bool FileExistsChecked(std::string_view name) {
    return host::FileExists(HostName(name));
}

namespace {
// Packs local time the DOS way: date in the upper 16 bits (years from 1980, month, day), time in
// the lower (hour, minute, seconds halved). 15 March 2024, 14:30:20 gives 0x586F and 0x73CA, so
// 0x586F73CA. Years before 1980 count as 1980. The month field never reaches 15, so no real time
// equals the -1 that marks a search without a result.
int32_t PackedTime(int64_t mtime) {
    std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    localtime_r(&t, &tm);
    uint32_t date = (static_cast<uint32_t>(std::max(0, tm.tm_year - 80)) << 9) |
                    ((tm.tm_mon + 1) << 5) | tm.tm_mday;
    uint32_t time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
    return static_cast<int32_t>((date << 16) | time);
}

// Moves to the next entry the mask admits; 0 when found, 18 when there is none.
int32_t TakeNext(TSearchRec& rec) {
    while (rec.next < rec.entries.size()) {
        const auto& e = rec.entries[rec.next++];
        if (e.attr & rec.ExcludeAttr) continue;
        rec.Name = AnsiToDosText(e.name);
        rec.Size = e.size;
        rec.Attr = e.attr;
        rec.Time = PackedTime(e.mtime);
        return 0;
    }
    return 18;
}
} // namespace

// Returns 0 with the first entry in rec, 3 when the pattern's folder does not exist and 2 when
// nothing matches. The whole listing is taken here, so files created later do not turn up in
// FindNextChecked.
int32_t FindFirstChecked(std::string_view pattern, int32_t attributeMask, TSearchRec& rec) {
    rec = TSearchRec{};
    rec.Time = -1;
    // Holds the special attributes the caller did not ask for. A mask of faDirectory alone admits
    // directories and still excludes hidden, system and volume entries; plain files have none of
    // these bits and always pass.
    rec.ExcludeAttr = ~attributeMask & (faHidden | faSysFile | faVolumeID | faDirectory);
    std::string pat = HostName(pattern);
    size_t cut = pat.find_last_of('\\');
    if (cut != std::string::npos && !host::DirectoryExists(pat.substr(0, cut + 1))) return 3;
    rec.entries = host::ListDirectory(pat);
    int32_t r = TakeNext(rec);
    if (r != 0) {
        rec.entries.clear();
        rec.Time = -1;
        return 2;
    }
    return 0;
}

int64_t SizeOfNamedFile(std::string_view name) {
    return host::SizeOfName(HostName(name));
}

// Returns 0 for a further entry, 18 at the end of the listing and -1 when FindFirstChecked found
// nothing.
int32_t FindNextChecked(TSearchRec& rec) {
    if (rec.Time == -1) return -1;
    return TakeNext(rec);
}

void FindCloseChecked(TSearchRec& rec) {
    if (rec.Time == -1) return;
    rec.entries.clear();
    rec.next = 0;
}

bool DirectoryExistsChecked(std::string_view name) {
    return host::DirectoryExists(HostName(name));
}

void ForceDirectoriesChecked(std::string_view path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    if (p.empty() || DirectoryExistsChecked(p)) return;
    size_t cut = p.find_last_of('\\');
    // Parents are made first: "\A\B" recurses to "\A", whose only backslash is at 0, so the
    // recursion ends there and "\A" is made before "\A\B". Errors are not reported; a caller that
    // must know tests the folder afterwards.
    if (cut != std::string::npos && cut > 0) ForceDirectoriesChecked(p.substr(0, cut));
    int err = 0;
    host::MakeDir(HostName(p), err);
}

void MakeDirectory(std::string_view name) {
    MkDir(name);
}

// ---- Path routines -----------------------------------------------------------------------

Str255 ExpandPath(std::string_view path) {
    std::string p(path);
    // A name typed as the system spells it ("/home/x/a.plt", "sub/a.plt") is the same path.
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string base;
    if (p.size() >= 2 && p[1] == ':') p.erase(0, 2); // one file system, no drives
    if (p.empty() || p[0] != '\\') {
        base = GetCurrentDir().str();
        if (base.empty() || base.back() != '\\') base += '\\';
    }
    std::string full = base + p;
    // Resolve "." and ".." components.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= full.size()) {
        size_t j = full.find('\\', i);
        if (j == std::string::npos) j = full.size();
        std::string comp = full.substr(i, j - i);
        // A ".." at the root has nothing to remove and is ignored; empty parts from doubled
        // backslashes are dropped.
        if (comp == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!comp.empty() && comp != ".") {
            parts.push_back(comp);
        }
        i = j + 1;
    }
    std::string out = "\\";
    for (size_t k = 0; k < parts.size(); ++k) {
        out += parts[k];
        if (k + 1 < parts.size()) out += '\\';
    }
    // A path that names a folder keeps or gets a final backslash, so a file name can be appended
    // directly. Only a bare "." or ".." counts here; "SUB\.." comes back without one.
    const bool trailing = p.empty() || p.back() == '\\' || p == "." || p == "..";
    if (trailing && out.back() != '\\') out += '\\';
    return Str255(out);
}

// Positions count from 1: a backslash in "A\B" is at 2. A text without the character gives 1, the
// same as a match on the first character; 0 means an empty text.
int LastCharPos(char c, std::string_view text) {
    if (text.empty()) return 0;
    size_t p = text.find_last_of(c);
    if (p == std::string_view::npos) return 1;
    return static_cast<int>(p) + 1;
}

namespace {
std::string_view FileNameOf(std::string_view path) {
    size_t cut = path.find_last_of("\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}
// Position of the point that starts the extension in a file name, npos when there is none
// (a name whose only point is its first character has no extension).
size_t ExtStart(std::string_view name) {
    size_t p = name.find_last_of('.');
    return p == std::string_view::npos || p == 0 ? std::string_view::npos : p;
}
} // namespace

Str255 FileNameWithoutExt(std::string_view path) {
    std::string_view name = FileNameOf(path);
    size_t e = ExtStart(name);
    return Str255(e == std::string_view::npos ? name : name.substr(0, e));
}

// The folder keeps its final separator and the extension its point: "\W\A.B.PLT" splits into
// "\W\", "A.B" and ".PLT", which joined give the path again. A part longer than its capacity is
// cut without notice, and capacities must stay within 255 because the lengths are bytes.
void SplitPath(std::string_view path, char* folder, uint8_t& folderLen, int folderCapacity,
               char* name, uint8_t& nameLen, int nameCapacity, char* ext, uint8_t& extLen,
               int extCapacity) {
    std::string_view file = FileNameOf(path);
    std::string_view dir = path.substr(0, path.size() - file.size());
    size_t e = ExtStart(file);
    std::string_view base = e == std::string_view::npos ? file : file.substr(0, e);
    std::string_view extension = e == std::string_view::npos ? std::string_view() : file.substr(e);
    auto put = [](std::string_view v, char* out, uint8_t& len, int cap) {
        len =
            static_cast<uint8_t>(std::min<size_t>(v.size(), static_cast<size_t>(std::max(0, cap))));
        std::copy(v.begin(), v.begin() + len, out);
    };
    put(dir, folder, folderLen, folderCapacity);
    put(base, name, nameLen, nameCapacity);
    put(extension, ext, extLen, extCapacity);
}

// The letter must be a capital D, E or N; anything else gives an empty string.
Str255 PathPart(std::string_view path, char letter) {
    Str255 folder, name, ext;
    SplitPath(path, folder, name, ext);
    switch (letter) {
    case 'D':
        return folder;
    case 'E':
        return ext;
    case 'N':
        return name;
    default:
        return Str255();
    }
}

Str255 PathDirectory(std::string_view path) {
    return PathPart(path, 'D');
}

} // namespace vumo
