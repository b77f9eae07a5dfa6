// What some view kinds add to the drawing: the filled closed contours of the active layer (the
// drawing option "show closed contours filled"), and the files drawn as strokes as wide as the
// tool (the tool-path files of kind 4, the named file of kinds 13 and 22), read back from the
// framebuffer.
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/GeneralSettings.h"
#include "state/WorkFiles.h"
#include "tests/construct/ConstructionFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A platform colour (red lowest) as the framebuffer holds it (red highest).
uint32_t FbColour(uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

class ViewRedrawKinds : public ConstructionTest {
  protected:
    uint32_t At(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        return Host().Fb().At(sx, sy);
    }
    // The pixels of the screen column of world X between the world Ys that are not the plate's.
    int InkInColumn(float x, float y0, float y1) {
        const uint32_t plate = At(x, y0);
        int sx, top, bottom;
        Screen(x, y1, sx, top);
        Screen(x, y0, sx, bottom);
        int n = 0;
        for (int y = top; y <= bottom; ++y) n += Host().Fb().At(sx, y) != plate;
        return n;
    }
    void ShowFilled(bool on) {
        auto g = ReadGroup<TGeneralSettings>();
        g.MillingFlags = static_cast<uint8_t>(on ? g.MillingFlags | MillingShowClosedFilled
                                                 : g.MillingFlags & ~MillingShowClosedFilled);
        WriteGroup(g);
    }
};

TEST_F(ViewRedrawKinds, TheDrawingShowsClosedContoursFilledWhenTheOptionAsks) {
    // A closed square and an open path in the active layer.
    PutLayer(0, Join({Square(10, 10, 20), {R(11, 50, 10), R(10, 60, 30), R(10, 70, 10)}}));
    const uint32_t layer = FbColour(ColourCodeToRgb(LayerColour(0)));
    ShowFilled(false);
    RedrawViewKind(2);
    EXPECT_NE(At(20, 20), layer) << "not filled without the option";
    ShowFilled(true);
    RedrawViewKind(2);
    // Every pixel inside the square, one pixel row after the other.
    int sx0, sy0, sx1, sy1, unfilled = 0;
    Screen(10, 30, sx0, sy0);
    Screen(30, 10, sx1, sy1);
    for (int y = sy0 + 1; y < sy1; ++y)
        for (int x = sx0 + 1; x < sx1; ++x) unfilled += Host().Fb().At(x, y) != layer;
    EXPECT_EQ(unfilled, 0) << "inside the square";
    EXPECT_NE(At(35, 20), layer) << "beside it";
    EXPECT_NE(At(60, 15), layer) << "an open path is not filled";
}

TEST_F(ViewRedrawKinds, FilesAreDrawnAsWideAsTheTool) {
    // A line across the plate in the tool block of a cutter 4 mm wide: the block takes over
    // from the default tool, whose tip is 0.2 mm wide.
    TToolRecord cutter;
    InitToolRecord(cutter, 0);
    cutter.FrS = cutter.SnR = 2, cutter.FWi = cutter.FrK = cutter.FEt = 0;
    TToolBlock block;
    FillToolBlock(1, cutter, block, PathKindContour);
    std::vector<TVectorRecord> line(block.Rec, block.Rec + kToolBlockHead);
    line.insert(line.end(), {R(11, 10, 25), R(10, 60, 25), block.Rec[kToolBlockHead]});
    WriteRecords(Sel(), line);
    TCorrectionSettings g;
    ReadParamGroup(kCorrectionGroup, g);
    std::fill(std::begin(g.SlotInUse), std::end(g.SlotInUse), 0);
    g.SlotInUse[0] = 1;
    g.ShownPaths = 0;
    WriteParamGroup(kCorrectionGroup, g);
    WriteRecords(std::string(WLayerFileNameBare(0).view()), line);
    const int band = static_cast<int>(4 * View.ViewScaleY);
    for (int16_t kind : {4, 13, 22}) {
        SCOPED_TRACE(kind);
        RedrawByViewKind(Str255(Sel()), kind, 0);
        EXPECT_NEAR(InkInColumn(35, 15, 35), band + 1, 3) << "a band four millimetres wide";
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
