// Nesting: the part table, the raster search and score, the engine placing 50 parts on a plate
// without overlaps (checked on the parts' own outlines), a part that fits nowhere reported, the
// grouping of contours into parts, and the manual arrangement that keeps every record.
#include "cam/nest/Nesting.h"

#include "frame/ParamLoad.h"
#include "kernel/ToolTable.h"
#include "platform/FileUtils.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace {

std::vector<TVectorRecord> Rect(float x, float y, float w, float h) {
    return {R(11, x, y), R(10, x + w, y), R(10, x + w, y + h), R(10, x, y + h), R(10, x, y)};
}

// The part file of rectangles: a separator before each.
std::vector<TVectorRecord> PartFile(const std::vector<std::pair<float, float>>& sizes) {
    std::vector<TVectorRecord> v;
    float x = 0;
    for (auto [w, h] : sizes) {
        v.push_back(R(128, -1));
        auto r = Rect(x, 0, w, h);
        v.insert(v.end(), r.begin(), r.end());
        x += w + 5;
    }
    return v;
}

TEST(PartTable, PartsAreTheirRecordsBetweenSeparatorsAndShortGroupsJoinTheNext) {
    std::vector<TVectorRecord> v = PartFile({{10, 5}, {4, 8}});
    // Two records before the second part: too few for a part of their own.
    v.insert(v.begin() + 6, {R(128, -1), R(11, 1, 1), R(12, 2, 2, 3)});
    std::vector<TPartEntry> table;
    const int32_t last = BuildPartTable(v, table);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(table[0].State, 1);
    EXPECT_EQ(+table[0].Count, 5);
    EXPECT_FLOAT_EQ(+table[0].Area, 50);
    EXPECT_EQ(table[1].State, 0) << "a group of two records is no part";
    EXPECT_EQ(table[2].State, 1);
    EXPECT_EQ(+table[2].Count, 7);
    EXPECT_FLOAT_EQ(+table[2].Width, 18) << "the two records joined it";
    EXPECT_EQ(v[8].Op, OpLine) << "op 12 is read as a line";
}

TEST(NestRaster, ThePartGoesLowestThenLeftmostAndNeverIntoTheLastRowOrColumn) {
    TNestRaster sheet, part;
    ASSERT_TRUE(CreateNestRaster(sheet, 0, 0, 10, 6, 1));
    ASSERT_TRUE(CreateNestRaster(part, 0, 0, 3, 2, 1));
    EXPECT_EQ(sheet.Columns, 10);
    EXPECT_EQ(sheet.Rows, 6);
    std::fill(part.Cells.begin(), part.Cells.end(), kNestCellFull);
    int32_t row, column;
    ASSERT_TRUE(FindFreePosition(sheet, part, 1, row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    CommitPart(sheet, part, row, column);
    ASSERT_TRUE(FindFreePosition(sheet, part, 1, row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 3);
    // With a search step of 2 the next free column is 4.
    ASSERT_TRUE(FindFreePosition(sheet, part, 2, row, column));
    EXPECT_EQ(column, 4);
    EXPECT_EQ(ScorePlacement(sheet, part, 0, 3), 5 + 5) << "empty rows count 0";
    // A part as tall as the sheet does not fit: the last row stays free.
    TNestRaster tall;
    ASSERT_TRUE(CreateNestRaster(tall, 0, 0, 1, 6, 1));
    std::fill(tall.Cells.begin(), tall.Cells.end(), kNestCellFull);
    EXPECT_FALSE(FindFreePosition(sheet, tall, 1, row, column));
    float w, h;
    SheetUse(sheet, w, h);
    EXPECT_FLOAT_EQ(h, 2.0f / 6 * 100);
    // A raster of more than 32768 cells a side is refused.
    TNestRaster huge;
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_FALSE(CreateNestRaster(huge, 0, 0, 40000, 1, 1));
    EXPECT_EQ(PendingErrorCode, NestRasterTooLarge);
    PendingErrorCode = Code(ErrorCode::None);
}

TEST(NestRaster, APartWithAHoleLeavesTheHoleFree) {
    TNestRaster r;
    ASSERT_TRUE(CreateNestRaster(r, 0, 0, 20, 20, 1));
    auto outer = Rect(0, 0, 20, 20);
    auto hole = Rect(5, 5, 10, 10);
    std::vector<TVectorRecord> v = outer;
    v.insert(v.end(), hole.begin(), hole.end());
    RasterizePart(r, v, static_cast<int32_t>(v.size()), {{1, 0, 0}, {5, 20, 20}});
    EXPECT_EQ(r.Row(2)[2], kNestCellFull);
    EXPECT_EQ(r.Row(10)[10], 0) << "inside the hole";
    EXPECT_EQ(r.Row(10)[2], kNestCellFull);
}

class Nesting : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 300.0f, 200.0f}};
        SetWorldWindow(View.WorkArea);
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FrS = 1, t.SnR = 1, t.FEt = 1, t.WSt = 1, t.FWi = 0, t.FrK = 0;
        PutTool(t, 7);
        settings.Tool = 7, settings.TargetLayer = 2, settings.ContourOffset = 0.5f;
        settings.Margin = 3, settings.RotationStep = 3, settings.Accuracy = 2;
        settings.SearchStep = 3, settings.SheetSize = 1, settings.Order = 1;
    }
    // The placed parts of a file: their closed outlines.
    static std::vector<std::vector<TVectorRecord>> Outlines(const std::vector<TVectorRecord>& v) {
        std::vector<std::vector<TVectorRecord>> out;
        for (const TVectorRecord& r : v) {
            if (r.Op == OpMove) out.push_back({});
            if (!out.empty() && (r.Op == OpMove || r.Op == OpLine)) out.back().push_back(r);
        }
        return out;
    }
    TNestingSettings settings{};
};

TEST_F(Nesting, FiftyPartsArePlacedOnThePlateWithoutOverlapsKeepingTheirDistance) {
    std::vector<std::pair<float, float>> sizes;
    for (int k = 0; k < 50; ++k) sizes.push_back({8.0f + (k * 7) % 23, 5.0f + (k * 5) % 17});
    std::vector<TVectorRecord> v = PartFile(sizes);
    std::vector<TPartEntry> table;
    const int32_t last = BuildPartTable(v, table);
    ASSERT_EQ(last, 49);
    CreateEmptyFile(DrawingLayerFileName(2));
    const TExtentsPairH2R sheet{{1, 0, 0}, {5, 300 - 6, 200 - 6}};
    const TNestResult r =
        RunNestingEngine(settings, v, table, last, sheet, 2, Str255(DrawingLayerFileName(2)));
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(r.Placed, 50);
    EXPECT_EQ(r.Unplaced, 0);
    const auto placed = Outlines(ReadRecords(Layer(2)));
    ASSERT_EQ(placed.size(), 50u);
    // Every part inside the sheet frame; no two parts closer than the tool's width and offset.
    std::vector<TExtentsPairH2R> boxes;
    double area = 0;
    for (const auto& p : placed) {
        TExtentsPairH2R b{{1, 1e9f, 1e9f}, {5, -1e9f, -1e9f}};
        for (const TVectorRecord& q : p) {
            b.Min.X = std::min(+b.Min.X, +q.X), b.Min.Y = std::min(+b.Min.Y, +q.Y);
            b.Max.X = std::max(+b.Max.X, +q.X), b.Max.Y = std::max(+b.Max.Y, +q.Y);
        }
        EXPECT_GE(+b.Min.X, 3 - 1e-3);
        EXPECT_GE(+b.Min.Y, 3 - 1e-3);
        EXPECT_LE(+b.Max.X, 297 + 1e-3);
        EXPECT_LE(+b.Max.Y, 197 + 1e-3);
        boxes.push_back(b);
        area += (b.Max.X - b.Min.X) * (b.Max.Y - b.Min.Y);
    }
    // Rotations by 90 degrees keep rectangles axis-parallel: their boxes are the parts.
    const float gap = 2 * 1 + 0.5f - 0.2f; // the enlargement, less a raster cell's rounding
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            const float dx = std::max(a.Min.X - b.Max.X, b.Min.X - a.Max.X);
            const float dy = std::max(a.Min.Y - b.Max.Y, b.Min.Y - a.Max.Y);
            EXPECT_GE(std::max(dx, dy), gap) << "parts " << i << " and " << j;
        }
    double expected = 0;
    for (auto [w, h] : sizes) expected += w * h;
    EXPECT_NEAR(area, expected, 1e-2) << "every part keeps its size";
}

TEST_F(Nesting, APartThatFitsNowhereIsReportedWithThePartsPlacedBeforeIt) {
    std::vector<TVectorRecord> v = PartFile({{20, 20}, {400, 10}, {5, 5}});
    std::vector<TPartEntry> table;
    const int32_t last = BuildPartTable(v, table);
    CreateEmptyFile(DrawingLayerFileName(2));
    const TNestResult r = RunNestingEngine(settings, v, table, last, {{1, 0, 0}, {5, 294, 194}}, 0,
                                           Str255(DrawingLayerFileName(2)));
    EXPECT_EQ(PendingErrorCode, NestPartFitsNowhere);
    EXPECT_EQ(r.Placed, 0) << "the longest part comes first and fits nowhere";
    EXPECT_EQ(r.Unplaced, 3);
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(Nesting, ContoursAreGroupedIntoPartsWithTheirHoles) {
    std::vector<TVectorRecord> v = Rect(10, 10, 30, 30);
    auto hole = Rect(20, 20, 5, 5);
    auto other = Rect(100, 10, 10, 10);
    v.insert(v.end(), hole.begin(), hole.end());
    v.insert(v.end(), other.begin(), other.end());
    WriteRecords(kVekAR1, v);
    CreateEmptyFile(kVekAR2);
    WritePartFile(kVekAR1, kVekAR2, false, {});
    std::vector<TVectorRecord> parts = ReadRecords(kVekAR2);
    int separators = 0, lines = 0;
    for (const TVectorRecord& r : parts) separators += r.Op == OpLayer, lines += r.Op != OpLayer;
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(lines, 15);
    std::vector<TPartEntry> table;
    BuildPartTable(parts, table);
    EXPECT_FLOAT_EQ(table[0].Width + table[1].Width, 40) << "the hole stays with its part";
    EXPECT_FALSE(std::filesystem::exists(Path(kVekARH01))) << "work files are deleted";
}

TEST_F(Nesting, TheManualArrangementMovesAPartAndKeepsEveryOtherRecord) {
    // A square with a hole, an arc element, a point and a marker, and a second square.
    std::vector<TVectorRecord> v = Rect(10, 10, 10, 10);
    auto hole = Rect(13, 13, 2, 2);
    v.insert(v.end(), hole.begin(), hole.end());
    v.push_back(R(OpArc, 2, 0.5f, 1));
    v.push_back(R(OpPoint, 30, 30));
    v.push_back(R(OpSetting, 7, 7, 7));
    auto second = Rect(50, 10, 5, 5);
    v.insert(v.end(), second.begin(), second.end());
    std::vector<TArrangedPart> parts = CollectParts(v);
    ASSERT_EQ(parts.size(), 3u) << "the square with its hole, the point, the second square";
    EXPECT_EQ(parts[0].Paths.size(), 2u);
    std::vector<TVectorRecord> moved = v;
    MoveArrangedPart(moved, parts[0], 5, -2);
    ASSERT_EQ(moved.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(moved[i].Op, v[i].Op);
        const bool inPart = i < 10;
        EXPECT_FLOAT_EQ(+moved[i].X, v[i].X + (inPart ? 5 : 0)) << i;
        EXPECT_FLOAT_EQ(+moved[i].Y, v[i].Y + (inPart ? -2 : 0)) << i;
    }
    EXPECT_FLOAT_EQ(+moved[10].X, 2) << "the arc's radius stays";
    TurnArrangedPart(moved, parts[0], static_cast<float>(M_PI / 2));
    EXPECT_NEAR(+moved[10].Y, 0.5 + M_PI / 2, 1e-5) << "the arc turns with its part";
    EXPECT_NEAR(+moved[0].X, 15, 1e-4) << "the start point stays";

    // The same by the mouse: the part picked at its start, dragged, and the arrangement ended.
    PutLayer(0, v);
    ScriptDrag(10, 10, 30, 35);
    Host().ScriptWait(30);
    ScriptClick(80, 40, host::MouseButton::Right);
    ArrangePartsInLayer();
    const std::vector<TVectorRecord> after = ReadRecords(Layer(0));
    ASSERT_EQ(after.size(), v.size());
    const float dx = after[0].X - 10, dy = after[0].Y - 10;
    EXPECT_GT(std::hypot(dx, dy), 10) << "the part moved";
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(after[i].Op, v[i].Op);
        if (i >= 10) {
            EXPECT_FLOAT_EQ(+after[i].X, +v[i].X) << i;
        } else if (i >= 1) {
            EXPECT_NEAR(after[i].X - v[i].X, dx, 1e-3) << i;
        }
    }
}

} // namespace
} // namespace vumo::test
