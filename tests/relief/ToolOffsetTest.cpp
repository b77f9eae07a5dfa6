// The tool-shape offset against a plain reference of its rules (a loop over every pair of points,
// its own tool profile, radius and kernel), for the three routes and modes 0 to 3; the
// shapes checked geometrically (a flat end mill takes the maximum over its disc, a V tool raises a
// cone of slope 1 / tan of its angle, a ball applied whole keeps the sphere along the row); the
// effective radius; wide flat bottoms over rough ground; the errors, the cancel and the
// description; one thread against many; the deepest dip of a line below the exact offset against
// the tip heights sampled along it, and a search for it stopped once past a depth; the closed
// bound of one point's lift over a sloped line against that lift sampled along it; the exact
// offset over a point against every grid point's tip height; the dip between two points of the
// surface with the grid points near both ends passed over; the highest tip along a stretch
// against every grid point's.
#include "relief/machining/ToolOffset.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <span>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TTool {
    float FrS, FWi, FrK, Snr;
};

TToolShape ShapeOf(const TTool& t) {
    TToolShape s;
    s.TipRadius = t.FrS;
    s.FlankAngle = t.FWi;
    s.BallRadius = t.FrK;
    s.CutterRadius = t.Snr;
    return s;
}

// ---- The reference: the rules written out plainly -----------------------------------------------

double RefProfile(double r, const TTool& t) {
    if (r <= t.FrS) return 0;
    if (r > t.Snr) return -1;
    if (t.FrK <= 0) return t.FWi == 0 ? 0 : (r - t.FrS) / std::tan(t.FWi * std::numbers::pi / 180);
    double theta = (90 - double(t.FWi)) * std::numbers::pi / 180;
    const double ratio = (double(t.Snr) - t.FrS) / t.FrK;
    if (ratio < 1 && std::asin(ratio) < theta) theta = std::asin(ratio);
    const double rt = t.FrS + t.FrK * std::sin(theta);
    if (r <= rt)
        return t.FrK - std::sqrt(std::max(0.0, double(t.FrK) * t.FrK - (r - t.FrS) * (r - t.FrS)));
    return t.FrK + std::tan(theta) * (r - t.FrS) - t.FrK / std::cos(theta);
}

float RefRadius(const TTool& t, double range) {
    double R = t.FrS, b = 0;
    if (t.FrK > 0) {
        const double d = (double(t.Snr) - t.FrS) / t.FrK;
        double theta = (90 - double(t.FWi)) * std::numbers::pi / 180;
        if (d < 1) theta = std::min(theta, std::asin(std::max(d, 0.0)));
        b = (1 - std::cos(theta)) * t.FrK;
        if (b > range)
            return float(std::min<double>(
                t.Snr,
                t.FrS + std::sqrt(double(t.FrK) * t.FrK - (t.FrK - range) * (t.FrK - range))));
        R = t.FrS + t.FrK * std::sin(theta);
    }
    if (t.FWi > 0) R += std::tan(t.FWi * std::numbers::pi / 180) * (range - b);
    return float(std::min<double>(R, t.Snr));
}

// The grid of either kind as values of one type.
template <class T> using TValues = std::vector<std::vector<T>>;

template <class T>
TValues<T> RefOffset(const TValues<T>& source, const TReliefHeader& h, TToolOffsetRoute route,
                     int mode, TTool t) {
    const bool isFloat = route == TToolOffsetRoute::Float;
    const double range =
        isFloat ? double(h.ZMax) - h.ZMin : (double(h.MaxHeight) - h.MinHeight) * h.ZStep;
    t.Snr = std::min(t.Snr, RefRadius(t, range));
    auto half = [&](float pitch) {
        int n = int(2.0 * t.Snr / pitch);
        if (n % 2 == 0) ++n;
        return n / 2;
    };
    const int hx = half(h.PitchX), hy = half(h.PitchY);
    const double outside = isFloat ? 9999.0 : 31767.0;
    auto K = [&](int dy, int dx) {
        const double p = RefProfile(std::hypot(dx * double(h.PitchX), dy * double(h.PitchY)), t);
        if (p < 0) return outside;
        const double v = isFloat ? double(float(p)) : std::nearbyint(p / h.ZStep);
        return v < outside ? v : outside;
    };
    // Which offsets (dy, dx), with their mirror images, a stage visits.
    using TVisit = std::function<bool(int, int)>;
    std::vector<TVisit> stages;
    if (mode <= 1) {
        const int count = std::max(hx, hy);
        std::vector<std::pair<int, int>> set;
        for (int k = 1; k <= count; ++k) {
            const int dx = int(std::nearbyint(float(k * hx) / float(count)));
            const int dy = int(std::nearbyint(float(k * hy) / float(count)));
            set.push_back({0, dx});
            set.push_back({dy, 0});
            if (mode == 1) set.push_back({dy, dx});
        }
        stages.assign(1, [set](int dy, int dx) {
            for (auto [y, x] : set)
                if (std::abs(dy) == y && std::abs(dx) == x) return true;
            return false;
        });
    } else if (route == TToolOffsetRoute::Converted && mode == 3) {
        stages = {[](int, int dx) { return dx == 0; }, [](int dy, int) { return dy == 0; }};
    } else {
        stages.assign(1, [](int, int) { return true; });
    }
    TValues<T> v = source;
    const int rows = int(v.size()), cols = int(v[0].size());
    for (const TVisit& visits : stages) {
        TValues<T> w = v;
        for (int a = 0; a < rows; ++a)
            for (int c = 0; c < cols; ++c)
                for (int qa = 0; qa < rows; ++qa)
                    for (int qc = 0; qc < cols; ++qc) {
                        const int dy = qa - a, dx = qc - c;
                        if ((dy == 0 && dx == 0) || std::abs(dy) > hy || std::abs(dx) > hx ||
                            !visits(dy, dx))
                            continue;
                        const double k = K(std::abs(dy), std::abs(dx));
                        if (!(k < outside)) continue;
                        if constexpr (std::is_same_v<T, float>) {
                            const float cand = v[size_t(qa)][size_t(qc)] - float(k);
                            if (cand > w[size_t(a)][size_t(c)]) w[size_t(a)][size_t(c)] = cand;
                        } else {
                            const int cand = int(v[size_t(qa)][size_t(qc)]) - int(k);
                            if (cand > w[size_t(a)][size_t(c)]) w[size_t(a)][size_t(c)] = T(cand);
                        }
                    }
        v = std::move(w);
    }
    return v;
}

// ---- Fixtures -----------------------------------------------------------------------------------

// A relief of hills, a pit, a steep wall and a few empty points; pitches 0.1 x 0.12 mm, 0.005 mm
// steps.
TRows Landscape() {
    TRows rows = MakeRows(15, 19, [](int r, int c) {
        const double hill = 60 * std::sin(r * 0.7) * std::cos(c * 0.45) + 40;
        const double wall = c >= 13 ? 150 : 0;
        return int(hill + wall - (r == 4 && c == 6 ? 90 : 0));
    });
    rows[2][3] = rows[10][17] = rows[14][0] = rows[0][18] = E;
    return rows;
}

TReliefGrid Int16Grid(const TRows& rows) {
    TReliefGrid g = GridOf(rows, 0.1f, 0.005f);
    g.Header.PitchY = 0.12f;
    return g;
}

TReliefGrid FloatGrid(const TRows& rows) {
    TReliefGrid g;
    g.Header = Int16Grid(rows).Header;
    g.Header.Kind = g.Header.Format = kFloatReliefKind;
    float lo = 1e9f, hi = -1e9f;
    for (const auto& r : rows) {
        g.FloatRows.emplace_back();
        for (int16_t v : r) {
            const float x = v == E ? kEmptyFloatHeight : float(v) * 0.005f;
            g.FloatRows.back().push_back(x);
            if (v != E) lo = std::min(lo, x), hi = std::max(hi, x);
        }
    }
    g.Header.ZMin = lo;
    g.Header.ZMax = hi;
    return g;
}

// The 0.002 mm by which the exact offset counts the cutter wider.
constexpr double kRim = 0.002;

// A stream of numbers from lo to hi (a linear congruential generator: the same from every seed).
struct TRandom {
    uint32_t Seed;
    double operator()(double lo, double hi) {
        Seed = Seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(Seed >> 8) / double(1u << 24);
    }
};

// Ground of random heights below `rough` steps, raised by `step` from row `fromRow` and column
// `fromColumn` on.
TRows RoughGroundWithStep(TRandom& random, int rows, int columns, double rough, int fromRow,
                          int fromColumn, int step) {
    TRows out = MakeRows(rows, columns, [&](int, int) { return int(random(0, rough)); });
    for (int r = fromRow; r < rows; ++r)
        for (int c = fromColumn; c < columns; ++c) out[size_t(r)][size_t(c)] += step;
    return out;
}

// Rough ground 34 x 46 with a step at row 8, column 25 on, and three empty points.
TRows SteppedGroundWithHoles(TRandom& random, double rough) {
    TRows rows = RoughGroundWithStep(random, 34, 46, rough, 8, 25, 900);
    rows[4][5] = rows[20][30] = rows[21][30] = E;
    return rows;
}

// A straight stretch (x0, y0, x1, y1) of random direction and a length from shortest to longest
// (mm), starting at a random place between the grid points (from, from) and (columns, rows),
// rows counted from the bottom.
std::array<float, 4> RandomStretch(TRandom& random, const TReliefHeader& h, double from,
                                   double columns, double rows, double shortest, double longest) {
    const float x0 = float(h.OriginX + random(from, columns) * h.PitchX);
    const float y0 = float(h.OriginY + random(from, rows) * h.PitchY);
    const double length = random(shortest, longest);
    const double angle = random(0, 2 * std::numbers::pi);
    return {x0, y0, float(x0 + length * std::cos(angle)), float(y0 + length * std::sin(angle))};
}

// Calls visit(v, qx, qy) for every grid point that holds a height: the height and the point's
// place in mm from (x0, y0).
template <class F>
void ForEachHeldPoint(const TReliefGrid& g, bool isFloat, double x0, double y0, F visit) {
    const TReliefHeader& h = g.Header;
    for (int r = 0; r < h.Rows; ++r)
        for (int c = 0; c < h.Columns; ++c) {
            const double v = isFloat ? double(g.FloatRows[size_t(r)][size_t(c)])
                                     : double(g.Rows[size_t(r)][size_t(c)]);
            if (isFloat ? !(v > kEmptyFloatHeight) : v <= kEmptyReliefHeight) continue;
            visit(v, h.OriginX + c * h.PitchX - x0, h.OriginY + (h.Rows - 1 - r) * h.PitchY - y0);
        }
}

// The wide flat end mill's bottom is wider than the relief in both directions.
const TTool kBall{0, 0, 0.4f, 0.4f}, kV30{0, 30, 0, 1.0f}, kFlat{0.35f, 0, 0, 0.35f},
    kTaperedBall{0.1f, 20, 0.2f, 0.6f}, kBullNose{0.15f, 0, 0.15f, 0.5f}, kWideBall{0, 0, 3, 3},
    kWideFlat{2.5f, 0, 0, 2.5f};

class TCancelAt final : public TProgress {
  public:
    explicit TCancelAt(int at) : at_(at) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return ++asks_ >= at_; }

  private:
    int at_, asks_ = 0;
};

class ToolOffset : public SessionTest {
  protected:
    TNoProgress none;
    std::string In() const { return Path("IN.TMR").string(); }
    std::string Out() const { return Path("OUT.TMR").string(); }
    bool OutExists() const { return std::filesystem::exists(Path("OUT.TMR")); }

    // The grid's exact offset for the tool, the height step of its route, and the tool as far as
    // it reaches over the relief's whole height range (with the rim the cutter counts wider).
    struct TExactReach {
        double zStep = 0, R = 0;
        TTool reach{};
    };
    void LoadExact(const TReliefGrid& g, bool isFloat, const TTool& t, double rim,
                   TToolOffsetSurface& exact, TExactReach& out) {
        ASSERT_TRUE(WriteAnyReliefGrid(g, In(), false));
        ASSERT_EQ(exact.Load(In(), isFloat ? 128 + kOffsetExact : kOffsetExact, ShapeOf(t)),
                  TToolOffsetError::None);
        const TReliefHeader& h = exact.Header();
        out.zStep = isFloat ? 1.0 : double(h.ZStep);
        const double range =
            isFloat ? double(h.ZMax) - h.ZMin : double(h.MaxHeight - h.MinHeight) * h.ZStep;
        out.reach = t;
        out.reach.Snr = RefRadius(t, range);
        out.R = double(out.reach.Snr) + rim;
    }

    // Runs check on the grid of each route for every tool, the exact offset loaded, each case
    // traced by its name, the tool and the route.
    // The highest tip height over the stretch (x0, y0) - (x1, y1), one point where they are the
    // same, worked out plainly: every grid point at its distance from the stretch with the tool's
    // own profile and the rim; -inf where none is in reach.
    static double PlainHighestTip(const TReliefGrid& g, bool isFloat, const TExactReach& e,
                                  double x0, double y0, double x1, double y1) {
        const double ux = x1 - x0, uy = y1 - y0, l2 = ux * ux + uy * uy;
        double want = -std::numeric_limits<double>::infinity();
        ForEachHeldPoint(g, isFloat, x0, y0, [&](double v, double qx, double qy) {
            const double f = l2 > 0 ? std::clamp((qx * ux + qy * uy) / l2, 0.0, 1.0) : 0;
            const double d = std::hypot(qx - f * ux, qy - f * uy);
            if (d > e.R) return;
            want = std::max(want, v - RefProfile(std::max(0.0, d - kRim), e.reach) / e.zStep);
        });
        return want;
    }

    // How far the line from (x0, y0) at h0 to (x1, y1) at h1 lies below the tip heights of the
    // grid points at most (0 where it never does), worked out plainly: every grid point over the
    // ends of the stretch, where it enters and leaves the cutter, and a dense walk.
    static double PlainDeepestBelow(const TReliefGrid& g, bool isFloat, const TExactReach& e,
                                    float x0, float y0, float h0, float x1, float y1, float h1) {
        const double R = e.R;
        double want = 0;
        ForEachHeldPoint(g, isFloat, x0, y0, [&](double v, double qx, double qy) {
            const double ux = double(x1) - x0, uy = double(y1) - y0;
            const double l2 = ux * ux + uy * uy;
            const double along = qx * ux + qy * uy;
            const double disc = along * along - l2 * (qx * qx + qy * qy - R * R);
            if (disc < 0) return;
            const auto sample = [&](double f) {
                if (!(f >= 0 && f <= 1)) return;
                // At the rim the distance may round past the reach.
                const double d = std::hypot(qx - f * ux, qy - f * uy);
                if (d > R * (1 + 1e-12)) return;
                const double p = RefProfile(std::max(0.0, std::min(d, R) - kRim), e.reach);
                want = std::max(want, v - p / e.zStep - (h0 + f * (double(h1) - h0)));
            };
            // The ends, where the point enters and leaves the reach, and 599 steps between.
            sample(0), sample(1);
            sample((along - std::sqrt(disc)) / l2), sample((along + std::sqrt(disc)) / l2);
            for (int k = 1; k < 600; ++k) sample(k / 600.0);
        });
        return want;
    }

    // Told the depth cared about and that the ends lie at most `ends` under the surface, the
    // search of the line (x0, y0, h0, x1, y1, h1) answers as the whole one, which found got: the
    // same depth past care (counted in past), within care below it (counted in within).
    static void ExpectToldAsTheWholeSearch(const TToolOffsetSurface& exact,
                                           const std::array<float, 6>& l, double got, double care,
                                           double ends, int line, int& past, int& within) {
        const double told = exact.DeepestBelow(l[0], l[1], l[2], l[3], l[4], l[5], care,
                                               std::numeric_limits<double>::infinity(), ends);
        if (got > care) {
            ++past;
            EXPECT_EQ(told, got) << line;
        } else {
            ++within;
            EXPECT_LE(told, care) << line;
        }
    }

    // The same on the reliefs 0 and 1 that make gives.
    template <class Make, class F>
    void EachReliefToolAndRoute(Make make, std::span<const TTool> tools, F check) {
        for (int relief = 0; relief < 2; ++relief)
            EachToolAndRoute(make(relief), tools, std::to_string(relief), kRim, check);
    }

    template <class F>
    void EachToolAndRoute(const TRows& rows, std::span<const TTool> tools, const std::string& name,
                          double rim, F check) {
        const TReliefGrid ints = Int16Grid(rows), floats = FloatGrid(rows);
        for (const TTool& t : tools)
            for (const bool isFloat : {false, true}) {
                SCOPED_TRACE(name + " " + std::to_string(t.FrS) + " " + std::to_string(t.FWi) +
                             " " + std::to_string(t.FrK) + " " + std::to_string(t.Snr) +
                             (isFloat ? " float" : " int16"));
                const TReliefGrid& g = isFloat ? floats : ints;
                TToolOffsetSurface exact;
                TExactReach e;
                ASSERT_NO_FATAL_FAILURE(LoadExact(g, isFloat, t, rim, exact, e));
                check(t, isFloat, g, exact, e);
            }
    }
};

// ---- Against the reference ------------------------------------------------------------------

TEST_F(ToolOffset, EveryRouteAndModeMatchesThePlainRules) {
    const TTool tools[] = {kBall, kV30, kFlat, kTaperedBall, kBullNose, kWideBall, kWideFlat};
    const TReliefGrid ints = Int16Grid(Landscape()), floats = FloatGrid(Landscape());
    for (const TTool& t : tools)
        for (int mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE("tool " + std::to_string(t.FrS) + "/" + std::to_string(t.FWi) + "/" +
                         std::to_string(t.FrK) + "/" + std::to_string(t.Snr) + " mode " +
                         std::to_string(mode));
            for (TToolOffsetRoute route : {TToolOffsetRoute::Int16, TToolOffsetRoute::Converted}) {
                TReliefGrid out;
                ASSERT_EQ(OffsetReliefGrid(ints, out, route, mode, ShapeOf(t), none, 3),
                          TToolOffsetError::None);
                EXPECT_EQ(out.Rows, RefOffset(ints.Rows, ints.Header, route, mode, t));
            }
            TReliefGrid out;
            ASSERT_EQ(OffsetReliefGrid(floats, out, TToolOffsetRoute::Float, mode | 128, ShapeOf(t),
                                       none, 3),
                      TToolOffsetError::None);
            EXPECT_EQ(out.FloatRows,
                      RefOffset(floats.FloatRows, floats.Header, TToolOffsetRoute::Float, mode, t));
        }
}

// Tools whose flat bottoms span many points of a row: their windows take the row maxima of spans
// of 1, 2, 4, ... points that each source row keeps for every output row reading it. Windows whole
// within the row and windows cut by its ends, wider and narrower than the relief, on rough ground
// (every point its own height) with a wall and empty points, against the plain rules point for
// point, one thread and several.
TEST_F(ToolOffset, WideFlatBottomsTakeTheHighestPointOfEveryWindow) {
    uint32_t seed = 777;
    TRows rows = MakeRows(25, 37, [&seed](int r, int c) {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 25) + (c >= 24 && r >= 8 ? 300 : 0);
    });
    rows[0][0] = rows[12][18] = rows[24][36] = rows[5][30] = E;
    const TReliefGrid ints = Int16Grid(rows), floats = FloatGrid(rows);
    const TTool tools[] = {{1.2f, 0, 0, 1.2f},    {0.55f, 0, 0, 0.55f}, {3.0f, 0, 0, 3.0f},
                           {0.8f, 0, 0.3f, 1.1f}, {0.7f, 25, 0, 1.4f},  {0.6f, 15, 0.2f, 1.3f},
                           {0, 0, 0.9f, 0.9f},    {0, 40, 0, 1.0f}};
    for (const TTool& t : tools) {
        SCOPED_TRACE("tool " + std::to_string(t.FrS) + "/" + std::to_string(t.FWi) + "/" +
                     std::to_string(t.FrK) + "/" + std::to_string(t.Snr));
        const TRows want =
            RefOffset(ints.Rows, ints.Header, TToolOffsetRoute::Int16, kOffsetExact, t);
        const TValues<float> wantFloat =
            RefOffset(floats.FloatRows, floats.Header, TToolOffsetRoute::Float, kOffsetExact, t);
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            TReliefGrid out;
            ASSERT_EQ(OffsetReliefGrid(ints, out, TToolOffsetRoute::Int16, kOffsetExact, ShapeOf(t),
                                       none, threads),
                      TToolOffsetError::None);
            EXPECT_EQ(out.Rows, want);
            ASSERT_EQ(OffsetReliefGrid(floats, out, TToolOffsetRoute::Float, 128 + kOffsetExact,
                                       ShapeOf(t), none, threads),
                      TToolOffsetError::None);
            EXPECT_EQ(out.FloatRows, wantFloat);
        }
    }
}

TEST_F(ToolOffset, FilesTakeTheirRouteByModeAndKind) {
    // An int16 file, a float file, and a float file read with the float bit: the outputs hold the
    // reference of the route the file took, as int16 or float heights.
    const TReliefGrid ints = Int16Grid(Landscape()), floats = FloatGrid(Landscape());
    const TTool t = kTaperedBall;
    struct TCase {
        const TReliefGrid* source;
        int mode;
        bool asFloat;
    };
    for (const TCase& c : {TCase{&ints, 2, false}, TCase{&floats, 2, false},
                           TCase{&floats, 128 + 2, false}, TCase{&floats, 3, true}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(WriteAnyReliefGrid(*c.source, In(), false));
        const TToolOffsetError e =
            c.asFloat ? OffsetReliefForToolAsFloat(In(), Out(), c.mode, ShapeOf(t), none)
                      : OffsetReliefForTool(In(), Out(), c.mode, ShapeOf(t), none);
        ASSERT_EQ(e, TToolOffsetError::None);
        TReliefGrid out;
        ASSERT_EQ(LoadAnyReliefGrid(Out(), out), TReliefLoadError::None);
        EXPECT_EQ(out.Header.Format, c.asFloat ? kFloatReliefKind : 255);
        if (c.mode & 128) {
            EXPECT_EQ(out.FloatRows,
                      RefOffset(floats.FloatRows, floats.Header, TToolOffsetRoute::Float, 2, t));
            continue;
        }
        TReliefGrid loaded;
        ASSERT_EQ(LoadFloatReliefAsInt16Grid(In(), loaded), TReliefLoadError::None);
        const TToolOffsetRoute route =
            c.source == &ints ? TToolOffsetRoute::Int16 : TToolOffsetRoute::Converted;
        const TRows expected = RefOffset(loaded.Rows, loaded.Header, route, c.mode, t);
        if (!c.asFloat) {
            EXPECT_EQ(out.Rows, expected);
            EXPECT_FLOAT_EQ(+out.Header.ZMax, float(loaded.Header.MaxHeight) * loaded.Header.ZStep);
            continue;
        }
        // Written back as heights in mm: step x Z step + Z offset.
        const TReliefHeader& h = loaded.Header;
        for (size_t r = 0; r < expected.size(); ++r)
            for (size_t col = 0; col < expected[r].size(); ++col)
                EXPECT_FLOAT_EQ(out.FloatRows[r][col],
                                float(expected[r][col]) * h.ZStep + h.ZOffset);
    }
}

// ---- The shapes, geometrically --------------------------------------------------------------

TEST_F(ToolOffset, AFlatEndMillTakesTheHighestPointOverItsDisc) {
    const TReliefGrid g = Int16Grid(Landscape());
    for (int mode : {2, 3}) {
        TReliefGrid out;
        ASSERT_EQ(OffsetReliefGrid(g, out, TToolOffsetRoute::Int16, mode, ShapeOf(kFlat), none),
                  TToolOffsetError::None);
        const int rows = g.Header.Rows, cols = g.Header.Columns;
        for (int a = 0; a < rows; ++a)
            for (int c = 0; c < cols; ++c) {
                int16_t highest = E;
                for (int qa = 0; qa < rows; ++qa)
                    for (int qc = 0; qc < cols; ++qc)
                        if (std::hypot((qa - a) * 0.12, (qc - c) * 0.1) <= 0.35 + 1e-6)
                            highest = std::max(highest, g.Rows[size_t(qa)][size_t(qc)]);
                EXPECT_EQ(out.Rows[size_t(a)][size_t(c)], highest) << a << "," << c;
            }
    }
}

TEST_F(ToolOffset, AVToolRaisesAConeOfSlopeOneOverTheTangent) {
    // One point 1 mm above flat ground: the tip follows the cone down to the ground, as far as
    // the kernel reaches (1 mm deep: tan 30 = 0.577 mm, 11 columns of 0.05 mm, 5 rows of 0.1).
    TRows rows = Spike(21, 21, 0, 10, 10, 200); // 200 steps of 0.005 mm
    const TReliefGrid g = GridOf(rows, 0.05f, 0.005f);
    const double slope = 1 / std::tan(30 * std::numbers::pi / 180);
    TReliefGrid out;
    ASSERT_EQ(OffsetReliefGrid(g, out, TToolOffsetRoute::Int16, 2, ShapeOf(kV30), none),
              TToolOffsetError::None);
    for (int a = 0; a < 21; ++a)
        for (int c = 0; c < 21; ++c) {
            const double d = std::hypot((a - 10) * 0.1, (c - 10) * 0.05);
            const bool reached = std::abs(a - 10) <= 5 && std::abs(c - 10) <= 11;
            const double cone = reached ? std::max(0.0, 1.0 - d * slope) : 0.0;
            EXPECT_NEAR(out.Rows[size_t(a)][size_t(c)] * 0.005, cone, 0.0026) << a << "," << c;
        }
}

TEST_F(ToolOffset, ABallIsAppliedWholeAndKeepsTheSphereAtEveryPoint) {
    // A point 30 mm above flat ground (a wall on every side) under a pure ball of 3 and of 10 mm
    // at 0.1 mm: the ball is applied whole in one pass, so the offset is the sphere at every
    // point along the row, not only where smaller balls one after the other split it evenly.
    for (const float ball : {3.0f, 10.0f}) {
        SCOPED_TRACE(ball);
        const TRows rows = Spike(5, 121, 0, 2, 60, 30000);
        TReliefGrid g;
        g.Header = GridOf(rows, 0.1f, 0.001f).Header;
        g.Header.Kind = g.Header.Format = kFloatReliefKind;
        for (const auto& r : rows) {
            g.FloatRows.emplace_back();
            for (int16_t v : r) g.FloatRows.back().push_back(float(v) * 0.001f);
        }
        g.Header.ZMin = 0;
        g.Header.ZMax = 30;
        const TTool tool{0, 0, ball, ball};
        TToolOffsetPlan plan;
        ASSERT_TRUE(
            PlanToolOffset(g.Header, TToolOffsetRoute::Float, 128 + 2, ShapeOf(tool), plan));
        EXPECT_FLOAT_EQ(plan.Tool.BallRadius, ball);
        TReliefGrid out;
        ASSERT_EQ(OffsetReliefGrid(g, out, TToolOffsetRoute::Float, 128 + 2, ShapeOf(tool), none),
                  TToolOffsetError::None);
        const auto& row = out.FloatRows[2];
        for (int d = 0; d * 0.1 < ball - 0.05 && d <= 60; ++d) {
            const double x = d * 0.1;
            const double sphere = 30 - (ball - std::sqrt(double(ball) * ball - x * x));
            EXPECT_NEAR(row[size_t(60 + d)], sphere, 1e-3) << d;
            EXPECT_NEAR(row[size_t(60 - d)], sphere, 1e-3) << d;
        }
        const float top = g.FloatRows[2][60];
        for (float v : row) EXPECT_TRUE(v >= 0 && v <= top);
    }
}

TEST_F(ToolOffset, AToolNarrowerThanOneStepCopiesTheRelief) {
    const TReliefGrid ints = Int16Grid(Landscape()), floats = FloatGrid(Landscape());
    const TTool thin{0, 0, 0.04f, 0.04f};
    for (int mode = 0; mode <= 3; ++mode) {
        TReliefGrid out;
        ASSERT_EQ(OffsetReliefGrid(ints, out, TToolOffsetRoute::Int16, mode, ShapeOf(thin), none),
                  TToolOffsetError::None);
        EXPECT_EQ(out.Rows, ints.Rows);
        ASSERT_EQ(
            OffsetReliefGrid(ints, out, TToolOffsetRoute::Converted, mode, ShapeOf(thin), none),
            TToolOffsetError::None);
        EXPECT_EQ(out.Rows, ints.Rows);
        ASSERT_EQ(
            OffsetReliefGrid(floats, out, TToolOffsetRoute::Float, mode + 128, ShapeOf(thin), none),
            TToolOffsetError::None);
        EXPECT_EQ(out.FloatRows, floats.FloatRows);
    }
}

TEST_F(ToolOffset, AShallowReliefUsesTheRadiusAtItsDepth) {
    // 0.5 mm deep, a V tool of 6 mm: the kernel reaches 0.5 tan 30 = 0.289 mm, and the result is
    // that of a tool cut off there.
    const TReliefGrid g = GridOf(Plane(26, 26, 2, 2, 0), 0.05f, 0.005f);
    ASSERT_NEAR((g.Header.MaxHeight - g.Header.MinHeight) * 0.005, 0.5, 1e-6);
    const TTool wide{0, 30, 0, 6};
    TToolOffsetPlan plan;
    ASSERT_TRUE(PlanToolOffset(g.Header, TToolOffsetRoute::Int16, 2, ShapeOf(wide), plan));
    EXPECT_NEAR(plan.Radius, 0.5 * std::tan(30 * std::numbers::pi / 180), 1e-5);
    EXPECT_EQ(plan.Kernel.HalfX, 5); // trunc(2 x 0.2887 / 0.05) = 11 cells
    EXPECT_EQ(plan.Kernel.HalfY, 2); // pitch Y 0.1: 5 cells
    TReliefGrid out, cut;
    ASSERT_EQ(OffsetReliefGrid(g, out, TToolOffsetRoute::Int16, 2, ShapeOf(wide), none),
              TToolOffsetError::None);
    ASSERT_EQ(OffsetReliefGrid(g, cut, TToolOffsetRoute::Int16, 2, ShapeOf({0, 30, 0, plan.Radius}),
                               none),
              TToolOffsetError::None);
    EXPECT_EQ(out.Rows, cut.Rows);
    EXPECT_EQ(out.Rows, RefOffset(g.Rows, g.Header, TToolOffsetRoute::Int16, 2, wide));
}

TEST_F(ToolOffset, EmptyPointsNeverWinAndAreRaisedByTheirNeighbours) {
    TRows rows = Constant(9, 9, E);
    rows[4][4] = 100;
    const TReliefGrid g = GridOf(rows, 0.1f, 0.005f);
    TReliefGrid out;
    ASSERT_EQ(OffsetReliefGrid(g, out, TToolOffsetRoute::Int16, 2, ShapeOf(kFlat), none),
              TToolOffsetError::None);
    for (int a = 0; a < 9; ++a)
        for (int c = 0; c < 9; ++c) {
            const bool within = std::hypot((a - 4) * 0.2, (c - 4) * 0.1) <= 0.35 + 1e-6;
            EXPECT_EQ(out.Rows[size_t(a)][size_t(c)], within ? 100 : E) << a << "," << c;
        }
}

// ---- Header, errors, cancel, threads --------------------------------------------------------

TEST_F(ToolOffset, TheResultHeaderCarriesTheToolAndTheRange) {
    TReliefHeader h{};
    FormatToolDescription(h, 0, 1.5f, 30, 3);
    EXPECT_EQ(std::string(h.Description.view()),
              "WZ: FrS=0.00mm FrK=1.50mm FWi=30.00\xB0 Snr=3.00mm");
    FormatToolDescription(h, 123456.0f, 123456.0f, 123456.0f, 123456.0f);
    EXPECT_EQ(h.Description.view().size(), 63u);

    const TReliefGrid g = Int16Grid(Landscape());
    ASSERT_TRUE(WriteAnyReliefGrid(g, In(), false));
    ASSERT_EQ(OffsetReliefForTool(In(), Out(), 2, ShapeOf(kWideBall), none),
              TToolOffsetError::None);
    const TReliefFileContents out = ReadRelief(ReadFile("OUT.TMR"));
    EXPECT_EQ(out.Header.Format, 255);
    EXPECT_EQ(out.Header.MinHeight, g.Header.MinHeight);
    EXPECT_EQ(out.Header.MaxHeight, g.Header.MaxHeight);
    EXPECT_FLOAT_EQ(+out.Header.ZMin, float(g.Header.MinHeight) * 0.005f);
    EXPECT_EQ(std::string(out.Header.Description.view()),
              "WZ: FrS=0.00mm FrK=3.00mm FWi=0.00\xB0 Snr=3.00mm");

    // The float route takes the range of its own heights.
    ASSERT_TRUE(WriteAnyReliefGrid(FloatGrid(Landscape()), In(), false));
    ASSERT_EQ(OffsetReliefForTool(In(), Out(), 128 + 2, ShapeOf(kBall), none),
              TToolOffsetError::None);
    TReliefGrid f;
    ASSERT_EQ(LoadAnyReliefGrid(Out(), f), TReliefLoadError::None);
    float lo = 1e9f, hi = -1e9f;
    for (const auto& r : f.FloatRows)
        for (float x : r)
            if (x > kEmptyFloatHeight) lo = std::min(lo, x), hi = std::max(hi, x);
    EXPECT_EQ(+f.Header.ZMin, lo);
    EXPECT_EQ(+f.Header.ZMax, hi);
}

TEST_F(ToolOffset, ErrorsLeaveNoTargetAndMapToTheirClasses) {
    ASSERT_TRUE(WriteAnyReliefGrid(Int16Grid(Landscape()), In(), false));
    struct TCase {
        int mode;
        std::string source;
        TToolOffsetError error;
        int errorClass;
    };
    const std::string whole = ReadFile("IN.TMR");
    WriteFile("SHORT.TMR", whole.substr(0, whole.size() / 2)); // half its rows
    const TCase cases[] = {
        {4, In(), TToolOffsetError::BadMode, 3},
        {128 + 4, In(), TToolOffsetError::BadMode, 3},
        {2, Path("NONE.TMR").string(), TToolOffsetError::Missing, 4},
        {2, Path("SHORT.TMR").string(), TToolOffsetError::CannotRead, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(OffsetReliefForTool(c.source, Out(), c.mode, ShapeOf(kBall), none), c.error);
        EXPECT_FALSE(OutExists());
        EXPECT_EQ(ReliefErrorClassOf(ToolOffsetResultCode(c.error)), c.errorClass);
    }
    EXPECT_EQ(ReliefErrorClassOf(ToolOffsetResultCode(TToolOffsetError::None)), 0);
    EXPECT_EQ(ReliefErrorClassOf(ToolOffsetResultCode(TToolOffsetError::CannotWrite)), 1);
}

TEST_F(ToolOffset, ACancelStopsEveryThreadAndWritesNothing) {
    ASSERT_TRUE(WriteAnyReliefGrid(Int16Grid(Landscape()), In(), false));
    for (int threads : {1, 4})
        for (int at : {1, 10}) { // the first row, and one halfway down the 15
            TCancelAt cancel(at);
            EXPECT_EQ(OffsetReliefForTool(In(), Out(), 2, ShapeOf(kWideBall), cancel, threads),
                      TToolOffsetError::Cancelled);
            EXPECT_FALSE(OutExists());
            EXPECT_EQ(ReliefErrorClassOf(ToolOffsetResultCode(TToolOffsetError::Cancelled)), 4);
        }
}

TEST_F(ToolOffset, ManyThreadsWriteTheBytesOfOne) {
    TRows rows = MakeRows(97, 61, [](int r, int c) {
        return int(400 * std::sin(r * 0.31) * std::cos(c * 0.23) + (r * 37 + c * 11) % 23);
    });
    rows[50][30] = rows[0][0] = E;
    const TReliefGrid ints = Int16Grid(rows), floats = FloatGrid(rows);
    for (int mode : {0, 1, 2, 3, 128 + 2}) {
        const TReliefGrid& g = mode & 128 ? floats : ints;
        ASSERT_TRUE(WriteAnyReliefGrid(g, In(), false));
        std::string one;
        for (int threads : {1, 2, 5, 8}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(threads));
            ASSERT_EQ(OffsetReliefForTool(In(), Out(), mode, ShapeOf(kTaperedBall), none, threads),
                      TToolOffsetError::None);
            if (threads == 1)
                one = ReadFile("OUT.TMR");
            else
                EXPECT_EQ(ReadFile("OUT.TMR"), one);
        }
        EXPECT_GT(one.size(), 128u);
    }
}

// The exact offset over a point of the plane against every grid point's tip height worked out
// plainly (its own profile, the 0.002 mm the cutter counts wider), on random reliefs with a step
// and empty points, for every tool shape, in the int16 and the float route; with a floor just
// under that height the same height comes back, with one just over it none. The grid points the
// search passes over by its bounds are thus never the ones that hold the tip highest.
TEST_F(ToolOffset, TheHeightOverAPointIsTheHighestTipOfAnyGridPoint) {
    TRandom random{24681357u};
    const TTool tools[] = {kBall, kV30, kFlat, kTaperedBall, kBullNose, {0, 0, 1.2f, 1.2f}};
    EachReliefToolAndRoute(
        [&](int) { return SteppedGroundWithHoles(random, 300); }, tools,
        [&](const TTool&, bool isFloat, const TReliefGrid& g, const TToolOffsetSurface& exact,
            const TExactReach& e) {
            const TReliefHeader& h = exact.Header();
            // Near a rounding of the float heights: a thousandth of a step.
            const double close = isFloat ? 0.005e-3 : 1e-3;
            for (int k = 0; k < 60; ++k) {
                // Grid points, and points between them.
                const double gx = k % 5 == 0 ? double(int(random(0, 45))) : random(0, 45);
                const double gy = k % 5 == 0 ? double(int(random(0, 33))) : random(0, 33);
                const float x = float(h.OriginX + gx * h.PitchX);
                const float y = float(h.OriginY + gy * h.PitchY);
                const double want = PlainHighestTip(g, isFloat, e, x, y, x, y);
                float got = 0;
                ASSERT_TRUE(exact.HeightAt(x, y, got)) << k;
                EXPECT_NEAR(got, want, close) << k;
                float above = 0;
                ASSERT_TRUE(exact.HeightAbove(x, y, float(want - 40 * close), above)) << k;
                EXPECT_EQ(above, got) << k;
                EXPECT_FALSE(exact.HeightAbove(x, y, float(want + 40 * close), above)) << k;
            }
        });
}

// The highest tip height along a straight stretch against every grid point's tip height at its
// distance from the stretch worked out plainly, for short and long stretches and single points,
// on random reliefs with a step and empty points, for every tool shape, in the int16 and the
// float route: the blocks it weighs first and the ones it passes over never hide the highest.
TEST_F(ToolOffset, TheHighestTipAlongAStretchIsTheHighestOfAnyGridPoint) {
    TRandom random{13579u};
    const TTool tools[] = {kBall, kV30, kFlat, kTaperedBall, kBullNose, {0, 0, 1.2f, 1.2f}};
    EachReliefToolAndRoute([&](int) { return SteppedGroundWithHoles(random, 300); }, tools,
                           [&](const TTool&, bool isFloat, const TReliefGrid& g,
                               const TToolOffsetSurface& exact, const TExactReach& e) {
                               const TReliefHeader& h = exact.Header();
                               const double close = isFloat ? 0.005e-3 : 1e-3;
                               for (int line = 0; line < 30; ++line) {
                                   const float x0 = float(h.OriginX + random(0, 45) * h.PitchX);
                                   const float y0 = float(h.OriginY + random(0, 33) * h.PitchY);
                                   const double length = line % 5 == 0 ? 0
                                                         : line % 2    ? random(0.01, 0.3)
                                                                       : random(0.3, 3);
                                   const double angle = random(0, 2 * std::numbers::pi);
                                   const float x1 = float(x0 + length * std::cos(angle));
                                   const float y1 = float(y0 + length * std::sin(angle));
                                   const double want =
                                       PlainHighestTip(g, isFloat, e, x0, y0, x1, y1);
                                   float got = 0;
                                   if (!std::isfinite(want)) {
                                       EXPECT_FALSE(exact.HighestAlong(x0, y0, x1, y1, got))
                                           << line;
                                       continue;
                                   }
                                   ASSERT_TRUE(exact.HighestAlong(x0, y0, x1, y1, got)) << line;
                                   EXPECT_NEAR(got, want, close) << line;
                               }
                           });
}

// How far a straight line lies below the exact offset at most, against every grid point's tip
// height along the line sampled densely (its own profile, the 0.002 mm the cutter counts wider,
// the ends where the point leaves the cutter included), on a relief large enough for blocks of
// blocks; lines on the surface and lines sunk into it, in the int16 and the float route. A depth
// cared about leaves the answer above it as it is and keeps the one below it below it.
TEST_F(ToolOffset, TheDeepestDipOfALineIsTheTipHeightsSampledAlongIt) {
    TRows rows = MakeRows(70, 90, [](int r, int c) {
        const double hill = 60 * std::sin(r * 0.21) * std::cos(c * 0.13) + 40;
        return int(hill + (c >= 55 && r >= 20 ? 150 : 0));
    });
    rows[30][40] = rows[31][40] = rows[5][70] = E;
    const TReliefGrid ints = Int16Grid(rows), floats = FloatGrid(rows);
    TRandom random{12345};
    for (const TTool& t : {kBall, kFlat, kTaperedBall, kBullNose})
        for (const bool isFloat : {false, true}) {
            SCOPED_TRACE(std::to_string(t.Snr) + (isFloat ? " float" : " int16"));
            const TReliefGrid& g = isFloat ? floats : ints;
            TToolOffsetSurface exact;
            TExactReach e;
            ASSERT_NO_FATAL_FAILURE(LoadExact(g, isFloat, t, kRim, exact, e));
            const TReliefHeader& h = exact.Header();
            const double zStep = e.zStep;
            int dipping = 0;
            for (int line = 0; line < 16; ++line) {
                const float x0 = float(h.OriginX + random(5, 84) * h.PitchX);
                const float y0 = float(h.OriginY + random(5, 64) * h.PitchY);
                const float x1 = float(x0 + random(-2, 2)), y1 = float(y0 + random(-2, 2));
                float a = 0, b = 0;
                if (!exact.HeightAt(x0, y0, a) || !exact.HeightAt(x1, y1, b)) continue;
                // Half the lines sink below the surface at one end or both.
                const double sink = line % 2 ? random(0, 30) * 0.005 / zStep : 0;
                const float h0 = float(a - sink), h1 = float(b - random(0, 1) * sink);
                const double want = PlainDeepestBelow(g, isFloat, e, x0, y0, h0, x1, y1, h1);
                const double got = exact.DeepestBelow(x0, y0, h0, x1, y1, h1);
                EXPECT_NEAR(got, want, 0.02 * 0.005 / zStep) << line;
                dipping += want > 1e-3 * 0.005 / zStep;
                const double care = want * random(0.5, 1.5);
                const double cared = exact.DeepestBelow(x0, y0, h0, x1, y1, h1, care);
                if (got > care)
                    EXPECT_EQ(cared, got) << line;
                else
                    EXPECT_LE(cared, care) << line;
                // A search told to stop past a depth says only that the line passes it, and
                // never more than the whole search finds.
                const double enough = want * random(0.5, 1.5);
                const double stopped = exact.DeepestBelow(x0, y0, h0, x1, y1, h1, 0, enough);
                if (got > enough) {
                    EXPECT_GT(stopped, enough) << line;
                    EXPECT_LE(stopped, got) << line;
                } else {
                    EXPECT_EQ(stopped, got) << line;
                }
            }
            EXPECT_GE(dipping, 4); // the sunk lines are real cases
        }
}

// Short and long stretches between two points of the exact offset (their heights from HeightAt,
// as path samples take them): told that the ends lie on the surface, the search passes over the
// grid points whose tip heights cannot bend past the depth cared about between the ends, and
// answers as the whole search does (the same depth past it, within it below it), on random
// reliefs with a step and empty points, for every round-bottomed tool and a V tool, in the int16
// and the float route.
TEST_F(ToolOffset, ADipBetweenTwoPointsOfTheSurfaceIsFoundWithoutTheFlatNeighbourhood) {
    TRandom random{55555u};
    const TTool tools[] = {kBall, kFlat, kBullNose, kV30, {0, 0, 1.2f, 1.2f}};
    EachReliefToolAndRoute(
        // Gentle ground first, then rough ground.
        [&](int relief) { return SteppedGroundWithHoles(random, relief == 0 ? 20 : 300); }, tools,
        [&](const TTool&, bool isFloat, const TReliefGrid&, const TToolOffsetSurface& exact,
            const TExactReach& e) {
            const TReliefHeader& h = exact.Header();
            int past = 0, within = 0;
            for (int line = 0; line < 80; ++line) {
                const auto [x0, y0, x1, y1] = RandomStretch(
                    random, h, 3, 42, 30, line % 2 ? 0.005 : 0.15, line % 2 ? 0.15 : 1.5);
                float h0 = 0, h1 = 0;
                if (!exact.HeightAt(x0, y0, h0) || !exact.HeightAt(x1, y1, h1)) continue;
                const double got = exact.DeepestBelow(x0, y0, h0, x1, y1, h1);
                // Cared about from a tenth of a step up to a little past the dip.
                const double care = std::max(got, 0.1 * 0.005 / e.zStep) * random(0.3, 1.3);
                const double ends = isFloat ? 1e-6 : 1e-3;
                ExpectToldAsTheWholeSearch(exact, {x0, y0, h0, x1, y1, h1}, got, care, ends, line,
                                           past, within);
            }
            EXPECT_GT(past, 5);
            EXPECT_GT(within, 5);
        });
}

// Over smooth sloped ground (a dome on a tilted plane, random in place, size and tilt), where
// the points of a block near a line lie close to a plane through them, lines between points of
// the surface, some sunk at an end or both, dip below it by what every grid point's tip heights
// sampled densely give; told the depth cared about and that the ends lie on the surface, the
// search answers as the whole one does. Every round-bottomed tool, int16 and float route.
TEST_F(ToolOffset, ADipOverSmoothSlopedGroundIsTheTipHeightsSampledAlongIt) {
    TRandom random{424242u};
    const TTool tools[] = {kBall, kFlat, kBullNose, {0, 0, 1.2f, 1.2f}};
    EachReliefToolAndRoute(
        [&](int) {
            const double cr = random(10, 30), cc = random(15, 45), radius = random(12, 30);
            const double tiltR = random(-15, 15), tiltC = random(-15, 15);
            return MakeRows(40, 60, [&](int r, int c) {
                const double dr = (r - cr) / radius, dc = (c - cc) / radius;
                const double d = dr * dr + dc * dc;
                const double dome = d < 1 ? 900 * std::sqrt(1 - d) : 0;
                return int(std::lround(dome + tiltR * r + tiltC * c + 1600));
            });
        },
        tools,
        [&](const TTool&, bool isFloat, const TReliefGrid& g, const TToolOffsetSurface& exact,
            const TExactReach& e) {
            const TReliefHeader& h = exact.Header();
            const double zStep = e.zStep;
            int dipping = 0, past = 0, within = 0;
            for (int line = 0; line < 30; ++line) {
                const auto [x0, y0, x1, y1] = RandomStretch(
                    random, h, 4, 55, 35, line % 2 ? 0.02 : 0.3, line % 2 ? 0.3 : 1.2);
                float a = 0, b = 0;
                if (!exact.HeightAt(x0, y0, a) || !exact.HeightAt(x1, y1, b)) continue;
                // A third of the lines sink below the surface at one end or both.
                const double sink = line % 3 == 0 ? random(0, 20) * 0.005 / zStep : 0;
                const float h0 = float(a - sink), h1 = float(b - random(0, 1) * sink);
                const double want = PlainDeepestBelow(g, isFloat, e, x0, y0, h0, x1, y1, h1);
                const double got = exact.DeepestBelow(x0, y0, h0, x1, y1, h1);
                EXPECT_NEAR(got, want, 0.02 * 0.005 / zStep) << line;
                dipping += want > 1e-3 * 0.005 / zStep;
                const double care = std::max(want, 0.1 * 0.005 / zStep) * random(0.5, 1.5);
                const double ends =
                    sink > 0 ? std::numeric_limits<double>::infinity() : (isFloat ? 1e-6 : 1e-3);
                ExpectToldAsTheWholeSearch(exact, {x0, y0, h0, x1, y1, h1}, got, care, ends, line,
                                           past, within);
            }
            EXPECT_GE(dipping, 5);
            EXPECT_GE(past, 5);
            EXPECT_GE(within, 5);
        });
}

// The closed bound of how far one grid point lifts the tip over a sloped line never lies below
// that point's lift sampled densely along the line (the cutter's own profile and the 0.002 mm
// it counts wider), on random reliefs with steps and empty points, for every tool shape, short
// and long lines, flat and steep, in the int16 and the float route; it gives way (no bound) for
// tools with flanks inside the cutter, and is tight for the others where a point lifts the tip.
TEST_F(ToolOffset, TheLiftBoundOfAPointIsNeverBelowItsSampledLift) {
    TRandom random{987654321u};
    const TTool tools[] = {kBall, kV30, kFlat, kTaperedBall, kBullNose, {0.1f, 20, 0.3f, 0.3f}};
    EachReliefToolAndRoute(
        [&](int) {
            TRows rows = RoughGroundWithStep(random, 36, 44, 400, 10, 20, 1200);
            rows[3][4] = rows[20][30] = E;
            return rows;
        },
        tools,
        [&](const TTool& t, bool isFloat, const TReliefGrid& g, const TToolOffsetSurface& exact,
            const TExactReach& e) {
            const TReliefHeader& h = exact.Header();
            const double zStep = e.zStep, R = e.R;
            const TTool& reach = e.reach;
            // Round bottoms: a flat tip (or a flat tool's whole width) and a ball whose
            // flank, if any, starts at the cutter radius or beyond.
            bool round = t.FWi == 0;
            if (t.FrK > 0) {
                double theta = (90 - double(t.FWi)) * std::numbers::pi / 180;
                const double ratio = (double(reach.Snr) - t.FrS) / t.FrK;
                if (ratio < 1) theta = std::min(theta, std::asin(ratio));
                round = reach.Snr <= t.FrS + t.FrK * std::sin(theta) + 1e-6 &&
                        reach.Snr <= t.FrS + t.FrK;
            }
            int tight = 0, lifting = 0;
            for (int line = 0; line < 8; ++line) {
                const float x0 = float(h.OriginX + random(2, 41) * h.PitchX);
                const float y0 = float(h.OriginY + random(2, 33) * h.PitchY);
                const double length = line % 3 == 0 ? random(0.01, 0.2) : random(0.2, 3);
                const double angle = random(0, 2 * std::numbers::pi);
                const float x1 = float(x0 + length * std::cos(angle));
                const float y1 = float(y0 + length * std::sin(angle));
                // Flat, gentle and steep lines (up to 3 mm per mm) about the relief's middle.
                const double slope = line % 4 == 0 ? 0 : random(-3, 3);
                const float h0 = float(random(0, 1600) * 0.005 / zStep);
                const float h1 = float(h0 + slope * length / zStep);
                const double ux = double(x1) - x0, uy = double(y1) - y0;
                const double l2 = ux * ux + uy * uy;
                for (int r = 0; r < h.Rows; ++r)
                    for (int c = 0; c < h.Columns; ++c) {
                        const double v = isFloat ? double(g.FloatRows[size_t(r)][size_t(c)])
                                                 : double(g.Rows[size_t(r)][size_t(c)]);
                        if (isFloat ? !(v > kEmptyFloatHeight) : v <= kEmptyReliefHeight) continue;
                        const double x = h.OriginX + c * h.PitchX;
                        const double y = h.OriginY + (h.Rows - 1 - r) * h.PitchY;
                        const double qx = x - x0, qy = y - y0;
                        const double foot = std::clamp((qx * ux + qy * uy) / l2, 0.0, 1.0);
                        if (std::hypot(qx - foot * ux, qy - foot * uy) > R) continue;
                        // The ends, where the point enters and leaves the cutter, then a
                        // dense walk.
                        std::vector<double> at = {0, 1};
                        const double along = qx * ux + qy * uy;
                        const double disc = along * along - l2 * (qx * qx + qy * qy - R * R);
                        if (disc >= 0) {
                            at.push_back((along - std::sqrt(disc)) / l2);
                            at.push_back((along + std::sqrt(disc)) / l2);
                        }
                        for (int k = 1; k < 600; ++k) at.push_back(k / 600.0);
                        double lift = -std::numeric_limits<double>::infinity();
                        for (const double f : at) {
                            if (!(f >= 0 && f <= 1)) continue;
                            const double d = std::hypot(qx - f * ux, qy - f * uy);
                            if (d > R) continue;
                            const double p = RefProfile(std::max(0.0, d - kRim), reach);
                            if (p < 0) continue;
                            lift = std::max(lift, v - p / zStep - (h0 + f * (double(h1) - h0)));
                        }
                        const double bound =
                            exact.LiftAtMost(x0, y0, h0, x1, y1, h1, float(x), float(y), v);
                        if (!round) {
                            EXPECT_EQ(bound, std::numeric_limits<double>::infinity());
                            continue;
                        }
                        ASSERT_GE(bound + 1e-9, lift) << line << " " << r << " " << c;
                        // Close, but for the flat radius times the slope: the bound
                        // moves the point over the flat bottom to its axis.
                        if (lift > -0.05 / zStep) {
                            ++lifting;
                            const double flat = t.FrK > 0 ? t.FrS : std::max(t.FrS, t.Snr);
                            tight += bound - lift <
                                     (0.005 + 2 * std::fabs(slope) * (flat + kRim)) / zStep;
                        }
                    }
            }
            if (round) {
                // Points that come near the line are bounded closely, most of them.
                EXPECT_GT(lifting, 10);
                EXPECT_GT(tight, lifting / 2);
            }
        });
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
