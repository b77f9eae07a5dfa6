// The profile sweep: a profile cross-section drawn along paths into a generator grid. Every grid
// point near a segment gets the profile's height at its distance from the segment, raised by the
// path's Z; vertices get round caps (the profile turned around the point). The grid is the
// caller's, begun and ended by it; nothing here combines into the working relief.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

// Heights (mm) at or below this are not written where the path Z is lowered by the profile's peak.
inline constexpr float kSweepLeastHeight = 0.0005f;
// Records read from a vector file at once, and the most records of one collected path.
inline constexpr int32_t kSweepBlockRecords = 200000;
inline constexpr int32_t kSweepPathRecords = 200001;

struct TSweepSettings {
    bool RoundEnds = false; // a round cap at the first and the last point of every path
    float Offset = 0;       // added to every height (the base height, mm)
    // The path Z is lowered by MaxSample, and heights of 0.0005 mm or less are not written.
    bool SubtractMax = false;
    float MaxSample = 0;
    // A point keeps the lower of its value and the new one (an empty point takes the new one);
    // otherwise the higher.
    bool MinMode = false;
    // Heights of 0.0005 mm or less are never written, whatever SubtractMax says.
    bool SkipLeast = false;
    // The profile's height is multiplied by the path Z rather than raised by it.
    bool ScaleByZ = false;
};

enum class TSweepEnd : uint8_t { Done, Cancelled, CannotRead };

// The settings the entry points use: minimum where the profile rises, the peak when subtractMax.
TSweepSettings ProfileSweepSettings(const TProfileCurve& curve, bool roundEnds, float offset,
                                    bool subtractMax);
// A profile that draws nothing: length or step 0.
bool ProfileCurveEmpty(const TProfileCurve& curve);

// One round cap at p (its Z the path's Z): the profile turned around the point, sampled without
// interpolation.
void StampProfileDisc(const TVectorRecord& p, const TProfileCurve& curve, const TSweepSettings& s,
                      TGeneratorGrid& grid);
// The band of the segment p0-p1 (the profile on both sides, Z along it from p0's to p1's) and,
// with capEnd, the cap at p1. A segment no longer than the column pitch draws only the cap, at p0
// with the higher of both Z.
void SweepProfileSegment(const TVectorRecord& p0, const TVectorRecord& p1, bool capEnd,
                         const TProfileCurve& curve, const TSweepSettings& s, TGeneratorGrid& grid);
// The sweep along records: moves (op 11, Z taken as 0) start paths, lines (op 10, Z taken as 0;
// op 12 with their Z) draw, arcs and points (ops 13, 27) only move on; other ops are passed over.
// Inner vertices followed by an op 10 record are capped; the ends only with RoundEnds. The
// progress is asked after every record.
TSweepEnd SweepProfileAlongPath(const TVectorRecord* records, int32_t count,
                                const TProfileCurve& curve, const TSweepSettings& s,
                                TGeneratorGrid& grid, TProgress& progress);
// The same with the settings of the profile; an empty profile draws nothing.
TSweepEnd SweepSpverlProfile(const TVectorRecord* records, int32_t count,
                             const TProfileCurve& curve, bool roundEnds, float offset,
                             bool subtractMax, TGeneratorGrid& grid, TProgress& progress);
// The sweep over the records of a vector file of any length, read in blocks and swept path by
// path (a line with Z at or below -10000 starts a new path). A path longer than pathRecords is
// swept in parts that share their joint, with the same result as whole. CannotRead: the file
// cannot be opened.
TSweepEnd SweepProfileFromVectorFile(std::string_view file, const TProfileCurve& curve,
                                     bool roundEnds, float offset, bool subtractMax,
                                     TGeneratorGrid& grid, TProgress& progress,
                                     int32_t pathRecords = kSweepPathRecords);

// ---- The scan of a quadrilateral band --------------------------------------------------------

// Scans the band of the four corners (X, Y) from the row nearest to its highest corner down by the
// row pitch, while at or above its lowest corner and the grid's origin. A scan line through a
// corner, or with one crossing, moves up by a twentieth of the pitch and tries again (six walks at
// most, the shift kept for the rows below); span gets each line's Y and its two crossings
// (left, right).
void ScanSweepBand(const TReliefHeader& h, const float cx[4], const float cy[4],
                   const std::function<void(float y, double left, double right)>& span);

} // namespace vumo
