/*
 * Changes whole reliefs in memory: mirrors, inverts, turns, resamples, tilts, cuts, borders and
 * clamps them. The calls on files load the grid, change it and write the target, and an error
 * before the write leaves the target alone. Heights are int16 steps or floats as the header says;
 * WithRows serves both kinds from one body, while cutting, bordering and clamping files take steps
 * alone. Row 0 is the top but the origin lies at the bottom, so code dealing in Y counts rows from
 * the end. Empty points hold a reserved low value that inverting and clamping pass over.
 */
#include "relief/core/ReliefTransforms.h"

#include "platform/Rounding.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

// Calls f with the grid's rows of its kind.
template <class F> void WithRows(TReliefGrid& grid, F f) {
    // The callable is compiled for both kinds of rows, so it has to take them as auto& and be
    // valid for int16_t and float alike.
    if (IsFloatGrid(grid.Header))
        f(grid.FloatRows);
    else
        f(grid.Rows);
}

TReliefKernelError LoadError(TReliefLoadError e) {
    switch (e) {
    case TReliefLoadError::None:
        return TReliefKernelError::None;
    case TReliefLoadError::TooLarge:
        return TReliefKernelError::TooLarge;
    // Load failures other than a relief that is too large are reported as one error.
    default:
        return TReliefKernelError::CannotRead;
    }
}

TReliefKernelError WriteGrid(const TReliefGrid& grid, std::string_view target) {
    if (WriteAnyReliefGrid(grid, target, false)) return TReliefKernelError::None;
    // Removes what a failed write may have left, so that no partial relief stays behind under the
    // target's name.
    DeleteFileQ(target);
    return TReliefKernelError::CannotWrite;
}

// Anything at or below the empty value counts as empty. The two overloads let the same test stand
// in code for either kind.
inline bool IsSetValue(int16_t v) {
    return v > kEmptyReliefHeight;
}
inline bool IsSetValue(float v) {
    return v > kEmptyFloatHeight;
}

// A row of either kind as heights in mm, without touching the grid's range.
void RowInMm(const TReliefGrid& grid, int32_t row, std::vector<float>& out) {
    const TReliefHeader& h = grid.Header;
    out.resize(h.Columns);
    if (IsFloatGrid(h)) {
        std::copy(grid.FloatRows[size_t(row)].begin(), grid.FloatRows[size_t(row)].end(),
                  out.begin());
        return;
    }
    TReliefHeader scratch = h;
    Int16RowToFloat(grid.Rows[size_t(row)].data(), out.data(), scratch);
}

} // namespace

// ---- Mirroring, inverting, turning --------------------------------------------------------------

void MirrorGridX(TReliefGrid& grid, TProgress& progress) {
    progress.Begin(grid.Header.Rows);
    WithRows(grid, [&](auto& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            std::reverse(rows[r].begin(), rows[r].end());
            progress.Step(int32_t(r + 1));
        }
    });
}

void MirrorGridY(TReliefGrid& grid, TProgress& progress) {
    progress.Begin(grid.Header.Rows);
    // Reversing the outer vector swaps whole rows, so no single height is copied.
    WithRows(grid, [](auto& rows) { std::reverse(rows.begin(), rows.end()); });
    progress.Step(grid.Header.Rows);
}

void InvertGridHeights(TReliefGrid& grid, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    progress.Begin(h.Rows);
    if (IsFloatGrid(h)) {
        // Taking each height from the sum of the limits swaps the limits and keeps the range: over
        // 1 to 5 mm, 5 becomes 1 and 2 becomes 4.
        const float sum = h.ZMax + h.ZMin;
        for (size_t r = 0; r < grid.FloatRows.size(); ++r) {
            for (float& z : grid.FloatRows[r])
                if (IsSetValue(z)) z = sum - z;
            progress.Step(int32_t(r + 1));
        }
        return;
    }
    // A header whose range counts empty points (lowest -32767) would turn the highest heights
    // into the empty value: the range of the heights themselves is taken then.
    int16_t lowest = h.MinHeight, highest = h.MaxHeight;
    // When no range is found both limits are set from the header again, so nothing the call may
    // have left in them is used.
    if (lowest <= kEmptyReliefHeight && !GridHeightRange(grid, lowest, highest))
        lowest = h.MinHeight, highest = h.MaxHeight;
    // For heights from -100 to 500 the sum is 400: 500 becomes -100 and 0 becomes 400. It is an
    // int32 because two int16 limits can add up beyond int16.
    const int32_t sum = int32_t(highest) + lowest;
    for (size_t r = 0; r < grid.Rows.size(); ++r) {
        // A height outside the range could leave int16 or land on the empty value: with the sum
        // 400, -32766 would become 33166 and is held at 32767.
        for (int16_t& v : grid.Rows[r])
            if (IsSetValue(v)) v = int16_t(std::clamp(sum - v, kEmptyReliefHeight + 1, 32767));
        progress.Step(int32_t(r + 1));
    }
}

void InvertMirrorGridX(TReliefGrid& grid, TProgress& progress) {
    InvertGridHeights(grid, progress);
    // The inversion has already run the caller's progress to its end; the mirroring must not start
    // it again.
    TNoProgress quiet;
    MirrorGridX(grid, quiet);
}

void RotateReliefGrid(TReliefGrid& grid, bool positive) {
    TReliefHeader& h = grid.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    WithRows(grid, [&](auto& old) {
        using Row = typename std::remove_reference_t<decltype(old)>::value_type;
        std::vector<Row> turned(static_cast<size_t>(columns), Row(static_cast<size_t>(rows)));
        // With row 0 on top, the rows "a b c" and "d e f" become "c f", "b e", "a d" when
        // positive, a counterclockwise turn, and "d a", "e b", "f c" otherwise, a clockwise one.
        for (int32_t r = 0; r < columns; ++r)
            for (int32_t c = 0; c < rows; ++c)
                turned[size_t(r)][size_t(c)] = positive ? old[size_t(c)][size_t(columns - 1 - r)]
                                                        : old[size_t(rows - 1 - c)][size_t(r)];
        old = std::move(turned);
    });
    // Fields of the packed header are copied, never bound by reference.
    const uint16_t newRows = h.Columns;
    const float newPitchX = h.PitchY;
    h.Columns = h.Rows;
    h.Rows = newRows;
    h.PitchY = h.PitchX;
    h.PitchX = newPitchX;
}

TReliefKernelError TransformReliefFile(std::string_view source, std::string_view target,
                                       TReliefTransform type, TProgress& progress) {
    TReliefGrid grid;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    switch (type) {
    case TReliefTransform::MirrorX:
        MirrorGridX(grid, progress);
        break;
    case TReliefTransform::MirrorY:
        MirrorGridY(grid, progress);
        break;
    case TReliefTransform::Invert:
        InvertGridHeights(grid, progress);
        break;
    case TReliefTransform::InvertMirrorX:
        InvertMirrorGridX(grid, progress);
        break;
    default:
        // Returns before the write, so an unknown type leaves the target as it was.
        return TReliefKernelError::BadSetting;
    }
    // The inversion can hold heights at a limit or work from a range other than the header's, so
    // the range is taken anew from the final heights.
    RecomputeGridRange(grid);
    return WriteGrid(grid, target);
}

TReliefKernelError RotateReliefFile(std::string_view source, std::string_view target, bool positive,
                                    TProgress& progress) {
    TReliefGrid grid;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    progress.Begin(1);
    // The heights only change places, so the header's range needs no new computation here.
    RotateReliefGrid(grid, positive);
    progress.Step(1);
    return WriteGrid(grid, target);
}

// ---- Resampling ---------------------------------------------------------------------------------

namespace {

// Round(count x factor) rows and columns; target point k takes the source point round(k /
// factor), and coarser columns the largest of the source columns they stand for. With a factor
// above 1 every target point takes the source point nearest to it.
TReliefKernelError ResampleGrid(TReliefGrid& grid, double factor) {
    TReliefHeader& h = grid.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    const double wantRows = double(rows) * factor, wantColumns = double(columns) * factor;
    // Rows and Columns are 16-bit fields of the header. The check is made on the doubles, before a
    // large factor could exceed an int32.
    if (wantRows > 65535 || wantColumns > 65535) return TReliefKernelError::TooLarge;
    const int32_t newRows = Round32(wantRows);
    const int32_t newColumns = Round32(wantColumns);
    // A small factor can round a side away: 3 rows at 0.1 give 0.3, which is 0 rows.
    if (newRows <= 0 || newColumns <= 0) return TReliefKernelError::TooSmall;
    auto source = [&](int32_t k, int32_t count) {
        // The cap is needed when enlarging: 10 points at factor 2 make 20, and the last takes 19 /
        // 2 = 9.5, rounded to 10, one past the end.
        return int32_t(std::min<int64_t>(RoundEven(double(k) / double(factor)), count - 1));
    };
    WithRows(grid, [&](auto& old) {
        using Row = typename std::remove_reference_t<decltype(old)>::value_type;
        std::vector<Row> coarse(static_cast<size_t>(newRows), Row(static_cast<size_t>(newColumns)));
        for (int32_t t = 0; t < newRows; ++t) {
            // Counted from the bottom, where the origin lies.
            const auto& from = old[size_t(rows - 1 - source(t, rows))];
            auto& to = coarse[size_t(newRows - 1 - t)];
            // The first source column not yet used. At factor 0.5, target 0 takes column 0, target
            // 1 the larger of 1 and 2, target 2 the larger of 3 and 4. When enlarging, the same
            // column comes up again and i lies beyond it, so it is taken as it is. The maximum
            // runs along the row; rows between two picked ones are not looked at.
            int32_t i = 0;
            for (int32_t k = 0; k < newColumns; ++k) {
                const int32_t last = source(k, columns);
                to[size_t(k)] = i < last
                                    ? *std::max_element(from.begin() + i, from.begin() + last + 1)
                                    : from[size_t(last)];
                i = last + 1;
            }
        }
        old = std::move(coarse);
    });
    // The pitch comes from the rounded count, not the factor, so the relief keeps its size: 100
    // columns of 0.1 mm at 0.333 become 33 columns of about 0.303 mm. The height range can stay,
    // as each new height is one of the old ones.
    h.PitchX = float(columns) * h.PitchX / float(newColumns);
    h.PitchY = float(rows) * h.PitchY / float(newRows);
    h.Rows = uint16_t(newRows);
    h.Columns = uint16_t(newColumns);
    return TReliefKernelError::None;
}

TReliefKernelError ResampleFile(std::string_view source, std::string_view target,
                                TReliefKernelError (*resample)(TReliefGrid&, float), float factor) {
    TReliefGrid grid;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    // The resampler passed in decides which factors are allowed, and a refusal comes before
    // anything is written.
    if (TReliefKernelError e = resample(grid, factor); e != TReliefKernelError::None) return e;
    return WriteGrid(grid, target);
}

} // namespace

TReliefKernelError ResampleReliefXY(TReliefGrid& grid, float factor) {
    // Written as a negation so that a NaN, which fails both comparisons, is refused too.
    if (!(factor > 0 && factor <= 1)) return TReliefKernelError::BadSetting;
    return ResampleGrid(grid, factor);
}

TReliefKernelError ResampleReliefAnyXY(TReliefGrid& grid, float factor) {
    // Infinity passes the first test, so it needs one of its own.
    if (!(factor > 0) || !std::isfinite(factor)) return TReliefKernelError::BadSetting;
    return ResampleGrid(grid, factor);
}

TReliefKernelError ResampleReliefFile(std::string_view source, std::string_view target,
                                      float factor) {
    return ResampleFile(source, target, ResampleReliefXY, factor);
}

TReliefKernelError ResampleReliefFileAny(std::string_view source, std::string_view target,
                                         float factor) {
    return ResampleFile(source, target, ResampleReliefAnyXY, factor);
}

// ---- Tilting ------------------------------------------------------------------------------------

namespace {

constexpr double kTiltLimit = 1.553343; // 89 degrees

struct TTiltBase {
    // A source height z ends up at Base + Cosine * (z - Lowest). Without turned heights that is z
    // itself; with them it is z times the cosine.
    double Lowest, Cosine, Base;
};

// The source's lowest height, the factor of the heights and the height the ramps stand on; with
// rotate heights the target's range shrinks with the heights.
TTiltBase TiltBase(const TReliefGrid& source, TReliefGrid& target, bool rotate, double angle) {
    const double lowest = GetGridLowestHeight(source);
    if (!rotate) return {lowest, 1.0, lowest};
    const double c = std::cos(angle);
    // For heights from 2 to 10 mm at 60 degrees the target's range becomes 1 to 5 mm, and the
    // height 10 lands at 1 + 0.5 * 8 = 5.
    SetGridHighestHeight(target, float(GetGridHighestHeight(source) * c));
    SetGridLowestHeight(target, float(lowest * c));
    return {lowest, c, lowest * c};
}

// Puts the ramp of one point along a line: values at the positions from the point on, each the
// larger of what is there and the ramp, the top at the rounded end of the shadow.
template <class Put> void Ramp(int32_t at, double shift, double top, int32_t count, Put put) {
    // From point 10 with shift 3 and top 6, points 10, 11 and 12 get about 1, 3 and 5, the ramp's
    // height at the middle of each step, and point 13 gets the full 6.
    if (shift > 0) {
        for (int32_t k = 0; k + 0.49995 < shift && at + k < count; ++k)
            put(at + k, (k + 0.50005) * top / shift);
    } else {
        // For a negative shift the two minus signs cancel, so the values still rise towards the
        // top. A shift of 0 fails the loop test at once, which also avoids dividing by it, and the
        // point just gets its top.
        for (int32_t k = 0; k - 0.49995 > shift && at + k >= 0; --k)
            put(at + k, (k - 0.50005) * top / shift);
    }
    const double end = RoundHalfEven(at + shift);
    // The top may fall outside the grid while part of its ramp stays inside. The range is checked
    // on the double, before the cast.
    if (end >= 0 && end < count) put(int32_t(end), top);
}

void TiltX(const TReliefGrid& source, TReliefGrid& target, bool rotate, double angle) {
    const TTiltBase b = TiltBase(source, target, rotate, angle);
    const TReliefHeader& h = source.Header;
    const double s = std::sin(angle);
    std::vector<float> row, out(h.Columns);
    for (int32_t r = 0; r < h.Rows; ++r) {
        RowInMm(source, r, row);
        // The row collects heights above the lowest one, so 0 means that no ramp reached the
        // point.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int32_t j = 0; j < h.Columns; ++j) {
            const double dz = double(row[size_t(j)]) - b.Lowest;
            // Points at or below the lowest height cast no ramp; the negated test drops a NaN as
            // well.
            if (!(dz > 0)) continue;
            // The shift is counted in columns: at 30 degrees a point 2 mm above the lowest, with a
            // pitch of 0.1 mm, moves 0.5 / 0.1 * 2 = 10 columns to the right.
            Ramp(j, s / h.PitchX * dz, b.Cosine * dz, h.Columns,
                 [&](int32_t k, double v) { out[size_t(k)] = std::max(out[size_t(k)], float(v)); });
        }
        // The base is added after the maxima are settled, since the ramps were compared as heights
        // above it.
        if (b.Base != 0)
            for (float& v : out) v = float(v + b.Base);
        PutGridRowFromFloat(target, r, out.data());
    }
}

void TiltY(const TReliefGrid& source, TReliefGrid& target, bool rotate, double angle) {
    const TTiltBase b = TiltBase(source, target, rotate, angle);
    const TReliefHeader& h = source.Header;
    // Rows count downwards from the top while Y grows upwards, so the sign is turned: a positive
    // angle moves heights to lower row numbers.
    const double s = -std::sin(angle);
    std::vector<float> row;
    for (int32_t j = 0; j < h.Rows; ++j) {
        RowInMm(source, j, row);
        for (int32_t k = 0; k < h.Columns; ++k) {
            const double dz = double(row[size_t(k)]) - b.Lowest;
            if (!(dz > 0)) continue;
            // These ramps run across rows, so no row buffer can collect them: the target itself
            // holds the largest height so far. It must therefore hold starting heights before the
            // call, and has to be another grid than the source.
            Ramp(j, s / h.PitchY * dz, b.Cosine * dz, h.Rows, [&](int32_t i, double v) {
                const float value = float(b.Base + v);
                if (value > GetGridHeight(target, k, i)) SetGridHeight(target, k, i, value);
            });
        }
    }
}

} // namespace

void TiltReliefGrid(const TReliefGrid& source, TReliefGrid& target, bool rotateHeights,
                    float angleX, float angleY, TProgress& progress) {
    // At 89 degrees the cosine is still about 0.017. At 90 degrees turned heights would shrink to
    // nothing, and beyond that they would change sign.
    const double a = std::clamp<double>(angleX, -kTiltLimit, kTiltLimit);
    const double b = std::clamp<double>(angleY, -kTiltLimit, kTiltLimit);
    const int32_t rows = source.Header.Rows;
    // Grids that do not match are left untouched, without an error: the caller has to prepare the
    // target with the source's size and kind.
    if (target.Header.Rows != rows || target.Header.Columns != source.Header.Columns ||
        IsFloatGrid(target.Header) != IsFloatGrid(source.Header))
        return;
    progress.Begin(a != 0 && b != 0 ? 2 : 1);
    if (a != 0 && b != 0) {
        // Two tilts need a grid in between, because the second works on the result of the first
        // and neither can run in place.
        TReliefGrid between;
        between.Header = source.Header;
        const float lowest = GetGridLowestHeight(source);
        if (IsFloatGrid(source.Header))
            between.FloatRows.assign(rows, std::vector<float>(source.Header.Columns, lowest));
        else
            between.Rows.assign(
                rows, std::vector<int16_t>(source.Header.Columns, source.Header.MinHeight));
        TiltX(source, between, rotateHeights, a);
        progress.Step(1);
        // With turned heights the lowest height is now that of the intermediate grid, so the two
        // cosines multiply: 60 degrees about both axes leaves a quarter of the height.
        TiltY(between, target, rotateHeights, b);
    } else if (a != 0) {
        TiltX(source, target, rotateHeights, a);
    } else if (b != 0) {
        TiltY(source, target, rotateHeights, b);
    } else {
        target.Rows = source.Rows;
        target.FloatRows = source.FloatRows;
    }
    progress.Step(a != 0 && b != 0 ? 2 : 1);
}

// ---- Cut-outs and the border --------------------------------------------------------------------

TReliefKernelError CutOutReliefGridRect(const TReliefGrid& source, const TGridIndexBox& box,
                                        bool moveOrigin, bool emptyBelow, TReliefGrid& target) {
    const TReliefHeader& s = source.Header;
    if (IsFloatGrid(s)) return TReliefKernelError::NotInt16;
    // A box reaching beyond the relief is cut to it, and one lying wholly outside comes out
    // reversed and is refused below.
    const int32_t first = std::max(box.FirstColumn, 0),
                  last = std::min(box.LastColumn, s.Columns - 1);
    const int32_t top = std::max(box.FirstRow, 0), bottom = std::min(box.LastRow, s.Rows - 1);
    if (last < first || bottom < top || source.Rows.size() != size_t(s.Rows))
        return TReliefKernelError::NothingToCut;
    // The limits start reversed, so finding them still reversed after the loop means that the box
    // holds no set point.
    int32_t lowest = 32767, highest = -32767;
    for (int32_t r = top; r <= bottom; ++r)
        for (int32_t c = first; c <= last; ++c)
            if (const int16_t v = source.Rows[size_t(r)][size_t(c)]; IsSetValue(v))
                lowest = std::min<int32_t>(lowest, v), highest = std::max<int32_t>(highest, v);
    if (lowest > highest) lowest = highest = 0;
    // The shift keeps every height within the steps; a range wider than they hold keeps its top.
    const int32_t shift = highest - lowest > 32767 ? highest - 32767 : lowest;
    // With emptyBelow the empty points lie one step under the floor and can still be told apart;
    // without it they become part of the floor at 0.
    const int16_t empty = emptyBelow ? -1 : 0;
    TReliefHeader h = s;
    h.Rows = uint16_t(bottom - top + 1);
    h.Columns = uint16_t(last - first + 1);
    // The offset takes up what the heights lose, so the real heights stay: 500 steps of 0.01 mm
    // raise it by 5 mm.
    h.ZOffset = s.ZOffset + float(shift) * s.ZStep;
    h.MinHeight = empty;
    h.MaxHeight = int16_t(highest - shift);
    h.ZMin = float(h.MinHeight) * h.ZStep;
    h.ZMax = float(h.MaxHeight) * h.ZStep;
    if (moveOrigin) {
        h.OriginX = s.OriginX + float(first) * s.PitchX;
        // Y counts the rows below the piece: with 100 rows and a last row of 79, the origin moves
        // up by 20 pitches. Without moveOrigin the piece moves to the source's origin.
        h.OriginY = s.OriginY + float(s.Rows - 1 - bottom) * s.PitchY;
    }
    target.Header = h;
    target.FloatRows.clear();
    target.Rows.assign(h.Rows, std::vector<int16_t>(h.Columns));
    for (int32_t r = top; r <= bottom; ++r) {
        const int16_t* from = source.Rows[size_t(r)].data();
        int16_t* to = target.Rows[size_t(r - top)].data();
        for (int32_t c = first; c <= last; ++c)
            to[c - first] =
                IsSetValue(from[c])
                    ? int16_t(std::max(int32_t(from[c]) - shift, kEmptyReliefHeight + 1))
                    : empty;
    }
    return TReliefKernelError::None;
}

TReliefKernelError CutOutReliefRect(std::string_view source, std::string_view target,
                                    const TGridIndexBox& box, bool moveOrigin, bool emptyBelow) {
    TReliefGrid grid, cut;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    if (TReliefKernelError e = CutOutReliefGridRect(grid, box, moveOrigin, emptyBelow, cut);
        e != TReliefKernelError::None)
        return e;
    return WriteGrid(cut, target);
}

TGridIndexBox GridBoxInside(const TReliefHeader& h, const TExtentsPairH2R& bounds) {
    // A point on the edge of the box counts as inside it.
    constexpr double kSlack = 1e-6;
    // An edge lying on column 3 may divide to 3.0000001, which ceil alone would take to 4; less
    // the slack it gives 3.
    auto from = [](double v) { return std::ceil(v - kSlack); };
    auto to = [](double v) { return std::floor(v + kSlack); };
    // The comparison of v with itself fails for a NaN, which becomes 0. The limits keep both the
    // cast and the row arithmetic below within int32.
    auto index = [](double v) { return v == v ? int32_t(std::clamp(v, -1e9, 1e9)) : 0; };
    const double x0 = (double(bounds.Min.X) - h.OriginX) / h.PitchX;
    const double x1 = (double(bounds.Max.X) - h.OriginX) / h.PitchX;
    const double y0 = (double(bounds.Min.Y) - h.OriginY) / h.PitchY;
    const double y1 = (double(bounds.Max.Y) - h.OriginY) / h.PitchY;
    TGridIndexBox box;
    box.FirstColumn = std::max(index(from(x0)), 0);
    box.LastColumn = std::min(index(to(x1)), int32_t(h.Columns) - 1);
    box.FirstRow = std::max(h.Rows - 1 - index(to(y1)), 0);
    box.LastRow = std::min(h.Rows - 1 - index(from(y0)), int32_t(h.Rows) - 1);
    return box;
}

TReliefKernelError AddReliefBorder(TBorderMode mode, std::string_view source,
                                   std::string_view target, float widthMm, float heightMm) {
    TReliefGrid grid;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    const TReliefHeader& s = grid.Header;
    if (IsFloatGrid(s)) return TReliefKernelError::NotInt16;
    // The width is converted with each pitch separately: 2 mm at pitches of 0.1 and 0.2 make 20
    // columns and 10 rows. A border is at least one point wide, even for a width of 0 or less.
    const int32_t cx = std::max(RoundClamped<int32_t>(double(widthMm) / s.PitchX), 1);
    const int32_t ny = std::max(RoundClamped<int32_t>(double(widthMm) / s.PitchY), 1);
    // Added in 64 bits because the rounded widths can reach the end of int32, and checked before
    // the counts go into the header's 16-bit fields.
    if (int64_t(s.Columns) + 2 * int64_t(cx) > 32768 || int64_t(s.Rows) + 2 * int64_t(ny) > 65534)
        return TReliefKernelError::TooLarge;
    // Held to the source's own range, so the header's limits, which are copied unchanged, still
    // cover the border. ZOffset is not part of this height.
    const int16_t fill = int16_t(std::clamp<int32_t>(
        RoundClamped<int32_t>(double(heightMm) / s.ZStep), s.MinHeight, s.MaxHeight));
    TReliefGrid out;
    TReliefHeader& h = out.Header;
    h = s;
    // The origin moves out by the border, so the old points keep their place in X and Y.
    h.OriginX = s.OriginX - float(cx) * s.PitchX;
    h.OriginY = s.OriginY - float(ny) * s.PitchY;
    h.Rows = uint16_t(s.Rows + 2 * ny);
    h.Columns = uint16_t(s.Columns + 2 * cx);
    const bool extend = mode == TBorderMode::ExtendEdges;
    auto widened = [&](const std::vector<int16_t>& row) {
        std::vector<int16_t> w(h.Columns);
        std::fill(w.begin(), w.begin() + cx, extend ? row.front() : fill);
        std::copy(row.begin(), row.end(), w.begin() + cx);
        std::fill(w.end() - cx, w.end(), extend ? row.back() : fill);
        return w;
    };
    const std::vector<int16_t> fillRow(h.Columns, fill);
    out.Rows.reserve(h.Rows);
    // When extending, the added rows are widened copies of the outermost row, so each corner is
    // filled with the height of the relief's corner point.
    for (int32_t i = 0; i < ny; ++i)
        out.Rows.push_back(extend ? widened(grid.Rows.front()) : fillRow);
    for (const auto& row : grid.Rows) out.Rows.push_back(widened(row));
    for (int32_t i = 0; i < ny; ++i)
        out.Rows.push_back(extend ? widened(grid.Rows.back()) : fillRow);
    return WriteGrid(out, target);
}

TReliefKernelError CutOutReliefRegion(std::string_view source, std::string_view target,
                                      const TVectorRecord* contours, int32_t count, bool moveOrigin,
                                      const TExtentsPairH2R& bounds, TProgress& progress) {
    TReliefGrid grid;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    const TReliefHeader& h = grid.Header;
    if (IsFloatGrid(h)) return TReliefKernelError::NotInt16;
    const TGridIndexBox box = GridBoxInside(h, bounds);
    // Checked before the second grid of full size is allocated.
    if (box.LastColumn < box.FirstColumn || box.LastRow < box.FirstRow)
        return TReliefKernelError::NothingToCut;
    TReliefGrid inside;
    inside.Header = h;
    // Starts out empty at the full size, so the loop has just the points inside the contours to
    // copy and the cut below can use the box's own indices.
    inside.Rows.assign(h.Rows, std::vector<int16_t>(h.Columns, kEmptyReliefHeight));
    // Without contours, or with fewer than four records, the points all stay empty and the target
    // is written as an empty piece the size of the box.
    if (contours && count >= 4) {
        std::vector<TRowCrossing> crossings;
        progress.Begin(box.LastRow - box.FirstRow + 1);
        for (int32_t r = box.FirstRow; r <= box.LastRow; ++r) {
            // Each row is scanned at its own Y, so a point is kept exactly when it lies inside.
            const double y = double(h.OriginY) + double(h.Rows - 1 - r) * h.PitchY;
            IntersectContourWithRowF(contours, count, crossings, h.PitchY / 20.0, y);
            const int32_t n = int32_t(crossings.size());
            // Takes the two rightmost unused crossings as a pair and fills between them. Crossings
            // at 2, 5, 8 and 11 give 8 to 11 and then 2 to 5, so the gap from 5 to 8 stays empty.
            // An index still at n means that none is left, and a single one left over is dropped.
            for (;;) {
                int32_t high = n, low = n;
                FindLargestFlaggedF(crossings.data(), n, high);
                if (high == n) break;
                crossings[size_t(high)].Used = 0;
                FindLargestFlaggedF(crossings.data(), n, low);
                if (low == n) break;
                crossings[size_t(low)].Used = 0;
                const double a = (double(crossings[size_t(low)].X) - h.OriginX) / h.PitchX;
                const double b = (double(crossings[size_t(high)].X) - h.OriginX) / h.PitchX;
                // Both crossings are already marked as used, so skipping the pair cannot keep the
                // loop going for ever.
                if (!(a == a && b == b)) continue;
                // The limits go one past each end on purpose: a span wholly to the right starts at
                // Columns and one wholly to the left ends at -1, so the loop does not run.
                const int32_t from = int32_t(std::clamp(std::ceil(a), 0.0, double(h.Columns)));
                const int32_t to = int32_t(std::clamp(std::floor(b), -1.0, double(h.Columns - 1)));
                for (int32_t c = from; c <= to; ++c)
                    inside.Rows[size_t(r)][size_t(c)] = grid.Rows[size_t(r)][size_t(c)];
            }
            progress.Step(r - box.FirstRow + 1);
            // A cancel returns before anything is written, so the target stays as it was.
            if (progress.Cancelled()) return TReliefKernelError::Cancelled;
        }
    }
    TReliefGrid cut;
    // emptyBelow is set so that points outside the contours come out as -1, apart from the piece's
    // lowest height at 0.
    if (TReliefKernelError e = CutOutReliefGridRect(inside, box, moveOrigin, true, cut);
        e != TReliefKernelError::None)
        return e;
    return WriteGrid(cut, target);
}

void ClampReliefGridHeights(TReliefGrid& grid, int32_t low, int32_t high, bool emptyBelow) {
    TReliefHeader& h = grid.Header;
    // Limits of -30000 and 30000 span 60000 steps, too many for int16. Halved they span 30000, and
    // doubling ZStep keeps the heights in mm; 20001 becomes 10000 + 15000 = 25000.
    const bool halve = high - low > 32767;
    if (halve) {
        low /= 2;
        high /= 2;
        h.ZStep *= 2;
    }
    // A high limit below the low one gives a depth of 0 instead of reversed bounds for the clamp.
    const int32_t d = std::max(high - low, 0);
    for (std::vector<int16_t>& row : grid.Rows)
        for (int16_t& v : row) {
            if (!IsSetValue(v)) continue;
            // With limits of 100 and 500, 300 becomes 200 and 900 becomes 400. A height of 50
            // becomes 0, or -1 with emptyBelow, and so does one of exactly 100.
            int32_t z = std::clamp((halve ? v / 2 : int32_t(v)) - low, 0, d);
            if (emptyBelow && z <= 0) z = -1;
            v = int16_t(z);
        }
    h.MinHeight = emptyBelow ? -1 : 0;
    h.MaxHeight = int16_t(d);
}

TReliefKernelError ClampReliefHeights(std::string_view source, std::string_view target, int32_t low,
                                      bool emptyBelow, int32_t high, TProgress& progress) {
    TReliefGrid grid;
    if (TReliefKernelError e = LoadError(LoadAnyReliefGrid(source, grid));
        e != TReliefKernelError::None)
        return e;
    if (IsFloatGrid(grid.Header)) return TReliefKernelError::NotInt16;
    progress.Begin(1);
    // Cancelling is asked for here, once, before the heights change and before the target is
    // written.
    if (progress.Cancelled()) return TReliefKernelError::Cancelled;
    ClampReliefGridHeights(grid, low, high, emptyBelow);
    progress.Step(1);
    return WriteGrid(grid, target);
}

void LimitReliefGridDepth(TReliefGrid& grid, float levelMm) {
    TReliefHeader& h = grid.Header;
    // Held to the header's range before the cast, so a level below the relief changes no height
    // and one above it flattens the relief to its top.
    const int16_t level = int16_t(std::clamp<int32_t>(
        RoundClamped<int32_t>(double(levelMm) / h.ZStep), h.MinHeight, h.MaxHeight));
    for (std::vector<int16_t>& row : grid.Rows)
        for (int16_t& v : row)
            if (IsSetValue(v) && v < level) v = level;
    h.MinHeight = level;
    h.ZMin = float(level) * h.ZStep;
    // Puts the highest height at 0 mm: a MaxHeight of 1000 with steps of 0.01 mm gives an offset
    // of -10.
    h.ZOffset = -float(h.MaxHeight) * h.ZStep;
}

bool FindReliefGridDataBox(const TReliefGrid& grid, TGridIndexBox& box) {
    const TReliefHeader& h = grid.Header;
    // The box starts reversed, so a grid with nothing but zeros, or one with float rows alone,
    // fails the final test and gives false.
    box = {h.Columns, h.Rows, 0, 0};
    for (size_t r = 0; r < grid.Rows.size(); ++r)
        for (size_t c = 0; c < grid.Rows[r].size(); ++c)
            if (grid.Rows[r][c] != 0) {
                box.FirstColumn = std::min(box.FirstColumn, int32_t(c));
                box.LastColumn = std::max(box.LastColumn, int32_t(c));
                box.FirstRow = std::min(box.FirstRow, int32_t(r));
                box.LastRow = std::max(box.LastRow, int32_t(r));
            }
    return box.FirstColumn <= box.LastColumn && box.FirstRow <= box.LastRow;
}

} // namespace vumo
