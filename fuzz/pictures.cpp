// Pictures: BMP, GIF and JPEG files read as grey rasters (by the pictures module and the
// previews) and PCX previews; TIFF height maps imported as reliefs and previewed.
#include "frame/FilePreview.h"
#include "fuzz/FuzzTarget.h"
#include "pictures/HImage.h"
#include "platform/HGRAF.h"
#include "relief/core/TiffRelief.h"

namespace vumo::fuzz {

namespace {
const TButtonRect kBox{1, 100, 100, 300, 200};

template <class Fn> void InBox(Fn draw) {
    SetViewPort(kBox.x1, kBox.y1, kBox.x2, kBox.y2);
    draw();
    ResetViewPort();
}

void Grey(void (*load)(const Str255&, bool, int32_t&, TGreyRows&, int32_t&), const char* name) {
    for (bool fine : {false, true}) {
        int32_t w = 0, h = 0;
        TGreyRows rows;
        load(name, fine, w, rows, h);
        FreeGreyRows(w, h, rows);
    }
}
} // namespace

void RunInput(const uint8_t* data, size_t size) {
    // The kind is taken from the extension, as the file dialog does; each reader sees every input.
    PutFile("FUZZ.BMP", data, size);
    Grey(LoadBmpGreyRaster, "FUZZ.BMP");
    InBox([] { PreviewPictureFile("FUZZ.BMP", 0, kBox); });
    PutFile("FUZZ.GIF", data, size);
    Grey(LoadGifGreyRaster, "FUZZ.GIF");
    InBox([] { PreviewPictureFile("FUZZ.GIF", 1, kBox); });
    PutFile("FUZZ.JPG", data, size);
    Grey(LoadJpegGreyRaster, "FUZZ.JPG");
    InBox([] { PreviewPictureFile("FUZZ.JPG", 2, kBox); });
    PutFile("FUZZ.PCX", data, size);
    InBox([] { PreviewPcxFile("FUZZ.PCX", kBox); });
    PutFile("FUZZ.TIF", data, size);
    int16_t status = 0;
    ImportReliefPicture("FUZZ.TIF", "FUZZ.TMR", 1, status);
    InBox([] { PreviewTiffHeightMap("FUZZ.TIF", kBox); });
}

std::vector<TSeed> Seeds() {
    // Pictures come from an outside tool: make_seeds.sh has ImageMagick write them.
    return {};
}

} // namespace vumo::fuzz
