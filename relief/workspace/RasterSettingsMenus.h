// The settings menus of the raster cut and the dither engraving: icon menus over working copies of
// the raster settings, with an info popup beside them that tells the picture's size, the depth
// and the number of cells the settings give.
#pragma once

#include "platform/D_Fenster.h"
#include "state/PhotoSettings.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The raster cut menu keeps tip width w, cell pitch r and grey levels N in step:
// N = (r / 2w)^2, N at most 31000, r at least 4w when the menu closes.
constexpr float kRasterMostLevels = 31000;

struct TRasterCellEdit {
    float TipWidth = 0; // w
    float Pitch = 0;    // r
    float Levels = 0;   // N
};
// A new tip width: N follows; when it would pass its limit the pitch gives way.
void RasterTipWidthChanged(TRasterCellEdit& c);
// A new pitch: N follows; when it would pass its limit the tip width gives way.
void RasterPitchChanged(TRasterCellEdit& c);
// The menu's close: r at least 4w, then N from both.
void CloseRasterCellEdit(TRasterCellEdit& c);
// The full depth of a cell (r - w) / tan(angle), and the dither dot's cut width
// w + 2 x depth x tan(angle); a tangent of 0 degrees counts as 0.
float RasterCellDepth(float pitch, float tipWidth, float angle);
float DitherCutWidth(float tipWidth, float angle, float depth);

// The names of the methods in the menus: texts 1484, 1486, 1485, 3488 for methods 1-4; text 1260
// with the dot count for 8-10; empty for the others.
Str255 RasterMethodText(int method);
Str255 DitherMatrixText(int method);
// Text 100 for a set flag, 101 for a clear one.
Str255 YesNoWord(uint8_t flag);

// Menu results.
enum : uint8_t { RasterMenuAccepted = 2, RasterMenuCancelled = 3 };

// The photo settings menus end in help and OK. A choice counted from the first entry after the
// values: 1 shows the help topic and the menu goes on (0), 2 accepts; anything else (Esc, a
// click beside the menu) cancels.
uint8_t SettingsMenuEnd(int pastValues, int16_t helpTopic);

// The two menus on a working copy of the settings; 2 accepted, 3 cancelled (the copy may still
// have changed).
uint8_t EditRasterSettings(TPhotoRasterParams& params);
uint8_t EditDitherSettings(TPhotoRasterParams& params);

// The info popup: 13 text lines at the right edge of the screen.
void OpenRasterInfoPopup(TPopupWindow& popup, const Str255& title);
// The picture's size, depth D and cell counts for a cell of size C, then four lines of text.
struct TRasterInfo {
    float Width = 0, Height = 0; // mm
    float Cell = 0, Depth = 0;
    bool ShowProduct = false;
    Str255 Lines[4];
};
void DrawRasterInfoPanel(const TPopupWindow& popup, const Str255& title, const TRasterInfo& info);

} // namespace vumo
