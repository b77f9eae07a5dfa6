// The point, NCI, macro and ASCII vector readers on the committed fixtures (made by
// fixtures/make_text_formats.sh): the square, circle and triangle of the other fixtures are
// found in what they read, checked by distances.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/AsciiVectors.h"
#include "exchange/H_MCR.h"
#include "exchange/Mastercam.h"
#include "kernel/ToolBlocks.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

const TPt kCentre{60, 20};

void ExpectSquareAndTriangle(const std::vector<TGeoPath>& paths) {
    const TPt square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(HasSegment(paths, 0, square[i], square[(i + 1) % 4])) << "square side " << i;
    const TPt triangle[3] = {{80, 10}, {90, 30}, {70, 30}};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(HasSegment(paths, 0, triangle[i], triangle[(i + 1) % 3]))
            << "triangle side " << i;
}

// A path whose points all lie on the circle and go once round it.
bool HasCircle(const std::vector<TGeoPath>& paths, double tolerance = 1e-3) {
    for (const TGeoPath& p : paths) {
        if (p.pts.size() < 8) continue;
        bool on = true;
        for (const TPt& q : p.pts) on = on && std::fabs(Dist(q, kCentre) - 10) < tolerance;
        if (on && CoversFullTurn(p, kCentre, 0.5)) return true;
    }
    return false;
}

std::vector<TGeoPath> Flat(std::vector<TGeoPath> paths) {
    for (TGeoPath& p : paths) p.layer = 0;
    return paths;
}

TEST(TextFormatFixtures, NciProgramInBothForms) {
    const std::string text = ReadFixture("shapes.nci");
    ASSERT_FALSE(text.empty());
    for (uint8_t form : {Nci2D, Nci3D}) {
        SCOPED_TRACE(+form);
        std::vector<std::string> notes;
        TNciUi ui;
        ui.Status = [&](const std::string& a, const std::string& b, bool) {
            notes.push_back(a + b);
        };
        const TNciRead read = ReadNciText(text, form, ui);
        EXPECT_TRUE(notes.empty()) << notes.front();
        // A rapid of the 3D form (a point) starts a path as a move does.
        std::vector<TVectorRecord> recs = read.Records;
        for (TVectorRecord& r : recs)
            if (r.Op == OpPoint) r.Op = OpMove;
        const auto paths = GeoPathsOf(recs);
        ExpectSquareAndTriangle(paths);
        EXPECT_TRUE(HasCircle(paths));
        EXPECT_EQ(read.ToolBlocks, form == Nci3D ? 2 : 0);
        if (form != Nci3D) continue;
        // The depths of the two tools, and the tool names and numbers in their blocks.
        for (const TVectorRecord& r : read.Records) {
            if (r.Op == OpLine3D) {
                EXPECT_TRUE(+r.Z == 1.0f || +r.Z == 0.5f) << +r.Z;
            } else if (r.Op == OpPoint) {
                EXPECT_EQ(+r.Z, -5.0f) << "rapids at the clearance";
            } else if (r.Op == OpTool8) {
                EXPECT_TRUE(+r.Z == 1.0f || +r.Z == 2.0f);
            } else if (r.Op == OpToolName1) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r) + 2, 10), "FLAT END M");
            }
        }
    }
}

TEST(TextFormatFixtures, GdalXyzPointsAreOnePathOverTheGrid) {
    const auto points = ReadDocPoints(ReadFixture("relief_gdal.doc"), 0.005f);
    ASSERT_EQ(points.size(), 12u) << "one point per cell";
    EXPECT_EQ(+points[0].Op, OpMove);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(+points[i].Op, OpLine3D);
        }
        // Cell centres of 5 mm cells from (10, 10); the height grows by one a cell to the
        // right and down.
        const int col = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        EXPECT_FLOAT_EQ(+points[i].X, 12.5f + 5 * col);
        EXPECT_FLOAT_EQ(+points[i].Y, 22.5f - 5 * row);
        EXPECT_FLOAT_EQ(+points[i].Z, static_cast<float>(col + row));
    }
}

TEST(TextFormatFixtures, FiaPointsMakeThreePaths) {
    const auto recs = ReadFiaPoints(ReadFixture("shapes.fia"), 0.005f);
    const auto paths = GeoPathsOf(recs);
    ASSERT_EQ(paths.size(), 3u);
    ExpectSquareAndTriangle(paths);
    // The circle's quarter points, at their depth.
    for (const TPt& q : paths[2].pts) EXPECT_NEAR(Dist(q, kCentre), 10, 1e-4);
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpLine3D) {
            EXPECT_TRUE(+r.Z == -1.0f || +r.Z == -0.5f);
        }
    }
}

TEST(TextFormatFixtures, GenericCaddMacro) {
    const auto recs = ReadMcrText(ReadFixture("shapes.mcr"), 26);
    const auto paths = GeoPathsOf(recs);
    ExpectSquareAndTriangle(paths);
    EXPECT_TRUE(HasCircle(paths));
    // The upper half once more from (70, 20) to (50, 20), and the point at the centre.
    EXPECT_TRUE(HasCurve(
        paths, 0, [](TPt q) { return std::fabs(Dist(q, kCentre) - 10) < 1e-3 && q.y >= 19.999; },
        {70, 20}, {50, 20}));
    EXPECT_TRUE(HasSegment(paths, 0, kCentre, kCentre));
}

class TextFormatFixtureImport : public ImportTest {};

TEST_F(TextFormatFixtureImport, AsciiVectorFileIntoTheActiveLayer) {
    WriteFile("SHAPES.TXT", ReadFixture("shapes_vectors.txt"));
    PutLayer(0, {});
    ASSERT_TRUE(RunImport(3016, "SHAPES.TXT"));
    const auto recs = ReadRecords(Layer(0));
    for (const TVectorRecord& r : recs) EXPECT_FALSE(IsHeaderOrToolOp(r.Op)) << +r.Op;
    const auto paths = Flat(GeoPathsOf(recs));
    ExpectSquareAndTriangle(paths);
    // The arc record came as lines; its sweep has three decimals.
    EXPECT_TRUE(HasCircle(paths, 2e-3));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
