// Pictures: BMP, GIF and JPEG files read as grey rasters (by the pictures module and the
// previews) and turned into reliefs with the pitch from their headers, PCX pictures previewed and
// read as reliefs; TIFF height maps imported as reliefs and previewed.
#include "frame/FilePreview.h"
#include "fuzz/FuzzTarget.h"
#include "platform/HGRAF.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/TiffRelief.h"
#include "vectordata/HImage.h"
#include "vectordata/ReliefPictures.h"

namespace vumo::fuzz::pictures {

namespace {

void Grey(void (*load)(const Str255&, bool, int32_t&, TGreyRows&, int32_t&, TPictureRefusal*,
                       const TPictureSizeCheck&),
          const char* name) {
    for (bool fine : {false, true}) {
        int32_t w = 0, h = 0;
        TGreyRows rows;
        load(name, fine, w, rows, h, nullptr, nullptr);
        FreeGreyRows(w, h, rows);
    }
}
} // namespace

void RunInput(const uint8_t* data, size_t size) {
    // The kind is taken from the extension, as the file dialog does; each reader sees every input.
    PutFile("FUZZ.BMP", data, size);
    Grey(LoadBmpGreyRaster, "FUZZ.BMP");
    GreyRasterToRelief("FUZZ.BMP", PictureBmp, "FUZZ.TMR");
    InPreviewBox([] { PreviewPictureFile("FUZZ.BMP", 0, kPreviewBox); });
    PutFile("FUZZ.GIF", data, size);
    Grey(LoadGifGreyRaster, "FUZZ.GIF");
    GreyRasterToRelief("FUZZ.GIF", PictureGif, "FUZZ.TMR");
    InPreviewBox([] { PreviewPictureFile("FUZZ.GIF", 1, kPreviewBox); });
    PutFile("FUZZ.JPG", data, size);
    Grey(LoadJpegGreyRaster, "FUZZ.JPG");
    GreyRasterToRelief("FUZZ.JPG", PictureJpeg, "FUZZ.TMR");
    InPreviewBox([] { PreviewPictureFile("FUZZ.JPG", 2, kPreviewBox); });
    PutFile("FUZZ.PCX", data, size);
    InPreviewBox([] { PreviewPcxFile("FUZZ.PCX", kPreviewBox); });
    ImportPcxToRelief("FUZZ.PCX", "FUZZ.TMR");
    PutFile("FUZZ.TIF", data, size);
    int16_t status = 0;
    ImportReliefPicture("FUZZ.TIF", "FUZZ.TMR", 1, status);
    InPreviewBox([] { PreviewTiffHeightMap("FUZZ.TIF", kPreviewBox); });
}

std::vector<TSeed> Seeds() {
    // Pictures come from an outside tool: make_seeds.sh has ImageMagick write them.
    return {};
}

VUMO_FUZZ_TARGET(pictures)

} // namespace vumo::fuzz::pictures
