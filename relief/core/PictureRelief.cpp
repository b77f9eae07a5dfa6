#include "relief/core/PictureRelief.h"

#include "platform/FrameServices.h"

#include <cmath>

namespace vumo {

void BuildBmpHeader(TBmpHeader& h, int32_t width, int32_t height, float pitchY, float pitchX) {
    h = TBmpHeader{};
    h.Magic[0] = 'B', h.Magic[1] = 'M';
    h.ImageSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    h.FileSize = h.ImageSize + 1078;
    h.PixelOffset = 1078;
    h.InfoSize = 40;
    h.Width = width, h.Height = height;
    h.Planes = 1, h.BitCount = 8;
    h.PixelsPerMetreX = static_cast<int32_t>(std::lround(1000.0 / pitchX));
    h.PixelsPerMetreY = static_cast<int32_t>(std::lround(1000.0 / pitchY));
    h.ColoursUsed = 256;
}

void AskBmpFileName(Str255& name, uint8_t mode) {
    constexpr int16_t kPictureFolderGroup = 10;
    name = ChooseFileInGroupFolder(kPictureFolderGroup, ".BMP", 0, mode);
}

} // namespace vumo
