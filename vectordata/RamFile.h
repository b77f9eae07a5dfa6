// Numbered data-file handles and in-memory record files.
//
// All record files are reached through a pool of 8 numbered handles. A caller opens a file by
// name and TDataFileMode, gets the slot number as its handle, moves records in blocks of up to
// 5000 through the shared transfer buffer of the mode, positions by record number and closes the
// handle. TRamFile is an in-memory record file in blocks of 4096 records.
#pragma once

#include "platform/RunTime.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// 0 refused; 1 existing 13-byte file, 2 new 13-byte file; 3 / 4 the same with 9-byte records;
// 5 / 6 byte files (opened for their size); 9, 11 / 10, 12 files of 16-bit relief words.
using TDataFileMode = uint8_t;

constexpr int kDataFileSlots = 8;
constexpr uint16_t kTransferBlock = 5000; // records moved by one transfer of a record loop
constexpr int kTransferCapacity = 5001;   // records in a transfer buffer

struct TDataFileSlot {
    TFile File;
    TDataFileMode Mode = 0; // 0 free
};

struct TRamFileState {
    TDataFileSlot Slots[kDataFileSlots + 1]; // 1..8; slot 0 unused (handle 0 = nothing open)
    // The shared transfer buffers. They are part of the module, so a buffer is always there and
    // nested users (a routine that allocates and frees around a call made from another routine's
    // record loop) never pull it from under each other.
    TVectorRecord VecRecordBuffer[kTransferCapacity];
    TH2RRecord PointRecordBuffer[kTransferCapacity];
    // The relief row buffer of modes 9-12: set by the relief code, which owns it.
    int16_t* ReliefRowBuffer = nullptr;
    uint32_t ReliefRowCapacity = 0; // words
};
extern TRamFileState DataFiles;

// Closes every handle still open and frees all slots (exit routine, tests).
void CloseAllDataFiles();

// Opens a handle; Handle 0 when the mode is refused (message 3), all slots are taken (no
// message) or the open or create fails (message 10000 + the file error, journal "IOFehler(1) "
// with the code, PendingErrorCode 1). Sharing is the platform file mode for an existing file.
void OpenDataFile(std::string_view fileName, TDataFileMode mode, uint16_t& handle, uint8_t sharing);
void SeekDataFile(uint16_t handle, int32_t recordNo);
void SeekDataFileEnd(uint16_t handle);
// Cuts the handle's file after recordNo records.
void TruncateDataFile(uint16_t handle, int32_t recordNo);
// Size in records of the handle's file; 0 for a handle that is not open.
int32_t DataFileSize(uint16_t handle);
int32_t DataFilePos(uint16_t handle);
void CloseDataFile(uint16_t handle);
// The mode of an open handle, 0 for anything else.
TDataFileMode DataFileMode(uint16_t handle);

// Block transfers through the transfer buffer of the slot's mode.
void ReadDataRecords(uint16_t handle, uint16_t count, uint16_t& countRead);
void WriteDataRecords(uint16_t handle, uint16_t count, uint16_t& countWritten);
// The same through a caller's buffer of records of the slot's record size (for routines that
// read one file and write another of the same type).
void ReadDataRecordsTo(uint16_t handle, void* buffer, uint16_t count, uint16_t& countRead);
void WriteDataRecordsFrom(uint16_t handle, const void* buffer, uint16_t count,
                          uint16_t& countWritten);

// Callers pair allocation and release within one operation. The buffers are permanent, so
// this only marks their use.
void AllocRecordBuffer(uint8_t recordType, bool allocate);

// ---- In-memory record files --------------------------------------------------------------

constexpr int32_t kRamBlockRecords = 4096;
constexpr int32_t kRamMaxBlocks = 512;
constexpr int32_t kRamBlockBytes = kRamBlockRecords * 13; // 53248

enum : int16_t { RamOk = 0, RamLogicError = -1, RamNoMemory = -2, RamBlockLimit = -3 };

struct TRamFile {
    int32_t Count = 0; // records held: the highest position ever reached
    int32_t Pos = 0;   // current record position, 0-based
    TVectorRecord* Blocks[kRamMaxBlocks] = {};
    int16_t Err = 0; // sticky until RamFileClear or RamFileInit

    TRamFile() = default;
    TRamFile(const TRamFile&) = delete;
    TRamFile& operator=(const TRamFile&) = delete;
    ~TRamFile(); // frees the blocks a user forgot to clear
};

void RamFileInit(TRamFile& f);
void RamFileSeek(TRamFile& f, int32_t recordNo);
void RamFileTruncate(TRamFile& f);
void RamFileClear(TRamFile& f);
void RamFileWrite(TRamFile& f, const TVectorRecord* recs, uint16_t n, uint16_t& written);
void RamFileRead(TRamFile& f, TVectorRecord* recs, uint16_t n, uint16_t& countRead);
// Shows the error text of a TRamFile error (nothing for other values).
void RamFileReport(int16_t err);

// The record type of a file by its extension (DataFileTypeOfQuiet); a name of no known type shows
// message 1 and gives 0.
TDataFileType DataFileTypeOf(std::string_view fileName);

} // namespace vumo
