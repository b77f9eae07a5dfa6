// What the raster tracers share: the block cache of the bitmap with its mark bitmap, the search for
// contour starts and the contour following, the hold of short contours, the mapping of pixel
// positions to output records with their preview, and the buffered record writer.
#pragma once

#include "kernel/EngineFiles.h"
#include "kernel/scan/ScanTrace.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// A traced pixel: op 11 starts a contour, op 10 continues it.
struct TTracePoint {
    uint8_t Op;
    int32_t X; // column
    int32_t Y; // row, growing downwards
};
// A vertex in pixel units; edge vertices lie on half-pixel positions.
struct TTraceVertex {
    uint8_t Op;
    float X;
    float Y;
};
#pragma pack(pop)
static_assert(sizeof(TTracePoint) == 9);
static_assert(sizeof(TTraceVertex) == 9);

inline constexpr uint8_t kTraceStart = 11;
inline constexpr uint8_t kTraceLine = 10;
inline constexpr uint8_t kTraceBend = 18;

// Pixel steps of the eight directions, numbered counter-clockwise as the bitmap is seen (rows
// grow downwards): 0 = right, 2 = up, 4 = left, 6 = down.
inline constexpr int8_t kTraceStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr int8_t kTraceStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// The bitmap in blocks of whole rows, each with a mark block of the same layout (a set mark: the
// pixel lies on a contour traced already). As many blocks stay in memory as the setup's free
// memory allows; the mark blocks of the others are swapped through the swap file. The first and
// last rows and columns read as clear; the bitmap file itself is never written.
class TScanBlockCache {
  public:
    TScanBlockCache() = default;
    ~TScanBlockCache() { Close(); }
    TScanBlockCache(const TScanBlockCache&) = delete;
    TScanBlockCache& operator=(const TScanBlockCache&) = delete;

    // Checks the size and the disk space, opens the bitmap, creates the swap file and loads the
    // blocks that fit. The output file is not touched here.
    TScanTraceError Open(const TScanTraceSetup& setup);
    void Close();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t RowBytes() const { return rowBytes_; }
    int32_t RowsPerBlock() const { return rowsPerBlock_; }
    int32_t BlockCount() const { return blockCount_; }
    int32_t BlockSize() const { return blockSize_; }
    int32_t LoadedBlocks() const { return loaded_; }
    // False once a read or a swap write failed; the tracers stop then with Fault().
    bool Ok() const { return ok_; }
    TScanTraceError Fault() const { return fault_; }

    // Byte n of the bitmap (n = row * RowBytes + column / 8), loading its block if needed.
    uint8_t ReadScanByte(int64_t n);
    // Byte n of the mark bitmap; only right after ReadScanByte of a byte of the same block.
    uint8_t ReadMarkByte(int64_t n) const;

    bool Pixel(int32_t x, int32_t y);
    bool Marked(int32_t x, int32_t y);
    void Mark(int32_t x, int32_t y);

  private:
    bool Load(int32_t block, uint8_t* image, uint8_t* mark, bool readMarks);
    void ClearBorders(int32_t block, uint8_t* image) const;
    uint8_t* MarkByteAddress(int64_t n);
    void Fail(TScanTraceError e) {
        if (ok_) fault_ = e;
        ok_ = false;
    }

    int32_t width_ = 0, height_ = 0, rowBytes_ = 0;
    int32_t rowsPerBlock_ = 0, blockCount_ = 0, blockSize_ = 0;
    int32_t loaded_ = 0, lastLoaded_ = 0;
    bool ok_ = true;
    TScanTraceError fault_ = TScanTraceError::None;
    std::vector<std::vector<uint8_t>> store_; // the buffers, two per loaded block
    std::vector<uint8_t*> image_, mark_;      // per block; nullptr when not in memory
    TBlockFile<QuietIo, uint8_t> bitmap_{1};
    TBlockFile<QuietIo, uint8_t> swap_{1};
};

// Receives the traced pixels. Turned() tells, at the time a point arrives, whether the latest
// step of the contour following went another way than the step before it.
class TTracePointSink {
  public:
    virtual ~TTracePointSink() = default;
    virtual void Put(const TTracePoint& p) = 0;
};

class TContourFollower {
  public:
    TContourFollower(TScanBlockCache& cache, TTracePointSink& sink, bool openPaths)
        : cache_(cache), sink_(sink), openPaths_(openPaths) {}
    // Scans rows 1 .. Height - 2 for contour starts and follows each; asks progress before every
    // row. Returns Cancelled when it stopped, Unreadable when the cache failed, None otherwise.
    TScanTraceError Run(TProgress& progress);
    // Follows one contour from pixel (sx, sy) with the given start direction.
    void Follow(int32_t sx, int32_t sy, int startDir);
    bool Turned() const { return lastDir_ != prevDir_; }
    // Set by the sink to end the scan (a failed write).
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

  private:
    bool ContinueAtStart(int32_t sx, int32_t sy);

    TScanBlockCache& cache_;
    TTracePointSink& sink_;
    bool openPaths_;
    bool stopped_ = false;
    int lastDir_ = 0, prevDir_ = 0;
};

// Holds back the first points of each contour: a contour of at most Minimum points never
// passes on.
class TShortContourHold final : public TTracePointSink {
  public:
    TShortContourHold(TTracePointSink& next, int minimum) : next_(next), minimum_(minimum) {}
    void Put(const TTracePoint& p) override;

  private:
    TTracePointSink& next_;
    int minimum_;
    int held_ = 0;
    bool passing_ = false;
    TTracePoint hold_[20] = {};
};

// Output records of a trace: a buffer of Capacity records written in one block when full; every
// record is drawn in the preview first.
class TTraceRecordWriter {
  public:
    TTraceRecordWriter(const TScanTraceSetup& setup, int32_t capacity, bool wholePixels,
                       TScanTracePreview& preview);
    bool Create(const std::string& path);
    // Appends {op, x * ScaleX + OffsetX, (Height - y) * ScaleY + OffsetY, 0}; false once a write
    // came up short.
    bool Emit(uint8_t op, float x, float y);
    // Writes the buffered records; false when the write came up short.
    bool Flush();
    // Drops the buffered records (a stopped trace).
    void Drop() { count_ = 0; }
    void Close();
    bool Ok() const { return ok_; }

  private:
    void Draw(uint8_t op, float x, float y);

    const TScanTraceSetup& setup_;
    bool wholePixels_;
    TScanTracePreview& preview_;
    std::vector<TVectorRecord> buf_;
    int32_t count_ = 0;
    bool ok_ = true;
    TBlockFile<QuietIo, TVectorRecord> file_{1};
};

// Removes a file that a failed trace must not leave behind.
void RemoveTraceOutput(const std::string& path);

} // namespace vumo
