// The path files of multi-tool clearing: the tool files, a large and a small tool clearing a
// pocket with a narrow slot (checked geometrically: the large tool keeps its radius from the
// walls, the small one cuts only the slot, where the flank of the V-tool reaches both walls),
// the corner strokes of a V-tool, the start points of closed paths and the removal of stray
// stubs.
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "cam/milling/MultiToolClearing.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "platform/HGRAF.h"
#include "platform/ParamDefaults.h"
#include "state/ErrorCodes.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class MultiToolClearing : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        SetDefaultParams(); // the tool table and the markers live in the parameter image
    }
    static std::string ToolFile(int n) { return ToolLayerFileName(n); }
    static TStampToolSlot Slot(int16_t index, float depth, float tip, float flank, float width,
                               char role) {
        return TStampToolSlot{index, 3, depth, 0, tip, flank, 0, width, role};
    }
    // The tool-table entry k with values that tell it apart.
    static void PutNumberedTool(int16_t k) {
        TToolRecord t{};
        InitToolRecord(t, 0);
        t.SnR = 1.0f + static_cast<float>(k);
        t.FEt = 0.5f + static_cast<float>(k);
        PutTool(t, k);
    }
    // The records behind the tool block.
    std::vector<TVectorRecord> Paths(int n) {
        std::vector<TVectorRecord> recs = ReadRecords(ToolFile(n));
        if (recs.size() < static_cast<size_t>(kToolBlockHead)) return {};
        return std::vector<TVectorRecord>(recs.begin() + kToolBlockHead, recs.end());
    }
    std::vector<TVectorRecord> Block(const TToolRecord& tool, int n) {
        TToolBlock b{};
        FillToolBlock(static_cast<uint16_t>(n), tool, b, PathKindMultiTool);
        return std::vector<TVectorRecord>(b.Rec, b.Rec + kToolBlockHead);
    }
};

TEST_F(MultiToolClearing, ToolFilesForTheSlotsUpToTheFirstEmptyOneAndTheChosenSlot) {
    for (int16_t k = 0; k < 4; ++k) PutNumberedTool(k);
    for (int n = 0; n < kToolFileCount; ++n) WriteRecords(ToolFile(n), std::vector{R(OpMove)});
    TStampToolSlot slots[kToolSetSlots];
    for (TStampToolSlot& s : slots) s = Slot(-1, 0, 0, 0, 0, '2');
    slots[0].Index = 2;
    slots[1].Index = 3;
    slots[3].Index = 1; // behind the first empty slot: not written
    PrepareSlotToolFiles(slots, 1);
    TToolRecord t2{}, t3{};
    GetTool(2, t2);
    GetTool(3, t3);
    const auto same = [](const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameRecord);
    };
    EXPECT_TRUE(same(ReadRecords(ToolFile(0)), Block(t2, 0)));
    EXPECT_TRUE(same(ReadRecords(ToolFile(1)), Block(t3, 1)));
    EXPECT_TRUE(same(ReadRecords(ToolFile(10)), Block(t3, 10)));
    for (int n : {2, 3, 4, 9, 11, 15}) EXPECT_TRUE(ReadRecords(ToolFile(n)).empty()) << n;
    // What the block carries: the entry, the kind and the tool's values, readable again.
    const auto block = ReadRecords(ToolFile(10));
    EXPECT_EQ(RecordZInt(block[3]), 10);
    EXPECT_EQ(+block[9].Op, OpTool6);
    EXPECT_EQ(+block[9].X, 10.0f);
    EXPECT_EQ(+block[9].Y, 0.0f); // not split into passes yet
    TToolRecord back{};
    ToolFromBlock(*reinterpret_cast<const TToolBlock*>(block.data()), back);
    EXPECT_EQ(+back.SnR, +t3.SnR);
    EXPECT_EQ(+back.FEt, +t3.FEt);

    // An empty chosen slot writes no file 10.
    PrepareSlotToolFiles(slots, 2);
    EXPECT_TRUE(ReadRecords(ToolFile(10)).empty());
}

TEST_F(MultiToolClearing, ALargeAndASmallToolClearAPocketWithANarrowSlot) {
    // A pocket 30 x 20 with a slot 1.2 wide and 10 long in its right side.
    const Polyline pocket =
        Closed({{0, 0}, {30, 0}, {30, 9.4}, {40, 9.4}, {40, 10.6}, {30, 10.6}, {30, 20}, {0, 20}});
    WriteRecords("RAW.TMP", RecordsOf({pocket}));
    CreateEmptyFile("POCKET.TMP");
    OrientPathsAppend("RAW.TMP", "POCKET.TMP", 0, false, true, NoProgress());
    const std::vector<Polyline> walls = {pocket};
    TCorrectionSettings settings{};
    InitCorrectionSettings(settings);

    // The large tool: a flat cutter of radius 1.5. The small one: a V-tool of 30 degrees with a
    // tip of 0.1 that at its depth of 2.5 is as wide as the large one, cutting only what lies
    // above its full depth.
    const float R = 1.5f, tip = 0.1f, flank = 30, depth = 2.5f;
    const float W = tip + depth * static_cast<float>(std::tan(flank * kPi / 180));
    const TStampToolSlot large = Slot(0, depth, R, 0, R, '2');
    const TStampToolSlot small = Slot(1, depth, tip, flank, W, 'A');
    for (int16_t k = 0; k < 2; ++k) PutNumberedTool(k);
    TStampToolSlot slots[kToolSetSlots];
    for (TStampToolSlot& s : slots) s = Slot(-1, 0, 0, 0, 0, '2');
    slots[0] = large;
    slots[1] = small;
    PrepareSlotToolFiles(slots, 0);

    const float m = OffsetWorkDistanceNoBox(std::max(R, W));
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("POCKET.TMP", settings.GL, m, settings.A2 * static_cast<float>(kPi / 180),
                   kOffsetNoSharpCorners);
    ASSERT_EQ(PendingErrorCode, 0);
    OffsetWithRetries(kVekAR8, settings.GL, -1, R, m);
    ASSERT_EQ(PendingErrorCode, 0);
    CopyOrAppendFile(kVekAR8, WLayerFileName(0).view(), true);
    WriteDepthOffset(WLayerFileName(1).view(), settings.GL, small, 0, m);
    ASSERT_EQ(PendingErrorCode, 0);
    CreateEmptyFile("RINGS.TMP");
    ClearByOffsets("RINGS.TMP", "", true, -1, TExtentsPairH2R{}, settings, 2 * R, 0.8f * R, R, m);
    ASSERT_EQ(PendingErrorCode, 0);
    CopyOrAppendFile("RINGS.TMP", WLayerFileName(0).view(), true);

    // The large tool keeps its radius from every wall, so it never enters the slot, and it
    // reaches every place of the pocket where it fits.
    const std::vector<Polyline> bigPaths = PathsOf(Paths(0));
    ASSERT_FALSE(bigPaths.empty());
    for (const Pt& p : Samples(bigPaths, 0.1)) ASSERT_GE(DistanceTo(p, walls), R - 0.01);
    int missed = 0;
    for (double x = 0.25; x < 30; x += 0.5)
        for (double y = 0.25; y < 20; y += 0.5)
            if (DistanceTo({x, y}, walls) >= R && DistanceTo({x, y}, bigPaths) > R + 0.05) ++missed;
    EXPECT_EQ(missed, 0);

    // The small tool cuts only the rest: along the middle of the slot, below the surface but
    // above its full depth, at the depth where its flank touches both walls (0.6 from each).
    const std::vector<TVectorRecord> rest = Paths(1);
    ASSERT_FALSE(rest.empty());
    const double expectedZ = (0.6 - tip) / std::tan(flank * kPi / 180);
    double reach = 0;
    for (const TVectorRecord& r : rest) {
        EXPECT_GE(+r.X, 30 - W) << r.X << " " << r.Y;
        EXPECT_NEAR(+r.Y, 10.0, 0.01);
        EXPECT_LT(+r.Z, depth - 0.01);
        if (r.Op == OpLine3D && r.X > 31 && r.X < 38.5) {
            EXPECT_NEAR(+r.Z, expectedZ, 0.01);
        }
        reach = std::max<double>(reach, r.X);
    }
    // It reaches the end of the slot as far as its tip allows.
    EXPECT_GE(reach, 40 - 0.6 - 0.05);

    // A slot whose width is not beyond its tip has no flank to rise on.
    PendingErrorCode = Code(ErrorCode::None);
    WriteDepthOffset(WLayerFileName(2).view(), settings.GL, Slot(1, depth, 1, 0, 1, 'A'), 0, m);
    EXPECT_EQ(PendingErrorCode, 52);
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(MultiToolClearing, TheClearingBoxGrowsAndTakesInTheWorkArea) {
    View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
    struct Case {
        float x0, y0, x1, y1, grow;
        float ex0, ey0, ex1, ey1;
    } cases[] = {
        {10, 10, 120, 20, 5, 0, 0, 125, 50},   // wider than the work area on the right
        {-20, 30, 40, 70, 2, -22, 0, 100, 72}, // out at the left and the top
        {10, 10, 20, 20, 0, 0, 0, 100, 50},    // inside: the work area
    };
    for (const Case& c : cases) {
        TExtentsPairH2R box{{0, c.x0, c.y0}, {0, c.x1, c.y1}}, grown{};
        GrowBoxToWorkArea(box, grown, c.grow);
        EXPECT_EQ(+grown.Min.X, c.ex0);
        EXPECT_EQ(+grown.Min.Y, c.ey0);
        EXPECT_EQ(+grown.Max.X, c.ex1);
        EXPECT_EQ(+grown.Max.Y, c.ey1);
    }
}

TEST_F(MultiToolClearing, CornerStrokesReachWhereTheFlankMeetsTheSurface) {
    // A counter-clockwise square at depth 1 with the material to its right, and a bend of 30
    // degrees; a V-tool of 30 degrees.
    const float t = static_cast<float>(std::tan(30 * kPi / 180));
    const double b = 10 + 10 * std::cos(kPi / 6), c = 10 * std::sin(kPi / 6);
    WriteRecords("SRC.TMP",
                 std::vector{R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10), R(OpLine, 0, 10),
                             R(OpLine, 0, 0), R(OpMove, 0, 30), R(OpLine, 10, 30),
                             R(OpLine, static_cast<float>(b), static_cast<float>(30 + c))});
    const TStampToolSlot slot = TStampToolSlot{0, -1, 1, 0, 0.1f, 30, 0, 0.6f, '3'};
    WriteRecords("OUT.TMP", std::vector{R(OpLayer, 0, 0, 7)});
    PendingErrorCode = Code(ErrorCode::None);
    AddCornerStrokes("SRC.TMP", "OUT.TMP", false, slot);
    EXPECT_EQ(PendingErrorCode, 0);
    const auto out = ReadRecords("OUT.TMP");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(+out[0].Op, OpLayer); // appended behind what was there
    // Every corner of the square, the start corner included, gets a line to the point outside
    // it where the two edges moved out by tan 30 x 1 meet, at the surface, and back.
    std::vector<Pt> tips;
    for (size_t i = 1; i + 1 < out.size(); ++i)
        if (out[i].Op == OpLine3D && out[i].Z == 0) {
            tips.push_back({out[i].X, out[i].Y});
            EXPECT_EQ(+out[i + 1].Op, OpLine3D);
            EXPECT_EQ(+out[i + 1].Z, 1.0f);
            EXPECT_EQ(+out[i + 1].X, +out[i - 1].X);
            EXPECT_EQ(+out[i + 1].Y, +out[i - 1].Y);
        }
    ASSERT_EQ(tips.size(), 4u);
    for (const Pt& corner : std::vector<Pt>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
        bool found = false;
        for (const Pt& p : tips)
            found = found || (std::fabs(std::fabs(p.x - corner.x) - t) < 1e-4 &&
                              std::fabs(std::fabs(p.y - corner.y) - t) < 1e-4 &&
                              (p.x < 0 || p.x > 10) && (p.y < 0 || p.y > 10));
        EXPECT_TRUE(found) << corner.x << " " << corner.y;
    }
    // The lines of the paths themselves took the depth.
    for (const TVectorRecord& r : out) EXPECT_NE(+r.Op, OpLine) << "a 2D line stayed";

    // With the side flag the material lies left: the same square run clockwise gets the same
    // strokes, and the counter-clockwise one none.
    WriteRecords("CW.TMP", std::vector{R(OpMove, 0, 0), R(OpLine, 0, 10), R(OpLine, 10, 10),
                                       R(OpLine, 10, 0), R(OpLine, 0, 0)});
    CreateEmptyFile("OUT2.TMP");
    AddCornerStrokes("CW.TMP", "OUT2.TMP", true, slot);
    int strokes = 0;
    for (const TVectorRecord& r : ReadRecords("OUT2.TMP"))
        if (r.Op == OpLine3D && r.Z == 0) {
            ++strokes;
            EXPECT_TRUE(r.X < 0 || r.X > 10);
        }
    EXPECT_EQ(strokes, 4);
    CreateEmptyFile("OUT3.TMP");
    AddCornerStrokes("SRC.TMP", "OUT3.TMP", true, slot);
    for (const TVectorRecord& r : ReadRecords("OUT3.TMP"))
        EXPECT_FALSE(r.Op == OpLine3D && r.Z == 0);

    // Tools too small for strokes are refused and nothing is written.
    for (const TStampToolSlot& bad : {TStampToolSlot{0, -1, 0.005f, 0, 0.1f, 30, 0, 0.6f, '3'},
                                      TStampToolSlot{0, -1, 1, 0, 0.1f, 0.5f, 0, 0.6f, '3'},
                                      TStampToolSlot{0, -1, 1, 0, 0.1f, 30, 0, 0.005f, '3'}}) {
        CreateEmptyFile("OUT4.TMP");
        PendingErrorCode = Code(ErrorCode::None);
        AddCornerStrokes("SRC.TMP", "OUT4.TMP", false, bad);
        EXPECT_EQ(PendingErrorCode, 54);
        EXPECT_TRUE(ReadRecords("OUT4.TMP").empty());
    }
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(MultiToolClearing, StartPointsMoveToTheSharpestCornerOrIntoTheLongestSegment) {
    // A counter-clockwise outline whose sharpest corner is (20, 10) and whose longest edge runs
    // from there to (0, 2); an open path stays as it is.
    const Polyline outline = Closed({{0, 0}, {20, 0}, {20, 10}, {0, 2}});
    std::vector<TVectorRecord> recs = RecordsOf({outline});
    recs.push_back(R(OpMove, 50, 50));
    recs.push_back(R(OpLine, 60, 50));
    WriteRecords("PATHS.TMP", recs);

    const auto samePolygon = [&](const std::vector<TVectorRecord>& out, Pt start) {
        const std::vector<Polyline> paths = PathsOf(out);
        ASSERT_EQ(paths.size(), 2u);
        const Polyline& p = paths[0];
        EXPECT_NEAR(p.front().x, start.x, 1e-4);
        EXPECT_NEAR(p.front().y, start.y, 1e-4);
        EXPECT_TRUE(IsClosed(p));
        EXPECT_NEAR(SignedArea(p), SignedArea(outline), 1e-3);
        for (const Pt& v : outline) EXPECT_LT(DistanceTo(v, {p}), 1e-4);
        EXPECT_EQ(paths[1].front().x, 50);
        EXPECT_EQ(paths[1].size(), 2u);
    };
    SetPathStartPoints("PATHS.TMP", true, StartAtSharpestCorner, -1);
    samePolygon(ReadRecords("PATHS.TMP"), {20, 10});
    // No corner turns right: the path keeps its start.
    WriteRecords("PATHS.TMP", recs);
    SetPathStartPoints("PATHS.TMP", false, StartAtSharpestCorner, -1);
    samePolygon(ReadRecords("PATHS.TMP"), {0, 0});
    WriteRecords("PATHS.TMP", recs);
    SetPathStartPoints("PATHS.TMP", true, StartInLongestSegment, -1);
    const auto mid = ReadRecords("PATHS.TMP");
    samePolygon(mid, {10, 6});
    EXPECT_EQ(mid.size(), recs.size() + 1);
    // Other modes leave the file alone.
    WriteRecords("PATHS.TMP", recs);
    SetPathStartPoints("PATHS.TMP", true, 1, -1);
    const auto same = ReadRecords("PATHS.TMP");
    ASSERT_EQ(same.size(), recs.size());
    for (size_t i = 0; i < recs.size(); ++i) EXPECT_TRUE(SameRecord(same[i], recs[i]));
}

TEST_F(MultiToolClearing, OnlyStubsThatTouchNothingAreRemovedEachOnItsOwn) {
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    std::vector<TVectorRecord> recs = Block(tool, 0);
    const auto path = [&](std::vector<TVectorRecord> p) {
        recs.insert(recs.end(), p.begin(), p.end());
    };
    path({R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 5)});             // a cut
    path({R(OpMove, 10, 5), R(OpLine3D, 11, 6, 0.5f), R(OpLine, 12, 6)});    // continues it
    path({R(OpMove, 20, 20), R(OpLine3D, 21, 21, 0.5f), R(OpLine, 22, 22)}); // stray
    path({R(OpMove, 30, 0), R(OpLine3D, 31, 1, 0.5f), R(OpLine, 40, 0)});    // leads into
    path({R(OpMove, 40, 0), R(OpLine, 40, 9)});                              // a cut
    path({R(OpMove, 50, 50), R(OpLine3D, 51, 51, 0.5f), R(OpLine, 52, 50)}); // two that
    path({R(OpMove, 50, 50), R(OpLine3D, 51, 51, 0.5f), R(OpLine, 52, 50)}); // cancel
    path({R(OpMove, 70, 70), R(OpLine3D, 71, 72, 0.5f), R(OpLine, 73, 70)}); // stray
    WriteRecords(ToolFile(3), recs);
    TIntersectionMarks marks{};
    marks.Count = 1;
    marks.X[0] = -5;
    WriteParamGroup(kIntersectionMarksGroup, marks);

    RemoveStrayStubs();
    const std::vector<TVectorRecord> out = ReadRecords(ToolFile(3));
    ASSERT_EQ(out.size(), recs.size() - 6);
    std::vector<TVectorRecord> expected(recs.begin(), recs.begin() + kToolBlockHead + 6);
    expected.insert(expected.end(), recs.begin() + kToolBlockHead + 9,
                    recs.begin() + kToolBlockHead + 20);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << i;
    ReadParamGroup(kIntersectionMarksGroup, marks);
    ASSERT_EQ(+marks.Count, 3);
    EXPECT_EQ(+marks.X[0], -5);
    EXPECT_EQ(+marks.X[1], 20);
    EXPECT_EQ(+marks.Y[1], 20);
    EXPECT_EQ(+marks.X[2], 70);

    // A file with nothing stray stays as it is; files at or below the block are not touched.
    RemoveStrayStubs();
    EXPECT_EQ(ReadRecords(ToolFile(3)).size(), out.size());
    WriteRecords(ToolFile(4), std::vector<TVectorRecord>(recs.begin(), recs.begin() + 12));
    EXPECT_EQ(RemoveStrayStubsFromFile(WLayerFileName(4).view()), 0);
    EXPECT_EQ(ReadRecords(ToolFile(4)).size(), 12u);
}

// ---- Chip depths -------------------------------------------------------------------------------

class ChipDepths : public MultiToolClearing {
  protected:
    // Tool file n with a tool of depth 2 and a square path (2D lines at the tool's depth).
    void ToolFileWithSquare(int n) {
        TToolRecord tool{};
        InitToolRecord(tool, 0);
        tool.FEt = 2;
        tool.FrS = 0.5f;
        WriteSlotToolFile(static_cast<int16_t>(n), tool);
        std::vector<TVectorRecord> recs = ReadRecords(ToolFile(n));
        for (const TVectorRecord& r : RecordsOf({Rectangle(0, 0, 10, 10)})) recs.push_back(r);
        WriteRecords(ToolFile(n), recs);
    }
    static TChipDepthSettings Group43() {
        TChipDepthSettings s{};
        ReadParamGroup(kChipDepthGroup, s);
        return s;
    }
    // The depths of the file's passes: the Z of each plunge (a 3D line straight down).
    std::vector<float> PassDepths(int n) {
        std::vector<float> depths;
        const std::vector<TVectorRecord> p = Paths(n);
        for (size_t i = 1; i < p.size(); ++i)
            if (p[i].Op == OpLine3D && p[i].X == p[i - 1].X && p[i].Y == p[i - 1].Y &&
                (p[i - 1].Op == OpMove || p[i].Z > p[i - 1].Z))
                depths.push_back(+p[i].Z);
        return depths;
    }
};

TEST_F(ChipDepths, EachToolFileIsSplitIntoItsPassesOnce) {
    // Nothing to split at all.
    for (int n = 0; n < kToolFileCount; ++n) DeleteFileIfExists(WLayerFileName(n).view());
    AnswerBoxes();
    SplitToolFilesIntoPasses(false);
    EXPECT_EQ(TakeBox(), ErrorText(42));

    ToolFileWithSquare(0);
    ToolFileWithSquare(1);
    ToolFileWithSquare(2);
    const std::vector<TVectorRecord> one = ReadRecords(ToolFile(1));
    TChipDepthSettings s = Group43();
    s.Passes[0] = 2, s.EntryAngle[0] = 90;
    s.Passes[1] = 1, s.EntryAngle[1] = 90; // one pass, no ramp, no offset: left as it is
    s.Passes[2] = 4, s.EntryAngle[2] = 90;
    s.DepthOffset = 0;
    WriteParamGroup(kChipDepthGroup, s);
    SplitToolFilesIntoPasses(false);
    EXPECT_TRUE(TakeBox().empty());

    // File 0 in two passes of equal depth, each the whole square; its block says it is split.
    const std::vector<TVectorRecord> zero = ReadRecords(ToolFile(0));
    ASSERT_GT(zero.size(), static_cast<size_t>(kToolBlockHead));
    EXPECT_EQ(+zero[9].Y, 1.0f);
    EXPECT_EQ(+zero[9].Op, OpTool6);
    const std::vector<float> depths = PassDepths(0);
    ASSERT_EQ(depths.size(), 2u);
    EXPECT_NEAR(depths[0], 1.0, 1e-5);
    EXPECT_NEAR(depths[1], 2.0, 1e-5);
    // Each pass runs round the whole square at its depth, and nothing leaves the square.
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    for (float depth : depths) {
        int corners = 0;
        for (const TVectorRecord& r : Paths(0)) {
            EXPECT_LT(DistanceTo({r.X, r.Y}, square), 1e-4);
            corners += r.Z == depth && (r.X == 0 || r.X == 10) && (r.Y == 0 || r.Y == 10);
        }
        EXPECT_GE(corners, 4) << depth;
    }
    EXPECT_EQ(PassDepths(2).size(), 4u);
    // The paths as they were stay in "VekAR2.TMP" (those of the last file split).
    EXPECT_EQ(PathsOf(ReadRecords(kVekAR2)).size(), 1u);
    const std::vector<TVectorRecord> after = ReadRecords(ToolFile(1));
    ASSERT_EQ(after.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(SameRecord(after[i], one[i])) << i;

    // A second run refuses and changes nothing.
    AnswerBoxes();
    SplitToolFilesIntoPasses(false);
    EXPECT_EQ(TakeBox(), ErrorText(526));
    EXPECT_EQ(ReadRecords(ToolFile(0)).size(), zero.size());

    // A block without its op-155 record: that file is named and left alone, the others split.
    for (int n : {0, 2}) DeleteFileIfExists(WLayerFileName(n).view());
    std::vector<TVectorRecord> broken = one;
    broken[9].Op = OpTool5;
    WriteRecords(ToolFile(1), broken);
    ToolFileWithSquare(2);
    s.Passes[1] = 3;
    WriteParamGroup(kChipDepthGroup, s);
    AnswerBoxes();
    SplitToolFilesIntoPasses(false);
    EXPECT_EQ(TakeBox(), ErrorText(58));
    EXPECT_EQ(ReadRecords(ToolFile(1)).size(), broken.size());
    EXPECT_EQ(PassDepths(2).size(), 4u);
}

TEST_F(ChipDepths, TheDialogSetsTheRowsOfTheToolFiles) {
    ToolFileWithSquare(0);
    ToolFileWithSquare(3);
    TChipDepthSettings s = Group43();
    for (int n = 0; n < kSlotToolFiles; ++n) s.Passes[n] = 1, s.EntryAngle[n] = 90;
    s.DepthOffset = 0;
    WriteParamGroup(kChipDepthGroup, s);

    // Cancelled: nothing written, nothing split.
    Host().ScriptWait(50);
    TypeText("5");
    PressKey(host::VkEscape, 1);
    SplitToolFilesIntoPasses(true);
    EXPECT_EQ(Group43().Passes[0], 1);
    EXPECT_EQ(ReadRecords(ToolFile(0)).size(), static_cast<size_t>(kToolBlockHead + 5));

    // Row 1: four passes of equal chip volume (a tool without flank takes equal steps); Enter
    // moves on over its cells and past the rows of files without a tool to row 4: two passes.
    Host().ScriptWait(50);
    TypeText("4");
    PressKey(host::VkReturn, 28);
    TypeText("V");
    PressKey(host::VkReturn, 28);
    PressKey(host::VkReturn, 28); // the entry angle stays
    TypeText("2");
    PressKey(host::VkReturn, 28);
    PressKey(host::VkF1, 59);
    SplitToolFilesIntoPasses(true);
    const TChipDepthSettings after = Group43();
    EXPECT_EQ(after.Passes[0], 4);
    EXPECT_EQ(after.Division[0], 'V');
    EXPECT_EQ(after.Passes[3], 2);
    EXPECT_EQ(after.Passes[1], 1);
    const std::vector<float> d0 = PassDepths(0), d3 = PassDepths(3);
    ASSERT_EQ(d0.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(d0[k], 0.5 * static_cast<double>(k + 1), 1e-5);
    ASSERT_EQ(d3.size(), 2u);
    EXPECT_NEAR(d3[0], 1.0, 1e-5);
}

// The dialog's pictures: each row's tool in its colour (the set's seven colours over again, the
// clearing tool last), the pictures of the three columns and of the depth offset.
TEST_F(ChipDepths, TheDialogShowsTheToolOfEachRowAndWhatEachColumnDoes) {
    ToolFileWithSquare(0);
    using TTile = std::vector<uint32_t>;
    std::vector<TTile> rows, others;
    // The popup stands at text column 1, row 3: the row pictures at column 4 from row 7, the
    // column pictures on row 5, the depth offset's on row 20.
    const auto tile = [](const host::Framebuffer& fb, int x, int y) {
        TTile t;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) t.push_back(fb.At(x + i, y + j));
        return t;
    };
    Host().ScriptWait(50);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = host::Current().Fb();
        for (int k = 0; k < kSlotToolFiles; ++k) rows.push_back(tile(fb, 32, 16 * (7 + k)));
        for (int column : {6, 12, 35}) others.push_back(tile(fb, 8 * column, 80));
        others.push_back(tile(fb, 32, 320));
        host::Framebuffer part;
        part.Resize(449, 305, 0);
        for (int y = 0; y < 305; ++y)
            for (int x = 0; x < 449; ++x)
                part.pixels[static_cast<size_t>(y * 449 + x)] = fb.At(8 + x, 48 + y);
        MatchReferencePicture(part, "tests/cam/data/ChipDepthDialog.png");
    });
    PressKey(host::VkEscape, 1);
    SplitToolFilesIntoPasses(true);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kSlotToolFiles));
    const auto drawn = [](const TTile& t) {
        return std::count(t.begin(), t.end(), t.front()) < static_cast<long>(t.size());
    };
    for (int k = 0; k < kSlotToolFiles; ++k) {
        EXPECT_TRUE(drawn(rows[static_cast<size_t>(k)])) << "row " << k + 1;
        for (int j = 0; j < k; ++j)
            EXPECT_EQ(rows[static_cast<size_t>(k)] == rows[static_cast<size_t>(j)],
                      k < kSlotToolFiles - 1 && k % 7 == j % 7)
                << "rows " << j + 1 << " and " << k + 1;
    }
    for (size_t k = 0; k < others.size(); ++k) {
        EXPECT_TRUE(drawn(others[k])) << k;
        for (size_t j = 0; j < k; ++j) EXPECT_NE(others[k], others[j]) << j << " " << k;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
