// Record-file utilities (the file utilities themselves are platform/FileUtils.h): record counts,
// the extents of a vector file, the general copy of vector files with its filters and conversions,
// transforming and rotating a vector file in place, and TRecordArray, a whole vector file held in
// memory.
#pragma once

#include "platform/FileUtils.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TRecordArray {
    TVectorRecord* Items = nullptr; // Count records, or none; owned by the array
    int32_t Count = 0;
    int32_t Capacity = 0;
};

// ---- Record files ---------------------------------------------------------------------------
int32_t VectorFileRecordCount(std::string_view name);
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

} // namespace vumo
