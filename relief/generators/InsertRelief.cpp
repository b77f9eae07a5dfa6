/*
 * Turns a relief file into heights on a generator grid and does the arithmetic for positioning it
 * beforehand. A source is first copied or unpacked to a work file and mirrored there; its extents
 * at zero origin then give the rectangle that the placement scales, moves and turns. The
 * rasteriser scans that rectangle over the grid, carries each grid point back into the relief's
 * own coordinates and asks the sampler for a bilinear height. The sampler holds the open file, its
 * repaired header and the rows read so far, so it has to be opened before rows are kept or samples
 * taken. The later functions change a placement from mouse points or typed figures and build its
 * outline, without touching files.
 */
#include "relief/generators/InsertRelief.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/WorkRelief.h"
#include "vectordata/HrpFile.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

// Works on a copy, so the caller's header keeps its origin. With the origin at 0 the extents'
// minimum in X and Y is 0, which the placement code relies on: it treats Position as the relief's
// own corner.
void ReliefExtentsAtZero(const TReliefHeader& header, TExtentsPair& extents) {
    TReliefHeader h = header;
    h.OriginX = h.OriginY = h.ZOffset = 0;
    GetReliefHeaderExtents(h, extents, false);
}

TReliefKernelError GetReliefFileExtentsAtZero(std::string_view fileName, TExtentsPair& extents) {
    TReliefHeader h;
    if (!ReadReliefFileHeader(fileName, h)) return TReliefKernelError::CannotRead;
    // A range repaired here is repaired the same way when the sampler opens the file, so extents
    // and samples rest on the same header range.
    RepairReliefHeaderRange(h);
    ReliefExtentsAtZero(h, extents);
    return TReliefKernelError::None;
}

TReliefKernelError MakeReliefWorkCopy(std::string_view source, std::string_view workCopy,
                                      TProgress& progress) {
    // The old work copy has to go first: further down, the file's existence after a failed copy is
    // taken as proof that this call created it.
    DeleteFileIfExistsQ(workCopy);
    if (IsPackedReliefName(source)) {
        const THrpError e = UnpackHrpFile(source, workCopy, progress);
        if (e == THrpError::Cancelled) {
            DeleteFileIfExistsQ(workCopy);
            return TReliefKernelError::Cancelled;
        }
        // Other unpacking errors are not told apart here; they fall through to the validity check
        // below, which turns a missing or broken result into CannotRead.
        if (e == THrpError::CannotCreate) return TReliefKernelError::CannotWrite;
    } else if (CopyFileBlocks(source, workCopy)) {
        // CopyFileBlocks returns true on failure. If the target exists by then, the source could
        // be opened and writing is blamed; if not, reading is. The test must come before the
        // delete.
        const bool made = FileExistsQ(workCopy);
        DeleteFileIfExistsQ(workCopy);
        return made ? TReliefKernelError::CannotWrite : TReliefKernelError::CannotRead;
    }
    if (!IsReliefFileValid(workCopy)) {
        DeleteFileIfExistsQ(workCopy);
        return TReliefKernelError::CannotRead;
    }
    switch (CompressReliefHeightRange(workCopy)) {
    case TExchangeError::None:
    case TExchangeError::BadHeader: // a relief too small for the narrowing: nothing to narrow
        return TReliefKernelError::None;
    case TExchangeError::WriteFailed:
        return TReliefKernelError::CannotWrite;
    default:
        return TReliefKernelError::CannotRead;
    }
}

// Each step renames the current file to the backup name and writes the transformed relief back
// under the original name. The backup therefore ends up as the input of the last step applied, not
// as the first source: with flags 5 it holds the relief already inverted but not yet mirrored in
// X. Flags 0 touch no file.
TReliefKernelError ApplyReliefMirrorFlags(std::string_view fileName, uint8_t flags,
                                          TProgress& progress) {
    static constexpr std::pair<uint8_t, TReliefTransform> kSteps[] = {
        {kMirrorHeights, TReliefTransform::Invert},
        {kMirrorInY, TReliefTransform::MirrorY},
        {kMirrorInX, TReliefTransform::MirrorX},
    };
    const std::string backup = BackupFileNameQ(fileName).str();
    for (const auto& [bit, transform] : kSteps) {
        if ((flags & bit) == 0) continue;
        // With the earlier backup removed, finding one after the rename shows that the rename
        // worked; otherwise a stale backup could be transformed in place of the current file.
        DeleteFileIfExistsQ(backup);
        RenameFileQ(fileName, backup);
        if (!FileExistsQ(backup)) return TReliefKernelError::CannotRead;
        if (TReliefKernelError e = TransformReliefFile(backup, fileName, transform, progress);
            e != TReliefKernelError::None)
            return e;
    }
    return TReliefKernelError::None;
}

// ---- The sampler ----------------------------------------------------------------------------

TInsertedReliefSampler::~TInsertedReliefSampler() {
    if (open_) CloseFileQ(file_);
}

TReliefKernelError TInsertedReliefSampler::Open(std::string_view fileName) {
    if (open_) CloseFileQ(file_);
    // Everything remembered from an earlier file is dropped, so one sampler can be reopened on
    // another relief without serving old rows or an old failure.
    open_ = failed_ = rangeReplaced_ = false;
    cached_ = -1;
    rowsRead_ = 0;
    kept_.clear();
    std::memset(static_cast<void*>(&header_), 0, sizeof header_);
    Assign(file_, fileName);
    ResultCode = 0;
    ResetFileQ(file_, 1, 0);
    if (ResultCode != 0) return TReliefKernelError::CannotRead;
    // Set before the header is checked, so that on each error return below the destructor or the
    // next Open still closes the file.
    open_ = true;
    int32_t got = 0;
    BlockReadQ(file_, &header_, sizeof header_, got);
    if (got != int32_t(sizeof header_)) return TReliefKernelError::CannotRead;
    if (IsFloatGrid(header_)) return TReliefKernelError::NotInt16;
    header_.OriginX = header_.OriginY = header_.ZOffset = 0;
    rangeReplaced_ = RepairReliefHeaderRange(header_);
    if (header_.Rows < 2 || header_.Columns < 2) return TReliefKernelError::TooSmall;
    // The height data must be complete: 3 rows of 4 columns need 24 bytes after the header. The
    // product is taken in 64 bits, so large dimensions cannot overflow it.
    const int64_t size = FileSize(file_);
    if (size - int64_t(sizeof header_) < int64_t(header_.Rows) * header_.Columns * 2)
        return TReliefKernelError::CannotRead;
    raw_.assign(header_.Columns, 0);
    lower_.assign(header_.Columns, 0);
    upper_.assign(header_.Columns, 0);
    return TReliefKernelError::None;
}

// Reads file row b and takes the lowest height off each value, so valid heights start at 0 and
// anything negative marks a point without height. With a lowest height of 100, a stored 130
// becomes 30 and a stored 90 becomes -10. The result is 32 bits wide because the difference of two
// int16 values may not fit in 16.
bool TInsertedReliefSampler::ReadRow(int32_t b, std::vector<int32_t>& row) {
    std::vector<int16_t>& raw = raw_;
    Seek(file_, int64_t(sizeof header_) + int64_t(b) * header_.Columns * 2);
    int32_t got = 0;
    BlockReadQ(file_, raw.data(), header_.Columns * 2, got);
    ++rowsRead_;
    if (got != header_.Columns * 2) {
        // The failure sticks until the next Open: Sample then answers -1 throughout, and the
        // rasteriser asks Failed() once at the end.
        failed_ = true;
        return false;
    }
    const int32_t lowest = header_.MinHeight;
    for (int32_t i = 0; i < header_.Columns; ++i) row[size_t(i)] = int32_t(raw[size_t(i)]) - lowest;
    return true;
}

// Makes room for the row list without reading anything; the rows load one by one on first use. A
// non-empty list is also what switches Sample to kept rows. At 4 bytes a point, 4000 x 4000 points
// (64,000,000 bytes) fit the budget, 6000 x 6000 (144,000,000) do not, and then the two-row
// buffers stay in use.
void TInsertedReliefSampler::KeepRows() {
    if (!open_ || !kept_.empty()) return;
    if (int64_t(header_.Rows) * header_.Columns * int64_t(sizeof(int32_t)) > kKeptRowsBudget)
        return;
    kept_.resize(header_.Rows);
}

const int32_t* TInsertedReliefSampler::KeptRow(int32_t b) {
    std::vector<int32_t>& row = kept_[size_t(b)];
    // An empty row means not read yet. A row whose read failed stays non-empty, but failed_ makes
    // Sample return before it could be used. The outer list is not resized here, so a pointer to
    // one row stays valid while its neighbour loads.
    if (row.empty()) {
        row.resize(header_.Columns);
        if (!ReadRow(b, row)) return nullptr;
    }
    return row.data();
}

int32_t TInsertedReliefSampler::Sample(double u, double v, double factor) {
    if (!open_ || failed_) return -1;
    const int32_t columns = header_.Columns, rows = header_.Rows;
    // Millimetres become grid coordinates, where whole numbers are the file's points. The negated
    // comparisons below also reject NaN.
    const double gx = u / header_.PitchX, gy = v / header_.PitchY;
    // A point a little before the first column or row is off the relief, not extrapolated; the
    // tolerance keeps points that the turn moved off the edge by rounding alone.
    if (!(gx >= -0.001) || !(gy >= -0.001) || !(gx < columns) || !(gy < rows)) return -1;
    // The small subtraction puts a point lying on a grid line into the cell before it, so the last
    // column and row still have a cell. With 10 columns, gx = 9 gives ix = 8 and a fraction of 1,
    // which is exactly the last column; gx = 0 truncates to cell 0.
    const int32_t ix = int32_t(gx - 0.001), iy = int32_t(gy - 0.001);
    const int32_t b = (rows - 1) - iy; // file rows are stored top row first
    // Both ix + 1 and b - 1 are read below, so the cell needs a right-hand neighbour and a file
    // row above it.
    if (ix < 0 || ix >= columns - 1 || b <= 0 || b > rows - 1) return -1;
    const int32_t *lowerRow = lower_.data(), *upperRow = upper_.data();
    if (!kept_.empty()) {
        lowerRow = KeptRow(b), upperRow = KeptRow(b - 1);
        if (lowerRow == nullptr || upperRow == nullptr) return -1;
    } else if (b != cached_) {
        // With cached_ = 5 the buffers hold rows 5 and 4; for b = 6 row 5 moves to the upper
        // buffer and row 6 alone is read. The starting value -1 matches neither neighbour case,
        // because b is at least 1 here, so the first sample reads both rows.
        if (b == cached_ + 1) { // one row further down: the old lower row is the new upper one
            std::swap(lower_, upper_);
            if (!ReadRow(b, lower_)) return -1;
        } else if (b == cached_ - 1) {
            std::swap(lower_, upper_);
            if (!ReadRow(b - 1, upper_)) return -1;
        } else if (!ReadRow(b, lower_) || !ReadRow(b - 1, upper_)) {
            return -1;
        }
        // Updated after the reads have succeeded, so the number does not claim rows that were not
        // loaded.
        cached_ = b;
        lowerRow = lower_.data(), upperRow = upper_.data();
    }
    const double l0 = lowerRow[ix], l1 = lowerRow[ix + 1];
    const double u0 = upperRow[ix], u1 = upperRow[ix + 1];
    // One missing corner empties the whole cell; interpolating with a negative marker would invent
    // a slope at the edge of the relief.
    if (l0 < 0 || l1 < 0 || u0 < 0 || u1 < 0) return -1;
    // Interpolates along both rows, then between them. Lower values 10 and 20, upper values 30 and
    // 40, fx 0.5 and fy 0.25 give 15 and 35, then 20 before the factor.
    const double fx = gx - ix, fy = gy - iy;
    const double lower = l0 + (l1 - l0) * fx, upper = u0 + (u1 - u0) * fx;
    const double h = (lower + (upper - lower) * fy) * factor;
    // A sample can only lie within the file's steps times the factor; far beyond the grid's
    // range it is held there before it becomes an integer.
    return RoundedWithin(h, 1 << 30);
}

// ---- Placement ------------------------------------------------------------------------------

namespace {

// A record turned about the centre (the records are packed: the coordinates go by value).
void TurnRecord(TVectorRecord& r, const TVectorRecord& centre, float angle) {
    float x = r.X, y = r.Y;
    RotatePoint(x, y, centre, angle);
    r.X = x, r.Y = y;
}

} // namespace

namespace {

// The placed rectangle grown by margin mm on every side before it is turned.
std::array<TVectorRecord, 5> GrownCorners(const TReliefPlacement& p, const TExtentsPair& e,
                                          float margin) {
    // The scale applies to the span and not to the corner, so the corner stays put while the size
    // changes; the margin is in final millimetres and is not scaled. A span of 50 at position 10,
    // scale 2 and margin 0.5 runs from 9.5 to 110.5. The turn comes last and is about Position,
    // not about the grown corner.
    const float x0 = e.Min.X + p.Position.X, y0 = e.Min.Y + p.Position.Y;
    const float x1 = (e.Max.X - e.Min.X) * p.Scale.X + x0 + margin;
    const float y1 = (e.Max.Y - e.Min.Y) * p.Scale.Y + y0 + margin;
    std::array<TVectorRecord, 5> r = {{{OpMove, x0 - margin, y0 - margin, 0},
                                       {OpLine, x1, y0 - margin, 0},
                                       {OpLine, x1, y1, 0},
                                       {OpLine, x0 - margin, y1, 0},
                                       {OpLine, x0 - margin, y0 - margin, 0}}};
    if (p.Angle != 0)
        for (TVectorRecord& c : r) TurnRecord(c, p.Position, p.Angle);
    return r;
}

} // namespace

std::array<TVectorRecord, 5> PlacedReliefCorners(const TReliefPlacement& p, const TExtentsPair& e) {
    return GrownCorners(p, e, 0);
}

TVectorRecord CentredReliefPosition(const TReliefPlacement& p, const TExtentsPair& e) {
    // Half the scaled size, turned with the relief, leads from its middle back to its corner. For
    // 40 x 20 mm at scale 1 the offset is (-20, -10); turned by 90 degrees it becomes (10, -20).
    // The extents' minimum is not added, so the middle is exact for extents taken at zero origin.
    float dx = -(e.Max.X - e.Min.X) / 2 * p.Scale.X, dy = -(e.Max.Y - e.Min.Y) / 2 * p.Scale.Y;
    if (p.Angle != 0) RotatePoint(dx, dy, TVectorRecord{OpMove, 0, 0, 0}, p.Angle);
    TVectorRecord at = p.Position;
    at.X += dx;
    at.Y += dy;
    return at;
}

namespace {

TReliefKernelError ScanError(TGeneratorInputError e) {
    switch (e) {
    case TGeneratorInputError::None:
        return TReliefKernelError::None;
    case TGeneratorInputError::Cancelled:
        return TReliefKernelError::Cancelled;
    default:
        return TReliefKernelError::BadSetting;
    }
}

// The lift in grid steps of the placed relief's lowest height: the base height and the relief's
// own lowest height in mm (of its range in steps when the mm range is the repair's placeholder).
double PlacementLift(const TReliefPlacement& p, const TReliefHeader& file, float gridStep) {
    float zMin = file.ZMin;
    if (file.ZMin <= -1000 && file.ZMax >= 1000) zMin = float(file.MinHeight) * file.ZStep;
    // Samples count from the file's lowest height, so that height has to be added back. Base 2 mm,
    // lowest height -0.5 mm, Z scale 2 and a grid step of 0.01 mm give 200 - 100 = 100 steps. Both
    // parts are limited separately and summed as doubles, so the sum cannot overflow.
    return double(RoundedWithin(double(p.Position.Z) / gridStep, 1 << 30)) +
           double(RoundedWithin(double(zMin) * p.Scale.Z / gridStep, 1 << 30));
}

} // namespace

TReliefKernelError RasterizePlacedRelief(TGeneratorGrid& grid, const TReliefPlacement& placement,
                                         const TExtentsPair& extents, std::string_view reliefFile,
                                         TProgress& progress) {
    const TReliefHeader& g = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(g.PitchX > 0) || !(g.PitchY > 0) || !(g.ZStep > 0))
        return TReliefKernelError::TooSmall;
    // The scan divides by both scales to get back to relief coordinates.
    if (!(placement.Scale.X != 0) || !(placement.Scale.Y != 0))
        return TReliefKernelError::BadSetting;
    // The scan lines lie a little above the rows they fill: the rectangle is scanned grown by a
    // row, so that the rows on its edges are filled too (off the relief the samples are empty).
    const std::array<TVectorRecord, 5> corners =
        GrownCorners(placement, extents, std::max(+g.PitchX, +g.PitchY));
    TExtentsPairH2R bounds{{OpMove, corners[0].X, corners[0].Y},
                           {OpLine, corners[0].X, corners[0].Y}};
    for (const TVectorRecord& c : corners) { // packed records: by value
        // The unary plus yields a plain value, since std::min and std::max take references and
        // must not bind to packed members.
        bounds.Min.X = std::min(+bounds.Min.X, +c.X), bounds.Min.Y = std::min(+bounds.Min.Y, +c.Y);
        bounds.Max.X = std::max(+bounds.Max.X, +c.X), bounds.Max.Y = std::max(+bounds.Max.Y, +c.Y);
    }
    TExtentsPair area;
    GetReliefHeaderExtents(g, area, false);
    // Clipping to the grid's own extents keeps the scan to rows the grid has; an empty
    // intersection is a success and returns before the file is opened.
    bounds.Min.X = std::max(+bounds.Min.X, +area.Min.X);
    bounds.Min.Y = std::max(+bounds.Min.Y, +area.Min.Y);
    bounds.Max.X = std::min(+bounds.Max.X, +area.Max.X);
    bounds.Max.Y = std::min(+bounds.Max.Y, +area.Max.Y);
    if (!(bounds.Min.X <= bounds.Max.X) || !(bounds.Min.Y <= bounds.Max.Y))
        return TReliefKernelError::None; // wholly outside the grid

    TInsertedReliefSampler sampler;
    if (TReliefKernelError e = sampler.Open(reliefFile); e != TReliefKernelError::None) return e;
    // Has to follow Open, which fills in the dimensions and clears kept rows. An unturned
    // placement stays on one pair of file rows along a grid row, so the two buffers are enough.
    if (placement.Angle != 0) sampler.KeepRows();
    const TReliefHeader& file = sampler.Header();
    // Converts file steps to grid steps: a file step of 0.002 mm, a grid step of 0.001 mm and a Z
    // scale of 1.5 give 3, so 100 file steps become 300.
    const double factor = double(file.ZStep) / g.ZStep * placement.Scale.Z;
    const double lift = PlacementLift(placement, file, g.ZStep);
    const double px = placement.Position.X, py = placement.Position.Y;
    const double sx = placement.Scale.X, sy = placement.Scale.Y;
    const bool turned = placement.Angle != 0;
    const double c = std::cos(double(placement.Angle)), s = std::sin(double(placement.Angle));

    // One thread: the sampler's two rows follow the scan from the top down.
    const TGeneratorInputError scan = ScanContourRows(
        grid, corners.data(), int32_t(corners.size()), bounds, TRowScanCrossingRule::Fail, progress,
        1, [&](int16_t* row, float, const std::vector<TColumnSpan>& spans) {
            // Samples are taken at the row's own place, not at the scan line a little above it.
            const int32_t r = int32_t((row - grid.Cells.data()) / grid.Columns);
            const double y = double(g.OriginY) + double(r) * g.PitchY;
            for (const TColumnSpan& span : spans)
                for (int32_t i = span.First; i <= span.Last; ++i) {
                    double x = double(i) * g.PitchX + g.OriginX, yy = y;
                    if (turned) { // back by the angle about the position
                        // The inverse of the placement's turn. At 90 degrees a grid point 5 mm
                        // above the position comes back to 5 mm along the relief's X axis, its Y
                        // offset being 0.
                        const double dx = x - px, dy = yy - py;
                        x = px + dx * c + dy * s;
                        yy = py - dx * s + dy * c;
                    }
                    const int32_t h = sampler.Sample((x - px) / sx, (yy - py) / sy, factor);
                    // Both -1 (no relief here) and 0 (the relief's lowest level) leave the cell
                    // alone, so a flat background at the lowest height does not overwrite the
                    // grid.
                    if (h <= 0) continue;
                    // Held to the heights a point can have, never wrapped round.
                    const double lifted = std::clamp(double(h) + lift, -32766.0, 32767.0);
                    // The higher value wins, so reliefs stamped one after another onto the same
                    // grid merge by maximum. The height and the lift are both whole numbers, so
                    // the cast drops no fraction.
                    if (int16_t(lifted) > row[i]) row[i] = int16_t(lifted);
                }
        });
    // Asked before the scan's own result: after a read error the samples are merely empty, and the
    // scan can still end normally.
    if (sampler.Failed()) return TReliefKernelError::CannotRead;
    return ScanError(scan);
}

TReliefKernelError RasterizeCentredRelief(TGeneratorGrid& grid, TReliefPlacement& placement,
                                          const TExtentsPair& extents, std::string_view reliefFile,
                                          TProgress& progress) {
    // The placement is changed for the caller too. Calling again with the same object would shift
    // it by half the size once more, so the centre has to be set anew before each call.
    placement.Position = CentredReliefPosition(placement, extents);
    return RasterizePlacedRelief(grid, placement, extents, reliefFile, progress);
}

// ---- The placement dialog's arithmetic ------------------------------------------------------

namespace {

float SpanX(const TExtentsPair& e) {
    return e.Max.X - e.Min.X;
}
float SpanY(const TExtentsPair& e) {
    return e.Max.Y - e.Min.Y;
}
float SpanZ(const TExtentsPair& e) {
    return e.Max.Z - e.Min.Z;
}

// Multiplies the scales from the start of the mode, not the current ones, so repeated mouse moves
// do not accumulate.
void ScaleAll(TReliefPlacement& p, const TVectorRecord& scale0, float f) {
    p.Scale.X = scale0.X * f, p.Scale.Y = scale0.Y * f, p.Scale.Z = scale0.Z * f;
}

// The factor of the size mode for a corner at (x, y): the smaller of the two axes' ratios.
float SizeFactor(const TReliefPlacement& p, float x, float y, const TExtentsPair& e,
                 const TVectorRecord& scale0) {
    // For a 100 x 50 mm relief at starting scale 1, a point 150 mm and 60 mm from the position
    // gives 1.5 and 1.2, so 1.2 is used and the relief stays within both distances. A point on the
    // position or a result that is not finite gives 1, the starting size.
    const float fx = std::fabs((x - p.Position.X) / (SpanX(e) * scale0.X));
    const float fy = std::fabs((y - p.Position.Y) / (SpanY(e) * scale0.Y));
    const float f = std::min(fx, fy);
    return std::isfinite(f) && f > 0 ? f : 1.0f;
}

// A scale never becomes 0: the relief would vanish and the placement could not be undone.
float Positive(float s, float fallback) {
    return std::isfinite(s) && s > 0 ? s : fallback;
}

} // namespace

void ApplyPlacementPoint(TReliefPlacement& p, uint8_t mode, float x, float y, const TExtentsPair& e,
                         const TVectorRecord& scale0) {
    switch (mode) {
    case PlaceAt:
        p.Position.X = x, p.Position.Y = y;
        break;
    case PlaceDistort:
        // The distance from the position becomes the size itself: 60 mm over a 40 mm span sets
        // 1.5, whatever the scale was before. Z keeps its scale, and a zero distance keeps the old
        // one.
        p.Scale.X = Positive(std::fabs((x - p.Position.X) / SpanX(e)), p.Scale.X);
        p.Scale.Y = Positive(std::fabs((y - p.Position.Y) / SpanY(e)), p.Scale.Y);
        break;
    case PlaceSize:
        ScaleAll(p, scale0, SizeFactor(p, x, y, e, scale0));
        break;
    case PlaceShiftX:
        p.Position.X = x;
        break;
    case PlaceShiftY:
        p.Position.Y = y;
        break;
    default:
        break;
    }
}

void ApplyTypedPlacement(TReliefPlacement& p, uint8_t mode, const float* t, int count,
                         const TExtentsPair& e, const TVectorRecord& scale0) {
    if (count <= 0) return;
    constexpr double kTurn = 2 * 3.14159265358979323846;
    switch (mode) {
    case PlaceAt:
        if (count >= 2) p.Position.X = t[0], p.Position.Y = t[1];
        break;
    case PlaceDistort:
        if (count == 2 || count == 3) {
            // Percentages here are relative to the scales at the start of the mode: starting at 2,
            // a typed 50 gives 1. The height scale mode below instead takes its percentage as
            // absolute.
            p.Scale.X = Positive(std::fabs(scale0.X * t[0] / 100), p.Scale.X);
            p.Scale.Y = Positive(std::fabs(scale0.Y * t[1] / 100), p.Scale.Y);
            if (count == 3) p.Scale.Z = Positive(std::fabs(scale0.Z * t[2] / 100), p.Scale.Z);
        }
        break;
    case PlaceRotate: {
        // The typed angle replaces the old one rather than adding to it. At most one full turn is
        // taken off, so 450 degrees becomes 90.
        double a = double(t[0]) * kTurn / 360;
        if (a > kTurn) a -= kTurn;
        if (a < -kTurn) a += kTurn;
        p.Angle = float(a);
        break;
    }
    case PlaceHeightScale:
        p.Scale.Z = Positive(std::fabs(t[0] / 100), p.Scale.Z);
        break;
    case PlaceSize:
        // Two numbers are taken as a corner point, just like a mouse point in this mode; any other
        // count brings back the starting scales.
        ScaleAll(p, scale0, count == 2 ? SizeFactor(p, t[0], t[1], e, scale0) : 1.0f);
        break;
    case PlaceBaseHeight:
        p.Position.Z = t[0];
        break;
    case PlaceShiftX:
        // Typed shifts are added to the position, whereas a mouse point in the same mode sets the
        // coordinate outright.
        p.Position.X += t[0];
        break;
    case PlaceShiftY:
        p.Position.Y += count >= 2 ? t[1] : t[0];
        break;
    default:
        break;
    }
}

TPlacementFigures PlacementFigures(const TReliefPlacement& p, const TExtentsPair& e) {
    TPlacementFigures f;
    f.X = p.Position.X, f.Y = p.Position.Y, f.Base = p.Position.Z;
    f.PercentX = p.Scale.X * 100, f.PercentY = p.Scale.Y * 100, f.PercentZ = p.Scale.Z * 100;
    f.Width = SpanX(e) * p.Scale.X, f.Depth = SpanY(e) * p.Scale.Y, f.Height = SpanZ(e) * p.Scale.Z;
    f.Degrees = float(double(p.Angle) * 180 / 3.14159265358979323846);
    return f;
}

void ApplyPlacementFigures(TReliefPlacement& p, const TExtentsPair& e, const TPlacementFigures& f) {
    p.Position.X = f.X, p.Position.Y = f.Y, p.Position.Z = f.Base;
    // Percentage and size describe the same scale, so one must win. At scale 1 over a 100 mm span,
    // 100 % with a width of 150 gives 1.5, while 120 % with that width gives 1.2. The tolerance
    // keeps small rounding in the percentage from counting as an edit. A zero span, as on a flat
    // axis, or a zero entry keeps the current scale.
    auto axis = [](float s, float percent, float size, float span) {
        const float typed = std::fabs(percent / 100);
        if (std::fabs(s - typed) > 0.0015f) return Positive(typed, s);
        return span > 0 ? Positive(size / span, s) : s;
    };
    p.Scale.X = axis(p.Scale.X, f.PercentX, f.Width, SpanX(e));
    p.Scale.Y = axis(p.Scale.Y, f.PercentY, f.Depth, SpanY(e));
    p.Scale.Z = axis(p.Scale.Z, f.PercentZ, f.Height, SpanZ(e));
    p.Angle = float(double(f.Degrees) * 3.14159265358979323846 / 180);
}

std::vector<TVectorRecord> BuildPlacementOutline(const TReliefPlacement& p, const TExtentsPair& e,
                                                 const std::vector<TVectorRecord>& preview,
                                                 float pixel) {
    const float x0 = e.Min.X + p.Position.X, y0 = e.Min.Y + p.Position.Y;
    const float x1 = SpanX(e) * p.Scale.X + x0, y1 = SpanY(e) * p.Scale.Y + y0;
    std::vector<TVectorRecord> out;
    out.reserve(15 + std::min<size_t>(preview.size(), kPlacementPreviewCap));
    for (int inset = 0; inset < 3; ++inset) {
        const float d = float(inset) * pixel;
        out.push_back({OpMove, x0 + d, y0 + d, 0});
        out.push_back({OpLine, x1 - d, y0 + d, 0});
        out.push_back({OpLine, x1 - d, y1 - d, 0});
        out.push_back({OpLine, x0 + d, y1 - d, 0});
        out.push_back({OpLine, x0 + d, y0 + d, 0});
    }
    // The cap limits what is drawn and may cut the last contour short; the relief itself is
    // unaffected.
    const size_t n = std::min<size_t>(preview.size(), kPlacementPreviewCap);
    for (size_t i = 0; i < n; ++i) {
        const TVectorRecord& r = preview[i];
        // The record's own code is kept, so separate contours stay separate after placing.
        out.push_back({r.Op, (r.X - e.Min.X) * p.Scale.X + p.Position.X,
                       (r.Y - e.Min.Y) * p.Scale.Y + p.Position.Y, 0});
    }
    // Turned last and in one pass, so the frames and the preview lines stay aligned with each
    // other.
    if (p.Angle != 0)
        for (TVectorRecord& r : out) TurnRecord(r, p.Position, p.Angle);
    return out;
}

TPictureFit PictureReliefFit(const TReliefHeader& h) {
    TPictureFit fit;
    // Points span one pitch fewer than their count: 401 columns at 0.5 mm make 200 mm, which gives
    // 50 %. A height range of 250 steps of 0.01 mm is 2.5 mm and gives 40 %. Where the length or
    // the height is 0, the default of 100 % stays and nothing is divided by zero.
    const double dx = double(h.PitchX) * (h.Columns - 1), dy = double(h.PitchY) * (h.Rows - 1);
    const double dz = double(h.MaxHeight - h.MinHeight) * h.ZStep;
    const double longer = std::max(dx, dy);
    if (longer > 0) fit.PercentXY = float(10000 / longer);
    if (dz > 0) fit.PercentZ = float(100 / dz);
    return fit;
}

} // namespace vumo
