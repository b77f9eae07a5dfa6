/*
 * Covers a relief grid with elliptic dents along the scan lines of closed contours and keeps the
 * highest value at each point. RasterizeHammerGrid walks rows downwards, pairs the sorted
 * crossings into spans and sets blows along each span. Every blow is flattened to an outline and
 * handed to RasterizeHammerBlow, which measures it once by rows and once by columns and writes the
 * combined height. The cross-section curve is built once and shared by all blows. Clearing comes
 * last, because blows spill over the contour they start on.
 */
#include "relief/generators/Hammer.h"

#include "kernel/GeneratorRandom.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/generators/TypedProfiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Crossings of a scan line, largest first, those that mark no crossing left out.
void SortedCrossings(const std::vector<TRowCrossing>& crossings, std::vector<float>& xs) {
    xs.clear();
    for (const TRowCrossing& c : crossings)
        if (c.X >= -10000.0f) xs.push_back(+c.X);
    // Descending order lets callers read each pair as its right or upper end first, then its left
    // or lower end. NaN values failed the test above, so the comparison stays a valid ordering.
    std::sort(xs.begin(), xs.end(), [](float a, float b) { return a > b; });
}

// Gives the nearest grid index without limiting it to the grid; callers do that. With origin 0 and
// pitch 5, 12.4 gives 2.48 and so index 2. The clamp comes before the cast because a double too
// large for the integer type has no defined conversion.
int64_t GridIndex(double at, double origin, double pitch) {
    const double k = RoundHalfEven((at - origin) / pitch);
    return std::isfinite(k) ? int64_t(std::clamp(k, -1e9, 1e9)) : -1;
}

// The relative position on a chord from `low` to `high`: 0 at either end, 1 in its middle.
double ChordPosition(double at, double low, double high, double half) {
    // For a chord from 0 to 10 with half 5, a point at 3 gives 0.6 and one at 8 gives 0.4. The
    // absolute values keep a grid point rounded to just outside the chord at a small positive
    // position. `half` must be above 0.
    const double d1 = std::fabs(at - low);
    return d1 <= half ? d1 / half : std::fabs(at - high) / half;
}

int16_t HeightValue(double mm, float zStep) {
    // Turns millimetres into steps of the relief: 1.25 mm at a step of 0.01 is stored as 125. NaN
    // fails v == v and becomes 0.
    const double v = RoundHalfEven(mm / zStep);
    // -32767 marks an empty point: the lowest value stays one above it.
    return int16_t(std::clamp(v == v ? v : 0.0, -32766.0, 32767.0));
}

} // namespace

THammerValueError CheckHammerSettings(const THammerSettings& s) {
    // Written as a negated test so that NaN is refused along with 0 and negative spacings. X is
    // tested first, so NoSpacingX is the answer when both are bad.
    if (!(s.SpacingX > 0) || !std::isfinite(s.SpacingX)) return THammerValueError::NoSpacingX;
    if (!(s.SpacingY > 0) || !std::isfinite(s.SpacingY)) return THammerValueError::NoSpacingY;
    return THammerValueError::None;
}

TProfileCurve HammerCrossSection(const THammerSettings& s) {
    // The one level is passed on twice, so it scales the length and the height of the curve alike;
    // an infinite or NaN level counts as 0.
    const float level = std::isfinite(s.Level) ? s.Level : 0.0f;
    return ProfileCurveByType(s.Transition, s.Plateau, level, level);
}

float HammerCurveHeight(const TProfileCurve& curve, double t) {
    if (t >= 1) return curve.EndHeight;
    // The sample by relative position: a curve of length 0 (level 0) still has its samples.
    const double i = std::floor(std::max(t, 0.0) * (kProfileSamples - 1));
    return curve.Samples[size_t(std::min(i, double(kProfileSamples - 1)))];
}

std::vector<TVectorRecord> HammerBlowOutline(float x, float y, float rx, float ry) {
    // Slot 0 is kept free for the move, so the arc's points are written from slot 1 on and the
    // final length is the arc's count plus one.
    std::vector<TVectorRecord> outline(size_t(kMaxCurvePoints) + 1);
    int16_t count = 0;
    const float startX = x + rx;
    ArcToLines(outline.data() + 1, count, startX, y, 0, rx, ry, 0, kTwoPiF);
    outline[0] = {OpMove, startX, y, 0};
    outline.resize(size_t(count) + 1);
    return outline;
}

bool RasterizeHammerBlow(const TVectorRecord* outline, int32_t count, const TExtentsPairH2R& bounds,
                         float baseHeight, const TProfileCurve& curve, TGeneratorGrid& grid,
                         TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    // Nothing to draw counts as success, since false is taken by the caller as a cancelled run.
    if (count < 2 || grid.Rows <= 0 || grid.Columns <= 0) return true;
    const double ox = h.OriginX, oy = h.OriginY, px = h.PitchX, py = h.PitchY;
    // The height rows of the blow: only the rows and columns its bounds cover.
    const int64_t r0 = std::max<int64_t>(GridIndex(bounds.Min.Y, oy, py), 0);
    const int64_t r1 = std::min<int64_t>(GridIndex(bounds.Max.Y, oy, py), grid.Rows - 1);
    const int64_t c0 = std::max<int64_t>(GridIndex(bounds.Min.X, ox, px), 0);
    const int64_t c1 = std::min<int64_t>(GridIndex(bounds.Max.X, ox, px), grid.Columns - 1);
    if (r0 > r1 || c0 > c1) return true;
    const int64_t width = c1 - c0 + 1;
    // The row pass writes into this scratch block, not into the grid. Points that no horizontal
    // chord reaches stay at 0, which also makes their product in the column pass 0.
    std::vector<float> rows(size_t((r1 - r0 + 1) * width), 0.0f);
    auto heightAt = [&](int64_t r, int64_t c) -> float& {
        return rows[size_t((r - r0) * width + (c - c0))];
    };
    std::vector<TRowCrossing> crossings;
    std::vector<float> xs;

    // Row pass: the relative position along each row's chords.
    float y = 0, yEnd = 0;
    GetRowScanRange(y, yEnd, h, bounds);
    for (;;) {
        IntersectContourWithRow(outline, count, crossings, py / 20, y);
        SortedCrossings(crossings, xs);
        const int64_t r = GridIndex(y, oy, py);
        for (size_t k = 0; r >= r0 && r <= r1 && k + 1 < xs.size(); k += 2) {
            const double x1 = xs[k], x2 = xs[k + 1], half = std::fabs(x1 - x2) / 2;
            const int64_t i = std::max(GridIndex(x2, ox, px), c0);
            const int64_t j = std::min(GridIndex(x1, ox, px), c1);
            // A chord of no length, where the outline is only touched, would make ChordPosition
            // divide by zero.
            if (!(half > 0)) continue;
            for (int64_t c = i; c <= j; ++c) {
                const float v = HammerCurveHeight(curve, ChordPosition(ox + c * px, x2, x1, half));
                // Neighbouring scan lines can round to the same grid row, so the larger value is
                // kept.
                heightAt(r, c) = std::max(heightAt(r, c), v);
            }
        }
        if (progress.Cancelled()) return false;
        const float next = y - h.PitchY;
        // The second test ends the loop when the pitch is too small to change a float of this
        // size, which would otherwise repeat the same row forever.
        if (!(next >= yEnd) || !(next < y)) break;
        y = next;
    }

    // Column pass: the relative position along each column's chords, combined with the row's.
    // Columns off the grid are left out rather than laid onto its edge.
    for (int64_t c = c1; c >= c0; --c) {
        const double x = ox + c * px;
        // Rounding can put the first column up to half a pitch left of the outline. The columns
        // run from right to left, so the pass can end here.
        if (x < double(bounds.Min.X) - 0.0001) break;
        IntersectContourWithColumn(outline, count, crossings, px / 20, x);
        SortedCrossings(crossings, xs);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double y1 = xs[k], y2 = xs[k + 1], half = std::fabs(y1 - y2) / 2;
            const int64_t i = std::max(GridIndex(y2, oy, py), r0);
            const int64_t j = std::min(GridIndex(y1, oy, py), r1);
            if (!(half > 0)) continue;
            for (int64_t r = i; r <= j; ++r) {
                const double across =
                    HammerCurveHeight(curve, ChordPosition(oy + r * py, y2, y1, half));
                const double along = heightAt(r, c);
                // The geometric mean of both curve heights: 0.64 along and 1 across give 0.8, and
                // a base height of 0.5 makes that 1.3 mm. The base is added after the root, so it
                // shifts the dent without changing its shape.
                const int16_t v =
                    HeightValue(std::sqrt(std::max(along * across, 0.0)) + baseHeight, h.ZStep);
                int16_t& cell = grid.Row(int32_t(r))[c];
                // An empty point holds -32767, below anything HeightValue returns, so the first
                // blow to reach it replaces it.
                if (v > cell) cell = v;
            }
        }
        if (progress.Cancelled()) return false;
    }
    return true;
}

THammerResult RasterizeHammerGrid(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                                  const TExtentsPairH2R& bounds, const TAreaRect& workArea,
                                  const THammerSettings& s, uint32_t seed, TProgress& progress) {
    THammerResult result;
    const TReliefHeader& h = grid.Header;
    result.Value = CheckHammerSettings(s);
    if (result.Value != THammerValueError::None) return result;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || !(h.ZStep > 0))
        return result;
    TGeneratorRandom random{seed};

    // The frame goes behind the contours in a list of its own, so a full selection has room.
    std::vector<TVectorRecord> framed;
    framed.reserve(records.size() + 5);
    framed.assign(records.begin(), records.end());
    TExtentsPairH2R united = bounds;
    AddFrameContour(framed, united, h, workArea);
    // Crossings are taken in pairs, so adding the frame turns the spans inside out: a row then
    // runs from frame to contour and from contour to frame. One list places the blows and the
    // other clears, and the switch swaps them.
    const std::vector<TVectorRecord>& place = s.AroundContour ? framed : records;
    const std::vector<TVectorRecord>& clear = s.AroundContour ? records : framed;
    const TExtentsPairH2R& scan = s.AroundContour ? united : bounds;
    const TProfileCurve curve = HammerCrossSection(s);

    float top = 0, yEnd = 0;
    GetRowScanRange(top, yEnd, h, scan);
    // With a top of 100 and a spacing of 9 the rows lie at 104.5, 95.5, 86.5 and so on.
    double y = double(top) + s.SpacingY / 2;
    TPercentProgress percent;
    StartPercentProgress(percent, progress, y, yEnd);
    TOuterCancelProgress inner(progress);
    std::vector<TRowCrossing> crossings;
    crossings.reserve(size_t(kScanCrossingCap) + 1);
    std::vector<float> xs;
    for (;;) {
        const TGeneratorInputError e = IntersectContourWithRow(place.data(), int32_t(place.size()),
                                                               crossings, h.PitchY / 20.0, y);
        if (e != TGeneratorInputError::None) {
            result.Error = e;
            return result;
        }
        SortedCrossings(crossings, xs);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double x1 = xs[k];
            // A span from 0 to 20 with a spacing of 9 gets blows based at 0, 9 and 18, each then
            // shifted by its own draw.
            double x = xs[k + 1];
            // At least one blow a span, the last up to a spacing short of its right end.
            do {
                // Two draws a blow, X before Y; changing their number or order changes the pattern
                // of every stored seed. With radius 10 and variation 1, a draw of 0.75 gives a
                // half-axis of 10.5 and moves the centre 0.75 along the row. The Y draw changes
                // the half-axis alone, not the row.
                const double a = RandomFloat(random) * s.VariationX;
                const double b = RandomFloat(random) * s.VariationY;
                const float rx = float(s.RadiusX - s.VariationX + 2 * a);
                const float ry = float(s.RadiusY - s.VariationY + 2 * b);
                const std::vector<TVectorRecord> outline =
                    HammerBlowOutline(float(x + a), float(y), rx, ry);
                TExtentsPairH2R box{};
                std::vector<TVectorRecord> copy = outline;
                GetRecordListBounds(copy.data(), int32_t(copy.size()), box);
                // Counted before it is drawn, so a cancelled blow is included.
                ++result.Blows;
                if (!RasterizeHammerBlow(copy.data(), int32_t(copy.size()), box, s.BaseHeight,
                                         curve, grid, inner)) {
                    result.Error = TGeneratorInputError::Cancelled;
                    return result;
                }
                const double next = x + s.SpacingX;
                if (!(next > x)) break; // a spacing the coordinates no longer resolve
                x = next;
            } while (x < x1);
        }
        if (!xs.empty() && progress.Cancelled()) {
            result.Error = TGeneratorInputError::Cancelled;
            return result;
        }
        const double next = y - s.SpacingY;
        StepPercentProgress(percent, progress, next);
        if (!(next >= yEnd) || !(next < y)) break;
        y = next;
    }

    // Blow parts beyond the contours (switched: inside them) are cut off.
    const TGeneratorInputError e = FillBetweenContours(grid, clear.data(), int32_t(clear.size()),
                                                       united, kEmptyReliefHeight, true, inner);
    result.Error = e;
    return result;
}

} // namespace vumo
