// The sculpt kernel: the paths resampled at an even spacing, then one small window per sample
// raised by its mark; the smoothing method finally takes the relief below under its marks.
#include "relief/generators/Sculpt.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/ContourDistance.h"
#include "relief/generators/MaskSmoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace vumo {

namespace {

// Turns drawn paths into marks raised in a height grid. RasterizeSculpt drives it: it resamples
// the paths into points with a direction, scales the mark sizes by each point's Z where the
// settings ask for it, and hands the point to MarkPoint, MarkCrest or the stamp callback. The
// first two sample a profile that TProfileCache rebuilds when the sizes change, and write through
// RaisePoint, which keeps the higher value, so overlapping marks do not add up. The smoothing
// method uses the finished marks as a mask, so its pass must come after the last mark. Cancelling
// leaves the marks made so far in the grid.
constexpr double kMinStep = 0.002;
constexpr float kMaxPlateau = 0.9f;
// At a fraction of 1 the crest would lie on the rim, and one of the two widths that CrestFraction
// divides by would be zero.
constexpr float kMaxCrest = 0.9f;
constexpr float kMinSmoothFactor = 0.01f;
constexpr float kMinZFactor = 0.01f;
constexpr double kMinMarkHeight = 0.0005;
// The ellipse of a crest mark is flattened at this arc resolution; the user's setting is kept.
constexpr int16_t kMarkArcResolution = 20;
// The falling shapes are the rising ones plus 128.
constexpr uint8_t kFallingShape = 128;
// The smoothing weights of the smoothing method.
constexpr uint8_t kSmoothingWeights = 5;

// Sets the arc resolution for the marks and puts the user's setting back on every way out.
class TArcResolutionScope {
  public:
    // The old setting is saved in the initializer, before the body overwrites the shared Geo.
    explicit TArcResolutionScope(int16_t resolution) : kept_(Geo.ArcResolution) {
        Geo.ArcResolution = resolution;
    }
    ~TArcResolutionScope() { Geo.ArcResolution = kept_; }
    // A copy would put the setting back when it dies, while the first scope still needs the mark
    // resolution.
    TArcResolutionScope(const TArcResolutionScope&) = delete;
    TArcResolutionScope& operator=(const TArcResolutionScope&) = delete;

  private:
    int16_t kept_;
};

// Converts mm to grid steps and limits them before the cast, since a value outside int16_t would
// not survive it. With a step of 0.001 mm, 40 mm is 40000 steps and is stored as 32767. The step
// must be above zero, which RasterizeSculpt checks.
int16_t ClampedHeight(double h, float zStep) {
    return int16_t(std::clamp(RoundHalfEven(h / zStep), -32767.0, 32767.0));
}

// Keeping the maximum makes the result independent of the order in which overlapping marks arrive.
void RaisePoint(int16_t* row, int32_t column, int16_t v) {
    if (v > row[column]) row[column] = v;
}

// The rows of a mark's window, top down; false when the progress cancels after a row.
template <class RowWork>
bool ScanMarkRows(const TGeneratorGrid& grid, const TExtentsPairH2R& bounds, RowWork work,
                  TProgress& progress) {
    float first = 0, last = 0;
    GetRowScanRange(first, last, grid.Header, bounds);
    for (float y = first; y >= last;) {
        work(y);
        // The check follows the row's work, so a cancelled mark ends on a finished row.
        if (progress.Cancelled()) return false;
        const float next = y - grid.Header.PitchY;
        // With a large Y and a tiny pitch the float subtraction can give y again; without this
        // test the loop would never end.
        if (!(next < y)) break;
        y = next;
    }
    return true;
}

TExtentsPairH2R BoxAround(double x, double y, double a, double b) {
    TExtentsPairH2R box{};
    box.Min = TH2RRecord{OpMove, float(x - a), float(y - b)};
    box.Max = TH2RRecord{OpMove, float(x + a), float(y + b)};
    return box;
}

// Method 0: an axis-parallel ellipse, the ellipse stretched to a circle of radius b and the
// falling profile sampled at the distance from the centre.
bool MarkPoint(TGeneratorGrid& grid, const TProfileCurve& profile, double x, double y, double a,
               double b, double base, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    return ScanMarkRows(
        grid, BoxAround(x, y, a, b),
        [&](float rowY) {
            const double dy = double(rowY) - y;
            // Rows are grid lines and can fall just outside the ellipse; returning here skips this
            // row only.
            if (std::fabs(dy) > b) return;
            // Half the ellipse's width at this row. With a = 5, b = 3 and dy = 1.8, the sine is
            // 0.6 and the cosine 0.8, so hw = 4.
            const double hw = a * std::cos(std::asin(std::clamp(dy / b, -1.0, 1.0)));
            // The column limits stay doubles until they are cut to the grid, because casting a
            // value beyond int32_t is undefined.
            double i0 = RoundHalfEven((x - hw - h.OriginX) / h.PitchX);
            double i1 = RoundHalfEven((x + hw - h.OriginX) / h.PitchX);
            if (i0 < 0) i0 = 0;
            if (i0 >= grid.Columns || i1 < 0) return;
            if (i1 > grid.Columns - 1) i1 = grid.Columns - 1;
            int16_t* row = grid.Row(SelectGridRow(grid, rowY));
            for (int32_t i = int32_t(i0); i <= int32_t(i1); ++i) {
                // Scaling X by b / a turns the ellipse into a circle. For a = 5, b = 3, a column 4
                // mm from the centre counts as 2.4, and with dy = 1.8 the distance is 3, exactly
                // b.
                const double dx = (double(i) * h.PitchX - (x - h.OriginX)) * b / a;
                const double r = std::sqrt(dx * dx + dy * dy);
                // Rounding to whole columns can take in a point just past the rim, where the
                // profile has no height to give.
                if (!(r <= profile.Length)) continue;
                const double v = ProfileHeightAtDistance(profile, float(r));
                // The base is added only where the bump itself has height; otherwise the flat rim
                // would also be lifted to the base.
                if (v > kMinMarkHeight) RaisePoint(row, i, ClampedHeight(v + base, h.ZStep));
            }
        },
        progress);
}

// The sample of a rising profile at the fraction t of its length (its end height from 1 on).
double CrestSample(const TProfileCurve& profile, double t) {
    // The negated test also sends a NaN fraction to the end height.
    if (!(t < 1)) return profile.EndHeight;
    return ProfileHeightAtDistance(profile, float(profile.Length * t));
}

// The fraction of the way from the nearer edge to the crest, along one axis of half width w at
// the position p, the crest at the fraction c.
double CrestFraction(double p, double w, double c) {
    // The crest at c * w splits the axis into two flanks of widths w1 and w2. With w = 10 and c =
    // 0.5 they are 15 and 5: p = -5 is 5 from the left edge and gives 1/3, while p = 7.5 is past
    // the crest and gives 2.5 / 5 = 0.5. Both widths stay above zero because the caller limits c
    // to 0.9 either way.
    const double w1 = (1 + c) * w, w2 = (1 - c) * w;
    const double d1 = std::fabs(p + w), d2 = std::fabs(p - w);
    return d1 <= w1 ? d1 / w1 : d2 / w2;
}

// Methods 2 and 3: the ellipse as a polygon (turned by the angle), scanned row by row; only the
// two outermost crossings of a row count.
bool MarkCrest(TGeneratorGrid& grid, const TProfileCurve& profile, double x, double y, double a,
               double b, double angle, float crestX, float crestY, double base,
               TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    // An ellipse with a half axis smaller than one grid cell leaves no mark; true lets the run go
    // on to the next sample.
    if (a < h.PitchX || b < h.PitchY) return true;
    std::array<TVectorRecord, kMaxCurvePoints + 1> polygon{};
    polygon[0] = TVectorRecord{OpMove, float(x + a), float(y), 0};
    int16_t count = 0;
    // Slot 0 already holds the start point, so the arc is written from slot 1 and the polygon has
    // count + 1 points.
    AppendArcPoints(polygon.data() + 1, count, float(x + a), float(y), 0, float(a), float(b), 0,
                    kTwoPiF);
    const int32_t n = count + 1;
    const TVectorRecord centre{OpMove, float(x), float(y), 0};
    if (angle != 0)
        for (int32_t k = 0; k < n; ++k) {
            TVectorRecord& p = polygon[size_t(k)];
            float px = p.X, py = p.Y; // the records are packed
            // The point is turned in two locals and written back, since packed fields cannot be
            // passed by reference.
            RotatePointAbout(px, py, centre, float(angle));
            p.X = px;
            p.Y = py;
        }
    TExtentsPairH2R bounds{};
    GetRecordListBounds(polygon.data(), n, bounds);
    std::vector<TRowCrossing> crossings;
    crossings.reserve(size_t(kScanCrossingCap) + 1);
    std::vector<float> xs;
    std::vector<TColumnSpan> spans;
    // The opposite angle takes a grid point back into the mark's own axes. For a quarter turn c =
    // 0 and s = -1, so the offset (0, 1) becomes u = 1, v = 0.
    const double c = std::cos(-angle), s = std::sin(-angle);
    return ScanMarkRows(
        grid, bounds,
        [&](float rowY) {
            IntersectContourWithRow(polygon.data(), n, crossings, double(h.PitchY) / 20, rowY);
            if (crossings.size() > 2) {
                std::partial_sort(
                    crossings.begin(), crossings.begin() + 2, crossings.end(),
                    [](const TRowCrossing& p, const TRowCrossing& q) { return p.X > q.X; });
                crossings.resize(2);
            }
            GetRowSpans(h, grid.Columns, crossings, xs, spans);
            if (spans.empty()) return;
            int16_t* row = grid.Row(SelectGridRow(grid, rowY));
            const TColumnSpan& span = spans.front();
            for (int32_t i = span.First; i <= span.Last; ++i) {
                const double px = double(h.OriginX) + double(i) * h.PitchX - x;
                const double py = double(rowY) - y;
                const double u = px * c - py * s, v = px * s + py * c;
                const double height = SculptCrestHeight(profile, a, b, crestX, crestY, u, v);
                // Unlike MarkPoint, a height of zero is still written with the base added, so the
                // whole ellipse is raised at least to the base.
                RaisePoint(row, i, ClampedHeight(height + base, h.ZStep));
            }
        },
        progress);
}

// The profile of the mark's sizes, rebuilt only when they change.
struct TProfileCache {
    // The start value -1 never matches a real half length, which is above zero, so the first Get
    // builds the profile.
    float HalfLength = -1, Height = -1;
    TProfileCurve Profile;
    // Only the two sizes are compared, not the other settings, so one cache must serve one set of
    // settings. The returned reference shows the new profile after the next rebuild.
    const TProfileCurve& Get(const TSculptSettings& s, float halfLength, float height) {
        if (halfLength != HalfLength || height != Height) {
            BuildSculptProfile(s, halfLength, height, Profile);
            HalfLength = halfLength;
            Height = height;
        }
        return Profile;
    }
};

// Walks the path by its running length and interpolates X, Y and Z between the two points around
// each sample. It appends to samples, so the cap counts across the paths.
void ResampleOnePath(const std::vector<TVectorRecord>& path, int32_t drawn, double step,
                     std::vector<TSculptPoint>& samples, size_t cap) {
    const size_t m = path.size();
    // A lone move has drawn = 1 and gives no mark, while a move with a draw to the same point has
    // drawn = 2 and gives one.
    if (drawn < 2 || m == 0 || samples.size() >= cap) return;
    if (m == 1) { // a path of no length is a mark at its one point
        samples.push_back({OpLine, path[0].X, path[0].Y, path[0].Z, SculptDirection(0, 0)});
        return;
    }
    std::vector<double> c(m, 0.0);
    for (size_t j = 1; j < m; ++j) c[j] = c[j - 1] + DistanceXYAlt2(path[j - 1], path[j]);
    const double total = c[m - 1];
    // A path shorter than half a step still gets its two ends.
    const int64_t k = std::max<int64_t>(1, RoundEven(total / step));
    // Spreads the rounding evenly: a path of 10 with a step of 3 gets k = 3 intervals of 3.333,
    // hence four samples with both ends hit.
    const double d = total / double(k);
    size_t j = 1;
    for (int64_t i = 0; i <= k && samples.size() < cap; ++i) {
        // The distance is computed from i rather than summed up, so no error builds up along the
        // path. As it only grows, j never has to go back; a sample exactly on a corner takes the
        // direction of the segment that ends there.
        const double s = double(i) * d;
        while (j < m - 1 && c[j] < s) ++j;
        const TVectorRecord& p = path[j - 1];
        const TVectorRecord& q = path[j];
        const double len = c[j] - c[j - 1];
        const double t = len > 0 ? std::clamp((s - c[j - 1]) / len, 0.0, 1.0) : 0.0;
        samples.push_back({OpLine, float(p.X + (double(q.X) - p.X) * t),
                           float(p.Y + (double(q.Y) - p.Y) * t),
                           float(p.Z + (double(q.Z) - p.Z) * t),
                           SculptDirection(double(q.X) - p.X, double(q.Y) - p.Y)});
    }
}

} // namespace

// The line has no field for Step, so it keeps its default of -1 and the grid's pitch decides the
// spacing. The fields must match SculptLineFromSettings one for one, or a saved object would read
// back differently.
TSculptSettings SculptSettingsFromLine(const TFeatureSCULPT& p) {
    TSculptSettings s;
    s.Method = p.Int1;
    s.ReliefFile = p.Name;
    s.SmoothFactor = p.Number1;
    s.ZMode = p.Int2;
    s.HalfWidth = p.RadiusX;
    s.HalfLength = p.RadiusY;
    s.Height = p.Number2;
    s.Plateau = p.Number3;
    s.Rotation = p.Angle;
    s.FollowPath = p.Int3;
    s.ProfileShape = p.Int4;
    s.CrestX = p.PositionX;
    s.CrestY = p.PositionY;
    s.BaseHeight = p.LowerLimit;
    s.Logic = TReliefLogic(p.Logic & 0xFF);
    return s;
}

TFeatureSCULPT SculptLineFromSettings(const TSculptSettings& s) {
    TFeatureSCULPT p;
    p.Int1 = s.Method;
    p.Name = s.ReliefFile;
    p.Number1 = s.SmoothFactor;
    p.Int2 = s.ZMode;
    p.RadiusX = s.HalfWidth;
    p.RadiusY = s.HalfLength;
    p.Number2 = s.Height;
    p.Number3 = s.Plateau;
    p.Angle = s.Rotation;
    p.Int3 = s.FollowPath;
    p.Int4 = s.ProfileShape;
    p.PositionX = s.CrestX;
    p.PositionY = s.CrestY;
    p.LowerLimit = s.BaseHeight;
    p.Logic = s.Logic;
    return p;
}

float SculptDirection(double dx, double dy) {
    double a = std::atan2(dy, dx);
    // atan2 gives -pi to pi; adding a turn maps -90 degrees to 270 and 0 to 360. A zero vector
    // also comes out as a full turn.
    if (a <= 0) a += kTwoPi;
    return float(a);
}

TSculptError ResampleSculptPaths(const std::vector<TVectorRecord>& records, float step,
                                 std::vector<TSculptPoint>& samples, size_t cap) {
    samples.clear();
    if (records.size() < 2) return TSculptError::TooFewRecords;
    const double d = step < kMinStep ? kMinStep : double(step);
    std::vector<TVectorRecord> path;
    int32_t drawn = 0; // the path's points, repeated ones included
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            // A move closes the path collected so far; before the first move the path is empty and
            // nothing is added.
            ResampleOnePath(path, drawn, d, samples, cap);
            path.assign(1, r);
            drawn = 1;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            // Counted before the repeat test, so that ResampleOnePath can tell a path of no length
            // from a lone move.
            ++drawn;
            // A repeated point adds no length and no direction.
            if (path.empty() || !SamePointXY(path.back(), r)) path.push_back(r);
        }
    }
    // No move follows the last path, so it is resampled here.
    ResampleOnePath(path, drawn, d, samples, cap);
    return TSculptError::None;
}

void BuildSculptProfile(const TSculptSettings& s, float halfLength, float height,
                        TProfileCurve& profile) {
    // The length passed on is divided by 1 + w to leave room for the flat part: for B = 3 and w =
    // 0.5 it is 2, and 2 plus half of 2 is 3 again.
    const float w = std::clamp(s.Plateau, 0.0f, kMaxPlateau);
    if (s.Method == SculptPoint)
        BuildProfileCurveFromShape(uint8_t(s.ProfileShape + kFallingShape), profile,
                                   halfLength / (1 + w), height, 1, w);
    else
        BuildProfileCurveFromShape(uint8_t(s.ProfileShape), profile, 1 / (1 + w), height, 1, w);
}

double SculptCrestHeight(const TProfileCurve& profile, double a, double b, float crestX,
                         float crestY, double u, double v) {
    // Keeps the asin and acos below within their range and the half widths off zero; the negated
    // form also catches NaN.
    if (!(std::fabs(v) < b) || !(std::fabs(u) < a)) return 0;
    const double cx = std::clamp(double(crestX), -double(kMaxCrest), double(kMaxCrest));
    const double cy = std::clamp(double(crestY), -double(kMaxCrest), double(kMaxCrest));
    // The half lengths of the two chords through the point. For a = 5, b = 3 at (3, 1.8) they are
    // hy = 4 and hx = 2.4; with the crest in the middle both fractions are then 0.25.
    const double hy = a * std::cos(std::asin(std::fabs(v) / b));
    const double hx = b * std::sin(std::acos(std::fabs(u) / a));
    if (!(hy > 0) || !(hx > 0)) return 0;
    const double s1 = CrestSample(profile, CrestFraction(u, hy, cx));
    const double s2 = CrestSample(profile, CrestFraction(v, hx, cy));
    // The geometric mean stays in mm and reaches the full height only where both samples do; a
    // zero along either axis gives zero.
    return std::sqrt(std::max(0.0, s1 * s2));
}

TReliefPlacement SculptStampPlacement(const TExtentsPair& e, double x, double y, double z, double a,
                                      double b, double height, double angle) {
    const auto factor = [](double size, float lo, float hi) {
        const double span = double(hi) - lo;
        // A relief with no extent along an axis gets the factor 0 instead of a division by zero.
        // One 40 mm wide with a = 5 gets 10 / 40 = 0.25.
        return float(span > 0 ? size / span : 0);
    };
    TReliefPlacement p;
    p.Position = TVectorRecord{OpMove, float(x), float(y), float(z)};
    p.Scale = TVectorRecord{OpLine, factor(2 * a, e.Min.X, e.Max.X),
                            factor(2 * b, e.Min.Y, e.Max.Y), factor(height, e.Min.Z, e.Max.Z)};
    p.Angle = float(angle);
    // Comes last because the centring is given the placement with its scale and angle already set.
    p.Position = CentredReliefPosition(p, e);
    return p;
}

TSculptStamp MakeSculptStamp(std::string_view reliefFile, const TExtentsPair& extents,
                             TProgress& progress) {
    // The file name is copied into the stamp because the view may end before it; progress is held
    // by reference and must outlive the stamp.
    return [file = std::string(reliefFile), extents,
            &progress](TGeneratorGrid& grid, double x, double y, double z, double a, double b,
                       double height, double angle) {
        const TReliefPlacement p = SculptStampPlacement(extents, x, y, z, a, b, height, angle);
        switch (RasterizePlacedRelief(grid, p, extents, file, progress)) {
        case TReliefKernelError::None:
            return TSculptError::None;
        case TReliefKernelError::Cancelled:
            return TSculptError::Cancelled;
        default:
            return TSculptError::BadStampRelief;
        }
    };
}

TSculptError RasterizeSculpt(const std::vector<TVectorRecord>& records, const TSculptSettings& s,
                             TGeneratorGrid& grid, const TGeneratorGrid* relief,
                             const TSculptStamp& stamp, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    float step = s.Step;
    // The default of -1 ends up here: a grid with a pitch of 0.1 both ways is sampled every 0.2
    // mm.
    if (step < kMinStep) step = h.PitchX + h.PitchY;
    std::vector<TSculptPoint> samples;
    if (ResampleSculptPaths(records, step, samples) != TSculptError::None)
        return TSculptError::TooFewRecords;
    // Calling an empty std::function would throw, so the missing stamp is reported first.
    if (s.Method == SculptStamp && !stamp) return TSculptError::NoReliefFile;
    if (s.Method == SculptSmooth) {
        if (s.SmoothFactor < kMinSmoothFactor) return TSculptError::RadiusTooSmall;
        if (relief == nullptr || relief->Rows != grid.Rows || relief->Columns != grid.Columns)
            return TSculptError::NoRelief;
    }
    // An empty grid is no error, but the marks divide by the pitches and the Z step. The setting
    // checks above come first, so wrong settings are reported even then.
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0) || !(h.ZStep > 0))
        return TSculptError::None;
    const bool crest = s.Method == SculptMirror || s.Method == SculptSmooth;
    const float rotation = crest ? std::clamp(s.Rotation, -180.0f, 180.0f) : s.Rotation;
    // The optional lets the scope start only for the crest methods yet last until the function
    // returns, early returns included.
    std::optional<TArcResolutionScope> arcs;
    if (crest) arcs.emplace(kMarkArcResolution);
    TProfileCache profiles;
    TPercentProgress percent;
    StartPercentProgress(percent, progress, 0, double(samples.size()));
    for (size_t k = 0; k < samples.size(); ++k) {
        const TSculptPoint& p = samples[k];
        if (p.Op != OpLine) continue;
        StepPercentProgress(percent, progress, double(k));
        // Only the size of Z counts, so -2 scales like 2, and a path at Z = 0 scales by 0.01
        // rather than wiping the mark out.
        const float z = std::max(std::fabs(p.Z), kMinZFactor);
        // Fresh copies for each sample, so the Z factors do not pile up along the path.
        float a = s.HalfWidth, b = s.HalfLength, height = s.Height, base = s.BaseHeight;
        if (s.ZMode == SculptZExtent) {
            a *= z;
            b *= z;
            height *= z;
        } else if (s.ZMode == SculptZHeight) {
            height *= z;
        } else if (s.ZMode == SculptZBase) {
            base *= z;
        }
        // MarkPoint and SculptCrestHeight divide by both half axes.
        if (!(a > 0) || !(b > 0)) continue;
        double rot = double(rotation) * kPi / 180;
        // The setting is in degrees and was converted above; the sample's direction is already in
        // radians.
        if (s.FollowPath == 1) rot += p.Direction;
        bool going = true;
        switch (s.Method) {
        case SculptPoint:
            going = MarkPoint(grid, profiles.Get(s, b, height), p.X, p.Y, a, b, base, progress);
            break;
        case SculptStamp: {
            const TSculptError e = stamp(grid, p.X, p.Y, base, a, b, height, rot);
            if (e != TSculptError::None) return e;
            // The stamp can return None although the user cancelled meanwhile, so progress is
            // asked again.
            going = !progress.Cancelled();
            break;
        }
        case SculptMirror:
        case SculptSmooth:
            // The profile's length is fixed at 1 here and a and b carry the size, so only a change
            // of height rebuilds it.
            going = MarkCrest(grid, profiles.Get(s, 1, height), p.X, p.Y, a, b, rot, s.CrestX,
                              s.CrestY, base, progress);
            break;
        default:
            break;
        }
        if (!going) return TSculptError::Cancelled;
    }
    if (s.Method == SculptSmooth) {
        // The grid goes in as the mask and comes out as the smoothed relief. The pointer was
        // checked before the marks were made.
        const TGeneratorInputError e =
            SmoothReliefByMaskHeight(*relief, grid, kSmoothingWeights, s.SmoothFactor, 1, progress);
        if (e == TGeneratorInputError::Cancelled) return TSculptError::Cancelled;
    }
    return TSculptError::None;
}

} // namespace vumo
