// The text object mode's operations on the marked lines, checked on the store and on the lines'
// computed frames and rendered records: marking by point and rectangle, deleting, mirroring,
// moving, aligning on a line and to an object, property changes with restacking, fonts by
// height, another layer and the conversion into vectors, each undone where it takes an undo step.
#include "text/TextObjects.h"

#include "kernel/fonts/HZE_render.h"
#include "platform/FileUtils.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFileFixture.h"
#include "text/TextGeometry.h"
#include "text/TextWorkspace.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TextObjectsTest : public DrawingFileTest {
  protected:
    void Put(const std::vector<TTextLine>& lines) {
        PutTextLines(lines);
        LoadTextHeader();
        LoadTextObjectTable();
    }
    static std::vector<TTextLine> Stored() {
        LoadTextHeader();
        std::vector<TTextLine> lines(static_cast<size_t>(TextStore.DrawingHeader.LineCount));
        for (size_t i = 0; i < lines.size(); ++i)
            LoadTextLineParams(static_cast<int32_t>(i + 1), lines[i]);
        return lines;
    }
};

TEST_F(TextObjectsTest, MarkingByPointAndRectangleSkipsLinesWithoutTextAndKeepsTheOrder) {
    Put({Line("One", 0, 10, 10), Line("", 0, 40, 10), Line("Three", 0, 80, 10),
         Line("Four", 0, 80, 50)});
    EXPECT_FALSE(TextObjectPresent(2));
    ASSERT_TRUE(TextObjectPresent(3));
    // The frame of a present line is computed into its entry around its point.
    const TTextFrame& f = TextObjects.Entries[2].Frame;
    EXPECT_LE(std::min(+f.P1X, +f.P4X), 80.0f + 1e-3f);
    EXPECT_GT(std::max(+f.P2X, +f.P3X), 80.0f);

    // The nearest present line within the radius; the empty line 2 at (40, 10) is never found.
    EXPECT_EQ(NearestTextObject(41, 10, 5), 0);
    EXPECT_EQ(NearestTextObject(78, 12, 5), 3);
    EXPECT_EQ(NearestTextObject(78, 30, 5), 0);
    // The rectangle takes its edges and any corner order.
    MarkTextObjectsInRect(80, 60, 0, 10);
    EXPECT_EQ(TextObjects.Marked, (std::vector<uint16_t>{1, 3, 4}));
    // A marked line is not found again, and marking it twice changes nothing.
    EXPECT_EQ(NearestTextObject(80, 10, 5), 0);
    MarkTextObject(3);
    EXPECT_EQ(TextObjects.Marked.size(), 3u);
    UnmarkAllTextObjects();
    EXPECT_TRUE(TextObjects.Marked.empty());
    EXPECT_FALSE(TextObjectMarked(1));
    MarkTextObject(4);
    MarkAllTextObjects();
    EXPECT_EQ(TextObjects.Marked, (std::vector<uint16_t>{4, 1, 3}));
}

TEST_F(TextObjectsTest, MirroringTwiceRestoresAndDeletingEmptiesUntilCompacted) {
    Put({Line("Left", 0, 10, 10), Line("Right", 1, 60, 10), Line("Keep", 2, 10, 40)});
    MarkTextObject(1);
    MarkTextObject(2);
    const auto before = Stored();
    MirrorMarkedTextObjects();
    auto lines = Stored();
    EXPECT_EQ(+lines[0].WidthFactor, -before[0].WidthFactor);
    EXPECT_EQ(+lines[1].Length, -before[1].Length);
    EXPECT_EQ(+lines[2].WidthFactor, +before[2].WidthFactor);
    MirrorMarkedTextObjects();
    lines = Stored();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(+lines[i].WidthFactor, +before[i].WidthFactor);
        EXPECT_EQ(+lines[i].Length, +before[i].Length);
    }

    DeleteMarkedTextObjects();
    lines = Stored();
    ASSERT_EQ(lines.size(), 3u); // emptied, still counted until the store is compacted
    EXPECT_EQ(lines[0].Text.len, 0);
    EXPECT_EQ(lines[1].Text.len, 0);
    EXPECT_TRUE(TextObjects.Marked.empty());
    EXPECT_FALSE(TextObjectPresent(1));
    CompactTextLines();
    lines = Stored();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text.view(), "Keep");
    // The deletion is one undo step.
    ASSERT_TRUE(UndoRedo(0));
    lines = Stored();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text.view(), "Left");
    EXPECT_EQ(lines[1].Text.view(), "Right");
}

TEST_F(TextObjectsTest, MovingAndAligningWriteThePointsAndShiftTheFrames) {
    Put({Line("Alpha", 0, 10, 10), Line("Beta", 0, 30, 25), Line("Gamma", 0, 70, 40)});
    MarkTextObject(1);
    MarkTextObject(3);
    const TTextFrame before = TextObjects.Entries[2].Frame;
    ShiftMarkedTextFrames(5, -2);
    StoreMarkedTextPositions();
    auto lines = Stored();
    EXPECT_FLOAT_EQ(+lines[0].X, 15);
    EXPECT_FLOAT_EQ(+lines[0].Y, 8);
    EXPECT_FLOAT_EQ(+lines[1].X, 30);
    EXPECT_FLOAT_EQ(+lines[1].Y, 25);
    EXPECT_FLOAT_EQ(+lines[2].X, 75);
    EXPECT_FLOAT_EQ(+lines[2].Y, 38);
    const TTextFrame& after = TextObjects.Entries[2].Frame;
    EXPECT_NEAR(after.P1X - before.P1X, 5, 1e-3);
    EXPECT_NEAR(after.P3Y - before.P3Y, -2, 1e-3);

    // On one vertical line, then one horizontal line; the undo takes the last back.
    AlignMarkedTextObjectsAt(1, 50);
    lines = Stored();
    EXPECT_FLOAT_EQ(+lines[0].X, 50);
    EXPECT_FLOAT_EQ(+lines[2].X, 50);
    EXPECT_FLOAT_EQ(+lines[2].Y, 38);
    AlignMarkedTextObjectsAt(2, 20);
    lines = Stored();
    EXPECT_FLOAT_EQ(+lines[0].Y, 20);
    EXPECT_FLOAT_EQ(+lines[2].Y, 20);
    EXPECT_FLOAT_EQ(+lines[1].Y, 25);
    EXPECT_TRUE(TextObjects.Entries[0].X == 50.0f && TextObjects.Entries[0].Y == 20.0f);
    ASSERT_TRUE(UndoRedo(0));
    lines = Stored();
    EXPECT_FLOAT_EQ(+lines[0].Y, 8);
    EXPECT_FLOAT_EQ(+lines[2].Y, 38);
}

TEST_F(TextObjectsTest, PitchRestacksInMarkingOrderAndTheHeightFactorScalesEveryLine) {
    Put({Line("First", 0, 10, 50), Line("Second", 0, 90, 5), Line("Third", 0, 40, 30)});
    // Marked third, first, second: the first and the second follow the third.
    MarkTextObject(3);
    MarkTextObject(1);
    MarkTextObject(2);
    TTextPropertyTemplate t;
    LoadTextLineParams(3, t.Line);
    t.Line.LinePitch = 20;
    t.Changed[13] = 1;
    t.HeightFactor = 1.5f;
    ASSERT_TRUE(ApplyTextPropertyChanges(t));
    const auto lines = Stored();
    for (const TTextLine& l : lines) {
        EXPECT_FLOAT_EQ(+l.Height, 15.0f);
        EXPECT_FLOAT_EQ(+l.LinePitch, 20.0f);
    }
    EXPECT_FLOAT_EQ(+lines[2].X, 40); // the first marked stays
    EXPECT_FLOAT_EQ(+lines[2].Y, 30);
    EXPECT_TRUE(IsNextLineOfBlock(lines[2], lines[0]));
    EXPECT_TRUE(IsNextLineOfBlock(lines[0], lines[1]));
    // 2 x 15 mm below each other.
    EXPECT_NEAR(lines[2].Y - lines[0].Y, 30.0f, 1e-3);
    EXPECT_FLOAT_EQ(+TextObjects.Entries[1].Y, +lines[1].Y);

    // Nothing flagged and a factor of 1 change nothing.
    TTextPropertyTemplate none;
    EXPECT_FALSE(ApplyTextPropertyChanges(none));
}

TEST_F(TextObjectsTest, FlaggedFieldsAreCopiedFromTheTemplateOnly) {
    Put({Line("Aa", 0, 10, 10), Line("Bb", 1, 10, 40)});
    MarkTextObject(1);
    MarkTextObject(2);
    TTextPropertyTemplate t;
    LoadTextLineParams(1, t.Line);
    t.Line.Slant = 12, t.Line.Spacing = 4, t.Line.Layer = 7, t.Line.Angle = 33;
    t.Changed[7] = t.Changed[8] = 1; // slant and spacing, not the layer or the angle
    ASSERT_TRUE(ApplyTextPropertyChanges(t));
    const auto lines = Stored();
    EXPECT_FLOAT_EQ(+lines[1].Slant, 12);
    EXPECT_FLOAT_EQ(+lines[1].Spacing, 4);
    EXPECT_EQ(+lines[0].Layer, 0);
    EXPECT_EQ(+lines[1].Layer, 1);
    EXPECT_FLOAT_EQ(+lines[1].Angle, 0);
    EXPECT_FLOAT_EQ(+lines[1].Y, 40); // no restacking without the pitch
}

TEST_F(TextObjectsTest, FontsByHeightFollowTheTwoLimits) {
    std::vector<TTextLine> lines = {Line("a", 0, 0, 0), Line("b", 0, 0, 20), Line("c", 0, 0, 40),
                                    Line("d", 0, 0, 60)};
    lines[0].Height = 5, lines[1].Height = 7, lines[2].Height = 12, lines[3].Height = 10;
    Put(lines);
    MarkAllTextObjects();
    TFontsByHeight f;
    f.Height1 = 5, f.Height2 = 10;
    f.Font1 = "DUPLEX.HZE", f.Font2 = "GOTHIC.HZE", f.Font3 = "TRIPLEX.HZE";
    AssignFontsToMarked(f);
    const auto stored = Stored();
    EXPECT_EQ(stored[0].FontName.view(), "DUPLEX.HZE");
    EXPECT_EQ(stored[1].FontName.view(), "GOTHIC.HZE");
    EXPECT_EQ(stored[2].FontName.view(), "TRIPLEX.HZE");
    EXPECT_EQ(stored[3].FontName.view(), "GOTHIC.HZE"); // up to height 2, inclusive
    // The values keep their place in the settings.
    StoreFontsByHeight(f);
    const TFontsByHeight back = LoadFontsByHeight();
    EXPECT_FLOAT_EQ(+back.Height2, 10);
    EXPECT_EQ(back.Font3.view(), "TRIPLEX.HZE");
    // Each font stands behind its height, where the factory settings and the parameter checks
    // have it: height 1 at byte 130, font 1 at 134, height 2 at 147, fonts 2 and 3 at 151, 164.
    const std::vector<uint8_t> g = ReadParamGroupBytes(4);
    EXPECT_FLOAT_EQ(GetGroupField<float>(g, 130), 5);
    EXPECT_FLOAT_EQ(GetGroupField<float>(g, 147), 10);
    for (const auto& [at, name] : {std::pair<size_t, std::string>{134, "DUPLEX.HZE"},
                                   {151, "GOTHIC.HZE"},
                                   {164, "TRIPLEX.HZE"}})
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g[at + 1]), g[at]), name) << at;
}

TEST_F(TextObjectsTest, ASingleLineIsCentredOnAnObjectAlongTheShorterOffsetOnly) {
    // The object's centre 40 mm left of and 10 mm above the line's: only the height moves.
    Put({Line("Sign", 0, 100, 50)});
    MarkTextObject(1);
    float lx = 0, ly = 0;
    ASSERT_TRUE(MarkedTextCentre(lx, ly));
    const float cx = lx - 40, cy = ly + 10;
    float dx = cx - lx, dy = cy - ly;
    ASSERT_TRUE(ChooseAlignAxisAuto(dx, dy));
    EXPECT_EQ(dx, 0.0f);
    EXPECT_NE(dy, 0.0f);
    MoveMarkedTextBy(dx, dy, cx, cy);
    const TTextLine l = Stored()[0];
    EXPECT_FLOAT_EQ(+l.X, 100); // X kept
    EXPECT_EQ(+l.Alignment & 0xC0, 128);
    // The frame's middle on the object's height.
    TTextLine framed = l;
    ComputeTextLineFrame(TextStore.DrawingHeader, framed, framed.Frame, 13, 0, false);
    const TTextFrame& f = framed.Frame;
    EXPECT_NEAR((std::min(+f.P1Y, +f.P2Y) + std::max(+f.P3Y, +f.P4Y)) / 2, cy, 1e-3);
    // Offsets of like length leave the choice to the user.
    float ex = 10, ey = -9;
    EXPECT_FALSE(ChooseAlignAxisAuto(ex, ey));
    EXPECT_TRUE(ex == 10 && ey == -9);
}

TEST_F(TextObjectsTest, SeveralLinesMoveByTheOffsetAndChangeLayer) {
    Put({Line("Aa", 0, 10, 10), Line("Bb", 2, 10, 30), Line("Cc", 4, 50, 30)});
    MarkTextObject(1);
    MarkTextObject(2);
    MoveMarkedTextBy(3, 4, 0, 0);
    auto lines = Stored();
    EXPECT_FLOAT_EQ(+lines[0].X, 13);
    EXPECT_FLOAT_EQ(+lines[0].Y, 14);
    EXPECT_FLOAT_EQ(+lines[1].X, 13);
    EXPECT_FLOAT_EQ(+lines[1].Y, 34);
    EXPECT_EQ(+lines[0].Alignment, +Line("x", 0, 0, 0).Alignment);
    EXPECT_TRUE(MoveMarkedTextToLayer(2));
    lines = Stored();
    EXPECT_EQ(+lines[0].Layer, 2);
    EXPECT_EQ(+lines[1].Layer, 2);
    EXPECT_EQ(+lines[2].Layer, 4);
    EXPECT_FALSE(MoveMarkedTextToLayer(2));
}

TEST_F(TextObjectsTest, ConvertingRendersIntoTheTargetLayerAndCanDeleteTheLines) {
    Put({Line("Vector", 0, 10, 10), Line("Stay", 1, 10, 40)});
    DeleteFileIfExists(LayerFileName(3).view());
    ASSERT_FALSE(FileExistsWild(LayerFileName(3).view()));
    MarkTextObject(1);
    ConvertMarkedTextLines(false, 3);
    const std::vector<TVectorRecord> records = ReadRecords(DrawingLayerFileName(3));
    ASSERT_GT(records.size(), 10u);
    // Every record lies within the line's frame (a little margin for the strokes' ends).
    TTextLine l = Stored()[0];
    ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, 0, false);
    const TTextFrame& f = l.Frame;
    for (const TVectorRecord& r : records) {
        EXPECT_GE(+r.X, std::min(+f.P1X, +f.P4X) - 0.5f);
        EXPECT_LE(+r.X, std::max(+f.P2X, +f.P3X) + 0.5f);
        EXPECT_GE(+r.Y, std::min(+f.P1Y, +f.P2Y) - 0.5f);
        EXPECT_LE(+r.Y, std::max(+f.P3Y, +f.P4Y) + 0.5f);
    }
    EXPECT_EQ(Stored()[0].Text.view(), "Vector"); // kept

    // Each line into its own layer, the lines deleted; the undo brings layer and line back.
    MarkTextObject(2);
    UnmarkAllTextObjects();
    MarkTextObject(2);
    const size_t layer1 = ReadRecords(DrawingLayerFileName(1)).size();
    ConvertMarkedTextLines(true, -1000);
    EXPECT_GT(ReadRecords(DrawingLayerFileName(1)).size(), layer1 + 10);
    EXPECT_EQ(Stored()[1].Text.len, 0);
    EXPECT_TRUE(TextObjects.Marked.empty());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadRecords(DrawingLayerFileName(1)).size(), layer1);
    EXPECT_EQ(Stored()[1].Text.view(), "Stay");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
