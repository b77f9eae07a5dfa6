// The profile shapes of the transition codes and the built-in radius profiles, checked by where
// they start and end and, for the arcs, by their distance from the centre.
#include "kernel/ProfileFiles.h"
#include "kernel/ProfileShapePoints.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ProfileShapeCodes, RiseOrFallBetweenTheirEndsAndKeepTheirFlat) {
    const float h = 2, w = 3;
    struct {
        uint8_t code;
        float x0, y0, x1, y1;
    } cases[] = {
        {0, 0, h, h, h},       // a flat of the height's length
        {1, 0, 0, h + w, h},   // a 45-degree rise, then the flat
        {2, 0, 0, h + w, h},   // a concave arc up, then the flat
        {3, 0, h, h + w, 0},   // a convex arc down, then the flat at 0
        {4, 0, 0, h + w, h},   // three-point curve up
        {5, 0, 0, h + w, h},   // four-point curve up
        {7, 0, 0, h + w, h},   // three-point curve up without bulge
        {128, 0, h, h, h},     // the flat
        {129, 0, h, w + h, 0}, // the flat first, then the 45-degree fall
        {130, 0, h, w + h, 0}, // the flat first, then the convex arc
        {132, 0, h, w + h, 0}, // the flat first, then the curves
        {133, 0, h, w + h, 0}, //
        {131, 0, 0, 0, 0},     // no shape of its own
    };
    for (const auto& c : cases) {
        const std::vector<TVectorRecord> p = MakeProfileShapePoints(c.code, h, w);
        ASSERT_GE(p.size(), 2u) << int(c.code);
        EXPECT_EQ(+p.front().Op, OpMove);
        EXPECT_NEAR(+p.front().X, c.x0, 1e-4) << int(c.code);
        EXPECT_NEAR(+p.front().Y, c.y0, 1e-4) << int(c.code);
        EXPECT_NEAR(+p.back().X, c.x1, 1e-3) << int(c.code);
        EXPECT_NEAR(+p.back().Y, c.y1, 1e-3) << int(c.code);
        for (const TVectorRecord& r : p) {
            EXPECT_GE(+r.Y, -1e-4) << int(c.code);
            EXPECT_LE(+r.Y, h + 1e-4) << int(c.code);
        }
    }
}

class BuiltinProfiles : public VecTest {};

TEST_F(BuiltinProfiles, BuiltinNamesWriteTheirArcAndOtherNamesNothing) {
    struct {
        std::string name;
        float cx, cy, r; // the arc's centre and radius (r 0: a straight line)
        float x1, y1;    // the last point
    } cases[] = {
        {"#Rad001.000", 1, 0, 1, 1, 1},   {"#Rad002.000", 0, 1, 1, 1, 1},
        {"#Rad003.000", 0, 0, 1, 1, 0},   {"#Rad004.000", 0, 0, 0.2f, 0.2f, 0},
        {"#Rad005.000", 0, 0, 0, 10, 10},
    };
    for (const auto& c : cases) {
        const std::string file = Path("B.RO1").string();
        std::filesystem::remove(file);
        ASSERT_TRUE(WriteBuiltinProfileFile(c.name, file, 40));
        const std::vector<TH2RRecord> p = ReadProfilePoints(file);
        ASSERT_GE(p.size(), 2u) << c.name;
        EXPECT_NEAR(+p.back().X, c.x1, 1e-3) << c.name;
        EXPECT_NEAR(+p.back().Y, c.y1, 1e-3) << c.name;
        for (const TH2RRecord& q : p) {
            if (c.r > 0)
                EXPECT_NEAR(std::hypot(+q.X - c.cx, +q.Y - c.cy), c.r, 1e-3) << c.name;
            else
                EXPECT_NEAR(+q.X, +q.Y, 1e-3) << c.name;
        }
    }
    std::filesystem::remove(Path("B.RO1"));
    EXPECT_FALSE(WriteBuiltinProfileFile("PROJECT\\mine.PLI", Path("B.RO1").string(), 40));
    EXPECT_FALSE(WriteBuiltinProfileFile("", Path("B.RO1").string(), 40));
    EXPECT_FALSE(Exists("B.RO1"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
