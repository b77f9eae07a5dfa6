// The ornament point: one ornament element (a round element, a band element filled with a rising
// profile, or a line motif swept with a falling profile) stamped at a point the user clicks or
// types. Every point is a relief object of its own, anchored by a move and a line to the point.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/generators/OrnamentElements.h"
#include "state/Progress.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The shape numbers: 1-5 round elements, 6-23 band elements 1-18, 24-57 motifs 1-34; the kernel
// also takes 58 and 59 (motifs with nothing to draw). The chooser offers 1 .. 57.
inline constexpr int16_t kOrnamentPointLastRound = 5;
inline constexpr int16_t kOrnamentPointLastBand = 23;
inline constexpr int16_t kOrnamentPointLastShape = 57;
inline constexpr int16_t kOrnamentPointLastKernelShape = 59;

enum class TOrnamentPointFamily : uint8_t {
    Round, // no profile
    Band,  // a rising profile (kind 0)
    Motif, // a falling profile (kind 1)
    None,  // another number: nothing is stamped
};
TOrnamentPointFamily OrnamentPointFamily(int16_t shape);

// Stamps the element of the shape number centred on (x, y) into a begun grid: its size the
// element's size, not turned, scale 1, the base height added to every height. Sizes below 0.01
// and shape numbers of no element stamp nothing. Nothing is clipped.
TOrnamentEnd StampOrnamentPoint(int16_t shape, float x, float y, float size, float baseHeight,
                                const TProfileCurve& profile, TGeneratorGrid& grid,
                                TProgress& progress);

// The kernel on the working relief: a grid of its size with the element, combined by the logic
// code, the grid becoming "ROSICH.TMR". A size below 0.01 begins no grid and combines nothing.
TGeneratorEnd RasterizeOrnamentPoint(int16_t shape, float x, float y, TReliefLogic logic,
                                     float size, float baseHeight, const TProfileCurve& profile,
                                     TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The values of the dialog and of the placement.
struct TOrnamentPointValues {
    int16_t Shape = 1;
    float Size = 10;
    TReliefLogic Logic = 4;
    float BaseHeight = 0;
    Str255 FileName; // the profile of the current shape, with its folder; empty for shapes 1-5
};

// The profile file a shape needs for its stamp loaded as a curve; an empty curve for the round
// elements. False when a profile shape's name is empty, or (the file problem said) its file is
// missing or empty: the element is then not stamped.
bool LoadOrnamentPointProfile(int16_t shape, const Str255& file, TProfileCurve& curve);

// Stores one placed point as a new relief object: its anchor into "VekAR1.TMP", its parameter
// line (the object numbered afresh) and the anchor appended to the relief object layer; ownGrid
// says that "ROSICH.TMR" is this point's grid. The object number, 0 when nothing was stored.
int32_t StoreOrnamentPointObject(float x, float y, const TOrnamentPointValues& v, bool ownGrid);

// The placement after a confirmed create: every left click (at typed coordinates when the command
// bar holds two numbers, else at the mouse) stamps the element and stores it as an object; other
// buttons place nothing; a right click ends it.
void PlaceOrnamentPoints(const TOrnamentPointValues& v);

void EditOrnamentPointObject(uint8_t create);
void RecomputeOrnamentPointObject(int32_t n);

} // namespace vumo
