// The sculpt generator as a relief object, run headless through workspace command 1821 over a flat
// relief: made with the first values (bumps along the clipboard's line, checked point by point),
// re-edited to other methods (the line changes, the relief waits for the rebuild), rebuilt with
// and without its raster; the smoothing method never replays one; the relief stamp without a
// relief file is refused at OK and leaves no line; a picture of each method's relief.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/support/Reference.h"

#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Sculpt.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The clipboard's line, and the samples of the kernel's step (pitch X + pitch Y = 0.75 mm).
constexpr float kX0 = 14, kX1 = 26, kY = 10;
constexpr double kStep = 0.75;
constexpr int kSamples = 17;
// The menu's OK and combine-mode entries.
constexpr int kOk = 16, kLogic = 15;

class SculptSession : public GeneratorObjectSession {
  protected:
    void SetUp() override {
        GeneratorObjectSession::SetUp();
        ClipboardLine(kX0, kY, kX1, kY);
    }
    void ClipboardLine(float x0, float y0, float x1, float y1) {
        const TVectorRecord r[] = {{OpMove, x0, y0, 0}, {OpLine, x1, y1, 0}};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(r), sizeof r));
    }
    void Create() {
        ASSERT_TRUE(RunReliefWorkspaceCommand(1821));
        Host().ClearScript();
    }
    std::filesystem::path Cache(int32_t n) const {
        const std::string name = ReliefObjectCacheName(n);
        return Path(name.substr(name.find_last_of("\\/") + 1));
    }
    // The relief drawn in the view fitted to it, cut to the graphic area.
    void Picture(const char* name) {
        SetWorldWindow(TAreaRect{{0, 10, -5}, {0, 30, 25}});
        RedrawFile(Str255(), 7);
        const TAreaRecord& g = ScreenLayout.GraphicArea;
        if (!MatchReferencePicture(CutPicture(Host().Fb(), g.left, g.top, g.right, g.bottom), name))
            wrote_ = true;
    }
    // The highest bump of the first values (5 x 3 mm, 1 mm, a linear fall) at a point, in Z steps
    // of 0.01 mm; the distance in units of the half length to the nearest mark's centre.
    static double Bump(double x, double y, double& nearest) {
        nearest = 1e9;
        double best = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double r = std::hypot((x - (kX0 + kStep * i)) * 3 / 5, y - kY) / 3;
            nearest = std::min(nearest, r);
            if (r < 1) best = std::max(best, (1 - r) * 100);
        }
        return best;
    }
    bool wrote_ = false;
};

TEST_F(SculptSession, MadeByItsCommandReEditedAndRebuilt) {
    Click(kOk);
    Create();
    const TFeatureSCULPT made = ReadFeatureSCULPT(1);
    EXPECT_EQ(made, SculptLineFromSettings(TSculptSettings{}));
    EXPECT_TRUE(std::filesystem::exists(Cache(1)));
    // Bumps along the line: the falling profile at each point's distance from the nearest mark;
    // the scan lines lie a tenth of a row off, so a few steps either way.
    const std::string relief = ReadFile(kWorkReliefFile);
    const int checked = ForEachPoint(relief, [&](double x, double y, int16_t v) {
        double nearest = 0;
        const double want = Bump(x, y, nearest);
        if (nearest > 1.05) {
            EXPECT_EQ(v, 0) << x << " " << y;
            return false;
        }
        if (nearest > 0.95) return false;
        EXPECT_NEAR(v, want, 3) << x << " " << y;
        return true;
    });
    EXPECT_GT(checked, 800);
    Picture("tests/relief/data/SculptPoint.png");

    // Re-edited to the mirrored crest: the line changes, the relief waits for the rebuild. The
    // menu is pictured with the entries the crest does not use dimmed.
    Click(1);
    Click(1);
    host::Framebuffer menu;
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Click(kOk);
    ReEdit(EditSculptObject);
    ASSERT_GT(menu.width, 0);
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    if (!MatchReferencePicture(
            CutPicture(menu, menu.width - 300, area.top, menu.width - 1, area.bottom),
            "tests/relief/data/SculptMenu.png"))
        wrote_ = true;
    EXPECT_EQ(ReadFeatureSCULPT(1).Int1, SculptMirror);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_FALSE(std::filesystem::exists(Cache(1)));
    RecomputeAllReliefObjects(1);
    EXPECT_TRUE(std::filesystem::exists(Cache(1)));
    int raised = 0;
    ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
        double nearest = 0;
        Bump(x, y, nearest);
        if (v > 0) ++raised;
        if (nearest > 1.1) EXPECT_EQ(v, 0) << x << " " << y;
        return false;
    });
    EXPECT_GT(raised, 800);
    // The middle of a mark carries the full height: 20 is a sample.
    const TReliefFileContents crest = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_NEAR(crest.Rows[size_t(kRows - 1 - 30)][40], 100, 3);
    Picture("tests/relief/data/SculptMirror.png");

    // Re-edited to the smoothing: a flat relief stays flat, and no raster is kept.
    Click(1);
    Click(kOk);
    ReEdit(EditSculptObject);
    EXPECT_EQ(ReadFeatureSCULPT(1).Int1, SculptSmooth);
    RecomputeAllReliefObjects(1);
    EXPECT_FALSE(std::filesystem::exists(Cache(1)));
    ForEachPoint(ReadFile(kWorkReliefFile), [](double x, double y, int16_t v) {
        EXPECT_EQ(v, 0) << x << " " << y;
        return false;
    });
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(SculptSession, TheSmoothingIsNeverReplayedFromARaster) {
    Click(kOk);
    Create(); // bumps
    // The smoothing by COPY over them along a crossing line.
    ClipboardLine(20, 4, 20, 16);
    Click(1);
    Click(1);
    Click(1);
    Click(kLogic);
    Click(3); // COPY
    Click(kOk);
    Create();
    EXPECT_EQ(ReadFeatureSCULPT(2).Int1, SculptSmooth);
    EXPECT_EQ(ReadFeatureSCULPT(2).Logic, kLogicCopy);
    EXPECT_FALSE(std::filesystem::exists(Cache(2)));
    const std::string smoothed = ReadFile(kWorkReliefFile);
    // The crossing's middle was a bump's crest: smoothing takes some of it off.
    const TReliefFileContents s = ReadRelief(smoothed);
    EXPECT_LT(s.Rows[size_t(kRows - 1 - 30)][40], 98);
    EXPECT_GT(s.Rows[size_t(kRows - 1 - 30)][40], 50);
    Picture("tests/relief/data/SculptSmooth.png");
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), smoothed);
    // A raster that fits the relief lies where the smoothing's would: it is not taken.
    std::filesystem::copy_file(Cache(1), Cache(2));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), smoothed);
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(SculptSession, TheStampWithoutAReliefFileIsRefusedAtOk) {
    const std::string relief = ReadFile(kWorkReliefFile);
    Click(1); // the relief stamp, no file chosen
    Click(kOk);
    std::string shown;
    Host().ScriptWait(200);
    Host().ScriptCall([&] { shown = Messages.LastBoxText; });
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(200);
    ScriptClick(20, 20, host::MouseButton::Right); // the menu stayed: it is left
    Create();
    EXPECT_EQ(shown, "Reliefdatei nicht gefunden!");
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_EQ(Layer(), "");
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_EQ(line.str(), "");
}

TEST_F(SculptSession, TheStampPlacesItsReliefAlongTheLine) {
    // A 9 x 7 ramp rising along X, stamped 10 x 6 mm and 1 mm high at every sample.
    TRows rows(7, std::vector<int16_t>(9));
    for (auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) row[c] = int16_t(10 * c);
    WriteFile("PROJECT/ramp.HRL", ReliefBytes(rows, 0.5f, 0.01f));
    // The file dialog answers with the ramp.
    static std::string chosen;
    chosen = std::string(Program.WorkFolder.view()) + "PROJECT\\ramp.HRL";
    const auto saved = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
        out = Str255(chosen);
    };
    Click(1);
    Click(2);
    Click(10); // no turn along the path
    Click(kOk);
    Create();
    FrameServices.ChooseFile = saved;
    const TFeatureSCULPT made = ReadFeatureSCULPT(1);
    EXPECT_EQ(made.Int1, SculptStamp);
    EXPECT_EQ(made.Name.str(), chosen);
    EXPECT_TRUE(std::filesystem::exists(Path(kRelief2File)));
    int raised = 0;
    ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
        if (v <= 0) return false;
        ++raised;
        // Inside the band of the stamps: 5 mm either side of the line's ends, 3 mm across.
        EXPECT_GE(x, kX0 - 5 - 0.3) << x << " " << y;
        EXPECT_LE(x, kX1 + 5 + 0.3) << x << " " << y;
        EXPECT_LE(std::fabs(y - kY), 3 + 0.5) << x << " " << y;
        EXPECT_LE(v, 101);
        return false;
    });
    EXPECT_GT(raised, 500);
    Picture("tests/relief/data/SculptStamp.png");
    // The relief file gone: the rebuild says so and adds nothing.
    std::filesystem::remove(Path("PROJECT/ramp.HRL"));
    Messages.LastBoxText.clear();
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    RecomputeAllReliefObjects(1);
    Host().ClearScript();
    EXPECT_EQ(Messages.LastBoxText, "Reliefdatei nicht gefunden!");
    ForEachPoint(ReadFile(kWorkReliefFile), [](double x, double y, int16_t v) {
        EXPECT_EQ(v, 0) << x << " " << y;
        return false;
    });
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
