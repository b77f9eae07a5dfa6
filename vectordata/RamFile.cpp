/*
 * Keeps vector records in two independent stores. The first is a pool of numbered slots over disk
 * files: opening takes a free slot and returns its index, and the seek, size and transfer routines
 * look the slot up again, giving zero results for a handle that is not open. Transfers without a
 * caller's buffer pass through one shared buffer per record kind, which the next read of that kind
 * overwrites. The second store holds records in heap blocks, and its error code, once set, stops
 * reads and writes until the file is initialised or cleared.
 */
#include "vectordata/RamFile.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <new>
#include <string>

namespace vumo {

TRamFileState DataFiles;
VUMO_STATE_RESET(DataFiles, Drawing, CloseAllDataFiles);

namespace {

// Odd modes open an existing file and even modes create one. 7 is absent here and 8 below, so
// OpenDataFile refuses both.
bool IsReadMode(TDataFileMode m) {
    return m == 1 || m == 3 || m == 5 || m == 9 || m == 11;
}
bool IsCreateMode(TDataFileMode m) {
    return m == 2 || m == 4 || m == 6 || m == 10 || m == 12;
}

// A closed handle is refused only while its slot stays free. Once the slot is reused the old
// number reaches the new file, so callers must drop a handle after closing it.
TDataFileSlot* OpenSlot(uint16_t handle) {
    if (handle < 1 || handle > kDataFileSlots) return nullptr;
    TDataFileSlot& s = DataFiles.Slots[handle];
    return s.Mode == 0 ? nullptr : &s;
}

// Capacity in records of a caller's transfer for the slot's mode; 0 for byte-mode handles.
bool CanTransfer(const TDataFileSlot& s) {
    return s.Mode != 5 && s.Mode != 6;
}

} // namespace

void CloseAllDataFiles() {
    for (int i = 1; i <= kDataFileSlots; ++i) {
        TDataFileSlot& s = DataFiles.Slots[i];
        // Mode marks a slot as taken and fd shows whether a file is really open, so both are
        // tested before closing.
        if (s.Mode != 0 && s.File.fd >= 0) CloseFileChecked(s.File);
        s = TDataFileSlot{};
    }
}

void OpenDataFile(std::string_view fileName, TDataFileMode mode, uint16_t& handle,
                  uint8_t sharing) {
    handle = 0;
    if (!IsReadMode(mode) && !IsCreateMode(mode)) { // 0 and the undefined modes
        ShowErrorByNumber(3);
        return;
    }
    int slot = 0;
    for (int i = 1; i <= kDataFileSlots && slot == 0; ++i)
        if (DataFiles.Slots[i].Mode == 0) slot = i;
    // With all slots taken the caller learns of it only through handle 0; no error code is set.
    if (slot == 0) return;

    TDataFileSlot& s = DataFiles.Slots[slot];
    // This claims the slot before the open is tried, so the failure branch below has to reset it
    // or the slot would be lost to the pool.
    s.Mode = mode;
    // Only a failure of this open counts: an error left pending from earlier must not fail it,
    // and it is kept for the caller when the open succeeds.
    const int32_t pending = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    AssignFileChecked(s.File, fileName);
    if (PendingErrorCode == 0) {
        if (IsReadMode(mode))
            ResetFileChecked(s.File, RecordSizeOfType(mode), sharing);
        else
            RewriteFileChecked(s.File, RecordSizeOfType(mode));
    }
    const int32_t code = PendingErrorCode;
    if (code != 0 || s.File.fd < 0) { // a failed create gives no usable handle either
        // A failure that left no code gets a substitute one, so that the message and the journal
        // still carry a number. Error 2, for example, is shown as message 10002.
        const int32_t shown =
            code != 0 ? code : (IsReadMode(mode) ? FeOpenRecords : FeCreateRecords);
        ShowErrorByNumber(static_cast<uint16_t>(10000 + shown));
        s = TDataFileSlot{};
        WriteLogEntry(0, LanguageWord(kWordIoError).str() + "(1) " + std::to_string(shown));
        PendingErrorCode =
            Code(ErrorCode::Cancelled); // shown already: the main loop shows nothing more
        return;
    }
    PendingErrorCode = pending;
    handle = static_cast<uint16_t>(slot);
}

void SeekDataFile(uint16_t handle, int32_t recordNo) {
    if (TDataFileSlot* s = OpenSlot(handle)) SeekChecked(s->File, recordNo);
}

void SeekDataFileEnd(uint16_t handle) {
    // Record numbers start at 0, so in a file of 10 records this seeks to 10, where the next write
    // appends.
    if (TDataFileSlot* s = OpenSlot(handle)) SeekChecked(s->File, FileSizeChecked(s->File));
}

void TruncateDataFile(uint16_t handle, int32_t recordNo) {
    if (TDataFileSlot* s = OpenSlot(handle)) {
        // The cut is made at the current position, so the seek must come first.
        SeekChecked(s->File, recordNo);
        TruncateChecked(s->File);
    }
}

int32_t DataFileSize(uint16_t handle) {
    TDataFileSlot* s = OpenSlot(handle);
    return s ? FileSizeChecked(s->File) : 0;
}

int32_t DataFilePos(uint16_t handle) {
    TDataFileSlot* s = OpenSlot(handle);
    return s ? FilePosChecked(s->File) : 0;
}

TDataFileMode DataFileMode(uint16_t handle) {
    TDataFileSlot* s = OpenSlot(handle);
    return s ? s->Mode : 0;
}

void CloseDataFile(uint16_t handle) {
    TDataFileSlot* s = OpenSlot(handle);
    if (!s) {
        // Closing a handle that is not open, for instance a second time, leaves a journal entry
        // instead of passing silently.
        WriteLogEntry(0, LanguageWord(kWordCloseFileError).str() + " " + std::to_string(handle));
        return;
    }
    CloseFileChecked(s->File);
    *s = TDataFileSlot{};
}

void ReadDataRecordsTo(uint16_t handle, void* buffer, uint16_t count, uint16_t& countRead) {
    countRead = 0;
    TDataFileSlot* s = OpenSlot(handle);
    // The count is in records of the slot's own size, so the caller's buffer must hold that many
    // of them. A refused call leaves countRead at 0.
    if (!s || !CanTransfer(*s) || buffer == nullptr || count == 0) return;
    BlockReadChecked(s->File, buffer, count, countRead);
}

void WriteDataRecordsFrom(uint16_t handle, const void* buffer, uint16_t count,
                          uint16_t& countWritten) {
    countWritten = 0;
    TDataFileSlot* s = OpenSlot(handle);
    if (!s || !CanTransfer(*s) || buffer == nullptr || count == 0) return;
    BlockWriteChecked(s->File, buffer, count, countWritten);
}

namespace {
// The slot's shared buffer and how many records it takes.
void* SharedBuffer(const TDataFileSlot& s, uint32_t& capacity) {
    // Reading and creating modes of one record kind share a buffer, so records read through one
    // handle can be written through another without copying.
    switch (s.Mode) {
    case 1:
    case 2:
        capacity = kTransferCapacity;
        return DataFiles.VecRecordBuffer;
    case 3:
    case 4:
        capacity = kTransferCapacity;
        return DataFiles.PointRecordBuffer;
    case 9:
    case 10:
    case 11:
    case 12:
        // Until a row buffer has been set, the capacity is 0 and the pointer null, and transfers
        // in these modes move nothing.
        capacity = DataFiles.ReliefRowCapacity;
        return DataFiles.ReliefRowBuffer;
    default:
        capacity = 0;
        return nullptr;
    }
}
} // namespace

void ReadDataRecords(uint16_t handle, uint16_t count, uint16_t& countRead) {
    countRead = 0;
    TDataFileSlot* s = OpenSlot(handle);
    if (!s) return;
    uint32_t capacity = 0;
    void* buf = SharedBuffer(*s, capacity);
    // A request for 6000 records in mode 1 is cut to 5001, so a caller must go by countRead and
    // not by its own count.
    ReadDataRecordsTo(handle, buf, static_cast<uint16_t>(std::min<uint32_t>(count, capacity)),
                      countRead);
}

void WriteDataRecords(uint16_t handle, uint16_t count, uint16_t& countWritten) {
    countWritten = 0;
    TDataFileSlot* s = OpenSlot(handle);
    if (!s) return;
    uint32_t capacity = 0;
    const void* buf = SharedBuffer(*s, capacity);
    WriteDataRecordsFrom(handle, buf, static_cast<uint16_t>(std::min<uint32_t>(count, capacity)),
                         countWritten);
}

void AllocRecordBuffer(uint8_t, bool) {}

// ---- TRamFile ----------------------------------------------------------------------------

TRamFile::~TRamFile() {
    for (auto*& b : Blocks) {
        delete[] b;
        b = nullptr;
    }
}

namespace {

// Reports failure only through f.Err, so callers must test that before using the block. Asking for
// a block that already exists is a logic error, which keeps its records from being overwritten.
void GetRamBlock(TRamFile& f, int32_t i) {
    if (i >= kRamMaxBlocks) {
        f.Err = RamBlockLimit;
        return;
    }
    if (f.Blocks[i] != nullptr) {
        f.Err = RamLogicError;
        return;
    }
    if (GetFreeMemoryBytes() <= kRamBlockBytes) {
        f.Err = RamNoMemory;
        return;
    }
    // Zero-filled, so that a read in a gap left by a seek finds empty records.
    f.Blocks[i] = new (std::nothrow) TVectorRecord[kRamBlockRecords]();
    if (f.Blocks[i] == nullptr) f.Err = RamNoMemory;
}

void FreeBlocksFrom(TRamFile& f, int32_t first) {
    for (int32_t i = std::max(first, 0); i < kRamMaxBlocks; ++i) {
        delete[] f.Blocks[i];
        f.Blocks[i] = nullptr;
    }
}

} // namespace

void RamFileInit(TRamFile& f) {
    f.Count = 0;
    f.Pos = 0;
    FreeBlocksFrom(f, 0); // blocks of an earlier use are given back, not lost
    f.Err = RamOk;
}

// Seeking past the end raises Count at once but allocates nothing. From 100 records, a seek to
// 5000 makes Count 5000 while block 1 may still be null.
void RamFileSeek(TRamFile& f, int32_t recordNo) {
    f.Pos = std::max(recordNo, 0);
    if (f.Count < f.Pos) f.Count = f.Pos;
}

void RamFileTruncate(TRamFile& f) {
    // The block holding Pos is kept, and blocks after it are freed. Pos 5000 lies in block 1, so
    // freeing starts at 2. In the last block there is nothing behind to free.
    if (f.Pos < (kRamMaxBlocks - 1) * kRamBlockRecords)
        FreeBlocksFrom(f, f.Pos / kRamBlockRecords + 1);
    f.Count = f.Pos;
}

void RamFileClear(TRamFile& f) {
    FreeBlocksFrom(f, 0);
    f.Count = 0;
    f.Pos = 0;
    f.Err = RamOk;
}

void RamFileReport(int16_t err) {
    switch (err) {
    case RamLogicError:
        ShowError("RamFile:logischer Fehler");
        break;
    case RamNoMemory:
        ShowError("RamFile:Write kein Speicher");
        break;
    case RamBlockLimit:
        ShowError("RamFile:Read RamBlk >= MaxBlk");
        break;
    default:
        break;
    }
}

// The result is all or nothing: written is n or 0. After a failure partway, the records already
// stored remain and Pos and Count include them.
void RamFileWrite(TRamFile& f, const TVectorRecord* recs, uint16_t n, uint16_t& written) {
    written = 0;
    if (f.Err < 0) { // an earlier failure stands: report it again, transfer nothing
        RamFileReport(f.Err);
        return;
    }
    if (n == 0) return;
    if (f.Pos >= kRamMaxBlocks * kRamBlockRecords) {
        f.Err = RamBlockLimit;
        RamFileReport(f.Err);
        return;
    }
    // Position 5000 gives block 1 and index 904.
    int32_t b = f.Pos / kRamBlockRecords;
    int32_t j = f.Pos % kRamBlockRecords;
    if (f.Blocks[b] == nullptr) GetRamBlock(f, b);
    for (int32_t k = 0; k < n && f.Err == RamOk; ++k) {
        // The next block is fetched only when another record needs it, so a write ending exactly
        // on a block boundary allocates nothing extra.
        if (j > kRamBlockRecords - 1) {
            ++b;
            if (b >= kRamMaxBlocks) {
                f.Err = RamBlockLimit;
                break;
            }
            if (f.Blocks[b] == nullptr) GetRamBlock(f, b);
            if (f.Err != RamOk) break;
            j = 0;
        }
        f.Blocks[b][j] = recs[k];
        ++f.Pos;
        ++j;
    }
    // Overwriting records in the middle must not shorten the file, hence the maximum.
    f.Count = std::max(f.Count, f.Pos);
    if (f.Err < 0) {
        RamFileReport(f.Err);
        return;
    }
    written = n;
}

void RamFileRead(TRamFile& f, TVectorRecord* recs, uint16_t n, uint16_t& countRead) {
    countRead = 0;
    if (f.Err < 0) {
        RamFileReport(f.Err);
        return;
    }
    if (n == 0 || f.Pos >= f.Count) return;
    int32_t b = f.Pos / kRamBlockRecords;
    int32_t j = f.Pos % kRamBlockRecords;
    // A position below Count can still lie in a block that was never allocated, after a seek past
    // the end. That is reported as a logic error.
    if (b >= kRamMaxBlocks || f.Blocks[b] == nullptr) {
        f.Err = RamLogicError;
    } else {
        uint16_t got = 0;
        // A read stops at Count without an error: with Count 10 and Pos 8, a request for 5 gives
        // 2.
        while (got < n && f.Pos < f.Count) {
            if (j > kRamBlockRecords - 1) {
                ++b;
                j = 0;
                if (b >= kRamMaxBlocks || f.Blocks[b] == nullptr) {
                    f.Err = RamLogicError;
                    break;
                }
            }
            recs[got++] = f.Blocks[b][j++];
            ++f.Pos;
        }
        countRead = got;
    }
    if (f.Err < 0) {
        RamFileReport(f.Err);
        // Records copied before the error are not counted, although Pos has already moved past
        // them.
        countRead = 0;
    }
}

TDataFileType DataFileTypeOf(std::string_view fileName) {
    TDataFileType t = DataFileTypeOfQuiet(fileName);
    if (t == FileTypeNone) ShowErrorByNumber(1);
    return t;
}

} // namespace vumo
