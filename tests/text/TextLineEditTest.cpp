// Editing the lines of the text workspace on the store: joining lines within a block (the rest
// of the block follows by the next-line rule, the lines after it move up unchanged), deleting the
// current line, resetting a line to the built-in parameters below the plate's top margin, and
// replacing a block by its edited lines; each change one undo step.
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextLineRender.h"
#include "text/TextMarks.h"
#include "text/TextProperties.h"
#include "text/TextWorkspace.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TextLineEditTest : public DrawingFileTest {
  protected:
    // Lines 1-3 one block (height 10, pitch 15, from (10, 100)), line 4 apart at (10, 10).
    void PutStore(std::vector<TTextLine> block, std::vector<TTextLine> after = {}) {
        for (size_t i = 1; i < block.size(); ++i) PlaceBelow(block[i - 1], block[i]);
        block.insert(block.end(), after.begin(), after.end());
        PutTextLines(block);
        LoadTextHeader();
    }
    void PutThreeAndOne() {
        PutStore({Line("one", 1, 10, 100), Line("two", 1, 0, 0), Line("three", 1, 0, 0)},
                 {Line("apart", 2, 10, 10)});
    }
    static void MakeCurrent(int32_t n) {
        TextStore.CurrentTextObject = static_cast<uint16_t>(n);
        LoadTextLineParams(n, TextStore.TextFontRecord);
    }
    static std::vector<TTextLine> Stored() {
        LoadTextHeader();
        return ReadAllTextLines();
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> t;
        for (const TTextLine& l : Stored()) t.emplace_back(l.Text.view());
        return t;
    }
    static void ExpectOneBlock(const std::vector<TTextLine>& lines, size_t first, size_t last) {
        for (size_t i = first + 1; i <= last; ++i)
            EXPECT_TRUE(IsNextLineOfBlock(lines[i - 1], lines[i])) << "line " << i + 1;
    }
    void SetUp() override {
        DrawingFileTest::SetUp();
        TextBlock.TextBlockMode = 1;
        TextMarks = TTextMarks{}; // nothing of the marks is on the fresh screen
    }
};

using Texts_t = std::vector<std::string>;

TEST_F(TextLineEditTest, JoiningTakesTheNextLineInAndTheBlockClosesUp) {
    PutThreeAndOne();
    MakeCurrent(1);
    ASSERT_TRUE(JoinWithNextLine());
    EXPECT_EQ(Texts(), (Texts_t{"onetwo", "three", "apart"}));
    auto lines = Stored();
    EXPECT_NEAR(+lines[1].Y, 85.0f, 1e-4); // the third line moved up behind the first
    ExpectOneBlock(lines, 0, 1);
    EXPECT_EQ(+lines[2].X, 10.0f); // the line after the block moved up one place, unchanged
    EXPECT_EQ(+lines[2].Y, 10.0f);
    EXPECT_EQ(TextStore.CurrentTextObject, 1);
    EXPECT_EQ(FileSizeBytes(kTextLinesFile), kTextHeaderSize + 3 * kTextLineSize);

    // The last line of its block has nothing to join; nor has any line outside block mode.
    MakeCurrent(2);
    EXPECT_FALSE(JoinWithNextLine());
    TextBlock.TextBlockMode = 0;
    MakeCurrent(1);
    EXPECT_FALSE(JoinWithNextLine());
    EXPECT_EQ(Texts(), (Texts_t{"onetwo", "three", "apart"}));

    // One undo takes the join back.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Texts(), (Texts_t{"one", "two", "three", "apart"}));
}

TEST_F(TextLineEditTest, BackspaceAtTheStartJoinsWithinABlockOrTakesAnEmptyLineAway) {
    struct Case {
        const char* what;
        uint8_t blockMode;
        int32_t line;
        std::vector<TTextLine> after;
        bool joined;
        Texts_t texts;
        int16_t cursor;
    } cases[] = {
        {"the middle of a block", 1, 2, {}, true, {"onetwo", "three"}, 4},
        {"the first line of a block keeps its text",
         1,
         4,
         {Line("x", 1, 50, 20)},
         false,
         {"one", "two", "three", "x"},
         1},
        {"outside block mode a line with text stays", 0, 2, {}, false, {"one", "two", "three"}, 1},
        {"an empty line starting its block goes",
         1,
         4,
         {Line("", 1, 50, 20), Line("y", 1, 50, 5)},
         true,
         {"one", "two", "three", "y"},
         6},
        {"an empty line goes outside block mode too", 0, 2, {}, true, {"one", "three"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TTextLine> block = {Line("one", 1, 10, 100), Line("two", 1, 0, 0),
                                        Line("three", 1, 0, 0)};
        if (std::string(c.what).find("empty line goes outside") != std::string::npos)
            block[1].Text = "";
        PutStore(block, c.after);
        TextBlock.TextBlockMode = c.blockMode;
        MakeCurrent(c.line);
        int16_t cursor = 1;
        EXPECT_EQ(JoinWithPreviousLine(cursor), c.joined);
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(TextBlock.TextBlockMode, c.blockMode); // put back after the join
        if (!c.joined) continue;
        EXPECT_EQ(TextStore.CurrentTextObject, c.line - 1);
        EXPECT_EQ(cursor, c.cursor);
        const auto lines = Stored();
        if (c.blockMode && c.line == 2) ExpectOneBlock(lines, 0, 1);
        if (c.texts.back() == "y") {
            EXPECT_EQ(+lines.back().Y, 5.0f);
        }
    }
    // Line 1 has nothing above it.
    PutThreeAndOne();
    MakeCurrent(1);
    int16_t cursor = 1;
    EXPECT_FALSE(JoinWithPreviousLine(cursor));
}

TEST_F(TextLineEditTest, DeletingTheCurrentLineMovesTheRestUpAndStartsAgainAtLineOne) {
    PutThreeAndOne();
    MakeCurrent(2);
    DeleteCurrentLine();
    EXPECT_EQ(Texts(), (Texts_t{"one", "three", "apart"}));
    const auto lines = Stored();
    EXPECT_NEAR(+lines[1].Y, 70.0f, 1e-4); // moved up unchanged: now out of the block
    EXPECT_EQ(TextStore.CurrentTextObject, 1);
    EXPECT_EQ(TextStore.TextFontRecord.Text.view(), "one");
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Texts(), (Texts_t{"one", "two", "three", "apart"}));
}

TEST_F(TextLineEditTest, DefaultParametersKeepTheTextAndStandBelowTheTopMargin) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 200, 50}};
    struct Case {
        const char* what;
        float top; // the plate's top margin setting: a percentage, or mm when negative
        float wantY;
    } cases[] = {
        {"a margin of 10 percent", 10, 50 - 5 - 10},
        {"a margin of 15 mm", -15, 50 - 15 - 10},
        {"no margin", 0, 50 - 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View.WorkAreaGuides = TAreaRect{{0, 0, 0}, {0, 0, c.top}};
        TTextLine odd = Line("odd", 7, 3, 4);
        odd.Height = 33;
        odd.Angle = 20;
        odd.Slant = 10;
        odd.FontName = "OTHER.HZE";
        PutTextLines({odd});
        LoadTextHeader();
        MakeCurrent(1);
        ResetLineToDefaults();
        const TTextLine l = Stored()[0];
        EXPECT_EQ(l.Text.view(), "odd");
        EXPECT_EQ(l.FontName.view(), "G1500010.HZE");
        EXPECT_EQ(+l.Height, 10.0f);
        EXPECT_EQ(+l.Angle, 0.0f);
        EXPECT_EQ(+l.Slant, 0.0f);
        EXPECT_EQ(+l.Layer, 0);
        EXPECT_EQ(+l.X, 100.0f);
        EXPECT_NEAR(+l.Y, c.wantY, 1e-4);
        EXPECT_GT(l.Y + l.Height, 0.0f);
        EXPECT_LE(l.Y + l.Height, 50.0f); // never above the plate
        // The only line of the sign is also the default line now (without its text).
        TTextLine stored;
        ReadParamGroup(kTextLineParamGroup, &stored, kTextLineParamSize);
        EXPECT_TRUE(stored.Text.Empty());
        EXPECT_EQ(+stored.Height, 10.0f);
    }
}

TEST_F(TextLineEditTest, AnEditedBlockReplacesItsLinesAndTheOthersStay) {
    // Lines 1-3 and 7-10 stand apart; lines 4-6 are one block.
    std::vector<TTextLine> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back(Line(("line" + std::to_string(i)).c_str(), 1, 150.0f, 200.0f - 20 * i));
    lines[3] = Line("four", 1, 10, 100);
    lines[4] = Line("five", 1, 0, 0);
    lines[5] = Line("six", 1, 0, 0);
    PlaceBelow(lines[3], lines[4]);
    PlaceBelow(lines[4], lines[5]);
    for (int i : {0, 1, 2, 6, 7, 8, 9}) lines[static_cast<size_t>(i)].X = 150.0f + i;
    PutTextLines(lines);
    LoadTextHeader();
    MakeCurrent(5);
    std::vector<TTextLine> seen;
    EditBlockWith([&] {
        // The store holds the block alone; the edit leaves four lines.
        seen = Stored();
        std::vector<TTextLine> edited = seen;
        edited[0].Text = "FOUR";
        edited.push_back(edited[2]);
        edited.push_back(edited[2]);
        edited[3].Text = "seven";
        edited[4].Text = "eight";
        WriteTextLinesFrom(edited, 1);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].Text.view(), "five");
    EXPECT_EQ(Texts(), (Texts_t{"line1", "line2", "line3", "FOUR", "five", "six", "seven", "eight",
                                "line7", "line8", "line9", "line10"}));
    const auto after = Stored();
    ExpectOneBlock(after, 3, 7);
    for (int i : {0, 1, 2}) EXPECT_EQ(+after[static_cast<size_t>(i)].X, 150.0f + i);
    for (int i : {6, 7, 8, 9}) {
        EXPECT_EQ(+after[static_cast<size_t>(i + 2)].X, 150.0f + i);
        EXPECT_EQ(+after[static_cast<size_t>(i + 2)].Y, 200.0f - 20 * (i + 1));
    }
    EXPECT_EQ(TextStore.CurrentTextObject, 8); // the last edited line
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Stored().size(), 10u);
}

TEST_F(TextLineEditTest, EnterOutsideBlockModeMakesTheNextLineBelowWithTheSameParameters) {
    PutStore({Line("only", 3, 20, 60)});
    TextBlock.TextBlockMode = 0;
    MakeCurrent(1);
    TextStore.TextFontRecord.Height = 8;
    SaveTextLine(1, TextStore.TextFontRecord);
    NextTextLine();
    const auto lines = Stored();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(TextStore.CurrentTextObject, 2);
    EXPECT_TRUE(lines[1].Text.Empty());
    EXPECT_EQ(+lines[1].Height, 8.0f);
    EXPECT_EQ(+lines[1].Layer, 3);
    EXPECT_TRUE(IsNextLineOfBlock(lines[0], lines[1]));
}

// The three marks are exclusive-or drawings: taken away, the screen is as it was. The frame is
// the block's box in block mode and the line's own frame alone; the caret stands at the right
// edge of the text before the cursor, across the line.
TEST_F(TextLineEditTest, TheMarksRestoreTheScreenAndTheCaretStandsBehindTheTextBeforeTheCursor) {
    // Within the view (the plate 100 x 50 mm).
    PutStore({Line("one", 1, 10, 45), Line("two", 1, 0, 0), Line("three", 1, 0, 0)},
             {Line("apart", 2, 60, 5)});
    MakeCurrent(2);
    DrawTextLines();
    const auto pixels = [this] { return Host().Fb().pixels; };
    const auto before = pixels();
    MarkCurrentTextBlock(2, true);
    EXPECT_NE(pixels(), before);
    ASSERT_TRUE(TextMarks.FrameBlock);
    // The box holds the frames of all three lines and no more than them.
    float y1 = 1e9f, y2 = -1e9f;
    for (TTextLine l : Stored()) {
        if (l.Text.view() == "apart") continue;
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        y1 = std::min({y1, +l.Frame.P1Y, +l.Frame.P2Y});
        y2 = std::max({y2, +l.Frame.P3Y, +l.Frame.P4Y});
    }
    EXPECT_NEAR(TextMarks.Y1, y1, 1e-3);
    EXPECT_NEAR(TextMarks.Y2, y2, 1e-3);
    EraseFrameMark();
    EXPECT_EQ(pixels(), before) << "frame";
    MoveOriginMark(TextStore.TextFontRecord.X, TextStore.TextFontRecord.Y);
    EXPECT_NE(pixels(), before);
    EraseOriginMark();
    EXPECT_EQ(pixels(), before) << "origin";
    PlaceCaret(2);
    EXPECT_NE(pixels(), before);
    EraseCaretMark();
    EXPECT_EQ(pixels(), before) << "caret";
    MarkCurrentTextBlock(2, true);
    MoveOriginMark(TextStore.TextFontRecord.X, TextStore.TextFontRecord.Y);
    PlaceCaret(2);
    EraseTextMarks();
    EXPECT_EQ(pixels(), before) << "all three";
    MarkCurrentTextBlock(4, true); // a line alone: its own frame
    EXPECT_FALSE(TextMarks.FrameBlock);
    EraseFrameMark();
    EXPECT_EQ(pixels(), before);

    for (float angle : {0.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        TTextLine l = Line("Hello", 0, 50, 25);
        l.Angle = angle;
        TTextLine full = l;
        ComputeTextLineFrame(TextStore.DrawingHeader, full, full.Frame, 13, 0, false);
        const TTextFrame& f = full.Frame;
        // Along the line: x for 0 degrees, y for 90.
        const auto along = [angle](float x, float y) { return angle == 0 ? x : y; };
        const auto across = [angle](float x, float y) { return angle == 0 ? y : -x; };
        float last = -1e9f;
        for (int16_t k = 0; k <= 5; ++k) {
            float x1, cy1, x2, cy2;
            CaretEdge(l, k, x1, cy1, x2, cy2);
            EXPECT_NEAR(along(x1, cy1), along(x2, cy2), 1e-3) << k; // across the line
            EXPECT_NEAR(std::fabs(across(x2, cy2) - across(x1, cy1)),
                        std::fabs(across(f.P4X, f.P4Y) - across(f.P1X, f.P1Y)), 1e-2)
                << k;
            EXPECT_GT(along(x1, cy1), last) << k;
            last = along(x1, cy1);
            if (k == 0) {
                EXPECT_NEAR(along(x1, cy1), along(f.P1X, f.P1Y), 1e-3);
            }
            if (k == 5) {
                EXPECT_NEAR(along(x1, cy1), along(f.P2X, f.P2Y), 1e-2);
            }
        }
    }
}

// On an arc the caret stands across the line at the end of the text before the cursor: its ends
// lie on the frame's two circles around the arc's centre, on one ray from it, and its angle
// advances from the arc's start by the share of the line's length that the characters before
// the cursor take. Both directions, both kinds of radius (reference on the arc, or the centre)
// and all three vertical and horizontal alignments.
TEST_F(TextLineEditTest, OnAnArcTheCaretStandsAcrossTheLineAtEachCharactersPlace) {
    const std::string text = "Arcus";
    const double pi = 3.14159265358979;
    for (const char direction : {'P', 'N'})
        for (const float radius : {40.0f, -40.0f})
            for (const uint8_t vertical : {64, 128, 192})
                for (const uint8_t horizontal : {12, 18, 26}) {
                    SCOPED_TRACE(std::string("direction ") + direction + " radius " +
                                 std::to_string(radius) + " alignment " +
                                 std::to_string(vertical + horizontal));
                    TTextLine l = Line(text.c_str(), 0, 50, 25);
                    l.ArcRadius = radius, l.Direction = direction, l.Angle = 20;
                    l.Alignment = static_cast<uint8_t>(vertical + horizontal);
                    TTextLine full = l;
                    ComputeTextLineFrame(TextStore.DrawingHeader, full, full.Frame, 13, 0, false);
                    const TTextFrame& f = full.Frame;
                    ASSERT_EQ(f.ArcFlag, 1);
                    const double cx = f.P1X - f.R1 * std::cos(f.Start1);
                    const double cy = f.P1Y - f.R1 * std::sin(f.Start1);
                    // The length of the whole line on its arc and of each leading part, measured
                    // straight: the arc's sweep is the same share of the whole.
                    TTextLine straight = l;
                    straight.ArcRadius = 0;
                    float h = 0, whole = 0;
                    MeasureTextLine(TextStore.DrawingHeader, straight, h, whole);
                    for (int16_t k = 0; k <= static_cast<int16_t>(text.size()); ++k) {
                        SCOPED_TRACE(k);
                        float x1, y1, x2, y2;
                        CaretEdge(l, k, x1, y1, x2, y2);
                        const double r1 = std::hypot(x1 - cx, y1 - cy);
                        const double r2 = std::hypot(x2 - cx, y2 - cy);
                        EXPECT_NEAR(std::min(r1, r2), std::min(f.R1, f.R2), 1e-2);
                        EXPECT_NEAR(std::max(r1, r2), std::max(f.R1, f.R2), 1e-2);
                        const double a1 = std::atan2(y1 - cy, x1 - cx);
                        const double a2 = std::atan2(y2 - cy, x2 - cx);
                        EXPECT_NEAR(std::remainder(a1 - a2, 2 * pi), 0, 1e-3) << "on one ray";
                        TTextLine part = straight;
                        part.Text = ShortString<100>(text.substr(0, static_cast<size_t>(k)));
                        float length = 0;
                        if (k > 0) MeasureTextLine(TextStore.DrawingHeader, part, h, length);
                        const double want = f.Start1 + f.Sweep1 * length / whole;
                        EXPECT_NEAR(std::remainder(a1 - want, 2 * pi), 0, 1e-3)
                            << "angle " << a1 / pi * 180 << " wanted " << want / pi * 180;
                    }
                }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
