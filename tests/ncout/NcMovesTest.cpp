// Feed moves, rotary rapids and arcs of the NC writer.
#include "tests/ncout/NcFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A state at (0, 0) at depth 0.5 with a new tool's speed and feed still to be written.
std::unique_ptr<NcWriterState> Fresh(int32_t code, TNcOutputSettings g) {
    auto s = std::make_unique<NcWriterState>();
    InitNcWriterState(*s, code, g);
    s->CurrentPos = R(0, 0, 0, 0.5f);
    s->RequestedSpindleSpeed = 12000;
    return s;
}

// The same with speed, feed and coolant already written.
std::unique_ptr<NcWriterState> Settled(int32_t code, TNcOutputSettings g) {
    auto s = Fresh(code, g);
    s->CurrentSpindleSpeed = s->RequestedSpindleSpeed;
    s->CurrentFeed = 0.6f;
    s->CoolantPending = 0;
    return s;
}

TEST_F(NcTest, FeedMoveWritesSpeedFeedAndCoolantOnce) {
    auto s = Fresh(0, Settings());
    WriteFeedMove(*s, R(10, 10, 5, 0.5f), TVectorRecord{}, 0.6f);
    WriteFeedMove(*s, R(10, 20, 5, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s), "G1 X10 Y5 S12000 F600 M8\r\nG1 X20\r\n");
    // A move to the point last written writes nothing, not even a changed speed.
    s->RequestedSpindleSpeed = 15000;
    WriteFeedMove(*s, R(10, 20, 5, 0.5f), TVectorRecord{}, 0.9f);
    EXPECT_EQ(Out(*s), "");
    EXPECT_EQ(s->CurrentSpindleSpeed, 12000.0f);
    EXPECT_EQ(s->CurrentFeed, 0.6f);
}

TEST_F(NcTest, FeedMoveTemplatesOfTheDialects) {
    auto s12 = Fresh(12, Settings());
    WriteFeedMove(*s12, R(10, 10, 5, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s12), "G0 M36\r\nG1 X10 Y5 Z-0.5 S12000 G27 F600\r\n");

    auto s22 = Settled(22, Settings());
    WriteFeedMove(*s22, R(10, 10, 0, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s22), "L X10 R F M\r\n");

    auto s69 = Settled(69, Settings());
    WriteFeedMove(*s69, R(10, 10, 0, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s69), "L X10\r\n");

    auto s9 = Settled(9, Settings());
    WriteFeedMove(*s9, R(10, 10, 0, 0.5f), TVectorRecord{}, 0.9f);
    EXPECT_EQ(Out(*s9), "VEL 15000\r\nMOVEABS X10000 Y0 Z-500\r\n");

    auto s44 = Settled(44, Settings());
    WriteFeedMove(*s44, R(10, 10, 3, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s44), "LIN {X 10, Y 3}\r\n");

    auto s31 = Settled(31, Settings());
    WriteFeedMove(*s31, R(10, 10, 3, 0.5f), TVectorRecord{}, 0.6f);
    WriteFeedMove(*s31, R(10, 11, 3, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s31), "SCI\r\nLIN X10.00 Y3.00 Z0.50\r\nLIN X11.00 Y3.00 Z0.50\r\n");

    auto s101 = Settled(101, Settings());
    WriteFeedMove(*s101, R(10, 10, 0, 0.5f), TVectorRecord{}, 0.6f);
    WriteFeedMove(*s101, R(10, 11, 0, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s101), "M14\r\nG1 X10\r\nG1 X11\r\n");

    // Dialect 100 never changes the depth in a feed move.
    auto s100 = Settled(100, Settings());
    WriteFeedMove(*s100, R(10, 5, 0, 2.0f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s100), "G1 X5\r\n");

    // Dialect 25 calls a second-head tool inside the feed move.
    auto s25 = Settled(25, Settings());
    s25->RequestedTool = 1002;
    WriteFeedMove(*s25, R(10, 10, 0, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s25), "N1 M38\r\nG98 P300 D2\r\nG01 X10.\r\n");
}

TEST_F(NcTest, CylinderSurfaceMovesAreIncremental) {
    auto s = Settled(32, Settings());
    s->CylinderSurface = 1;
    s->RotaryFactor = 2.0f;
    s->CurrentPos = R(0, 0, 0, 0);
    WriteFeedMove(*s, R(10, 2, 0, 0.5f), TVectorRecord{}, 0.6f);
    WriteFeedMove(*s, R(10, 2, 1, 0.5f), TVectorRecord{}, 0.6f);
    EXPECT_EQ(Out(*s), "G1 W2. U-0.5\r\nG1 H-2.\r\n");
    EXPECT_EQ(+s->CurrentPos.Y, 1.0f);
}

TEST_F(NcTest, RotaryRapids) {
    auto s = Settled(0, Settings());
    s->RotaryAxisLetter = 0;
    WriteRotaryRapid(*s, R(132, 90));
    s->RotaryAxisLetter = 1;
    WriteRotaryRapid(*s, R(132, 90));
    EXPECT_EQ(Out(*s), "G0\r\nG0 A90\r\n");

    auto s69 = Settled(69, Settings());
    s69->RotaryAxisLetter = 0;
    WriteRotaryRapid(*s69, R(132, 90));
    EXPECT_EQ(Out(*s69), "L F MAX\r\n");

    auto s5 = Settled(5, Settings());
    s5->CompensationActive = 1;
    WriteRotaryRapid(*s5, R(132, 45));
    EXPECT_EQ(Out(*s5), "G40\r\nG0 A45\r\n");
    EXPECT_EQ(s5->CompensationActive, 0);

    TNcOutputSettings g = Settings();
    g.RotaryDiameter = 20;
    g.PartMode = 1;
    auto s55 = Settled(55, g);
    ASSERT_TRUE(s55->RotaryActive);
    WriteRotaryRapid(*s55, R(132, 45, 7));
    EXPECT_EQ(Out(*s55), ""); // a wrapped axis writes no rotary block
    EXPECT_EQ(s55->PartShiftY, 7.0f);
}

// A clockwise quarter circle of radius 10 about (10, 0) from (0, 0) to (10, 10).
std::string QuarterArc(NcWriterState& s, bool counterClockwise = false) {
    s.CurrentPos = R(0, 0, 0, 0.5f);
    s.ArcRecord = R(19, 10, 0, counterClockwise ? 1.0f : 0.0f);
    TVectorRecord end = R(10, 10, 10, 0);
    WriteArc(s, end, 0.6f);
    return NcTest::Out(s);
}

TEST_F(NcTest, ArcFamilies) {
    struct Case {
        int32_t code;
        uint8_t centreAbsolute;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, "G2 X10 Y10 I10.0000 J0.0000\r\n"},
        {0, 1, "G2 I10.0000 J0.0000 X10 Y10\r\n"},
        {3, 2, "G2 I10.0000 J0.0000 X10 Y10\r\n"},
        {1, 2, "G02 I10 J0 X10 Y10 *\r\n"},
        {24, 2, "G2 X10 Y10 I10 J0;\r\n"},
        {25, 2, "G02 X10. Y10. I10. J0.\r\n"},
        {20, 2, "G2 I10 J0 X10 Y10\r\n"},
        {42, 2, "G2 I10 J0 X10.0 Y10.0\r\n"},
        {67, 2, "G2 X10 Y10 I10 J0\r\n"},
        {87, 2, "G2 I+10000 J+0 X+10000 Y+10000\r\n"},
        {11, 2, "G2 X-10 Z10 I-10 K0\r\n"},
        {14, 2, "G2 X10 I10 Y10 J0\r\n"},
        {74, 2, "G2 K=AC(10) J=AC(0) Z10 Y-10\r\n"},
        {75, 2, "G2 I=AC(10) J=AC(0) X10 Y10\r\n"},
        {9, 2, "CWABS I10000 J0 X10000 Y10000\r\n"},
        {22, 2, "CC X10 Y0\r\nC X10 Y10 DR- R F M\r\n"},
        {69, 2, "CC X10 Y0\r\nC X10 Y10 DR-\r\n"},
        {31, 2, "SCI\r\nCIR X10.00 10.00 Y10.00 0.00 Z0.50\r\n"},
        {44, 2, "CIRC {X 2.929, Y 7.071},{X 10, Y 10}\r\n"},
    };
    // The arc's length counts towards a tool's life (with sister tools on, for a tool that has
    // one); without a life nothing is added.
    TNcOutputSettings sisters = Settings();
    sisters.SisterToolStep = 1;
    for (const auto& c : cases) {
        TNcOutputSettings g = sisters;
        g.ArcCentreAbsolute = c.centreAbsolute;
        auto s = Settled(c.code, g);
        s->ToolLifeLength = 1000;
        EXPECT_EQ(QuarterArc(*s), c.text) << "code " << c.code;
        EXPECT_NEAR(s->PathLength, 3.14159265 * 5, 1e-4) << "code " << c.code;
    }
    auto lifeless = Settled(0, sisters);
    QuarterArc(*lifeless);
    EXPECT_EQ(lifeless->PathLength, 0.0);
    auto ccw = Settled(0, sisters);
    ccw->ToolLifeLength = 1000;
    EXPECT_EQ(QuarterArc(*ccw, true), "G3 X10 Y10 I10.0000 J0.0000\r\n");
    EXPECT_NEAR(ccw->PathLength, 3.14159265 * 15, 1e-3); // the long way round
    auto s80 = Settled(80, Settings());
    EXPECT_EQ(QuarterArc(*s80).substr(0, 16), "G3 I0.3937 J0 X0"); // clockwise is G3 there
}

// The centre words of four decimals that an arc writes straight into the output buffer are the
// words of the general way, on values where the rounding of a half, the carry into the whole
// number, the sign (of a zero too) and the end of the short form decide, and on random ones.
TEST_F(NcTest, AnArcsFourDecimalCentreWordsAreThoseOfTheGeneralWay) {
    std::vector<float> centres = {0.0f,     -0.0f,     0.5f,       -0.5f,      0.00005f,
                                  0.00015f, -0.00025f, 0.99995f,   -0.99995f,  9.99995f,
                                  99.9999f, 1234.567f, 429496.72f, 429496.73f, -429496.75f,
                                  1.0e6f,   -3.9e6f};
    std::mt19937 random(41);
    for (int i = 0; i < 400; ++i) {
        const float half = (static_cast<float>(random() % 20000000) - 1e7f + 0.5f) / 10000.0f;
        const float wide = static_cast<float>(static_cast<int32_t>(random())) /
                           static_cast<float>(1u << (random() % 24));
        centres.insert(centres.end(),
                       {half, std::nextafter(half, 1e30f), std::nextafter(half, -1e30f), wide});
    }
    // One state each way, taken back to the start before each arc.
    auto state = [](NcBlockWay way) {
        auto s = Settled(0, Settings());
        s->GeneralBlocksOnly = way == NcBlockWay::General;
        ChooseDirectMoves(*s);
        EXPECT_EQ(s->DirectArcFamily >= 0, way == NcBlockWay::Direct);
        return s;
    };
    const auto direct = state(NcBlockWay::Direct), general = state(NcBlockWay::General);
    auto arc = [](NcWriterState& s, float cx, float cy) {
        s.CurrentPos = R(0, 0, 0, 0.5f);
        s.ArcRecord = R(19, cx, cy, 1);
        TVectorRecord end = R(10, 10, 10, 0);
        WriteArc(s, end, 0.6f);
        return NcTest::Out(s);
    };
    for (size_t i = 0; i < centres.size(); ++i) {
        const float cx = centres[i], cy = centres[centres.size() - 1 - i];
        const std::string written = arc(*direct, cx, cy);
        ASSERT_EQ(written, arc(*general, cx, cy)) << std::hexfloat << cx << " " << cy;
        ASSERT_NE(written.find(" I"), std::string::npos) << written;
    }
}

TEST_F(NcTest, FullCirclesAndTheDialectsThatRepeatTheEnd) {
    TNcOutputSettings sisters = Settings();
    sisters.SisterToolStep = 1;
    auto s = Settled(3, sisters);
    s->ToolLifeLength = 1000;
    s->CurrentPos = R(0, 10, 0, 0.5f);
    s->ArcRecord = R(19, 0, 0, 1);
    TVectorRecord end = R(10, 10, 0, 0);
    WriteArc(*s, end, 0.6f);
    EXPECT_EQ(Out(*s), "G3 I0.0000 J0.0000\r\n");
    EXPECT_NEAR(s->PathLength, 2 * 3.14159265 * 10, 1e-3);

    auto s6 = Settled(6, Settings());
    s6->CurrentPos = R(0, 10, 0, 0.5f);
    s6->ArcRecord = R(19, 0, 0, 1);
    TVectorRecord end6 = R(10, 10, 0, 0);
    WriteArc(*s6, end6, 0.9f);
    EXPECT_EQ(Out(*s6), "G3 I0.0000 J0.0000 X10 Y0 F900\r\n");
}

TEST_F(NcTest, ArcEndsAreRoundedToTheArcResolution) {
    auto s = Settled(0, Settings());
    s->CurrentPos = R(0, 0, 0, 0.5f);
    s->ArcRecord = R(19, 5, 0, 0);
    TVectorRecord end = R(10, 10.00004f, 0.00002f, 0);
    WriteArc(*s, end, 0.6f);
    EXPECT_FLOAT_EQ(+end.X, 10.0f);
    EXPECT_EQ(+s->CurrentPos.X, +end.X);
    float v = 1.23456f;
    RoundArcCoordinate(1, v);
    EXPECT_FLOAT_EQ(v, 1.235f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
