// Rulers, grid, legend, the view background, the progress bar and the cell writers.
#include "tests/platform/ViewFixture.h"

#include "platform/DefaultRecords.h"
#include "vectordata/LayerFiles.h"

#include <cmath>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using ViewRulers = ViewTest;

TEST_F(ViewRulers, TickRule) {
    struct Case {
        float scale;
        float step;
        int16_t decimals;
    } cases[] = {
        {1, 50, 0},          {10, 5, 0},
        {96, 1, 1},          {200, 0.5f, 1},
        {2000, 0.05f, 2},    {7.6f, 10, 0},
        {0.5f, 100, 0},      {48, 1, 0}, // b = 2: nothing of 1, 2, 5 lies strictly between
        {0.001f, 100000, 0},             // b above 10000: 120 / scale
        {1000, 0.1f, 2},     {0, 1, 0},
        {-5, 1, 0},          {std::numeric_limits<float>::quiet_NaN(), 1, 0},
    };
    for (auto c : cases) {
        float step;
        int16_t decimals;
        RulerTickStep(c.scale, step, decimals);
        EXPECT_NEAR(step, c.step, c.step * 1e-5) << c.scale;
        EXPECT_EQ(decimals, c.decimals) << c.scale;
        EXPECT_EQ(GridStepForScale(c.scale), step);
    }
}

TEST_F(ViewRulers, RulerNumbers) {
    struct Case {
        int16_t decimals;
        float value;
        const char* text;
    } cases[] = {{2, 2.5f, "2.5"}, {2, 3.0f, "3"},       {0, 10, "10"},
                 {1, 0.5f, "0.5"}, {2, 12.25f, "12.25"}, {0, 123456, "123456"},
                 {1, 100, "100"},  {2, 0.05f, "0.05"},   {3, 0, "0"}};
    for (auto c : cases) EXPECT_EQ(FormatRulerNumber(c.decimals, c.value).str(), c.text) << c.value;
}

TEST_F(ViewRulers, TopAndLeftRulers) {
    // 7.6 pixels per mm: ticks every 10 mm, half ticks at 5 mm; world 0 at x 110 and y 490.
    const uint32_t strip = SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorRuler));
    DrawTopRuler();
    EXPECT_EQ(Px(110, 95), Fb(1)); // the zero tick in colour 1
    EXPECT_EQ(Px(110, 93), Fb(1));
    EXPECT_EQ(Px(110, 92), strip); // ticks are 8 pixels long
    EXPECT_EQ(Px(186, 95), 0u);    // 10 mm
    EXPECT_EQ(Px(148, 97), Fb(1)); // half tick at 5 mm, 4 pixels, in the colour of its tick
    EXPECT_EQ(Px(148, 96), strip);
    EXPECT_EQ(Px(224, 97), 0u);        // half tick at 15 mm
    EXPECT_EQ(Px(120, 86), 0xFFFFFFu); // white line along the top
    EXPECT_EQ(Px(120, 100), 0u);       // black line along the bottom
    int textInk = 0;
    for (int y = 88; y < 100; ++y)
        for (int x = 190; x < 205; ++x) textInk += Px(x, y) != strip && Px(x, y) != 0xFFFFFFu;
    EXPECT_GT(textInk, 3); // "10" beside its tick

    DrawLeftRuler();
    EXPECT_EQ(Px(96, 490), Fb(1));
    EXPECT_EQ(Px(92, 490), strip);
    EXPECT_EQ(Px(96, 414), 0u);    // 10 mm up
    EXPECT_EQ(Px(97, 452), Fb(1)); // half tick at 5 mm
    EXPECT_EQ(Px(96, 452), strip);
    EXPECT_EQ(Px(97, 376), 0u); // half tick at 15 mm
}

TEST_F(ViewRulers, RulersOfAViewFarFromTheOriginEnd) {
    // A work area read from a drawing can lie anywhere a float reaches: the first tick is found
    // without an integer (the quotient of such a start and a fine step fits none).
    for (float origin : {1.29e19f, -3e38f, 5e9f}) {
        SCOPED_TRACE(origin);
        View.ViewOriginX = View.ViewOriginY = origin;
        View.ViewMaxX = View.ViewMaxY = origin + 100.0f;
        DrawTopRuler();
        DrawLeftRuler();
        EXPECT_EQ(Px(120, 86), 0xFFFFFFu) << "the ruler is drawn";
    }
}

TEST_F(ViewRulers, GridDotsAndSnap) {
    // At 7.6 pixels per mm a 5 mm grid shows columns 0 .. 100 and rows 0 .. 50 of the window.
    View.GridStepX = View.GridStepY = 5;
    View.GridSnap = 0;
    DrawGrid();
    EXPECT_EQ(View.GridSnap, 1);
    EXPECT_EQ(CountNot(0), 21 * 11);
    EXPECT_EQ(Px(186, 414), 0x080808u);
    // 0.5 mm is under 4 pixels: no dots and no snapping.
    Clear();
    View.GridStepX = View.GridStepY = 0.5f;
    DrawGrid();
    EXPECT_EQ(View.GridSnap, 0);
    EXPECT_EQ(CountNot(0), 0);
    // Either step too fine, or zero: nothing.
    for (auto steps : {std::pair{5.0f, 0.0001f}, std::pair{0.0f, 5.0f}, std::pair{-5.0f, 5.0f}}) {
        View.GridStepX = steps.first, View.GridStepY = steps.second;
        View.GridSnap = 1;
        DrawGrid();
        EXPECT_EQ(View.GridSnap, 0);
    }
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(ViewRulers, GridLinesInsideARectangle) {
    Display.GridLinesOn = 1;
    DrawGridLines(150, 150, 400, 450);
    EXPECT_EQ(Px(186, 300) == Fb(7) || Px(186, 301) == Fb(7), true); // the 10 mm line, dotted
    EXPECT_EQ(Px(110, 300), 0u);                                     // outside the rectangle
    EXPECT_EQ(Gfx.Pen.style, PsSolid);
    Clear();
    Display.GridLinesOn = 0;
    DrawGridLines(150, 150, 400, 450);
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(ViewRulers, LegendStopsBeforeTheViewsBottom) {
    FrameAreas.ToolbarArea = TAreaRecord{1, 0, 120, 24, 500};
    LayerFiles.HighestLayer = 49;
    ScreenLayout.LayerReliefFlags[2] = 1;
    const uint32_t legend = SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorLegend));
    DrawRulersAndLegend(); // no graphic area shown: the legend alone
    EXPECT_EQ(Px(5, 165), Fb(LayerColour(2)));
    EXPECT_EQ(Px(5, 185), Fb(15));    // a layer whose switch is off
    EXPECT_EQ(Px(5, 465), Fb(15));    // the swatch at 460 .. 480 still fits
    EXPECT_EQ(Px(5, 485), legend);    // the next would touch the bottom edge
    EXPECT_EQ(Px(0, 160), 0xFFFFFFu); // white frame
    EXPECT_EQ(Px(50, 130), 0u);       // the rulers were not drawn
    // Fewer layers than room: the legend ends after the highest layer.
    Clear();
    LayerFiles.HighestLayer = 2;
    DrawRulersAndLegend();
    EXPECT_EQ(Px(5, 225), legend);
}

TEST_F(ViewRulers, ViewBackground) {
    ScreenLayout.GraphicArea.flag = 1;
    DrawViewBackground();
    const uint32_t view = static_cast<uint32_t>(Scheme.UiColorView);
    auto scaled = [&](double f, int shift) {
        return static_cast<uint32_t>(std::min(255.0, ((view >> shift) & 0xFF) * f));
    };
    const uint32_t top =
        scaled(1.2, 16) | (scaled(1.2, 8) << 8) | scaled(1.2, 0) << 16; // framebuffer order
    EXPECT_EQ(Px(500, 101), top); // row 100 is the ruler's bottom line
    EXPECT_NE(Px(500, 499), top);
    EXPECT_EQ(Px(900, 300), Fb(8));
    EXPECT_EQ(Px(110, 95), Fb(1)); // the rulers come with it
}

class ViewProgress : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        ProgressEnabled = 1;
        FrameAreas.SidePanelArea = TAreaRecord{1, 1000, 40, 1279, 300};
    }
    int16_t X0() const { return static_cast<int16_t>(Win.ScreenMaxX - 175); }
};

TEST_F(ViewProgress, TheBarStopsAtTheFieldsEndAndShowsAHundredPercent) {
    BeginProgress(10);
    const uint32_t status = SwapRedBlue(AddToRgb(static_cast<uint32_t>(Scheme.UiColorStatus), 10));
    EXPECT_EQ(View.Progress.drawn, X0());
    EXPECT_EQ(Px(X0(), 40), Fb(12)); // the field's frame
    EXPECT_EQ(Px(X0() + 20, 48), status);
    ShowProgress(20);
    EXPECT_EQ(View.Progress.drawn, Win.ScreenMaxX);
    EXPECT_EQ(Px(X0() + 3, 50), Fb(12));
    int text = 0;
    for (int x = X0() + 60; x < X0() + 115; ++x)
        for (int y = 41; y < 56; ++y) text += Px(x, y) != Fb(12) && Px(x, y) != status;
    EXPECT_GT(text, 20); // "100%"
    // Nothing moves: nothing is drawn.
    Clear();
    ShowProgress(20);
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(ViewProgress, SilentStepsAndDisabledBars) {
    BeginProgress(0); // taken as 1
    EXPECT_EQ(View.Progress.total, 1);
    BeginProgress(175);
    StepProgress(10);
    EXPECT_EQ(View.Progress.drawn, X0() + 10);
    StepProgress(5); // backwards: nothing
    EXPECT_EQ(View.Progress.drawn, X0() + 10);
    ProgressEnabled = 0;
    StepProgress(100);
    ShowProgress(100);
    EXPECT_EQ(View.Progress.drawn, X0() + 10);
    Clear();
    StartProgress(10); // does nothing while the bar is off
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(ViewProgress, SubRangesUpdateAtMostEveryHalfSecond) {
    Host().AdvanceClock(10000);
    BeginSubProgress(-5, 500, 100); // end limited to the total, position raised to 0
    EXPECT_EQ(View.Progress.subEnd, 100);
    EXPECT_EQ(View.Progress.subStart, 0);
    BeginSubProgress(20, 60, 100);
    EXPECT_EQ(View.Progress.subStart, 20);
    SetSubProgressSteps(400); // 400 steps for the 40 units of the range
    UpdateProgress(40);
    const int16_t first = View.Progress.drawn;
    EXPECT_GT(first, X0());
    UpdateProgress(200); // within 500 ms: not drawn
    EXPECT_EQ(View.Progress.drawn, first);
    Host().AdvanceClock(600);
    UpdateProgress(200);
    EXPECT_GT(View.Progress.drawn, first);
    // The last step reaches the end mark of the range (60 of 100).
    Host().AdvanceClock(600);
    UpdateProgress(400);
    EXPECT_NEAR(View.Progress.drawn, X0() + 105, 2);
    EndSubProgress();
    EXPECT_EQ(View.Progress.subMode, 0);
}

TEST_F(ViewProgress, TheBusyMarkMovesEveryTotalTicks) {
    BeginProgress(3);
    const int16_t start = View.Progress.drawn;
    TickBusyIndicator();
    TickBusyIndicator();
    EXPECT_EQ(View.Progress.drawn, start);
    TickBusyIndicator();
    EXPECT_EQ(View.Progress.drawn, start + 1);
    // It wraps back near the field's start at the screen's edge.
    View.Progress.drawn = static_cast<int16_t>(Win.ScreenMaxX - 1);
    for (int i = 0; i < 3; ++i) TickBusyIndicator();
    EXPECT_EQ(View.Progress.drawn, Win.ScreenMaxX - 174);
}

TEST_F(ViewRulers, CellWriters) {
    WriteCellTextPlain(10, 3, Str255("  "), 260, 274);
    const uint32_t panel = SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorPanel));
    EXPECT_EQ(Px(80, 52), panel); // row 3 spans y 52 .. 63
    EXPECT_EQ(Px(95, 63), panel);
    EXPECT_EQ(Px(96, 52), 0u);
    EXPECT_EQ(Px(80, 51), 0u);
    EXPECT_EQ(Gfx.rop, 13);
    EXPECT_EQ(ScreenLayout.ViewChanged, 1);

    Clear();
    FillCellsRgb(2, 1, 3, 0x0000FF); // platform colour: red
    EXPECT_EQ(Px(16, 20), 0xFF0000u);
    EXPECT_EQ(Px(39, 31), 0xFF0000u);
    EXPECT_EQ(Px(40, 31), 0u);
    Clear();
    PutCellTextRgb(2, 1, Str255("_"), 0x00FF00, 0x0000FF);
    EXPECT_EQ(Px(17, 29), 0xFF0000u); // the underscore is a line at y + 8 from x + 1
    EXPECT_EQ(Px(16, 21), 0x00FF00u);

    Str255 t("ab  ");
    TrimTrailingBlanks(t);
    EXPECT_EQ(t.str(), "ab");
    Str255 blank("   ");
    TrimTrailingBlanks(blank);
    EXPECT_EQ(blank.len, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
