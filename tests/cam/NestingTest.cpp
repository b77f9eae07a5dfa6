// Nesting: the part table, the raster search and score, the engine placing 50 parts on a plate
// without overlaps (checked on the parts' own outlines), a part that fits nowhere reported, the
// grouping of contours into parts, and the manual arrangement that keeps every record.
#include "cam/nest/Nesting.h"

#include "frame/ParamLoad.h"
#include "kernel/ToolTable.h"
#include "platform/FileUtils.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"
#include "state/TextRecords.h"
#include "state/WorkFiles.h"
#include "tests/support/LayerListClicks.h"
#include "tests/support/Reference.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/TextLineStore_bulk.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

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

// The nesting dialog's help pictures: the sheet margin, the rotation step and the raster (for
// the accuracy, the order and the sheet size) come from the picture archive, each drawn above
// the rows while its item is edited.
TEST_F(Nesting, TheDialogShowsAHelpPictureForEachItem) {
    for (const char* name : {"Nesting_1.GIF", "Nesting_2.GIF", "Nesting_3.GIF"}) {
        EXPECT_TRUE(ExtractArchivePicture(Str255("TLVBild.DAT"), Str255(name), Str255("PIC.GIF")))
            << name;
        EXPECT_GT(FileSizeBytes("PIC.GIF"), 100) << name;
    }
    WriteGroup(settings);
    std::vector<host::Framebuffer> shown;
    const auto look = [&] {
        Host().ScriptWait(30);
        Host().ScriptCall([&] { shown.push_back(host::Current().Fb()); });
    };
    Host().ScriptWait(50);
    for (int item = 1; item <= 8; ++item) {
        if (item >= 3) look(); // items 3 to 8: the offset, margin, rotation, accuracy, order, size
        Host().ScriptWait(20);
        if (item == 8)
            Host().ScriptKey(Key(host::VkEscape, 1));
        else if (item >= 5)
            Host().ScriptKey(Key(host::VkTab, 15)); // past a choice without opening its list
        else
            Host().ScriptKey(Key(host::VkReturn, 28));
    }
    EditNestingSettings();
    ASSERT_EQ(shown.size(), 6u);
    // The picture's place: where the margin's picture shows its paper.
    const host::Framebuffer& margin = shown[1];
    int x1 = margin.width, y1 = margin.height, x2 = -1, y2 = -1;
    for (int y = 0; y < margin.height; ++y)
        for (int x = 0; x < margin.width; ++x)
            if ((margin.At(x, y) & 0xFFFFFF) == 0xF5FAFA ||
                (margin.At(x, y) & 0xFFFFFF) == 0xFAFAF5)
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x),
                y2 = std::max(y2, y);
    ASSERT_GT(x2 - x1, 150) << "a picture on its paper";
    ASSERT_GT(y2 - y1, 100);
    {
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        host::Framebuffer part;
        part.Resize(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                part.pixels[static_cast<size_t>(y * w + x)] = margin.At(x1 + x, y1 + y);
        MatchReferencePicture(part, "tests/cam/data/NestingMarginPicture.png");
    }
    const auto differ = [&](const host::Framebuffer& a, const host::Framebuffer& b) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    };
    EXPECT_GT(differ(shown[0], shown[1]), 1000) << "the margin's picture after the offset's";
    EXPECT_GT(differ(shown[1], shown[2]), 1000) << "the rotation's after the margin's";
    EXPECT_GT(differ(shown[2], shown[3]), 1000) << "the raster's after the rotation's";
    EXPECT_EQ(differ(shown[3], shown[4]), 0) << "the same raster for the order";
    EXPECT_EQ(differ(shown[4], shown[5]), 0) << "and for the sheet size";
}

// Placing a whole layer: the layer picked from the list follows the mouse, turns by 30 degrees
// with F3 and is put down by a click; its text objects move and turn with it (reference point
// and angle), those of the other layers stay. One undo gives everything back.
TEST_F(Nesting, PlacingAWholeLayerMovesItsTextObjectsToo) {
    PutLayer(0, Rect(200, 150, 5, 5));
    PutLayer(2, Rect(10, 10, 20, 10));
    LoadTextHeader();
    struct TText {
        const char* text;
        uint16_t layer;
        float x, y, angle;
    };
    const TText texts[] = {{"AB", 2, 12, 15, 0}, {"CD", 0, 50, 50, 0}, {"EF", 2, 25, 12, 10}};
    {
        TTextHeader& h = TextStore.DrawingHeader;
        h.LineCount = 3;
        std::string bytes(reinterpret_cast<const char*>(&h), kTextHeaderSize);
        for (const TText& t : texts) {
            TTextLine l;
            l.Text = t.text, l.Layer = t.layer, l.X = t.x, l.Y = t.y, l.Angle = t.angle;
            ClearTextLineExtra(l.Frame);
            bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
        }
        WriteFile(kTextLinesFile, bytes);
    }
    LayerFiles.ActiveLayer = 0;
    const std::string layer0 = ReadFile(Layer(0)), layer2 = ReadFile(Layer(2)),
                      store = ReadFile(kTextLinesFile);
    ScriptLayerListClick(Host(), 2);
    int sx, sy;
    Screen(120, 80, sx, sy);
    Host().ScriptMouseMove(sx, sy);
    Host().ScriptWait(30);
    PressKey(host::VkF1 + 2, 61); // F3: +30 degrees
    Host().ScriptWait(30);
    ScriptClick(150, 100); // put down on the press
    PlaceWholeLayer();
    EXPECT_EQ(LayerFiles.ActiveLayer, 0) << "the active layer stays";
    EXPECT_EQ(ReadFile(Layer(0)), layer0);

    // The motion of the layer, from its first edge: where its start went and how it turned.
    const std::vector<TVectorRecord> before = Rect(10, 10, 20, 10), after = ReadRecords(Layer(2));
    ASSERT_EQ(after.size(), before.size());
    const double turn = std::atan2(after[1].Y - after[0].Y, after[1].X - after[0].X);
    EXPECT_NEAR(turn, M_PI / 6, 1e-4) << "turned by 30 degrees";
    const auto moved = [&](double x, double y, double& mx, double& my) {
        const double dx = x - before[0].X, dy = y - before[0].Y;
        mx = after[0].X + dx * std::cos(turn) - dy * std::sin(turn);
        my = after[0].Y + dx * std::sin(turn) + dy * std::cos(turn);
    };
    for (size_t i = 0; i < after.size(); ++i) {
        double mx, my;
        moved(before[i].X, before[i].Y, mx, my);
        EXPECT_NEAR(after[i].X, mx, 1e-3) << i;
        EXPECT_NEAR(after[i].Y, my, 1e-3) << i;
    }
    EXPECT_GT(std::hypot(after[0].X - 10, after[0].Y - 10), 50) << "the layer moved";
    const std::vector<TTextLine> lines = ReadAllTextLines();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(texts[k].text);
        double x = texts[k].x, y = texts[k].y, angle = texts[k].angle;
        if (texts[k].layer == 2) moved(texts[k].x, texts[k].y, x, y), angle += 30;
        EXPECT_NEAR(lines[k].X, x, 1e-3);
        EXPECT_NEAR(lines[k].Y, y, 1e-3);
        EXPECT_NEAR(lines[k].Angle, angle, 1e-3);
        EXPECT_EQ(lines[k].Text.view(), texts[k].text);
    }

    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(2)), layer2);
    EXPECT_EQ(ReadFile(Layer(0)), layer0);
    const std::vector<TTextLine> undone = ReadAllTextLines();
    ASSERT_EQ(undone.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(undone[k].X, texts[k].x);
        EXPECT_FLOAT_EQ(undone[k].Angle, texts[k].angle);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
