// The guide-curve surface: a cross-section profile lofted between two guide curves. Both curves
// are resampled into the same number of points, each pair of corresponding points is a rung, and
// the profile is laid across every rung; the surface between neighbouring rungs is filled as flat
// four-cornered patches. An optional centre curve splits every rung it crosses: the left half of
// a two-sided profile runs from curve 1 to the centre curve, the right half on to curve 2.
#pragma once

#include "platform/D_Fenster.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The three curves: in each, record 0 is the start move and record 1 the start point again as a
// line with height (op 12); the records' Z are the curve's heights. No centre curve: it is empty.
struct TGuideCurves {
    std::vector<TVectorRecord> Curve1, Curve2, Centre;
};

struct TGuideSurfaceSettings {
    int16_t Raster = 2;       // 0 .. 5: 100 .. 2500 rungs at most
    int16_t ScaleHeights = 1; // 1: profile heights grow with the rung's length (no centre curve)
    float BaseHeight = 0;     // mm, added to every height
    float TargetHeight = 0;   // not 0: the finished grid's highest point is scaled to it
};

// The most points a profile gives.
inline constexpr int32_t kGuideProfileCap = 5000;
// The line record that starts curve 2 and the centre curve in a joined object contour.
inline constexpr float kGuideCurveJoinZ = -10001.0f;

enum class TGuideSurfaceError : uint8_t {
    None,
    TooFewPoints, // a guide curve of fewer than two records
    NoProfile,    // fewer than two profile points, or a profile without width
};

// The profile points of a file by its extension: ".RO1" and ".TMP" records with the leading
// parameter header taken off; ".H2R" and ".PLI" points without the header ops (Z 0). X is the
// position across, Y the height in mm. Other extensions and missing files give none.
std::vector<TVectorRecord> ReadGuideProfile(std::string_view file);

// The sum of the XY distances between consecutive records.
double GuideCurveLength(const std::vector<TVectorRecord>& curve);
// The rung count of the raster (100, 200, 400, 800, 1600, 2500 for 0 .. 5) for two curves of the
// lengths: each curve keeps its rungs at least two pitches apart, the larger count holds.
int32_t GuideRungCount(int16_t raster, double length1, double length2, float pitch);
// The curve walked from record 1 with a point every length / count, the last record added when it
// lies more than half a spacing beyond the last point; heights interpolated (op 12).
std::vector<TVectorRecord> ResampleGuideCurve(const std::vector<TVectorRecord>& curve,
                                              int32_t count);

// The two halves of a two-sided profile: split at its first crest mark (op 16) after its start,
// else in the middle of its X span (a point added there when none lies within 0.005). The
// right half's X start at 0. False when the profile has fewer than 3 points.
bool SplitGuideProfile(const std::vector<TVectorRecord>& profile, std::vector<TVectorRecord>& left,
                       std::vector<TVectorRecord>& right);

// Where the rung a-c first crosses a segment of the centre curve (height interpolated along that
// segment); false when it crosses none.
bool CrossCentreCurve(const std::vector<TVectorRecord>& centre, const TVectorRecord& a,
                      const TVectorRecord& c, TVectorRecord& m);

// The loft into a begun grid (the higher height kept): the profile laid across the rungs of the
// two curves, or split at the centre curve when there is one, then scaled to the target height.
TGuideSurfaceError LoftGuideCurveSurface(TGeneratorGrid& grid, const TGuideCurves& curves,
                                         const std::vector<TVectorRecord>& profile,
                                         const TGuideSurfaceSettings& s);

// ---- The curves as one object contour -----------------------------------------------------------

// Curve 1, then curve 2 and the centre curve (when present), each of these two starting with a
// line record of Z -10001 instead of its move when joined.
std::vector<TVectorRecord> JoinGuideCurves(const TGuideCurves& curves, bool joined);
// The joined contour split again: each mark starts the next curve as a move with Z 0, and every
// curve's record 1 becomes a line with height.
TGuideCurves SplitGuideCurves(const std::vector<TVectorRecord>& records);
// A picked contour made a curve: record 1 is the start point again as a line with height (a
// second record within 0.001 mm of the first is taken as it, else a copy of the start with Z 0 is
// put in).
std::vector<TVectorRecord> GuideCurveFromPath(std::vector<TVectorRecord> records);
// Whether the curves start far apart: the largest XY distance from curve 1's start to those of
// the other curves beyond a third of the diagonal of their points' box.
bool GuideCurvesStartFarApart(const TGuideCurves& curves);

// ---- The object ---------------------------------------------------------------------------------

// The kernel on the curves with the profile file, combined into the working relief by the logic.
// Without a usable profile or curves nothing is made or combined.
TGeneratorEnd RasterizeGuideCurveSurface(const TGuideCurves& curves, std::string_view profileFile,
                                         const TGuideSurfaceSettings& s, TReliefLogic logic,
                                         TProgress& progress);
// The two-sided profile editor ("Leitkurven - Verlauf"): the heights and angles of both halves
// edited with a preview, the profile written as a ".PLI" file with its seven values in front. An
// empty or built-in name becomes a fresh "LEITK" name of the "PROJECT" folder. True when the user
// confirmed or opened a profile; the name is then the profile's and it is shown in the box.
bool EditGuideProfile(Str255& name, const TPopupWindow& box);
void EditGuideCurveSurfaceObject(uint8_t create);
void RecomputeGuideCurveSurfaceObject(int32_t n);

} // namespace vumo
