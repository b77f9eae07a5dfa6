// The drill file imports: Excellon units, zero suppression, decimals and tools, Gerber NC drill
// coordinates with their signs, the drill files of two board programs, and the import through
// the dispatcher as one undo step over the layers of its tools.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/EXCELLON.h"
#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

namespace vumo::test {
namespace {

struct THole {
    int layer;
    TPt at;
};

// The holes read, each a move and a line to the same point, with the layer of its tool.
std::vector<THole> Holes(const TDrillImport& r) {
    std::vector<THole> holes;
    int layer = -1;
    for (size_t i = 0; i < r.Records.size(); ++i) {
        const TVectorRecord& m = r.Records[i];
        if (m.Op == OpLayer) layer = static_cast<int>(m.X);
        if (m.Op != OpMove) continue;
        EXPECT_LT(i + 1, r.Records.size());
        const TVectorRecord& l = r.Records[i + 1];
        EXPECT_EQ(l.Op, OpLine);
        EXPECT_TRUE(l.X == m.X && l.Y == m.Y) << "a point mark";
        holes.push_back(THole{layer, {m.X, m.Y}});
    }
    EXPECT_EQ(static_cast<int32_t>(holes.size()), r.Holes);
    return holes;
}

std::vector<THole> Excellon(const std::string& text, int16_t highest = 9) {
    TDrillImport r;
    ReadExcellonText(text, highest, r);
    return Holes(r);
}
std::vector<THole> Gerber(const std::string& text, int16_t highest = 9) {
    TDrillImport r;
    ReadGerberDrillText(text, highest, r);
    return Holes(r);
}

void ExpectHoles(const std::vector<THole>& got, const std::vector<THole>& want,
                 const std::string& text) {
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].layer, want[i].layer) << text << " hole " << i;
        EXPECT_LT(Dist(got[i].at, want[i].at), 1e-4)
            << text << " hole " << i << ": " << got[i].at.x << ", " << got[i].at.y;
    }
}

TEST(Drill, ExcellonUnitsZerosAndDecimals) {
    struct Case {
        const char* text;
        std::vector<THole> holes;
    };
    const Case cases[] = {
        // Thousandths of a millimetre by default; after INCH ten-thousandths of an inch.
        {"%\nX012500Y005000\n", {{-1, {12.5, 5.0}}}},
        {"INCH\n%\nX012500Y005000\n", {{-1, {31.75, 12.7}}}},
        // Coordinates are modal.
        {"%\nX012500Y005000\nY010000\nX1000\n", {{-1, {12.5, 5}}, {-1, {12.5, 10}}, {-1, {1, 10}}}},
        // Leading zeros kept: the trailing ones may be left out (3.3 and 2.4 digits).
        {"M48\nMETRIC,LZ\n%\nX0125Y005\n", {{-1, {12.5, 5.0}}}},
        {"M48\nINCH,LZ\n%\nX01Y005\n", {{-1, {25.4, 12.7}}}},
        {"M48\nMETRIC,LZ,0000.00\n%\nX0125\n", {{-1, {125, 0}}}},
        // Trailing zeros kept: the number stands from the right.
        {"M48\nINCH,TZ\n%\nX000665Y023500\n", {{-1, {1.6891, 59.69}}}},
        // Decimal points and signs.
        {"%\nX12.5Y-3.25\n", {{-1, {12.5, -3.25}}}},
        {"INCH\n%\nX-1.5Y.25\n", {{-1, {-38.1, 6.35}}}},
        // M72 and M71 switch the units.
        {"M72\n%\nX1000\nM71\nX1000\n", {{-1, {2.54, 0}}, {-1, {1, 0}}}},
        // Tools of the header change nothing; after it, tool n goes to layer n - 1.
        {"M48\nT1C0.8\nT3C1.0\n%\nX1000\nT3\nX2000\nT01\nY1000\n",
         {{-1, {1, 0}}, {2, {2, 0}}, {0, {2, 1}}}},
        // M95 ends the header too; a number that is none gives 0.
        {"M48\nM95\nT2\nX1-2Y3000\n", {{1, {0, 3}}}},
    };
    for (const Case& c : cases) ExpectHoles(Excellon(c.text), c.holes, c.text);
    // Tools beyond the last layer go to the last layer.
    ExpectHoles(Excellon("%\nT3\nX1000\n", 1), {{1, {1, 0}}}, "T3 with two layers");
}

TEST(Drill, GerberDrillCoordinatesKeepTheirSigns) {
    struct Case {
        const char* text;
        std::vector<THole> holes;
    };
    const Case cases[] = {
        {"X0123450Y0067800\n", {{0, {12.345, 6.78}}}},
        {"X-0123450Y+0067800\n", {{0, {-12.345, 6.78}}}},
        {"X0010000Y-0005\n", {{0, {1, -0.5}}}},
        // A coordinate without its fraction is 0.
        {"X012\n", {{0, {0, 0}}}},
        // T1 and T0 both choose layer 0; holes before any T are on layer 0 too.
        {"M48\nT3\n%\nX0010000Y0010000\nT3\nX0020000Y0020000\nT0\nX0030000Y0030000\n",
         {{0, {1, 1}}, {2, {2, 2}}, {0, {3, 3}}}},
    };
    for (const Case& c : cases) ExpectHoles(Gerber(c.text), c.holes, c.text);
}

TEST(Drill, TheDrillFilesOfTwoBoardProgramsGiveTheirHoles) {
    // VeriBest, M71: zeros left out in front, thousandths of a millimetre.
    std::string text = ReadFixture("excellon_veribest.ncd");
    std::vector<THole> holes = Excellon(text);
    ASSERT_GE(holes.size(), 4u);
    ExpectHoles({holes.begin(), holes.begin() + 3},
                {{0, {40.5, 6.27}}, {0, {40.5, 3.73}}, {1, {37.0, 8.96}}}, "VeriBest");
    // One hole for each coordinate line of the body.
    size_t lines = 0, pos = text.find("\n%");
    while ((pos = text.find('\n', pos + 1)) != std::string::npos)
        if (pos + 1 < text.size() && (text[pos + 1] == 'X' || text[pos + 1] == 'Y')) ++lines;
    EXPECT_EQ(holes.size(), lines);
    int highestTool = 0;
    for (const THole& h : holes) {
        EXPECT_TRUE(h.at.x > 0 && h.at.x < 100 && h.at.y > 0 && h.at.y < 80)
            << h.at.x << ", " << h.at.y;
        highestTool = std::max(highestTool, h.layer);
    }
    EXPECT_EQ(highestTool, 5) << "six tools";

    // gEDA PCB, INCH,TZ: 360 holes of tool 13, within a board of 4 by 4 inches.
    holes = Excellon(ReadFixture("excellon_pcb_inch_tz.ncd"), 20);
    ASSERT_EQ(holes.size(), 360u);
    ExpectHoles({holes.front()}, {{12, {1.6891, 59.69}}}, "PCB");
    ExpectHoles({holes.back()}, {{12, {83.5279, 3.81}}}, "PCB");
    for (const THole& h : holes)
        EXPECT_TRUE(h.at.x >= 0 && h.at.x < 4 * 25.4 && h.at.y >= 0 && h.at.y < 4 * 25.4);
}

using DrillImport = ImportTest;

TEST_F(DrillImport, TheCommandPutsEachToolOnItsLayerAsOneUndoStep) {
    const std::vector<TVectorRecord> before = {TVectorRecord{OpMove, 50, 40, 0},
                                               TVectorRecord{OpLine, 60, 40, 0}};
    PutLayer(0, before);
    PutLayer(1, {});
    PutLayer(2, {});
    WriteFile("BOARD.NCD", "M48\nMETRIC\nT1C0.8\nT3C1.0\n%\nT1\nX5000Y5000\nT3\nX10000\nM30\n");
    EXPECT_TRUE(RunImport(3023, "BOARD.NCD"));
    EXPECT_TRUE(Host().ScriptDone());
    const auto layer0 = ReadRecords(Layer(0)), layer2 = ReadRecords(Layer(2));
    ASSERT_EQ(layer0.size(), 4u);
    EXPECT_TRUE(layer0[2].Op == OpMove && layer0[2].X == 5 && layer0[2].Y == 5);
    ASSERT_EQ(layer2.size(), 2u);
    EXPECT_TRUE(layer2[0].Op == OpMove && layer2[0].X == 10 && layer2[0].Y == 5);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
}

} // namespace
} // namespace vumo::test
