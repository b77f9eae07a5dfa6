/*
 * Copies, renames, clears, creates, loads and saves the working relief, a file that holds a header
 * and then its rows of heights. Most functions here find it through WorkFile and work on the file
 * itself, so that nothing of it stays in memory between calls. The calls ending in Q report
 * through the shared ResultCode, which is set to 0 before an open and tested afterwards. Loading
 * keeps a fixed order: the checks that change nothing, the caller's hook, the move to the backup,
 * the copy or unpacking, and a last validity test that can bring the backup back.
 */
#include "relief/core/WorkRelief.h"

#include "platform/FileUtils.h"
#include "platform/FileUtils_io.h"
#include "platform/H3SYS_services.h"
#include "relief/core/ReliefGenerator.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vumo {

bool CopyFileBlocks(std::string_view source, std::string_view target) {
    // Tested before either file is opened: rewriting the target would otherwise empty the source
    // it is to be read from.
    if (fileio::SameExistingFile(source, target)) return false;
    TFile in, out;
    Assign(in, source);
    // A code left by an earlier call could otherwise be taken for a failure of this open.
    ResultCode = 0;
    ResetFileQ(in, 1, 0);
    // A source that cannot be opened leaves the target untouched.
    if (ResultCode != 0) return true;
    Assign(out, target);
    RewriteFileQ(out, 1);
    if (ResultCode != 0) {
        CloseFileQ(in);
        return true;
    }
    static constexpr int32_t kBlock = 200000;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlock]);
    bool failed = false;
    for (;;) {
        // A block shorter than kBlock marks the end. A source of 450,000 bytes gives 200,000,
        // 200,000 and 50,000; one of exactly 400,000 needs a third read that gets 0 bytes, writes
        // nothing and is no failure, since put and got are then both 0.
        int32_t got = 0, put = 0;
        BlockReadQ(in, buffer.get(), kBlock, got);
        if (got > 0) BlockWriteQ(out, buffer.get(), got, put);
        if (put < got || ResultCode != 0) failed = true;
        if (failed || got < kBlock) break;
    }
    CloseFileQ(out);
    CloseFileQ(in);
    // Read after both closes, so that a failure reported there counts too.
    return failed || ResultCode != 0;
}

// Passes on the result of CopyFileBlocks: true means that the snapshot failed.
bool SnapshotWorkRelief() {
    return CopyFileBlocks(WorkFile(kWorkReliefFile).view(),
                          WorkFile(kWorkReliefSnapshotFile).view());
}

void MoveWorkReliefToSnapshot() {
    RenameFileIfExists(WorkFile(kWorkReliefFile).view(), WorkFile(kWorkReliefSnapshotFile).view());
}

void RestoreWorkReliefSnapshot() {
    RenameFileIfExists(WorkFile(kWorkReliefSnapshotFile).view(), WorkFile(kWorkReliefFile).view());
}

void RenameWorkReliefToBackup() {
    RenameFileIfExists(WorkFile(kWorkReliefFile).view(), WorkFile(kWorkReliefBackupFile).view());
}

void MoveHelperReliefToBackup() {
    const Str255 helper = WorkFile(kRelief1File), backup = WorkFile(kRelief1BackupFile);
    // The old backup goes first, whether or not there is a helper relief to take its place.
    DeleteFileIfExists(backup.view());
    RenameFileIfExists(helper.view(), backup.view());
}

bool SaveBackgroundRelief() {
    return CopyFileBlocks(WorkFile(kWorkReliefFile).view(),
                          WorkFile(kBackgroundPictureFile).view());
}

namespace {
// Opens the working relief and reads its header, the file then standing at the first row; false
// without a valid working relief.
bool OpenWorkRelief(TFile& f, uint8_t sharing, TReliefHeader& header) {
    // After true the caller owns the open file and must close it; after false there is nothing to
    // close.
    const Str255 work = WorkFile(kWorkReliefFile);
    if (!IsReliefFileValid(work.view())) return false;
    Assign(f, work.view());
    ResultCode = 0;
    ResetFileQ(f, 1, sharing);
    if (ResultCode != 0) return false;
    int32_t got = 0;
    BlockReadQ(f, &header, sizeof header, got);
    return true;
}
} // namespace

bool ClearWorkRelief() {
    TFile f;
    TReliefHeader header;
    // Opened with 2 because the zeros are written over the rows in place. The read of the header
    // has moved the file past it, which is why the header survives.
    if (!OpenWorkRelief(f, 2, header)) return false;
    const std::vector<int16_t> row(header.Columns, 0);
    const int32_t bytes = static_cast<int32_t>(row.size() * 2);
    for (int r = 0; r < header.Rows && ResultCode == 0; ++r) {
        int32_t put = 0;
        BlockWriteQ(f, row.data(), bytes, put);
        if (put != bytes) break;
    }
    CloseFileQ(f);
    return ResultCode == 0;
}

bool WorkReliefHoldsHeights() {
    TFile f;
    TReliefHeader header;
    if (!OpenWorkRelief(f, 0, header)) return false;
    std::vector<int16_t> row(header.Columns, 0);
    int32_t got = 0;
    const int32_t bytes = static_cast<int32_t>(row.size() * 2);
    bool heights = false;
    // The first row with a height other than 0 ends the scan. A row that cannot be read in full
    // ends it as well, and the rows before it decide.
    for (int r = 0; r < header.Rows && !heights && ResultCode == 0; ++r) {
        BlockReadQ(f, row.data(), bytes, got);
        if (got != bytes) break;
        for (const int16_t v : row)
            if (v != 0) heights = true;
    }
    CloseFileQ(f);
    return heights;
}

void MarkWorkReliefAsPicture() {
    // The mark is the file's existence alone, so it needs no content.
    CreateEmptyFileQ(WorkFile(kWorkReliefPictureMark).view());
}

void ForgetWorkReliefPicture() {
    DeleteFileIfExistsQ(WorkFile(kWorkReliefPictureMark).view());
}

bool WorkReliefHoldsPicture() {
    // Asked first, so that the whole relief is loaded into memory only while the mark stands.
    if (!FileExistsQ(WorkFile(kWorkReliefPictureMark).view())) return false;
    const Str255 work = WorkFile(kWorkReliefFile);
    std::string bytes;
    if (!FileExistsQ(work.view()) || !LoadBytes(work.view(), bytes) ||
        bytes.size() <= sizeof(TReliefHeader))
        return false;
    // Looking at single bytes is enough: a height other than 0 has at least one byte other than 0,
    // as 256 has the bytes 0 and 1. The size test above keeps the start of the range inside the
    // string.
    return std::any_of(bytes.begin() + sizeof(TReliefHeader), bytes.end(),
                       [](char b) { return b != 0; });
}

bool CreateWorkReliefForExtents(const TExtentsPair& e, float factor, int32_t areaWidth,
                                int32_t areaHeight) {
    const float dX = e.Max.X - e.Min.X, dY = e.Max.Y - e.Min.Y, dZ = e.Max.Z - e.Min.Z;
    // The negated comparisons refuse NaN as well. The depth is not tested here; one that is NaN or
    // infinite fails at the range test of the highest height.
    if (!(dX > 0) || !(dY > 0) || !std::isfinite(dX) || !std::isfinite(dY) || !(factor > 0) ||
        areaWidth <= 0 || areaHeight <= 0)
        return false;
    // Whole steps over each span, the larger of the two pitches for both.
    const long double stepsX = std::nearbyint(dX / (dX / float(areaWidth) * factor));
    const long double stepsY = std::nearbyint(dY / (dY / float(areaHeight) * factor));
    // A factor too large for the area leaves no whole step: 3 pixels at factor 10 give 0.3,
    // rounded to 0. Refusing it also keeps the pitch from a division by 0.
    if (!(stepsX >= 1) || !(stepsY >= 1)) return false;
    // Spans of 100 x 50 on an area of 400 x 400 pixels at factor 2 give 200 steps each way and
    // pitches of 0.5 and 0.25. The larger, 0.5, serves both axes and makes 201 columns and 101
    // rows.
    const float pitch = std::max(static_cast<float>(dX / stepsX), static_cast<float>(dY / stepsY));
    const float zStep = ChooseZStep(std::fabs(dZ) * 2);
    const double columns = std::trunc(dX / pitch) + 1, rows = std::trunc(dY / pitch) + 1;
    const double highest = std::trunc(dZ / zStep);
    // Keeps the casts to uint16_t and int16_t below in range. It must stand before the file is
    // opened for writing, so that refused extents leave the old relief untouched.
    if (!(columns <= 65534) || !(rows <= 65534) || !(std::fabs(highest) <= 32767)) return false;
    TReliefHeader h;
    // The record goes to the file as raw bytes, so any that BuildReliefHeader does not set must
    // have a defined value.
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, uint16_t(rows), uint16_t(columns), 0, int16_t(highest), pitch, pitch,
                      zStep, e.Min.X, e.Min.Y, 0, "DEFREL");
    TFile f;
    Assign(f, WorkFile(kWorkReliefFile).view());
    ResultCode = 0;
    RewriteFileQ(f, 1);
    if (ResultCode != 0) return false;
    int32_t put = 0;
    BlockWriteQ(f, &h, sizeof h, put);
    const std::vector<int16_t> row(h.Columns, 0);
    const int32_t bytes = static_cast<int32_t>(row.size() * 2);
    for (int r = 0; r < h.Rows && ResultCode == 0; ++r) BlockWriteQ(f, row.data(), bytes, put);
    CloseFileQ(f);
    return ResultCode == 0;
}

bool IsReliefRangeNearlyFull(const TReliefHeader& h) {
    // The bound itself is still free: 32667 does not count, 32668 and -32668 do.
    return std::abs(int32_t(h.MinHeight)) > 32667 || std::abs(int32_t(h.MaxHeight)) > 32667;
}

bool IsPackedReliefName(std::string_view fileName) {
    const Str255 ext = PathPart(fileName, 'E');
    const std::string_view e = ext.view();
    // The extension comes with its dot. The length test keeps the loop inside the text and refuses
    // longer endings such as ".HRPX".
    if (e.size() != 4) return false;
    static constexpr char kPacked[] = ".HRP";
    for (size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(e[i])) != kPacked[i]) return false;
    return true;
}

namespace {

// True when a float relief file holds at least one height that is a number.
bool HasFiniteFloatHeight(std::string_view fileName, const TReliefHeader& h) {
    TFile f;
    Assign(f, fileName);
    ResultCode = 0;
    ResetFileQ(f, 1, 0);
    if (ResultCode != 0) return false;
    int32_t got = 0;
    std::vector<float> row(h.Columns);
    const int32_t bytes = int32_t(row.size() * sizeof(float));
    // Read only to bring the file to the first row; the caller's h already gives the dimensions.
    TReliefHeader skipped;
    BlockReadQ(f, &skipped, int32_t(sizeof skipped), got);
    bool found = false;
    // One row at a time, so that memory stays at a single row, and no further than the first
    // finite height.
    for (int32_t r = 0; r < h.Rows && !found; ++r) {
        BlockReadQ(f, row.data(), bytes, got);
        if (got != bytes) break;
        found = std::any_of(row.begin(), row.end(), [](float v) { return std::isfinite(v); });
    }
    CloseFileQ(f);
    return found;
}

} // namespace

THrpError CheckReliefFileToLoad(std::string_view fileName, bool packed, int64_t freeBytes) {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    if (packed ? !ReadHrpFileHeader(fileName, h) : !ReadFileStart(fileName, &h, int16_t(sizeof h)))
        return THrpError::NoRelief;
    // The declared size is judged before anything is allocated or scanned by it.
    switch (CheckDeclaredReliefSize(h, freeBytes)) {
    case TReliefSizeCheck::NoPoints:
        return THrpError::Empty;
    case TReliefSizeCheck::TooLarge:
        return THrpError::TooLarge;
    case TReliefSizeCheck::NoDiskSpace:
        return THrpError::NoDiskSpace;
    case TReliefSizeCheck::Fits:
        break;
    }
    if (packed) return THrpError::None; // the rows are checked while they are unpacked
    // A negative size counts as 0. Cast directly to uint64_t, -1 would become a huge number and
    // pass as long enough.
    if (uint64_t(std::max(FileSizeBytes(fileName), 0)) < DeclaredReliefFileBytes(h))
        return THrpError::ShortFile;
    // Comes last because it may read the whole file, and after the length test, so that the
    // declared rows are there to be read.
    if (IsFloatGrid(h) && !HasFiniteFloatHeight(fileName, h)) return THrpError::NoHeights;
    return THrpError::None;
}

THrpError LoadReliefIntoWork(std::string_view fileName, TProgress& progress,
                             const std::function<void()>& beforeReplace) {
    const Str255 work = WorkFile(kWorkReliefFile);
    // A file that cannot give a relief leaves the working relief and its undo copy as they are.
    if (!FileExistsWild(fileName)) return THrpError::CannotOpen;
    const bool packed = IsPackedReliefName(fileName);
    // An unpacked file must be longer than its header, a packed one at least 2 bytes long.
    if (FileSizeBytes(fileName) <= (packed ? 1 : int32_t(sizeof(TReliefHeader))))
        return THrpError::NoRelief;
    if (const THrpError e = CheckReliefFileToLoad(fileName, packed, GetDiskFree(0));
        e != THrpError::None)
        return e;
    // The first step that may change anything; each refusal above has already returned. An empty
    // function must not be called, hence the test.
    if (beforeReplace) beforeReplace();
    // Must precede the unpacking or copy, which writes to the working relief's own name.
    MoveWorkReliefToBackup();
    THrpError result = THrpError::None;
    if (packed)
        result = UnpackHrpFile(fileName, work.view(), progress);
    else if (CopyFileBlocks(fileName, work.view()))
        result = THrpError::CannotOpen;
    // The file decides here, not the result: an error that still left a valid relief is returned
    // with that relief in place.
    if (!IsReliefFileValid(work.view())) {
        // Nothing usable came of the file: the relief before is the working relief again.
        RestoreWorkReliefBackup();
        // A more exact reason from the unpacking or copy is kept.
        if (result == THrpError::None) result = THrpError::NoRelief;
    }
    return result;
}

namespace {
// The source copied byte for byte into a file the user keeps, written whole or not at all: a
// file of that name stays as it was until the copy is complete and on the disk.
THrpError CopyIntoKeptFile(std::string_view source, std::string_view target) {
    TFile in, out;
    if (!ResetFileForReading(in, source, 1)) return THrpError::CannotOpen;
    if (!CreateOutputFile(out, target)) {
        CloseFileChecked(in);
        return THrpError::CannotCreate;
    }
    static constexpr uint32_t kBlock = 1 << 20;
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlock]);
    bool whole = true;
    // Starting got at kBlock lets the loop begin; afterwards a block that is not full ends it.
    for (uint32_t got = kBlock; whole && got == kBlock;) {
        uint32_t put = 0;
        got = 0;
        // A failed read is no end of the source: the copy would be short.
        whole = GuardedCall([&] { BlockReadLongChecked(in, buffer.get(), kBlock, got); });
        // A write that takes fewer bytes than were read also makes the copy incomplete.
        if (whole && got > 0)
            whole = GuardedCall([&] { BlockWriteLongChecked(out, buffer.get(), got, put); }) &&
                    put == got;
    }
    CloseFileChecked(in);
    // The output is closed here after a failure too, and whole tells the close whether the copy
    // may replace the file of that name.
    return CloseWholeChecked(out, whole) ? THrpError::None : THrpError::WriteFailed;
}
} // namespace

THrpError SaveWorkReliefAs(std::string_view fileName, TProgress& progress) {
    const Str255 work = WorkFile(kWorkReliefFile);
    // Only the packing uses progress; the plain copy runs without it.
    if (IsPackedReliefName(fileName)) return PackHrpFile(work.view(), fileName, progress);
    return CopyIntoKeptFile(work.view(), fileName);
}

} // namespace vumo
