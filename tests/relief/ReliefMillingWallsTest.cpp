// A relief job over steep walls, headless from the job command to the NC program, with the job's
// options as they come (roughing on a reduced copy, spikes removed before finishing): a picture
// step (from 0.6 to 4.1 mm between two grid points) and a dome, roughed with a flat 3 mm cutter
// at a 0.3 mm allowance and finished with a 1 mm ball along joined hatch lines at 0.2 mm. Every
// move of the NC program is replayed, sampled every 0.05 mm, against the relief's grid points:
// the ball cuts into no point by more than 0.01 mm, the flat cutter keeps its allowance, every
// rapid move clears the highest point under the cutter by the tool's clearance, the joined lines
// are cut as zig-zags, and the ball leaves no more than its scallop where it fits.
#include "tests/relief/NcMoves.h"
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "ncout/DINISO.h"
#include "platform/DefaultRecords.h"
#include "relief/machining/ToolPreview.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kSample = 0.05;      // mm between the samples of a move
constexpr double kIntrusion = 0.01;   // how far a tool may reach into the relief
constexpr float kAllowance = 0.3f;    // the roughing's Z offset
constexpr float kTolerance = 0.001f;  // the path tolerance of the job (as it comes)
constexpr double kFinishStepMm = 0.2; // the ball's step-over
constexpr float kPitch = 0.5f;

struct TToolDef {
    int16_t Index;
    float TipRadius, BallRadius;
    float Clearance; // the offset: the moves between paths clear the relief by it
};
// The ball has no clearance of its own, as the tools of the start tool library come.
constexpr TToolDef kRough{20, 1.5f, 0, 1.0f}, kFinish{22, 0, 0.5f, 0};

TToolShape ShapeOf(const TToolDef& t) {
    TToolShape s;
    s.TipRadius = t.TipRadius;
    s.BallRadius = t.BallRadius;
    s.CutterRadius = t.TipRadius + t.BallRadius;
    return s;
}

// 81 x 61 points 0.5 mm apart (steps of 0.01 mm): ground at 0.6 mm, a plateau at 4.1 mm from
// X 4 to 16 and Y 6 to 24 whose walls rise between two grid points, as a picture's relief does,
// and a paraboloid dome 5.5 mm high around (28, 15).
TRows StepAndDome() {
    TRows rows(61, std::vector<int16_t>(81, 0));
    for (int r = 0; r < 61; ++r)
        for (int c = 0; c < 81; ++c) {
            const double x = c * 0.5, y = (60 - r) * 0.5;
            double v = 0.6;
            if (x >= 4 && x <= 16 && y >= 6 && y <= 24) v = 4.1;
            v = std::max(v, 5.5 - (std::pow(x - 28, 2) + std::pow(y - 15, 2)) / 12);
            rows[size_t(r)][size_t(c)] = int16_t(std::lround(v * 100));
        }
    return rows;
}

class ReliefMillingWalls : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        const TRows rows = StepAndDome();
        int16_t low = 32767, high = -32767;
        for (const auto& row : rows) {
            low = std::min(low, *std::min_element(row.begin(), row.end()));
            high = std::max(high, *std::max_element(row.begin(), row.end()));
        }
        WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, kPitch, 0, 0, low, high), rows));
        for (const TToolDef& d : {kRough, kFinish}) {
            TToolRecord t{};
            InitToolRecord(t, 3);
            t.WSt = uint16_t(d.Index + 1);
            t.FrS = d.TipRadius, t.FrK = d.BallRadius, t.FWi = 0;
            t.SnR = d.TipRadius + d.BallRadius;
            t.FEt = 20;
            t.Off = d.Clearance;
            t.VXY = 1000, t.EVZ = 300, t.Spd = 18000;
            PutTool(t, d.Index);
        }
        TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        auto role = [](TReliefMillingRole& r, int16_t tool, char letter, int16_t step,
                       int16_t layers, float angle) {
            r.Tool = tool;
            r.Letter = letter;
            r.Direction = 'A';
            r.StepPercent = step;
            r.Layers = layers;
            r.HatchAngle = angle;
            r.OutlinePercent = 0;
        };
        role(job.Role[0], kRough.Index, 'R', 40, 2, 0);
        role(job.Role[1], -1, 'B', 50, 1, 0);
        const auto finishStep = int16_t(std::lround(kFinishStepMm / kFinish.BallRadius * 100));
        role(job.Role[2], kFinish.Index, 'B', finishStep, 1, 45);
        // The options as the job comes: roughing on a reduced copy, spikes removed before the
        // finishing, the finishing's top layer kept.
        job.Role[0].Option27 = 0, job.Role[0].Option28 = 1;
        job.Role[1].Option27 = 1, job.Role[1].Option28 = 1;
        job.Role[2].Option27 = 0, job.Role[2].Option28 = 1;
        WriteGroup(job);
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ReliefPathTolerance = kTolerance;
        g.ReliefZOffset = kAllowance;
        g.EntryAngle = 30;
        WriteGroup(g);
        Params.ReliefInvert = 0;
    }
};

TEST_F(ReliefMillingWalls, EveryMoveStaysOnTheReliefAndEveryRapidClearsIt) {
    const std::vector<TMove> moves = ReadMoves(MillIntoNcProgram());
    ASSERT_FALSE(HasFailure());

    const TReliefFileContents relief = Work();
    const TReliefHeader& h = relief.Header;
    auto height = [&](int r, int c) { return relief.Rows[size_t(r)][size_t(c)] * double(h.ZStep); };
    // The program's Z 0 is the relief's highest point.
    const double top = h.MaxHeight * double(h.ZStep);
    const int rough = kRough.Index + 1, finish = kFinish.Index + 1;
    std::map<int, TToolShape> shapes{{rough, ShapeOf(kRough)}, {finish, ShapeOf(kFinish)}};
    std::map<int, float> clearances{{rough, kRough.Clearance}, {finish, kFinish.Clearance}};

    // The highest grid point under the cutter centred at (x, y), in the program's frame.
    auto highestUnder = [&](double x, double y, double radius) {
        double highest = -std::numeric_limits<double>::infinity();
        const double gc = (x - h.OriginX) / h.PitchX, gb = (y - h.OriginY) / h.PitchY;
        for (int b = std::max(0, int(std::floor(gb - radius / h.PitchY)));
             b <= std::min(h.Rows - 1, int(std::ceil(gb + radius / h.PitchY))); ++b)
            for (int c = std::max(0, int(std::floor(gc - radius / h.PitchX)));
                 c <= std::min(h.Columns - 1, int(std::ceil(gc + radius / h.PitchX))); ++c)
                if (std::hypot((c - gc) * h.PitchX, (b - gb) * h.PitchY) <= radius)
                    highest = std::max(highest, height(h.Rows - 1 - b, c) - top);
        return highest;
    };

    TSweep roughing(h, top), finishing(h, top), finishCuts(h, top);
    size_t rapids = 0, finishRapids = 0, finishFeeds = 0;
    // How far the rapid moves stay above the highest point under the cutter beyond the tool's
    // clearance, and above it at all.
    double worstRapid = std::numeric_limits<double>::infinity(), lowestRapid = worstRapid;
    std::string worstRapidAt;
    for (const TMove& m : moves) {
        ASSERT_TRUE(shapes.count(m.Tool)) << "a move without a known tool: T" << m.Tool;
        const TToolShape& tool = shapes[m.Tool];
        (m.Tool == rough ? roughing : finishing).Move(m, tool, kSample);
        if (m.Tool == finish && !m.Rapid) finishCuts.Move(m, tool, kSample), ++finishFeeds;
        if (!m.Rapid) continue;
        ++rapids;
        // A retract straight up from where the cut ended crosses nothing.
        if (m.X1 == m.X0 && m.Y1 == m.Y0 && m.Z1 >= m.Z0) continue;
        if (m.Tool == finish) ++finishRapids;
        // A rapid move runs at the tool's clearance above the highest point under the cutter.
        const double length = std::hypot(m.X1 - m.X0, m.Y1 - m.Y0);
        const int n = std::max(1, int(std::ceil(length / kSample)));
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            const double x = m.X0 + (m.X1 - m.X0) * t, y = m.Y0 + (m.Y1 - m.Y0) * t;
            const double z = m.Z0 + (m.Z1 - m.Z0) * t;
            const double above = z - highestUnder(x, y, tool.CutterRadius);
            lowestRapid = std::min(lowestRapid, above);
            const double margin = above - clearances[m.Tool];
            if (margin < worstRapid) {
                worstRapid = margin;
                worstRapidAt = "T" + std::to_string(m.Tool) + " at " + std::to_string(x) + ", " +
                               std::to_string(y) + ", Z " + std::to_string(z);
            }
        }
    }
    ASSERT_GT(finishFeeds, 100u);
    EXPECT_GE(worstRapid, -0.001) << "a rapid move too low: " << worstRapidAt;
    EXPECT_GT(lowestRapid, 0.5) << "a rapid move grazes the relief";

    // The ball cuts into no grid point; the flat cutter stays its allowance above every one.
    double deepest = -1, closest = std::numeric_limits<double>::infinity();
    int deepRow = 0, deepColumn = 0;
    for (int r = 0; r < h.Rows; ++r)
        for (int c = 0; c < h.Columns; ++c) {
            const double into = height(r, c) - finishing.At(r, c);
            if (into > deepest) deepest = into, deepRow = r, deepColumn = c;
            closest = std::min(closest, roughing.At(r, c) - height(r, c));
        }
    EXPECT_LE(deepest, kIntrusion)
        << "the ball cuts into the relief at row " << deepRow << " column " << deepColumn;
    EXPECT_GE(closest, kAllowance - kTolerance - h.ZStep) << "the roughing eats its allowance";

    // Joined hatch lines: the ball cuts its passes as zig-zags, not one way with a rapid back
    // from the end of every pass (the 45 degree lines over 40 x 30 mm are some 240 passes).
    EXPECT_LT(finishRapids, 20u) << "rapid moves of the ball";

    // Where the ball fits, it leaves at most its scallop at the step-over (on the slope across
    // the passes), and what a straight move between samples a pitch apart leaves over a hollow.
    TReliefGrid grid;
    grid.Header = h;
    grid.Rows = relief.Rows;
    TNoProgress none;
    TToolPreview closing;
    ASSERT_EQ(BuildToolPreview(grid, ShapeOf(kFinish), 0, none, closing), TToolOffsetError::None);
    const double R = kFinish.BallRadius;
    double worstLeft = -1;
    int leftRow = 0, leftColumn = 0, checked = 0;
    for (int r = 2; r + 2 < h.Rows; ++r)
        for (int c = 2; c + 2 < h.Columns; ++c) {
            bool fits = true;
            for (int a = r - 1; a <= r + 1; ++a)
                for (int k = c - 1; k <= c + 1; ++k)
                    fits = fits && closing.Result.Rows[size_t(a)][size_t(k)] -
                                           relief.Rows[size_t(a)][size_t(k)] <=
                                       1;
            if (!fits) continue;
            const double sx = (height(r, c + 1) - height(r, c - 1)) / (2 * h.PitchX);
            const double sy = (height(r - 1, c) - height(r + 1, c)) / (2 * h.PitchY);
            const double cosine = 1 / std::sqrt(1 + sx * sx + sy * sy);
            const double half = kFinishStepMm / (2 * cosine);
            if (half >= 0.9 * R) continue;
            const double scallop = (R - std::sqrt(R * R - half * half)) / cosine;
            const double left = finishCuts.At(r, c) - height(r, c) - scallop;
            if (left > worstLeft) worstLeft = left, leftRow = r, leftColumn = c;
            ++checked;
        }
    EXPECT_GT(checked, h.Rows * h.Columns / 2);
    EXPECT_LE(worstLeft, kTolerance + h.ZStep + h.PitchX / 5)
        << "material left at row " << leftRow << " column " << leftColumn;
    RecordProperty("deepest", std::to_string(deepest));
    RecordProperty("roughing_closest", std::to_string(closest));
    RecordProperty("rapid_margin", std::to_string(worstRapid));
    RecordProperty("rapid_above", std::to_string(lowestRapid));
    RecordProperty("left_over_scallop", std::to_string(worstLeft));
    RecordProperty("rapids", std::to_string(rapids));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
