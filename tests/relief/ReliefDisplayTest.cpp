// The relief display: the view window and the column tables, the grey ramp with heights outside
// the header's range, the zero colours, the slope image, the lit relief, the index window, each
// display mode drawn into the CAD view (reference pictures), the background relief, the drop
// shadow and the overlays.
#include "tests/relief/ReliefViewFixture.h"
#include "tests/support/PlainInstructions.h"
#include "tests/support/Reference.h"

#include "construct/BackgroundPicture.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/Rounding.h"
#include "platform/ViewHooks.h"
#include "platform/host/HostFiles.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefLighting.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TReliefRowFetch MemoryReader(const TRows& rows) {
    return [&rows](int32_t r, int32_t first, int32_t count, int16_t* out) {
        if (r < 0 || r >= static_cast<int32_t>(rows.size())) return false;
        std::memcpy(out, rows[static_cast<size_t>(r)].data() + first,
                    static_cast<size_t>(count) * 2);
        return true;
    };
}

// The lines a maker hands out, by screen line.
struct TLines {
    std::map<int32_t, std::vector<uint8_t>> ByY;
    int32_t X = -1;
    TReliefLineSink Sink() {
        return [this](int32_t x, int32_t y, const uint8_t* p, int32_t w) {
            X = x;
            ByY[y].assign(p, p + w);
        };
    }
};

TReliefViewMapping Mapping(int16_t left, int16_t top, int16_t right, int16_t bottom, float scale,
                           float ox, float oy) {
    TReliefViewMapping m;
    m.Left = left, m.Top = top, m.Right = right, m.Bottom = bottom;
    m.ScaleX = m.ScaleY = scale;
    m.OriginX = ox, m.OriginY = oy;
    m.MaxX = ox + (right - left) / scale, m.MaxY = oy + (bottom - top) / scale;
    return m;
}

TEST(ReliefViewWindow, PlacesTheReliefAndCutsItAtTheViewsEdges) {
    const TRows rows(10, std::vector<int16_t>(20, 0));
    // 20 columns of 1 mm from X = 5: with the view from X = 0 at 10 px/mm the relief starts
    // half a pitch before its first column.
    TReliefHeader h = HeaderFor(rows, 1, 5, 0, 0, 0);
    TReliefViewWindow w = MapReliefToView(h, Mapping(100, 100, 900, 500, 10, 0, 0));
    EXPECT_EQ(w.FirstColumn, 0);
    EXPECT_EQ(w.LastColumn, 19);
    EXPECT_EQ(w.VisibleColumns, 20);
    EXPECT_EQ(w.FirstPixel, 100 + 45);
    EXPECT_EQ(w.Span, 200);
    // Left of the view: the first pixel is the view's left edge and the columns left of it are
    // skipped through the table.
    w = MapReliefToView(h, Mapping(100, 100, 900, 500, 10, 10, 0));
    EXPECT_EQ(w.FirstPixel, 100);
    EXPECT_EQ(w.FirstColumn, 5);
    TColumnTable table;
    BuildPixelColumnTable(w.Span, h.Columns, w.FirstPixel, h.PitchX, h.OriginX,
                          Mapping(100, 100, 900, 500, 10, 10, 0), table);
    EXPECT_EQ(table[0], 5);
    EXPECT_EQ(table[10], 6);
    EXPECT_EQ(table[kColumnTableSize - 1], 19) << "past the span: the last column";
    // Wider on screen than the view: cut at its right edge, and never beyond 3198 pixels.
    w = MapReliefToView(h, Mapping(100, 100, 900, 500, 100, 0, 0));
    EXPECT_EQ(w.Span, 900 - w.FirstPixel);
    w = MapReliefToView(h, Mapping(0, 0, 32000, 500, 1000, 0, 0));
    EXPECT_EQ(w.Span, kMaxReliefSpan);
}

TEST(ReliefGreyLines, LowestDarkestHighestBrightestAndEveryHeightInsideTheTable) {
    // One column per 10 pixels: heights -32767 (empty), 0, 50, 100 and 32767 in a header whose
    // range is 0 .. 100. Heights outside the range take the ends of the ramp.
    const TRows rows(4, std::vector<int16_t>{-32767, 0, 50, 100, 32767});
    const TReliefHeader h = HeaderFor(rows, 1, 0.5f, 0.5f, 0, 100);
    const TReliefViewMapping v = Mapping(0, 0, 200, 100, 10, 0, 0);
    TLines lines;
    ASSERT_TRUE(MakeReliefGreyLines(h, v, -1, MemoryReader(rows), lines.Sink()));
    ASSERT_FALSE(lines.ByY.empty());
    const std::vector<uint8_t>& line = lines.ByY.rbegin()->second;
    auto at = [&](int column) { return line[static_cast<size_t>(column * 10 + 5)]; };
    const TGreyTable grey = MakeGreyTable(100, 0);
    EXPECT_EQ(at(1), grey[0]);
    EXPECT_EQ(at(1), Display.GreyRampBase) << "the lowest height is the darkest";
    EXPECT_LT(at(1), at(2));
    EXPECT_LT(at(2), at(3));
    EXPECT_EQ(at(0), at(1)) << "an empty point below the range stays at the dark end";
    EXPECT_EQ(at(4), grey[65535]) << "a height above the range takes the table's last entry";
    // Display mode 10: height 0 in colour 25, even where 0 is the lowest height.
    TLines zero;
    MakeReliefGreyLines(h, v, 25, MemoryReader(rows), zero.Sink());
    EXPECT_EQ(zero.ByY.rbegin()->second[15], 25);
    EXPECT_EQ(zero.ByY.rbegin()->second[25], at(2));
}

TEST(ReliefGreyLines, OneVisibleColumnOrRowDrawsNothing) {
    struct Case {
        size_t rows, columns;
    } cases[] = {{1, 5}, {5, 1}};
    for (const Case& c : cases) {
        const TRows rows(c.rows, std::vector<int16_t>(c.columns, 7));
        const TReliefHeader h = HeaderFor(rows, 1, 0.5f, 0.5f, 0, 10);
        TLines lines;
        EXPECT_FALSE(MakeReliefGreyLines(h, Mapping(0, 0, 200, 100, 10, 0, 0), -1,
                                         MemoryReader(rows), lines.Sink()));
        EXPECT_TRUE(lines.ByY.empty());
    }
}

TEST(ReliefSlopeLines, FlatIsBrightEdgesAreDarkAndAFlatReliefDrawsNothing) {
    TRows rows(6, std::vector<int16_t>(8, 0));
    for (auto& r : rows)
        for (size_t c = 4; c < 8; ++c) r[c] = 1000; // a step between columns 3 and 4
    const TReliefHeader h = HeaderFor(rows, 1, 0.5f, 0.5f, 0, 1000);
    const TReliefViewMapping v = Mapping(0, 0, 200, 100, 10, 0, 0);
    TLines lines;
    ASSERT_TRUE(MakeReliefSlopeLines(h, v, 0, MemoryReader(rows), lines.Sink(), TReliefCancel{}));
    const std::vector<uint8_t>& line = lines.ByY.rbegin()->second;
    EXPECT_EQ(line[5], Gfx.PaletteSize) << "a flat area shows at PaletteSize";
    const auto darkest = *std::min_element(line.begin(), line.end());
    EXPECT_EQ(darkest, Display.GreyRampBase) << "the step is as dark as the ramp goes";
    const TRows flat(6, std::vector<int16_t>(8, 5));
    TLines none;
    EXPECT_FALSE(MakeReliefSlopeLines(HeaderFor(flat, 1, 0.5f, 0.5f, 5, 5), v, 0,
                                      MemoryReader(flat), none.Sink(), TReliefCancel{}));
}

TEST(ReliefSlopeLines, EveryPixelShowsTheSlopeOfItsColumnWhetherTheViewShowsFewOrManyColumns) {
    // 40 rows of 300 columns of uneven heights; each line's pixels taken directly: the slope of
    // every visible column from the row above (the first row drawn from itself), pixel k the
    // column the stretch table gives.
    TRows rows(40, std::vector<int16_t>(300));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 300; ++c)
            rows[r][c] = int16_t((c * 37 + r * 91 + c * r * 7) % 800 + (c > 150 ? 500 : 0));
    const TReliefHeader h = HeaderFor(rows, 1, 0.5f, 0.5f, 0, 1299);
    struct Case {
        const char* what;
        TReliefViewMapping view;
    } cases[] = {
        {"300 columns in 100 pixels", Mapping(0, 0, 100, 60, 0.33f, 0, 0)},
        {"10 pixels a column", Mapping(0, 0, 1000, 300, 10, 0, 0)},
        {"part of the relief", Mapping(0, 0, 640, 200, 2.5f, 120, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLines lines;
        ASSERT_TRUE(
            MakeReliefSlopeLines(h, c.view, 3, MemoryReader(rows), lines.Sink(), TReliefCancel{}));
        const TReliefViewWindow w = MapReliefToView(h, c.view);
        TColumnTable table;
        BuildStretchTable(w.Span, w.VisibleColumns, table,
                          float(w.Span) / float(w.VisibleColumns - 1));
        const double f = 16 * 512.0 / 1299;
        const size_t n = size_t(w.VisibleColumns), first = size_t(w.FirstColumn);
        int64_t firstRow = -1;
        for (const auto& [y, line] : lines.ByY) {
            const double wy = double(c.view.Bottom - y) / c.view.ScaleY + c.view.OriginY;
            const int64_t r = h.Rows - 1 - RoundEven((wy - h.OriginY) / h.PitchY);
            if (firstRow < 0) firstRow = r;
            const auto& cur = rows[size_t(r)];
            const auto& prev = r == firstRow ? cur : rows[size_t(r - 1)];
            ASSERT_EQ(line.size(), size_t(w.Span));
            for (int32_t k = 0; k < w.Span; ++k) {
                const size_t j = table[size_t(k)];
                const double dx = prev[first + j] - prev[first + std::min(j + 1, n - 1)];
                const double dy = cur[first + j] - prev[first + j];
                const int64_t value = std::max<int64_t>(
                    Gfx.PaletteSize -
                        RoundEven(double(RoundEven(std::sqrt(dx * dx + dy * dy))) * f),
                    Display.GreyRampBase);
                ASSERT_EQ(line[size_t(k)], uint8_t(value & 0xFF)) << "line " << y << " pixel " << k;
            }
        }
    }
}

TEST(ReliefShading, FacesTowardsTheLightAreBrighterZerosAreKeptAndTwoRowsCopyTheFirst) {
    // A ridge: rising towards the middle column, falling after it. The light stands to the upper
    // left, so the slope facing -X is brighter than the one facing +X.
    TReliefGrid grid;
    grid.Rows.assign(2, std::vector<int16_t>{0, 500, 1000, 500, 0});
    grid.Header = HeaderFor(grid.Rows, 1, 0, 0, 0, 1000);
    TReliefGrid keep = grid;
    ASSERT_EQ(ShadeReliefGrid(grid, kReliefLight, false, {}), TShadeResult::Shaded);
    EXPECT_EQ(grid.Rows[1], grid.Rows[0]) << "the last row copies the one above";
    EXPECT_GT(grid.Rows[0][0], grid.Rows[0][2]);
    EXPECT_EQ(grid.Rows[0][4], grid.Rows[0][3]) << "the last column copies its neighbour";
    EXPECT_EQ(grid.Header.MinHeight, 0);
    EXPECT_EQ(grid.Header.MaxHeight, *std::max_element(grid.Rows[0].begin(), grid.Rows[0].end()));
    EXPECT_LE(grid.Header.MaxHeight, 22627);
    ASSERT_EQ(ShadeReliefGrid(keep, kReliefLight, true, {}), TShadeResult::Shaded);
    EXPECT_EQ(keep.Rows[0][0], -1);
    EXPECT_EQ(keep.Rows[1][0], -1);
    EXPECT_EQ(keep.Header.MinHeight, -1);
    // One row cannot be lit: it stays as it was.
    TReliefGrid one;
    one.Rows.assign(1, std::vector<int16_t>{1, 2, 3});
    one.Header = HeaderFor(one.Rows, 1, 0, 0, 1, 3);
    EXPECT_EQ(ShadeReliefGrid(one, kReliefLight, false, {}), TShadeResult::NotShaded);
    EXPECT_EQ(one.Rows[0][2], 3);
    // A grid of 1 GB or more is not lit at all.
    TReliefGrid huge;
    huge.Rows.resize(32768);
    huge.Header.Columns = 16384;
    EXPECT_EQ(ShadeReliefGrid(huge, kReliefLight, false, {}), TShadeResult::TooLarge);
    // A cancel after the first row (on one thread) leaves the rest at 0.
    TReliefGrid tall;
    tall.Rows.assign(4, std::vector<int16_t>{0, 500, 1000});
    tall.Header = HeaderFor(tall.Rows, 1, 0, 0, 0, 1000);
    EXPECT_EQ(ShadeReliefGrid(
                  tall, kReliefLight, false, [] { return true; }, 1),
              TShadeResult::Cancelled);
    EXPECT_EQ(tall.Rows[1], tall.Rows[0]);
    EXPECT_EQ(tall.Rows[3], std::vector<int16_t>(3, 0));
}

TEST(ReliefShading,
     RowsSplitOverThreadsOrLitInPlainInstructionsShadeAsOneThreadAndACancelKeepsAGaplessTop) {
    // A dome with a flat zero border, on more rows than any split has bands.
    TReliefGrid one;
    one.Rows.assign(61, std::vector<int16_t>(47, 0));
    for (int r = 0; r < 61; ++r)
        for (int c = 0; c < 47; ++c) {
            const double d = std::hypot(r - 30.0, c - 23.0);
            if (d < 20) one.Rows[size_t(r)][size_t(c)] = int16_t(std::lround((20 - d) * 90));
        }
    one.Header = HeaderFor(one.Rows, 0.5f, 0, 0, 0, 1800);
    for (const bool keepZero : {false, true}) {
        TReliefGrid single = one;
        ASSERT_EQ(ShadeReliefGrid(single, kReliefLight, keepZero, {}, 1), TShadeResult::Shaded);
        {
            const TPlainInstructions plain;
            TReliefGrid narrow = one;
            ASSERT_EQ(ShadeReliefGrid(narrow, kReliefLight, keepZero, {}, 3), TShadeResult::Shaded);
            EXPECT_EQ(narrow.Rows, single.Rows) << "plain instructions, keepZero " << keepZero;
        }
        for (const int threads : {2, 3, 8, 100}) {
            TReliefGrid split = one;
            ASSERT_EQ(ShadeReliefGrid(split, kReliefLight, keepZero, {}, threads),
                      TShadeResult::Shaded);
            EXPECT_EQ(split.Rows, single.Rows) << threads << " threads, keepZero " << keepZero;
            EXPECT_EQ(split.Header.MaxHeight, single.Header.MaxHeight);
            EXPECT_EQ(split.Header.MinHeight, single.Header.MinHeight);
        }
    }
    // Cancelled while the bands run: whatever each band finished, the rows from the top are the
    // single thread's without a gap, the next repeats the last of them and the rest are 0. (The
    // bands may also all finish before the cancel is seen: then every row is there.)
    TReliefGrid raised = one;
    for (auto& row : raised.Rows)
        for (int16_t& v : row) v = int16_t(v + 100);
    raised.Header = HeaderFor(raised.Rows, 0.5f, 0, 0, 100, 1900);
    TReliefGrid single = raised;
    ASSERT_EQ(ShadeReliefGrid(single, kReliefLight, false, {}, 1), TShadeResult::Shaded);
    const std::vector<int16_t> blank(47, 0);
    ASSERT_EQ(std::count(single.Rows.begin(), single.Rows.end(), blank), 0);
    int asks = 0;
    TReliefGrid cut = raised;
    ASSERT_EQ(ShadeReliefGrid(
                  cut, kReliefLight, false, [&] { return ++asks >= 5; }, 4),
              TShadeResult::Cancelled);
    size_t blankFrom = cut.Rows.size();
    while (blankFrom > 0 && cut.Rows[blankFrom - 1] == blank) --blankFrom;
    if (blankFrom == cut.Rows.size()) {
        EXPECT_EQ(cut.Rows, single.Rows);
    } else if (blankFrom > 0) {
        const size_t top = blankFrom - 1; // the repeated row
        for (size_t r = 0; r < top; ++r) EXPECT_EQ(cut.Rows[r], single.Rows[r]) << r;
        if (top > 0) EXPECT_EQ(cut.Rows[top], cut.Rows[top - 1]);
        int16_t largest = 0;
        for (size_t r = 0; r < top; ++r)
            largest = std::max(largest, *std::max_element(cut.Rows[r].begin(), cut.Rows[r].end()));
        EXPECT_EQ(cut.Header.MaxHeight, largest);
    }
}

// Whole rows of heights as the relief's storage gives them: counts the rows read and the most
// asked at once; a read that reaches row FailFrom or beyond fails.
struct TRowsSource {
    const TRows& Rows;
    size_t FailFrom = SIZE_MAX;
    std::atomic<int64_t> Read{0};
    std::atomic<int32_t> MostAtOnce{0};
    TReliefRowsFetch Fetch() {
        return [this](int32_t first, int32_t count, int16_t* out) {
            if (first < 0 || count < 0 || size_t(first) + size_t(count) > Rows.size()) return false;
            if (size_t(first) + size_t(count) > FailFrom) return false;
            for (int32_t r = 0; r < count; ++r)
                std::copy(Rows[size_t(first + r)].begin(), Rows[size_t(first + r)].end(),
                          out + size_t(r) * Rows[0].size());
            Read += count;
            int32_t most = MostAtOnce;
            while (count > most && !MostAtOnce.compare_exchange_weak(most, count)) {
            }
            return true;
        };
    }
};

// The lines of the relief lit only where the view looks, against the whole relief lit point by
// point and drawn; the largest shade against the direct one.
// A lit relief given in `kept` is lit again with these heights, keeping its buffers. The rows are
// split over `threads` (0: the machine's cores); with `inPass` the first view's points are lit by
// the pass, and its lines then read no heights.
void ExpectLitAsDirect(const TRows& rows, const TReliefHeader& h, const TVectorRecord& light,
                       bool keepZero, const std::vector<TReliefViewMapping>& views,
                       TLitRelief* kept = nullptr, int threads = 0, bool inPass = false) {
    TReliefGrid grid;
    grid.Header = h, grid.Rows = rows;
    ASSERT_EQ(ShadeReliefGrid(grid, light, keepZero, {}, 1), TShadeResult::Shaded);
    TLitRelief own;
    TLitRelief& lit = kept ? *kept : own;
    lit.Header = h;
    TRowsSource source{rows};
    const TReliefRowsFetch read = source.Fetch();
    ASSERT_EQ(BeginLitRelief(lit, read, light, keepZero, {}, threads, inPass ? &views[0] : nullptr),
              TShadeResult::Shaded);
    EXPECT_EQ(lit.Largest, grid.Header.MaxHeight);
    EXPECT_FALSE(lit.Unreadable);
    // The pass reads every row once, and the row below each few rows again.
    EXPECT_GE(source.Read, int64_t(rows.size()));
    EXPECT_LE(source.Read, 2 * int64_t(rows.size()));
    const int64_t readInPass = source.Read;
    // Each view twice: the second finds its points lit by the first.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t v = 0; v < views.size(); ++v) {
            SCOPED_TRACE(testing::Message() << "view " << v << ", pass " << pass);
            TLines direct, shown;
            const int32_t zero = keepZero ? 25 : -1;
            const bool any = MakeShadedGridLines(grid, views[v], zero, direct.Sink());
            EXPECT_EQ(MakeLitReliefLines(lit, read, views[v], zero, shown.Sink()), any);
            EXPECT_EQ(shown.X, direct.X);
            ASSERT_EQ(shown.ByY, direct.ByY);
            // Kept zeros below the rows lit are read to be drawn; nothing else is.
            if (inPass && v == 0 && pass == 0 && !keepZero) EXPECT_EQ(source.Read, readInPass);
        }
}

// Uneven heights with runs of 0, the same on every call for a seed.
TRows UnevenRows(size_t rowCount, size_t columns, uint32_t seed) {
    TRows rows(rowCount, std::vector<int16_t>(columns));
    uint32_t x = seed;
    for (size_t r = 0; r < rowCount; ++r)
        for (size_t c = 0; c < columns; ++c) {
            x = x * 1664525u + 1013904223u;
            const int wave = int(600 * std::sin(double(c) * 0.07) * std::cos(double(r) * 0.05));
            rows[r][c] = (x >> 28) == 0 ? int16_t(0) : int16_t(wave + int((x >> 16) % 200));
        }
    return rows;
}

// A relief of a test's table: what it is, its heights and its pitch.
struct TLitCase {
    const char* what;
    TRows rows;
    float pitch;
};

TEST(LitRelief, EveryViewShowsTheWholeReliefLitPointByPoint) {
    // The views: the whole relief in fewer pixels than columns, many pixels a column, a part of
    // the relief cut at the view's left and top, and a view beside the relief.
    const std::vector<TReliefViewMapping> views = {
        Mapping(0, 0, 100, 60, 0.66f, 0, 0), Mapping(0, 0, 900, 500, 12, 3, 1),
        Mapping(10, 5, 640, 400, 2.5f, 30, 8), Mapping(0, 0, 300, 200, 4, 500, 500)};
    TLitCase cases[] = {
        {"uneven heights with zeros", UnevenRows(70, 150, 7), 0.5f},
        {"a dome on a flat rim", DomeRows(), 0.5f},
        // Every point of a plateau has the same normal: many near the greatest cosine.
        {"plateaus", TRows(40, std::vector<int16_t>(90, 300)), 0.5f},
        // A normal shorter than the shading's least length: every point lit exactly.
        {"a pitch of a thousandth", UnevenRows(30, 50, 3), 0.001f},
    };
    for (auto& c : cases)
        if (std::string(c.what) == "plateaus")
            for (size_t r = 20; r < 40; ++r)
                for (size_t j = 0; j < 90; ++j) c.rows[r][j] = int16_t(j < 45 ? 900 : 0);
    InEveryInstructionSet([&] {
        for (const auto& c : cases) {
            const TReliefHeader h = HeaderFor(c.rows, c.pitch, 0, 0, -900, 1500);
            for (const bool keepZero : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << ", keepZero " << keepZero);
                ExpectLitAsDirect(c.rows, h, kReliefLight, keepZero, views);
            }
        }
    });
}

TEST(LitRelief, WideReliefsKeepShadesOnlyForTheRowsShownAndPassTheirBlocksOn) {
    // 20000 columns: a block holds the shades of 52 rows. The view shows 80 of the 160 rows, one
    // a line. Then the same relief in a view of many lines a row, and a relief of another width
    // lit in the same buffers, each of its rows shown (the last repeats the one above it).
    TLitRelief lit;
    const TRows wide = UnevenRows(160, 20000, 5);
    const TReliefHeader wideHeader = HeaderFor(wide, 0.5f, 0, 0, -900, 1500);
    ExpectLitAsDirect(wide, wideHeader, kReliefLight, true, {Mapping(0, 0, 1500, 81, 1, 0, 0)},
                      &lit);
    const size_t perBlock = kShadeBlockPoints / 20000;
    // Only the rows the lines show (79: the first line lies above the relief); the points lit to
    // find the largest shade are not kept.
    EXPECT_EQ(lit.ShadeRowsUsed, 79);
    EXPECT_EQ(lit.ShadeBlocks.size(), (size_t(lit.ShadeRowsUsed) + perBlock - 1) / perBlock);
    EXPECT_LT(lit.ShadeBlocks.size() * kShadeBlockPoints, wide.size() * wide[0].size());
    ExpectLitAsDirect(wide, wideHeader, kReliefLight, false,
                      {Mapping(0, 0, 1500, 400, 2.5f, 2000, 20)}, &lit);
    const int16_t* first = lit.ShadeBlocks[0].get();
    const size_t blocks = lit.ShadeBlocks.size();
    const TRows narrower = UnevenRows(200, 9000, 6);
    ExpectLitAsDirect(narrower, HeaderFor(narrower, 0.5f, 0, 0, -900, 1500), kReliefLight, false,
                      {Mapping(0, 0, 1200, 300, 2, 0, 0)}, &lit);
    EXPECT_EQ(lit.ShadeRowsUsed, 199);
    EXPECT_EQ(lit.ShadeBlocks.size(), std::max<size_t>(blocks, 2));
    EXPECT_EQ(lit.ShadeBlocks[0].get(), first);
}

TEST(LitRelief, TheLargestShadeIsTheDirectOneWhereverTheLightStands) {
    // Small uneven reliefs under lights far off, just above the relief (the quick pass's bound
    // then covers every point), straight overhead and beyond single precision's squares; the
    // largest shade and the lines as direct.
    const std::vector<TReliefViewMapping> views = {Mapping(0, 0, 200, 120, 5, 0, 0)};
    const TVectorRecord lights[] = {kReliefLight,        {12, 3, 2, 0.2f},
                                    {12, 10, 8, 40},     {12, 9000, -7000, 300},
                                    {12, 12, 6, 100000}, {12, -1e20f, 1e20f, 1e20f}};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const TRows rows = UnevenRows(17 + seed, 29 + 2 * seed, seed);
        const TReliefHeader h = HeaderFor(rows, 0.5f, 0, 0, -900, 1500);
        for (const TVectorRecord& light : lights) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", light " << double(light.X)
                                            << " " << double(light.Y) << " " << double(light.Z));
            ExpectLitAsDirect(rows, h, light, seed % 2 == 0, views);
        }
    }
}

TEST(LitRelief, ThePassReadsAFewRowsAtATimeAndLightsTheViewsPointsAsTheyPass) {
    // Reliefs narrow, wide and as wide as a relief may be, whose shades brighten row by row (the
    // greatest quick value grows all the way down) or darken, split over one and over several
    // threads: no read asks for more than a window of rows, the largest shade and the lines are
    // as direct, and the view given to the pass draws without reading again.
    auto sloped = [](size_t rowCount, size_t columns, int slope) {
        TRows rows = UnevenRows(rowCount, columns, 9);
        for (size_t r = 0; r < rowCount; ++r)
            for (size_t c = 0; c < columns; ++c)
                if (rows[r][c] != 0) rows[r][c] = int16_t(rows[r][c] / 4 + slope * int(r));
        return rows;
    };
    const TLitCase cases[] = {
        {"narrow, brightening downwards", sloped(300, 60, 6), 0.5f},
        {"narrow, darkening downwards", sloped(300, 60, -6), 0.5f},
        {"uneven", UnevenRows(257, 90, 4), 0.5f},
        {"wide", UnevenRows(70, 5000, 8), 0.05f},
        {"as wide as may be", UnevenRows(9, 65534, 10), 0.01f},
    };
    for (const TLitCase& c : cases) {
        const TReliefHeader h = HeaderFor(c.rows, c.pitch, 0, 0, -900, 1500);
        const float side = float(c.rows[0].size()) * c.pitch;
        const std::vector<TReliefViewMapping> views = {
            Mapping(0, 0, 1200, 700, 1200 / side, 0, 0),
            Mapping(0, 0, 400, 300, 4 * 1200 / side, side / 3, 0)};
        for (const int threads : {1, 3}) {
            for (const bool keepZero : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", " << threads << " threads, keepZero " << keepZero);
                ExpectLitAsDirect(c.rows, h, kReliefLight, keepZero, views, nullptr, threads, true);
            }
            TRowsSource source{c.rows};
            TLitRelief lit;
            lit.Header = h;
            ASSERT_EQ(
                BeginLitRelief(lit, source.Fetch(), kReliefLight, false, {}, threads, &views[0]),
                TShadeResult::Shaded);
            const size_t rowBytes = c.rows[0].size() * 2;
            EXPECT_LE(size_t(source.MostAtOnce.load()) * rowBytes,
                      std::max<size_t>(2 * rowBytes, 256 * 1024 + rowBytes))
                << c.what;
            EXPECT_LE(source.MostAtOnce.load(), 33) << c.what;
        }
    }
}

TEST(LitRelief, AHeightThatCannotBeReadLeavesNothingLit) {
    // A read that fails in the pass (on one thread and on several) leaves nothing to draw; one
    // that fails when a later view needs heights ends the lines before that row.
    const TRows rows = UnevenRows(200, 40, 12);
    const TReliefHeader h = HeaderFor(rows, 0.5f, 0, 0, -900, 1500);
    const TReliefViewMapping whole = Mapping(0, 0, 200, 300, 8, 0, 0);
    for (const int threads : {1, 4}) {
        for (const size_t failFrom : {size_t(0), size_t(40), size_t(199)}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, rows from " << failFrom);
            TRowsSource source{rows};
            source.FailFrom = failFrom;
            TLitRelief lit;
            lit.Header = h;
            const TReliefRowsFetch read = source.Fetch();
            EXPECT_EQ(BeginLitRelief(lit, read, kReliefLight, false, {}, threads, &whole),
                      TShadeResult::Unreadable);
            EXPECT_TRUE(lit.Unreadable);
            TLines none;
            EXPECT_FALSE(MakeLitReliefLines(lit, read, whole, -1, none.Sink()));
            EXPECT_TRUE(none.ByY.empty());
        }
    }
    // Lit whole, then the heights fail from row 120 on: the view lit in the pass draws as direct,
    // a closer view of points not lit yet draws the lines of the rows above 120 only.
    TRowsSource source{rows};
    TLitRelief lit;
    lit.Header = h;
    const TReliefRowsFetch read = source.Fetch();
    ASSERT_EQ(BeginLitRelief(lit, read, kReliefLight, false, {}, 1, &whole), TShadeResult::Shaded);
    source.FailFrom = 120;
    TReliefGrid grid;
    grid.Header = h, grid.Rows = rows;
    ASSERT_EQ(ShadeReliefGrid(grid, kReliefLight, false, {}, 1), TShadeResult::Shaded);
    TLines direct, shown;
    MakeShadedGridLines(grid, whole, -1, direct.Sink());
    EXPECT_TRUE(MakeLitReliefLines(lit, read, whole, -1, shown.Sink()));
    EXPECT_EQ(shown.ByY, direct.ByY);
    EXPECT_FALSE(lit.Unreadable);
    const float scale = 20;
    const TReliefViewMapping closer = Mapping(0, 0, 400, 2100, scale, 0, 0);
    TLines closeDirect, closeShown;
    MakeShadedGridLines(grid, closer, -1, closeDirect.Sink());
    MakeLitReliefLines(lit, read, closer, -1, closeShown.Sink());
    EXPECT_TRUE(lit.Unreadable);
    ASSERT_FALSE(closeShown.ByY.empty());
    ASSERT_LT(closeShown.ByY.size(), closeDirect.ByY.size());
    for (const auto& [y, line] : closeShown.ByY) EXPECT_EQ(line, closeDirect.ByY[y]) << y;
    // The last line drawn shows the last row whose heights and those below it can be read.
    auto rowOfLine = [&](int y) {
        return int(rows.size()) - 1 - int(RoundEven(double(2100 - y) / scale / 0.5));
    };
    EXPECT_EQ(rowOfLine(closeShown.ByY.rbegin()->first), 118);
    EXPECT_EQ(rowOfLine(closeShown.ByY.rbegin()->first + 1), 119);
}

TEST(LitRelief, ACancelKeepsTheRowsPassedAndTooLargeOrOneRowIsNotLit) {
    // 150 rows on one thread, cancelled at the second question: the rows passed from the top
    // are lit, the next repeats the last of them and the rest are 0, as the direct lighting
    // cancelled after as many rows.
    const TRows rows = UnevenRows(150, 40, 11);
    const TReliefHeader h = HeaderFor(rows, 0.5f, 0, 0, -900, 1500);
    TLitRelief lit;
    lit.Header = h;
    TRowsSource source{rows};
    const TReliefRowsFetch read = source.Fetch();
    int asks = 0;
    ASSERT_EQ(BeginLitRelief(
                  lit, read, kReliefLight, true, [&] { return ++asks >= 2; }, 1),
              TShadeResult::Cancelled);
    ASSERT_GT(lit.LitRows, 0);
    ASSERT_LT(lit.LitRows, 149);
    TReliefGrid grid;
    grid.Header = h, grid.Rows = rows;
    int gridAsks = 0;
    ASSERT_EQ(ShadeReliefGrid(
                  grid, kReliefLight, true, [&] { return ++gridAsks >= lit.LitRows; }, 1),
              TShadeResult::Cancelled);
    EXPECT_EQ(lit.Largest, grid.Header.MaxHeight);
    TLines direct, shown;
    const TReliefViewMapping view = Mapping(0, 0, 300, 400, 4, 0, 0);
    MakeShadedGridLines(grid, view, 10, direct.Sink());
    MakeLitReliefLines(lit, read, view, 10, shown.Sink());
    EXPECT_EQ(shown.ByY, direct.ByY);
    EXPECT_GT(direct.ByY.size(), size_t(200));
    // One row, and a relief of 1 GB or more, are not lit.
    TLitRelief one;
    one.Header = HeaderFor(TRows(1, std::vector<int16_t>(3, 5)), 1, 0, 0, 0, 5);
    const TRows oneRow(1, std::vector<int16_t>(3, 5));
    TRowsSource oneSource{oneRow};
    const TReliefRowsFetch readOne = oneSource.Fetch();
    EXPECT_EQ(BeginLitRelief(one, readOne, kReliefLight, false, {}), TShadeResult::NotShaded);
    TLines none;
    EXPECT_FALSE(MakeLitReliefLines(one, readOne, view, -1, none.Sink()));
    TLitRelief huge;
    huge.Header.Rows = 32768, huge.Header.Columns = 16384;
    EXPECT_EQ(BeginLitRelief(huge, {}, kReliefLight, false, {}), TShadeResult::TooLarge);
}

TEST(ReliefImportPreview, RowsGrowFromTheTopAtTheSmallerOfTheTwoScales) {
    struct Case {
        const char* name;
        int rows, columns, areaWidth, screenHeight;
        double s;
        int everyNthRow; // the rows that get a line
    } cases[] = {
        {"a small relief: 20 pixels a point, a line a row", 4, 10, 201, 400, 20, 1},
        {"a tall relief: every fourth row", 1000, 10, 201, 250, 0.25, 4},
        {"a wide relief: half a pixel a point, every second row", 3, 100, 51, 400, 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRows rows(size_t(c.rows), std::vector<int16_t>(size_t(c.columns)));
        for (auto& r : rows)
            for (int k = 0; k < c.columns; ++k) r[size_t(k)] = int16_t(10 * k);
        const TReliefHeader h = HeaderFor(rows, 1, 0, 0, 0, int16_t(10 * (c.columns - 1)));
        TRowPreview p = BeginRowPreview(h, c.areaWidth, c.screenHeight);
        EXPECT_DOUBLE_EQ(p.PixelsPerPoint, c.s);
        EXPECT_EQ(p.Span, int(c.columns * c.s));
        EXPECT_LE(p.Span, c.areaWidth - 1) << "a line fits into the graphic area";
        std::vector<uint8_t> line;
        int lines = 0;
        for (int r = 0; r < c.rows; ++r) {
            const bool drawn = RowPreviewLine(p, r, rows[size_t(r)].data(), c.columns, line);
            EXPECT_EQ(drawn, r % c.everyNthRow == 0) << "row " << r;
            if (!drawn) continue;
            ++lines;
            ASSERT_EQ(line.size(), size_t(p.Span));
            // Pixel k shows the nearest column, k / s; the lowest height is the darkest.
            for (int k = 0; k < p.Span; ++k) {
                const int column = std::min<int>(int(RoundEven(k / c.s)), c.columns - 1);
                EXPECT_EQ(line[size_t(k)], MakeGreyTable(h.MaxHeight, 0)[size_t(10 * column)])
                    << "pixel " << k;
            }
            EXPECT_EQ(line[0], Display.GreyRampBase);
        }
        EXPECT_EQ(p.Lines, lines);
        EXPECT_LE(lines, c.screenHeight) << "the lines fit onto the screen";
    }
    // Heights outside the header's range stay on the palette: empty points at 0, the rest at 255.
    const TRows odd = {{-32767, 0, 100, 32767}};
    TRowPreview p = BeginRowPreview(HeaderFor(odd, 1, 0, 0, 0, 100), 5, 100);
    std::vector<uint8_t> line;
    ASSERT_TRUE(RowPreviewLine(p, 0, odd[0].data(), 4, line));
    EXPECT_EQ(line,
              (std::vector<uint8_t>{0, Display.GreyRampBase, MakeGreyTable(100, 0)[100], 255}));
    // A relief without rows or columns draws nothing.
    TRowPreview none = BeginRowPreview(HeaderFor({}, 1, 0, 0, 0, 0), 200, 200);
    EXPECT_FALSE(RowPreviewLine(none, 0, odd[0].data(), 4, line));
}

TEST(ReliefIndexWindow, TopRowGivesOneAndTheBottomRowRowsLessOne) {
    const TRows rows(10, std::vector<int16_t>(10, 0));
    const TReliefHeader h = HeaderFor(rows, 2, 100, 50, 0, 0);
    const TReliefIndexWindow w =
        ReliefIndexWindowOf(h, TH2RRecord{0, 100, 50}, TH2RRecord{0, 118, 68});
    EXPECT_EQ(w.FirstColumn, 0);
    EXPECT_EQ(w.LastColumn, 9);
    EXPECT_EQ(w.TopRow, 1);
    EXPECT_EQ(w.BottomRow, 9);
    EXPECT_EQ(HeightColourIndex(-5, 0, 1), 32);
    EXPECT_EQ(HeightColourIndex(100000, 0, 1), Gfx.PaletteSize);
}

TEST(ReliefInspection, GridPointsSlopesHeightsAndTheSection) {
    // 3 columns x 4 rows, pitch 2 mm, Z step 0.01 mm, from (10, 20).
    const TRows rows = {{0, 100, 200}, {0, 100, 200}, {50, 50, 50}, {0, 0, 0}};
    TReliefHeader h = HeaderFor(rows, 2, 10, 20, 0, 200);
    h.ZOffset = 1.5f;
    int32_t c, r;
    WorldToGridPoint(h, 10, 20 + 3 * 2, c, r);
    EXPECT_EQ(r, 0) << "the top row";
    float x, y;
    GridPointToWorld(h, 0, 0, x, y);
    EXPECT_FLOAT_EQ(y, 20 + 3 * 2.0f)
        << "a point on the top row lies at origin Y + (rows - 1) pitch";
    WorldToGridPoint(h, -100, -100, c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 3);
    const auto height = [&](int32_t cc, int32_t rr) { return rows[rr][cc]; };
    double a, b;
    ReliefSlopeAngles(h, height, 1, 0, a, b);
    EXPECT_NEAR(a, std::atan(-200 * 0.01 / 4.0) * 180 / 3.14159265358979, 1e-5)
        << "rising towards +X: negative";
    EXPECT_NEAR(b, 0, 1e-12);
    // One column: no neighbours, 0 degrees and no division by zero.
    const TRows column = {{5}, {7}};
    ReliefSlopeAngles(
        HeaderFor(column, 1, 0, 0, 5, 7), [&](int32_t cc, int32_t rr) { return column[rr][cc]; }, 0,
        0, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(std::isfinite(b));
    // Relative heights: the top is 0, everything else below it; absolute ones add the offset.
    EXPECT_DOUBLE_EQ(PickedHeightValue(h, 200, false), 0);
    EXPECT_LT(PickedHeightValue(h, 100, false), 0);
    EXPECT_NEAR(PickedHeightValue(h, 100, true), 2.5, 1e-6);
    EXPECT_EQ(ReadoutTextColour(Gfx.PaletteSize), 32);
    EXPECT_EQ(ReadoutTextColour(40), Gfx.PaletteSize);
    const std::string readout(FormatPickReadout(1, 2, -0.5, 10, -3).view());
    EXPECT_NE(readout.find("X="), std::string::npos);
    EXPECT_NE(readout.find("Z= -0.5000mm"), std::string::npos) << readout;
    EXPECT_NE(readout.find('\xB0'), std::string::npos);
    // The section of the top row: a move, then lines, Y from the heights.
    const auto contour = SectionContour(h, rows[0], 0);
    ASSERT_EQ(contour.size(), 3u);
    EXPECT_EQ(contour[0].Op, 11);
    EXPECT_EQ(contour[2].Op, 10);
    EXPECT_FLOAT_EQ(contour[2].X, 14);
    EXPECT_FLOAT_EQ(contour[2].Y, 22);
    TColumnTable table;
    BuildScaledColumnTable(20, 3, table, 2, 5); // 10 pixels per column
    const auto ys = SectionProfile(rows[0], table, 20, 0, 50, 0.1);
    EXPECT_EQ(ys[0], 50);
    EXPECT_EQ(ys[20], 30);
    EXPECT_EQ(SectionCursorPixel(table, 20, 0, 1), 5)
        << "pixel 5 still shows column 0 (half to even)";
}

// ---- In the CAD view -----------------------------------------------------------------------

TEST_F(ReliefView, EveryDisplayModeDrawsTheReliefThroughThePalette) {
    struct Case {
        uint8_t mode;
        const char* reference;
        int zeroColour; // the rim's colour, -1 when it is a grey of the ramp
    } cases[] = {
        {0, "tests/relief/data/ReliefMode0.png", -1},
        {1, "tests/relief/data/ReliefMode1.png", -1},
        {2, "tests/relief/data/ReliefMode2.png", -1},
        {3, "tests/relief/data/ReliefMode3.png", -1},
        {10, "tests/relief/data/ReliefMode10.png", 25},
        {11, "tests/relief/data/ReliefMode11.png", 10},
        {30, "tests/relief/data/ReliefMode30.png", 25},
        {31, "tests/relief/data/ReliefMode31.png", 10},
    };
    bool wrote = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Clear();
        SetMode(c.mode);
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        const uint32_t rim = PixelAt(21, 11), top = PixelAt(45, 25);
        if (c.zeroColour >= 0) EXPECT_EQ(rim, RasterRgb(c.zeroColour));
        if (c.mode < 2) {
            EXPECT_EQ(rim, RasterRgb(Display.GreyRampBase)) << "the lowest height is the darkest";
            EXPECT_EQ(top, RasterRgb(MakeGreyTable(1500, 0)[1500])) << "the top the brightest";
            EXPECT_GT(Red(top), Red(rim) + 100);
        }
        if (c.mode == 2) EXPECT_EQ(rim, RasterRgb(Gfx.PaletteSize)) << "flat is bright";
        if (!MatchReferencePicture(Host().Fb(), c.reference)) wrote = true;
    }
    // A mode that is not in the table draws no relief.
    Clear();
    const uint32_t before = PixelAt(45, 25);
    SetMode(7);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    EXPECT_EQ(PixelAt(45, 25), before);
    if (wrote) GTEST_SKIP() << "references written";
}

TEST_F(ReliefView, ASmallReliefIsDrawnShadedAsInGrey) {
    // A relief of 9 x 5 points (a small point import: its file is hardly more than its header), a
    // slope rising to the right with a bump, at a few pitches: shaded and as the slope image it
    // covers its screen rectangle as the grey display does, and nothing beyond it.
    TRows rows(5, std::vector<int16_t>(9));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c) rows[size_t(r)][size_t(c)] = int16_t(100 * c + (r == 2) * 300);
    for (float pitch : {5.0f, 1.0f, 0.25f}) {
        SCOPED_TRACE(pitch);
        const TReliefHeader h = HeaderFor(rows, pitch, 20, 10, 0, 1100);
        WriteFile(kWorkReliefFile, Bytes(h, rows));
        TReliefGrid grid;
        grid.Header = h, grid.Rows = rows;
        ASSERT_EQ(ShadeReliefGrid(grid, kReliefLight, false, {}), TShadeResult::Shaded);
        int lines = 0;
        MakeShadedGridLines(grid, CurrentReliefViewMapping(), -1,
                            [&](int32_t, int32_t, const uint8_t*, int32_t) { ++lines; });
        EXPECT_GT(lines, 0);
        // The points' screen rectangle, less a pixel at each side.
        int x1, y1, x2, y2;
        Screen(20, 10 + 4 * pitch, x1, y1);
        Screen(20 + 8 * pitch, 10, x2, y2);
        for (uint8_t mode : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(30)}) {
            SCOPED_TRACE(int(mode));
            Clear();
            const host::Framebuffer before = Host().Fb();
            SetMode(mode);
            DrawWorkRelief();
            int drawn = 0, inside = 0;
            for (int y = y1 + 1; y < y2; ++y)
                for (int x = x1 + 1; x < x2; ++x, ++inside)
                    drawn += Host().Fb().At(x, y) != before.At(x, y);
            EXPECT_GT(inside, 0);
            EXPECT_EQ(drawn, inside);
            // Nothing beyond the relief's right edge, half a pitch and two pixels on.
            int xr, yr;
            Screen(20 + 8.5f * pitch, 10 + 2 * pitch, xr, yr);
            EXPECT_EQ(Host().Fb().At(xr + 2, yr), before.At(xr + 2, yr));
        }
    }
}

TEST_F(ReliefView, TheShadedReliefIsDrawnAsLitAnewAfterEveryChangeToItsFile) {
    // The picture a shaded mode draws, against the relief lit directly and drawn: at the first
    // draw, at a redraw, after the file was written again at once at the same size, after another
    // file was renamed over it, and after another mode was drawn between.
    auto lit = [&](const TRows& rows, int16_t zeroColour) {
        Clear();
        TReliefGrid grid;
        grid.Header = header_, grid.Rows = rows;
        EXPECT_EQ(ShadeReliefGrid(grid, kReliefLight, zeroColour > 0, {}), TShadeResult::Shaded);
        DrawShadedGrid(grid, zeroColour);
        return Host().Fb().pixels;
    };
    auto drawn = [&] {
        Clear();
        DrawWorkRelief();
        return Host().Fb().pixels;
    };
    TRows raised = relief_;
    for (auto& row : raised)
        for (size_t c = 20; c < 60; ++c) row[c] = int16_t(row[c] + 300);
    SetMode(30);
    const auto dome = lit(relief_, 25);
    EXPECT_EQ(drawn(), dome);
    EXPECT_EQ(drawn(), dome);
    WriteFile(kWorkReliefFile, Bytes(header_, raised));
    const auto raisedPicture = lit(raised, 25);
    EXPECT_NE(raisedPicture, dome);
    EXPECT_EQ(drawn(), raisedPicture);
    WriteFile("NEW.TMR", Bytes(header_, relief_));
    std::filesystem::rename(Path("NEW.TMR"), Path(kWorkReliefFile));
    EXPECT_EQ(drawn(), dome);
    SetMode(3);
    EXPECT_EQ(drawn(), lit(relief_, -1));
    SetMode(30);
    EXPECT_EQ(drawn(), dome);
}

TEST_F(ReliefView, ReliefsNeverDrawnBeforeTakeOverTheBuffersOfOnesPushedOutAndDrawAsLit) {
    // Three reliefs of other sizes under their own names, drawn shaded in turn: the third takes
    // over the buffers of the first (larger), the first drawn again those of the second (smaller).
    // Each picture is that of its relief lit directly and drawn.
    TRows small(30, std::vector<int16_t>(50)), raised = relief_;
    for (size_t r = 0; r < small.size(); ++r)
        for (size_t c = 0; c < small[r].size(); ++c)
            small[r][c] = int16_t(40 * ((r * 7 + c * 3) % 11) + (c > 20 ? 400 : 0));
    for (auto& row : raised)
        for (size_t c = 30; c < row.size(); ++c) row[c] = int16_t(row[c] / 2 + 500);
    const struct {
        const char* name;
        const TRows& rows;
        float pitch;
    } reliefs[] = {{"A.TMR", relief_, 0.5f}, {"B.TMR", small, 1.0f}, {"C.TMR", raised, 0.5f}};
    for (const auto& r : reliefs)
        WriteFile(r.name, Bytes(HeaderFor(r.rows, r.pitch, 20, 10, 0, 1500), r.rows));
    for (const int16_t zeroColour : {int16_t(-1), int16_t(10)}) {
        for (const int k : {0, 1, 2, 0, 2, 1}) {
            SCOPED_TRACE(std::string(reliefs[k].name) + " zero colour " +
                         std::to_string(zeroColour));
            Clear();
            TReliefGrid grid;
            grid.Header = HeaderFor(reliefs[k].rows, reliefs[k].pitch, 20, 10, 0, 1500);
            grid.Rows = reliefs[k].rows;
            ASSERT_EQ(ShadeReliefGrid(grid, kReliefLight, zeroColour > 0, {}),
                      TShadeResult::Shaded);
            DrawShadedGrid(grid, zeroColour);
            const auto direct = Host().Fb().pixels;
            Clear();
            DrawShadedReliefFile(Path(reliefs[k].name).string(), zeroColour);
            EXPECT_EQ(Host().Fb().pixels, direct);
        }
    }
}

TEST_F(ReliefView, AShadedReliefWhoseHeightsCannotBeReadDrawsNothingAndKeepsNothing) {
    // The relief's header reads, its heights do not: the view is left as it was, and once they
    // read again the relief is drawn as lit directly (nothing of the failed draw kept).
    for (const uint8_t mode : {uint8_t(3), uint8_t(30)}) {
        SCOPED_TRACE(int(mode));
        const int16_t zeroColour = mode == 30 ? 25 : -1;
        SetMode(mode);
        Clear();
        const auto before = Host().Fb().pixels;
        host::InjectFileFault({host::FileOp::Read, kWorkReliefFile, EIO, -1, 1});
        DrawWorkRelief();
        host::ClearFileFaults();
        EXPECT_EQ(Host().Fb().pixels, before);
        TReliefGrid grid;
        grid.Header = header_, grid.Rows = relief_;
        ASSERT_EQ(ShadeReliefGrid(grid, kReliefLight, zeroColour > 0, {}), TShadeResult::Shaded);
        DrawShadedGrid(grid, zeroColour);
        const auto direct = Host().Fb().pixels;
        EXPECT_NE(direct, before);
        Clear();
        DrawWorkRelief();
        EXPECT_EQ(Host().Fb().pixels, direct);
    }
}

TEST_F(ReliefView, AnImportsRowsAppearFromTheTopLeftOfTheGraphicArea) {
    const int16_t screenMaxY = Win.ScreenMaxY;
    Win.ScreenMaxY = 1023;
    ScreenLayout.GraphicArea = TAreaRecord{1, 100, 100, 900, 500};
    ScreenLayout.SidePanelLeft = 903;
    ScreenLayout.MenuBarHeight = 51;
    const uint8_t base = Display.GreyRampBase;
    // 8 rows of 40 columns rising to the right: just under 20 pixels a point across.
    TRows rows(8, std::vector<int16_t>(40));
    for (auto& r : rows)
        for (int c = 0; c < 40; ++c) r[size_t(c)] = int16_t(100 * c);
    const TReliefHeader h = HeaderFor(rows, 0.5f, 0, 0, 0, 3900);
    TRowPreview p;
    BeginImportPreview(h, p);
    // The view shows the grid: 900 pixels across the side panel's left edge for 40 columns.
    EXPECT_FLOAT_EQ(View.ViewScaleX, 22.5f);
    EXPECT_FLOAT_EQ(View.ViewOriginX, 0.0f);
    const uint32_t background = Host().Fb().At(101, 101 + 8) & 0xFFFFFF;
    for (int r = 0; r < 8; ++r) DrawImportPreviewRow(p, r, rows[size_t(r)].data(), 40);
    EXPECT_EQ(p.Span, 799);
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Host().Fb().At(101, 101 + r) & 0xFFFFFF, RasterRgb(base)) << "the lowest left";
        EXPECT_EQ(Host().Fb().At(899, 101 + r) & 0xFFFFFF, RasterRgb(MakeGreyTable(3900, 0)[3900]))
            << "the highest right";
    }
    EXPECT_EQ(Host().Fb().At(101, 101 + 8) & 0xFFFFFF, background) << "no line past the rows";
    const bool same =
        MatchReferencePicture(Host().Fb(), "tests/relief/data/ReliefImportPreview.png");
    // A relief taller than the graphic area: one line a row down to the area's bottom, not over it.
    TRows tall(1000, std::vector<int16_t>(10, 0));
    BeginImportPreview(HeaderFor(tall, 0.5f, 0, 0, 0, 10), p);
    const uint32_t below = Host().Fb().At(101, 500) & 0xFFFFFF;
    for (int r = 0; r < 1000; ++r) DrawImportPreviewRow(p, r, tall[size_t(r)].data(), 10);
    EXPECT_EQ(p.Lines, 399);
    EXPECT_EQ(Host().Fb().At(101, 499) & 0xFFFFFF, RasterRgb(base));
    EXPECT_EQ(Host().Fb().At(101, 500) & 0xFFFFFF, below);
    Win.ScreenMaxY = screenMaxY;
    if (!same) GTEST_SKIP() << "reference written";
}

TEST_F(ReliefView, AReliefTooLargeToLightFallsBackToGrey) {
    // The header claims more rows than the file holds: only the rows that are there are loaded,
    // so a real relief of that size is needed for the fallback; it is checked on the grid.
    TReliefGrid huge;
    huge.Rows.resize(65535);
    huge.Header.Columns = 16384;
    EXPECT_EQ(ShadeReliefGrid(huge, kReliefLight, true, {}), TShadeResult::TooLarge);
    // A file whose stored heights lie below its header's lowest height draws at the dark end.
    TRows rows(4, std::vector<int16_t>(4, -32767));
    WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 5, 20, 10, 100, 200), rows));
    Clear();
    SetMode(0);
    DrawWorkRelief();
    EXPECT_EQ(PixelAt(27, 17), RasterRgb(Display.GreyRampBase));
}

TEST_F(ReliefView, BackgroundShadowAndOverlays) {
    // The working relief behind the drawing: layer 0's square lies over it.
    WriteSquareLayer();
    RefreshAllLayerCounts();
    InstallBackgroundDrawing();
    Params.ViewOptionFlags = 0x02;
    Params.BackPictureMode = 7;
    SetMode(1);
    Clear();
    RedrawFileInRect(Str255(""), View.WorkArea, 5);
    EXPECT_EQ(PixelAt(21, 11), RasterRgb(Display.GreyRampBase))
        << "the relief lies behind the drawing";
    const bool a = MatchReferencePicture(Host().Fb(), "tests/relief/data/ReliefBackground.png");
    // Lit as background when the display is shaded.
    EXPECT_FALSE(BackgroundShadingOn());
    SetMode(3);
    EXPECT_TRUE(BackgroundShadingOn());

    // The drop shadow along the right and the bottom edge.
    SetMode(0);
    Clear();
    DrawWorkRelief();
    DrawReliefShadow();
    int rx, ry, bx, by;
    Screen(80, 25, rx, ry);
    Screen(50, 10, bx, by);
    const uint32_t shadow = Host().Fb().At(rx + 2, ry) & 0xFFFFFF;
    EXPECT_EQ((shadow >> 16) & 0xFF, 80u) << "RGB(80, 80, 150)";
    EXPECT_EQ(shadow & 0xFF, 150u);
    EXPECT_EQ(Host().Fb().At(bx, by + 3) & 0xFFFFFF, shadow);
    const bool b = MatchReferencePicture(Host().Fb(), "tests/relief/data/ReliefShadow.png");

    // The overlays: the relief vector layer in colour 13, the element store in colour 11.
    WriteRecords(kVekArZw, {TVectorRecord{11, 25, 30, 0}, TVectorRecord{10, 75, 30, 0}});
    Clear();
    DrawReliefOverlays(); // switched off: nothing
    const uint32_t under = PixelAt(50, 30);
    ReliefDisplay.ReliefVec2Shown = 1;
    DrawReliefOverlays();
    int ox, oy;
    Screen(50, 30, ox, oy);
    const uint32_t drawn = Host().Fb().At(ox, oy) & 0xFFFFFF;
    EXPECT_NE(drawn, under) << "the element store is drawn once switched on";
    EXPECT_EQ(drawn & 0xFF, 255u) << "colour code 11 is RGB(0, 153, 255)";
    if (!a || !b) GTEST_SKIP() << "references written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
