// What a vector file holds (tool records, 3D records, feature links, angle records, open or
// closed paths, points only), the strip confirmations before an operation, and the text lines'
// and frame's names.
#pragma once

#include "state/ShortString.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <string_view>

namespace vumo {

bool FileHasToolRecords(std::string_view file);
bool FileHasFeatureLinks(std::string_view file);
bool FileHasAngleRecords(std::string_view file);
uint8_t FindContentKind(std::string_view file, uint8_t flags);
bool FileHas3DRecords(std::string_view file);
uint8_t FileContentKinds(std::string_view file);
bool AllPathsClosed(const TRecordArray& a);
bool FileHasOnlyClosedPaths(std::string_view file);
bool FileHoldsOnlyPoints(std::string_view file);
// The kinds of paths a file holds, ORed: PathsClosed, PathsPoints (a move and a line at its
// place), PathsOpen.
enum : uint8_t { PathsClosed = 1, PathsPoints = 2, PathsOpen = 4 };
uint8_t ScanPathFeatureIds(std::string_view file);
bool FindOrSplitJoinMarks(std::string_view file, uint8_t mode);
void GetLowestDepth(std::string_view file, float& z, float offset);
int32_t GetMaxCutDepth(std::string_view file, float& depth);
int32_t CountTypedToolBlocks(std::string_view file);
// Tool blocks whose paths were split into depth passes (their op-155 record's Y above 0).
int32_t CountSplitToolBlocks(std::string_view file);
void StripHeaderAndToolRecords(std::string_view file);
void Flatten3DRecords(std::string_view file);
bool ClearPathStartCodes(std::string_view file, int16_t colour);
uint8_t ConfirmToolRecordStrip(std::string_view file);
uint8_t Confirm3DStrip(std::string_view file);
bool ConfirmStripContent(std::string_view file, int16_t colour, uint8_t flags);
bool PrepareActiveLayerForOperation(uint8_t flags);
void OperationSourceFile(Str255& name);

void GetFrameFileName(Str255& name);
bool HasTextLines();

} // namespace vumo
