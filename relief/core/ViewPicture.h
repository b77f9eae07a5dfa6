// Three small tools of the relief view: the view picture export (what the CAD view shows, the
// part over the work area or the whole graphic area, written as an 8-bit palette BMP with the
// drawing palette), the colour and shade dialog (the colour-to-grey weights of picture
// conversions and a shading profile preview) and the level-line view of the working relief.
#pragma once

#include "platform/H3SYS_draw.h"
#include "relief/core/ReliefDisplay.h"
#include "state/HScreenLayout.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

enum : uint8_t { ViewPictureWorkArea = 1, ViewPictureGraphicArea = 2 };

// The icon menu of the export: the work area or the whole graphic area.
void ExportViewPictureMenu();
// Asks for the file name and writes the picture of the kind; nothing without a name or when
// the work area covers less than 2 pixels either way.
void ExportViewPicture(uint8_t kind);
// The screen rectangle (both corners included) as a picture, rows from the bottom up; Esc
// between rows ends the picture early.
void ExportScreenRectBmp(std::string_view file, const TAreaRecord& rect);

// ---- The colour and shade dialog ------------------------------------------------------------

// The weights in percent and the two shade angles (degrees) the dialog shows and edits.
struct TColourShadeValues {
    float StartAngle = 45, EndAngle = 45;
};
// The icon menu's entry texts for the current weights and the angles, in menu order.
std::vector<Str255> ColourShadeEntries(const TColourShadeValues& v);
// Sets the weight of entry 1 (red), 2 (green) or 3 (blue) from a percent value; entry 4 restores
// the standard weights. The other two weights follow the weight rule of the setters.
void ApplyColourShadeWeight(int entry, float percent);
// The shade preview's shape (type 0, sizes 1, 0 and 1, tangent angles start and -(90 - end)),
// scaled into the box x1 .. x2, y1 .. y2 with the lowest Y at most 0: the screen points of its
// records; none when the shape cannot be built.
std::vector<TPoint32> ColourShadePreviewPoints(const TColourShadeValues& v, int16_t x1, int16_t y1,
                                               int16_t x2, int16_t y2);
// The dialog: the weights and the shade angles in an icon menu beside the preview.
void ColourShadeDialog();

// ---- The level-line view --------------------------------------------------------------------

enum : uint8_t { kLevelMapBackground = 240, kLevelMapLine = 42 };
constexpr int32_t kLevelMapSteps = 50;
// A map of palette indices, row 0 the top line.
struct TLevelMap {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    uint8_t At(int32_t x, int32_t y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + x];
    }
};
// Reads the next row of the relief (Columns heights, top row first); false past the last row,
// which leaves out as it was.
using TReliefNextRow = std::function<bool(int16_t* out)>;
// The relief fitted into width x height pixels as 50 height levels whose borders are drawn in
// kLevelMapLine over kLevelMapBackground. Only the background for a relief without rows or
// columns or without a height range; a cancel ends the map with the rows drawn so far.
TLevelMap MakeReliefLevelMap(const TReliefHeader& header, int32_t width, int32_t height,
                             const TReliefNextRow& next, const TReliefCancel& cancel);
// The level map of the working relief in the graphic area (2-pixel margin) over the view
// background; Esc ends it early.
void DrawReliefLevelLines();

} // namespace vumo
