// The cord as a relief object, run headless: made from the pattern menu's entry with the profile
// made for it, the rope and its strands only within the profile's reach of the line; re-edited
// to another slant (the line changes, the relief does not); rebuilt from its cache and afresh
// alike.
#include "tests/relief/GeneratorObjectSession.h"

#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "relief/generators/Cord.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefRecompute.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CordSession : public GeneratorObjectSession {
  protected:
    void SetUp() override {
        GeneratorObjectSession::SetUp();
        const TVectorRecord line[] = {{OpMove, 14, 10, 0}, {OpLine, 26, 10, 0}};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(line), sizeof line));
    }
    static double LineDistance(double x, double y) {
        return std::hypot(x - std::clamp(x, 14.0, 26.0), y - 10);
    }
};

TEST_F(CordSession, MadeFromThePatternMenuReEditedAndRebuilt) {
    host::Framebuffer picture;
    Click(7);                     // the pattern menu's cord
    GrabAfterPreview(7, picture); // rows: profile, size, spacing, angle, base; logic, preview, OK
    Click(8);
    ShowPatternGeneratorMenu();
    Host().ClearScript();

    const std::string layer = Layer();
    ASSERT_EQ(layer.size(), 2 * 13u);
    TFeatureKORDEL made = ReadFeatureKORDEL(1);
    EXPECT_FALSE(made.Profile.Empty());
    EXPECT_EQ(made.Profile.view().find_first_of("\\/"), std::string_view::npos);
    EXPECT_EQ(made.CrossAngle, 30);
    EXPECT_EQ(made.CrossCourse, 30);
    EXPECT_EQ(made.CrossSpacing, -25);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    const double reach = curve.Length + 0.3;
    const std::string relief = ReadFile(kWorkReliefFile);
    int raised = 0;
    ForEachPoint(relief, [&](double x, double y, int16_t v) {
        EXPECT_GE(v, 0) << x << " " << y;
        if (LineDistance(x, y) > reach) EXPECT_EQ(v, 0) << x << " " << y;
        raised += v > 0;
        return true;
    });
    EXPECT_GT(raised, 40);

    // Re-edited to a slant of -40 degrees: the relief stays until the rebuild.
    Click(4);
    Host().ScriptWait(150);
    Host().ScriptText("-40");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Click(8);
    ReEdit(EditCordObject);
    made.CrossAngle = -40;
    EXPECT_EQ(ReadFeatureKORDEL(1), made);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    RecomputeAllReliefObjects(1);
    const std::string slanted = ReadFile(kWorkReliefFile);
    EXPECT_NE(slanted, relief);
    ForEachPoint(slanted, [&](double x, double y, int16_t v) {
        if (LineDistance(x, y) > reach) EXPECT_EQ(v, 0) << x << " " << y;
        return true;
    });
    // Rebuilt from the cache and afresh: the same relief byte for byte.
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), slanted);
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), slanted);
    // The strands seen close up: the view on the line alone.
    TAreaRect close{};
    close.lowerLeft.X = 13, close.lowerLeft.Y = 7, close.upperRight.X = 27, close.upperRight.Y = 13;
    SetWorldWindow(close);
    RedrawFileInRect(Str255(""), close, 7);
    bool wrote = !MatchReferencePicture(picture, "tests/relief/data/CordObject.png");
    wrote = !MatchReferencePicture(Host().Fb(), "tests/relief/data/CordRelief.png") || wrote;
    if (wrote) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
