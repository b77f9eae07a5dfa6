// Changing the properties of text lines in the store: one line or its whole block, the following
// lines kept on the next-line rule, the stepper kinds' ranges, and every change one undo step.
#include "text/TextProperties.h"

#include "platform/H3SYS_window.h"
#include "platform/HStepper.h"
#include "state/ScreenState.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "tests/support/StepperClicks.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextGeometry.h"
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

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TextPropertiesTest : public DrawingFileTest {
  protected:
    // Three lines of one block: 10 mm high, pitch 15, the first at (10, 100).
    void PutBlock() {
        std::vector<TTextLine> lines = {Line("One", 1, 10, 100), Line("Two", 1, 0, 0),
                                        Line("Three", 1, 0, 0)};
        for (size_t i = 1; i < lines.size(); ++i) PlaceBelow(lines[i - 1], lines[i]);
        PutTextLines(lines);
        LoadTextHeader();
    }
    void MakeCurrent(int32_t n) {
        TextStore.CurrentTextObject = static_cast<uint16_t>(n);
        LoadTextLineParams(n, TextStore.TextFontRecord);
    }
    static std::vector<TTextLine> Stored() {
        LoadTextHeader();
        std::vector<TTextLine> lines(static_cast<size_t>(TextStore.DrawingHeader.LineCount));
        for (size_t i = 0; i < lines.size(); ++i)
            LoadTextLineParams(static_cast<int32_t>(i + 1), lines[i]);
        return lines;
    }
    // A click on the minus or plus button of the stepper dialog that is open by then.
    void ClickStepper(bool plus) { ScriptStepperClick(Host(), plus); }
    // Every line stands where the next-line rule puts it below the one before.
    static void ExpectOneBlock(const std::vector<TTextLine>& lines) {
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_TRUE(IsNextLineOfBlock(lines[i - 1], lines[i])) << "line " << i + 1;
    }
};

TEST_F(TextPropertiesTest, AHeightChangeMovesTheFollowingLinesEvenForOneLine) {
    PutBlock();
    TextBlock.TextBlockMode = 0;
    MakeCurrent(2);
    TTextLine changed = TextStore.TextFontRecord;
    changed.Height = 12;
    ApplyTextLineProperty(2, changed, PropHeight);
    const auto lines = Stored();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(+lines[0].Height, 10.0f);
    EXPECT_EQ(+lines[1].Height, 12.0f);
    EXPECT_EQ(+lines[2].Height, 10.0f);
    // The taller line steps 1.5 of its own height; the smaller one below it 1.5 x (10 + 0.3 x 2).
    EXPECT_NEAR(+lines[1].Y, 100 - 18.0f, 1e-4);
    EXPECT_NEAR(+lines[2].Y, 82 - 15.9f, 1e-4);
    ExpectOneBlock(lines);
    EXPECT_EQ(+TextStore.TextFontRecord.Height, 12.0f);
}

TEST_F(TextPropertiesTest, OtherPropertiesReachTheBlockOnlyInBlockMode) {
    struct Case {
        uint8_t blockMode;
        float slants[3];
    } cases[] = {{1, {7, 7, 7}}, {0, {0, 7, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(+c.blockMode);
        PutBlock();
        TextBlock.TextBlockMode = c.blockMode;
        MakeCurrent(2);
        TTextLine changed = TextStore.TextFontRecord;
        changed.Slant = 7;
        ApplyTextLineProperty(2, changed, PropSlant);
        const auto lines = Stored();
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(+lines[i].Slant, c.slants[i]) << i;
        ExpectOneBlock(lines);
    }
}

TEST_F(TextPropertiesTest, TheWidthCommandSwitchesTheBlockToDistortionFirst) {
    std::vector<TTextLine> lines = {Line("One", 1, 10, 100), Line("Two", 1, 0, 0)};
    for (TTextLine& l : lines) l.WidthMode = 'B', l.Length = 40;
    PlaceBelow(lines[0], lines[1]);
    PutTextLines(lines);
    LoadTextHeader();
    TextBlock.TextBlockMode = 1;
    MakeCurrent(1);
    ChangeCurrentTextLineValue(10, 1.5f);
    for (const TTextLine& l : Stored()) {
        EXPECT_EQ(l.WidthMode, 'V');
        EXPECT_EQ(+l.WidthFactor, 1.5f);
    }
}

TEST_F(TextPropertiesTest, ValuesAreClampedToTheirKindAndDegreesBecomeTheArcLength) {
    TTextLine l = Line("Arc", 0, 0, 0);
    SetTextLineValue(l, 15, 0.001f);
    EXPECT_EQ(+l.Height, kMinTextHeight);
    EXPECT_FALSE(TextLineParamsInvalid(l)); // the lowest height the stepper sets is valid
    SetTextLineValue(l, 16, 80);
    EXPECT_EQ(+l.Slant, 50.0f);
    SetTextLineValue(l, 12, -3);
    EXPECT_EQ(+l.Spacing, 0.0f);
    l.ArcRadius = 50;
    l.Length = 78.54f;
    EXPECT_NEAR(GetTextLineValue(l, 20), 90.0f, 0.001f);
    SetTextLineValue(l, 20, 180);
    EXPECT_NEAR(+l.Length, 157.08f, 0.001f);
    // Steps follow the size of the value.
    const struct {
        uint8_t kind;
        float value, step;
    } steps[] = {{15, 0.05f, 0.005f}, {15, 0.3f, 0.01f}, {15, 10, 0.1f}, {15, 11, 0.5f},
                 {10, 2, 0.05f},      {10, 2.5f, 0.1f},  {11, 10, 0.2f}, {11, 100, 1},
                 {11, 101, 5},        {14, 50, 0.5f},    {14, 51, 1},    {17, 3, 1}};
    for (const auto& s : steps)
        EXPECT_EQ(TextValueStep(s.kind, s.value), s.step) << +s.kind << " at " << s.value;
}

TEST_F(TextPropertiesTest, AlignmentCellsAndLinePitchViews) {
    int row = -1, column = -1;
    ASSERT_TRUE(CellOfAlignment(90, row, column));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(AlignmentOfCell(0, 2), 210);
    EXPECT_FALSE(CellOfAlignment(77, row, column));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            int r2 = -1, c2 = -1;
            ASSERT_TRUE(CellOfAlignment(AlignmentOfCell(r, c), r2, c2));
            EXPECT_EQ(r2, r);
            EXPECT_EQ(c2, c);
        }
    float v[3];
    LinePitchValues(15, 10, v);
    EXPECT_FLOAT_EQ(v[0], 150);
    EXPECT_FLOAT_EQ(v[1], 15);
    EXPECT_FLOAT_EQ(v[2], 5);
    const float gap = PitchFromRow(3, 3, 10);
    EXPECT_EQ(gap, -3.0f);
    LinePitchValues(gap, 10, v);
    EXPECT_FLOAT_EQ(v[0], 130);
    EXPECT_FLOAT_EQ(v[1], 13);
    EXPECT_FLOAT_EQ(v[2], 3);
    EXPECT_FLOAT_EQ(PitchFromRow(3, -2, 10), 8);
    EXPECT_FLOAT_EQ(PitchFromRow(2, 20, 10), 20);
    EXPECT_FLOAT_EQ(PitchFromRow(1, 150, 10), 15);
}

TEST_F(TextPropertiesTest, EachChangeIsOneUndoStepAndRedoesAgain) {
    PutBlock();
    TextBlock.TextBlockMode = 1;
    MakeCurrent(1);
    ChangeCurrentTextLineValue(15, 20);
    ChangeCurrentTextLineValue(17, 30);
    auto lines = Stored();
    EXPECT_EQ(+lines[2].Height, 20.0f);
    EXPECT_EQ(+lines[2].Angle, 30.0f);
    ExpectOneBlock(lines);

    ASSERT_TRUE(UndoRedo(0)); // the angle back
    lines = Stored();
    EXPECT_EQ(+lines[2].Height, 20.0f);
    EXPECT_EQ(+lines[2].Angle, 0.0f);
    ASSERT_TRUE(UndoRedo(0)); // the height back
    lines = Stored();
    EXPECT_EQ(+lines[1].Height, 10.0f);
    EXPECT_NEAR(+lines[1].Y, 85.0f, 1e-4);
    ASSERT_TRUE(UndoRedo(1)); // and forward again
    lines = Stored();
    EXPECT_EQ(+lines[1].Height, 20.0f);
    EXPECT_NEAR(+lines[1].Y, 70.0f, 1e-4);
}

// The line pitch dialog (1332) has its three rows: the pitch in per cent, the baseline distance
// and the gap between the lines in millimetres; each row typed sets the pitch. The dialog is drawn
// inside the window before anything is typed.
TEST_F(TextPropertiesTest, TheLinePitchDialogTakesEachOfItsThreeRows) {
    struct Case {
        int row;           // 1 .. 3
        const char* typed; // into that row
        float pitch;       // the pitch stored
    } cases[] = {{1, "130", 13}, {2, "20", 20}, {3, "3", -3}, {3, "-2", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PutBlock();
        MakeCurrent(1);
        // Without dimming (a platform before 6.2) only the dialog changes the screen.
        Win.WindowsVersionCode = 600;
        const host::Framebuffer before = Host().Fb();
        TPixelRect drawn{};
        Host().ScriptWait(60);
        Host().ScriptCall([&] { drawn = ChangedRect(before, Host().Fb()); });
        for (int r = 1; r < c.row; ++r) {
            Host().ScriptWait(30);
            Host().ScriptKey(Key(host::VkReturn, 28)); // the row as it is
        }
        Host().ScriptWait(30);
        Host().ScriptText(c.typed);
        Host().ScriptWait(30);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(30);
        Host().ScriptKey(Key(host::VkF1, 59));
        EditLinePitch();
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_FALSE(drawn.Empty()) << "the dialog is drawn";
        EXPECT_GT(drawn.x1, 0);
        EXPECT_GT(drawn.y1, 0);
        EXPECT_LT(drawn.x2, Host().Fb().width - 1);
        EXPECT_LT(drawn.y2, Host().Fb().height - 1);
        EXPECT_GE(drawn.x2 - drawn.x1, 300) << "the whole dialog";
        EXPECT_FLOAT_EQ(+Stored()[0].LinePitch, c.pitch);
    }
}

// The width stepper of a squeezed line shows the factor the line took and steps on from there.
// Stepping by the minus button from 0.05 down to 0 leaves the store a factor of 1 (0 is no factor);
// a wide field draws the line with it, a narrow one squeezes it to the largest factor that fits.
// The next step starts from that factor, not from 0.
TEST_F(TextPropertiesTest, TheSqueezedWidthStepperShowsTheFactorTheLineTook) {
    const struct {
        const char* name;
        float length; // of the field, mm
        int second;   // the second step: 1 up, -1 down
    } cases[] = {{"wide field", 200, 1}, {"narrow field", 12, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTextLine l = Line("Squeeze", 1, 10, 30);
        l.WidthMode = 'T', l.Length = c.length, l.WidthFactor = 0.05f;
        PutTextLines({l});
        LoadTextHeader();
        TextBlock.TextBlockMode = 0;
        MakeCurrent(1);
        float min = 0, fits = 0;
        TextValueRange(TextStore.TextFontRecord, 18, min, fits);
        ASSERT_EQ(fits > 1, c.second > 0) << "the field is as wide as the case says";
        // The factor after the second step of 0.05: on from 1, or from the largest fitting
        // factor (as the stepper's field shows it, to 3 decimals).
        const float want = c.second > 0 ? 1.05f : fits - 0.05f;
        Host().ScriptWait(100);
        ClickStepper(false);
        Host().ScriptWait(450); // a button held steps again only after 0.4 s
        ClickStepper(c.second > 0);
        Host().ScriptKey(Key(host::VkF1, 59)); // OK
        ScreenFrame.ScreenState = 0;           // a repainted screen would cancel the stepper
        EditTextLineValue(18);
        EXPECT_TRUE(Host().ScriptDone());
        const auto lines = Stored();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].WidthMode, 'T');
        EXPECT_NEAR(+lines[0].WidthFactor, want, 1e-3);
        EXPECT_NEAR(WidthFactorTaken(lines[0]), want, 1e-3) << "the field takes it as it is";
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
