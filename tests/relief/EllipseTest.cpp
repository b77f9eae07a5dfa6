// The ellipsoid cap at the grid points against the ellipsoid itself: the spherical dome and dish
// with their base circle, the half ellipsoid with its height held below the radius, the base
// height and the keeping of higher values, a centre beside or far off the relief, and a cancel.
#include "relief/generators/Ellipse.h"

#include "tests/relief/GeneratorGrids.h"

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;

struct TCapCase {
    const char* Name;
    float Height, RadiusX, RadiusY;
};

// The height of the cap's surface above the base plane at (dx, dy) from the centre, for the
// ellipsoid x²/a² + (y² + z²)/b² = 1 cut at |h|; negative where the cap does not reach.
double CapSurface(double dx, double dy, double h, double a, double b) {
    const double u = (dx * b / a) * (dx * b / a) + dy * dy;
    if (u >= b * b) return -1;
    const double inner = std::sqrt(b * b - u);
    if (h < 0) return inner - (b - std::fabs(h)); // dome: above the cut
    const double z = b - inner;                   // dish: the lower sheet
    return z <= h ? z : -1;
}

// The cap's base: the ellipse where the cut plane meets the ellipsoid.
double BaseRadiusY(double h, double b) {
    const double c = b - std::fabs(h);
    return std::sqrt(b * b - c * c);
}

TEST(EllipsoidCap, PointsLieOnTheEllipsoidAndInsideTheBase) {
    const TCapCase cases[] = {
        {"dome of 2 on radius 10", -2, 10, 10},
        {"dish of 2 on radius 10", 2, 10, 10},
        {"half ellipsoid 40 by 20", -10, 20, 10},
        {"flat dome on an ellipse", -1.5f, 6, 12},
    };
    for (const TCapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const float cx = 25.1f, cy = 24.7f, pitch = 0.25f;
        TGeneratorGrid g = EmptyGeneratorGrid(200, 200, pitch, 0, 0, kZStep);
        TNoProgress progress;
        ASSERT_EQ(RasterizeEllipsoidCap(g, cx, cy, c.Height, c.RadiusX, c.RadiusY, 0, progress),
                  TGeneratorInputError::None);
        // The height the kernel holds below the radii.
        const double h = std::fabs(c.Height) < c.RadiusY - 0.0001
                             ? double(c.Height)
                             : std::copysign(double(c.RadiusY) - 0.0002, double(c.Height));
        const double my = BaseRadiusY(h, c.RadiusY), mx = my * c.RadiusX / c.RadiusY;
        int32_t set = 0, inside = 0;
        double highest = 0;
        for (int32_t r = 0; r < g.Rows; ++r)
            for (int32_t k = 0; k < g.Columns; ++k) {
                const double dx = k * pitch - cx, dy = r * pitch - cy;
                const double e = (dx / mx) * (dx / mx) + (dy / my) * (dy / my);
                const int16_t v = g.Row(r)[k];
                const double z = CapSurface(dx, dy, h, c.RadiusX, c.RadiusY);
                if (e < 0.98 && z > kZStep) ++inside;
                if (v == kEmptyReliefHeight) {
                    // Only points on the base rim (or the dish's centre) may stay empty inside.
                    EXPECT_FALSE(e < 0.98 && z > kZStep) << r << "," << k;
                    continue;
                }
                ++set;
                EXPECT_LE(e, 1.0 + 1e-4) << "outside the base at " << r << "," << k;
                EXPECT_NEAR(v * kZStep, z, kZStep) << r << "," << k;
                highest = std::max(highest, v * double(kZStep));
            }
        EXPECT_GT(inside, 100);
        EXPECT_GE(set, inside);
        EXPECT_NEAR(highest, std::fabs(h), 0.05);
        EXPECT_LE(highest, std::fabs(h) + kZStep);
    }
}

TEST(EllipsoidCap, TheSphericalCapHasItsBaseCircle) {
    // Height 2 on radius 10: base radius sqrt(100 - 64) = 6; the dish is 0 at the centre and 2
    // at the rim.
    for (const float height : {-2.0f, 2.0f}) {
        TGeneratorGrid g = EmptyGeneratorGrid(81, 81, 0.25f, 0, 0, kZStep);
        TNoProgress progress;
        RasterizeEllipsoidCap(g, 10, 10, height, 10, 10, 0, progress);
        double reach = 0;
        for (int32_t r = 0; r < g.Rows; ++r)
            for (int32_t k = 0; k < g.Columns; ++k)
                if (g.Row(r)[k] != kEmptyReliefHeight)
                    reach = std::max(reach, std::hypot(k * 0.25 - 10, r * 0.25 - 10));
        EXPECT_LE(reach, 6.0);
        EXPECT_GT(reach, 5.75);
        const int16_t centre = g.Row(40)[40], rim = g.Row(40)[40 + 23]; // 5.75 from the centre
        if (height < 0) {
            EXPECT_NEAR(centre * kZStep, 2.0, kZStep);
            EXPECT_NEAR(rim * kZStep, std::sqrt(100 - 5.75 * 5.75) - 8, kZStep);
        } else {
            EXPECT_EQ(centre, kEmptyReliefHeight);
            EXPECT_NEAR(rim * kZStep, 10 - std::sqrt(100 - 5.75 * 5.75), kZStep);
        }
    }
}

TEST(EllipsoidCap, BaseHeightIsAddedAndHigherValuesStay) {
    const int16_t fill = 1500; // 1.5 mm
    TGeneratorGrid raised = FilledGeneratorGrid(41, 41, 0.5f, 0.5f, kZStep, fill);
    TGeneratorGrid plain = EmptyGeneratorGrid(41, 41, 0.5f, 0, 0, kZStep);
    TNoProgress progress;
    RasterizeEllipsoidCap(raised, 10, 10, -2, 10, 10, 0.5f, progress);
    RasterizeEllipsoidCap(plain, 10, 10, -2, 10, 10, 0, progress);
    int32_t kept = 0, lifted = 0;
    for (size_t i = 0; i < plain.Cells.size(); ++i) {
        const int16_t cap = plain.Cells[i];
        if (cap == kEmptyReliefHeight) {
            EXPECT_EQ(raised.Cells[i], fill);
            continue;
        }
        const int32_t withBase = cap + 500;
        EXPECT_NEAR(raised.Cells[i], std::max<int32_t>(withBase, fill), 1);
        (withBase > fill ? lifted : kept)++;
    }
    EXPECT_GT(lifted, 0);
    EXPECT_GT(kept, 0);
}

TEST(EllipsoidCap, OnlyTheReliefsOwnPointsAreTouched) {
    // A relief 0..20 x 0..20 against a large one reaching past it: the cap on the small one is
    // the large one's cap cut to it, for centres beside, below, above and far off the relief.
    const float pitch = 0.5f;
    const struct {
        float X, Y;
    } centres[] = {{-3, 10}, {10, -4}, {24, 17}, {-2.5f, 22.5f}, {100, 100}, {10, 40}};
    for (const auto& at : centres) {
        SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
        TGeneratorGrid small = EmptyGeneratorGrid(41, 41, pitch, 0, 0, kZStep);
        TGeneratorGrid large = EmptyGeneratorGrid(441, 441, pitch, -100, -100, kZStep);
        TNoProgress progress;
        RasterizeEllipsoidCap(small, at.X, at.Y, -2, 10, 10, 0, progress);
        RasterizeEllipsoidCap(large, at.X, at.Y, -2, 10, 10, 0, progress);
        int32_t set = 0;
        for (int32_t r = 0; r < small.Rows; ++r)
            for (int32_t k = 0; k < small.Columns; ++k) {
                EXPECT_EQ(small.Row(r)[k], large.Row(r + 200)[k + 200]) << r << "," << k;
                set += small.Row(r)[k] != kEmptyReliefHeight;
            }
        const double nearest =
            std::hypot(std::max({0.0f, -at.X, at.X - 20}), std::max({0.0f, -at.Y, at.Y - 20}));
        EXPECT_EQ(set > 0, nearest < 5.5);
    }
}

TEST(EllipsoidCap, NothingForNoHeightOrRadius) {
    for (const float v : {0.0f, -0.0f}) {
        TGeneratorGrid g = EmptyGeneratorGrid(21, 21, 1, 0, 0, kZStep);
        TNoProgress progress;
        RasterizeEllipsoidCap(g, 10, 10, v, 5, 5, 0, progress);
        RasterizeEllipsoidCap(g, 10, 10, -1, v, 5, 0, progress);
        RasterizeEllipsoidCap(g, 10, 10, -1, 5, v, 0, progress);
        for (const int16_t c : g.Cells) EXPECT_EQ(c, kEmptyReliefHeight);
    }
}

TEST(EllipseValues, EditsKeepTheCapBelowTheRadii) {
    TEllipseValues v{-2, 10, 10};
    SetEllipseShownHeight(v, 12); // a dome of 12: both radii raised past it
    EXPECT_EQ(v.Height, -12.0f);
    EXPECT_NEAR(v.RadiusX, 12.001f, 1e-5);
    EXPECT_NEAR(v.RadiusY, 12.001f, 1e-5);
    SetEllipseRadiusX(v, 6); // the height lowered below the new radius, its sign kept
    EXPECT_EQ(v.RadiusX, 6.0f);
    EXPECT_NEAR(v.Height, -5.999f, 1e-4);
    SetEllipseRadiusY(v, 20); // a larger radius leaves the height
    EXPECT_NEAR(v.Height, -5.999f, 1e-4);
    SetEllipseRadii(v, 3); // both moved by -3, the height below the smaller
    EXPECT_EQ(v.RadiusX, 3.0f);
    EXPECT_EQ(v.RadiusY, 17.0f);
    EXPECT_NEAR(v.Height, -2.999f, 1e-4);
    SetEllipseRadii(v, -5); // never below a thousandth
    EXPECT_NEAR(v.RadiusX, 0.001f, 1e-6);
    EXPECT_GE(v.RadiusY, 0.001f);
    EXPECT_LE(std::fabs(v.Height), v.RadiusX);
    TEllipseValues dish{4, 1, 9};
    RaiseEllipseRadii(dish);
    EXPECT_NEAR(dish.RadiusX, 4.001f, 1e-5);
    EXPECT_EQ(dish.RadiusY, 9.0f);
}

TEST(EllipseValues, OkCutsAHeightThatReachesARadius) {
    const struct {
        TEllipseValues In;
        TEllipseFit Fit;
        float Height;
    } cases[] = {
        {{-2, 10, 10}, TEllipseFit::Fits, -2},
        {{-12, 10, 8}, TEllipseFit::Cut, -7.999f},
        {{5, 4, 9}, TEllipseFit::Cut, 3.999f},
        {{0.0005f, 0.0004f, 5}, TEllipseFit::Nothing, 0.0005f},
        {{-3, 0, 5}, TEllipseFit::Nothing, -3},
    };
    for (const auto& c : cases) {
        TEllipseValues v = c.In;
        EXPECT_EQ(FitEllipseForOk(v), c.Fit) << c.In.Height;
        EXPECT_NEAR(v.Height, c.Height, 1e-4) << c.In.Height;
    }
}

TEST(EllipseValues, OutlineIsTheCapsBaseEllipse) {
    // Height 2 on radius Y 10: base half-axis 6 in Y, 6 x 15 / 10 = 9 in X.
    for (const float scale : {0.5f, 4.0f, 100.0f}) {
        const std::vector<TH2RRecord> p = EllipseCapOutline(30, 20, 15, 10, -2, scale);
        const double n = std::min(6.0 * scale / 5, 28.0);
        ASSERT_EQ(p.size(), size_t(std::lround(2 * std::numbers::pi * n) + 1)) << scale;
        EXPECT_EQ(p.front().Op, OpMove);
        EXPECT_NEAR(p.front().X, 39, 1e-4);
        EXPECT_EQ(+p.back().X, +p.front().X);
        EXPECT_EQ(+p.back().Y, +p.front().Y);
        for (const TH2RRecord& q : p)
            EXPECT_NEAR(std::pow((q.X - 30) / 9, 2) + std::pow((q.Y - 20) / 6, 2), 1, 1e-4);
    }
    EXPECT_TRUE(EllipseCapOutline(0, 0, 10, 10, 0, 4).empty());
    EXPECT_TRUE(EllipseCapOutline(0, 0, 0, 10, 1, 4).empty());
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t asks) : left_(asks) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return --left_ < 0; }

  private:
    int32_t left_;
};

TEST(EllipsoidCap, CancelKeepsTheRowsDone) {
    // The cap's top row is y = 16 (row 32); asked after every row, the third ask stops it.
    TGeneratorGrid whole = EmptyGeneratorGrid(41, 41, 0.5f, 0, 0, kZStep);
    TGeneratorGrid part = whole;
    TNoProgress all;
    TCancelAfter progress(2);
    RasterizeEllipsoidCap(whole, 10, 10, -2, 10, 10, 0, all);
    EXPECT_EQ(RasterizeEllipsoidCap(part, 10, 10, -2, 10, 10, 0, progress),
              TGeneratorInputError::Cancelled);
    for (int32_t r = 0; r < part.Rows; ++r)
        for (int32_t k = 0; k < part.Columns; ++k)
            EXPECT_EQ(part.Row(r)[k], r >= 30 ? whole.Row(r)[k] : kEmptyReliefHeight)
                << r << "," << k;
    EXPECT_NE(part.Row(30)[20], kEmptyReliefHeight);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
