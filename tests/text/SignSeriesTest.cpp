// Sign series: the running number and list-line rules, the sign positions over the work area,
// and whole generations checked on the plates: every line inside its plate's margins, every
// plate with its border, and the text lines that were there before kept for undo.
#include "text/SerText.h"

#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/PlainText.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr char M = static_cast<char>(179);

TEST(SeriesRunningNumber, TheNumberCarriesOnFromLineToLineAndSignToSign) {
    struct Step {
        std::string line;
        bool increment;
        std::string expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::string m(1, M);
    const Case cases[] = {
        {"digits keep their width",
         {{"No " + m + "007", false, "No " + m + "007"},
          {"No " + m + "007", true, "No " + m + "008"}}},
        {"bare markers count on",
         {{"A" + m, false, "A" + m + "1"},
          {"B" + m, false, "B" + m + "2"},
          {"C" + m + " end", false, "C" + m + "3 end"}}},
        {"negative numbers", {{m + "-5", false, m + "-5"}, {m + "-5", true, m + "-4"}}},
        {"a plus sign is no digit", {{m + "+12x", false, m + "12x"}}},
        {"no marker", {{"plain", true, "plain"}}},
        {"wider numbers grow", {{m + "99", true, m + "100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSeriesRun run;
        for (const Step& s : c.steps) {
            std::string line = s.line;
            ApplyRunningNumber(line, M, run, s.increment);
            EXPECT_EQ(line, s.expected);
        }
    }
}

TEST(SeriesListLines, MarkersTakeTheNextListLines) {
    const std::vector<std::string> list = {"..comment", "Alpha", ".", "Beta"};
    TSeriesRun run;
    std::string line = "~ and ~";
    InsertListLines(line, '~', list, run);
    EXPECT_EQ(line, "Alpha and ");
    line = "<~>";
    InsertListLines(line, '~', list, run);
    EXPECT_EQ(line, "<Beta>");
    line = "~";
    InsertListLines(line, '~', list, run);
    EXPECT_EQ(line, ""); // the list is at its end
}

TEST(SeriesPositions, RowsFromTheTopOrTheBottom) {
    TSeriesSettings s;
    s.Width = 100, s.Height = 40, s.GapX = 0, s.GapY = 10;
    const TAreaRect wa{{1, 0, 0}, {5, 300, 200}};
    for (uint8_t bottomUp : {0, 1}) {
        s.BottomUp = bottomUp;
        const auto p = SeriesSignPositions(s, wa);
        ASSERT_EQ(p.size(), 3u * 4u);
        for (const TSeriesRect& r : p) {
            EXPECT_GE(+r.Left, 0);
            EXPECT_LE(+r.Right, 300.001f);
            EXPECT_GE(+r.Bottom, -0.001f);
            EXPECT_LE(+r.Top, 200.001f);
            EXPECT_NEAR(r.Top - r.Bottom, 40, 1e-4);
        }
        // Row by row, each from left to right.
        EXPECT_LT(+p[0].Left, +p[1].Left);
        EXPECT_EQ(+p[0].Top, +p[2].Top);
        if (bottomUp)
            EXPECT_LT(+p[0].Top, +p[3].Top);
        else
            EXPECT_GT(+p[0].Top, +p[3].Top);
    }
}

class SignSeries : public DrawingFileTest {
  protected:
    void SetUp() override {
        DrawingFileTest::SetUp();
        wa = TAreaRect{{1, 0, 0}, {5, 500, 400}};
        View.WorkArea = wa;
        s.Width = 100, s.Height = 40;
        s.MarginLeft = 10, s.MarginBottom = 11, s.MarginRight = 10, s.MarginTop = 9;
        s.SignCount = 50;
        s.LinesPerSign = 2;
        s.BorderStyle = 1;
        s.BorderLayer = 3;
        TTextLine t;
        SetDefaultTextLine(t);
        t.Height = 6;
        t.Alignment = 154;
        t.WidthMode = 'V';
        t.WidthFactor = 1;
        t.LinePitch = 15;
        t.Layer = 2;
        SetSeriesTemplate(s, t);
    }
    // The inner rectangle of a sign.
    void Inner(const TSeriesRect& r, float& x0, float& y0, float& x1, float& y1) const {
        x0 = r.Left + s.Width * s.MarginLeft / 100, x1 = r.Right - s.Width * s.MarginRight / 100;
        y0 = r.Bottom + s.Height * s.MarginBottom / 100, y1 = r.Top - s.Height * s.MarginTop / 100;
    }
    TAreaRect wa;
    TSeriesSettings s;
};

// 50 rows of a tab-separated list (first names and surnames, some of them long) become 50
// plates with a frame each; the lines that came out too wide are narrowed by the worst ratio and
// then every line lies inside its plate's margins.
TEST_F(SignSeries, FiftyNamesBecomeFiftyFramedPlatesWithEveryLineFitted) {
    std::vector<std::string> rows;
    for (int i = 0; i < 50; ++i) {
        const std::string first = i % 7 == 0 ? "Bartholomew-Maximilian" : "Anna";
        const std::string last = i % 5 == 0 ? "von Hohenzollern-Sigmaringen " + std::to_string(i)
                                            : "Meier " + std::to_string(i);
        rows.push_back(first + "\t" + last);
    }
    int32_t dropped = -1;
    const auto list = SplitSeparatedLines(rows, '\t', dropped);
    EXPECT_EQ(dropped, 0);
    ASSERT_EQ(list.size(), 100u);

    TTextLineSet set = LoadTextLineSet();
    TSeriesResult r = GenerateSeriesSigns(s, 1, list, wa, set);
    ASSERT_EQ(+r.Made, 50);
    EXPECT_GT(+r.TooWide, 0);
    EXPECT_GT(+r.WorstRatio, 1.0f);
    // The choice "narrow the lines": the template's width factor by the worst ratio.
    TTextLine t = SeriesTemplate(s);
    t.WidthFactor /= r.WorstRatio;
    SetSeriesTemplate(s, t);
    r = GenerateSeriesSigns(s, 1, list, wa, set);
    ASSERT_EQ(+r.Made, 50);
    EXPECT_EQ(+r.TooWide, 0);
    ASSERT_EQ(r.Signs.size(), 50u);
    ASSERT_EQ(set.Lines.size(), 100u);
    ASSERT_EQ(r.Borders.size(), 50u * 5);
    for (size_t k = 0; k < 50; ++k) {
        const TSeriesRect& p = r.Signs[k];
        // The frame runs round the plate.
        const TVectorRecord* b = &r.Borders[k * 5];
        EXPECT_EQ(+b[0].Op, 11);
        EXPECT_EQ(+b[0].X, +p.Left);
        EXPECT_EQ(+b[0].Y, +p.Bottom);
        EXPECT_EQ(+b[2].X, +p.Right);
        EXPECT_EQ(+b[2].Y, +p.Top);
        float x0, y0, x1, y1;
        Inner(p, x0, y0, x1, y1);
        for (size_t j = 0; j < 2; ++j) {
            TTextLine l = set.Lines[k * 2 + j];
            EXPECT_EQ(std::string(l.Text.view()), list[k * 2 + j]);
            EXPECT_EQ(+l.Layer, 2);
            ComputeTextLineFrame(set.Header, l, l.Frame, 13, 0, false);
            const TTextFrame& f = l.Frame;
            for (auto [x, y] : {std::pair{+f.P1X, +f.P1Y}, std::pair{+f.P2X, +f.P2Y},
                                std::pair{+f.P3X, +f.P3Y}, std::pair{+f.P4X, +f.P4Y}}) {
                EXPECT_GE(x, x0 - 1e-3f) << k << " " << j;
                EXPECT_LE(x, x1 + 1e-3f) << k << " " << j;
                EXPECT_GE(y, y0 - 1e-3f) << k << " " << j;
                EXPECT_LE(y, y1 + 1e-3f) << k << " " << j;
            }
        }
        // The two lines are centred on the plate, the first above the second.
        EXPECT_NEAR(set.Lines[k * 2].X, (x0 + x1) / 2, 1e-3f);
        EXPECT_GT(+set.Lines[k * 2].Y, +set.Lines[k * 2 + 1].Y);
    }
}

TEST_F(SignSeries, ListControlLinesCountsAndSizes) {
    s.BorderStyle = 0;
    s.SignCount = 5;
    TTextLineSet set = LoadTextLineSet();
    // ".p" ends a sign early; a single blank is no line; the list ending ends mode 1.
    TSeriesResult r = GenerateSeriesSigns(s, 1, {"A", ".p", "B", "C", " ", "D"}, wa, set);
    EXPECT_EQ(+r.Made, 3);
    ASSERT_EQ(set.Lines.size(), 4u);
    EXPECT_EQ(std::string(set.Lines[0].Text.view()), "A");
    EXPECT_EQ(std::string(set.Lines[1].Text.view()), "B");
    EXPECT_EQ(std::string(set.Lines[2].Text.view()), "C");
    EXPECT_EQ(std::string(set.Lines[3].Text.view()), "D");
    EXPECT_TRUE(r.Borders.empty());

    // Mode 2: the template sign with a running number and a list line per sign.
    const std::string m(1, M);
    r = GenerateSeriesSigns(s, 2, {"Sign " + m + "007", "~", "x", "y"}, wa, set);
    EXPECT_EQ(+r.Made, 5);
    ASSERT_EQ(set.Lines.size(), 10u);
    const char* names[] = {"x", "y", "", "", ""};
    for (int k = 0; k < 5; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", 7 + k);
        EXPECT_EQ(std::string(set.Lines[static_cast<size_t>(2 * k)].Text.view()),
                  std::string("Sign ") + number);
        EXPECT_EQ(std::string(set.Lines[static_cast<size_t>(2 * k + 1)].Text.view()), names[k]);
    }

    // More signs asked than there are places: as many as fit.
    s.SignCount = 25;
    s.Width = 125, s.Height = 80; // 4 x 5 places
    r = GenerateSeriesSigns(s, 2, {"Z"}, wa, set);
    EXPECT_EQ(+r.Made, 20);

    // Twenty lines of 6 mm at pitch 15 need more than the inner height of a 40 mm sign.
    s.Height = 40;
    s.LinesPerSign = 20;
    EXPECT_FALSE(SeriesLinesFit(s));
    s.LinesPerSign = 2;
    EXPECT_TRUE(SeriesLinesFit(s));
}

TEST_F(SignSeries, GenerationWithoutBorderCanBeUndone) {
    PutTextLines({Line("kept 1", 0, 10, 10), Line("kept 2", 0, 10, 30)});
    LoadTextHeader();
    WriteFile("SERTXT.TXT", "One\r\nTwo\r\n");
    s.BorderStyle = 0;
    s.LinesPerSign = 1;
    s.SignCount = 2;
    const std::string layerBefore = ReadFile(DrawingLayerFileName(3));
    ASSERT_TRUE(RunSeriesGeneration(s, 1));
    TTextLineSet made = LoadTextLineSet();
    ASSERT_EQ(made.Lines.size(), 2u);
    EXPECT_EQ(std::string(made.Lines[0].Text.view()), "One");
    // The border layer is untouched without a border.
    EXPECT_EQ(ReadFile(DrawingLayerFileName(3)), layerBefore);
    ASSERT_TRUE(UndoRedo(0));
    TTextLineSet back = LoadTextLineSet();
    ASSERT_EQ(back.Lines.size(), 2u);
    EXPECT_EQ(std::string(back.Lines[0].Text.view()), "kept 1");
    EXPECT_EQ(std::string(back.Lines[1].Text.view()), "kept 2");
}

TEST(SeriesSplit, FieldsBeyondTheLimitAreCounted) {
    std::string wide;
    for (int i = 0; i < 45; ++i) wide += (i ? "\t" : "") + std::to_string(i);
    int32_t dropped = 0;
    const auto lines = SplitSeparatedLines({"a\tb", wide, "", "c"}, '\t', dropped);
    EXPECT_EQ(dropped, 4);
    ASSERT_EQ(lines.size(), 2u + 41u + 1u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[2], "0");
    EXPECT_EQ(lines[42], "40");
    EXPECT_EQ(lines.back(), "c");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
