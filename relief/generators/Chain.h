// The chain: interlocking links laid along the selected lines, flat oval links with a bar across
// their middle taking turns with upright links seen edge-on. Every link is a path swept with the
// chain's cross-section profile; the pitch may be stretched so that whole link pairs fit a line.
#pragma once

#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The most records of the flat-link and standing-link lists, and of the bar list, of one run.
inline constexpr size_t kChainLinkRecords = 200001;
inline constexpr size_t kChainBarRecords = 5001;

struct TChainSettings {
    float Radius = 3;       // mm, the centre line of the link's round ends
    float Stretch = 2;      // mm, the straight sides of a flat link
    float Thickness = 0.5f; // mm, height and half-width of the wire
    float Centre = 0.5f;    // the bar's height as a fraction of the thickness; 0 no bar
    int16_t Joint = 2;      // the standing links' curve, 0..3
    int16_t Rounding = 1;   // 0 keep the pitch; 1 round, 2 down, 3 up the number of link pairs
    float BaseHeight = 0;   // mm
    int16_t LinkType = 3;   // profile shape code of the wire's cross-section
};

// The pitch, straight length and end radius used on one line, and the link pairs it was fitted to
// (0 when the pitch is kept).
struct TChainPitch {
    float Pitch = 0, Stretch = 0, Radius = 0;
    int32_t Pairs = 0;
};

// The pitch of a line of the given length: kept (rounding 0 or an unknown mode), or set so that a
// whole number of link pairs fits, at least one; the change goes into the straight sides first,
// then into the round ends.
TChainPitch AdjustChainPitch(double lineLength, const TChainSettings& s);

// The link shapes around the origin, +X along the chain: the closed stadium of a flat link, and
// the curve of a standing link's top (empty for a curve type without one).
std::vector<TVectorRecord> BuildFlatLinkOutline(float radius, float stretch);
std::vector<TVectorRecord> BuildStandingLinkCurve(int16_t curveType, float thickness, float radius,
                                                  float length);

struct TChainLinks {
    std::vector<TVectorRecord> Flat, Standing, Bars;
};

enum class TChainError : uint8_t {
    None,
    BadSettings,  // fewer than 2 records, radius below 0.1, thickness below 0.05 or above radius/3
    TooManyLinks, // a list would outgrow its capacity
    Cancelled,
};

// The links of one line (count records, the first a move): flat and standing in turn from a flat
// one, appended to the lists. A line of fewer than 2 records or of no length gets none.
TChainError PlaceChainLinks(const TVectorRecord* line, int32_t count, const TChainSettings& s,
                            TChainLinks& links);
// The links of every line of the records (a move starts a line).
TChainError BuildChainLinks(const std::vector<TVectorRecord>& records, const TChainSettings& s,
                            TChainLinks& links);

// The whole kernel on a begun, empty grid: the links built and swept with the wire's profile.
TChainError RasterizeChainGrid(const std::vector<TVectorRecord>& records, const TChainSettings& s,
                               TGeneratorGrid& grid, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the selection "VekAR1.TMP", combined into the working relief by the logic code.
// A failure sets PendingErrorCode and combines nothing.
TGeneratorEnd RasterizeChain(const TChainSettings& s, TReliefLogic logic, TProgress& progress);
void EditChainObject(uint8_t create);
void RecomputeChainObject(int32_t n);

} // namespace vumo
