#include "kernel/scan/ScanTrace.h"

#include "kernel/scan/ScanTraceCore.h"
#include "kernel/scan/ScanTraceEdges.h"

#include <memory>

namespace vumo {

namespace {

// Minimum points of a contour that is kept.
constexpr int kShortContour = 6;

// One trace: the cache, the writer and the way the trace ends.
class TTraceRun {
  public:
    TTraceRun(const TScanTraceSetup& setup, int32_t capacity, bool wholePixels,
              TScanTracePreview& preview)
        : setup_(setup), writer_(setup, capacity, wholePixels, preview) {}

    // Opens the bitmap and creates the swap and output files. On a failure no output is left
    // behind, so that no caller goes on with one from an earlier trace.
    TScanTraceError Prepare() {
        TScanTraceError e = cache_.Open(setup_);
        if (e == TScanTraceError::None && !writer_.Create(setup_.OutputPath))
            e = TScanTraceError::CreateFailed;
        if (e != TScanTraceError::None) {
            cache_.Close();
            writer_.Close();
            RemoveTraceOutput(setup_.OutputPath);
        }
        return e;
    }

    TScanBlockCache& Cache() { return cache_; }

    // Emits a record; a short write stops the scan.
    void Emit(uint8_t op, float x, float y) {
        if (!writer_.Emit(op, x, y) && follower_) follower_->Stop();
    }
    void SetFollower(TContourFollower& f) { follower_ = &f; }

    // After the scan: what went wrong, or None when the tracer is to write its last contour.
    TScanTraceError AfterScan(TScanTraceError e) {
        if (e == TScanTraceError::None && !writer_.Ok()) e = TScanTraceError::ShortWrite;
        return e;
    }

    // Ends the trace: a cancelled one keeps the records written so far and drops the rest; a
    // failed one leaves no output.
    TScanTraceError End(TScanTraceError e) {
        if (e == TScanTraceError::None && !writer_.Flush()) e = TScanTraceError::ShortWrite;
        if (e != TScanTraceError::None) writer_.Drop();
        writer_.Close();
        cache_.Close();
        if (e != TScanTraceError::None && e != TScanTraceError::Cancelled)
            RemoveTraceOutput(setup_.OutputPath);
        return e;
    }

  private:
    const TScanTraceSetup& setup_;
    TScanBlockCache cache_;
    TTraceRecordWriter writer_;
    TContourFollower* follower_ = nullptr;
};

// Passes traced pixels on to the run thinning.
class TPixelsToRuns final : public TTracePointSink {
  public:
    explicit TPixelsToRuns(TRunThinner& runs) : runs_(runs) {}
    void Put(const TTracePoint& p) override { runs_.Pass(p.Op, p.X, p.Y); }

  private:
    TRunThinner& runs_;
};

} // namespace

TScanTraceError TraceEdgeRuns(const TScanTraceSetup& setup, TProgress& progress,
                              TScanTracePreview& preview) {
    TTraceRun run(setup, 500, false, preview);
    if (const TScanTraceError e = run.Prepare(); e != TScanTraceError::None) return e;
    const TVertexOut emit = [&](uint8_t op, float x, float y) { run.Emit(op, x, y); };
    TContourFollower* follower = nullptr;
    TRunThinner runs(setup.TraceStyle, setup.TraceOption, emit,
                     [&] { return follower && follower->Turned(); });
    TEdgeVertexMachine edges(false, [&](uint8_t op, float x, float y) { runs.Pass(op, x, y); });
    TShortContourHold hold(edges, kShortContour);
    TContourFollower follow(run.Cache(), hold, false);
    follower = &follow;
    run.SetFollower(follow);
    TScanTraceError e = run.AfterScan(follow.Run(progress));
    if (e == TScanTraceError::None) {
        runs.Finish();
        // The last contour ends as every other does: its vertex at the start pixel and its
        // first vertex again.
        edges.Close(emit);
    }
    return run.End(e);
}

TScanTraceError TraceEdgePolygon(const TScanTraceSetup& setup, TProgress& progress,
                                 TScanTracePreview& preview) {
    TTraceRun run(setup, 1000, false, preview);
    if (const TScanTraceError e = run.Prepare(); e != TScanTraceError::None) return e;
    auto batch =
        std::make_unique<TPolygonBatch>([&](uint8_t op, float x, float y) { run.Emit(op, x, y); });
    const TVertexOut toBatch = [&](uint8_t op, float x, float y) { batch->Put(op, x, y); };
    TEdgeVertexMachine edges(true, toBatch);
    TShortContourHold hold(edges, kShortContour);
    TContourFollower follow(run.Cache(), hold, false);
    run.SetFollower(follow);
    TScanTraceError e = run.AfterScan(follow.Run(progress));
    if (e == TScanTraceError::None) {
        edges.Close(toBatch);
        batch->Flush();
    }
    return run.End(e);
}

TScanTraceError TracePixelPaths(const TScanTraceSetup& setup, bool openPaths, TProgress& progress,
                                TScanTracePreview& preview) {
    TTraceRun run(setup, 500, true, preview);
    if (const TScanTraceError e = run.Prepare(); e != TScanTraceError::None) return e;
    TContourFollower* follower = nullptr;
    TRunThinner runs(
        setup.TraceStyle, setup.TraceOption,
        [&](uint8_t op, float x, float y) { run.Emit(op, x, y); },
        [&] { return follower && follower->Turned(); });
    TPixelsToRuns toRuns(runs);
    // Open paths keep every contour: a stroke is traced out and back, the way back as moves.
    TShortContourHold hold(toRuns, kShortContour);
    TTracePointSink& first = openPaths ? static_cast<TTracePointSink&>(toRuns) : hold;
    TContourFollower follow(run.Cache(), first, openPaths);
    follower = &follow;
    run.SetFollower(follow);
    TScanTraceError e = run.AfterScan(follow.Run(progress));
    if (e == TScanTraceError::None) runs.Finish();
    return run.End(e);
}

} // namespace vumo
