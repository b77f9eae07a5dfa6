// The rasteriser of vectors: layout and fitting of the raster, integer line stepping in 16.16
// fixed point, polygons filled row by row for the discs and strokes of the thick pen, and the
// records of a vector file drawn as polylines.
#include "kernel/scan/VectorRaster.h"

#include "kernel/EngineFiles.h"
#include "platform/H3SYS_services.h"
#include "platform/Rounding.h"
#include "state/VecRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vumo {

namespace {

// Holds back 64 KB of the memory on offer, so the result can be zero or negative; Fits raises it
// to 1 before dividing by it.
int64_t Available(const TRasterCanvas& c) {
    return (c.MemoryAvailable >= 0 ? c.MemoryAvailable : GetFreeMemory()) - 65536;
}

// Derives the size and the block layout from the window and pixel size alone, so InitRasterCanvas
// can repeat it after each coarsening. A window of 27 mm at 0.1 mm pixels gives 269 + 3 = 272
// columns, 34 bytes per row and 49152 / 34 = 1445 rows per block.
void Layout(TRasterCanvas& c) {
    // In double from the float fields: 27 / 0.1 stays just below 270.
    const double w = std::trunc((static_cast<double>(c.Xmax) - c.Xmin) / c.PixelX) + 3;
    const double h = std::trunc((static_cast<double>(c.Ymax) - c.Ymin) / c.PixelY) + 3;
    // Sizes beyond what any raster may hold are kept just above the limit.
    const double cap = static_cast<double>(kCanvasMaxBytes) * 8 + 8;
    c.Width = static_cast<int32_t>((std::min(w, cap) + 7) / 8) * 8;
    c.Height = static_cast<int32_t>(std::min(h, cap));
    c.BytesPerRow = c.Width / 8;
    c.RowsPerBlock = kCanvasBlockBytes / c.BytesPerRow;
    if (c.RowsPerBlock == 0) { // a row longer than a block: it never fits
        c.BlockSize = c.BytesPerRow;
        c.BlockCount = c.Height;
    } else if (c.RowsPerBlock >= c.Height) {
        c.BlockSize = c.Height * c.BytesPerRow;
        c.BlockCount = 1;
    } else {
        // Blocks hold whole rows, and the last one has the full size even when its rows run past
        // Height, so BlockCount times BlockSize can exceed TotalBytes.
        c.BlockSize = c.RowsPerBlock * c.BytesPerRow;
        c.BlockCount = (c.Height + c.RowsPerBlock - 1) / c.RowsPerBlock;
    }
    // Multiplied in 64 bits and held at INT32_MAX, because rasters far beyond the limits are laid
    // out too before Fits turns them down.
    c.TotalBytes = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(c.BytesPerRow) * c.Height, INT32_MAX));
}

// Besides the verdict, factor receives the worst ratio of need to limit among memory, total bytes,
// block count and row length. It is written even when the raster fits.
bool Fits(const TRasterCanvas& c, double* factor) {
    const double needed = static_cast<double>(c.BlockCount) * c.BlockSize;
    const double avail = std::max<double>(static_cast<double>(Available(c)), 1);
    const bool rowFits = c.BytesPerRow <= kCanvasBlockBytes;
    if (factor)
        *factor =
            std::max({needed / avail, needed / kCanvasMaxBytes,
                      static_cast<double>(c.BlockCount) / kCanvasMaxBlocks,
                      rowFits ? 0.0 : static_cast<double>(c.BytesPerRow) / kCanvasBlockBytes});
    // The block count must stay below its limit while the others may be reached: 500 blocks give a
    // ratio of exactly 1 and still do not fit.
    return rowFits && needed <= avail && needed <= kCanvasMaxBytes &&
           c.BlockCount < kCanvasMaxBlocks;
}

void Plot(TRasterCanvas& c, int32_t x, int32_t y) {
    if (x < 0 || x >= c.Width || y < 0 || y >= c.Height) return; // outside the raster
    auto set = [&c](int32_t px, int32_t py) {
        // Column 10 lies in byte 1 of its row, under the mask 0x80 >> 2 = 0x20.
        const int64_t n = static_cast<int64_t>(py) * c.BytesPerRow + px / 8;
        auto& block = c.Blocks[static_cast<size_t>(n / c.BlockSize)];
        if (block.empty()) return; // a block that could not be allocated
        block[static_cast<size_t>(n % c.BlockSize)] |= static_cast<uint8_t>(0x80 >> (px % 8));
    };
    set(x, y);
    // The 2 x 2 block grows right and down from the pixel and loses whatever passes the right or
    // bottom edge.
    if (!c.ThickPixel) return;
    const bool right = x + 1 < c.Width, below = y + 1 < c.Height;
    if (right) set(x + 1, y);
    if (below) set(x, y + 1);
    if (right && below) set(x + 1, y + 1);
}

} // namespace

namespace {
// Pixel positions far off the raster are held at a billion pixels; what is no number at all
// counts as 0.
int32_t PixelWithin(double v) {
    // NaN is the one value unequal to itself; std::clamp would let it through to the integer cast.
    if (!(v == v)) return 0;
    // The clamp has to come before the cast, which is undefined outside the range of int32_t.
    // Positions a billion either side of zero differ by 2e9, which still fits the 32-bit
    // subtraction in ThickCanvasSegment.
    return static_cast<int32_t>(std::clamp<double>(RoundHalfEven(v), -1e9, 1e9));
}
} // namespace

int32_t CanvasColumn(const TRasterCanvas& c, double x) {
    return PixelWithin((x - c.Xmin) * c.ScaleX);
}
// World y grows upward and rows grow downward. A 10 mm high window at 1 mm pixels has 13 rows,
// with Ymax on row 1 and Ymin on row 11, so a spare row remains at both ends.
int32_t CanvasRow(const TRasterCanvas& c, double y) {
    return c.Height - PixelWithin((y - c.Ymin) * c.ScaleY) - 2;
}

bool CanvasPixel(const TRasterCanvas& c, int32_t x, int32_t y) {
    if (x < 0 || x >= c.Width || y < 0 || y >= c.Height || c.BlockSize <= 0) return false;
    const int64_t n = static_cast<int64_t>(y) * c.BytesPerRow + x / 8;
    const auto& block = c.Blocks[static_cast<size_t>(n / c.BlockSize)];
    if (block.empty()) return false;
    return (block[static_cast<size_t>(n % c.BlockSize)] & (0x80 >> (x % 8))) != 0;
}

std::vector<uint8_t> CanvasBitmap(const TRasterCanvas& c) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(c.TotalBytes));
    for (const auto& b : c.Blocks) {
        // The last block may hold rows past Height; the copy stops at TotalBytes.
        const size_t n = std::min(b.size(), static_cast<size_t>(c.TotalBytes) - out.size());
        out.insert(out.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // InitRasterCanvas stops allocating at the first block it has no memory for, so empty blocks
    // are all at the end and zero bytes can stand in for them without shifting a row.
    out.resize(static_cast<size_t>(c.TotalBytes), 0);
    return out;
}

// Window, pixel size, mode and memory limit must be set beforehand. Except in mode 3 the pixel
// sizes may come back larger than asked, so callers have to read them again. Blocks exist only if
// the status ends as Ready or OutOfMemory.
void InitRasterCanvas(TRasterCanvas& c) {
    FreeRasterCanvas(c);
    c.Status = TCanvasStatus::Ready;
    // The negated comparisons also turn down NaN in these fields.
    if (!(c.Xmax - c.Xmin > 0) || !(c.Ymax - c.Ymin > 0) || !(c.PixelX > 0) || !(c.PixelY > 0)) {
        c.Status = TCanvasStatus::EmptyWindow;
        return;
    }
    Layout(c);
    double factor = 1;
    if (!Fits(c, &factor)) {
        if (c.Mode == 3) {
            c.Status = TCanvasStatus::TooLarge;
        } else {
            // Coarser pixels until it fits: by the factor, and a little more when the factor
            // alone would not change anything.
            for (int round = 0; round < 200 && !Fits(c, &factor); ++round) {
                // The factor stretches both directions, so the bytes fall by about its square: a
                // factor of 4 makes pixels 4.04 times larger and leaves about a sixteenth of the
                // bytes. The least growth of 1.01 keeps the loop moving when the factor is 1 or
                // less.
                const double f = std::max(factor, 1.0) * 1.01;
                c.PixelX = static_cast<float>(c.PixelX * f);
                c.PixelY = static_cast<float>(c.PixelY * f);
                Layout(c);
            }
            if (!Fits(c, nullptr)) c.Status = TCanvasStatus::TooLarge;
        }
    }
    if (c.Status == TCanvasStatus::Ready) {
        int64_t avail = Available(c);
        c.Blocks.resize(static_cast<size_t>(c.BlockCount));
        for (auto& b : c.Blocks) {
            // A block is taken only while more than its size is left of the budget. The remaining
            // ones stay empty: Plot drops pixels there and CanvasPixel reads them as clear.
            if (avail <= c.BlockSize) break;
            b.assign(static_cast<size_t>(c.BlockSize), 0);
            avail -= c.BlockSize;
            ++c.AllocatedBlocks;
        }
        if (c.AllocatedBlocks < c.BlockCount) c.Status = TCanvasStatus::OutOfMemory;
    }
    // Computed after the coarsening, since CanvasColumn, CanvasRow and RadiusPixels need the
    // scales of the final pixel size.
    c.ScaleX = 1 / c.PixelX;
    c.ScaleY = 1 / c.PixelY;
    c.LastX = c.LastY = 0;
    c.PenX = c.PenY = 0;
    c.RadiusFrom = c.RadiusTo = 0;
    c.DiscX = c.DiscY = 0;
    c.PenUp = true;
    c.ThickPixel = false;
}

// The geometry fields keep their values, so nothing may be drawn until InitRasterCanvas has built
// the blocks again.
void FreeRasterCanvas(TRasterCanvas& c) {
    c.Blocks.clear();
    c.Blocks.shrink_to_fit();
    c.AllocatedBlocks = 0;
}

void ClearCanvasRect(TRasterCanvas& c, int32_t x1, int32_t y1, int32_t y2, int32_t x2) {
    // The right bound is exclusive and may equal Width; the lower bound is inclusive and stops at
    // Height - 1.
    x1 = std::max(x1, 0), x2 = std::min(x2, c.Width);
    y1 = std::max(y1, 0), y2 = std::min(y2, c.Height - 1);
    if (x1 >= x2) return;
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x < x2;) {
            const int64_t n = static_cast<int64_t>(y) * c.BytesPerRow + x / 8;
            auto& block = c.Blocks[static_cast<size_t>(n / c.BlockSize)];
            const int32_t bit = x % 8, count = std::min(8 - bit, x2 - x);
            // The mask covers count bits from bit onward. Columns 3 to 5 give bit 3 and count 3:
            // 0xE0 shifted to 0x1C, so 0xE3 is kept. After the first byte the loop runs on byte
            // boundaries.
            const auto keep = static_cast<uint8_t>(~((0xFF00 >> count & 0xFF) >> bit));
            if (!block.empty()) block[static_cast<size_t>(n % c.BlockSize)] &= keep;
            x += count;
        }
}

void SetCanvasPen(TRasterCanvas& c, int32_t x, int32_t y) {
    c.PenX = x, c.PenY = y;
}

void CanvasLineToPixel(TRasterCanvas& c, int32_t x, int32_t y) {
    x = std::clamp(x, 0, std::max(c.Width - 1, 0));
    // 64 bits, because the pen and the target row may lie a billion pixels outside the raster.
    const int64_t dx = static_cast<int64_t>(x) - c.PenX, dy = static_cast<int64_t>(y) - c.PenY;
    if (dx == 0 && dy == 0) return;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int64_t major = xMajor ? std::abs(dx) : std::abs(dy);
    const int64_t minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int64_t sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t sMinor = (xMajor ? dy : dx) > 0 ? 1 : -1;
    // The minor movement per major step in 16.16; major is not 0 here because a line without
    // length has returned. From (0, 0) to (4, 2) the step is 32768, and with the half added at the
    // start the pixels are (1, 1), (2, 1), (3, 2) and (4, 2).
    const int64_t step = minor * 65536 / major;
    const int64_t major0 = xMajor ? c.PenX : c.PenY, minor0 = xMajor ? c.PenY : c.PenX;
    // After k steps the accumulator, started at 0x8000, has passed 0xFFFF (0x8000 + k step) div
    // 65536 times: each pass moved the pen once along the minor axis. Only the steps whose major
    // coordinate lies inside the raster can plot, so a line from far outside costs no more than
    // one across the raster.
    const int64_t size = xMajor ? c.Width : c.Height;
    // Step 0 is the pen's own pixel, so counting starts at 1. A pen at column -100 heading right
    // begins at step 100, on column 0.
    int64_t first = 1, last = major;
    if (sMajor > 0)
        first = std::max(first, -major0), last = std::min(last, size - 1 - major0);
    else
        first = std::max(first, major0 - (size - 1)), last = std::min(last, major0);
    for (int64_t k = first; k <= last; ++k) {
        const int64_t a = major0 + sMajor * k, b = minor0 + sMinor * ((0x8000 + k * step) >> 16);
        if (xMajor)
            Plot(c, static_cast<int32_t>(a), static_cast<int32_t>(b));
        else
            Plot(c, static_cast<int32_t>(b), static_cast<int32_t>(a));
    }
    // The pen moves even if no pixel was plotted, so the next line joins on.
    c.PenX = x, c.PenY = y;
}

void CanvasMoveTo(TRasterCanvas& c, float x, float y) {
    c.LastX = x, c.LastY = y;
    c.PenUp = true;
}

void CanvasLineTo(TRasterCanvas& c, float x, float y) {
    double x1 = c.LastX, y1 = c.LastY, x2 = x, y2 = y;
    // The unclipped end is stored before any return, so the next line starts from the true point
    // even when this one is invisible.
    c.LastX = x, c.LastY = y;
    auto code = [&c](double px, double py) {
        return (px < c.Xmin ? 1 : 0) | (px > c.Xmax ? 2 : 0) | (py < c.Ymin ? 4 : 0) |
               (py > c.Ymax ? 8 : 0);
    };
    int a = code(x1, y1), b = code(x2, y2);
    // A start outside the window needs the pen placed anew where the line enters. A start inside
    // leaves the pen on the pixel where the previous line ended.
    if (a != 0) c.PenUp = true;
    while (a | b) {
        // Both ends lie beyond the same side, so no part can show.
        if (a & b) return;
        const int out = a ? a : b;
        double px = 0, py = 0;
        // The cut coordinate is set to the window edge itself, which clears that side's bit and
        // lets the loop end. In a window from 0 to 10, the line (5, 0) to (15, 10) has code 2 at
        // its end and is cut to (10, 5).
        if (out & 8)
            px = x1 + (x2 - x1) * (c.Ymax - y1) / (y2 - y1), py = c.Ymax;
        else if (out & 4)
            px = x1 + (x2 - x1) * (c.Ymin - y1) / (y2 - y1), py = c.Ymin;
        else if (out & 2)
            py = y1 + (y2 - y1) * (c.Xmax - x1) / (x2 - x1), px = c.Xmax;
        else
            py = y1 + (y2 - y1) * (c.Xmin - x1) / (x2 - x1), px = c.Xmin;
        if (out == a)
            x1 = px, y1 = py, a = code(x1, y1);
        else
            x2 = px, y2 = py, b = code(x2, y2);
    }
    if (c.PenUp) {
        SetCanvasPen(c, CanvasColumn(c, x1), CanvasRow(c, y1));
        c.PenUp = false;
    }
    CanvasLineToPixel(c, CanvasColumn(c, x2), CanvasRow(c, y2));
}

void FillCanvasPolygon(TRasterCanvas& c, const std::vector<std::pair<int32_t, int32_t>>& pts) {
    if (pts.size() < 2 || c.Height < 2) return;
    int32_t top = pts[0].second, bottom = pts[0].second;
    for (const auto& p : pts) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    // A figure wholly above or below the raster shrinks to one row that none of its edges crosses,
    // so nothing is filled.
    top = std::clamp(top, 0, c.Height - 2);
    bottom = std::clamp(bottom, 0, c.Height - 2);
    // Convex figures cross a row twice; a few more crossings are taken, the rest left out.
    std::array<int32_t, 32> cross{};
    for (int32_t y = top; y <= bottom; ++y) {
        // Corners lie on whole rows, so a cut a tenth of a row away never meets one and an edge is
        // either crossed or not. The last row is cut just above itself, because a cut below it
        // would miss a figure ending there.
        const double cut = y == bottom ? y - 0.1 : y + 0.1;
        size_t n = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const auto [x1, y1] = pts[i];
            const auto [x2, y2] = pts[i + 1];
            if (y1 == y2) continue;
            const double t = (cut - y1) / (y2 - y1);
            if (t > 0 && t < 1 && n < cross.size())
                cross[n++] = x1 + static_cast<int32_t>(RoundEven(t * (x2 - x1)));
        }
        for (size_t i = 0; i + 1 < n; i += 2) {
            const int32_t a = cross[i], b = cross[i + 1];
            // Crossings come in edge order, so a span may run either way. The pen starts one pixel
            // before it because the line leaves its start unplotted: crossings 5 and 9 put the pen
            // on 4 and plot 5 to 9.
            SetCanvasPen(c, a <= b ? a - 1 : a + 1, y);
            CanvasLineToPixel(c, b, y);
        }
    }
}

void DrawCanvasDisc(TRasterCanvas& c, int32_t r) {
    r = std::min(r, 1000);
    if (r < 1) return;
    const int32_t x = c.DiscX, y = c.DiscY;
    std::vector<std::pair<int32_t, int32_t>> pts;
    if (r == 1) {
        // Around (10, 10) this fills rows and columns 9 to 11, a 3 x 3 block.
        pts = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}, {x - 1, y - 1}};
    } else {
        // Steps of 45, 30 and 15 degrees give 8, 12 and 24 corners, more for larger discs.
        const int s = r == 2 ? 45 : r == 3 ? 30 : 15;
        for (int a = 0; a < 359; a += s) {
            const double rad = a * 3.14159265358979323846 / 180;
            pts.push_back({x + Round32(r * std::cos(rad)), y + Round32(r * std::sin(rad))});
        }
        pts.push_back(pts.front());
    }
    FillCanvasPolygon(c, pts);
}

namespace {

void ThickCanvasSegment(TRasterCanvas& c, int32_t ex, int32_t ey) {
    if (c.RadiusFrom == 0 && c.RadiusTo == 0) {
        SetCanvasPen(c, c.DiscX, c.DiscY);
        CanvasLineToPixel(c, ex, ey);
        c.DiscX = ex, c.DiscY = ey;
        return;
    }
    // A segment without length has no normal and would divide by zero; it still gets its end disc.
    if (ex != c.DiscX || ey != c.DiscY) {
        const double dx = ex - c.DiscX, dy = ey - c.DiscY, l = std::hypot(dx, dy);
        const double nx = -dy / l, ny = dx / l;
        auto at = [](int32_t px, int32_t py, double r, double ox, double oy) {
            return std::pair<int32_t, int32_t>{px + Round32(r * ox), py + Round32(r * oy)};
        };
        // The quadrilateral tapers from the old radius to the new one. From (0, 0) to (10, 0) with
        // radii 2 and 4 its corners are (0, 2), (10, 4), (10, -4) and (0, -2).
        const auto p0 = at(c.DiscX, c.DiscY, c.RadiusFrom, nx, ny);
        FillCanvasPolygon(c, {p0, at(ex, ey, c.RadiusTo, nx, ny), at(ex, ey, -c.RadiusTo, nx, ny),
                              at(c.DiscX, c.DiscY, -c.RadiusFrom, nx, ny), p0});
    }
    c.DiscX = ex, c.DiscY = ey;
    DrawCanvasDisc(c, c.RadiusTo);
}

// Takes the horizontal scale alone, so the pen is round in pixels even if PixelX and PixelY
// differ.
int32_t RadiusPixels(const TRasterCanvas& c, float r) {
    return std::clamp(PixelWithin(static_cast<double>(r) * c.ScaleX), 0, 1000);
}

} // namespace

void ThickCanvasMoveTo(TRasterCanvas& c, float x, float y, float radius) {
    c.LastX = x, c.LastY = y;
    c.PenRadius = radius;
    c.PenUp = true;
}

void ThickCanvasLineTo(TRasterCanvas& c, float x, float y, float radius) {
    // The first line after a move draws the disc at its start, with its own radius; later starts
    // are already covered by the end disc of the segment before.
    if (c.PenUp) {
        c.DiscX = CanvasColumn(c, c.LastX), c.DiscY = CanvasRow(c, c.LastY);
        c.RadiusTo = RadiusPixels(c, radius);
        DrawCanvasDisc(c, c.RadiusTo);
        c.PenUp = false;
    }
    // The old end radius must be taken over before RadiusTo is overwritten, or the stroke could
    // not taper.
    c.RadiusFrom = c.RadiusTo;
    c.LastX = x, c.LastY = y;
    c.PenRadius = radius;
    c.RadiusTo = RadiusPixels(c, radius);
    ThickCanvasSegment(c, CanvasColumn(c, x), CanvasRow(c, y));
}

namespace {

// A pen radius that rounds to no pixel draws thin lines of 2 x 2 blocks instead.
bool ThickPen(TRasterCanvas& c, float radius) {
    if (!(radius > 0)) return false;
    if (RadiusPixels(c, radius) > 0) return true;
    // At 0.1 mm pixels a radius of 0.04 mm is 0.4 pixels and rounds to 0. The flag stays on the
    // canvas, so the callers clear it when they finish.
    c.ThickPixel = true;
    return false;
}

// The pen state lives in the canvas, so a polyline can continue from one call to the next, as it
// does across the blocks of a file.
void DrawRecords(TRasterCanvas& c, const TVectorRecord* recs, int32_t n, bool thick, float radius) {
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = recs[i];
        if (r.Op == OpMove) {
            if (thick)
                ThickCanvasMoveTo(c, r.X, r.Y, radius);
            else
                CanvasMoveTo(c, r.X, r.Y);
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (thick)
                ThickCanvasLineTo(c, r.X, r.Y, radius);
            else
                CanvasLineTo(c, r.X, r.Y);
        }
    }
}

} // namespace

void DrawVectorRecordsOnCanvas(TRasterCanvas& c, const TVectorRecord* recs, int32_t n,
                               float radius) {
    // ThickPen is evaluated as an argument, so ThickPixel is set before the first record is drawn.
    DrawRecords(c, recs, n, ThickPen(c, radius), radius);
    c.ThickPixel = false;
}

bool DrawVectorFileOnCanvas(TRasterCanvas& c, std::string_view file, TProgress& progress,
                            float radius) {
    const bool thick = ThickPen(c, radius);
    TBlockFile<QuietIo, TVectorRecord> f(1);
    if (!f.Open(file, 0)) {
        c.ThickPixel = false;
        return false;
    }
    constexpr int32_t kBlock = 5000;
    std::vector<TVectorRecord> buf(kBlock);
    progress.Begin(f.Size());
    int32_t done = 0;
    for (;;) {
        const int32_t got = f.Read(buf.data(), kBlock);
        DrawRecords(c, buf.data(), got, thick, radius);
        done += got;
        progress.Step(done);
        // A short read marks the end; a file of exactly 5000 records takes a second read that
        // returns 0.
        if (got < kBlock) break;
    }
    f.Close();
    c.ThickPixel = false;
    return true;
}

} // namespace vumo
