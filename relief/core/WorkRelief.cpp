#include "relief/core/WorkRelief.h"

#include "platform/FileUtils.h"
#include "platform/FileUtils_io.h"
#include "relief/core/ReliefGenerator.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace vumo {

namespace {

// The working relief while a generator dialog is open.
constexpr char kWorkReliefSnapshotFile[] = "RELAR00.BAK";

Str255 WorkFile(const char* name) {
    return Program.WorkFolder + name;
}

} // namespace

bool CopyFileBlocks(std::string_view source, std::string_view target) {
    if (fileio::SameExistingFile(source, target)) return false;
    TFile in, out;
    Assign(in, source);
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
        int32_t got = 0, put = 0;
        BlockReadQ(in, buffer.get(), kBlock, got);
        if (got > 0) BlockWriteQ(out, buffer.get(), got, put);
        if (put < got || ResultCode != 0) failed = true;
        if (failed || got < kBlock) break;
    }
    CloseFileQ(out);
    CloseFileQ(in);
    return failed || ResultCode != 0;
}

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
    DeleteFileIfExists(backup.view());
    RenameFileIfExists(helper.view(), backup.view());
}

bool SaveBackgroundRelief() {
    return CopyFileBlocks(WorkFile(kWorkReliefFile).view(),
                          WorkFile(kBackgroundPictureFile).view());
}

bool ClearWorkRelief() {
    const Str255 work = WorkFile(kWorkReliefFile);
    if (!IsReliefFileValid(work.view())) return false;
    TFile f;
    Assign(f, work.view());
    ResultCode = 0;
    ResetFileQ(f, 1, 2);
    if (ResultCode != 0) return false;
    TReliefHeader header;
    int32_t got = 0;
    BlockReadQ(f, &header, sizeof header, got);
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

bool IsPackedReliefName(std::string_view fileName) {
    const Str255 ext = PathPart(fileName, 'E');
    const std::string_view e = ext.view();
    if (e.size() != 4) return false;
    static constexpr char kPacked[] = ".HRP";
    for (size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(e[i])) != kPacked[i]) return false;
    return true;
}

THrpError LoadReliefIntoWork(std::string_view fileName, TProgress& progress) {
    const Str255 work = WorkFile(kWorkReliefFile);
    MoveWorkReliefToBackup();
    THrpError result = THrpError::None;
    if (IsPackedReliefName(fileName))
        result = UnpackHrpFile(fileName, work.view(), progress);
    else if (CopyFileBlocks(fileName, work.view()))
        result = THrpError::CannotOpen;
    if (!IsReliefFileValid(work.view())) {
        // Nothing usable came of the file: the relief before is the working relief again.
        RestoreWorkReliefBackup();
        if (result == THrpError::None) result = THrpError::NoRelief;
    }
    return result;
}

THrpError SaveWorkReliefAs(std::string_view fileName, TProgress& progress) {
    const Str255 work = WorkFile(kWorkReliefFile);
    if (IsPackedReliefName(fileName)) return PackHrpFile(work.view(), fileName, progress);
    return CopyFileBlocks(work.view(), fileName) ? THrpError::CannotCreate : THrpError::None;
}

} // namespace vumo
