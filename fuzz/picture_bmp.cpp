// BMP pictures of every pixel layout read by our own reader, turned into grey rasters in both modes
// and into an index raster, and written again as BMP and GIF.
#include "fuzz/FuzzTarget.h"
#include "platform/DefaultRecords.h"
#include "platform/PictureBitmap.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vumo::fuzz::picture_bmp {

void RunInput(const uint8_t* data, size_t size) {
    TPictureBitmap bitmap;
    if (!ReadBmpBitmap(data, size, bitmap)) return;
    int32_t w = 0, h = 0;
    TGreyRows rows;
    for (const bool fine : {false, true}) {
        BitmapToGreyRows(bitmap, fine, w, rows, h);
        FreeGreyRows(w, h, rows);
    }
    TPicturePalette palette{};
    BitmapToIndexRows(bitmap, w, h, palette, rows);
    FreeGreyRows(w, h, rows);
    PendingErrorCode = 0;
    // Small pictures only: the writers are not what is fuzzed here.
    if (int64_t{bitmap.width} * bitmap.height <= 4096) {
        EncodeBmp(bitmap);
        std::vector<uint8_t> out;
        EncodeGif(bitmap, out);
    }
}

// The picture fixtures of the tests, written by Pillow and ImageMagick.
std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(SourceFile("tests/pictures"))) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (PictureKindOf(ext, true) != TPictureKind::Bmp) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), {})});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(picture_bmp)

} // namespace vumo::fuzz::picture_bmp
