// Picture archives (the installation's "Resourc0.DAT" and its kind): the directory read, every
// entry read and decoded as the icons and dialog pictures are.
#include "fuzz/FuzzTarget.h"
#include "platform/PictureArchive.h"
#include "platform/host/HostPng.h"

namespace vumo::fuzz::picture_archive {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.DAT", data, size);
    TPictureArchive archive;
    if (!OpenPictureArchive("FUZZ.DAT", archive)) return;
    FindPictureEntry(archive, "OPEN");
    const int count = static_cast<int>(std::min<size_t>(archive.Entries.size(), 64));
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes;
        if (!ReadPictureEntry(archive, i, bytes)) continue;
        host::Framebuffer picture;
        host::DecodeBmp(bytes.data(), bytes.size(), picture);
    }
}

std::vector<TSeed> Seeds() {
    return {{"pictures.dat", GetFile("TLVBiPrg.DAT")}};
}

VUMO_FUZZ_TARGET(picture_archive)

} // namespace vumo::fuzz::picture_archive
