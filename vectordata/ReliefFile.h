// Relief height fields: the 128-byte header that every relief file of the program's own formats
// starts with, and relief files of int16 heights (the header, then the rows, top row first).
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
struct TReliefHeader {
    uint8_t Format = 2; // 2 int16 heights, 10 float32 heights
    uint8_t Kind = 0;   // 10 rows of float32 heights; any other value int16 rows
    uint16_t Rows = 0;
    uint16_t Columns = 0;
    int16_t MinHeight = 0; // in Z steps
    int16_t MaxHeight = 0;
    float PitchX = 1, PitchY = 1; // mm between neighbouring columns and rows
    float ZStep = 1;              // mm per height unit
    float OriginX = 0, OriginY = 0;
    float ZOffset = 0; // height in mm of the value 0
    float ZMin = 0, ZMax = 0;
    uint8_t Reserved[9] = {};
    uint8_t RowTable[4] = {}; // meaningless in files: readers ignore it
    ShortString<8> Name;
    ShortString<63> Description;
};
#pragma pack(pop)
static_assert(sizeof(TReliefHeader) == 128, "a relief header is 128 bytes");
static_assert(offsetof(TReliefHeader, Rows) == 2 && offsetof(TReliefHeader, MinHeight) == 6 &&
                  offsetof(TReliefHeader, PitchX) == 10 && offsetof(TReliefHeader, OriginX) == 22 &&
                  offsetof(TReliefHeader, ZMin) == 34 && offsetof(TReliefHeader, ZMax) == 38 &&
                  offsetof(TReliefHeader, RowTable) == 51 && offsetof(TReliefHeader, Name) == 55 &&
                  offsetof(TReliefHeader, Description) == 64,
              "relief header field offsets");

// Every int16 height of this value or below marks a point without height.
constexpr int16_t kEmptyReliefHeight = -32767;

// Fills a header for int16 heights; 65535 columns become 65534 at a pitch that keeps the width.
void BuildReliefHeader(TReliefHeader& header, uint16_t rows, uint16_t columns, int16_t minHeight,
                       int16_t maxHeight, float pitchX, float pitchY, float zStep, float originX,
                       float originY, float zOffset, std::string_view description);

// The Z step (mm per height unit) for a relief whose heights span depth mm: about 30000 steps at
// most; a depth that cannot be compared takes the finest step.
float ChooseZStep(float depth);

// Opens the file read-only with the record size through the guarded wrappers; true when it is
// open. A failure is reported as the wrappers do; a pending error code from before is kept.
bool ResetFileForReading(TFile& file, std::string_view name, uint32_t recordSize);
// The same for creating (or emptying) the file for writing.
bool RewriteFileForWriting(TFile& file, std::string_view name, uint32_t recordSize);

// The quiet repair of a header read from a file: origins outside +-10000 mm or a Z offset outside
// +-5000 mm set all three to 0; pitches and Z step of 0, of no number, infinite or beyond
// +-10000 mm (pitches) and +-1000 mm (Z step) become 1; a range in mm that is not above 0 or not
// finite becomes -1000 .. 1000 with kind 255. False when the header has more than 32768 columns
// (the rest is repaired, but the header is unusable).
bool RepairReliefHeader(TReliefHeader& header);
// The repair of an int16 header: origins, pitches and Z step as above; a highest height below the
// lowest becomes the full range -32767 .. 32767 with kind 255. True when the range was replaced
// (the command then tells the user, texts 697 and 58).
bool RepairReliefHeaderRange(TReliefHeader& header);
// Reads the first 128 bytes of a relief file of either kind into a zeroed header and repairs it
// quietly; false when the file cannot be opened or is shorter than a header (the header then is
// the repaired zero header: no rows, no columns).
bool ReadReliefFileHeader(std::string_view fileName, TReliefHeader& header);
// A relief file holds a relief when it is longer than its header.
bool IsReliefFileValid(std::string_view fileName);

// The most bytes of heights one relief may hold (a relief is held whole by the kernels).
constexpr uint64_t kMaxReliefBytes = 1073741824;

enum class TReliefSizeCheck : uint8_t {
    Fits,
    NoPoints,    // no rows or no columns
    TooLarge,    // more columns than a row holds, or kMaxReliefBytes of heights or more
    NoDiskSpace, // more bytes than the disk has free
};
// Checks the size a header declares before a relief file of it is made: header and rows of the
// header's kind (float32 for kind 10, int16 otherwise) against the limits and the free bytes (a
// negative count is unknown and not a shortage).
TReliefSizeCheck CheckDeclaredReliefSize(const TReliefHeader& header, int64_t freeBytes);
// The bytes of the relief file the header declares: header and rows.
uint64_t DeclaredReliefFileBytes(const TReliefHeader& header);

// The box a relief covers: X and Y of its first and last points, Z of its lowest and highest
// heights in mm (kind 10 its ZMin and ZMax, other kinds the steps with the Z offset). The first
// record's op is 10, or 0 when a span had to be widened (X or Y below 0.5 mm, Z below 0.005 mm);
// the second record's op is left as it was.
void GetReliefExtents(const TReliefHeader& header, TExtentsPair& pair);
// The same for int16 reliefs with X and Y widened below 0.1 mm, and the Z offset added only when
// asked.
void GetReliefHeaderExtents(const TReliefHeader& header, TExtentsPair& pair, bool addZOffset);

// A relief held in memory, rows in file order (top row first) unless the code that fills it keeps
// generator order. Kind 10 keeps its heights (mm) in FloatRows, every other kind its height steps
// in Rows.
struct TReliefGrid {
    TReliefHeader Header;
    std::vector<std::vector<int16_t>> Rows;
    std::vector<std::vector<float>> FloatRows;
};

// Creates the file and writes header and rows (the last row first with reverse set, for grids
// that keep the bottom row first). Failures set ResultCode.
void WriteReliefGrid(const TReliefGrid& grid, std::string_view fileName, bool reverse);

} // namespace vumo
