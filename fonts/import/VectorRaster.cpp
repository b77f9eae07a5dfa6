/*
 * Draws vector records as lines into a bit array that covers a rectangle of world coordinates.
 * InitVectorRaster sizes the array from the window and pixel size the caller has set, so it must
 * run first; when it fails, Bits stays empty and RasterizeRecords leaves the raster as it is.
 * RasterizeRecords turns finite world points into pixels for RasterMoveTo and RasterLineTo, which
 * hand the pen position on in CurrentColumn and CurrentRow. A pen width adds a second pass for
 * each line that tests pixel centres against the segment.
 */
#include "fonts/import/VectorRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vumo {

namespace {

void SetPixel(TVectorRaster& r, int32_t c, int32_t row) {
    // Pixels outside the raster are dropped here, so RasterLineTo may walk beyond the edges
    // without a test of its own. Inside, column 10 lands in byte 1 of its row with the mask 0x80
    // >> 2 = 0x20.
    if (c < 0 || row < 0 || c >= r.Width || row >= r.Rows) return;
    r.Bits[static_cast<size_t>(row) * static_cast<size_t>(r.BytesPerRow) +
           static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
}

void Measure(TVectorRaster& r) {
    // The inverses must follow each change of PixelX and PixelY, because RasterColumnOf and
    // RasterRowOf multiply by them.
    r.InvX = 1.0f / r.PixelX;
    r.InvY = 1.0f / r.PixelY;
    // A window 10 units wide with pixels of 1 unit gives 10 + 3 = 13 columns, which the next line
    // rounds up to 16, so a row fills 2 whole bytes.
    r.Width = static_cast<int32_t>((r.Xmax - r.Xmin) / r.PixelX) + 3;
    r.Width = (r.Width + 7) / 8 * 8;
    r.BytesPerRow = r.Width / 8;
    r.Rows = static_cast<int32_t>((r.Ymax - r.Ymin) / r.PixelY) + 3;
}

// Sets every pixel whose centre lies within radius of the segment a-b.
void Stroke(TVectorRaster& r, double ax, double ay, double bx, double by, double radius) {
    const int32_t c0 = RasterColumnOf(r, std::min(ax, bx) - radius),
                  c1 = RasterColumnOf(r, std::max(ax, bx) + radius),
                  r0 = RasterRowOf(r, std::min(ay, by) - radius),
                  r1 = RasterRowOf(r, std::max(ay, by) + radius);
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int32_t row = std::max(r0, 0); row <= std::min(r1, r.Rows - 1); ++row) {
        const double py = r.Ymin + (row + 0.5) * r.PixelY;
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, r.Width - 1); ++c) {
            const double px = r.Xmin + (c + 0.5) * r.PixelX;
            // t is the place on the segment nearest to the pixel centre. The clamp to 0..1 gives
            // the stroke round ends, and a segment without length takes t = 0 and becomes a disc
            // around its point.
            double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = ax + t * dx - px, ey = ay + t * dy - py;
            if (ex * ex + ey * ey <= radius * radius) SetPixel(r, c, row);
        }
    }
}

} // namespace

void InitVectorRaster(TVectorRaster& r) {
    r.Bits.clear();
    r.Status = 0;
    // The comparisons are negated so that a NaN in the window or the pixel size also ends in
    // status 1.
    if (!(r.Xmax > r.Xmin) || !(r.Ymax > r.Ymin) || !(r.PixelX > 0) || !(r.PixelY > 0)) {
        r.Status = 1;
        return;
    }
    Measure(r);
    double need = static_cast<double>(r.BytesPerRow) * r.Rows;
    if (need > kVectorRasterMaxBytes) {
        if (r.Mode != 1) {
            r.Status = 2;
            return;
        }
        // Coarser pixels until the raster fits.
        while (need > kVectorRasterMaxBytes) {
            // Both pixel sides grow by the ratio, so the byte count falls by about its square: at
            // four times the limit the ratio is 2.02. The extra 1 percent makes up for the
            // rounding in Measure; the loop repeats if that was not enough.
            const double ratio = std::sqrt(need / kVectorRasterMaxBytes) * 1.01;
            r.PixelX = static_cast<float>(r.PixelX * ratio);
            r.PixelY = static_cast<float>(r.PixelY * ratio);
            Measure(r);
            need = static_cast<double>(r.BytesPerRow) * r.Rows;
        }
    }
    r.Bits.assign(static_cast<size_t>(need), 0);
}

void FreeVectorRaster(TVectorRaster& r) {
    r.Bits.clear();
    r.Bits.shrink_to_fit();
}

void ClearRasterRect(TVectorRaster& r, int32_t colFrom, int32_t rowFrom, int32_t rowTo,
                     int32_t colTo) {
    colFrom = std::max(colFrom, 0), colTo = std::min(colTo, r.Width - 1);
    rowFrom = std::max(rowFrom, 0), rowTo = std::min(rowTo, r.Rows - 1);
    for (int32_t row = rowFrom; row <= rowTo; ++row)
        for (int32_t c = colFrom; c <= colTo; ++c)
            r.Bits[static_cast<size_t>(row) * static_cast<size_t>(r.BytesPerRow) +
                   static_cast<size_t>(c / 8)] &= static_cast<uint8_t>(~(0x80 >> (c % 8)));
}

bool RasterPixel(const TVectorRaster& r, int32_t c, int32_t row) {
    if (c < 0 || row < 0 || c >= r.Width || row >= r.Rows || r.Bits.empty()) return false;
    return (r.Bits[static_cast<size_t>(row) * static_cast<size_t>(r.BytesPerRow) +
                   static_cast<size_t>(c / 8)] &
            (0x80 >> (c % 8))) != 0;
}

int32_t RasterColumnOf(const TVectorRaster& r, double x) {
    // The clamp keeps the value within int32_t before the cast. The floor puts a point half a
    // pixel left of Xmin into column -1, where a plain cast would give column 0.
    return static_cast<int32_t>(std::floor(std::clamp((x - r.Xmin) * r.InvX, -1e6, 1e6)));
}
int32_t RasterRowOf(const TVectorRaster& r, double y) {
    return static_cast<int32_t>(std::floor(std::clamp((y - r.Ymin) * r.InvY, -1e6, 1e6)));
}

// Far outside the raster a line is drawn towards a nearer point, so that a stray coordinate does
// not make the walk long.
constexpr int32_t kRasterReach = 4096;

void RasterMoveTo(TVectorRaster& r, int32_t column, int32_t row) {
    r.CurrentColumn = std::clamp(column, -1, r.Width);
    r.CurrentRow = std::clamp(row, -kRasterReach, r.Rows + kRasterReach);
}

void RasterLineTo(TVectorRaster& r, int32_t column, int32_t row) {
    column = std::clamp(column, -1, r.Width);
    row = std::clamp(row, -kRasterReach, r.Rows + kRasterReach);
    int32_t x = r.CurrentColumn, y = r.CurrentRow;
    const int32_t dx = std::abs(column - x), dy = -std::abs(row - y);
    const int32_t sx = x < column ? 1 : -1, sy = y < row ? 1 : -1;
    // Integer line walk: dx is positive and dy negative, and err tells which axis is due for a
    // step. From (0,0) to (3,1) err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
    // Both tests below need the same e2, since the first one already changes err.
    int32_t err = dx + dy;
    for (;;) {
        SetPixel(r, x, y);
        if (x == column && y == row) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    r.CurrentColumn = column;
    r.CurrentRow = row;
}

void RasterizeRecords(TVectorRaster& r, const TVectorRecord* recs, int32_t n, float penWidth) {
    if (r.Bits.empty()) return;
    double px = 0, py = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& rec = recs[i];
        // A record with a NaN or infinite coordinate is passed over without moving the pen, so the
        // next line starts at the last finite point.
        if (!std::isfinite(rec.X) || !std::isfinite(rec.Y)) continue;
        if (rec.Op == OpMove) {
            RasterMoveTo(r, RasterColumnOf(r, rec.X), RasterRowOf(r, rec.Y));
        } else if (rec.Op == OpLine || rec.Op == OpLine3D) {
            RasterLineTo(r, RasterColumnOf(r, rec.X), RasterRowOf(r, rec.Y));
            if (penWidth > 0) Stroke(r, px, py, rec.X, rec.Y, penWidth / 2.0);
        } else {
            continue;
        }
        px = rec.X, py = rec.Y;
    }
}

} // namespace vumo
