/*
 * Measures and edits reliefs of 16-bit heights row by row, so that no function holds a whole grid
 * in memory. Volume, area and the lowered floor read the source from top to bottom, the latter
 * writing a second file as it goes, while pasting and the range update change one file in place
 * through TInPlaceRelief. Box interpolation and the floor score get their rows through callbacks
 * and know nothing of files. Empty points are left out of the volume sum and the height ranges,
 * and the lowered floor keeps them as they are.
 */
#include "relief/core/ReliefMeasure.h"

#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {
namespace {

// Callers read the rows into int16_t buffers, so a float grid is turned away here instead of being
// read as heights.
TReliefKernelError OpenInt16(TReliefRowReader& reader, std::string_view name) {
    const TReliefKernelError e = reader.Open(name);
    if (e != TReliefKernelError::None) return e;
    return reader.IsFloat() ? TReliefKernelError::NotInt16 : TReliefKernelError::None;
}

// Length of a cell edge that climbs `rise` over the distance `run`: 3 over 4 gives 5.
double Edge(double rise, double run) {
    return std::sqrt(rise * rise + run * run);
}

// A relief file opened for reading and writing rows in place.
struct TInPlaceRelief {
    TFile File;
    TReliefHeader Header{};
    bool Open = false;
    // Closes the file on every early return of the functions using it.
    ~TInPlaceRelief() {
        if (Open) CloseFileQ(File);
    }
    bool OpenFile(std::string_view name) {
        Assign(File, name);
        ResultCode = 0;
        // With a record size of 1, all positions and counts below are in bytes.
        ResetFileQ(File, 1, 2);
        if (ResultCode != 0) return false;
        // Set before the header is read, so that a file with a short header is still closed.
        Open = true;
        int32_t got = 0;
        BlockReadQ(File, &Header, sizeof Header, got);
        if (ResultCode != 0 || got != int32_t(sizeof Header)) return false;
        RepairReliefHeaderRange(Header);
        // The users size their row buffers from these counts, so a grid without rows or columns
        // must not get through.
        return Header.Rows > 0 && Header.Columns > 0 && Header.Kind != 10 && Header.Format != 10;
    }
    // The rows follow a 128-byte header: with 1000 columns, row 3 starts at 128 + 3 x 2000 = 6128.
    // The product is formed in 64 bits, as 40000 x 40000 points already pass 2 GB.
    int64_t At(int32_t row) const { return 128 + int64_t(row) * Header.Columns * 2; }
    bool ReadRow(int32_t row, int16_t* out) {
        Seek(File, At(row));
        if (IOResult() != 0) return false;
        int32_t got = 0;
        BlockReadQ(File, out, Header.Columns * 2, got);
        // A row cut short by the end of the file counts as a failure, so the caller never works on
        // a half-filled buffer.
        return ResultCode == 0 && got == Header.Columns * 2;
    }
    bool WriteRow(int32_t row, const int16_t* in) {
        Seek(File, At(row));
        if (IOResult() != 0) return false;
        int32_t done = 0;
        BlockWriteQ(File, in, Header.Columns * 2, done);
        return ResultCode == 0 && done == Header.Columns * 2;
    }
    bool WriteHeader() {
        Seek(File, 0);
        if (IOResult() != 0) return false;
        int32_t done = 0;
        BlockWriteQ(File, &Header, sizeof Header, done);
        return ResultCode == 0 && done == int32_t(sizeof Header);
    }
};

} // namespace

// a and b are neighbours in one row, c and d the points below them in the next. Points at the
// lowest height are ground, not surface, and a cell with fewer than three raised corners adds
// nothing.
double CellSurfaceArea(const TReliefHeader& h, int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t low = h.MinHeight;
    const bool ra = a > low, rb = b > low, rc = c > low, rd = d > low;
    const int raised = int(ra) + int(rb) + int(rc) + int(rd);
    if (raised < 3) return 0;
    const double zs = h.ZStep, px = h.PitchX, py = h.PitchY;
    const double ab = Edge((b - a) * zs, px), cd = Edge((d - c) * zs, px);
    const double ac = Edge((c - a) * zs, py), bd = Edge((d - b) * zs, py);
    // The cell is split into two triangles, at corners a and d, each half the product of the two
    // edges meeting there, taken as a right angle. A level raised cell with pitches of 0.5 gives
    // (0.25 + 0.25) / 2 = 0.25.
    if (raised == 4) return (ab * ac + cd * bd) / 2;
    // With one corner on the ground, only the triangle of the other three counts, built on the
    // corner diagonally opposite: without a that is d, with the edges cd and bd.
    if (!ra) return cd * bd / 2;
    if (!rb) return cd * ac / 2;
    if (!rc) return ab * bd / 2;
    return ab * ac / 2;
}

TReliefKernelError ComputeReliefVolumeArea(std::string_view fileName, TReliefVolumeArea& out,
                                           TProgress& progress) {
    // Cleared first and filled only at the end, so a failure or a cancel leaves zeros and no
    // partial sums.
    out = {};
    TReliefRowReader reader;
    if (TReliefKernelError e = OpenInt16(reader, fileName); e != TReliefKernelError::None) return e;
    TReliefHeader h = reader.Header();
    RepairReliefHeaderRange(h);
    std::vector<int16_t> previous(h.Columns, 0), current(h.Columns);
    // Summed in whole steps, so that no rounding builds up; 64 bits because a hundred million
    // points of 30000 steps make 3 x 10^12.
    int64_t sum = 0;
    double area = 0;
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!reader.Read(current.data())) return TReliefKernelError::CannotRead;
        for (int16_t v : current)
            if (v > kEmptyReliefHeight) sum += int64_t(v) - h.MinHeight;
        // A cell needs two rows, so the first row only fills the buffer for the next round.
        if (r > 0)
            for (int32_t j = 0; j + 1 < h.Columns; ++j)
                area += CellSurfaceArea(h, previous[size_t(j)], previous[size_t(j) + 1],
                                        current[size_t(j)], current[size_t(j) + 1]);
        previous.swap(current);
        progress.Step(r + 1);
        if (progress.Cancelled()) return TReliefKernelError::Cancelled;
    }
    // Each point stands for a column of one pitch by one pitch above the lowest height: 1000 steps
    // in all, with pitches of 0.1 and a Z step of 0.01, make 0.1 cubic mm.
    out.Volume = double(sum) * h.PitchX * h.PitchY * h.ZStep;
    out.Area = area;
    return TReliefKernelError::None;
}

// Only the offset changes, never the stored heights: with a minimum of -200 and a Z step of 0.01,
// mode 1 sets 2, which puts the lowest point at 0. Mode 2 does this for the highest point; other
// modes return the header as it came.
TReliefHeader ShiftedZeroLevel(const TReliefHeader& header, int mode) {
    TReliefHeader h = header;
    if (mode == 1) h.ZOffset = -float(h.MinHeight) * h.ZStep;
    if (mode == 2) h.ZOffset = -float(h.MaxHeight) * h.ZStep;
    return h;
}

std::vector<TGridPoint> InterpolateReliefBox(const TReliefRowRead& read,
                                             const TReliefRowWrite& write,
                                             const TReliefHeader& header, TGridIndexBox box) {
    std::vector<TGridPoint> written;
    const int32_t columns = header.Columns, rows = header.Rows;
    // The grid must have at least one column and one row, or these bounds would be reversed.
    box.FirstColumn = std::clamp(box.FirstColumn, 0, columns - 1);
    box.LastColumn = std::clamp(box.LastColumn, 0, columns - 1);
    box.FirstRow = std::clamp(box.FirstRow, 0, rows - 1);
    box.LastRow = std::clamp(box.LastRow, 0, rows - 1);
    // Lets the caller give the corners in either order; the loops below count upwards only.
    if (box.LastColumn < box.FirstColumn) std::swap(box.FirstColumn, box.LastColumn);
    if (box.LastRow < box.FirstRow) std::swap(box.FirstRow, box.LastRow);
    std::vector<int16_t> row(size_t(std::max(columns, 0)));
    // One cached row: the rows of a column's line are loaded and written back one at a time.
    int32_t cached = -1;
    auto load = [&](int32_t y) {
        if (y == cached) return true;
        // The old row goes back before its buffer is reused. The cache is then marked empty, so
        // that a failed read cannot lead to the damaged buffer being written to some row.
        if (cached >= 0) write(cached, row);
        cached = -1;
        if (!read(y, row)) return false;
        cached = y;
        return true;
    };
    auto line = [&](TGridPoint from, TGridPoint to) {
        for (const TGridPoint& p : HeightRampPoints(from, to)) {
            if (p.Column == to.Column && p.Row == to.Row) continue; // the end keeps its height
            // Points in a row that cannot be read are passed over and do not appear in the
            // returned list.
            if (!load(p.Row)) continue;
            row[size_t(p.Column)] = p.Height;
            written.push_back(p);
        }
    };
    auto height = [&](int32_t c, int32_t y) -> int16_t {
        return load(y) ? row[size_t(c)] : int16_t(0);
    };
    // The ramps run across the shorter side: a box of columns 10 to 14 and rows 20 to 40 is filled
    // row by row. A square box goes column by column.
    if (box.LastColumn - box.FirstColumn < box.LastRow - box.FirstRow) {
        // The ramp starts one column before the box, from a height outside it, so columns 10 to 14
        // start at 9. At the grid's edge the box's own first column has to serve.
        const int32_t s = std::max(box.FirstColumn - 1, 0);
        for (int32_t y = box.FirstRow; y <= box.LastRow; ++y) {
            const TGridPoint from{s, y, height(s, y)};
            const TGridPoint to{box.LastColumn, y, height(box.LastColumn, y)};
            line(from, to);
        }
    } else {
        const int32_t s = std::max(box.FirstRow - 1, 0);
        for (int32_t x = box.FirstColumn; x <= box.LastColumn; ++x) {
            // Read before the start height, so that row s is the one left in the cache when the
            // line begins there. The heights are copies, as each load overwrites the buffer.
            const int16_t end = height(x, box.LastRow);
            const TGridPoint from{x, s, height(x, s)};
            line(from, TGridPoint{x, box.LastRow, end});
        }
    }
    // The last row touched exists only in the buffer until now; without this its new heights would
    // be lost.
    if (cached >= 0) write(cached, row);
    return written;
}

TReliefKernelError PasteReliefArea(std::string_view target, std::string_view source,
                                   TGridIndexBox area) {
    TInPlaceRelief t;
    if (!t.OpenFile(target)) return TReliefKernelError::CannotRead;
    const TReliefHeader& h = t.Header;
    // The area is limited to the target first, and the source's top left point then lands on the
    // limited corner.
    area.FirstColumn = std::max(area.FirstColumn, 0);
    area.FirstRow = std::max(area.FirstRow, 0);
    area.LastColumn = std::min<int32_t>(area.LastColumn, h.Columns - 1);
    area.LastRow = std::min<int32_t>(area.LastRow, h.Rows - 1);
    if (area.LastColumn < area.FirstColumn || area.LastRow < area.FirstRow)
        return TReliefKernelError::NothingToCut;
    TReliefRowReader s;
    if (TReliefKernelError e = OpenInt16(s, source); e != TReliefKernelError::None) return e;
    // The smaller of the area and the source, so the copy stays inside both row buffers. The loop
    // below limits the rows in the same way.
    const int32_t width =
        std::min<int32_t>(area.LastColumn - area.FirstColumn + 1, s.Header().Columns);
    std::vector<int16_t> row(h.Columns), in(s.Header().Columns);
    for (int32_t y = area.FirstRow; y <= area.LastRow && y - area.FirstRow < s.Header().Rows; ++y) {
        // The target row is read whole so that the points beside the area go back unchanged. A
        // failure part way leaves the rows pasted before it in the file.
        if (!t.ReadRow(y, row.data()) || !s.Read(in.data())) return TReliefKernelError::CannotRead;
        // Every column of the area, the last one included.
        std::copy_n(in.begin(), width, row.begin() + area.FirstColumn);
        if (!t.WriteRow(y, row.data())) return TReliefKernelError::CannotWrite;
    }
    return TReliefKernelError::None;
}

TReliefKernelError UpdateReliefMinMax(std::string_view fileName) {
    TInPlaceRelief f;
    if (!f.OpenFile(fileName)) return TReliefKernelError::CannotRead;
    TReliefHeader& h = f.Header;
    std::vector<int16_t> row(h.Columns);
    // Started the wrong way round: if lo is still above hi after the loop, no point held a height,
    // and the range becomes 0 to 0.
    int32_t lo = 32767, hi = -32767;
    for (int32_t y = 0; y < h.Rows; ++y) {
        if (!f.ReadRow(y, row.data())) return TReliefKernelError::CannotRead;
        for (int16_t v : row) {
            if (v <= kEmptyReliefHeight) continue;
            lo = std::min<int32_t>(lo, v);
            hi = std::max<int32_t>(hi, v);
        }
    }
    if (lo > hi) lo = hi = 0;
    h.MinHeight = int16_t(lo);
    h.MaxHeight = int16_t(hi);
    // These are without the Z offset.
    h.ZMin = float(lo) * h.ZStep;
    h.ZMax = float(hi) * h.ZStep;
    std::fill(std::begin(h.RowTable), std::end(h.RowTable), uint8_t(0));
    return f.WriteHeader() ? TReliefKernelError::None : TReliefKernelError::CannotWrite;
}

int DraftFloorScore(const TReliefRowRead& read, const TReliefHeader& h) {
    // A tenth of the way up the relief's range: for heights 0 to 1000, ends below 100 count as
    // low.
    const int32_t low = h.MinHeight + (h.MaxHeight - h.MinHeight) / 10;
    std::vector<int16_t> row(h.Columns);
    int score = 0;
    // Samples five rows at sixths of the height, in 600 rows those at 100, 200, 300, 400 and 500.
    // Each adds at most 2, so the score runs from 0 to 10.
    for (int i = 1; i <= 5; ++i) {
        if (h.Columns == 0 || !read(i * h.Rows / 6, row)) continue;
        const int16_t first = row.front(), last = row.back();
        if (first >= low || last >= low) continue;
        bool above = false;
        for (size_t k = 1; k + 1 < row.size(); ++k)
            if (row[k] > first || row[k] > last) above = true;
        // Both ends are low here: 2 if some inner point rises above either end, 1 if the row stays
        // down throughout.
        score += h.Columns > 2 && above ? 2 : 1;
    }
    return score;
}

TReliefKernelError LowerReliefFloor(std::string_view source, std::string_view target, float depthMm,
                                    TProgress& progress) {
    TReliefRowReader reader;
    if (TReliefKernelError e = OpenInt16(reader, source); e != TReliefKernelError::None) return e;
    const TReliefHeader old = reader.Header();
    const double zmin = double(old.MinHeight) * old.ZStep + old.ZOffset;
    const double zmax = double(old.MaxHeight) * old.ZStep + old.ZOffset;
    // Only points less than one old Z step above the lowest are floor; the rest keep their height
    // in millimetres.
    const double floor = zmin + old.ZStep;
    const double lowest = zmin - depthMm, range = zmax - lowest;
    // A range that is no number (a damaged header, a depth that is none) has no Z step.
    if (!std::isfinite(range) || !std::isfinite(lowest)) return TReliefKernelError::BadSetting;
    TReliefHeader h = old;
    // The heights will lie evenly around the new offset, so the step has to cover only half the
    // range, here with a fifth in reserve.
    h.ZStep = ChooseZStep(float(range / 2 * 1.2));
    if (!(h.ZStep > 0) || !std::isfinite(h.ZStep)) return TReliefKernelError::BadSetting;
    // The middle of the new range: heights of 0 to 10 mm with the floor lowered by 2 run from -2
    // to 10, so the offset is 4 and the stored heights reach 6 mm either way.
    h.ZOffset = float(lowest + range / 2);
    // Limited before the conversion, as a double too large for the integer has no defined result.
    // The range set from it is provisional, until the true one is known.
    const int32_t half = int32_t(std::clamp(range / 2 / h.ZStep, 0.0, 40000.0));
    h.MinHeight = int16_t(std::max(-half - 1, -32767));
    h.MaxHeight = int16_t(std::min(half + 1, 32767));
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> row(h.Columns);
    int32_t lo = 32767, hi = -32767;
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!reader.Read(row.data())) {
            writer.Abandon();
            return TReliefKernelError::CannotRead;
        }
        for (int16_t& v : row) {
            if (v <= kEmptyReliefHeight) continue;
            double g = double(v) * old.ZStep + old.ZOffset;
            if (g < floor) g -= depthMm;
            const double steps = RoundHalfEven((g - h.ZOffset) / h.ZStep);
            // Limited before narrowing, so that a height beyond the 16-bit range stops at its end
            // and does not wrap round.
            v = int16_t(std::clamp(steps, -32766.0, 32767.0));
            lo = std::min<int32_t>(lo, v);
            hi = std::max<int32_t>(hi, v);
        }
        writer.Write(row.data());
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            writer.Abandon();
            return TReliefKernelError::Cancelled;
        }
    }
    // If no point held a height, the provisional range stays.
    if (lo <= hi) {
        h.MinHeight = int16_t(lo);
        h.MaxHeight = int16_t(hi);
    }
    writer.RewriteHeader(h);
    return writer.Finish();
}

std::vector<TVectorRecord> DraftWallProfile(float depthMm, float angleDegrees) {
    // Written as negated comparisons so that a value that is not a number is turned away too.
    if (!(depthMm > 0) || !(angleDegrees > 0)) return {};
    // The angle is measured from the vertical: 45 degrees at a depth of 10 mm gives a width of 10,
    // and the line falls from (0, 10) to (10, 0).
    const double width = std::tan(double(angleDegrees) * std::numbers::pi / 180.0) * depthMm;
    return {TVectorRecord{OpMove, 0.0f, depthMm, 0.0f},
            TVectorRecord{OpLine, float(width), 0.0f, 0.0f}};
}

} // namespace vumo
