// The relief display in the CAD view: relief height fields drawn as lines of palette indices
// (the grey ramp, the slope image, the relief lit from a light), the background relief, the drop
// shadow, grid-point markers, the overlays over the relief and the index arithmetic between world
// points and relief columns and rows.
//
// The line makers are pure: a header, a row reader, the view mapping and the display's settings
// go in, 8-bit lines come out through a sink. The Draw... routines read the files and hand the
// lines to the program's own rasteriser (DrawRaster8).
#pragma once

#include "state/HScreenLayout.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// ---- The mapping between the world and the view ----------------------------------------------

// What the line makers need of the view: the graphic area (pixels, inclusive) and the world
// window fitted into it.
struct TReliefViewMapping {
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    float ScaleX = 1, ScaleY = 1;   // pixels per mm
    float OriginX = 0, OriginY = 0; // world at the left and bottom edge
    float MaxX = 0, MaxY = 0;       // world at the right and top edge
};
// The current CAD view's mapping.
TReliefViewMapping CurrentReliefViewMapping();

// The part of a relief that the view shows: rows counted from the bottom row.
struct TReliefViewWindow {
    int32_t FirstColumn = 0, FirstRow = 0, LastColumn = 0, LastRow = 0;
    int32_t VisibleColumns = 0;
    int32_t FirstPixel = 0; // screen x of the relief's first drawn pixel
    int32_t Span = 0;       // pixels drawn per line, at most kMaxReliefSpan
};
constexpr int kColumnTableSize = 3200;
constexpr int32_t kMaxReliefSpan = 3198;
using TColumnTable = std::array<uint16_t, kColumnTableSize>;

TReliefViewWindow MapReliefToView(const TReliefHeader& header, const TReliefViewMapping& view);
// The relief column of every pixel of the span; the entries past the span hold the last column.
void BuildPixelColumnTable(int32_t span, int32_t columns, int32_t firstPixel, float pitchX,
                           float originX, const TReliefViewMapping& view, TColumnTable& table);
// Index of pixel k: k / scale / pitch, counted from the first visible column.
void BuildScaledColumnTable(int32_t span, int32_t count, TColumnTable& table, float pitch,
                            float scaleX);
// Index of pixel k: k / pixelsPerIndex.
void BuildStretchTable(int32_t span, int32_t count, TColumnTable& table, float pixelsPerIndex);

// ---- Grey values ---------------------------------------------------------------------------

// 65536 palette indices, one per height above the lowest.
using TGreyTable = std::vector<uint8_t>;
TGreyTable MakeGreyTable(int32_t highest, int32_t lowest);
// The table's entry of a height. A height outside lowest .. lowest + 65535 (an empty point below
// a header's lowest height, or a file that disagrees with its header) takes the nearer end of
// the table, never a byte beyond it.
inline uint8_t GreyOfHeight(const TGreyTable& table, int32_t height, int32_t lowest) {
    int32_t i = height - lowest;
    if (i < 0) i = 0;
    if (i > 65535) i = 65535;
    return table[static_cast<size_t>(i)];
}
// The palette index of a height for readouts: round((h - lowest) x factor) + 32, limited to
// 32 .. PaletteSize.
int16_t HeightColourIndex(int32_t height, int32_t lowest, float factor);

// ---- The line makers -----------------------------------------------------------------------

// Reads file row r (0 the top row): count heights from column first into out; false when the
// row cannot be read (past the end of the file).
using TReliefRowFetch =
    std::function<bool(int32_t fileRow, int32_t first, int32_t count, int16_t* out)>;
// Takes one screen line: its y and width pixels of palette indices, starting at x.
using TReliefLineSink =
    std::function<void(int32_t x, int32_t y, const uint8_t* pixels, int32_t width)>;
// Asked after lines that may be cancelled; true ends the drawing.
using TReliefCancel = std::function<bool()>;

// The grey raster (display modes 0, 1, 10, 11): zeroColour >= 0 draws every height of exactly 0
// in that palette colour. True when anything was drawn.
bool MakeReliefGreyLines(const TReliefHeader& header, const TReliefViewMapping& view,
                         int32_t zeroColour, const TReliefRowFetch& read,
                         const TReliefLineSink& sink);
// The grey raster of the rows between two screen lines (all columns), for redrawing a part.
bool MakeReliefGreyLinesBetween(const TReliefHeader& header, const TReliefViewMapping& view,
                                int32_t yFrom, int32_t yTo, const TReliefRowFetch& read,
                                const TReliefLineSink& sink);
// The grey raster with a contrast factor (the background relief) through the scaled table.
bool MakeReliefContrastLines(const TReliefHeader& header, const TReliefViewMapping& view,
                             float contrast, const TReliefRowFetch& read,
                             const TReliefLineSink& sink, const TReliefCancel& cancel);
// The slope image (display mode 2): flat areas bright, steep edges dark; contrastStep 0..5.
bool MakeReliefSlopeLines(const TReliefHeader& header, const TReliefViewMapping& view,
                          uint8_t contrastStep, const TReliefRowFetch& read,
                          const TReliefLineSink& sink, const TReliefCancel& cancel);
// The two-tone image: heights below level bright, the others dark.
bool MakeReliefThresholdLines(const TReliefHeader& header, const TReliefViewMapping& view,
                              int32_t level, const TReliefRowFetch& read,
                              const TReliefLineSink& sink, const TReliefCancel& cancel);

// The light of the shaded display: far to the upper left and high above the relief.
constexpr TVectorRecord kReliefLight{12, -5000.0f, 5000.0f, 10000.0f};
// Rows x columns x 2 bytes from which a relief is too large to be shaded.
constexpr double kShadeLimitBytes = 1073741823.5;
enum class TShadeResult { Shaded, TooLarge, Cancelled, NotShaded, Unreadable };
// Turns the heights of the grid (top row first) into shades 0 .. 22627 (the surface facing the
// light brightest), header minimum 0 and maximum the largest shade. keepZero stores -1 for every
// height of 0 and sets the minimum to -1. A grid of one row or one column is left as it is
// (NotShaded). The rows are split over `threads` (0: the machine's cores), the result the same
// byte for byte; after a cancel the rows finished from the top stay, the next row repeats the
// last of them and the rows after it are shade 0.
TShadeResult ShadeReliefGrid(TReliefGrid& grid, const TVectorRecord& light, bool keepZero,
                             const TReliefCancel& cancel, int threads = 0);
// The lines of a shaded grid; negative values (kept zeros) in zeroColour.
bool MakeShadedGridLines(const TReliefGrid& grid, const TReliefViewMapping& view,
                         int32_t zeroColour, const TReliefLineSink& sink);

// ---- The row preview of an import -----------------------------------------------------------

// While an import writes a relief, its rows appear as a small grey picture from the top left of
// the graphic area: s pixels per point, the smaller of screenHeight / rows and (areaWidth - 1) /
// columns, and a line of trunc(columns x s) pixels for each row at which the lines drawn so far
// are not more than the row's number x s (rows are left out where s < 1; no row gets two lines).
struct TRowPreview {
    double PixelsPerPoint = 0;
    int32_t Span = 0;  // pixels of a line
    int32_t Lines = 0; // lines drawn so far
    int32_t Lowest = 0;
    float Factor = 0; // grey levels per height step, from the header's height range
    TColumnTable Table{};
};
TRowPreview BeginRowPreview(const TReliefHeader& header, int32_t areaWidth, int32_t screenHeight);
// True when the row gets a line: line then holds Span palette indices, R((h - lowest) x factor)
// + GreyRampBase limited to 0 .. 255, and the line is number Lines - 1 from the top.
bool RowPreviewLine(TRowPreview& preview, int32_t row, const int16_t* heights, int32_t count,
                    std::vector<uint8_t>& line);

// ---- Index arithmetic ----------------------------------------------------------------------

// First column, top row, last column, bottom row (rows counted from the top row of the file).
struct TReliefIndexWindow {
    int32_t FirstColumn = 0, TopRow = 0, LastColumn = 0, BottomRow = 0;
};
// The window of the relief between two world points (lower left, upper right). A point's row is
// rows - its index from the bottom (a point on the top row gives 1), limited to 0 .. rows - 1.
TReliefIndexWindow ReliefIndexWindowOf(const TReliefHeader& header, const TH2RRecord& lowerLeft,
                                       const TH2RRecord& upperRight);
void ReliefIndexWindow(std::string_view fileName, const TH2RRecord rect[2],
                       TReliefIndexWindow& window);
void WorkReliefIndexWindow(const TH2RRecord rect[2], TReliefIndexWindow& window);
// Screen point of a grid point (row counted from the top row), as the markers place it.
void GridPointToScreen(const TReliefHeader& header, int32_t column, int32_t row, int32_t& x,
                       int32_t& y);

// ---- Drawing into the CAD view -------------------------------------------------------------

// The relief display's switches of the relief workspace: the relief vector layer and the
// element store "VekArZw.TMP" drawn over the relief.
struct TReliefDisplayState {
    uint8_t ReliefVecShown = 0;
    uint8_t ReliefVec2Shown = 0;
};
extern TReliefDisplayState ReliefDisplay;

// Byte 10 and byte 11 of parameter group 58: the display mode and the slope contrast step.
uint8_t ReadReliefDisplayMode();
uint8_t ReadSlopeContrastStep();

void DrawWorkRelief(); // in the display mode, then the overlays
void DrawWorkReliefGrey();
// The rows between the two corners' screen lines (bottom-left, then top-right).
void DrawWorkReliefGreyRows(const TH2RRecord rect[2]);
void DrawWorkReliefGreyZero(int16_t zeroColour);
void DrawWorkReliefSlope();
void DrawShadedReliefFile(std::string_view fileName, int16_t zeroColour); // -1 plain shading
void DrawReliefHeightThreshold(float height);
void DrawReliefFileContrast(std::string_view fileName);
void DrawBackgroundRelief(std::string_view fileName);
bool BackgroundShadingOn();
// A relief file whole in memory (rows top row first); false when it cannot be read.
bool LoadReliefGridFile(std::string_view fileName, TReliefGrid& grid);
void DrawShadedGrid(const TReliefGrid& grid, int16_t zeroColour = -1);
// One pixel per point from (x1, y1 + 1) on, within the rectangle.
void DrawGridPreview(const TReliefGrid& grid, const TAreaRecord& rect);
void DrawReliefShadow();
void MarkGridPointXor(const TReliefHeader& header, int32_t column, int32_t row, int16_t left,
                      int16_t up, int16_t right, int16_t down);
void MarkGridPointFilled(const TReliefHeader& header, int32_t column, int32_t row, int16_t left,
                         int16_t up, int16_t right, int16_t down, int16_t colour);
void DrawReliefOverlays(); // command 1716
void DrawSelectionOutline();
void DrawSelection();

// The row preview on screen: the view fitted to the grid {0, 0, columns, rows} and its
// background drawn, then each row's line below the one before, within the graphic area.
void BeginImportPreview(const TReliefHeader& header, TRowPreview& preview);
void DrawImportPreviewRow(TRowPreview& preview, int32_t row, const int16_t* heights, int32_t count);

// Installs the relief drawing where the view redraw and the background call it.
void InstallReliefViewDrawing();

} // namespace vumo
