// The ornament elements that the pattern generators stamp at many points of a relief: 34 line
// motifs that a profile is swept along, five round elements (an ellipsoid dome, a round boss, two
// flowers and a star) and the band elements, outlines filled with a profile by their distance from
// the outline. Each routine places one element at a centre point in the caller's generator grid;
// the caller begins and ends the grid and loops over the points.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// Motif kinds 1 .. 34; any other kind is an empty motif.
inline constexpr int16_t kOrnamentMotifKinds = 34;
// Round element kinds 1 .. 5.
inline constexpr int16_t kRoundElementKinds = 5;
// Elements smaller than this are not placed.
inline constexpr float kLeastOrnamentSize = 0.01f;

// The paths (a move, then lines; a dot is a move and a line to the same point; Z 0) of the motif
// around (cx, cy) in a cell of width w and height h: X scales with w, Y with h. Kinds 1-7 fill the
// cell (a stroke of kind 1 reaches w from the centre), kinds 8-34 a cell of twice the size drawn
// in half cells, so that with w = h = s the motif's points lie at the multiples of s that the
// motif table gives. Nothing for kinds outside 1 .. 34.
std::vector<TVectorRecord> BuildOrnamentMotif(int16_t kind, float cx, float cy, float w, float h);

// Every point record (ops 10, 11, 12 and 27) turned about (cx, cy) by the angle (radians,
// counter-clockwise) and then scaled about it by scaleX and scaleY; other records stay.
void RotateScaleRecords(std::vector<TVectorRecord>& records, float cx, float cy, float angle,
                        float scaleX, float scaleY);

// The element contours of the round elements.
enum class TElementContour : uint8_t {
    Circle, // radius: the size
    Star,   // eight points, the tips 0.707 x size from the centre
    Petal,  // a triangle from the centre's side to its tip at the size, turned by an angle
};
// The contour around (cx, cy) as one closed path (a move, then lines, Z 0); width and angle are
// the petal's half-width and turn (radians) and are not read by the other contours.
std::vector<TVectorRecord> WriteElementContour(TElementContour shape, float cx, float cy,
                                               float size, float width = 0, float angle = 0);

enum class TOrnamentEnd : uint8_t {
    Done,
    Cancelled,
    Failed, // the contour could not be filled (more crossings or points than a fill can take)
};

// Where and how big one element is placed: centre, size s, turn (radians) and the scale its
// points take about the centre; the base height (mm) is added to every height.
struct TOrnamentPlacement {
    float X = 0, Y = 0;
    float Size = 1;
    float Rotation = 0;
    float Scale = 1;
    float BaseHeight = 0;
};

// The motif of the kind swept with the profile (round ends, the higher value kept), its cell the
// placement's size, turned and scaled about the centre. Scale 0 puts every point on the centre:
// one profile dome there. Sizes below 0.01, empty motifs and empty profiles draw nothing.
TOrnamentEnd SweepOrnamentMotif(int16_t kind, const TProfileCurve& profile,
                                const TOrnamentPlacement& at, TGeneratorGrid& grid,
                                TProgress& progress);

// Round element kinds: 1 an ellipsoid dome with the half-axes s x fx and s x fy, never turned;
// 2 a round boss of radius s; 3 and 4 flowers of 3 and 5 petals; 5 an eight-pointed star. The
// contours of kinds 2-5 are turned by the rotation and scaled by fx (the placement's scale is not
// read). Sizes below 0.01 and other kinds draw nothing.
TOrnamentEnd RasterizeRoundElement(int16_t kind, const TOrnamentPlacement& at, float fx, float fy,
                                   TGeneratorGrid& grid, TProgress& progress);

// The band element of a shape type (0 .. 18: rectangle, polygons, stars, ellipse, ring) of radius
// s in both axes about the centre, turned and scaled, its inside filled with the profile at each
// point's nearest distance from the outline. Sizes below 0.01 and unknown types draw nothing.
TOrnamentEnd RasterizeBandElement(int16_t type, const TProfileCurve& profile,
                                  const TOrnamentPlacement& at, TGeneratorGrid& grid,
                                  TProgress& progress);

// The profile of the flowers and the star for an element of size s: a straight rise of 30
// degrees from the contour inwards that reaches no top within the element.
TProfileCurve RoundElementSlopeProfile(float size);

} // namespace vumo
