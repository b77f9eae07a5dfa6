// The guarded family of file access as a policy for the file utilities: a failure shows,
// journals and sets PendingErrorCode. The quiet family (vectordata/VecUtils_io.h) is the other
// policy; one template of each utility serves both.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/RunTime.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace vumo::fileio {

struct CheckedIo {
    static void Assign(TFile& f, std::string_view name) { AssignFileChecked(f, name); }
    static void Reset(TFile& f, uint32_t size, uint8_t sharing) {
        ResetFileChecked(f, size, sharing);
    }
    static void Rewrite(TFile& f, uint32_t size) { RewriteFileChecked(f, size); }
    static void Close(TFile& f) { CloseFileChecked(f); }
    static int32_t Size(TFile& f) { return FileSizeChecked(f); }
    static void Seek(TFile& f, int32_t r) { SeekChecked(f, r); }
    static void Read(TFile& f, void* b, int32_t n, int32_t& got) {
        uint32_t g = 0;
        BlockReadLongChecked(f, b, static_cast<uint32_t>(n), g);
        got = static_cast<int32_t>(g);
    }
    static void Write(TFile& f, const void* b, int32_t n, int32_t& put) {
        uint32_t p = 0;
        BlockWriteLongChecked(f, b, static_cast<uint32_t>(n), p);
        put = static_cast<int32_t>(p);
    }
    static void ClearIo() { CheckIOResult(); }
    // A failure found outside the file layer (a file too large for memory), set as this
    // family sets its own.
    static void Fail(int32_t code) { PendingErrorCode = code; }
    static bool Exists(std::string_view name) { return FileExistsChecked(name); }
    static bool RenameTo(std::string_view from, std::string_view to) {
        TFile f;
        return GuardedCall([&] {
            AssignFileChecked(f, from);
            if (PendingErrorCode == 0) RenameFileChecked(f, to);
        });
    }
    static bool EraseName(std::string_view name) {
        TFile f;
        return GuardedCall([&] {
            AssignFileChecked(f, name);
            if (PendingErrorCode == 0) EraseFileChecked(f);
        });
    }
};

// Two names of one existing file (the host matches names whatever their case).
bool SameExistingFile(std::string_view a, std::string_view b);

inline bool IsOpen(const TFile& f) {
    return f.fd >= 0 && f.state != FileState::Closed;
}

// ---- Utilities of both families
// ------------------------------------------------------------------

template <class Io> void CreateEmptyFileT(std::string_view name) {
    TFile f;
    Io::Assign(f, name);
    Io::Rewrite(f, 1);
    if (IsOpen(f)) Io::Close(f);
}

template <class Io> bool FileExistsWildT(std::string_view name) {
    Io::ClearIo();
    ShortString<255> folder, base, ext;
    SplitPath(name, folder, base, ext);
    if (base == "*" || ext == ".*") {
        TSearchRec rec;
        const bool found = FindFirstChecked(name, faAnyFile, rec) == 0;
        FindCloseChecked(rec);
        return found;
    }
    return Io::Exists(name);
}

template <class Io> int32_t FileSizeBytesT(std::string_view name) {
    if (name.empty()) return 0;
    Io::ClearIo();
    // A plain name is looked up, not searched for in a listing of its whole folder.
    if (name.find_first_of("*?") == std::string_view::npos && name.back() != '\\' &&
        name.back() != '/')
        return static_cast<int32_t>(std::clamp<int64_t>(SizeOfNamedFile(name), 0, 2147483647));
    TSearchRec rec;
    int32_t size = 0;
    if (FindFirstChecked(name, faAnyFile, rec) == 0)
        size = static_cast<int32_t>(std::min<int64_t>(rec.Size, 2147483647));
    FindCloseChecked(rec);
    return size;
}

// Gives the old file the new name, replacing an existing target only once the rename has
// succeeded: the target is first moved aside and put back when the rename fails, so no failure
// loses both files. A target that is the old file in another spelling is renamed, never erased.
template <class Io> bool ReplaceByRenameT(std::string_view oldName, std::string_view newName) {
    if (!Io::Exists(newName) || SameExistingFile(oldName, newName))
        return Io::RenameTo(oldName, newName);
    std::string aside(newName);
    do aside += '~';
    while (Io::Exists(aside) && aside.size() < 250);
    if (!Io::RenameTo(newName, aside)) return false;
    if (!Io::RenameTo(oldName, newName)) {
        Io::RenameTo(aside, newName);
        return false;
    }
    Io::EraseName(aside);
    return true;
}

// A file copied onto itself is already its copy; appended to itself it is doubled once (the
// bytes it held at the start), never read while it grows.
template <class Io>
void CopyOrAppendFileT(std::string_view source, std::string_view target, bool append) {
    const bool self = SameExistingFile(source, target);
    if (self && !append) return;
    TFile in, out;
    Io::Assign(in, source);
    Io::Reset(in, 1, 0);
    if (!IsOpen(in)) return;
    int32_t left = Io::Size(in);
    Io::Assign(out, target);
    if (append) {
        Io::Reset(out, 1, 2);
        if (IsOpen(out)) Io::Seek(out, Io::Size(out));
    } else {
        Io::Rewrite(out, 1);
    }
    if (IsOpen(out)) {
        static constexpr int32_t kBlock = 65535;
        std::unique_ptr<char[]> buf(new char[kBlock]);
        int32_t got = 0, put = 0;
        do {
            Io::Read(in, buf.get(), std::min(kBlock, left), got);
            left -= got;
            put = 0;
            if (got > 0) Io::Write(out, buf.get(), got, put);
        } while (got == kBlock && put == got && left > 0);
        Io::Close(out);
    }
    Io::Close(in);
}

} // namespace vumo::fileio
