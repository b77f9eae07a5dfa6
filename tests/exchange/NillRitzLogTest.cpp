// Nill & Ritz LOG files: the header's scale and mirror, lines, arcs and curves checked
// geometrically, tool blocks from the tool keywords, the lines the export writes, the round trip,
// the hand-made fixture and both commands through the file dispatcher, with undo.
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/support/Paths.h"

#include "exchange/NRLOG.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "state/GeneralSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Feeds small LOG texts to ReadLogText and record lists to LogTextOfRecords, then compares the
// records or text that come out. Reader tests mostly wrap a few keyword lines in the header from
// Body, read them with the tool from StartTool and pick records out with Points and FindOp. Arcs
// and curves are checked by their geometry, because the reader turns them into short lines whose
// number is left open. The last test runs export and import through DispatchFileCommand and
// RunImport, with the answers to the dialogs queued beforehand.
TToolRecord StartTool() {
    TToolRecord t;
    InitToolRecord(t, 3);
    return t;
}

// Leaves out tool blocks, tool ends and extents, so that indexes into the result count path points
// only. The order of the records is kept.
std::vector<TVectorRecord> Points(const std::vector<TVectorRecord>& v) {
    std::vector<TVectorRecord> p;
    for (const auto& r : v)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) p.push_back(r);
    return p;
}

// Returns the first match as a pointer into v, or nullptr if there is none. The vector must
// outlive the pointer, and with several tool blocks in v only the first is found.
const TVectorRecord* FindOp(const std::vector<TVectorRecord>& v, uint8_t op) {
    for (const auto& r : v)
        if (r.Op == op) return &r;
    return nullptr;
}

// SCALE=1000 makes one unit in the file one unit in the records, so the tests can write expected
// coordinates as they stand in the text.
std::string Body(const char* lines) {
    return std::string(">\tKOPF\r\n{\r\nSCALE=1000\r\n}\r\n") + lines;
}

TEST(LogReader, TheHeaderScalesAndMirrors) {
    struct Case {
        const char* header;
        float x, y;
    };
    // Coordinates are multiplied by 1000 / SCALE: at 500 the point (3, 4) becomes (6, 8).
    // INFO=MGCAD turns the sign of Y. An offset is added before scaling: (3 + 1) / 2 = 2 and (4 +
    // 2) / 2 = 3. A scale of 0 acts like 1000.
    const Case cases[] = {
        {"SCALE=1000", 3, 4},
        {"SCALE=500", 6, 8},
        {"INFO=MGCAD\r\nSCALE=500", 6, -8},
        {"OFFSET=1,2,0\r\nSCALE=2000", 2, 3},
        {"SCALE=0", 3, 4},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(">\tKOPF\r\n{\r\n") + c.header + "\r\n}\r\nGE\t3\t4\r\n";
        const auto got = ReadLogText(text, StartTool()).Records;
        // Exactly one record: without tool keywords the reader adds neither a tool block nor a
        // tool end, and a line with no point before it gets no move of its own.
        ASSERT_EQ(got.size(), 1u) << c.header;
        EXPECT_EQ(got[0].Op, OpLine);
        EXPECT_FLOAT_EQ(+got[0].X, c.x) << c.header;
        EXPECT_FLOAT_EQ(+got[0].Y, c.y) << c.header;
    }
}

TEST(LogReader, PointsArcsAndCurves) {
    // Relative and polar points, 3D lines and moves with Z.
    const auto points = ReadLogText(Body("GEO\t1\t1\r\nGR\t2\t0\r\nGWO\t2\t90\r\nGDU\t5\t5\t-1\r\n"
                                         "GDO 7 7 2\r\n> OBJ=4\r\nENDOBJ\r\n"),
                                    StartTool());
    // GR adds to the point before: (1, 1) + (2, 0) = (3, 1). GWO takes a length and an angle, 2 at
    // 90 degrees, and moves from there to (3, 3). Object lines leave no record.
    const std::vector<TVectorRecord> want = {R(OpMove, 1, 1), R(OpLine, 3, 1), R(OpMove, 3, 3),
                                             R(OpLine3D, 5, 5, -1), R(OpMove, 7, 7, 2)};
    // The input mixes tabs and spaces between keyword and values, so this also holds the reader to
    // accepting both.
    EXPECT_TRUE(points.Unknown.empty());
    ASSERT_EQ(points.Records.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(points.Records[i].Op == want[i].Op &&
                    std::fabs(points.Records[i].X - want[i].X) < 1e-5 &&
                    std::fabs(points.Records[i].Y - want[i].Y) < 1e-5 &&
                    points.Records[i].Z == want[i].Z)
            << i;

    struct Arc {
        const char* text;
        double cx, cy, r, endX, endY;
        bool ccw;
    };
    // KWP and KWN take radius, tangent direction and sweep; the centre lies left of the direction
    // for KWP and right of it for KWN. KE and KEN take centre and end point, and the radius
    // follows from the point before. From (5, 0) to (0, 5), KE goes clockwise through 270 degrees,
    // KEN counterclockwise through 90. KV takes radius and centre and starts at the right of the
    // circle: 1 + 3 = 4.
    const Arc arcs[] = {
        // A tangent direction of 90 degrees from (0, 0): a half circle around (-10, 0).
        {"GEO\t0\t0\r\nKWP\t10\t90\t180\r\n", -10, 0, 10, -20, 0, true},
        {"GEO\t0\t0\r\nKWN\t10\t90\t90\r\n", 10, 0, 10, 10, 10, false},
        {"GEO\t5\t0\r\nKE\t0\t0\t0\t5\r\n", 0, 0, 5, 0, 5, false},
        {"GEO\t5\t0\r\nKEN\t0\t0\t0\t5\r\n", 0, 0, 5, 0, 5, true},
        {"GEO\t0\t0\r\nKV\t3\t1\t1\r\n", 1, 1, 3, 4, 1, true},
    };
    for (const Arc& a : arcs) {
        const auto got = ReadLogText(Body(a.text), StartTool()).Records;
        // Stops the test before got[1] is read, and demands at least three records after the start
        // point, so an arc drawn as a single chord fails.
        ASSERT_GE(got.size(), 4u) << a.text;
        // Sums the cross products of neighbouring radius vectors. Only the sign matters: above
        // zero the points run counterclockwise. The end point alone could not tell KE from KEN, as
        // both end at (0, 5).
        double turn = 0;
        // The start point (0, 0) of the KV case is not on its circle but 1.41 from the centre, so
        // it must be kept out of both the radius check and the sum.
        size_t first = got[1].Op == OpMove ? 2 : 1; // a full circle starts with its own move
        for (size_t i = first; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Op, OpLine);
            EXPECT_NEAR(std::hypot(got[i].X - a.cx, got[i].Y - a.cy), a.r, 1e-3) << a.text << i;
            turn += (got[i - 1].X - a.cx) * (got[i].Y - a.cy) -
                    (got[i - 1].Y - a.cy) * (got[i].X - a.cx);
        }
        EXPECT_EQ(turn > 0, a.ccw) << a.text;
        EXPECT_NEAR(got.back().X, a.endX, 1e-3) << a.text;
        EXPECT_NEAR(got.back().Y, a.endY, 1e-3) << a.text;
    }
    // A centre on its end point draws nothing.
    EXPECT_EQ(ReadLogText(Body("GEO\t5\t0\r\nKE\t0\t0\t0\t0\r\n"), StartTool()).Records.size(), 1u);

    // "EB" 2: one curve from the point before through the first to the second point; the points
    // themselves are not written; the next line starts at the curve's end.
    const auto curve = ReadLogText(
        Body("GEO\t0\t0\r\nEB\t2\r\nGE\t5\t10\r\nGE\t10\t0\r\nGE\t20\t0\r\n"), StartTool());
    ASSERT_GE(curve.Records.size(), 5u);
    EXPECT_TRUE(curve.Records[0].Op == OpMove);
    // The last record is the line to (20, 0), so the one before it is the end of the curve.
    const auto& end = curve.Records[curve.Records.size() - 2];
    EXPECT_NEAR(+end.X, 10, 1e-4);
    EXPECT_NEAR(+end.Y, 0, 1e-4);
    double top = 0;
    for (size_t i = 1; i + 1 < curve.Records.size(); ++i) {
        EXPECT_FALSE(curve.Records[i].X == 5 && curve.Records[i].Y == 10)
            << "the control point is not on the curve";
        // Halfway along, the curve's height is 0.25 x 0 + 0.5 x 10 + 0.25 x 0 = 5. The tolerance
        // below allows for short lines whose corners miss the exact top.
        top = std::max<double>(top, curve.Records[i].Y);
    }
    EXPECT_NEAR(top, 5, 0.2) << "a quadratic curve reaches half way to its control point";
    EXPECT_TRUE(curve.Records.back().Op == OpLine && curve.Records.back().X == 20);
}

TEST(LogReader, ACurveOfMoreThanTenPointsIsRefused) {
    // Zero and negative counts are refused the same way as 11.
    for (const char* count : {"11", "0", "-3"}) {
        const std::string text = Body("GEO\t0\t0\r\nEB\t") + count + "\r\nGE\t1\t1\r\nGE\t2\t0\r\n";
        const TLogRead read = ReadLogText(text, StartTool());
        ASSERT_EQ(read.Unknown.size(), 1u) << count;
        // The line is reported with its tab but without the line end.
        EXPECT_EQ(read.Unknown[0], std::string("EB\t") + count);
        // The points are drawn as they are.
        EXPECT_EQ(Points(read.Records).size(), 3u) << count;
    }
    // Unknown keywords are listed with their line and do not stop the reading.
    const TLogRead read = ReadLogText(Body("XYZ 1 2\r\nGE\t1\t1\r\n"), StartTool());
    EXPECT_EQ(read.Unknown, std::vector<std::string>{"XYZ 1 2"});
    EXPECT_EQ(read.Records.size(), 1u);
}

TEST(LogReader, ToolKeywordsMakeToolBlocks) {
    const TLogRead read =
        ReadLogText(Body("MV\t100\r\nMVZ\t10\r\nMAF\t0.3\r\nMAS\t0.1\r\nMVS\t20000\r\n"
                         "WD\t3\t0.2\t60\r\nGEO\t0\t0\r\nGE\t1\t0\r\nWZ\t5.4\r\nMAF\t2000\r\n"
                         "GEO\t2\t2\r\nGE\t3\t3\r\n"),
                    StartTool());
    const auto& v = read.Records;
    // Per tool: 12 records of tool block, the path points and one tool end. Tool values are
    // gathered until geometry follows; the first tool keyword after geometry, here WZ, closes the
    // tool before it.
    ASSERT_EQ(v.size(), 12u + 2 + 1 + 12 + 2 + 1);
    EXPECT_EQ(v[0].Op, OpExtentsMin);
    EXPECT_EQ(v[12].Op, OpMove);
    EXPECT_EQ(v[14].Op, OpToolEnd);
    EXPECT_EQ(v[15].Op, OpExtentsMin);
    EXPECT_EQ(v.back().Op, OpToolEnd);
    // The blocks are copied out because FindOp on the whole list would find the first tool both
    // times. The second starts at 12 + 2 + 1 = 15.
    const std::vector<TVectorRecord> first(v.begin(), v.begin() + 12);
    const std::vector<TVectorRecord> second(v.begin() + 15, v.begin() + 27);
    const TVectorRecord* t1 = FindOp(first, OpTool1);
    const TVectorRecord* t7 = FindOp(first, OpTool7);
    const TVectorRecord* t8 = FindOp(first, OpTool8);
    const TVectorRecord* t6 = FindOp(first, OpTool6);
    ASSERT_TRUE(t1 && t7 && t8 && t6);
    EXPECT_FLOAT_EQ(+t1->Y, 0.2f);
    EXPECT_FLOAT_EQ(+t1->Z, 30) << "the flank angle is half the angle written";
    EXPECT_FLOAT_EQ(+t7->X, 6) << "100 x 0.06 m/min";
    EXPECT_FLOAT_EQ(+t7->Y, 0.3f);
    EXPECT_FLOAT_EQ(+t7->Z, 0.1f);
    // MVZ uses the same factor as MV: 10 x 0.06 = 0.6.
    EXPECT_FLOAT_EQ(+t6->Z, 0.6f);
    EXPECT_FLOAT_EQ(+t8->X, 20000);
    EXPECT_FLOAT_EQ(+t8->Z, 3);
    // The second tool: number rounded, depth limited to 1000.
    ASSERT_TRUE(FindOp(second, OpTool8) && FindOp(second, OpTool7));
    EXPECT_FLOAT_EQ(FindOp(second, OpTool8)->Z, 5);
    EXPECT_FLOAT_EQ(FindOp(second, OpTool7)->Y, 1000);
}

TEST(LogWriter, WritesTheHeaderObjectsAndToolValues) {
    // Two records must not reach the text: the line to (10, 0.0005), which hardly leaves (10, 0),
    // and the repeated 3D line. The arc has radius 5, start angle 0 and a quarter turn; from (10,
    // 5) its centre is (5, 5) and its tangent direction 90 degrees, hence KWP 5, 90, 90.
    std::vector<TVectorRecord> path = {
        R(OpTool1, 1, 0.2f, 30), R(OpTool6, 80, 0, 0.6f), R(OpTool7, 6, 0.2f, 0),
        R(OpTool8, 20000, 0, 3), R(OpMove, 0, 0),         R(OpLine, 10, 0),
        R(OpLine, 10, 0.0005f),  R(OpLine, 10, 5),        R(OpArc, 5, 0, kPiF / 2),
        R(OpLine3D, 1, 1, -1),   R(OpLine3D, 1, 1, -1),   R(OpToolEnd)};
    TVectorRecord rgb = R(OpTool2, 0, 0, 0);
    const uint32_t blue = 0x0000FF;
    // Z carries the colour as the bits of an integer. Assigning it would convert the number to a
    // float and change those bits.
    std::memcpy(&rgb.Z, &blue, 4);
    path.insert(path.begin() + 1, rgb);
    // SIZE is taken from these extents and not worked out from the path: the arc climbs to Y = 10,
    // yet the text says 5.
    TExtentsPair e{R(OpExtentsMin, 0, 0, -1), R(OpExtentsMax, 10, 5, 0)};
    const std::string text = LogTextOfRecords(path, e);
    // Tool values are written with the reader's factors turned round: 0.6 / 0.06 = 10 for MVZ, 6 /
    // 0.06 = 100 for MV, and the flank angle 30 doubled to 60. The colour code comes from
    // RgbToColourCode itself, so only its place in the text is tested here.
    const std::string want = ">\tKOPF\r\n{\r\nLOG format (c) Nill & Ritz\r\nNR-LOGO\r\nV=3.0\r\n"
                             "INFO=Vumo\r\nSIZE=0.000\t0.000\t10.000\t5.000\t10.000\r\n"
                             "SCALE=1000\r\nOFFSET=0,0,0\r\n}\r\n"
                             ">\tOBJ=0\r\nDF\t" +
                             std::to_string(RgbToColourCode(blue)) +
                             "\r\nMVZ\t10.000\r\nMV\t100.000\r\nMAF\t0.200\r\nMAS\t0.000\r\n"
                             "MVS\t20000.000\r\nWD\t3.000\t0.200\t60.000\r\n"
                             "GEO\t0.000\t0.000\r\nGE\t10.000\t0.000\r\nGE\t10.000\t5.000\r\n"
                             "KWP\t5.000\t90.000\t90.000\r\n"
                             "GD\t1.000\t1.000\t-1.000\r\nENDOBJ\r\n";
    EXPECT_EQ(text, want);
}

TEST(LogWriter, ARoundTripKeepsLinesToolsAndArcsAsLines) {
    // The arc starts at (10, 0) with angle -90 degrees, which puts its centre at (10, 5); half a
    // turn ends at (10, 10).
    const std::vector<TVectorRecord> path = {R(OpTool1, 1, 0.25f, 22.5f),
                                             R(OpTool7, 3, 0.5f, 0.1f),
                                             R(OpTool8, 18000, 0, 2),
                                             R(OpMove, 0, 0),
                                             R(OpLine, 10, 0),
                                             R(OpArc, 5, -kPiF / 2, kPiF),
                                             R(OpLine, 0, 10),
                                             R(OpToolEnd)};
    TExtentsPair e{R(OpExtentsMin), R(OpExtentsMax, 15, 10)};
    const TLogRead read = ReadLogText(LogTextOfRecords(path, e), StartTool());
    const auto& v = read.Records;
    EXPECT_TRUE(read.Unknown.empty());
    const TVectorRecord* t1 = FindOp(v, OpTool1);
    const TVectorRecord* t7 = FindOp(v, OpTool7);
    const TVectorRecord* t8 = FindOp(v, OpTool8);
    ASSERT_TRUE(t1 && t7 && t8);
    EXPECT_FLOAT_EQ(+t1->Y, 0.25f);
    EXPECT_FLOAT_EQ(+t1->Z, 22.5f) << "the flank angle survives doubling and halving";
    EXPECT_NEAR(+t7->X, 3, 1e-5);
    EXPECT_FLOAT_EQ(+t7->Y, 0.5f);
    EXPECT_FLOAT_EQ(+t8->Z, 2);
    EXPECT_FLOAT_EQ(+t8->X, 18000);
    const auto p = Points(v);
    ASSERT_GE(p.size(), 6u);
    EXPECT_TRUE(p[0].Op == OpMove && p[0].X == 0 && p[1].X == 10 && p[1].Y == 0);
    // The half circle around (10, 5) as lines, then the last line.
    for (size_t i = 2; i + 1 < p.size(); ++i)
        EXPECT_NEAR(std::hypot(p[i].X - 10, p[i].Y - 5), 5, 1e-3) << i;
    // The last point but one is the end of the half circle, since the final line to (0, 10) adds
    // just one point.
    EXPECT_NEAR(+p[p.size() - 2].X, 10, 1e-3);
    EXPECT_NEAR(+p[p.size() - 2].Y, 10, 1e-3);
    EXPECT_TRUE(p.back().X == 0 && p.back().Y == 10);
    EXPECT_EQ(v.back().Op, OpToolEnd);
}

TEST(LogFixture, TheHandMadeFileReads) {
    // Binary mode hands the line ends to the reader unchanged on every platform.
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/exchange/fixtures/plate.log",
                     std::ios::binary);
    // A file that cannot be opened gives an empty string here and no error; the checks on the
    // records below have to catch that.
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const TLogRead read = ReadLogText(text, StartTool());
    EXPECT_TRUE(read.Unknown.empty());
    const auto& v = read.Records;
    ASSERT_TRUE(FindOp(v, OpTool8));
    EXPECT_FLOAT_EQ(FindOp(v, OpTool8)->Z, 3);
    const auto p = Points(v);
    // The frame of 40 x 30, then the half circle, the curve and the circle of radius 4.
    ASSERT_GE(p.size(), 10u);
    EXPECT_TRUE(p[0].Op == OpMove && p[2].X == 40 && p[2].Y == 30 && p[4].X == 0 && p[4].Y == 0);
    EXPECT_NEAR(std::hypot(p.back().X - 34, p.back().Y - 20), 0, 1e-3);
}

// Puts the scripted menu input on top of the import fixture, so that one test can both export and
// import.
class LogCommands : public MenuClicks<ImportTest> {};

TEST_F(LogCommands, ExportAndImportThroughTheDispatcherAsOneUndoStep) {
    auto general = ReadGroup<TGeneralSettings>();
    general.ArcTolerance = 0;
    WriteGroup(general);
    Str255 folder = Program.WorkFolder;
    // Stores the whole Str255, not just the characters in use.
    WriteParamGroup(11, &folder, sizeof folder);
    // These records hold no tool, which is why GEO follows the OBJ line directly in the text
    // expected below.
    WriteRecords(kVekAR1, {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10)});
    // The file name is queued first, because the dialog asking for it runs inside
    // DispatchFileCommand and the call returns only after the answer.
    Type("CUT"), Enter();
    Program.CurrentCommand = 3129;
    ASSERT_TRUE(DispatchFileCommand(3129, kVekAR1, false));
    // Input left over would mean that the command asked for less than was queued.
    EXPECT_TRUE(Host().ScriptDone());
    const std::string text = ReadFile("CUT.LOG");
    EXPECT_NE(text.find("SIZE=0.000\t0.000\t10.000\t10.000\t10.000\r\n"), std::string::npos);
    EXPECT_NE(text.find(">\tOBJ=0\r\nGEO\t0.000\t0.000\r\nGE\t10.000\t0.000\r\n"
                        "GE\t10.000\t10.000\r\nENDOBJ\r\n"),
              std::string::npos);

    // The layer already holds a path, so the import must append to it and leave the old records in
    // front.
    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, 0, -5)};
    PutLayer(0, before);
    ASSERT_TRUE(RunImport(3029, "CUT.LOG"));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {before[0], before[1], R(OpMove, 0, 0),
                                                    R(OpLine, 10, 0), R(OpLine, 10, 10)}));
    // A single undo has to remove all three imported records at once and bring back the two from
    // before.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
