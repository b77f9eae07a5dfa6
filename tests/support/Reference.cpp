#include "tests/support/Reference.h"
#include "tests/support/Paths.h"

#include "platform/host/HostPng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vumo::test {

bool MatchReferencePicture(const host::Framebuffer& fb, const std::string& reference) {
    const std::filesystem::path path = std::filesystem::path(::vumo::test::SourceDir()) / reference;
    if (std::getenv("VUMO_WRITE_REFERENCE")) {
        EXPECT_TRUE(host::WritePng(fb, path.string()));
        return false;
    }
    host::Framebuffer ref;
    if (!host::ReadPng(path.string(), ref)) {
        ADD_FAILURE() << "cannot read the reference " << path;
        return true;
    }
    EXPECT_EQ(ref.width, fb.width);
    EXPECT_EQ(ref.height, fb.height);
    if (ref.width != fb.width || ref.height != fb.height) return true;
    int differing = 0;
    for (size_t i = 0; i < ref.pixels.size(); ++i) differing += ref.pixels[i] != fb.pixels[i];
    if (differing) {
        const auto actual =
            std::filesystem::temp_directory_path() / (path.stem().string() + "-actual.png");
        host::WritePng(fb, actual.string());
        ADD_FAILURE() << differing << " pixels differ from " << reference
                      << "; the picture drawn is " << actual;
    }
    return true;
}

host::Framebuffer CutPicture(const host::Framebuffer& fb, int x1, int y1, int x2, int y2) {
    host::Framebuffer part;
    part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) part.Row(y - y1)[x - x1] = fb.At(x, y);
    return part;
}

} // namespace vumo::test
