// Undo and redo: snapshots of the data an operation will change, held in memory in blocks of
// 32768 bytes, 17 undo and 16 redo levels.

#include "vectordata/Undo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

// Index 0 is the newest level in both arrays. BytesHeld counts whole blocks, not the bytes written
// into them, and includes those of a stream outside the arrays.
TUndoState Undo;
VUMO_STATE_RESET(Undo, Drawing, [] {
    // The blocks go first: freeing them subtracts from BytesHeld, which would end below zero if it
    // had been cleared before.
    FreeUndoBlocks();
    Undo.BytesHeld = Undo.PeakBytes = 0;
    Undo.MemoryLimit = kUndoMemoryLimit;
});

namespace {
// The most bytes moved between a file and a stream in one step; it need not match the block size,
// as the stream splits the data itself.
constexpr int32_t kChunk = 65000;

// Keeps the first error of a stream and reports it once. A negative code then makes further reads
// and writes return 0 until the stream is cleared.
void Report(TUndoStream& s, int16_t err) {
    if (s.Err != 0) return; // reported once
    s.Err = err;
    RamFileReport(err);
}

void CountBlock(int64_t delta) {
    Undo.BytesHeld += delta;
    Undo.PeakBytes = std::max(Undo.PeakBytes, Undo.BytesHeld);
}
} // namespace

// Gives the memory back block by block, so that BytesHeld follows, and also clears the error,
// which makes the stream usable again after a failure.
void UndoStreamClear(TUndoStream& s) {
    if (s.Blocks)
        for (int32_t i = 0; i < kUndoMaxBlocks; ++i)
            if (s.Blocks[i]) {
                s.Blocks[i].reset();
                CountBlock(-kUndoBlockBytes);
            }
    s.Blocks.reset();
    s.Size = s.Pos = 0;
    s.Err = 0;
    s.BlockCount = 0;
}

// Moves the position without allocating blocks. Going past the end enlarges Size, and a later read
// in a block that was not written ends in RamLogicError. The position must not be negative.
void UndoStreamSeek(TUndoStream& s, int32_t pos) {
    s.Pos = pos;
    s.Size = std::max(s.Size, pos);
}

// Copies the data in pieces that end at block borders and allocates blocks as they are reached.
// With 32768-byte blocks, 21 bytes written at position 32760 put 8 bytes into block 0 and 13 into
// block 1. On failure the result is 0, and Size is not updated, although earlier pieces have been
// copied and Pos has moved.
int32_t UndoStreamWrite(TUndoStream& s, const void* data, int32_t n) {
    if (s.Err < 0) return 0;
    auto* p = static_cast<const uint8_t*>(data);
    int32_t done = 0;
    while (done < n) {
        const int32_t block = s.Pos / kUndoBlockBytes, off = s.Pos % kUndoBlockBytes;
        if (block >= kUndoMaxBlocks) {
            Report(s, RamNoMemory);
            return 0;
        }
        // The table is created with the first write, and make_unique fills it with null pointers;
        // the tests for a missing block rely on that.
        if (!s.Blocks) s.Blocks = std::make_unique<std::unique_ptr<uint8_t[]>[]>(kUndoMaxBlocks);
        if (!s.Blocks[block]) {
            // The non-throwing form turns a lack of memory into an error of this stream instead of
            // an exception in the middle of a command.
            s.Blocks[block].reset(new (std::nothrow) uint8_t[kUndoBlockBytes]);
            if (!s.Blocks[block]) {
                Report(s, RamNoMemory);
                return 0;
            }
            ++s.BlockCount;
            CountBlock(kUndoBlockBytes);
        }
        const int32_t take = std::min(n - done, kUndoBlockBytes - off);
        std::memcpy(s.Blocks[block].get() + off, p + done, static_cast<size_t>(take));
        done += take;
        s.Pos += take;
    }
    s.Size = std::max(s.Size, s.Pos);
    return done;
}

int32_t UndoStreamRead(TUndoStream& s, void* data, int32_t n) {
    if (s.Err < 0) return 0;
    auto* p = static_cast<uint8_t*>(data);
    // A request beyond the end is cut to what is left and is no error; ScanItems recognises the
    // end of a level by such a short read.
    n = std::max(0, std::min(n, s.Size - s.Pos));
    int32_t done = 0;
    while (done < n) {
        const int32_t block = s.Pos / kUndoBlockBytes, off = s.Pos % kUndoBlockBytes;
        if (block >= kUndoMaxBlocks) {
            Report(s, RamBlockLimit);
            return 0;
        }
        // A position inside Size without a block means that the range was skipped by a seek and
        // not written.
        if (!s.Blocks || !s.Blocks[block]) {
            Report(s, RamLogicError);
            return 0;
        }
        const int32_t take = std::min(n - done, kUndoBlockBytes - off);
        std::memcpy(p + done, s.Blocks[block].get() + off, static_cast<size_t>(take));
        done += take;
        s.Pos += take;
    }
    return done;
}

// Hands the block table over without copying data, so BytesHeld stays right as it is. The target
// has to be empty, since overwriting its table would free blocks that BytesHeld still counts;
// otherwise both streams are marked with an error and nothing moves.
void UndoLevelMove(TUndoStream& from, TUndoStream& to) {
    if (to.Size > 0 || to.BlockCount > 0) {
        Report(from, RamLogicError);
        to.Err = RamLogicError;
        return;
    }
    to.Blocks = std::move(from.Blocks);
    to.Size = from.Size;
    to.Pos = from.Pos;
    to.Err = from.Err;
    to.BlockCount = from.BlockCount;
    // The source is left as an empty stream, ready to be the target of the next move in a shift.
    from.Blocks.reset();
    from.Size = from.Pos = from.BlockCount = 0;
    from.Err = 0;
}

// Reserves no memory in spite of its name: the levels are emptied and the flag is set, and blocks
// come into being in UndoStreamWrite.
void AllocUndoBlocks() {
    FreeUndoBlocks();
    Undo.Allocated = true;
}

void FreeUndoBlocks() {
    for (auto& s : Undo.UndoLevels) UndoStreamClear(s);
    for (auto& s : Undo.RedoLevels) UndoStreamClear(s);
    Undo.Allocated = false;
}

// Removes the relief copies on disk, 17 in ring U and 16 in ring R. The levels in memory are not
// touched.
void DeleteUndoSnapshotFiles() {
    for (int n = 0; n <= 16; ++n) DeleteFileIfExists(WorkFile(ReliefUndoFileName('U', n)).view());
    for (int n = 0; n <= 15; ++n) DeleteFileIfExists(WorkFile(ReliefUndoFileName('R', n)).view());
}

// Counts the levels that hold data wherever they stand, so an emptied level between others does
// not end the count.
int UndoLevelsHeld() {
    int n = 0;
    for (const auto& s : Undo.UndoLevels) n += s.Size > 0;
    return n;
}
int RedoLevelsHeld() {
    int n = 0;
    for (const auto& s : Undo.RedoLevels) n += s.Size > 0;
    return n;
}

// ---- Snapshots
// ------------------------------------------------------------------------------------

namespace {
// An item: the 13-byte marker, then the exact byte count (the marker's float cannot hold the
// size of a large file exactly), then the data.
void WriteMarker(TUndoStream& s, float code, int64_t size, float kind) {
    // A float holds whole numbers exactly up to 16777216; a size of 16777217 would come back one
    // byte short and put the items behind it out of step. The 8-byte count that follows is the one
    // ScanItems uses.
    const TVectorRecord m{OpLayer, code, static_cast<float>(size), kind};
    UndoStreamWrite(s, &m, 13);
    UndoStreamWrite(s, &size, 8);
}

void WriteFileItem(TUndoStream& s, std::string_view file, float code, float kind,
                   std::vector<uint8_t>& buf) {
    // The size is fixed before the data is read, because the marker with it comes first; the loops
    // below then have to deliver exactly that many bytes. An empty file leaves a marker alone and
    // is restored as an empty file.
    const int64_t size = FileSizeBytes(file);
    WriteMarker(s, code, size, kind);
    if (size <= 0) return;
    TFile f;
    AssignFileChecked(f, file);
    // Only an error of this open counts: a code left pending by an earlier command (a cancel)
    // must not cost the snapshot its data.
    const bool opened = GuardedCall([&] { ResetFileChecked(f, 1, 0); });
    int64_t left = size;
    while (opened && left > 0) {
        uint32_t got = 0;
        BlockReadLongChecked(f, buf.data(), static_cast<uint32_t>(std::min<int64_t>(left, kChunk)),
                             got);
        // No bytes means that the file ended or the read failed; the padding below makes up the
        // difference.
        if (got == 0) break;
        UndoStreamWrite(s, buf.data(), static_cast<int32_t>(got));
        left -= got;
    }
    // A file that came up short is padded, so that the items behind it stay in step.
    if (left > 0) {
        std::fill(buf.begin(), buf.end(), 0);
        while (left > 0) {
            const auto take = static_cast<int32_t>(std::min<int64_t>(left, kChunk));
            UndoStreamWrite(s, buf.data(), take);
            left -= take;
        }
    }
    if (opened) CloseFileChecked(f);
}

// Stores the 379-byte header and the first 160 bytes of each 219-byte line, with the line count
// taken from offset 35 of the header. For 100 lines that makes 16379 bytes instead of 22279. A
// file shorter than its header gives an empty item.
void WriteTextItem(TUndoStream& s, float kind) {
    std::string bytes;
    LoadBytes(WorkFile(kTextLinesFile).view(), bytes);
    std::string item;
    if (bytes.size() >= 379) {
        item.assign(bytes, 0, 379);
        int16_t lines = 0;
        std::memcpy(&lines, bytes.data() + 35, 2);
        for (int i = 0; i < lines; ++i) {
            const size_t at = 379 + static_cast<size_t>(i) * 219;
            // Lines that the header counts but the file lacks are stored as zeros, so the item's
            // length follows from the count. The test before the replace is needed because a start
            // beyond the end of the string throws.
            std::string part(160, '\0');
            if (at < bytes.size())
                part.replace(0, std::min<size_t>(160, bytes.size() - at), bytes, at, 160);
            item += part;
        }
    }
    // The marker can be written now that the length of the shortened data is known.
    WriteMarker(s, -2.0f, static_cast<int64_t>(item.size()), kind);
    UndoStreamWrite(s, item.data(), static_cast<int32_t>(item.size()));
}

int64_t ItemBytes(std::string_view file) {
    // A negative size counts as 0, so it cannot lower the sum.
    return std::max<int64_t>(FileSizeBytes(file), 0);
}

// The bytes a snapshot of these flags will take.
int64_t SnapshotSize(uint16_t flags) {
    // 13 bytes for the leading marker; each item below adds 21, its 13-byte marker and the 8-byte
    // count.
    int64_t sum = 13;
    if (flags & UndoActiveLayer)
        sum += 21 + int64_t(Drawing.LayerRecordCount[LayerFiles.ActiveLayer]) * 13;
    if ((flags & UndoSelection) && Drawing.MarkActive)
        sum += 21 + ItemBytes(SelectionFileName().view());
    if (flags & UndoAllLayers)
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n)
            sum += 21 + ItemBytes(LayerFileName(n).view());
    // Counts the stored file in full although WriteTextItem keeps 160 bytes of a line, so the sum
    // normally lies above what is written.
    if (flags & UndoTextLines) sum += 21 + ItemBytes(WorkFile(kTextLinesFile).view());
    if (flags & UndoFeatureStore) sum += 21 + ItemBytes(WorkFile(kFeatureStoreFile).view());
    if (flags & UndoParkingFile) sum += 21 + ItemBytes(ParkingFileName().view());
    if (flags & UndoReliefLayer)
        sum += 21 + ItemBytes(LayerFileName(Params.ReliefVectorLayer).view());
    // 21 bytes in front plus the 18 bytes of the work area.
    if (flags & UndoWorkArea) sum += 39;
    return sum;
}

// Replaces the contents of the stream by a leading marker with the flags and one item per piece of
// data asked for. The kind of an item is a single bit, and 128 is added when a selection existed,
// so 128 itself is not free as a kind.
void WriteSnapshot(TUndoStream& s, uint16_t flags) {
    HideMouseCursor();
    std::vector<uint8_t> buf(kChunk + 13);
    UndoStreamClear(s);
    const float mark = Drawing.MarkActive ? 128.0f : 0.0f;
    const TVectorRecord lead{OpLayer, -1.0f, 1.0f, static_cast<float>(flags) + mark};
    UndoStreamWrite(s, &lead, 13);
    const auto active = static_cast<float>(LayerFiles.ActiveLayer);
    if (flags & UndoActiveLayer)
        WriteFileItem(s, CurrentLayerFileName().view(), active, 1.0f + mark, buf);
    // Without a selection no item is written, but the flag stays in the leading marker. UndoRedo
    // tells from this pair that the state had no selection.
    if ((flags & UndoSelection) && Drawing.MarkActive)
        WriteFileItem(s, SelectionFileName().view(), active, 2.0f + mark, buf);
    if (flags & UndoAllLayers)
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n)
            WriteFileItem(s, LayerFileName(n).view(), static_cast<float>(n), 4.0f + mark, buf);
    if (flags & UndoTextLines) WriteTextItem(s, 8.0f + mark);
    if (flags & UndoFeatureStore)
        WriteFileItem(s, WorkFile(kFeatureStoreFile).view(), -3.0f, 16.0f + mark, buf);
    if (flags & UndoParkingFile)
        WriteFileItem(s, ParkingFileName().view(), -4.0f, 32.0f + mark, buf);
    if (flags & UndoReliefLayer)
        WriteFileItem(s, LayerFileName(Params.ReliefVectorLayer).view(),
                      static_cast<float>(Params.ReliefVectorLayer), 64.0f + mark, buf);
    if (flags & UndoWorkArea) {
        // The code -4 is also used for the parking file; the kind 256 is what tells the two apart
        // on restoring.
        WriteMarker(s, -4.0f, 18, 256.0f + mark);
        UndoStreamWrite(s, &View.WorkArea, 18);
    }
    s.Pos = 0;
}

// Frees the oldest levels until a snapshot of this size (in whole blocks) fits under the memory
// limit: redo levels first, then undo levels down to the newest one. The level that is being
// restored is kept.
void MakeRoom(int64_t size, const TUndoStream* keep = nullptr) {
    // Memory is taken in whole blocks, so the size is rounded up: 40000 bytes count as 65536.
    const int64_t blocks = (size + kUndoBlockBytes - 1) / kUndoBlockBytes * kUndoBlockBytes;
    // Evaluated again before each level, because clearing one lowers BytesHeld. When nothing more
    // may be freed, the loops end even if the limit is still exceeded.
    auto full = [&] { return Undo.BytesHeld + blocks > Undo.MemoryLimit; };
    for (int i = kRedoLevels - 1; i >= 0 && full(); --i)
        if (&Undo.RedoLevels[i] != keep) UndoStreamClear(Undo.RedoLevels[i]);
    for (int i = kUndoLevels - 1; i >= 1 && full(); --i)
        if (&Undo.UndoLevels[i] != keep) UndoStreamClear(Undo.UndoLevels[i]);
}

// Drops the oldest level and shifts the others from the old end, so that each move finds the empty
// target UndoLevelMove demands. Index 0 is left empty for the new snapshot.
void PushUndoLevel() {
    UndoStreamClear(Undo.UndoLevels[kUndoLevels - 1]);
    for (int i = kUndoLevels - 2; i >= 0; --i)
        UndoLevelMove(Undo.UndoLevels[i], Undo.UndoLevels[i + 1]);
}
void PushRedoLevel() {
    UndoStreamClear(Undo.RedoLevels[kRedoLevels - 1]);
    for (int i = kRedoLevels - 2; i >= 0; --i)
        UndoLevelMove(Undo.RedoLevels[i], Undo.RedoLevels[i + 1]);
}
// Drops the newest level and closes the gap from the new end, the opposite order to the push, so
// that each target has just been emptied.
void PopUndoLevel() {
    UndoStreamClear(Undo.UndoLevels[0]);
    for (int i = 1; i < kUndoLevels; ++i) UndoLevelMove(Undo.UndoLevels[i], Undo.UndoLevels[i - 1]);
}
void PopRedoLevel() {
    UndoStreamClear(Undo.RedoLevels[0]);
    for (int i = 1; i < kRedoLevels; ++i) UndoLevelMove(Undo.RedoLevels[i], Undo.RedoLevels[i - 1]);
}
} // namespace

bool SaveUndoSnapshot(uint16_t kinds) {
    const int64_t size = SnapshotSize(kinds);
    // The refusal comes before anything is changed, so the existing undo and redo levels survive
    // it.
    if (size >= kUndoLevelMaxBytes) {
        ShowStatusMessage(0, "Too little storage capacity for data back-up.", 261, 274);
        ShowStatusMessage(1, "UnDo is not available!", 261, 274);
        SignalAttention();
        return false;
    }
    // A new change starts from the present state, and the redo levels no longer follow from it.
    for (auto& s : Undo.RedoLevels) UndoStreamClear(s);
    PushUndoLevel();
    MakeRoom(size);
    WriteSnapshot(Undo.UndoLevels[0], kinds);
    return true;
}

bool SaveLayerUndoSnapshot(int16_t layer) {
    // The size estimate and the snapshot both read the active layer from LayerFiles, so it is
    // switched for the duration of the call and put back whatever the result. The layer's number
    // is stored with the item, so the restore does not depend on which layer is active then.
    const int16_t saved = LayerFiles.ActiveLayer;
    LayerFiles.ActiveLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    const bool ok = SaveUndoSnapshot(UndoActiveLayer);
    LayerFiles.ActiveLayer = saved;
    return ok;
}

// ---- Restore
// ---------------------------------------------------------------------------------------

namespace {
// The directory entry of one item: code is a layer number or a negative mark, kind a single bit
// without the 128 of marked, and dataPos the place of the data behind marker and count.
struct TItem {
    int16_t code;
    int kind;
    bool marked;
    int64_t size;
    int32_t dataPos;
};

// The items of a level after its leading marker.
std::vector<TItem> ScanItems(TUndoStream& s) {
    std::vector<TItem> items;
    // Begins behind the 13-byte leading marker and reads the markers alone, jumping over the data
    // by the exact count.
    s.Pos = 13;
    for (;;) {
        TVectorRecord m;
        int64_t size = 0;
        if (UndoStreamRead(s, &m, 13) < 13 || m.Op != OpLayer) break;
        if (UndoStreamRead(s, &size, 8) < 8) break;
        // The selection bit is split off: a value of 129 gives kind 1 with marked set.
        const int z = static_cast<int>(std::lround(m.Z));
        items.push_back(
            {static_cast<int16_t>(std::lround(m.X)), z & ~128, (z & 128) != 0, size, s.Pos});
        s.Pos += static_cast<int32_t>(size);
        // An item that claims more data than the level holds ends the scan; it is already in the
        // list, and reading its data will come up short.
        if (s.Pos > s.Size) break;
    }
    s.Pos = 0;
    return items;
}

// Recreates the file from the item's data. The old contents are gone once the file has been
// created, so a failure after that leaves a partly written file and the result false.
bool RestoreFile(TUndoStream& s, const TItem& it, std::string_view file,
                 std::vector<uint8_t>& buf) {
    s.Pos = it.dataPos;
    TFile f;
    AssignFileChecked(f, file);
    // As for the snapshot: only an error of this create stops the restore.
    if (!GuardedCall([&] { RewriteFileChecked(f, 1); })) return false;
    int64_t left = it.size;
    bool ok = true;
    while (left > 0) {
        const int32_t got =
            UndoStreamRead(s, buf.data(), static_cast<int32_t>(std::min<int64_t>(left, kChunk)));
        if (got <= 0) {
            ok = false;
            break;
        }
        uint32_t put = 0;
        BlockWriteLongChecked(f, buf.data(), static_cast<uint32_t>(got), put);
        // Fewer bytes written than handed over is treated as a failed write, for example on a full
        // disk; the file is still closed below.
        if (put < static_cast<uint32_t>(got)) {
            ok = false;
            break;
        }
        left -= got;
    }
    CloseFileChecked(f);
    return ok;
}

// The reverse of WriteTextItem: the 160-byte parts are spread out to the 219-byte lines of the
// file again.
void RestoreTextLines(TUndoStream& s, const TItem& it) {
    s.Pos = it.dataPos;
    std::string item(static_cast<size_t>(it.size), '\0');
    const int32_t got = UndoStreamRead(s, item.data(), static_cast<int32_t>(item.size()));
    if (got < 379) {
        // No usable header: an empty set of text lines.
        CreateEmptyFile(WorkFile(kTextLinesFile).view());
        return;
    }
    std::string out(item, 0, 379);
    int16_t lines = 0;
    std::memcpy(&lines, item.data() + 35, 2);
    for (int i = 0; i < lines; ++i) {
        // Positions in the item advance by 160, those in the file by 219: the second line is read
        // at 539 and lands at 598.
        const size_t at = 379 + static_cast<size_t>(i) * 160;
        std::string part(160, '\0');
        if (at < item.size())
            part.replace(0, std::min<size_t>(160, item.size() - at), item, at, 160);
        out += part;
        // The 59 bytes left out of the snapshot come back as zeros; without them the lines behind
        // would be at wrong offsets.
        out += std::string(59, '\0');
    }
    SaveBytes(WorkFile(kTextLinesFile).view(), out.data(), out.size());
}

// A layer number above the present highest layer is taken as the highest, a negative one as 0, so
// a valid layer number comes out.
int16_t LayerOfItem(int16_t code) {
    return std::clamp<int16_t>(code, 0, LayerFiles.HighestLayer);
}

// The layers whose files a level rewrites.
bool LevelRestoresLayer(const std::vector<TItem>& items, int16_t layer) {
    // Kinds 1, 4 and 64 carry the records of a layer. Kind 2 also names a layer, but it restores
    // the selection file alone.
    for (const auto& it : items)
        if ((it.kind == 1 || it.kind == 4 || it.kind == 64) && LayerOfItem(it.code) == layer)
            return true;
    return false;
}

void ApplyLevel(TUndoStream& s, const std::vector<TItem>& items) {
    std::vector<uint8_t> buf(kChunk + 13);
    for (const auto& it : items) {
        switch (it.kind) {
        case 1:
        case 4:
            RestoreFile(s, it, LayerFileName(LayerOfItem(it.code)).view(), buf);
            break;
        case 2:
            RestoreFile(s, it, SelectionFileName().view(), buf);
            // UndoRedo has cleared the mark before this, so it is set again here, and the layer
            // the selection was taken from becomes active.
            Drawing.MarkActive = 1;
            SetActiveLayer(it.code);
            DrawLayerIndicator(LayerFiles.ActiveLayer, false);
            break;
        case 8:
            RestoreTextLines(s, it);
            break;
        case 16:
            RestoreFile(s, it, WorkFile(kFeatureStoreFile).view(), buf);
            break;
        case 32:
            RestoreFile(s, it, ParkingFileName().view(), buf);
            break;
        case 64:
            RestoreFile(s, it, LayerFileName(LayerOfItem(it.code)).view(), buf);
            DeleteFeatureReliefFiles();
            break;
        case 256: {
            s.Pos = it.dataPos;
            TAreaRect area;
            // Read into a local first, so that a short read leaves the present work area and view
            // window unchanged.
            if (UndoStreamRead(s, &area, 18) == 18) {
                View.WorkArea = area;
                View.ViewWindow = area;
            }
            break;
        }
        default:
            break;
        }
    }
    s.Pos = 0;
}
} // namespace

// Mode 0 goes one step back, another value one step forward. The present state is saved to the
// opposite list with the level's own flags, then the level is applied and dropped, so the step can
// be reversed.
bool UndoRedo(uint8_t mode) {
    Program.CurrentCommand = 2;
    TUndoStream& level = mode ? Undo.RedoLevels[0] : Undo.UndoLevels[0];
    if (level.Size < 1) {
        ShowErrorByNumber(42);
        return false;
    }
    level.Pos = 0;
    TVectorRecord lead{};
    uint16_t flags = 0;
    bool leadMarked = false;
    if (UndoStreamRead(level, &lead, 13) == 13 && lead.Op == OpLayer) {
        const int z = static_cast<int>(std::lround(lead.Z));
        flags = static_cast<uint16_t>(z & ~128);
        leadMarked = (z & 128) != 0;
    }
    const std::vector<TItem> items = ScanItems(level);
    const bool restoresSelection =
        std::any_of(items.begin(), items.end(), [](const TItem& it) { return it.kind == 2; });

    // A selection that exists now must not be orphaned by a level that was taken without it.
    const bool selectionNow = Drawing.MarkActive && FileSizeBytes(SelectionFileName().view()) >= 13;
    bool keepSelection = false;
    if (selectionNow) {
        // The flag without an item stands for a state that had no selection; the present one then
        // has to go as well.
        if (restoresSelection || (flags & UndoSelection)) {
            // The level replaces the selection. Its records belong to the active layer; when that
            // layer is not restored with it, they go back into the layer first.
            if (!LevelRestoresLayer(items, LayerFiles.ActiveLayer)) {
                MergeSelectionIntoActiveLayer();
            }
        } else {
            keepSelection = true; // the level does not cover the selection: it stays as it is
        }
    }

    // The state that the level replaces becomes the newest level of the other list; room for it
    // is made first, so that all levels together stay within the limit.
    TUndoStream temp;
    if (mode) {
        // In a redo the level being applied sits in the list that MakeRoom empties down to index
        // 0, so it is named as the one to keep.
        MakeRoom(SnapshotSize(flags), &level);
        WriteSnapshot(temp, flags);
    } else {
        PushRedoLevel();
        MakeRoom(SnapshotSize(flags), &level);
        // Written before ApplyLevel overwrites the files, and with the same flags, so that it
        // covers the data the level is about to change.
        WriteSnapshot(Undo.RedoLevels[0], flags);
    }

    const int16_t activeBefore = LayerFiles.ActiveLayer;
    if (!keepSelection) {
        // ApplyLevel sets the mark again if the level contains a selection. If it does not, but
        // covers or was taken with one, the present selection is dropped.
        Drawing.MarkActive = 0;
        if (!restoresSelection && (flags & UndoSelection || leadMarked)) DropSelection();
    }
    ApplyLevel(level, items);
    if (keepSelection) {
        Drawing.MarkActive = 1;
        SetActiveLayer(activeBefore);
    }

    if (mode) {
        PopRedoLevel();
        // The push leaves index 0 empty for the saved state to move in. After the pop above, the
        // reference level names the next older redo state and must not be read as the applied one.
        PushUndoLevel();
        UndoLevelMove(temp, Undo.UndoLevels[0]);
    } else {
        PopUndoLevel();
    }
    // The layer files were rewritten directly, so the record counts in memory, which SnapshotSize
    // relies on, have to be taken again.
    RefreshAllLayerCounts();
    WaitMouseRelease();
    return true;
}

} // namespace vumo

// ---- The working relief's undo ring
// ------------------------------------------------------------------

namespace vumo {

namespace {
Str255 ReliefUndoName(char ring, int n) {
    // Ring U has the places 0 to 16 and ring R 0 to 15; a number outside is moved to the nearest
    // place.
    const int top = ring == 'U' ? 16 : 15;
    return WorkFile(ReliefUndoFileName(ring, std::clamp(n, 0, top)));
}
void MoveIfExists(const Str255& from, const Str255& to) {
    if (FileExistsWild(from.view())) RenameFileIfExists(from.view(), to.view());
}
// Shifts a ring one place older: n-1 to n, ..., 0 to 1.
void ShiftOlder(char ring, int top) {
    // Counting down moves a copy out of its place before the next newer one is renamed into it.
    for (int n = top; n >= 1; --n)
        MoveIfExists(ReliefUndoName(ring, n - 1), ReliefUndoName(ring, n));
}
// Shifts a ring one place newer: 1 to 0, ..., top to top-1.
void ShiftNewer(char ring, int top) {
    // Counting up does the same in the other direction: place 0 must have been vacated before the
    // shift starts.
    for (int n = 1; n <= top; ++n)
        MoveIfExists(ReliefUndoName(ring, n), ReliefUndoName(ring, n - 1));
}
Str255 WorkRelief() {
    Str255 name;
    WorkReliefFileName(name);
    return name;
}
// One step of undo (from 'U', to 'R') or redo (from 'R', to 'U').
void ReliefStep(char from, char to) {
    const int fromTop = from == 'U' ? 16 : 15, toTop = to == 'U' ? 16 : 15;
    // Tested before anything is shifted, so a step without a copy leaves both rings and the
    // working relief as they were.
    if (!FileExistsWild(ReliefUndoName(from, 0).view())) {
        ShowErrorByNumber(42);
        return;
    }
    ShiftOlder(to, toTop);
    // The working relief is saved to the opposite ring before the rename below puts the older or
    // newer state in its place; that rename also frees place 0 for the final shift.
    CopyOrAppendFile(WorkRelief().view(), ReliefUndoName(to, 0).view(), false);
    RenameFileIfExists(ReliefUndoName(from, 0).view(), WorkRelief().view());
    ShiftNewer(from, fromTop);
}
} // namespace

void SaveReliefUndo() {
    // The redo copies go first, and they are gone even when the save is then given up for lack of
    // space.
    for (int n = 0; n <= 15; ++n) DeleteFileIfExists(ReliefUndoName('R', n).view());
    // Stands for enough space when the drive cannot be asked; larger values are cut to the same
    // 2147483647.
    int64_t free = 0x7FFFFFFF;
    if (!Program.WorkFolder.Empty()) {
        const int64_t f = DiskFreeOfLetter(Program.WorkFolder.view()[0]);
        if (f >= 0) free = std::min<int64_t>(f, 0x7FFFFFFF);
    }
    if (FileSizeBytes(WorkRelief().view()) >= free) {
        // The existing copies stay as they are.
        ShowInfo("Laufwerk voll - keine Datensicherung!");
        return;
    }
    ShiftOlder('U', 16);
    CopyOrAppendFile(WorkRelief().view(), ReliefUndoName('U', 0).view(), false);
}

void ReliefUndo() {
    ReliefStep('U', 'R');
}
void ReliefRedo() {
    ReliefStep('R', 'U');
}
void DeleteReliefUndoFiles() {
    DeleteUndoSnapshotFiles();
}

} // namespace vumo
