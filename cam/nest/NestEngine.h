// The raster nesting engine: the sheet and each part rasterised into cells of one pitch (0 free,
// 100 occupied), the parts taken one at a time in a chosen order, every allowed rotation tried
// at its lowest, then leftmost free position, and the rotation that keeps the layout most
// compact to the left placed. Each part is enlarged first by the tool's width and the contour
// offset, so that parts placed cell to cell keep that distance.
#pragma once

#include "state/ErrorCodes.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Parameter group 82.
struct TNestingSettings {
    static constexpr int16_t kGroup = 82;
    int32_t Tool;         // entry of the tool table that cuts the parts, 0 .. 199
    int32_t TargetLayer;  // layer of the nested parts
    float ContourOffset;  // extra distance around each part, mm
    float Margin;         // sheet margin, mm
    int32_t RotationStep; // 1 none, 2 180, 3 90, 4 45, 5 30, 6 20, 7 10 degrees
    int32_t Accuracy;     // raster accuracy 1 .. 4
    int32_t SearchStep;   // cells, derived from the accuracy
    int32_t SheetSize;    // 1 fixed, 2 grows in X and Y, 3 in X, 4 in Y
    int32_t Order;        // 1 largest box area first, 2 widest, 3 tallest
};
static_assert(sizeof(TNestingSettings) == 36 && offsetof(TNestingSettings, ContourOffset) == 8 &&
                  offsetof(TNestingSettings, RotationStep) == 16 &&
                  offsetof(TNestingSettings, Order) == 32,
              "parameter group 82 holds the nesting settings");

// One part of the loaded part file.
struct TPartEntry {
    uint8_t State; // 1 waiting to be placed, 0 taken
    int32_t First; // index of its first line record
    int32_t Count; // number of line records
    TExtentsPairH2R Box;
    float Area, Width, Height;
};
#pragma pack(pop)
static_assert(sizeof(TPartEntry) == 39, "a part entry is 39 bytes");

constexpr int32_t kMaxNestParts = 65536;
constexpr int16_t kNestCellFull = 100;

// Engine errors in PendingErrorCode.
enum : int32_t {
    NestRasterTooLarge = Code(ErrorCode::NestRasterTooLarge),
    NestPartFitsNowhere = Code(ErrorCode::NestPartFitsNowhere),
    NestOutlineTooShort = Code(ErrorCode::NestOutlineTooShort),
    NestOffsetTooLarge = Code(ErrorCode::NestOffsetTooLarge)
};

// A raster of 16-bit cells; row 0 at the origin's Y, cell (i, j) at (origin + j p, origin + i p).
struct TNestRaster {
    int32_t Rows = 0, Columns = 0;
    float Pitch = 1, OriginX = 0, OriginY = 0;
    std::vector<int16_t> Cells;
    int16_t* Row(int32_t i) { return Cells.data() + static_cast<size_t>(i) * Columns; }
    const int16_t* Row(int32_t i) const { return Cells.data() + static_cast<size_t>(i) * Columns; }
};

// What one run did.
struct TNestResult {
    float WidthUse = 0, HeightUse = 100;
    int32_t Placed = 0;   // parts placed
    int32_t Unplaced = 0; // parts that fit nowhere (the run stops at the first)
};

// The derived values of a run.
float NestPitch(int32_t accuracy);
int32_t NestRotations(int32_t rotationStep);
int32_t NestSearchStep(int32_t settingsStep);

// Fills the table from the loaded part file (op 12 becomes op 10 in the records); the last
// index used.
int32_t BuildPartTable(std::vector<TVectorRecord>& records, std::vector<TPartEntry>& table);

// A raster over the box at the pitch, every cell 0; false (error 300) above 32768 cells a side.
bool CreateNestRaster(TNestRaster& raster, float x1, float y1, float x2, float y2, float pitch);
// Sets the cells inside the closed outline (op 11 starts, op 10 lines: the first outlineCount
// records) to 100; holes stay free.
void RasterizePart(TNestRaster& raster, const std::vector<TVectorRecord>& records,
                   int32_t outlineCount, const TExtentsPairH2R& box);
// The lowest, then leftmost position where the part fits on the sheet; false when none.
bool FindFreePosition(const TNestRaster& sheet, const TNestRaster& part, int32_t step, int32_t& row,
                      int32_t& column);
int64_t ScorePlacement(const TNestRaster& sheet, const TNestRaster& part, int32_t row,
                       int32_t column);
void CommitPart(TNestRaster& sheet, const TNestRaster& part, int32_t row, int32_t column);
void SheetUse(const TNestRaster& sheet, float& widthUse, float& heightUse);

// Places the parts of the table on the sheet box and appends the placed parts to the target
// file (none for an empty name); colour above 0 draws them. Errors in PendingErrorCode.
TNestResult RunNestingEngine(const TNestingSettings& settings, std::vector<TVectorRecord>& records,
                             std::vector<TPartEntry>& table, int32_t last,
                             const TExtentsPairH2R& sheet, int16_t colour,
                             const Str255& targetFile);
// Sheet sizes 2-4: trial runs that grow or shrink the work area, then the run into the layer.
TNestResult GrowSheetAndNest(const TNestingSettings& settings, std::vector<TVectorRecord>& records,
                             std::vector<TPartEntry>& table, int32_t last,
                             const Str255& targetFile);
void DrawSheetFrame(const TExtentsPairH2R& box, float margin, int mode, int16_t colour);

} // namespace vumo
