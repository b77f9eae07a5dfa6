// The element chooser of the pattern generators, run headless: next and previous step within the
// range and redraw the picture, the entry shown takes the number, a cancel keeps the old one, and
// each chooser starts where its generator says.
#include "tests/support/Session.h"

#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "relief/generators/ShapeChooser.h"
#include "state/HScreenLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ShapeChooserSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
    }
    // Clicks the entries in order (0: a right click, the cancel) and notes the confirm entry's
    // text of the menu that waits before the last click.
    void Script(const std::vector<int>& entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            Host().ScriptWait(150);
            if (i + 1 == entries.size())
                Host().ScriptCall([this] { texts_ = OpenIconMenuTexts(); });
            if (entries[i] == 0)
                ScriptClick(20, 20, host::MouseButton::Right);
            else
                ScriptIconMenuClick(entries[i]);
        }
    }
    std::string texts_;
};

TEST_F(ShapeChooserSession, StepsWithinTheRangeAndTakesTheNumberShown) {
    using Chooser = bool (*)(int16_t&);
    struct Case {
        Chooser choose;
        int16_t start;
        std::vector<int> entries; // 1 next, 2 previous, 3 take, 0 cancel
        bool confirmed;
        int16_t expected;
        const char* shown; // the number on the take entry before the last click
    };
    const Case cases[] = {
        {ChoosePatternShape, 5, {1, 1, 2, 3}, true, 6, ":#6"},
        {ChoosePatternShape, 65, {1, 1, 1, 3}, true, 66, ":#66"}, // at most the last
        {ChoosePatternShape, 2, {2, 2, 2, 3}, true, 1, ":#1"},    // at least 1
        {ChoosePatternShape, -1, {3}, true, 1, ":#1"},            // starts at 1 at least
        {ChoosePatternShape, 7, {1, 1, 0}, false, 7, ":#9"},      // cancel keeps it
        {ChoosePatternLineShape, 56, {1, 1, 3}, true, 57, ":#57"},
        {ChoosePatternLineShape, 0, {3}, true, 0, ":#0"}, // not clamped at the start
        {ChooseOrnamentPointShape, 0, {1, 3}, true, 1, ":#1"},
        {ChooseOrnamentPointShape, 30, {2, 0}, false, 30, ":#29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.expected);
        Script(c.entries);
        int16_t shape = c.start;
        EXPECT_EQ(c.choose(shape), c.confirmed);
        Host().ClearScript();
        EXPECT_EQ(shape, c.expected);
        EXPECT_NE(texts_.find(c.shown), std::string::npos) << texts_;
    }
}

TEST_F(ShapeChooserSession, TheOrnamentPointChooserHasItsOwnTexts) {
    Script({3});
    int16_t shape = 4;
    EXPECT_TRUE(ChooseOrnamentPointShape(shape));
    Host().ClearScript();
    EXPECT_NE(texts_.find("Choose shape"), std::string::npos) << texts_;
    EXPECT_EQ(shape, 4);
}

TEST_F(ShapeChooserSession, ThePopupIsClosedAfterwards) {
    const int x = Win.ScreenMaxX - 60, y = ScreenLayout.GraphicArea.top + 100;
    const uint32_t before = Host().Fb().At(x, y);
    uint32_t during = before;
    Host().ScriptWait(150);
    Host().ScriptCall([&] { during = Host().Fb().At(x, y); });
    ScriptIconMenuClick(3);
    int16_t shape = 1;
    ChoosePatternShape(shape);
    Host().ClearScript();
    EXPECT_NE(during, before);
    EXPECT_EQ(Host().Fb().At(x, y), before);
}

TEST(ShapePictureName, ThreeDigitsAfterThePrefix) {
    EXPECT_EQ(ShapePictureName("Fu", 1).str(), "Fu001.GIF");
    EXPECT_EQ(ShapePictureName("FUP", 57).str(), "FUP057.GIF");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
