// Surface probing: the grid probe of a field into the grid file and the working relief, the
// grid and the probe line profile under a tool block, the paths lowered onto the surface, and
// probe-and-mill's links between tool blocks and probe lines. The machine is a LANG MCG played
// on a pseudo-terminal whose probe meets a known surface.
#include "machine/LANGMCG.h"
#include "machine/MTastFra.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "tests/machine/DriverPeer.h"
#include "tests/machine/LangMcgPeer.h"
#include "tests/machine/ProbeSessionFixture.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefFile.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The count covers the span without a point for its upper end: 0..10 at 2.5 gives 4 points, at 0,
// 2.5, 5 and 7.5. At 3 the quotient 3.33 becomes 4. An empty span and a resolution of 0 both give
// 0 points instead of a division by zero.
TEST(SurfaceProbeMaths, AFieldHasItsSpanDividedByTheResolutionRoundedUpPoints) {
    const struct {
        float lower, upper, resolution;
        int32_t points;
    } cases[] = {{0, 10, 3, 4}, {0, 10, 2.5f, 4}, {5, 5, 1, 0}, {-2, 7, 1, 9}, {0, 10, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GridPointCount(c.lower, c.upper, c.resolution), c.points)
            << c.lower << ".." << c.upper << " at " << c.resolution;
    // The value is rounded up to a multiple of the pitch and one more pitch is added: 10 stays 10
    // and becomes 11, 10.5 becomes 11 and then 12.
    EXPECT_FLOAT_EQ(RoundUpPitch(10, 1), 11);
    EXPECT_FLOAT_EQ(RoundUpPitch(10.5f, 1), 12);
    // The step grows with the range, because a grid point is an int16_t that counts steps: 3 /
    // 0.0001 = 30000 and 100 / 0.004 = 25000 fit, while 100 / 0.0001 would not.
    EXPECT_FLOAT_EQ(ChooseZStep(3), 0.0001f);
    EXPECT_FLOAT_EQ(ChooseZStep(3.001f), 0.0002f);
    EXPECT_FLOAT_EQ(ChooseZStep(100), 0.004f);
    EXPECT_FLOAT_EQ(ChooseZStep(3001), 0.1f);
    EXPECT_FLOAT_EQ(ChooseZStep(6000), 0.2f);
}

// A block: its tool records, a move and lines at the depth.
std::vector<TVectorRecord> Block(std::initializer_list<TVectorRecord> path) {
    // The two tool records come first, so a path starts at index 2 of its block; the projection
    // test counts on that.
    std::vector<TVectorRecord> b{R(OpTool6, 1, 0, 0), R(OpTool7, 1.2f, 0.5f, 0)};
    b.insert(b.end(), path);
    return b;
}

TEST(SurfaceProbeMaths, TheGridSurroundsTheBlockAndMarksTheCellsItsPathsCross) {
    const std::vector<TVectorRecord> block =
        Block({R(OpMove, 10, 20, 0), R(OpLine3D, 20, 25, 0.5f), R(OpLine3D, 20, 20, 1.5f)});
    // The origin lies one resolution outside the path's lower left corner: the path starts at X 10
    // and Y 20, so the grid starts at 9 and 19. Column c is then at X 9 + c and row r at Y 19 + r.
    TReliefGrid grid = SizeProbeGrid(block, 1);
    EXPECT_FLOAT_EQ(float{grid.Header.OriginX}, 9);
    EXPECT_FLOAT_EQ(float{grid.Header.OriginY}, 19);
    EXPECT_EQ(grid.Header.Columns, 13); // 11 rounded up to 12, plus one
    EXPECT_EQ(grid.Header.Rows, 8);
    ASSERT_EQ(grid.Rows.size(), 8u);
    EXPECT_FLOAT_EQ(float{grid.Header.ZStep}, ChooseZStep(100))
        << "depths within 2 mm count as 100";

    // 0.03 mm beside the grid line X 12 marks the two points on it; 0.06 mm beside, four.
    const auto marked = [](const TReliefGrid& g) {
        int n = 0;
        for (const auto& row : g.Rows)
            for (int16_t v : row) n += v == 1;
        return n;
    };
    // Each check gets a fresh grid, because marks stay in the grid and would add up.
    TReliefGrid a = SizeProbeGrid(block, 1);
    // Column 3 is at X 9 + 3 = 12, and Y 22.5 lies between row 3 (Y 22) and row 4 (Y 23). So close
    // to the grid line the column at X 13 has no part in the height, and only the two points at X
    // 12 are needed.
    MarkCellAt(a, 12.03f, 22.5f);
    EXPECT_EQ(marked(a), 2);
    EXPECT_EQ(a.Rows[3][3], 1);
    EXPECT_EQ(a.Rows[4][3], 1);
    TReliefGrid b = SizeProbeGrid(block, 1);
    MarkCellAt(b, 12.06f, 22.5f);
    EXPECT_EQ(marked(b), 4);

    // Every marked point lies next to the path (within a cell's diagonal).
    ASSERT_TRUE(MarkPathCells(grid, block));
    TProbePointList list;
    ASSERT_TRUE(CollectProbePoints(grid, list));
    // Equal counts mean that no marked point is lost or listed twice on the way into the probe
    // list.
    EXPECT_EQ(static_cast<int>(list.Count()), marked(grid));
    // Distance from a point to the nearer of the path's two segments. The foot of the
    // perpendicular is clamped to 0..1, so beyond a segment's end the distance to that end counts.
    // The segments have a length, so l2 is never 0.
    const auto distanceToPath = [](double x, double y) {
        const double pts[3][2] = {{10, 20}, {20, 25}, {20, 20}};
        double best = 1e9;
        for (int i = 0; i < 2; ++i) {
            const double ax = pts[i][0], ay = pts[i][1], bx = pts[i + 1][0], by = pts[i + 1][1];
            const double l2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            const double t =
                std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / l2, 0.0, 1.0);
            best = std::min(best, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
        }
        return best;
    };
    for (const TProbePoint& p : list.Points)
        EXPECT_LE(distanceToPath(p.X, p.Y), std::sqrt(2.0) + 1e-4) << p.X << " " << p.Y;
    // The path's ends and corner have their cells marked.
    EXPECT_EQ(grid.Rows[1][1], 1);
    // The corner (20, 25) is at column 20 - 9 = 11 and row 25 - 19 = 6; the end (20, 20) is in the
    // same column at row 1.
    EXPECT_EQ(grid.Rows[6][11], 1);
    EXPECT_EQ(grid.Rows[1][11], 1);
    // Rows are collected bottom first, the direction turning with every row that has points.
    float lastY = -1e9f;
    // Direction 0 means that the current row has shown only one point so far; its second point
    // fixes the direction for the rest of the row.
    int direction = 0, rowsSeen = 0;
    for (size_t i = 0; i < list.Count(); ++i) {
        const TProbePoint& p = list.Points[i];
        ASSERT_GE(p.Y, lastY);
        // The commas keep all three steps under the if: a new Y counts a row, becomes the current
        // one and clears the direction.
        if (p.Y != lastY) ++rowsSeen, lastY = p.Y, direction = 0;
        if (i > 0 && list.Points[i - 1].Y == p.Y) {
            const int d = p.X > list.Points[i - 1].X ? 1 : -1;
            if (direction == 0) direction = d;
            EXPECT_EQ(d, direction);
            // The first, third and every further odd row runs to the right, the even ones to the
            // left. Rows without marked points are not counted, so the turn depends on the rows
            // probed and not on the row index.
            EXPECT_EQ(d == 1, rowsSeen % 2 == 1) << "row " << rowsSeen;
        }
    }
}

TEST(SurfaceProbeMaths, TooManyPointsToProbeAreRefused) {
    TReliefGrid grid = SizeProbeGrid(Block({R(OpMove, 0, 0), R(OpLine3D, 200, 200, 1)}), 1);
    // Marks every point by hand. The path itself is a diagonal and would mark only the cells along
    // it, far fewer than the roughly 200 by 200 points of the grid.
    for (auto& row : grid.Rows) std::fill(row.begin(), row.end(), int16_t{1});
    TProbePointList list;
    EXPECT_FALSE(CollectProbePoints(grid, list));
    // The refusal comes with a full list, not an empty one, so a caller has to look at the result
    // before using the points.
    EXPECT_EQ(list.Count(), size_t(kProbePointCapacity));
}

// The surface of the tests: depth in mm below the zero at a drawing point.
double Plane(double x, double y) {
    // The slopes in X and Y differ, so exchanged axes show up: (2, 0) gives 1.2 but (0, 2) gives
    // 1.1.
    return 1.0 + 0.1 * x + 0.05 * y;
}

TEST(SurfaceProbeMaths, ProbedHeightsFillTheirNeighboursAndInterpolateBilinearly) {
    TReliefGrid grid = SizeProbeGrid(Block({R(OpMove, 0, 0), R(OpLine3D, 6, 4, 1)}), 1);
    const int rows = int(grid.Rows.size()), columns = int(grid.Rows[0].size());
    TProbePointList list;
    // Every point of the grid except the last column.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            // The resolution is 1 mm, so column and row numbers can be added to the origin
            // directly.
            const float x = grid.Header.OriginX + c, y = grid.Header.OriginY + r;
            list.Append(x, y, float(Plane(x, y)));
        }
    StoreProbedHeights(grid, list);
    for (int r = 0; r < rows; ++r)
        EXPECT_EQ(grid.Rows[r][columns - 1], grid.Rows[r][columns - 2])
            << "the last column takes its left neighbour";
    // Depths are positive downwards, while the grid stores heights, so a surface below the zero
    // gives negative values.
    EXPECT_LE(grid.Header.MinHeight, 0);
    // Inside the probed part the surface is the plane.
    for (double x = -0.5; x < 5.9; x += 0.37)
        for (double y = -0.5; y < 4.8; y += 0.41)
            EXPECT_NEAR(InterpolateSurface(grid, float(x), float(y)), Plane(x, y), 0.005)
                << x << " " << y;
    // The grid starts one resolution before the path, at X -1, so X -5 has no cell. The result is
    // depth 0, which leaves a path there at its own depth.
    EXPECT_EQ(InterpolateSurface(grid, -5, 0), 0) << "outside the grid";

    // A probe point on the last column is stored there.
    TProbePointList edge;
    // The last column has no cell to its right, so a search for the cell around the point must not
    // run past the row's end.
    const float lastX = grid.Header.OriginX + float(columns - 1);
    edge.Append(lastX, grid.Header.OriginY, 2);
    StoreProbedHeights(grid, edge);
    // A depth of 2 mm is stored as -2 divided by the step and rounded, so a reader has to multiply
    // by ZStep to get millimetres back.
    EXPECT_EQ(grid.Rows[0][columns - 1], std::lround(-2 / float{grid.Header.ZStep}));
}

// A plane surface for the projection.
struct TPlane : TSurfaceDepth {
    float At(float x, float y) const override { return float(Plane(x, y)); }
    // The code is written to X of the projected block's OpTool6 record, which the next test reads
    // back.
    float PathKindCode() const override { return 33; }
};

TEST(SurfaceProbeMaths, PathsAreLoweredOntoTheSurfaceSectionBySection) {
    // The path plunges at (5, 5), runs 10 mm along X and then 0.5 mm along Y, so it has a line
    // without length, a long one and one shorter than the section length.
    const std::vector<TVectorRecord> block =
        Block({R(OpMove, 5, 5, 0), R(OpLine3D, 5, 5, 1.0f), R(OpLine3D, 15, 5, 1.0f),
               R(OpLine3D, 15, 5.5f, 1.0f)});
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(ProjectPaths(block, TPlane(), 1, false, out));
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0].Op, OpTool6);
    EXPECT_EQ(float{out[0].X}, 33) << "the path kind of projected paths";
    EXPECT_EQ(out[2].Op, OpMove);
    // The plunge at the path's start goes to the surface plus its depth.
    EXPECT_EQ(out[3].Op, OpLine3D);
    // The surface depth and the path's own depth add up: 1 + 0.5 + 0.25 = 1.75 at (5, 5), plus 1.0
    // makes 2.75.
    EXPECT_NEAR(float{out[3].Z}, Plane(5, 5) + 1.0, 1e-5);
    int sections = 0;
    // Records 0 to 2 are the two tool records and the move; from index 3 on there must be nothing
    // but lines.
    for (size_t i = 3; i < out.size(); ++i) {
        const TVectorRecord& r = out[i];
        ASSERT_EQ(r.Op, OpLine3D);
        EXPECT_NEAR(float{r.Z}, Plane(float{r.X}, float{r.Y}) + 1.0, 1e-4)
            << float{r.X} << " " << float{r.Y};
        // Each point has to lie on one of the two original lines, so splitting must not cut the
        // corner at (15, 5).
        const bool onFirst = std::fabs(r.Y - 5) < 1e-6 && r.X >= 5 - 1e-6 && r.X <= 15 + 1e-6;
        const bool onSecond = std::fabs(r.X - 15) < 1e-6 && r.Y >= 5 && r.Y <= 5.5f;
        EXPECT_TRUE(onFirst || onSecond) << float{r.X} << " " << float{r.Y};
        // Counts the points on the first line behind its start. The second line keeps X 15 but
        // leaves Y 5, so its points do not count here.
        sections += onFirst && r.X > 5;
    }
    EXPECT_EQ(sections, 11) << "a 10 mm line at 1 mm is split into 11 sections";

    // On a flat surface runs of equal depth shrink to their ends.
    struct TFlat : TSurfaceDepth {
        float At(float, float) const override { return 2; }
        float PathKindCode() const override { return 32; }
    };
    out.clear();
    ASSERT_TRUE(ProjectPaths(Block({R(OpMove, 0, 0), R(OpLine3D, 0, 0, 1), R(OpLine3D, 10, 0, 1)}),
                             TFlat(), 1, true, out));
    // The two tool records, the move and the plunge are four records, so only three points remain
    // of the line's 11 sections.
    ASSERT_EQ(out.size(), 7u);
    // The sections are 10 / 11 mm long, so the tenth ends at 100 / 11 = 9.09 mm. This point has
    // the same depth as the end and is still kept.
    EXPECT_NEAR(float{out[5].X}, 100.0 / 11, 1e-5) << "the run's last point before its end";
    EXPECT_EQ(float{out.back().X}, 10);
    EXPECT_EQ(float{out.back().Z}, 2 + 1);
}

// The spacing is adjusted to the length of the line: 10.4 mm at 1 mm gives 10 spaces of 1.04 mm
// and therefore 11 points, instead of a short rest at the end.
TEST(SurfaceProbeMaths, AProbeLineIsResampledEvenlyAndAShortOneIsRefused) {
    const std::vector<TVectorRecord> line{R(OpMove, 0, 0), R(OpLine, 10.4f, 0)};
    TProbePointList list;
    ASSERT_TRUE(ResampleProbeLine(line, 1, list));
    ASSERT_EQ(list.Count(), 11u);
    for (size_t i = 1; i + 1 < list.Count(); ++i)
        EXPECT_NEAR(list.Points[i].X - list.Points[i - 1].X, 1.04, 1e-4);
    EXPECT_FLOAT_EQ(list.Points.back().X, 10.4f) << "the end, more than half a spacing on";

    // Around a corner the points stay on the line at the same spacing along it.
    const std::vector<TVectorRecord> corner{R(OpMove, 0, 0), R(OpLine, 3, 0), R(OpLine, 3, 3)};
    // The list still holds the points of the first line. The 13 points expected next show that it
    // is emptied first: 6 mm along both legs at 0.5 mm are 12 spaces.
    ASSERT_TRUE(ResampleProbeLine(corner, 0.5f, list));
    EXPECT_EQ(list.Count(), 13u);
    for (const TProbePoint& p : list.Points)
        EXPECT_TRUE(std::fabs(p.Y) < 1e-5 || std::fabs(p.X - 3) < 1e-5) << p.X << " " << p.Y;

    // 0.4 mm is less than half the spacing of 1 mm, so the line has no second point. The refusal
    // leaves the list empty, without the 13 points from before.
    EXPECT_FALSE(ResampleProbeLine({R(OpMove, 0, 0), R(OpLine, 0.4f, 0)}, 1, list));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(ResampleProbeLine({R(OpMove, 0, 0), R(OpLine, 20000, 0)}, 1, list))
        << "more points than the list holds";
    bool broken = false;
    // The second move lifts the probe between two separate pieces, so they are not one line; the
    // flag reports this to the caller.
    MeasureProbeLine({R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpMove, 5, 5), R(OpLine, 6, 5)}, broken);
    EXPECT_TRUE(broken);
}

// The profile runs over the distance from the centre. With the centre at (10, 0) the points at X
// 10, 13, 16 and 19 have the radii 0, 3, 6 and 9.
TEST(SurfaceProbeMaths, TheRadialProfileIsSmoothedThroughTheProbedDepths) {
    TProbePointList list;
    const float depths[] = {-1.0f, -0.8f, -0.2f, 0.5f};
    for (int i = 0; i < 4; ++i) list.Append(10.0f + 3 * i, 0, depths[i]);
    const std::vector<TVectorRecord> profile = BuildRadialProfile(list, 10, 0);
    EXPECT_EQ(profile.size(), 1u + 3 * 80) << "2500 segments a span are limited to 80";
    for (int i = 0; i < 4; ++i) {
        // Without this flag a profile that has no point at one of the radii would pass, because
        // the inner check would simply not run.
        bool found = false;
        for (const TVectorRecord& p : profile)
            if (std::fabs(p.X - 3.0f * i) < 1e-3) {
                // Heights count from the smallest depth, -1.0, and go down as the depth grows: the
                // four points give 0, -0.2, -0.8 and -1.5.
                EXPECT_NEAR(float{p.Y}, -1.0f - depths[i], 1e-3) << i;
                found = true;
            }
        EXPECT_TRUE(found) << "the profile passes through point " << i;
    }

    TProfileSurface surface;
    // The centre stays at its default, and the checks below take their distances from (0, 0). The
    // area reaches to 100 on each side, so it is the profile, ending at 10, that sets the limit
    // within it.
    surface.Left = surface.Bottom = -100, surface.Right = surface.Top = 100;
    surface.Profile = {R(OpLine3D, 0, 0), R(OpLine3D, 5, 1.5f), R(OpLine3D, 10, 2.0f)};
    EXPECT_FLOAT_EQ(surface.At(5, 0), -1.5f) << "at the second point's distance";
    // A profile holds heights and At returns a depth, so the sign turns. The distance 7.5 is
    // halfway between 5 and 10, which gives (1.5 + 2.0) / 2 = 1.75.
    EXPECT_FLOAT_EQ(surface.At(0, 7.5f), -1.75f);
    EXPECT_EQ(surface.At(11, 0), 0) << "beyond the profile";
    EXPECT_EQ(surface.At(150, 0), 0) << "outside the work area";

    TProbePointList many;
    // The profile gets exactly one record for each probed point here, whereas the four points
    // above grew to 241 records.
    for (int i = 0; i < 6000; ++i) many.Append(i * 0.01f, 0, 0);
    EXPECT_EQ(BuildRadialProfile(many, 0, 0).size(), 6000u) << "used without smoothing";
}

// A tool block of a probe-and-mill job: op 157 carries the link code.
std::vector<TVectorRecord> CodedBlock(int code, std::initializer_list<TVectorRecord> path) {
    TTestTool tool;
    // The link code travels as the tool number, so a block needs no further record to name its
    // probe line.
    tool.number = code;
    std::vector<TVectorRecord> b = ToolBlock(tool, 0, 0, 10, 10);
    b.insert(b.end(), path);
    b.push_back(R(OpToolEnd));
    return b;
}

TEST(SurfaceProbeMaths, ToolBlocksAreLinkedToProbeLinesByTheirCodes) {
    std::vector<TVectorRecord> job;
    const auto add = [&job](const std::vector<TVectorRecord>& b) {
        job.insert(job.end(), b.begin(), b.end());
    };
    add(CodedBlock(9003, {R(OpMove, 0, 0), R(OpLine, 5, 0)}));
    add(CodedBlock(305, {R(OpMove, 1, 1), R(OpLine3D, 2, 2, 0.5f)}));
    add(CodedBlock(9999, {R(OpMove, 0, 9), R(OpLine, 7, 9), R(OpLine, 7, 3)}));
    add(CodedBlock(712, {R(OpMove, 1, 1), R(OpLine3D, 2, 2, 0.5f)}));
    // Far more blocks than a table of 100 would hold.
    for (int i = 0; i < 120; ++i) add(CodedBlock(3, {R(OpMove, 1, 1), R(OpLine3D, 2, 2, 0.5f)}));
    // The scan changes the records it is given, so it gets a copy and the original stays available
    // for comparison.
    std::vector<TVectorRecord> copy = job;
    const TProbeBlockTable t = ScanProbeBlocks(copy);
    ASSERT_EQ(t.Lines.size(), 2u);
    EXPECT_EQ(t.Lines[0].Code, 3);
    // End is one past the last record of the line: a move and one line make 2. The blocks below
    // differ from this, as their Last is still part of the block.
    EXPECT_EQ(t.Lines[0].End - t.Lines[0].First, 2);
    EXPECT_EQ(t.Lines[1].Code, 999);
    EXPECT_EQ(t.Lines[1].End - t.Lines[1].First, 3);
    // The blocks 305 and 712 and the 120 with code 3 make 122; the two probe lines are not entered
    // here.
    ASSERT_EQ(t.Blocks.size(), 122u) << "every tool block is entered";
    EXPECT_EQ(t.Blocks[0].Code, 3);
    // Last is the index of the block's OpToolEnd. The line is one record before it and the move
    // two, so the path is still complete in the copy.
    EXPECT_EQ(copy[size_t(t.Blocks[0].Last) - 2].Op, OpMove);
    // First points at the extents record at the head of the block and not at the first path
    // record, so the whole header belongs to the range.
    EXPECT_EQ(job[size_t(t.Blocks[0].First)].Op, OpExtentsMin);
    EXPECT_EQ(copy[size_t(t.Blocks[0].Last)].Op, OpToolEnd);
    // The milled block keeps its real value in the copy.
    for (const TVectorRecord& r : std::vector<TVectorRecord>(copy.begin() + t.Blocks[0].First,
                                                             copy.begin() + t.Blocks[0].Last))
        if (r.Op == OpTool8) {
            // The scan takes the link out of the code: 305 - 3 * 100 = 5.
            EXPECT_EQ(float{r.Z}, 5);
        }
    // The result is an index into Lines and not a code, so 0 is a valid find and only a negative
    // value means none.
    EXPECT_EQ(FindProbeLine(t, 3), 0);
    EXPECT_EQ(FindProbeLine(t, 7), 1) << "line 999 serves the others";
    EXPECT_EQ(t.Blocks[121].Code, 0);

    std::vector<TVectorRecord> plain = CodedBlock(1, {R(OpMove, 0, 0), R(OpLine, 1, 1)});
    EXPECT_EQ(FindProbeLine(ScanProbeBlocks(plain), 0), -1) << "no line: the grid method";
}

TEST(SurfaceProbeMaths, TheProjectionHeaderCarriesThePlungeOffset) {
    const std::string h = MakeProjectionHeader(0.3f, Str255("13.12.2026 08:15:00"));
    EXPECT_EQ(h.size(), 104u);
    // The umlaut is a single byte in the header, not UTF-8, which matters for the fixed length of
    // 104 bytes. The escape ends before the "s", since that is no hexadecimal digit. Finding the
    // text at position 0 means that the header begins with it.
    EXPECT_EQ(h.rfind("LANG MCG tasten & fr\xE4sen\r\nProjektion erstellt 13.12.2026", 0), 0u);
    EXPECT_FLOAT_EQ(ProjectionHeaderOffset(h), 0.3f);
    // For display the line break turns into " / ", so the header fits on one line.
    const std::string line = FormatProjectionHeader(h);
    EXPECT_NE(line.find(" / Projektion"), std::string::npos) << line;
    EXPECT_NE(line.find("EintOffs=   0.300"), std::string::npos) << line;
    EXPECT_EQ(line.back(), '0') << "trailing blanks removed";
    // The offset is the number behind the star. Text that cannot be read as a number and a header
    // without a star both give 0, so a caller cannot tell them from a real offset of 0.
    EXPECT_EQ(ProjectionHeaderOffset("abc*  x.5   "), 0) << "not a number reads as 0";
    EXPECT_EQ(ProjectionHeaderOffset("no star"), 0);
    EXPECT_FLOAT_EQ(ProjectionHeaderOffset("*  -1.250"), -1.25f);
}

// Each test sets the surface and the drawing's zero before it probes. The simulated control looks
// both up at every probe through the captured fixture, so values changed after SetUp still take
// effect.
class SurfaceProbeTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        s_.MachineType = MachineLangMcg;
        s_.AxisLetters[0] = 'X', s_.AxisLetters[1] = 'Y', s_.AxisLetters[2] = 'Z';
        // One step is 0.01 mm on all axes. The simulated control converts with the same factor, so
        // the two have to change together.
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.01f;
        s_.ClampingDevice = 1;
        // The first clamping device puts the drawing's zero at (100, 50) on the machine. Tests
        // that project a tool block set originX_ and originY_ to the same values, or the surface
        // would be read at the wrong place.
        s_.Devices[0].X = 100, s_.Devices[0].Y = 50, s_.Devices[0].Z = 0;
        s_.ToolInSpindle = 0;
        Answer([this](std::string& u) { return mcg_(u); });
        // The probe travels from where it stands down to the plane (all in steps).
        mcg_.travelAt = [this](int64_t x, int64_t y, int64_t z) {
            // Steps become millimetres on the machine, and taking off the origin gives the drawing
            // point that the surface function expects.
            const double depth = surface_(x * 0.01 - originX_, y * 0.01 - originY_);
            // The travel shrinks by the height already covered: a depth of 1 mm is 100 steps, so a
            // probe that starts at 30 travels 70.
            return int32_t(std::lround(depth / 0.01 - double(z)));
        };
    }
    double originX_ = 0, originY_ = 0; // the drawing's zero on the machine
    std::function<double(double, double)> surface_ = Plane;
    Controller mcg_;
};

// The field is given in machine coordinates here, so the origin stays at 0. 10 / 2.5 and 4 / 2
// make 4 points in each of 2 rows.
TEST_F(SurfaceProbeTest, TheGridProbeFollowsTheSurfaceAndBuildsTheWorkingRelief) {
    TProbeGridSettings g = ReadProbeGridSettings();
    g.FieldLeftX = 0, g.FieldRightX = 10, g.FieldBottomY = 0, g.FieldTopY = 4;
    g.ResolutionX = 2.5f, g.ResolutionY = 2;
    // The travel limits are tight on purpose of the check: the depths reach from 1.0 to 1.85 mm,
    // so some travels from the zero would exceed 1.2 mm and the start height has to move.
    g.MinTravel = 0.5f, g.MaxTravel = 1.2f;
    g.LowZ = g.HighZ = 0;
    StartMachineJob(s_, job_);
    ASSERT_TRUE(ProbeGrid(s_, g));
    EndMachineJob(s_);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(g.PointsPerRow, 4);
    EXPECT_EQ(g.RowCount, 2);
    std::string bytes = ReadFile(kGridProbeFile);
    // The file is a header of 60 bytes followed by one 4-byte float for each of the 8 points, with
    // no position stored; the order alone tells where a depth belongs.
    ASSERT_EQ(bytes.size(), 60u + 8 * 4);
    TProbeGridSettings stored;
    std::memcpy(&stored, bytes.data(), 60);
    EXPECT_FLOAT_EQ(stored.LowZ, g.LowZ) << "the header rewritten with the final range";
    // The deepest point is the far corner: 1 + 0.75 + 0.1 = 1.85 mm. The tolerance is one step of
    // 0.01 mm with a little room for float rounding.
    EXPECT_NEAR(stored.HighZ, Plane(7.5, 2), 0.011);
    // The depths in the order probed: the second row backwards. Each is the plane's depth,
    // however the start height moved (travels above 1.2 mm start the next probe deeper).
    const double xs[] = {0, 2.5, 5, 7.5, 7.5, 5, 2.5, 0}, ys[] = {0, 0, 0, 0, 2, 2, 2, 2};
    for (int i = 0; i < 8; ++i) {
        float d = 0;
        std::memcpy(&d, bytes.data() + 60 + 4 * i, 4);
        EXPECT_NEAR(d, Plane(xs[i], ys[i]), 0.011) << i;
    }
    Sent();
    EXPECT_EQ(mcg_.z, 0) << "lifted and parked";

    // The relief is built from the file just written, so the probe has to come first. The
    // conversion must turn every second row round again, as the depths were stored in the order of
    // travel.
    ASSERT_TRUE(GridFileToRelief());
    ExpectProbedRelief(ReadFile(kWorkReliefFile), 2, 4, 2.5f, 2.0f, Plane);
    TReliefHeader h;
    std::memcpy(&h, ReadFile(kWorkReliefFile).data(), 128);
    EXPECT_EQ(h.Description.str(), "RelTast");
}

TEST_F(SurfaceProbeTest, AnEmptyFieldProbesNothingAndAMachineThatCannotProbeIsRefused) {
    TProbeGridSettings g = ReadProbeGridSettings();
    // Both edges at 5 make the span 0 and so the row 0 points long; the probe gives up before it
    // sends anything, and no job has been started here.
    g.FieldLeftX = g.FieldRightX = 5;
    EXPECT_FALSE(ProbeGrid(s_, g));
    EXPECT_EQ(g.PointsPerRow, 0);
    EXPECT_EQ(Sent(), "");

    // The grid probe uses the configured machine: a DIN/ISO output cannot probe.
    TMachineSettings iso = Settings();
    iso.MachineType = MachineIso;
    WriteMachineSettings(iso);
    // The key is queued before the call, because the message box waits for one and the test would
    // otherwise hang in it.
    Host().ScriptKey(Key(host::VkReturn, 28));
    RunSurfaceGridProbe();
    EXPECT_NE(Messages.LastBoxText.find(GetText(5502, -40).str()), std::string::npos);
    EXPECT_EQ(Settings().MachineType, MachineIso) << "the parameters keep their type";
}

TEST_F(SurfaceProbeTest, AToolBlockIsProbedOnAGridAndProjectedOntoTheSurface) {
    // These match the clamping device from SetUp, so the drawing's zero on the simulated machine
    // is where the driver puts it.
    originX_ = 100, originY_ = 50;
    TProbeGridSettings g = ReadProbeGridSettings();
    // The longest travel of 10 mm is far beyond the depths here, so the start height needs no
    // adjustment as in the grid test.
    g.ResolutionX = 1, g.MinTravel = 0.5f, g.MaxTravel = 10;
    WriteProbeGridSettings(g);
    std::vector<TVectorRecord> job = CodedBlock(
        1, {R(OpMove, 2.2f, 5.5f), R(OpLine3D, 2.2f, 5.5f, 0.3f), R(OpLine3D, 8.2f, 5.5f, 0.3f)});
    WriteRecords("JOB.TMP", job);
    StartMachineJob(s_, job_);
    // The block is given by its first and last record, both included, hence the size minus one.
    ProjectBlockByGrid(s_, Str255("JOB.TMP"), Str255("PROJ.TMP"), 0, int32_t(job.size()) - 1);
    EndMachineJob(s_);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(MachineError, 0);
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(LoadRecords("PROJ.TMP", out));
    int lines = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op != OpLine3D) continue;
        ++lines;
        EXPECT_NEAR(float{r.Y}, 5.5f, 1e-5);
        // The grid depth and the path's 0.3 mm add up. The tolerance of 0.02 leaves room for
        // probing in steps of 0.01 mm.
        EXPECT_NEAR(float{r.Z}, Plane(float{r.X}, float{r.Y}) + 0.3, 0.02) << "at X " << float{r.X};
    }
    EXPECT_GE(lines, 7);
    // The grid starts 1 mm before the path, at X 1.2, and has a row exactly at Y 5.5. That row is
    // probed to the right up to 1.2 + 7 = 8.2, which the clamping device moves to 108.2.
    EXPECT_NEAR(float{s_.LastX}, 100 + 8.2, 0.01) << "the last probe point, on the machine";
    // The grid stays behind as the working relief.
    EXPECT_GT(ReadFile(kWorkReliefFile).size(), 128u);
}

TEST_F(SurfaceProbeTest, AProbeLineGivesTheProfileOfADomeThatLowersTheBlocksAround) {
    // A bowl around (50, 50): deeper with the distance from its centre.
    originX_ = 100, originY_ = 50;
    // The depth depends on the radius alone, which is what a single probe line can describe: 1.0
    // at the centre, 1.72 at 6 mm and 3.88 at 12 mm.
    surface_ = [](double x, double y) {
        const double r = std::hypot(x - 50, y - 50);
        return 1.0 + 0.02 * r * r;
    };
    TProbeGridSettings g = ReadProbeGridSettings();
    // The spacing of the points along the probe line; half of it is the shortest line accepted,
    // which the end of this test uses.
    g.ResolutionX = 0.5f, g.MinTravel = 0.5f, g.MaxTravel = 10;
    // The centre is given in drawing coordinates and has to agree with that of the bowl, as all
    // radii are taken from it.
    g.ProfileCentreX = 50, g.ProfileCentreY = 50;
    WriteProbeGridSettings(g);
    // The profile counts over the work area; its step is 1 mm.
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    // The group is read, changed in two places and written back whole, so its other parameters
    // keep their values.
    std::vector<uint8_t> group5 = ReadParamGroupBytes(5);
    PutGroupField<float>(group5, 17, 1.0f);
    PutGroupField<float>(group5, 21, 1.0f);
    WriteParamGroup(5, group5.data(), static_cast<uint16_t>(group5.size()));
    // The probe line runs away from the centre; the block is a square around it.
    const std::vector<TVectorRecord> probeLine{R(OpMove, 50, 50), R(OpLine, 62, 50)};
    // The corners of the square are hypot(6, 6) = 8.5 mm from the centre, so the 12 mm long probe
    // line covers the whole path. Beyond its end the profile would give depth 0.
    std::vector<TVectorRecord> job = CodedBlock(
        1, {R(OpMove, 44, 44), R(OpLine3D, 44, 44, 0.2f), R(OpLine3D, 56, 44, 0.2f),
            R(OpLine3D, 56, 56, 0.2f), R(OpLine3D, 44, 56, 0.2f), R(OpLine3D, 44, 44, 0.2f)});
    WriteRecords("JOB.TMP", job);
    StartMachineJob(s_, job_);
    ProjectBlockByProfile(s_, Str255("JOB.TMP"), Str255("PROJ.TMP"), 0, int32_t(job.size()) - 1,
                          probeLine);
    EndMachineJob(s_);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(PendingErrorCode, 0);
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(LoadRecords("PROJ.TMP", out));
    int lines = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op == OpTool6) {
            EXPECT_EQ(float{r.X}, 32) << "the path kind of profile projections";
        }
        if (r.Op != OpLine3D) continue;
        ++lines;
        // The probed depth (no depth above the zero, so no reference) plus the path's depth.
        const double radius = std::hypot(r.X - 50.0, r.Y - 50.0);
        EXPECT_NEAR(float{r.Z}, 1.0 + 0.02 * radius * radius + 0.2, 0.03)
            << float{r.X} << " " << float{r.Y};
    }
    EXPECT_GT(lines, 20) << "the square's sides are split";

    // A probe line shorter than half the resolution is refused with a message.
    Host().ScriptKey(Key(host::VkReturn, 28));
    // 0.2 mm is less than half of the 0.5 mm resolution. The line is refused before any probing,
    // so this call needs no running job.
    ProjectBlockByProfile(s_, Str255("JOB.TMP"), Str255("PROJ2.TMP"), 0, int32_t(job.size()) - 1,
                          {R(OpMove, 50, 50), R(OpLine, 50.2f, 50)});
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_NE(Messages.LastBoxText.find(GetText(5505, -40).str()), std::string::npos);
    // The error code is global and would otherwise still be set when the next test runs.
    PendingErrorCode = Code(ErrorCode::None);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
