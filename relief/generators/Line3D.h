// The 3D line: the selected contours become lines whose Z rises or falls evenly along their length
// from a start to an end height, and a profile is laid across them as a ridge or groove standing
// on that Z. The pieces that work on records alone (the preparation of the paths, the ramp, the
// sweep into a grid) beside the object's entries that work on the selection file.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/generators/ProfileSweep.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// How the path Z enters the height: raised (the profile's peak stands on the Z), scaled (the
// profile multiplied by the Z); any other value adds the Z to the profile as it is.
enum : int16_t { Line3DRaise = 1, Line3DScale = 2 };

// ---- Records ------------------------------------------------------------------------------------

// The paths as 3D lines: moves (and pen-up marks, which become moves at Z 0) start them, lines
// become lines with Z; a path of plain lines gets a line record on its start point first (its
// first real point nudged 0.001 mm along X where it lies on that start). Other ops are left out.
// marks gets the path starts (moves) and path ends (their last line), in order. Preparing twice
// changes nothing further.
std::vector<TVectorRecord> PrepareLine3DRecords(const std::vector<TVectorRecord>& records,
                                                std::vector<TVectorRecord>* marks = nullptr);

// Every path (split at moves; ops other than 10, 11 and 12 left out) gets Z0 at its start and Z1
// at its end, linear in the XY length walked; its lines become lines with Z and a path whose
// second record is no line with Z gets one on its start point. Moves keep their Z (the object
// number). A path of one record is kept as it is; a path of no length gets Z0 all along.
std::vector<TVectorRecord> RampLine3DRecords(const std::vector<TVectorRecord>& records, float z0,
                                             float z1);

// The sweep settings of a variant: the peak taken off the Z (raise), the profile scaled by it
// (scale) or added; heights of 0.0005 mm or less never written; the higher value kept.
TSweepSettings Line3DSweepSettings(const TProfileCurve& curve, bool roundEnds, int16_t variant);

// The sweep of the records into a begun grid: fewer than 2 records draw nothing; a move and a line
// on the same point one cap at the line's point; otherwise the profile along the paths with caps
// at path starts and ends when roundEnds. An empty profile draws nothing.
TSweepEnd RasterizeLine3DGrid(const std::vector<TVectorRecord>& records, const TProfileCurve& curve,
                              bool roundEnds, int16_t variant, TGeneratorGrid& grid,
                              TProgress& progress);

// ---- The selection file and the object --------------------------------------------------------

// The kernel on "VekAR1.TMP": the profile file copied to "SPVERL.TMP" and swept into a grid of the
// working relief combined by the logic code. A profile file of fewer than 2 bytes is said and no
// grid is begun.
TGeneratorEnd RasterizeLine3D(std::string_view profileName, uint8_t endShape, uint8_t logic,
                              int16_t variant, TProgress& progress);
// "VekAR1.TMP" rewritten as prepared 3D lines, their ends marked in the view.
void PrepareLine3DSelection();
// "VekAR1.TMP" given its Z ramp.
void ApplyLine3DZRamp(float z0, float z1);

void EditLine3DObject(uint8_t create);
void RecomputeLine3DObject(int32_t n);

} // namespace vumo
