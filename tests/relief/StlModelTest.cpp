// STL models into triangle files: ASCII files in any letter case, loops with extra vertices,
// second solids, numbers with exponents, binary files read to their end, the bounds of an empty
// model; and the small relief that the previews draw of the triangles.
#include "relief/core/StlModel.h"
#include "relief/core/MeshPreview.h"
#include "tests/support/Session.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The fixture's helpers turn a model given as text into a file, convert it and hand back the
// triangles as records. Tests that expect an error call ConvertStlToTriangles themselves, because
// Convert requires ResultCode to be 0.
class StlModel : public SessionTest {
  protected:
    std::vector<TTriangleRecord> Convert(const std::string& stl, Str255& description,
                                         TExtentsPair& bounds) {
        WriteFile("model.stl", stl);
        ConvertStlToTriangles("model.stl", "tri.TMP", bounds, 255, description);
        EXPECT_EQ(ResultCode, 0);
        const std::string bytes = ReadFile("tri.TMP");
        // The division rounds down, so a broken record at the end of the file would be left out
        // here unnoticed. The remainder check on the next line reports it.
        std::vector<TTriangleRecord> triangles(bytes.size() / sizeof(TTriangleRecord));
        EXPECT_EQ(bytes.size() % sizeof(TTriangleRecord), 0u);
        std::memcpy(triangles.data(), bytes.data(), triangles.size() * sizeof(TTriangleRecord));
        return triangles;
    }
    // Corners are passed as text so that a test can choose how the numbers are written, exponents
    // and signs included. The extra text goes between the third vertex and endloop and must bring
    // its own line break.
    static std::string Facet(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& extra = "") {
        return "  facet normal 0 0 1\n    outer loop\n      vertex " + a + "\n      vertex " + b +
               "\n      vertex " + c + "\n" + extra + "    endloop\n  endfacet\n";
    }
};

TEST_F(StlModel, ReadsAsciiFilesAsTheKeywordsSay) {
    struct Case {
        std::string name, stl;
        // The length of this list is also the number of triangles expected. In the case with two
        // solids it holds only 1, so a facet taken from the second solid fails the count.
        std::vector<float> firstXs; // X of each triangle's first corner
        std::string description;
    };
    const std::vector<Case> cases = {
        {"lower case",
         "solid part one\n" + Facet("1 2 3", "4 5 6", "7 8 9") + "endsolid\n",
         {1},
         "STL - ASCII solid part one"},
        {"capitals, CR LF, blanks",
         "  SOLID Big\r\n" + Facet("1 0 0", "0 1 0", "0 0 1") + "ENDSOLID\r\n",
         {1},
         "STL - ASCII SOLID Big"},
        {"a fourth vertex is passed over",
         "solid q\n" + Facet("2 0 0", "0 2 0", "0 0 2", "      vertex 9 9 9\n") + "endsolid\n",
         {2},
         "STL - ASCII solid q"},
        {"only the first solid",
         "solid a\n" + Facet("1 0 0", "0 1 0", "0 0 1") + "endsolid a\nsolid b\n" +
             Facet("5 0 0", "0 5 0", "0 0 5") + "endsolid b\n",
         {1},
         "STL - ASCII solid a"},
        {"exponents",
         "solid e\n" + Facet("1.5e2 -2.5E-1 +3", "0 0 0", "1 1 1") + "endsolid\n",
         {150},
         "STL - ASCII solid e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Str255 description;
        TExtentsPair bounds{};
        const auto triangles = Convert(c.stl, description, bounds);
        // This must stop the test on a mismatch, since the loop below indexes firstXs by the
        // triangle's number.
        ASSERT_EQ(triangles.size(), c.firstXs.size());
        for (size_t k = 0; k < triangles.size(); ++k) {
            // The unary plus passes a value instead of a reference to the record's field, and
            // widens a small integer such as Op so that a failure prints a number.
            EXPECT_EQ(+triangles[k].Corner[0].X, c.firstXs[k]);
            for (const TVectorRecord& corner : triangles[k].Corner) EXPECT_EQ(+corner.Op, 12);
        }
        // The expected text keeps the letter case of the first line but not its leading blanks or
        // its CR: "  SOLID Big" with CR LF becomes "SOLID Big" after the prefix.
        EXPECT_EQ(description.view(), c.description);
    }
    Str255 description;
    TExtentsPair bounds{};
    // Converted once more to check the other coordinates and the bounds. The corners have X 150, 0
    // and 1, so X runs from 0 to 150; the lowest Y is -2.5E-1, that is -0.25, and the highest Z is
    // the +3.
    const auto e = Convert("solid e\n" + Facet("1.5e2 -2.5E-1 +3", "0 0 0", "1 1 1") + "endsolid\n",
                           description, bounds);
    EXPECT_EQ(+e[0].Corner[0].Y, -0.25f);
    EXPECT_EQ(+e[0].Corner[0].Z, 3.0f);
    EXPECT_EQ(+bounds.Min.X, 0.0f);
    EXPECT_EQ(+bounds.Max.X, 150.0f);
    EXPECT_EQ(+bounds.Min.Y, -0.25f);
    EXPECT_EQ(+bounds.Max.Z, 3.0f);
}

// Builds a binary STL: 80 bytes of header, a 4 byte count, then 50 bytes per facet. The announced
// count is independent of the facets written, so a test can make the two disagree.
std::string BinaryStl(const std::string& header, uint32_t announced, int facets, int extraBytes) {
    std::string f = header;
    // Pads a short header with zeros, and would cut a long one, so that the count always starts at
    // byte 80.
    f.resize(80, '\0');
    f += std::string(reinterpret_cast<const char*>(&announced), 4);
    for (int k = 0; k < facets; ++k) {
        std::string facet(50, '\0');
        // The first corner's X is the facet's own index, which lets a test tell which facet it
        // reads. The corners go in at byte 12, after the normal; the normal and the two closing
        // bytes stay zero.
        const float corners[9] = {float(k), 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(&facet[12], corners, sizeof corners);
        f += facet;
    }
    return f + std::string(size_t(extraBytes), '\x01');
}

TEST_F(StlModel, ReadsBinaryFilesToTheirEnd) {
    // The header begins with "solid", but the next line is no facet: binary all the same. Ten
    // facets announced, twelve whole ones and part of another present.
    Str255 description;
    TExtentsPair bounds{};
    // The file has 84 + 12 * 50 + 30 = 714 bytes, while ten facets would end at byte 584. The last
    // 30 bytes are too few for a facet and must not yield a triangle.
    const auto triangles =
        Convert(BinaryStl("solid made by a scanner", 10, 12, 30), description, bounds);
    ASSERT_EQ(triangles.size(), 12u);
    EXPECT_EQ(+triangles[11].Corner[0].X, 11.0f);
    EXPECT_EQ(+triangles[3].Corner[1].Y, 1.0f);
    // The description quotes the announced 10, although twelve facets were read.
    EXPECT_EQ(description.view(), std::string("STL - Bin\x84r 10 Faces solid made by a scanner"));
    EXPECT_EQ(+bounds.Max.X, 11.0f);

    // An empty model leaves the bounds at their start values; the description is cut.
    Str255 shortText;
    WriteFile("empty.stl", BinaryStl("", 0, 0, 0));
    // The limit of 9 is exactly the length of "STL - Bin". The bounds still hold the previous
    // model's values, so the checks below also show that a conversion resets them.
    ConvertStlToTriangles("empty.stl", "tri.TMP", bounds, 9, shortText);
    EXPECT_EQ(ReadFile("tri.TMP"), "");
    EXPECT_EQ(shortText.view(), "STL - Bin");
    // Min lies above Max as long as no corner has been taken in, which is how bounds of an empty
    // model can be told from real ones.
    EXPECT_EQ(+bounds.Min.X, 100000.0f);
    EXPECT_EQ(+bounds.Max.X, -100000.0f);
    EXPECT_EQ(+bounds.Min.Z, 1000000.0f);
    EXPECT_EQ(+bounds.Max.Z, -1000000.0f);
}

TEST_F(StlModel, DamagedModelsAreRefusedOrLoseOnlyTheirUnusableFacets) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Facets with the corners given; the count declared separately.
    auto binary = [](uint32_t declared, const std::vector<std::array<float, 9>>& facets) {
        std::string f(80, '\0');
        f += std::string(reinterpret_cast<const char*>(&declared), 4);
        for (const auto& corners : facets) {
            std::string facet(50, '\0');
            std::memcpy(&facet[12], corners.data(), 36);
            f += facet;
        }
        return f;
    };
    const std::array<float, 9> good = {0, 0, 0, 10, 0, 0, 0, 10, 5};
    // The short file declares 100 facets, which needs 5084 bytes, but has 234. One NaN coordinate
    // is enough to lose a facet, and so is a finite value that is far too large, such as 1e30.
    const struct {
        const char* what;
        std::string bytes;
        TStlError error;
        size_t triangles;
    } cases[] = {
        // Zeros: no facet declared, however many bytes follow.
        {"zeros", std::string(2000, '\0'), TStlError::NoFacets, 0},
        {"fewer facets than declared", binary(100, {good, good, good}), TStlError::ShortFile, 0},
        {"no header", std::string(50, 'x'), TStlError::ShortFile, 0},
        {"only NaN",
         binary(2, {{nan, nan, nan, nan, nan, nan, nan, nan, nan}, {nan, 0, 0, 0, 0, 0, 0, 0, 0}}),
         TStlError::NoFacets, 0},
        {"one infinite", binary(3, {good, {0, 0, 0, inf, 0, 0, 0, 1, 0}, good}),
         TStlError::FacetsDropped, 2},
        {"one far off", binary(2, {good, {0, 0, 0, 1e30f, 0, 0, 0, 1, 0}}),
         TStlError::FacetsDropped, 1},
        {"an ASCII corner far off",
         "solid x\n" + Facet("0 0 0", "1 0 0", "0 1 1e20") + Facet("0 0 0", "2 0 0", "0 2 1") +
             "endsolid\n",
         TStlError::FacetsDropped, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("model.stl", c.bytes);
        TExtentsPair bounds{};
        Str255 description;
        EXPECT_EQ(ConvertStlToTriangles("model.stl", "tri.TMP", bounds, 255, description), c.error);
        EXPECT_EQ(ReadFile("tri.TMP").size(), c.triangles * sizeof(TTriangleRecord));
        // Bounds are checked only where a facet was kept. The usable facets reach at most X 10 and
        // Z 5, so a dropped facet that still widened the bounds would show here.
        if (c.triangles > 0) {
            EXPECT_TRUE(std::isfinite(bounds.Min.X) && std::isfinite(bounds.Max.X));
            EXPECT_LE(float(bounds.Max.X), 10.0f);
            EXPECT_LE(float(bounds.Max.Z), 5.0f);
        }
    }
}

TEST_F(StlModel, TheMeshReliefKeepsTheHighestSurfaceAndLeavesUncoveredPointsEmpty) {
    // Two triangles over the same half square, one 5 mm above the other; the other half is empty.
    std::vector<TTriangleRecord> triangles(2);
    // Both triangles have their right angle at (0, 0) and cover the points with x + y up to 10.
    // They differ only in height, 1 and 6.
    for (int k = 0; k < 2; ++k) {
        const float z = k == 0 ? 1.0f : 6.0f;
        triangles[size_t(k)].Corner[0] = TVectorRecord{12, 0, 0, z};
        triangles[size_t(k)].Corner[1] = TVectorRecord{12, 10, 0, z};
        triangles[size_t(k)].Corner[2] = TVectorRecord{12, 0, 10, z};
    }
    WriteFile("tri.TMP", std::string(reinterpret_cast<const char*>(triangles.data()),
                                     2 * sizeof(TTriangleRecord)));
    // The bounds are given by hand because the triangles were written without a conversion. They
    // span the full square from 0 to 10, so the half beyond the slanted edge belongs to the grid
    // too.
    TExtentsPair bounds{{1, 0, 0, 0}, {5, 10, 10, 6}};
    RenderMeshPreview(bounds, "tri.TMP", "mesh.TMR");
    const std::string file = ReadFile("mesh.TMR");
    // The file is a 128 byte header and two bytes for each point of a square grid. The size has to
    // be right before the offsets below are read.
    ASSERT_EQ(file.size(), 128u + 2u * kMeshPreviewPoints * kMeshPreviewPoints);
    TReliefHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    EXPECT_EQ(+h.Rows, kMeshPreviewPoints);
    EXPECT_EQ(+h.Columns, kMeshPreviewPoints);
    auto height = [&](int row, int column) {
        int16_t v;
        std::memcpy(&v, file.data() + 128 + 2 * (size_t(row) * kMeshPreviewPoints + size_t(column)),
                    2);
        return v;
    };
    // File rows run from the top: the bottom left corner is the last row's first point.
    EXPECT_EQ(height(kMeshPreviewPoints - 1, 0), +h.MaxHeight);
    // A stored height becomes millimetres as value * ZStep + ZOffset. The result must be 6, the
    // upper triangle, and not 1.
    EXPECT_NEAR(height(kMeshPreviewPoints - 1, 0) * double(h.ZStep) + h.ZOffset, 6.0, 1e-3);
    // The top right point is (10, 10), where x + y is 20, outside both triangles. It must hold the
    // empty mark, not a height.
    EXPECT_EQ(height(0, kMeshPreviewPoints - 1), kEmptyReliefHeight);
    // Bounds without an area write nothing.
    RenderMeshPreview(TExtentsPair{{1, 0, 0, 0}, {5, 0, 10, 1}}, "tri.TMP", "none.TMR");
    // X runs from 0 to 0 here, so the area is zero although Y spans 10. The file must be absent,
    // not merely empty.
    EXPECT_FALSE(std::filesystem::exists(Path("none.TMR")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
