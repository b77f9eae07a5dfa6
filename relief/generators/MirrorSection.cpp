// The mirror section's kernel: row and column sections between pairs of crossings, each the
// profile mirrored about its ridge point.
#include "relief/generators/MirrorSection.h"

#include "platform/Rounding.h"
#include "relief/core/RowBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vumo {

namespace {

// The scan lines of one pass from first down to last in steps of pitch, and the runs of lines
// that fall on one grid line (row or column): each run is one unit of the bands, so that no two
// threads write one grid line.
struct TScanLines {
    std::vector<float> At;
    std::vector<int32_t> Units; // the first line of each unit, then the end
};

// The lines run downwards, and index maps a line to its grid line, so equal neighbours share a
// unit. With first 10, last 9, pitch 0.5 and an index that gives 10, 10, 9, At holds 10, 9.5, 9
// and Units holds 0, 2, 3. A NaN limit, an empty range or a pitch of zero or less leaves both
// lists empty, so callers test At before they subtract one from the size of Units.
template <class Index> TScanLines ScanLines(float first, float last, float pitch, Index index) {
    TScanLines s;
    if (!(first >= last) || !(pitch > 0)) return s;
    for (float v = first;;) {
        if (s.At.empty() || index(v) != index(s.At.back())) s.Units.push_back(int32_t(s.At.size()));
        s.At.push_back(v);
        const float next = v - pitch;
        // A line the pitch no longer moves (far from the origin) ends the scan.
        if (!(next >= last) || !(next < v)) break;
        v = next;
    }
    s.Units.push_back(int32_t(s.At.size()));
    return s;
}

// The crossing pairs from the largest down (even-odd); crossings below -10000 are never taken.
void CrossingPairs(const std::vector<TRowCrossing>& crossings, std::vector<float>& xs) {
    xs.clear();
    // A NaN crossing fails this comparison too, which matters because the sort below needs values
    // with a strict order.
    for (const TRowCrossing& c : crossings)
        if (c.X >= -10000.0f) xs.push_back(+c.X);
    std::sort(xs.begin(), xs.end(), [](float a, float b) { return a > b; });
    // With an odd count the smallest crossing has no partner and goes: 40, 25, 10 leaves the one
    // pair 40 and 25.
    if (xs.size() % 2 != 0) xs.pop_back();
}

// Turns a height into grid steps. NaN becomes the empty mark before the cast, and the clamp keeps
// every other result within -32767 to 32767, so the cast cannot overflow.
int16_t HeightValue(float height, float extra, float zStep) {
    const double v = RoundHalfEven(double(height + extra) / zStep);
    if (!(v == v)) return kEmptyReliefHeight;
    return int16_t(std::clamp(v, -32767.0, 32767.0));
}

// The cells first .. last of one grid line that a span from a to b covers (origin and pitch of
// that direction, count cells); false when the span is skipped.
bool SpanCells(float a, float b, float origin, float pitch, int32_t count, int32_t& first,
               int32_t& last) {
    // Both ends go to their nearest cell, so an end cell's centre can lie up to half a pitch
    // outside the span. With origin 0, pitch 1 and 6 columns, a span from 2.3 to 7.8 rounds to 2
    // and 8 and is cut to cells 2 to 5.
    const double c0 = RoundHalfEven((double(a) - origin) / pitch);
    const double c1 = RoundHalfEven((double(b) - origin) / pitch);
    if (!(c0 == c0) || !(c1 == c1)) return false;
    // Spans wholly beside the grid leave here, while the values are still doubles; what passes is
    // cut to the grid before it becomes an integer.
    if (c0 >= count || c1 < 0) return false;
    first = int32_t(std::max(c0, 0.0));
    last = int32_t(std::min(c1, double(count - 1)));
    return first <= last;
}

struct TSpanShape {
    float A, B, G;
};

bool SpanShape(float a, float b, TSpanShape& s) {
    // G is half the span's length. A span without length is refused because MirrorSectionHeight
    // divides by G.
    s = {a, b, std::fabs(b - a) / 2};
    return s.G > 0;
}

TGeneratorInputError RowPass(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                             const TExtentsPairH2R& bounds, const TMirrorSectionSettings& st,
                             const TProfileCurve& profile, TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, bounds);
    // The index function is the one that later picks the row to write, so the units match the rows
    // written.
    const TScanLines lines =
        ScanLines(first, last, h.PitchY, [&](float y) { return SelectGridRow(grid, y); });
    if (lines.At.empty()) return TGeneratorInputError::None;
    const double step = double(h.PitchY) / 20;
    const int32_t units = int32_t(lines.Units.size()) - 1;
    progress.Begin(units);
    // Several bands may fail at once, hence the atomic. It is read only after the run has ended,
    // and one of the stored errors is returned.
    std::atomic<TGeneratorInputError> failure{TGeneratorInputError::None};
    const TRowRunEnd end = RunRowBands(units, threads, progress, [&](TRowBand& band) {
        std::vector<TRowCrossing> crossings;
        std::vector<float> xs;
        for (int32_t u = band.Begin; u < band.End; ++u) {
            if (!band.Going()) return;
            for (int32_t i = lines.Units[size_t(u)]; i < lines.Units[size_t(u) + 1]; ++i) {
                const float y = lines.At[size_t(i)];
                // The row's crossings with the contours are found afresh for each scan line; the
                // two vectors outside the loop are reused within the band and not shared between
                // threads.
                const TGeneratorInputError e = IntersectContourWithRow(
                    records.data(), int32_t(records.size()), crossings, step, y);
                if (e != TGeneratorInputError::None) {
                    failure = e;
                    band.Fail();
                    return;
                }
                CrossingPairs(crossings, xs);
                if (xs.empty()) continue;
                int16_t* row = grid.Row(SelectGridRow(grid, y));
                // The crossings are in falling order, so the later one of a pair is the span's
                // lower end a and the earlier one its upper end b.
                for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                    const float a = xs[k + 1], b = xs[k];
                    TSpanShape s;
                    int32_t c0 = 0, c1 = 0;
                    if (!SpanCells(a, b, h.OriginX, h.PitchX, grid.Columns, c0, c1) ||
                        !SpanShape(a, b, s))
                        continue;
                    for (int32_t c = c0; c <= c1; ++c) {
                        const float x = h.OriginX + float(c) * h.PitchX;
                        const float height = MirrorSectionHeight(
                            profile, std::fabs(x - a), std::fabs(x - b), s.G, st.ShiftX, st.TiltX);
                        const int16_t v = HeightValue(height, st.ExtraHeight, h.ZStep);
                        // The higher value wins, so scan lines on the same row, overlapping spans
                        // and heights already in the grid can be met in any order.
                        if (v > row[c]) row[c] = v;
                    }
                }
            }
            band.Done();
        }
    });
    if (end == TRowRunEnd::Failed) return failure;
    return end == TRowRunEnd::Cancelled ? TGeneratorInputError::Cancelled
                                        : TGeneratorInputError::None;
}

TGeneratorInputError ColumnPass(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                                const TExtentsPairH2R& bounds, const TMirrorSectionSettings& st,
                                const TProfileCurve& profile, TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    // Clamping comes before the cast to keep it in range. Columns itself is one past the last
    // column and marks lines to the right of the grid, which are skipped below; lines to the left
    // count as column 0, and so does NaN.
    auto column = [&](float x) {
        const double c = RoundHalfEven((double(x) - h.OriginX) / h.PitchX);
        return c == c ? int32_t(std::clamp(c, 0.0, double(grid.Columns))) : 0;
    };
    const float first = SnapToReliefColumn(h, bounds.Max.X);
    // The small margin keeps a line at the left edge in the scan when repeated subtraction of the
    // pitch lands slightly below it.
    const float last = bounds.Min.X - 0.0001f;
    const TScanLines lines = ScanLines(first, last, h.PitchX, column);
    if (lines.At.empty()) return TGeneratorInputError::None;
    const double step = double(h.PitchX) / 20;
    const bool both = st.Direction == MirrorSectionBoth;
    const int32_t units = int32_t(lines.Units.size()) - 1;
    progress.Begin(units);
    std::atomic<TGeneratorInputError> failure{TGeneratorInputError::None};
    const TRowRunEnd end = RunRowBands(units, threads, progress, [&](TRowBand& band) {
        std::vector<TRowCrossing> crossings;
        std::vector<float> ys;
        for (int32_t u = band.Begin; u < band.End; ++u) {
            if (!band.Going()) return;
            for (int32_t i = lines.Units[size_t(u)]; i < lines.Units[size_t(u) + 1]; ++i) {
                const float x = lines.At[size_t(i)];
                const TGeneratorInputError e = IntersectContourWithColumn(
                    records.data(), int32_t(records.size()), crossings, step, x);
                if (e != TGeneratorInputError::None) {
                    failure = e;
                    band.Fail();
                    return;
                }
                CrossingPairs(crossings, ys);
                const int32_t c = column(x);
                if (ys.empty() || c >= grid.Columns) continue;
                for (size_t k = 0; k + 1 < ys.size(); k += 2) {
                    const float a = ys[k + 1], b = ys[k];
                    TSpanShape s;
                    int32_t r0 = 0, r1 = 0;
                    if (!SpanCells(a, b, h.OriginY, h.PitchY, grid.Rows, r0, r1) ||
                        !SpanShape(a, b, s))
                        continue;
                    for (int32_t r = r0; r <= r1; ++r) {
                        const float y = h.OriginY + float(r) * h.PitchY;
                        const float height = MirrorSectionHeight(
                            profile, std::fabs(y - a), std::fabs(y - b), s.G, st.ShiftY, st.TiltY);
                        const int16_t v = HeightValue(height, st.ExtraHeight, h.ZStep);
                        int16_t& p = grid.Row(r)[c];
                        // A column-only run keeps the higher value, as the row pass does. When
                        // both directions run, the cell already holds the row pass's result and
                        // the two are merged by their geometric mean: 400 from the row and 100
                        // from the column give 200. Negative cells stay as they are.
                        if (!both) {
                            if (v > p) p = v;
                        } else if (p >= 0) {
                            // Heights of either sign have no geometric mean: 0 lies between.
                            const double product = double(v) * double(p);
                            p = product > 0
                                    ? int16_t(std::min(RoundHalfEven(std::sqrt(product)), 32767.0))
                                    : int16_t(0);
                        }
                    }
                }
            }
            band.Done();
        }
    });
    if (end == TRowRunEnd::Failed) return failure;
    return end == TRowRunEnd::Cancelled ? TGeneratorInputError::Cancelled
                                        : TGeneratorInputError::None;
}

} // namespace

// u and t are the distances from the span's lower and upper end, g is half its length. The profile
// is read from its start at either end to its end at the ridge, then scaled by the tilt weight.
float MirrorSectionHeight(const TProfileCurve& profile, float u, float t, float g, float shift,
                          float tilt) {
    const float s = std::clamp(shift, -kRidgeShiftLimit, kRidgeShiftLimit);
    // The ridge lies m from the lower end and l from the upper, and l + m is the whole span. With
    // g 10 and shift 0.2, m is 12 and l is 8, so u = 6 and t = 4 both give v = 0.5. The shift
    // limit must stay below 1, or one side would have no length to divide by.
    const float l = g * (1 - s), m = g * (1 + s);
    const float v = u > m ? t / l : u / m;
    // The weight runs in a straight line from tilt at the lower end through 1 at the span's
    // middle, not at the ridge, to 2 - tilt at the upper end. Tilt 0.8 gives 0.8, 1 and 1.2; tilt
    // 1 leaves the profile unchanged.
    const float w = u <= t ? tilt + (1 - tilt) * u / g : (2 - tilt) - (1 - tilt) * t / g;
    // The ridge takes the profile's exact end height instead of a sample. A step that is not
    // positive is caught here too, before the division below.
    if (v >= 1 || !(profile.Step > 0)) return w * (v >= 1 ? profile.EndHeight : profile.Samples[0]);
    // The sample at or before the place is taken without interpolation: length 20, v 0.5 and step
    // 0.25 give sample 40. NaN falls to sample 0, and the clamp keeps the index inside the array.
    const double n = std::trunc(double(profile.Length) * v / profile.Step);
    const size_t k = size_t(std::clamp(n == n ? n : 0.0, 0.0, double(kProfileSamples - 1)));
    return w * profile.Samples[k];
}

TGeneratorInputError
RasterizeMirrorSectionCore(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                           const TExtentsPairH2R& bounds, const TMirrorSectionSettings& settings,
                           const TProfileCurve& profile, TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    // Both passes divide by the pitches and the Z step, so these must be positive. Otherwise, or
    // with fewer than two records, the grid stays untouched and no error is reported.
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0) ||
        !(h.ZStep > 0) || records.size() < 2)
        return TGeneratorInputError::None;
    const int n = threads > 0 ? threads : DefaultRowThreads();
    const uint8_t d = settings.Direction;
    // Rows must come before columns, since the column pass merges with what the rows left. An
    // error or a cancel ends the run here, with the rows written so far still in the grid.
    if (d == MirrorSectionBoth || d == MirrorSectionRows) {
        const TGeneratorInputError e =
            RowPass(grid, records, bounds, settings, profile, progress, n);
        if (e != TGeneratorInputError::None) return e;
    }
    if (d == MirrorSectionBoth || d == MirrorSectionColumns)
        return ColumnPass(grid, records, bounds, settings, profile, progress, n);
    return TGeneratorInputError::None;
}

// Uses the same rule as the sections, the middle plus half the width times the shift, but on the
// bounds: from 0 to 40 with shift 0.25 the ridge is at 25.
TH2RRecord MirrorSectionRidgePoint(const TExtentsPairH2R& b, float shiftX, float shiftY) {
    const float cx = (b.Min.X + b.Max.X) / 2, cy = (b.Min.Y + b.Max.Y) / 2;
    return {10, cx + (b.Max.X - b.Min.X) / 2 * shiftX, cy + (b.Max.Y - b.Min.Y) / 2 * shiftY};
}

} // namespace vumo
