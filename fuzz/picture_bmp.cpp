// BMP pictures of every pixel layout read by our own reader, turned into grey rasters in both modes
// and into an index raster, and written again as BMP and GIF.
#include "fuzz/PictureFuzz.h"

namespace vumo::fuzz::picture_bmp {

void RunInput(const uint8_t* data, size_t size) {
    TPictureBitmap bitmap;
    if (ReadBmpBitmap(data, size, bitmap)) ConvertDecodedPicture(bitmap);
}

std::vector<TSeed> Seeds() {
    return PictureSeeds(TPictureKind::Bmp);
}

VUMO_FUZZ_TARGET(picture_bmp)

} // namespace vumo::fuzz::picture_bmp
