// The layout functions of the whole drawing: scaling by percent and distorting X, Y and Z, on
// the active layer or all layers, with their journal lines and one undo step.
#include "construct/LayoutFunctions.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/GeometryChecks.h"

#include "construct/ConstructServices.h"
#include "construct/SelectionTransforms.h"
#include "state/DrawingAids.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(LayoutScale, GeometryAndDepthsScaleWhileToolBlocksAndLinksStay) {
    TVectorRecord block = R(1, 0, 0);
    const int32_t count = 7;
    std::memcpy(&block.Z, &count, 4);
    std::vector<TVectorRecord> v{
        block,     R(5, 0, 0), R(11, 1, 2, -1005), R(12, 3, 2, -4), R(13, 2, 0, 3.14159265f),
        R(0, 7, 2)};
    ScaleDrawingRecords(v, 2, 2, 0.5);
    int32_t kept = 0;
    std::memcpy(&kept, &v[0].Z, 4);
    EXPECT_EQ(kept, 7) << "a tool block's record count is no coordinate";
    EXPECT_EQ(+v[2].X, 2.0f);
    EXPECT_EQ(+v[2].Z, -1005.0f) << "the start's link stays";
    EXPECT_EQ(+v[3].X, 6.0f);
    EXPECT_EQ(+v[3].Z, -2.0f);
    EXPECT_NEAR(+v[4].X, 4.0f, 1e-5) << "the arc's radius doubles with the drawing";
    EXPECT_NEAR(+v[5].X, 14.0f, 1e-4);
    EXPECT_EQ(ClampDistortionFactor(0), 0.001f);
    EXPECT_EQ(ClampDistortionFactor(5000), 1000.0f);
}

class LayoutSession : public ConstructionTest {};

TEST_F(LayoutSession, ScalingByPercentTheActiveLayerOrAllLayers) {
    PutLayer(0, {R(11, 10, 10), R(10, 20, 10)});
    PutLayer(1, {R(11, 5, 5), R(10, 5, 15)});
    const auto layer0 = LayerRecords(), layer1 = ReadRecords(Layer(1));
    Type("200");
    Program.CurrentCommand = 400;
    ScaleSelectionCommand();
    EXPECT_TRUE(Host().ScriptDone());
    const TBox2D b = Box(LayerRecords());
    EXPECT_NEAR(b.x0, 20, 1e-4);
    EXPECT_NEAR(b.x1, 40, 1e-4);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), layer1)) << "only the active layer";
    EXPECT_NE(ReadFile("MENUREC.TXT").find("200.000"), std::string::npos);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(LayerRecords(), layer0));
    // All layers.
    Layout.LayoutAllLayers = 1;
    Type("50");
    ScaleSelectionCommand();
    EXPECT_NEAR(Box(ReadRecords(Layer(1))).y1, 7.5, 1e-4);
    EXPECT_NEAR(Box(LayerRecords()).x1, 10, 1e-4);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), layer1));
    EXPECT_TRUE(SameRecords(LayerRecords(), layer0));
}

TEST_F(LayoutSession, DistortingXYAndZStoresTheFactorsWithinTheirLimits) {
    PutLayer(0, {R(11, 10, 10), R(12, 20, 10, -2), R(12, 20, 20, -2)});
    Type("2");
    Type("0");
    Type("5000");
    Program.CurrentCommand = 401;
    DistortSelectionCommand();
    EXPECT_TRUE(Host().ScriptDone());
    const auto g = ReadGroup<TDistortionFactors>();
    EXPECT_EQ(g.X, 2.0f);
    EXPECT_EQ(g.Y, 0.001f);
    EXPECT_EQ(g.Z, 1000.0f);
    const auto r = LayerRecords();
    ASSERT_EQ(r.size(), 3u);
    ExpectRecord(r[1], OpLine3D, 40, 0.01f, -2000);
    ExpectRecord(r[2], OpLine3D, 40, 0.02f, -2000);
}

// Two picked points snap to the nearest vertex of the visible layers: a hidden layer with
// vertices nearer to the clicks is not measured, a shown one is.
TEST_F(LayoutSession, TwoPointPicksSnapToTheVisibleLayersOnly) {
    PutLayer(0, {R(11, 10, 10), R(10, 60, 10)});
    PutLayer(1, {R(11, 12, 10.5f), R(10, 58, 10.5f)});
    struct Case {
        bool layer1Shown;
        float x1, x2;
    };
    for (const Case c : {Case{true, 12, 58}, Case{false, 10, 60}}) {
        ScreenLayout.LayerReliefFlags[1] = c.layer1Shown ? 1 : 0;
        ScriptClick(12, 10.4f);
        ScriptClick(58, 10.4f);
        TH2RRecord a{}, b{};
        ASSERT_TRUE(PickTwoPoints(a, b, 1));
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(+a.X, c.x1) << "layer 1 shown " << c.layer1Shown;
        EXPECT_EQ(+b.X, c.x2) << "layer 1 shown " << c.layer1Shown;
    }
    // Scaling the width to 100 over all layers measures the visible line as 50: factor 2.
    WriteFile(kTextLinesFile, ""); // a drawing without text lines
    CreateMissingLayerFiles();     // up to the highest layer of the settings, as in the program
    ScreenLayout.LayerReliefFlags[1] = 0; // which shows them: layer 1 switched off again
    ScriptClick(12, 10.4f);
    ScriptClick(58, 10.4f);
    Type("100"); // the size; Enter on the only row accepts
    Program.CurrentCommand = 400;
    ScaleToSize(1 | 8);
    EXPECT_TRUE(Host().ScriptDone());
    const TBox2D box = Box(LayerRecords());
    EXPECT_NEAR(box.x1 - box.x0, 100, 1e-3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
