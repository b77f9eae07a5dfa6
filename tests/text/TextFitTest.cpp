// Fitting the text lines into the plate and moving a line or its block: checked on the lines'
// computed frames against the plate's available area.
#include "text/TextFit.h"

#include "platform/HMessages.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextGeometry.h"
#include "text/TextProperties.h"
#include "text/TextWorkspace.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The sides start out inverted, so the first point taken in by min and max sets all four. A box
// that took in nothing keeps x1 above x2.
struct TBox {
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
};

class TextFitTest : public DrawingFileTest {
  protected:
    void SetUp() override {
        DrawingFileTest::SetUp();
        // A plate of 200 x 60 mm with 5 mm margins: 190 x 50 mm to fill.
        View.WorkArea = TAreaRect{{1, 0, 0}, {5, 200, 60}};
        // A negative margin is in millimetres and a positive one a percentage: 5 instead of -5 at
        // the top would mean 5 percent of the 60 mm height, so 3 mm.
        View.WorkAreaGuides = TAreaRect{{0, -5, -5}, {0, -5, -5}};
    }
    // Places each line from its predecessor, in ascending order because the predecessor must
    // already stand in its final place. The coordinates a test gives for the second and later
    // lines are therefore only placeholders. The header is loaded after the write so that
    // TextStore.DrawingHeader belongs to the lines just stored.
    void Put(std::vector<TTextLine> lines) {
        for (size_t i = 1; i < lines.size(); ++i) PlaceBelow(lines[i - 1], lines[i]);
        PutTextLines(lines);
        LoadTextHeader();
    }
    static std::vector<TTextLine> Stored() {
        // Reloaded on each call, because the line count and the header FrameBox relies on must be
        // those after the operation under test.
        LoadTextHeader();
        std::vector<TTextLine> lines(static_cast<size_t>(TextStore.DrawingHeader.LineCount));
        for (size_t i = 0; i < lines.size(); ++i)
            LoadTextLineParams(static_cast<int32_t>(i + 1), lines[i]);
        return lines;
    }
    // Takes the line by value: the frame is computed afresh into the copy, from the line's
    // parameters and the header in TextStore, so the header has to be loaded before.
    static TBox FrameBox(TTextLine l) {
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        const TTextFrame& f = l.Frame;
        TBox b;
        // All four corners are compared because in a turned frame no fixed corner is the leftmost
        // or the lowest.
        for (auto [x, y] : {std::pair{+f.P1X, +f.P1Y}, std::pair{+f.P2X, +f.P2Y},
                            std::pair{+f.P3X, +f.P3Y}, std::pair{+f.P4X, +f.P4Y}}) {
            b.x1 = std::min(b.x1, x), b.x2 = std::max(b.x2, x);
            b.y1 = std::min(b.y1, y), b.y2 = std::max(b.y2, y);
        }
        return b;
    }
    // Every frame lies inside the available area (5 .. 195, 5 .. 55).
    static TBox ExpectInsideArea(const std::vector<TTextLine>& lines) {
        TBox all;
        for (const TTextLine& l : lines) {
            const TBox b = FrameBox(l);
            // The 0.01 mm allows for float rounding where a line lies exactly on a margin.
            EXPECT_GE(b.x1, 5 - 0.01f);
            EXPECT_LE(b.x2, 195 + 0.01f);
            EXPECT_GE(b.y1, 5 - 0.01f);
            EXPECT_LE(b.y2, 55 + 0.01f);
            all.x1 = std::min(all.x1, b.x1), all.x2 = std::max(all.x2, b.x2);
            all.y1 = std::min(all.y1, b.y1), all.y2 = std::max(all.y2, b.y2);
        }
        return all;
    }
    // For Spacing and Distortion 'E' is on and 'A' is off. FitMode is 'A' for none, 'E' for
    // fitting the height and 'V' for enlarging; Horizontal 'l' puts the block at the left and 'z'
    // in the centre.
    static TTextFitOptions Options(char fit, char spacing, char distortion, char horizontal) {
        TTextFitOptions o;
        o.FitMode = fit, o.Spacing = spacing, o.Distortion = distortion, o.Horizontal = horizontal;
        return o;
    }
};

TEST_F(TextFitTest, SpacingSpreadsTwoLinesOverThePlateHeight) {
    Put({Line("AB", 0, 50, 30), Line("CD", 0, 0, 0)});
    ASSERT_TRUE(FitTextLinesToPlate(Options('A', 'E', 'A', 'z')));
    const auto lines = Stored();
    ASSERT_EQ(lines.size(), 2u);
    // Gap 30 mm between two 10 mm lines: a pitch of 40 tenths of the height.
    EXPECT_NEAR(+lines[1].LinePitch, 40.0f, 1e-4);
    EXPECT_NEAR(+lines[0].Y, 45.0f, 1e-4); // its top on the top margin
    EXPECT_NEAR(+lines[1].Y, 5.0f, 1e-4);  // on the bottom margin
    // The upper two bits hold the vertical alignment, the lower six the horizontal one. The 26
    // goes with a reference point in the middle of the area: (5 + 195) / 2 = 100.
    EXPECT_EQ(lines[0].Alignment, 64 + 26);
    EXPECT_NEAR(+lines[0].X, 100.0f, 1e-4);
    ExpectInsideArea(lines);
}

TEST_F(TextFitTest, FittingTheHeightGivesEveryLineOneHeightThatFillsTheArea) {
    std::vector<TTextLine> lines = {Line("Wide line of text", 0, 0, 0), Line("ab", 0, 0, 0),
                                    Line("cde", 0, 0, 0)};
    // With the first line at 10 mm the three heights differ, so equal heights afterwards can only
    // come from the fitting.
    lines[1].Height = 4, lines[2].Height = 7;
    Put(lines);
    ASSERT_TRUE(FitTextLinesToPlate(Options('E', 'A', 'A', 'l')));
    const auto fitted = Stored();
    for (const TTextLine& l : fitted) EXPECT_FLOAT_EQ(+l.Height, +fitted[0].Height);
    const TBox all = ExpectInsideArea(fitted);
    // The block touches the area on the left and fills its height or width.
    EXPECT_NEAR(all.x1, 5.0f, 0.5f);
    // One height for the whole block leaves one free scale, so in general only the direction that
    // runs out of room first is filled. The left edge is at 5, so a full width ends at 195.
    EXPECT_TRUE(std::fabs(all.x2 - 195) < 1.0f || std::fabs(all.y2 - all.y1 - 50) < 1.0f);
    for (size_t i = 1; i < fitted.size(); ++i)
        EXPECT_TRUE(IsNextLineOfBlock(fitted[i - 1], fitted[i]));
}

TEST_F(TextFitTest, DistortionStretchesTheLongestLineToTheWidthAndKeepsEveryY) {
    Put({Line("Short", 0, 100, 40), Line("A longer line", 0, 0, 0)});
    const auto before = Stored();
    ASSERT_TRUE(FitTextLinesToPlate(Options('A', 'A', 'E', 'z')));
    const auto after = Stored();
    float widest = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        // Compared exactly: distortion works on the width alone, so the stored Y must come back
        // unchanged and not merely close.
        EXPECT_EQ(+after[i].Y, +before[i].Y);
        EXPECT_EQ(+after[i].WidthFactor, +after[0].WidthFactor);
        const TBox b = FrameBox(after[i]);
        widest = std::max(widest, b.x2 - b.x1);
    }
    EXPECT_NEAR(widest, 190.0f, 0.5f);
}

TEST_F(TextFitTest, EnlargingCentresTheBlockAndFillsTheArea) {
    Put({Line("Enlarge", 0, 20, 40), Line("me", 0, 0, 0)});
    TTextFitOptions o = Options('V', 'A', 'A', 'l');
    const auto lines0 = Stored();
    // The alignment argument keeps the line's vertical bits but asks for 12, and the options ask
    // for 'l'. The 26 and the stored 'z' expected below must therefore come from the enlarging
    // itself.
    ASSERT_TRUE(RunTextFit(o, static_cast<uint8_t>((lines0[0].Alignment & 0xC0) | 12)));
    const auto lines = Stored();
    for (const TTextLine& l : lines) EXPECT_EQ(l.Alignment, 64 + 26);
    const TBox all = ExpectInsideArea(lines);
    EXPECT_NEAR((all.x1 + all.x2) / 2, 100.0f, 0.5f);
    EXPECT_TRUE(std::fabs(all.x2 - all.x1 - 190) < 1.0f || std::fabs(all.y2 - all.y1 - 50) < 2.0f);
    EXPECT_EQ(LoadTextFitOptions().Horizontal, 'z');
}

TEST_F(TextFitTest, WhatCannotBeFittedChangesNothing) {
    TTextLine tall = Line("Tall", 0, 10, 40);
    tall.Height = 80;
    TTextLine turned = Line("Turned", 0, 10, 40);
    turned.Angle = 10;
    // The 80 mm line exceeds the 50 mm available height, and the other is turned by 10 degrees;
    // each has its own message number.
    const std::pair<TTextLine, int16_t> cases[] = {{tall, 334}, {turned, 333}};
    for (const auto& [l, message] : cases) {
        Put({l});
        // Scripted before the call, because the box opens inside it and has to be answered there.
        Host().ScriptKey(Key(host::VkReturn, 28)); // the error box
        // No fitting is switched on, so the refusal does not depend on the chosen mode.
        EXPECT_FALSE(FitTextLinesToPlate(Options('A', 'A', 'A', 'z')));
        EXPECT_NE(Messages.LastBoxText.find(GetText(message, -39).str()), std::string::npos);
        const auto stored = Stored();
        EXPECT_EQ(+stored[0].X, 10.0f);
        EXPECT_EQ(+stored[0].Y, 40.0f);
    }
}

TEST_F(TextFitTest, TheDialogSwitchesExcludeEachOther) {
    TTextFitOptions o;
    ToggleFitSpacing(o);
    ToggleFitDistortion(o);
    EXPECT_EQ(o.Spacing, 'E');
    EXPECT_EQ(o.Distortion, 'E');
    // Leaving 'A' clears both switches, which may be on together with each other but not with a
    // fit mode. In the other direction, switching spacing on below puts the mode back to 'A'.
    CycleFitMode(o);
    EXPECT_EQ(o.FitMode, 'V');
    EXPECT_EQ(o.Spacing, 'A');
    EXPECT_EQ(o.Distortion, 'A');
    CycleFitMode(o);
    EXPECT_EQ(o.FitMode, 'E');
    ToggleFitSpacing(o);
    EXPECT_EQ(o.FitMode, 'A');
    // Three steps go once round the cycle: 'A' to 'V', 'V' to 'E', 'E' to 'A'.
    CycleFitMode(o);
    CycleFitMode(o);
    CycleFitMode(o);
    EXPECT_EQ(o.FitMode, 'A');
}

TEST_F(TextFitTest, TypedNumbersMoveByTheModeAndAWrongCountCancels) {
    TParsedPoints p{};
    p.p[0].X = 5, p.p[0].Y = 2;
    // Mode bit 1 frees x, bit 2 frees y, and bit 4 makes the numbers absolute. From (10, 20) with
    // 5 and 2 typed, mode 3 gives (15, 22) and mode 7 gives (5, 2). A single free axis takes the
    // first number, so mode 2 gives y = 20 + 5 = 25. With nothing typed, the free axes take their
    // values from (40, 50).
    const struct {
        uint8_t mode, count;
        bool ok;
        float x, y;
    } cases[] = {{3, 2, true, 15, 22}, {3, 1, false, 10, 20}, {7, 2, true, 5, 2},
                 {1, 1, true, 15, 20}, {2, 1, true, 10, 25},  {1, 2, false, 10, 20},
                 {3, 0, true, 40, 50}, {1, 0, true, 40, 20},  {0, 0, false, 10, 20}};
    for (const auto& c : cases) {
        float x = 0, y = 0;
        EXPECT_EQ(NewTextPosition(c.mode, 10, 20, p, c.count, 40, 50, x, y), c.ok)
            << +c.mode << "/" << +c.count;
        // The position is compared only for accepted input; x and y in the refused rows are not
        // checked.
        if (c.ok) {
            EXPECT_EQ(x, c.x) << +c.mode << "/" << +c.count;
            EXPECT_EQ(y, c.y) << +c.mode << "/" << +c.count;
        }
    }
}

TEST_F(TextFitTest, MovingTheFirstLineTakesItsBlockAlongOnlyInBlockMode) {
    for (uint8_t blockMode : {1, 0}) {
        SCOPED_TRACE(+blockMode);
        Put({Line("One", 0, 10, 100), Line("Two", 0, 0, 0), Line("Three", 0, 0, 0)});
        const auto before = Stored();
        TextBlock.TextBlockMode = blockMode;
        TextStore.CurrentTextObject = 2;
        LoadTextLineParams(2, TextStore.TextFontRecord);
        // The target is meant for the block's first line in block mode and for the current line
        // otherwise. Either way the shift is (5, 2).
        MoveCurrentTextBlock(before[blockMode ? 0 : 1].X + 5, before[blockMode ? 0 : 1].Y + 2);
        const auto after = Stored();
        for (size_t i = 0; i < 3; ++i) {
            const bool moved = blockMode ? true : i == 1;
            EXPECT_NEAR(after[i].X - before[i].X, moved ? 5 : 0, 1e-4) << i;
            EXPECT_NEAR(after[i].Y - before[i].Y, moved ? 2 : 0, 1e-4) << i;
        }
        // The loaded record has to follow the move along with the stored line, or a later save of
        // it would put the old position back.
        EXPECT_NEAR(+TextStore.TextFontRecord.Y, after[1].Y, 1e-6);
        // A single undo must take the move back, in block mode as well, where three lines changed.
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_EQ(+Stored()[1].Y, +before[1].Y);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
