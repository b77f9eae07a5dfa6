// The line makers of the relief display: each screen line maps to the nearest relief row, lines
// that map to the same row reuse the row read last, and columns go through a table so that the
// inner loop is two look-ups per pixel.
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefLighting.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"
#include "platform/host/HostProcessors.h"
#include "relief/core/RowBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace vumo {

namespace {

constexpr int32_t kRowLimit = 1 << 24; // beyond any relief: keeps far rows in range of an int

// The index of a world value on an axis: the value limited to the view, the index limited to
// 0 .. n.
int32_t ClampedIndex(double v, double origin, double pitch, double lo, double hi, int32_t n) {
    v = std::clamp(v, lo, hi);
    double i = (v - origin) / pitch;
    if (!(i >= 0)) i = 0;
    if (i > n) i = n;
    return static_cast<int32_t>(RoundEven(i));
}

// The file row (0 the top row) that screen line y shows; negative above the relief, rows or more
// below it.
int32_t FileRowOfLine(const TReliefHeader& h, const TReliefViewMapping& v, int32_t y) {
    const double wy = static_cast<double>(v.Bottom - y) / v.ScaleY + v.OriginY;
    const int32_t r = RoundedWithin((wy - h.OriginY) / h.PitchY, kRowLimit);
    return h.Rows - 1 - r;
}

bool Visible(const TReliefViewWindow& w) {
    return w.LastColumn > w.FirstColumn && w.LastRow > w.FirstRow && w.Span > 0;
}

int PaletteSize() {
    return Gfx.PaletteSize;
}

} // namespace

TReliefViewMapping CurrentReliefViewMapping() {
    TReliefViewMapping m;
    m.Left = View.ViewPort[0], m.Top = View.ViewPort[1];
    m.Right = View.ViewPort[2], m.Bottom = View.ViewPort[3];
    m.ScaleX = View.ViewScaleX, m.ScaleY = View.ViewScaleY;
    m.OriginX = View.ViewOriginX, m.OriginY = View.ViewOriginY;
    m.MaxX = View.ViewMaxX, m.MaxY = View.ViewMaxY;
    return m;
}

TReliefViewWindow MapReliefToView(const TReliefHeader& h, const TReliefViewMapping& v) {
    TReliefViewWindow w;
    const double px = h.PitchX, py = h.PitchY;
    w.FirstColumn = ClampedIndex(h.OriginX, h.OriginX, px, v.OriginX, v.MaxX, h.Columns);
    w.LastColumn = ClampedIndex(h.OriginX + (h.Columns - 1.0) * px, h.OriginX, px, v.OriginX,
                                v.MaxX, h.Columns);
    w.FirstRow = ClampedIndex(h.OriginY, h.OriginY, py, v.OriginY, v.MaxY, h.Rows);
    w.LastRow =
        ClampedIndex(h.OriginY + (h.Rows - 1.0) * py, h.OriginY, py, v.OriginY, v.MaxY, h.Rows);
    w.VisibleColumns = w.LastColumn - w.FirstColumn + 1;
    double k = (h.OriginX - 0.5 * px - v.OriginX) * v.ScaleX;
    if (!(k >= 0)) k = 0;
    if (k > 10000) k = 10000;
    w.FirstPixel = static_cast<int32_t>(RoundEven(k)) + v.Left;
    const double span = ((h.Columns - 0.5) * px + h.OriginX - v.OriginX) * v.ScaleX - k;
    w.Span = RoundedWithin(span, kRowLimit);
    w.Span = std::min({w.Span, static_cast<int32_t>(v.Right - w.FirstPixel), kMaxReliefSpan});
    return w;
}

void BuildPixelColumnTable(int32_t span, int32_t columns, int32_t firstPixel, float pitchX,
                           float originX, const TReliefViewMapping& v, TColumnTable& table) {
    if (columns < 1) columns = 1;
    span = std::clamp(span, 0, kMaxReliefSpan);
    for (int32_t k = 0; k <= span + 1; ++k) {
        const double x = static_cast<double>(firstPixel + k - v.Left) / v.ScaleX + v.OriginX;
        const int32_t c = RoundedWithin((x - originX) / pitchX, kRowLimit);
        table[static_cast<size_t>(k)] = static_cast<uint16_t>(std::clamp(c, 0, columns - 1));
    }
    std::fill(table.begin() + span + 2, table.end(), static_cast<uint16_t>(columns - 1));
}

void BuildScaledColumnTable(int32_t span, int32_t count, TColumnTable& table, float pitch,
                            float scaleX) {
    if (count < 1) count = 1;
    span = std::clamp(span, 0, kMaxReliefSpan);
    for (int32_t k = 0; k <= span + 1; ++k) {
        const int32_t i = RoundedWithin(k / static_cast<double>(scaleX) / pitch, kRowLimit);
        table[static_cast<size_t>(k)] = static_cast<uint16_t>(std::clamp(i, 0, count - 1));
    }
    std::fill(table.begin() + span + 2, table.end(), static_cast<uint16_t>(count - 1));
}

void BuildStretchTable(int32_t span, int32_t count, TColumnTable& table, float pixelsPerIndex) {
    if (count < 1) count = 1;
    span = std::clamp(span, 0, kMaxReliefSpan);
    for (int32_t k = 0; k <= span + 1; ++k) {
        const int32_t i = RoundedWithin(k / static_cast<double>(pixelsPerIndex), kRowLimit);
        table[static_cast<size_t>(k)] = static_cast<uint16_t>(std::clamp(i, 0, count - 1));
    }
    std::fill(table.begin() + span + 2, table.end(), static_cast<uint16_t>(count - 1));
}

TGreyTable MakeGreyTable(int32_t highest, int32_t lowest) {
    TGreyTable t(65536);
    BuildGreyTable(highest, lowest, t.data());
    return t;
}

int16_t HeightColourIndex(int32_t height, int32_t lowest, float factor) {
    const int32_t i = RoundedWithin((static_cast<double>(height) - lowest) * factor, 65535) + 32;
    return static_cast<int16_t>(std::clamp(i, 32, PaletteSize()));
}

// ---- The row preview of an import -----------------------------------------------------------

TRowPreview BeginRowPreview(const TReliefHeader& h, int32_t areaWidth, int32_t screenHeight) {
    TRowPreview p;
    if (h.Rows < 1 || h.Columns < 1) return p;
    p.PixelsPerPoint = std::min(static_cast<double>(screenHeight) / h.Rows,
                                static_cast<double>(areaWidth - 1) / h.Columns);
    if (!(p.PixelsPerPoint > 0)) p.PixelsPerPoint = 0;
    p.Span = std::clamp(static_cast<int32_t>(h.Columns * p.PixelsPerPoint), 0, kMaxReliefSpan);
    p.Lowest = h.MinHeight;
    p.Factor = GreyScaleFactor(h.MaxHeight, h.MinHeight);
    if (p.Span > 0)
        BuildStretchTable(p.Span, h.Columns, p.Table, static_cast<float>(p.PixelsPerPoint));
    return p;
}

bool RowPreviewLine(TRowPreview& p, int32_t row, const int16_t* heights, int32_t count,
                    std::vector<uint8_t>& line) {
    if (p.Span <= 0 || count <= 0 || p.Lines > row * p.PixelsPerPoint) return false;
    ++p.Lines;
    line.resize(static_cast<size_t>(p.Span));
    const double base = Display.GreyRampBase;
    for (int32_t k = 0; k < p.Span; ++k) {
        const int32_t c = std::min<int32_t>(p.Table[static_cast<size_t>(k)], count - 1);
        const double grey = RoundEven((static_cast<double>(heights[c]) - p.Lowest) * p.Factor);
        line[static_cast<size_t>(k)] = static_cast<uint8_t>(std::clamp(grey + base, 0.0, 255.0));
    }
    return true;
}

// ---- Grey raster -----------------------------------------------------------------------------

namespace {

// The grey raster's line loop between two screen lines; zeroColour >= 0 paints height 0.
bool GreyLines(const TReliefHeader& h, const TReliefViewMapping& v, int32_t yFrom, int32_t yTo,
               int32_t zeroColour, const TGreyTable& grey, const TReliefRowFetch& read,
               const TReliefLineSink& sink) {
    const TReliefViewWindow w = MapReliefToView(h, v);
    if (!Visible(w)) return false;
    TColumnTable columnOf;
    BuildPixelColumnTable(w.Span, h.Columns, w.FirstPixel, h.PitchX, h.OriginX, v, columnOf);
    std::vector<int16_t> row(h.Columns);
    std::vector<uint8_t> line(static_cast<size_t>(w.Span));
    const int32_t lowest = h.MinHeight;
    int32_t lastRow = -1;
    bool drawn = false, haveRow = false;
    for (int32_t y = std::max<int32_t>(yFrom, v.Top + 1); y <= std::min<int32_t>(yTo, v.Bottom);
         ++y) {
        const int32_t fileRow = FileRowOfLine(h, v, y);
        if (fileRow < 0) continue; // above the relief
        bool last = false;
        if (fileRow != lastRow) {
            if (fileRow < h.Rows && read(fileRow, 0, h.Columns, row.data())) {
                lastRow = fileRow;
                haveRow = true;
                for (int32_t k = 0; k < w.Span; ++k) {
                    const int16_t height = row[columnOf[static_cast<size_t>(k)]];
                    line[static_cast<size_t>(k)] = zeroColour >= 0 && height == 0
                                                       ? static_cast<uint8_t>(zeroColour)
                                                       : GreyOfHeight(grey, height, lowest);
                }
            } else {
                // Below the relief's last row: the line takes the last row, and the drawing ends.
                last = true;
            }
        }
        if (haveRow) {
            sink(w.FirstPixel, y, line.data(), w.Span);
            drawn = true;
        }
        if (last) break;
    }
    return drawn;
}

} // namespace

bool MakeReliefGreyLines(const TReliefHeader& h, const TReliefViewMapping& v, int32_t zeroColour,
                         const TReliefRowFetch& read, const TReliefLineSink& sink) {
    return GreyLines(h, v, v.Top + 1, v.Bottom, zeroColour, MakeGreyTable(h.MaxHeight, h.MinHeight),
                     read, sink);
}

bool MakeReliefGreyLinesBetween(const TReliefHeader& h, const TReliefViewMapping& v, int32_t yFrom,
                                int32_t yTo, const TReliefRowFetch& read,
                                const TReliefLineSink& sink) {
    if (yFrom > yTo) std::swap(yFrom, yTo);
    return GreyLines(h, v, yFrom, yTo, -1, MakeGreyTable(h.MaxHeight, h.MinHeight), read, sink);
}

namespace {

// Lines that read the visible columns of a row from the first visible column, through the
// scaled table; value turns a height into a palette index. A short read ends the drawing without
// that line; cancel is asked after the lines for which askAfter is true.
template <class Value, class Ask>
bool VisibleColumnLines(const TReliefHeader& h, const TReliefViewMapping& v,
                        const TReliefRowFetch& read, const TReliefLineSink& sink,
                        const TReliefCancel& cancel, Value value, Ask askAfter) {
    const TReliefViewWindow w = MapReliefToView(h, v);
    if (!Visible(w)) return false;
    TColumnTable table;
    BuildScaledColumnTable(w.Span, w.VisibleColumns, table, h.PitchX, v.ScaleX);
    std::vector<int16_t> row(static_cast<size_t>(w.VisibleColumns));
    std::vector<uint8_t> line(static_cast<size_t>(w.Span));
    int32_t lastRow = -1;
    bool drawn = false;
    for (int32_t y = v.Top + 1; y <= v.Bottom; ++y) {
        const int32_t fileRow = FileRowOfLine(h, v, y);
        if (fileRow < 0) continue;
        if (fileRow != lastRow) {
            if (fileRow >= h.Rows || !read(fileRow, w.FirstColumn, w.VisibleColumns, row.data()))
                break;
            lastRow = fileRow;
            for (int32_t k = 0; k < w.Span; ++k)
                line[static_cast<size_t>(k)] = value(row[table[static_cast<size_t>(k)]]);
        }
        sink(w.FirstPixel, y, line.data(), w.Span);
        drawn = true;
        if (askAfter(y) && cancel && cancel()) break;
    }
    return drawn;
}

} // namespace

bool MakeReliefContrastLines(const TReliefHeader& h, const TReliefViewMapping& v, float contrast,
                             const TReliefRowFetch& read, const TReliefLineSink& sink,
                             const TReliefCancel& cancel) {
    TGreyTable grey(65536);
    BuildGreyTableScaled(h.MaxHeight, h.MinHeight, grey.data(), contrast);
    const int32_t lowest = h.MinHeight;
    return VisibleColumnLines(
        h, v, read, sink, cancel, [&](int16_t x) { return GreyOfHeight(grey, x, lowest); },
        [](int32_t) { return true; });
}

bool MakeReliefThresholdLines(const TReliefHeader& h, const TReliefViewMapping& v, int32_t level,
                              const TReliefRowFetch& read, const TReliefLineSink& sink,
                              const TReliefCancel& cancel) {
    if (MapReliefToView(h, v).VisibleColumns < 2) return false;
    const int p = PaletteSize();
    const auto bright = static_cast<uint8_t>(p + Display.GreyRampBase - (p > 32 ? 32 : 0));
    const uint8_t dark = Display.GreyRampBase;
    level = std::clamp<int32_t>(level, h.MinHeight, h.MaxHeight);
    return VisibleColumnLines(
        h, v, read, sink, cancel, [&](int16_t x) { return x < level ? bright : dark; },
        [](int32_t y) { return y % 8 == 7; });
}

// ---- Slope image -----------------------------------------------------------------------------

bool MakeReliefSlopeLines(const TReliefHeader& h, const TReliefViewMapping& v, uint8_t contrastStep,
                          const TReliefRowFetch& read, const TReliefLineSink& sink,
                          const TReliefCancel& cancel) {
    const TReliefViewWindow w = MapReliefToView(h, v);
    if (!Visible(w) || w.VisibleColumns < 2 || h.MinHeight >= h.MaxHeight) return false;
    static constexpr int kContrast[6] = {4, 4, 8, 16, 32, 64};
    const int e = contrastStep <= 5 ? kContrast[contrastStep] : 4;
    const double f = e * 512.0 / (static_cast<double>(h.MaxHeight) - h.MinHeight);
    TColumnTable table;
    BuildStretchTable(w.Span, w.VisibleColumns, table,
                      static_cast<float>(w.Span) / static_cast<float>(w.VisibleColumns - 1));
    const size_t n = static_cast<size_t>(w.VisibleColumns);
    // Only the columns that some pixel shows get a slope: a relief of more columns than the
    // view has pixels is not taken whole.
    std::vector<size_t> shown;
    for (int32_t k = 0; k < w.Span; ++k) {
        const size_t j = table[static_cast<size_t>(k)];
        if (shown.empty() || shown.back() != j) shown.push_back(j);
    }
    std::vector<int16_t> previous(n, Display.GreyRampBase), current(n, Display.GreyRampBase);
    std::vector<uint8_t> value(n), line(static_cast<size_t>(w.Span));
    const int p = PaletteSize();
    int32_t lastRow = -1;
    bool first = true, drawn = false;
    for (int32_t y = v.Top + 1; y <= v.Bottom; ++y) {
        const int32_t fileRow = FileRowOfLine(h, v, y);
        if (fileRow < 0) continue;
        if (fileRow != lastRow) {
            if (fileRow >= h.Rows) break;
            if (!first && fileRow > lastRow + 1 &&
                !read(fileRow - 1, w.FirstColumn, w.VisibleColumns, previous.data()))
                break;
            if (!read(fileRow, w.FirstColumn, w.VisibleColumns, current.data())) break;
            if (first) previous = current;
            first = false;
            lastRow = fileRow;
            for (const size_t j : shown) {
                // The last column has no right neighbour: it takes its own height.
                const double dx = previous[j] - previous[std::min(j + 1, n - 1)];
                const double dy = current[j] - previous[j];
                const int64_t g = RoundEven(std::sqrt(dx * dx + dy * dy));
                int64_t val = p - RoundEven(static_cast<double>(g) * f);
                if (val < Display.GreyRampBase) val = Display.GreyRampBase;
                value[j] = static_cast<uint8_t>(val & 0xFF);
            }
            for (int32_t k = 0; k < w.Span; ++k)
                line[static_cast<size_t>(k)] = value[table[static_cast<size_t>(k)]];
            previous = current;
        }
        sink(w.FirstPixel, y, line.data(), w.Span);
        drawn = true;
        if (cancel && cancel()) break;
    }
    return drawn;
}

// ---- Shading ---------------------------------------------------------------------------------

namespace {
// The display's cancel question as the progress the row bands ask; it shows no steps.
class TCancelOnlyProgress final : public TProgress {
  public:
    explicit TCancelOnlyProgress(const TReliefCancel& cancel) : cancel_(cancel) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return cancel_ && cancel_(); }

  private:
    const TReliefCancel& cancel_;
};

// What lighting a point takes: the light seen from the top-left grid point (Y downwards from the
// top row, Z above the Z offset), the Z step and the pitches.
struct TShadeFrame {
    double Lx = 0, Ly = 0, Lz = 0, Zs = 0, Px = 0, Py = 0;
};

TShadeFrame ShadeFrameOf(const TReliefHeader& h, int32_t rows, const TVectorRecord& light) {
    TShadeFrame f;
    f.Zs = h.ZStep, f.Px = h.PitchX, f.Py = h.PitchY;
    f.Lx = light.X - h.OriginX, f.Ly = rows * f.Py + h.OriginY - light.Y,
    f.Lz = light.Z - h.ZOffset;
    return f;
}

// The light of point (i, j) (i the row from the top) of height hv, lit by its right and lower
// neighbours: where the normal, scaled to the light's distance, ends beside the light. Rounded,
// it is the point's shade 0 .. 22627.
[[gnu::always_inline]] inline double LightOfPoint(const TShadeFrame& f, int32_t i, int32_t j,
                                                  int16_t hv, int16_t right, int16_t below) {
    const double pxj = j * f.Px, pyi = i * f.Py, pz = hv * f.Zs;
    const double ax = f.Lx - pxj, ay = f.Ly - pyi, az = f.Lz - pz;
    const double d2 = ax * ax + ay * ay + az * az;
    const double nx = pz - right * f.Zs;
    const double ny = pz - below * f.Zs;
    const double nz = f.Px + f.Py;
    const double q = std::max(nx * nx + ny * ny + nz * nz, 0.0001);
    const double t = std::sqrt(d2 / q);
    const double tx = pxj + t * nx - f.Lx, ty = pyi + t * ny - f.Ly, tz = pz + t * nz - f.Lz;
    const double d = std::sqrt((tx * tx + ty * ty + tz * tz) / std::max(d2, 1e-30));
    return std::max(std::sqrt(2.0) - d, 0.0) * 16000;
}

// The lights of row i's points at the given columns (hr the row, below the one under it), in a
// loop of its own so that it runs on vectors.
[[gnu::always_inline]] inline void RowLightsLoop(const TShadeFrame& f, int32_t i, const int16_t* hr,
                                                 const int16_t* below, const int32_t* columns,
                                                 int32_t n, double* out) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t j = columns[k];
        out[k] = LightOfPoint(f, i, j, hr[j], hr[j + 1], below[j]);
    }
}

// The lighting's loops are compiled a second time for the wider vectors of a processor that has
// them; the values are the same, every step being rounded alike whatever the vector's width.
#if defined(__x86_64__)
[[gnu::target("avx2")]] void RowLightsWide(const TShadeFrame& f, int32_t i, const int16_t* hr,
                                           const int16_t* below, const int32_t* columns, int32_t n,
                                           double* out) {
    RowLightsLoop(f, i, hr, below, columns, n, out);
}
#endif

void RowLights(const TShadeFrame& f, int32_t i, const int16_t* hr, const int16_t* below,
               const int32_t* columns, int32_t n, double* out) {
#if defined(__x86_64__)
    if (host::ProcessorHas(host::TInstructions::Avx2))
        return RowLightsWide(f, i, hr, below, columns, n, out);
#endif
    RowLightsLoop(f, i, hr, below, columns, n, out);
}

int16_t ShadeOfLight(double light) {
    return static_cast<int16_t>(RoundEven(light));
}

} // namespace

TShadeResult ShadeReliefGrid(TReliefGrid& grid, const TVectorRecord& light, bool keepZero,
                             const TReliefCancel& cancel, int threads) {
    TReliefHeader& h = grid.Header;
    const int32_t rows = static_cast<int32_t>(grid.Rows.size()), cols = h.Columns;
    if (static_cast<double>(rows) * cols * 2.0 >= kShadeLimitBytes) return TShadeResult::TooLarge;
    if (rows < 2 || cols < 2) return TShadeResult::NotShaded;
    const TShadeFrame frame = ShadeFrameOf(h, rows, light);
    std::vector<std::vector<int16_t>> shade(static_cast<size_t>(rows),
                                            std::vector<int16_t>(static_cast<size_t>(cols), 0));
    // Each row is lit from itself and the row below only, so the rows are split over threads;
    // a row's brightest value and whether it was finished are kept per row for the end.
    std::vector<int16_t> rowLargest(static_cast<size_t>(rows), 0);
    std::vector<uint8_t> finished(static_cast<size_t>(rows), 0);
    std::vector<int32_t> columns(static_cast<size_t>(cols - 1));
    for (int32_t j = 0; j < cols - 1; ++j) columns[static_cast<size_t>(j)] = j;
    auto shadeRow = [&](int32_t i, std::vector<double>& lights) {
        const auto& hr = grid.Rows[static_cast<size_t>(i)];
        auto& out = shade[static_cast<size_t>(i)];
        RowLights(frame, i, hr.data(), grid.Rows[static_cast<size_t>(i + 1)].data(), columns.data(),
                  cols - 1, lights.data());
        int16_t largest = 0;
        for (int32_t j = 0; j < cols - 1; ++j) {
            if (keepZero && hr[static_cast<size_t>(j)] == 0) {
                out[static_cast<size_t>(j)] = -1;
                continue;
            }
            const int16_t value = ShadeOfLight(lights[static_cast<size_t>(j)]);
            out[static_cast<size_t>(j)] = value;
            largest = std::max(largest, value);
        }
        out[static_cast<size_t>(cols - 1)] = out[static_cast<size_t>(cols - 2)];
        rowLargest[static_cast<size_t>(i)] = largest;
        finished[static_cast<size_t>(i)] = 1;
    };
    TCancelOnlyProgress progress(cancel);
    const TRowRunEnd end = RunRowBands(
        rows - 1, threads > 0 ? threads : DefaultRowThreads(), progress, [&](TRowBand& band) {
            std::vector<double> lights(static_cast<size_t>(cols));
            for (int32_t i = band.Begin; i < band.End && band.Going(); ++i) {
                shadeRow(i, lights);
                band.Done();
            }
        });
    const bool cancelled = end == TRowRunEnd::Cancelled;
    // A cancel keeps the rows finished from the top without a gap; the row after them takes the
    // last of them and every later row is 0, whichever band had got further.
    int32_t i = 0;
    while (i < rows - 1 && finished[static_cast<size_t>(i)]) ++i;
    for (int32_t r = i + 1; r < rows; ++r)
        std::fill(shade[static_cast<size_t>(r)].begin(), shade[static_cast<size_t>(r)].end(), 0);
    if (i > 0) shade[static_cast<size_t>(i)] = shade[static_cast<size_t>(i - 1)];
    const int16_t largest =
        i > 0 ? *std::max_element(rowLargest.begin(), rowLargest.begin() + i) : int16_t{0};
    if (keepZero)
        for (int32_t r = i; r < rows; ++r)
            for (int32_t j = 0; j < cols; ++j)
                if (grid.Rows[static_cast<size_t>(r)][static_cast<size_t>(j)] == 0)
                    shade[static_cast<size_t>(r)][static_cast<size_t>(j)] = -1;
    grid.Rows = std::move(shade);
    h.MinHeight = keepZero ? -1 : 0;
    h.MaxHeight = largest;
    return cancelled ? TShadeResult::Cancelled : TShadeResult::Shaded;
}

namespace {

// What a view shows of a relief's points: the column of every pixel of the span, the columns
// shown (each once, left to right) and, of the first `rows`, the rows shown (each once, the top
// first).
struct TShownPoints {
    TReliefViewWindow Window;
    bool Visible = false;
    std::vector<int32_t> ColumnOf, Columns, Rows;
};

TShownPoints ShownPointsOf(const TReliefHeader& h, int32_t rows, const TReliefViewMapping& v) {
    TShownPoints p;
    const TReliefViewWindow& w = p.Window = MapReliefToView(h, v);
    p.Visible = Visible(w);
    if (!p.Visible) return p;
    TColumnTable table;
    BuildScaledColumnTable(w.Span, w.VisibleColumns, table, h.PitchX, v.ScaleX);
    p.ColumnOf.resize(static_cast<size_t>(w.Span));
    for (int32_t k = 0; k < w.Span; ++k) {
        const int32_t c =
            std::min<int32_t>(w.FirstColumn + table[static_cast<size_t>(k)], h.Columns - 1);
        p.ColumnOf[static_cast<size_t>(k)] = c;
        if (p.Columns.empty() || p.Columns.back() != c) p.Columns.push_back(c);
    }
    for (int32_t y = v.Top + 1; y < v.Bottom; ++y) {
        const int32_t fileRow = FileRowOfLine(h, v, y);
        if (fileRow < 0) continue;
        if (fileRow >= rows) break;
        if (p.Rows.empty() || p.Rows.back() != fileRow) p.Rows.push_back(fileRow);
    }
    return p;
}

// The lines of shades of the points p shows: rowOf(fileRow, columns) gives a row of shades (by
// column) that holds at least p's columns, or nullptr when it cannot (which ends the lines); a
// negative shade (a kept zero) is drawn in zeroColour. h holds the shades' range.
template <class RowOf>
bool ShadeLines(const TReliefHeader& h, const TShownPoints& p, const TReliefViewMapping& v,
                int32_t zeroColour, RowOf rowOf, const TReliefLineSink& sink) {
    if (!p.Visible) return false;
    const TReliefViewWindow& w = p.Window;
    const TGreyTable grey = MakeGreyTable(h.MaxHeight, h.MinHeight);
    const auto zero = static_cast<uint8_t>(zeroColour >= 0 ? zeroColour : 25);
    std::vector<uint8_t> line(static_cast<size_t>(w.Span));
    int32_t lastRow = -1;
    const int32_t lastShown = p.Rows.empty() ? -1 : p.Rows.back();
    bool drawn = false;
    for (int32_t y = v.Top + 1; y < v.Bottom; ++y) {
        const int32_t fileRow = FileRowOfLine(h, v, y);
        if (fileRow < 0) continue;
        if (fileRow > lastShown) break;
        if (fileRow != lastRow) {
            lastRow = fileRow;
            const int16_t* row = rowOf(fileRow, p.Columns);
            if (!row) break;
            for (int32_t k = 0; k < w.Span; ++k) {
                const int16_t value = row[p.ColumnOf[static_cast<size_t>(k)]];
                line[static_cast<size_t>(k)] =
                    value < 0 ? zero : GreyOfHeight(grey, value, h.MinHeight);
            }
        }
        sink(w.FirstPixel, y, line.data(), w.Span);
        drawn = true;
    }
    return drawn;
}

} // namespace

bool MakeShadedGridLines(const TReliefGrid& grid, const TReliefViewMapping& v, int32_t zeroColour,
                         const TReliefLineSink& sink) {
    std::vector<int16_t> padded;
    const TShownPoints p = ShownPointsOf(grid.Header, static_cast<int32_t>(grid.Rows.size()), v);
    return ShadeLines(
        grid.Header, p, v, zeroColour,
        [&](int32_t r, const std::vector<int32_t>&) {
            const auto& row = grid.Rows[static_cast<size_t>(r)];
            if (row.size() >= grid.Header.Columns) return row.data();
            // A row shorter than the header says: the columns it lacks are 0.
            padded.assign(grid.Header.Columns, 0);
            std::copy(row.begin(), row.end(), padded.begin());
            return static_cast<const int16_t*>(padded.data());
        },
        sink);
}

// ---- Shading where the view looks ------------------------------------------------------------

namespace {

// The quick pass's single-precision view of the light: the way from each column and each row to
// the light, the light's height, the Z step and the normal's Z.
struct TCosineFrame {
    std::vector<float> Ax, Ay;
    float Lz = 0, Zs = 0, Nz = 0;
};

TCosineFrame CosineFrameOf(const TShadeFrame& f, int32_t rows, int32_t cols) {
    TCosineFrame c;
    c.Ax.resize(static_cast<size_t>(cols));
    c.Ay.resize(static_cast<size_t>(rows));
    for (int32_t j = 0; j < cols; ++j) c.Ax[static_cast<size_t>(j)] = float(f.Lx - j * f.Px);
    for (int32_t i = 0; i < rows; ++i) c.Ay[static_cast<size_t>(i)] = float(f.Ly - i * f.Py);
    c.Lz = float(f.Lz), c.Zs = float(f.Zs), c.Nz = float(f.Px + f.Py);
    return c;
}

constexpr float kNoCosine = -3; // a kept zero: below every squared cosine

// For row i's points 0 .. n - 1, the squared cosine of the angle between the normal and the way
// to the light, with the cosine's sign, in single precision, into out (no square root, so that
// the loop runs on vectors). Kept zeros take kNoCosine.
[[gnu::always_inline]] inline void RowCosinesLoop(const TCosineFrame& c, int32_t i,
                                                  const int16_t* hr, const int16_t* below,
                                                  int32_t n, bool keepZero, float* out) {
    const float ay = c.Ay[static_cast<size_t>(i)], ay2 = ay * ay, nz = c.Nz, nz2 = nz * nz;
    const float zs = c.Zs, lz = c.Lz;
    const float* ax = c.Ax.data();
    for (int32_t j = 0; j < n; ++j) {
        const float h = hr[j];
        const float nx = (h - float(hr[j + 1])) * zs;
        const float ny = (h - float(below[j])) * zs;
        const float az = lz - h * zs;
        const float dot = nx * ax[j] + ny * ay + nz * az;
        const float n2 = nx * nx + ny * ny + nz2;
        const float a2 = ax[j] * ax[j] + ay2 + az * az;
        const float cosine2 = dot * std::fabs(dot) / (n2 * a2);
        out[j] = keepZero && hr[j] == 0 ? kNoCosine : cosine2;
    }
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void RowCosinesWide(const TCosineFrame& c, int32_t i, const int16_t* hr,
                                            const int16_t* below, int32_t n, bool keepZero,
                                            float* out) {
    RowCosinesLoop(c, i, hr, below, n, keepZero, out);
}
#endif

void RowCosines(const TCosineFrame& c, int32_t i, const int16_t* hr, const int16_t* below,
                int32_t n, bool keepZero, float* out) {
#if defined(__x86_64__)
    if (host::ProcessorHas(host::TInstructions::Avx2))
        return RowCosinesWide(c, i, hr, below, n, keepZero, out);
#endif
    RowCosinesLoop(c, i, hr, below, n, keepZero, out);
}

float LargestOf(const float* v, int32_t n) {
    // Eight running maxima, so that the comparisons do not wait for each other.
    float m[8] = {kNoCosine, kNoCosine, kNoCosine, kNoCosine,
                  kNoCosine, kNoCosine, kNoCosine, kNoCosine};
    int32_t j = 0;
    for (; j + 8 <= n; j += 8)
        for (int k = 0; k < 8; ++k) m[k] = m[k] < v[j + k] ? v[j + k] : m[k];
    for (; j < n; ++j) m[0] = m[0] < v[j] ? v[j] : m[0];
    return *std::max_element(m, m + 8);
}

// How far a quick squared cosine may lie below the greatest and its point still be the
// brightest. The quick value is within e of the true one: the single-precision roundings of the
// products, sums and the quotient (24 x 2^-24), and the rounding of the way to the light, whose
// height part may round by 2^-24 of the light's height and the highest point's, against the
// way's least length (twice, as the square doubles it). Two points whose true values differ by
// more than a hair have their shades in the same order, so the brightest lies within 2e (and a
// hair) of the greatest quick value. Infinite (every point lit exactly) where the bound does not
// hold: a light on or beside the relief, a normal short enough to be lengthened as the shading
// does, or lengths whose squares single precision cannot hold.
float CosineMargin(const TShadeFrame& f, int32_t rows, int32_t cols) {
    const double zHigh = 32768.0 * std::fabs(f.Zs);
    const double xs = (cols - 2) * f.Px, ys = (rows - 2) * f.Py;
    const double reach =
        std::max({std::fabs(f.Lx), std::fabs(f.Ly), std::fabs(f.Lz), xs, ys, zHigh, f.Px + f.Py});
    if (!(reach < 1e6)) return std::numeric_limits<float>::infinity();
    const double dx = std::max({0.0, -f.Lx, f.Lx - xs}), dy = std::max({0.0, -f.Ly, f.Ly - ys}),
                 dz = std::max(0.0, std::fabs(f.Lz) - zHigh);
    const double least = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double nz = f.Px + f.Py;
    const double e = std::ldexp(24 + 4 * (std::fabs(f.Lz) + zHigh) / least, -24);
    if (!(least > 1e-3) || !(nz * nz > 0.0001) || !(e < 0.01))
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(4 * e + 1e-9);
}

// Lights points of a row exactly, with room for the columns and their lights.
class TRowLighter {
  public:
    TRowLighter(const TShadeFrame& frame, int32_t cols, bool keepZero)
        : frame_(frame), cols_(cols), keepZero_(keepZero) {
        unlit_.reserve(static_cast<size_t>(cols));
        lights_.reserve(static_cast<size_t>(cols));
    }
    // Lights, in the shade row `row` of file row r, the given columns (each once, left to right)
    // not lit yet, from the row's heights hr and those of the row below; the last column repeats
    // the one before it and a kept zero is -1.
    void Light(int16_t* row, int32_t r, const int16_t* hr, const int16_t* below,
               const std::vector<int32_t>& columns) {
        unlit_.clear();
        bool last = false;
        for (const int32_t c : columns) {
            const int32_t j = std::min(c, cols_ - 2);
            last = last || c == cols_ - 1;
            if (row[j] != kUnlit || (!unlit_.empty() && unlit_.back() == j)) continue;
            if (keepZero_ && hr[j] == 0)
                row[j] = -1;
            else
                unlit_.push_back(j);
        }
        Lights(r, hr, below, unlit_);
        for (size_t k = 0; k < unlit_.size(); ++k)
            row[static_cast<size_t>(unlit_[k])] = ShadeOfLight(lights_[k]);
        if (last) row[cols_ - 1] = row[cols_ - 2];
    }
    // The largest shade of the given columns of file row r (0 for none).
    int16_t Largest(int32_t r, const int16_t* hr, const int16_t* below,
                    const std::vector<int32_t>& columns) {
        Lights(r, hr, below, columns);
        int16_t largest = 0;
        for (size_t k = 0; k < columns.size(); ++k)
            largest = std::max(largest, ShadeOfLight(lights_[k]));
        return largest;
    }

  private:
    void Lights(int32_t r, const int16_t* hr, const int16_t* below,
                const std::vector<int32_t>& columns) {
        lights_.resize(columns.size());
        RowLights(frame_, r, hr, below, columns.data(), static_cast<int32_t>(columns.size()),
                  lights_.data());
    }

    const TShadeFrame frame_;
    const int32_t cols_;
    const bool keepZero_;
    std::vector<int32_t> unlit_;
    std::vector<double> lights_;
};

// Row r's place in the blocks: the next free row (its block made when needed) when it has none,
// and then `placed` is false.
int16_t* PlaceShadeRow(TLitRelief& lit, int32_t r, bool& placed) {
    const size_t cols = lit.Header.Columns;
    const size_t perBlock = kShadeBlockPoints / cols;
    int32_t& at = lit.ShadeRowAt[static_cast<size_t>(r)];
    placed = at >= 0;
    if (!placed) {
        at = lit.ShadeRowsUsed++;
        if (static_cast<size_t>(at) / perBlock >= lit.ShadeBlocks.size())
            lit.ShadeBlocks.push_back(MakeLargeBlock<int16_t>(kShadeBlockPoints));
    }
    return lit.ShadeBlocks[static_cast<size_t>(at) / perBlock].get() +
           static_cast<size_t>(at) % perBlock * cols;
}

// The shades the points would hold after ShadeReliefGrid, lit when first asked: the heights of a
// row and the row below read when a point of it is not lit yet.
class TLitShades {
  public:
    TLitShades(TLitRelief& lit, const TReliefRowsFetch& read)
        : lit_(lit), read_(read), cols_(lit.Header.Columns),
          lighter_(ShadeFrameOf(lit.Header, lit.Header.Rows, lit.Light), cols_, lit.KeepZero),
          heights_(2 * static_cast<size_t>(cols_)), scratch_(static_cast<size_t>(cols_)) {}
    // Row r of the rows lit (r < LitRows) with the given columns lit; nullptr when its heights
    // cannot be read.
    const int16_t* Lit(int32_t r, const std::vector<int32_t>& columns) {
        bool placed = false;
        int16_t* row = PlaceShadeRow(lit_, r, placed);
        if (!placed) std::fill(row, row + cols_, kUnlit);
        const bool unlit = std::any_of(columns.begin(), columns.end(), [&](int32_t c) {
            return row[std::min(c, cols_ - 2)] == kUnlit;
        });
        if (unlit) {
            if (!Read(r, 2)) return nullptr;
            lighter_.Light(row, r, heights_.data(), heights_.data() + cols_, columns);
        } else if (!columns.empty() && columns.back() == cols_ - 1) {
            row[cols_ - 1] = row[cols_ - 2];
        }
        return row;
    }
    // Any row at the given columns: below the lit rows the next row repeats the last lit one,
    // the rest are 0, and there a kept zero stays -1. nullptr when a read fails.
    const int16_t* Row(int32_t r, const std::vector<int32_t>& columns) {
        if (r < lit_.LitRows) return Lit(r, columns);
        const int16_t* above = r == lit_.LitRows && r > 0 ? Lit(r - 1, columns) : nullptr;
        if (r == lit_.LitRows && r > 0 && !above) return nullptr;
        if (lit_.KeepZero && !Read(r, 1)) return nullptr;
        const int16_t* hr = heights_.data();
        for (const int32_t c : columns)
            scratch_[static_cast<size_t>(c)] = lit_.KeepZero && hr[c] == 0 ? int16_t{-1}
                                               : above                     ? above[c]
                                                                           : int16_t{0};
        return scratch_.data();
    }

  private:
    bool Read(int32_t r, int32_t count) {
        if (read_ && read_(r, count, heights_.data())) return true;
        lit_.Unreadable = true;
        return false;
    }

    TLitRelief& lit_;
    const TReliefRowsFetch& read_;
    const int32_t cols_;
    TRowLighter lighter_;
    std::vector<int16_t> heights_;
    std::vector<int16_t> scratch_;
};

constexpr int32_t kRowsPerStep = 32;             // rows of the pass between two cancel questions
constexpr size_t kReadWindowPoints = 128 * 1024; // heights read at once, so that they stay cached
// The least a thread of the pass takes by default.
constexpr int64_t kPointsPerBand = 2 * 1024 * 1024;

} // namespace

TShadeResult BeginLitRelief(TLitRelief& lit, const TReliefRowsFetch& read,
                            const TVectorRecord& light, bool keepZero, const TReliefCancel& cancel,
                            int threads, const TReliefViewMapping* view) {
    const TReliefHeader& h = lit.Header;
    const int32_t rows = h.Rows, cols = h.Columns;
    lit.Light = light, lit.KeepZero = keepZero;
    lit.LitRows = 0, lit.Largest = 0, lit.Unreadable = false;
    lit.ShadeRowAt.clear();
    lit.ShadeRowsUsed = 0;
    if (static_cast<double>(rows) * cols * 2.0 >= kShadeLimitBytes) return TShadeResult::TooLarge;
    if (rows < 2 || cols < 2) return TShadeResult::NotShaded;
    lit.ShadeRowAt.assign(static_cast<size_t>(rows), -1);
    const TShadeFrame frame = ShadeFrameOf(h, rows, light);
    const TCosineFrame cosines = CosineFrameOf(frame, rows, cols);
    const float margin = CosineMargin(frame, rows, cols);
    const bool every = std::isinf(margin); // the quick values hold no bound: every point is lit
    // The rows the view shows get their places now, so that each band writes only its own rows.
    std::vector<uint8_t> shownRow(static_cast<size_t>(rows), 0);
    std::vector<int32_t> shownColumns;
    if (view) {
        const TShownPoints p = ShownPointsOf(h, rows, *view);
        if (p.Visible) {
            shownColumns = p.Columns;
            for (const int32_t r : p.Rows) {
                if (r >= rows - 1) continue;
                bool placed = false;
                PlaceShadeRow(lit, r, placed);
                shownRow[static_cast<size_t>(r)] = 1;
            }
        }
    }
    // Each row's largest shade among the points lit to find the largest of all.
    std::vector<int16_t> rowLargest(static_cast<size_t>(rows), 0);
    const int32_t steps = (rows - 1 + kRowsPerStep - 1) / kRowsPerStep;
    std::vector<uint8_t> finished(static_cast<size_t>(steps), 0);
    // The rows a band holds at once: at least two (a row and the one below it), at most a step's
    // and the one below them.
    const int32_t window = std::clamp<int32_t>(
        static_cast<int32_t>(kReadWindowPoints / static_cast<size_t>(cols)), 2, kRowsPerStep + 1);
    // By default a thread takes kPointsPerBand points or more: a thread started costs more than
    // a small relief's pass.
    const int64_t points = int64_t{rows} * cols;
    int bands = threads > 0 ? threads
                            : static_cast<int>(std::clamp<int64_t>(points / kPointsPerBand, 1,
                                                                   DefaultRowThreads()));
    bands = std::min(bands, std::max(steps, 1));
    // Each band's room, made here and kept with the relief: a worker's first allocation, or a
    // room made anew for every draw, would take fresh pages.
    const size_t windowPoints = static_cast<size_t>(window) * static_cast<size_t>(cols);
    if (lit.ReadRoom.size() < windowPoints * static_cast<size_t>(bands)) {
        lit.ReadRoom.clear();
        lit.ReadRoom.resize(windowPoints * static_cast<size_t>(bands));
    }
    struct TBandRoom {
        int16_t* Heights;
        std::vector<float> Quick;
        std::vector<int32_t> Near;
        TRowLighter Lighter;
    };
    std::vector<TBandRoom> rooms;
    rooms.reserve(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        rooms.push_back({lit.ReadRoom.data() + windowPoints * static_cast<size_t>(b),
                         std::vector<float>(static_cast<size_t>(cols)),
                         {},
                         TRowLighter(frame, cols, keepZero)});
        rooms.back().Near.reserve(static_cast<size_t>(cols));
    }
    std::atomic<int> nextRoom{0};
    TCancelOnlyProgress progress(cancel);
    const TRowRunEnd end = RunRowBands(steps, bands, progress, [&](TRowBand& band) {
        TBandRoom& room = rooms[static_cast<size_t>(nextRoom++)];
        int16_t* const heights = room.Heights;
        std::vector<float>& quick = room.Quick;
        std::vector<int32_t>& near = room.Near;
        TRowLighter& lighter = room.Lighter;
        // The greatest quick value the band has met. No point's is above the greatest of all,
        // so the points near that one are among those near this one when they are met.
        float greatest = kNoCosine;
        auto lightRow = [&](int32_t i, const int16_t* hr, const int16_t* below) {
            RowCosines(cosines, i, hr, below, cols - 1, keepZero, quick.data());
            const float rowGreatest = LargestOf(quick.data(), cols - 1);
            greatest = std::max(greatest, rowGreatest);
            near.clear();
            const float from = greatest - margin;
            if (every || (greatest > kNoCosine && rowGreatest >= from))
                for (int32_t j = 0; j < cols - 1; ++j)
                    if (!(keepZero && hr[j] == 0) &&
                        (every || quick[static_cast<size_t>(j)] >= from))
                        near.push_back(j);
            rowLargest[static_cast<size_t>(i)] = lighter.Largest(i, hr, below, near);
            if (!shownRow[static_cast<size_t>(i)]) return;
            bool placed = false;
            int16_t* row = PlaceShadeRow(lit, i, placed);
            std::fill(row, row + cols, kUnlit);
            lighter.Light(row, i, hr, below, shownColumns);
        };
        for (int32_t k = band.Begin; k < band.End && band.Going(); ++k) {
            // The step's rows and the one below them, read a window at a time; the last row of
            // a window stays as the first of the next.
            const int32_t last = std::min(rows - 1, (k + 1) * kRowsPerStep);
            int32_t first = k * kRowsPerStep, held = 0;
            while (first + held <= last) {
                const int32_t count = std::min(window - held, last + 1 - first - held);
                if (!read(first + held, count, heights + static_cast<size_t>(held) * cols))
                    return band.Fail();
                held += count;
                for (int32_t r = 0; r + 1 < held; ++r) {
                    const int16_t* hr = heights + static_cast<size_t>(r) * cols;
                    lightRow(first + r, hr, hr + cols);
                }
                std::memmove(heights, heights + static_cast<size_t>(held - 1) * cols,
                             static_cast<size_t>(cols) * sizeof(int16_t));
                first += held - 1, held = 1;
            }
            finished[static_cast<size_t>(k)] = 1;
            band.Done();
        }
    });
    if (end == TRowRunEnd::Failed) {
        lit.Unreadable = true;
        lit.ShadeRowAt.clear(); // nothing half lit is drawn
        return TShadeResult::Unreadable;
    }
    // As after ShadeReliefGrid: after a cancel the rows finished from the top without a gap.
    int32_t done = 0;
    while (done < steps && finished[static_cast<size_t>(done)]) ++done;
    lit.LitRows = std::min(rows - 1, done * kRowsPerStep);
    if (lit.LitRows > 0)
        lit.Largest = *std::max_element(rowLargest.begin(), rowLargest.begin() + lit.LitRows);
    // Rows given a place that no band reached hold nothing yet: they get one again when shown.
    for (int32_t r = lit.LitRows; r < rows; ++r) lit.ShadeRowAt[static_cast<size_t>(r)] = -1;
    return end == TRowRunEnd::Cancelled ? TShadeResult::Cancelled : TShadeResult::Shaded;
}

bool MakeLitReliefLines(TLitRelief& lit, const TReliefRowsFetch& read, const TReliefViewMapping& v,
                        int32_t zeroColour, const TReliefLineSink& sink) {
    if (lit.ShadeRowAt.size() != lit.Header.Rows) return false; // not readied
    TReliefHeader h = lit.Header;
    h.MinHeight = lit.KeepZero ? -1 : 0;
    h.MaxHeight = lit.Largest;
    const TShownPoints p = ShownPointsOf(h, h.Rows, v);
    TLitShades shades(lit, read);
    return ShadeLines(
        h, p, v, zeroColour,
        [&](int32_t r, const std::vector<int32_t>& columns) { return shades.Row(r, columns); },
        sink);
}

// ---- Index arithmetic ------------------------------------------------------------------------

TReliefIndexWindow ReliefIndexWindowOf(const TReliefHeader& h, const TH2RRecord& a,
                                       const TH2RRecord& b) {
    TReliefIndexWindow w;
    if (h.Rows == 0 || h.Columns == 0) return w;
    auto column = [&](float x) {
        return std::clamp(RoundedWithin((x - h.OriginX) / h.PitchX, kRowLimit), 0, h.Columns - 1);
    };
    auto row = [&](float y) {
        return std::clamp(h.Rows - RoundedWithin((y - h.OriginY) / h.PitchY, kRowLimit), 0,
                          h.Rows - 1);
    };
    w.FirstColumn = column(a.X), w.BottomRow = row(a.Y);
    w.LastColumn = column(b.X), w.TopRow = row(b.Y);
    return w;
}

void GridPointToScreen(const TReliefHeader& h, int32_t column, int32_t row, int32_t& x,
                       int32_t& y) {
    x = RoundedWithin((column * static_cast<double>(h.PitchX) + h.OriginX - View.ViewOriginX) *
                          View.ViewScaleX,
                      kRowLimit) +
        View.ViewPort[0] + 1;
    y = View.ViewPort[3] -
        RoundedWithin(((h.Rows - row - 1.0) * h.PitchY + h.OriginY - View.ViewOriginY) *
                          View.ViewScaleY,
                      kRowLimit);
}

} // namespace vumo
