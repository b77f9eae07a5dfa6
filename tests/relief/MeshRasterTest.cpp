// Geometry drawn into relief grids: row spans, triangles turned and filled, polylines drawn point
// by point, empty points replaced; the DXF 3DFACE reader on made-up texts and the face
// rasteriser and median smoothing. Heights are checked against the planes they come from.
#include "relief/core/MeshRaster.h"
#include "relief/core/MeshFaces.h"

#include "kernel/PointRotation.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"
#include "vectordata/ReliefFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// An empty grid of columns x rows at the pitch, origin (0, 0), Z steps of 0.001 mm from Z 0.
TGeneratorGrid EmptyGrid(int columns, int rows, float pitch) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitch, pitch, 0.001f, 0, 0,
                      0, "");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * columns, E);
    return g;
}

float Mm(const TGeneratorGrid& g, int column, int row) {
    const int16_t v = g.Row(row)[column];
    return v == E ? NAN : float(v) * g.Header.ZStep + g.Header.ZOffset;
}

TEST(MeshRaster, RowSpansCoverTheColumnsNearestTheirEnds) {
    struct Case {
        const char* what;
        float x1, x2, z1, z2;
        std::vector<float> want; // per column of a 6-column row at pitch 1; NAN empty
    };
    const Case cases[] = {
        {"both ends in one column: only z1", 2.1f, 2.3f, 1, 5, {NAN, NAN, 1, NAN, NAN, NAN}},
        {"interpolated by position", 1, 4, 1, 4, {NAN, 1, 2, 3, 4, NAN}},
        // Column 0 lies 2 mm right of the left end: its height is read off the line, not z1.
        {"left of the relief", -2, 3, 0, 5, {2, 3, 4, 5, NAN, NAN}},
        // Column 1's centre lies left of x1: it takes z1; column 4's lies right of x2: z2.
        {"ends off the centres", 1.4f, 3.6f, 2, 6, {NAN, 2, 3.0909f, 4.9091f, 6, NAN}},
        {"wholly right of the relief", 7, 9, 1, 1, {NAN, NAN, NAN, NAN, NAN, NAN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGeneratorGrid g = EmptyGrid(6, 1, 1);
        TGridRowCursor cursor{&g};
        SelectReliefRowByY(cursor, 0);
        FillRowSpanMax(cursor, c.x1, c.x2, c.z1, c.z2);
        for (int i = 0; i < 6; ++i) {
            if (std::isnan(c.want[size_t(i)]))
                EXPECT_TRUE(std::isnan(Mm(g, i, 0))) << i;
            else
                EXPECT_NEAR(Mm(g, i, 0), c.want[size_t(i)], 1e-3) << i;
        }
    }
    // The higher height stays where a span meets a set point.
    TGeneratorGrid g = EmptyGrid(3, 1, 1);
    TGridRowCursor cursor{&g};
    SelectGridRowByIndex(cursor, 7); // limited to the grid
    EXPECT_EQ(cursor.Index, 0);
    FillRowSpanMax(cursor, 0, 2, 5, 5);
    FillRowSpanMax(cursor, 0, 2, 1, 9);
    EXPECT_NEAR(Mm(g, 0, 0), 5, 1e-3);
    EXPECT_NEAR(Mm(g, 2, 0), 9, 1e-3);
}

TEST(MeshRaster, TrianglesFillTheirInsideWithTheirPlaneAndNothingOutside) {
    // The plane z = 1 + x / 4 + y / 8 over a triangle whose corners lie on rows and columns, so
    // that scan lines meet corners and a horizontal edge.
    const auto plane = [](float x, float y) { return 1 + x / 4 + y / 8; };
    const float a[2] = {2, 2}, b[2] = {18, 2}, c[2] = {2, 14};
    TTriangleRecord t{};
    const float* corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        t.Corner[k] =
            TVectorRecord{12, corners[k][0], corners[k][1], plane(corners[k][0], corners[k][1])};
    TGeneratorGrid g = EmptyGrid(41, 33, 0.5f);
    TGridRowCursor cursor{&g};
    RasterizeTriangle(cursor, t, TVectorRecord{}, TMeshAngles{});
    int inside = 0;
    for (int r = 0; r < g.Rows; ++r)
        for (int i = 0; i < g.Columns; ++i) {
            const float x = i * 0.5f, y = r * 0.5f;
            // Distance inside the triangle: to the bottom, the left and the slanted edge.
            const float d = std::min({y - 2, x - 2, (14 - y - (x - 2) * 12 / 16) * 0.8f});
            if (d > 0.3f) {
                ++inside;
                // Rows are scanned a tenth of a row above their centres.
                EXPECT_NEAR(Mm(g, i, r), plane(x, y + 0.05f), 1e-3) << x << "," << y;
            } else if (d < -0.3f) {
                EXPECT_TRUE(std::isnan(Mm(g, i, r))) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 300);

    // Turned a quarter about the centre in XY, the filled area turns with it.
    TGeneratorGrid turned = EmptyGrid(41, 33, 0.5f);
    TGridRowCursor tc{&turned};
    const TVectorRecord centre{0, 10, 8, 0};
    RasterizeTriangle(tc, t, centre, TMeshAngles{float(std::numbers::pi / 2), 0, 0});
    // (4, 4) lies inside; turned about (10, 8) it goes to (14, 2).
    EXPECT_NEAR(Mm(turned, 28, 4), plane(4, 4), 0.02);
    EXPECT_TRUE(std::isnan(Mm(turned, 8, 8)));
}

TEST(MeshRaster, ThreePlaneTurnsLeaveTheAxisOfEachPlaneAlone) {
    const TVectorRecord origin{0, 0, 0, 0};
    const float q = float(std::numbers::pi / 2);
    float x = 3, y = 1, z = 0;
    RotatePoint3Planes(x, y, z, origin, 0, q, 0); // YZ alone: x stays
    EXPECT_EQ(x, 3);
    EXPECT_NEAR(y, 0, 1e-6);
    EXPECT_NEAR(z, 1, 1e-6);
    x = 2, y = 0, z = 0;
    RotatePoint3Planes(x, y, z, origin, 0, 0, q); // XZ alone: y stays, x goes into z
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(z, 2, 1e-6);
    x = 1, y = 2, z = 3;
    RotatePoint3Planes(x, y, z, origin, 0, 0, 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
}

TEST(MeshRaster, EmptyPointsTakeTheHeightWithinTheStepsRange) {
    TGeneratorGrid g = EmptyGrid(3, 1, 1);
    g.Row(0)[1] = 5;
    ReplaceEmptyHeights(g, 2.5f);
    EXPECT_EQ(g.Row(0)[0], 2500);
    EXPECT_EQ(g.Row(0)[1], 5);
    TGeneratorGrid high = EmptyGrid(2, 1, 1);
    ReplaceEmptyHeights(high, 40); // 40000 steps
    EXPECT_EQ(high.Row(0)[0], 32767);
    TGeneratorGrid low = EmptyGrid(2, 1, 1);
    ReplaceEmptyHeights(low, -40);
    EXPECT_EQ(low.Row(0)[0], E);
}

class MeshLines : public SessionTest {
  protected:
    // A relief file of columns x rows at pitch 1 from (0, 0), all heights 7.
    void Relief(int columns, int rows) {
        WriteFile("lines.TMR",
                  ReliefBytes(TRows(size_t(rows), std::vector<int16_t>(size_t(columns), 7)), 1.0f,
                              0.01f));
    }
    void Vectors(const std::vector<TVectorRecord>& records) {
        WriteFile("lines.TMP", std::string(reinterpret_cast<const char*>(records.data()),
                                           records.size() * sizeof(TVectorRecord)));
    }
    TMeshRasterError Draw(uint8_t mode, const TExtentsPair& e, TProgress& progress) {
        return RasterizeLinesIntoRelief("lines.TMP", e, "lines.TMR", mode, 0, 0, -32767 * 0.01f,
                                        "lines", progress);
    }
    // Height in mm above the Z offset of column c, row r counted from the bottom: the lines'
    // heights are measured so.
    float At(const TReliefFileContents& f, int c, int r) const {
        return f.Rows[f.Rows.size() - 1 - size_t(r)][size_t(c)] * f.Header.ZStep;
    }
};

TEST_F(MeshLines, LinesAreDrawnPointByPointDownFromTheTopOfTheBox) {
    Relief(12, 5);
    const TExtentsPair box{{1, 0, 0, -1}, {5, 11, 4, 10}};
    // A move at depth 2 (height 8), a line to column 10 row 3 at depth 6 (height 4); a move with
    // a negative Z starts at height 0.
    Vectors({{11, 0, 0, 2}, {12, 10, 3, 6}, {11, 11, 4, -2}});
    ASSERT_EQ(Draw(kKeepHigher, box, NoProgress()), TMeshRasterError::None);
    const TReliefFileContents f = ReadRelief(ReadFile("lines.TMR"));
    EXPECT_EQ(f.Header.Description.view(), "lines");
    for (int c = 0; c <= 10; ++c) {
        const int r = int(std::nearbyint(c * 0.3));
        EXPECT_NEAR(At(f, c, r), 8 - 0.4f * c, 0.011) << c;
    }
    EXPECT_NEAR(At(f, 11, 4), 0, 1e-6);
    // Points no line reached take the lowest Z of the box.
    EXPECT_NEAR(At(f, 5, 4) + f.Header.ZOffset, -1, 1e-5);
}

TEST_F(MeshLines, TheLowerModeKeepsTheLowerHeightAndACancelKeepsTheRelief) {
    Relief(6, 2);
    const TExtentsPair box{{1, 0, 0, 0}, {5, 5, 1, 10}};
    // Two lines over the same row at depths 3 and 1.
    Vectors({{11, 0, 0, 3}, {12, 5, 0, 3}, {11, 0, 0, 1}, {12, 5, 0, 1}});
    ASSERT_EQ(Draw(kKeepLower, box, NoProgress()), TMeshRasterError::None);
    TReliefFileContents f = ReadRelief(ReadFile("lines.TMR"));
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(At(f, c, 0), 7, 0.011) << c;
    ASSERT_EQ(Draw(kKeepHigher, box, NoProgress()), TMeshRasterError::None);
    f = ReadRelief(ReadFile("lines.TMR"));
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(At(f, c, 0), 9, 0.011) << c;

    // Cancelled at the first question: the relief file is as it was, header included.
    const std::string before = ReadFile("lines.TMR");
    std::vector<TVectorRecord> many(40, TVectorRecord{12, 2, 1, 5});
    Vectors(many);
    TCancelAt cancel(1);
    EXPECT_EQ(Draw(kKeepHigher, box, cancel), TMeshRasterError::Cancelled);
    EXPECT_EQ(ReadFile("lines.TMR"), before);
}

// ---- DXF 3DFACE -------------------------------------------------------------------------------

std::string Face(const std::string& body) {
    return "  0\n3DFACE\n  8\nA\n" + body;
}

std::string Corners(float x0, float y0, float z, float size) {
    auto n = [](float v) { return std::to_string(v) + "\n"; };
    return " 10\n" + n(x0) + " 20\n" + n(y0) + " 30\n" + n(z) + " 11\n" + n(x0 + size) + " 21\n" +
           n(y0) + " 31\n" + n(z) + " 12\n" + n(x0 + size) + " 22\n" + n(y0 + size) + " 32\n" +
           n(z) + " 13\n" + n(x0) + " 23\n" + n(y0 + size) + " 33\n" + n(z);
}

std::string Entities(const std::string& body) {
    return "999\nmade by hand\n  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
}

TEST(Dxf3DFace, ReadsTheFacesOfTheEntitiesSectionAsTheGroupsGiveThem) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<TMeshFace> want;
    };
    const auto face = [](std::initializer_list<TVectorRecord> c) {
        TMeshFace f;
        std::copy(c.begin(), c.end(), f.Corner);
        return f;
    };
    const TMeshFace square = face({{11, 0, 0, 1}, {12, 2, 0, 1}, {12, 2, 2, 1}, {12, 0, 2, 1}});
    const Case cases[] = {
        {"a plain face", Entities(Face(Corners(0, 0, 1, 2))), {square}},
        {"exponents",
         Entities(Face(" 10\n1.5E+02\n 20\n-2.5e-1\n 30\n1E1\n 11\n1.5E2\n 21\n1\n 31\n0\n"
                       " 12\n151\n 22\n1\n 32\n0\n 13\n151\n 23\n-0.25\n 33\n0\n")),
         {face({{11, 150, -0.25f, 10}, {12, 150, 1, 0}, {12, 151, 1, 0}, {12, 151, -0.25f, 0}})}},
        {"corners in any order, further groups skipped",
         Entities(Face("  5\n2F\n100\nAcDbEntity\n 62\n1\n 33\n1\n 23\n2\n 13\n0\n 32\n1\n"
                       " 22\n2\n 12\n2\n 31\n1\n 21\n0\n 11\n2\n 30\n1\n 20\n0\n 10\n0\n")),
         {square}},
        // The second face gives no fourth corner: it is its own triangle, not the first face's
        // corner.
        {"each entity starts afresh",
         Entities(Face(Corners(0, 0, 1, 2)) +
                  Face(" 10\n5\n 20\n5\n 30\n0\n 11\n6\n 21\n5\n 31\n0\n 12\n6\n 22\n6\n"
                       " 32\n0\n")),
         {square, face({{11, 5, 5, 0}, {12, 6, 5, 0}, {12, 6, 6, 0}, {12, 6, 6, 0}})}},
        {"a flag group of 0 loses no entity",
         Entities(Face(Corners(0, 0, 1, 2) + " 70\n0\n") + Face(Corners(0, 0, 1, 2) + " 70\n0\n")),
         {square, square}},
        {"faces of blocks are no part of the surface",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n" + Face(Corners(0, 0, 500, 1)) +
             "  0\nENDBLK\n  0\nENDSEC\n" + Entities(Face(Corners(0, 0, 1, 2))),
         {square}},
        {"a corner that is no number spoils its face",
         Entities(Face(" 10\nabc\n 20\n0\n 11\n1\n 21\n0\n 12\n1\n 22\n1\n") +
                  Face(Corners(0, 0, 1, 2))),
         {square}},
        {"no faces", Entities("  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDxfFaceScan scan;
        ReadDxf3DFaceText(c.text, scan, NoProgress());
        ASSERT_EQ(scan.Faces.size(), c.want.size());
        for (size_t k = 0; k < c.want.size(); ++k)
            for (int j = 0; j < 4; ++j) {
                const TVectorRecord &a = scan.Faces[k].Corner[j], &b = c.want[k].Corner[j];
                EXPECT_EQ(+a.Op, +b.Op);
                EXPECT_FLOAT_EQ(a.X, b.X) << k << " " << j;
                EXPECT_FLOAT_EQ(a.Y, b.Y) << k << " " << j;
                EXPECT_FLOAT_EQ(a.Z, b.Z) << k << " " << j;
            }
        EXPECT_EQ(scan.LastComment, "made by hand");
    }
    // The extents hold Z 0 whatever the faces' heights.
    TDxfFaceScan scan;
    ReadDxf3DFaceText(Entities(Face(Corners(1, 2, 5, 3))), scan, NoProgress());
    EXPECT_FLOAT_EQ(scan.Extents.Min.X, 1);
    EXPECT_FLOAT_EQ(scan.Extents.Max.Y, 5);
    EXPECT_FLOAT_EQ(scan.Extents.Min.Z, 0);
    EXPECT_FLOAT_EQ(scan.Extents.Max.Z, 5);
}

TEST(MeshFaces, OverlappingFacesKeepTheHigherSurfaceAndATriangleFaceFillsItsHalf) {
    TGeneratorGrid g = EmptyGrid(21, 21, 0.5f);
    TGridRowCursor cursor{&g};
    const auto outline = [](TMeshFace f) {
        std::vector<TVectorRecord> r(std::begin(f.Corner), std::end(f.Corner));
        r.push_back(f.Corner[0]);
        r.back().Op = 12;
        return r;
    };
    // A low square over the whole grid, a higher one over its middle, and a triangle (corner 4
    // equal to corner 3) higher still over the lower left of the middle.
    const TMeshFace low{{{11, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 10, 1}, {12, 0, 10, 1}}};
    const TMeshFace mid{{{11, 3, 3, 2}, {12, 7, 3, 2}, {12, 7, 7, 2}, {12, 3, 7, 2}}};
    const TMeshFace tri{{{11, 3, 3, 3}, {12, 7, 3, 3}, {12, 3, 7, 3}, {12, 3, 7, 3}}};
    for (const TMeshFace& f : {mid, low, tri}) {
        const auto r = outline(f);
        RasterizeFace(cursor, r.data(), int32_t(r.size()));
    }
    EXPECT_NEAR(Mm(g, 2, 2), 1, 1e-3);   // (1, 1)
    EXPECT_NEAR(Mm(g, 12, 12), 2, 1e-3); // (6, 6): above the triangle's slanted edge
    EXPECT_NEAR(Mm(g, 8, 8), 3, 1e-3);   // (4, 4)
    EXPECT_NEAR(Mm(g, 18, 8), 1, 1e-3);  // (9, 4)
}

TEST(MeshFaces, TheMedianTakesSpikesAndKeepsRampsAndEdges) {
    TGeneratorGrid g = EmptyGrid(5, 5, 1);
    for (int r = 0; r < 5; ++r)
        for (int i = 0; i < 5; ++i) g.Row(r)[i] = int16_t(10 * i);
    g.Row(2)[2] = 900; // a spike
    g.Row(4)[0] = 5;   // an outer column stays
    const TGeneratorGrid before = g;
    MedianFilterReliefGrid(g);
    EXPECT_EQ(g.Row(2)[2], 20);
    EXPECT_EQ(g.Row(4)[0], 5);
    for (int r = 0; r < 5; ++r)
        for (int i = 1; i < 4; ++i)
            if (!(r == 2 && i == 2)) EXPECT_EQ(g.Row(r)[i], before.Row(r)[i]) << i << "," << r;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
