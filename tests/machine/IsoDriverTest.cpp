// The DIN/ISO output driver: its words and number formats, its blocks at the edges, and whole
// programs of a path file run through the job loop in each of the fifteen dialects, compared
// with their reference text and followed move by move.
#include "machine/MachineRun.h"
#include "machine/MaschISO.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "tests/machine/IsoReplay.h"
#include "tests/machine/MachineFixture.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// An empty list is the pass. ADD_FAILURE does not end the test, so one run reports every problem
// found instead of stopping at the first.
TEST(IsoScripts, EveryStepTokenConditionAndActionIsKnown) {
    const std::vector<std::string> problems = IsoScriptProblems();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A driver state as it is before anything has been written; only the dialect differs. The word
// tests rely on the other defaults, for example on the rotary axis being off until they switch it
// on.
TIsoDriverState State(int dialect) {
    TIsoDriverState s;
    s.Dialect = static_cast<int16_t>(dialect);
    return s;
}

// IsoDialectOf gives a row for any number. Codes from 0 to kIsoDialectCount - 1 find their own
// row, and a code outside on either side gets the common row, which is recognised by its code of
// -1.
TEST(IsoDialects, EachDialectHasItsRowAndAnUnknownOneTheCommonWords) {
    for (int code = 0; code < kIsoDialectCount; ++code)
        EXPECT_EQ(IsoDialectOf(static_cast<int16_t>(code)).code, code);
    for (int16_t code : {int16_t{-1}, int16_t{kIsoDialectCount}, int16_t{999}}) {
        const TIsoDialect& d = IsoDialectOf(code);
        EXPECT_EQ(d.code, -1);
        EXPECT_STREQ(d.toolPrefix, "T");
        EXPECT_STREQ(d.coolantOn, "");
        EXPECT_STREQ(d.blockEnd, "\r\n");
    }
}

// Values are rounded to three decimals and trailing zeros are dropped, so 0.0015 becomes 0.002 and
// 0.0004 becomes a plain 0. Dialect 4 keeps the decimal point on whole numbers, and dialect 9
// writes thousandths without a point: 12.5 gives 12500. A negative zero loses its sign, NaN is
// written as 0, and a huge value is limited to 999999, so no text appears that is not a number.
TEST(IsoWords, NumbersAreWrittenInTheDialectsFormat) {
    const struct {
        int dialect;
        float value;
        const char* text;
    } cases[] = {
        {0, 12.5f, "12.5"},  {0, 12.0f, "12"},    {0, -3.25f, "-3.25"},    {0, 0.0f, "0"},
        {0, 100.0f, "100"},  {0, 0.0004f, "0"},   {0, 0.0005f, "0.001"},   {0, 0.0015f, "0.002"},
        {0, -0.0f, "0"},     {4, 12.0f, "12."},   {4, -2.0f, "-2."},       {4, 2.125f, "2.125"},
        {9, 12.5f, "12500"}, {9, -0.25f, "-250"}, {13, 1.23456f, "1.235"}, {0, 1e30f, "999999"},
        {0, NAN, "0"},
    };
    for (const auto& c : cases) {
        const TIsoDriverState s = State(c.dialect);
        EXPECT_EQ(IsoFormatNumber(s, c.value), c.text) << c.dialect << " " << c.value;
    }
}

TEST(IsoWords, ToolSpindleFeedAndCoolantWordsByDialect) {
    struct Case {
        int dialect;
        // In dialect 4 the speed is written as a percentage of 54000: 27000 gives S50, and 60000
        // is limited to S100. In dialect 6 tool 1003 is written as TT3, while LastTool keeps the
        // whole 1003.
        int tool, speed;
        // In metres per minute. Most rows write millimetres per minute, 1.2 * 1000 = 1200; dialect
        // 3 keeps 1.2, dialect 13 writes millimetres per second, 1200 / 60 = 20, and dialect 9 the
        // same speed in micrometres per second, 20000.
        float feed;
        const char *toolWord, *spindleWord, *feedWord, *coolantOn, *coolantOff;
    } cases[] = {
        {0, 3, 12000, 1.2f, "T3", "S12000", "F1200", "M8", ""},
        {1, 3, 12000, 1.2f, "T3", "S12000", "F1200", "M13", "M3"},
        {3, 3, 12000, 1.2f, "T3", "S12000", "F1.2", "M8", ""},
        {4, 3, 27000, 1.2f, "T3", "S50", "F1200.", "M8", ""},
        {4, 3, 60000, 1.2f, "T3", "S100", "F1200.", "M8", ""},
        {6, 1003, 500, 0.5f, "TT3", "S500", "F500", "M3 M8", "M3"},
        {7, 3, 12000, 1.2f, "T3", "G11 S12000", "G11 F1200", "G13 M8", "G13 M9"},
        {9, 3, 12000, 1.2f, "GETTOOL 3", "SPINDLE CW RPM12000 TIME2000", "VEL 20000", "COOLANT ON",
         "COOLANT OFF"},
        {11, 3, 12000, 1.2f, "T3", "S12000", "F1200", "M8", "M9"},
        {12, 3, 12000, 1.2f, "T3", "S12000", "F1200", "M36", ""},
        {13, 3, 12000, 1.2f, "T3", "S12000", "F20", "M8", ""},
        {14, 3, 12000, 1.2f, "T3", "S12000", "F1200", "M8", "M9"},
        // A feed of 0 is written as 0.01 m/min.
        {0, 3, 12000, 0.0f, "T3", "S12000", "F10", "M8", ""},
    };
    for (const Case& c : cases) {
        TIsoDriverState s = State(c.dialect);
        s.Tool = static_cast<uint16_t>(c.tool);
        s.SpindleSpeed = c.speed;
        EXPECT_EQ(IsoToolWord(s), c.toolWord) << c.dialect;
        // Making a word also records its value in the state. The driver needs this record to leave
        // out words that have not changed.
        EXPECT_EQ(s.LastTool, c.tool);
        EXPECT_EQ(IsoSpindleWord(s), c.spindleWord) << c.dialect;
        // What is stored is the limited speed, not the one asked for: in dialect 4, 60000 is kept
        // as 54000.
        EXPECT_EQ(s.LastSpindleSpeed, c.dialect == 4 ? std::min(c.speed, 54000) : c.speed);
        EXPECT_EQ(IsoFeedWord(s, c.feed), c.feedWord) << c.dialect;
        s.CoolantOn = 1;
        s.CoolantPending = 1;
        EXPECT_EQ(IsoCoolantWord(s), c.coolantOn) << c.dialect;
        EXPECT_EQ(IsoCoolantWord(s), "") << "once: the pending flag was cleared";
        s.CoolantOn = 0;
        // The call before used up the pending flag, so it has to be set again; without it the
        // change to off would give an empty word.
        s.CoolantPending = 1;
        EXPECT_EQ(IsoCoolantWord(s), c.coolantOff) << c.dialect;
    }
}

TEST(IsoWords, TheSecondAxisIsARotaryAngleWithARotaryRadius) {
    const struct {
        int dialect;
        const char* word;
    } cases[] = {{0, " A"}, {1, " B"}, {5, " B"}, {8, " C"}, {7, ""}, {11, " A"}};
    for (const auto& c : cases) {
        TIsoDriverState s = State(c.dialect);
        // With the rotary axis off the second axis is a plain length, here 10 mm, and dialect 11
        // names it Z instead of Y.
        EXPECT_EQ(IsoSecondAxisWord(s, 10), c.dialect == 11 ? " Z10" : " Y10");
        s.RotaryOn = 1;
        // Degrees per millimetre on the circumference for a radius of 20 mm: 57.29578 / 20 =
        // 2.8648. A length of 10 mm therefore becomes an angle of 28.648 degrees.
        s.RotaryFactor = static_cast<float>(57.295779513082320877 / 20.0);
        // Dialect 7 has no letter for the rotary axis and writes no word at all, so its expected
        // text is empty.
        const std::string expected =
            c.word[0] ? std::string(c.word) + IsoFormatNumber(s, 10 * s.RotaryFactor) : "";
        EXPECT_EQ(IsoSecondAxisWord(s, 10), expected) << c.dialect;
        if (c.word[0]) {
            // Skips the blank and the axis letter. The fixed number checks the angle itself, since
            // the expected text above is built with the driver's own number format.
            EXPECT_EQ(expected.substr(2), "28.648");
        }
    }
}

// Runs jobs through the driver by hand: StartMachineJob, moves and changes, then EndMachineJob.
// Blocks() is read after the end, because the output is buffered and the last blocks may not be in
// the file before. A second job in the same test replaces the program of the first.
class IsoDriverTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        OpenWindow();
    }
    // The type and the dialect are set before the type's defaults are applied. The tests then
    // change single fields of the returned copy, before they start the job.
    TMachineSettings IsoSettings(int dialect) {
        TMachineSettings s = Settings();
        s.MachineType = MachineIso;
        s.IsoDialect = static_cast<uint16_t>(dialect);
        s.IsoOutputFile = "AUSGABE.TXT";
        ApplyIsoTypeDefaults(s, MachineIso);
        return s;
    }
    // A job of two tools as the driver's start gets it.
    static TMachineJob TwoTools() {
        TMachineJob job;
        TToolRecord t;
        InitToolRecord(t, 0);
        // Every record up to the limit is initialised, though ToolCount lets only the first two
        // count.
        job.Tools.assign(kJobToolLimit, t);
        job.Tools[0].WSt = 1, job.Tools[0].Spd = 12000;
        job.Tools[1].WSt = 2, job.Tools[1].Spd = 18000;
        job.ToolCount = 2;
        return job;
    }
    std::vector<std::string> Blocks() { return IsoBlocks(ReadFile("AUSGABE.TXT")); }
};

// Position, speed and feed are written only when they differ from what was written last. A change
// of speed or feed makes no block of its own but waits for the next block that moves.
TEST_F(IsoDriverTest, AMoveToWhereTheToolIsWritesNothingAndItsChangesComeWithTheNextMove) {
    TMachineSettings s = IsoSettings(0);
    s.IsoRetractHeight = 4;
    s.CoolantSpray = 'J';
    const TMachineJob job = TwoTools();
    StartMachineJob(s, job);
    MoveMachineAxes(s, false, 5, 6, 1);
    SetFeedXY(s, 20);          // 1.2 m/min
    SetSpindleSpeed(s, 15000); // a new speed
    // The tool is already at 5, 6, 1, so neither this linear move nor the rapid one after it
    // writes a block. The new speed and feed stay waiting and come with X7.
    MoveMachineAxes(s, false, 5, 6, 1);
    MoveMachineAxes(s, true, 5, 6, 1);
    MoveMachineAxes(s, false, 7, 6, 1);
    // Makes the next block carry the next number: the program start was N1, so the move to Y8
    // becomes N2. Other moves have no number in this dialect.
    CountMachinePath(s);
    MoveMachineAxes(s, false, 7, 8, 1);
    EndMachineJob(s);
    ASSERT_EQ(MachineError, 0);
    const std::vector<std::string> b = Blocks();
    // The header has no numbers; the program start is N1; the moves follow.
    const auto start = std::find(b.begin(), b.end(), "N1 T1 G17 S12000 M6");
    ASSERT_NE(start, b.end());
    for (auto it = b.begin(); it != start; ++it) EXPECT_EQ((*it)[0], '(') << *it;
    const std::vector<std::string> rest(start + 1, b.end());
    const std::vector<std::string> expected = {
        "G0 G40 G90 X0 Y0",
        "G1 X5 Y6 Z-1 M8", // feed 0 and no feed written yet: no feed word
        "G1 X7 S15000 F1200",
        "N2 G1 Y8",
        "M9",
        "S0",
        "G0 Z4",
        "G0 X0 Y0", // the park position
        "M30",
    };
    EXPECT_EQ(rest, expected);
}

TEST_F(IsoDriverTest, FeedsAndSpeedsThatNeverMatchAreRepeatedOnEveryLinearBlock) {
    // Keeps the blocks that begin with G1. The file is read again at each call, so after the
    // second job this gives the second program.
    const auto moves = [this] {
        std::vector<std::string> out;
        for (const std::string& b : Blocks())
            if (b.rfind("G1", 0) == 0) out.push_back(b);
        return out;
    };
    // Dialect 4: a speed above 54000 is written as 100 % and stored as 54000.
    TMachineSettings s = IsoSettings(4);
    s.CoolantSpray = 'J';
    TMachineJob job = TwoTools();
    // The driver compares the wanted 60000 with the stored 54000, finds them different before each
    // linear block and writes S100 each time. M8 comes once only, as its pending flag is cleared
    // with the first block.
    job.Tools[0].Spd = 60000;
    StartMachineJob(s, job);
    MoveMachineAxes(s, false, 1, 0, 2);
    MoveMachineAxes(s, false, 2, 0, 2);
    EndMachineJob(s);
    EXPECT_EQ(moves(), (std::vector<std::string>{"G1 X1. Z-2. S100 M8", "G1 X2. S100"}));

    // Dialect 2 starts with a feed of 0.8 m/min; a feed of 0 is written as 0.01 m/min, again and
    // again, since the feed written never equals it.
    s = IsoSettings(2);
    // The new settings leave out the coolant, so no M8 is expected here. The start writes the move
    // to Z0 with F800; after it the feed of 0 gives F10, which is 0.01 * 1000.
    StartMachineJob(s, TwoTools());
    MoveMachineAxes(s, false, 1, 0, 2);
    MoveMachineAxes(s, false, 2, 0, 2);
    EndMachineJob(s);
    EXPECT_EQ(moves(), (std::vector<std::string>{"G1 Z0 F800", "G1 X1 Z-2 F10", "G1 X2 F10"}));
}

TEST_F(IsoDriverTest, DialectNineNumbersEveryBlockAndWritesMicrometres) {
    TMachineSettings s = IsoSettings(9);
    StartMachineJob(s, TwoTools());
    MoveMachineAxes(s, true, 12.5f, 0, 0);
    EndMachineJob(s);
    const std::vector<std::string> b = Blocks();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], "N1 IMF_PBL");
    // The block at index i must begin with N and i + 1; rfind with position 0 compares only the
    // beginning. The numbering is checked up to and including the rapid move, where the test ends
    // successfully.
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].rfind("N" + std::to_string(i + 1) + " ", 0), 0u) << b[i];
        if (b[i].find("FASTABS X12500") != std::string::npos) return;
    }
    ADD_FAILURE() << "no rapid move to X 12.5 mm in micrometres";
}

TEST_F(IsoDriverTest, DialectTenSkipsTheRetractOfItsFirstToolChangeOnly) {
    TMachineSettings s = IsoSettings(10);
    s.IsoRetractHeight = 6;
    StartMachineJob(s, TwoTools());
    MoveMachineAxes(s, true, 3, 4, 0);
    // Only this second change is preceded by G0 Z6 and M6. The T2 block still says S12000:
    // selecting a tool does not fetch the 18000 of its job record. Y is not repeated afterwards,
    // since the tool change leaves the known position as it was.
    SelectMachineTool(2, s);
    MoveMachineAxes(s, true, 5, 4, 0);
    EndMachineJob(s);
    std::vector<std::string> b = Blocks();
    // Drops the header before the program start. If that block were absent, everything would be
    // erased and the comparison would fail.
    b.erase(b.begin(), std::find(b.begin(), b.end(), "N1 %1"));
    const std::vector<std::string> expected = {
        "N1 %1", "G0 G90 X0 Y0", "T1 S12000 M3", "G0 X3 Y4", "G0 Z6",    "M6",  "T2 S12000 M3",
        "G0 X5", "M9",           "M5",           "G0 Z6",    "G0 X0 Y0", "M30",
    };
    EXPECT_EQ(b, expected);
}

TEST_F(IsoDriverTest, AnOutputFileThatCannotBeMadeOrWrittenStopsTheJob) {
    TMachineSettings s = IsoSettings(0);
    s.IsoOutputFile = "no-such-folder/AUSGABE.TXT";
    StartMachineJob(s, TwoTools());
    EXPECT_EQ(PendingErrorCode, 1008);
    // The low byte of MachineError holds the kind of error, so the rest is masked off for the
    // comparison.
    EXPECT_EQ(MachineError & 0xFF, MachineErrorOutput);
    // Nothing moves any more; the end leaves no file behind.
    MoveMachineAxes(s, false, 1, 1, 1);
    EndMachineJob(s);
    EXPECT_FALSE(fs::exists(Path("no-such-folder")));
    bool info = false;
    EXPECT_EQ(MachineErrorText(MachineError, info), GetText(4763, 39).str());
    // MachineError outlasts EndMachineJob, as the message text above is made from it. Both globals
    // are cleared so that the second job starts without an error.
    PendingErrorCode = Code(ErrorCode::None);
    MachineError = 0;

    // A disk that fills up while the program is written: the job ends at the failed write.
    s = IsoSettings(0);
    // Set before the start, yet the start succeeds: blocks gather in a buffer, and the fault is
    // met only when the buffer is written out.
    host::InjectFileFault({host::FileOp::Write, "AUSGABE.TXT", ENOSPC});
    StartMachineJob(s, TwoTools());
    ASSERT_EQ(MachineError, 0);
    int moves = 0;
    // Y grows with each step, so no move repeats a position and each one adds a block to the
    // buffer. The upper limit only keeps the loop from running on if the error never comes.
    for (; moves < 100000 && MachineError == 0; ++moves)
        MoveMachineAxes(s, false, static_cast<float>(moves % 100), static_cast<float>(moves), 1);
    EXPECT_EQ(MachineError & 0xFF, MachineErrorOutput);
    EXPECT_LT(moves, 1000) << "the first full buffer fails";
    EXPECT_EQ(PendingErrorCode, 1011);
    EndMachineJob(s);
    host::ClearFileFaults();
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(IsoDriverTest, TheParkMoveAtTheEndFollowsTheParkOption) {
    for (const char park : {'J', 'N'}) {
        TMachineSettings s = IsoSettings(0);
        s.ParkAtEnd = park;
        // A position that occurs nowhere else in the program. The start already writes X0 Y0, so a
        // park position of 0, 0 could not be told from it.
        s.ParkX = 111;
        s.ParkY = 222;
        s.IsoRetractHeight = 3;
        StartMachineJob(s, TwoTools());
        MoveMachineAxes(s, false, 10, 20, 1);
        EndMachineJob(s);
        const std::vector<std::string> b = Blocks();
        const bool parked = std::find(b.begin(), b.end(), "G0 X111 Y222") != b.end();
        EXPECT_EQ(parked, park == 'J');
        // The last retract comes in any case.
        EXPECT_NE(std::find(b.begin(), b.end(), "G0 Z3"), b.end());
    }
}

// The larger of the two heights is used: a retract height of 0 with a safe height of 2.5 gives
// 2.5, while 7 stays 7.
TEST_F(IsoDriverTest, ARetractNeverStaysBelowTheSafeHeight) {
    TMachineSettings s = IsoSettings(0);
    s.IsoRetractHeight = 0;
    s.SafeHeight = 2.5f;
    EXPECT_EQ(IsoRetractHeight(s), 2.5f);
    s.IsoRetractHeight = 7;
    EXPECT_EQ(IsoRetractHeight(s), 7.0f);
}

TEST_F(IsoDriverTest, AProgramStopBetweenRepetitionsRetractsAndStartsTheSpindleAgain) {
    TMachineSettings s = IsoSettings(0);
    s.IsoRetractHeight = 2;
    StartMachineJob(s, TwoTools());
    MoveMachineAxes(s, false, 10, 20, 1);
    InsertProgramStop(s);
    EndMachineJob(s);
    std::vector<std::string> b = Blocks();
    // The normal end of this dialect writes its codes without the leading zero, as in M9, so M05
    // finds the program stop.
    const auto stop = std::find(b.begin(), b.end(), "M05");
    ASSERT_NE(stop, b.end());
    // The order matters: spindle and coolant off, then the retract, and only then the stop M01, so
    // the tool is clear of the work while the machine waits. M03 must follow before the next cut.
    EXPECT_EQ(std::vector<std::string>(stop, stop + 4),
              (std::vector<std::string>{"M05", "M09", "G0 Z2", "M01"}));
    EXPECT_EQ(*(stop + 4), "M03");
}

TEST_F(IsoDriverTest, ABlockLongerThanFortyCharactersIsWrittenWhole) {
    TMachineSettings s = IsoSettings(0);
    s.CoolantSpray = 'J';
    StartMachineJob(s, TwoTools());
    // G1 and the three axis words come to 34 characters. The new speed and feed, written in the
    // same block with the coolant word, take it past forty.
    SetFeedXY(s, 20);
    SetSpindleSpeed(s, 15000);
    MoveMachineAxes(s, false, -12345.678f, -23456.789f, 1.234f);
    EndMachineJob(s);
    ASSERT_EQ(MachineError, 0);
    bool found = false;
    for (const std::string& b : Blocks())
        if (b.find("X-12345.678") != std::string::npos) {
            found = true;
            EXPECT_GT(b.size(), 40u) << b;
            EXPECT_NE(b.find("Y-23456.789 Z-1.234"), std::string::npos) << b;
        }
    EXPECT_TRUE(found);
    // The control reaches the point of the move.
    const TIsoReplay replay = ReplayIsoProgram(ReadFile("AUSGABE.TXT"), 0);
    const std::vector<TIsoMove> cuts = replay.Cuts();
    ASSERT_FALSE(cuts.empty());
    const TIsoMove& cut = cuts.front();
    EXPECT_NEAR(cut.to.x, -12345.678, 1e-3);
    EXPECT_NEAR(cut.to.y, -23456.789, 1e-3);
    EXPECT_NEAR(cut.to.z, -1.234, 1e-3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
