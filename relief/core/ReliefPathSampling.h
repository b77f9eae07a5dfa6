// Tool paths that follow a relief: the depth of the relief sampled along every segment of flat
// paths at a fixed step (bilinear between the four grid points around each sample). One sampler
// serves every caller: the relief's depth at a point (from a grid held whole, or from rows read
// two at a time), the cutting of a segment into samples, the walk over path records and the
// merging of runs at one depth. The relief machining (laying a pattern onto the relief), the
// projection of paths onto a relief and the raster and line cuts of a photo all walk their paths
// through it.
#pragma once

#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vumo {

// The height a depth (mm, positive downwards) counts from.
enum class TDepthReference : uint8_t {
    Top,     // the relief's highest height (MaxHeight, or ZMax of a float grid)
    Zero,    // height zero, or -Z offset where that lies higher (a float grid: height zero)
    ZOffset, // -Z offset as it stands (a float grid: height zero)
};

// The depth (mm below the reference, positive downwards) of a relief grid in file order (row 0
// the top row) at a point. Points off the relief, and points whose surrounding grid points are all
// empty, have depth 0; empty grid points never count as heights: the others are weighted among
// themselves. The relief's last column and top row belong to it. A float grid (kind 10) counts
// from its ZMax, or with heightsAbsolute from height zero (depth = -height).
float SampleReliefDepth(const TReliefGrid& relief, bool heightsAbsolute, float x, float y);

// The depth of one grid point (column from the left, row in file order) as SampleReliefDepth
// counts it; 0 for an empty point or one off the grid.
float ReliefPointDepth(const TReliefGrid& relief, bool heightsAbsolute, int32_t column,
                       int32_t row);

// The depth of a height in the grid's own units (mm of a float grid, Z steps of an int16 one) as
// ReliefPointDepth counts it.
float ReliefHeightDepth(const TReliefHeader& header, bool heightsAbsolute, float height);
// The height in the grid's own units at that depth: the inverse of ReliefHeightDepth.
float ReliefDepthHeight(const TReliefHeader& header, bool heightsAbsolute, float depth);

// The relief's depth at points as SampleReliefDepth counts it, from a grid held whole or from
// int16 rows read through a fetch, two at a time: moving to a neighbouring row reads one row, the
// same pair none. A refinement (optional) may change every depth sampled; the largest depth
// (refined) is kept.
class TReliefDepthSampler {
  public:
    using TRefine = std::function<float(float x, float y, float depth)>;
    TReliefDepthSampler(const TReliefGrid& relief, TDepthReference reference,
                        TRefine refine = nullptr);
    TReliefDepthSampler(const TReliefHeader& header, TReliefRowFetch fetch,
                        TDepthReference reference);
    float At(float x, float y);
    float Largest() const { return largest_; }
    int32_t RowReads() const { return reads_; }
    const TReliefHeader& Header() const { return h_; }

  private:
    bool LoadPair(int32_t lowRow, int32_t highRow);

    TReliefHeader h_;
    const TReliefGrid* grid_ = nullptr;
    TReliefRowFetch fetch_;
    TDepthReference reference_;
    TRefine refine_;
    std::vector<int16_t> high_, low_; // the cached file rows above and at or below the point
    int32_t low_row_ = -1;
    int32_t reads_ = 0;
    float largest_ = 0;
};

// How a segment is cut into samples.
enum class TSegmentCut : uint8_t {
    // trunc(the longer of |dX| and |dY| / step) + 1 equal parts at one step (StepX); a segment
    // of fewer than two parts is sampled at its end only.
    LongerSide,
    // trunc(|dX| / StepX) parts when |dX| is the longer, else trunc(|dY| / StepY), at least 1; a
    // length that is a whole number of steps is cut into that many, whatever the float steps'
    // last bit says. Points come from the segment's ends in double precision.
    PerAxis,
};

struct TSegmentSteps {
    TSegmentCut Cut = TSegmentCut::LongerSide;
    float StepX = 1, StepY = 1; // mm, positive
};

// The steps of a walk at the smaller pitch, or an eighth of the tool size when that is larger.
TSegmentSteps LongerSideSteps(const TReliefHeader& header, float toolSize);

// The number of parts the segment a-b is cut into (1: its end only).
int64_t SegmentParts(const TSegmentSteps& steps, float ax, float ay, float bx, float by);

struct TSamplePoint {
    float X = 0, Y = 0, Z = 0;
};

// One sample of a segment: part k of n (n the end), its point (Z along the segment's own Z)
// and the relief's depth there.
struct TSegmentSample {
    int64_t K = 1, N = 1;
    float X = 0, Y = 0, Z = 0;
    float Depth = 0;
};

// Samples the segment a-b after its start: calls visit(const TSegmentSample&) for k = 1 .. n.
template <class Visit>
void SampleSegment(TReliefDepthSampler& sampler, const TSegmentSteps& steps, const TSamplePoint& a,
                   const TSamplePoint& b, Visit&& visit) {
    const int64_t n = SegmentParts(steps, a.X, a.Y, b.X, b.Y);
    TSegmentSample s;
    s.N = n;
    for (int64_t k = 1; k <= n; ++k) {
        s.K = k;
        if (steps.Cut == TSegmentCut::PerAxis) {
            const double t = double(k) / double(n);
            s.X = float(a.X + t * (double(b.X) - a.X));
            s.Y = float(a.Y + t * (double(b.Y) - a.Y));
            s.Z = float(a.Z + t * (double(b.Z) - a.Z));
        } else if (n < 2) {
            s.X = b.X, s.Y = b.Y, s.Z = b.Z;
        } else {
            s.X = a.X + float(k) * (b.X - a.X) / float(n);
            s.Y = a.Y + float(k) * (b.Y - a.Y) / float(n);
            s.Z = a.Z + float(k) * (b.Z - a.Z) / float(n);
        }
        s.Depth = sampler.At(s.X, s.Y);
        visit(static_cast<const TSegmentSample&>(s));
    }
}

// Keeps only the ends of a run of samples at one value along a segment: a sample at the value
// last written is held back (replacing an older one); the next one at another value writes the
// held one first. The segment's end is always written; with keepHeldAtEnd the held sample goes
// before it even when the end lies at the same value.
class TEqualRunMerge {
  public:
    explicit TEqualRunMerge(bool keepHeldAtEnd) : keepHeldAtEnd_(keepHeldAtEnd) {}
    // The value last written; nothing is held.
    void Restart(float last) {
        last_ = last;
        held_ = false;
    }
    // Offers a sample with its value; write(const TVectorRecord&) takes what is written now.
    template <class Write>
    void Offer(const TVectorRecord& r, float value, bool end, Write&& write) {
        if (end || value != last_) {
            if (held_ && (keepHeldAtEnd_ || value != last_)) write(held_record_);
            held_ = false;
            last_ = value;
            write(r);
        } else {
            held_record_ = r;
            held_ = true;
        }
    }

  private:
    bool keepHeldAtEnd_;
    float last_ = 0;
    bool held_ = false;
    TVectorRecord held_record_{};
};

// What a walk over path records hands on.
class TPathSampleSink {
  public:
    virtual ~TPathSampleSink() = default;
    // A path starts at (x, y) (where its first line starts) at that depth.
    virtual void PathStart(float x, float y, float depth) = 0;
    // A sample of the segment being walked.
    virtual void Sample(const TSegmentSample& s) = 0;
    // The segment to (x, y) has been walked.
    virtual void SegmentDone(float /*x*/, float /*y*/) {}
};

// Walks path records (op 11 starts a path, op 10 draws; other records only move the previous
// point) block by block: the first line of a path starts it at the previous point, every line
// of some length is sampled. A line from the point it starts at gives nothing.
class TPathSampleWalk {
  public:
    TPathSampleWalk(TReliefDepthSampler& sampler, const TSegmentSteps& steps, TPathSampleSink& sink,
                    float away = -10)
        : sampler_(sampler), steps_(steps), sink_(sink), previous_{away, away, 0} {}
    void Feed(std::span<const TVectorRecord> records);

  private:
    TReliefDepthSampler& sampler_;
    TSegmentSteps steps_;
    TPathSampleSink& sink_;
    TSamplePoint previous_;
    bool newPath_ = true;
};

} // namespace vumo
