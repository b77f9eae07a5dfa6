// Pictures as grey rasters: BMP, GIF and JPEG files converted into rows of 16-bit grey values,
// 0 black to 255 white, row 0 the top row of the picture.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <vector>

namespace vumo {

using TGreyRows = std::vector<std::vector<int16_t>>;

// Load the picture and convert it; width and height 0 (and no rows) when it cannot be loaded.
// fine is the fine flag of the conversion (hundredths for colour pictures); the previews pass 0.
void LoadBmpGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height);
void LoadGifGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height);
void LoadJpegGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                        int32_t& height);
void FreeGreyRows(int32_t width, int32_t height, TGreyRows& rows);

// The grey value of a colour with the default weights 0.30 red, 0.59 green, 0.11 blue,
// truncated (white gives 254); fine: in hundredths.
int32_t WeightedGrey(uint8_t red, uint8_t green, uint8_t blue, bool fine);

// The colour-to-grey weights of picture conversions, kept for the whole run.
struct TGreyWeightState {
    float GreyWeightRed = 0.30f, GreyWeightGreen = 0.59f, GreyWeightBlue = 0.11f;
};
extern TGreyWeightState GreyWeights;
// The standard weights 0.30, 0.59, 0.11.
void ResetGreyWeights();
// Each sets one weight (clamped to 0 .. 1; not a number counts as 0) and rescales the other two
// by (1 - new) / (1 - old); when the three then add up to more than 1, the larger of the two
// rescaled weights takes what is left.
void SetGreyWeightRed(float weight);
void SetGreyWeightGreen(float weight);
void SetGreyWeightBlue(float weight);

} // namespace vumo
