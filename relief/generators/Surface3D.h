// The 3D surface: a small body built from the selected contours (upright walls on every segment,
// with the contours' own face for closed ones) or a patch of the working relief cut out inside
// them, turned in space by two angles about the centre of its bounds and laid into the generator
// grid, which keeps the highest surface at every point.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The marks of the work list: the three reference points, and the face that follows the walls.
inline constexpr uint8_t kSurfaceReferenceOp = 27;
inline constexpr uint8_t kSurfaceFaceOp = 128;

enum TSurface3DForm : int16_t {
    SurfaceWalls = 0,        // upright walls on every contour segment
    SurfaceWallsAndFace = 1, // the walls and the contours' face (closed contours)
    SurfaceReliefPatch = 2,  // the working relief inside the contours
};

struct TSurface3DSettings {
    int16_t Form = SurfaceWalls;
    bool LayFlat = false;   // the plane through the three reference points is taken off
    float HeightFactor = 1; // the wall height (mm), or the factor of the patch's heights
    float TurnAngle = 10;   // degrees in the XY plane, first
    float TiltAngle = 35;   // degrees in the YZ plane, second
    float ZScale = 0.2f;    // of the body's heights (not of the patch)
    float BaseHeight = 0;   // mm, added to every height last
};

// The body of forms 0 and 1 from the selection (pen-up marks already moves): the line records
// with the move before each run of them, six records of a wall for every line that has a
// predecessor, for form 1 the face marker and the contours at Z 0; turned about the centre of the
// line records' bounds (Z from 0, spans under 1 mm widened to 1 mm) and turned upside down, so
// that its highest point lies at 0. reference gets the three reference points (at the wall
// height above (Xmin, Ymax), (Xmax, Ymax) and the middle of the bottom edge) turned the same way.
// Fewer than two records give an empty body.
std::vector<TVectorRecord> TurnedSurface3DBody(const std::vector<TVectorRecord>& selection,
                                               const TSurface3DSettings& s,
                                               TVectorRecord (&reference)[3]);

// The plane through the three points: Z = SX x + SY y + C; not valid when two of them coincide
// or all three lie on one line (or left of the box).
struct TSurfacePlane {
    double SX = 0, SY = 0, C = 0;
    bool Valid = false;
};
TSurfacePlane PlaneOfReferencePoints(const TVectorRecord (&reference)[3],
                                     const TExtentsPairH2R& box);
// The plane through the three points over the box, taken off every record but the face marker:
// each Z loses the plane's height at its X and Y, so the points come to Z 0. Points that make no
// plane change nothing.
void LaySurfaceFlat(std::vector<TVectorRecord>& records, const TVectorRecord (&reference)[3],
                    const TExtentsPairH2R& box);

// The body ready to fill: turned, laid flat when asked, its heights scaled and raised by the base.
std::vector<TVectorRecord> BuildSurface3DBody(const std::vector<TVectorRecord>& selection,
                                              const TSurface3DSettings& s);

// Fills one polygon (records from a move or a first point on; each segment runs to the next
// record unless that is a move, so that several contours fill by the even-odd rule) into the grid
// with its heights (mm) interpolated along the rows, keeping the higher value at every point. A
// scan line through a vertex, or with an odd count, is lowered by a twentieth of a row up to 10
// times, then left out. Heights stop at the grid's range. Cancelled: the rows done so far stay.
TGeneratorInputError FillSurfacePolygon(TGeneratorGrid& grid, const TVectorRecord* records,
                                        int32_t count, TProgress& progress);

// Fills the body: the polygons cut at each move up to the face marker, then everything after it
// as one set; each only with more than 3 records.
TGeneratorInputError FillSurface3DBody(TGeneratorGrid& grid, const std::vector<TVectorRecord>& body,
                                       TProgress& progress);

// Form 2 on the patch (rows from the top, points outside the contours -1): every cell's four
// corners (a missing or negative point at its height 0) times the factor, turned about the
// patch's centre (no turning upside down), laid flat by the plane through the patch's reference
// points when asked, raised by the base and filled. Cells whose four points are all missing or
// negative are left out.
TGeneratorInputError RasterizeSurface3DPatch(TGeneratorGrid& grid, const TReliefGrid& patch,
                                             const TSurface3DSettings& s, TProgress& progress);

// The cells of the patch as the angle box shows them: each cell that RasterizeSurface3DPatch
// fills as a move and four lines round it, its heights times the negated factor, turned about the
// patch's centre.
std::vector<TVectorRecord> TurnedSurfacePatchCells(const TReliefGrid& patch,
                                                   const TSurface3DSettings& s);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP", combined into the working relief by the logic code;
// form 2 cuts the working relief inside them and keeps no cache of its grid (it follows the
// relief below it). Too few records (2 for the body, 4 for the patch) combine nothing.
TGeneratorEnd RasterizeSurface3D(const TSurface3DSettings& s, TReliefLogic logic,
                                 TProgress& progress);
void EditSurface3DObject(uint8_t create);
void RecomputeSurface3DObject(int32_t objectNumber);

} // namespace vumo
