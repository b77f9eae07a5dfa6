#include "vectordata/HImage.h"

#include "platform/PictureServices.h"
#include "state/ModuleState.h"

#include <cmath>

namespace vumo {

TGreyWeightState GreyWeights;
VUMO_STATE(GreyWeights, Program);

namespace {

float ClampToUnit(float x) {
    if (!(x > 0)) return 0;
    return x > 1 ? 1 : x;
}

// Sets weight `set` and rescales `first` and `second`; when the three then exceed 1, `second`
// takes the remainder when it is the larger, otherwise `first`.
void SetWeight(float& set, float& first, float& second, float x) {
    x = ClampToUnit(x);
    const float a = 1 - set, b = 1 - x;
    set = x;
    // A weight that was 1 leaves nothing to rescale by: the other two share what is left.
    if (a == 0) {
        first = second = b / 2;
        return;
    }
    first = static_cast<float>(double{first} / a * b);
    second = static_cast<float>(double{second} / a * b);
    if (set + first + second > 1) {
        if (second > first)
            second = 1 - set - first;
        else
            first = 1 - set - second;
    }
}

void LoadGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                    int32_t& height) {
    width = height = 0;
    rows.clear();
    TRgbPicture picture;
    if (!LoadPictureFile(fileName, picture) || picture.width <= 0 || picture.height <= 0) return;
    width = picture.width;
    height = picture.height;
    rows.assign(static_cast<size_t>(height), std::vector<int16_t>(static_cast<size_t>(width)));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = picture.pixels[static_cast<size_t>(y) * width + x];
            rows[size_t(y)][size_t(x)] = static_cast<int16_t>(
                WeightedGrey(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), fine));
        }
}

} // namespace

int32_t WeightedGrey(uint8_t red, uint8_t green, uint8_t blue, bool fine) {
    // The weights are single floats, the sum is taken in extended precision.
    const long double f = fine ? 100.0L : 1.0L;
    const long double v = f * blue * 0.11f + f * green * 0.59f + f * red * 0.30f;
    const auto g = static_cast<int32_t>(v);
    return fine ? g : g & 0xFF;
}

void LoadBmpGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height) {
    LoadGreyRaster(fileName, fine, width, rows, height);
}
void LoadGifGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                       int32_t& height) {
    LoadGreyRaster(fileName, fine, width, rows, height);
}
void LoadJpegGreyRaster(const Str255& fileName, bool fine, int32_t& width, TGreyRows& rows,
                        int32_t& height) {
    LoadGreyRaster(fileName, fine, width, rows, height);
}

void FreeGreyRows(int32_t, int32_t, TGreyRows& rows) {
    rows.clear();
    rows.shrink_to_fit();
}

void ResetGreyWeights() {
    GreyWeights = TGreyWeightState{};
}

void SetGreyWeightRed(float weight) {
    TGreyWeightState& w = GreyWeights;
    SetWeight(w.GreyWeightRed, w.GreyWeightGreen, w.GreyWeightBlue, weight);
}

void SetGreyWeightGreen(float weight) {
    // The larger of red and blue takes the remainder, red when it is larger.
    TGreyWeightState& w = GreyWeights;
    SetWeight(w.GreyWeightGreen, w.GreyWeightBlue, w.GreyWeightRed, weight);
}

void SetGreyWeightBlue(float weight) {
    TGreyWeightState& w = GreyWeights;
    SetWeight(w.GreyWeightBlue, w.GreyWeightGreen, w.GreyWeightRed, weight);
}

} // namespace vumo
