// The vhf HP-GL import: items and their numbers, tool blocks from tool numbers and description
// lines, files written by awk (tests/machine/fixtures/make_vhf.sh) read back as geometry, a
// foreign plain HP-GL file, and a vhf output of the HP-GL writer imported again.
#include "exchange/ExchangeServices.h"
#include "exchange/HPGL.h"
#include "kernel/ToolTable.h"
#include "machine/HPGLImpVHF.h"
#include "machine/HpglWriter.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "tests/machine/MachineFixture.h"
#include "tests/support/Paths.h"
#include "vectordata/DrawingIo.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TVhfImport Read(std::string_view text) {
    TVhfImport out;
    ReadVhfHpglText(text, true, out);
    return out;
}

// The geometry records (moves and cuts) of an import.
std::vector<TVectorRecord> Points(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> pts;
    for (const TVectorRecord& r : recs)
        if (r.Op == OpPoint || r.Op == OpLine3D) pts.push_back(r);
    return pts;
}

// The tool blocks of an import: the tool read back from each block's data records.
struct TBlock {
    size_t at;
    TToolRecord tool;
};
std::vector<TBlock> Blocks(const std::vector<TVectorRecord>& recs) {
    std::vector<TBlock> blocks;
    for (size_t i = 0; i + 12 <= recs.size(); ++i) {
        if (recs[i].Op != OpExtentsMin || recs[i + 4].Op != OpTool1) continue;
        TToolRecord t{};
        for (size_t k = 4; k < 12; ++k) ApplyToolBlockRecord(recs[i + k], t);
        blocks.push_back({i, t});
    }
    return blocks;
}

void ExpectRecord(const TVectorRecord& r, uint8_t op, float x, float y, float z) {
    EXPECT_EQ(+r.Op, op);
    EXPECT_NEAR(r.X, x, 1e-6);
    EXPECT_NEAR(r.Y, y, 1e-6);
    EXPECT_NEAR(r.Z, z, 1e-6);
}

class VhfImport : public MachineTest {};

TEST_F(VhfImport, ItemsBecomeMovesAndCutsInMillimetres) {
    const struct {
        const char* text;
        std::vector<TVectorRecord> points;
    } cases[] = {
        {"PA1000,2000,500;PA,3000;", {R(OpLine3D, 1, 2, 0.5f), R(OpLine3D, 1, 3, 0.5f)}},
        {"GA1500,2500,0;", {R(OpPoint, 1.5f, 2.5f, 0)}},
        // A lone minus sign drops the item and keeps the last point.
        {"PA1000,2000,500;PA-,1,2;PA,,700;", {R(OpLine3D, 1, 2, 0.5f), R(OpLine3D, 1, 2, 0.7f)}},
        // Pen commands, set-up and unknown items add nothing; LF is dropped.
        {"IN;PU;PD100,100;RVS18000;OS2,1;\r\nZZ1;PA+1500,-250,;", {R(OpLine3D, 1.5f, -0.25f, 0)}},
        // The last item without ";" ends with the input.
        {"PA10,20,30", {R(OpLine3D, 0.01f, 0.02f, 0.03f)}},
        {"GA;PA;", {R(OpPoint), R(OpLine3D)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<TVectorRecord> pts = Points(Read(c.text).First);
        ASSERT_EQ(pts.size(), c.points.size());
        for (size_t i = 0; i < pts.size(); ++i)
            ExpectRecord(pts[i], c.points[i].Op, c.points[i].X, c.points[i].Y, c.points[i].Z);
    }
}

TEST_F(VhfImport, ToolNumbersAndDescriptionsMakeToolBlocks) {
    const TVhfImport in = Read("T3;\r\n/T3 FrS=0.2 FWi=30 SnR=1.5 FEt=0.1 VXY=1000 VEZ=500 "
                               "Spd=18000  NAME\\;\r\nGA0,0,-5000;PA1000,0,100;T10;T20;"
                               "T12;/T12 FrS=0 FrK=0.5 FWi=90 SnR=3 FEt=1 VXY=2000 VEZ=800 "
                               "Spd=24000  OTHER\\;PA0,0,0;T0;");
    const std::vector<TBlock> blocks = Blocks(in.First);
    ASSERT_EQ(blocks.size(), 2u);
    const TToolRecord& a = blocks[0].tool;
    EXPECT_EQ(+a.WSt, 3);
    EXPECT_FLOAT_EQ(+a.FrS, 0.2f);
    EXPECT_FLOAT_EQ(+a.FWi, 30);
    EXPECT_FLOAT_EQ(+a.SnR, 1.5f);
    EXPECT_FLOAT_EQ(+a.FEt, 0.1f);
    EXPECT_FLOAT_EQ(+a.VXY, 1.0f);
    EXPECT_FLOAT_EQ(+a.EVZ, 0.5f);
    EXPECT_FLOAT_EQ(+a.Spd, 18000);
    // A two-digit tool number in the description is read like a one-digit one.
    const TToolRecord& b = blocks[1].tool;
    EXPECT_EQ(+b.WSt, 12);
    EXPECT_FLOAT_EQ(+b.FrK, 0.5f);
    EXPECT_FLOAT_EQ(+b.FWi, 90);
    EXPECT_FLOAT_EQ(+b.VXY, 2.0f);
    EXPECT_FLOAT_EQ(+b.Spd, 24000);
    // The first tool's paths are closed before the second block, and T0 closes the second.
    EXPECT_EQ(+in.First[blocks[1].at - 1].Op, OpToolEnd);
    EXPECT_EQ(+in.First.back().Op, OpToolEnd);
    EXPECT_EQ(+in.First.size(), 12u + 2u + 1u + 12u + 1u + 1u);
}

TEST_F(VhfImport, ADescriptionThatCannotBeReadLeavesTheDefaults) {
    TToolRecord defaults;
    InitToolRecord(defaults, 12);
    for (const char* text :
         {"T4;/T4 FrS=- FWi=30 Spd=1;", "T4;/T4 FrS=0.3 FWi=30;", "T4;/Bla FrS=0.3 Spd=1;"}) {
        SCOPED_TRACE(text);
        const std::vector<TBlock> blocks = Blocks(Read(text).First);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(+blocks[0].tool.WSt, 4);
        EXPECT_EQ(+blocks[0].tool.FrS, +defaults.FrS);
        EXPECT_EQ(+blocks[0].tool.FWi, +defaults.FWi);
    }
}

TEST_F(VhfImport, ADescriptionBeforeAnyToolNumberChangesNoRecord) {
    const TVhfImport in = Read("PA1000,2000,500;PA2000,2000,500;PA3000,2000,500;PA4000,2000,500;"
                               "PA5000,2000,500;/T1 FrS=0.2 FWi=30 SnR=1.5 FEt=0.1 VXY=1000 "
                               "VEZ=500 Spd=18000  NAME\\;T2;");
    ASSERT_EQ(in.First.size(), 5u + 12u);
    for (size_t i = 0; i < 5; ++i) ExpectRecord(in.First[i], OpLine3D, float(i + 1), 2, 0.5f);
    const std::vector<TBlock> blocks = Blocks(in.First);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(+blocks[0].tool.WSt, 2);
}

TEST_F(VhfImport, TheTwoTargetsTakeWhatTheirSwitchesSend) {
    TVhfImport two;
    ReadVhfHpglText("PA1000,0,0;GA,,,0;PA2000,0,0;GA,,,18000;PA3000,0,0;", false, two);
    // The second target receives first; each switch is also a move to the last point (its
    // fields are empty).
    ASSERT_EQ(two.Second.size(), 3u);
    ExpectRecord(two.Second[0], OpLine3D, 1, 0, 0);
    ExpectRecord(two.Second[1], OpPoint, 2, 0, 0);
    ExpectRecord(two.Second[2], OpLine3D, 3, 0, 0);
    ASSERT_EQ(two.First.size(), 2u);
    ExpectRecord(two.First[0], OpPoint, 1, 0, 0);
    ExpectRecord(two.First[1], OpLine3D, 2, 0, 0);
    // With one target for both, everything stays in order.
    EXPECT_EQ(Read("PA1000,0,0;GA,,,0;PA2000,0,0;GA,,,18000;PA3000,0,0;").First.size(), 5u);
}

TEST_F(VhfImport, TheAwkCircleComesBackRoundWithItsTools) {
    const TVhfImport in = Read(Fixture("machine/fixtures/vhf_circle.plt"));
    const std::vector<TBlock> blocks = Blocks(in.First);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(+blocks[0].tool.WSt, 1);
    EXPECT_FLOAT_EQ(+blocks[0].tool.FEt, 0.2f);
    EXPECT_FLOAT_EQ(+blocks[0].tool.VXY, 1.5f);
    EXPECT_FLOAT_EQ(+blocks[0].tool.Spd, 20000);
    EXPECT_EQ(+blocks[1].tool.WSt, 12);
    EXPECT_FLOAT_EQ(+blocks[1].tool.FEt, 1.25f);
    // The circle: every cut of the first tool 10 mm from (50, -40) at depth 0.2.
    int cuts = 0;
    double turned = 0, last = 0;
    bool first = true;
    for (size_t i = blocks[0].at + 12; i < blocks[1].at; ++i) {
        const TVectorRecord& r = in.First[i];
        if (r.Op != OpLine3D) continue;
        ++cuts;
        EXPECT_NEAR(std::hypot(r.X - 50.0, r.Y + 40.0), 10.0, 1e-3);
        EXPECT_NEAR(r.Z, 0.2, 1e-6);
        const double a = std::atan2(r.Y + 40.0, r.X - 50.0);
        if (!first) turned += std::remainder(a - last, 2 * M_PI);
        last = a, first = false;
    }
    EXPECT_EQ(cuts, 37);
    EXPECT_NEAR(std::fabs(turned), 2 * M_PI, 1e-3) << "a whole turn";
    // The square of the second tool: four sides of 20 mm at depth 1.25.
    std::vector<TVectorRecord> square;
    for (size_t i = blocks[1].at + 12; i < in.First.size(); ++i)
        if (in.First[i].Op == OpLine3D) square.push_back(in.First[i]);
    ASSERT_EQ(square.size(), 5u);
    for (size_t i = 1; i < square.size(); ++i) {
        EXPECT_NEAR(std::hypot(square[i].X - square[i - 1].X, square[i].Y - square[i - 1].Y), 20,
                    1e-4);
        EXPECT_NEAR(square[i].Z, 1.25, 1e-6);
    }
    EXPECT_NEAR(square.back().X, square.front().X, 1e-6);
    EXPECT_NEAR(square.back().Y, square.front().Y, 1e-6);
}

TEST_F(VhfImport, CrLineEndsWithoutSemicolonsAreItemsToo) {
    const TVhfImport in = Read(Fixture("machine/fixtures/vhf_cr.plt"));
    const std::vector<TBlock> blocks = Blocks(in.First);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(+blocks[0].tool.WSt, 3);
    EXPECT_FLOAT_EQ(+blocks[0].tool.FWi, 30);
    EXPECT_FLOAT_EQ(+blocks[0].tool.EVZ, 0.5f);
    const std::vector<TVectorRecord> pts = Points(in.First);
    ASSERT_EQ(pts.size(), 4u);
    ExpectRecord(pts[0], OpPoint, 1.5f, 2.5f, 0);
    ExpectRecord(pts[1], OpLine3D, 1, 2, 0.5f);
    ExpectRecord(pts[2], OpLine3D, 1, 3, 0.5f);
    ExpectRecord(pts[3], OpLine3D, 1, 3, 0.7f);
}

TEST_F(VhfImport, APlainPlotterFileGivesNothing) {
    // pstoedit's HP-GL draws with PU and PD only, which the vhf dialect passes over.
    EXPECT_TRUE(Read(Fixture("exchange/fixtures/shapes_pstoedit.hpgl")).First.empty());
}

TEST_F(VhfImport, TheVhfOutputComesBackMirroredInY) {
    THpglSettings s{};
    ReadHpglSettings(s);
    s.Scale = 0.001f;
    s.Separator = ',';
    s.LiftHeight = 5;
    TTestTool t;
    t.number = 7;
    t.depth = 0.3f;
    t.offset = 0;
    t.feedXY = 1.5f;
    t.feedZ = 0.5f;
    t.speed = 20000;
    t.name = "VSTICHEL";
    std::vector<TVectorRecord> job = ToolBlock(t);
    std::vector<TVectorRecord> path;
    for (int i = 0; i <= 12; ++i) {
        const double a = 2 * M_PI * i / 12;
        path.push_back(
            R(i == 0 ? OpMove : OpLine, float(30 + 8 * std::cos(a)), float(15 + 8 * std::sin(a))));
    }
    job.insert(job.end(), path.begin(), path.end());
    job.push_back(R(OpToolEnd));
    const std::string stream = HpglDialectTextOfRecords(job, s, 10);
    const TVhfImport back = Read(stream);

    const std::vector<TBlock> blocks = Blocks(back.First);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(+blocks[0].tool.WSt, 7);
    EXPECT_FLOAT_EQ(+blocks[0].tool.VXY, 1.5f);
    EXPECT_FLOAT_EQ(+blocks[0].tool.EVZ, 0.5f);
    EXPECT_FLOAT_EQ(+blocks[0].tool.Spd, 20000);
    EXPECT_FLOAT_EQ(+blocks[0].tool.FWi, 30);
    // Every cut of the path comes back at (X, -Y) within a micrometre, at the cutting depth.
    std::vector<TVectorRecord> cuts;
    for (const TVectorRecord& r : back.First)
        if (r.Op == OpLine3D && r.Z > 0) cuts.push_back(r);
    ASSERT_EQ(cuts.size(), path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(cuts[i].X, path[i].X, 0.0006);
        EXPECT_NEAR(cuts[i].Y, -path[i].Y, 0.0006);
        EXPECT_NEAR(cuts[i].Z, 0.3, 1e-6);
    }
    // The moves come back as positioning points, above the work.
    for (const TVectorRecord& r : back.First)
        if (r.Op == OpPoint) {
            EXPECT_LE(+r.Z, 0.0f);
        }
}

TEST_F(VhfImport, TheImportCommandFillsTheTargetFile) {
    WriteFile("INPUT.PLT", "T1;PA1000,2000,500;PA3000,2000,500;T0;");
    WriteRecords("LAYER.RO1", {R(OpMove, 9, 9)});
    ASSERT_TRUE(ConvertVhfHpgl(Path("INPUT.PLT").string(), "LAYER.RO1", "LAYER.RO1"));
    std::vector<TVectorRecord> recs;
    ASSERT_TRUE(LoadRecords("LAYER.RO1", recs));
    ASSERT_EQ(recs.size(), 12u + 3u);
    ExpectRecord(recs[12], OpLine3D, 1, 2, 0.5f);
    ExpectRecord(recs[13], OpLine3D, 3, 2, 0.5f);
    // A file that cannot be read is said, not passed over.
    Messages.LastBoxText.clear();
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_FALSE(ConvertVhfHpgl(Path("MISSING.PLT").string(), "LAYER.RO1", "LAYER.RO1"));
    EXPECT_EQ(Messages.LastBoxText, ErrorTextByNumber(2042).str());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
