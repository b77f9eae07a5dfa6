#include "relief/machining/ToolOffset.h"

#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "relief/core/RowBands.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace vumo {

namespace {

// One cell of the kernel that a mode visits: the neighbours (a -+ Dy, c -+ Dx) of a point P
// offer their height less K.
struct TKernelCell {
    int32_t Dy, Dx;
    double K;
};

// Cells across 2 x radius / pitch, an odd count.
int32_t KernelHalf(float radius, float pitch) {
    const double n = double(radius) * 2 / double(pitch);
    int64_t count = n >= 1 && n < 2e9 ? int64_t(n) : n >= 2e9 ? int64_t(2e9) : 0;
    if (count % 2 == 0) ++count;
    return int32_t(count / 2);
}

// The cells a mode visits, in the order of their rows; cells holding the outside marker never
// contribute and are left out.
std::vector<TKernelCell> CellsOfMode(const TToolOffsetKernel& k, int mode, int32_t rows,
                                     int32_t cols) {
    std::vector<TKernelCell> cells;
    const double outside = k.Outside();
    auto add = [&](int32_t dy, int32_t dx, bool once) {
        if ((dy == 0 && dx == 0) || dy >= rows || dx >= cols) return;
        const double K = k.At(dy, dx);
        if (!(K < outside)) return;
        if (once)
            for (const TKernelCell& c : cells)
                if (c.Dy == dy && c.Dx == dx) return;
        cells.push_back({dy, dx, K});
    };
    if (mode == kOffsetFourDirections || mode == kOffsetEightDirections) {
        const int32_t count = std::max(k.HalfX, k.HalfY);
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t dx = Round32(float(int64_t(i) * k.HalfX) / float(count));
            const int32_t dy = Round32(float(int64_t(i) * k.HalfY) / float(count));
            if (dx >= cols && dy >= rows) break; // the rest lie beyond the grid
            add(0, dx, true);
            add(dy, 0, true);
            if (mode == kOffsetEightDirections) add(dy, dx, true);
        }
    } else {
        // Every cell, those on the axes through the point included: leaving them out would let
        // the tip sink beside a point straight ahead of it in the row or the column.
        for (int32_t dy = 0; dy <= std::min(k.HalfY, rows - 1); ++dy)
            for (int32_t dx = 0; dx <= std::min(k.HalfX, cols - 1); ++dx) add(dy, dx, false);
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const TKernelCell& a, const TKernelCell& b) { return a.Dy < b.Dy; });
    return cells;
}

// out[c] = max(out[c], in[c] - k) over n points. Int16 heights are first raised to the least
// value from which k can be taken without leaving the range (k is 0 .. 31766): a candidate raised
// so comes out at -32768, which never wins against a height in out. All in 16 bits, so that the
// loop runs on whole vectors of heights.
inline void RaiseBy(int16_t* out, const int16_t* in, int32_t n, int16_t k) {
    const int16_t least = int16_t(k - 32768);
    for (int32_t c = 0; c < n; ++c) {
        const int16_t v = in[c] < least ? least : in[c];
        const int16_t t = int16_t(v - k);
        out[c] = out[c] < t ? t : out[c];
    }
}
inline void RaiseBy(float* out, const float* in, int32_t n, float k) {
    for (int32_t c = 0; c < n; ++c) {
        const float t = in[c] - k;
        out[c] = out[c] < t ? t : out[c];
    }
}

// What a row of the output takes from one kernel row: a single cell (dy, +-dx), or every cell
// from -Half to Half when they share one value (a flat bottom), taken as the row's highest point
// within that window, so that the cost does not grow with the window.
struct TKernelStep {
    int32_t Dy, Dx, Half;
    double K;
};

// The cells as steps: in each kernel row the cells from the centre outwards that share the value
// of the first make one window (in the centre row, the point itself is the row's own and is
// covered by any K of at least 0); the rest stay single.
template <class T> std::vector<TKernelStep> StepsOf(const std::vector<TKernelCell>& cells) {
    using K = std::conditional_t<std::is_same_v<T, float>, float, int16_t>;
    std::vector<TKernelStep> steps;
    for (size_t i = 0; i < cells.size();) {
        const TKernelCell& first = cells[i];
        const int32_t from = first.Dy == 0 ? 1 : 0;
        size_t j = i;
        while (j < cells.size() && cells[j].Dy == first.Dy &&
               cells[j].Dx == from + int32_t(j - i) && K(cells[j].K) == K(first.K))
            ++j;
        const int32_t half = from + int32_t(j - i) - 1;
        if (first.Dx == from && half >= 2 && first.K >= 0) {
            steps.push_back({first.Dy, 0, half, first.K});
            i = j;
        }
        for (; i < cells.size() && cells[i].Dy == first.Dy; ++i)
            steps.push_back({cells[i].Dy, cells[i].Dx, 0, cells[i].K});
    }
    return steps;
}

// The maxima of one row over spans of 1, 2, 4, ... points: Level(L)[c] is the highest of
// in[c .. c + 2^L - 1] (fewer at the row's end). Any window of the row is then the higher of two
// spans that cover it, whatever its width.
template <class T> class TRowSpans {
  public:
    // The levels up to `levels` - 1 of a row of n points.
    void Build(const T* in, int32_t n, int32_t levels) {
        n_ = n;
        levels_ = std::max(1, levels);
        data_.resize(size_t(levels_) * size_t(n));
        std::copy(in, in + n, data_.begin());
        for (int32_t L = 1; L < levels_; ++L) {
            const T* below = Level(L - 1);
            T* m = data_.data() + size_t(L) * size_t(n);
            const int32_t len = int32_t(1) << (L - 1);
            for (int32_t c = 0; c < n - len; ++c) m[c] = std::max(below[c], below[c + len]);
            for (int32_t c = std::max(0, n - len); c < n; ++c) m[c] = below[c];
        }
    }
    const T* Level(int32_t L) const { return data_.data() + size_t(L) * size_t(n_); }
    // out[c] = the highest of in[c - half .. c + half] cut to the row.
    void Window(int32_t half, T* out) const {
        const int32_t n = n_;
        auto cut = [&](int32_t c) {
            const int32_t lo = std::max(0, c - half),
                          hi = int32_t(std::min<int64_t>(n - 1, int64_t(c) + half));
            const int32_t L = std::min(levels_ - 1, FloorLog2(hi - lo + 1));
            const T* m = Level(L);
            out[c] = std::max(m[lo], m[hi - (int32_t(1) << L) + 1]);
        };
        // Windows whole within the row share one width: two spans of one level, a loop over
        // whole vectors; those cut by the row's ends take the level of their own width.
        const int32_t first = std::min(half, n), last = n - 1 - half;
        for (int32_t c = 0; c < first; ++c) cut(c);
        if (first <= last) {
            const int32_t L = std::min(levels_ - 1, FloorLog2(2 * half + 1));
            const T* lo = Level(L) + (first - half);
            const T* hi = Level(L) + (first + half - (int32_t(1) << L) + 1);
            T* o = out + first;
            for (int32_t i = 0, count = last - first + 1; i < count; ++i)
                o[i] = std::max(lo[i], hi[i]);
        }
        for (int32_t c = std::max(first, last + 1); c < n; ++c) cut(c);
    }
    // The levels a window of this half needs within a row of n points.
    static int32_t LevelsFor(int32_t half, int32_t n) {
        return FloorLog2(int32_t(std::min<int64_t>(n, 2 * int64_t(half) + 1))) + 1;
    }

  private:
    static int32_t FloorLog2(int32_t x) { return int32_t(std::bit_width(uint32_t(x))) - 1; }
    int32_t n_ = 0, levels_ = 1;
    std::vector<T> data_;
};

// The span maxima of the source rows a band of output rows reads, each row's built once: a flat
// bottom offers every source row within its reach to as many output rows, and each of them would
// otherwise work out the same window maxima again. Rows are kept in a ring of 2 x reach + 1, as the
// band moves down one row at a time.
template <class T> class TRowSpanCache {
  public:
    TRowSpanCache(const std::vector<std::vector<T>>& in, int32_t reach, int32_t levels)
        : in_(in), levels_(levels), rows_(size_t(2 * reach + 1)), held_(rows_.size(), -1) {}
    const TRowSpans<T>& Of(int32_t r) {
        const size_t slot = size_t(r) % rows_.size();
        if (held_[slot] != r) {
            const std::vector<T>& row = in_[size_t(r)];
            rows_[slot].Build(row.data(), int32_t(row.size()), levels_);
            held_[slot] = r;
        }
        return rows_[slot];
    }
    // Whether a cache of this reach, levels and row width stays within the memory a band may take.
    static bool Fits(int32_t reach, int32_t levels, size_t columns) {
        constexpr double kMostBytes = 64.0 * 1024 * 1024;
        return (2.0 * reach + 1) * levels * double(columns) * sizeof(T) <= kMostBytes;
    }

  private:
    const std::vector<std::vector<T>>& in_;
    int32_t levels_;
    std::vector<TRowSpans<T>> rows_;
    std::vector<int32_t> held_;
};

// out[c] = the highest of in[c - half .. c + half] within the row (spans is scratch).
template <class T>
void WindowMax(const T* in, int32_t n, int32_t half, TRowSpans<T>& spans, T* out) {
    spans.Build(in, n, TRowSpans<T>::LevelsFor(half, n));
    spans.Window(half, out);
}

template <class T>
void OffsetRow(const std::vector<std::vector<T>>& in, std::vector<T>& outRow, int32_t a,
               const std::vector<TKernelStep>& steps, std::vector<T>& window, TRowSpans<T>& spans,
               TRowSpanCache<T>* cache) {
    const int32_t rows = int32_t(in.size()), cols = int32_t(outRow.size());
    std::copy(in[size_t(a)].begin(), in[size_t(a)].end(), outRow.begin());
    T* out = outRow.data();
    window.resize(size_t(cols));
    for (const TKernelStep& step : steps) {
        using K = std::conditional_t<std::is_same_v<T, float>, float, int16_t>;
        const K k = K(step.K);
        const int32_t dx = step.Dx;
        if (dx >= cols) continue;
        for (int side = 0; side < (step.Dy == 0 ? 1 : 2); ++side) {
            const int32_t r = side == 0 ? a - step.Dy : a + step.Dy;
            if (r < 0 || r >= rows) continue;
            const T* src = in[size_t(r)].data();
            if (step.Half > 0) {
                if (cache != nullptr)
                    cache->Of(r).Window(step.Half, window.data());
                else
                    WindowMax(src, cols, step.Half, spans, window.data());
                RaiseBy(out, window.data(), cols, k);
                continue;
            }
            RaiseBy(out, src + dx, cols - dx, k);             // neighbours to the right
            if (dx > 0) RaiseBy(out + dx, src, cols - dx, k); // and to the left
        }
    }
}

// Tells the run's progress the steps of one stage after those of the stages before it.
class TStageProgress final : public TProgress {
  public:
    TStageProgress(TProgress& outer, int32_t before) : outer_(outer), before_(before) {}
    void Begin(int32_t) override {}
    void Step(int32_t done) override { outer_.Step(before_ + done); }
    bool Cancelled() override { return outer_.Cancelled(); }

  private:
    TProgress& outer_;
    int32_t before_;
};

template <class T>
TRowRunEnd OffsetStage(const std::vector<std::vector<T>>& in, std::vector<std::vector<T>>& out,
                       const std::vector<TKernelCell>& cells, TProgress& progress, int threads) {
    const std::vector<TKernelStep> steps = StepsOf<T>(cells);
    const int32_t cols = in.empty() ? 0 : int32_t(in[0].size());
    // The span maxima of a source row are shared by the windows of every output row that reads
    // it, as far as the memory allows.
    int32_t reach = -1, levels = 1;
    for (const TKernelStep& step : steps)
        if (step.Half > 0) {
            reach = std::max(reach, step.Dy);
            levels = std::max(levels, TRowSpans<T>::LevelsFor(step.Half, cols));
        }
    const bool shared = reach >= 0 && TRowSpanCache<T>::Fits(reach, levels, size_t(cols));
    return RunRowBands(int32_t(in.size()), threads, progress, [&](TRowBand& band) {
        std::vector<T> window;
        TRowSpans<T> spans;
        std::unique_ptr<TRowSpanCache<T>> cache;
        if (shared) cache = std::make_unique<TRowSpanCache<T>>(in, reach, levels);
        for (int32_t a = band.Begin; a < band.End; ++a) {
            if (!band.Going()) return;
            OffsetRow(in, out[size_t(a)], a, steps, window, spans, cache.get());
            band.Done();
        }
    });
}

template <class T>
TToolOffsetError RunPlan(const std::vector<std::vector<T>>& source,
                         std::vector<std::vector<T>>& target, const TToolOffsetPlan& plan,
                         TProgress& progress, int threads) {
    const int32_t rows = int32_t(source.size());
    const size_t cols = source.empty() ? 0 : source[0].size();
    target.assign(size_t(rows), std::vector<T>(cols));
    // The stages: each cell list over the rows of the grid before it.
    std::vector<std::vector<TKernelCell>> stages;
    if (plan.Route == TToolOffsetRoute::Converted && plan.Mode == kOffsetTip) {
        // Separable: along the columns through the centre, then along the rows.
        std::vector<TKernelCell> down, across;
        for (const TKernelCell& c : CellsOfMode(plan.Kernel, kOffsetExact, rows, int32_t(cols))) {
            if (c.Dx == 0) down.push_back(c);
            if (c.Dy == 0) across.push_back(c);
        }
        stages = {down, across};
    } else {
        stages = {CellsOfMode(plan.Kernel, plan.Mode, rows, int32_t(cols))};
    }
    const int32_t count = int32_t(stages.size());
    progress.Begin(rows * count);
    std::vector<std::vector<T>> scratch;
    if (count > 1) scratch.assign(size_t(rows), std::vector<T>(cols));
    const std::vector<std::vector<T>>* in = &source;
    for (int32_t s = 0; s < count; ++s) {
        // The stages alternate between the scratch grid and the target so that the last one
        // ends in the target.
        std::vector<std::vector<T>>& out = (count - 1 - s) % 2 == 0 ? target : scratch;
        TStageProgress stage(progress, rows * s);
        if (OffsetStage(*in, out, stages[size_t(s)], stage, threads) != TRowRunEnd::Done)
            return TToolOffsetError::Cancelled;
        in = &out;
    }
    return TToolOffsetError::None;
}

// Empty (int16 -32767, float -9999.999 or below) points are not heights.
void FloatRange(const std::vector<std::vector<float>>& rows, TReliefHeader& h) {
    float lo = 10000, hi = -10000;
    for (const auto& row : rows)
        for (float x : row)
            if (x > kEmptyFloatHeight) lo = std::min(lo, x), hi = std::max(hi, x);
    if (lo > hi) lo = hi = 0;
    h.ZMin = lo;
    h.ZMax = hi;
}

TReliefGrid ToFloatGrid(const TReliefGrid& grid) {
    TReliefGrid f;
    f.Header = grid.Header;
    f.FloatRows.assign(grid.Rows.size(), std::vector<float>(grid.Header.Columns));
    for (size_t r = 0; r < grid.Rows.size(); ++r)
        Int16RowToFloat(grid.Rows[r].data(), f.FloatRows[r].data(), f.Header);
    TReliefHeader& h = f.Header;
    h.Format = kFloatReliefKind;
    h.Kind = kFloatReliefKind;
    FloatRange(f.FloatRows, h);
    h.ZStep = 1.0f;
    h.MinHeight = 0;
    h.MaxHeight = 1;
    return f;
}

TToolOffsetError LoadError(TReliefLoadError e) {
    switch (e) {
    case TReliefLoadError::None:
        return TToolOffsetError::None;
    case TReliefLoadError::CannotOpen:
        return TToolOffsetError::Missing;
    case TReliefLoadError::TooLarge:
        return TToolOffsetError::TooLarge;
    default:
        return TToolOffsetError::CannotRead;
    }
}

bool ModeIsValid(int mode) {
    const int proper = mode & ~kOffsetFloatRows;
    return proper >= 0 && proper <= kOffsetTip;
}

// The source grid of an offset run, read by the route the mode and the file select.
TToolOffsetError LoadOffsetSource(std::string_view source, int mode, bool asFloat,
                                  TToolOffsetRoute& route, TReliefGrid& grid) {
    if (!ModeIsValid(mode)) return TToolOffsetError::BadMode;
    route = TToolOffsetRoute::Int16;
    if (asFloat || ((mode & kOffsetFloatRows) == 0 && IsFloatReliefFile(source)))
        route = TToolOffsetRoute::Converted;
    else if ((mode & kOffsetFloatRows) != 0)
        route = TToolOffsetRoute::Float;
    const TToolOffsetError loaded =
        LoadError(route == TToolOffsetRoute::Converted ? LoadFloatReliefAsInt16Grid(source, grid)
                                                       : LoadAnyReliefGrid(source, grid));
    if (loaded != TToolOffsetError::None) return loaded;
    // The float route reads int16 heights as what they are in mm rather than as raw bytes.
    if (route == TToolOffsetRoute::Float && !IsFloatGrid(grid.Header)) grid = ToFloatGrid(grid);
    return TToolOffsetError::None;
}

TToolOffsetError OffsetFile(std::string_view source, std::string_view target, int mode,
                            const TToolShape& tool, TProgress& progress, int threads,
                            bool asFloat) {
    TToolOffsetRoute route = TToolOffsetRoute::Int16;
    TReliefGrid grid;
    const TToolOffsetError loaded = LoadOffsetSource(source, mode, asFloat, route, grid);
    if (loaded != TToolOffsetError::None) return loaded;
    TReliefGrid result;
    const TToolOffsetError e = OffsetReliefGrid(grid, result, route, mode, tool, progress, threads);
    if (e != TToolOffsetError::None) return e;
    grid = TReliefGrid{};
    const bool written =
        asFloat ? SaveInt16GridAsFloat(result, target) : WriteAnyReliefGrid(result, target, false);
    if (!written) {
        DeleteFileQ(target);
        return TToolOffsetError::CannotWrite;
    }
    return TToolOffsetError::None;
}

} // namespace

double TToolOffsetKernel::Outside() const {
    return Route == TToolOffsetRoute::Float ? double(kOffsetOutsideFloat)
                                            : double(kOffsetOutsideSteps);
}

double TToolOffsetKernel::At(int32_t dy, int32_t dx) const {
    const double x = double(dx) * PitchX, y = double(dy) * PitchY;
    const double height = Tool.ProfileHeight(std::sqrt(x * x + y * y));
    if (height < 0) return Outside();
    const double cell = Route == TToolOffsetRoute::Float ? double(float(height))
                                                         : RoundHalfEven(height / double(ZStep));
    // A cell the cutter's side reaches only above any relief never touches it; a Z step below 0
    // (never in a repaired header) must not turn the cutter upside down.
    if (cell < 0) return 0;
    return cell < Outside() ? cell : Outside();
}

float EffectiveToolRadius(const TToolShape& tool, float range) {
    return std::min(tool.WidthAt(range), tool.CutterRadius);
}

float OffsetReliefRange(const TReliefHeader& h, TToolOffsetRoute route) {
    if (route == TToolOffsetRoute::Float) return h.ZMax - h.ZMin;
    return float(int32_t(h.MaxHeight) - int32_t(h.MinHeight)) * h.ZStep;
}

bool PlanToolOffset(const TReliefHeader& header, TToolOffsetRoute route, int mode,
                    const TToolShape& tool, TToolOffsetPlan& plan) {
    if (!ModeIsValid(mode)) return false;
    plan.Route = route;
    plan.Mode = mode & ~kOffsetFloatRows;
    plan.Tool = tool;
    plan.Radius = EffectiveToolRadius(tool, OffsetReliefRange(header, route));
    if (plan.Radius < tool.CutterRadius) plan.Tool.CutterRadius = plan.Radius;
    TToolOffsetKernel& k = plan.Kernel;
    k.HalfX = KernelHalf(plan.Tool.CutterRadius, header.PitchX);
    k.HalfY = KernelHalf(plan.Tool.CutterRadius, header.PitchY);
    k.PitchX = header.PitchX;
    k.PitchY = header.PitchY;
    k.ZStep = header.ZStep;
    k.Route = route;
    k.Tool = plan.Tool;
    return true;
}

TToolOffsetError OffsetReliefGrid(const TReliefGrid& source, TReliefGrid& target,
                                  TToolOffsetRoute route, int mode, const TToolShape& tool,
                                  TProgress& progress, int threads) {
    TToolOffsetPlan plan;
    if (!PlanToolOffset(source.Header, route, mode, tool, plan)) return TToolOffsetError::BadMode;
    const bool isFloat = route == TToolOffsetRoute::Float;
    if (isFloat != IsFloatGrid(source.Header)) return TToolOffsetError::CannotRead;
    if (threads <= 0) threads = DefaultRowThreads();
    target = TReliefGrid{};
    target.Header = source.Header;
    const TToolOffsetError e =
        isFloat ? RunPlan(source.FloatRows, target.FloatRows, plan, progress, threads)
                : RunPlan(source.Rows, target.Rows, plan, progress, threads);
    if (e != TToolOffsetError::None) {
        target = TReliefGrid{};
        return e;
    }
    TReliefHeader& h = target.Header;
    h.Format = 255;
    if (isFloat) {
        // A float header's step fields carry no range: the result's own heights give it.
        FloatRange(target.FloatRows, h);
    } else {
        h.ZMin = float(h.MinHeight) * h.ZStep;
        h.ZMax = float(h.MaxHeight) * h.ZStep;
    }
    FormatToolDescription(h, tool.TipRadius, tool.BallRadius, tool.FlankAngle, tool.CutterRadius);
    return TToolOffsetError::None;
}

TToolOffsetError OffsetReliefForTool(std::string_view source, std::string_view target, int mode,
                                     const TToolShape& tool, TProgress& progress, int threads) {
    return OffsetFile(source, target, mode, tool, progress, threads, false);
}

TToolOffsetError OffsetReliefForToolAsFloat(std::string_view source, std::string_view target,
                                            int mode, const TToolShape& tool, TProgress& progress,
                                            int threads) {
    return OffsetFile(source, target, mode, tool, progress, threads, true);
}

TToolOffsetError TToolOffsetSurface::Load(std::string_view source, int mode,
                                          const TToolShape& tool) {
    TToolOffsetRoute route = TToolOffsetRoute::Int16;
    grid_ = TReliefGrid{};
    const TToolOffsetError e = LoadOffsetSource(source, mode, false, route, grid_);
    if (e != TToolOffsetError::None) return e;
    TToolOffsetPlan plan;
    PlanToolOffset(grid_.Header, route, mode, tool, plan);
    // The tool reaching as far as the grid offset lets it.
    tool_ = plan.Tool;
    profile_ = TToolProfileHeights(tool_);
    halfX_ = plan.Kernel.HalfX;
    halfY_ = plan.Kernel.HalfY;
    float_ = route == TToolOffsetRoute::Float;
    // The highest height of each block of grid points (rows counted from the bottom), and of
    // each block of blocks above them.
    const TReliefHeader& h = grid_.Header;
    levels_.clear();
    // One level: the highest value of each kBlock x kBlock of a field columns x rows.
    auto level = [](int32_t columns, int32_t rows, int32_t side, auto value) {
        TBlockLevel up;
        up.Side = side;
        up.Columns = (columns + kBlock - 1) / kBlock;
        up.Rows = (rows + kBlock - 1) / kBlock;
        up.Max.assign(size_t(up.Columns) * size_t(up.Rows),
                      -std::numeric_limits<float>::infinity());
        for (int32_t b = 0; b < rows; ++b)
            for (int32_t c = 0; c < columns; ++c) {
                float& m = up.Max[size_t(b / kBlock) * size_t(up.Columns) + size_t(c / kBlock)];
                m = std::max(m, float(value(b, c)));
            }
        return up;
    };
    if (Usable()) {
        levels_.push_back(level(h.Columns, h.Rows, kBlock, [&](int32_t b, int32_t c) {
            const size_t row = size_t(h.Rows - 1 - b);
            return float_ ? grid_.FloatRows[row][size_t(c)] : float(grid_.Rows[row][size_t(c)]);
        }));
        while (levels_.back().Columns > 1 || levels_.back().Rows > 1) {
            const TBlockLevel& below = levels_.back();
            TBlockLevel up = level(
                below.Columns, below.Rows, below.Side * kBlock, [&below](int32_t b, int32_t c) {
                    return below.Max[size_t(b) * size_t(below.Columns) + size_t(c)];
                });
            levels_.push_back(std::move(up));
        }
    }
    planes_.clear();
    for (size_t at = 0; Usable() && at < std::min(kPlaneLevels, levels_.size()); ++at) {
        const TBlockLevel& L = levels_[at];
        std::vector<TBlockPlane>& planes = planes_.emplace_back();
        planes.resize(size_t(L.Columns) * size_t(L.Rows));
        for (int32_t bb = 0; bb < L.Rows; ++bb)
            for (int32_t bc = 0; bc < L.Columns; ++bc) {
                const auto [cFrom, cTo, bFrom, bTo] =
                    L.Span(bc, bb, 0, h.Columns - 1, 0, h.Rows - 1);
                const double cc = (cFrom + cTo) * 0.5, bm = (bFrom + bTo) * 0.5;
                // On a rectangle of grid points the fits along columns and rows are apart.
                double sum = 0, sumC = 0, sumB = 0, c2 = 0, b2 = 0;
                bool empty = false;
                auto value = [&](int32_t c, int32_t b) {
                    const size_t row = size_t(h.Rows - 1 - b);
                    return float_ ? double(grid_.FloatRows[row][size_t(c)])
                                  : double(grid_.Rows[row][size_t(c)]);
                };
                for (int32_t b = bFrom; b <= bTo; ++b)
                    for (int32_t c = cFrom; c <= cTo; ++c) {
                        const size_t row = size_t(h.Rows - 1 - b);
                        empty = empty ||
                                (float_ ? !(grid_.FloatRows[row][size_t(c)] > kEmptyFloatHeight)
                                        : grid_.Rows[row][size_t(c)] <= kEmptyReliefHeight);
                        const double v = value(c, b);
                        sum += v, sumC += v * (c - cc), sumB += v * (b - bm);
                        c2 += (c - cc) * (c - cc), b2 += (b - bm) * (b - bm);
                    }
                TBlockPlane& plane = planes[size_t(bb) * size_t(L.Columns) + size_t(bc)];
                plane.Centre = float(sum / ((cTo - cFrom + 1) * (bTo - bFrom + 1)));
                plane.PerColumn = c2 > 0 ? float(sumC / c2) : 0.0f;
                plane.PerRow = b2 > 0 ? float(sumB / b2) : 0.0f;
                double above = 0;
                for (int32_t b = bFrom; b <= bTo; ++b)
                    for (int32_t c = cFrom; c <= cTo; ++c)
                        above = std::max(above, value(c, b) - (double(plane.Centre) +
                                                               double(plane.PerColumn) * (c - cc) +
                                                               double(plane.PerRow) * (b - bm)));
                // Rounded up, the float keeps above every point.
                plane.Above =
                    empty ? std::numeric_limits<float>::infinity()
                          : std::nextafter(float(above), std::numeric_limits<float>::infinity());
            }
    }
    roundBottom_ = profile_.RoundBottom();
    // The exact offset over a point sees every grid point within a kernel's half across and
    // along (and some beyond).
    seenRadius_ = std::min(halfX_ * double(h.PitchX), halfY_ * double(h.PitchY)) * (1 - 1e-9);
    // The cutter's rise at steps of a sixteenth of the finer pitch, for the lower bounds.
    riseStep_ = std::min(+h.PitchX, +h.PitchY) / 16;
    rises_.clear();
    const double zStep = float_ || !(h.ZStep > 0) ? 1.0 : double(h.ZStep);
    if (riseStep_ > 0 && Reach() / riseStep_ < 1e6) {
        for (double d = 0; d <= Reach(); d += riseStep_) rises_.push_back(Rise(d) / zStep);
        riseSteps_ = 1 / riseStep_;
    }
    // The rise by the squared distance: 4096 steps out to the reach, two past it and the end,
    // where the cutter has ended (its rise below 0 counts as never).
    rises2_.clear();
    rise2Steps_ = 0;
    if (Usable() && Reach() > 0) {
        constexpr int32_t kSteps = 4096;
        const double step2 = Reach() * Reach() / kSteps;
        rise2Steps_ = 1 / step2;
        for (int32_t k = 0; k <= kSteps + 2; ++k) {
            const double p = Rise(std::sqrt(k * step2));
            rises2_.push_back(p < 0 ? std::numeric_limits<double>::infinity() : p / zStep);
        }
        rises2_.push_back(std::numeric_limits<double>::infinity());
    }
    return TToolOffsetError::None;
}

bool TToolOffsetSurface::Usable() const {
    const TReliefHeader& h = grid_.Header;
    const size_t held = float_ ? grid_.FloatRows.size() : grid_.Rows.size();
    return h.Columns >= 1 && h.Rows >= 1 && held >= size_t(h.Rows) && h.PitchX > 0 && h.PitchY > 0;
}

bool TToolOffsetSurface::HeightAt(float x, float y, float& height) const {
    return HeightAbove(x, y, -std::numeric_limits<float>::infinity(), height);
}

bool TToolOffsetSurface::HeightAbove(float x, float y, float floor, float& height) const {
    if (!Usable()) return false;
    const TReliefHeader& h = grid_.Header;
    const int32_t columns = h.Columns, rows = h.Rows;
    const double gx = (double(x) - h.OriginX) / h.PitchX, gy = (double(y) - h.OriginY) / h.PitchY;
    if (!(gx >= 0 && gy >= 0 && gx <= columns - 1 && gy <= rows - 1)) return false;
    const double zStep = float_ || !(h.ZStep > 0) ? 1.0 : double(h.ZStep);
    const int32_t c0 = std::max(0, int32_t(std::ceil(gx)) - halfX_ - 1);
    const int32_t c1 = std::min(columns - 1, int32_t(gx) + halfX_ + 1);
    const int32_t b0 = std::max(0, int32_t(std::ceil(gy)) - halfY_ - 1);
    const int32_t b1 = std::min(rows - 1, int32_t(gy) + halfY_ + 1);
    // The cutter rises at least as much as the table's bound by the squared distance: a grid
    // point, or a block by its highest point and nearest distance, that cannot lift the tip above
    // the best so far even by that is passed over without a root. Beyond the cutter the bound is
    // never.
    thread_local std::vector<double> across2;
    across2.resize(size_t(c1 - c0 + 1));
    for (int32_t c = c0; c <= c1; ++c) {
        const double dx = (gx - c) * h.PitchX;
        across2[size_t(c - c0)] = dx * dx;
    }
    bool any = false;
    double best = floor;
    // Blocks of blocks first, then blocks, then points: a block (clipped to the reach) whose
    // highest point cannot lift the tip above the best so far, even by the bound at its nearest
    // distance, is passed over whole.
    auto block = [&](auto& self, size_t level, int32_t bc, int32_t bb) -> void {
        const TBlockLevel& L = levels_[level];
        const auto [cLow, cHigh, bLow, bHigh] = L.Span(bc, bb, c0, c1, b0, b1);
        if (cLow > cHigh || bLow > bHigh) return;
        // The rise is never below 0: a block no higher than the best is passed over at once.
        const double top = L.Max[size_t(bb) * size_t(L.Columns) + size_t(bc)];
        if (!(top > best)) return;
        const double nearX = (gx - std::clamp(gx, double(cLow), double(cHigh))) * h.PitchX;
        const double nearY = (gy - std::clamp(gy, double(bLow), double(bHigh))) * h.PitchY;
        if (!(top - RiseAtLeastSquared(nearX * nearX + nearY * nearY) > best)) return;
        if (level > 0) {
            const int32_t side = levels_[level - 1].Side;
            for (int32_t b = bLow / side; b <= bHigh / side; ++b)
                for (int32_t c = cLow / side; c <= cHigh / side; ++c) self(self, level - 1, c, b);
            return;
        }
        for (int32_t b = bLow; b <= bHigh; ++b) {
            const double dy = (gy - b) * h.PitchY, dy2 = dy * dy;
            const size_t row = size_t(rows - 1 - b);
            const float* floats = float_ ? grid_.FloatRows[row].data() : nullptr;
            const int16_t* ints = float_ ? nullptr : grid_.Rows[row].data();
            for (int32_t c = cLow; c <= cHigh; ++c) {
                const double v = floats ? double(floats[c]) : double(ints[c]);
                const double d2 = across2[size_t(c - c0)] + dy2;
                if (!(v - RiseAtLeastSquared(d2) > best)) continue;
                if (floats ? !(floats[c] > kEmptyFloatHeight) : ints[c] <= kEmptyReliefHeight)
                    continue;
                const double p = Rise(std::sqrt(d2));
                if (p < 0) continue; // beyond the cutter
                const double tip = v - p / zStep;
                if (tip > best) best = tip, any = true;
            }
        }
    };
    const size_t from = std::min<size_t>(1, levels_.size() - 1);
    const int32_t side = levels_[from].Side;
    for (int32_t bb = b0 / side; bb <= b1 / side; ++bb)
        for (int32_t bc = c0 / side; bc <= c1 / side; ++bc) block(block, from, bc, bb);
    if (any) height = float(best);
    return any;
}

bool TToolOffsetSurface::HighestAlong(float x0, float y0, float x1, float y1, float& height) const {
    if (!Usable()) return false;
    const TReliefHeader& h = grid_.Header;
    const int32_t columns = h.Columns, rows = h.Rows;
    // In grid units from the lower left point, rows counted from the bottom.
    const double ax = (double(x0) - h.OriginX) / h.PitchX, ay = (double(y0) - h.OriginY) / h.PitchY;
    const double bx = (double(x1) - h.OriginX) / h.PitchX, by = (double(y1) - h.OriginY) / h.PitchY;
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)))
        return false;
    const double zStep = float_ || !(h.ZStep > 0) ? 1.0 : double(h.ZStep);
    const double reachX = Reach() / h.PitchX + 1;
    const double reachY = Reach() / h.PitchY + 1;
    const double cLow = std::max(0.0, std::floor(std::min(ax, bx) - reachX));
    const double cHigh = std::min(double(columns - 1), std::ceil(std::max(ax, bx) + reachX));
    const double bLow = std::max(0.0, std::floor(std::min(ay, by) - reachY));
    const double bHigh = std::min(double(rows - 1), std::ceil(std::max(ay, by) + reachY));
    if (cLow > cHigh || bLow > bHigh) return false;
    // The stretch in mm, for the distance of a grid point to its nearest point.
    const double ux = (bx - ax) * h.PitchX, uy = (by - ay) * h.PitchY;
    const double length2 = ux * ux + uy * uy;
    // A grid point's distance from the stretch.
    auto distance = [&](double px, double py) {
        const double t = length2 > 0 ? std::clamp((px * ux + py * uy) / length2, 0.0, 1.0) : 0;
        return std::hypot(px - t * ux, py - t * uy);
    };
    // The blocks within reach, the highest a point in each can hold the tip first: its highest
    // point less the cutter's least rise over the distance of its centre less its half diagonal.
    // Once a block cannot pass the best so far, none after it can.
    struct TBlockBound {
        double Bound;
        int32_t Column, Row;
    };
    thread_local std::vector<TBlockBound> blocks;
    blocks.clear();
    const int32_t c0 = int32_t(cLow), c1 = int32_t(cHigh), b0 = int32_t(bLow), b1 = int32_t(bHigh);
    const TBlockLevel& L = levels_[0];
    for (int32_t bb = b0 / kBlock; bb <= b1 / kBlock; ++bb)
        for (int32_t bc = c0 / kBlock; bc <= c1 / kBlock; ++bc) {
            const auto [cFrom, cTo, bFrom, bTo] = L.Span(bc, bb, c0, c1, b0, b1);
            const double halfX = (cTo - cFrom) * 0.5 * h.PitchX;
            const double halfY = (bTo - bFrom) * 0.5 * h.PitchY;
            const double near = distance(((cFrom + cTo) * 0.5 - ax) * h.PitchX,
                                         ((bFrom + bTo) * 0.5 - ay) * h.PitchY) -
                                std::sqrt(halfX * halfX + halfY * halfY) - 1e-9;
            if (near > Reach()) continue;
            blocks.push_back(
                {double(L.Max[size_t(bb) * size_t(L.Columns) + size_t(bc)]) - RiseAtLeast(near), bc,
                 bb});
        }
    std::sort(blocks.begin(), blocks.end(),
              [](const TBlockBound& a, const TBlockBound& b) { return a.Bound > b.Bound; });
    bool any = false;
    double best = -std::numeric_limits<double>::infinity();
    for (const TBlockBound& block : blocks) {
        if (!(block.Bound > best)) break;
        const auto [cFrom, cTo, bFrom, bTo] = L.Span(block.Column, block.Row, c0, c1, b0, b1);
        for (int32_t b = bFrom; b <= bTo; ++b) {
            const size_t row = size_t(rows - 1 - b);
            for (int32_t c = cFrom; c <= cTo; ++c) {
                const double v = float_ ? double(grid_.FloatRows[row][size_t(c)])
                                        : double(grid_.Rows[row][size_t(c)]);
                if (float_ ? !(v > kEmptyFloatHeight) : v <= kEmptyReliefHeight) continue;
                if (!(v > best)) continue; // it cannot lift the tip above the best so far
                const double p = Rise(distance((c - ax) * h.PitchX, (b - ay) * h.PitchY));
                if (p < 0) continue; // beyond the cutter
                const double tip = v - p / zStep;
                if (tip > best) best = tip, any = true;
            }
        }
    }
    if (any) height = float(best);
    return any;
}

double TToolOffsetSurface::RiseAtLeast(double d) const {
    // The table holds the rise at steps of riseStep_; a step short of d's covers the rounding of
    // both the table's distances and d.
    // (The truncation of a positive number is its floor, without a call.)
    if (rises_.empty() || !(d > 0)) return 0;
    const double q = std::min(d * riseSteps_, double(rises_.size()));
    if (!(q >= 1)) return 0;
    return rises_[std::min(size_t(q) - 1, rises_.size() - 1)];
}

double TToolOffsetSurface::RiseAtLeastSquared(double d2) const {
    // As RiseAtLeast: a step short of d2's. Past the table the cutter has ended: the rise only
    // grows outwards until it ends, and stays ended.
    // The table ends on the cutter's end: a step past it reads that. (No branch but the clamp:
    // the grid point loops ask this for every point.)
    if (rises2_.empty()) return 0;
    double q = d2 * rise2Steps_;
    q = q >= 1 ? std::min(q, double(rises2_.size())) : 1.0;
    return rises2_[size_t(q) - 1];
}

TToolOffsetSurface::TLineLift TToolOffsetSurface::LineLift(double ux, double uy, double h0,
                                                           double h1) const {
    TLineLift lift;
    const TReliefHeader& h = grid_.Header;
    lift.Length = std::sqrt(ux * ux + uy * uy);
    if (!roundBottom_ || !(lift.Length > 0)) return lift;
    lift.Usable = true;
    lift.Ux = ux, lift.Uy = uy;
    lift.H0 = h0;
    lift.Slope = (h1 - h0) / lift.Length;
    lift.ZStep = float_ || !(h.ZStep > 0) ? 1.0 : double(h.ZStep);
    const bool ball = tool_.BallRadius > 0;
    lift.Ball = ball ? double(tool_.BallRadius) : 0;
    // The rise is 0 out to the flat tip (a flat bottom's whole radius) and the slack; the last
    // nanometre covers the rounding of the distances the exact search works out.
    const double flat = ball ? double(tool_.TipRadius)
                             : std::max(double(tool_.TipRadius), double(tool_.CutterRadius));
    lift.Flat = flat + kRimSlack + 1e-9;
    const double lean = lift.Slope * lift.ZStep;
    lift.Lean = std::sqrt(1 + lean * lean);
    lift.Shift = std::fabs(lean) * lift.Ball / lift.Lean;
    return lift;
}

double TToolOffsetSurface::TLineLift::Over(double top, double aLow, double aHigh,
                                           double across) const {
    if (!Usable) return std::numeric_limits<double>::infinity();
    // A point d across the line and u along it from its foot lifts the tip by its height less
    // the line's height at the foot, less the cutter's rise, less the slope times u. Moved
    // towards the axis by the flat radius (which moves u by at most that radius), the rise is a
    // ball's: the lift's highest over u is closed, the ball's half-chord m at d leaned by the
    // slope where that lies on the line, else at the line's nearer end.
    const double d = across - Flat;
    if (d > Ball) return -std::numeric_limits<double>::infinity();
    if (!(Ball > 0)) {
        // A flat bottom: the point is under it while the tip is within the chord w of its foot,
        // and lifts the tip by its height less the line's there.
        const double w = std::sqrt(std::max(0.0, (Flat - across) * (Flat + across)));
        const double uLow = std::max(-aHigh, -w), uHigh = std::min(Length - aLow, w);
        if (uLow > uHigh) return -std::numeric_limits<double>::infinity();
        const double low = H0 + Slope * (Slope > 0 ? aLow : aHigh);
        return top - low - std::min(Slope * uLow, Slope * uHigh);
    }
    const double m = d > 0 ? std::sqrt((Ball - d) * (Ball + d)) : Ball;
    // u over the stretch from every foot between aLow and aHigh, widened by the flat radius.
    const double uLow = std::max(-aHigh - Flat, -m), uHigh = std::min(Length - aLow + Flat, m);
    if (uLow > uHigh) return -std::numeric_limits<double>::infinity();
    const double lean = Slope * ZStep;
    const double u = std::clamp(-lean * m / Lean, uLow, uHigh);
    const double arc = std::sqrt(std::max(0.0, (m - u) * (m + u))) - lean * u;
    const double low = H0 + Slope * (Slope > 0 ? aLow : aHigh);
    return top - low + (arc - Ball) / ZStep + std::fabs(Slope) * Flat;
}

bool TToolOffsetSurface::TLineLift::Below(double top, double aLow, double aHigh, double across,
                                          double floor) const {
    if (!Usable) return false;
    // First without the roots, the whole line counted: most points and blocks are passed over
    // so.
    const double d = across - Flat;
    if (d > Ball) return true;
    const double low = H0 + Slope * (Slope > 0 ? aLow : aHigh);
    const double need = (floor - top + low - std::fabs(Slope) * Flat) * ZStep + Ball;
    const double m2 = d > 0 ? (Ball - d) * (Ball + d) : Ball * Ball;
    if (need >= 0 && m2 * Lean * Lean <= need * need) return true;
    // Near the ends the highest lies beyond the stretch; away from them (by the most the
    // ball's highest lies from the foot) the whole line's bound is the stretch's.
    if (Ball > 0 && aHigh + Flat >= Shift && Length - aLow + Flat >= Shift) return false;
    return !(Over(top, aLow, aHigh, across) > floor);
}

double TToolOffsetSurface::PlaneLiftAtMost(const TLineLift& lift, size_t level, int32_t bc,
                                           int32_t bb, int32_t cFrom, int32_t cTo, int32_t bFrom,
                                           int32_t bTo, double ax, double ay) const {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (!lift.Usable || level >= planes_.size()) return kInf;
    const TBlockLevel& L = levels_[level];
    const TBlockPlane& plane = planes_[level][size_t(bb) * size_t(L.Columns) + size_t(bc)];
    if (!std::isfinite(plane.Above)) return kInf;
    const TReliefHeader& h = grid_.Header;
    const auto [cAll, cEnd, bAll, bEnd] = L.Span(bc, bb, 0, h.Columns - 1, 0, h.Rows - 1);
    // The clipped rectangle's centre, in mm from the line's start, and its half sides.
    const double cm = (cFrom + cTo) * 0.5, bm = (bFrom + bTo) * 0.5;
    const double px = (cm - ax) * h.PitchX, py = (bm - ay) * h.PitchY;
    const double hx = (cTo - cFrom) * 0.5 * h.PitchX, hy = (bTo - bFrom) * 0.5 * h.PitchY;
    const double ex = lift.Ux / lift.Length, ey = lift.Uy / lift.Length;
    // A point dA along and dS across (signed) from the centre lies under the plane's height at
    // the centre plus its rise along and across; the bound of a point (see Over) is its height
    // less the line's at its foot, plus the ball's highest over the line at its distance across,
    // M(|s|): linear along, concave across.
    const double gx = double(plane.PerColumn) / h.PitchX, gy = double(plane.PerRow) / h.PitchY;
    const double alongRise = gx * ex + gy * ey, acrossRise = gx * ey - gy * ex;
    const double centre = double(plane.Centre) +
                          double(plane.PerColumn) * (cm - (cAll + cEnd) * 0.5) +
                          double(plane.PerRow) * (bm - (bAll + bEnd) * 0.5);
    const double along = px * ex + py * ey, s = px * ey - py * ex;
    const double halfAlong = hx * std::fabs(ex) + hy * std::fabs(ey);
    const double halfAcross = hx * std::fabs(ey) + hy * std::fabs(ex);
    const double flat = lift.Flat, ball = lift.Ball, reach = flat + ball;
    const double sLow = std::max(s - halfAcross, -reach), sHigh = std::min(s + halfAcross, reach);
    if (sLow > sHigh) return kInf; // beyond the cutter: the points' own bound says so
    auto ballHighest = [&](double t) {
        const double d = std::fabs(t) - flat;
        const double m = d > 0 ? std::sqrt(std::max(0.0, (ball - d) * (ball + d))) : ball;
        return (m * lift.Lean - ball) / lift.ZStep;
    };
    // The concave function acrossRise * t + M(|t|) is highest where its slope is 0, or at the
    // nearer end of the span.
    const double q = acrossRise * lift.ZStep / lift.Lean;
    const double reachOut = flat + ball * std::fabs(q) / std::sqrt(1 + q * q);
    const double top = std::clamp(q > 0 ? reachOut : q < 0 ? -reachOut : 0.0, sLow, sHigh);
    const double most =
        double(plane.Above) + centre - lift.H0 - lift.Slope * along + std::fabs(lift.Slope) * flat +
        std::fabs(alongRise - lift.Slope) * halfAlong + acrossRise * (top - s) + ballHighest(top);
    // The rounding of the sums above, well covered.
    return most + 1e-9 * (std::fabs(centre) + std::fabs(lift.H0)) + 1e-6;
}

double TToolOffsetSurface::LiftAtMost(float x0, float y0, float h0, float x1, float y1, float h1,
                                      float x, float y, double v) const {
    if (!Usable()) return std::numeric_limits<double>::infinity();
    const double ux = double(x1) - x0, uy = double(y1) - y0;
    const TLineLift lift = LineLift(ux, uy, h0, h1);
    if (!lift.Usable) return std::numeric_limits<double>::infinity();
    const double px = double(x) - x0, py = double(y) - y0;
    const double along = (px * ux + py * uy) / lift.Length;
    const double across = std::fabs(px * uy - py * ux) / lift.Length;
    return lift.Over(v, along, along, across);
}

double TToolOffsetSurface::BendRadius(double length, double budget) const {
    if (!roundBottom_ || !(budget > 0) || !(length >= 0)) return -1;
    // Just inside the reach the tip height is still the cutter's (past it there is none), and
    // the heights over the ends saw the point.
    const double inside = std::min(Reach() - 1e-6, seenRadius_);
    const double k = tool_.BallRadius;
    if (!(k > 0)) return inside; // a flat bottom: the tip height is the point's own
    // Past the flat tip (and the slack) by w the ball's rise bends outwards by
    // k² / (k² - w²)^1.5 per mm, its slope over the distance around by less; a function stays
    // within length² / 8 times its bend of the line through its ends.
    const double zStep = float_ || !(grid_.Header.ZStep > 0) ? 1.0 : double(grid_.Header.ZStep);
    const double most = length * length * k * k / (8 * zStep * budget);
    const double w2 = k * k - std::cbrt(most * most);
    const double w = w2 > 0 ? std::sqrt(w2) * (1 - 1e-9) : 0;
    return std::min(inside, double(tool_.TipRadius) + kRimSlack + w - 1e-9);
}

double TToolOffsetSurface::DeepestBelow(float x0, float y0, float h0, float x1, float y1, float h1,
                                        double care, double enough, double endsBelow) const {
    if (!Usable()) return 0;
    const TReliefHeader& h = grid_.Header;
    const int32_t columns = h.Columns, rows = h.Rows;
    const double ax = (double(x0) - h.OriginX) / h.PitchX, ay = (double(y0) - h.OriginY) / h.PitchY;
    const double bx = (double(x1) - h.OriginX) / h.PitchX, by = (double(y1) - h.OriginY) / h.PitchY;
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)))
        return 0;
    const double zStep = float_ || !(h.ZStep > 0) ? 1.0 : double(h.ZStep);
    const double R = Reach();
    const double reachX = R / h.PitchX + 1, reachY = R / h.PitchY + 1;
    const double cLow = std::max(0.0, std::floor(std::min(ax, bx) - reachX));
    const double cHigh = std::min(double(columns - 1), std::ceil(std::max(ax, bx) + reachX));
    const double bLow = std::max(0.0, std::floor(std::min(ay, by) - reachY));
    const double bHigh = std::min(double(rows - 1), std::ceil(std::max(ay, by) + reachY));
    if (cLow > cHigh || bLow > bHigh) return 0;
    const double ux = (bx - ax) * h.PitchX, uy = (by - ay) * h.PitchY;
    const double length2 = ux * ux + uy * uy, length = std::sqrt(length2);
    // The line's direction, for the distances along and across it.
    const double perLength = length > 0 ? 1 / length : 0;
    const double ex = ux * perLength, ey = uy * perLength;
    const double lowEnd = std::min(+h0, +h1), rise = double(h1) - h0;
    const TLineLift lift = LineLift(ux, uy, h0, h1);
    double deepest = 0;

    // A grid point lifts the tip over the line by at most its height less the cutter's least rise
    // over the point's nearest distance to the stretch, less the line's lowest height where the
    // cutter over the line reaches the point. The same of a block's highest point and the block's
    // rectangle (mm from the stretch's start) bounds every point in it: blocks and points whose
    // bound does not pass the deepest so far (or the depth cared about) are passed over. The
    // slack keeps the bound above what rounding may give the exact value.
    constexpr double kSlackMm = 1e-9, kSlackHeight = 1e-6;
    auto bound = [&](double top, double xLo, double xHi, double yLo, double yHi) {
        double nearest = 0, tLo = 0, tHi = 0;
        if (length > 0) {
            // The rectangle's extent along the line and across it: each is linear in x and y,
            // so its lowest and highest lie at the corners that the signs of the line's
            // direction pick.
            const double ax0 = xLo * ex, ax1 = xHi * ex, ay0 = yLo * ey, ay1 = yHi * ey;
            const double px0 = xLo * ey, px1 = xHi * ey, py0 = yLo * ex, py1 = yHi * ex;
            const double aMin = std::min(ax0, ax1) + std::min(ay0, ay1);
            const double aMax = std::max(ax0, ax1) + std::max(ay0, ay1);
            const double pMin = std::min(px0, px1) - std::max(py0, py1);
            const double pMax = std::max(px0, px1) - std::min(py0, py1);
            const double across = pMin > 0 ? pMin : pMax < 0 ? -pMax : 0;
            // The closed bound of a round bottom over the sloped line, where the tool has one.
            if (lift.Below(top, aMin, aMax, across, std::max(deepest, care) - kSlackHeight))
                return -std::numeric_limits<double>::infinity();
            nearest = std::max({across, aMin - length, -aMax});
            tLo = std::clamp((aMin - R) * perLength - kSlackMm, 0.0, 1.0);
            tHi = std::clamp((aMax + R) * perLength + kSlackMm, 0.0, 1.0);
        } else {
            const double dx = xLo > 0 ? xLo : xHi < 0 ? -xHi : 0;
            const double dy = yLo > 0 ? yLo : yHi < 0 ? -yHi : 0;
            nearest = std::sqrt(dx * dx + dy * dy);
        }
        nearest -= kSlackMm;
        if (nearest > R) return -std::numeric_limits<double>::infinity();
        const double low = std::min(double(h0) + tLo * rise, double(h0) + tHi * rise);
        return top - RiseAtLeast(nearest) - low + kSlackHeight;
    };

    // Once the deepest passes `enough`, no point can change what the caller is told.
    auto done = [&] { return deepest > enough; };
    auto point = [&](int32_t c, int32_t b) {
        const size_t row = size_t(rows - 1 - b);
        const double v =
            float_ ? double(grid_.FloatRows[row][size_t(c)]) : double(grid_.Rows[row][size_t(c)]);
        if (float_ ? !(v > kEmptyFloatHeight) : v <= kEmptyReliefHeight) return;
        const double floor = std::max(deepest, care);
        if (!(v - lowEnd > floor)) return;
        const double px = (c - ax) * h.PitchX, py = (b - ay) * h.PitchY;
        if (!(bound(v, px, px, py, py) > floor)) return;
        // Where along the line the point lies under the cutter: |P(t) - Q| <= R.
        double t0 = 0, t1 = 1;
        if (length2 > 0) {
            const double along = px * ux + py * uy, off2 = px * px + py * py - R * R;
            const double disc = along * along - length2 * off2;
            if (disc < 0) return;
            t0 = std::max(0.0, (along - std::sqrt(disc)) / length2);
            t1 = std::min(1.0, (along + std::sqrt(disc)) / length2);
            if (t0 > t1) return;
        }
        // The point can lift the tip at most by the cutter's rise at its nearest distance, over
        // the line's lowest height while the point is under the cutter.
        const double nearest =
            length2 > 0 ? std::clamp((px * ux + py * uy) / length2, 0.0, 1.0) : 0;
        const double pNear = Rise(std::hypot(px - nearest * ux, py - nearest * uy));
        const double lineLow = std::min(double(h0) + t0 * rise, double(h0) + t1 * rise);
        if (pNear < 0 || !(v - pNear / zStep - lowEnd > floor) ||
            !(v - pNear / zStep - lineLow + kSlackHeight > floor))
            return;
        // The point's tip height less the line's is concave along the line (the cutter's rise
        // is convex and grows with the distance): its maximum by golden section. A concave
        // function stays under the lines through neighbouring samples beyond them: once those
        // cannot pass the floor, neither can the maximum, and the point is given up.
        auto below = [&](double t) {
            const double p = Rise(std::hypot(px - t * ux, py - t * uy));
            if (p < 0) return -std::numeric_limits<double>::infinity();
            return v - p / zStep - (double(h0) + t * rise);
        };
        constexpr double kGolden = 0.6180339887498949;
        double lo = t0, hi = t1;
        double m1 = hi - kGolden * (hi - lo), m2 = lo + kGolden * (hi - lo);
        double f1 = below(m1), f2 = below(m2);
        // The nearest point's value is known already: with the first two samples it bounds the
        // whole stretch (each piece under the line through the samples beside it), where the
        // three lie far enough apart for the lines' rounding to stay small.
        {
            const double fNear = v - pNear / zStep - (double(h0) + nearest * rise);
            double x[3] = {m1, nearest, m2}, y[3] = {f1, fNear, f2};
            if (x[1] < x[0]) std::swap(x[0], x[1]), std::swap(y[0], y[1]);
            if (x[2] < x[1]) std::swap(x[1], x[2]), std::swap(y[1], y[2]);
            const double from = std::min(t0, x[0]), to = std::max(t1, x[2]);
            const double apart = 0.05 * (to - from);
            if (x[1] - x[0] > apart && x[2] - x[1] > apart && std::isfinite(y[0]) &&
                std::isfinite(y[2])) {
                const double s01 = (y[1] - y[0]) / (x[1] - x[0]);
                const double s12 = (y[2] - y[1]) / (x[2] - x[1]);
                const double most = std::max(
                    {y[0], y[1], y[2], y[0] + s01 * (from - x[0]), y[1] + s12 * (x[0] - x[1]),
                     y[1] + s01 * (x[2] - x[1]), y[2] + s12 * (to - x[2])});
                if (!(most + kSlackHeight > floor)) return;
            }
        }
        const double first = below(t0), last = below(t1);
        double fLo = first, fHi = last;
        auto within = [&] {
            if (!(m1 < m2 && std::isfinite(f1) && std::isfinite(f2))) return false;
            constexpr double kInf = std::numeric_limits<double>::infinity();
            const double slope = (f2 - f1) / (m2 - m1);
            const double outer = std::max({f1, f2, f1 - slope * (m1 - lo), f2 + slope * (hi - m2)});
            const double left = std::isfinite(fLo) && m1 > lo
                                    ? std::max(f1, f1 + (f1 - fLo) / (m1 - lo) * (m2 - m1))
                                    : kInf;
            const double right = std::isfinite(fHi) && hi > m2
                                     ? std::max(f2, f2 - (fHi - f2) / (hi - m2) * (m2 - m1))
                                     : kInf;
            return !(std::max(outer, std::min(left, right)) + kSlackHeight > floor);
        };
        if (within()) return;
        for (int i = 0; i < 40 && hi - lo > 1e-7; ++i) {
            if (f1 < f2) {
                lo = m1, fLo = f1, m1 = m2, f1 = f2, m2 = lo + kGolden * (hi - lo), f2 = below(m2);
            } else {
                hi = m2, fHi = f2, m2 = m1, f2 = f1, m1 = hi - kGolden * (hi - lo), f1 = below(m1);
            }
            if (within()) return;
        }
        deepest = std::max({deepest, f1, f2, first, last});
    };

    // With the ends no more than endsBelow under the surface, a grid point within the cutter at
    // both ends lifts the tip over the line between them by at most that, and by how far its tip
    // height bends away from the line through its values at the ends: nearer than the bend
    // radius to both ends that stays within care, and the point is passed over.
    double bent2 = -1;
    if (endsBelow < care && ax >= 0 && ay >= 0 && bx >= 0 && by >= 0 && ax <= columns - 1 &&
        bx <= columns - 1 && ay <= rows - 1 && by <= rows - 1) {
        const double bent = BendRadius(length, care - endsBelow - kSlackHeight);
        if (bent > 0) bent2 = bent * bent;
    }
    auto withinBend = [&](double px, double py) {
        return bent2 > 0 && px * px + py * py <= bent2 &&
               (px - ux) * (px - ux) + (py - uy) * (py - uy) <= bent2;
    };

    // From the coarsest level of blocks down to the points, within the reach of the stretch.
    const int32_t c0 = int32_t(cLow), c1 = int32_t(cHigh), b0 = int32_t(bLow), b1 = int32_t(bHigh);
    auto block = [&](auto& self, size_t level, int32_t bc, int32_t bb) -> void {
        if (done()) return;
        const TBlockLevel& L = levels_[level];
        const auto [cFrom, cTo, bFrom, bTo] = L.Span(bc, bb, c0, c1, b0, b1);
        if (cFrom > cTo || bFrom > bTo) return;
        const double xLo = (cFrom - ax) * h.PitchX, xHi = (cTo - ax) * h.PitchX;
        const double yLo = (bFrom - ay) * h.PitchY, yHi = (bTo - ay) * h.PitchY;
        // Within the bend radius of both ends: its farthest corners from each are.
        if (bent2 > 0) {
            auto farthest2 = [&](double qx, double qy) {
                const double dx = std::max(std::fabs(xLo - qx), std::fabs(xHi - qx));
                const double dy = std::max(std::fabs(yLo - qy), std::fabs(yHi - qy));
                return dx * dx + dy * dy;
            };
            if (farthest2(0, 0) <= bent2 && farthest2(ux, uy) <= bent2) return;
        }
        // A block no higher than the line's lower end by the floor lifts nothing past it (the
        // bound is never more); the geometry is not worked out.
        const double top = L.Max[size_t(bb) * size_t(L.Columns) + size_t(bc)];
        const double floor = std::max(deepest, care);
        if (!(top - lowEnd + kSlackHeight > floor) || !(bound(top, xLo, xHi, yLo, yHi) > floor))
            return;
        // Every point of the block under the closed bound of its plane: none passes.
        if (!(PlaneLiftAtMost(lift, level, bc, bb, cFrom, cTo, bFrom, bTo, ax, ay) >
              floor - kSlackHeight))
            return;
        if (level == 0) {
            for (int32_t b = bFrom; b <= bTo && !done(); ++b) {
                const double py = (b - ay) * h.PitchY;
                if (!lift.Usable) {
                    for (int32_t c = cFrom; c <= cTo; ++c)
                        if (!withinBend((c - ax) * h.PitchX, py)) point(c, b);
                    continue;
                }
                // Most points near a line on the surface cannot lift the tip past the floor:
                // the closed bound of each, without a root, passes them over before the
                // search.
                const size_t row = size_t(rows - 1 - b);
                const float* floats = float_ ? grid_.FloatRows[row].data() : nullptr;
                const int16_t* ints = float_ ? nullptr : grid_.Rows[row].data();
                for (int32_t c = cFrom; c <= cTo; ++c) {
                    const double v = floats ? double(floats[c]) : double(ints[c]);
                    const double floor = std::max(deepest, care);
                    if (!(v - lowEnd > floor)) continue;
                    const double px = (c - ax) * h.PitchX;
                    if (withinBend(px, py)) continue;
                    const double along = px * ex + py * ey;
                    if (lift.Below(v, along, along, std::fabs(px * ey - py * ex),
                                   floor - kSlackHeight))
                        continue;
                    point(c, b);
                }
            }
            return;
        }
        const int32_t side = levels_[level - 1].Side;
        for (int32_t b = bFrom / side; b <= bTo / side; ++b)
            for (int32_t c = cFrom / side; c <= cTo / side; ++c) self(self, level - 1, c, b);
    };
    block(block, levels_.size() - 1, 0, 0);
    return deepest;
}

void FormatToolDescription(TReliefHeader& header, float frS, float frK, float fWi, float snr) {
    auto number = [](float x) {
        std::string s = Fixed(10, 2, x);
        return s.substr(std::min(s.find_first_not_of(' '), s.size()));
    };
    const std::string text = "WZ: FrS=" + number(frS) + "mm FrK=" + number(frK) +
                             "mm FWi=" + number(fWi) + "\xB0 Snr=" + number(snr) + "mm";
    header.Description = std::string_view(text).substr(0, 63);
}

uint16_t ToolOffsetResultCode(TToolOffsetError e) {
    switch (e) {
    case TToolOffsetError::None:
        return 0;
    case TToolOffsetError::Missing:
        return 1102;
    case TToolOffsetError::CannotRead:
    case TToolOffsetError::CannotWrite:
        return 1011;
    case TToolOffsetError::BadMode:
        return 1105;
    case TToolOffsetError::Cancelled:
    case TToolOffsetError::TooLarge:
        return 1;
    }
    return 1;
}

int ReliefErrorClassOf(uint16_t resultCode) {
    switch (resultCode) {
    case 0:
        return 0;
    case 1011:
        return 1;
    case 1105:
        return 3;
    default:
        return 4;
    }
}

bool SaveInt16GridAsFloat(const TReliefGrid& grid, std::string_view fileName) {
    return WriteAnyReliefGrid(ToFloatGrid(grid), fileName, false);
}

} // namespace vumo
