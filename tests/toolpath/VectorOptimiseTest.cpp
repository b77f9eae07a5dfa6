// Command 8800, the thinning of paths, run through the main dispatcher as a user runs it: the
// settings typed into its dialog, the selection or else the active layer thinned, the result
// checked as geometry, and one undo giving back the drawing of before.
#include "toolpath/milling/VectorOptimise.h"

#include "frame/pVumo.h"
#include "platform/HMessages.h"
#include "state/OutputCleanupSettings.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

// A square of side s from (x, y), counter-clockwise, with a point every millimetre along its
// sides, every other one off the side by the jitter, as a tracing of pixels leaves it.
TRecs TracedSquare(float x, float y, float s, float jitter) {
    TRecs v{R(11, x, y)};
    const float corners[5][2] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
    for (int side = 0; side < 4; ++side) {
        const float* a = corners[side];
        const float* b = corners[side + 1];
        const float nx = -(b[1] - a[1]) / s, ny = (b[0] - a[0]) / s; // the inward normal
        for (int k = 1; k <= static_cast<int>(s); ++k) {
            const float t = static_cast<float>(k) / s;
            const float off = k % 2 == 1 && k < static_cast<int>(s) ? jitter : 0.0f;
            v.push_back(
                R(10, a[0] + t * (b[0] - a[0]) + off * nx, a[1] + t * (b[1] - a[1]) + off * ny));
        }
    }
    return v;
}

class VectorOptimise : public ConstructionTest {
  protected:
    void Dispatch() {
        Program.CurrentCommand = 8800;
        DispatchMainCommand();
        EXPECT_TRUE(Host().ScriptDone()) << "8800 left script steps unread";
    }
    // The dialog: minimum size, minimum points, close (left as it is), resolution.
    void TypeSettings(const std::string& size, const std::string& points,
                      const std::string& resolution) {
        Type(size);
        Type(points);
        Host().ScriptWait(20);
        Enter();
        Type(resolution);
    }
};

// The traced square keeps its four corners only; a copy of it goes as a duplicate, a clockwise
// speck below the minimum size and a lone line of fewer than the minimum points are dropped, and
// an open path is closed. The settings typed are kept in parameter group 23.
TEST_F(VectorOptimise, TheActiveLayerIsThinnedToItsCornersAndUndoGivesItBack) {
    const TRecs square = TracedSquare(10, 10, 20, 0.01f);
    const TRecs speck = {R(11, 50, 10), R(10, 50, 10.01f), R(10, 50.01f, 10.01f), R(10, 50.01f, 10),
                         R(10, 50, 10)};
    const TRecs line = {R(11, 60, 0), R(10, 70, 0)};
    const TRecs open = {R(11, 40, 40), R(10, 48, 40), R(10, 48, 48), R(10, 40, 48),
                        R(10, 40, 40.5f)};
    const TRecs layer = Join({square, speck, line, square, open});
    PutLayer(0, layer);
    auto g = ReadGroup<TOutputCleanupSettings>();
    g.ClosePaths = 1;
    WriteGroup(g);
    TypeSettings("0.05", "4", "1000");
    Host().ScriptWait(40);
    AnswerBoxes(); // the count of duplicate paths removed
    Dispatch();
    EXPECT_EQ(TakeBox().find("       1 "), 0u);

    g = ReadGroup<TOutputCleanupSettings>();
    EXPECT_FLOAT_EQ(g.MinimumSize, 0.05f);
    EXPECT_FLOAT_EQ(g.MinimumPoints, 4.0f);
    EXPECT_FLOAT_EQ(g.Resolution, 1000.0f);
    const auto paths = PathsOf(LayerRecords());
    ASSERT_EQ(paths.size(), 2u) << "the square once and the closed path";
    const TRecs& thin = paths[0];
    EXPECT_EQ(thin.size(), 5u) << "four corners and the closing point";
    EXPECT_NEAR(std::fabs(SignedArea(thin)), 400, 0.5);
    // Every point of the tracing lies within the jitter of the thinned square.
    for (const TVectorRecord& r : square) EXPECT_LE(DistanceToPaths(r.X, r.Y, thin), 0.011) << r.X;
    for (const TVectorRecord& r : thin) EXPECT_LE(DistanceToPaths(r.X, r.Y, square), 1e-3);
    const TRecs& closed = paths[1];
    EXPECT_NEAR(closed.front().X, closed.back().X, 1e-4);
    EXPECT_NEAR(closed.front().Y, closed.back().Y, 1e-4);
    EXPECT_NEAR(std::fabs(SignedArea(closed)), 64, 0.01);

    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(LayerRecords(), layer));
}

// With a selection only the selection is thinned; the layer keeps its points. A cancelled dialog
// changes nothing, and too small a layer is refused with message 42.
TEST_F(VectorOptimise, OnlyTheSelectionIsThinnedAndACancelChangesNothing) {
    const TRecs square = TracedSquare(10, 10, 20, 0.0f);
    const TRecs other = TracedSquare(40, 10, 10, 0.0f);
    PutLayer(0, square);
    SelectWholeActiveLayer();
    ASSERT_EQ(Drawing.MarkActive, 1);
    PutLayer(0, other);
    const TRecs selected = ReadRecords(Sel());
    Esc();
    Dispatch();
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selected));
    EXPECT_TRUE(SameRecords(LayerRecords(), other));

    TypeSettings("0.05", "4", "1000");
    Dispatch();
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_TRUE(SameRecords(LayerRecords(), other)) << "the layer is not touched";
    const auto paths = PathsOf(ReadRecords(Sel()));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].size(), 5u);
    EXPECT_NEAR(std::fabs(SignedArea(paths[0])), 400, 1e-3);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selected));
    EXPECT_TRUE(SameRecords(LayerRecords(), other));

    DropSelection();
    PutLayer(0, {R(11, 0, 0)});
    AnswerBoxes();
    Dispatch();
    EXPECT_EQ(TakeBox(), ErrorText(42));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
