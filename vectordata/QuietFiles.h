// The quiet file family of the relief code: wrappers that record a failure only in ResultCode
// and show and journal nothing, the small utilities built on them, path and search routines,
// whole-file loads, the converter between 13-byte and 9-byte vector files and 18-byte extents
// pairs. A caller clears ResultCode, runs a sequence of quiet
// operations and tests ResultCode once.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/RunTime.h"
#include "state/VecRecords.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// ---- Quiet wrappers ---------------------------------------------------------------------------
void CloseFileQ(TFile& f);
void ResetFileQ(TFile& f, uint32_t recordSize, uint8_t sharing);
bool ResetTextQ(TTextFile& t);
void RewriteFileQ(TFile& f, uint32_t recordSize);
void BlockReadQ(TFile& f, void* buffer, int32_t n, int32_t& countRead);
void BlockWriteQ(TFile& f, const void* buffer, int32_t n, int32_t& countWritten);
// Reads up to a line feed (carriage returns skipped) or the end of the file; keeps at most
// maxLen characters and reads no more than 255.
void ReadLineQ(TTextFile& t, Str255& s, int maxLen);
void DeleteFileQ(std::string_view name);
// Does nothing while ResultCode holds a failure; otherwise old takes the new name, replacing an
// existing target only once the rename has succeeded.
void RenameFileQ(std::string_view oldName, std::string_view newName);

// ---- Paths and searches -------------------------------------------------------------------------
// 'D' the folder with its separator, 'E' the extension with its dot, 'N' the file name up to its
// first dot (empty without a dot); another letter leaves result unchanged.
void PathPartQ(std::string_view path, char letter, Str255& result);
void SplitPathQ(std::string_view path, Str255& folder, int folderMax, Str255& ext, int extMax,
                Str255& name, int nameMax);
Str255 BackupFileNameQ(std::string_view path);
Str255 ExpandPathQ(std::string_view path);
int32_t FindFirstQ(std::string_view pattern, int32_t attributes, TSearchRec& search);
int32_t FindNextQ(TSearchRec& search);
void FindCloseQ(TSearchRec& search);
bool FileExistsQ(std::string_view name);
long double ValExtQ(std::string_view text, int16_t& errorPos);
int32_t DiskFreeQ(int16_t drive);
int32_t FreeMemoryQ();

// ---- The utilities of the record-file family, on quiet wrappers ---------------------------------
void CreateEmptyFileQ(std::string_view name);
bool FileExistsWildQ(std::string_view name);
int32_t FileSizeBytesQ(std::string_view name);
int16_t DeleteFileIfExistsQ(std::string_view name);
inline int32_t AllocRecordArrayQ(TRecordArray& a) {
    return AllocRecordArray(a);
}
inline void FreeRecordArrayQ(TRecordArray& a) {
    FreeRecordArray(a);
}
void LoadRecordArrayQ(std::string_view name, TRecordArray& a);
void SaveRecordArrayQ(std::string_view name, const TRecordArray& a, int32_t& written);
void AppendRecordArrayQ(std::string_view name, const TRecordArray& a, int32_t& written);
int32_t VectorFileRecordCountQ(std::string_view name);
inline void ClearVectorRecordQ(TVectorRecord& rec) {
    ClearVectorRecord(rec);
}
inline void InitExtentsPairQ(TExtentsPair& pair) {
    InitExtentsPair(pair);
}
inline void InitExtentsPairH2RQ(TExtentsPairH2R& pair) {
    InitExtentsPairH2R(pair);
}

// ---- Vector files -------------------------------------------------------------------------------
void CopyOrAppendFileQ(std::string_view source, std::string_view target, bool append);
// Converts between 13-byte (".RO1", ".TMP") and 9-byte (".H2R", ".PLI") files, every record
// whatever its op; create bit 0 creates the target, otherwise the records are appended.
void ConvertVectorFile(std::string_view source, std::string_view target, uint8_t create);
void GetPathExtentsQ(std::string_view name, TExtentsPairH2R& box);
bool FileHasPointsOutsideBox(std::string_view name, const TExtentsPairH2R& box);
void GrowExtentsPairH2R(TExtentsPairH2R& box, float margin);
void UnionExtentsPairH2R(const TExtentsPairH2R& a, const TExtentsPairH2R& b,
                         TExtentsPairH2R& result);
void WidenToMinimumSpanQ(float& low, float& high);

// ---- Layer files without a folder ---------------------------------------------------------------
Str255 WLayerFileNameBare(int n);
Str255 PLayerFileNameBare(int n);
void DeletePLayerFilesFrom(int n);

// ---- Forwarders
// -----------------------------------------------------------------------------------
inline bool EscapeAbortQ() {
    return VecCheckEscCancel();
}

} // namespace vumo
