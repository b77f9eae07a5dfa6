/*
 * Simulates milling a window of an int16 relief with one tool and works out what the tool leaves
 * behind. A window is placed and cut out of the relief, and BuildToolPreview then derives three
 * more grids from it: the tip's offset surface, the milled result and the remains. With a positive
 * step the result comes from stamping the tool along parallel passes over the offset surface;
 * otherwise it is the limit of endlessly dense passes, found by offsetting the inverted offset
 * surface. Grid heights stay in Z steps throughout, while tool sizes, the step and the returned
 * ranges are in mm.
 */
#include "relief/machining/ToolPreview.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vumo {

namespace {

// A grid upside down: every set step negated, the range with it; empty points stay empty.
void InvertGrid(TReliefGrid& grid) {
    // Empty points must be skipped: negated, the marker would turn into a very high point and
    // dominate the next offset.
    for (std::vector<int16_t>& row : grid.Rows)
        for (int16_t& v : row)
            if (v > kEmptyReliefHeight) v = int16_t(-v);
    const int16_t low = grid.Header.MinHeight, high = grid.Header.MaxHeight;
    // Negation swaps the ends: a range of -200 to 500 becomes -500 to 200. The floor of -32766
    // keeps the negated value inside int16.
    grid.Header.MinHeight = int16_t(-std::max<int32_t>(high, -32766));
    grid.Header.MaxHeight = int16_t(-std::max<int32_t>(low, -32766));
}

// The height (steps) of an int16 grid between its points, bilinear over the set points around
// it; x and y in points from the left column and the top row. False where none is set.
bool GridHeightAt(const TReliefGrid& g, double x, double y, double& h) {
    const int32_t cols = g.Header.Columns, rows = g.Header.Rows;
    // The cell's first corner stops one short of the last column, so that a position on the right
    // edge is read as the far end of the last cell. A grid of a single column uses column 0 for
    // both corners.
    const int32_t c = std::clamp(int32_t(std::floor(x)), 0, std::max(cols - 2, 0));
    const int32_t r = std::clamp(int32_t(std::floor(y)), 0, std::max(rows - 2, 0));
    const int32_t c1 = std::min(c + 1, cols - 1), r1 = std::min(r + 1, rows - 1);
    // Clamping the fractions makes a position outside the grid take the height of the edge instead
    // of extrapolating.
    const double fx = std::clamp(x - c, 0.0, 1.0), fy = std::clamp(y - r, 0.0, 1.0);
    const int16_t p[4] = {g.Rows[size_t(r)][size_t(c)], g.Rows[size_t(r)][size_t(c1)],
                          g.Rows[size_t(r1)][size_t(c)], g.Rows[size_t(r1)][size_t(c1)]};
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double sum = 0, weight = 0;
    for (int i = 0; i < 4; ++i)
        if (p[i] > kEmptyReliefHeight) sum += w[i] * p[i], weight += w[i];
    // The position lies exactly on empty corners, so the set ones have weight zero; the first set
    // one stands in.
    if (weight <= 0) {
        for (int i = 0; i < 4; ++i)
            if (p[i] > kEmptyReliefHeight) {
                h = p[i];
                return true;
            }
        return false;
    }
    h = sum / weight;
    return true;
}

// The passes at the step over the offset surface, each tip position stamped with the tool's
// profile: every point keeps the lowest cutter surface above it.
void GroovePasses(const TReliefGrid& offset, const TToolShape& tool, float step,
                  TProgress& progress, std::vector<std::vector<double>>& lowest) {
    const TReliefHeader& h = offset.Header;
    const int32_t cols = h.Columns, rows = h.Rows;
    const double px = h.PitchX, py = h.PitchY, zs = h.ZStep;
    const double width = (cols - 1) * px, height = (rows - 1) * py;
    const double radius =
        tool.CutterRadius > 0 ? tool.CutterRadius : std::max(tool.TipRadius, tool.BallRadius);
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity marks a point that no pass has touched; BuildToolPreview recognises it and fills in
    // the uncut height.
    lowest.assign(size_t(rows), std::vector<double>(size_t(cols), inf));
    const double xFrom = step / 4.0, xTo = width - step / 4.0;
    // A window narrower than half a step has no room for a pass, and everything stays untouched.
    if (!(xTo >= xFrom) || radius <= 0) return;
    // The tip's positions along a pass: every column between its ends, and the ends.
    std::vector<double> xs;
    xs.push_back(xFrom);
    for (int32_t c = int32_t(std::ceil(xFrom / px)); c * px < xTo; ++c)
        if (c * px > xFrom) xs.push_back(c * px);
    xs.push_back(xTo);
    const int32_t reachX = int32_t(std::ceil(radius / px)),
                  reachY = int32_t(std::ceil(radius / py));
    // Y measured down from the top row.
    for (double y = step / 4.0; height - y > 0; y += step) {
        if (progress.Cancelled()) return;
        const double yRows = y / py;
        const int32_t r0 = std::max(0, int32_t(std::floor(yRows)) - reachY);
        const int32_t r1 = std::min(rows - 1, int32_t(std::ceil(yRows)) + reachY);
        for (const double x : xs) {
            double tip = 0;
            if (!GridHeightAt(offset, x / px, yRows, tip)) continue;
            const int32_t c0 = std::max(0, int32_t(std::floor(x / px)) - reachX);
            const int32_t c1 = std::min(cols - 1, int32_t(std::ceil(x / px)) + reachX);
            for (int32_t r = r0; r <= r1; ++r) {
                const double dy = r * py - y;
                std::vector<double>& out = lowest[size_t(r)];
                for (int32_t c = c0; c <= c1; ++c) {
                    const double d = std::hypot(c * px - x, dy);
                    if (d > radius) continue;
                    const double k = tool.ProfileHeight(d);
                    if (k < 0) continue;
                    // The tip is in Z steps but the profile in mm, hence the division before
                    // adding.
                    const double z = tip + k / zs;
                    if (z < out[size_t(c)]) out[size_t(c)] = z;
                }
            }
        }
    }
}

} // namespace

// Turns a percentage of the tool size into a step of at most 20 row pitches, and corrects the
// percentage to match. Size 10, 50 percent and pitch 0.1 ask for 5 mm, get 2 mm and report 20
// percent.
TPreviewStep PreviewToolStep(float toolSize, float percent, float pitchY) {
    TPreviewStep s;
    s.Percent = percent;
    s.Step = toolSize * percent / 100.0f;
    const float limit = 20.0f * pitchY;
    if (s.Step > limit && toolSize > 0) {
        s.Step = limit;
        s.Percent = s.Step / toolSize * 100.0f;
    }
    // A vanishing step becomes exactly zero, the value for which BuildToolPreview takes the
    // closing instead of passes.
    if (s.Step <= 0.001f) s.Percent = 0, s.Step = 0;
    return s;
}

// Centres the window on a point counted from 1 (0 is treated like 1) and pushes it back inside the
// relief. With 100 columns and a width of 20, column 50 gives first column 39, and column 5 gives
// 0.
void PlacePreviewWindow(int32_t columns, int32_t rows, int32_t width, int32_t height,
                        int32_t column, int32_t row, int32_t& firstColumn, int32_t& firstRow) {
    const int32_t k = width / 2, l = height / 2;
    if (column > 0) --column;
    if (row > 0) --row;
    // The inner maximum keeps the bounds in order when the window is wider than the relief; the
    // first column then comes out as 0.
    column = std::clamp(column, k, std::max(k, columns - k - 1));
    row = std::clamp(row, l, std::max(l, rows - l - 1));
    firstColumn = std::max(0, std::min(column - k, columns - width));
    firstRow = std::max(0, std::min(row - l, rows - height));
}

// Copies a window that must lie wholly inside an int16 relief. The cut-out must be a different
// object from the relief, as it is cleared before the rows are read. A row that turns out too
// short gives false with the cut-out partly filled.
bool CutOutReliefWindow(const TReliefGrid& relief, int32_t firstColumn, int32_t firstRow,
                        int32_t width, int32_t height, TReliefGrid& cutOut) {
    const TReliefHeader& h = relief.Header;
    if (IsFloatGrid(h) || width < 1 || height < 1 || firstColumn < 0 || firstRow < 0 ||
        firstColumn + width > h.Columns || firstRow + height > h.Rows ||
        relief.Rows.size() < size_t(firstRow + height))
        return false;
    cutOut = TReliefGrid{};
    cutOut.Header = h;
    cutOut.Header.Columns = uint16_t(width);
    cutOut.Header.Rows = uint16_t(height);
    cutOut.Header.OriginX = h.OriginX + float(firstColumn) * h.PitchX;
    // Rows run from the top but the origin is at the bottom, so the shift counts the rows below
    // the window: 100 rows, first row 10 and height 20 move it up by 70 pitches.
    cutOut.Header.OriginY = h.OriginY + float(h.Rows - firstRow - height) * h.PitchY;
    cutOut.Rows.reserve(size_t(height));
    for (int32_t r = firstRow; r < firstRow + height; ++r) {
        const std::vector<int16_t>& row = relief.Rows[size_t(r)];
        if (row.size() < size_t(firstColumn + width)) return false;
        cutOut.Rows.emplace_back(row.begin() + firstColumn, row.begin() + firstColumn + width);
    }
    SetPreviewGridRange(cutOut);
    return true;
}

// Recomputes the header's range from the set points and returns the span in mm: steps -200 to 300
// at a Z step of 0.01 give 5. ZMin and ZMax leave out the Z offset.
float SetPreviewGridRange(TReliefGrid& grid) {
    int32_t low = 32767, high = -32767;
    for (const std::vector<int16_t>& row : grid.Rows)
        for (const int16_t v : row)
            if (v > kEmptyReliefHeight)
                low = std::min<int32_t>(low, v), high = std::max<int32_t>(high, v);
    // Without a set point the search values are still crossed; the range becomes zero.
    if (low > high) low = high = 0;
    TReliefHeader& h = grid.Header;
    h.MinHeight = int16_t(low), h.MaxHeight = int16_t(high);
    h.ZMin = float(low) * h.ZStep, h.ZMax = float(high) * h.ZStep;
    return float(high - low) * h.ZStep;
}

// Lowers the panel's minimum until its span covers the cut-out's, leaving the maximum alone: a
// panel of 0 to 100 and a span of 300 give -200 to 100.
void WidenPreviewDisplayRange(TReliefHeader& panel, const TReliefHeader& cutOut) {
    const int32_t range = int32_t(cutOut.MaxHeight) - cutOut.MinHeight;
    if (int32_t(panel.MaxHeight) - panel.MinHeight < range)
        panel.MinHeight = int16_t(std::max<int32_t>(panel.MaxHeight - range, kEmptyReliefHeight));
}

// Fills the grids in order, each from those before it, with its range in mm beside it. On an error
// or a cancel the grids finished so far stay in the output. The cut-out passed in must not be the
// output's own, which is cleared first.
TToolOffsetError BuildToolPreview(const TReliefGrid& cutOut, const TToolShape& tool, float step,
                                  TProgress& progress, TToolPreview& out, int threads) {
    out = TToolPreview{};
    out.CutOut = cutOut;
    out.Range[0] = SetPreviewGridRange(out.CutOut);
    TToolOffsetError e = OffsetReliefGrid(out.CutOut, out.Offset, TToolOffsetRoute::Int16,
                                          kOffsetExact, tool, progress, threads);
    if (e != TToolOffsetError::None) return e;
    out.Range[1] = SetPreviewGridRange(out.Offset);
    const int32_t rows = out.CutOut.Header.Rows, cols = out.CutOut.Header.Columns;
    if (step <= 0) {
        // The closing: the tool from below the inverted offset surface, turned back.
        TReliefGrid inverted = out.Offset;
        // Offsetting the negated surface takes a maximum of negated heights; turned back, that is
        // the minimum of tip height plus cutter profile, the same quantity GroovePasses gathers
        // for its separate passes.
        InvertGrid(inverted);
        e = OffsetReliefGrid(inverted, out.Result, TToolOffsetRoute::Int16, kOffsetExact, tool,
                             progress, threads);
        if (e != TToolOffsetError::None) return e;
        InvertGrid(out.Result);
    } else {
        std::vector<std::vector<double>> lowest;
        GroovePasses(out.Offset, tool, step, progress, lowest);
        // GroovePasses returns nothing when stopped, so its half-filled heights must be discarded
        // here.
        if (progress.Cancelled()) return TToolOffsetError::Cancelled;
        out.Result.Header = out.Offset.Header;
        out.Result.Rows.assign(size_t(rows), std::vector<int16_t>(size_t(cols)));
        // Points no pass reached keep the highest tip height, as stock left standing.
        const double top = out.Offset.Header.MaxHeight;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                const double z = lowest[size_t(r)][size_t(c)];
                out.Result.Rows[size_t(r)][size_t(c)] =
                    int16_t(std::clamp(std::isfinite(z) ? std::round(z) : top, -32766.0, 32767.0));
            }
    }
    out.Range[2] = SetPreviewGridRange(out.Result);
    // The remains in the result's steps: both grids share the cut-out's Z step and offset.
    const TReliefHeader& ch = out.CutOut.Header;
    const TReliefHeader& rh = out.Result.Header;
    out.Remains.Header = rh;
    out.Remains.Rows.assign(size_t(rows), std::vector<int16_t>(size_t(cols), kEmptyReliefHeight));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const int16_t a = out.CutOut.Rows[size_t(r)][size_t(c)];
            const int16_t b = out.Result.Rows[size_t(r)][size_t(c)];
            // A point empty in either grid stays empty in the remains.
            if (a <= kEmptyReliefHeight || b <= kEmptyReliefHeight) continue;
            // Relief minus result, so material left standing counts as negative: relief 100 and
            // result 140 at a Z step of 0.01 give -0.4 mm, stored as -40.
            const double mm =
                (double(a) * ch.ZStep + ch.ZOffset) - (double(b) * rh.ZStep + rh.ZOffset);
            out.Remains.Rows[size_t(r)][size_t(c)] =
                int16_t(std::clamp(std::round(mm / rh.ZStep), -32766.0, 32767.0));
        }
    out.Range[3] = SetPreviewGridRange(out.Remains);
    return TToolOffsetError::None;
}

} // namespace vumo
