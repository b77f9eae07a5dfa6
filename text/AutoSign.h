// The automatic sign layout (command 1319): the plate and its margins, the single-sign, column
// and matrix layouts, the text entry, the width fit of the lines and the sign layout files
// ".SLA".
#pragma once

#include "text/SignLayout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// Layout flags of the menu: 1 single sign, 2 columns, 4 matrix, 128 a matrix file just loaded.
enum : uint8_t { SignFlagLines = 1, SignFlagColumns = 2, SignFlagMatrix = 4, SignFlagLoaded = 128 };

// The width fit of the lines of the set: the first sign only, or all lines by the fit mode and
// scope of the settings. W is the usable width of a sign.
void FitSignLineWidths(TTextLineSet& set, const TSignSettings& s, bool firstSignOnly);

// ---- Sign layout files -------------------------------------------------------------------
#pragma pack(push, 1)
struct TSignLinesRecord {
    float Width, Height, MarginLeft, MarginBottom, MarginRight, MarginTop;
    int32_t LineCount;
    float LetterShare;
    char Alignment;
    ShortString<40> FontName;
};
static_assert(sizeof(TSignLinesRecord) == 74, "TSignLinesRecord is 74 bytes");
struct TColumnLayoutRecord {
    float Width, Height, MarginLeft, MarginBottom, MarginRight, MarginTop;
    int32_t Columns, Rows;
    float HeaderHeight, HeaderGap, FooterGap, FooterHeight;
    float RowHeight, RowGap;
    ShortString<40> FontName;
};
static_assert(sizeof(TColumnLayoutRecord) == 97, "TColumnLayoutRecord is 97 bytes");
#pragma pack(pop)
constexpr size_t kSignMatrixRecordSize = 40; // TSignSettings bytes 106-145

// The bytes of a layout file of the kind (1 single sign, 2 columns, 4 matrix); empty when the
// table it needs does not exist.
std::string SignLayoutFileBytes(int kind, const TSignSettings& s, const TSignLayout& layout);
// Reads a layout file into the settings and the layout only when every count fits its table and
// the file holds exactly what its counts say; the new layout flags (0: not a layout file, -1:
// damaged, nothing changed).
int LoadSignLayoutBytes(std::string_view bytes, TSignSettings& s, TSignLayout& layout);

// The default text line (parameter group 38) as the starting values of new sign lines.
TTextLine DefaultSignLine();
// The view background, the plate frame and all text lines.
void RedrawSignPlate();

// ---- Commands ------------------------------------------------------------------------------
void RunAutoSignLayoutMenu(); // 1319
bool EditSignBorders();
void EditSignLayoutOptions();
bool RunSignLineLayout(int32_t sign, int32_t count);
bool RunColumnSignLayout();
bool LayoutSignColumns(); // the matrix
// The signs of the matrix on its plate, numbered, with their borders.
void PreviewSignMatrix(const TSignSettings& s);
void SignLayoutFileMenu(uint8_t& flags);
// Lays out the lines of the loaded kind (no lines for a matrix file).
void LayOutLoadedSignLayout(int flags);

} // namespace vumo
