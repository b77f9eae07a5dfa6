// The line sweep and the line gradient as relief objects, run headless: made from the clipboard's
// line with their default profile, re-edited, and rebuilt from their parameter lines; the reliefs
// checked against the profile at each point's distance from the line, and pictured with the menu.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"

#include "kernel/ProfileFiles.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/LineGradient.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/HScreenLayout.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class LineObjectSession : public GeneratorObjectSession {
  protected:
    // The clipboard's line.
    static constexpr float kX0 = 14, kX1 = 26, kY = 10;

    void SetUp() override {
        GeneratorObjectSession::SetUp();
        const TVectorRecord line[] = {{OpMove, kX0, kY, 0}, {OpLine, kX1, kY, 0}};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(line), sizeof line));
    }
};

// The distance from the line, its ends rounded.
double LineDistance(double x, double y) {
    const double cx = std::clamp(x, 14.0, 26.0);
    return std::hypot(x - cx, y - 10);
}

TEST_F(LineObjectSession, ALineSweepIsMadeReEditedToOneSideAndRebuiltAlike) {
    host::Framebuffer picture;
    GrabAfterPreview(6, picture); // rows: profile, ends, side, base; logic, preview, OK
    Click(7);
    EditLineSweepObject(1);
    Host().ClearScript();
    // The object: the line with its number, its parameter line with the profile made for it.
    const std::string layer = Layer();
    ASSERT_EQ(layer.size(), 2 * 13u);
    TVectorRecord first;
    std::memcpy(&first, layer.data(), 13);
    EXPECT_EQ(+first.Z, -1001.0f);
    const TFeatureSTRECK made = ReadFeatureSTRECK(1);
    EXPECT_EQ(made.Profile.view().find_first_of("\\/"), std::string_view::npos)
        << made.Profile.str();
    EXPECT_EQ(made.RoundEnds, 1);
    EXPECT_EQ(made.Side, 0);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    const double L = curve.Length;
    // Both sides and both round ends: the profile at each point's distance from the line.
    const std::string relief = ReadFile(kWorkReliefFile);
    const int inside = ForEachPoint(relief, [&](double x, double y, int16_t v) {
        const double d = LineDistance(x, y);
        if (d > L + 0.3) {
            EXPECT_EQ(v, 0) << x << " " << y;
            return false;
        }
        if (d > L - 0.15) return false;
        double lo = 0, hi = 0;
        ProfileRange(curve, d, lo, hi);
        EXPECT_GE(v, std::lround(lo / 0.01) - 1) << x << " " << y;
        EXPECT_LE(v, std::lround(hi / 0.01) + 1) << x << " " << y;
        return true;
    });
    // Most of the band and its caps: (12 x 2 r + pi r^2) / 0.125 mm^2 points within r = L - 0.15.
    const double r = L - 0.15;
    EXPECT_GT(inside, 0.8 * (24 * r + M_PI * r * r) / 0.125);

    // Re-edited to the left side only: the relief stays until the rebuild.
    Click(3);
    Click(7);
    ReEdit(EditLineSweepObject);
    EXPECT_EQ(ReadFeatureSTRECK(1).Side, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    RecomputeAllReliefObjects(1);
    const std::string left = ReadFile(kWorkReliefFile);
    // Left of the line (it runs along +X): the profile; right of it: nothing.
    const int leftSide = ForEachPoint(left, [&](double x, double y, int16_t v) {
        const double d = LineDistance(x, y);
        if (y < kY - 0.3 || d > L + 0.3) {
            EXPECT_EQ(v, 0) << x << " " << y;
            return false;
        }
        if (y < kY + 0.3 || d > L - 0.15) return false;
        double lo = 0, hi = 0;
        ProfileRange(curve, d, lo, hi);
        EXPECT_GE(v, std::lround(lo / 0.01) - 1) << x << " " << y;
        EXPECT_LE(v, std::lround(hi / 0.01) + 1) << x << " " << y;
        return true;
    });
    // At least the row half a millimetre left of the line, from end to end.
    EXPECT_GT(leftSide, 12 / 0.25);
    // Rebuilt from the cache and afresh: the same relief byte for byte.
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), left);
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), left);
    if (!MatchReferencePicture(picture, "tests/relief/data/LineSweepObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(LineObjectSession, AMissingProfileFileIsSaidAndTheReliefStays) {
    const std::string before = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ReadFile(kVekArZw));
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    const TGeneratorEnd end =
        RasterizeLineSweep("PROJECT\\NONE.PLI", 0, 1, 4, 0, 1, 0, NoProgress());
    Host().ClearScript();
    EXPECT_FALSE(end.CacheWritten);
    EXPECT_NE(Messages.LastBoxText.find(GetText(1704, -20).str()), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    EXPECT_FALSE(std::filesystem::exists(Path(kGeneratorGridFile)));
}

TEST_F(LineObjectSession, ALineGradientIsMadeRaisedByItsBaseAndRebuiltAlike) {
    TLineGradientSettings s{};
    s.Logic = 4;
    WriteGroup(s);
    host::Framebuffer picture;
    GrabAfterPreview(5, picture); // rows: profile 1, profile 2, base; logic, preview, OK
    Click(6);
    EditLineGradientObject(1);
    Host().ClearScript();
    ASSERT_EQ(Layer().size(), 2 * 13u);
    const TFeatureLINVER made = ReadFeatureLINVER(1);
    EXPECT_FALSE(made.Profile1.Empty());
    EXPECT_FALSE(made.Profile2.Empty());
    EXPECT_EQ(ReadGroup<TLineGradientSettings>().Logic, 4);
    const TProfileCurve c1 = Curve(made.Profile1), c2 = Curve(made.Profile2);
    ASSERT_GT(c1.Length, 0.5f);
    EXPECT_EQ(c2.Samples, c1.Samples); // both the built-in default
    const double L = c1.Length;
    // Two equal profiles: one cross-section all along, cut square at both ends.
    const std::string relief = ReadFile(kWorkReliefFile);
    const int inside = ForEachPoint(relief, [&](double x, double y, int16_t v) {
        const double d = std::fabs(y - kY);
        if (x < kX0 - 0.1 || x > kX1 + 0.1 || d > L + 0.3) {
            EXPECT_EQ(v, 0) << x << " " << y;
            return false;
        }
        if (d > L - 0.15) return false;
        double lo = 0, hi = 0;
        ProfileRange(c1, d, lo, hi);
        EXPECT_GE(v, std::lround(lo / 0.01) - 1) << x << " " << y;
        EXPECT_LE(v, std::lround(hi / 0.01) + 1) << x << " " << y;
        return true;
    });
    EXPECT_GT(inside, 0.9 * 11.6 * 2 * (L - 0.15) / 0.125);
    // A base height of 1 mm, rebuilt: every raised point 100 steps higher, the rest as it was.
    Click(3);
    Host().ScriptWait(200);
    Host().ScriptText("1");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Click(6);
    ReEdit(EditLineGradientObject);
    EXPECT_FLOAT_EQ(ReadFeatureLINVER(1).BaseHeight, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    RecomputeAllReliefObjects(1);
    const std::string raised = ReadFile(kWorkReliefFile);
    const TReliefFileContents a = ReadRelief(relief), b = ReadRelief(raised);
    int lifted = 0;
    for (size_t r = 0; r < a.Rows.size(); ++r)
        for (size_t c = 0; c < a.Rows[r].size(); ++c) {
            if (a.Rows[r][c] > 0) EXPECT_EQ(b.Rows[r][c], a.Rows[r][c] + 100);
            lifted += b.Rows[r][c] - a.Rows[r][c] == 100;
        }
    EXPECT_GT(lifted, inside);
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), raised);
    if (!MatchReferencePicture(picture, "tests/relief/data/LineGradientObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(LineObjectSession, TheWorkspaceCommandsOpenTheirMenusAndACancelGivesTheLineBack) {
    const std::string clipboard = ReadFile(kVekArZw);
    for (uint16_t command : {1724, 1717}) {
        SCOPED_TRACE(command);
        const size_t journal = ReadFile("MENUREC.TXT").size();
        std::string texts;
        Host().ScriptWait(300);
        Host().ScriptCall([&] { texts = OpenIconMenuTexts(); });
        Host().ScriptWait(100);
        ScriptClick(20, 20, host::MouseButton::Right);
        EXPECT_TRUE(RunReliefWorkspaceCommand(command));
        Host().ClearScript();
        EXPECT_NE(texts.find(GetText(command == 1724 ? 4260 : 700, -39).str()), std::string::npos)
            << texts;
        EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str(), journal),
                  std::string::npos);
        EXPECT_EQ(ReadFile(kVekArZw), clipboard);
        EXPECT_EQ(Layer(), "");
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
