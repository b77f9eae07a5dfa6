// The poly blend: inside closed contours a surface that is 0 on the contours and rises towards a
// net of cubic curves whose four control points each carry a height. Every point takes the height
// of the nearest curve point, blended down towards the contours by the ratio of the distances
// (linear, parabolic or cubic, as the line blend). The net travels in its own path file, five
// records a curve.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// One curve of the net: P0 .. P3 with their heights in Z (mm).
struct TPolyBlendCurve {
    std::array<TVectorRecord, 4> P{};
};

// The most curves a net holds, and the most segments a curve is expanded into.
inline constexpr int32_t kPolyBlendCurveCap = 1000;
inline constexpr int32_t kPolyBlendQualityCap = 80;

enum class TPolyBlendError : uint8_t {
    None,
    TooManyCurves,  // more than 1,000 curves
    QualityTooHigh, // more than 80 segments a curve
    CannotOpen,     // the net file cannot be read or written
};

enum TPolyBlendMethod : uint8_t { PolyBlendNearest = 1, PolyBlendHighest = 2 };

struct TPolyBlendSettings {
    uint8_t Interpolation = 1; // 0 linear, 1 parabolic, 2 (and any other) cubic
    int32_t Step = 3;          // every step-th column computed (1 .. 5), the rest filled
    int32_t Smoothing = 1;     // smoothing passes, 0 .. 5
    uint8_t Method = PolyBlendHighest;
    int32_t Quality = 10; // segments a curve is expanded into, 1 .. 80
};

// Whether a net of this many curves and a curve quality can be computed.
TPolyBlendError CheckPolyBlendNet(size_t curves, int32_t quality);

// The net as path records: per curve a move at P0 with Z 0, then P0 .. P3 as draws with Z; and
// back: a move and the four records after it, for as long as four follow (more than 1,000 curves
// is an error and gives none).
std::vector<TVectorRecord> PolyBlendNetRecords(const std::vector<TPolyBlendCurve>& net);
TPolyBlendError ParsePolyBlendNet(const std::vector<TVectorRecord>& records,
                                  std::vector<TPolyBlendCurve>& net);
// The same through a path file ("VekAR2.TMP"); a missing file is an empty net.
TPolyBlendError ReadPolyBlendNet(std::string_view fileName, std::vector<TPolyBlendCurve>& net);
bool WritePolyBlendNet(std::string_view fileName, const std::vector<TPolyBlendCurve>& net);

// The n + 1 points of a curve at t = a / n (point 0 P0), X, Y and Z alike by the cubic Bernstein
// sum.
std::vector<TVectorRecord> ExpandPolyBlendCurve(const TPolyBlendCurve& c, int32_t n);

// The nearest point of an expanded curve to (x, y): over its segments the foot where it falls on
// the segment, else the segment's end, then point 0; the first of equal distances wins.
struct TPolyBlendNearest {
    double DistanceSq = 1e300;
    double Z = 0;
};
TPolyBlendNearest NearestPolyBlendPoint(const TVectorRecord* points, int32_t count, double x,
                                        double y);

// The net expanded once for the kernel, with each curve's box and highest Z to skip curves that
// cannot matter.
struct TPolyBlendNet {
    int32_t PointsPerCurve = 0;
    std::vector<TVectorRecord> Points; // curve after curve
    struct TBox {
        double MinX, MinY, MaxX, MaxY, MaxZ;
    };
    std::vector<TBox> Boxes;
};
TPolyBlendNet ExpandPolyBlendNet(const std::vector<TPolyBlendCurve>& net, int32_t quality);

// The surface height at (x, y) from its distance to the contours (d_edge) and the net: method 1
// the nearest point of all curves, method 2 the highest of the curves' blended heights (at least
// 0). 0 where both distances are 0.
double PolyBlendHeight(const TPolyBlendNet& net, double edgeDistance, double x, double y,
                       uint8_t interpolation, uint8_t method);

// Raises the begun grid inside the contours (pen-up marks moves, Z draws plain draws): a computed
// point takes round(h / Z step) when that is higher. With a step above 1 only the columns j with
// j mod step 0 and the first two and last two of a span are computed and the gaps then filled
// along the rows; smoothing s above 0 smooths the grid s times. Rows are shared out among the
// threads (0: as many as the machine has), with the same grid on any number of them. Cancelled:
// the rows done so far stay, nothing is filled or smoothed.
TGeneratorInputError RasterizePolyBlendGrid(TGeneratorGrid& grid,
                                            const std::vector<TVectorRecord>& records,
                                            const TExtentsPairH2R& bounds, const TPolyBlendNet& net,
                                            const TPolyBlendSettings& s, TProgress& progress,
                                            int threads = 0);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the outline of "VekAR1.TMP" and the net of "VekAR2.TMP" at the curve quality of
// the settings, combined into the working relief by the logic code. A net of more than 1,000
// curves or a quality above 80 combines nothing and comes back in net.
struct TPolyBlendRun {
    TGeneratorEnd End;
    TPolyBlendError Net = TPolyBlendError::None;
};
TPolyBlendRun RasterizePolyBlend(uint8_t interpolation, int32_t step, int32_t smoothing,
                                 uint8_t method, TReliefLogic logic, TProgress& progress);
// The edit entry: create 1 makes a poly blend object of the clipboard's closed contours (command
// 1809), 0 re-edits the object in "VekAR1.TMP" (its net behind the separator).
void EditPolyBlendObject(uint8_t create);
void RecomputePolyBlendObject(int32_t n);

} // namespace vumo
