// The shape chooser pictures in the installed picture archive: the twisted band's chooser finds a
// picture for every shape it offers, and each picture shows its shape: the shape's pixels lie
// inside the shape's outline (fitted to them by its bounding box, undistorted), the pixels well
// inside it are the shape's, and a ring keeps its hole.
#include "platform/PictureArchive.h"
#include "platform/PictureBitmap.h"
#include "relief/generators/ShapeChooser.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TwistedBand.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The distance from a point to the outline's edges.
double ToOutline(const std::vector<TVectorRecord>& o, double x, double y) {
    double best = 1e9;
    for (size_t i = 1; i < o.size(); ++i) {
        if (o[i].Op == OpMove) continue;
        const double ax = o[i - 1].X, ay = o[i - 1].Y, dx = o[i].X - ax, dy = o[i].Y - ay;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

// The picture of that name in the installed picture archive, decoded.
void ReadChooserPicture(const Str255& name, TPictureBitmap& bmp) {
    TPictureArchive archive;
    ASSERT_TRUE(OpenPictureArchive((std::filesystem::path(ProgramDir()) / "TLVBild.DAT").string(),
                                   archive));
    const int entry = FindPictureEntry(archive, name.view());
    ASSERT_GE(entry, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadPictureEntry(archive, entry, bytes));
    ASSERT_TRUE(ReadGifBitmap(bytes.data(), bytes.size(), bmp));
}

// A shape's pixel: a warm colour, unlike the grey panel and its axes.
bool ShapePixel(uint32_t rgb) {
    const int r = int((rgb >> 16) & 0xFF), b = int(rgb & 0xFF);
    return r > b + 60;
}

TEST(ChooserPictures, EveryBandShapeHasAPictureThatShowsIt) {
    for (int16_t type = 0; type <= 17; ++type) {
        const Str255 name = BandShapePictureName(type);
        SCOPED_TRACE(name.str());
        TPictureBitmap bmp;
        ASSERT_NO_FATAL_FAILURE(ReadChooserPicture(name, bmp));

        const std::vector<TVectorRecord> o = ShapeOutline(type, 0, 0, 1, 1);
        double ox0 = 1e9, ox1 = -1e9, oy0 = 1e9, oy1 = -1e9;
        for (const TVectorRecord& r : o)
            ox0 = std::min(ox0, double(r.X)), ox1 = std::max(ox1, double(r.X)),
            oy0 = std::min(oy0, double(r.Y)), oy1 = std::max(oy1, double(r.Y));
        int px0 = bmp.width, px1 = -1, py0 = bmp.height, py1 = -1, shape = 0;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x)
                if (ShapePixel(BitmapPixelRgb(bmp, x, y))) {
                    ++shape;
                    px0 = std::min(px0, x), px1 = std::max(px1, x);
                    py0 = std::min(py0, y), py1 = std::max(py1, y);
                }
        ASSERT_GT(shape, 200);
        // The same scale across and up: the picture is not distorted.
        const double sx = (px1 - px0) / (ox1 - ox0), sy = (py1 - py0) / (oy1 - oy0);
        EXPECT_NEAR(sx / sy, 1, 0.05);
        const double s = (sx + sy) / 2;
        const auto unitX = [&](int x) { return ox0 + (x - px0) / s; };
        const auto unitY = [&](int y) { return oy1 - (y - py0) / s; };
        const double slack = 1.5 / s; // a pixel and a half, in units
        int deep = 0;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x) {
                const double u = unitX(x), v = unitY(y);
                const bool in = InsideEvenOdd(o, u, v), near = ToOutline(o, u, v) <= slack;
                const bool isShape = ShapePixel(BitmapPixelRgb(bmp, x, y));
                if (isShape) EXPECT_TRUE(in || near) << x << "," << y;
                if (in && !near) {
                    ++deep;
                    EXPECT_TRUE(isShape) << x << "," << y;
                }
            }
        EXPECT_GT(deep, 100) << "the shape is filled";
    }
}

TEST(ChooserPictures, EveryPatternElementHasAPictureThatShowsIt) {
    for (int n = 1; n <= 66; ++n) {
        const Str255 name = ShapePictureName("Fu", n);
        SCOPED_TRACE(name.str());
        TPictureBitmap bmp;
        ASSERT_NO_FATAL_FAILURE(ReadChooserPicture(name, bmp));
        int count = 0, x0 = bmp.width, x1 = -1, y0 = bmp.height, y1 = -1;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x)
                if (ShapePixel(BitmapPixelRgb(bmp, x, y))) {
                    ++count;
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GT(count, 20);
        if (n <= 8) {
            // A course runs over the whole picture.
            EXPECT_TRUE(x1 - x0 > bmp.width * 0.9 || y1 - y0 > bmp.height * 0.9);
        } else {
            // One element about the middle of the picture, wholly inside it.
            EXPECT_LE(x0, bmp.width / 2);
            EXPECT_GE(x1, bmp.width / 2);
            EXPECT_LE(y0, bmp.height / 2);
            EXPECT_GE(y1, bmp.height / 2);
            EXPECT_GT(x0, 0);
            EXPECT_GT(y0, 0);
            EXPECT_LT(x1, bmp.width - 1);
            EXPECT_LT(y1, bmp.height - 1);
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
