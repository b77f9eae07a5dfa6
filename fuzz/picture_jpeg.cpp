// JPEG pictures decoded through libjpeg, turned into grey rasters in both modes and into an index
// raster, and written again as BMP and GIF.
#include "fuzz/PictureFuzz.h"

namespace vumo::fuzz::picture_jpeg {

void RunInput(const uint8_t* data, size_t size) {
    TPictureBitmap bitmap;
    if (ReadJpegBitmap(data, size, bitmap)) ConvertDecodedPicture(bitmap);
}

std::vector<TSeed> Seeds() {
    return PictureSeeds(TPictureKind::Jpeg);
}

VUMO_FUZZ_TARGET(picture_jpeg)

} // namespace vumo::fuzz::picture_jpeg
