/*
 * Compares pictures pixel by pixel, with a PNG of the source tree or with one another, and turns
 * differences into test failures. Sizes are compared before pixels, since the loops index both
 * pictures alike. ChangedRect finds the area that differs, and ExpectChangedAroundCentre judges
 * where it lies on the screen.
 */
#include "tests/support/Reference.h"
#include "tests/support/Paths.h"

#include "platform/host/HostPng.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // True does not mean a match: the outcome lies in the recorded failures, and only writing
        // a reference gives false.
        return true;
    }
    EXPECT_EQ(ref.width, fb.width);
    EXPECT_EQ(ref.height, fb.height);
    // EXPECT_EQ does not leave the function, so this return keeps the loop below to pictures of
    // one size.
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

TPixelRect ChangedRect(const host::Framebuffer& a, const host::Framebuffer& b) {
    // The bounds start inside out, so the first differing pixel sets all four: if only (7, 3)
    // differs, the result is 7, 3, 7, 3.
    TPixelRect r{a.width, a.height, -1, -1};
    if (a.width != b.width || a.height != b.height) return TPixelRect{};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                r.x1 = std::min(r.x1, x), r.x2 = std::max(r.x2, x);
                r.y1 = std::min(r.y1, y), r.y2 = std::max(r.y2, y);
            }
    return r.Empty() ? TPixelRect{} : r;
}

void ExpectChangedAroundCentre(const host::Framebuffer& a, const host::Framebuffer& b,
                               int halfWidth, int halfHeight) {
    ASSERT_GT(a.width, 0) << "no picture of the screen was taken";
    const TPixelRect r = ChangedRect(a, b);
    ASSERT_FALSE(r.Empty()) << "what was typed does not show on the screen";
    // With a width of 1280 and a halfWidth of 100, the change must lie within columns 540 to 740.
    const int cx = a.width / 2, cy = a.height / 2;
    EXPECT_GE(r.x1, cx - halfWidth);
    EXPECT_LE(r.x2, cx + halfWidth);
    EXPECT_GE(r.y1, cy - halfHeight);
    EXPECT_LE(r.y2, cy + halfHeight);
}

} // namespace vumo::test
