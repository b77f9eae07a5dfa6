// The dialect words: positions, angles, tool calls, spindle, feed and coolant words and the
// short fixed blocks.
#include "tests/ncout/NcFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Each call compares the target with CurrentPos, writes the axes that moved and stores them back,
// so the calls on one state build on each other and their order matters. The first value of R does
// not decide what is written here: 11 and 10 both give nothing when the axes agree.
TEST_F(NcTest, PositionWordsWriteWhatChanged) {
    auto s = State(0);
    s->CurrentPos = R(0, 1, 2, 0.5f);
    EXPECT_EQ(NcPositionWords(*s, R(11, 1, 2, 0.5f)), "");
    EXPECT_EQ(NcPositionWords(*s, R(10, 1.0004f, 2, 0.5f)), ""); // below the resolution
    // Depth is held as a positive number and negated on output: Z 1.5 is written as Z-1.5, while
    // CurrentPos.Z below stays +1.5. Y is unchanged and left out.
    EXPECT_EQ(NcPositionWords(*s, R(10, 3, 2, 1.5f)), " X3 Z-1.5");
    // Unary plus hands EXPECT_EQ a temporary value, so no reference is bound to the member itself.
    EXPECT_EQ(+s->CurrentPos.X, 3.0f);
    EXPECT_EQ(+s->CurrentPos.Z, 1.5f);

    auto s25 = State(25);
    s25->CurrentPos = R(0, 1, 2, 0.5f);
    // The same 0.0004 step that dialect 0 drops is written here, so the resolution depends on the
    // dialect.
    EXPECT_EQ(NcPositionWords(*s25, R(10, 1.0004f, 2, 0.75f)), " X1.0004 Z0.75"); // depth itself

    auto s31 = State(31); // the depth itself, always all three axes
    s31->CurrentPos = R(0, 1, 2, 0.5f);
    EXPECT_EQ(NcPositionWords(*s31, R(10, 1, 2, 0.5f)), " X1.00 Y2.00 Z0.50");

    // For these dialects a step of 0.0005 is dropped and one of 0.002 is written; the threshold
    // lies between the two.
    for (int32_t code : {9, 12, 106}) {
        auto s9 = State(code);
        s9->CurrentPos = R(0, 1, 2, 0.5f);
        EXPECT_EQ(NcPositionWords(*s9, R(10, 1.0005f, 2, 0.5f)), "") << code;
        EXPECT_FALSE(NcPositionWords(*s9, R(10, 1.002f, 2, 0.5f)).empty()) << code;
    }
}

TEST_F(NcTest, PositionWordsOfTheRobotAndTheMicrometreDialects) {
    auto s = State(44);
    s->CurrentPos = R(0, 0, 0, 0);
    EXPECT_EQ(NcPositionWords(*s, R(10, 0, 0, 2)), "Z -2");
    // CurrentPos is put back to zero before each call; otherwise a depth of 2 already reached
    // would not count as a change. The words of this dialect are joined by commas and have no
    // leading blank.
    s->CurrentPos = R(0, 0, 0, 0);
    EXPECT_EQ(NcPositionWords(*s, R(10, 12.5f, 0, 2)), "X 12.5, Z -2");
    s->CurrentPos = R(0, 0, 0, 0);
    EXPECT_EQ(NcPositionWords(*s, R(10, 12.5f, 3, 2)), "X 12.5, Y 3, Z -2");

    auto s87 = State(87);
    s87->CurrentPos = R(0, 0, 0, 0);
    s87->CurrentTool = 7;
    // Lengths are written in whole micrometres, so 1.5 mm of depth becomes -1500. The current tool
    // follows as a signed number padded to two digits.
    EXPECT_EQ(NcPositionWords(*s87, R(10, 0, 0, 1.5f)), " Z-1500 D+07");

    auto s11 = State(11);
    s11->CurrentPos = R(0, 0, 0, 0);
    // The axes are swapped: X 2 is mirrored to X-2, the input Y 3 goes out as Z3, and the depth 1
    // goes out as Y-1.
    EXPECT_EQ(NcPositionWords(*s11, R(10, 2, 3, 1)), " X-2 Z3 Y-1");
}

// Wrapping turns a length along the wrapped axis into an angle. With wrap axis 2, Y 10 becomes 10
// * 5.7296 = 57.296 degrees under the letter A, while X keeps its length.
TEST_F(NcTest, WrappedAxisWordsAreWrittenWithTheirLetter) {
    TNcOutputSettings g = Settings();
    g.RotaryDiameter = 20.0f; // 5.7296 degrees per mm
    auto s = State(0, g);
    ASSERT_TRUE(s->RotaryActive);
    EXPECT_EQ(s->RotaryWrapAxis, 2);
    EXPECT_EQ(NcYWord(*s, 10.0f), " A" + FormatNcNumber(0, 10.0f * s->RotaryFactor));
    EXPECT_EQ(NcXWord(*s, 10.0f), " X10");
    EXPECT_NEAR(s->RotaryFactor, 57.29577951308232 / 20 * 2, 1e-4);

    // Without a rotary letter the wrapped axis keeps its own word.
    g.OptionRows[0].RotaryAxisLetter = 4;
    auto none = State(0, g);
    EXPECT_EQ(NcYWord(*none, 10.0f), " Y10");
    // The letter setting 4 is still in g, so wrapping X instead of Y also leaves the plain word.
    g.OptionRows[0].RotaryWrapAxis = 1;
    auto noneX = State(0, g);
    EXPECT_EQ(NcXWord(*noneX, 10.0f), " X10");
}

// Angles come in as radians and go out as degrees: pi/2 gives A90. The angle is remembered, so
// repeating it writes nothing, and dialect 0 writes no angle even when two of them are non-zero.
TEST_F(NcTest, AngleWordsOnlyForTheFiveAxisDialects) {
    auto s = State(39);
    const double half = 3.14159265358979 / 2;
    EXPECT_EQ(NcAngleWords(*s, R(131, static_cast<float>(half), 0, 0)), " A90");
    EXPECT_EQ(NcAngleWords(*s, R(131, static_cast<float>(half), 0, 0)), "");
    auto s0 = State(0);
    EXPECT_EQ(NcAngleWords(*s0, R(131, 1, 1, 0)), "");
}

// Besides returning its text, a tool call counts the tool block and sets PathLength back to zero.
// Dialect 999 has no text but must still do both. In dialect 6, tool 1005 becomes TT5, while 999
// keeps its plain number.
TEST_F(NcTest, ToolCalls) {
    struct Case {
        int32_t code;
        int32_t tool;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, "T3"},      {6, 1005, "TT5"},         {6, 999, "T999"},          {9, 4, "GETTOOL 4"},
        {18, 2, "T2 D2"},  {22, 5, "TOOL CALL 5 Z"}, {47, 5, "TOOL CALL 5 W"},  {42, 5, "T05"},
        {87, 12, "T12"},   {102, 5, "T0505"},        {60, 2, "(Werkzeug: T2)"}, {80, 3, "G0 C3"},
        {81, 3, "G00 T3"}, {98, 3, "G17 T3"},        {40, 3, "TT=3"},           {999, 3, ""},
        {2, 3, "T3"},
    };
    for (const auto& c : cases) {
        auto s = State(c.code);
        s->CurrentTool = c.tool;
        // A non-zero start value makes the reset visible.
        s->PathLength = 5;
        EXPECT_EQ(NcToolCall(*s), c.text) << "code " << c.code;
        EXPECT_EQ(s->NumberToolBlock, 1);
        EXPECT_EQ(s->PathLength, 0.0);
    }
}

// Tools above 1000 belong to the second head and are written without the 1000. The state remembers
// the active head: M38 is written on entering the second one and M48 on returning, so these calls
// must stay in this order.
TEST_F(NcTest, SecondHeadToolCallsOfDialect25) {
    auto s = State(25);
    s->CurrentTool = 3;
    EXPECT_EQ(NcToolCall(*s), "G00 T3");
    s->CurrentTool = 1005;
    EXPECT_EQ(NcToolCall(*s), "M38\r\nG98 P300 D5");
    EXPECT_EQ(NcToolCall(*s), "");
    s->CurrentTool = 1006;
    // Head two is already active, so M38 is missing, but the line break in front of G98 remains.
    EXPECT_EQ(NcToolCall(*s), "\r\nG98 P300 D6");
    s->CurrentTool = 3;
    EXPECT_EQ(NcToolCall(*s), "M48\r\nG00 T3");
}

TEST_F(NcTest, TurretAndNamedToolCalls) {
    TNcOutputSettings g = Settings();
    g.TurretSetting = 20;
    auto s = State(32, g);
    s->CurrentTool = 5;
    EXPECT_EQ(NcToolCall(*s), "T0505.0");
    // The type is changed on the live state, so the format is chosen at each call. For tool 5,
    // type 16 writes 00 as the second pair, and type 21 pads both halves to three digits.
    s->TurretType = 16;
    EXPECT_EQ(NcToolCall(*s), "T0500.0");
    s->TurretType = 17 + 4;
    EXPECT_EQ(NcToolCall(*s), "T005005.0");

    auto n = State(36);
    n->CurrentTool = 4;
    EXPECT_EQ(NcToolCall(*n), "T=\"Werkzeug4\"");
    EXPECT_EQ(NcToolCall(*n), "T=\"Werkzeug4\"");
    EXPECT_EQ(NcAnswers::notes.size(), 1u); // the note comes once per run
    // A given name replaces the numbered fallback, and its trailing blanks are trimmed.
    n->ToolName = "V-CUTTER  ";
    EXPECT_EQ(NcToolCall(*n), "T=\"V-CUTTER\"");
}

// The leading blank belongs to the word and differs by dialect. A speed of zero drops the word in
// dialect 0 but gives S0 M22 in 112, and 200000 is capped at 100000.
TEST_F(NcTest, SpindleWords) {
    struct Case {
        int32_t code;
        float speed;
        const char* word;
    };
    const Case cases[] = {
        {0, 12000, "S12000"},
        {0, 0, ""},
        {112, 0, "S0 M22"},
        {4, 27000, " S50"},
        {4, 60000, " S100"},
        {6, 8000, " S8000"},
        {9, 8000, " SPINDLE CW RPM8000 TIME2000"},
        {20, 5000, " P2000=5000"},
        {48, 12000, "U5"},
        {59, 300, " E300"},
        {74, 300, "S2=300"},
        {76, 300, "M3 S300"},
        {87, 300, "S+300"},
        {101, 300, " E=P713"},
        {107, 300, "S0"},
        {23, 300, ""},
        {25, 300, "S300"},
        {0, 200000, "S100000"},
    };
    for (const auto& c : cases) {
        auto s = State(c.code);
        s->CurrentSpindleSpeed = c.speed;
        EXPECT_EQ(NcSpindleWord(*s), c.word) << "code " << c.code;
    }
    auto s5 = State(5);
    // The limit of 127 is also written back to RequestedSpindleSpeed and reported with one note.
    s5->CurrentSpindleSpeed = s5->RequestedSpindleSpeed = 200;
    EXPECT_EQ(NcSpindleWord(*s5), " S127");
    EXPECT_EQ(s5->RequestedSpindleSpeed, 127.0f);
    EXPECT_EQ(NcAnswers::notes.size(), 1u);
}

// CurrentFeed is in metres per minute. 0.6 is 600 mm/min, written as F600, or as F10 where the
// dialect wants mm per second (600 / 60). Dialect 0 writes no word for 0.01.
TEST_F(NcTest, FeedWords) {
    struct Case {
        int32_t code;
        float feed;
        const char* word;
    };
    const Case cases[] = {
        {0, 0.6f, " F600"},     {25, 0.6f, " F10"},     {9, 0.6f, " VEL 10000"},
        {3, 0.6f, " F0.6"},     {0, 0.01f, ""},         {4, 0.6f, " F600"},
        {13, 0.6f, " F10"},     {31, 0.6f, " FED 600"}, {48, 0.6f, " F100"},
        {101, 0.6f, " F=P711"}, {29, 0.6f, ""},         {999, 0.3f, " F5"},
    };
    for (const auto& c : cases) {
        auto s = State(c.code);
        s->CurrentFeed = c.feed;
        EXPECT_EQ(NcFeedWord(*s), c.word) << "code " << c.code;
    }
    // Dialect 80: mm per second through the inch format, divided by 25.4 once.
    auto s80 = State(80);
    // 1.524 * 1000 / 60 = 25.4 mm/s, which is 1 inch per second; a second division would give
    // about 0.04.
    s80->CurrentFeed = 1.524f; // 25.4 mm/s
    EXPECT_EQ(NcFeedWord(*s80), " F1");
}

TEST_F(NcTest, CoolantAndSpindleOnWords) {
    auto s = State(9);
    EXPECT_EQ(NcSpindleOnWord(*s), "COOLANT ON");
    // The first call cleared CoolantPending, so the word is not repeated.
    EXPECT_EQ(NcSpindleOnWord(*s), "");
    EXPECT_EQ(s->CoolantPending, 0);

    TNcOutputSettings g = Settings();
    g.OptionRows[57].CoolantExtraA = 1;
    g.OptionRows[57].CoolantExtraB = 1;
    auto s57 = State(57, g);
    EXPECT_EQ(NcSpindleOnWord(*s57), "M8 M50 M52");
    // Each extra output that was switched on needs its own off code: M51 for M50 and M53 for M52.
    EXPECT_EQ(NcCoolantWord(*s57, false), "M9 M51 M53");

    g = Settings();
    g.CoolantOn = 0;
    // With coolant switched off, dialect 1 still writes its spindle start, while dialect 0 has
    // nothing left to write.
    EXPECT_EQ(NcSpindleOnWord(*State(1, g)), "M03");
    EXPECT_EQ(NcSpindleOnWord(*State(0, g)), "");
    EXPECT_EQ(NcSpindleOnWord(*State(116)), "M8\r\nM83\r\nM59 P90\r\nM59 P91");
    g = Settings();
    g.CoolantCode = 3;
    // Coolant code 3 selects M50 in dialect 88; dialect 7 keeps M8 with the same setting.
    EXPECT_EQ(NcSpindleOnWord(*State(88, g)), "M50");
    EXPECT_EQ(NcSpindleOnWord(*State(7, g)), "M8");
}

TEST_F(NcTest, SmallWordsAndFixedBlocks) {
    EXPECT_EQ(NcTwoDigitWord(5), " D+05");
    EXPECT_EQ(NcTwoDigitWord(123), " D+123");
    EXPECT_EQ(NcDepthAsSpindleWord(0.5f), " S7500");
    // At 15000 per mm, 0.5 gives 7500. A depth of 3 would give 45000 and stops at 15000, and a
    // negative depth stops at 0.
    EXPECT_EQ(NcDepthAsSpindleWord(3.0f), " S15000");
    EXPECT_EQ(NcDepthAsSpindleWord(-1.0f), " S0");
    EXPECT_EQ(FormatZeroPadded(7, 4), "0007");
    // The half goes to the even neighbour, 2 and not 3; -3.6 going to -4 rules out plain
    // truncation.
    EXPECT_EQ(FormatNcInteger(2.5f), "2");
    EXPECT_EQ(FormatNcInteger(-3.6f), "-4");

    TNcOutputSettings g = Settings();
    g.G188Feed = 0.5f;
    auto s = State(7, g);
    EmitG188Block(*s);
    // A feed of zero drops the F word and keeps the rest of the block.
    g.G188Feed = 0;
    auto s0 = State(7, g);
    EmitG188Block(*s0);
    EXPECT_EQ(Out(*s), "F500 G188 G79\r\n");
    EXPECT_EQ(Out(*s0), "G188 G79\r\n");

    g = Settings();
    g.ControllerIndex = 5;
    g.OptionRows[5].KuhlmannValue = 1.5f;
    auto k = State(0, g);
    EmitDwellBlock(*k);
    EmitPartLoopBlock(*k);
    // The second call writes $nutze2, because the state counts the part loops.
    EmitPartLoopBlock(*k);
    k->CurrentSpindleSpeed = 20000;
    EmitSpindleRangeBlock(*k);
    EXPECT_EQ(Out(*k), "G04 X1.5\r\nif $nutze1==1\r\nif $nutze2==1\r\nG4 X3\r\n");

    auto r = State(0);
    r->CurrentPos = R(0, 0, 0, 0);
    EmitRapidXYBlock(*r, R(10, 4, 0, 0));
    // Both blocks write X and Y even when an axis has not moved: Y0 equals the start position and
    // still appears.
    EmitLinearFmaxBlock(*r, R(10, 4, 0, 0));
    EXPECT_EQ(Out(*r), "G0 X4 Y0\r\nL X4 Y0 FMAX\r\n");
}

// The word depends on the setting and the dialect together: value 1 gives M06 in dialect 1 but L
// M06 in 114.
TEST_F(NcTest, ToolChangeWords) {
    auto s = State(0);
    EXPECT_EQ(NcToolChangeMWord(*s), ""); // code 0 uses its own form (3), which has no word
    TNcOutputSettings g = Settings();
    g.OptionRows[1].ToolChangeCode = 1;
    g.OptionRows[114].ToolChangeCode = 1;
    g.OptionRows[22].ToolChangeCode = 3;
    g.OptionRows[48].ToolChangeCode = 4;
    g.OptionRows[7].ToolChangeCode = 2;
    EXPECT_EQ(NcToolChangeMWord(*State(1, g)), " M06");
    EXPECT_EQ(NcToolChangeMWord(*State(114, g)), " L M06");
    EXPECT_EQ(NcToolChangeMWord(*State(22, g)), " M");
    EXPECT_EQ(NcToolChangeMWord(*State(48, g)), "");
    EXPECT_EQ(NcToolChangeMWord(*State(7, g)), " M66");
    EXPECT_EQ(NcToolChangeMWord(*State(13, g)), " M6");
}

TEST_F(NcTest, ToolVariablesOfTheCurrentTool) {
    auto s = State(0);
    s->ToolCount = 1;
    s->ToolBlockCount = 0;
    s->ToolTable[0].WSt = 2;
    s->ToolTable[0].FrS = 0.25f;
    s->ToolTable[0].FrK = 0;
    s->ToolTable[0].FWi = 30;
    s->ToolTable[0].FEt = 0.5f;
    s->ToolTable[0].SnR = 3;
    s->CurrentTool = 2;
    EmitToolVariablesBlock(*s);
    // Out also empties the collected output; the last check relies on this, or it would see the
    // first block again.
    const std::string out = Out(*s);
    // The 34 characters end inside the third variable name, so this fixes the order of the first
    // lines and leaves the later ones open.
    EXPECT_EQ(out.substr(0, 34), "//\r\n$Tooldia=0.5\r\n$Tooltip=0\r\n$Too");
    EXPECT_NE(out.find("$ZTIEFE=0.5\r\n"), std::string::npos);
    s->ToolBlockCount = -1; // before the first tool block nothing is read
    EmitToolVariablesBlock(*s);
    EXPECT_EQ(Out(*s), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
