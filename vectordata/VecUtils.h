// Record-file utilities: existence and size tests, creating, deleting and renaming, backup
// names, record counts, a disk-space check, reading the start of a file, the extents of a vector
// file, the general copy of vector files with its filters and conversions, transforming and
// rotating a vector file in place, and TRecordArray, a whole vector file held in memory.
#pragma once

#include "state/ShortString.h"
#include "vectordata/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TRecordArray {
    TVectorRecord* Items = nullptr; // Count records, or none; owned by the array
    int32_t Count = 0;
    int32_t Capacity = 0;
};

// ---- File and name utilities ----------------------------------------------------------------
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
int32_t VectorFileRecordCount(std::string_view name);
int32_t FileSizeBytes(std::string_view name);
// 0 when the current drive has at least mib MiB free, else "Disk space too small!" and 1200.
int32_t CheckDiskSpace(int64_t mib);
bool ReadFileStart(std::string_view name, void* buffer, int16_t n);
inline bool ByteToBool(int32_t value) {
    return (value & 0xFF) != 0;
}

// ---- Vector file operations ---------------------------------------------------------------
void GetVectorFileExtents(std::string_view name, TExtentsPair& pair);

enum CopyFlags : uint8_t {
    CopyCreate = 1,      // create the target; otherwise append to it
    CopyDraw = 4,        // draw every record while copying
    CopySkipTools = 8,   // leave out the header and tool records
    CopySkipLayers = 16, // leave out the layer markers
};
void CopyVectorFileEx(std::string_view source, std::string_view target, uint8_t flags,
                      int16_t colour);

enum TransformMode : uint8_t {
    TransformMove = 1,
    TransformMirrorX = 2,
    TransformMirrorY = 3,
    TransformScale = 4
};
void TransformVectorFile(std::string_view name, const TH2RRecord& centre, const TH2RRecord& values,
                         uint8_t mode);
// Angle in radians, counter-clockwise.
void RotateVectorFile(std::string_view name, const TH2RRecord& centre, float angle);

// The filter of the copy: whether a record is written into a target of the given record type
// (1 or 3) and how. Returns false when the record is left out.
bool CopyFilterRecord(TVectorRecord& rec, TDataFileType targetType, uint8_t flags);

// ---- TRecordArray ---------------------------------------------------------------------------
int32_t AllocRecordArray(TRecordArray& a);
int32_t AllocRecordArrayOfCount(TRecordArray& a, int32_t n);
void FreeRecordArray(TRecordArray& a);
void LoadRecordArray(std::string_view name, TRecordArray& a);
void LoadRecordVector(std::string_view name, std::vector<TVectorRecord>& records);
void SaveRecordArray(std::string_view name, const TRecordArray& a, int32_t& written);
void AppendRecordArray(std::string_view name, const TRecordArray& a, int32_t& written);

// Copies the bytes of a file in blocks of 65535 into a new target, or appended to an existing one.
void CopyOrAppendFile(std::string_view source, std::string_view target, bool append);

} // namespace vumo
