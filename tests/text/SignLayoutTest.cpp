// Sign plates laid out automatically: the line table and the column table keep their totals, the
// line writers place every line inside the plate's margins, borders and cutting lines lie where
// they belong, and the matrix walks its plate in the chosen order.
#include "text/SignLayout.h"

#include "tests/vectordata/DrawingFileFixture.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kTol = 1e-3f;

float SumHeights(const std::vector<TSignLineEntry>& t, int n) {
    float s = 0;
    for (int i = 0; i < n; ++i) s += t[static_cast<size_t>(i)].Height;
    return s;
}
float SumGaps(const std::vector<TSignLineEntry>& t, int n) {
    float s = 0;
    for (int i = 0; i < n; ++i) s += t[static_cast<size_t>(i)].Gap;
    return s;
}

TEST(SignLineTable, DefaultsShareTheUsableHeightEqually) {
    TSignSettings s; // plate 100 x 100, margins 10, 11, 10, 9, four lines, 45 %
    std::vector<TSignLineEntry> t;
    ResetSignLineTable(t, s);
    ASSERT_EQ(t.size(), static_cast<size_t>(kSignLineEntries));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t[static_cast<size_t>(i)].Height, 9.0f, kTol);
        EXPECT_NEAR(t[static_cast<size_t>(i)].Gap, 11.0f, kTol);
    }
    // The four line bands fill the usable height from the top margin down to the bottom margin.
    const TSignLinePlace last = SignLinePosition(s, t, 3, 0, 0);
    EXPECT_NEAR(last.Y - t[3].Gap / 2, s.MarginBottom, kTol);
    const TSignLinePlace first = SignLinePosition(s, t, 0, 0, 0);
    EXPECT_NEAR(first.Y + first.Height + t[0].Gap / 2, s.Height - s.MarginTop, kTol);
}

TEST(SignLineTable, AFixedHeightMakesTheOthersGiveWayAndTheGapsFollowTheWeights) {
    TSignSettings s;
    std::vector<TSignLineEntry> t;
    ResetSignLineTable(t, s);
    EXPECT_TRUE(SetLineHeight(t, s, 1, 20));
    EXPECT_NEAR(t[1].Height, 20, kTol);
    for (int i : {0, 2, 3}) {
        EXPECT_NEAR(t[static_cast<size_t>(i)].Height, 16.0f / 3, kTol);
        EXPECT_NEAR(t[static_cast<size_t>(i)].Weight, 1.0f, kTol);
    }
    EXPECT_NEAR(t[1].Weight, 3.75f, kTol);
    const float b = 44.0f / 6.75f;
    EXPECT_NEAR(t[1].Gap, 3.75f * b, 1e-2f);
    for (int i : {0, 2, 3}) EXPECT_NEAR(t[static_cast<size_t>(i)].Gap, b, kTol);
    EXPECT_NEAR(SumHeights(t, 4), 36, kTol);
    EXPECT_NEAR(SumGaps(t, 4), 44, 1e-2f);

    // More than is left is cut to what is left and reported.
    EXPECT_FALSE(SetLineHeight(t, s, 2, 30));
    EXPECT_NEAR(t[2].Height, 36 - 20, kTol);
    EXPECT_NEAR(SumHeights(t, 4), 36, kTol);
}

TEST(SignLineTable, EditsKeepTheTotals) {
    TSignSettings s;
    s.LineCount = 5;
    std::vector<TSignLineEntry> t;
    ResetSignLineTable(t, s);
    const float letters = 80 * 0.45f, gaps = 80 * 0.55f;
    // The last line's weight: its own height is the reference, so its gap equals the others'.
    EXPECT_TRUE(SetLineWeight(t, s, 4, 2.0f));
    EXPECT_NEAR(t[4].Height, 2 * t[0].Height, kTol);
    EXPECT_NEAR(t[4].Gap, t[0].Gap, kTol);
    EXPECT_NEAR(SumHeights(t, 5), letters, kTol);
    EXPECT_NEAR(SumGaps(t, 5), gaps, kTol);
    EXPECT_TRUE(SetLineGap(t, s, 0, 20));
    EXPECT_EQ(+t[0].GapFixed, 1);
    EXPECT_NEAR(SumGaps(t, 5), gaps, kTol);
    EXPECT_FALSE(SetLineGap(t, s, 1, 100));
    EXPECT_NEAR(SumGaps(t, 5), gaps, kTol);
    // A new letter share scales both sums and frees every value.
    s.LetterShare = 60;
    RescaleLineTable(t, s);
    EXPECT_NEAR(SumHeights(t, 5), 80 * 0.6f, kTol);
    EXPECT_NEAR(SumGaps(t, 5), 80 * 0.4f, kTol);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(+t[static_cast<size_t>(i)].HeightFixed, 0);
        EXPECT_EQ(+t[static_cast<size_t>(i)].GapFixed, 0);
    }
    // A new line count shares the heights by weight again.
    s.LineCount = 3;
    DistributeLineHeights(t, s);
    EXPECT_NEAR(SumHeights(t, 3), 80 * 0.6f, kTol);
    EXPECT_NEAR(SumGaps(t, 3), 80 * 0.4f, kTol);
}

TEST(SignColumnTable, DefaultsAndTheRowValues) {
    struct Case {
        int32_t columns, rows;
        float header, headerGap;
        float width, gap, rowHeight, rowGap;
    };
    // D = 80 and A = 80 on the default plate; a header of 10 with gap 5 leaves A = 65.
    const Case cases[] = {
        {3, 5, 0, 0, 80 * 0.8f / 3, 8, 7.2f, 11},
        {1, 5, 0, 0, 64, 0, 7.2f, 11},
        {3, 5, 10, 5, 80 * 0.8f / 3, 8, 65 * 0.45f / 5, (65 - 65 * 0.45f) / 4},
        // A single row has no gap below it.
        {2, 1, 0, 0, 32, 16, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " header " << c.header);
        TSignSettings s;
        s.Columns = c.columns, s.Rows = c.rows, s.HeaderHeight = c.header,
        s.HeaderGap = c.headerGap;
        std::vector<TSignColumnEntry> t;
        ResetColumnTable(t, s, 0.8f);
        EXPECT_NEAR(t[0].Width, c.width, kTol);
        EXPECT_NEAR(t[0].Gap, c.gap, kTol);
        float h = 0, g = 0;
        SetColumnLetterShare(s, h, g);
        EXPECT_NEAR(h, c.rowHeight, kTol);
        EXPECT_NEAR(g, c.rowGap, kTol);
        EXPECT_TRUE(std::isfinite(g));
        // The rows fill the height left for them exactly.
        EXPECT_NEAR(static_cast<float>(c.rows) * h + static_cast<float>(c.rows - 1) * g,
                    c.rows > 1 ? ColumnRowsHeight(s) : h, kTol);
        // A row height past 99 % is cut.
        float tall = ColumnRowsHeight(s);
        EXPECT_FALSE(SetRowHeight(s, tall, g));
        EXPECT_NEAR(tall * static_cast<float>(c.rows), ColumnRowsHeight(s) * 0.99f, kTol);
    }
}

TEST(SignColumnTable, WidthsAndGapsGiveWayAndTheUsableWidthStays) {
    TSignSettings s; // 3 columns, D = 80
    std::vector<TSignColumnEntry> t;
    ResetColumnTable(t, s, 0.8f);
    auto used = [&] { return t[0].Width + t[0].Gap + t[1].Width + t[1].Gap + t[2].Width; };
    float w = 30;
    EXPECT_TRUE(SetColumnWidth(t, s, 0, w));
    EXPECT_NEAR(t[0].Width, 30, kTol);
    EXPECT_NEAR(used(), 80, kTol);
    float g = 2;
    EXPECT_TRUE(SetColumnGap(t, s, 0, g));
    EXPECT_NEAR(t[0].Gap, 2, kTol);
    EXPECT_NEAR(used(), 80, kTol);
    // The last column has no gap to change.
    float last = 5;
    EXPECT_FALSE(SetColumnGap(t, s, 2, last));
    EXPECT_EQ(+t[2].Gap, 0);
    // With every other width and gap fixed a wider column falls back to its old width.
    for (TSignColumnEntry& e : t) e.WidthFixed = e.GapFixed = 1;
    const float old = t[1].Width;
    float wide = old + 10;
    EXPECT_FALSE(SetColumnWidth(t, s, 1, wide));
    EXPECT_NEAR(t[1].Width, old, kTol);
}

TEST(SignBorders, TheStylesOutlineTheirRectangle) {
    // Frame: a closed path over the four corners.
    const auto frame = SignBorderRecords(1, 0, 0, 100, 6);
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_EQ(+frame.front().Op, 11);
    EXPECT_EQ(+frame.front().X, +frame.back().X);
    EXPECT_EQ(+frame.front().Y, +frame.back().Y);
    // Corner marks: two legs at each corner, 0.45 of the smaller side but at most 5 mm.
    struct Case {
        float w, h, leg;
    };
    for (const Case c : {Case{100, 6, 2.7f}, Case{40, 60, 5.0f}}) {
        const auto marks = SignBorderRecords(2, 0, 0, c.w, c.h);
        ASSERT_EQ(marks.size(), 12u);
        for (size_t k = 0; k < 12; k += 3) {
            const TVectorRecord &a = marks[k], &corner = marks[k + 1], &b = marks[k + 2];
            EXPECT_EQ(+a.Op, 11);
            EXPECT_NEAR(std::hypot(a.X - corner.X, a.Y - corner.Y), c.leg, kTol);
            EXPECT_NEAR(std::hypot(b.X - corner.X, b.Y - corner.Y), c.leg, kTol);
            EXPECT_TRUE((corner.X == 0 || corner.X == c.w) && (corner.Y == 0 || corner.Y == c.h));
        }
    }
    // Corner points: a move and a line to the same point at each corner.
    const auto points = SignBorderRecords(3, 1, 2, 3, 4);
    ASSERT_EQ(points.size(), 8u);
    for (size_t k = 0; k < 8; k += 2) {
        EXPECT_EQ(+points[k].X, +points[k + 1].X);
        EXPECT_EQ(+points[k].Y, +points[k + 1].Y);
    }
    EXPECT_TRUE(SignBorderRecords(0, 0, 0, 1, 1).empty());
}

class SignWriters : public DrawingFileTest {
  protected:
    static TTextLine Defaults() {
        TTextLine l;
        SetDefaultTextLine(l);
        return l;
    }
    TTextLineSet Lines(int n) {
        std::vector<TTextLine> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back(Line(("line " + std::to_string(i + 1)).c_str(), 3, 0, 0));
        PutTextLines(lines);
        return LoadTextLineSet();
    }
    // The line's band from its frame.
    static void Band(TTextLine l, float& x0, float& y0, float& x1, float& y1) {
        ClearTextLineExtra(l.Frame);
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        const TTextFrame& f = l.Frame;
        x0 = std::min({f.P1X, f.P2X, f.P3X, f.P4X}), x1 = std::max({f.P1X, f.P2X, f.P3X, f.P4X});
        y0 = std::min({f.P1Y, f.P2Y, f.P3Y, f.P4Y}), y1 = std::max({f.P1Y, f.P2Y, f.P3Y, f.P4Y});
    }
};

TEST_F(SignWriters, ASingleSignKeepsTheFirstTextsAndCutsTheRest) {
    TTextLineSet set = Lines(6);
    TSignSettings s;
    s.Alignment = 'L';
    std::vector<TSignLineEntry> t;
    ResetSignLineTable(t, s);
    LayOutSignLines(set, t, s, Defaults(), 2);
    ASSERT_EQ(set.Lines.size(), 4u);
    SaveTextLineSet(set);
    const TTextLineSet back = LoadTextLineSet();
    ASSERT_EQ(+back.Header.LineCount, 4);
    float previousTop = 1e9f;
    for (int i = 0; i < 4; ++i) {
        const TTextLine& l = back.Lines[static_cast<size_t>(i)];
        EXPECT_EQ(std::string(l.Text.view()), "line " + std::to_string(i + 1));
        EXPECT_EQ(+l.Layer, 2);
        EXPECT_EQ(+l.WidthMode, 'T');
        float x0, y0, x1, y1;
        Band(l, x0, y0, x1, y1);
        // Inside the margins, one under the other, starting at the left margin.
        EXPECT_GE(x0, s.MarginLeft - kTol);
        EXPECT_LE(x1, s.Width - s.MarginRight + kTol);
        EXPECT_GE(y0, s.MarginBottom - kTol);
        EXPECT_LE(y1, s.Height - s.MarginTop + kTol);
        EXPECT_NEAR(x0, s.MarginLeft, 0.5f);
        EXPECT_LE(y1, previousTop);
        previousTop = y0;
    }
}

TEST_F(SignWriters, AColumnSignAppendsPlaceholdersOnLayerZero) {
    TTextLineSet set = Lines(2);
    TSignSettings s;
    s.HeaderHeight = 8, s.HeaderGap = 2;
    std::vector<TSignColumnEntry> t;
    ResetColumnTable(t, s, 0.8f);
    float h = 0, g = 0;
    SetColumnLetterShare(s, h, g);
    LayOutColumnLines(set, t, s, g, h, Defaults());
    ASSERT_EQ(set.Lines.size(), 16u);
    EXPECT_EQ(std::string(set.Lines[0].Text.view()), "line 1");
    EXPECT_EQ(+set.Lines[0].Height, 8);
    for (size_t i = 2; i < 16; ++i) {
        EXPECT_EQ(std::string(set.Lines[i].Text.view()), std::string(1, kSignPlaceholder));
        EXPECT_EQ(+set.Lines[i].Layer, 0);
    }
    // Each cell lies in its column and below the header; cells of one column do not overlap.
    for (int k = 0; k < 15; ++k) {
        const TTextLine& l = set.Lines[static_cast<size_t>(k + 1)];
        const int c = k / 5, q = k % 5;
        float left = s.MarginLeft;
        for (int j = 0; j < c; ++j)
            left += t[static_cast<size_t>(j)].Width + t[static_cast<size_t>(j)].Gap;
        EXPECT_NEAR(l.X, left + t[static_cast<size_t>(c)].Width / 2, kTol);
        EXPECT_NEAR(l.Length, t[static_cast<size_t>(c)].Width, kTol);
        EXPECT_LE(l.Y + l.Height, s.Height - s.MarginTop - 8 - 2 + kTol);
        EXPECT_GE(+l.Y, s.MarginBottom - kTol);
        EXPECT_NEAR(l.Y,
                    s.Height - s.MarginTop - 10 - static_cast<float>(q + 1) * h -
                        static_cast<float>(q) * g,
                    kTol);
    }
}

TEST(SignMatrix, CapacityOrderAndCount) {
    TSignSettings s;
    s.PlateWidth = s.PlateHeight = 100;
    s.PlateLeft = s.PlateBottom = s.PlateRight = s.PlateTop = 5;
    s.GapX = s.GapY = 5;
    s.Width = 40, s.Height = 20;
    s.SignCount = 7;
    const TMatrixCapacity c = MatrixCapacity(s);
    EXPECT_EQ(+c.Columns, 2);
    EXPECT_EQ(+c.Rows, 3);
    EXPECT_TRUE(ClampMatrixCount(s));
    EXPECT_EQ(+s.SignCount, 6);

    s.SignCount = 5;
    struct Case {
        int16_t order;
        std::vector<std::pair<float, float>> origins;
    };
    const float r0 = 100 - 5 - 20, r1 = r0 - 25, r2 = r1 - 25;
    const Case cases[] = {
        {1, {{5, r0}, {50, r0}, {50, r1}, {5, r1}, {5, r2}}},
        {2, {{5, r0}, {50, r0}, {5, r1}, {50, r1}, {5, r2}}},
        {3, {{5, r0}, {5, r1}, {5, r2}, {50, r0}, {50, r1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.order);
        s.MatrixOrder = k.order;
        const auto o = MatrixSignOrigins(s);
        ASSERT_EQ(o.size(), k.origins.size());
        for (size_t i = 0; i < o.size(); ++i) {
            EXPECT_NEAR(o[i].first, k.origins[i].first, kTol);
            EXPECT_NEAR(o[i].second, k.origins[i].second, kTol);
            // Every sign lies on the plate inside its edges.
            EXPECT_GE(o[i].first, s.PlateLeft - kTol);
            EXPECT_LE(o[i].first + s.Width, s.PlateWidth - s.PlateRight + kTol);
            EXPECT_GE(o[i].second, s.PlateBottom - kTol);
        }
    }
}

TEST(SignMatrix, CuttingLinesSpanTheWholeMatrixBetweenTheSigns) {
    TSignSettings s;
    s.PlateWidth = s.PlateHeight = 100;
    s.GapX = s.GapY = 5;
    s.Width = 40, s.Height = 20;
    s.SignCount = 4;
    std::vector<std::pair<float, float>> corners;
    for (const auto& [x, y] : MatrixSignOrigins(s)) {
        const float x0 = x - 2.5f, y0 = y - 2.5f, x1 = x + 42.5f, y1 = y + 22.5f;
        corners.insert(corners.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    const auto lines = MatrixCuttingLines(corners, s.Width, s.Height);
    ASSERT_EQ(lines.size(), 12u); // three horizontal and three vertical lines
    float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
    for (const auto& [x, y] : corners) {
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    int horizontal = 0, vertical = 0;
    for (size_t k = 0; k < lines.size(); k += 2) {
        const TVectorRecord &a = lines[k], &b = lines[k + 1];
        EXPECT_EQ(+a.Op, 11);
        EXPECT_EQ(+b.Op, 10);
        if (a.Y == b.Y) {
            ++horizontal;
            EXPECT_NEAR(a.X, xmin, kTol);
            EXPECT_NEAR(b.X, xmax, kTol);
        } else {
            ++vertical;
            EXPECT_NEAR(a.X, b.X, kTol);
            EXPECT_NEAR(a.Y, ymin, kTol);
            EXPECT_NEAR(b.Y, ymax, kTol);
        }
    }
    EXPECT_EQ(horizontal, 3);
    EXPECT_EQ(vertical, 3);
    // The matrix spans both signs and half a gap beyond them on each side.
    EXPECT_NEAR(xmax - xmin, 2 * 40 + 5 + 5, kTol);
}

TEST_F(SignWriters, AMatrixRepeatsTheSignAndKeepsTheTexts) {
    TSignSettings s;
    s.Width = 40, s.Height = 20;
    s.MarginLeft = s.MarginRight = 2, s.MarginBottom = s.MarginTop = 2;
    s.LineCount = 2;
    s.PlateWidth = 100, s.PlateHeight = 100;
    s.SignCount = 6;
    s.BorderStyle = 1;
    TSignLayout layout;
    ResetSignLineTable(layout.Lines, s);
    // No lines yet: nothing is laid out and no border is made.
    TTextLineSet none = Lines(0);
    EXPECT_EQ(BuildSignMatrix(none, layout, s, Defaults(), 1).Signs, 0);
    EXPECT_TRUE(none.Lines.empty());

    TTextLineSet set = Lines(3);
    const TMatrixResult r = BuildSignMatrix(set, layout, s, Defaults(), 1);
    EXPECT_EQ(+r.Signs, 6);
    ASSERT_EQ(set.Lines.size(), 12u);
    EXPECT_EQ(r.Borders.size(), 6u * 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(set.Lines[static_cast<size_t>(i)].Text.view()),
                  "line " + std::to_string(i + 1));
    const auto origins = MatrixSignOrigins(s);
    for (size_t i = 0; i < set.Lines.size(); ++i) {
        const auto& [ox, oy] = origins[i / 2];
        float x0, y0, x1, y1;
        Band(set.Lines[i], x0, y0, x1, y1);
        // Each line inside its own sign's margins.
        EXPECT_GE(x0, ox + s.MarginLeft - kTol);
        EXPECT_LE(x1, ox + s.Width - s.MarginRight + kTol);
        EXPECT_GE(y0, oy + s.MarginBottom - kTol);
        EXPECT_LE(y1, oy + s.Height - s.MarginTop + kTol);
        // Its border surrounds the sign by half a gap.
        const TVectorRecord* b = &r.Borders[(i / 2) * 5];
        EXPECT_NEAR(b[0].X, ox - s.GapX / 2, kTol);
        EXPECT_NEAR(b[2].Y, oy + s.Height + s.GapY / 2, kTol);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
