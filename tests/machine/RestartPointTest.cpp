// Where a run starts again: the step buttons of the restart window over the records of a job,
// the pick of the nearest cut, the start at a cut distance, the start from a tool, the window
// driven by its keys, and the run kinds of the machine output menu with what each leaves
// behind.
#include "machine/RestartPoint.h"
#include "machine/RunJob.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "tests/machine/IsoJobFixture.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// The job's records: 0-11 tool 1's block; 12 move (10, 10), 13-16 the rectangle, 17 move
// (50, 10), 18-20 the triangle, 21 tool end; 22-33 tool 2's block; 34 move (15, 40), 35-37 the 3D
// path, 38 tool end.
class RestartPointTest : public IsoJobTest {
  protected:
    // Chooses the first entry of the start choice, a point of the job, once its menu waits,
    // then types the keys into the restart window.
    void ScriptStartAtAPoint(std::vector<std::string> keys, bool cancel = false) {
        Host().ScriptCall([this, keys, cancel] {
            const TButtonRect r = IconMenuEntryRect(1);
            ScriptClick((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
            for (const std::string& k : keys) {
                Host().ScriptWait(30);
                Host().ScriptText(k);
            }
            if (cancel) {
                Host().ScriptKey(Key(host::VkEscape, 1));
                Host().ScriptText("J"); // yes, cancel
            }
        });
    }

    TMachineJob Started(int32_t record, int16_t tool = 1) {
        TMachineJob job = Job(IsoSettings(0));
        job.StartTool = tool;
        job.StartRecord = record;
        job.StartPath = CountStartPath(job);
        return job;
    }
};

TEST_F(RestartPointTest, TheStepsMoveTheStartOverCutsAndPathsWithinItsSection) {
    const struct {
        const char* what;
        int32_t from;
        int16_t tool;
        TStartStep step;
        float mm;
        int32_t to, path;
    } cases[] = {
        {"+ Pos to the next cut", 12, 1, TStartStep::ForwardRecord, 0, 13, 1},
        {"+ Pos not onto the tool end", 20, 1, TStartStep::ForwardRecord, 0, 20, 2},
        {"- Pos to the move before", 13, 1, TStartStep::BackRecord, 0, 12, 1},
        {"- Pos not into the tool block", 12, 1, TStartStep::BackRecord, 0, 12, 1},
        {"+ Kont to the next path", 12, 1, TStartStep::ForwardPath, 0, 17, 2},
        {"+ Kont in the last path before a tool block", 17, 1, TStartStep::ForwardPath, 0, 17, 2},
        {"- Kont to the start of this path", 19, 1, TStartStep::BackPath, 0, 17, 2},
        {"- Kont from a path start to the one before", 17, 1, TStartStep::BackPath, 0, 12, 1},
        {"- Kont at the first path", 12, 1, TStartStep::BackPath, 0, 12, 1},
        // 30 mm to 13, 20 more to 14.
        {"+ mm to where the length reaches the step", 12, 1, TStartStep::ForwardMm, 35, 14, 1},
        {"+ mm up to the step exactly", 12, 1, TStartStep::ForwardMm, 100, 16, 1},
        {"+ mm beyond the section's cuts", 12, 1, TStartStep::ForwardMm, 1000, 12, 1},
        // Back from 16: 20 mm to 15, 30 more to 14.
        {"- mm past the step", 16, 1, TStartStep::BackMm, 25, 14, 1},
        {"- mm past the section's beginning", 14, 1, TStartStep::BackMm, 1000, 12, 1},
        {"- mm in tool 2 stops at its first path", 36, 2, TStartStep::BackMm, 1000, 34, 1},
        {"+ Pos in tool 2", 35, 2, TStartStep::ForwardRecord, 0, 36, 1},
    };
    for (const auto& c : cases) {
        TMachineJob job = Started(c.from, c.tool);
        const bool moved = StepStartRecord(job, c.step, c.mm);
        EXPECT_EQ(job.StartRecord, c.to) << c.what;
        EXPECT_EQ(moved, c.to != c.from) << c.what;
        EXPECT_EQ(job.StartPath, c.path) << c.what;
        EXPECT_EQ(job.StartTool, c.tool) << c.what;
    }
}

TEST_F(RestartPointTest, ForwardByPathInTheFilesLastPathGoesPastItsEnd) {
    std::vector<TVectorRecord> f = ToolBlock(kEngraver);
    for (const TVectorRecord& r : {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10)})
        f.push_back(r);
    WriteRecords("OPEN.TMP", f);
    TMachineJob job = Job(IsoSettings(0), "OPEN.TMP");
    job.StartRecord = 12;
    EXPECT_TRUE(StepStartRecord(job, TStartStep::ForwardPath, 0));
    EXPECT_EQ(job.StartRecord, 15);
}

TEST_F(RestartPointTest, APickStartsAtTheNearestCutOrItsPath) {
    const struct {
        float x, y;
        bool exact;
        int32_t record, path;
    } cases[] = {
        {39, 20, true, 14, 1},  // beside the rectangle's right side
        {39, 20, false, 12, 1}, // its path starts at the move
        {56, 14, true, 19, 2},  // nearest the triangle's right side
        {56, 14, false, 17, 2},
        {100, 10, true, 18, 2}, // beyond all cuts: the nearest end point, (60, 10)
        {-50, 30, true, 15, 1}, // the nearest end point, (10, 30)
    };
    for (const auto& c : cases) {
        TMachineJob job = Started(12);
        PickStartNear(job, c.x, c.y, c.exact);
        EXPECT_EQ(job.StartRecord, c.record) << c.x << ", " << c.y << (c.exact ? " exact" : "");
        EXPECT_EQ(job.StartPath, c.path) << c.x << ", " << c.y;
    }
    // Tool 2's section only: a click on the rectangle still finds the 3D path.
    TMachineJob job = Started(34, 2);
    PickStartNear(job, 39, 20, true);
    EXPECT_GE(job.StartRecord, 35);
    EXPECT_LE(job.StartRecord, 37);
}

TEST_F(RestartPointTest, AStartDistanceCountsThePlungesAndTheCuts) {
    // Tool 1: 0.5 + 30, 20, 30, 20 for the rectangle, 0.5 + 10, 11.18, 11.18 for the triangle
    // (133.36 mm); tool 2: 1.0 + 10.03 for the first 3D line.
    const struct {
        double distance;
        int32_t record;
        int16_t tool;
        int32_t path;
    } cases[] = {
        {0, 13, 1, 1},   {30.4, 13, 1, 1}, {30.6, 14, 1, 1}, {60, 15, 1, 1},
        {110, 18, 1, 2}, {140, 35, 2, 1},  {1e6, 37, 2, 1},
    };
    for (const auto& c : cases) {
        TMachineJob job = Started(12);
        StartAtDistance(job, c.distance);
        EXPECT_EQ(job.StartRecord, c.record) << c.distance;
        EXPECT_EQ(job.StartTool, c.tool) << c.distance;
        EXPECT_EQ(job.StartPath, c.path) << c.distance;
    }
}

TEST_F(RestartPointTest, AStartFromAToolRunsItsSectionOnly) {
    TMachineSettings s = IsoSettings(0);
    TMachineJob job = Job(s);
    StartFromTool(job, 1);
    EXPECT_EQ(job.StartRecord, 12);
    EXPECT_EQ(job.EndRecord, 21);
    std::vector<TSegment> expected;
    AddOutlines(expected, 0.5);
    ExpectCuts(ReplayIsoProgram(Run(s, job), 0), expected, "tool 1 only");

    StartFromTool(job, 2);
    EXPECT_EQ(job.StartRecord, 34);
    EXPECT_EQ(job.EndRecord, kJobEndOfFile);
    expected.clear();
    AddBallPath(expected);
    ExpectCuts(ReplayIsoProgram(Run(s, job), 0), expected, "tool 2 only");

    // Moves that leave the start where it is restore nothing; the initial start comes back.
    StepStartRecord(job, TStartStep::ForwardRecord, 0);
    RestoreInitialStart(job);
    EXPECT_EQ(job.StartRecord, 12);
    EXPECT_EQ(job.StartTool, 1);
    EXPECT_EQ(job.StartPath, 1);
    EXPECT_EQ(job.EndRecord, kJobEndOfFile);
}

TEST_F(RestartPointTest, ARunFromAPointChosenWithTheWindowsKeysStartsThere) {
    OpenWindow();
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    TMachineJob job = Job(s);
    // The choice: a point (the first entry); in the window the path group ("B"), "+" to the
    // triangle, the record group ("P"), "+" to its second corner, then OK.
    ScriptStartAtAPoint({"B", "+", "P", "+", "E"});
    RunMachineJob(s, job, RunFromStart);
    EXPECT_EQ(job.StartRecord, 18);
    EXPECT_EQ(job.StartPath, 2);
    // The run starts at the triangle's second corner, (60, 10), with its second side.
    const TIsoReplay replay = ReplayIsoProgram(ReadFile("AUSGABE.TXT"), 0);
    std::vector<TSegment> expected;
    AddOutlines(expected, 0.5);
    expected.erase(expected.begin(), expected.begin() + 5);
    AddBallPath(expected);
    ExpectCuts(replay, expected, "from the triangle");
    ExpectSafeRapids(replay, s.SafeHeight, "from the triangle");
}

TEST_F(RestartPointTest, ARunFromAToolChosenInTheToolEditorCutsThatToolsSectionOnly) {
    OpenWindow();
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    TMachineJob job = Job(s);
    // The choice of a tool (the second entry); in the editor the second tool, then OK.
    Host().ScriptCall([this] {
        const TButtonRect r = IconMenuEntryRect(2);
        ScriptClick((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        Host().ScriptCall([this] {
            Host().ScriptWait(50);
            ScriptClick(300, 73); // the second row of the tool list
            Host().ScriptWait(50);
            Host().ScriptKey(Key(host::VkF1, 59));
        });
    });
    RunMachineJob(s, job, RunFromStart);
    EXPECT_EQ(job.StartTool, 2);
    EXPECT_EQ(job.StartRecord, 34);
    EXPECT_EQ(job.EndRecord, kJobEndOfFile);
    // The section's depth rose to the tool's cutting depth (1 mm, below the path's deepest 0.8
    // mm): a first pass at the step value 0.8 cuts the 3D path at 0.8 of its depths, the second
    // at its full depths.
    EXPECT_EQ(job.Sections[1].DeepestZ, 1.0f);
    std::vector<TSegment> expected;
    AddBallPath(expected);
    for (TSegment& seg : expected) seg.z0 *= 0.8, seg.z1 *= 0.8;
    AddBallPath(expected);
    ExpectCuts(ReplayIsoProgram(ReadFile("AUSGABE.TXT"), 0), expected, "tool 2 from the editor");
}

TEST_F(RestartPointTest, CancellingTheWindowPutsTheStartBackAndRunsNothing) {
    OpenWindow();
    TMachineSettings s = IsoSettings(0);
    TMachineJob job = Job(s);
    ScriptStartAtAPoint({"B", "+", "+"}, true);
    RunMachineJob(s, job, RunFromStart);
    EXPECT_EQ(job.StartRecord, 12);
    EXPECT_EQ(job.StartTool, 1);
    EXPECT_EQ(job.StartPath, 1);
    EXPECT_FALSE(fs::exists(Path("AUSGABE.TXT")));
}

TEST_F(RestartPointTest, TheLeftButtonPressesTheWindowsButtonsAndTheRightOneAsksToCancel) {
    TMachineSettings s = IsoSettings(0);
    // The window's buttons in rows of 32 pixels from 24 below its top (68), 4 pixels inside its
    // sides (176 pixels from the screen's right edge); "+ Kont" is the right one of the fourth
    // row, OK the right one of the last.
    const int right = Win.ScreenMaxX - 176 + 4 + 86 + 41;
    const auto row = [](int n) { return 68 + 24 + 32 * n + 13; };
    TMachineJob job = Job(s);
    ScriptClick(right, row(3));  // + Kont: the triangle
    ScriptClick(right, row(10)); // OK
    EXPECT_TRUE(RunRestartWindow(s, job));
    Host().ClearScript(); // the waits behind the last click
    EXPECT_EQ(job.StartRecord, 17);
    EXPECT_EQ(job.StartPath, 2);

    // The right button asks whether to cancel; yes puts the start back.
    job = Job(s);
    ScriptClick(right, row(3));
    ScriptClick(right, row(6), host::MouseButton::Right);
    Host().ScriptWait(50);
    Host().ScriptText("J");
    EXPECT_FALSE(RunRestartWindow(s, job));
    EXPECT_EQ(job.StartRecord, 12);
}

TEST_F(RestartPointTest, RunKindsLeaveTheStartAndTheSettingsAsTheyPromise) {
    OpenWindow();
    TMachineSettings s = IsoSettings(0);
    WriteMachineSettings(s);
    TMachineJob job = Job(s);
    job.StartRecord = 17;
    job.StartPath = 2;

    // Drawing the whole job: no program, the start and the stored settings untouched.
    RunMachineJob(s, job, DrawWholeJob);
    EXPECT_FALSE(fs::exists(Path("AUSGABE.TXT")));
    EXPECT_EQ(job.StartRecord, 17);
    EXPECT_EQ(job.StartPath, 2);
    EXPECT_EQ(s.RunView, 'N');
    EXPECT_EQ(float{Settings().LastX}, 0.0f) << "the settings were not written";

    // A tool change on a DIN/ISO machine does nothing.
    const float lastX = s.LastX;
    RunMachineJob(s, job, RunToolChange);
    EXPECT_EQ(float{s.LastX}, lastX);

    // The whole job on the machine starts at the beginning and stores where it parked.
    RunMachineJob(s, job, RunWholeJob);
    EXPECT_EQ(job.StartRecord, 12);
    ExpectWholeJobCuts(ReadFile("AUSGABE.TXT"), "whole job");
    EXPECT_EQ(float{Settings().LastX}, 5.0f);
    EXPECT_EQ(float{Settings().LastY}, 5.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
