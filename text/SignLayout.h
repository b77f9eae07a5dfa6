// Sign plates laid out automatically: the sign settings (parameter group 68), the line table of a
// single sign and the column table of a column sign, the border styles drawn around signs, the
// two line writers that turn a layout into text lines, and the sign matrix that repeats a sign on
// a larger plate. Everything here works on the text lines in memory (TTextLineSet); the commands
// load and store "HS01.TMP" around it.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Parameter group 68.
struct TSignSettings {
    static constexpr int16_t kGroup = 68;
    float Width = 100, Height = 100;
    float MarginLeft = 10, MarginBottom = 11, MarginRight = 10, MarginTop = 9;
    ShortString<40> FontName = "G1500010.HZE";
    int32_t LineCount = 4;
    float LetterShare = 45; // percent of the usable height
    char Alignment = 'Z';   // 'L', 'Z' centred, 'R'
    int32_t EntryFirst = 0, EntryLast = 0;
    int32_t Columns = 3, Rows = 5;
    float HeaderHeight = 0, HeaderGap = 0, FooterGap = 0, FooterHeight = 0;
    float PlateWidth = 100, PlateHeight = 100;
    float PlateLeft = 5, PlateBottom = 5, PlateRight = 5, PlateTop = 5;
    float GapX = 5, GapY = 5;
    int16_t BorderStyle = 0;
    int16_t BorderLayer = 8;
    int32_t SignCount = 1;
    int32_t MatrixEntryFirst = 0, MatrixEntryLast = 0;
    int16_t NumberedEntry = 1;
    int16_t FitMode = 1;  // 1 squeeze each line, 2 one factor, 3 one factor per height
    int16_t FitScope = 1; // 1 each sign by itself, 2 all lines together
    int16_t MatrixOrder = 1;
};
static_assert(sizeof(TSignSettings) == 162 && offsetof(TSignSettings, FontName) == 24 &&
                  offsetof(TSignSettings, LineCount) == 65 &&
                  offsetof(TSignSettings, Alignment) == 73 &&
                  offsetof(TSignSettings, Columns) == 82 &&
                  offsetof(TSignSettings, HeaderHeight) == 90 &&
                  offsetof(TSignSettings, PlateWidth) == 106 &&
                  offsetof(TSignSettings, BorderStyle) == 138 &&
                  offsetof(TSignSettings, SignCount) == 142 &&
                  offsetof(TSignSettings, NumberedEntry) == 154 &&
                  offsetof(TSignSettings, MatrixOrder) == 160,
              "TSignSettings is parameter group 68");

struct TSignLineEntry {
    float Weight = 1.0f;
    float Height = 0;
    uint8_t HeightFixed = 0;
    float Gap = 0; // half above, half below the line
    uint8_t GapFixed = 0;
};
static_assert(sizeof(TSignLineEntry) == 14 && offsetof(TSignLineEntry, Gap) == 9,
              "TSignLineEntry is 14 bytes");

struct TSignColumnEntry {
    float Width = 0;
    uint8_t WidthFixed = 0;
    float Gap = 0; // after the column
    uint8_t GapFixed = 0;
    char Alignment = 'Z';
};
static_assert(sizeof(TSignColumnEntry) == 11 && offsetof(TSignColumnEntry, Gap) == 5 &&
                  offsetof(TSignColumnEntry, Alignment) == 10,
              "TSignColumnEntry is 11 bytes");
#pragma pack(pop)

constexpr int32_t kSignLineEntries = 4001;
constexpr int32_t kSignColumnEntries = 101;
constexpr int32_t kMaxSignLines = 4000;
constexpr int32_t kMaxSignColumns = 100;
// The placeholder text of a line not typed yet: one character of code 1.
constexpr char kSignPlaceholder = '\x01';

// The layout that lives from its first use to the end of the run: the two tables (empty until
// their layout first runs), their reset marks, the row height and gap of the column layout, the
// column share, the saved plate, the borders mark and the kind of sign the matrix repeats.
struct TSignLayout {
    std::vector<TSignLineEntry> Lines;     // kSignLineEntries when allocated
    std::vector<TSignColumnEntry> Columns; // kSignColumnEntries when allocated
    bool ResetLines = true, ResetColumns = true;
    float RowHeight = 0, RowGap = 0;
    float ColumnShare = 0;
    float PlateX0 = 0, PlateY0 = 0, PlateX1 = 100, PlateY1 = 100;
    bool BordersSet = false;
    int16_t MatrixKind = 0; // 0 repeats the single sign, 1 the column layout
};
struct TSignLayoutState {
    bool Allocated = false;
    TSignLayout Layout;
};
extern TSignLayoutState SignLayoutState;
// Creates the layout on first use (the saved plate from the work area); its record.
TSignLayout& AllocSignLayout();
void DestroySignLayout();

// The text lines of "HS01.TMP" in memory.
struct TTextLineSet {
    TTextHeader Header;
    std::vector<TTextLine> Lines;
};
// Loads the header and the lines (up to the header's count; a line cut short ends the list).
TTextLineSet LoadTextLineSet();
// Writes the header (count = the lines) and the lines; "HS01.TMP" ends behind them.
void SaveTextLineSet(TTextLineSet& set);

float SignUsableWidth(const TSignSettings& s);
float SignUsableHeight(const TSignSettings& s);

// ---- Borders -------------------------------------------------------------------------------
// The records of border style 1 (frame), 2 (corner marks) or 3 (corner points) of a rectangle;
// no records for other styles.
std::vector<TVectorRecord> SignBorderRecords(int16_t style, float x0, float y0, float x1, float y1);
// Draws the border in the colour code and appends it to the layer file when one is named.
void DrawSignBorder(int16_t style, const Str255& layerFile, int16_t colour, float x0, float y0,
                    float x1, float y1);
// The style's name cut to 8 characters and padded with blanks in front.
Str255 BorderStyleName(int16_t style);
// The fills of the line frames, of the line boxes of a preview and of its plate.
constexpr uint32_t kSignFrameFill = 240u | (235u << 8) | (235u << 16);
constexpr uint32_t kSignBoxFill = 255u | (210u << 8) | (210u << 16);
constexpr uint32_t kSignPlateFill = 210u | (255u << 8) | (210u << 16);
constexpr uint32_t kSignMatrixFill = 230u | (230u << 8) | (255u << 16);
constexpr uint32_t kSignNoFill = 0xFF000000u; // the box is outlined only
// A line's box filled and outlined; when it is more than 9 pixels high on the screen also its
// number ("<001>"), the marker of its alignment ('L', 'Z', 'R'; none for others) and, where
// there is room, its size in mm.
void DrawSignLineBox(float x0, float y0, float x1, float y1, uint32_t fill, int32_t number,
                     char alignment, bool withSize);
// The frames of the text lines with their numbers ("<001>"), for typing their texts.
void DrawSignLineFrames();
// The view background and the plate (0, 0)-(width, height) of the work area, light green,
// outlined.
void DrawSignPlate(float width, float height);
// The four margins of a sign as dimension lines with their values.
void DrawSignMarginDimensions(const TSignSettings& s);
// The plate of one sign with the boxes of its lines from the line table, or of its header,
// cells and footer from the column table, and its margins; the view must show the plate.
void DrawSignLinePreview(const std::vector<TSignLineEntry>& table, const TSignSettings& s);
void DrawColumnLayoutPreview(const std::vector<TSignColumnEntry>& table, const TSignSettings& s,
                             float rowHeight, float rowGap);
bool ChooseSeriesBorderStyle(int16_t x, int16_t y, int16_t& style);
bool ChooseMatrixBorderStyle(int16_t x, int16_t y, int16_t& style);

// ---- Where the lines go --------------------------------------------------------------------
struct TSignLinePlace {
    float X = 0, Y = 0, Height = 0, Pitch = 0, FieldWidth = 0;
    char Alignment = 'Z';
};
// Line i (from 0) of a single sign at origin (ox, oy) from the line table.
TSignLinePlace SignLinePosition(const TSignSettings& s, const std::vector<TSignLineEntry>& table,
                                int32_t i, float ox, float oy);
// The number of lines of a column sign: cells, plus header and footer when they have a height.
int32_t ColumnLineCount(const TSignSettings& s);
// Line a (from 0) of a column sign at origin (ox, oy).
TSignLinePlace ColumnLinePosition(const TSignSettings& s,
                                  const std::vector<TSignColumnEntry>& table, float rowHeight,
                                  float rowGap, int32_t a, float ox, float oy);

// ---- The line writers ----------------------------------------------------------------------
// The lines of one sign: existing lines keep their texts (an empty one gets the placeholder) and
// move into place, the others are appended from the default line; the set ends behind the sign.
void LayOutSignLines(TTextLineSet& set, const std::vector<TSignLineEntry>& table,
                     const TSignSettings& s, const TTextLine& defaults, int16_t layer);
void LayOutColumnLines(TTextLineSet& set, const std::vector<TSignColumnEntry>& table,
                       const TSignSettings& s, float rowGap, float rowHeight,
                       const TTextLine& defaults);

// ---- The line table ------------------------------------------------------------------------
void ResetSignLineTable(std::vector<TSignLineEntry>& t, const TSignSettings& s);
void DistributeLineHeights(std::vector<TSignLineEntry>& t, const TSignSettings& s);
void RescaleLineTable(std::vector<TSignLineEntry>& t, const TSignSettings& s);
// The edits of one line; false when the totals could not be kept (the table stays as computed).
bool SetLineWeight(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float w);
bool SetLineHeight(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float h);
bool SetLineGapRatio(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float r);
bool SetLineGap(std::vector<TSignLineEntry>& t, const TSignSettings& s, int32_t k, float g);

// ---- The column table ----------------------------------------------------------------------
// The height the rows share: the usable height less header and footer with their gaps.
float ColumnRowsHeight(const TSignSettings& s);
void ResetColumnTable(std::vector<TSignColumnEntry>& t, TSignSettings& s, float share);
// Row height and gap from the letter share; one row has no gap.
void SetColumnLetterShare(const TSignSettings& s, float& rowHeight, float& rowGap);
// Row gap from an edited row height; false (height cut to 99 %) when the share would pass 99.
bool SetRowHeight(const TSignSettings& s, float& rowHeight, float& rowGap);
// The other widths and gaps give way; false (and w or g cut) when they cannot pay for it.
bool SetColumnWidth(std::vector<TSignColumnEntry>& t, const TSignSettings& s, int32_t k, float& w);
bool SetColumnGap(std::vector<TSignColumnEntry>& t, const TSignSettings& s, int32_t k, float& g);

// ---- The matrix ----------------------------------------------------------------------------
struct TMatrixCapacity {
    int32_t Columns = 0, Rows = 0;
};
TMatrixCapacity MatrixCapacity(const TSignSettings& s);
// Lowers the number of signs to what fits; true when it did.
bool ClampMatrixCount(TSignSettings& s);
// The lower left corners of the signs in the walk of the matrix order.
std::vector<std::pair<float, float>> MatrixSignOrigins(const TSignSettings& s);
// The cutting lines between the signs from their border corners (move, line pairs).
std::vector<TVectorRecord> MatrixCuttingLines(const std::vector<std::pair<float, float>>& corners,
                                              float w, float h);
struct TMatrixResult {
    int32_t Signs = 0;
    bool LineLimit = false;             // more than 4000 lines: the last sign was cut
    std::vector<TVectorRecord> Borders; // border records of styles 1-3, or the cutting lines
};
// Lays out the lines of every sign of the matrix; nothing when there are no lines yet.
TMatrixResult BuildSignMatrix(TTextLineSet& set, const TSignLayout& layout, const TSignSettings& s,
                              const TTextLine& defaults, int16_t layer);

} // namespace vumo
