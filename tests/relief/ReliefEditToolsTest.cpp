// The hand tools in headless sessions on the dome relief, each started by its workspace command:
// the point editor, the ramp, the brush (also at the relief's edge), the height band, the tilts
// and the row shift change exactly what they say, and undo gives the working relief back byte
// for byte after each of them.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/HMessages.h"
#include "relief/core/ReliefEditTools.h"
#include "relief/core/ReliefInspect.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefEditTools : public ReliefCommandSession {
  protected:
    // A left stroke through the points, then the right button that ends the tool.
    void Stroke(std::initializer_list<std::pair<float, float>> points) {
        const auto first = *points.begin();
        MoveTo(first.first, first.second);
        Button(first.first, first.second, host::MouseButton::Left, true);
        std::pair<float, float> last = first;
        for (const auto& p : points) {
            MoveTo(p.first, p.second);
            last = p;
        }
        Button(last.first, last.second, host::MouseButton::Left, false);
        ClickAt(last.first, last.second, host::MouseButton::Right);
    }
    // Grid point of a world point on the dome relief (0.5 mm from (20, 10), 61 rows).
    static int Col(float x) { return int(std::lround((x - 20) / 0.5)); }
    static int Row(float y) { return 60 - int(std::lround((y - 10) / 0.5)); }
};

TEST_F(ReliefEditTools, ThePointEditorSetsThePointsStrokedToThePickedHeight) {
    Menu(2);                                // set to the height
    ClickAt(45, 25);                        // the reference: the dome's top
    Stroke({{25, 15}, {26, 15}, {27, 15}}); // over the rim
    ScriptEscapes(1);                       // the menu again: done
    Run(1711);
    const TReliefFileContents after = Work();
    ASSERT_EQ(after.Rows.size(), relief_.size());
    const int16_t top = relief_[size_t(Row(25))][size_t(Col(45))];
    EXPECT_EQ(after.Rows[size_t(Row(15))][size_t(Col(25))], top);
    EXPECT_EQ(after.Rows[size_t(Row(15))][size_t(Col(27))], top);
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c)
            if (after.Rows[r][c] != relief_[r][c]) {
                EXPECT_EQ(int(r), Row(15));
                EXPECT_EQ(after.Rows[r][c], top);
            }
    // The editor keeps the relief it started from as the undo copy, and every edit an undo step.
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), original_);
    ExpectUndoneTo(original_);
}

TEST_F(ReliefEditTools, TheRampRunsStraightBetweenTwoPickedPoints) {
    ClickAt(25, 15);
    ClickAt(35, 15);
    Run(1712);
    const TReliefFileContents after = Work();
    const TGridPoint a{Col(25), Row(15), relief_[size_t(Row(15))][size_t(Col(25))]};
    const TGridPoint b{Col(35), Row(15), relief_[size_t(Row(15))][size_t(Col(35))]};
    ASSERT_NE(a.Height, b.Height);
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c) {
            const int col = int(c);
            if (int(r) == a.Row && col > a.Column && col < b.Column) {
                const double f = double(col - a.Column) / (b.Column - a.Column);
                EXPECT_LE(std::abs(after.Rows[r][c] - (a.Height + f * (b.Height - a.Height))), 0.5)
                    << c;
            } else {
                EXPECT_EQ(after.Rows[r][c], relief_[r][c]) << r << "," << c;
            }
        }
    ExpectUndoneTo(original_);
}

TEST_F(ReliefEditTools, TheBrushAveragesItsBlockAndStopsAtTheRelief) {
    host::Framebuffer menu;
    Menu(4); // the block size: 3
    Host().ScriptWait(100);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(1); // average
    // The dome's top, then the right edge where the step and the rim meet.
    MoveTo(45, 25);
    Button(45, 25, host::MouseButton::Left, true);
    Button(45, 25, host::MouseButton::Left, false);
    MoveTo(80, 15);
    Button(80, 15, host::MouseButton::Left, true);
    Button(80, 15, host::MouseButton::Left, false);
    ClickAt(80, 15, host::MouseButton::Right);
    Run(1713);

    const TReliefFileContents after = Work();
    EXPECT_EQ(after.Size, original_.size()) << "nothing written past the end";
    struct TBlock {
        int c0, r0, c1, r1;
    };
    const TBlock blocks[] = {{Col(45) - 1, Row(25) - 1, Col(45) + 1, Row(25) + 1},
                             {Col(80) - 1, Row(15) - 1, 120, Row(15) + 1}};
    for (const TBlock& b : blocks) {
        int sum = 0, n = 0;
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c) sum += relief_[size_t(r)][size_t(c)], ++n;
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c)
                EXPECT_EQ(after.Rows[size_t(r)][size_t(c)], sum / n) << r << "," << c;
    }
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c) {
            bool inBlock = false;
            for (const TBlock& b : blocks)
                inBlock = inBlock ||
                          (int(r) >= b.r0 && int(r) <= b.r1 && int(c) >= b.c0 && int(c) <= b.c1);
            if (!inBlock) EXPECT_EQ(after.Rows[r][c], relief_[r][c]) << r << "," << c;
        }
    ExpectUndoneTo(original_);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ReliefBrushMenu.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefEditTools, TheHeightBandStartsFromTheCurrentReliefNotAStaleCopy) {
    // An undo copy left from long ago, of another relief.
    WriteFile(kWorkReliefBackupFile, ReliefBytes(TRows(3, std::vector<int16_t>(3, 9))));
    Menu(1);                         // height band
    Stroke({{79, 20}, {79.5f, 20}}); // over the step at 800
    ScriptConfirm();                 // the band 800 .. 800, replaced by 800
    Run(1719);
    // Unchanged: the band's replacement is its middle; the relief is the current one.
    EXPECT_EQ(Work().Rows, relief_);

    const std::string before = ReadFile(kWorkReliefFile);
    Menu(1);
    Stroke({{79, 20}});
    Type({"0", "9", "1"}); // from 0 to 9 mm, replaced by 1 mm
    Run(1719);
    // Every height from 0 to 900 steps (9 mm) became 100 (1 mm); the dome's higher part stays.
    const TReliefFileContents after = Work();
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c) {
            const int16_t v = relief_[r][c];
            EXPECT_EQ(after.Rows[r][c], v <= 900 ? 100 : v) << r << "," << c;
        }
    EXPECT_EQ(after.Header.MinHeight, 100);
    EXPECT_EQ(after.Header.MaxHeight, 1500);
    ExpectUndoneTo(before);
}

TEST_F(ReliefEditTools, TiltsAddTheirPlaneAndShiftsWidenTheRelief) {
    host::Framebuffer dialog;
    Menu(5); // tilt by heights
    Host().ScriptWait(150);
    Host().ScriptCall([&] { dialog = Host().Fb(); });
    Type({"1", "0"}); // 1 mm along X: 100 steps
    Run(1719);
    TReliefFileContents after = Work();
    const TTiltRise rise{100, 0};
    for (size_t r = 0; r < relief_.size(); ++r)
        for (size_t c = 0; c < relief_[r].size(); ++c)
            EXPECT_EQ(after.Rows[r][c], relief_[r][c] + TiltOffset(61, 121, rise, int(r), int(c)))
                << r << "," << c;
    EXPECT_EQ(after.Header.MinHeight, 0);
    ExpectUndoneTo(original_);

    // Two points along X: the tilt that levels them, added as the tilt adds any rise; the
    // points come within a few steps of one height (the rise spans the relief's width in
    // columns, one more than its steps).
    Menu(2);
    ClickAt(30, 25);
    ClickAt(40, 25);
    Run(1719);
    after = Work();
    const int r = Row(25);
    const TGridPoint p1{Col(30), r, relief_[size_t(r)][size_t(Col(30))]};
    const TGridPoint p2{Col(40), r, relief_[size_t(r)][size_t(Col(40))]};
    const auto levelling = TiltRiseByTwoPoints(4, header_, p1, p2);
    ASSERT_TRUE(levelling);
    const int shift = relief_[0][0] + TiltOffset(61, 121, *levelling, 0, 0) - after.Rows[0][0];
    for (size_t i = 0; i < relief_.size(); ++i)
        for (size_t c = 0; c < relief_[i].size(); ++c)
            ASSERT_EQ(after.Rows[i][c] + shift,
                      relief_[i][c] + TiltOffset(61, 121, *levelling, int(i), int(c)));
    const int before = p2.Height - p1.Height;
    const int levelled =
        after.Rows[size_t(r)][size_t(p2.Column)] - after.Rows[size_t(r)][size_t(p1.Column)];
    EXPECT_LE(std::abs(levelled), std::abs(before) / 50);
    ExpectUndoneTo(original_);

    // Three points: the rise of the plane through them, added the same way.
    Menu(4);
    const float picks[3][2] = {{30, 25}, {40, 30}, {35, 20}};
    TGridPoint p[3];
    for (int i = 0; i < 3; ++i) {
        ClickAt(picks[i][0], picks[i][1]);
        p[i] = {Col(picks[i][0]), Row(picks[i][1]),
                relief_[size_t(Row(picks[i][1]))][size_t(Col(picks[i][0]))]};
    }
    Run(1719);
    after = Work();
    const auto plane = TiltRiseByThreePoints(header_, p[0], p[1], p[2]);
    ASSERT_TRUE(plane);
    ASSERT_NE(plane->X, 0);
    const int planeShift = relief_[0][0] + TiltOffset(61, 121, *plane, 0, 0) - after.Rows[0][0];
    for (size_t i = 0; i < relief_.size(); ++i)
        for (size_t c = 0; c < relief_[i].size(); ++c)
            ASSERT_EQ(after.Rows[i][c] + planeShift,
                      relief_[i][c] + TiltOffset(61, 121, *plane, int(i), int(c)));
    ExpectUndoneTo(original_);

    // The row shift: the odd rows move right, the relief one column wider.
    Menu(7);
    Menu(2);
    Run(1719);
    after = Work();
    EXPECT_EQ(after.Header.Columns, 122);
    ASSERT_EQ(after.Rows.size(), 61u);
    for (size_t i = 0; i < 61; ++i) {
        const bool moved = i % 2 == 1;
        for (size_t c = 0; c < 121; ++c)
            EXPECT_EQ(after.Rows[i][c + (moved ? 1 : 0)], relief_[i][c]);
    }
    ExpectUndoneTo(original_);

    ASSERT_GT(dialog.width, 0);
    if (!MatchReferencePicture(dialog, "tests/relief/data/ReliefTiltDialog.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefEditTools, ATiltBeyondTheStepsOrNoReliefChangesNothing) {
    // Heights of 0 and 300 mm side by side: a rise of 200 mm across would span 500 mm.
    const TRows rows(4, std::vector<int16_t>{0, 30000, 0, 30000});
    const std::string steep = Bytes(HeaderFor(rows, 0.5f, 20, 10, 0, 30000), rows);
    WriteFile(kWorkReliefFile, steep);
    Menu(5);
    Type({"200", "0"});
    AnswerBoxes(1);
    Run(1719);
    EXPECT_NE(TakeBox().find(GetText(27, -39).str()), std::string::npos);
    EXPECT_EQ(ReadFile(kWorkReliefFile), steep);

    std::filesystem::remove(Path(kWorkReliefFile));
    for (uint16_t command : {1711, 1712, 1713, 1719}) {
        AnswerBoxes(1);
        Run(command);
        EXPECT_NE(TakeBox().find(GetText(42, -39).str()), std::string::npos) << command;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
