// The cutter tracks measured in the view: where a row of pixels is painted, in millimetres, for
// contours cut out inside, outside and on the line (with either offset engine), a drilling
// feature's hole, a pocket cleared inside its contour, a tool path drawn with the tool of its own
// block, the selection alone, and hidden layers left out.
#include "construct/CutterTracks.h"

#include "construct/ConstructServices.h"
#include "kernel/ToolTable.h"
#include "state/GeneralSettings.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CutterTracks : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        for (int n = 0; n <= 3; ++n) ScreenLayout.LayerReliefFlags[n] = 1;
        TToolTable tools;
        ReadToolTable(tools);
        for (int n = 0; n <= 3; ++n) {
            TToolRecord& t = tools.Tools[n];
            t.WSt = static_cast<uint16_t>(n + 1);
            t.FrS = 1.5f;
            t.FWi = 0;
            t.FrK = 0;
            t.SnR = 3;
            t.FEt = 1;
            t.SMX = 0.5f;
            t.Sof = 0;
        }
        WriteToolTable(tools);
        SetMillingFlags(0);
    }
    static void SetMillingFlags(uint8_t flags) {
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.MillingFlags = flags;
        WriteGroup(g);
    }
    void Blank() {
        DrawViewBackground();
        before_ = Host().Fb().pixels;
    }
    bool Painted(int sx, int sy) {
        const auto& fb = Host().Fb();
        return fb.At(sx, sy) != before_[static_cast<size_t>(sy) * fb.width + sx];
    }
    // The painted run of the row at world Y between the world Xs: its first and last painted
    // points in millimetres (NaN when nothing is painted).
    std::pair<double, double> PaintedInRow(float y, float x0, float x1) {
        int a, b, sy;
        Screen(x0, y, a, sy);
        Screen(x1, y, b, sy);
        int first = -1, last = -1;
        for (int sx = a; sx <= b; ++sx)
            if (Painted(sx, sy)) {
                if (first < 0) first = sx;
                last = sx;
            }
        if (first < 0) return {NAN, NAN};
        return {ToWorldX(first), ToWorldX(last)};
    }
    std::pair<double, double> PaintedInColumn(float x, float y0, float y1) {
        int sx, a, b;
        Screen(x, y1, sx, a);
        Screen(x, y0, sx, b);
        int first = -1, last = -1;
        for (int sy = a; sy <= b; ++sy)
            if (Painted(sx, sy)) {
                if (first < 0) first = sy;
                last = sy;
            }
        if (first < 0) return {NAN, NAN};
        return {ToWorldY(last), ToWorldY(first)};
    }
    static double ToWorldX(int sx) {
        return (sx - View.ViewPort[0]) / static_cast<double>(View.ViewScaleX) + View.ViewOriginX;
    }
    static double ToWorldY(int sy) {
        return (View.ViewPort[3] - sy) / static_cast<double>(View.ViewScaleY) + View.ViewOriginY;
    }
    bool AnyPaintedIn(float x0, float y0, float x1, float y1) {
        int a, b, c, d;
        Screen(x0, y1, a, b);
        Screen(x1, y0, c, d);
        for (int sy = b; sy <= d; ++sy)
            for (int sx = a; sx <= c; ++sx)
                if (Painted(sx, sy)) return true;
        return false;
    }
    TLargeArray<uint32_t> before_;
};

// A pixel is an eighth of a millimetre; the band's edges are rounded to pixels.
constexpr double kPixel = 0.26;

TEST_F(CutterTracks, ContoursAreOffsetToTheSideTheyAreCutOn) {
    struct TCase {
        const char* name;
        float code;
        uint8_t flags;
        double left, right; // the painted run across the square's left edge (x = 40)
    };
    const TCase cases[] = {
        // Cut out outside: the tool runs 1.5 mm outside, 3 mm wide, the contour on its edge.
        {"outside, offset engine", kClearOutsideZ, MillingOffsetClosed, 37, 40},
        {"outside, open offset", kClearOutsideZ, 0, 37, 40},
        {"inside, offset engine", kClearInsideZ, MillingOffsetClosed, 40, 43},
        {"inside, open offset", kClearInsideZ, 0, 40, 43},
        // No code: on the line.
        {"on the line", 0, 0, 38.5, 41.5},
    };
    for (const TCase& c : cases) {
        for (bool clockwise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clockwise ? ", clockwise" : ""));
            auto square = Square(40, 15, 20, c.code);
            if (clockwise) {
                std::reverse(square.begin(), square.end());
                square.front().Op = OpMove, square.front().Z = c.code;
                square.back().Op = OpLine, square.back().Z = 0;
            }
            PutLayer(0, square);
            SetMillingFlags(c.flags);
            Blank();
            DrawCutterTracks();
            ASSERT_EQ(PendingErrorCode, 0);
            const auto [left, right] = PaintedInRow(25, 30, 50);
            EXPECT_NEAR(left, c.left, kPixel);
            EXPECT_NEAR(right, c.right, kPixel);
            // The same band at the bottom edge (y = 15), across it.
            const auto [low, high] = PaintedInColumn(50, 5, 25);
            EXPECT_NEAR(low, c.left - 25, kPixel);
            EXPECT_NEAR(high, c.right - 25, kPixel);
        }
    }
}

TEST_F(CutterTracks, AnOpenPathIsCutRoundAtBothEnds) {
    PutLayer(0, {R(11, 30, 25), R(10, 70, 25)});
    Blank();
    DrawCutterTracks();
    const auto [left, right] = PaintedInRow(25, 20, 80);
    EXPECT_NEAR(left, 28.5, kPixel);
    EXPECT_NEAR(right, 71.5, kPixel);
    // Round, not square: at the start's corner (1.2 mm back and 1.2 mm aside) nothing is cut.
    int sx, sy;
    Screen(28.8f, 26.2f, sx, sy);
    EXPECT_FALSE(Painted(sx, sy));
    Screen(71.2f, 26.2f, sx, sy);
    EXPECT_FALSE(Painted(sx, sy));
    Screen(30, 26.2f, sx, sy);
    EXPECT_TRUE(Painted(sx, sy));
}

TEST_F(CutterTracks, TheTrackRadiusFollowsTheToolAndItsDepth) {
    TToolRecord v{};
    v.WSt = 1;
    v.FrS = 0.1f;
    v.FWi = 45; // widens by the depth on each side
    v.SnR = 3;
    v.FEt = 1;
    EXPECT_FLOAT_EQ(TrackRadius(v, 0), 0.1f);
    TToolRecord copy = v;
    EXPECT_FLOAT_EQ(TrackRadius(v, MillingTrackAtDepth), ToolWidthAtDepth(copy));
    EXPECT_NEAR(TrackRadius(v, MillingTrackAtDepth), 1.1f, 0.01f);
    v.WSt = 0; // no tool: no track, the contours alone
    EXPECT_EQ(TrackRadius(v, MillingTrackAtDepth), 0);
    TToolTable tools;
    ReadToolTable(tools);
    tools.Tools[0].WSt = 0;
    WriteToolTable(tools);
    PutLayer(0, Square(40, 15, 20, kClearOutsideZ));
    Blank();
    DrawCutterTracks();
    const auto [left, right] = PaintedInRow(25, 30, 50);
    EXPECT_NEAR(left, 40, kPixel);
    EXPECT_NEAR(right, 40, kPixel);
}

TEST_F(CutterTracks, ADrillingFeatureShowsItsHole) {
    WriteFeatureSection(1, Str255("BOHRUN 4.0"));
    float z = 0;
    EncodeFeatureId(z, 1);
    PutLayer(0, {R(11, 20, 25, z), R(10, 20, 25)});
    Blank();
    DrawCutterTracks();
    ASSERT_EQ(PendingErrorCode, 0);
    // A hole of radius 4 milled with a tool of radius 1.5.
    const auto [left, right] = PaintedInRow(25, 10, 30);
    EXPECT_NEAR(left, 16, kPixel);
    EXPECT_NEAR(right, 24, kPixel);
    const auto [low, high] = PaintedInColumn(20, 15, 35);
    EXPECT_NEAR(low, 21, kPixel);
    EXPECT_NEAR(high, 29, kPixel);
}

TEST_F(CutterTracks, APocketIsClearedInsideItsContour) {
    WriteFeatureSection(1, Str255("TASCHE"));
    float z = 0;
    EncodeFeatureId(z, 1);
    PutLayer(0, Square(40, 15, 20, z));
    Blank();
    DrawCutterTracks();
    ASSERT_EQ(PendingErrorCode, 0);
    // The clearing covers the pocket up to its contour and nothing beyond it.
    const auto [left, right] = PaintedInRow(25, 30, 70);
    EXPECT_NEAR(left, 40, kPixel);
    EXPECT_NEAR(right, 60, kPixel);
    EXPECT_FALSE(AnyPaintedIn(30, 5, 38.5f, 45)) << "outside";
    int covered = 0, all = 0;
    for (float y = 16; y <= 34; y += 0.5f)
        for (float x = 41; x <= 59; x += 0.5f) {
            int sx, sy;
            Screen(x, y, sx, sy);
            covered += Painted(sx, sy);
            ++all;
        }
    EXPECT_EQ(covered, all) << "the whole inside is cleared";
}

TEST_F(CutterTracks, ToolPathsTakeTheToolOfTheirBlock) {
    // A block of a tool with a tip radius of 0.5 on a layer whose own tool is 1.5.
    std::vector<TVectorRecord> path = {R(150, 3, 0.5f, 0), R(151),        R(156, 1, 1, 0),
                                       R(157, 0, 0, 9),    R(11, 30, 25), R(10, 70, 25)};
    PutLayer(0, path);
    Blank();
    DrawCutterTracks();
    const auto [low, high] = PaintedInColumn(50, 20, 30);
    EXPECT_NEAR(low, 24.5, kPixel);
    EXPECT_NEAR(high, 25.5, kPixel);
    // Without a tool number in the block the path is drawn as a line alone.
    path[3] = R(157, 0, 0, 0);
    PutLayer(0, path);
    Blank();
    DrawCutterTracks();
    const auto [a, b] = PaintedInColumn(50, 20, 30);
    EXPECT_NEAR(b - a, 0, kPixel);
}

TEST_F(CutterTracks, TheSelectionAloneOrTheShownLayers) {
    PutLayer(0, Square(10, 10, 10));
    PutLayer(1, Square(70, 10, 10));
    ScreenLayout.LayerReliefFlags[1] = 0;
    Blank();
    DrawCutterTracks();
    EXPECT_TRUE(AnyPaintedIn(8, 8, 22, 22));
    EXPECT_FALSE(AnyPaintedIn(66, 6, 84, 24)) << "a hidden layer";
    // A selection: only its tracks.
    ScreenLayout.LayerReliefFlags[1] = 1;
    WriteRecords(Sel(), Square(40, 30, 10));
    Drawing.MarkActive = 1;
    Blank();
    DrawCutterTracks();
    EXPECT_TRUE(AnyPaintedIn(38, 28, 52, 42));
    EXPECT_FALSE(AnyPaintedIn(6, 6, 24, 24));
    EXPECT_FALSE(AnyPaintedIn(66, 6, 84, 24));
    Drawing.MarkActive = 0;
}

TEST_F(CutterTracks, TheTracksOfADrawingAsTheirReferencePicture) {
    // A plate cut out outside, a hole cut out inside, an engraved line and a drilled hole.
    WriteFeatureSection(1, Str255("BOHRUN 3.0"));
    float z = 0;
    EncodeFeatureId(z, 1);
    PutLayer(0, Join({Square(10, 10, 30, kClearOutsideZ), Square(20, 20, 10, kClearInsideZ)}));
    PutLayer(1, {R(11, 55, 15), R(10, 70, 35), R(10, 85, 15)});
    PutLayer(2, {R(11, 60, 40, z), R(10, 60, 40)});
    SetMillingFlags(MillingOffsetClosed);
    Blank();
    DrawCutterTracks();
    if (!MatchReferencePicture(Host().Fb(), "tests/construct/data/CutterTracks.png"))
        GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
