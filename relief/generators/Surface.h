// The surface generator: inside the selected closed contours a free-form surface shaped by a
// control net, a rectangular grid of 3D points laid over the contours. Between the net points the
// surface is interpolated linearly (per column of the relief between the net's row polylines) or
// by smooth curves through the net's columns and then across them, sampled into a lattice.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefObjectParams.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vumo {

// The net file holds at most this many records, and the net at most 50 x 50 points.
inline constexpr int32_t kSurfaceNetRecordCap = 5000;
inline constexpr int16_t kSurfaceNetMin = 3, kSurfaceNetMax = 50;

enum TSurfaceInterpolation : uint8_t { SurfaceLinear = 0, SurfaceSpline = 1 };

// The net as its file holds it: row after row from the lowest Y, each a move at the row's first
// point (Z 0) and one op-12 record per point (Z its height in mm).
struct TSurfaceNet {
    int16_t Columns = 0, Rows = 0;
    std::vector<TVectorRecord> Records;
    // The record of point (row r, column c), both from 0.
    static size_t Index(int16_t columns, int32_t r, int32_t c) {
        return size_t(r) * size_t(columns + 1) + size_t(c) + 1;
    }
    TVectorRecord& At(int32_t r, int32_t c) { return Records[Index(Columns, r, c)]; }
    const TVectorRecord& At(int32_t r, int32_t c) const { return Records[Index(Columns, r, c)]; }
    // Whether the records hold every point of the counts.
    bool Complete() const;
};

// ---- Building a net ----------------------------------------------------------------------------

enum TSurfaceHeightSource : uint8_t { SurfaceFlat = 0, SurfaceFromRelief = 1, SurfaceRandom = 2 };

// The net's frame over the contours' bounds: 110 % of them, starting 5 % below their lower left.
struct TSurfaceNetFrame {
    float X0 = 0, Y0 = 0, SizeX = 0, SizeY = 0;
};
TSurfaceNetFrame SurfaceNetFrame(const TExtentsPairH2R& bounds);
// The counts from the spacings: round(size / spacing), at least 3 and at most the largest count.
int16_t SurfaceNetCount(float size, float spacing, int16_t largest);
// A net of the counts over the frame with every height from height (row, column).
TSurfaceNet BuildSurfaceNet(const TSurfaceNetFrame& frame, int16_t columns, int16_t rows,
                            const std::function<float(float x, float y)>& height);

// ---- The surface -------------------------------------------------------------------------------

// The linear surface height at (x, y): the nearest crossings above and below of the vertical line
// through x with the net's segments, blended in Y; none when one of them is missing. A line
// through a net vertex is moved left by 0.0001, ten times at most.
std::optional<double> SurfaceLinearHeight(const TSurfaceNet& net, double x, double y);

// The smooth curve through the points with 20 segments a span (X, Y and Z).
std::vector<TVectorRecord> SmoothSurfaceCurve(const std::vector<TVectorRecord>& points);

// The spline lattice over the contours' bounds: smooth curves through the net's columns, cut by
// each lattice row and the cross-section made a smooth curve, sampled at the lattice columns.
struct TSurfaceLattice {
    int32_t NX = 0, NY = 0;
    double XMin = 0, YMin = 0, XStep = 1, YStep = 1;
    std::vector<float> Z; // (NX + 1) x (NY + 1), [x sample][y sample], the far edge 0
    float At(int32_t i, int32_t j) const { return Z[size_t(i) * size_t(NY + 1) + size_t(j)]; }
};
TSurfaceLattice BuildSurfaceLattice(const TSurfaceNet& net, const TExtentsPairH2R& bounds);
// The bilinear lookup of the lattice at (x, y).
double SurfaceLatticeHeight(const TSurfaceLattice& lattice, double x, double y);

// Fills the begun grid inside the contours (pen-up marks moves): every point whose surface height
// Z is known becomes round((Z + base) / Z step), held to the int16 range, whatever was there.
// Rows are shared out among the threads (0: as many as the machine has); any count gives the
// same grid.
TGeneratorInputError RasterizeSurfaceGrid(TGeneratorGrid& grid,
                                          const std::vector<TVectorRecord>& contours,
                                          const TExtentsPairH2R& bounds, const TSurfaceNet& net,
                                          uint8_t interpolation, float base, TProgress& progress,
                                          int threads = 0);

// The net of a net file's records (at most 5000 taken) with the counts of the parameter line;
// records that do not fill the counts give a net that is not complete.
TSurfaceNet SurfaceNetFromRecords(std::vector<TVectorRecord> records, int16_t columns,
                                  int16_t rows);

// ---- The net view -----------------------------------------------------------------------------

// The net's points turned by rotation (degrees) about the centre of their XY bounds and seen at
// tilt t (degrees) as (X', Y' cos t + Z sin t), fitted with its aspect kept into the screen box
// (x1, y1) - (x2, y2), larger Y upwards; row after row, columns in order.
struct TSurfaceViewPoint {
    double X, Y;
};
std::vector<TSurfaceViewPoint> ProjectSurfaceNet(const TSurfaceNet& net, float rotation, float tilt,
                                                 int x1, int y1, int x2, int y2);

// ---- The object --------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP" and the net of "VekAR2.TMP", combined into the
// working relief by the logic code.
TGeneratorEnd RasterizeSurface(const TFeatureSURFAS& values, TProgress& progress);
void EditSurfaceObject(uint8_t create);
void RecomputeSurfaceObject(int32_t n);

} // namespace vumo
