// A whole relief milling job, headless from the job command to the NC program: three tools (a
// flat end mill roughing in layers, a smaller one, a ball finishing) on a dome and terraces,
// the path layer files merged by the output command and written as an ISO program by the NC
// writer. The program's moves are read back and replayed with each tool's shape over the relief's
// grid: no tool cuts into the relief beyond the path tolerance and the discretisation of the
// paths, and after the finishing role the material left stays within the ball's scallop height
// at the step-over (on the slope across the passes) wherever the ball fits.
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
#include <regex>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kTolerance = 0.01f; // the path tolerance of the job
constexpr float kFinishStep = 50;   // percent of the ball's size

struct TToolDef {
    int16_t Index;
    float TipRadius, BallRadius;
};
constexpr TToolDef kRough{20, 3.0f, 0}, kMiddle{21, 2.0f, 0}, kFinish{22, 0, 1.5f};

TToolShape ShapeOf(const TToolDef& t) {
    TToolShape s;
    s.TipRadius = t.TipRadius;
    s.BallRadius = t.BallRadius;
    s.CutterRadius = t.TipRadius + t.BallRadius;
    return s;
}

// The test relief, on the dome's grid (121 x 61 points 0.5 mm apart from (20, 10), steps of
// 0.01 mm): a paraboloid dome 10 mm high on the left and two terraces of 3 and 6 mm on the
// right with vertical walls, which no tool can follow down their edges.
TRows DomeAndSteps() {
    TRows rows(61, std::vector<int16_t>(121, 0));
    for (int r = 0; r < 61; ++r)
        for (int c = 0; c < 121; ++c) {
            const double x = c * 0.5, y = r * 0.5;
            const double dome = 10 - (std::pow(x - 18, 2) + std::pow(y - 15, 2)) / 16;
            const double terrace1 = x >= 38 ? 3.0 : 0.0;
            const double terrace2 = x >= 48 && y >= 6.5 && y <= 23.5 ? 3.0 : 0.0;
            const double v = std::max({0.0, dome, terrace1 + terrace2});
            rows[size_t(r)][size_t(c)] = int16_t(std::lround(v * 100));
        }
    return rows;
}

class ReliefMillingEndToEnd : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        const TRows rows = DomeAndSteps();
        int16_t high = 0;
        for (const auto& row : rows)
            high = std::max(high, *std::max_element(row.begin(), row.end()));
        WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 0.5f, 20, 10, 0, high), rows));
        for (const TToolDef& d : {kRough, kMiddle, kFinish}) {
            TToolRecord t{};
            InitToolRecord(t, 3);
            t.WSt = uint16_t(d.Index + 1);
            t.FrS = d.TipRadius, t.FrK = d.BallRadius, t.FWi = 0;
            t.SnR = d.TipRadius + d.BallRadius;
            t.FEt = 20;
            t.VXY = 1000, t.EVZ = 300, t.Spd = 18000;
            PutTool(t, d.Index);
        }
        TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        auto role = [](TReliefMillingRole& r, const TToolDef& d, char letter, int16_t step,
                       int16_t layers) {
            r.Tool = d.Index;
            r.Letter = letter;
            r.Direction = 'A';
            r.StepPercent = step;
            r.Layers = layers;
            r.HatchAngle = 0;
            r.OutlinePercent = 0;
            r.Option27 = 0;
            r.Option28 = 0; // the full relief in every role
        };
        role(job.Role[0], kRough, 'B', 60, 3);
        role(job.Role[1], kMiddle, 'B', 60, 1);
        role(job.Role[2], kFinish, 'B', int16_t(kFinishStep), 1);
        WriteGroup(job);
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ReliefPathTolerance = kTolerance;
        g.ReliefZOffset = 0;
        g.EntryAngle = 30;
        WriteGroup(g);
        Params.ReliefInvert = 0;
    }
};

TEST_F(ReliefMillingEndToEnd, ThreeToolsMillTheReliefWithoutCuttingIntoItAndLeaveOnlyScallops) {
    const std::vector<TMove> moves = ReadMoves(MillIntoNcProgram());
    ASSERT_FALSE(HasFailure());

    const TReliefFileContents relief = Work();
    const TReliefHeader& h = relief.Header;
    auto height = [&](int r, int c) { return relief.Rows[size_t(r)][size_t(c)] * double(h.ZStep); };
    const double top = h.MaxHeight * double(h.ZStep);

    // Each tool cut, and the finishing ball last.
    std::map<int, TToolShape> shapes;
    for (const TToolDef& d : {kRough, kMiddle, kFinish}) shapes[d.Index + 1] = ShapeOf(d);
    std::map<int, size_t> feedMoves;
    std::vector<int> order;
    for (const TMove& m : moves) {
        ASSERT_TRUE(shapes.count(m.Tool)) << "a move without a known tool: T" << m.Tool;
        if (!m.Rapid) ++feedMoves[m.Tool];
        if (order.empty() || order.back() != m.Tool) order.push_back(m.Tool);
    }
    ASSERT_EQ(order, (std::vector<int>{kRough.Index + 1, kMiddle.Index + 1, kFinish.Index + 1}));
    for (const auto& [tool, count] : feedMoves) EXPECT_GT(count, 50u) << "T" << tool;

    // No move of any tool (rapids included) cuts into the relief: the replayed cutter stays
    // above every grid point within the path tolerance and one height step (the offset grid's
    // rounding), also where the cutter leaves a wall's edge, meets two walls in a corner or
    // climbs a steep flank from level ground between two grid points.
    TSweep all(h, top), finish(h, top);
    for (const TMove& m : moves) {
        all.Move(m, shapes[m.Tool]);
        if (!m.Rapid && m.Tool == kFinish.Index + 1) finish.Move(m, shapes[m.Tool]);
    }
    const double allowed = kTolerance + h.ZStep;
    double deepest = 0;
    for (int r = 0; r < h.Rows; ++r)
        for (int c = 0; c < h.Columns; ++c)
            deepest = std::max(deepest, height(r, c) - all.At(r, c));
    EXPECT_LE(deepest, allowed) << "the tools cut into the relief";
    // Where the ball fits (its closing of the relief touches the point), the finishing passes
    // leave at most the scallop between two passes one step apart, on the slope across them, and
    // what a straight move between samples a pitch apart leaves over a hollow: a fifth of the
    // pitch.
    const double leftAllowed = allowed + h.PitchX / 5;
    TReliefGrid grid;
    grid.Header = h;
    grid.Rows = relief.Rows;
    TNoProgress none;
    TToolPreview closing;
    ASSERT_EQ(BuildToolPreview(grid, ShapeOf(kFinish), 0, none, closing), TToolOffsetError::None);
    const double R = kFinish.BallRadius, s = R * kFinishStep / 100;
    int checked = 0;
    double worst = -1;
    for (int r = 1; r + 1 < h.Rows; ++r)
        for (int c = 1; c + 1 < h.Columns; ++c) {
            // Away from the relief's edges, which the passes need not reach whole.
            const double x = c * h.PitchX, y = r * h.PitchY;
            if (std::min({x, y, (h.Columns - 1) * h.PitchX - x, (h.Rows - 1) * h.PitchY - y}) <
                2 * R)
                continue;
            // The ball fits at the point and at its neighbours along the passes.
            bool fits = true;
            for (int k = c - 1; k <= c + 1; ++k)
                fits = fits && closing.Result.Rows[size_t(r)][size_t(k)] -
                                       relief.Rows[size_t(r)][size_t(k)] <=
                                   1;
            if (!fits) continue;
            const double slope = (height(r - 1, c) - height(r + 1, c)) / (2 * h.PitchY);
            const double cosine = 1 / std::sqrt(1 + slope * slope);
            const double half = s / (2 * cosine);
            if (half >= 0.9 * R) continue;
            const double scallop = (R - std::sqrt(R * R - half * half)) / cosine;
            const double left = finish.At(r, c) - height(r, c);
            worst = std::max(worst, left - scallop);
            EXPECT_LE(left, scallop + leftAllowed) << "row " << r << " column " << c;
            ++checked;
        }
    EXPECT_GT(checked, h.Rows * h.Columns / 2);
    RecordProperty("deepest", std::to_string(deepest));
    RecordProperty("worst_over_scallop", std::to_string(worst));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
