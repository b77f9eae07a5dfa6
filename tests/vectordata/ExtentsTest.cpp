/*
 * Checks the routines that measure, test, copy, shift, repair, scale and back up vector files, and
 * the append that spreads a path file over the layer files. The usual course is to write a few
 * hand-made records to a file, run one routine on it, and compare the records read back or the
 * value returned with results worked out by hand. Where a routine asks or warns, the answer is
 * scripted before the call, because the box comes up inside it. Taking the box text afterwards
 * also clears it, so that a following check for an empty text proves that nothing was asked.
 */
#include "vectordata/Extents.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_window.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/RamFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ExtentsTest : public VecTest {};

// The two leading records, ops 1 and 5, hold stored minima and maxima. Their maximum X of 10
// disagrees on purpose with the 20 of the line behind them, so the result tells whether the pair
// was taken or the geometry was scanned.
TEST_F(ExtentsTest, HeaderPairOrScanByTheExtentsRule) {
    WriteRecords("H.TMP", std::vector<TVectorRecord>{R(1, 0, 0, 0), R(5, 10, 10, 0), R(11, 0, 0, 0),
                                                     R(10, 20, 5, 0)});
    TExtentsPair p;
    ComputeFileExtents("H.TMP", false, p);
    // The unary plus hands over a copy of the value. A record is 13 bytes long, so its floats can
    // lie unaligned, and the test macro would otherwise bind a reference to one.
    EXPECT_EQ(+p.Max.X, 10.0f) << "the stored pair";
    ComputeFileExtents("H.TMP", true, p);
    EXPECT_EQ(+p.Max.X, 20.0f) << "forced: scanned from behind the pair";
    EXPECT_EQ(+p.Min.X, 0.0f);

    // Expected boxes include the ops: a minimum record carries op 1 and a maximum record op 5.
    struct Case {
        std::vector<TVectorRecord> recs;
        TVectorRecord min, max;
    };
    // A scan starts X and Y at 100000 for the minimum and -100000 for the maximum, but Z at 0.
    // Records that do not count therefore leave a box with minimum above maximum, as for the lone
    // arc. In the fourth case ops 17 and 18 widen X and Y while their Z of 9 is ignored, op 12
    // lowers Z to -3, and op 27 at 50, 50 is passed over. Op 156 carries its Z in the Y field,
    // hence the maximum of 2.
    const Case cases[] = {
        {{R(11, 0, 0, 0), R(10, 3, 4, 0)}, R(1, 0, 0, 0), R(5, 3, 4, 0)},  // lines at Z 0
        {{R(11, 1, 1, 0), R(156, 0, 2, 0)}, R(1, 1, 1, 0), R(5, 1, 1, 2)}, // op 156 raises Z max
        {{R(13, 5, 1, 1)}, R(1, 100000, 100000, 0), R(5, -100000, -100000, 0)}, // only an arc
        {{R(17, -1, 2, 9), R(18, 3, -2, 9), R(12, 0, 0, -3), R(27, 50, 50, 0)},
         R(1, -1, -2, -3),
         R(5, 3, 2, 0)},
        {{R(1, 0, 0, 0)},
         R(1, 100000, 100000, 0),
         R(5, -100000, -100000, 0)}, // one record: scanned
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        WriteRecords("E.TMP", cases[i].recs);
        GetFileExtents3D("E.TMP", false, p);
        EXPECT_TRUE(SameRecord(p.Min, cases[i].min)) << i;
        EXPECT_TRUE(SameRecord(p.Max, cases[i].max))
            << i << ": " << p.Max.X << " " << p.Max.Y << " " << p.Max.Z;
        // The same records loaded into memory must give the same box as the file. The array is
        // freed once the box is computed, since the box holds its own values.
        TRecordArray a;
        LoadRecordArray("E.TMP", a);
        TExtentsPair q;
        RecordArrayExtents3D(a, q);
        FreeRecordArray(a);
        // The single-record case is compared for the file alone, as a stored pair needs two
        // records.
        if (cases[i].recs.size() > 1) {
            EXPECT_TRUE(SameRecord(q.Min, cases[i].min)) << i;
            EXPECT_TRUE(SameRecord(q.Max, cases[i].max)) << i;
        }
    }
    // An empty file gives two zero records, not the reversed 100000 limits that a file without
    // countable records gives.
    WriteRecords("EMPTY.TMP", std::vector<TVectorRecord>{});
    ComputeFileExtents("EMPTY.TMP", false, p);
    EXPECT_TRUE(SameRecord(p.Min, R(0)));
    EXPECT_TRUE(SameRecord(p.Max, R(0)));

    TExtentsPairH2R box;
    GetFileExtents2D("H.TMP", true, box);
    EXPECT_EQ(+box.Max.X, 20.0f);
    EXPECT_EQ(box.Max.Op, 5);
    // The 2D scan differs from the 3D one in the ops it accepts: here 27 counts and 17 does not,
    // the reverse of the fourth case above. With 17 included the maximum X would be 50.
    WriteRecords("S.TMP", std::vector<TVectorRecord>{R(11, 0, 0), R(27, 9, -9), R(17, 50, 50)});
    ScanFileExtents2D("S.TMP", box);
    EXPECT_EQ(+box.Max.X, 9.0f) << "the 2D scan takes 27, not 17";
    EXPECT_EQ(+box.Min.Y, -9.0f);
}

TEST(ExtentsUnion, SmallerMinimaLargerMaxima) {
    const TExtentsPair a{R(1, 0, 5, -1), R(5, 3, 6, 0)}, b{R(9, -2, 7, 0), R(5, 1, 9, 4)};
    // The result starts with ops 0 and 77 to show which of them the union writes. The minimum
    // comes out with op 1, not the 9 of the second box, while the 77 of the maximum survives, so a
    // caller has to set that op itself.
    TExtentsPair r{R(0), R(77)};
    UnionBoxes3D(a, b, r);
    EXPECT_TRUE(SameRecord(r.Min, R(1, -2, 5, -1)));
    EXPECT_TRUE(SameRecord(r.Max, R(77, 3, 9, 4))) << "the second op is not written";
}

TEST_F(ExtentsTest, ConvexityOfAllPaths) {
    const std::vector<TVectorRecord> cw = {R(11, 0, 0), R(10, 0, 1), R(10, 1, 1), R(10, 1, 0),
                                           R(10, 0, 0)};
    // The point 1, 0 lies on the straight edge from 0, 0 to 2, 0. It gives no turn, and that alone
    // makes the path fail although its outline is a convex square.
    const std::vector<TVectorRecord> ccwStraight = {R(11, 0, 0), R(10, 1, 0), R(10, 2, 0),
                                                    R(10, 2, 2), R(10, 0, 2), R(10, 0, 0)};
    const std::vector<TVectorRecord> ccw = {R(11, 5, 5), R(10, 6, 5), R(10, 6, 6), R(10, 5, 6),
                                            R(10, 5, 5)};
    // Each square passes alone, but one turns clockwise and the other counterclockwise, and
    // together in one file they fail.
    std::vector<TVectorRecord> both = cw;
    both.insert(both.end(), ccw.begin(), ccw.end());
    // The corner at 1, 1 turns right while the corner before it turns left.
    const std::vector<TVectorRecord> concave = {R(11, 0, 0), R(10, 2, 0), R(10, 1, 1),
                                                R(10, 2, 2), R(10, 0, 2), R(10, 0, 0)};
    const struct {
        const std::vector<TVectorRecord>* recs;
        bool convex;
    } cases[] = {
        {&cw, true}, {&ccw, true}, {&ccwStraight, false}, {&both, false}, {&concave, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        WriteRecords("CV.TMP", *cases[i].recs);
        EXPECT_EQ(AllPathsConvex("CV.TMP"), cases[i].convex) << i;
    }
    // Two points make no corner. The answer for too short a file is false, so a caller can't read
    // false as proof of a concave path.
    WriteRecords("CV.TMP", std::vector<TVectorRecord>{R(11, 0, 0), R(10, 1, 0)});
    EXPECT_FALSE(AllPathsConvex("CV.TMP")) << "no full window";
}

TEST_F(ExtentsTest, ClosedFiles) {
    // The last point misses the start by 0.0005 and still counts as closed, so the comparison has
    // a tolerance.
    WriteRecords("C.TMP", std::vector<TVectorRecord>{R(11, 0, 0), R(10, 5, 0), R(10, 0.0005f, 0)});
    EXPECT_TRUE(IsVectorFileClosed("C.TMP", true));
    EXPECT_EQ(TakeBox(), "");
    // The second argument decides whether an open path is reported. With false the result is
    // returned silently, with true error 672 is shown first.
    WriteRecords("C.TMP", std::vector<TVectorRecord>{R(11, 0, 0), R(10, 5, 0)});
    EXPECT_FALSE(IsVectorFileClosed("C.TMP", false));
    EXPECT_EQ(TakeBox(), "");
    AnswerBoxes();
    EXPECT_FALSE(IsVectorFileClosed("C.TMP", true));
    EXPECT_EQ(TakeBox(), ErrorText(672));
    // A lone move has no line that could return to its start, so it counts as open.
    WriteRecords("C.TMP", std::vector<TVectorRecord>{R(11, 0, 0)});
    EXPECT_FALSE(IsVectorFileClosed("C.TMP", false));
}

TEST_F(ExtentsTest, CopiesOfFilesAndRecordRanges) {
    std::vector<TVectorRecord> in;
    for (int i = 0; i < 10001; ++i) in.push_back(R(10, float(i)));
    WriteRecords("SRC.TMP", in);
    DuplicateVectorFile("SRC.TMP", "DUP.TMP");
    EXPECT_EQ(ReadFile("DUP.TMP"), ReadFile("SRC.TMP"));
    // The last argument true appends instead of replacing, which leaves 2 x 10001 records of 13
    // bytes.
    CopyOrAppendFile("SRC.TMP", "DUP.TMP", true);
    EXPECT_EQ(ReadFile("DUP.TMP").size(), 2 * in.size() * 13);

    uint16_t s = 0, d = 0;
    OpenDataFile("SRC.TMP", 1, s, 0);
    OpenDataFile("RANGE.TMP", 2, d, 2);
    // The range starts at record 4998, counted from 0, and asks for more than the file has. The
    // last record is 10000, so 5003 are copied. The final argument replaces the op of the first
    // copied record, which turns the line there into a move, so the cut-out piece starts a path of
    // its own; the records after it keep op 10.
    CopyRecordRange(s, d, 4998, 10003, 11);
    CloseDataFile(d);
    CloseDataFile(s);
    const auto out = ReadRecords("RANGE.TMP");
    ASSERT_EQ(out.size(), 10001u - 4998u) << "the range ends with the file";
    EXPECT_TRUE(SameRecord(out[0], R(11, 4998)));
    EXPECT_TRUE(SameRecord(out[1], R(10, 4999)));
    EXPECT_TRUE(SameRecord(out.back(), R(10, 10000)));
}

TEST_F(ExtentsTest, ShiftOfAPathFilesDepth) {
    WriteRecords("PATH.TMP", std::vector<TVectorRecord>{R(11, 0, 0, 0), R(10, 5, 0, 0)});
    // Lines of op 10 have no depth of their own and take the current one, at first the second
    // argument. The shift is subtracted from it: 0.5 - (-1) = 1.5. They become op 12 with that Z,
    // and a further op 12 record at the start point brings the tool to depth before the first
    // line, so two records grow to three.
    ShiftPathDepth("PATH.TMP", 0.5f, -1);
    auto out = ReadRecords("PATH.TMP");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(SameRecord(out[0], R(11, 0, 0, 0)));
    EXPECT_TRUE(SameRecord(out[1], R(12, 0, 0, 1.5f)));
    EXPECT_TRUE(SameRecord(out[2], R(12, 5, 0, 1.5f)));
    EXPECT_FALSE(Exists("PATH.BAK"));

    // Covers the mixed cases with a shift of 2. The leading line has no move before it, so nothing
    // is inserted and it gets 0.5 - 2 = -1.5. The op 12 line goes from 2 to 0. Op 156 sets a new
    // current depth of 4, stored as 4 - 2 = 2, and the lines behind it take that 2. Moves come out
    // at Z 0, and op 131 passes unchanged.
    WriteRecords("PATH.TMP", std::vector<TVectorRecord>{
                                 R(10, 1, 1, 0), R(11, 0, 0, 3), R(12, 1, 0, 2), R(156, 1, 4, 0),
                                 R(11, 9, 9, 0), R(10, 8, 8, 0), R(131, 1, 2, 3)});
    ShiftPathDepth("PATH.TMP", 0.5f, 2);
    out = ReadRecords("PATH.TMP");
    const std::vector<TVectorRecord> want = {R(12, 1, 1, -1.5f), R(11, 0, 0, 0), R(12, 1, 0, 0),
                                             R(156, 1, 2, 0),    R(11, 9, 9, 0), R(12, 9, 9, 2),
                                             R(12, 8, 8, 2),     R(131, 1, 2, 3)};
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameRecord(out[i], want[i])) << i;

    // A missing file is passed over and must not be created by the attempt.
    ShiftPathDepth("NONE.TMP", 1, 1);
    EXPECT_FALSE(Exists("NONE.TMP"));
}

TEST(Repair, ValueChecksByOp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        TVectorRecord in, out;
        int count;
    };
    // The count is the number of fields changed, and which fields are checked depends on the op.
    // Angles are wrapped rather than zeroed: 7.0 less one full turn of 6.2831853 is 0.7168147, and
    // 725 degrees less two turns is 5. Coordinates beyond 100000 either way become 0, while
    // -100000 itself stays. Op 6 falls back to 1 in X, op 151 has its X repaired but keeps a NaN
    // in Z, and op 20 is left alone altogether.
    const Case cases[] = {
        {R(128, 60, 0, 0), R(128, 0, 0, 0), 1},
        {R(128, -1, 7, 7), R(128, -1, 7, 7), 0},
        {R(13, 5, 7.0f, 0), R(13, 5, 0.7168147f, 0), 1},
        {R(13, 200000, -7.0f, nan), R(13, 0, -0.7168147f, 0), 3},
        {R(10, nan, 100001, -100000), R(10, 0, 0, -100000), 2},
        {R(6, inf, 1, 1), R(6, 1, 1, 1), 1},
        {R(132, 725, 1, 1), R(132, 5, 1, 1), 1},
        {R(133, 4, 101, 2), R(133, 0, 0, 2), 2},
        {R(151, nan, 2, nan), R(151, 0, 2, nan), 1},
        {R(157, -1, 1e7f, 10000), R(157, 0, 0, 0), 3},
        {R(157, 100000, 999999, 9999), R(157, 100000, 999999, 9999), 0},
        {R(20, nan, nan, nan), R(20, nan, nan, nan), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TVectorRecord r = cases[i].in;
        EXPECT_EQ(RepairVectorRecord(r), cases[i].count) << i;
        const TVectorRecord& w = cases[i].out;
        EXPECT_EQ(r.Op, w.Op);
        for (auto [got, want] : {std::pair<float, float>{+r.X, +w.X}, {+r.Y, +w.Y}, {+r.Z, +w.Z}}) {
            // NaN compares unequal to everything, itself included, so a field expected to stay NaN
            // needs its own check.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << i;
            else
                EXPECT_NEAR(got, want, 1e-5) << i;
        }
    }
    // Op 7 keeps an integer in the bytes of Z, so it has to be set and read through the integer
    // helpers. A negative value becomes 0.
    TVectorRecord t = R(7, 1, 2, 0);
    SetRecordZInt(t, -5);
    EXPECT_EQ(RepairVectorRecord(t), 1);
    EXPECT_EQ(RecordZInt(t), 0);
    SetRecordZInt(t, 12);
    EXPECT_EQ(RepairVectorRecord(t), 0);
}

TEST_F(ExtentsTest, RepairOfFilesAndLayers) {
    std::vector<TVectorRecord> in(6000, R(10, 1, 1, 0));
    in[10] = R(128, 60);
    in[5500] = R(13, 5, 7.0f, 0);
    // The work folder is cut off the full name because the helper takes names relative to it. The
    // result is the same file that is read back below under its drawing layer name.
    WriteRecords(LayerFileName(0).str().substr(Program.WorkFolder.Length()), in);
    WriteRecords(DrawingLayerFileName(2), std::vector<TVectorRecord>{R(10, 1e9f, 0, 0)});
    LayerFiles.HighestLayer = 3;
    int32_t count = 0;
    // The count adds up over the layers: two repairs in layer 0 and one in layer 2. Layers 1 and 3
    // were given no records here and add nothing.
    RepairLayerFiles(count);
    EXPECT_EQ(count, 3);
    const auto out = ReadRecords(DrawingLayerFileName(0));
    EXPECT_TRUE(SameRecord(out[10], R(128, 0)));
    EXPECT_NEAR(out[5500].Y, 0.7168147f, 1e-6);
    RepairVectorFile(DrawingLayerFileName(0), count);
    EXPECT_EQ(count, 0) << "nothing left to repair";

    // Esc cancels after the first block; the blocks before stay repaired.
    in[10] = R(128, 60);
    WriteRecords(DrawingLayerFileName(0), in);
    Host().ScriptKey(Key(host::VkEscape, 1));
    AnswerBoxes(); // Yes to the question whether to cancel
    RepairVectorFile(DrawingLayerFileName(0), count);
    EXPECT_EQ(TakeBox(), ErrorText(29));
    // A count of -1 tells the caller of the cancel. The file is then partly repaired, not
    // restored.
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(SameRecord(ReadRecords(DrawingLayerFileName(0))[10], R(128, 0)));
    EXPECT_NEAR(ReadRecords(DrawingLayerFileName(0))[5500].Y, 7.0f, 1e-6)
        << "the block after the cancel is untouched";

    // Other keys typed ahead neither cancel nor get lost.
    WriteRecords(DrawingLayerFileName(0), in);
    PushKey('A');
    RepairVectorFile(DrawingLayerFileName(0), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Win.KeyCount, 1);
    EXPECT_EQ(ReadKey(), 'A');
}

TEST_F(ExtentsTest, ScaleAndTheWorkingRelief) {
    WriteRecords("SC.TMP", std::vector<TVectorRecord>{R(11, 1, 2, 3), R(13, 1, 1, 1)});
    ScaleVectorFileQ("SC.TMP", 2);
    const auto out = ReadRecords("SC.TMP");
    EXPECT_TRUE(SameRecord(out[0], R(11, 2, 4, 6)));
    EXPECT_TRUE(SameRecord(out[1], R(13, 2, 2, 2)));

    Str255 work, backup;
    WorkReliefFileName(work);
    WorkReliefBackupName(backup);
    EXPECT_EQ(work.str(), Program.WorkFolder.str() + kWorkReliefFile);
    EXPECT_EQ(backup.str(), Program.WorkFolder.str() + kWorkReliefBackupFile);
    // A relief file must be longer than 128 bytes to count as present, so 128 and 129 bytes test
    // both sides of the limit.
    WriteFile(kWorkReliefFile, std::string(128, 'h'));
    EXPECT_FALSE(WorkReliefExists());
    WriteFile(kWorkReliefFile, std::string(129, 'h'));
    EXPECT_TRUE(WorkReliefExists());
    WriteFile(kWorkReliefBackupFile, "old");
    // The working file is moved, not copied: it is gone afterwards, and its 129 bytes replace the
    // older backup.
    BackupWorkRelief();
    EXPECT_FALSE(Exists(kWorkReliefFile));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile).size(), 129u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class LayerAppendTest : public VecTest {};

// Records go to the active layer, here 2, until an op 128 record names another. The move and line
// are appended behind the two records already there, while the arc of op 13 is not carried over.
// After the switch to layer 4 the path lands there, without the tool block and the closing op 9.
TEST_F(LayerAppendTest, PathsGoToTheirLayersAndToolNamesAreTakenOver) {
    LoadParamFile();
    LayerFiles.HighestLayer = 9;
    LayerFiles.ActiveLayer = 2;
    WriteRecords(DrawingLayerFileName(2), std::vector<TVectorRecord>{R(11, 0, 0), R(10, 1, 1)});
    TToolRecord tool;
    InitToolRecord(tool, 1);
    tool.Name = "Engraver 0.2 mm long neck";
    TToolBlock block;
    FillToolBlock(1, tool, block, 40);
    std::vector<TVectorRecord> paths = {R(11, 5, 5), R(10, 6, 5), R(13, 1, 1, 1), R(128, 4)};
    paths.insert(paths.end(), block.Rec, block.Rec + 12);
    paths.push_back(R(11, 7, 7, -1));
    paths.push_back(R(12, 8, 7, -1));
    paths.push_back(R(9));
    WriteRecords("PATHS.TMP", paths);
    AnswerBoxes(); // Yes: take the names over
    AppendPathFileToLayers("PATHS.TMP");
    EXPECT_EQ(TakeBox(), GetText(1637, -39).str() + "\r\n" + GetText(44, -39).str());
    const auto two = ReadRecords(DrawingLayerFileName(2));
    ASSERT_EQ(two.size(), 4u);
    EXPECT_TRUE(SameRecord(two[2], R(11, 5, 5)));
    EXPECT_TRUE(SameRecord(two[3], R(10, 6, 5)));
    const auto four = ReadRecords(DrawingLayerFileName(4));
    ASSERT_EQ(four.size(), 2u);
    EXPECT_TRUE(SameRecord(four[1], R(12, 8, 7, -1)));
    TToolRecord tools[200];
    ReadParamGroup(15, tools, sizeof tools);
    // The block was filled for tool 1 but stands behind the switch to layer 4, so its name goes to
    // entry 4. The name is cut to 20 characters, which drops " neck".
    EXPECT_EQ(tools[4].Name.str(), "Engraver 0.2 mm long");
}

TEST_F(LayerAppendTest, NamesStayWhenDeclinedAndMissingLayersAreMade) {
    LoadParamFile();
    LayerFiles.HighestLayer = 9;
    LayerFiles.ActiveLayer = 7;
    // A snapshot of the whole tool table, so that the comparison at the end catches a change to
    // any entry, not just to that of the active layer.
    TToolRecord before[200];
    ReadParamGroup(15, before, sizeof before);
    TToolRecord tool;
    InitToolRecord(tool, 1);
    tool.Name = "Other name";
    TToolBlock block;
    FillToolBlock(1, tool, block, 40);
    // With no op 128 before it, the tool block belongs to the active layer 7.
    std::vector<TVectorRecord> paths(block.Rec, block.Rec + 12);
    paths.push_back(R(11, 1, 1));
    paths.push_back(R(10, 2, 2));
    paths.push_back(R(128, 58)); // 58 wraps at the 10 layers: layer 8
    paths.push_back(R(11, 3, 3));
    WriteRecords("PATHS.TMP", paths);
    Host().ScriptKey(Key(host::VkEscape, 1)); // No: the names stay
    AppendPathFileToLayers("PATHS.TMP");
    EXPECT_EQ(ReadRecords(DrawingLayerFileName(7)).size(), 2u);
    ASSERT_EQ(ReadRecords(DrawingLayerFileName(8)).size(), 1u);
    TToolRecord after[200];
    ReadParamGroup(15, after, sizeof after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

// The deepest point, -2, is what the question names. Accepting it subtracts that depth from the
// path, -2 - (-2) = 0, and the second call on the same file then finds nothing below zero.
TEST_F(LayerAppendTest, ZeroLevelCheckOffersTheShift) {
    WriteRecords("DEEP.TMP", std::vector<TVectorRecord>{R(11, 0, 0, 0), R(12, 5, 0, -2)});
    AnswerBoxes();
    CheckPathZeroLevel("DEEP.TMP", 0.5f);
    EXPECT_NE(TakeBox().find("-2.000mm"), std::string::npos);
    const auto out = ReadRecords("DEEP.TMP");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(SameRecord(out[1], R(12, 5, 0, 0)));
    CheckPathZeroLevel("DEEP.TMP", 0.5f); // at level now: nothing is asked
    EXPECT_EQ(TakeBox(), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
