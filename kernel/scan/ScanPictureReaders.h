// Readers of bitonal pictures into a scan bitmap (kernel/scan/ScanBitmap.h), and the writer of a
// scan bitmap as PCX. The readers take a file's bytes and either return the whole picture or
// fail with a named result before anything is changed; they show rows through a preview the
// caller fills and ask a progress whether to stop.
#pragma once

#include "kernel/scan/ScanBitmap.h"
#include "state/Progress.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vumo {

// The result codes of the readers: 0 done, above 0 failed.
enum TScanReadResult : int16_t {
    kScanReadDone = 0,
    // PCX not 1 bit, 1 plane, run-length coded; BMP not "BM", not 1 bit or compressed; TIFF with
    // more than one bit per pixel.
    kScanReadNotBitonal = 1,
    // TIFF compressions that are not read (CCITT group 3 and 4, LZW): the code is the compression.
    kScanReadGroup3 = 3,
    kScanReadGroup4 = 4,
    kScanReadLzw = 5,
    // Any other TIFF compression.
    kScanReadUnknownCompression = 6,
    // A modified Huffman code that is in neither table, while reading white or black.
    kScanReadBadWhiteCode = 11,
    kScanReadBadBlackCode = 12,
    // A modified Huffman row whose runs pass its width.
    kScanReadRowTooWide = 13,
    // A BMP stored top row first.
    kScanReadTopDown = 14,
    // Wider or higher than the scan bitmap holds (kMaxScanPixels), or beyond the reader's limit.
    kScanReadTooLarge = 15,
    // A header that names no picture (no width, no rows, no data where it points).
    kScanReadBadHeader = 16,
    // The file is too short to hold a header: nothing is read, nothing reported.
    kScanReadNothing = -2,
};

// Shows rows while a picture is read: first the size of the rows and their count (as the header
// gives it), then each row by its index from the top.
class TScanRowPreview {
  public:
    virtual ~TScanRowPreview() = default;
    virtual void Begin(int32_t rowBytes, int32_t rows) = 0;
    virtual void ShowRow(int32_t index, const uint8_t* row, int32_t bytes) = 0;
};

struct TScanReadLimits {
    // The largest bitmap a reader builds in memory, in bytes.
    int64_t MaxBitmapBytes = int64_t{1} << 30;
};

struct TScanReadOptions {
    TScanRowPreview* Preview = nullptr;
    // Asked after each row of a TIFF: a cancel keeps the rows read so far.
    TProgress* Progress = nullptr;
    TScanReadLimits Limits{};
};

// Each reader fills out (Width a multiple of 8, the bits beyond the picture's width clear, dark
// pixels set) and returns kScanReadDone, or another result with out left empty.
int16_t ReadPcxScan(std::span<const uint8_t> bytes, TScanPicture& out,
                    const TScanReadOptions& options = {});
int16_t ReadBmpScan(std::span<const uint8_t> bytes, TScanPicture& out,
                    const TScanReadOptions& options = {});
int16_t ReadTiffScan(std::span<const uint8_t> bytes, TScanPicture& out,
                     const TScanReadOptions& options = {});

// The 128-byte PCX header of a scan bitmap of width w (a multiple of 8) and h rows.
std::vector<uint8_t> PcxScanHeader(int32_t w, int32_t h);
// Appends one row of bytes, run-length coded and inverted (in PCX a set bit is light), to out.
void AppendPcxScanRow(const uint8_t* row, int32_t bytes, std::vector<uint8_t>& out);

} // namespace vumo
