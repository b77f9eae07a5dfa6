// The path check: pieces of the active layer closed into oriented contours, their crossings
// marked for the view; a layer with text objects checked as a copy; the markers cleared from
// the menu.
#include "toolpath/milling/PathCheck.h"

#include "kernel/paths/Intersections.h"
#include "state/WorkFiles.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "vectordata/TextLineStore.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class PathCheck : public MenuClickTest {
  protected:
    static TIntersectionMarks Marks() {
        TIntersectionMarks m{};
        ReadParamGroup(kIntersectionMarksGroup, &m, sizeof m);
        return m;
    }
};

TEST_F(PathCheck, PiecesAreClosedOrientedAndTheirCrossingsMarked) {
    // Square A drawn in two pieces that meet, square B closed, crossing A's right side twice.
    PutLayer(0, {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(11, 10, 10), R(10, 0, 10), R(10, 0, 0),
                 R(11, 5, 2), R(10, 5, 8), R(10, 15, 8), R(10, 15, 2), R(10, 5, 2)});
    ClickEntry(1, kAtMouse, kAtMouse, 2); // raised: as closed and oriented
    AnswerBoxes();                        // the crossings found
    CheckPaths();
    EXPECT_TRUE(Host().ScriptDone());
    const auto paths = PathsOf(ReadRecords(Layer(0)));
    ASSERT_EQ(paths.size(), 2u);
    for (const auto& p : paths) EXPECT_TRUE(IsClosed(p, 0));
    EXPECT_NEAR(std::abs(SignedArea(paths[0])) + std::abs(SignedArea(paths[1])), 160, 0.1);
    const TIntersectionMarks m = Marks();
    ASSERT_EQ(+m.Count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(+m.X[i], 10, 1e-3);
        EXPECT_TRUE(std::abs(m.Y[i] - 2) < 1e-3 || std::abs(m.Y[i] - 8) < 1e-3) << m.Y[i];
    }

    // Entry 4 of the menu clears them.
    Cursor.MouseX = static_cast<int16_t>(lastX_ = Win.ScreenMaxX);
    Cursor.MouseY = static_cast<int16_t>(lastY_ = 50);
    ClickEntry(4, kAtMouse, kAtMouse, 4);
    PathCheckMenu();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(+Marks().Count, 0);
}

TEST_F(PathCheck, ALayerWithTextIsCheckedAsACopyAndAnEmptyOneRefused) {
    AnswerBoxes();
    CheckPaths();
    EXPECT_EQ(TakeBox(), ErrorText(42));

    TTextHeader header;
    InitTextHeader(header);
    header.LineCount = 1;
    TTextLine line;
    SetDefaultTextLine(line);
    line.Text = ShortString<100>("O");
    line.Height = 10;
    line.X = 10, line.Y = 10;
    line.Layer = 0;
    std::string store(reinterpret_cast<const char*>(&header), sizeof header);
    store.append(reinterpret_cast<const char*>(&line), sizeof line);
    WriteFile(kTextLinesFile, store);
    const std::vector<TVectorRecord> square = Square(30, 0, 10);
    PutLayer(0, square);
    AnswerBoxes(); // the copy is announced
    ClickEntry(2, kAtMouse, kAtMouse, 2);
    CheckPaths();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), square)) << "the layer stays as it is";
    const auto paths = PathsOf(ReadRecords(Sel()));
    ASSERT_GE(paths.size(), 2u) << "the square and the letter's strokes";
    int squares = 0;
    for (const auto& p : paths) {
        if (!IsClosed(p, 0) || std::abs(std::abs(SignedArea(p)) - 100) > 0.01) continue;
        ++squares;
        EXPECT_LT(SignedArea(p), 0) << "sunken: the square turned clockwise";
    }
    EXPECT_EQ(squares, 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
