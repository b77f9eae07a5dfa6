// Placing the working relief: every zero-point code puts its point of the relief's box at 0 and is
// read back from the placed box; the spots of the picture; and headless sessions of command 1739
// on the dome relief: each tool moves the whole relief by one displacement (every grid point keeps
// its place relative to the others, the heights stay) and one undo gives the file back byte for
// byte.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefPlacement.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TReliefHeader DomeHeader() {
    TReliefHeader h{};
    BuildReliefHeader(h, 61, 121, -200, 1500, 0.5f, 0.5f, 0.01f, 20, 10, 3, "");
    return h;
}

TEST(ZeroPoint, EveryCodePutsItsPointAtZeroAndIsReadBack) {
    const TReliefHeader start = DomeHeader();
    TExtentsPair box{};
    GetReliefHeaderExtents(start, box, true);
    int valid = 0;
    for (int code = 0; code <= 42; ++code) {
        if (!IsValidZeroPointCode(code)) continue;
        ++valid;
        TReliefHeader h = start;
        ApplyZeroPointCode(h, box, code);
        TExtentsPair placed{};
        GetReliefHeaderExtents(h, placed, true);
        // The chosen point of the box lies at 0 in each axis.
        const float xs[3] = {placed.Min.X, (placed.Min.X + placed.Max.X) / 2, placed.Max.X};
        const float ys[3] = {placed.Min.Y, (placed.Min.Y + placed.Max.Y) / 2, placed.Max.Y};
        const float zs[3] = {placed.Max.Z, (placed.Min.Z + placed.Max.Z) / 2, placed.Min.Z};
        EXPECT_NEAR(xs[code & 3], 0, 1e-4) << code;
        EXPECT_NEAR(ys[(code & 12) / 4], 0, 1e-4) << code;
        EXPECT_NEAR(zs[(code & 48) / 16], 0, 1e-4) << code;
        // The size stays.
        EXPECT_FLOAT_EQ(placed.Max.X - placed.Min.X, box.Max.X - box.Min.X);
        EXPECT_NEAR(placed.Max.Z - placed.Min.Z, box.Max.Z - box.Min.Z, 1e-4);
        EXPECT_EQ(ZeroPointCodeOf(placed), code);
    }
    EXPECT_EQ(valid, 27);
    // A relief that stands on no spot.
    EXPECT_EQ(ZeroPointCodeOf(box) & 128, 128);
}

TEST(ZeroPoint, TheSpotsOfThePictureNameEveryCodeOnce) {
    std::set<int> codes;
    for (const TZeroPointSpot& s : kZeroPointSpotTable) {
        codes.insert(s.Code);
        EXPECT_TRUE(IsValidZeroPointCode(s.Code) || s.Code == kZeroPointOther);
        EXPECT_EQ(ZeroPointSpotAt(s.X + 3, s.Y - 3), s.Code);
        EXPECT_LT(s.X, 101);
        EXPECT_LT(s.Y, 85);
    }
    EXPECT_EQ(codes.size(), size_t(kZeroPointSpots));
    EXPECT_EQ(ZeroPointSpotAt(50, 67), -1); // between two spots
    // An invalid code shows on the "other" spot.
    EXPECT_EQ(ZeroPointSpotOf(3).Code, kZeroPointOther);
    EXPECT_EQ(ZeroPointSpotOf(37).X, 50);
}

TEST(ZeroPoint, APickedGridPointComesToTheOrigin) {
    TReliefHeader h = DomeHeader();
    PlaceGridPointAtZero(h, 40, 10, 700);
    float x = 0, y = 0;
    GridPointToWorld(h, 40, 10, x, y);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
    EXPECT_NEAR(700 * h.ZStep + h.ZOffset, 0, 1e-5);
}

class ReliefPlacement : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        Params.ReliefInvert = 1; // no notice box in between
    }
    // The relief moved as a whole: the same rows and pitches, every point displaced by (dx, dy),
    // the heights as they were; then undo gives the file back.
    void ExpectMovedBy(float dx, float dy) {
        const TReliefFileContents after = Work();
        EXPECT_EQ(after.Rows, relief_);
        EXPECT_EQ(after.Size, original_.size());
        for (const auto& [c, r] : {std::pair{0, 0}, std::pair{120, 60}, std::pair{57, 13}}) {
            float x0, y0, x1, y1;
            GridPointToWorld(header_, c, r, x0, y0);
            GridPointToWorld(after.Header, c, r, x1, y1);
            EXPECT_NEAR(x1 - x0, dx, 1e-3) << c << "," << r;
            EXPECT_NEAR(y1 - y0, dy, 1e-3) << c << "," << r;
        }
        ExpectUndoneTo(original_);
    }
};

TEST_F(ReliefPlacement, FitAndCentreMoveTheReliefAsAWhole) {
    host::Framebuffer menu;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(1); // fit the view: only the work area changes
    Run(1739);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    const float ax0 = View.WorkArea.lowerLeft.X, ay1 = View.WorkArea.upperRight.Y;
    EXPECT_FLOAT_EQ(ax0, 20);
    EXPECT_FLOAT_EQ(ay1, 40);

    // Centred on a work area of 0 .. 100 x 0 .. 50: the relief's middle moves from (50, 25).
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 60}};
    Menu(2);
    Run(1739);
    ExpectMovedBy(0, 5);

    // Centred on the origin: the middle moves from (50, 25) to (0, 0); the work area is symmetric.
    Menu(3);
    Run(1739);
    const float wx0 = View.WorkArea.lowerLeft.X, wx1 = View.WorkArea.upperRight.X;
    EXPECT_FLOAT_EQ(wx0, -50);
    EXPECT_FLOAT_EQ(wx1, 50);
    ExpectMovedBy(-50, -25);

    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ReliefPlacementMenu.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefPlacement, DraggingTheOutlineMovesTheReliefByTheDrag) {
    Menu(4);
    int sx0, sy0, sx1, sy1;
    Screen(40, 20, sx0, sy0);
    Screen(50, 15, sx1, sy1);
    Host().ScriptMouseMove(sx0, sy0);
    Host().ScriptWait(60);
    Host().ScriptMouseMove(sx1, sy1);
    Host().ScriptWait(60);
    Host().ScriptMouseMove(sx1, sy1);
    Host().ScriptWait(60);
    Host().ScriptMouseButton(host::MouseButton::Left, true, sx1, sy1);
    Host().ScriptWait(60);
    Host().ScriptMouseButton(host::MouseButton::Left, false, sx1, sy1);
    Run(1739);
    // The relief's lower left corner, (20, 10) before, lies where the click was (to a pixel).
    const TReliefFileContents after = Work();
    const float dx = after.Header.OriginX - header_.OriginX;
    const float dy = after.Header.OriginY - header_.OriginY;
    const float pixel = 100.0f / 800;
    EXPECT_NEAR(dx, 30, pixel);
    EXPECT_NEAR(dy, 5, pixel);
    ExpectMovedBy(dx, dy);

    // The right button cancels: nothing changes.
    Menu(4);
    Host().ScriptWait(60);
    ScriptClick(sx1, sy1, host::MouseButton::Right);
    Run(1739);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

TEST_F(ReliefPlacement, TheZeroPointPictureSetsTheCodeClicked) {
    host::Framebuffer popup;
    // Code 37: the middle of X and Y, the lowest point at Z 0.
    Menu(5);
    Host().ScriptWait(100);
    Host().ScriptCall([&] { popup = Host().Fb(); });
    for (bool down : {true, false}) {
        Host().ScriptCall([this, down] {
            const TButtonRect r = IconMenuEntryRect(5);
            const int menuY = (r.y1 + r.y2) / 2;
            const int x = Win.ScreenMaxX - 133 + 16 + 50, y = menuY - 32 + 38 + 52;
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        Host().ScriptWait(60);
    }
    Run(1739);
    const TReliefFileContents after = Work();
    TExtentsPair e{};
    GetReliefHeaderExtents(after.Header, e, true);
    EXPECT_NEAR((e.Min.X + e.Max.X) / 2, 0, 1e-4);
    EXPECT_NEAR((e.Min.Y + e.Max.Y) / 2, 0, 1e-4);
    EXPECT_NEAR(e.Min.Z, 0, 1e-4);
    EXPECT_EQ(ZeroPointCodeOf(e), 37);
    ExpectMovedBy(after.Header.OriginX - header_.OriginX, after.Header.OriginY - header_.OriginY);

    ASSERT_GT(popup.width, 0);
    if (!MatchReferencePicture(popup, "tests/relief/data/ReliefZeroPoint.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefPlacement, TheOtherSpotPutsAPickedGridPointAtTheOrigin) {
    // The "other" spot, then a grid point of the dome picked in the view.
    Menu(5);
    Host().ScriptWait(100);
    for (bool down : {true, false}) {
        Host().ScriptCall([this, down] {
            const TButtonRect r = IconMenuEntryRect(5);
            const int menuY = (r.y1 + r.y2) / 2;
            const int x = Win.ScreenMaxX - 133 + 16 + 88, y = menuY - 32 + 38 + 7;
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        Host().ScriptWait(60);
    }
    int sx, sy;
    Screen(45, 25, sx, sy);
    for (int i = 0; i < 3; ++i) {
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(40);
    }
    Host().ScriptMouseButton(host::MouseButton::Left, true, sx, sy);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Left, false, sx, sy);
    Run(1739);
    const TReliefFileContents after = Work();
    int32_t column = 0, row = 0;
    WorldToGridPoint(header_, 45, 25, column, row);
    float x = 1, y = 1;
    GridPointToWorld(after.Header, column, row, x, y);
    EXPECT_NEAR(x, 0, 1e-4);
    EXPECT_NEAR(y, 0, 1e-4);
    const int16_t height = relief_[size_t(row)][size_t(column)];
    EXPECT_NEAR(height * after.Header.ZStep + after.Header.ZOffset, 0, 1e-4);
    ExpectMovedBy(after.Header.OriginX - header_.OriginX, after.Header.OriginY - header_.OriginY);
}

TEST_F(ReliefPlacement, WithoutAReliefTheMenuSaysSo) {
    std::filesystem::remove(Path(kWorkReliefFile));
    AnswerBoxes(1);
    Run(1739);
    EXPECT_NE(TakeBox().find(GetText(42, -39).str()), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
