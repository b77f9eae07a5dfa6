// The hatch engine's lines: the checks and the box, the turn into the hatch frame, the bands and
// the scan lines with their crossings.
#include "kernel/hatch/HatchEngine.h"

#include "kernel/hatch/HatchEngine_internal.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vumo {

namespace hatch {

// ---- Edge rows ---------------------------------------------------------------------------------

void TEdgeRows::Build(const std::vector<TBandPoint>& points, double rowHeight) {
    rows_ = 0;
    start_.clear();
    edges_.clear();
    seen_.assign(points.size(), 0);
    stamp_ = 0;
    if (points.size() < 2) return;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const TBandPoint& p : points) lo = std::min(lo, p.Y), hi = std::max(hi, p.Y);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    base_ = lo;
    height_ = rowHeight > 0 && std::isfinite(rowHeight) ? rowHeight : 1.0;
    const int64_t n = static_cast<int64_t>(points.size());
    // Tall edges are filed in many rows: the rows grow until the filing stays small.
    int64_t total = 0;
    for (int grow = 0; grow < 64; ++grow, height_ *= 2) {
        const double rows = std::floor((hi - lo) / height_) + 1;
        if (rows > (1 << 22)) continue;
        rows_ = static_cast<int32_t>(rows);
        total = 0;
        for (int64_t i = 1; i < n; ++i) {
            const TBandPoint &a = points[i - 1], &b = points[i];
            total += Row(std::max(a.Y, b.Y)) - Row(std::min(a.Y, b.Y)) + 1;
        }
        if (total <= 8 * n + rows_) break;
    }
    start_.assign(static_cast<size_t>(rows_) + 1, 0);
    for (int64_t i = 1; i < n; ++i) {
        const TBandPoint &a = points[i - 1], &b = points[i];
        for (int32_t r = Row(std::min(a.Y, b.Y)), e = Row(std::max(a.Y, b.Y)); r <= e; ++r)
            ++start_[r + 1];
    }
    for (int32_t r = 0; r < rows_; ++r) start_[r + 1] += start_[r];
    edges_.resize(static_cast<size_t>(start_[rows_]));
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    for (int64_t i = 1; i < n; ++i) {
        const TBandPoint &a = points[i - 1], &b = points[i];
        for (int32_t r = Row(std::min(a.Y, b.Y)), e = Row(std::max(a.Y, b.Y)); r <= e; ++r)
            edges_[fill[r]++] = static_cast<int32_t>(i);
    }
}

// ---- Band source -------------------------------------------------------------------------------

namespace {

// The records in the hatch frame.
void TurnRecords(const std::vector<TH2RRecord>& recs, const TFrame& frame,
                 std::vector<TBandPoint>& out) {
    out.resize(recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        out[i].Op = recs[i].Op;
        frame.In(recs[i].X, recs[i].Y, out[i].X, out[i].Y);
    }
}

} // namespace

void TBandSource::Load(const std::vector<TH2RRecord>& recs, const TFrame& frame) {
    points_.clear();
    byLow_.clear();
    spans_ = TIntervalIndex();
    TurnRecords(recs, frame, points_);
    // A record is kept only when its own height or its edge's range meets the band; a height
    // that is not a number meets none, and a range without one is the other end alone.
    byLow_.reserve(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        double lo = points_[i].Y, hi = lo;
        if (i > 0) {
            const double y = points_[i - 1].Y;
            if (lo != lo) lo = hi = y;
            if (y == y) lo = std::min(lo, y), hi = std::max(hi, y);
        }
        if (lo != lo) continue;
        spans_.Add(lo, hi, static_cast<int32_t>(i));
        byLow_.push_back({lo, static_cast<int32_t>(i)});
    }
    spans_.Build();
    std::sort(byLow_.begin(), byLow_.end(), [](const TLow& a, const TLow& b) {
        return a.Y < b.Y || (a.Y == b.Y && a.Id < b.Id);
    });
}

void TBandSource::Band(double top, double bottom, double margin, std::vector<TBandPoint>& out,
                       bool& complete) const {
    out.clear();
    complete = true;
    const double lo = bottom - margin, hi = top + margin;
    // The ranges that meet lo .. hi: those holding lo and those starting within it.
    found_.clear();
    spans_.ForEachHolding(lo, [&](int32_t i) { found_.push_back(i); });
    auto it = std::lower_bound(byLow_.begin(), byLow_.end(), lo,
                               [](const TLow& a, double y) { return a.Y < y; });
    for (; it != byLow_.end() && it->Y <= hi; ++it) found_.push_back(it->Id);
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    for (const int32_t id : found_) {
        const size_t i = static_cast<size_t>(id);
        if (!Kept(i, lo, hi)) continue;
        const TBandPoint& p = points_[i];
        if (i > 0 && !Kept(i - 1, lo, hi) && IsPointOp(p.Op))
            out.push_back({OpMove, points_[i - 1].X, points_[i - 1].Y});
        out.push_back(p);
        if (static_cast<int32_t>(out.size()) >= kHatchBandRecords) {
            complete = false;
            return;
        }
    }
}

// ---- Output ------------------------------------------------------------------------------------

void TOutput::Emit(uint8_t op, double u, double v) {
    double x, y;
    Frame->Out(u, v, x, y);
    const TH2RRecord r{op, static_cast<float>(x), static_cast<float>(y)};
    if (Memory)
        Memory->push_back(r);
    else
        File.Put(r);
    if (Colour < 0) return;
    SetDrawModeColour(7, Colour);
    DrawVectorRecord(TVectorRecord{op, r.X, r.Y, 0.0f});
}

namespace {

// A scan line that meets a vertex or finds an odd number of crossings is moved this many times.
constexpr int kNudges = 10;

struct TRun {
    THatchParams& P;
    uint8_t& Err;
    const THatchScratch& Scratch;
    TProgress& Progress;
    TFrame Frame;
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
    double Spacing = 1, Clear = 0, Nudge = 0.05;
    bool Own = true, Connect = false, OneWay = false;
    bool LeftToRight = false; // the direction of the last line
    double Y = 0;             // the height of the next line
    bool FileFailed = false;  // a file operation failed (PendingErrorCode tells which)
    TOutput Out;
    // A band's lines before they are connected: in the scratch file, or only in HelpRecs.
    bool HelpInMemory = false;
    TGuardedFile<TH2RRecord> Help{1000};
    std::vector<TH2RRecord> HelpRecs;
    std::vector<double> Xs;

    TRun(THatchParams& p, uint8_t& err, const THatchScratch& scratch, TProgress& progress)
        : P(p), Err(err), Scratch(scratch), Progress(progress) {}
};

// The crossings of the scan line at y with the band's edges that end in a point record. False
// when a point lies exactly on the line or the count is odd: the line must move.
bool Crossings(const std::vector<TBandPoint>& band, const TEdgeRows& rows, double y,
               std::vector<double>& xs) {
    xs.clear();
    bool touch = false;
    rows.ForRange(y, y, [&](int32_t i) {
        const TBandPoint &a = band[i - 1], &b = band[i];
        if (!IsPointOp(b.Op)) return;
        if (a.Y == y || b.Y == y) {
            touch = true;
            return;
        }
        if ((a.Y < y) != (b.Y < y)) xs.push_back(a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X));
    });
    return !touch && xs.size() % 2 == 0;
}

// The crossings by the half-open rule: an edge counts when its ends lie on different sides of
// the line, a point on the line counting as below it. A vertex on the line is met once by a
// passing contour and twice (or not at all) by one that only touches it, so closed contours
// always give an even count.
bool CrossingsHalfOpen(const std::vector<TBandPoint>& band, const TEdgeRows& rows, double y,
                       std::vector<double>& xs) {
    xs.clear();
    rows.ForRange(y, y, [&](int32_t i) {
        const TBandPoint &a = band[i - 1], &b = band[i];
        if (!IsPointOp(b.Op) || (a.Y > y) == (b.Y > y)) return;
        xs.push_back(a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X));
    });
    return xs.size() % 2 == 0;
}

void WriteSegment(TRun& r, double u0, double u1, double v) {
    if (r.Connect) {
        const TH2RRecord a{OpMove, static_cast<float>(u0), static_cast<float>(v)},
            b{OpLine, static_cast<float>(u1), static_cast<float>(v)};
        if (r.HelpInMemory) {
            r.HelpRecs.push_back(a);
            r.HelpRecs.push_back(b);
        } else {
            r.Help.Put(a);
            r.Help.Put(b);
        }
        return;
    }
    r.Out.Emit(OpMove, u0, v);
    r.Out.Emit(OpLine, u1, v);
}

// The segments of one line from its crossings, in the running direction. Crossings beyond the
// box are passed over; one on the box's edge (a contour touching a given box) still counts, so
// that enter and leave keep their order.
void WriteLine(TRun& r, double v) {
    std::sort(r.Xs.begin(), r.Xs.end());
    const double dir = r.LeftToRight ? 1.0 : -1.0;
    if (!r.LeftToRight) std::reverse(r.Xs.begin(), r.Xs.end());
    const double c = r.Clear;
    bool enter = true;
    if (r.Own) {
        double start = 0;
        for (double x : r.Xs) {
            if (!(x >= r.Xmin && x <= r.Xmax)) continue;
            if (enter) {
                start = x + dir * c;
            } else {
                const double end = x - dir * c;
                if ((end - start) * dir > 0) WriteSegment(r, start, end, v);
            }
            enter = !enter;
        }
        return;
    }
    // A given box: the material lies between the box and the contours.
    double start = r.LeftToRight ? r.Xmin : r.Xmax;
    bool open = true;
    for (double x : r.Xs) {
        if (!(x >= r.Xmin && x <= r.Xmax)) continue;
        if (enter) {
            const double end = x - dir * c;
            if (open && (end - start) * dir > 0) WriteSegment(r, start, end, v);
            open = false;
        } else {
            start = x + dir * c;
            open = true;
        }
        enter = !enter;
    }
    const double end = r.LeftToRight ? r.Xmax : r.Xmin;
    if (open && (end - start) * dir > 0) WriteSegment(r, start, end, v);
}

// One scan line at y0, moved by the nudge while it meets a vertex; returns the height used.
double HatchLine(TRun& r, const std::vector<TBandPoint>& band, const TEdgeRows& rows, double y0,
                 bool& firstDone) {
    double y = y0;
    bool ok = Crossings(band, rows, y, r.Xs);
    for (int k = 0; k < kNudges && !ok; ++k) {
        y += firstDone ? r.Nudge : -r.Nudge;
        ok = Crossings(band, rows, y, r.Xs);
    }
    if (!ok) {
        // Still on a vertex: the line keeps its place and its crossings are counted so that the
        // vertex cannot leave a strip uncut. Only open contours still give an odd count.
        y = y0;
        ok = CrossingsHalfOpen(band, rows, y, r.Xs);
    }
    r.LeftToRight = r.OneWay ? true : !r.LeftToRight;
    if (ok) {
        WriteLine(r, y);
        firstDone = true;
    }
    if (r.LeftToRight && r.Progress.Cancelled()) r.Err = HatchCancelled;
    return y;
}

// The lines of one band (top .. bottom) from the current height down, then its connection.
void HatchBand(TRun& r, const std::vector<TBandPoint>& band, double bottom) {
    TEdgeRows rows;
    rows.Build(band, r.Spacing);
    const std::string_view help = r.Scratch.BandLines;
    r.HelpRecs.clear();
    if (r.Connect && !r.HelpInMemory && !r.Help.Create(help)) {
        r.FileFailed = true;
        return;
    }
    bool firstDone = false, extraBottom = false, extraMin = false;
    while (r.Err == HatchOk && !r.FileFailed) {
        if (r.Y > bottom) {
            r.Y = HatchLine(r, band, rows, r.Y, firstDone) - r.Spacing;
            continue;
        }
        if (!extraBottom && r.Y < bottom && bottom - r.Y < r.Spacing / 2) {
            extraBottom = true;
            HatchLine(r, band, rows, bottom + r.Spacing / 8, firstDone);
            continue;
        }
        if (r.Connect && !extraMin && r.Y < r.Ymin && r.Ymin - r.Y <= 0.75 * r.Spacing) {
            extraMin = true;
            HatchLine(r, band, rows, r.Ymin + 0.01, firstDone);
            continue;
        }
        break;
    }
    if (!r.Connect) return;
    if (!r.HelpInMemory) {
        if (!r.Help.Close()) r.FileFailed = true;
        if (r.Err == HatchOk && !r.FileFailed && !LoadWholeFile<CheckedIo>(help, r.HelpRecs))
            r.FileFailed = true;
    }
    if (r.Err == HatchOk && !r.FileFailed)
        ConnectBandLines(r.HelpRecs, band, rows, r.Spacing, r.Out, r.Err, r.Progress);
}

// The lines of the whole input, band by band from the top.
void HatchBands(TRun& r, const std::vector<TH2RRecord>& recs) {
    const auto records = static_cast<int32_t>(recs.size());
    r.Y = r.Ymax - r.Spacing / 8;
    std::vector<TBandPoint> band;
    if (records < kHatchOneBandRecords) {
        TurnRecords(recs, r.Frame, band);
        HatchBand(r, band, r.Ymin);
        return;
    }
    TBandSource source;
    source.Load(recs, r.Frame);
    const double margin = r.Spacing / 2 + r.Nudge;
    int32_t divisor = kHatchBandDivisor;
    double top = r.Ymax;
    while (top > r.Ymin && r.Err == HatchOk && !r.FileFailed) {
        double bottom;
        for (;;) {
            const double height = (r.Ymax - r.Ymin) / (static_cast<double>(records) / divisor);
            bottom = top - height;
            if (!(bottom < top) || bottom < r.Ymin) bottom = r.Ymin;
            bool complete = true;
            source.Band(top, bottom, margin, band, complete);
            if (complete) break;
            divisor /= 2;
            if (divisor < kHatchThinnestDivisor) {
                r.Err = HatchTooDense;
                return;
            }
        }
        HatchBand(r, band, bottom);
        top = bottom;
    }
}

// Where a run's input lies: a file, or records in memory (Recs set).
struct TInput {
    std::string_view File;
    std::vector<TH2RRecord>* Recs = nullptr;
};

void Widen(const TH2RRecord& r, double& xmin, double& xmax, double& ymin, double& ymax) {
    if (!IsPointOp(r.Op)) return;
    xmin = std::min<double>(xmin, r.X), xmax = std::max<double>(xmax, r.X);
    ymin = std::min<double>(ymin, r.Y), ymax = std::max<double>(ymax, r.Y);
}

// The extents of the op-10 and op-12 points and the record count; false when the input is not
// there or cannot be read.
bool ReadExtents(const TInput& in, int32_t& records, double& xmin, double& xmax, double& ymin,
                 double& ymax) {
    xmin = ymin = 10000;
    xmax = ymax = -10000;
    records = 0;
    if (in.Recs) {
        records = static_cast<int32_t>(in.Recs->size());
        for (const TH2RRecord& r : *in.Recs) Widen(r, xmin, xmax, ymin, ymax);
        return true;
    }
    if (!FileExistsQ(in.File)) return false;
    TBlockReader<CheckedIo, TH2RRecord> reader(1000);
    if (!reader.Open(in.File)) return false;
    TH2RRecord r;
    while (reader.Next(r)) {
        ++records;
        Widen(r, xmin, xmax, ymin, ymax);
    }
    reader.Close();
    return true;
}

void TurnRecordsInPlace(TH2RRecord* recs, int32_t n, const TFrame& frame) {
    for (int32_t i = 0; i < n; ++i) {
        double u, v;
        frame.In(recs[i].X, recs[i].Y, u, v);
        recs[i].X = static_cast<float>(u), recs[i].Y = static_cast<float>(v);
    }
}

// Turns every point of the input by -angle in place, as the engine leaves its input.
void TurnInputInPlace(const TInput& in, const TFrame& frame) {
    if (in.Recs) {
        TurnRecordsInPlace(in.Recs->data(), static_cast<int32_t>(in.Recs->size()), frame);
        return;
    }
    TGuardedFile<TH2RRecord> f;
    if (!f.Open(in.File)) return;
    const int32_t n = f.Size();
    std::vector<TH2RRecord> block(30000);
    for (int32_t first = 0; first < n;) {
        const int32_t k = std::min<int32_t>(n - first, static_cast<int32_t>(block.size()));
        if (!f.ReadAt(first, block.data(), k)) break;
        TurnRecordsInPlace(block.data(), k, frame);
        f.Seek(first);
        if (!f.Write(block.data(), k)) break;
        first += k;
    }
    f.Close();
}

void CutInputTo(const TInput& in, int32_t records) {
    if (in.Recs) {
        in.Recs->resize(static_cast<size_t>(records));
        return;
    }
    TGuardedFile<TH2RRecord> f;
    if (!f.Open(in.File)) return;
    f.Seek(records);
    f.TruncateHere();
    f.Close();
}

// The box as a closed path behind the input; false when the file cannot be written.
bool AppendBox(const TInput& in, double bxMin, double bxMax, double byMin, double byMax,
               int32_t& records) {
    const float x0 = static_cast<float>(bxMin), x1 = static_cast<float>(bxMax);
    const float y0 = static_cast<float>(byMin), y1 = static_cast<float>(byMax);
    const TH2RRecord box[5] = {
        {OpMove, x0, y0}, {OpLine, x1, y0}, {OpLine, x1, y1}, {OpLine, x0, y1}, {OpLine, x0, y0}};
    if (in.Recs) {
        in.Recs->insert(in.Recs->end(), box, box + 5);
        records += 5;
        return true;
    }
    TGuardedFile<TH2RRecord> f;
    if (f.Append(in.File))
        if (f.Write(box, 5)) records += 5;
    return f.Close();
}

// The whole run on the input, its lines into outFile or, when outRecs is set, into outRecs with
// the band's lines kept in memory.
void Fill(const TInput& in, std::string_view outFile, std::vector<TH2RRecord>* outRecs,
          int16_t colour, THatchParams& params, uint8_t& err, const THatchScratch& scratch,
          TProgress& progress) {
    err = HatchOk;
    TRun r(params, err, scratch, progress);
    // 1. The input and the arguments.
    int32_t records = 0;
    double exMin, exMax, eyMin, eyMax;
    if (!ReadExtents(in, records, exMin, exMax, eyMin, eyMax) || records == 0) {
        err = HatchNoData;
        return;
    }
    if (!(std::fabs(params.Angle) < kTwoPi)) {
        err = HatchBadAngle;
        return;
    }
    if (!(params.Spacing > 0) || !std::isfinite(params.Spacing)) {
        err = HatchBadData;
        return;
    }
    if (!(params.Clearance > 0)) params.Clearance = 0;
    // 2. The box: the contours' own extents, or the given box, which must enclose them.
    exMin -= 0.01, exMax += 0.01, eyMin -= 0.01, eyMax += 0.01;
    double bxMin = params.Xmin, bxMax = params.Xmax, byMin = params.Ymin, byMax = params.Ymax;
    if (params.OwnExtents) {
        bxMin = exMin, bxMax = exMax, byMin = eyMin, byMax = eyMax;
    } else if (exMin + 0.01 < bxMin || bxMax < exMax - 0.01 || byMax < eyMax - 0.01 ||
               eyMin + 0.01 < byMin) {
        err = HatchBoxTooSmall;
        return;
    }
    // 3. A turned hatch: a given box becomes the outer contour, and the box is the extents of
    // its turned corners.
    const int32_t originalRecords = records;
    r.Frame.Set(params.Angle);
    if (r.Frame.Turned) {
        if (!params.OwnExtents) {
            if (!AppendBox(in, bxMin, bxMax, byMin, byMax, records)) {
                CutInputTo(in, originalRecords);
                return;
            }
            params.OwnExtents = 1;
        }
        double uMin = std::numeric_limits<double>::infinity(), uMax = -uMin, vMin = uMin,
               vMax = -uMin;
        for (double x : {bxMin, bxMax})
            for (double y : {byMin, byMax}) {
                double u, v;
                r.Frame.In(x, y, u, v);
                uMin = std::min(uMin, u), uMax = std::max(uMax, u);
                vMin = std::min(vMin, v), vMax = std::max(vMax, v);
            }
        bxMin = uMin - 0.01, bxMax = uMax + 0.01, byMin = vMin - 0.01, byMax = vMax + 0.01;
    }
    params.Xmin = static_cast<float>(bxMin), params.Xmax = static_cast<float>(bxMax);
    params.Ymin = static_cast<float>(byMin), params.Ymax = static_cast<float>(byMax);
    r.Xmin = bxMin, r.Xmax = bxMax, r.Ymin = byMin, r.Ymax = byMax;
    r.Own = params.OwnExtents != 0;
    r.Connect = params.Connect != 0;
    r.OneWay = params.OneWay != 0;
    // 4. Constants.
    r.Spacing = params.Spacing;
    r.Clear = params.Clearance;
    r.Nudge = r.Spacing / 20;
    // 5 - 8. The lines, band by band.
    r.Out.Frame = &r.Frame;
    r.Out.Colour = colour;
    if (outRecs) {
        outRecs->clear();
        r.Out.Memory = outRecs;
        r.HelpInMemory = true;
        HatchBands(r, *in.Recs);
    } else {
        if (!r.Out.File.Create(outFile)) {
            if (records != originalRecords) CutInputTo(in, originalRecords);
            return;
        }
        std::vector<TH2RRecord> loaded;
        if (in.Recs)
            HatchBands(r, *in.Recs);
        else if (LoadWholeFile<CheckedIo>(in.File, loaded))
            HatchBands(r, loaded);
        else
            r.FileFailed = true;
        // 9. Close.
        if (!r.Out.File.Close()) r.FileFailed = true;
    }
    // A run that failed leaves the input as it was.
    if (err != HatchOk || r.FileFailed) {
        if (records != originalRecords) CutInputTo(in, originalRecords);
        return;
    }
    if (r.Frame.Turned) TurnInputInPlace(in, r.Frame);
}

} // namespace

void HatchRecords(std::vector<TH2RRecord>& recs, std::vector<TH2RRecord>& out, int16_t colour,
                  THatchParams& params, uint8_t& err, TProgress& progress) {
    static constexpr THatchScratch kNone{};
    Fill(TInput{{}, &recs}, {}, &out, colour, params, err, kNone, progress);
}

} // namespace hatch

ErrorCode HatchResultCode(uint8_t err) {
    if (err == HatchOk) return ErrorCode::None;
    if (err == HatchCancelled) return ErrorCode::Cancelled;
    return HatchErrorCode(err);
}

void HatchFill(std::string_view inFile, std::string_view outFile, int16_t colour,
               THatchParams& params, uint8_t& err, const THatchScratch& scratch,
               TProgress& progress) {
    hatch::Fill(hatch::TInput{inFile}, outFile, nullptr, colour, params, err, scratch, progress);
}

} // namespace vumo
