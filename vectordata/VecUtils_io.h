// The quiet family of file access as a policy for the file utilities (a failure only sets
// ResultCode), beside the guarded one of platform/FileUtils_io.h; and the record-array
// utilities of both families.
#pragma once

#include "platform/FileUtils_io.h"
#include "platform/H3SYS_files.h"
#include "platform/RunTime.h"
#include "vectordata/QuietFiles.h"

#include "vectordata/VecUtils.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace vumo::vecio {

using fileio::IsOpen;

struct QuietIo {
    static void Assign(TFile& f, std::string_view name) {
        vumo::Assign(f, name);
        IOResult();
    }
    static void Reset(TFile& f, uint32_t size, uint8_t sharing) { ResetFileQ(f, size, sharing); }
    static void Rewrite(TFile& f, uint32_t size) { RewriteFileQ(f, size); }
    static void Close(TFile& f) { CloseFileQ(f); }
    static int32_t Size(TFile& f) {
        IOResult();
        int64_t n = FileSize(f);
        return IOResult() == 0 ? static_cast<int32_t>(n) : 0;
    }
    static void Seek(TFile& f, int32_t r) {
        IOResult();
        vumo::Seek(f, r);
        IOResult();
    }
    static void Read(TFile& f, void* b, int32_t n, int32_t& got) { BlockReadQ(f, b, n, got); }
    static void Write(TFile& f, const void* b, int32_t n, int32_t& put) {
        BlockWriteQ(f, b, n, put);
    }
    static void ClearIo() { IOResult(); }
    // A failure found outside the file layer (a file too large for memory), set as this
    // family sets its own.
    static void Fail(int32_t code) { ResultCode = code; }
    static bool Exists(std::string_view name) { return FileExistsQ(name); }
    static bool RenameTo(std::string_view from, std::string_view to) {
        TFile f;
        vumo::Assign(f, from);
        IOResult();
        Rename(f, to);
        if (IOResult() == 0) return true;
        ResultCode = FeRename;
        return false;
    }
    static bool EraseName(std::string_view name) {
        TFile f;
        vumo::Assign(f, name);
        IOResult();
        Erase(f);
        if (IOResult() == 0) return true;
        ResultCode = FeOpenRecords;
        return false;
    }
};

// ---- Record arrays in both families
// ------------------------------------------------------------------

// Reads a whole record file into the room that room(n) gives for its n records (nullptr when
// there is no memory); true when every record was read.
template <class Io, class Room> bool LoadRecordsT(std::string_view name, Room room) {
    TFile f;
    Io::Assign(f, name);
    Io::Reset(f, 13, 0);
    if (!IsOpen(f)) return false;
    const int32_t n = Io::Size(f);
    int32_t got = 0;
    TVectorRecord* const items = room(n);
    if (items && n > 0) Io::Read(f, items, n, got);
    Io::Close(f);
    return items && got >= n;
}

template <class Io> void LoadRecordArrayT(std::string_view name, TRecordArray& a) {
    FreeRecordArray(a);
    const bool whole = LoadRecordsT<Io>(
        name, [&](int32_t n) { return AllocRecordArrayOfCount(a, n) == n ? a.Items : nullptr; });
    if (!whole) FreeRecordArray(a);
}

// The same straight into a vector (empty when the file cannot be read whole).
template <class Io> void LoadRecordVectorT(std::string_view name, std::vector<TVectorRecord>& v) {
    v.clear();
    const bool whole = LoadRecordsT<Io>(name, [&](int32_t n) -> TVectorRecord* {
        try {
            v.resize(static_cast<size_t>(std::max(n, 0)));
        } catch (const std::bad_alloc&) { // no memory: nothing read, as for the record array
            return nullptr;
        }
        return v.data();
    });
    if (!whole) v.clear();
}

template <class Io>
void SaveRecordArrayT(std::string_view name, const TRecordArray& a, int32_t& written) {
    written = 0;
    TFile f;
    Io::Assign(f, name);
    Io::Rewrite(f, 13);
    if (!IsOpen(f)) return;
    if (a.Count > 0 && a.Items) Io::Write(f, a.Items, a.Count, written);
    Io::Close(f);
}

template <class Io>
void AppendRecordArrayT(std::string_view name, const TRecordArray& a, int32_t& written) {
    written = 0;
    TFile f;
    Io::Assign(f, name);
    Io::Reset(f, 13, 2);
    if (!IsOpen(f)) return;
    Io::Seek(f, Io::Size(f));
    if (a.Count > 0 && a.Items) Io::Write(f, a.Items, a.Count, written);
    Truncate(f);
    Io::ClearIo();
    Io::Close(f);
}

} // namespace vumo::vecio
