// What the three picture targets share: a decoded picture turned into grey rasters in both modes
// and into an index raster, small ones written again, and the test fixtures of one kind as seeds.
#pragma once

#include "fuzz/FuzzTarget.h"
#include "platform/DefaultRecords.h"
#include "platform/PictureBitmap.h"
#include "state/ErrorCodes.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vumo::fuzz {

inline void ConvertDecodedPicture(const TPictureBitmap& bitmap) {
    // The conversions are linear in the pixels: a few bytes can declare a picture of hundreds of
    // megapixels, whose conversion is slow but not wrong. Decoding it is what is fuzzed then.
    if (int64_t{bitmap.width} * bitmap.height > int64_t{4096} * 4096) return;
    int32_t w = 0, h = 0;
    TGreyRows rows;
    for (const bool fine : {false, true}) {
        BitmapToGreyRows(bitmap, fine, w, rows, h);
        FreeGreyRows(w, h, rows);
    }
    TPicturePalette palette{};
    BitmapToIndexRows(bitmap, w, h, palette, rows);
    FreeGreyRows(w, h, rows);
    PendingErrorCode = Code(ErrorCode::None);
    // Small pictures only: the writers are not what is fuzzed here.
    if (int64_t{bitmap.width} * bitmap.height <= 4096) {
        EncodeBmp(bitmap);
        std::vector<uint8_t> out;
        EncodeGif(bitmap, out);
    }
}

// The picture fixtures of the tests of one kind, written by Pillow and ImageMagick.
inline std::vector<TSeed> PictureSeeds(TPictureKind kind) {
    std::vector<TSeed> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(SourceFile("tests/pictures"))) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (PictureKindOf(ext, true) != kind) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), {})});
    }
    return seeds;
}

} // namespace vumo::fuzz
