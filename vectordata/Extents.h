// Whole-file operations that measure and check vector files: extents from the header pair or by a
// scan, unions of boxes, convexity and closure tests, file copies, record repair, the shift of a
// path file's depth and the names of the working relief file.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vumo {

// Whether a record counts for extents: ops 10, 11, 17, 18 give X and Y, op 12 also Z, op 156
// raises Z maximum to its Y.
void WidenByExtentsRule(TExtentsPair& pair, const TVectorRecord& r);

void ScanFileExtents2D(std::string_view name, TExtentsPairH2R& box);
void ComputeFileExtents(std::string_view name, bool force, TExtentsPair& pair);
void GetFileExtents2D(std::string_view name, bool force, TExtentsPairH2R& box);
void GetFileExtents2DQuiet(std::string_view name, bool force, TExtentsPairH2R& box);
void GetFileExtents3D(std::string_view name, bool force, TExtentsPair& pair);
void ScanFileExtents3D(std::string_view name, TExtentsPair& pair);
// The extents of records held in memory, by the same rule as a file scan.
void RecordsExtents3D(std::span<const TVectorRecord> records, TExtentsPair& pair);
void RecordArrayExtents3D(const TRecordArray& a, TExtentsPair& pair);
void RecordArrayExtents2D(const TRecordArray& a, TExtentsPairH2R& box);
// Per axis the smaller minimum and the larger maximum; the first op is A's, the second record's
// op is left as result had it.
void UnionBoxes2D(const TExtentsPairH2R& a, const TExtentsPairH2R& b, TExtentsPairH2R& result);
void UnionBoxes3D(const TExtentsPair& a, const TExtentsPair& b, TExtentsPair& result);

bool AllPathsConvex(std::string_view name);
bool IsVectorFileClosed(std::string_view name, bool warn);
void DuplicateVectorFile(std::string_view source, std::string_view destination);
// Copies records first..last of an open source handle to the destination handle's position;
// a new op other than 0 replaces the op of the first copied record.
void CopyRecordRange(uint16_t source, uint16_t destination, int32_t first, int32_t last,
                     uint8_t newOp);
// Moves every depth of a path file by the shift; depth is the cutting depth of the layer's tool
// (a later op 156 gives the depth of its own tool block). Moves become plunges at depth - shift.
void ShiftPathDepth(std::string_view name, float depth, float shift);
// Asks first (messages 1673 and 1674 around the shift in mm), then shifts on Yes.
void AskShiftPathDepth(std::string_view name, float depth, float shift);
// Offers the shift when the lowest depth of the file lies more than 0.01 from 0.
void CheckPathZeroLevel(std::string_view name, float depth);
// Appends the lines and moves of a path file to the layer files, from the active layer on,
// following its layer markers; tool names of its tool blocks may be taken over for the layers'
// tools (asked once, messages 1637 and 44).
void AppendPathFileToLayers(std::string_view name);
// Checks and repairs every record; count = values repaired, -1 when the user cancelled.
void RepairVectorFile(std::string_view name, int32_t& count);
// The repair of one record; the number of values repaired.
int32_t RepairVectorRecord(TVectorRecord& r);
void RepairLayerFiles(int32_t& count);
void ScaleVectorFileQ(std::string_view name, float factor);

void WorkReliefFileName(Str255& name);
void WorkReliefBackupName(Str255& name);
void BackupWorkRelief();
bool WorkReliefExists();

} // namespace vumo
