// Undo and redo of the drawing: snapshots in memory blocks, 17 undo and 16 redo levels, and the
// working relief's undo files.
#pragma once

#include <cstdint>
#include <memory>

namespace vumo {

constexpr int kUndoLevels = 17;
constexpr int kRedoLevels = 16;
constexpr int32_t kUndoBlockBytes = 32768;
constexpr int32_t kUndoMaxBlocks = 8000;
constexpr int64_t kUndoLevelMaxBytes = int64_t(kUndoBlockBytes) * kUndoMaxBlocks; // 262,144,000
// All levels together never hold more than this; the oldest levels go first.
constexpr int64_t kUndoMemoryLimit = int64_t(1) << 30;

struct TUndoStream {
    int32_t Size = 0;
    int32_t Pos = 0;
    std::unique_ptr<std::unique_ptr<uint8_t[]>[]>
        Blocks; // kUndoMaxBlocks slots, made on first write
    int16_t Err = 0;
    int32_t BlockCount = 0;
};

struct TUndoState {
    TUndoStream UndoLevels[kUndoLevels];
    TUndoStream RedoLevels[kRedoLevels];
    bool Allocated = false;
    int64_t BytesHeld = 0;                  // blocks of all levels, in bytes
    int64_t PeakBytes = 0;                  // the most ever held at once (measurement)
    int64_t MemoryLimit = kUndoMemoryLimit; // what all levels may hold (tests lower it)
};
extern TUndoState Undo;

enum : uint16_t {
    UndoActiveLayer = 1,
    UndoSelection = 2,
    UndoAllLayers = 4,
    UndoTextLines = 8,
    UndoFeatureStore = 16,
    UndoParkingFile = 32,
    UndoReliefLayer = 64,
    UndoWorkArea = 256,
};

void AllocUndoBlocks();
void FreeUndoBlocks();
inline void InitUndoLevels() {
    AllocUndoBlocks();
}
inline void FreeUndoLevels() {
    FreeUndoBlocks();
}
void DeleteUndoSnapshotFiles();
void UndoStreamClear(TUndoStream& s);
void UndoStreamSeek(TUndoStream& s, int32_t pos);
int32_t UndoStreamWrite(TUndoStream& s, const void* data, int32_t n);
int32_t UndoStreamRead(TUndoStream& s, void* data, int32_t n);
void UndoLevelMove(TUndoStream& from, TUndoStream& to);
bool SaveUndoSnapshot(uint16_t kinds);
bool SaveLayerUndoSnapshot(int16_t layer);
bool UndoRedo(uint8_t mode);
int UndoLevelsHeld();
// The working relief's undo ring: "RelSichU" 0 .. 16 and "RelSichR" 0 .. 15, whole copies of it.
void SaveReliefUndo();
void ReliefUndo();
void ReliefRedo();
void DeleteReliefUndoFiles();
int RedoLevelsHeld();

} // namespace vumo
