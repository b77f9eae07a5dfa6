/*
 * Turns a relief into a lit picture seen from a chosen direction, and makes the line drawings that
 * go with such a view. A grid, thinned along its rows when asked, becomes quads; RenderSurface
 * turns these about a centre, scans them into a depth buffer that keeps the highest point of each
 * cell, and lights the result. The lit grid then passes through a colour table and goes out pixel
 * line by pixel line. The depth buffer is filled bottom row first and must be reversed exactly
 * once before lighting. Line records and the overlay box use the same rotation, so they register
 * with the surface; the remaining functions turn mouse movement and menu choices into angles and
 * render sizes.
 */
#include "relief/view3d/SurfaceView.h"

#include "kernel/PointRotation.h"
#include "platform/DisplaySchemes.h"
#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "relief/core/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// The marker and every height below it count as empty, so a height has to pass this test before it
// is blended or scaled.
bool IsEmpty(int16_t v) {
    return v <= kEmptyReliefHeight;
}

float Hypot3(double x, double y, double z) {
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

TVectorRecord Rec(uint8_t op, float x, float y, float z) {
    return TVectorRecord{op, x, y, z};
}

} // namespace

// The share of columns to keep so that the relief has about as many cells as the render has
// pixels; never above 1. A render size of 1000 and 2000 x 2000 cells give 1000000 / 4000000 =
// 0.25. The products are formed in double because int32 could overflow, and a relief without cells
// gives 1, which avoids a division by zero.
float FacetResampleFactor(int32_t renderSize, int32_t rows, int32_t columns) {
    const double cells = static_cast<double>(rows) * columns;
    if (cells <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(renderSize) * renderSize / cells));
}

// Only the columns are thinned; the rows keep their number and pitch. The grid comes back as an
// unchanged copy when the factor is 1 or more, when it has fewer than 3 columns or when rounding
// leaves nothing to drop.
TReliefGrid ResampleReliefX(const TReliefGrid& grid, float factor) {
    const int32_t columns = grid.Header.Columns;
    // At least 2 columns remain, so the divisions by wanted - 1 below cannot be by zero.
    const int32_t wanted = std::max(2, Round32(columns * static_cast<double>(factor)));
    if (factor >= 1.0f || columns < 3 || wanted >= columns) return grid;
    TReliefGrid out;
    out.Header = grid.Header;
    out.Header.Columns = static_cast<uint16_t>(wanted);
    // The pitch grows so that the first and last columns stay where they were: 10 columns at
    // factor 0.5 become 5, and the pitch is multiplied by 9 / 4 = 2.25.
    out.Header.PitchX =
        grid.Header.PitchX * static_cast<float>(columns - 1) / static_cast<float>(wanted - 1);
    const double scale = static_cast<double>(columns - 1) / (wanted - 1);
    out.Rows.resize(grid.Rows.size());
    for (size_t r = 0; r < grid.Rows.size(); ++r) {
        const std::vector<int16_t>& src = grid.Rows[r];
        std::vector<int16_t>& dst = out.Rows[r];
        dst.resize(static_cast<size_t>(wanted));
        for (int32_t k = 0; k < wanted; ++k) {
            const double s = k * scale;
            // With 10 columns reduced to 5, point 1 lies at source position 2.25: a = 2, b = 3,
            // and a quarter of the step towards column 3 is added. Both indices are capped because
            // the last point falls on the last column, which has no right neighbour.
            const int32_t a = std::min(static_cast<int32_t>(s), columns - 1);
            const int32_t b = std::min(a + 1, columns - 1);
            const double f = s - a;
            const int16_t va = src[static_cast<size_t>(a)], vb = src[static_cast<size_t>(b)];
            if (IsEmpty(va) || IsEmpty(vb))
                dst[static_cast<size_t>(k)] = f < 0.5 ? va : vb; // the nearer point, never a blend
            else
                dst[static_cast<size_t>(k)] = Round16(va + f * (vb - va));
        }
    }
    return out;
}

// One quad per cell between four neighbouring points. A cell is dropped when one of its corners is
// empty or when all four lie at the base, so flat ground costs no quads. The bounds cover the
// whole grid in X and Y even where cells were dropped, but in Z only the quads that were kept.
TReliefFacets BuildReliefFacets(const TReliefGrid& grid) {
    TReliefFacets f;
    const TReliefHeader& h = grid.Header;
    const int32_t rows = static_cast<int32_t>(grid.Rows.size());
    const int32_t columns = h.Columns;
    TExtentsPair& b = f.Bounds;
    // The Z limits start the wrong way round, so that the first quad's corners replace both.
    b.Min = Rec(1, h.OriginX, h.OriginY, 100000.0f);
    b.Max = Rec(5, h.OriginX + h.PitchX * static_cast<float>(std::max(0, columns - 1)),
                h.OriginY + h.PitchY * static_cast<float>(std::max(0, rows - 1)), -100000.0f);
    auto xOf = [&](int32_t n) { return h.OriginX + static_cast<float>(n) * h.PitchX; };
    // Row 0 is the top row, so Y falls as the row number rises and the last row lies on the
    // origin.
    auto yOf = [&](int32_t j) { return h.OriginY + static_cast<float>(rows - 1 - j) * h.PitchY; };
    auto zOf = [&](int16_t v) { return static_cast<float>(v) * h.ZStep + h.ZOffset; };
    // Measured from the base: the offset plays no part in whether a cell lies at the base.
    auto atBase = [&](int16_t v) { return std::fabs(static_cast<float>(v) * h.ZStep) < 0.002f; };
    for (int32_t j = 1; j < rows; ++j) {
        const std::vector<int16_t>& up = grid.Rows[static_cast<size_t>(j - 1)];
        const std::vector<int16_t>& down = grid.Rows[static_cast<size_t>(j)];
        for (int32_t n = 1; n < columns; ++n) {
            // The corners run round the cell: upper left, lower left, lower right, upper right.
            // The scan conversion takes consecutive corners as edges, so this order has to stay.
            const int16_t v[4] = {up[static_cast<size_t>(n - 1)], down[static_cast<size_t>(n - 1)],
                                  down[static_cast<size_t>(n)], up[static_cast<size_t>(n)]};
            if (IsEmpty(v[0]) || IsEmpty(v[1]) || IsEmpty(v[2]) || IsEmpty(v[3])) continue;
            if (atBase(v[0]) && atBase(v[1]) && atBase(v[2]) && atBase(v[3])) continue;
            TSurfaceQuad q;
            q.Corner[0] = Rec(OpMove, xOf(n - 1), yOf(j - 1), zOf(v[0]));
            q.Corner[1] = Rec(OpLine3D, xOf(n - 1), yOf(j), zOf(v[1]));
            q.Corner[2] = Rec(OpLine3D, xOf(n), yOf(j), zOf(v[2]));
            q.Corner[3] = Rec(OpLine3D, xOf(n), yOf(j - 1), zOf(v[3]));
            for (const TVectorRecord& c : q.Corner) {
                b.Min.Z = std::min(static_cast<float>(b.Min.Z), static_cast<float>(c.Z));
                b.Max.Z = std::max(static_cast<float>(b.Max.Z), static_cast<float>(c.Z));
            }
            f.Quads.push_back(q);
        }
    }
    // Without a quad the start values would be left in the bounds; the base height replaces them
    // and gives a flat box.
    if (f.Quads.empty()) b.Min.Z = b.Max.Z = h.ZOffset;
    return f;
}

// A cube about the middle of the bounds with half the space diagonal plus 2 percent as half side.
// Turning about the centre moves no corner farther away than half the diagonal, so the cube holds
// the relief at every angle and need not change while it is turned. Bounds of 30 x 40 x 0 have the
// diagonal 50 and give r = 25.5.
void ComputeViewBox(const TExtentsPair& b, TExtentsPair& box, TVectorRecord& centre) {
    centre = Rec(12, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2, (b.Min.Z + b.Max.Z) / 2);
    const float r =
        1.02f *
        Hypot3(static_cast<double>(b.Max.X) - b.Min.X, static_cast<double>(b.Max.Y) - b.Min.Y,
               static_cast<double>(b.Max.Z) - b.Min.Z) /
        2;
    box.Min = Rec(1, centre.X - r, centre.Y - r, centre.Z - r);
    box.Max = Rec(5, centre.X + r, centre.Y + r, centre.Z + r);
}

// Here the half side is half the diagonal in the XY plane only, without a margin, and Z keeps the
// limits of the bounds. Bounds of 30 x 40 give a = 25.
void ComputeLineViewBox(const TExtentsPair& b, TExtentsPair& box, TVectorRecord& centre) {
    centre = Rec(12, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2, (b.Min.Z + b.Max.Z) / 2);
    const float a =
        Hypot3(static_cast<double>(b.Max.X) - b.Min.X, static_cast<double>(b.Max.Y) - b.Min.Y, 0) /
        2;
    box.Min = Rec(1, centre.X - a, centre.Y - a, b.Min.Z);
    box.Max = Rec(5, centre.X + a, centre.Y + a, b.Max.Z);
}

// An empty square buffer over the box. The Z step is a 65534th of the depth and the Z offset its
// middle, so the stored values -32767 .. 32767 reach exactly from the bottom of the box to its
// top. Sides of no length are raised to 0.001 to keep the pitches, by which the scan conversion
// divides, above zero.
TReliefGrid MakeDepthBuffer(const TExtentsPair& box, int32_t renderSize) {
    renderSize = std::clamp<int32_t>(renderSize, 2, kMaxRenderSize);
    TReliefGrid g;
    TReliefHeader& h = g.Header;
    // A flat box still gets a depth scale: the buffer then holds one level.
    const float d = std::max(box.Max.Z - box.Min.Z, 0.001f);
    const float zStep = d / 65534.0f;
    const float side = std::max(box.Max.X - box.Min.X, 0.001f);
    const float sideY = std::max(box.Max.Y - box.Min.Y, 0.001f);
    BuildReliefHeader(h, static_cast<uint16_t>(renderSize), static_cast<uint16_t>(renderSize),
                      kDepthEmpty, 32767, side / static_cast<float>(renderSize),
                      sideY / static_cast<float>(renderSize), zStep, box.Min.X, box.Min.Y,
                      box.Min.Z + d / 2, "Surf");
    g.Rows.assign(static_cast<size_t>(renderSize),
                  std::vector<int16_t>(static_cast<size_t>(renderSize), kDepthEmpty));
    return g;
}

namespace {

// Heights interpolated between two X positions into one buffer row, the larger one kept.
void FillRowSpanMax(TReliefGrid& g, int32_t row, float x1, float z1, float x2, float z2) {
    const TReliefHeader& h = g.Header;
    // The ends are put in rising X together with their heights, so that the loop runs to the right
    // and the span is not negative.
    if (x1 > x2) std::swap(x1, x2), std::swap(z1, z2);
    const int32_t last = h.Columns - 1;
    const double c1 = (static_cast<double>(x1) - h.OriginX) / h.PitchX;
    const double c2 = (static_cast<double>(x2) - h.OriginX) / h.PitchX;
    // Limited to one cell beyond the buffer before rounding, so that a point far outside cannot
    // overflow the integer.
    const int32_t a = std::clamp(Round32(std::clamp(c1, -1.0, last + 1.0)), 0, last);
    const int32_t b = std::clamp(Round32(std::clamp(c2, -1.0, last + 1.0)), 0, last);
    // The clamped indices always name a cell, so a span wholly beside the buffer has to be turned
    // away here; otherwise it would mark the border column.
    if (c2 < -0.5 || c1 > last + 0.5) return;
    std::vector<int16_t>& line = g.Rows[static_cast<size_t>(row)];
    const double v1 = (static_cast<double>(z1) - h.ZOffset) / h.ZStep;
    const double v2 = (static_cast<double>(z2) - h.ZOffset) / h.ZStep;
    const double span = c2 - c1;
    for (int32_t c = a; c <= b; ++c) {
        // Rounding can place the first or last cell up to half a cell outside the span; the clamp
        // keeps the height from being extrapolated there. A span without width takes the first
        // height.
        const double t = span > 0 ? std::clamp((c - c1) / span, 0.0, 1.0) : 0.0;
        const double v = std::clamp(v1 + t * (v2 - v1), -32767.0, 32767.0);
        const int16_t s = Round16(v);
        int16_t& cell = line[static_cast<size_t>(c)];
        // Larger values lie nearer to the viewer, so hidden surfaces vanish whatever the order of
        // the quads.
        if (s > cell) cell = s;
    }
}

} // namespace

// Each quad is turned about the centre and cut by the horizontal line of every buffer row it
// reaches; the two crossings bound the span to fill. Row 0 is the bottom row here, at the origin's
// Y. Calls add to what the buffer already holds, so a surface can be drawn in several blocks.
void RenderFacetsIntoDepth(TReliefGrid& g, std::span<const TSurfaceQuad> quads,
                           const TVectorRecord& centre, const TSurfaceAngles& a) {
    const TReliefHeader& h = g.Header;
    const int32_t rows = h.Rows;
    const float top = h.OriginY + h.PitchY * static_cast<float>(rows - 1);
    for (const TSurfaceQuad& q : quads) {
        float px[5], py[5], pz[5];
        for (int k = 0; k < 4; ++k) {
            px[k] = q.Corner[k].X, py[k] = q.Corner[k].Y, pz[k] = q.Corner[k].Z;
            RotatePoint3Planes(px[k], py[k], pz[k], centre, a.XY, a.YZ, a.XZ);
        }
        // The first corner is repeated at the end so that edge k always runs from k to k + 1,
        // including the closing one.
        px[4] = px[0], py[4] = py[0], pz[4] = pz[0];
        const float yMax = std::max({py[0], py[1], py[2], py[3]});
        const float yMin = std::min({py[0], py[1], py[2], py[3]});
        if (yMax < h.OriginY || yMin > top) continue;
        // The scan rows: from the first row at or below the top down to the bottom.
        int32_t first =
            static_cast<int32_t>(std::floor((std::min(yMax, top) - h.OriginY) / h.PitchY));
        // With origin 0 and pitch 1, a quad from Y 2.3 to 5.6 gives first = 5 and last = 3, three
        // rows. One from 2.3 to 2.8 gives first = 2 and last = 3: it lies between two rows and the
        // loop does not run.
        int32_t last = static_cast<int32_t>(
            std::ceil((std::max(yMin, static_cast<float>(h.OriginY)) - h.OriginY) / h.PitchY));
        first = std::min(first, rows - 1), last = std::max(last, 0);
        for (int32_t r = first; r >= last; --r) {
            float y = h.OriginY + static_cast<float>(r) * h.PitchY;
            // A line exactly through a corner can meet one edge or two there, which makes the
            // crossings unreliable. The line is then lowered by a twentieth of the pitch and tried
            // again, 11 tries at most.
            for (int attempt = 0; attempt < 11; ++attempt) {
                int found = 0;
                bool onCorner = false;
                float cx[2] = {0, 0}, cz[2] = {0, 0};
                for (int k = 0; k < 4; ++k) {
                    // Tested before the skip below, so corners are noticed even after two
                    // crossings have been found.
                    if (py[k] == y) onCorner = true;
                    // A level edge has no single crossing and would divide by zero.
                    if (py[k] == py[k + 1] || found == 2) continue;
                    const float t = (y - py[k]) / (py[k + 1] - py[k]);
                    // The end of an edge is left out because it is the start of the next one; a
                    // shared corner is thus not counted twice.
                    if (t >= 0 && t < 1) {
                        cx[found] = px[k] + t * (px[k + 1] - px[k]);
                        cz[found] = pz[k] + t * (pz[k + 1] - pz[k]);
                        ++found;
                    }
                }
                if (!onCorner && found == 2) {
                    // The row is worked out again from the lowered line; a shift of less than half
                    // a pitch still fills row r.
                    const int32_t row = std::clamp(
                        Round32((static_cast<double>(y) - h.OriginY) / h.PitchY), 0, rows - 1);
                    FillRowSpanMax(g, row, cx[0], cz[0], cx[1], cz[1]);
                    break;
                }
                // The line misses the quad, and lowering it further would not help once it is
                // below the bottom corner.
                if (!onCorner && found == 0) break;
                y -= h.PitchY / 20;
            }
        }
    }
}

// Puts the top row first, the order that LightDepthBuffer and MakeLitGridLines expect. A second
// call would turn the picture upside down again.
void FinishDepthBuffer(TReliefGrid& g) {
    std::reverse(g.Rows.begin(), g.Rows.end());
}

// Gives each point a brightness from the angle between its surface normal and the direction to the
// light; empty points become -1, one below the darkest lit value 0. Row r reads rows r and r + 1
// of the depth buffer but writes only its own row and its own entry of bandMax, so the bands need
// no lock. False when the run ended early; rows not reached stay at -1.
bool LightDepthBuffer(const TReliefGrid& d, TReliefGrid& lit, TProgress& progress, int threads) {
    const TReliefHeader& h = d.Header;
    const int32_t rows = static_cast<int32_t>(d.Rows.size());
    const int32_t columns = h.Columns;
    lit.Header = h;
    lit.Rows.assign(static_cast<size_t>(rows), std::vector<int16_t>(columns, -1));
    // The slopes need a right and a lower neighbour, so a smaller buffer stays all background.
    if (rows < 2 || columns < 2) {
        lit.Header.MinHeight = -1, lit.Header.MaxHeight = 0;
        return true;
    }
    const double px = h.PitchX, py = h.PitchY, zs = h.ZStep;
    const double lx = kSurfaceLight.X, ly = kSurfaceLight.Y, lz = kSurfaceLight.Z;
    const double root2 = std::sqrt(2.0);
    const int32_t minimum = h.MinHeight;
    std::vector<int32_t> bandMax(static_cast<size_t>(rows - 1), 0);
    progress.Begin(rows - 1);
    const TRowRunEnd end = RunRowBands(
        rows - 1, threads > 0 ? threads : DefaultRowThreads(), progress, [&](TRowBand& band) {
            for (int32_t r = band.Begin; r < band.End && band.Going(); ++r) {
                const std::vector<int16_t>& row = d.Rows[static_cast<size_t>(r)];
                const std::vector<int16_t>& below = d.Rows[static_cast<size_t>(r + 1)];
                std::vector<int16_t>& out = lit.Rows[static_cast<size_t>(r)];
                int32_t most = 0;
                const double wy = h.OriginY + (rows - 1 - r) * py;
                for (int32_t c = 0; c + 1 < columns; ++c) {
                    const int16_t v = row[static_cast<size_t>(c)];
                    if (v <= minimum) {
                        out[static_cast<size_t>(c)] = -1;
                        continue;
                    }
                    const double z = v * zs;
                    const double zr = row[static_cast<size_t>(c + 1)] * zs;
                    const double zb = below[static_cast<size_t>(c)] * zs;
                    // The normal comes from the height differences to the right and lower
                    // neighbours. Only the point itself was tested for being empty: an empty
                    // neighbour takes part with its stored value and gives a steep slope at the
                    // outline.
                    const double nx = z - zr, ny = zb - z, nz = px + py;
                    const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
                    const double wx = h.OriginX + c * px;
                    const double ax = lx - wx, ay = ly - wy, az = lz - (z + h.ZOffset);
                    const double rl = std::sqrt(ax * ax + ay * ay + az * az);
                    // The normal is stretched to the distance of the light and the vector to the
                    // light taken away. Divided by that distance, the length left is the chord
                    // between the two unit directions.
                    const double ex = rl * nx / nl - ax, ey = rl * ny / nl - ay,
                                 ez = rl * nz / nl - az;
                    const double chord = std::sqrt(ex * ex + ey * ey + ez * ez) / rl;
                    // Facing the light the chord is 0 and the value 22627, which fits 16 bits; at
                    // 60 degrees the chord is 1 and the value 6627; from 90 degrees on it is 0.
                    const int32_t s = Round32(std::max(0.0, root2 - chord) * 16000);
                    out[static_cast<size_t>(c)] = static_cast<int16_t>(s);
                    most = std::max(most, s);
                }
                // The last column, and after the run the last row, have no neighbour to measure
                // against and repeat the one before.
                out[static_cast<size_t>(columns - 1)] = out[static_cast<size_t>(columns - 2)];
                bandMax[static_cast<size_t>(r)] = most;
                band.Done();
            }
        });
    lit.Rows[static_cast<size_t>(rows - 1)] = lit.Rows[static_cast<size_t>(rows - 2)];
    lit.Header.MinHeight = -1;
    lit.Header.MaxHeight = static_cast<int16_t>(*std::max_element(bandMax.begin(), bandMax.end()));
    return end == TRowRunEnd::Done;
}

// The colours here have red in the high byte, unlike those of the overlay segments, which have it
// in the low byte. Indices 0 and 1 take the caller's accent colour, without its top byte.
uint32_t SurfaceBackgroundRgb(int16_t index, uint32_t accent) {
    switch (index) {
    case 0:
    case 1:
        return accent & 0xFFFFFFu;
    case 2:
        return 0x020202u;
    case 3:
        return 0x464646u;
    case 4:
        return 0xB4B4B4u;
    case 5:
        return 0xFEFEFEu;
    case 6:
        return 0xFCFF71u;
    case 7:
        return 0xFFCD71u;
    case 8:
        return 0x7175FFu;
    default:
        return 0x128DC2u;
    }
}

// The index is clamped to 1 .. 9, so 0 shares the first text just as it shares the accent colour.
const char* SurfaceBackgroundText(int16_t index) {
    static const char* const kTexts[] = {"GraphHgr", "   black", "darkgray", " li.gray", "   white",
                                         "  yellow", "  orange", "    blue", "    cyan"};
    return kTexts[std::clamp<int16_t>(index, 1, 9) - 1];
}

// The index is the lit value minus the grid's lowest height. Since that is -1, empty points fall
// on entry 0, the background, and the darkest lit points on entry 1. 65536 entries cover the
// difference of any two 16-bit heights.
std::vector<uint32_t> MakeLitColourTable(const TReliefGrid& lit, uint32_t background,
                                         int32_t greyBase) {
    std::vector<uint32_t> t(65536);
    t[0] = background;
    const double factor = GreyScaleFactor(lit.Header.MaxHeight, lit.Header.MinHeight);
    for (int32_t i = 1; i < 65536; ++i) {
        const double g = i * factor + greyBase;
        const uint32_t v =
            g <= 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(RoundEven(g), 255));
        // Repeats the grey in all three colour bytes: 0x80 becomes 0x808080.
        t[static_cast<size_t>(i)] = v * 0x010101u;
    }
    return t;
}

// Calls the sink once for each pixel line inside the view that meets the grid, leaving out the
// lines Top and Bottom themselves. False when nothing was drawn.
bool MakeLitGridLines(const TReliefGrid& lit, const TReliefViewMapping& v,
                      const std::vector<uint32_t>& table, const TSurfaceLineSink& sink) {
    const TReliefHeader& h = lit.Header;
    const TReliefViewWindow w = MapReliefToView(h, v);
    if (w.LastColumn <= w.FirstColumn || w.LastRow <= w.FirstRow || w.Span <= 0) return false;
    TColumnTable columnOf;
    BuildPixelColumnTable(w.Span, h.Columns, w.FirstPixel, h.PitchX, h.OriginX, v, columnOf);
    std::vector<uint32_t> line(static_cast<size_t>(w.Span));
    const int32_t rows = static_cast<int32_t>(lit.Rows.size());
    int32_t built = -1;
    bool drawn = false;
    for (int32_t y = v.Top + 1; y < v.Bottom; ++y) {
        const double wy = static_cast<double>(v.Bottom - y) / v.ScaleY + v.OriginY;
        const int32_t r = rows - RoundedWithin((wy - h.OriginY) / h.PitchY, 1 << 24) - 1;
        if (r < 0 || r >= rows) continue;
        // When enlarged, several pixel lines show the same grid row; the colours are built once
        // and handed out again. The sink gets the same buffer each time, and the next grid row
        // overwrites it.
        if (r != built) {
            const std::vector<int16_t>& src = lit.Rows[static_cast<size_t>(r)];
            for (int32_t k = 0; k < w.Span; ++k) {
                const int32_t i = src[columnOf[static_cast<size_t>(k)]] - h.MinHeight;
                line[static_cast<size_t>(k)] = table[static_cast<size_t>(std::clamp(i, 0, 65535))];
            }
            built = r;
        }
        sink(w.FirstPixel, y, line.data(), w.Span);
        drawn = true;
    }
    return drawn;
}

// All blocks go into one depth buffer, and cancelling is asked only after a full block. A
// cancelled picture is still reversed and passed on to the lighting, so its parts stay consistent
// with each other; Cancelled tells the caller that it is incomplete.
TSurfacePicture RenderSurface(std::span<const TSurfaceQuad> quads, const TExtentsPair& viewBox,
                              const TVectorRecord& centre, const TSurfaceAngles& angles,
                              int32_t renderSize, TProgress& progress, int threads) {
    TSurfacePicture p;
    p.Depth = MakeDepthBuffer(viewBox, renderSize);
    for (size_t at = 0; at < quads.size(); at += kSurfaceQuadBlock) {
        const size_t n = std::min<size_t>(kSurfaceQuadBlock, quads.size() - at);
        RenderFacetsIntoDepth(p.Depth, quads.subspan(at, n), centre, angles);
        if (n == static_cast<size_t>(kSurfaceQuadBlock) && progress.Cancelled()) {
            p.Cancelled = true;
            break;
        }
    }
    FinishDepthBuffer(p.Depth);
    if (!LightDepthBuffer(p.Depth, p.Lit, progress, threads)) p.Cancelled = true;
    return p;
}

// ---- Lines ------------------------------------------------------------------------------------

namespace {

// Z goes in by value and its turned value is dropped: the view is a parallel projection on the XY
// plane, so only X and Y are needed.
void Turn(float& x, float& y, float z, const TVectorRecord& c, const TSurfaceAngles& a) {
    RotatePoint3Planes(x, y, z, c, a.XY, a.YZ, a.XZ);
}

TViewSegment Segment(float x1, float y1, float z1, float x2, float y2, float z2,
                     const TVectorRecord& c, const TSurfaceAngles& a, int64_t colour,
                     bool dotted = false) {
    Turn(x1, y1, z1, c, a);
    Turn(x2, y2, z2, c, a);
    return TViewSegment{x1, y1, x2, y2, colour, dotted};
}

} // namespace

// Follows the records like a pen and gives a turned segment for each line. Depths count downwards
// from topZ: with topZ 5, an OpTool7 record with Y = 2 puts the following OpLine records at 3,
// while an OpLine3D record with Z = 4 ends at 1. The colour is -1 until an OpTool2 record sets
// one.
std::vector<TViewSegment> LineViewSegments(std::span<const TVectorRecord> records, float topZ,
                                           const TVectorRecord& centre,
                                           const TSurfaceAngles& angles) {
    std::vector<TViewSegment> out;
    float depth = topZ;
    int64_t colour = -1;
    float penX = 0, penY = 0, penZ = topZ;
    const TVectorRecord* previous = nullptr;
    for (const TVectorRecord& r : records) {
        if (r.Op == OpLine || r.Op == OpLine3D) {
            // A move directly before the line gives its start, at the current depth; otherwise the
            // line goes on from the end of the last one.
            if (previous && previous->Op == OpMove)
                penX = previous->X, penY = previous->Y, penZ = depth;
            const float z = r.Op == OpLine ? depth : topZ - r.Z;
            out.push_back(Segment(penX, penY, penZ, r.X, r.Y, z, centre, angles, colour));
            penX = r.X, penY = r.Y, penZ = z;
        } else if (r.Op == OpTool2) {
            int32_t bits;
            // The Z field carries the bits of an integer colour, not a number, so they are copied;
            // a conversion would change them.
            std::memcpy(&bits, &r.Z, sizeof bits);
            colour = static_cast<uint32_t>(bits) & 0xFFFFFFu;
        } else if (r.Op == OpTool7) {
            depth = topZ - r.Y;
        }
        previous = &r;
    }
    return out;
}

std::vector<TViewSegment> OverlaySegments(const TExtentsPair& b, const TExtentsPair& box,
                                          const TVectorRecord& c, const TSurfaceAngles& a,
                                          const TOverlaySwitches& on) {
    std::vector<TViewSegment> out;
    if (on.Cross) {
        // The cross marks the turning centre and is not turned itself. Its arms are equally long
        // and end at the nearer side of the bounds.
        const float e = std::min(b.Max.X - c.X, b.Max.Y - c.Y);
        const int64_t k = 0x28AAB9; // (185, 170, 40)
        out.push_back(TViewSegment{c.X - e, c.Y, c.X + e, c.Y, k, true});
        out.push_back(TViewSegment{c.X, c.Y - e, c.X, c.Y + e, k, true});
    }
    if (on.Box) {
        const float xs[4] = {b.Min.X, b.Max.X, b.Max.X, b.Min.X};
        const float ys[4] = {b.Min.Y, b.Min.Y, b.Max.Y, b.Max.Y};
        const float flatLimit = 0.0034906585f;
        // Seen straight from above, the upper and lower outlines coincide and the uprights shrink
        // to points, so the lower outline alone is drawn, in the pale colour.
        const bool flat = std::fabs(a.YZ) < flatLimit && std::fabs(a.XZ) < flatLimit;
        const int64_t pale = 0x5ABEC8, dark = 0x0F50D2; // (200, 190, 90), (210, 80, 15)
        for (int k = 0; k < 4; ++k)
            out.push_back(Segment(xs[k], ys[k], b.Min.Z, xs[(k + 1) % 4], ys[(k + 1) % 4], b.Min.Z,
                                  c, a, flat ? pale : dark));
        if (!flat) {
            for (int k = 0; k < 4; ++k)
                out.push_back(Segment(xs[k], ys[k], b.Min.Z, xs[k], ys[k], b.Max.Z, c, a, dark));
            for (int k = 0; k < 4; ++k)
                out.push_back(Segment(xs[k], ys[k], b.Max.Z, xs[(k + 1) % 4], ys[(k + 1) % 4],
                                      b.Max.Z, c, a, pale));
        }
    }
    if (on.Axes) {
        const float l = 0.3f * box.Max.X;
        out.push_back(Segment(c.X, c.Y, c.Z, c.X + l, c.Y, c.Z, c, a, 0x64BE0A)); // (10, 190, 100)
        out.push_back(Segment(c.X, c.Y, c.Z, c.X, c.Y + l, c.Z, c, a, 0x00FFC8)); // (200, 255, 0)
        out.push_back(Segment(c.X, c.Y, c.Z, c.X, c.Y, c.Z + l, c, a, 0x008CFF)); // (255, 140, 0)
    }
    return out;
}

// Lines along every n-th row and column, with n at least 1 so that the loops advance: spacing 5 at
// pitch 0.5 takes every 10th. Along a line every grid point is used, so the profile keeps its
// detail.
std::vector<TVectorRecord> ReliefWireframe(const TReliefGrid& g, float spacing, float factor) {
    std::vector<TVectorRecord> out;
    const TReliefHeader& h = g.Header;
    const int32_t rows = static_cast<int32_t>(g.Rows.size()), columns = h.Columns;
    if (rows < 1 || columns < 1) return out;
    const int32_t everyColumn =
        std::max(1, static_cast<int32_t>(std::lround(spacing / static_cast<float>(h.PitchX))));
    const int32_t everyRow =
        std::max(1, static_cast<int32_t>(std::lround(spacing / static_cast<float>(h.PitchY))));
    bool open = false;
    auto point = [&](int32_t r, int32_t c) {
        const int16_t v = g.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
        // A gap ends the line; the next filled point starts a new one with its own move.
        if (IsEmpty(v)) {
            open = false;
            return;
        }
        const float x = h.OriginX + static_cast<float>(c) * h.PitchX;
        const float y = h.OriginY + static_cast<float>(rows - 1 - r) * h.PitchY;
        // Negative because LineViewSegments subtracts Z from topZ: height 3 at factor 2 is written
        // as -6 and ends up 6 above topZ.
        const float z = -(static_cast<float>(v) * h.ZStep + h.ZOffset) * factor;
        if (!open) out.push_back(Rec(OpMove, x, y, 0));
        out.push_back(Rec(OpLine3D, x, y, z));
        open = true;
    };
    for (int32_t r = 0; r < rows; r += everyRow) {
        open = false;
        for (int32_t c = 0; c < columns; ++c) point(r, c);
    }
    for (int32_t c = 0; c < columns; c += everyColumn) {
        open = false;
        for (int32_t r = 0; r < rows; ++r) point(r, c);
    }
    return out;
}

// ---- Mouse rotation ---------------------------------------------------------------------------

float MouseRotationRadius(const TExtentsPair& b, const TVectorRecord& c, float viewWidth,
                          float viewHeight) {
    const float d = std::min(std::fabs(viewWidth), std::fabs(viewHeight));
    return 0.8f *
           std::max(std::min(std::fabs(b.Max.X - c.X), d), std::min(std::fabs(b.Max.Y - c.Y), d));
}

// Near the centre a movement tips the view; towards the rim it turns it in the plane instead. The
// rate is 30 degrees per radius moved, so half a radius at the centre tips by 15 degrees.
void StepMouseRotation(TSurfaceAnglesDeg& a, float px, float py, float x, float y,
                       const TVectorRecord& c, float radius) {
    // Written as a negation so that a radius that is not a number is refused as well.
    if (!(radius > 0)) return;
    const double dx = static_cast<double>(x) - px, dy = static_cast<double>(y) - py;
    // 0 up to 0.8 of the radius, then rising to 0.2 at the radius and beyond; divided by 0.2 it is
    // a share from 0 to 1. At 0.9 of the radius the share is one half.
    auto w = [radius](double v) { return std::max(0.0, std::clamp(v / radius, 0.0, 1.0) - 0.8); };
    const double ox = static_cast<double>(x) - c.X, oy = static_cast<double>(y) - c.Y;
    const double k = 30.0 / radius;
    const double dXZ = dx * (1 - w(std::fabs(oy)) / 0.2) * k;
    const double dYZ = dy * (1 - w(std::fabs(ox)) / 0.2) * k;
    double s;
    // The larger part of the movement decides the sense: to the right above the centre lowers XY,
    // upwards on its right raises it.
    if (std::fabs(dx) > std::fabs(dy))
        s = (dx > 0 && oy > 0) || (dx <= 0 && oy <= 0) ? -1 : 1;
    else
        s = (dy > 0 && ox > 0) || (dy <= 0 && ox <= 0) ? 1 : -1;
    const double dXY = s * std::hypot(dx, dy) * (w(std::hypot(ox, oy)) / 0.2) * k;
    double xy = a.XY + dXY;
    // XY wraps round, 175 + 10 becoming -175, while the two tipping angles stop at 90 degrees
    // either way.
    if (xy > 180)
        xy -= 360;
    else if (xy < -180)
        xy += 360;
    a.XY = static_cast<float>(xy);
    a.XZ = static_cast<float>(std::clamp(a.XZ - dXZ, -90.0, 90.0));
    a.YZ = static_cast<float>(std::clamp(a.YZ - dYZ, -90.0, 90.0));
}

std::string RotationStatusText(const TSurfaceAnglesDeg& a) {
    std::string text = "WIXY=";
    text += FormatFloat(8, 1, a.XY).view();
    text += "    WIXZ=";
    text += FormatFloat(8, 1, a.XZ).view();
    text += "    WIYZ=";
    text += FormatFloat(8, 1, a.YZ).view();
    return text;
}

// The commands 1830 .. 1836 index the table directly, so the order of its entries has to follow
// them. For another command the angles stay as they were.
bool PresetViewAngles(uint16_t command, TSurfaceAnglesDeg& a) {
    static const TSurfaceAnglesDeg kPresets[] = {{0, 0, 0},    {0, -90, -90}, {0, -45, -45},
                                                 {0, -90, 0},  {0, -45, 45},  {0, -90, 90},
                                                 {180, -90, 0}};
    if (command < 1830 || command > 1836) return false;
    a = kPresets[command - 1830];
    return true;
}

// Entries 1 .. 7 stand for 400 .. 1600 in steps of 200; others are moved to the nearest end.
int16_t RenderSizeOfEntry(int32_t entry) {
    return static_cast<int16_t>(200 + 200 * std::clamp(entry, 1, 7));
}

// The inverse of RenderSizeOfEntry, with limits halfway between the sizes: 500 still gives entry
// 1, 501 gives entry 2.
int32_t EntryOfRenderSize(int32_t s) {
    if (s <= 500) return 1;
    if (s <= 700) return 2;
    if (s <= 900) return 3;
    if (s <= 1100) return 4;
    if (s <= 1300) return 5;
    if (s <= 1500) return 6;
    return 7;
}

} // namespace vumo
