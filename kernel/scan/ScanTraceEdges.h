// The steps between the contour following and the records: the vertex machine that turns traced
// pixel centres into vertices on the pixel edges, the polygon batch of the polygon tracer and the
// run thinning of the two thinning tracers.
#pragma once

#include "kernel/scan/ScanTraceCore.h"

#include <cstdint>
#include <functional>

namespace vumo {

// The vertex on the pixel boundary at pixel c, between its neighbours p and n on the contour:
// both segments p-c and r-n moved by half a pixel to their outer side and intersected (r = c,
// except for the staircase rule of the polygon tracer).
TTraceVertex EdgeVertex(const TTracePoint& p, const TTracePoint& c, const TTracePoint& n,
                        bool staircase);

// Receives vertices (pixel units).
using TVertexOut = std::function<void(uint8_t op, float x, float y)>;

class TEdgeVertexMachine final : public TTracePointSink {
  public:
    TEdgeVertexMachine(bool staircase, TVertexOut out) : staircase_(staircase), out_(out) {}
    void Put(const TTracePoint& p) override;
    // The closing vertices of the contour under way (its vertex at the start pixel and its first
    // vertex again), when it has reached four points; then no contour is under way.
    void Close(const TVertexOut& out);
    int State() const { return state_; }

  private:
    void Emit(uint8_t op, const TTracePoint& p, const TTracePoint& c, const TTracePoint& n);

    bool staircase_;
    TVertexOut out_;
    TTracePoint w_[5] = {};
    TTracePoint newest_ = {};
    TTraceVertex first_ = {};
    int state_ = 0;
};

// Twice the area of the triangle a, b, c in pixel units, as the polygon tracer compares it.
float DoubledTriangleArea(const TTraceVertex& a, const TTraceVertex& b, const TTraceVertex& c);

// The polygon batch: one contour (or 5000 vertices of a longer one), its straight runs merged and
// its bends between straight runs marked op 18.
class TPolygonBatch {
  public:
    static constexpr int kCapacity = 5000;
    explicit TPolygonBatch(TVertexOut out) : out_(out) {}
    void Put(uint8_t op, float x, float y);
    void Flush();
    void Drop() { count_ = 0; }

  private:
    TVertexOut out_;
    TTraceVertex v_[kCapacity] = {};
    bool keep_[kCapacity] = {};
    int count_ = 0;
};

// The run thinning of the two thinning tracers. Turned() of the follower is asked as each point
// arrives.
class TRunThinner {
  public:
    TRunThinner(uint8_t traceStyle, uint8_t traceOption, TVertexOut out,
                std::function<bool()> turned);
    void Pass(uint8_t op, double x, double y);
    // The end of the trace: the last run and the held point.
    void Finish();
    int Mode() const { return mode_; }
    double Tolerance() const { return tolerance_; }
    int Longest() const { return longest_; }
    bool Skipping() const { return skipping_; }

  private:
    struct TRunPoint {
        double X, Y, D;
    };
    static constexpr int kRoom = 130;
    void Add(double x, double y);
    void FlushRun();
    void EmitPoint(uint8_t op, const TRunPoint& p) {
        out_(op, static_cast<float>(p.X), static_cast<float>(p.Y));
    }
    void Keep(int from, int to); // the run becomes S(from) .. S(to)

    int mode_ = 0;
    double tolerance_ = 0;
    int longest_ = 127;
    bool skipping_ = false;
    TVertexOut out_;
    std::function<bool()> turned_;
    TRunPoint run_[kRoom] = {};
    int n_ = 0;
    bool haveL_ = false;
    uint8_t lOp_ = 0;
    TRunPoint l_ = {};
};

} // namespace vumo
