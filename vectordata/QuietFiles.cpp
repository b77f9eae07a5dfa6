/*
 * Offers file, path-name and vector-file operations that report failures through ResultCode, for
 * the caller to test after a sequence. Quietly runs one operation and turns its I/O error into a
 * code; the open, read, write and close wrappers are built on it, while other functions hand the
 * work to shared templates with QuietIo as their I/O layer. Success in Quietly leaves ResultCode
 * alone, so an earlier failure stays visible and RenameFileQ can refuse to continue after it. The
 * conversion and extents functions use these wrappers on records of 13 or 9 bytes.
 */
#include "vectordata/QuietFiles.h"

#include "platform/H3SYS_services.h"
#include "state/WorkFiles.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace vumo {

using vecio::QuietIo;

namespace {
// Runs an operation with the pending I/O result cleared first; a failure sets code.
template <class Op> bool Quietly(int16_t code, Op op) {
    // Reading the result clears it; without this call an error left by earlier I/O would be blamed
    // on op.
    IOResult();
    op();
    if (IOResult() == 0) return true;
    ResultCode = code;
    return false;
}
} // namespace

// ---- Quiet wrappers -------------------------------------------------------------------------

void CloseFileQ(TFile& f) {
    Quietly(FeAssignClose, [&] { Close(f); });
}

void ResetFileQ(TFile& f, uint32_t recordSize, uint8_t sharing) {
    Quietly(FeOpenRecords, [&] {
        // Reset takes its access mode from this global, so it is set just for the one call and
        // then put back to 2, read and write, for later opens.
        RunTime.FileMode = sharing;
        Reset(f, recordSize);
        RunTime.FileMode = 2;
    });
}

bool ResetTextQ(TTextFile& t) {
    return Quietly(FeOpenRecords, [&] {
        // Mode 0 opens for reading only, so a write-protected text can be read too.
        RunTime.FileMode = 0;
        Reset(t);
        RunTime.FileMode = 2;
    });
}

void RewriteFileQ(TFile& f, uint32_t recordSize) {
    Quietly(FeCreateRecords, [&] { Rewrite(f, recordSize); });
}

// A negative n reads nothing. After an error countRead is 0 even if part of the data arrived, so a
// loop that stops on a short count ends.
void BlockReadQ(TFile& f, void* buffer, int32_t n, int32_t& countRead) {
    uint32_t got = 0;
    if (!Quietly(FeBlockReadWrite,
                 [&] { BlockRead(f, buffer, static_cast<uint32_t>(std::max(n, 0)), &got); }))
        got = 0;
    countRead = static_cast<int32_t>(got);
}

// A failed write reports 0 records, so callers can detect it by comparing countWritten with n.
void BlockWriteQ(TFile& f, const void* buffer, int32_t n, int32_t& countWritten) {
    uint32_t put = 0;
    if (!Quietly(FeBlockReadWrite,
                 [&] { BlockWrite(f, buffer, static_cast<uint32_t>(std::max(n, 0)), &put); }))
        put = 0;
    countWritten = static_cast<int32_t>(put);
}

// Keeps the first maxLen characters but consumes the line to its end: with maxLen 10, a line of 30
// characters gives its first 10 and the next call starts on the following line. One call reads at
// most 255 characters, so the rest of a longer line comes with the next call. Carriage returns are
// dropped wherever they stand.
void ReadLineQ(TTextFile& t, Str255& s, int maxLen) {
    s = "";
    IOResult();
    int read = 0;
    char c = 0;
    while (read < 255 && ReadChar(t, c)) {
        ++read;
        if (c == '\n') break;
        if (c == '\r') continue;
        if (s.Length() < maxLen) s += c;
    }
    if (IOResult() != 0) ResultCode = FeReadLine;
}

// A missing file is no error and leaves ResultCode as it was.
void DeleteFileQ(std::string_view name) {
    if (!FileExistsQ(name)) return;
    QuietIo::EraseName(name);
}

// ResultCode must be cleared before a new, unrelated sequence, or an old failure makes this return
// without renaming.
void RenameFileQ(std::string_view oldName, std::string_view newName) {
    // A failure of the sequence so far stops here, before anything is erased.
    if (ResultCode > 0) return;
    if (!FileExistsQ(oldName)) { // nothing to rename: the target stays
        ResultCode = FeRename;
        return;
    }
    fileio::ReplaceByRenameT<QuietIo>(oldName, newName);
}

// ---- Paths and searches -------------------------------------------------------------------

namespace {
// The last backslash or colon ends the folder and stays part of it: "C:\DATA\A.RO1" gives
// "C:\DATA\" and "C:A.RO1" gives "C:". A path with neither has an empty folder.
std::string_view FolderPart(std::string_view path) {
    size_t cut = path.find_last_of("\\:");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}
std::string_view NamePart(std::string_view path) {
    return path.substr(FolderPart(path).size());
}
} // namespace

// The extension starts at the last dot, but the name ends at the first: "A.B.RO1" gives ".RO1" for
// 'E' and "A" for 'N', so the parts need not add up to the path. A name without a dot gives an
// empty result for both, and an unknown letter leaves result unchanged.
void PathPartQ(std::string_view path, char letter, Str255& result) {
    const std::string_view name = NamePart(path);
    switch (letter) {
    case 'D':
        result = FolderPart(path);
        break;
    case 'E': {
        size_t dot = name.find_last_of('.');
        result = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
        break;
    }
    case 'N': {
        size_t dot = name.find('.');
        result = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
        break;
    }
    default:
        break;
    }
}

void SplitPathQ(std::string_view path, Str255& folder, int folderMax, Str255& ext, int extMax,
                Str255& name, int nameMax) {
    PathPartQ(path, 'D', folder);
    PathPartQ(path, 'E', ext);
    PathPartQ(path, 'N', name);
    // Parts longer than the caller's limits are cut without an error.
    folder.SetLength(std::min(folder.Length(), folderMax));
    ext.SetLength(std::min(ext.Length(), extMax));
    name.SetLength(std::min(name.Length(), nameMax));
}

// Cuts at the first dot, so "C:\DATA\A.B.RO1" gives "C:\DATA\A.BAK". Files that differ only after
// that dot share one backup name.
Str255 BackupFileNameQ(std::string_view path) {
    const std::string_view name = NamePart(path);
    Str255 r(FolderPart(path));
    r += name.substr(0, name.find('.')); // a name without a dot is kept whole
    r += ".BAK";
    return r;
}

Str255 ExpandPathQ(std::string_view path) {
    if (!path.empty()) return ExpandPath(path);
    Str255 r = GetCurrentDir();
    // Str255 counts characters from 1, so the index Length() is the last one. The empty test comes
    // first because index 0 is not a character.
    if (r.Empty() || r[r.Length()] != '\\') r += '\\';
    return r;
}

int32_t FindFirstQ(std::string_view pattern, int32_t attributes, TSearchRec& search) {
    return FindFirstChecked(pattern, attributes, search);
}
int32_t FindNextQ(TSearchRec& search) {
    return FindNextChecked(search);
}
void FindCloseQ(TSearchRec& search) {
    FindCloseChecked(search);
}

bool FileExistsQ(std::string_view name) {
    return FileExistsChecked(name);
}

long double ValExtQ(std::string_view text, int16_t& errorPos) {
    // The syntax of the run-time's number reading (ValFloat), in extended precision.
    ValFloat(text, errorPos);
    // ValFloat decides whether the text is a number. strtold alone would stop at the first bad
    // character and return 12 for "12abc".
    if (errorPos != 0) return 0.0L;
    std::string t(text);
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    char* end = nullptr;
    errno = 0;
    long double v = std::strtold(t.c_str(), &end);
    return v;
}

// A figure too large for int32_t is returned as 2147483647 instead of wrapping to a negative
// number.
int32_t DiskFreeQ(int16_t drive) {
    return static_cast<int32_t>(std::clamp<int64_t>(GetDiskFree(drive), 0, 2147483647));
}

int32_t FreeMemoryQ() {
    return static_cast<int32_t>(std::clamp<int64_t>(GetFreeMemoryBytes(), 0, 2147483647));
}

// ---- Utilities -------------------------------------------------------------------------------

void CreateEmptyFileQ(std::string_view name) {
    fileio::CreateEmptyFileT<QuietIo>(name);
}
bool FileExistsWildQ(std::string_view name) {
    return fileio::FileExistsWildT<QuietIo>(name);
}
int32_t FileSizeBytesQ(std::string_view name) {
    return fileio::FileSizeBytesT<QuietIo>(name);
}

// Returns 0 both when the file was deleted and when there was none; otherwise the I/O error, with
// ResultCode set as well.
int16_t DeleteFileIfExistsQ(std::string_view name) {
    if (!FileExistsWildQ(name)) return 0;
    TFile f;
    Assign(f, name);
    IOResult();
    Erase(f);
    // Kept in a variable because a second call of IOResult would return 0.
    const int16_t r = IOResult();
    if (r != 0) ResultCode = FeOpenRecords;
    return r;
}

void LoadRecordArrayQ(std::string_view name, TRecordArray& a) {
    vecio::LoadRecordArrayT<QuietIo>(name, a);
}
void SaveRecordArrayQ(std::string_view name, const TRecordArray& a, int32_t& written) {
    vecio::SaveRecordArrayT<QuietIo>(name, a, written);
}
void AppendRecordArrayQ(std::string_view name, const TRecordArray& a, int32_t& written) {
    vecio::AppendRecordArrayT<QuietIo>(name, a, written);
}

int32_t VectorFileRecordCountQ(std::string_view name) {
    TFile f;
    QuietIo::Assign(f, name);
    // 13 bytes is one TVectorRecord: the op byte and three floats. A file that cannot be opened
    // counts as 0 records and leaves ResultCode set.
    ResetFileQ(f, 13, 0);
    if (!fileio::IsOpen(f)) return 0;
    const int32_t n = QuietIo::Size(f);
    CloseFileQ(f);
    return n;
}

// ---- Vector files -----------------------------------------------------------------------------

void CopyOrAppendFileQ(std::string_view source, std::string_view target, bool append) {
    fileio::CopyOrAppendFileT<QuietIo>(source, target, append);
}

namespace {
// 13 for ".RO1" and ".TMP", 9 for ".H2R" and ".PLI", 0 for anything else.
int VectorKind(std::string_view name) {
    // The search ignores case and covers the whole path; the marks for 13 are tried first.
    std::string u(name);
    for (char& c : u) c = UpperCaseChar(c);
    if (u.find(".RO1") != std::string::npos || u.find(".TMP") != std::string::npos) return 13;
    if (u.find(".H2R") != std::string::npos || u.find(".PLI") != std::string::npos) return 9;
    return 0;
}
} // namespace

// Bit 0 of create set makes a new target, clear appends to the target. The kinds double as record
// sizes, so files of the same kind are copied as they are and the others are converted record by
// record.
void ConvertVectorFile(std::string_view source, std::string_view target, uint8_t create) {
    const int sk = VectorKind(source), tk = VectorKind(target);
    if (sk == 0 || tk == 0) {
        ResultCode = 1;
        return;
    }
    const bool append = (create & 1) == 0;
    if (sk == tk) {
        CopyOrAppendFileQ(source, target, append);
        return;
    }
    TFile in, out;
    AssignFileChecked(in, source);
    ResetFileChecked(in, static_cast<uint32_t>(sk), 0);
    if (!fileio::IsOpen(in)) return;
    AssignFileChecked(out, target);
    if (append) {
        ResetFileChecked(out, static_cast<uint32_t>(tk), 2);
        // The position counts in records of the target's size, so the file size is the place just
        // after the last record.
        if (fileio::IsOpen(out)) SeekChecked(out, FileSizeChecked(out));
    } else {
        RewriteFileChecked(out, static_cast<uint32_t>(tk));
    }
    if (fileio::IsOpen(out)) {
        constexpr int32_t kPass = 2000;
        std::unique_ptr<TVectorRecord[]> wide(new TVectorRecord[kPass]);
        std::unique_ptr<TH2RRecord[]> flat(new TH2RRecord[kPass]);
        int32_t got = 0, put = 0;
        // A full pass asks for another: 4500 records go as 2000, 2000 and 500. With 4000 the third
        // pass reads 0, writes nothing and ends the loop, as does a short write.
        do {
            put = 0;
            if (sk == 9) {
                BlockReadQ(in, flat.get(), kPass, got);
                for (int32_t i = 0; i < got; ++i) H2RToVectorRecord(wide[i], flat[i]);
                if (got > 0) BlockWriteQ(out, wide.get(), got, put);
            } else {
                BlockReadQ(in, wide.get(), kPass, got);
                // A TH2RRecord has no Z, so the depth is lost in this direction.
                for (int32_t i = 0; i < got; ++i) flat[i] = VectorToH2RRecord(wide[i]);
                if (got > 0) BlockWriteQ(out, flat.get(), got, put);
            }
        } while (got == kPass && put == got);
        CloseFileChecked(out);
    }
    CloseFileChecked(in);
}

// Takes in moves and lines only. A file without them leaves box as InitExtentsPairH2R set it.
void GetPathExtentsQ(std::string_view name, TExtentsPairH2R& box) {
    InitExtentsPairH2R(box);
    TRecordArray a;
    LoadRecordArrayQ(name, a);
    for (int32_t i = 0; i < a.Count; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        // Packed fields are compared by value, never bound to references.
        if (r.X < box.Min.X) box.Min.X = r.X;
        if (r.X > box.Max.X) box.Max.X = r.X;
        if (r.Y < box.Min.Y) box.Min.Y = r.Y;
        if (r.Y > box.Max.Y) box.Max.Y = r.Y;
    }
    FreeRecordArrayQ(a);
}

// Stops at the first point outside. A point on the edge counts as inside, and a file without moves
// or lines gives false.
bool FileHasPointsOutsideBox(std::string_view name, const TExtentsPairH2R& box) {
    TRecordArray a;
    LoadRecordArrayQ(name, a);
    bool outside = false;
    for (int32_t i = 0; i < a.Count && !outside; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        outside = r.X < box.Min.X || r.X > box.Max.X || r.Y < box.Min.Y || r.Y > box.Max.Y;
    }
    FreeRecordArrayQ(a);
    return outside;
}

// A negative margin shrinks the box.
void GrowExtentsPairH2R(TExtentsPairH2R& box, float margin) {
    box.Min.X -= margin;
    box.Min.Y -= margin;
    box.Max.X += margin;
    box.Max.Y += margin;
}

void UnionExtentsPairH2R(const TExtentsPairH2R& a, const TExtentsPairH2R& b,
                         TExtentsPairH2R& result) {
    // Built in a local copy and assigned last, so result may be the same object as a or b. Min.Op
    // comes from a and Max.Op from b.
    TExtentsPairH2R r = b;
    r.Min.Op = a.Min.Op;
    if (a.Min.X < b.Min.X) r.Min.X = a.Min.X;
    if (a.Min.Y < b.Min.Y) r.Min.Y = a.Min.Y;
    if (a.Max.X > b.Max.X) r.Max.X = a.Max.X;
    if (a.Max.Y > b.Max.Y) r.Max.Y = a.Max.Y;
    result = r;
}

// Widens evenly about the middle: 5 and 5.004 become about 4.997 and 5.007. A reversed pair has a
// negative span and comes out in order: 6 and 5 become about 5.495 and 5.505.
void WidenToMinimumSpanQ(float& low, float& high) {
    const float span = high - low;
    if (span < 0.01f) {
        const float half = (0.01f - span) / 2.0f;
        low -= half;
        high += half;
    }
}

// ---- Layer files without a folder -------------------------------------------------------------

Str255 WLayerFileNameBare(int n) {
    // Only the last two digits choose the file, so 107 gives the same name as 7.
    return Str255(ToolLayerFileName(n % 100));
}
Str255 PLayerFileNameBare(int n) {
    return Str255(PhotoLayerFileName(n));
}

// Runs up to and including 11. Missing files are skipped, a failed deletion does not stop the
// loop, and an n above 11 deletes nothing.
void DeletePLayerFilesFrom(int n) {
    for (int i = n; i <= 11; ++i) DeleteFileIfExistsQ(PLayerFileNameBare(i).view());
}

} // namespace vumo
