// The 3D surface as a relief object, run headless over the dome relief: made by command 1805 from
// a square with its face, re-edited to walls laid flat and rebuilt; an open contour keeps the
// walls; the relief patch follows the relief below it at every recompute and keeps no cache.
#include "tests/relief/ReliefObjectSession.h"

#include "platform/Geometry.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/Surface3D.h"
#include "state/HScreenLayout.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Square12() {
    return {{OpMove, 44, 19, 0},
            {OpLine, 56, 19, 0},
            {OpLine, 56, 31, 0},
            {OpLine, 44, 31, 0},
            {OpLine, 44, 19, 0}};
}

class Surface3DSession : public ReliefObjectSession {
  protected:
    bool CacheThere(int32_t n) const {
        const std::string name = ReliefObjectCacheName(n);
        return std::filesystem::exists(Path(name.substr(name.find_last_of("\\/") + 1)));
    }
    // The points of the relief that changed, each checked to lie near the square's centre.
    static int32_t Changed(const TReliefFileContents& a, const TReliefFileContents& b,
                           double within) {
        int32_t n = 0;
        for (size_t r = 0; r < a.Rows.size(); ++r)
            for (size_t c = 0; c < a.Rows[r].size(); ++c) {
                if (a.Rows[r][c] == b.Rows[r][c]) continue;
                ++n;
                const double x = a.Header.OriginX + double(c) * a.Header.PitchX;
                const double y =
                    a.Header.OriginY + (a.Header.Rows - 1 - double(r)) * a.Header.PitchY;
                EXPECT_LT(std::hypot(x - 50, y - 25), within) << x << " " << y;
            }
        return n;
    }
};

TEST_F(Surface3DSession, TheFaceIsMadeReEditedToWallsLaidFlatAndRebuilt) {
    WriteFile(kVekArZw, RecordBytes(Square12()));
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    GrabMenu(menu);
    Menu(1); // the square is closed: walls and face
    Menu(8);
    Run(1805);
    TFeatureFLAE3D made = ParseFeatureFLAE3D(Line(1));
    EXPECT_EQ(made.Form, SurfaceWallsAndFace);
    EXPECT_FLOAT_EQ(made.ZScale, 0.2f);
    EXPECT_FLOAT_EQ(made.HeightFactor, 1);
    EXPECT_FLOAT_EQ(made.TurnAngle, 10);
    EXPECT_FLOAT_EQ(made.TiltAngle, 35);
    EXPECT_EQ(made.Logic, 0);
    // The turned square stays within its half diagonal (8.5 mm) and the wall height about the
    // centre, covering most of its 12 x 12 mm shortened by the tilt; its heights are copied in,
    // at most its depth after turning (the diagonal and the wall) times the Z scale.
    const TReliefFileContents after = Work();
    EXPECT_GT(Changed(before, after, 9.6), int32_t(0.8 * 144 * std::cos(35 * kPi / 180) / 0.25));
    const TReliefHeader& h = after.Header;
    const size_t centreRow = size_t(std::lround(h.Rows - 1 - (25 - h.OriginY) / h.PitchY));
    const size_t centreColumn = size_t(std::lround((50 - h.OriginX) / h.PitchX));
    EXPECT_GT(after.Rows[centreRow][centreColumn], 0);
    EXPECT_LE(after.Rows[centreRow][centreColumn], (17 + 1) * 0.2 / 0.01);
    Picture("tests/relief/data/Surface3DRelief.png");

    // Re-edited: the walls alone, laid flat; rebuilt on a relief of height 0 they stay near the
    // square and below the wall height, and a second rebuild replays the same bytes.
    SelectObject();
    Menu(1);
    Menu(3);
    Menu(8);
    EditSurface3DObject(0);
    Host().ClearScript();
    made = ParseFeatureFLAE3D(Line(1));
    EXPECT_EQ(made.Form, SurfaceWalls);
    EXPECT_EQ(made.LayFlat, 1);
    Rebuild();
    const TReliefFileContents rebuilt = Work();
    TReliefFileContents zero = rebuilt;
    for (auto& row : zero.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    EXPECT_GT(Changed(zero, rebuilt, 9.6), 40);
    for (const auto& row : rebuilt.Rows)
        for (int16_t v : row) EXPECT_LE(std::abs(v), 40);
    EXPECT_TRUE(CacheThere(1));
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);
    MenuPicture(menu, "tests/relief/data/Surface3DMenu.png");
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(Surface3DSession, TheAngleBoxTakesItsValuesOnOkAndPutsThemBackOnCancel) {
    std::vector<TVectorRecord> object = Square12();
    object[0].Z = -1001;
    WriteFile(kVekAR1, RecordBytes(object));
    TFeatureFLAE3D p;
    p.ZScale = 0.2f, p.BaseHeight = 0, p.HeightFactor = 1, p.TurnAngle = 10, p.TiltAngle = 35;
    WriteFeatureFLAE3D(WorkFile(kVekAR1).view(), p, false);
    Drawing.MarkActive = 1;
    // The box of the three values: its number rows at 11, 14 and 17 (16 pixels a row), their
    // plus buttons from x 312, OK and Cancel in its title bar.
    auto click = [&](int x, int y) {
        Host().ScriptWait(150);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    };
    const int plusX = 326, turnY = 16 * 14 + 8, tiltY = 16 * 17 + 8;
    const int okX = 299, cancelX = 321, titleY = 128 + 15;
    Menu(2);
    click(plusX, turnY); // the turn up by 5 degrees
    click(okX, titleY);
    Menu(2);
    click(plusX, tiltY); // the tilt up, then cancelled
    click(cancelX, titleY);
    Menu(8);
    EditSurface3DObject(0);
    Host().ClearScript();
    const TFeatureFLAE3D made = ParseFeatureFLAE3D(Line(1));
    EXPECT_FLOAT_EQ(made.TurnAngle, 15);
    EXPECT_FLOAT_EQ(made.TiltAngle, 35);
    EXPECT_FLOAT_EQ(made.HeightFactor, 1);
}

TEST_F(Surface3DSession, AnOpenContourKeepsTheWalls) {
    WriteFile(kVekArZw,
              RecordBytes({{OpMove, 44, 19, 0}, {OpLine, 56, 19, 0}, {OpLine, 56, 31, 0}}));
    Menu(1); // changes nothing: the path is open
    Menu(8);
    Run(1805);
    EXPECT_EQ(ParseFeatureFLAE3D(Line(1)).Form, SurfaceWalls);
}

TEST_F(Surface3DSession, TheReliefPatchFollowsTheReliefBelowAndKeepsNoCache) {
    // An object of the square laid in by hand: the patch doubled in place, copied in.
    std::vector<TVectorRecord> object = Square12();
    object[0].Z = -1001;
    WriteFile(kVekAR1, RecordBytes(object));
    TFeatureFLAE3D p;
    p.ZScale = 1, p.BaseHeight = 0, p.Logic = 0, p.HeightFactor = 2;
    p.TurnAngle = p.TiltAngle = 0;
    p.Form = SurfaceReliefPatch;
    WriteFeatureFLAE3D(WorkFile(kVekAR1).view(), p, false);
    const std::string selection = ReadFile(kVekAR1);
    auto recomputeOn = [&](int16_t raise) {
        TRows rows = relief_;
        for (auto& row : rows)
            for (int16_t& v : row) v = int16_t(v + raise);
        WriteFile(kWorkReliefFile, Bytes(header_, rows));
        WriteFile(kVekAR1, selection);
        RecomputeSurface3DObject(1);
        return rows;
    };
    for (int16_t raise : {0, 100}) {
        SCOPED_TRACE(raise);
        const TRows below = recomputeOn(raise);
        const TReliefFileContents now = Work();
        // Inside the square (a point away from its edge) twice the relief below, as a scan line a
        // tenth of a row above the point finds it; outside as it was.
        for (size_t r = 0; r < below.size(); ++r)
            for (size_t c = 0; c < below[r].size(); ++c) {
                const double x = 20 + double(c) * 0.5, y = 10 + (60 - double(r)) * 0.5;
                const bool inside = x > 44.6 && x < 55.4 && y > 19.6 && y < 30.4;
                const bool outside = x < 43.4 || x > 56.6 || y < 18.4 || y > 31.6;
                if (inside) {
                    const double seen = 0.9 * below[r][c] + 0.1 * below[r - 1][c];
                    EXPECT_NEAR(now.Rows[r][c], 2 * seen, 2) << x << " " << y;
                }
                if (outside) EXPECT_EQ(now.Rows[r][c], below[r][c]) << x << " " << y;
            }
        EXPECT_FALSE(CacheThere(1));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
