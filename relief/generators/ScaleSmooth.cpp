// The scale-and-smooth kernels: the fixed window inside contours, and the masks (a band along
// lines, a fade from the contour) that drive the height-driven smoothing.
#include "relief/generators/ScaleSmooth.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Rounding.h"
#include "relief/core/RowBands.h"
#include "relief/core/WindowSums.h"
#include "relief/generators/ContourDistance.h"
#include "relief/generators/MaskSmoothing.h"
#include "relief/generators/ProfileSweep.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr uint8_t kFlatBand = 128;    // height 1 all across
constexpr uint8_t kFallingBand = 129; // height 1, then falling to 0
constexpr uint8_t kStraightRise = 1;
// Used for both the distance raster and the gap filling; the two must agree, or columns would stay
// unfilled.
constexpr int16_t kFadeGapStep = 3;
constexpr int16_t kNearestMethod = 1;
constexpr uint8_t kDefaultTransition = 5;

// An end other than these two counts as success, so a new failure value of the sweep needs a case
// here.
TGeneratorInputError FromSweep(TSweepEnd e) {
    switch (e) {
    case TSweepEnd::Cancelled:
        return TGeneratorInputError::Cancelled;
    case TSweepEnd::CannotRead:
        return TGeneratorInputError::CannotOpen;
    default:
        return TGeneratorInputError::None;
    }
}

// Here too the default is success, so a new distance error must be given its own case.
TGeneratorInputError FromDistance(TContourDistanceError e) {
    switch (e) {
    case TContourDistanceError::Cancelled:
        return TGeneratorInputError::Cancelled;
    case TContourDistanceError::TooManyPoints:
        return TGeneratorInputError::TooManyRecords;
    default:
        return TGeneratorInputError::None;
    }
}

// The fixed window through the transform, when the window is large against the region: the
// weights must leave every set point a weight of its own (the centre above 0, none below), so that
// no total comes out 0 but by rounding. False: the cell-by-cell sums are the cheaper (or the only
// sound) way.
bool SmoothRegionByTransform(const TGeneratorGrid& region, TGeneratorGrid& result,
                             const std::vector<float>& w, int32_t k, float heightFactor) {
    // Written as negated comparisons so that a NaN weight is turned away too. Negative weights
    // could cancel each other and leave a total of 0 to divide by.
    if (!(w[0] > 0) || std::any_of(w.begin(), w.end(), [](float x) { return !(x >= 0); }))
        return false;
    // The box starts inside out, so the first set point fixes all four sides.
    int32_t r0 = region.Rows, r1 = -1, c0 = region.Columns, c1 = -1;
    int64_t points = 0;
    for (int32_t r = 0; r < region.Rows; ++r) {
        const int16_t* in = region.Row(r);
        for (int32_t c = 0; c < region.Columns; ++c)
            if (in[c] > kEmptyReliefHeight) {
                ++points;
                r0 = std::min(r0, r), r1 = std::max(r1, r);
                c0 = std::min(c0, c), c1 = std::max(c1, c);
            }
    }
    // With no set point the result, begun empty, is already complete; true spares the caller the
    // cell loop.
    if (points == 0) return true;
    const int32_t rows = r1 - r0 + 1, columns = c1 - c0 + 1;
    if (!WindowSumsPayOff(points, k, k, rows, columns)) return false;
    // The sums cover the bounding box of the set points alone. Points outside it are empty and
    // would add nothing, so the means do not change while the transform gets smaller.
    TWindowSums sums(rows, columns, TWindowQuarter{k, k, w.data()});
    for (int32_t r = 0; r < rows; ++r) {
        const int16_t* in = region.Row(r0 + r) + c0;
        for (int32_t c = 0; c < columns; ++c)
            if (in[c] > kEmptyReliefHeight) sums.Set(r, c, in[c], 1);
    }
    sums.Run();
    for (int32_t r = 0; r < rows; ++r) {
        const int16_t* in = region.Row(r0 + r) + c0;
        int16_t* out = result.Row(r0 + r) + c0;
        for (int32_t c = 0; c < columns; ++c) {
            // An empty point stays empty. Skipping it also avoids the division, since its window
            // may hold no set point and its total may be 0.
            if (in[c] <= kEmptyReliefHeight) continue;
            // The sum of weighted heights and the sum of weights run over the same set points, so
            // empty neighbours do not pull the mean down.
            const double mean = sums.Sum(r, c) / sums.Total(r, c);
            out[c] = int16_t(
                std::clamp<double>(RoundHalfEven(mean * heightFactor), kEmptyReliefHeight, 32767));
        }
    }
    return true;
}

} // namespace

uint8_t ScaleSmoothTransition(uint8_t type) {
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
        return type;
    default:
        return kDefaultTransition;
    }
}

// The table holds one quarter of the window, and users mirror it through the absolute row and
// column offsets. Radius 0.5 and pitch 0.1 give k 5, so offsets run from 0 to 4 and the farthest
// cell on an axis lies at 0.4.
std::vector<float> FixedSmoothingWeights(uint8_t type, float radius, float pitch, int32_t& k) {
    // The lower limit of 1 keeps the centre cell in the window even when the radius is below half
    // a pitch.
    k = int32_t(std::clamp<double>(RoundHalfEven(double(radius) / pitch), 1, kFixedWindowLimit));
    TProfileCurve p;
    BuildProfileCurveFromShape(type, p, 1, 1, 1, 0);
    // The curve is built at width 1 and scaled to the radius here, so length and step stay in
    // proportion.
    const float length = p.Length * radius, step = p.Step * radius;
    std::vector<float> table(size_t(k) * size_t(k), 0.0f);
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) {
            // The largest sum of squares, at k 1000, is 2 x 999 x 999 = 1996002, which fits int32
            // and is exact in a float.
            const float d = std::sqrt(float(i * i + j * j)) * pitch;
            // Cells beyond the radius keep the 0 the table was filled with; a step that is not
            // positive leaves the whole table 0.
            if (d > length || !(step > 0)) continue;
            // Reading from the far end gives the centre the end of the rise and the rim its start.
            // With length 0.5, step 0.0625 and distance 0.25 the sample is number 4; a number past
            // the table takes the last sample.
            const double n = std::trunc(double(length - d) / step);
            table[size_t(i) * size_t(k) + size_t(j)] =
                p.Samples[size_t(std::clamp(n, 0.0, double(kProfileSamples - 1)))];
        }
    return table;
}

// Works down the rows as the sand scan does, but copies heights instead of drawing them. The
// region is what later limits the smoothing: points not copied are empty and neither change nor
// count in a mean.
TGeneratorInputError CopyReliefInsideContours(const TGeneratorGrid& relief, TGeneratorGrid& region,
                                              const std::vector<TVectorRecord>& records,
                                              const TExtentsPairH2R& bounds, TProgress& progress) {
    const TReliefHeader& h = region.Header;
    // Grids of different size, or ones without a usable pitch, leave the region empty without an
    // error, and smoothing it then sets nothing.
    if (records.size() <= 3 || region.Rows <= 0 || region.Columns <= 0 ||
        relief.Rows != region.Rows || relief.Columns != region.Columns || !(h.PitchY > 0) ||
        !(h.PitchX > 0))
        return TGeneratorInputError::None;
    float y = 0, last = 0;
    GetRowScanRange(y, last, h, bounds);
    const double lines = std::floor((double(y) - last) / h.PitchY) + 1;
    progress.Begin(lines >= 1 && lines < 2e9 ? int32_t(lines) : 1);
    std::vector<TRowCrossing> crossings;
    std::vector<float> xs;
    std::vector<TColumnSpan> spans;
    for (int32_t done = 1;; ++done) {
        const TGeneratorInputError e = IntersectContourWithRow(
            records.data(), int32_t(records.size()), crossings, double(h.PitchY) / 20, y);
        if (e != TGeneratorInputError::None) return e;
        GetRowSpans(h, region.Columns, crossings, xs, spans);
        if (!spans.empty()) {
            // One row index serves both grids, which holds because they have the same size and the
            // same row order.
            const int32_t r = SelectGridRow(region, y);
            // The last column of a span belongs to it, hence the + 1. Spans that overlap would
            // copy the same heights again, which does no harm.
            for (const TColumnSpan& s : spans)
                std::copy(relief.Row(r) + s.First, relief.Row(r) + s.Last + 1,
                          region.Row(r) + s.First);
        }
        progress.Step(done);
        if (progress.Cancelled()) return TGeneratorInputError::Cancelled;
        const float next = y - h.PitchY;
        // A next line that does not lie below this one, or is NaN, ends the scan, so a pitch lost
        // in float rounding cannot loop forever.
        if (!(next >= last) || !(next < y)) break;
        y = next;
    }
    return TGeneratorInputError::None;
}

// Reads from the region and writes to the result, which must be separate grids: a smoothed height
// written back would feed its neighbours. It is also what lets the bands run in any order with the
// same outcome.
TGeneratorInputError SmoothRegionFixed(const TGeneratorGrid& region, TGeneratorGrid& result,
                                       uint8_t type, float radius, float heightFactor,
                                       TProgress& progress, int threads) {
    const int32_t rows = region.Rows, columns = region.Columns;
    if (rows <= 0 || columns <= 0 || result.Rows != rows || result.Columns != columns ||
        !(region.Header.PitchX > 0))
        return TGeneratorInputError::None;
    int32_t k = 1;
    // Distances in both directions use the column pitch, so the window has the same number of
    // cells along rows and columns.
    const std::vector<float> w = FixedSmoothingWeights(type, radius, region.Header.PitchX, k);
    progress.Begin(rows - 1);
    if (SmoothRegionByTransform(region, result, w, k, heightFactor)) {
        progress.Step(rows - 1);
        return progress.Cancelled() ? TGeneratorInputError::Cancelled : TGeneratorInputError::None;
    }
    // The columns each row offset reaches with a weight: entries of weight 0 add nothing.
    std::vector<int32_t> reach(size_t(k), -1);
    // Keeps the last column offset with a weight for each row offset. A table row of 1, 0.6, 0, 0,
    // 0 gives reach 1; a row of zeros stays at -1 and is skipped.
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j)
            if (w[size_t(i) * size_t(k) + size_t(j)] != 0) reach[size_t(i)] = j;
    const TRowRunEnd end = RunRowBands(
        rows, threads > 0 ? threads : DefaultRowThreads(), progress, [&](TRowBand& band) {
            for (int32_t r = band.Begin; r < band.End; ++r) {
                // Asked before each row, so a cancelled run stops after the row in hand; the rows
                // already written stay in the result.
                if (!band.Going()) return;
                const int16_t* in = region.Row(r);
                int16_t* out = result.Row(r);
                for (int32_t c = 0; c < columns; ++c) {
                    if (in[c] <= kEmptyReliefHeight) continue;
                    double sum = 0, total = 0;
                    // At the grid's edge the window is cut off. The total then holds just the
                    // weights really used, so the mean is not drawn towards 0 there.
                    const int32_t i0 = std::max(0, r - k + 1), i1 = std::min(rows - 1, r + k - 1);
                    for (int32_t i = i0; i <= i1; ++i) {
                        const int32_t di = std::abs(i - r), e = reach[size_t(di)];
                        if (e < 0) continue;
                        const float* wr = w.data() + size_t(di) * size_t(k);
                        const int16_t* v = region.Row(i);
                        const int32_t j0 = std::max(0, c - e), j1 = std::min(columns - 1, c + e);
                        for (int32_t j = j0; j <= j1; ++j) {
                            // An empty neighbour counts neither in the sum nor in the total; its
                            // height is a marker and would spoil the mean.
                            if (v[j] <= kEmptyReliefHeight) continue;
                            const float weight = wr[std::abs(j - c)];
                            sum += double(weight) * v[j];
                            total += weight;
                        }
                    }
                    // Heights 100 and 200 with weights 1 and 0.5 give 200 / 1.5 = 133.3, and a
                    // height factor of 1.5 makes that 200. Without any weight the point's own
                    // height is scaled instead.
                    const double mean = total != 0 ? sum / total : double(in[c]);
                    // Limited before the cast, because a large height factor can carry the product
                    // out of the int16 range.
                    out[c] = int16_t(std::clamp<double>(RoundHalfEven(mean * heightFactor),
                                                        kEmptyReliefHeight, 32767));
                }
                band.Done();
            }
        });
    return end == TRowRunEnd::Cancelled ? TGeneratorInputError::Cancelled
                                        : TGeneratorInputError::None;
}

// The shape is made on a unit width, then X is stretched to the radius while Y stays a height of
// up to 1. Radius 2 and transition 0.5 pass a flat share of 0.25; transition 5 is cut to 2 and
// passes 1.
std::vector<TH2RRecord> LineBandProfilePoints(float radius, float transitionWidth) {
    std::vector<TVectorRecord> shape;
    if (transitionWidth <= kNoFadeWidth) {
        shape = MakeProfileShapePoints(kFlatBand, 1, 0);
    } else {
        const float width = std::min(transitionWidth, radius);
        shape = MakeProfileShapePoints(kFallingBand, 1, width / radius);
    }
    std::vector<TH2RRecord> points;
    points.reserve(shape.size());
    for (const TVectorRecord& r : shape) points.push_back({r.Op, r.X * radius, r.Y});
    return points;
}

TGeneratorInputError BuildLineBandMask(TGeneratorGrid& mask,
                                       const std::vector<TVectorRecord>& records,
                                       const TScaleSmoothSettings& s, TProgress& progress) {
    // At this step a height of 1 is stored as 1000 counts. The step stays in the header on return,
    // and the caller has to put the relief's own step back.
    mask.Header.ZStep = kMaskZStep;
    TProfileCurve band;
    BuildProfileCurve(LineBandProfilePoints(s.Radius, s.TransitionWidth), band);
    return FromSweep(SweepSpverlProfile(records.data(), int32_t(records.size()), band, true, 0,
                                        false, mask, progress));
}

// The mask is made in two stages: the distance from the contour goes through the straight rise
// into some of the columns, then the columns between are filled.
TGeneratorInputError BuildFadeMask(TGeneratorGrid& mask, const std::vector<TVectorRecord>& records,
                                   const TExtentsPairH2R& bounds, const TScaleSmoothSettings& s,
                                   TProgress& progress) {
    mask.Header.ZStep = kMaskZStep;
    TProfileCurve fade;
    // The rise spans the transition width and ends at height 1, so points deeper inside than that
    // are smoothed in full.
    BuildProfileCurveFromShape(kStraightRise, fade, s.TransitionWidth, 1, 1, 0);
    TContourDistanceSettings d;
    d.GapStep = kFadeGapStep;
    d.Method = kNearestMethod;
    const TGeneratorInputError e =
        FromDistance(RasterizeContourDistanceSurface(records, bounds, d, fade, mask, progress));
    // A cancelled or failed raster is returned with its gaps unfilled; it must not be used as a
    // mask.
    if (e != TGeneratorInputError::None) return e;
    // The row pass comes first because the raster leaves out columns, so the gaps lie between
    // neighbours of one row.
    FillGapsAlongRows(mask, kFadeGapStep);
    FillGapsAlongColumns(mask, kFadeGapStep);
    return TGeneratorInputError::None;
}

// Picks between two ways. With a mask, the grid first holds the mask heights, which are then
// replaced by the smoothed relief; without one, the relief inside the contours is copied to a
// region of its own and smoothed with a window of fixed size.
TGeneratorInputError ScaleSmoothGrid(const TGeneratorGrid& relief, TGeneratorGrid& grid,
                                     const std::vector<TVectorRecord>& records,
                                     const TExtentsPairH2R& bounds, const TScaleSmoothSettings& s,
                                     TProgress& progress, int threads) {
    if (relief.Rows != grid.Rows || relief.Columns != grid.Columns)
        return TGeneratorInputError::None;
    const uint8_t type = ScaleSmoothTransition(s.Transition);
    // Kept now because building a mask overwrites the header's step.
    const float zStep = grid.Header.ZStep;
    // The line mode always needs its mask, even without a transition, as the band itself is the
    // region. The other modes need one just for a width above 0.01.
    if (s.RegionMode == RegionLines || s.TransitionWidth > kNoFadeWidth) {
        const TGeneratorInputError e = s.RegionMode == RegionLines
                                           ? BuildLineBandMask(grid, records, s, progress)
                                           : BuildFadeMask(grid, records, bounds, s, progress);
        // The grid may still hold mask heights at the mask's step here, so the caller has to drop
        // it.
        if (e != TGeneratorInputError::None) return e;
        // The grid goes in as the mask and comes out as the result.
        const TGeneratorInputError m = SmoothReliefByMaskHeight(relief, grid, type, s.Radius,
                                                                s.HeightFactor, progress, threads);
        grid.Header.ZStep = zStep; // the smoothed values are relief heights again
        return m;
    }
    // Copying the empty grid gives the region its size and header; the grid itself stays empty to
    // receive the result.
    TGeneratorGrid region = grid;
    const TGeneratorInputError e =
        CopyReliefInsideContours(relief, region, records, bounds, progress);
    // Esc while the region is copied cancels the object: nothing is combined.
    if (e != TGeneratorInputError::None) return e;
    return SmoothRegionFixed(region, grid, type, s.Radius, s.HeightFactor, progress, threads);
}

} // namespace vumo
