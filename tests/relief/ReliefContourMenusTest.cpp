// The contours menu and the draft's wall, run by their workspace commands in a headless session:
// the contour of a picked level surrounds the dome's part above it, the slope contour leaves the
// working relief as it was, level curves lie at their heights, and the draft's wall falls from
// the outline at the draft angle. Reference pictures of the menu, the level picker and the
// level-curves dialog.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefContourMenus : public ReliefCommandSession {
  protected:
    void Run(uint16_t command) {
        Program.CurrentCommand = static_cast<int16_t>(command);
        ReliefCommandSession::Run(command);
    }
    std::vector<TVectorRecord> Clipboard() const {
        std::vector<TVectorRecord> r;
        EXPECT_TRUE(LoadRecords(Path(kVekArZw).string(), r));
        return r;
    }
    void Grab(host::Framebuffer& into) {
        Host().ScriptWait(150);
        Host().ScriptCall([&] { into = Host().Fb(); });
    }
};

TEST_F(ReliefContourMenus, ThePickedLevelsContourSurroundsTheDomeAboveIt) {
    host::Framebuffer menu, picker;
    Grab(menu);
    Menu(1);
    ClickAt(79, 20); // on the step at 800: the level starts one step above it
    Grab(picker);
    ScriptConfirm();
    Run(1720);
    // The dome (centre (45, 25), half-axes 20 and 12.5 mm, top 1500) from 801 up: an ellipse of
    // sqrt(1 - (801 / 1500)^2) of its half-axes; the step at 800 stays out.
    const double f = std::sqrt(1 - std::pow(801.0 / 1500, 2));
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    const std::vector<TVectorRecord> c = Clipboard();
    ASSERT_GT(c.size(), 8u);
    for (const TVectorRecord& r : c)
        x0 = std::min<double>(x0, r.X), x1 = std::max<double>(x1, r.X),
        y0 = std::min<double>(y0, r.Y), y1 = std::max<double>(y1, r.Y);
    EXPECT_NEAR((x1 - x0) / 2, 20 * f, 0.75);
    EXPECT_NEAR((y1 - y0) / 2, 12.5 * f, 0.75);
    EXPECT_NEAR((x0 + x1) / 2, 45.25, 0.5);
    EXPECT_NEAR((y0 + y1) / 2, 24.75, 0.5);
    EXPECT_LT(x1, 70) << "the step is below the level";
    ASSERT_GT(menu.width, 0);
    ASSERT_GT(picker.width, 0);
    const bool same = MatchReferencePicture(menu, "tests/relief/data/ReliefContoursMenu.png");
    if (!MatchReferencePicture(picker, "tests/relief/data/ContourLevelPicker.png") || !same)
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefContourMenus, TheSlopeContourGivesTheWorkingReliefBack) {
    const uint8_t absolute = Params.ReliefInvert;
    Menu(2);
    ClickAt(45, 25); // the dome's top: flat
    ScriptConfirm();
    Run(1720);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(Params.ReliefInvert, absolute);
    EXPECT_FALSE(Clipboard().empty());
}

TEST_F(ReliefContourMenus, LevelCurvesLieAtTheirHeights) {
    host::Framebuffer dialog;
    Menu(3);
    Grab(dialog);
    Type({"3"});
    Run(1720);
    // 0 .. 1500 in three levels: slice values 1, 501 and 1001.
    std::map<float, int> levels;
    for (const TVectorRecord& r : Clipboard())
        if (r.Op == OpLine3D) ++levels[+r.Z];
    ASSERT_EQ(levels.size(), 3u);
    auto at = levels.begin();
    for (double z : {0.01, 5.01, 10.01}) EXPECT_NEAR((at++)->first, z, 1e-4);
    ASSERT_GT(dialog.width, 0);
    if (!MatchReferencePicture(dialog, "tests/relief/data/ReliefLevelCurvesDialog.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefContourMenus, CancelledChangesNothingAndTheMenuIsBuilt) {
    for (int entry : {0, 1, 2, 3}) {
        SCOPED_TRACE(entry);
        if (entry > 0) Menu(entry);
        Host().ScriptWait(100);
        ScriptEscapes(3);
        Run(1720);
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
                  std::string::npos);
    }
}

TEST_F(ReliefContourMenus, TheDraftsWallFallsFromTheOutlineAtTheDraftAngle) {
    // A box of 5 mm on a floor at 0, 31 x 31 points in the middle of 81 x 81.
    TRows rows(81, std::vector<int16_t>(81, 0));
    for (int r = 25; r <= 55; ++r)
        for (int c = 25; c <= 55; ++c) rows[size_t(r)][size_t(c)] = 500;
    WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 0.5f, 20, 10, 0, 500), rows));
    TDraftSettings s = ReadDraftSettings();
    s.Angle = 30, s.Depth = 2, s.LimitFlanks = 0, s.BuildWall = 1, s.AddBorder = 0;
    WriteDraftSettings(s);
    ScriptConfirm();
    Run(1779);
    EXPECT_EQ(PendingErrorCode, 0);
    const TReliefFileContents after = Work();
    ASSERT_EQ(after.Rows.size(), 81u);
    auto height = [&](int r, int c) {
        return after.Rows[size_t(r)][size_t(c)] * double(after.Header.ZStep) + after.Header.ZOffset;
    };
    EXPECT_NEAR(height(40, 40), 5, 0.01) << "the box stays";
    EXPECT_NEAR(height(2, 2), -2, 0.01) << "the floor sinks by the depth";
    // Along the middle row and column, outward from the box on each side: the points strictly
    // inside the wall fall by pitch / tan(30 degrees) from one to the next.
    const double fall = 0.5 / std::tan(30 * std::numbers::pi / 180);
    int walls = 0;
    for (const auto& [dr, dc] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
        std::vector<double> wall;
        for (int k = 16; k < 40; ++k) {
            const double h = height(40 + dr * k, 40 + dc * k);
            EXPECT_LE(h, 0.01) << "the wall stands no higher than the old floor";
            if (h > -2 + 0.01 && h < -0.01) wall.push_back(h);
        }
        ASSERT_GE(wall.size(), 1u) << dr << "," << dc;
        for (size_t i = 0; i + 1 < wall.size(); ++i)
            EXPECT_NEAR(wall[i] - wall[i + 1], fall, 0.02) << dr << "," << dc;
        walls += int(wall.size());
    }
    EXPECT_GE(walls, 6);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
