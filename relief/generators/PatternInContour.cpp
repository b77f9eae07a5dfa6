/*
 * Draws a pattern over the bounding box of a set of contours and then cuts away what lies outside
 * the wanted area. FillPatternInContourGrid checks the records, finds the bounds and picks a
 * painter by shape number: copies of a relief file, a course of swept lines, or a grid of single
 * elements. The painters work on the box and know nothing of the contours; FillBetweenContours
 * does the cutting at the end, so a painter that fails leaves its work uncut.
 */
#include "relief/generators/PatternInContour.h"

#include "kernel/GeneratorRandom.h"
#include "platform/Geometry.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/OrnamentElements.h"
#include "relief/generators/PatternCourses.h"
#include "relief/generators/ProfileSweep.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// A closed contour needs at least three sides.
constexpr size_t kLeastContourRecords = 4;
constexpr int16_t kEmptyPoint = -32767;
// A random gap never shrinks below this share of the spacing: a gap of 0 or below would walk
// the row back on itself.
constexpr double kLeastRandomGap = 0.1;

bool StartsOutside(int16_t shape) {
    return shape == 34 || shape == 37;
}

bool Finite(float v) {
    return std::isfinite(v);
}

TPatternInContourError GridError(TPatternGridError e) {
    switch (e) {
    case TPatternGridError::None:
        return TPatternInContourError::None;
    case TPatternGridError::NoSpacing:
        return TPatternInContourError::NoSpacing;
    case TPatternGridError::FactorNotPositive:
        return TPatternInContourError::FactorNotPositive;
    case TPatternGridError::Full:
        break;
    }
    return TPatternInContourError::TooManyPositions;
}

// Causes without a case of their own end as FillFailed, so a new TGeneratorInputError value needs
// a case here if callers are to tell it apart.
TPatternInContourError InputError(TGeneratorInputError e) {
    switch (e) {
    case TGeneratorInputError::None:
        return TPatternInContourError::None;
    case TGeneratorInputError::Cancelled:
        return TPatternInContourError::Cancelled;
    case TGeneratorInputError::TooManyRecords:
        return TPatternInContourError::TooManyPositions;
    default:
        return TPatternInContourError::FillFailed;
    }
}

// One element of the grid's shape at (x, y).
TOrnamentEnd StampElement(int16_t shape, float x, float y, const TPatternInContourSettings& s,
                          const TProfileCurve& profile, TGeneratorGrid& grid, TProgress& progress) {
    TOrnamentPlacement at;
    at.X = x, at.Y = y, at.BaseHeight = s.BaseHeight;
    // The tests run in rising shape order and each relies on those before it. Numbering restarts
    // at 1 in each family: shape 10 is motif 1 and 43 is motif 34, 44 is round element 1, 49 is
    // band element 1.
    if (shape == kPatternProfileDome) {
        // The dome is swept as motif 1 with scale 0, so the Size setting does not reach it.
        at.Scale = 0;
        return SweepOrnamentMotif(1, profile, at, grid, progress);
    }
    at.Scale = s.Size;
    if (shape <= kPatternLastMotif)
        return SweepOrnamentMotif(int16_t(shape - kPatternProfileDome), profile, at, grid,
                                  progress);
    if (shape <= kPatternLastRound)
        return RasterizeRoundElement(int16_t(shape - kPatternFirstRound + 1), at, s.Size, s.Size2,
                                     grid, progress);
    return RasterizeBandElement(int16_t(shape - kPatternFirstBand + 1), profile, at, grid,
                                progress);
}

TPatternInContourError ElementGrid(TGeneratorGrid& grid, const TExtentsPairH2R& bounds,
                                   const TPatternInContourSettings& s, const TProfileCurve& profile,
                                   TProgress& progress) {
    std::vector<TVectorRecord> positions;
    const TPatternGridError e = BuildPatternGrid(positions, bounds, s.Grid);
    // A full grid is refused here before anything is drawn, although BuildPatternGrid keeps the
    // positions that fit.
    if (e != TPatternGridError::None) return GridError(e);
    TOuterCancelProgress inner(progress);
    progress.Begin(int32_t(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        const TVectorRecord p = positions[i];
        if (StampElement(s.Grid.Shape, p.X, p.Y, s, profile, grid, inner) ==
            TOrnamentEnd::Cancelled)
            return TPatternInContourError::Cancelled;
        progress.Step(int32_t(i + 1));
        if (progress.Cancelled()) return TPatternInContourError::Cancelled;
    }
    return TPatternInContourError::None;
}

TPatternInContourError Course(TGeneratorGrid& grid, const TExtentsPairH2R& bounds,
                              const TPatternInContourSettings& s, const TProfileCurve& profile,
                              TProgress& progress) {
    TPatternCourseSettings c;
    c.Kind = s.Grid.Shape;
    c.OffsetX = s.Grid.OffsetX, c.OffsetY = s.Grid.OffsetY;
    c.SpacingX = s.Grid.SpacingX, c.SpacingY = s.Grid.SpacingY;
    // Factors below 1 are raised to 1, so the gaps do not shrink from line to line. With a seed
    // the same factor sets the strength of the jitter: 1.5 varies a spacing of 10 between 7.5 and
    // 12.5.
    c.FactorP = std::max(s.Grid.ColumnFactor, 1.0f);
    c.FactorQ = std::max(s.Grid.RowFactor, 1.0f);
    c.Seed = s.Grid.Seed;
    c.Angle = s.Grid.Angle;
    c.RaisedHeight = profile.Samples[0];
    std::vector<TVectorRecord> course;
    switch (BuildPatternCourse(course, bounds, c)) {
    case TPatternCourseError::None:
        break;
    case TPatternCourseError::NoSpacing:
        return TPatternInContourError::NoSpacing;
    case TPatternCourseError::FactorNotPositive:
        return TPatternInContourError::FactorNotPositive;
    case TPatternCourseError::BufferFull:
        return TPatternInContourError::TooManyPositions;
    }
    if (course.empty()) return TPatternInContourError::None;
    TSweepSettings sweep;
    sweep.RoundEnds = true;
    sweep.Offset = s.BaseHeight;
    return SweepProfileAlongPath(course.data(), int32_t(course.size()), profile, sweep, grid,
                                 progress) == TSweepEnd::Cancelled
               ? TPatternInContourError::Cancelled
               : TPatternInContourError::None;
}

TPatternInContourError ReliefCopies(TGeneratorGrid& grid, TExtentsPairH2R b,
                                    const TAreaRect& workArea, const TPatternInContourSettings& s,
                                    std::string_view copy, TProgress& progress) {
    const TPatternGridSettings& g = s.Grid;
    if (!(g.SpacingX > 0) || !(g.SpacingY > 0) || !Finite(g.SpacingX) || !Finite(g.SpacingY))
        return TPatternInContourError::NoSpacing;
    // The offsets lie within one pitch behind the grid's start: a whole pitch either way is none.
    const auto effective = [](float offset, float spacing) {
        // With spacing 10 an offset of 3 becomes -7, which at an even pitch gives the same places
        // but begins one pitch earlier, so no gap opens at the start. An offset that is not finite
        // counts as 0.
        const float o = std::clamp(Finite(offset) ? offset : 0.0f, -spacing, spacing);
        return o > 0 ? o - spacing : o;
    };
    const float ox = effective(g.OffsetX, g.SpacingX), oy = effective(g.OffsetY, g.SpacingY);
    const float columnFactor = std::max(g.ColumnFactor, 1.0f);
    const float rowFactor = std::max(g.RowFactor, 1.0f);
    if (!Finite(columnFactor) || !Finite(rowFactor)) return TPatternInContourError::NoSpacing;
    // b is the function's own copy, so the caller's bounds stay unturned for the final cut.
    if (g.Angle != 0) GrowRotateBounds(b, g.SpacingX + g.SpacingY, -g.Angle);
    const float copyAngle = s.RotateCopies ? g.Angle : 0.0f;
    const TVectorRecord centre{OpLine, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2, 0};

    TExtentsPair extents;
    if (GetReliefFileExtentsAtZero(copy, extents) != TReliefKernelError::None)
        return TPatternInContourError::ReliefUnreadable;
    // The half sizes of the turned footprint's box: a copy wholly off the work area is skipped.
    const double w = double(extents.Max.X - extents.Min.X) * s.Size;
    const double h = double(extents.Max.Y - extents.Min.Y) * s.Size2;
    // These give the box around a turned rectangle: a 20 by 10 footprint at a quarter turn has cs
    // 0 and sn 1, hence half sizes of 5 and 10.
    const double cs = std::fabs(std::cos(copyAngle)), sn = std::fabs(std::sin(copyAngle));
    const double halfW = (w * cs + h * sn) / 2, halfH = (w * sn + h * cs) / 2;

    TOuterCancelProgress inner(progress);
    int32_t placed = 0;
    // oy is 0 or negative, so subtracting it lifts the first row: Max.Y 100, spacing 10 and oy -7
    // give a start at 102.
    const double top = double(b.Max.Y) - g.SpacingY / 2.0 - oy;
    progress.Begin(100);
    double rowPitch = g.SpacingY, y = top;
    for (;;) {
        double columnPitch = g.SpacingX, x = double(b.Min.X) + g.SpacingX / 2.0 + ox;
        for (;;) {
            // Skipped copies count too, so the limit bounds both loops even where positions lie
            // off the work area.
            if (++placed > kPatternPositions) return TPatternInContourError::TooManyPositions;
            float px = float(x), py = float(y);
            if (g.Angle != 0) RotatePoint(px, py, centre, g.Angle);
            const bool off =
                px + halfW < workArea.lowerLeft.X || py + halfH < workArea.lowerLeft.Y ||
                px - halfW > workArea.upperRight.X || py - halfH > workArea.upperRight.Y;
            if (!off) {
                TReliefPlacement at;
                at.Position = TVectorRecord{OpLine, px, py, s.BaseHeight};
                at.Scale = TVectorRecord{OpLine, s.Size, s.Size2, s.Size3};
                at.Angle = copyAngle;
                const TReliefKernelError e = RasterizeCentredRelief(grid, at, extents, copy, inner);
                if (e == TReliefKernelError::Cancelled) return TPatternInContourError::Cancelled;
                if (e != TReliefKernelError::None) return TPatternInContourError::ReliefUnreadable;
            }
            // The row ends once a copy lies beyond the right side (the pitch that brought it
            // there, not the grown one, which could outrun the row for ever).
            if (x > b.Max.X) break;
            // The step comes before the growth: from 5, with spacing 10 and factor 1.5, the
            // centres are 5, 15, 30 and 52.5.
            x += columnPitch;
            columnPitch *= columnFactor;
        }
        if (y < b.Min.Y) break;
        y -= rowPitch;
        rowPitch *= rowFactor;
        // The floor of the divisor prevents a division by zero when the first row starts level
        // with the lower edge. The clamp holds the value at 100 once y has passed below that edge.
        const double done = (top - y) / std::max(1e-9, top - double(b.Min.Y));
        progress.Step(int32_t(std::clamp(done * 100, 0.0, 100.0)));
        if (progress.Cancelled()) return TPatternInContourError::Cancelled;
    }
    return TPatternInContourError::None;
}

} // namespace

int16_t PatternShapeProfileKind(int16_t shape) {
    if (shape >= 1 && shape <= kPatternLastMotif) return 1;
    if (shape >= kPatternFirstBand && shape <= kPatternLastShape) return 0;
    return -1;
}

TPatternGridError BuildPatternGrid(std::vector<TVectorRecord>& positions,
                                   const TExtentsPairH2R& bounds, const TPatternGridSettings& s,
                                   int32_t limit) {
    positions.clear();
    if (!(s.SpacingX > 0) || !(s.SpacingY > 0) || !Finite(s.SpacingX) || !Finite(s.SpacingY) ||
        !Finite(s.OffsetX) || !Finite(s.OffsetY) || !Finite(s.Angle))
        return TPatternGridError::NoSpacing;
    // A negative seed means no randomness here, whereas BuildPatternCourse takes every seed other
    // than 0 as jitter.
    const bool random = s.Seed > 0;
    if (!Finite(s.ColumnFactor) || !Finite(s.RowFactor))
        return TPatternGridError::FactorNotPositive;
    if (!random && (!(s.ColumnFactor > 0) || !(s.RowFactor > 0)))
        return TPatternGridError::FactorNotPositive;
    TExtentsPairH2R b = bounds;
    if (s.Angle != 0) GrowRotateBounds(b, s.SpacingX + s.SpacingY, -s.Angle);
    TGeneratorRandom r;
    if (random) r.Seed = GeneratorSeed(s.Seed);
    // A factor of 1.5 gives 0.75 to 1.25, and a factor of 1 gives exactly 1.
    const auto spread = [&](double factor) { return (RandomFloat(r) - 0.5) * (1 - factor) + 1; };
    const double sx = s.SpacingX, sy = s.SpacingY;
    const bool outside = StartsOutside(s.Shape);
    double rowPitch = sy;
    double y = double(b.Max.Y) + (outside ? sy / 2 : -sy / 2) + s.OffsetY;
    double lastPitch = sx;
    do {
        const double xEnd = double(b.Max.X) + lastPitch;
        double pitch = sx;
        double x = double(b.Min.X) + (outside ? -sx / 2 : sx / 2) + s.OffsetX;
        do {
            // Tested before each push, so the list cannot outgrow the limit. It also ends a row
            // whose shrinking gaps stop short of xEnd: sx 10 with ColumnFactor 0.5 gives gaps of
            // 5, 2.5, 1.25 and so on, 10 at most in total.
            if (int32_t(positions.size()) >= limit) return TPatternGridError::Full;
            // In random mode each element, not each row, gets its own height, about one pitch
            // above y: sy 10 and RowFactor 1.5 put it 7.5 to 12.5 higher. This draw comes before
            // the one for the gap; swapping them changes the pattern of a stored seed.
            const double yAt = random ? y + sy * spread(s.RowFactor) : y;
            // The op matters: RotateRecordsAboutCentre turns only certain ops, OpLine among them,
            // and would leave a centre with another op unturned.
            positions.push_back(TVectorRecord{OpLine, float(x), float(yAt), 0});
            // Without a seed the pitch grows before the step, so the first gap is already 15 for
            // sx 10 and factor 1.5. In random mode the floor comes into play above a factor of
            // 2.8, where the spread can fall below 0.1.
            pitch = random ? sx * std::max(spread(s.ColumnFactor), kLeastRandomGap)
                           : pitch * s.ColumnFactor;
            x += pitch;
        } while (!(x > xEnd));
        lastPitch = pitch;
        y -= rowPitch;
        if (!random) rowPitch *= s.RowFactor;
    } while (!(y < double(b.Min.Y) - sy));
    if (s.Angle != 0) {
        const TH2RRecord centre{0, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2};
        RotateRecordsAboutCentre(positions.data(), int32_t(positions.size()), centre, s.Angle);
    }
    return TPatternGridError::None;
}

TPatternInContourError
FillPatternInContourGrid(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                         const TAreaRect& workArea, const TPatternInContourSettings& s,
                         const TProfileCurve& profile, std::string_view copy, TProgress& progress) {
    if (records.size() < kLeastContourRecords) return TPatternInContourError::TooFewRecords;
    const int16_t shape = s.Grid.Shape;
    const bool known = shape == kPatternReliefCopies || (shape >= 1 && shape <= kPatternLastShape);
    // An unknown shape leaves before the cut as well, so the grid is not touched at all.
    if (!known) return TPatternInContourError::None;
    std::vector<TVectorRecord> contours(records);
    TExtentsPairH2R bounds{};
    TGeneratorInputError in =
        GetRecordListBounds(contours.data(), int32_t(contours.size()), bounds);
    if (in != TGeneratorInputError::None) return InputError(in);
    // The frame joins the list as a further contour, so under the even-odd rule the cut keeps what
    // lies outside the original contours. The bounds are taken again because the pattern now has
    // to cover the frame.
    if (s.AroundContour) {
        AddFrameContour(contours, bounds, grid.Header, workArea);
        in = GetRecordListBounds(contours.data(), int32_t(contours.size()), bounds);
        if (in != TGeneratorInputError::None) return InputError(in);
    }
    TPatternInContourError e;
    // This test has to come first, since -1 would also pass the course test below.
    if (shape == kPatternReliefCopies)
        e = ReliefCopies(grid, bounds, workArea, s, copy, progress);
    else if (shape <= kPatternLastCourse)
        e = Course(grid, bounds, s, profile, progress);
    else
        e = ElementGrid(grid, bounds, s, profile, progress);
    if (e != TPatternInContourError::None) return e;
    // Everything outside the area goes: between the relief's edge and the contours (even-odd).
    return InputError(FillBetweenContours(grid, contours.data(), int32_t(contours.size()), bounds,
                                          kEmptyPoint, false, progress));
}

} // namespace vumo
