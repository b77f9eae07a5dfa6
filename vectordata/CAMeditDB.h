// The CAM operation store "CAMEdDB.TMP": one entry per machining operation (a 49-byte head with
// the data length, the kind and the name of the queue file that keeps the operation's contours,
// then the operation's settings), and the link from a tool block's op-151 record to its entry.
#pragma once

#include "state/ShortString.h"

#include "state/WorkFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

constexpr int32_t kCamQueueFiles = 999;
// The highest store position a link (position + 100 in a float) holds exactly.
constexpr int32_t kCamLinkLimit = (1 << 24) - 100;

enum CamOperationKind : int32_t {
    CamOpLayeredMilling = 100,
    CamOpRadiusCorrection = 101,
};

#pragma pack(push, 1)
struct TCamOperationHead {
    int32_t DataLength;
    int32_t Kind;
    ShortString<40> QueueName;
};
#pragma pack(pop)
static_assert(sizeof(TCamOperationHead) == 49 && offsetof(TCamOperationHead, QueueName) == 8,
              "TCamOperationHead is 49 bytes");

// "CAMEdQDat" + n with at least three digits + ".TMP", a file of the work folder.
Str255 MakeCamQueueFileName(int32_t n);
// The first queue name whose file does not exist; false when all 999 are taken (the name is
// left as it was).
bool FindFreeCamQueueFileName(Str255& name);
// The entry at the position: its kind, its queue name (cut to maxNameLength) and its data (at most
// capacity bytes). A negative position, a head that cannot be read whole, a data length that is
// negative, runs beyond the end of the store or does not fit the caller's buffer, or a missing or
// empty queue file read as no entry: kind 0, an empty name, length 0. True for an entry.
bool ReadCamOperationRecord(int32_t position, int32_t& kind, Str255& queueName, int32_t& dataLength,
                            void* data, int32_t capacity, int32_t maxNameLength = 40);
// The settings of the entry as a readout ("Keine Daten!" when there is none).
void ShowCamOperationInfo(int32_t position);
// The readout's text, or empty for a kind that has none.
std::string CamOperationInfoText(int32_t kind, const void* data, int32_t dataLength);
// Writes an entry at the position, or appended at the end of the store (the position is then
// where it went). False when the store could not be written.
bool WriteCamOperationRecord(int32_t& position, int32_t kind, std::string_view queueName,
                             bool append, int32_t dataLength, const void* data);
// From the start record on, the first op-151 record of the vector file gets position + 100 in
// its Y. Nothing for a negative position.
void SetCamOperationLink(std::string_view vectorFile, int32_t startRecord, int32_t position);
// The same search: the entry's position, or -1 when no link follows.
int32_t GetCamOperationLink(std::string_view vectorFile, int32_t startRecord);
// The whole source read at once and written to a new target; false on a failure.
bool CopyFileInOneBlock(std::string_view source, std::string_view target);
// Stores an operation as the machining operations do: the contours into a free queue file, the
// entry appended, the link written into the first tool block at or after the start record.
// False (nothing linked) when no queue name is free (an error box says that the store is full), a
// file could not be written or the entry lies beyond what a link holds.
bool StoreCamOperation(int32_t kind, std::string_view contours, const void* data,
                       int32_t dataLength, std::string_view pathFile, int32_t startRecord);

} // namespace vumo
