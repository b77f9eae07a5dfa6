// GIF pictures decoded through giflib, turned into grey rasters in both modes and into an index
// raster, and written again as BMP and GIF.
#include "fuzz/PictureFuzz.h"

namespace vumo::fuzz::picture_gif {

void RunInput(const uint8_t* data, size_t size) {
    TPictureBitmap bitmap;
    if (ReadGifBitmap(data, size, bitmap)) ConvertDecodedPicture(bitmap);
}

std::vector<TSeed> Seeds() {
    return PictureSeeds(TPictureKind::Gif);
}

VUMO_FUZZ_TARGET(picture_gif)

} // namespace vumo::fuzz::picture_gif
