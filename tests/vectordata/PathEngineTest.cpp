// Picking and path engines on small files: distances, nearest record and segment, path
// extraction at a point, in a window and by start or end, open and closed separation,
// duplicate removal and the content checks.
#include "platform/HMessages.h"
#include "tests/vectordata/DrawingFixture.h"

#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The query points give whole-number results: (5, 3) lies 3 above the line from (0, 0) to (10, 0),
// and (13, 4) is off its end by 3 and 4, so 5 from (10, 0). With both ends equal there is no
// direction to project on, and the distance is that to the point, the root of 25 + 9.
TEST(PickDistances, SegmentAndVertexRules) {
    const TH2RRecord q{0, 5, 3};
    const TVectorRecord a = R(11, 0, 0), b = R(10, 10, 0);
    EXPECT_NEAR(SegmentDistance(q, a, b), 3.0f, 1e-5f) << "perpendicular inside the segment";
    EXPECT_NEAR(SegmentDistance(TH2RRecord{0, 13, 4}, a, b), 5.0f, 1e-5f)
        << "beyond the end: the nearer end point";
    EXPECT_NEAR(SegmentDistance(q, a, a), std::sqrt(34.0f), 1e-5f) << "a segment of no length";
    // With the last argument true, a path start (Op 11) counts 0.0002 farther than it is, while a
    // line end (Op 10) keeps its true distance of 5. That small handicap decides ties where one
    // path ends on the start of the next.
    EXPECT_NEAR(VertexDistance(TH2RRecord{0, 3, 4}, R(11, 0, 0), true), 5.0002f, 1e-5f);
    EXPECT_NEAR(VertexDistance(TH2RRecord{0, 3, 4}, R(10, 0, 0), true), 5.0f, 1e-5f);
}

class PathEngine : public DrawingTest {};

TEST_F(PathEngine, NearestRecordAndSegment) {
    // Two paths meet at (10, 0): the first ends there, the second starts there.
    WriteRecords("A.TMP", {R(11, 0, 0), R(10, 10, 0), R(11, 10, 0), R(10, 10, 10)});
    TH2RRecord p{0, 10, 0};
    int32_t index = -1;
    FindNearestRecord("A.TMP", p, index, 0);
    EXPECT_EQ(index, 1) << "the end wins over the start at the same point";
    EXPECT_EQ(p.Op, 10);
    // The point is both query and answer: the search overwrites it with the record found. It is
    // therefore set afresh before each search, or the next one would start from the previous hit.
    p = TH2RRecord{0, 10, 0};
    FindNearestRecord("A.TMP", p, index, 4);
    EXPECT_EQ(index, 1) << "without the addition the first of equals wins";
    // (9, 6) is 1 away from the line x = 10 and 6 away from the line y = 0, so the second path's
    // segment is nearest, and its closing record has index 3, counted from 0.
    p = TH2RRecord{0, 9, 6};
    FindNearestRecord("A.TMP", p, index, 1);
    EXPECT_EQ(index, 3) << "segment search: the record that ends the nearest segment";
    float d = 0;
    NearestSegmentInFile("A.TMP", TH2RRecord{0, 5, 1}, index, d);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(d, 1.0f, 1e-5f);
    WriteRecords("E.TMP", {});
    p = TH2RRecord{0, 1, 1};
    FindNearestRecord("E.TMP", p, index, 0);
    // The point goes in with Op 0 and has to come out with it, which is how a caller tells a miss
    // from a hit.
    EXPECT_EQ(p.Op, 0) << "nothing found in an empty file";
}

TEST_F(PathEngine, NearestOverTheShownLayers) {
    PutLayer(1, {R(11, 0, 0, 7), R(10, 10, 0, 8)});
    PutLayer(2, {R(11, 5, 5, 9), R(10, 6, 6, 4)});
    TH2RRecord p{0, 5.5f, 5.2f};
    EXPECT_EQ(FindNearestOnLayers(p, 8), 11);
    EXPECT_EQ(+p.X, 5.0f);
    // From (5.5, 5.2) the start on layer 2 is about 0.54 away. With that layer switched off, the
    // end of layer 1 at (10, 0) is about 6.88 away and beats its start at (0, 0) with about 7.57.
    ScreenLayout.LayerReliefFlags[2] = 0;
    p = TH2RRecord{0, 5.5f, 5.2f};
    EXPECT_EQ(FindNearestOnLayers(p, 8), 10) << "layer 2 is not shown: the end of layer 1";
    EXPECT_EQ(+p.X, 10.0f);
    TVectorRecord r = R(0, 9, 1);
    FindNearestRecordOnLayers(r, 8);
    EXPECT_EQ(+r.Z, 8.0f) << "the whole record comes back";
    p = TH2RRecord{0, 1, 1};
    EXPECT_EQ(FindNearestOnLayers(p, 0), 0) << "no family: nothing searched";
}

TEST_F(PathEngine, PathAtPointHonoursThePickRadiusAndStopsAtAnArc) {
    // Offsets are built from the current view scale, so the cases stay 19 and 21 pixels away, on
    // either side of the pick limit, even if the fixture's scale changes.
    const float px = 1.0f / View.ViewScaleX; // one pixel in millimetres
    const auto layer = Join(
        {Square(10, 10, 10), {R(11, 40, 10), R(10, 50, 10), R(13, 5, 0, 1), R(0), R(10, 60, 20)}});
    struct Case {
        const char* name;
        TH2RRecord at;
        bool found;
        size_t taken;
    };
    const Case cases[] = {
        {"19 pixels below the square's bottom edge", {0, 15, 10 - 19 * px}, true, 5},
        {"21 pixels below it", {0, 15, 10 - 21 * px}, false, 0},
        {"the line in front of an arc", {0, 45, 10}, true, 2},
    };
    // Each round refills layer and selection because a hit moves records out of the layer. The arc
    // case has to stay last: the checks after the loop read what it left, the 5 records of the
    // square and then the arc group.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(Layer(0), layer);
        WriteRecords(Sel(), {});
        bool found = false;
        SelectPathAtPoint(Layer(0), c.at, 7, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(ReadRecords(Sel()).size(), c.taken);
        EXPECT_EQ(ReadRecords(Layer(0)).size(), layer.size() - c.taken)
            << "bit 2 takes the path out";
    }
    const auto rest = ReadRecords(Layer(0));
    ASSERT_EQ(rest.size(), 8u);
    EXPECT_EQ(rest[5].Op, 13) << "the arc and what follows stay in the source";
}

TEST_F(PathEngine, WindowSelectionInsideAndTouchModes) {
    // A square wholly inside (0..30) and one that reaches out of it.
    const auto layer = Join({Square(5, 5, 10), Square(25, 5, 10), {R(128, 1, 40)}});
    struct Case {
        uint8_t flags;
        size_t selected, left;
    };
    // The layer holds 11 records: two squares of 5 and a lone Op 128. Flags 0 takes the inner
    // square and leaves 6; flag 1 also takes the square that crosses x = 30 and leaves 1. Flag 4
    // selects 5 but keeps all 11 in the source and puts the other 6 in kVekAR2. The loop itself
    // does not clear that file, and the case that fills it runs last.
    for (const Case c : {Case{0, 5, 6}, Case{1, 10, 1}, Case{4, 5, 11}}) {
        SCOPED_TRACE(int(c.flags));
        WriteRecords(Layer(0), layer);
        WriteRecords(Sel(), {});
        bool found = false;
        SelectPathsInWindow(Layer(0), TExtentsPairH2R{{0, 0, 0}, {0, 30, 30}}, c.flags, found);
        EXPECT_TRUE(found);
        EXPECT_EQ(ReadRecords(Sel()).size(), c.selected);
        EXPECT_EQ(ReadRecords(Layer(0)).size(), c.left);
        EXPECT_EQ(ReadRecords(kVekAR2).size(), c.flags & 4 ? 6u : 0u);
    }
    WriteRecords(Layer(1), {});
    WriteRecords(Sel(), {});
    // Starts as true so that the check proves the call itself writes false for an empty layer.
    bool found = true;
    SelectPathsInWindow(Layer(1), TExtentsPairH2R{{0, 0, 0}, {0, 30, 30}}, 0, found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
}

TEST_F(PathEngine, NearestPathByStartOrEnd) {
    WriteRecords("S.TMP", Join({{R(11, 0, 0), R(10, 10, 0)},
                                {R(11, 20, 0), R(10, 30, 0), R(12, 30, 5, -1)}}));
    uint8_t found = 0;
    // (31, 6) is about 1.41 from the second path's end at (30, 5), well within 5. The result is
    // the Op of the matching record, here 12, and the whole path of 3 records moves to the target,
    // leaving 2 in the source.
    ExtractNearestPath("S.TMP", "T.TMP", TH2RRecord{0, 31, 6}, 5.0f, 4, found);
    EXPECT_EQ(found, 12) << "the end point won";
    EXPECT_EQ(ReadRecords("T.TMP").size(), 3u);
    EXPECT_EQ(ReadRecords("S.TMP").size(), 2u);
    ExtractNearestPath("S.TMP", "T.TMP", TH2RRecord{0, 50, 50}, 5.0f, 4, found);
    EXPECT_EQ(found, 0) << "nothing within the distance";
}

TEST_F(PathEngine, OpenAndClosedSeparation) {
    // One start and 799 zigzag lines make 800 records ending at (799, 1), far from the start, so
    // the path must arrive among the open ones without being cut.
    const auto longPath = [] {
        std::vector<TVectorRecord> v{R(11, 0, 0)};
        for (int i = 1; i < 800; ++i) v.push_back(R(10, float(i), float(i % 2)));
        return v;
    }();
    // The closing tolerance lies between the two gaps used here: 0.0005 is treated as closed and
    // gets an extra line to exactly (20, 0), making 5 records of 4, while 0.01 stays open with its
    // 4.
    const auto source = Join({{R(1, 0, 0), R(5, 99, 99)},
                              Square(0, 0, 10),
                              {R(11, 20, 0), R(10, 30, 0), R(10, 30, 10), R(10, 20.0005f, 0)},
                              {R(11, 40, 0), R(10, 50, 0), R(10, 50, 10), R(10, 40.01f, 0)},
                              {R(11, 60, 0), R(10, 60, 0)},
                              longPath});
    WriteRecords("SRC.TMP", source);
    bool failed = true;
    SplitOpenClosed(failed, "SRC.TMP", "CLOSED.TMP", 3, "OPEN.TMP", 4);
    EXPECT_FALSE(failed);
    const auto closed = ReadRecords("CLOSED.TMP"), open = ReadRecords("OPEN.TMP");
    ASSERT_EQ(closed.size(), 5u + 5u) << "the square, and the near miss with its closing line";
    EXPECT_EQ(+closed[9].X, 20.0f);
    EXPECT_EQ(closed[9].Op, 10);
    ASSERT_EQ(open.size(), 4u + 2u + 800u)
        << "the clear miss, the move and line back, the long path whole";
    EXPECT_EQ(open[0].Op, 11) << "the extents pair is not passed on";

    // The checks up to the clearing call are EXPECTs, which do not leave the test, so the RAM file
    // is cleared even when one of them fails. An ASSERT here would skip that.
    TRamFile ram;
    RamFileInit(ram);
    CollectClosedPaths(failed, "SRC.TMP", ram, -1, -1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ram.Count, 10 + 2) << "here a move and one line back to its start is closed";
    RamFileClear(ram);
}

TEST_F(PathEngine, DuplicateRemovalComparesDepthAndKind) {
    const auto square = Square(0, 0, 10);
    auto reversed = std::vector<TVectorRecord>{R(11, 0, 0), R(10, 0, 10), R(10, 10, 10),
                                               R(10, 10, 0), R(10, 0, 0)};
    auto deeper = Square(0, 0, 10, -2);
    auto kind = square;
    // Only one record's Op differs, with all coordinates equal, so a comparison by position alone
    // would wrongly drop this copy.
    kind[2].Op = 12;
    struct Case {
        const char* name;
        std::vector<TVectorRecord> file;
        // Counts paths, not records: three squares of 5 records lose 2 paths and 5 records remain.
        int32_t removed;
        size_t left;
    };
    const Case cases[] = {
        {"three copies leave one", Join({square, square, square}), 2, 5},
        {"opposite direction", Join({square, reversed}), 0, 10},
        {"the same contour at two depths", Join({square, deeper}), 0, 10},
        {"a line of another kind", Join({square, kind}), 0, 10},
        {"records in front of the first path stay", Join({{R(128, 1)}, square, square}), 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords("D.TMP", c.file);
        // A message box is expected only when something was removed, so an answer is prepared for
        // those cases alone.
        if (c.removed > 0) AnswerBoxes();
        EXPECT_EQ(RemoveDuplicatePaths("D.TMP"), c.removed);
        EXPECT_EQ(ReadRecords("D.TMP").size(), c.left);
        if (c.removed > 0) {
            // The count, 8 places wide, then the text.
            const std::string count = std::to_string(c.removed);
            // For a count of 2 this is seven spaces, the digit, one space and the message text.
            EXPECT_EQ(TakeBox(),
                      std::string(8 - count.size(), ' ') + count + " " + GetText(278, -39).str());
        }
        EXPECT_TRUE(Host().ScriptDone());
    }
}

TEST_F(PathEngine, ContentChecksLookAtTheWholeFile) {
    std::vector<TVectorRecord> v(600, R(10, 1, 1));
    v[0] = R(11, 0, 0);
    v.push_back(R(156, 1, 2, 3));
    WriteRecords("T.TMP", v);
    EXPECT_TRUE(FileHasToolRecords("T.TMP")) << "a tool record at 601 is seen";
    // The limit is exclusive: a start Z of exactly -1000 is no link yet, -1001 is one.
    WriteRecords("F.TMP", {R(11, 0, 0, -1000), R(10, 1, 1)});
    EXPECT_FALSE(FileHasFeatureLinks("F.TMP"));
    WriteRecords("F.TMP", {R(11, 0, 0, -1001), R(10, 1, 1)});
    EXPECT_TRUE(FileHasFeatureLinks("F.TMP"));

    TRecordArray a;
    const std::vector<TVectorRecord> triangle{R(11, 0, 0), R(10, 1, 0), R(10, 1, 1), R(10, 0, 0)};
    const std::vector<TVectorRecord> backAndForth{R(11, 0, 0), R(10, 0, 0)};
    // A move with a single line back to its start does not count as closed here, nor in
    // SplitOpenClosed, although CollectClosedPaths accepts it. Code that mixes these functions has
    // to allow for the difference.
    for (const auto& [recs, closed] : {std::pair{triangle, true}, std::pair{backAndForth, false}}) {
        WriteRecords("C.TMP", recs);
        EXPECT_EQ(FileHasOnlyClosedPaths("C.TMP"), closed);
    }
    EXPECT_TRUE(AllPathsClosed(a)) << "an empty array counts as closed";

    WriteRecords("J.TMP", {R(11, 0, 0), R(12, 1, 1, -3), R(10, 2, 2, -10000)});
    Flatten3DRecords("J.TMP");
    for (const auto& r : ReadRecords("J.TMP")) {
        if (r.Op != 11) {
            EXPECT_EQ(r.Op, 10);
            EXPECT_EQ(+r.Z, 0.0f) << "join marks are cleared too";
        }
    }
}

TEST_F(PathEngine, JoinAndSplitAtMarks) {
    const auto two = Join({Square(0, 0, 1), Square(5, 5, 1)});
    WriteRecords("J.TMP", two);
    // Joining keeps the record count: the second square's start becomes a line (Op 10) whose Z of
    // -10000 marks the seam. Mode 0 relies on that mark to turn the record back into a start,
    // which is why the round trip can restore the original records.
    JoinOrSplitPathsAtMarks("J.TMP", 1);
    const auto joined = ReadRecords("J.TMP");
    ASSERT_EQ(joined.size(), 10u);
    EXPECT_EQ(joined[5].Op, 10);
    EXPECT_EQ(+joined[5].Z, -10000.0f);
    EXPECT_TRUE(FindOrSplitJoinMarks("J.TMP", 0));
    JoinOrSplitPathsAtMarks("J.TMP", 0);
    EXPECT_TRUE(SameRecords(ReadRecords("J.TMP"), two));
    EXPECT_FALSE(FindOrSplitJoinMarks("J.TMP", 0));
}

TEST_F(PathEngine, CutDepthAndToolBlocks) {
    WriteRecords("W.TMP", {R(155, 2, 0, 0), R(156, 1, 1.5f, 0), R(157), R(11, 0, 0), R(10, 1, 0),
                           R(155, 0, 0, 0), R(156, 1, 0.5f, 0), R(157), R(11, 0, 0),
                           R(12, 1, 1, 2.5f), R(10, 2, 2)});
    float depth = -1;
    EXPECT_EQ(GetMaxCutDepth("W.TMP", depth), 2);
    // 2.5 is the Z of the Op 12 line in the second path, larger than the 1.5 and 0.5 held in the
    // tool records.
    EXPECT_FLOAT_EQ(depth, 2.5f);
    EXPECT_EQ(CountTypedToolBlocks("W.TMP"), 1);
    float low = 0;
    GetLowestDepth("W.TMP", low, 0.5f);
    EXPECT_FLOAT_EQ(low, 2.0f);
}

TEST_F(PathEngine, StartCodesAndTheNoAnswer) {
    WriteRecords("P.TMP", {R(11, 0, 0, -3), R(10, 1, 1), R(11, 2, 2, -10), R(10, 3, 3)});
    EXPECT_TRUE(ClearPathStartCodes("P.TMP", 3)) << "known codes are cleared without a question";
    EXPECT_TRUE(Host().ScriptDone());
    for (const auto& r : ReadRecords("P.TMP")) EXPECT_EQ(+r.Z, 0.0f);

    // The second start now carries -1005, beyond the -1000 limit for feature links, and this
    // brings up the question.
    const std::vector<TVectorRecord> linked{R(11, 0, 0, -3), R(10, 1, 1), R(11, 2, 2, -1005),
                                            R(10, 3, 3)};
    WriteRecords("P.TMP", linked);
    const std::string before = ReadFile("P.TMP");
    // The key is queued before the call because the question is asked and answered inside it.
    // Refusing must also spare the -3 of the first path, which would have been cleared unasked on
    // its own, so the whole file is compared byte for byte.
    Host().ScriptKey(Key(host::VkEscape, 1)); // No
    EXPECT_FALSE(ClearPathStartCodes("P.TMP", 3));
    EXPECT_EQ(ReadFile("P.TMP"), before) << "No leaves the file exactly as it was";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
