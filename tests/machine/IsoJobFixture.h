// The fixture of the tests that run jobs into the DIN/ISO driver: a job of two tools (an
// engraver cutting a rectangle and a triangle, a ball cutting a 3D path), the settings of a
// DIN/ISO machine, the analysed job, the program of a run, and checks of the program's cuts
// and rapid moves.
#pragma once

#include "machine/MachineRun.h"
#include "machine/MaschISO.h"
#include "tests/machine/IsoReplay.h"
#include "tests/machine/MachineFixture.h"

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace vumo::test {

inline const TTestTool kEngraver{1, 0.5f, 0.0f, 1.2f, 0.6f, 12000, 0, "ENGRAVER"};
inline const TTestTool kBall{2, 1.0f, 0.0f, 0.9f, 0.3f, 18000, 0, "BALL 3D"};

// Tool 1: a rectangle and a triangle; tool 2: a 3D path.
inline std::vector<TVectorRecord> TwoToolJob() {
    std::vector<TVectorRecord> f = ToolBlock(kEngraver, 10, 10, 60, 30);
    for (const TVectorRecord& r :
         {R(OpMove, 10, 10), R(OpLine, 40, 10), R(OpLine, 40, 30), R(OpLine, 10, 30),
          R(OpLine, 10, 10), R(OpMove, 50, 10), R(OpLine, 60, 10), R(OpLine, 55, 20),
          R(OpLine, 50, 10), R(OpToolEnd)})
        f.push_back(r);
    const std::vector<TVectorRecord> b = ToolBlock(kBall, 15, 40, 45, 40);
    f.insert(f.end(), b.begin(), b.end());
    for (const TVectorRecord& r :
         {R(OpMove, 15, 40), R(OpLine3D, 25, 40, 0.8f), R(OpLine3D, 35, 40, 0.8f),
          R(OpLine3D, 45, 40, 0.2f), R(OpToolEnd)})
        f.push_back(r);
    return f;
}

struct TSegment {
    double x0, y0, x1, y1, z0, z1;
    int tool;
};

// The rectangle and the triangle at a depth (a block's Z is the height: minus the depth).
inline void AddOutlines(std::vector<TSegment>& out, double depth, double dx = 0, double dy = 0) {
    const double pts[][2] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}};
    for (int i = 0; i < 4; ++i)
        out.push_back({pts[i][0] + dx, pts[i][1] + dy, pts[i + 1][0] + dx, pts[i + 1][1] + dy,
                       -depth, -depth, 1});
    const double tri[][2] = {{50, 10}, {60, 10}, {55, 20}, {50, 10}};
    for (int i = 0; i < 3; ++i)
        out.push_back({tri[i][0] + dx, tri[i][1] + dy, tri[i + 1][0] + dx, tri[i + 1][1] + dy,
                       -depth, -depth, 1});
}

inline void AddBallPath(std::vector<TSegment>& out, double dx = 0, double dy = 0) {
    out.push_back({15 + dx, 40 + dy, 25 + dx, 40 + dy, 0, -0.8, 2});
    out.push_back({25 + dx, 40 + dy, 35 + dx, 40 + dy, -0.8, -0.8, 2});
    out.push_back({35 + dx, 40 + dy, 45 + dx, 40 + dy, -0.8, -0.2, 2});
}

class IsoJobTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        OpenWindow();
        WriteRecords("JOB.TMP", TwoToolJob());
    }

    TMachineSettings IsoSettings(int dialect) {
        TMachineSettings s = Settings();
        s.MachineType = MachineIso;
        s.IsoDialect = static_cast<uint16_t>(dialect);
        s.IsoOutputFile = "AUSGABE.TXT";
        s.IsoRetractHeight = 3;
        s.CoolantSpray = 'J';
        s.ToolChanger = 'J';
        s.ParkX = 5;
        s.ParkY = 5;
        s.RunView = 'N';
        ApplyIsoTypeDefaults(s, MachineIso);
        return s;
    }

    TMachineJob Job(const TMachineSettings& s, const char* file = "JOB.TMP") {
        TMachineJob job;
        job.PathFile = file;
        AnalyseMachineJob(job, IsYes(s.StepRepeat), JobSafeHeightOffset(s));
        return job;
    }

    // The program of a run; the clock's date line is left out.
    std::string Run(TMachineSettings& s, TMachineJob& job) {
        TransferMachineJob(job, true, s);
        return ReadFile("AUSGABE.TXT");
    }

    static std::string WithoutDate(const std::string& program) {
        static const std::regex date(R"(\d\d\.\d\d\.\d\d  \d\d:\d\d:\d\d h)");
        return std::regex_replace(program, date, "<date>");
    }

    static void ExpectCuts(const TIsoReplay& replay, const std::vector<TSegment>& expected,
                           const std::string& what) {
        for (const std::string& p : replay.problems) ADD_FAILURE() << what << ": " << p;
        const std::vector<TIsoMove> cuts = replay.Cuts();
        ASSERT_EQ(cuts.size(), expected.size()) << what;
        for (size_t i = 0; i < cuts.size(); ++i) {
            const TIsoMove& c = cuts[i];
            const TSegment& e = expected[i];
            const double d = std::fabs(c.from.x - e.x0) + std::fabs(c.from.y - e.y0) +
                             std::fabs(c.to.x - e.x1) + std::fabs(c.to.y - e.y1) +
                             std::fabs(c.from.z - e.z0) + std::fabs(c.to.z - e.z1);
            EXPECT_LT(d, 0.004) << what << ": cut " << i << " from (" << c.from.x << ", "
                                << c.from.y << ", " << c.from.z << ") to (" << c.to.x << ", "
                                << c.to.y << ", " << c.to.z << ")";
            EXPECT_EQ(c.tool, e.tool) << what << ": cut " << i;
        }
    }

    // The cuts of the whole two-tool job: the engraver's outlines in one pass at its 0.5 mm, then
    // the ball's 3D path.
    static void ExpectWholeJobCuts(const std::string& program, const std::string& what) {
        std::vector<TSegment> expected;
        AddOutlines(expected, 0.5);
        AddBallPath(expected);
        ExpectCuts(ReplayIsoProgram(program, 0), expected, what);
    }

    // Rapid moves never go into the work, and cross it only at the safe height or above.
    static void ExpectSafeRapids(const TIsoReplay& replay, double safe, const std::string& what) {
        for (const TIsoMove& m : replay.moves) {
            if (!m.rapid) continue;
            EXPECT_GE(m.to.z, -1e-9) << what << ": a rapid move into the work";
            if (std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6) {
                EXPECT_GE(m.to.z, safe - 1e-6)
                    << what << ": a rapid move across the work at height " << m.to.z << " to ("
                    << m.to.x << ", " << m.to.y << ")";
            }
        }
    }
};

} // namespace vumo::test
