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

void ReliefExtentsAtZero(const TReliefHeader& header, TExtentsPair& extents) {
    TReliefHeader h = header;
    h.OriginX = h.OriginY = h.ZOffset = 0;
    GetReliefHeaderExtents(h, extents, false);
}

TReliefKernelError GetReliefFileExtentsAtZero(std::string_view fileName, TExtentsPair& extents) {
    TReliefHeader h;
    if (!ReadReliefFileHeader(fileName, h)) return TReliefKernelError::CannotRead;
    RepairReliefHeaderRange(h);
    ReliefExtentsAtZero(h, extents);
    return TReliefKernelError::None;
}

TReliefKernelError MakeReliefWorkCopy(std::string_view source, std::string_view workCopy,
                                      TProgress& progress) {
    DeleteFileIfExistsQ(workCopy);
    if (IsPackedReliefName(source)) {
        const THrpError e = UnpackHrpFile(source, workCopy, progress);
        if (e == THrpError::Cancelled) {
            DeleteFileIfExistsQ(workCopy);
            return TReliefKernelError::Cancelled;
        }
        if (e == THrpError::CannotCreate) return TReliefKernelError::CannotWrite;
    } else if (CopyFileBlocks(source, workCopy)) {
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
    open_ = failed_ = rangeReplaced_ = false;
    cached_ = -1;
    rowsRead_ = 0;
    std::memset(static_cast<void*>(&header_), 0, sizeof header_);
    Assign(file_, fileName);
    ResultCode = 0;
    ResetFileQ(file_, 1, 0);
    if (ResultCode != 0) return TReliefKernelError::CannotRead;
    open_ = true;
    int32_t got = 0;
    BlockReadQ(file_, &header_, sizeof header_, got);
    if (got != int32_t(sizeof header_)) return TReliefKernelError::CannotRead;
    if (IsFloatGrid(header_)) return TReliefKernelError::NotInt16;
    header_.OriginX = header_.OriginY = header_.ZOffset = 0;
    rangeReplaced_ = RepairReliefHeaderRange(header_);
    if (header_.Rows < 2 || header_.Columns < 2) return TReliefKernelError::TooSmall;
    const int64_t size = FileSize(file_);
    if (size - int64_t(sizeof header_) < int64_t(header_.Rows) * header_.Columns * 2)
        return TReliefKernelError::CannotRead;
    raw_.assign(header_.Columns, 0);
    lower_.assign(header_.Columns, 0);
    upper_.assign(header_.Columns, 0);
    return TReliefKernelError::None;
}

bool TInsertedReliefSampler::ReadRow(int32_t b, std::vector<int32_t>& row) {
    std::vector<int16_t>& raw = raw_;
    Seek(file_, int64_t(sizeof header_) + int64_t(b) * header_.Columns * 2);
    int32_t got = 0;
    BlockReadQ(file_, raw.data(), header_.Columns * 2, got);
    ++rowsRead_;
    if (got != header_.Columns * 2) {
        failed_ = true;
        return false;
    }
    const int32_t lowest = header_.MinHeight;
    for (int32_t i = 0; i < header_.Columns; ++i) row[size_t(i)] = int32_t(raw[size_t(i)]) - lowest;
    return true;
}

int32_t TInsertedReliefSampler::Sample(double u, double v, double factor) {
    if (!open_ || failed_) return -1;
    const int32_t columns = header_.Columns, rows = header_.Rows;
    const double gx = u / header_.PitchX, gy = v / header_.PitchY;
    // A point a little before the first column or row is off the relief, not extrapolated; the
    // tolerance keeps points that the turn moved off the edge by rounding alone.
    if (!(gx >= -0.001) || !(gy >= -0.001) || !(gx < columns) || !(gy < rows)) return -1;
    const int32_t ix = int32_t(gx - 0.001), iy = int32_t(gy - 0.001);
    const int32_t b = (rows - 1) - iy; // file rows are stored top row first
    if (ix < 0 || ix >= columns - 1 || b <= 0 || b > rows - 1) return -1;
    if (b != cached_) {
        if (b == cached_ + 1) { // one row further down: the old lower row is the new upper one
            std::swap(lower_, upper_);
            if (!ReadRow(b, lower_)) return -1;
        } else if (b == cached_ - 1) {
            std::swap(lower_, upper_);
            if (!ReadRow(b - 1, upper_)) return -1;
        } else if (!ReadRow(b, lower_) || !ReadRow(b - 1, upper_)) {
            return -1;
        }
        cached_ = b;
    }
    const double l0 = lower_[size_t(ix)], l1 = lower_[size_t(ix) + 1];
    const double u0 = upper_[size_t(ix)], u1 = upper_[size_t(ix) + 1];
    if (l0 < 0 || l1 < 0 || u0 < 0 || u1 < 0) return -1;
    const double fx = gx - ix, fy = gy - iy;
    const double lower = l0 + (l1 - l0) * fx, upper = u0 + (u1 - u0) * fx;
    const double h = (lower + (upper - lower) * fy) * factor;
    // A sample can only lie within the file's steps times the factor; far beyond the grid's
    // range it is held there before it becomes an integer.
    return RoundedWithin(h, 1 << 30);
}

// ---- Placement ------------------------------------------------------------------------------

std::array<TVectorRecord, 5> PlacedReliefCorners(const TReliefPlacement& p, const TExtentsPair& e) {
    const float x0 = e.Min.X + p.Position.X, y0 = e.Min.Y + p.Position.Y;
    const float x1 = (e.Max.X - e.Min.X) * p.Scale.X + x0;
    const float y1 = (e.Max.Y - e.Min.Y) * p.Scale.Y + y0;
    std::array<TVectorRecord, 5> r = {{{OpMove, x0, y0, 0},
                                       {OpLine, x1, y0, 0},
                                       {OpLine, x1, y1, 0},
                                       {OpLine, x0, y1, 0},
                                       {OpLine, x0, y0, 0}}};
    if (p.Angle != 0)
        for (TVectorRecord& c : r) {
            float x = c.X, y = c.Y; // the records are packed: no reference to their fields
            RotatePoint(x, y, p.Position, p.Angle);
            c.X = x;
            c.Y = y;
        }
    return r;
}

TVectorRecord CentredReliefPosition(const TReliefPlacement& p, const TExtentsPair& e) {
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
    if (!(placement.Scale.X != 0) || !(placement.Scale.Y != 0))
        return TReliefKernelError::BadSetting;
    const std::array<TVectorRecord, 5> corners = PlacedReliefCorners(placement, extents);
    TExtentsPairH2R bounds{{OpMove, corners[0].X, corners[0].Y},
                           {OpLine, corners[0].X, corners[0].Y}};
    // The records are packed: their fields are taken by value (+), never by reference.
    for (const TVectorRecord& c : corners) {
        bounds.Min.X = std::min(+bounds.Min.X, +c.X), bounds.Min.Y = std::min(+bounds.Min.Y, +c.Y);
        bounds.Max.X = std::max(+bounds.Max.X, +c.X), bounds.Max.Y = std::max(+bounds.Max.Y, +c.Y);
    }
    TExtentsPair area;
    GetReliefHeaderExtents(g, area, false);
    bounds.Min.X = std::max(+bounds.Min.X, +area.Min.X),
    bounds.Min.Y = std::max(+bounds.Min.Y, +area.Min.Y);
    bounds.Max.X = std::min(+bounds.Max.X, +area.Max.X),
    bounds.Max.Y = std::min(+bounds.Max.Y, +area.Max.Y);
    if (!(bounds.Min.X <= bounds.Max.X) || !(bounds.Min.Y <= bounds.Max.Y))
        return TReliefKernelError::None; // wholly outside the grid

    TInsertedReliefSampler sampler;
    if (TReliefKernelError e = sampler.Open(reliefFile); e != TReliefKernelError::None) return e;
    const TReliefHeader& file = sampler.Header();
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
                        const double dx = x - px, dy = yy - py;
                        x = px + dx * c + dy * s;
                        yy = py - dx * s + dy * c;
                    }
                    const int32_t h = sampler.Sample((x - px) / sx, (yy - py) / sy, factor);
                    if (h <= 0) continue;
                    // Held to the heights a point can have, never wrapped round.
                    const double lifted = std::clamp(double(h) + lift, -32766.0, 32767.0);
                    if (int16_t(lifted) > row[i]) row[i] = int16_t(lifted);
                }
        });
    if (sampler.Failed()) return TReliefKernelError::CannotRead;
    return ScanError(scan);
}

TReliefKernelError RasterizeCentredRelief(TGeneratorGrid& grid, TReliefPlacement& placement,
                                          const TExtentsPair& extents, std::string_view reliefFile,
                                          TProgress& progress) {
    placement.Position = CentredReliefPosition(placement, extents);
    return RasterizePlacedRelief(grid, placement, extents, reliefFile, progress);
}

} // namespace vumo
