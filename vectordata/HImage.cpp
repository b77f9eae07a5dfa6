#include "vectordata/HImage.h"

#include "platform/PictureServices.h"

namespace vumo {

namespace {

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

} // namespace vumo
