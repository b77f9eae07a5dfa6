// Glyph rendering: decoding, flattening and placement of one character.
#include "tests/fonts/FontFixtures.h"

#include "platform/Geometry.h"
#include "platform/ViewHooks.h"
#include "vectordata/RamFile.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Renders single glyphs, put together from element bytes, and checks the records that come out:
// moves (11) and lines (10), with all curves flattened to lines, and layer markers (128) passed
// through. Render writes a font with the glyph at code G, selects it and lets RenderGlyph fill
// out_ with the given placement. The last tests call RenderGlyph directly, to send the output to
// the screen hooks or to a file handle, or to ask for codes that have no glyph.
class RenderTest : public FontTest {
  protected:
    // Renders a glyph made of the element bytes at code 'G' with the placement.
    std::vector<TVectorRecord> Render(const Bytes& glyph, TGlyphPlacement pl = {}) {
        RawFont f;
        f.Glyph('G', glyph).Width('G', 6);
        PutFont("R.HZE", f);
        SelectFontFile("R");
        // RenderGlyph adds to the array, so the records of an earlier call have to go first.
        FreeRecordArray(out_);
        pl.Code = 'G';
        pl.OutputArray = &out_;
        RenderGlyph(pl);
        return ArrayRecords(out_);
    }
    static void ExpectRec(const TVectorRecord& r, uint8_t op, double x, double y) {
        EXPECT_EQ(r.Op, op);
        EXPECT_NEAR(r.X, x, 1e-5);
        EXPECT_NEAR(r.Y, y, 1e-5);
        EXPECT_FLOAT_EQ(r.Z, 0.0f);
    }
};

TEST_F(RenderTest, MovesAreEmittedOnlyBeforeDrawing) {
    auto r = Render(Bytes().P16(11, 1, 2).P16(10, 3, 4));
    ASSERT_EQ(r.size(), 2u);
    ExpectRec(r[0], 11, 1, 2);
    ExpectRec(r[1], 10, 3, 4);
    // Of two moves in a row only the later one counts, here given as floats by element 126. The
    // move at the end is followed by no drawing and is dropped.
    r = Render(Bytes().P16(11, 1, 2).PF(126, 5, 6).P16(10, 3, 4).P16(11, 9, 9));
    ASSERT_EQ(r.size(), 2u);
    ExpectRec(r[0], 11, 5, 6);
    ExpectRec(r[1], 10, 3, 4);
}

TEST_F(RenderTest, AnArcEndingNearThePathStartClosesExactly) {
    // From (2, 0) about (0.995, 0) through pi: the end lies 0.01 left of the start (0, 0).
    auto r = Render(
        Bytes().P16(11, 0, 0).P16(10, 2, 0).Op(13).F(1.005f).F(0.0f).F(static_cast<float>(kPi)));
    // Makes sure that the arc has points between its ends for the loop below to check.
    ASSERT_GE(r.size(), 4u);
    ExpectRec(r.back(), 10, 0, 0);
    // The points between lie on the arc.
    for (size_t i = 2; i + 1 < r.size(); ++i)
        EXPECT_NEAR(std::hypot(r[i].X - 0.995, r[i].Y), 1.005, 1e-4);
    // Farther away than 0.02 the arc keeps its own end.
    r = Render(
        Bytes().P16(11, 0, 0).P16(10, 2, 0).Op(13).F(1.02f).F(0.0f).F(static_cast<float>(kPi)));
    // The centre is now at 2 - 1.02 = 0.98 and the end at 0.98 - 1.02 = -0.04, too far from the
    // start to be pulled onto it.
    ExpectRec(r.back(), 10, -0.04, 0);
}

TEST_F(RenderTest, ArcFormsEightAndNineMirrorTheSweep) {
    // These forms hold hundredths: radius 1, start angle 0 and a sweep of 90 degrees. The current
    // point lies at angle 0 of the circle, so the centre is (-1, 0) and the arc ends above it at
    // (-1, 1), or below it for element 9.
    auto ccw = Render(Bytes().P16(11, 0, 0).Op(8).U16(100).U16(0).U16(9000));
    auto cw = Render(Bytes().P16(11, 0, 0).Op(9).U16(100).U16(0).U16(9000));
    ASSERT_EQ(ccw.size(), cw.size());
    ExpectRec(ccw.back(), 10, -1, 1);
    ExpectRec(cw.back(), 10, -1, -1);
    for (size_t i = 0; i < cw.size(); ++i) EXPECT_NEAR(ccw[i].Y, -cw[i].Y, 1e-5);
}

TEST_F(RenderTest, BezierIsFlattenedByTheCurveQuality) {
    auto r = Render(Bytes().P16(11, 0, 0).P16(14, 1, 1).P16(15, 2, 1).P16(16, 3, 0));
    // The move and 10 steps. The middle one is x = (0 + 3 * 1 + 3 * 2 + 3) / 8 = 1.5 and y = (3 *
    // 1 + 3 * 1) / 8 = 0.75.
    ASSERT_EQ(r.size(), 11u);
    ExpectRec(r[0], 11, 0, 0);
    ExpectRec(r[5], 10, 1.5, 0.75); // t = 0.5
    ExpectRec(r[10], 10, 3, 0);
}

TEST_F(RenderTest, SplineWithOneControlPointIsAQuadraticCurve) {
    auto r = Render(Bytes().P16(11, 0, 0).P16(25, 1, 2).P16(26, 2, 0));
    ASSERT_EQ(r.size(), 11u);
    // With one control point x is (0 + 2 * 1 + 2) / 4 = 1 and y is (2 * 2) / 4 = 1.
    ExpectRec(r[5], 10, 1, 1); // t = 0.5
    ExpectRec(r[10], 10, 2, 0);
}

TEST_F(RenderTest, SmoothCurveThroughItsPoints) {
    auto r = Render(Bytes()
                        .P16(11, 0, 0)
                        .P16(17, 1, 0)
                        .P16(18, 2, 1)
                        .P16(18, 4, 1)
                        .P16(18, 6, 0)
                        .P16(17, 7, -1)
                        // a degenerate Bezier at the current point shows where the curve left it
                        .P16(14, 6, 0)
                        .P16(15, 6, 0)
                        .P16(16, 6, 0));
    // The points of element 17 at either end only give the direction there and are not passed
    // through. The curve runs from the current point through the three points of element 18, which
    // makes 3 spans of 10 steps, so every tenth record is one of the points.
    ASSERT_EQ(r.size(), 1u + 30u + 10u);
    ExpectRec(r[0], 11, 0, 0);
    ExpectRec(r[10], 10, 2, 1);
    ExpectRec(r[20], 10, 4, 1);
    ExpectRec(r[30], 10, 6, 0);
    ExpectRec(r[31], 10, 6, 0);
    // The first span leaves the start along the direction towards the opening point.
    EXPECT_NEAR(r[1].Y / r[1].X, 0.0, 0.2);
}

TEST_F(RenderTest, ASmoothCurveWithoutTwoPointsDrawsNothing) {
    // No point between the two end directions, then only one: too few for a curve. No line may
    // appear, and no coordinate may become infinite or undefined.
    for (const Bytes& b : {Bytes().P16(11, 0, 0).P16(17, 1, 0).P16(17, 3, 0),
                           Bytes().P16(11, 0, 0).P16(17, 1, 0).P16(18, 2, 1).P16(17, 3, 0)}) {
        auto r = Render(b);
        for (const TVectorRecord& rec : r) EXPECT_NE(rec.Op, 10);
        for (const TVectorRecord& rec : r)
            EXPECT_TRUE(std::isfinite(rec.X) && std::isfinite(rec.Y));
    }
    // Two points are enough.
    auto r = Render(Bytes().P16(11, 0, 0).P16(17, 1, 0).P16(18, 2, 1).P16(18, 4, 1).P16(17, 5, 0));
    EXPECT_EQ(r.size(), 1u + 20u);
    ExpectRec(r.back(), 10, 4, 1);
}

TEST_F(RenderTest, PlacementScalesSlantsShearsRotatesAndMirrors) {
    // One point on the baseline and one above it, so that slant, which depends on height, can be
    // told from shear, which depends on the distance along the baseline.
    const Bytes glyph = Bytes().P16(11, 0, 0).P16(10, 1, 0).P16(10, 1, 2);
    struct Case {
        const char* name;
        TGlyphPlacement pl;
        double x1, y1, x2, y2; // where (1, 0) and (1, 2) land
    };
    auto pl = [](float x, float y, float size, float width, float slant, float shear, float rot,
                 uint8_t centring) {
        TGlyphPlacement p;
        p.X = x, p.Y = y, p.Size = size, p.Width = width, p.Slant = slant, p.Shear = shear,
        p.Rotation = rot;
        p.Centring = centring;
        return p;
    };
    // Slant and shear are plain factors, rotation is in radians. Slant 0.5 moves (1, 2) to 1 + 0.5
    // * 2 = 2; shear 0.25 raises it to 2.25. Centred, the shear is 0.25 * (1 - 3) = -0.5, so the
    // same point drops to 1.5.
    const Case cases[] = {
        {"plain", pl(10, 20, 1, 1, 0, 0, 0, 0), 11, 20, 11, 22},
        {"size and width", pl(0, 0, 2, 0.5f, 0, 0, 0, 0), 1, 0, 1, 4},
        {"rotated 90", pl(10, 20, 1, 1, 0, 0, static_cast<float>(kPi / 2), 0), 10, 21, 8, 21},
        {"mirrored", pl(10, 20, 1, -1, 0, 0, 0, 0), 9, 20, 9, 22},
        {"slant", pl(0, 0, 1, 1, 0.5f, 0, 0, 0), 1, 0, 2, 2},
        {"shear", pl(0, 0, 1, 1, 0, 0.25f, 0, 0), 1, 0.25, 1, 2.25},
        // on an arc the shear pivots about half the advance width (6 / 2)
        {"shear centred", pl(0, 0, 1, 1, 0, 0.25f, 0, 1), 1, -0.5, 1, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Render(glyph, c.pl);
        ASSERT_EQ(r.size(), 3u);
        ExpectRec(r[1], 10, c.x1, c.y1);
        ExpectRec(r[2], 10, c.x2, c.y2);
    }
}

TEST_F(RenderTest, LayerMarkersPassWithoutPlacement) {
    TGlyphPlacement pl;
    // Position, size and rotation would all move the marker if they were applied; it has to come
    // out at (3, 4) as it was written.
    pl.X = 50, pl.Y = 60, pl.Size = 3, pl.Rotation = 1;
    auto r = Render(Bytes().P16(128, 3, 4).P16(11, 0, 0).P16(10, 1, 0), pl);
    ASSERT_EQ(r.size(), 3u);
    ExpectRec(r[0], 128, 3, 4);
}

// Logs the screen hooks as text, with coordinates cut to whole numbers. The functions are static
// so that they can serve as plain hook functions, and they share the one list in Calls.
struct ScreenLog {
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    static void Move(float x, float y) {
        Calls().push_back("M" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    static void Line(float x, float y) {
        Calls().push_back("L" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    static void Marker(int k, float x, float y) {
        Calls().push_back("P" + std::to_string(k) + ":" + std::to_string(int(x)) + "," +
                          std::to_string(int(y)));
    }
};

TEST_F(RenderTest, OnScreenOnlyWithoutAnOutput) {
    ViewHooks.Font = {ScreenLog::Move, ScreenLog::Line, ScreenLog::Marker};
    ScreenLog::Calls().clear();
    RawFont f;
    f.Glyph('G', Bytes().P16(11, 1, 2).P16(10, 3, 4).P16(10, 5, 4).P16(128, 1, 1)).Width('G', 6);
    PutFont("R.HZE", f);
    SelectFontFile("R");
    TGlyphPlacement pl;
    pl.Code = 'G';
    pl.X = 100, pl.Y = 200;
    pl.Screen = 1;
    RenderGlyph(pl);
    // The pen first goes to the glyph's origin, then to its first point, where the point marker
    // with the element number follows. The layer marker at the end leaves no call.
    const std::vector<std::string> expected = {"M100,200", "M101,202", "P11:101,202", "L103,204",
                                               "L105,204"};
    EXPECT_EQ(ScreenLog::Calls(), expected);
}

TEST_F(RenderTest, RecordsGoToANumberedHandle) {
    RawFont f;
    f.Glyph('G', Bytes().P16(11, 1, 2).P16(10, 3, 4)).Width('G', 6);
    PutFont("R.HZE", f);
    SelectFontFile("R");
    uint16_t h = 0;
    OpenDataFile("OUT.TMP", 2, h, 0);
    ASSERT_NE(h, 0);
    TGlyphPlacement pl;
    pl.Code = 'G';
    pl.OutputHandle = static_cast<int16_t>(h);
    // Rendered twice: the second glyph must be written behind the first, which gives 4 records.
    RenderGlyph(pl);
    RenderGlyph(pl);
    // Closed before the file is read back, so that everything written has arrived in it.
    CloseDataFile(h);
    auto r = ReadRecords(ReadFile("OUT.TMP"));
    ASSERT_EQ(r.size(), 4u);
    ExpectRec(r[3], 10, 3, 4);
}

TEST_F(RenderTest, CodesWithoutGlyphsDrawNothing) {
    // Selects the font and leaves 2 records in out_, which is not emptied again: the count at the
    // end shows whether any of the codes below added something.
    auto r = Render(Bytes().P16(11, 0, 0).P16(10, 1, 1));
    ASSERT_EQ(r.size(), 2u);
    // A control code, a letter without a glyph in this font and a code beyond one byte.
    for (uint16_t code : {uint16_t(10), uint16_t('H'), uint16_t(300)}) {
        TGlyphPlacement pl;
        pl.Code = code;
        pl.OutputArray = &out_;
        RenderGlyph(pl);
    }
    EXPECT_EQ(out_.Count, 2);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
