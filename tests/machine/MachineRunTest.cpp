// Jobs run through the transfer loop into the DIN/ISO driver: the program of a path file in
// each dialect (its reference text, and its moves followed as a control would), depth passes,
// repetitions, step and repeat with marks, a start part way through, the sister tool at the end
// of a tool's life, and the run's errors.
#include "machine/MachineRun.h"
#include "kernel/ToolTable.h"
#include "machine/MaschISO.h"
#include "platform/H3SYS_services.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/machine/IsoJobFixture.h"
#include "tests/support/Paths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

class MachineRunTest : public IsoJobTest {};

TEST_F(MachineRunTest, EachDialectWritesItsReferenceProgramWhoseMovesCutThePaths) {
    const char* update = std::getenv("VUMO_WRITE_REFERENCE");
    for (int dialect = 0; dialect < kIsoDialectCount; ++dialect) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        TMachineSettings s = IsoSettings(dialect);
        TMachineJob job = Job(s);
        ASSERT_EQ(job.Status, JobReady);
        ASSERT_EQ(job.ToolCount, 2);
        // The engraver cuts in two passes, 0.25 and 0.5 mm.
        job.Tools[0].StepDepths[0] = 0.25f;
        const std::string program = Run(s, job);
        EXPECT_EQ(MachineError, 0);

        std::vector<TSegment> expected;
        AddOutlines(expected, 0.25);
        AddOutlines(expected, 0.5);
        AddBallPath(expected);
        const TIsoReplay replay = ReplayIsoProgram(program, dialect);
        ExpectCuts(replay, expected, "dialect " + std::to_string(dialect));
        ExpectSafeRapids(replay, s.SafeHeight, "dialect " + std::to_string(dialect));
        // Every pass of a tool cuts at its own feed, whatever unit the dialect writes it in:
        // the engraver at 1.2 m/min, the ball at 0.9 m/min.
        const std::vector<TIsoMove> cuts = replay.Cuts();
        ASSERT_FALSE(cuts.empty());
        const double engraverFeed = cuts.front().feed, ballFeed = cuts.back().feed;
        EXPECT_NEAR(engraverFeed / ballFeed, 1.2 / 0.9, 1e-6);
        for (size_t i = 0; i < cuts.size(); ++i)
            EXPECT_EQ(cuts[i].feed, cuts[i].tool == 1 ? engraverFeed : ballFeed)
                << "cut " << i << " of tool " << cuts[i].tool;

        const fs::path reference = fs::path(::vumo::test::SourceDir()) / "tests/machine/data/iso" /
                                   ("dialect-" + std::to_string(dialect) + ".txt");
        const std::string text = WithoutDate(program);
        if (update) {
            fs::create_directories(reference.parent_path());
            std::ofstream(reference, std::ios::binary) << text;
            continue;
        }
        std::ifstream in(reference, std::ios::binary);
        ASSERT_TRUE(in) << reference << " is missing (VUMO_WRITE_REFERENCE=1 writes it)";
        const std::string want((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(text, want) << "the program of dialect " << dialect << " changed";
    }
    if (update) GTEST_SKIP() << "references written";
}

TEST_F(MachineRunTest, DepthPassesFollowTheStepValuesDownToTheDeepestCut) {
    // A section 4 mm deep with step values 1, 2, 3 is cut at 1, 2, 3 and 4 mm; a step within
    // 0.001 mm of the depth reached adds no pass; a step below the one before is skipped.
    const struct {
        float steps[5];
        std::vector<double> depths;
    } cases[] = {
        {{1, 2, 3, 0, 0}, {1, 2, 3, 4}},
        {{1, 1.0005f, 2.5f, 0, 0}, {1, 2.5, 4}},
        {{4, 4, 4, 4, 4}, {4}},
        {{3, 1, 2, 0, 0}, {3, 4}},
    };
    std::vector<TVectorRecord> f = ToolBlock({1, 4.0f, 0.0f, 1.2f, 0.6f, 12000, 0, "DEEP"});
    for (const TVectorRecord& r : {R(OpMove, 0, 0), R(OpLine, 20, 0), R(OpToolEnd)}) f.push_back(r);
    WriteRecords("DEEP.TMP", f);
    for (const auto& c : cases) {
        TMachineSettings s = IsoSettings(0);
        TMachineJob job = Job(s, "DEEP.TMP");
        ASSERT_EQ(job.Sections[0].DeepestZ, 4.0f);
        for (int i = 0; i < 5; ++i) job.Tools[0].StepDepths[i] = c.steps[i];
        std::vector<TSegment> expected;
        for (const double d : c.depths) expected.push_back({0, 0, 20, 0, -d, -d, 1});
        const TIsoReplay replay = ReplayIsoProgram(Run(s, job), 0);
        ExpectCuts(replay, expected, "steps " + std::to_string(c.steps[0]));
        ExpectSafeRapids(replay, s.SafeHeight, "depth passes");
    }
}

TEST_F(MachineRunTest, AClipPassEntersA3DPathWhereItsRampReachesThePassDepth) {
    std::vector<TVectorRecord> f = ToolBlock({1, 2.0f, 0.0f, 1.2f, 0.6f, 12000, 0, "RAMP"});
    for (const TVectorRecord& r :
         {R(OpMove, 0, 0), R(OpLine3D, 20, 0, 2.0f), R(OpLine3D, 30, 0, 2.0f), R(OpToolEnd)})
        f.push_back(r);
    WriteRecords("RAMP.TMP", f);
    TMachineSettings s = IsoSettings(0);
    TMachineJob job = Job(s, "RAMP.TMP");
    job.Tools[0].StepDepths[0] = 1.0f;
    job.Tools[0].StepFlags = 1; // the first pass clips
    const TIsoReplay replay = ReplayIsoProgram(Run(s, job), 0);
    // Pass 1 enters at X 10, where the ramp is 1 mm deep, goes down from there to the pass depth
    // and stays at it; pass 2 cuts it all.
    ExpectCuts(replay,
               {{10, 0, 20, 0, 0, -1, 1},
                {20, 0, 30, 0, -1, -1, 1},
                {0, 0, 20, 0, 0, -2, 1},
                {20, 0, 30, 0, -2, -2, 1}},
               "clip pass");
    ExpectSafeRapids(replay, s.SafeHeight, "clip pass");
}

TEST_F(MachineRunTest, RepetitionsRunTheJobAgainAfterAProgramStop) {
    TMachineSettings s = IsoSettings(0);
    s.Repetitions = 2;
    s.StepRepeat = 'J';          // repetitions switch step and repeat off
    s.AskBeforeRepetition = 'J'; // a DIN/ISO program asks nothing
    TMachineJob job = Job(s);
    const std::string program = Run(s, job);
    EXPECT_EQ(s.StepRepeat, 'N');
    std::vector<TSegment> expected;
    for (int i = 0; i < 3; ++i) {
        AddOutlines(expected, 0.5);
        AddBallPath(expected);
    }
    const TIsoReplay replay = ReplayIsoProgram(program, 0);
    ExpectCuts(replay, expected, "repetitions");
    ExpectSafeRapids(replay, s.SafeHeight, "repetitions");
    size_t stops = 0;
    for (size_t at = program.find("\r\nM01\r\n"); at != std::string::npos;
         at = program.find("\r\nM01\r\n", at + 1))
        ++stops;
    EXPECT_EQ(stops, 2u);
}

TEST_F(MachineRunTest, StepAndRepeatCutsAGridOfCopiesWithTheirMarks) {
    TMachineSettings s = IsoSettings(0);
    s.StepRepeat = 'J';
    s.Columns = 2;
    s.Rows = 2;
    s.CopySpacingX = 100;
    s.CopySpacingY = 60;
    s.MarkMode = 3; // corner holes with the tool of table entry 0
    s.MarkToolEntry = 0;
    TToolTable table{};
    ReadToolTable(table);
    table.Tools[0].FEt = 0.3f;
    table.Tools[0].WSt = 5;
    table.Tools[0].VXY = 1.0f;
    table.Tools[0].EVZ = 0.5f;
    WriteToolTable(table);
    TMachineJob job = Job(s);
    // The copies start at column 2 of row 1 (a restart): three copies are cut.
    job.StartColumn = 2;
    const std::string program = Run(s, job);
    EXPECT_EQ(MachineError, 0);
    std::vector<TSegment> expected;
    for (const auto& [dx, dy] :
         std::vector<std::pair<double, double>>{{100, 0}, {0, 60}, {100, 60}}) {
        AddOutlines(expected, 0.5, dx, dy);
        AddBallPath(expected, dx, dy);
    }
    const TIsoReplay replay = ReplayIsoProgram(program, 0);
    ExpectCuts(replay, expected, "step and repeat");
    ExpectSafeRapids(replay, s.SafeHeight, "step and repeat");
    EXPECT_EQ(job.StartColumn, 1) << "later runs begin at column 1";
    // The holes: a plunge of the mark tool at each corner of every copy's box, the extents of
    // the job's paths X 10 .. 60, Y 10 .. 40.
    int holes = 0, markCuts = 0;
    for (const TIsoMove& m : replay.moves) {
        if (m.rapid || m.tool != 5) continue;
        if (m.to.x != m.from.x || m.to.y != m.from.y) ++markCuts;
        if (m.to.z >= m.from.z) continue;
        for (const double cx : {10.0, 60.0, 110.0, 160.0})
            for (const double cy : {10.0, 40.0, 70.0, 100.0})
                if (std::fabs(m.to.x - cx) < 1e-3 && std::fabs(m.to.y - cy) < 1e-3 &&
                    std::fabs(m.to.z + 0.3) < 1e-3)
                    ++holes;
    }
    EXPECT_EQ(markCuts, 0);
    EXPECT_EQ(holes, 12);
}

TEST_F(MachineRunTest, ARunStartsWhereTheRestartPointSaysAndTheJobKeepsItsStart) {
    TMachineSettings s = IsoSettings(0);
    TMachineJob job = Job(s);
    job.Tools[0].StepDepths[0] = 0.25f;
    // From the triangle's move record, in the second pass.
    job.StartRecord = 17;
    job.StartPass = 2;
    const std::string program = Run(s, job);
    std::vector<TSegment> expected;
    AddOutlines(expected, 0.5);
    expected.erase(expected.begin(), expected.begin() + 4); // not the rectangle
    AddBallPath(expected);
    const TIsoReplay replay = ReplayIsoProgram(program, 0);
    ExpectCuts(replay, expected, "restart");
    ExpectSafeRapids(replay, s.SafeHeight, "restart");
    EXPECT_EQ(job.StartRecord, 17) << "a run changes no start field";
    EXPECT_EQ(job.StartPass, 2);

    // From tool 2 only, and up to the end of its section.
    job.StartRecord = job.Sections[1].FirstRecord + 8;
    job.StartTool = 2;
    job.StartPass = 1;
    expected.clear();
    AddBallPath(expected);
    ExpectCuts(ReplayIsoProgram(Run(s, job), 0), expected, "start at tool 2");
}

TEST_F(MachineRunTest, AtTheEndOfAToolsLifeTheSisterToolTakesOverInThePath) {
    std::vector<TVectorRecord> f = ToolBlock({3, 0.5f, 0.0f, 1.2f, 0.6f, 12000, 25.0f, "SHORT"});
    for (const TVectorRecord& r :
         {R(OpMove, 0, 0), R(OpLine, 20, 0), R(OpLine, 40, 0), R(OpLine, 60, 0), R(OpToolEnd)})
        f.push_back(r);
    WriteRecords("LIFE.TMP", f);
    TMachineSettings s = IsoSettings(0);
    s.SisterToolStep = 10;
    TMachineJob job = Job(s, "LIFE.TMP");
    const std::string program = Run(s, job);
    const TIsoReplay replay = ReplayIsoProgram(program, 0);
    // 20.5 mm after the plunge and the first line, 40.5 after the second: past 25 the tool
    // changes to 13 and the path goes on from where it stopped.
    ExpectCuts(replay,
               {{0, 0, 20, 0, -0.5, -0.5, 3},
                {20, 0, 40, 0, -0.5, -0.5, 3},
                {40, 0, 60, 0, -0.5, -0.5, 13}},
               "sister tool");
    ExpectSafeRapids(replay, s.SafeHeight, "sister tool");
    EXPECT_EQ(int{s.ToolInSpindle}, 13);
}

TEST_F(MachineRunTest, AJobOutsideTheWorkAreaStopsBeforeItMovesAndShowsWhere) {
    TMachineSettings s = IsoSettings(0);
    s.Devices[0].X = 470; // the job's 10 .. 60 in X reach beyond 480
    TMachineJob job = Job(s);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the information box
    const std::string program = Run(s, job);
    EXPECT_EQ(MachineError, 0) << "reported and cleared";
    EXPECT_NE(Messages.LastBoxText.find(GetText(836, -39).str()), std::string::npos);
    EXPECT_NE(Messages.LastBoxText.find("XMax > "), std::string::npos) << Messages.LastBoxText;
    EXPECT_TRUE(ReplayIsoProgram(program, 0).Cuts().empty());
}

TEST_F(MachineRunTest, EscDuringARunParksStopsTheSpindleAndKeepsThePosition) {
    std::vector<TVectorRecord> f = ToolBlock(kEngraver);
    f.push_back(R(OpMove, 10, 10));
    for (int i = 0; i < 400; ++i) f.push_back(R(OpLine, 10.0f + (i % 2) * 20.0f, 10.0f + i * 0.1f));
    f.push_back(R(OpToolEnd));
    WriteRecords("LONG.TMP", f);
    TMachineSettings s = IsoSettings(0);
    s.MachineType = MachineIso;
    TMachineJob job = Job(s, "LONG.TMP");
    // Esc while the job runs: the panel asks, Yes stops.
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("J");
    const std::string program = Run(s, job);
    const TIsoReplay replay = ReplayIsoProgram(program, 0);
    EXPECT_GT(replay.Cuts().size(), 0u);
    EXPECT_LT(replay.Cuts().size(), 400u) << "the run stopped";
    // The program still ends: retract and park, then the program end.
    EXPECT_NE(program.find("G0 X5 Y5\r\nM30\r\n"), std::string::npos);
    EXPECT_EQ(float{s.LastX}, 5.0f);
    EXPECT_EQ(float{s.LastY}, 5.0f);
}

TEST_F(MachineRunTest, APathFileThatCannotBeReadEndsTheRunWithItsMessage) {
    TMachineSettings s = IsoSettings(0);
    TMachineJob job = Job(s);
    fs::remove(Path("JOB.TMP"));
    Host().ScriptKey(Key(host::VkReturn, 28)); // the file error of the open
    Host().ScriptKey(Key(host::VkReturn, 28)); // the run's message
    Run(s, job);
    EXPECT_EQ(MachineError, 0);
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(Messages.LastBoxText.rfind(GetText(28, -39).str(), 0), 0u) << Messages.LastBoxText;
}

TEST_F(MachineRunTest, DrawingAJobMovesNoMachineAndWritesNoProgram) {
    TMachineSettings s = IsoSettings(0);
    s.RunView = 'J';
    TMachineJob job = Job(s);
    const TMachineJob before = job;
    TransferMachineJob(job, false, s);
    EXPECT_FALSE(fs::exists(Path("AUSGABE.TXT")));
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(job.StartRecord, before.StartRecord);
    // The run view recorded the projected moves.
    EXPECT_GT(fs::file_size(Path(kVekAR2)), 13u * 20u);
}

TEST_F(MachineRunTest, APathFileWithoutAToolBlockRunsWithTheToolOfferedForIt) {
    WriteRecords("BARE.TMP", {R(OpMove, 10, 10), R(OpLine, 40, 10), R(OpLine, 40, 30),
                              R(OpLine, 10, 30), R(OpLine, 10, 10)});
    TMachineSettings s = IsoSettings(0);
    Host().ScriptText("J"); // add a tool: yes
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkF1, 59)); // the offered tool as it is: OK
    TMachineJob job = Job(s, "BARE.TMP");
    ASSERT_EQ(job.Status, JobReady);
    ASSERT_EQ(job.ToolCount, 1);
    EXPECT_EQ(job.Tools[0].Name.str().rfind("Export Grafik", 0), 0u) << job.Tools[0].Name.str();
    // The job knows the tool's section as for a file that had its block.
    EXPECT_EQ(job.Sections[0].FirstRecord + 8, kJobFirstPathRecord);
    EXPECT_EQ(job.Sections[0].PathCount, 1);
    EXPECT_NEAR(job.Tools[0].Weg, 1.0 + 100.0, 1e-3) << "the plunge and the rectangle";
    EXPECT_EQ(float{job.Tools[0].StepDepths[0]}, 1.0f);
    std::vector<TSegment> expected;
    for (TSegment seg : std::vector<TSegment>{{10, 10, 40, 10, -1, -1, 1},
                                              {40, 10, 40, 30, -1, -1, 1},
                                              {40, 30, 10, 30, -1, -1, 1},
                                              {10, 30, 10, 10, -1, -1, 1}})
        expected.push_back(seg);
    const TIsoReplay replay = ReplayIsoProgram(Run(s, job), 0);
    ExpectCuts(replay, expected, "the offered tool");
    ExpectSafeRapids(replay, s.SafeHeight, "the offered tool");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
