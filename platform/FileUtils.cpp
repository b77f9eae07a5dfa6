/*
 * Offers creating, testing, copying, renaming and deleting of files as plain functions, several of
 * them templates bound here to CheckedIo, so that the steps sit in the template and the error
 * handling in the policy. Deleting and renaming ask FileExistsWild first, which lets a missing
 * file pass without an error.
 */
#include "platform/FileUtils.h"

#include "platform/FileUtils_io.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HMessages.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"

#include <vector>

namespace vumo {

using fileio::CheckedIo;

namespace fileio {
bool SameExistingFile(std::string_view a, std::string_view b) {
    // Both names are resolved to real paths before they are compared, so two spellings of one file
    // match. If either file is missing the answer is false.
    const std::string ra = HostName(a), rb = HostName(b);
    return host::FileExists(ra) && host::FileExists(rb) && host::RealPath(ra) == host::RealPath(rb);
}
} // namespace fileio

void CreateEmptyFile(std::string_view name) {
    fileio::CreateEmptyFileT<CheckedIo>(name);
}

void CreateFileIfMissing(std::string_view name) {
    if (!FileExistsWild(name)) CreateEmptyFile(name);
}

bool FileExistsWild(std::string_view name) {
    return fileio::FileExistsWildT<CheckedIo>(name);
}

bool FolderOfPathExists(std::string_view path) {
    if (path.empty()) return false;
    const Str255 folder = PathPart(path, 'D');
    return folder.Empty() || DirectoryExistsChecked(folder.view()); // no folder: the current one
}

Str255 ReplaceExtension(std::string_view path, std::string_view newExt) {
    Str255 folder, name, ext;
    SplitPath(path, folder, name, ext);
    Str255 r = folder;
    r += name;
    // The new extension brings its own dot: the name part PLAN with ".BAK" gives PLAN.BAK.
    r += newExt;
    return r;
}

Str255 BackupFileName(std::string_view path) {
    return ReplaceExtension(path, ".BAK");
}

void DeleteFileIfExists(std::string_view name) {
    if (!FileExistsWild(name)) return;
    TFile f;
    AssignFileChecked(f, name);
    EraseFileChecked(f);
}

void RenameFileIfExists(std::string_view oldName, std::string_view newName) {
    if (FileExistsWild(oldName)) fileio::ReplaceByRenameT<CheckedIo>(oldName, newName);
}

void DeleteFilesInFolder(std::string_view folder) {
    TSearchRec rec;
    // The names are gathered first and the search closed before anything is deleted, so the
    // listing does not change while it is being walked.
    std::vector<Str255> names;
    // The pattern is joined on directly, so the folder must end in its separator.
    for (int32_t r = FindFirstChecked(std::string(folder) + "*.*", faArchive, rec); r == 0;
         r = FindNextChecked(rec))
        names.push_back(rec.Name);
    FindCloseChecked(rec);
    for (const Str255& n : names) DeleteFileIfExists(std::string(folder) + n.str());
}

int32_t FileSizeBytes(std::string_view name) {
    return fileio::FileSizeBytesT<CheckedIo>(name);
}

int32_t CheckDiskSpace(int64_t mib) {
    const int64_t free = GetDiskFree(0);
    // A request for 10 MiB compares the free space with 10485760 bytes.
    if (free < 0 || free >= mib * 1024 * 1024) return 0; // an unknown size is not a shortage
    ShowError("Disk space too small!");
    return Code(ErrorCode::DiskSpaceTooSmall);
}

bool ReadFileStart(std::string_view name, void* buffer, int16_t n) {
    TFile f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!fileio::IsOpen(f)) return false;
    uint32_t got = 0;
    if (n > 0) BlockReadLongChecked(f, buffer, static_cast<uint32_t>(n), got);
    CloseFileChecked(f);
    // A file shorter than n fails here. With n at 0 an opened file succeeds, while a negative n
    // reads nothing and fails because got stays 0.
    return static_cast<int32_t>(got) == n;
}

void CopyOrAppendFile(std::string_view source, std::string_view target, bool append) {
    fileio::CopyOrAppendFileT<CheckedIo>(source, target, append);
}

} // namespace vumo
