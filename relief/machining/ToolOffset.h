// The tool-shape offset of a relief: for every grid point the lowest height of the tool's tip at
// which the cutter, centred over the point, touches the relief but cuts into it nowhere within its
// radius (a grey-scale dilation of the relief by the cutter's profile). Relief milling guides the
// tip over this surface.
//
// Three routes share one structure and differ in the element type: float rows (mm), a float
// relief converted to int16 steps, and int16 rows. The rows of each pass are shared out over
// threads by the relief kernels' row split; every point is a maximum over the input grid alone,
// so the result is byte for byte that of one thread.
#pragma once

#include "kernel/ToolShape.h"
#include "state/Progress.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace vumo {

enum class TToolOffsetError : uint8_t {
    None,
    Cancelled,   // the user stopped it: no target was written
    Missing,     // the source file does not exist
    CannotRead,  // the source holds no relief, or fewer rows than its header says
    TooLarge,    // a grid of the relief would pass the memory limit of one grid
    BadMode,     // a mode other than 0 to 3 (with or without the float bit)
    CannotWrite, // the target could not be written whole: it is removed
};

// The mode argument: the neighbours visited, and the bit that selects the float route.
enum TToolOffsetMode : int {
    kOffsetFourDirections = 0,  // along the row and the column through the point
    kOffsetEightDirections = 1, // and the two diagonals
    kOffsetExact = 2,           // every kernel cell
    kOffsetTip = 3,             // as exact; separable (columns, then rows) in the converted route
    kOffsetFloatRows = 128,
};

enum class TToolOffsetRoute : uint8_t {
    Float,     // float rows in mm
    Converted, // a float relief loaded as int16 steps; mode 3 separable, always one pass
    Int16,     // int16 rows
};

// The kernel's outside markers: a cell beyond the cutter never contributes.
constexpr float kOffsetOutsideFloat = 9999.0f;
constexpr int32_t kOffsetOutsideSteps = 31767;

// The profile table of a run: nY x nX cells around the centre, the height of the cutter above
// its tip at each cell's distance (mm in the float route, Z steps rounded otherwise), cells beyond
// the cutter holding the route's outside marker. Cells are computed when asked, so that a wide
// tool over a small relief costs only the cells that reach into it.
struct TToolOffsetKernel {
    int32_t HalfX = 0, HalfY = 0; // nX div 2, nY div 2
    float PitchX = 1, PitchY = 1, ZStep = 1;
    TToolOffsetRoute Route = TToolOffsetRoute::Int16;
    TToolShape Tool;
    double Outside() const;
    double At(int32_t dy, int32_t dx) const;
};

// What one run does: the route and the kernel (after the effective radius). The tool is applied
// whole, in one pass: smaller balls one after the other keep the sphere only where the grid splits
// the offset into equal steps, and next to a wall the result sinks well below the one of the whole
// ball.
struct TToolOffsetPlan {
    TToolOffsetRoute Route = TToolOffsetRoute::Int16;
    int Mode = 0;     // without the float bit
    TToolShape Tool;  // the tool as the kernel holds it: its cutter radius the effective one
    float Radius = 0; // the effective cutter radius of the run
    TToolOffsetKernel Kernel;
};

// The cutter radius that reaches the depth of a relief of this range (mm): the tool's width at
// that depth, never more than its cutter radius.
float EffectiveToolRadius(const TToolShape& tool, float range);
// The relief's height range in mm as the offset counts it: ZMax - ZMin of a float header, the
// steps' span times the Z step of an int16 one.
float OffsetReliefRange(const TReliefHeader& header, TToolOffsetRoute route);
// The plan for a grid of this header. False for a bad mode.
bool PlanToolOffset(const TReliefHeader& header, TToolOffsetRoute route, int mode,
                    const TToolShape& tool, TToolOffsetPlan& plan);

// The offset of a grid in memory by the route (Float takes a kind-10 grid, the others int16
// grids); target receives the result rows and the source header with the result's marks (format
// 255, range, tool description). threads 0 means the kernels' default.
TToolOffsetError OffsetReliefGrid(const TReliefGrid& source, TReliefGrid& target,
                                  TToolOffsetRoute route, int mode, const TToolShape& tool,
                                  TProgress& progress, int threads = 0);

// From file to file: mode with the float bit reads the source as float heights and writes float
// heights; else a float source goes the converted route and an int16 source the int16 route, both
// writing int16 heights. The tool's tip, flank, ball and cutter radius are used. No target is
// written on any error.
TToolOffsetError OffsetReliefForTool(std::string_view source, std::string_view target, int mode,
                                     const TToolShape& tool, TProgress& progress, int threads = 0);
// The converted route with the result written as float heights.
TToolOffsetError OffsetReliefForToolAsFloat(std::string_view source, std::string_view target,
                                            int mode, const TToolShape& tool, TProgress& progress,
                                            int threads = 0);

// The offset of a relief at any point of the plane, not only at its grid points: the highest tip
// height at which the cutter centred over the point cuts into no grid point within its reach.
// Between the grid points of an offset grid the surface can rise well above the line between them
// (where the cutter leaves a wall's edge it drops by the wall's height within a pitch), so a path
// that follows the grid there would cut into the edge. Heights are in the units of the offset
// grid the same source, mode and tool give (mm on the float route, Z steps otherwise); the tool
// reaches as far as it does in the grid offset.
class TToolOffsetSurface {
  public:
    // Reads the source as the offset of that mode reads it.
    TToolOffsetError Load(std::string_view source, int mode, const TToolShape& tool);
    // The height over the world point; false off the grid or where no grid point is in reach.
    bool HeightAt(float x, float y, float& height) const;
    // The same where it lies above floor (units of the grid); false where it does not.
    bool HeightAbove(float x, float y, float floor, float& height) const;
    // The highest of the heights over every point of the straight stretch (x0, y0) - (x1, y1):
    // the tip kept at it along the stretch cuts into no grid point. False where no grid point is
    // in reach of the stretch.
    bool HighestAlong(float x0, float y0, float x1, float y1, float& height) const;
    // How far the straight line from (x0, y0) at height h0 to (x1, y1) at h1 lies below the
    // surface at most, over its whole length (grid units; 0 where it never does). A depth of
    // `care` or less is not told apart: below it the answer is only known not to pass it. Past
    // `enough` the search stops: the answer is then only known to pass it (and to be no deeper
    // than the deepest). The caller that knows both ends, on the grid, to lie at most `endsBelow`
    // under the heights HeightAt gives there (samples of the surface) says so: grid points that
    // cannot then lift the tip past `care` are not searched.
    double DeepestBelow(float x0, float y0, float h0, float x1, float y1, float h1, double care = 0,
                        double enough = std::numeric_limits<double>::infinity(),
                        double endsBelow = std::numeric_limits<double>::infinity()) const;
    // The most a grid point of height v at (x, y) can lift the tip above the straight line from
    // (x0, y0) at h0 to (x1, y1) at h1 (grid units), worked out from the point's distance across
    // the line and the line's slope alone: never below what DeepestBelow finds for the point, -inf
    // where it lies beyond the cutter's reach, +inf for a tool with flanks (no such bound).
    double LiftAtMost(float x0, float y0, float h0, float x1, float y1, float h1, float x, float y,
                      double v) const;
    const TReliefHeader& Header() const { return grid_.Header; }

  private:
    // The bound of LiftAtMost for one line: the cutter's rise is 0 within Flat of its axis (its
    // flat tip and the slack), then a ball's; the tip at the line's height s mm along it.
    struct TLineLift {
        bool Usable = false;
        double Ux = 0, Uy = 0, Length = 0; // the line in mm from its start
        double H0 = 0, Slope = 0;          // its height at the start, and per mm along it
        double Flat = 0, Ball = 0, ZStep = 1, Lean = 1;
        // How far from the foot along the line the ball's bound is highest, at most.
        double Shift = 0;
        // The bound for points of height at most top, between aLow and aHigh mm along the line
        // and at least across mm from it.
        double Over(double top, double aLow, double aHigh, double across) const;
        // Over(top, aLow, aHigh, across) is at most floor; false where the tool has no bound.
        bool Below(double top, double aLow, double aHigh, double across, double floor) const;
    };
    TLineLift LineLift(double ux, double uy, double h0, double h1) const;
    // The tool is a flat bottom or a ball over a flat tip, up to its cutter radius (no flank):
    // the shape TLineLift bounds.
    bool roundBottom_ = false;
    // HeightAbove sees every grid point within this distance (mm).
    double seenRadius_ = 0;
    // How far from both ends of a straight stretch of `length` mm a grid point's tip height keeps
    // within `budget` (grid units) of the line through its heights at the ends; below 0 where
    // the tool gives no such distance.
    double BendRadius(double length, double budget) const;
    // The cutter counts this much wider (mm): the NC program rounds every point to a thousandth
    // of a millimetre, and at its rim a ball's tip rises steeply.
    static constexpr double kRimSlack = 0.002;
    double Reach() const { return double(tool_.CutterRadius) + kRimSlack; }
    // A grid held whole with positive pitches.
    bool Usable() const;
    // The cutter's height over its tip at the distance r from its axis; below 0 beyond it.
    double Rise(double r) const { return profile_(std::max(0.0, r - kRimSlack)); }

    TReliefGrid grid_;
    TToolShape tool_;
    TToolProfileHeights profile_;
    bool float_ = false;
    int32_t halfX_ = 0, halfY_ = 0;
    // The cutter's rise (grid units) at multiples of riseStep_: a lower bound between them, as
    // the rise never falls outwards.
    double riseStep_ = 0;
    std::vector<double> rises_;
    double riseSteps_ = 0; // 1 / riseStep_
    // A lower bound of the cutter's rise (grid units) at every distance from d to the reach.
    double RiseAtLeast(double d) const;
    // The same by the squared distance (mm²), the table's steps equal in it: a grid point's
    // bound without a root. +inf beyond the cutter.
    double rise2Steps_ = 0; // table steps per mm²
    std::vector<double> rises2_;
    double RiseAtLeastSquared(double d2) const;
    // The highest height of each block of kBlock x kBlock grid points, rows from the bottom;
    // then of blocks of kBlock x kBlock of those, and so on while more than one is left.
    static constexpr int32_t kBlock = 4;
    struct TBlockLevel {
        int32_t Columns = 0, Rows = 0, Side = 0; // Side: grid points across one block
        std::vector<float> Max;
        // The grid points of block (bc, bb) within columns c0..c1 and rows b0..b1: first and
        // last column, first and last row (a first past the last where it lies outside).
        std::array<int32_t, 4> Span(int32_t bc, int32_t bb, int32_t c0, int32_t c1, int32_t b0,
                                    int32_t b1) const {
            return {std::max(c0, bc * Side), std::min(c1, bc * Side + Side - 1),
                    std::max(b0, bb * Side), std::min(b1, bb * Side + Side - 1)};
        }
    };
    std::vector<TBlockLevel> levels_;
    // Each block of the two finest levels as a plane through its points (least squares): the height
    // at the centre of its grid points, the rise per column and per row, and how far its points
    // lie above the plane at most (+inf where a point is empty). Over a sloped surface a block
    // that the line crosses holds points well above the line's ends, but none lifting the tip
    // past the line by more than the plane and that excess allow.
    struct TBlockPlane {
        float Centre = 0, PerColumn = 0, PerRow = 0, Above = 0;
    };
    static constexpr size_t kPlaneLevels = 2;
    std::vector<std::vector<TBlockPlane>> planes_; // by level
    // The most the closed lift bound gives any point of the block (bc, bb) of a level that has
    // planes, clipped to columns cFrom..cTo and rows bFrom..bTo, over the line that lift bounds
    // starting at grid point (ax, ay); +inf where the plane does not bound the block.
    double PlaneLiftAtMost(const TLineLift& lift, size_t level, int32_t bc, int32_t bb,
                           int32_t cFrom, int32_t cTo, int32_t bFrom, int32_t bTo, double ax,
                           double ay) const;
};

// "WZ: FrS=..mm FrK=..mm FWi=..° Snr=..mm" into the header's description (cut to its capacity),
// each number with two decimals, the degree sign in the program's code page.
void FormatToolDescription(TReliefHeader& header, float frS, float frK, float fWi, float snr);

// The result code a caller keeps for an error, and the class the relief milling commands show:
// 0 success, 1 read or write failed, 3 bad mode, 4 anything else (shown by nobody).
uint16_t ToolOffsetResultCode(TToolOffsetError e);
int ReliefErrorClassOf(uint16_t resultCode);

// An int16 grid written as a float relief: height = step x Z step + Z offset, empty points the
// float empty value, ZMin and ZMax from the set points, format and kind 10.
bool SaveInt16GridAsFloat(const TReliefGrid& grid, std::string_view fileName);

} // namespace vumo
