// The weave and the weave line as relief objects, run headless: made from the clipboard's path
// with the default profile, re-edited (the line changes, the relief does not), rebuilt from the
// parameter line alike; the strand's top checked at the crossing and on the middle section.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"

#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Weave.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class WeaveSession : public GeneratorObjectSession {
  protected:
    void Clipboard(const std::vector<TVectorRecord>& path) {
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(path.data()),
                                        path.size() * sizeof(TVectorRecord)));
    }
    // The highest relief height (mm) within r of (x, y).
    static double HighestNear(const std::string& relief, double x, double y, double r) {
        double top = -1e9;
        ForEachPoint(relief, [&](double px, double py, int16_t v) {
            if (std::hypot(px - x, py - y) > r) return false;
            top = std::max(top, v * 0.01);
            return true;
        });
        return top;
    }
};

// A figure of eight crossing itself at (20, 8).
const std::vector<TVectorRecord> kBowtie = {{OpMove, 12, 0, 0},
                                            {OpLine, 28, 16, 0},
                                            {OpLine, 28, 0, 0},
                                            {OpLine, 12, 16, 0},
                                            {OpLine, 12, 0, 0}};

TEST_F(WeaveSession, AWeaveIsMadeReEditedAndRebuiltAlike) {
    Clipboard(kBowtie);
    host::Framebuffer picture;
    GrabAfterPreview(14, picture); // 12 rows, logic, preview, OK
    Click(15);
    EditWeaveObject(1);
    Host().ClearScript();
    const std::string layer = Layer();
    ASSERT_EQ(layer.size(), 5 * 13u);
    TVectorRecord first;
    std::memcpy(&first, layer.data(), 13);
    EXPECT_EQ(+first.Z, -1001.0f);
    const TFeatureRWEAVE made = ReadFeatureRWEAVE(1);
    EXPECT_FALSE(made.Profile.Empty());
    EXPECT_EQ(made.Int1, WeaveSelfFixed);
    const float s0 = Curve(made.Profile).Samples[0];
    ASSERT_GT(s0, 0.1f);
    // Over the crossing the upper pass stands at the cross height; the ends lie buried.
    const std::string relief = ReadFile(kWorkReliefFile);
    EXPECT_NEAR(HighestNear(relief, 20, 8, 0.3), 1.7 * s0, 0.05 + 0.05 * s0);
    EXPECT_LT(HighestNear(relief, 12, 0, 0.3), 0.3 * s0);
    // Half a cross width from the crossing and far from the ends: the natural height.
    EXPECT_NEAR(HighestNear(relief, 28, 8, 0.3), s0, 0.05 + 0.05 * s0);

    // Re-edited: the order alternates now; the line changes, the relief does not.
    Click(4);
    Click(15);
    ReEdit(EditWeaveObject);
    EXPECT_EQ(ReadFeatureRWEAVE(1).Int3, 2);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    // Rebuilt from its line: one crossing, so the same strand.
    RecomputeAllReliefObjects(1);
    const std::string rebuilt = ReadFile(kWorkReliefFile);
    EXPECT_NEAR(HighestNear(rebuilt, 20, 8, 0.3), 1.7 * s0, 0.05 + 0.05 * s0);
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), rebuilt);
    if (!MatchReferencePicture(picture, "tests/relief/data/WeaveObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(WeaveSession, AWeaveLineIsMadeAndRebuiltAtItsThreeLevels) {
    Clipboard({{OpMove, 14, 10, 0}, {OpLine, 26, 10, 0}});
    host::Framebuffer picture;
    GrabAfterPreview(11, picture); // 9 rows, logic, preview, OK
    Click(12);
    EditWeaveLineObject(1);
    Host().ClearScript();
    const TFeatureRWEAS1 made = ReadFeatureRWEAS1(1);
    const float s0 = Curve(made.Profile).Samples[0];
    ASSERT_GT(s0, 0.1f);
    const std::string relief = ReadFile(kWorkReliefFile);
    // The middle (5 mm about x 20) at twice the profile's height, the ends at it.
    EXPECT_NEAR(HighestNear(relief, 20, 10, 0.3), 2 * s0, 0.05 + 0.05 * s0);
    EXPECT_NEAR(HighestNear(relief, 14.3, 10, 0.3), s0, 0.05 + 0.1 * s0);
    // Rebuilt with finer transitions: the levels agree.
    RecomputeAllReliefObjects(1);
    const std::string rebuilt = ReadFile(kWorkReliefFile);
    EXPECT_NEAR(HighestNear(rebuilt, 20, 10, 0.3), HighestNear(relief, 20, 10, 0.3), 0.02);
    EXPECT_NEAR(HighestNear(rebuilt, 25.7, 10, 0.3), HighestNear(relief, 25.7, 10, 0.3), 0.05);
    if (!MatchReferencePicture(picture, "tests/relief/data/WeaveLineObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(WeaveSession, AWeaveWithNothingToShapeItIsNotPreviewed) {
    Clipboard(kBowtie);
    for (int k = 0; k < 2; ++k) Click(2); // crossings: stretched, then none
    Click(9);                             // run-outs: none
    Click(14);                            // the preview
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message box
    Host().ScriptWait(200);
    ScriptClick(20, 20, host::MouseButton::Right); // the menu cancelled
    const std::string relief = ReadFile(kWorkReliefFile);
    EditWeaveObject(1);
    Host().ClearScript();
    EXPECT_NE(Messages.LastBoxText.find(GetText(1610, -39).str()), std::string::npos);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_EQ(Layer(), "");
}

TEST_F(WeaveSession, SeveralPathsAreRefusedAndGoBackToTheClipboard) {
    for (uint16_t command : {1817, 1818}) {
        SCOPED_TRACE(command);
        Clipboard(
            {{OpMove, 14, 10, 0}, {OpLine, 26, 10, 0}, {OpMove, 14, 0, 0}, {OpLine, 26, 0, 0}});
        Host().ScriptWait(200);
        Host().ScriptKey(Key(host::VkReturn, 28)); // the message box
        EXPECT_TRUE(RunReliefWorkspaceCommand(command));
        Host().ClearScript();
        EXPECT_NE(Messages.LastBoxText.find(GetText(3924, -39).str()), std::string::npos);
        EXPECT_EQ(Layer(), "");
        EXPECT_EQ(ReadFile(kVekArZw).size(), 4 * 13u) << "the paths are back";
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
