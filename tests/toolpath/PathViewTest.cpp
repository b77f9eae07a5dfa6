// The 3D path view: the four view kinds (lines, lines with plunges, walls, the depth-shaded top
// view) as reference pictures; the extents that cover every file drawn, 2D paths lowered to the
// depth of their tool, the depth colours, the level rule, the answer without data, the
// Z-above-zero check; and the projection support: paths set to depth with safe moves.
#include "tests/vectordata/DrawingFixture.h"

#include "kernel/PointRotation.h"
#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "platform/ParamDefaults.h"
#include "state/ScreenSettings.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "toolpath/view3d/PathProjection.h"
#include "toolpath/view3d/PathView.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class PathView : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        SetDefaultParams();
        for (int n = 0; n < 16; ++n) DeleteFileIfExists(WLayerFileName(n).view());
    }
    static std::string WFile(int n) { return ToolLayerFileName(n); }
    // Layer tool n with a cutting depth.
    static void ToolDepth(int16_t n, float depth) {
        TToolRecord t{};
        GetTool(n, t);
        t.FEt = depth;
        PutTool(t, n);
    }
    // A square path of the size at (x, y) in 2D, and a V of 3D lines into the depth.
    static std::vector<TVectorRecord> Square(float x, float y, float s) {
        return {R(OpMove, x, y), R(OpLine, x + s, y), R(OpLine, x + s, y + s), R(OpLine, x, y + s),
                R(OpLine, x, y)};
    }
    // Two tool-path layers: a square milled 2 mm deep by its tool, and 3D lines into 5 mm.
    void TwoLayers() {
        ToolDepth(0, 2);
        ToolDepth(1, 0);
        WriteRecords(WFile(0), Square(10, 10, 30));
        WriteRecords(WFile(1), {R(OpMove, 50, 10), R(OpLine3D, 50, 10, 0), R(OpLine3D, 65, 35, 5),
                                R(OpLine3D, 80, 10, 0), R(OpMove, 55, 40), R(OpLine3D, 75, 40, 3)});
    }
    bool Matches(const std::string& name) {
        return MatchReferencePicture(Host().Fb(), "tests/toolpath/data/" + name + ".png");
    }
};

TEST_F(PathView, TheFourViewKindsAsTheirReferencePictures) {
    TwoLayers();
    struct Kind {
        const char* name;
        uint8_t flags, mode;
        float tilt, rotation;
    };
    const Kind kinds[] = {
        {"PathView3DLines", 0, PathViewLinesNoLevel, 60, 30},
        {"PathView3DPlunges", 0, PathViewPlungesDark, 45, -20},
        {"PathView3DWalls", PathViewWalls, PathViewPlunges, 50, 25},
        {"PathView3DDepth", 0, PathViewLinesNoLevel, 0, 0},
    };
    bool written = false;
    for (const Kind& k : kinds) {
        ASSERT_TRUE(DrawPathViewOnce(k.flags, k.tilt, k.rotation, k.mode)) << k.name;
        written = !Matches(k.name) || written;
    }
    if (written) GTEST_SKIP() << "references written";
}

// A long file (a photo job's paths): the progress bar runs over all records while they are
// drawn, and Esc, when the question is answered yes, ends the drawing before the end.
TEST_F(PathView, ALongFileShowsItsProgressAndEndsOnAConfirmedEsc) {
    ProgressEnabled = 1;
    std::vector<TVectorRecord> r{R(OpMove, 0, 0)};
    for (int i = 0; i < 40000; ++i)
        r.push_back(R(OpLine3D, float(i % 200), float(i / 200), float(i % 7)));
    WriteRecords(WFile(0), r);
    View.Progress = TProgressState{};
    ASSERT_TRUE(DrawPathViewOnce(0, 60, 30, PathViewLinesNoLevel));
    EXPECT_EQ(View.Progress.total, 40001) << "the bar counts the records";
    const int full = View.Progress.drawn;
    EXPECT_GE(full, Win.ScreenMaxX - 5) << "the bar reached its end";
    // Esc, and yes to the question: the bar stops short.
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("J");
    View.Progress = TProgressState{};
    ASSERT_TRUE(DrawPathViewOnce(0, 60, 30, PathViewLinesNoLevel));
    Host().ClearScript();
    EXPECT_LT(View.Progress.drawn, full);
}

TEST_F(PathView, AWallStandsWhereTheTurnPutsItOutlinedOrFilled) {
    // One wall across the middle of the box: a line at 4 mm depth from (10, 25) to (60, 25), down
    // from the surface; two moves span the box.
    ToolDepth(0, 0);
    WriteRecords(WFile(0), {R(OpMove, 10, 25), R(OpLine3D, 10, 25, 4), R(OpLine3D, 60, 25, 4),
                            R(OpMove, 10, 10), R(OpMove, 60, 40)});
    const float tilt = 50, rotation = 25;
    // The view turns about the middle of the box at the surface.
    const auto screenOf = [&](float x, float y, float z) {
        RotatePointXYThenYZ(x, y, z, TVectorRecord{0, 35, 25, 0},
                            static_cast<float>(rotation * std::numbers::pi / 180),
                            static_cast<float>(tilt * std::numbers::pi / 180));
        int sx = 0, sy = 0;
        Screen(x, y, sx, sy);
        return std::pair{sx, sy};
    };
    struct Mode {
        uint8_t mode;
        bool filled;
    };
    for (const Mode m : {Mode{PathViewPlunges, false}, Mode{PathViewPlungesAxis, true}}) {
        ASSERT_TRUE(DrawPathViewOnce(PathViewWalls, tilt, rotation, m.mode));
        const auto drawn = Host().Fb().pixels;
        DrawViewBackground();
        const auto& fb = Host().Fb();
        const auto changed = [&](std::pair<int, int> p) {
            const size_t i = static_cast<size_t>(p.second) * fb.width + p.first;
            return drawn[i] != fb.pixels[i];
        };
        // Inside the wall: filled or left open; its upper edge at the surface is drawn in both.
        for (const auto& inner : {screenOf(35, 25, 2), screenOf(20, 25, 1), screenOf(50, 25, 3)})
            EXPECT_EQ(changed(inner), m.filled) << int(m.mode);
        // A drawn line strays up to a pixel from the rounded points along it.
        const auto changedNear = [&](std::pair<int, int> p) {
            bool any = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    any = changed({p.first + dx, p.second + dy}) || any;
            return any;
        };
        int edge = 0;
        for (float x = 15; x <= 55; x += 5) edge += changedNear(screenOf(x, 25, 0));
        EXPECT_GE(edge, 8) << int(m.mode);
        // Beside the wall nothing is drawn.
        EXPECT_FALSE(changedNear(screenOf(35, 25, -3))) << int(m.mode);
    }
}

TEST_F(PathView, TheExtentsCoverEveryFileDrawnWithItsPathsAtTheirToolsDepth) {
    TwoLayers();
    // A file above the highest drawing layer is drawn, so its paths belong to the box.
    LayerFiles.HighestLayer = 3;
    ToolDepth(14, 1);
    WriteRecords(WFile(14), Square(-20, 60, 5));
    TExtentsPair e{};
    ASSERT_TRUE(PathViewExtents(0, e));
    EXPECT_FLOAT_EQ(+e.Min.X, -20);
    EXPECT_FLOAT_EQ(+e.Max.Y, 65);
    EXPECT_FLOAT_EQ(+e.Max.X, 80);
    EXPECT_FLOAT_EQ(+e.Min.Z, 0);
    EXPECT_FLOAT_EQ(+e.Max.Z, 5);

    // The 2D square lies at its tool's depth; with a depth of 0 at its stored Z.
    TExtentsPair one{};
    ASSERT_TRUE(MeasurePathFile(WLayerFileName(0).view(), 0, one));
    EXPECT_FLOAT_EQ(+one.Max.Z, 2);
    ToolDepth(0, 0);
    WriteRecords(WFile(0), {R(OpMove, 0, 0), R(OpLine, 1, 0, 0.5f), R(OpLine, 1, 1, 0.5f)});
    ASSERT_TRUE(MeasurePathFile(WLayerFileName(0).view(), 0, one));
    EXPECT_FLOAT_EQ(+one.Max.Z, 0.5f);
    // A tool block's depth (op 156) takes over from the layer tool.
    WriteRecords(WFile(0), {R(OpTool7, 1, 4, 0), R(OpMove, 0, 0), R(OpLine, 1, 0)});
    ASSERT_TRUE(MeasurePathFile(WLayerFileName(0).view(), 0, one));
    EXPECT_FLOAT_EQ(+one.Max.Z, 4);
}

TEST_F(PathView, DepthColoursAndTheLevelRule) {
    const int size = Gfx.PaletteSize;
    ASSERT_GE(size, 33);
    const float scale = DepthColourScale(1, 6);
    EXPECT_EQ(DepthShadeColour(1, 1, scale), size);
    EXPECT_EQ(DepthShadeColour(6, 1, scale), 32);
    EXPECT_EQ(DepthShadeColour(60, 1, scale), 0); // never below 0
    // An empty range counts as 1 mm.
    EXPECT_FLOAT_EQ(DepthColourScale(2, 2), static_cast<float>(size - 32));

    EXPECT_FLOAT_EQ(ClampLevelZ(-1, 0, 5), 0);
    EXPECT_FLOAT_EQ(ClampLevelZ(2.5f, 0, 5), 2.5f);
    EXPECT_FLOAT_EQ(ClampLevelZ(5.5f, 0, 5), 10000);
}

TEST_F(PathView, WithoutDataMessage42OrNothingForTheDefaultView) {
    const auto before = Host().Fb().pixels;
    EXPECT_FALSE(Show3DPathView(130)); // the default view of the "PLayer" files
    EXPECT_EQ(Host().Fb().pixels, before);
    EXPECT_TRUE(TakeBox().empty());
    AnswerBoxes();
    EXPECT_FALSE(Show3DPathView(0));
    EXPECT_NE(TakeBox().find(ErrorText(42)), std::string::npos);
}

TEST_F(PathView, TheDefaultViewStoresNothing) {
    TwoLayers();
    const auto g5 = ReadParamGroupBytes(5);
    const auto before = Host().Fb().pixels;
    EXPECT_FALSE(Show3DPathView(PathViewDefault));
    EXPECT_NE(Host().Fb().pixels, before);
    EXPECT_EQ(ReadParamGroupBytes(5), g5);
}

TEST_F(PathView, TheZAboveZeroCheck) {
    SetZAboveZeroWarning(1);
    EXPECT_EQ(ReadGroup<TScreenSettings>().ReliefInvert, 1);
    TExtentsPair atZero{R(0, 0, 0, -3), R(0, 1, 1, 0)};
    EXPECT_TRUE(CheckPathsBelowZero(atZero));
    AnswerBoxes();
    TExtentsPair above{R(0, 0, 0, -3), R(0, 1, 1, 0.5f)};
    EXPECT_FALSE(CheckPathsBelowZero(above));
    EXPECT_FALSE(TakeBox().empty());
    SetZAboveZeroWarning(0);
    EXPECT_TRUE(CheckPathsBelowZero(above));
}

// ---- Projection support ------------------------------------------------------------------

TEST_F(PathView, PathsSetToDepthPlungeRetractAndMoveAtTheSafeHeight) {
    WriteRecords("P.TMP", {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpMove, 5, 5), R(OpLine, 6, 6),
                           R(OpTool7, 1, 3, 0), R(OpLine, 7, 7)});
    SetPathFileDepth(Path("P.TMP").string(), -2, 1);
    const std::vector<TVectorRecord> want = {
        R(OpMove, 0, 0),       R(OpLine3D, 0, 0, 1),  R(OpLine3D, 5, 0, 1), // plunge, line
        R(OpLine3D, 5, 0, -2), R(OpLine3D, 5, 5, -2),                       // retract, safe move
        R(OpLine3D, 5, 5, 1),  R(OpLine3D, 6, 6, 1),  R(OpTool7, 1, 3, 0),
        R(OpLine3D, 7, 7, 3)}; // the depth of the tool block
    const auto got = ReadRecords("P.TMP");
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameRecord(got[i], want[i])) << i;

    // One record (13 bytes) is left alone.
    WriteRecords("Q.TMP", {R(OpLine, 1, 1)});
    SetPathFileDepth(Path("Q.TMP").string(), -2, 1);
    EXPECT_EQ(ReadRecords("Q.TMP").size(), 1u);
    EXPECT_EQ(+ReadRecords("Q.TMP")[0].Op, OpLine);
}

TEST_F(PathView, ProjectionDepthOffChangesNothing) {
    WriteRecords(kVekAR2, {R(OpMove, 0, 0), R(OpLine, 5, 0)});
    TPathViewSettings e = ReadGroup<TPathViewSettings>();
    e.SetToDepth = 0;
    e.SourceAtDepth = 0;
    e.SourceKind = 'H';
    ApplyProjectionDepth(e, false);
    EXPECT_EQ(e.SourceAtDepth, 0);
    EXPECT_EQ(ReadRecords(kVekAR2).size(), 2u);
    e.SetToDepth = 1;
    e.ProjectionDepth = 2;
    e.SafetyHeight = 3;
    ApplyProjectionDepth(e, false);
    EXPECT_EQ(e.SourceAtDepth, 1);
    const auto got = ReadRecords(kVekAR2);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(+got[2].Z, 2);

    // The reset of the projection settings keeps the view's own fields.
    WriteGroup(e);
    ResetPathProjectionSettings();
    const TPathViewSettings r = ReadGroup<TPathViewSettings>();
    EXPECT_FLOAT_EQ(+r.GridStepX, 0.05f);
    EXPECT_EQ(r.SourceKind, 'H');
    EXPECT_EQ(r.SetToDepth, 0);
    EXPECT_FLOAT_EQ(+r.ProjectionDepth, 2);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
