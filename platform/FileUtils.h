// The file utilities of the guarded family (a failure shows, journals and sets PendingErrorCode):
// existence and size tests, creating, deleting and renaming, backup names, a disk-space check,
// reading the start of a file and copying a file. The quiet family's forms end in Q
// (vectordata/QuietFiles.h).
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

void CreateEmptyFile(std::string_view name);
void CreateFileIfMissing(std::string_view name);
// A name part "*" or an extension ".*" asks a directory search; otherwise the plain test.
bool FileExistsWild(std::string_view name);
bool FolderOfPathExists(std::string_view path);
Str255 ReplaceExtension(std::string_view path, std::string_view newExt);
Str255 BackupFileName(std::string_view path);
void DeleteFileIfExists(std::string_view name);
// When the old file exists, it takes the new name. An existing target is replaced only once the
// rename has succeeded: a failed rename leaves both files as they were, and a target that is the
// old file itself (the same name in another case) is never erased.
void RenameFileIfExists(std::string_view oldName, std::string_view newName);
void DeleteFilesInFolder(std::string_view folder);
int32_t FileSizeBytes(std::string_view name);
// 0 when the current drive has at least mib MiB free, else "Disk space too small!" and 1200.
int32_t CheckDiskSpace(int64_t mib);
bool ReadFileStart(std::string_view name, void* buffer, int16_t n);
// Copies the bytes of a file in blocks of 65535 into a new target, or appended to an existing one.
void CopyOrAppendFile(std::string_view source, std::string_view target, bool append);

} // namespace vumo
