/*
 * Builds the small motifs and elements of an ornament around a given centre and raises them on a
 * relief grid. Stroke motifs are written in cell units, turned and scaled about that centre and
 * swept with a profile. Flowers, stars, bosses and bands are closed contours placed the same way
 * and then filled, either by distance from the contour or by row and column sections; the dome is
 * a cap made directly from its half axes. An element too small to draw counts as done and leaves
 * the grid alone. Flattening an ellipse changes the shared arc resolution setting for the length
 * of the call.
 */
#include "relief/generators/OrnamentElements.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Geometry.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/ContourDistance.h"
#include "relief/generators/Ellipse.h"
#include "relief/generators/MirrorSection.h"
#include "relief/generators/ProfileSweep.h"
#include "relief/generators/ShapeOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace vumo {

namespace {

constexpr float kTwoThirds = 2.0f / 3.0f; // 0.667: the T, I, Z, N, square and chevron corners
constexpr float kSixth = 1.0f / 6.0f;
constexpr float kFiveSixths = 5.0f / 6.0f;
constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kHalfRoot2 = std::numbers::sqrt2_v<float> / 2; // 0.707

// A closed path around the full ellipse about (cx, cy): a move to its point at angle 0, then the
// arc's points, flattened with the arc resolution setting at `resolution` for the call.
void AppendFullEllipse(std::vector<TVectorRecord>& out, float cx, float cy, float rx, float ry,
                       int16_t resolution) {
    out.push_back({OpMove, cx + rx, cy, 0});
    // A fixed buffer for the arc's points; n says how many were written, and just those are copied
    // to the path.
    std::array<TVectorRecord, kMaxCurvePoints> arc;
    int16_t n = 0;
    // AppendArcPoints is not given a resolution, so the shared setting is swapped around the call
    // and put back for the rest of the program.
    const int16_t setting = Geo.ArcResolution;
    Geo.ArcResolution = resolution;
    AppendArcPoints(arc.data(), n, cx + rx, cy, 0, rx, ry, 0, kTwoPiF);
    Geo.ArcResolution = setting;
    out.insert(out.end(), arc.begin(), arc.begin() + n);
}

// Writes paths in cell units: a point (u, v) lies at (cx + u x unitX, cy + v x unitY).
class TMotifPen {
  public:
    TMotifPen(std::vector<TVectorRecord>& out, float cx, float cy, float unitX, float unitY)
        : out_(out), cx_(cx), cy_(cy), ux_(unitX), uy_(unitY) {}
    // Each call begins a new stroke: the first point is a move, the rest are lines. With cx = 10
    // and unitX = 4 the value u = -0.5 lies at x = 8.
    void Path(std::initializer_list<std::pair<float, float>> points) {
        uint8_t op = OpMove;
        for (const auto& [u, v] : points) {
            out_.push_back({op, cx_ + u * ux_, cy_ + v * uy_, 0});
            op = OpLine;
        }
    }
    // A stroke of no length: a move and a line to the same point. Its round form comes from the
    // round ends that SweepOrnamentMotif sets.
    void Dot(float u, float v) { Path({{u, v}, {u, v}}); }
    // A full ellipse of the half-axes (in cell units), flattened at the arc resolution 5, which
    // keeps the motif's vertices, each swept with a round cap, few.
    void Ellipse(float ru, float rv) { AppendFullEllipse(out_, cx_, cy_, ru * ux_, rv * uy_, 5); }

  private:
    // A reference, so the list must outlive the pen; two pens on one list add to the same motif.
    std::vector<TVectorRecord>& out_;
    float cx_, cy_, ux_, uy_;
};

// The basket weave: per quadrant strokes at the offsets from the axes, each from `from` to `to`
// away from the other axis; verticals in the lower left and upper right quadrants, horizontals in
// the other two.
void BasketWeave(TMotifPen& pen, std::initializer_list<float> offsets, float from, float to) {
    // Four strokes per offset. The offsets 0.75 and 0.25 from 0.25 to 0.75 give eight strokes,
    // each 0.5 long.
    for (const float o : offsets) {
        pen.Path({{-o, -from}, {-o, -to}}); // lower left, vertical
        pen.Path({{from, -o}, {to, -o}});   // lower right, horizontal
        pen.Path({{-from, o}, {-to, o}});   // upper left, horizontal
        pen.Path({{o, from}, {o, to}});     // upper right, vertical
    }
}

// One stroke of two legs meeting at (tip, 0). With tip greater than back, as in the calls below,
// it points towards +u.
void Chevron(TMotifPen& pen, float back, float tip, float half) {
    pen.Path({{back, half}, {tip, 0}, {back, -half}});
}

} // namespace

std::vector<TVectorRecord> BuildOrnamentMotif(int16_t kind, float cx, float cy, float w, float h) {
    std::vector<TVectorRecord> out;
    // An unknown kind gives an empty list, which SweepOrnamentMotif takes as nothing to draw.
    if (kind < 1 || kind > kOrnamentMotifKinds) return out;
    // Kinds 8-34 are drawn in a cell of twice the size, in units of its half; kinds 1-7 in units
    // of the cell itself, their diagonals in units of the cell over sqrt 2.
    float unitX = w, unitY = h;
    // Doubling and halving cancel out in the unit: w = 10 gives a cell of 20 and a unit of 10, so
    // a stroke ending at 5/6 ends 8.33 from the centre.
    if (kind >= 8) {
        w *= 2, h *= 2;
        unitX = w / 2, unitY = h / 2;
    } else if (kind == 3 || kind == 4 || kind == 6 || kind == 7) {
        // Keeps diagonal arms as long as straight ones: for w = h = 10 the unit is 7.07, and the
        // corner (1, 1) lies 10 from the centre.
        unitX = w / std::numbers::sqrt2_v<float>;
        unitY = h / std::numbers::sqrt2_v<float>;
    }
    TMotifPen pen(out, cx, cy, unitX, unitY);
    TMotifPen straight(out, cx, cy, w, h); // the horizontal and vertical strokes of kind 5 and 7
    switch (kind) {
    case 1:
        pen.Path({{1, 0}, {-1, 0}});
        break;
    case 2:
        pen.Path({{0, 1}, {0, -1}});
        break;
    case 3:
        pen.Path({{1, 1}, {-1, -1}});
        break;
    case 4:
        pen.Path({{-1, 1}, {1, -1}});
        break;
    case 5:
        pen.Path({{1, 0}, {-1, 0}});
        pen.Path({{0, 1}, {0, -1}});
        break;
    case 6:
        pen.Path({{1, 1}, {-1, -1}});
        pen.Path({{-1, 1}, {1, -1}});
        break;
    case 7:
        // Drawn with the other pen because this kind's own unit is already divided by sqrt 2,
        // which would leave the straight arms shorter than the diagonals.
        straight.Path({{1, 0}, {-1, 0}});
        straight.Path({{0, 1}, {0, -1}});
        pen.Path({{1, 1}, {-1, -1}});
        pen.Path({{-1, 1}, {1, -1}});
        break;
    case 8:
        // One stroke per quadrant, each 2/3 long and centred 0.5 from the other axis; the
        // directions alternate as in BasketWeave.
        pen.Path({{-0.5f, -kFiveSixths}, {-0.5f, -kSixth}});
        pen.Path({{kSixth, -0.5f}, {kFiveSixths, -0.5f}});
        pen.Path({{-kFiveSixths, 0.5f}, {-kSixth, 0.5f}});
        pen.Path({{0.5f, kSixth}, {0.5f, kFiveSixths}});
        break;
    case 9:
        BasketWeave(pen, {0.75f, 0.25f}, 0.25f, 0.75f);
        break;
    case 10:
        // Three offsets make twelve strokes, and the spacing of 1/3 is the same between neighbours
        // and across the axes.
        BasketWeave(pen, {kSixth, 0.5f, kFiveSixths}, kSixth, kFiveSixths);
        break;
    case 11:
    case 12:
        pen.Path({{-kTwoThirds, kTwoThirds}, {kTwoThirds, kTwoThirds}});
        pen.Path({{0, kTwoThirds}, {0, -kTwoThirds}});
        // The two kinds differ by this lower bar alone, which turns the T into an I.
        if (kind == 12) pen.Path({{-kTwoThirds, -kTwoThirds}, {kTwoThirds, -kTwoThirds}});
        break;
    case 13:
        pen.Path({{-kTwoThirds, kTwoThirds},
                  {kTwoThirds, kTwoThirds},
                  {-kTwoThirds, -kTwoThirds},
                  {kTwoThirds, -kTwoThirds}});
        break;
    case 14:
        // The Z of kind 13 with its start repeated at the end, which closes the path; the two
        // slanting lines cross at the centre.
        pen.Path({{-kTwoThirds, kTwoThirds},
                  {kTwoThirds, kTwoThirds},
                  {-kTwoThirds, -kTwoThirds},
                  {kTwoThirds, -kTwoThirds},
                  {-kTwoThirds, kTwoThirds}});
        break;
    case 15:
        // Two strokes each way, crossing at the four points 0.25 from both axes.
        pen.Path({{-0.75f, 0.25f}, {0.75f, 0.25f}});
        pen.Path({{-0.75f, -0.25f}, {0.75f, -0.25f}});
        pen.Path({{0.25f, 0.75f}, {0.25f, -0.75f}});
        pen.Path({{-0.25f, 0.75f}, {-0.25f, -0.75f}});
        break;
    case 16:
        pen.Path({{-kTwoThirds, -kTwoThirds},
                  {-kTwoThirds, kTwoThirds},
                  {kTwoThirds, -kTwoThirds},
                  {kTwoThirds, kTwoThirds}});
        break;
    case 17:
        pen.Path({{-kTwoThirds, -kTwoThirds},
                  {-kTwoThirds, kTwoThirds},
                  {kTwoThirds, -kTwoThirds},
                  {kTwoThirds, kTwoThirds},
                  {-kTwoThirds, -kTwoThirds}});
        break;
    case 18:
    case 20:
        // The fifth point repeats the first, because a path is closed just by returning to its
        // start.
        pen.Path({{-kTwoThirds, kTwoThirds},
                  {kTwoThirds, kTwoThirds},
                  {kTwoThirds, -kTwoThirds},
                  {-kTwoThirds, -kTwoThirds},
                  {-kTwoThirds, kTwoThirds}});
        if (kind == 20) pen.Dot(0, 0);
        break;
    case 19:
    case 21:
        pen.Path({{0, kTwoThirds},
                  {kTwoThirds, 0},
                  {0, -kTwoThirds},
                  {-kTwoThirds, 0},
                  {0, kTwoThirds}});
        if (kind == 21) pen.Dot(0, 0);
        break;
    case 22:
        // Both arms and the stem meet at (0, 0), so the second path has to start there to join the
        // first.
        pen.Path({{-kTwoThirds, kTwoThirds}, {0, 0}, {kTwoThirds, kTwoThirds}});
        pen.Path({{0, 0}, {0, -kTwoThirds}});
        break;
    case 23:
        pen.Path({{0, kTwoThirds},
                  {kTwoThirds, -kTwoThirds},
                  {-kTwoThirds, -kTwoThirds},
                  {0, kTwoThirds}});
        break;
    case 24: {
        // A nearly regular hexagon: the level sides measure 2 x 4/9 = 0.889, the slanting ones the
        // root of (4/9)^2 + 0.8^2, about 0.915.
        constexpr float a = 4.0f / 9.0f, b = 8.0f / 9.0f, t = 0.8f;
        pen.Path({{-a, t}, {a, t}, {b, 0}, {a, -t}, {-a, -t}, {-b, 0}, {-a, t}});
        break;
    }
    case 25:
    case 28:
        // A radius of sqrt 2 units reaches the corners (1, 1) of the cell; the next two pairs of
        // kinds use 1 and 0.6 units.
        pen.Ellipse(std::numbers::sqrt2_v<float>, std::numbers::sqrt2_v<float>);
        break;
    case 26:
    case 29:
        pen.Ellipse(1, 1);
        break;
    case 27:
    case 30:
        pen.Ellipse(0.6f, 0.6f);
        break;
    case 31: {
        // d is 0.6 x 0.707 = 0.424, so the slanting dots lie on the same circle of 0.6 as the ones
        // on the axes, 45 degrees apart.
        constexpr float r = 0.6f, d = 0.6f * kHalfRoot2;
        for (const auto& [u, v] : {std::pair{r, 0.0f},
                                   {d, d},
                                   {0.0f, r},
                                   {-d, d},
                                   {-r, 0.0f},
                                   {-d, -d},
                                   {0.0f, -r},
                                   {d, -d}})
            pen.Dot(u, v);
        break;
    }
    case 32:
        Chevron(pen, -kOneThird, kOneThird, kTwoThirds);
        break;
    case 33:
        // The first tip and the middle of the opening behind the second both lie at u = 0, so the
        // pair spans -2/3 to 2/3.
        Chevron(pen, -kTwoThirds, 0, kTwoThirds);
        Chevron(pen, 0, kTwoThirds, kTwoThirds);
        break;
    case 34:
        // Three chevrons, each 0.5 deep and starting where the tip of the one before lies: backs
        // at -0.75, -0.25 and 0.25.
        Chevron(pen, -0.75f, -0.25f, kTwoThirds);
        Chevron(pen, -0.25f, 0.25f, kTwoThirds);
        Chevron(pen, 0.25f, 0.75f, kTwoThirds);
        break;
    default:
        break;
    }
    // Kinds 28 to 30 share their ellipses with 25 to 27 in the switch and get the centre dot here.
    if (kind >= 28 && kind <= 30) pen.Dot(0, 0);
    return out;
}

// Turning comes first and scaling second, both about (cx, cy). With unequal factors the order
// matters: the stretch then follows X and Y, not the turned shape.
void RotateScaleRecords(std::vector<TVectorRecord>& records, float cx, float cy, float angle,
                        float scaleX, float scaleY) {
    const TVectorRecord centre{OpMove, cx, cy, 0};
    for (TVectorRecord& r : records) {
        // Records with other operations are left exactly as they are, coordinates included.
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != OpPoint) continue;
        float x = r.X, y = r.Y;
        RotatePoint(x, y, centre, angle);
        // The factor acts on the distance from the centre: with cx = 10 and a factor of 2, x = 13
        // moves to 16 and x = 10 stays.
        r.X = cx + (x - cx) * scaleX;
        r.Y = cy + (y - cy) * scaleY;
    }
}

// Gives one closed path around (cx, cy). The size is the circle's radius, the star's unit or the
// distance of a petal's tip; width and angle matter for the petal alone.
std::vector<TVectorRecord> WriteElementContour(TElementContour shape, float cx, float cy,
                                               float size, float width, float angle) {
    std::vector<TVectorRecord> out;
    switch (shape) {
    case TElementContour::Circle:
        // At half the user's resolution: the boss is small, and its sections cross every edge.
        AppendFullEllipse(out, cx, cy, size, size, int16_t(Geo.ArcResolution / 2));
        break;
    case TElementContour::Star: {
        // The tips on the axes and the corners (0.5, 0.5) both lie 0.707 from the centre, so the
        // outline is that of two overlaid squares. The notches at (0.5, 0.207) lie about 0.541
        // out; for size 10 that is 7.07 and 5.41.
        constexpr float a = kHalfRoot2, b = 0.5f, c = 0.207f;
        constexpr std::array<std::pair<float, float>, 17> points = {{
            {a, 0},
            {b, c},
            {b, b},
            {c, b},
            {0, a},
            {-c, b},
            {-b, b},
            {-b, c},
            {-a, 0},
            {-b, -c},
            {-b, -b},
            {-c, -b},
            {0, -a},
            {c, -b},
            {b, -b},
            {b, -c},
            {a, 0},
        }};
        // The last of the 17 points repeats the first, so the 16 corners form a closed path with a
        // single move.
        for (size_t i = 0; i < points.size(); ++i)
            out.push_back({uint8_t(i == 0 ? OpMove : OpLine), cx + points[i].first * size,
                           cy + points[i].second * size, 0});
        break;
    }
    case TElementContour::Petal: {
        // A triangle with its tip at (0, size) and its base behind the centre: size 10 and width 4
        // give (4, -3.2), (0, 10) and (-4, -3.2). The centre thus lies inside each petal, and the
        // petals of a flower overlap there.
        const std::array<std::pair<float, float>, 4> points = {
            {{width, -0.8f * width}, {0, size}, {-width, -0.8f * width}, {width, -0.8f * width}}};
        const TVectorRecord origin{OpMove, 0, 0, 0};
        for (size_t i = 0; i < points.size(); ++i) {
            float x = points[i].first, y = points[i].second;
            // Turned about the origin before cx and cy are added, so the angle swings the petal
            // around the flower's centre.
            RotatePoint(x, y, origin, angle);
            out.push_back({uint8_t(i == 0 ? OpMove : OpLine), cx + x, cy + y, 0});
        }
        break;
    }
    }
    return out;
}

namespace {

// The elements are small and many: each fills its own few rows on the calling thread.
constexpr int kElementThreads = 1;

// How an element's contour is filled: by each point's nearest distance from the contour, or by
// sections along the rows and the columns (a dome over a round outline).
enum class TContourFill : uint8_t { ByDistance, BySections };

// The contour must already be turned and scaled, since its bounds are taken here and limit the
// fill. Both fills report in their own error types, which are brought down to done, cancelled or
// failed.
TOrnamentEnd FillContour(TContourFill how, std::vector<TVectorRecord> contour,
                         const TProfileCurve& profile, float baseHeight, TGeneratorGrid& grid,
                         TProgress& progress) {
    TExtentsPairH2R bounds{};
    if (GetRecordListBounds(contour.data(), int32_t(contour.size()), bounds) !=
        TGeneratorInputError::None)
        return TOrnamentEnd::Failed;
    if (how == TContourFill::BySections) {
        // The ridge shifts stay 0 and the tilts 1 by default, so the sections are symmetrical
        // about the middle of each span.
        TMirrorSectionSettings settings;
        settings.Direction = MirrorSectionBoth;
        settings.ExtraHeight = baseHeight;
        const TGeneratorInputError e = RasterizeMirrorSectionCore(
            grid, contour, bounds, settings, profile, progress, kElementThreads);
        return e == TGeneratorInputError::None        ? TOrnamentEnd::Done
               : e == TGeneratorInputError::Cancelled ? TOrnamentEnd::Cancelled
                                                      : TOrnamentEnd::Failed;
    }
    TContourDistanceSettings settings;
    // With a step of 1 there are no gaps to interpolate, so no filling pass follows here as it
    // does in RasterizeMirrorSurfaceGrid.
    settings.GapStep = 1;
    settings.Method = 1;
    settings.SurroundFrame = false;
    settings.ExtraHeight = baseHeight;
    const TContourDistanceError e = RasterizeContourDistanceSurface(
        contour, bounds, settings, profile, grid, progress, kElementThreads);
    return e == TContourDistanceError::None        ? TOrnamentEnd::Done
           : e == TContourDistanceError::Cancelled ? TOrnamentEnd::Cancelled
                                                   : TOrnamentEnd::Failed;
}

} // namespace

TOrnamentEnd SweepOrnamentMotif(int16_t kind, const TProfileCurve& profile,
                                const TOrnamentPlacement& at, TGeneratorGrid& grid,
                                TProgress& progress) {
    // Nothing to draw is not a failure: the ornament can go on with its next motif.
    if (at.Size < kLeastOrnamentSize || ProfileCurveEmpty(profile)) return TOrnamentEnd::Done;
    std::vector<TVectorRecord> motif = BuildOrnamentMotif(kind, at.X, at.Y, at.Size, at.Size);
    if (motif.empty()) return TOrnamentEnd::Done;
    // The motif was built around the same point, so it turns and grows in place.
    RotateScaleRecords(motif, at.X, at.Y, at.Rotation, at.Scale, at.Scale);
    TSweepSettings settings;
    settings.RoundEnds = true;
    settings.Offset = at.BaseHeight;
    // Just a cancel is told apart; the sweep's other ends count as done.
    return SweepProfileAlongPath(motif.data(), int32_t(motif.size()), profile, settings, grid,
                                 progress) == TSweepEnd::Cancelled
               ? TOrnamentEnd::Cancelled
               : TOrnamentEnd::Done;
}

TProfileCurve RoundElementSlopeProfile(float size) {
    // A slope rising from the contour (the shape turned over) at 60 degrees from the vertical up
    // to 5 x size, which no point of a flower or star of that size reaches: the element is a
    // pyramid of 30-degree flanks.
    TProfileShape shape{};
    shape.Kind = 1;
    shape.Flip = 1;
    // For size 10 the slope rises to 50 over a run of 50 x tan 60, about 87. A point 3 inside the
    // contour gets 3 x tan 30, about 1.73.
    shape.Height = 5 * size;
    shape.Angle = 60;
    std::vector<TH2RRecord> points;
    // The curve builder takes plane records, so just the operation, X and Y are carried over.
    for (const TVectorRecord& r : BuildProfileShapePoints(shape, 50))
        points.push_back(TH2RRecord{r.Op, r.X, r.Y});
    TProfileCurve curve;
    BuildProfileCurve(points, curve, 1, 1);
    return curve;
}

// fx and fy are used separately by the dome alone; the other kinds scale by fx in both directions.
TOrnamentEnd RasterizeRoundElement(int16_t kind, const TOrnamentPlacement& at, float fx, float fy,
                                   TGeneratorGrid& grid, TProgress& progress) {
    const float s = at.Size;
    if (s < kLeastOrnamentSize || kind < 1 || kind > kRoundElementKinds) return TOrnamentEnd::Done;
    // With s = 10, fx = 1 and fy = 0.5 the half axes are 10 and 5, and the value passed before
    // them is -4.999, a thousandth above minus the smaller one.
    if (kind == 1) {
        // The dome keeps its axes along X and Y: the rotation does not turn it.
        switch (RasterizeEllipsoidCap(grid, at.X, at.Y, 0.001f - s * std::min(fx, fy), s * fx,
                                      s * fy, at.BaseHeight, progress)) {
        case TGeneratorInputError::None:
            return TOrnamentEnd::Done;
        case TGeneratorInputError::Cancelled:
            return TOrnamentEnd::Cancelled;
        default:
            return TOrnamentEnd::Failed;
        }
    }
    // Takes the contour by value and hands back the changed copy, so a freshly built outline can
    // go straight through it into FillContour.
    auto placed = [&](std::vector<TVectorRecord> contour) {
        RotateScaleRecords(contour, at.X, at.Y, at.Rotation, fx, fx);
        return contour;
    };
    switch (kind) {
    case 2: {
        // Filled by sections both ways, whose geometric mean rounds the circle into a dome.
        TProfileCurve boss;
        BuildProfileCurveFromShape(5, boss, 1, 1, s, 0);
        return FillContour(TContourFill::BySections,
                           placed(WriteElementContour(TElementContour::Circle, at.X, at.Y, s)),
                           boss, at.BaseHeight, grid, progress);
    }
    case 3:
    case 4: {
        // Built once, because each petal has the same size and differs by its angle alone.
        const TProfileCurve slope = RoundElementSlopeProfile(s);
        const int petals = kind == 3 ? 3 : 5;
        for (int i = 0; i < petals; ++i) {
            // Spreads the petals evenly over the full circle: five give 0, 72, 144, 216 and 288
            // degrees, here in radians.
            const float angle = float(2 * std::numbers::pi * i / petals);
            // Each petal is a fill of its own on the same grid, so heights are measured from that
            // petal's contour and not from the outline of the whole flower.
            const TOrnamentEnd end = FillContour(
                TContourFill::ByDistance,
                placed(WriteElementContour(TElementContour::Petal, at.X, at.Y, s, 0.4f * s, angle)),
                slope, at.BaseHeight, grid, progress);
            // The first cancel or failure ends the element; petals filled before it remain in the
            // grid.
            if (end != TOrnamentEnd::Done) return end;
        }
        return TOrnamentEnd::Done;
    }
    case 5:
        // Uses the same slope as the petals, with heights rising inward from the star's edge.
        return FillContour(TContourFill::ByDistance,
                           placed(WriteElementContour(TElementContour::Star, at.X, at.Y, s)),
                           RoundElementSlopeProfile(s), at.BaseHeight, grid, progress);
    default:
        break;
    }
    return TOrnamentEnd::Done;
}

TOrnamentEnd RasterizeBandElement(int16_t type, const TProfileCurve& profile,
                                  const TOrnamentPlacement& at, TGeneratorGrid& grid,
                                  TProgress& progress) {
    if (at.Size < kLeastOrnamentSize) return TOrnamentEnd::Done;
    std::vector<TVectorRecord> outline = ShapeOutline(type, at.X, at.Y, at.Size, at.Size);
    // A type without an outline draws nothing and counts as done, like an empty motif.
    if (outline.empty()) return TOrnamentEnd::Done;
    RotateScaleRecords(outline, at.X, at.Y, at.Rotation, at.Scale, at.Scale);
    // The outline is not needed after this, so it is moved into the fill instead of being copied.
    return FillContour(TContourFill::ByDistance, std::move(outline), profile, at.BaseHeight, grid,
                       progress);
}

} // namespace vumo
