// The automatic sign layout: the three width fits measured on the lines' frames, and the sign
// layout files ".SLA": their byte sizes, round trips, and the loader's refusal of files whose
// counts do not fit.
#include "text/AutoSign.h"
#include "tests/support/Paths.h"

#include "tests/vectordata/DrawingFileFixture.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SignWidthFit : public DrawingFileTest {
  protected:
    static float FrameWidth(TTextLine l) {
        ClearTextLineExtra(l.Frame);
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
        return std::hypot(l.Frame.P2X - l.Frame.P1X, l.Frame.P2Y - l.Frame.P1Y);
    }
    // Lines of the given texts and heights, width mode 'T' in the usable width (80 mm).
    static TTextLineSet Set(const std::vector<std::pair<const char*, float>>& lines) {
        TTextLineSet set;
        InitTextHeader(set.Header);
        for (const auto& [text, height] : lines) {
            TTextLine l;
            SetDefaultTextLine(l);
            l.Text = text;
            l.Height = height;
            l.WidthMode = 'T';
            l.Length = 80;
            ClearTextLineExtra(l.Frame);
            set.Lines.push_back(l);
        }
        return set;
    }
};

TEST_F(SignWidthFit, TheThreeModes) {
    TSignSettings s; // usable width 80
    s.LineCount = 2;
    s.SignCount = 2;
    const std::vector<std::pair<const char*, float>> lines = {
        {"A long line that needs far more room than eighty", 8},
        {"short", 8},
        {"medium", 4},
        {"tiny", 4}};

    // Mode 1: every line squeezed into the width by itself; short ones keep factor 1.
    s.FitMode = 1;
    TTextLineSet set = Set(lines);
    FitSignLineWidths(set, s, false);
    EXPECT_LE(FrameWidth(set.Lines[0]), 80 + 1e-2f);
    EXPECT_LT(+set.Lines[0].WidthFactor, 1.0f);
    EXPECT_EQ(+set.Lines[1].WidthFactor, 1.0f);

    // Mode 2, all lines together: one factor from the longest line, which then fills the width.
    s.FitMode = 2;
    s.FitScope = 2;
    set = Set(lines);
    FitSignLineWidths(set, s, false);
    const float f = set.Lines[0].WidthFactor;
    EXPECT_LT(f, 1.0f);
    for (const TTextLine& l : set.Lines) EXPECT_EQ(+l.WidthFactor, f);
    TTextLine natural = set.Lines[0];
    natural.WidthMode = 'V';
    EXPECT_NEAR(FrameWidth(natural), 80, 0.05f);
    // Mode 2 with every line shorter than the width writes nothing.
    set = Set({{"a", 4}, {"b", 4}});
    FitSignLineWidths(set, s, false);
    EXPECT_EQ(+set.Lines[0].WidthFactor, 1.0f);

    // Mode 3: the longest line of every letter height stretched or narrowed to the width.
    s.FitMode = 3;
    set = Set(lines);
    FitSignLineWidths(set, s, false);
    for (size_t i : {size_t{0}, size_t{2}}) {
        TTextLine l = set.Lines[i];
        l.WidthMode = 'V';
        EXPECT_NEAR(FrameWidth(l), 80, 0.05f) << i;
    }
    EXPECT_GT(+set.Lines[2].WidthFactor, 1.0f);
    EXPECT_EQ(+set.Lines[3].WidthFactor, +set.Lines[2].WidthFactor);

    // Scope 1 fits each sign's block of lines by itself.
    s.FitMode = 2;
    s.FitScope = 1;
    set = Set(lines);
    FitSignLineWidths(set, s, false);
    EXPECT_LT(+set.Lines[0].WidthFactor, 1.0f);
    EXPECT_EQ(+set.Lines[1].WidthFactor, +set.Lines[0].WidthFactor);
    EXPECT_EQ(+set.Lines[2].WidthFactor, 1.0f); // the second sign's lines fit as they are
}

TSignLayout Layout() {
    TSignSettings s;
    TSignLayout l;
    ResetSignLineTable(l.Lines, s);
    ResetColumnTable(l.Columns, s, 0.8f);
    SetColumnLetterShare(s, l.RowHeight, l.RowGap);
    return l;
}

TEST(SignLayoutFiles, SizesAndRoundTrips) {
    TSignSettings s;
    TSignLayout l = Layout();
    SetLineHeight(l.Lines, s, 1, 12);
    l.Columns[1].Alignment = 'R';
    struct Case {
        int kind;
        int16_t matrixKind;
        size_t size;
        int flags;
    };
    const Case cases[] = {
        {1, 0, 83 + 14 * 4, 1},
        {2, 0, 106 + 11 * 5, 2}, // the entry count is the row count
        {4, 0, 9 + 2 + 74 + 14 * 4 + 40, 133},
        {4, 1, 9 + 2 + 97 + 11 * 5 + 40, 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.matrixKind);
        l.MatrixKind = c.matrixKind;
        TSignSettings saved = s;
        saved.PlateWidth = 333, saved.BorderStyle = 4, saved.SignCount = 9;
        const std::string bytes = SignLayoutFileBytes(c.kind, saved, l);
        ASSERT_EQ(bytes.size(), +c.size);
        EXPECT_EQ(bytes[0], 8);
        TSignSettings read;
        read.LineCount = 1;
        TSignLayout into;
        into.MatrixKind = static_cast<int16_t>(1 - c.matrixKind);
        EXPECT_EQ(LoadSignLayoutBytes(bytes, read, into), +c.flags);
        if (c.flags & 1) {
            EXPECT_EQ(+read.LineCount, 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::memcmp(&into.Lines[static_cast<size_t>(i)],
                                      &l.Lines[static_cast<size_t>(i)], sizeof(TSignLineEntry)),
                          0);
            // The table loaded is the one its dialog will show.
            EXPECT_FALSE(into.ResetLines);
        }
        if (c.flags & 2) {
            EXPECT_EQ(+into.Columns[1].Alignment, 'R');
            EXPECT_EQ(+into.RowHeight, +l.RowHeight);
            EXPECT_FALSE(into.ResetColumns);
        }
        if (c.kind == 4) {
            EXPECT_EQ(+into.MatrixKind, +c.matrixKind);
            EXPECT_EQ(+read.PlateWidth, 333);
            EXPECT_EQ(+read.BorderStyle, 4);
            EXPECT_EQ(+read.SignCount, 9);
        }
    }
    // Nothing to save without the table.
    EXPECT_TRUE(SignLayoutFileBytes(2, s, TSignLayout{}).empty());
}

TEST(SignLayoutFiles, ColumnFilesHoldWhatTheyClaim) {
    TSignSettings s;
    TSignLayout l = Layout();
    // More rows than the column table has entries.
    s.Columns = 2, s.Rows = 150;
    l.Columns[0].Width = 17;
    const std::string bytes = SignLayoutFileBytes(2, s, l);
    ASSERT_EQ(bytes.size(), 106u + 11u * 150u);
    TSignSettings read;
    TSignLayout into;
    ASSERT_EQ(LoadSignLayoutBytes(bytes, read, into), 2);
    EXPECT_EQ(+read.Rows, 150);
    ASSERT_EQ(into.Columns.size(), static_cast<size_t>(kSignColumnEntries));
    EXPECT_EQ(+into.Columns[0].Width, 17);

    // Fewer rows than columns: only the leading columns come from the file.
    s.Columns = 4, s.Rows = 2;
    l.Columns[0].Width = 11, l.Columns[3].Width = 99;
    const std::string few = SignLayoutFileBytes(2, s, l);
    TSignLayout kept = Layout();
    kept.Columns[3].Width = 5;
    ASSERT_EQ(LoadSignLayoutBytes(few, read, kept), 2);
    EXPECT_EQ(+kept.Columns[0].Width, 11);
    EXPECT_EQ(+kept.Columns[3].Width, 5);
}

TEST(SignLayoutFiles, DamagedFilesChangeNothing) {
    TSignSettings s;
    TSignLayout l = Layout();
    const std::string lines = SignLayoutFileBytes(1, s, l);
    const std::string columns = SignLayoutFileBytes(2, s, l);
    auto withInt = [](std::string b, size_t at, int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    const Case cases[] = {
        {"other magic", "\x08TOLVAN_X" + lines.substr(9), 0},
        {"too short for the magic", lines.substr(0, 5), 0},
        {"cut short", lines.substr(0, lines.size() - 3), -1},
        {"trailing bytes", lines + "xx", -1},
        {"line count beyond the table", withInt(lines, 9 + 24, 5000), -1},
        {"line count 0", withInt(lines, 9 + 24, 0), -1},
        {"negative row count", withInt(columns, 9 + 28, -3), -1},
        {"more cells than lines", withInt(withInt(columns, 9 + 24, 100), 9 + 28, 41), -1},
        {"header only", lines.substr(0, 9), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSignSettings read;
        read.LineCount = 7;
        TSignLayout into = Layout();
        into.Lines[0].Height = 123;
        EXPECT_EQ(LoadSignLayoutBytes(c.bytes, read, into), +c.result);
        EXPECT_EQ(+read.LineCount, 7);
        EXPECT_EQ(+into.Lines[0].Height, 123);
    }
}

// A matrix file whose plate has no width and whose sign is infinitely high once read: the
// matrix holds no sign, instead of counting what cannot be counted.
TEST(SignLayoutFiles, AMatrixOfSizesThatCannotBeCountedHoldsNoSign) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) +
                         "/fuzz/regressions/signs/matrix-plate-of-no-width.sla",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    TSignSettings s;
    TSignLayout l;
    ASSERT_GT(LoadSignLayoutBytes(bytes.str(), s, l), 0);
    const TMatrixCapacity c = MatrixCapacity(s);
    EXPECT_GE(c.Columns, 0);
    EXPECT_GE(c.Rows, 0);
    EXPECT_LE(MatrixSignOrigins(s).size(), static_cast<size_t>(std::max(0, +s.SignCount)));
    struct Case {
        float plate, gap, width;
    };
    for (const Case k : {Case{1e30f, 0, 1e-30f}, Case{-5, 1, 1}, Case{100, -1, 1},
                         Case{std::numeric_limits<float>::quiet_NaN(), 1, 1}}) {
        TSignSettings m;
        m.PlateWidth = m.PlateHeight = k.plate;
        m.GapX = m.GapY = k.gap;
        m.Width = m.Height = k.width;
        m.SignCount = 1000000;
        const TMatrixCapacity d = MatrixCapacity(m);
        EXPECT_LE(d.Columns, kMaxSignLines);
        EXPECT_LE(d.Rows, kMaxSignLines);
        EXPECT_LE(MatrixSignOrigins(m).size(), static_cast<size_t>(d.Columns) * d.Rows);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
