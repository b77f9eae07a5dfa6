// The settings menus of the line cut and the relief pattern engraving with their info panels,
// and the steps the two commands are made of.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "state/PhotoSettings.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Shown when a pattern reaches the capacity of its list.
constexpr int16_t kLineCutListFullMessage = 4213;

// The form's name in the menu ("Gerade Linie" for the straight lines, empty outside both
// families).
Str255 LineCutFormText(int16_t form);
// The pattern kind's name (kinds outside 1..9 as kind 0).
Str255 ReliefPatternText(int16_t kind);

// Result 2 after OK (group 27 written, invert cleared), 3 after cancel (group 27 as it was).
void LineCutDialog(uint8_t& result);
// The form menu: entry 1-14, 0 when cancelled.
int ChooseLineCutForm();
// The info panel of the line cut (picture size, depth, engraving width); close it with
// ClosePopupWithCallback.
void ShowLineCutInfo(TPopupWindow& popup, float W, float H, float D, float width);
// Variant 0 with a tool of the table, 1 and 2 with the built-in tool.
void ReliefPatternDialog(int variant, uint8_t& result);
// The pattern menu at (x, y): 0..9, -1 when cancelled.
int ChooseReliefPattern(int16_t x, int16_t y);
void ShowReliefPatternInfo(TPopupWindow& popup, const TPhotoRasterParams& s, float W, float H,
                           float D, float width);

// Mode 1 draws the pattern in the photo view, mode 0 writes it to the file; the picture's relief
// starts at (x0, y0).
void BuildLineCutPattern(int mode, const TPhotoRasterParams& s, std::string_view fileName, float W,
                         float H, float x0 = 0, float y0 = 0);
// Shows why the tool cannot engrave; false then.
bool CheckEngravingTool(const TToolRecord& tool);
// The paths of the stored settings into tool-path layer file 0; depth receives the relief depth.
void MakeLineCutPaths(float& depth);
void MakeReliefPatternPaths(float& depth, int variant);

} // namespace vumo
