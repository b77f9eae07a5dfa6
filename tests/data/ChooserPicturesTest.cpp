// The shape chooser pictures in the installed picture archive: the twisted band's chooser and the
// pattern elements' chooser ("FUP001" to "FUP057") find a picture for every shape they offer, and
// each picture shows its element: a band shape's pixels lie inside its outline (fitted to them by
// its bounding box, undistorted), the pixels well inside it are the shape's, and a ring keeps its
// hole; round elements fill their contours; a motif's pixels follow its paths, all motifs at one
// scale.
#include "platform/PictureArchive.h"
#include "platform/PictureBitmap.h"
#include "relief/generators/OrnamentElements.h"
#include "relief/generators/ShapeChooser.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TwistedBand.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/Paths.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = 3.14159265358979323846;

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

// A shape's pixel: a warm colour, unlike the grey panel and its axes.
bool ShapePixel(uint32_t rgb) {
    const int r = int((rgb >> 16) & 0xFF), b = int(rgb & 0xFF);
    return r > b + 60;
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
TPictureBitmap Picture(const Str255& name) {
    TPictureBitmap bmp;
    ReadChooserPicture(name, bmp);
    return bmp;
}

Str255 PatternPicture(int number) {
    return ShapePictureName("FUP", number);
}

struct TBox {
    int X0 = 1 << 20, X1 = -1, Y0 = 1 << 20, Y1 = -1, Count = 0;
};
TBox ShapeBox(const TPictureBitmap& bmp) {
    TBox b;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            if (ShapePixel(BitmapPixelRgb(bmp, x, y))) {
                ++b.Count;
                b.X0 = std::min(b.X0, x), b.X1 = std::max(b.X1, x);
                b.Y0 = std::min(b.Y0, y), b.Y1 = std::max(b.Y1, y);
            }
    return b;
}

// The picture shows the filled outline (every contour, even-odd), fitted by its bounding box.
void ExpectFilledOutline(const TPictureBitmap& bmp, const std::vector<TVectorRecord>& o,
                         bool undistorted = true) {
    double ox0 = 1e9, ox1 = -1e9, oy0 = 1e9, oy1 = -1e9;
    for (const TVectorRecord& r : o)
        ox0 = std::min(ox0, double(r.X)), ox1 = std::max(ox1, double(r.X)),
        oy0 = std::min(oy0, double(r.Y)), oy1 = std::max(oy1, double(r.Y));
    const TBox b = ShapeBox(bmp);
    ASSERT_GT(b.Count, 200);
    // The same scale across and up: the picture is not distorted.
    const double sx = (b.X1 - b.X0) / (ox1 - ox0), sy = (b.Y1 - b.Y0) / (oy1 - oy0);
    if (undistorted) EXPECT_NEAR(sx / sy, 1, 0.05);
    const double s = undistorted ? (sx + sy) / 2 : std::min(sx, sy);
    const auto unitX = [&](int x) { return ox0 + (x - b.X0) / (undistorted ? s : sx); };
    const auto unitY = [&](int y) { return oy1 - (y - b.Y0) / (undistorted ? s : sy); };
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

TEST(ChooserPictures, EveryBandShapeHasAPictureThatShowsIt) {
    for (int16_t type = 0; type <= 17; ++type) {
        const Str255 name = BandShapePictureName(type);
        SCOPED_TRACE(name.str());
        ExpectFilledOutline(Picture(name), ShapeOutline(type, 0, 0, 1, 1));
    }
    // The pattern elements 6 to 23 are the band elements of the outline types 1 to 18.
    for (int number = 6; number <= 23; ++number) {
        SCOPED_TRACE(PatternPicture(number).str());
        ExpectFilledOutline(Picture(PatternPicture(number)),
                            ShapeOutline(int16_t(number - 5), 0, 0, 1, 1));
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

// The round elements: the dome an ellipse wider than high, the boss a circle, the flowers their
// petals and the star its contour, at the boss's scale about the picture's middle.
TEST(ChooserPictures, RoundElementsFillTheirContours) {
    const TPictureBitmap dome = Picture(PatternPicture(1));
    const TBox d = ShapeBox(dome);
    EXPECT_GT(double(d.X1 - d.X0) / (d.Y1 - d.Y0), 1.3);
    std::vector<TVectorRecord> ellipse;
    for (int i = 0; i <= 72; ++i)
        ellipse.push_back({uint8_t(i == 0 ? OpMove : OpLine), float(std::cos(i * kPi / 36)),
                           float(std::sin(i * kPi / 36)), 0});
    ExpectFilledOutline(dome, ellipse, false); // fitted to its box: an ellipse of any axes
    ExpectFilledOutline(Picture(PatternPicture(2)), ellipse);

    const TBox boss = ShapeBox(Picture(PatternPicture(2)));
    const double s = (boss.X1 - boss.X0 + boss.Y1 - boss.Y0) / 4.0; // pixels per unit
    const double mx = (boss.X0 + boss.X1) / 2.0, my = (boss.Y0 + boss.Y1) / 2.0;
    for (int kind = 3; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<std::vector<TVectorRecord>> contours;
        if (kind == 5) {
            contours.push_back(WriteElementContour(TElementContour::Star, 0, 0, 1));
        } else {
            const int petals = kind == 3 ? 3 : 5;
            for (int i = 0; i < petals; ++i)
                contours.push_back(WriteElementContour(TElementContour::Petal, 0, 0, 1, 0.4f,
                                                       float(2 * kPi * i / petals)));
        }
        const TPictureBitmap bmp = Picture(PatternPicture(kind));
        int deep = 0;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x) {
                const double u = (x - mx) / s, v = (my - y) / s;
                bool in = false, near = false;
                for (const auto& c : contours) {
                    in = in || InsideEvenOdd(c, u, v);
                    near = near || ToOutline(c, u, v) <= 1.5 / s;
                }
                const bool isShape = ShapePixel(BitmapPixelRgb(bmp, x, y));
                if (isShape) EXPECT_TRUE(in || near) << x << "," << y;
                if (in && !near) {
                    ++deep;
                    EXPECT_TRUE(isShape) << x << "," << y;
                }
            }
        EXPECT_GT(deep, 100);
    }
}

// The distance from a point to the motif's paths (a dot is a path of one point).
double ToPaths(const std::vector<TVectorRecord>& m, double x, double y) {
    double best = 1e9;
    for (size_t i = 0; i < m.size(); ++i) {
        best = std::min(best, std::hypot(m[i].X - x, m[i].Y - y));
        if (i == 0 || m[i].Op == OpMove) continue;
        std::vector<TVectorRecord> segment{m[i - 1], m[i]};
        best = std::min(best, ToOutline(segment, x, y));
    }
    return best;
}

// Every motif follows its paths at one scale about the picture's middle: its pixels lie within
// the cord's width of a path, and the cord covers every point of the paths. The scale and the
// cord's width come from the horizontal stroke (kind 1, from -1 to 1).
TEST(ChooserPictures, MotifsFollowTheirPathsAtOneScale) {
    const TBox stroke = ShapeBox(Picture(PatternPicture(24)));
    const double s = ((stroke.X1 - stroke.X0) - (stroke.Y1 - stroke.Y0)) / 2.0;
    const double cord = (stroke.Y1 - stroke.Y0) / 2.0 / s;
    const double mx = (stroke.X0 + stroke.X1) / 2.0, my = (stroke.Y0 + stroke.Y1) / 2.0;
    ASSERT_GT(s, 10);
    for (int16_t kind = 1; kind <= kOrnamentMotifKinds; ++kind) {
        SCOPED_TRACE(kind);
        const TPictureBitmap bmp = Picture(PatternPicture(23 + kind));
        const std::vector<TVectorRecord> m = BuildOrnamentMotif(kind, 0, 0, 1, 1);
        int shape = 0;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x)
                if (ShapePixel(BitmapPixelRgb(bmp, x, y))) {
                    ++shape;
                    EXPECT_LE(ToPaths(m, (x - mx) / s, (my - y) / s), cord + 1.5 / s)
                        << x << "," << y;
                }
        EXPECT_GT(shape, 20);
        for (size_t i = 1; i < m.size(); ++i) {
            if (m[i].Op == OpMove) continue;
            for (int k = 0; k <= 10; ++k) {
                const double u = m[i - 1].X + (m[i].X - m[i - 1].X) * k / 10.0;
                const double v = m[i - 1].Y + (m[i].Y - m[i - 1].Y) * k / 10.0;
                const int x = int(std::lround(mx + u * s)), y = int(std::lround(my - v * s));
                EXPECT_TRUE(ShapePixel(BitmapPixelRgb(bmp, x, y))) << u << "," << v;
            }
        }
    }
}

// The pattern elements' pictures 1 to 57 side by side, ten to a row, looked at.
TEST(ChooserPictures, ThePatternElementSheet) {
    constexpr int kColumns = 10, kGap = 2;
    host::Framebuffer sheet;
    const TPictureBitmap first = Picture(PatternPicture(1));
    ASSERT_GT(first.width, 0);
    const int w = first.width + kGap, h = first.height + kGap;
    sheet.Resize(kColumns * w, (57 + kColumns - 1) / kColumns * h, 0x404040);
    for (int number = 1; number <= 57; ++number) {
        const TPictureBitmap bmp = Picture(PatternPicture(number));
        ASSERT_EQ(bmp.width, first.width);
        ASSERT_EQ(bmp.height, first.height);
        const int x0 = (number - 1) % kColumns * w, y0 = (number - 1) / kColumns * h;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x)
                sheet.Row(y0 + y)[x0 + x] = BitmapPixelRgb(bmp, x, y);
    }
    if (!MatchReferencePicture(sheet, "tests/data/data/PatternElementPictures.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
