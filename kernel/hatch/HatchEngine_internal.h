// The inner parts of the hatch engine shared by its files: the points of one band in the hatch
// frame, the band's edges filed in rows by height, and the run's frame and output.
#pragma once

#include "kernel/EngineFiles.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/paths/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vumo::hatch {

// A record of the input in the hatch frame.
struct TBandPoint {
    uint8_t Op;
    double X, Y;
};

inline bool IsPointOp(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The edges of a band (edge i runs from point i - 1 to point i) filed in rows of equal height,
// so that a scan line or a connector looks only at the edges near its height. An edge is filed
// in every row it spans; the row height grows until the filing stays a small multiple of the
// edge count.
class TEdgeRows {
  public:
    void Build(const std::vector<TBandPoint>& points, double rowHeight);
    // Calls f(i) once for every edge whose height range may meet y0 .. y1 (y0 <= y1).
    template <class F> void ForRange(double y0, double y1, F&& f) const {
        if (rows_ == 0) return;
        const int32_t r0 = Row(y0), r1 = Row(y1);
        if (r0 == r1) {
            for (int32_t k = start_[r0]; k < start_[r0 + 1]; ++k) f(edges_[k]);
            return;
        }
        ++stamp_;
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t k = start_[r]; k < start_[r + 1]; ++k) {
                const int32_t e = edges_[k];
                if (seen_[e] == stamp_) continue;
                seen_[e] = stamp_;
                f(e);
            }
    }

  private:
    int32_t Row(double y) const {
        const double r = std::floor((y - base_) / height_);
        return static_cast<int32_t>(std::clamp(r, 0.0, static_cast<double>(rows_ - 1)));
    }
    double base_ = 0, height_ = 1;
    int32_t rows_ = 0;
    std::vector<int32_t> start_, edges_;
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t stamp_ = 0;
};

// The frame of a run: points turn by -angle into the hatch frame and back by +angle.
struct TFrame {
    double Cos = 1, Sin = 0;
    bool Turned = false;
    void Set(double angle) {
        Turned = angle != 0;
        Cos = std::cos(angle);
        Sin = std::sin(angle);
    }
    void In(double x, double y, double& u, double& v) const {
        if (!Turned) {
            u = x, v = y;
            return;
        }
        u = x * Cos + y * Sin;
        v = -x * Sin + y * Cos;
    }
    void Out(double u, double v, double& x, double& y) const {
        if (!Turned) {
            x = u, y = v;
            return;
        }
        x = u * Cos - v * Sin;
        y = u * Sin + v * Cos;
    }
};

// The records of a large file in the hatch frame, its edges indexed by their height range, so
// that each band takes the records near it without reading the whole file again.
class TBandSource {
  public:
    void Load(const std::vector<TH2RRecord>& recs, const TFrame& frame);
    // The records of the band top .. bottom: those inside it (widened by margin), those after a
    // record inside it, and those whose edge crosses its top, in the file's order; a record left
    // out makes the next point record bring it along as the move that starts its edge. complete
    // is false when the band would hold kHatchBandRecords records or more.
    void Band(double top, double bottom, double margin, std::vector<TBandPoint>& out,
              bool& complete) const;

  private:
    bool Inside(size_t i, double lo, double hi) const {
        return points_[i].Y >= lo && points_[i].Y <= hi;
    }
    bool Kept(size_t i, double lo, double hi) const {
        if (Inside(i, lo, hi)) return true;
        if (i == 0) return false;
        return Inside(i - 1, lo, hi) || (points_[i - 1].Y - hi) * (points_[i].Y - hi) < 0;
    }
    struct TLow {
        double Y;
        int32_t Id;
    };
    std::vector<TBandPoint> points_;
    TIntervalIndex spans_;    // record i: the height range of its edge from record i - 1
    std::vector<TLow> byLow_; // the same ranges by their lower end
    mutable std::vector<int32_t> found_;
};

// The output of a run: records turned back into the drawing's frame, buffered (in the file, or
// in Memory when it is set) and drawn.
struct TOutput {
    TGuardedFile<TH2RRecord> File{1000};
    std::vector<TH2RRecord>* Memory = nullptr;
    const TFrame* Frame = nullptr;
    int16_t Colour = -1;
    void Emit(uint8_t op, double u, double v);
};

// Connects the segments of a band's lines (pairs of a start and an end record in the hatch frame)
// into paths written to out; the band's points are the obstacles a connector must not cross.
void ConnectBandLines(const std::vector<TH2RRecord>& recs, const std::vector<TBandPoint>& band,
                      const TEdgeRows& rows, double spacing, TOutput& out, uint8_t& err,
                      TProgress& progress);

// HatchFill on records in memory, for a caller that hatches many small parts: the lines that
// HatchFill writes for a file of these records, into out (replaced), with the band's lines kept
// in memory instead of a scratch file. recs is changed as HatchFill changes its input file.
void HatchRecords(std::vector<TH2RRecord>& recs, std::vector<TH2RRecord>& out, int16_t colour,
                  THatchParams& params, uint8_t& err, TProgress& progress);

} // namespace vumo::hatch
