// Sessions of the sorting menu (645), contour merging (84) and contour rounding (712) as a user
// runs them: menu entries and sets picked with the mouse, the results checked as geometry, and
// one undo bringing the layer back.
#include "construct/ConstructServices.h"
#include "construct/ContourMerge.h"
#include "construct/PathSort.h"
#include "frame/EditDispatcher.h"
#include "state/ConstructSettings.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

#include "platform/H3SYS.h"
#include "state/ProgramState.h"

#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

class CommandSession : public ConstructionTest {
  protected:
    void ClickScreen(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        Host().ScriptWait(30);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(b, false, x, y);
    }
    void Run(uint16_t command, void (*run)()) {
        Program.CurrentCommand = command;
        run();
        EXPECT_TRUE(Host().ScriptDone()) << command;
    }
};

TEST_F(CommandSession, SortingTheLayerByTheMenuAndUndoingIt) {
    const TRecs before{R(11, 80, 10), R(10, 81, 10), R(11, 10, 10),
                       R(10, 11, 10), R(11, 45, 10), R(10, 46, 10)};
    PutLayer(0, before);
    ChooseEntry(1); // automatic order
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkEscape, 1)); // the menu again: ends
    Run(645, SortPathsMenu);
    const TRecs after = LayerRecords();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(PresentTravel(after), PresentTravel(before));
    EXPECT_EQ(+after[0].X, 10);
    EXPECT_EQ(+after[2].X, 45);
    ASSERT_TRUE(UndoRedo(0));
    const TRecs undone = LayerRecords();
    ASSERT_EQ(undone.size(), before.size());
    EXPECT_EQ(+undone[0].X, 80);
}

TEST_F(CommandSession, MergingTwoSquaresIntoTheirUnionAndUndoingIt) {
    const TRecs a{R(11, 10, 10), R(10, 30, 10), R(10, 30, 30), R(10, 10, 30), R(10, 10, 10)};
    const TRecs b{R(11, 20, 20), R(10, 40, 20), R(10, 40, 40), R(10, 20, 40), R(10, 20, 20)};
    TRecs both = a;
    both.insert(both.end(), b.begin(), b.end());
    PutLayer(0, both);
    // The chooser
    ClickScreen(Win.ScreenMaxX - 236 + 59, 96 + 134 + 35);
    // Each pick is left alone a moment, so that its release is read before the next move.
    ScriptClick(10.2f, 15); // the first square's left edge
    Host().ScriptWait(300);
    ScriptClick(60, 45, host::MouseButton::Right);
    Host().ScriptWait(300);
    ScriptClick(39.8f, 35); // the second square's right edge
    Host().ScriptWait(300);
    ScriptClick(60, 45, host::MouseButton::Right);
    Run(84, MergeContoursCommand);
    const TRecs layer = LayerRecords();
    const auto paths = PathsOf(layer);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(std::fabs(SignedArea(paths[0])), 700, 0.01);
    EXPECT_TRUE(InsideOf(35, 35, layer));
    EXPECT_TRUE(InsideOf(15, 15, layer));
    EXPECT_FALSE(InsideOf(35, 15, layer));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(PathsOf(LayerRecords()).size(), 2u);
}

// A set over the limit of the Boolean operations: the message, and both sets back in the layer
// as they were (no piece of a half-done operation among them).
TEST_F(CommandSession, ASetOverTheLimitPutsBothSetsBackAsTheyWere) {
    struct TLimit {
        TLimit() { MergeContourLimit = 4; }
        ~TLimit() { MergeContourLimit = kMergeContourLimit; }
    } lowered;
    const TRecs a{R(11, 10, 10), R(10, 30, 10), R(10, 30, 30), R(10, 10, 30), R(10, 10, 10)};
    const TRecs b{R(11, 20, 20), R(10, 40, 20), R(10, 40, 40), R(10, 20, 40), R(10, 20, 20)};
    TRecs both = a;
    both.insert(both.end(), b.begin(), b.end());
    PutLayer(0, both);
    ClickScreen(Win.ScreenMaxX - 236 + 59, 96 + 134 + 35); // the union
    ScriptClick(10.2f, 15);
    Host().ScriptWait(300);
    ScriptClick(60, 45, host::MouseButton::Right);
    Host().ScriptWait(300);
    ScriptClick(39.8f, 35);
    Host().ScriptWait(300);
    ScriptClick(60, 45, host::MouseButton::Right);
    Host().ScriptWait(300);
    AnswerBoxes();
    Run(84, MergeContoursCommand);
    EXPECT_EQ(TakeBox(), GetText(1097, -80).str());
    EXPECT_TRUE(SameRecords(LayerRecords(), both));
    EXPECT_EQ(Drawing.MarkActive, 0);
}

TEST_F(CommandSession, AnEmptySecondSetPutsTheFirstBack) {
    const TRecs a{R(11, 10, 10), R(10, 30, 10), R(10, 30, 30), R(10, 10, 30), R(10, 10, 10)};
    PutLayer(0, a);
    ClickScreen(Win.ScreenMaxX - 236 + 59, 96 + 134 + 35);
    ScriptClick(10.2f, 15);
    Host().ScriptWait(300);
    ScriptClick(60, 45, host::MouseButton::Right);
    Host().ScriptWait(300);
    ScriptClick(60, 45, host::MouseButton::Right);
    Run(84, MergeContoursCommand);
    const TRecs layer = LayerRecords();
    ASSERT_EQ(layer.size(), a.size());
    EXPECT_NEAR(std::fabs(SignedArea(layer)), 400, 1e-3);
}

// Esc ends the merge at each of its waits (the chooser, the first set, the second set), and the
// layer keeps both squares as they were.
TEST_F(CommandSession, EscEndsTheMergeAtEachWaitAndLeavesTheLayer) {
    const TRecs a{R(11, 10, 10), R(10, 30, 10), R(10, 30, 30), R(10, 10, 30), R(10, 10, 10)};
    const TRecs b{R(11, 20, 20), R(10, 40, 20), R(10, 40, 40), R(10, 20, 40), R(10, 20, 20)};
    TRecs both = a;
    both.insert(both.end(), b.begin(), b.end());
    auto esc = [this] {
        Host().ScriptWait(300);
        Host().ScriptKey(Key(host::VkEscape, 1));
    };
    const struct {
        const char* wait;
        std::function<void()> script;
    } cases[] = {
        {"the chooser", esc},
        {"the first set",
         [this, &esc] {
             ClickScreen(Win.ScreenMaxX - 236 + 59, 96 + 134 + 35);
             esc();
         }},
        {"the second set",
         [this, &esc] {
             ClickScreen(Win.ScreenMaxX - 236 + 59, 96 + 134 + 35);
             ScriptClick(10.2f, 15);
             Host().ScriptWait(300);
             ScriptClick(60, 45, host::MouseButton::Right);
             esc();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        PutLayer(0, both);
        c.script();
        Run(84, MergeContoursCommand);
        const auto paths = PathsOf(LayerRecords());
        ASSERT_EQ(paths.size(), 2u);
        for (const TRecs& p : paths) {
            EXPECT_TRUE(SameRecords(p, a) || SameRecords(p, b));
            EXPECT_NEAR(std::fabs(SignedArea(p)), 400, 1e-3);
        }
        EXPECT_EQ(Drawing.MarkActive, 0);
    }
}

TEST_F(CommandSession, RoundingTheSelectionIsOneUndoStep) {
    const TRecs a{R(11, 10, 10), R(10, 30, 10), R(10, 30, 30), R(10, 10, 30), R(10, 10, 10)};
    PutLayer(0, a);
    SelectWholeActiveLayer();
    Run(712, [] { EditCamDispatcher(712); });
    const TRecs sel = ReadRecords(Sel());
    ASSERT_FALSE(sel.empty());
    EXPECT_FALSE(SameRecords(sel, a));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), a) || SameRecords(LayerRecords(), a));
}

class EffectsSession : public ConstructionTest {};

TEST_F(EffectsSession, ADashPatternChosenFromTheMenuAndUndone) {
    const TRecs square{R(11, 10, 10), R(10, 20, 10), R(10, 20, 20), R(10, 10, 20), R(10, 10, 10)};
    PutLayer(0, square);
    SelectWholeActiveLayer();
    ChooseEntry(1); // the dash pattern
    // The chooser's OK button, in the middle of the popup at the screen's origin.
    Host().ScriptWait(30);
    Host().ScriptMouseMove(208, 150);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, true, 208, 150);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, false, 208, 150);
    Program.CurrentCommand = 628;
    LineTypeCommand();
    EXPECT_TRUE(Host().ScriptDone());
    // The first stored pattern: 0.75 drawn, 0.25 gap, 40 repeats around the square.
    const TRecs dashed = ReadRecords(Sel());
    const auto pattern = ReadGroup<TDashPatternGroup>().Patterns[0];
    ASSERT_EQ(pattern.Count, 2);
    int dashes = 0;
    for (const TRecs& p : PathsOf(dashed))
        if (p.size() > 1 && PathLength(p) > 1e-4) {
            ++dashes;
            EXPECT_NEAR(PathLength(p), pattern.Values[0], 1e-3);
        }
    EXPECT_EQ(dashes, 40);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), square));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
