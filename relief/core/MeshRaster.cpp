/*
 * Rasterises triangles and tool path lines into a height grid of int16 steps. A triangle is
 * turned, closed into an outline and cut by one scan line per row; the two crossings become a span
 * whose cells keep the higher height. Lines are walked cell by cell from the last position, into a
 * grid that takes its size and header from an existing relief file and is written back to it. Both
 * paths share the row cursor, which must point at a grid and have a row selected before cells are
 * stored.
 */
#include "relief/core/MeshRaster.h"

#include "kernel/PointRotation.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

// The rounded height step of a value in steps, limited to lo .. 32767; false for a value that is
// no number.
bool StepOf(double steps, int32_t lo, int32_t& v) {
    // std::clamp lets NaN through, and casting it to an integer is undefined.
    if (std::isnan(steps)) return false;
    const double r = RoundHalfEven(std::clamp(steps, double(lo), 32767.0));
    v = static_cast<int32_t>(r);
    return true;
}

// The column nearest to a position in columns, or a value beyond either end for one far off the
// grid (never cast from a value out of range).
int64_t NearestIndex(double f) {
    return static_cast<int64_t>(RoundHalfEven(std::clamp(f, -4.0e9, 4.0e9)));
}

// The quiet file layer's result kept apart from the caller's.
struct TQuietResult {
    // The member initialiser runs before the constructor's body, so the caller's code is saved
    // before it is cleared. The destructor restores it on every return path, which is why the
    // functions below report failure by their return value alone.
    int16_t saved = ResultCode;
    TQuietResult() { ResultCode = 0; }
    ~TQuietResult() { ResultCode = saved; }
};

} // namespace

// Divides h by the step as it is, without taking off ZOffset, and leaves the header's height range
// alone. With a step of 0.01, a height of 1.234 is stored as 123.
void StoreRowHeightMax(int16_t* row, int32_t i, float h, float zStep) {
    int32_t v = 0;
    if (!StepOf(double(h) / zStep, kEmptyReliefHeight, v)) return;
    if (v > row[i]) row[i] = static_cast<int16_t>(v);
}

void StoreRowHeightMin(int16_t* row, int32_t i, float h, float zStep) {
    int32_t v = 0;
    // A stored height never reads as empty.
    if (!StepOf(double(h) / zStep, kEmptyReliefHeight + 1, v)) return;
    // An empty cell takes the first height offered; without that test its low marker value would
    // win every comparison.
    if (v < row[i] || row[i] <= kEmptyReliefHeight) row[i] = static_cast<int16_t>(v);
}

// Takes an absolute Z, unlike the two functions above, and keeps the header's range as it goes.
// That range only grows: when the cell that set MinHeight is later covered by something higher,
// MinHeight stays.
void StoreRowHeightMaxTracked(int16_t* row, int32_t i, float z, TReliefHeader& header) {
    int32_t v = 0;
    if (!StepOf((double(z) - header.ZOffset) / header.ZStep, kEmptyReliefHeight, v)) return;
    if (v <= row[i]) return;
    row[i] = static_cast<int16_t>(v);
    if (v > header.MaxHeight)
        header.MaxHeight = static_cast<int16_t>(v);
    else if (v < header.MinHeight)
        header.MinHeight = static_cast<int16_t>(v);
}

// An index outside the grid selects the nearest edge row. A grid without cells gives a null Row,
// which FillRowSpanMax and StorePoint test for before writing.
void SelectGridRowByIndex(TGridRowCursor& cursor, int32_t i) {
    TGeneratorGrid& g = *cursor.Grid;
    if (g.Rows <= 0 || g.Columns <= 0) {
        cursor.Row = nullptr, cursor.Index = -1;
        return;
    }
    cursor.Index = std::clamp(i, 0, g.Rows - 1);
    cursor.Row = g.Row(cursor.Index);
}

void SelectReliefRowByY(TGridRowCursor& cursor, float y) {
    const TReliefHeader& h = cursor.Grid->Header;
    // Rounds to the nearest row centre, so a scan line a tenth of a row above centre 5 (position
    // 5.1) still selects row 5.
    const int64_t i = NearestIndex((double(y) - h.OriginY) / h.PitchY);
    SelectGridRowByIndex(cursor, static_cast<int32_t>(std::clamp<int64_t>(i, 0, INT32_MAX)));
}

// Expects x1 at or left of x2, with z1 and z2 the heights there. The ends are rounded to the
// nearest columns, and a column falling just outside the span takes the end's own height instead
// of one extrapolated past it. From 2.3 to 5.8, column 2 gets z1, column 6 gets z2 and columns 3
// to 5 are interpolated.
void FillRowSpanMax(TGridRowCursor& cursor, float x1, float x2, float z1, float z2) {
    if (!cursor.Row) return;
    TGeneratorGrid& g = *cursor.Grid;
    TReliefHeader& h = g.Header;
    const double f1 = (double(x1) - h.OriginX) / h.PitchX;
    const double f2 = (double(x2) - h.OriginX) / h.PitchX;
    if (std::isnan(f1) || std::isnan(f2)) return;
    int64_t i = NearestIndex(f1), l = NearestIndex(f2);
    // A span running off the grid is cut at the edge column, which then lies inside the span and
    // gets an interpolated height, not that of the far end.
    if (i < 0) i = 0;
    if (i >= g.Columns) return;
    if (l >= g.Columns) l = g.Columns - 1;
    if (l < 0) return;
    int16_t* row = cursor.Row;
    // A span within one column stores z1 alone.
    if (i == l) {
        StoreRowHeightMaxTracked(row, int32_t(i), z1, h);
        return;
    }
    if (double(i) < f1) {
        StoreRowHeightMaxTracked(row, int32_t(i), z1, h);
        if (l <= i) return;
        ++i;
    }
    if (double(l) > f2) {
        StoreRowHeightMaxTracked(row, int32_t(l), z2, h);
        if (l <= i) return;
        --l;
    }
    const double span = double(x2) - x1;
    const auto at = [&](int64_t c) {
        if (span == 0) return double(z1);
        return z1 + (double(z2) - z1) * (double(c) * h.PitchX + h.OriginX - x1) / span;
    };
    // The height is linear in X, so it is worked out at the two end columns and stepped between
    // them.
    const double zi = at(i), zl = at(l);
    const double step = l > i ? (zl - zi) / double(l - i) : 0.0;
    for (int64_t c = i; c <= l; ++c)
        StoreRowHeightMaxTracked(row, int32_t(c), float(zi + step * double(c - i)), h);
}

// A height that is NaN or below the lowest step leaves the cells empty, while one too high is held
// at 32767. The header's range is not updated here.
void ReplaceEmptyHeights(TGeneratorGrid& grid, float height) {
    const double steps = double(height) / grid.Header.ZStep;
    if (std::isnan(steps) || RoundHalfEven(std::max(steps, -1e9)) < kEmptyReliefHeight) return;
    const int16_t v = static_cast<int16_t>(RoundHalfEven(std::min(steps, 32767.0)));
    for (int16_t& c : grid.Cells)
        if (c <= kEmptyReliefHeight) c = v;
}

namespace {

struct TCrossing {
    double X, Z;
};

// The two crossings of the scan line with the closed outline of n + 1 corners (the last a copy
// of the first). A line through a corner, or one with an odd count, is moved down by nudge and
// tried again, 11 scans at most; after that there are none.
int IntersectOutlineWithRow(const TVectorRecord* c, int n, double y, double nudge,
                            TCrossing (&out)[2]) {
    // Ten nudges of a twentieth of a row move the line down by half a row at most. Take corners
    // (0,0), (4,0), (0,4) and a line at 4 with a nudge of 0.05: it touches the top corner, and at
    // 3.95 it crosses at X 0.05 and 0. The crossings come in outline order, not sorted by X.
    for (int tries = 0; tries <= 10; ++tries, y -= nudge) {
        int count = 0;
        // The loop tests just the end of each edge, so the first corner is tested here.
        bool touch = double(c[0].Y) == y;
        for (int k = 1; k <= n && !touch && count < 2; ++k) {
            const TVectorRecord& p = c[k - 1];
            const TVectorRecord& q = c[k];
            if (double(q.Y) == y) {
                touch = true;
                break;
            }
            const double dy = double(q.Y) - p.Y;
            // A level edge cannot be crossed at a single point, and dy would divide by zero.
            if (dy == 0) continue;
            const double t = (y - p.Y) / dy;
            if (t >= 0 && t < 1)
                out[count++] = {p.X + t * (double(q.X) - p.X), p.Z + t * (double(q.Z) - p.Z)};
        }
        // No crossing at all also counts as even, so a line that misses the outline returns 0 at
        // once without further tries.
        if (!touch && count % 2 == 0) return count;
    }
    return 0;
}

} // namespace

double RowScanBelowTop(const TReliefHeader& h, float y, float topY) {
    // The row's centre lies a tenth of a row below its scan line; a row whose centre is still on
    // the outline (within a thousandth of a row) while its line passes above it is scanned
    // through the top.
    const double lift = 0.1 * double(h.PitchY), slack = 1e-3 * double(h.PitchY);
    // With a pitch of 1 and the top at 10, the line at 10.1 belongs to the row centred on 10 and
    // is lowered to 10, where the outline scan nudges it into the shape. The line at 11.1 has its
    // centre at 11, above the top, and stays as it is.
    return double(y) > double(topY) && double(y) - lift <= double(topY) + slack ? double(topY)
                                                                                : double(y);
}

namespace {

// Scans from the highest line downwards, one pitch at a time. The outline c must hold n + 1
// corners with the last equal to the first, and minY and maxY must be the range of those corners.
void FillOutlineRows(TGridRowCursor& cursor, const TVectorRecord* c, int n, float minY,
                     float maxY) {
    const TReliefHeader& h = cursor.Grid->Header;
    TExtentsPairH2R box;
    InitExtentsPairH2R(box);
    box.Min.Y = minY, box.Max.Y = maxY;
    float first = 0, last = 0;
    // Int16 grids are scanned a tenth of a row above the rows' centres.
    GetRowScanRangeF(first, last, h, box, 0.1f);
    const double nudge = double(h.PitchY) / 20;
    // Corners that are no numbers give no rows (checked before the count is converted).
    const double span = (double(first) - last) / h.PitchY;
    if (!std::isfinite(span)) return;
    // The scan runs over the rows of the relief at most, whatever the corners say.
    const int64_t lines =
        std::clamp<int64_t>(int64_t(std::floor(std::clamp(span, -1.0, double(h.Rows) + 2))) + 1, 0,
                            int64_t(h.Rows) + 2);
    for (int64_t k = 0; k < lines; ++k) {
        // Computed from the line number rather than by repeated subtraction, so rounding errors do
        // not add up over many rows.
        const float y = float(double(first) - double(k) * h.PitchY);
        if (y < last) break;
        TCrossing x[2];
        if (IntersectOutlineWithRow(c, n, RowScanBelowTop(h, y, maxY), nudge, x) != 2) continue;
        // The row comes from the unshifted y: lowering or nudging the line changes where the
        // outline is cut, not which row is filled.
        SelectReliefRowByY(cursor, y);
        // FillRowSpanMax needs the left end first, so the crossings are swapped together with
        // their heights.
        if (x[0].X <= x[1].X)
            FillRowSpanMax(cursor, float(x[0].X), float(x[1].X), float(x[0].Z), float(x[1].Z));
        else
            FillRowSpanMax(cursor, float(x[1].X), float(x[0].X), float(x[1].Z), float(x[0].Z));
    }
}

} // namespace

// The Y range is taken after the turn, since turning can change which corner is highest. The
// cursor may point at any row on entry, because a row is selected for each span.
void RasterizeTriangle(TGridRowCursor& cursor, const TTriangleRecord& triangle,
                       const TVectorRecord& centre, const TMeshAngles& angles) {
    TVectorRecord c[4];
    float minY = 0, maxY = 0;
    for (int k = 0; k < 3; ++k) {
        // Packed records: the corner is turned in aligned copies.
        float x = triangle.Corner[k].X, y = triangle.Corner[k].Y, z = triangle.Corner[k].Z;
        RotatePoint3Planes(x, y, z, centre, angles.XY, angles.YZ, angles.XZ);
        c[k] = TVectorRecord{12, x, y, z};
        if (k == 0 || c[k].Y < minY) minY = c[k].Y;
        if (k == 0 || c[k].Y > maxY) maxY = c[k].Y;
    }
    c[3] = c[0];
    FillOutlineRows(cursor, c, 3, minY, maxY);
}

// Adds to whatever heights the grid already holds. A cancel is noticed between blocks and leaves
// the triangles filled so far in the grid.
TMeshRasterError RasterizeTriangleFile(std::string_view triangleFile, TGeneratorGrid& grid,
                                       const TVectorRecord& centre, const TMeshAngles& angles,
                                       TProgress& progress) {
    TQuietResult quiet;
    TFile f;
    Assign(f, triangleFile);
    ResetFileQ(f, sizeof(TTriangleRecord), 0);
    if (ResultCode != 0) return TMeshRasterError::CannotOpen;
    const int64_t total = FileSize(f);
    progress.Begin(int32_t(std::clamp<int64_t>(total, 0, INT32_MAX)));
    constexpr int32_t kBlock = 9999;
    std::vector<TTriangleRecord> block(kBlock);
    TGridRowCursor cursor{&grid};
    int32_t done = 0;
    TMeshRasterError result = TMeshRasterError::None;
    for (;;) {
        int32_t got = 0;
        BlockReadQ(f, block.data(), kBlock, got);
        for (int32_t k = 0; k < got; ++k) RasterizeTriangle(cursor, block[k], centre, angles);
        done += got;
        progress.Step(done);
        // Tested before the cancel, so a file read to its end is not reported as cancelled. If the
        // count is an exact multiple of 9999, one more read returns 0 and ends the loop.
        if (got < kBlock) break;
        if (progress.Cancelled()) {
            result = TMeshRasterError::Cancelled;
            break;
        }
    }
    CloseFileQ(f);
    return result;
}

// ---- Lines ------------------------------------------------------------------------------------

namespace {

// The pen between two records: column, row and height are where the last line ended and the next
// one starts. toolDepth lasts until another 156 record changes it.
struct TLineState {
    TGridRowCursor cursor;
    uint8_t mode = kKeepHigher;
    uint8_t op = 11;
    int32_t column = 0, row = 0;
    float height = 0;
    float toolDepth = 0;
};

// A mode other than these two stores nothing.
void StorePoint(TLineState& s, int32_t column, float h) {
    if (!s.cursor.Row) return;
    const float step = s.cursor.Grid->Header.ZStep;
    if (s.mode == kKeepHigher)
        StoreRowHeightMax(s.cursor.Row, column, h, step);
    else if (s.mode == kKeepLower)
        StoreRowHeightMin(s.cursor.Row, column, h, step);
}

// Extents without width make the spacing 0, so the position may come in as NaN or infinite; NaN
// becomes 0 and infinity the edge cell.
int32_t Limited(double v, int32_t count) {
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp<int64_t>(NearestIndex(v), 0, std::max(count - 1, 0)));
}

void DrawGridLine(TLineState& s, uint8_t op, int32_t c, int32_t r, float h) {
    TGeneratorGrid& g = *s.cursor.Grid;
    c = std::clamp(c, 0, g.Columns - 1);
    r = std::clamp(r, 0, g.Rows - 1);
    h = std::isnan(h) ? 0.0f : std::clamp(h, -32767.0f, 32767.0f);
    const int32_t dc = c - s.column, dr = r - s.row;
    // n is the longer of the two distances with its sign kept, so every cell along that axis is
    // visited once.
    const int32_t n = std::abs(dc) > std::abs(dr) ? dc : dr;
    if (std::abs(n) >= 2) {
        const int32_t sign = n > 0 ? 1 : -1;
        const float fr = float(dr) / float(n), fc = float(dc) / float(n);
        const float fh = (h - s.height) / float(n);
        // The start was stored by the record before and the end is stored exactly after the loop,
        // so only the cells between are filled. From column 0 to 4 with heights 0 to -8, columns
        // 1, 2 and 3 get -2, -4 and -6.
        for (int32_t k = sign; k != n; k += sign) {
            const int32_t rk = Round32(double(float(k) * fr) + s.row);
            if (rk != s.cursor.Index) SelectGridRowByIndex(s.cursor, rk);
            const int32_t ck = Round32(double(float(k) * fc) + s.column);
            StorePoint(s, std::clamp(ck, 0, g.Columns - 1), float(k) * fh + s.height);
        }
    }
    if (r != s.cursor.Index) SelectGridRowByIndex(s.cursor, r);
    StorePoint(s, c, h);
    s.op = op, s.column = c, s.row = r, s.height = h;
}

} // namespace

// The relief file must already exist as an int16 grid: its size and header are kept, but its
// heights are replaced. The file is written only at the end, so a cancel or a vector file that
// does not open leaves it as it was.
TMeshRasterError RasterizeLinesIntoRelief(std::string_view vectorFile, const TExtentsPair& extents,
                                          std::string_view reliefFile, uint8_t mode,
                                          int32_t gapRows, int32_t gapColumns, float fill,
                                          std::string_view description, TProgress& progress) {
    TReliefGrid file;
    if (LoadAnyReliefGrid(reliefFile, file) != TReliefLoadError::None || IsFloatGrid(file.Header) ||
        file.Header.Rows == 0 || file.Header.Columns == 0)
        return TMeshRasterError::NoGrid;
    TGeneratorGrid grid;
    grid.Header = file.Header;
    grid.Rows = file.Header.Rows, grid.Columns = file.Header.Columns;
    file.Rows.clear();
    int32_t fillStep = 0;
    // The fill is the height lines compete with: in keep-higher mode a line below it leaves no
    // trace. A NaN fill starts the grid empty.
    if (!StepOf(double(fill) / grid.Header.ZStep, kEmptyReliefHeight, fillStep))
        fillStep = kEmptyReliefHeight;
    grid.Cells.assign(size_t(grid.Rows) * grid.Columns, int16_t(fillStep));
    // The extents are stretched over the whole grid, with column 0 at Min.X and the last column at
    // Max.X: 100 mm over 101 columns is 1 mm each. The header's own origin and pitch are not used
    // for placing points.
    const double sx = (double(extents.Max.X) - extents.Min.X) / std::max(grid.Columns - 1, 1);
    const double sy = (double(extents.Max.Y) - extents.Min.Y) / std::max(grid.Rows - 1, 1);
    grid.Header.Description = description.substr(0, 63);

    TQuietResult quiet;
    TFile f;
    Assign(f, vectorFile);
    ResetFileQ(f, sizeof(TVectorRecord), 0);
    if (ResultCode != 0) return TMeshRasterError::CannotOpen;
    progress.Begin(int32_t(std::clamp<int64_t>(FileSize(f), 0, INT32_MAX)));
    constexpr int32_t kBlock = 5000;
    std::vector<TVectorRecord> block(kBlock);
    TLineState s;
    s.cursor.Grid = &grid;
    s.mode = mode;
    SelectGridRowByIndex(s.cursor, 0);
    const float top = extents.Max.Z;
    const auto column = [&](const TVectorRecord& r) {
        return Limited((double(r.X) - extents.Min.X) / sx, grid.Columns);
    };
    const auto row = [&](const TVectorRecord& r) {
        return Limited((double(r.Y) - extents.Min.Y) / sy, grid.Rows);
    };
    int32_t done = 0;
    bool cancelled = false;
    for (;;) {
        int32_t got = 0;
        BlockReadQ(f, block.data(), kBlock, got);
        for (int32_t k = 0; k < got && !cancelled; ++k) {
            const TVectorRecord& r = block[k];
            switch (r.Op) {
            case 10:
                // Takes its height from the tool depth set by the last 156 record, not from its
                // own Z.
                DrawGridLine(s, 10, column(r), row(r), top - s.toolDepth);
                break;
            case 11:
            case 27:
                // A move starts a new line: only the point itself is stored.
                s.op = r.Op, s.column = column(r), s.row = row(r);
                // Z counts downwards from the top of the extents: a top of 5 and a Z of 3 give
                // height 2. A move with a negative Z gets height 0, while a draw (12) uses top - Z
                // for either sign.
                s.height = r.Z >= 0 ? top - r.Z : 0.0f;
                DrawGridLine(s, r.Op, s.column, s.row, s.height);
                break;
            case 12:
                DrawGridLine(s, 12, column(r), row(r), top - r.Z);
                break;
            case 156:
                s.toolDepth = r.Y;
                break;
            default:
                break;
            }
            if (k % 16 == 15 && progress.Cancelled()) cancelled = true;
        }
        done += got;
        progress.Step(done);
        if (cancelled || got < kBlock) break;
    }
    CloseFileQ(f);
    if (cancelled) return TMeshRasterError::Cancelled;

    // Gap filling has to come before ReplaceEmptyHeights, which leaves no empty cells to recognise
    // a gap by. One gap above 2 is enough to run both passes, each with its own limit.
    if (gapRows > 2 || gapColumns > 2) {
        FillGapsAlongRows(grid, gapRows);
        FillGapsAlongColumns(grid, gapColumns);
    } else {
        FillGapsAlongRows(grid, 2);
    }
    ReplaceEmptyHeights(grid, extents.Min.Z - grid.Header.ZOffset);
    file.Header = grid.Header;
    file.Rows.resize(size_t(grid.Rows));
    // Grid row 0 lies at Min.Y, while the file's rows are laid out from the top, so the order is
    // reversed.
    for (int32_t i = 0; i < grid.Rows; ++i)
        file.Rows[size_t(grid.Rows - 1 - i)].assign(grid.Row(i), grid.Row(i) + grid.Columns);
    // The line functions store heights without tracking the range, so the header's values are
    // still those of the old relief.
    RecomputeGridRange(file);
    return WriteAnyReliefGrid(file, reliefFile, false) ? TMeshRasterError::None
                                                       : TMeshRasterError::CannotWrite;
}

} // namespace vumo
