/*
 * Cuts the units into bands, runs the caller's work on each and reports their steps to the
 * progress in order. With several bands, workers add to counters under one lock and signal a
 * condition; the calling thread wakes, replays the new steps and passes a cancel back through an
 * atomic flag the bands poll. A single band starts no thread and reports directly. The run record
 * lives on the calling thread's stack, so the workers are joined before the outcome is read.
 */
#include "relief/core/RowBands.h"

#include "platform/host/HostProcessors.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vumo {

struct TRowRun {
    explicit TRowRun(TProgress& progress) : Progress(progress) {}
    TProgress& Progress;
    // One thread: steps go to the progress at once. Several: the calling thread reports them.
    bool Inline = true;
    std::atomic<bool> Stop{false}, Failed{false};
    int32_t Reported = 0; // steps told to the progress (calling thread only)
    bool Cancelled = false;
    std::mutex Lock;
    std::condition_variable Changed;
    int32_t StepsDone = 0; // under Lock
    int32_t BandsLeft = 0; // under Lock

    // Tells the progress every step up to done, asking for a cancel after each.
    void Report(int32_t done) {
        while (!Cancelled && Reported < done) {
            Progress.Step(++Reported);
            if (Progress.Cancelled()) Cancelled = true, Stop = true;
        }
    }
};

bool TRowBand::Going() const {
    return !run_.Stop.load(std::memory_order_relaxed);
}

void TRowBand::Done() {
    if (run_.Inline) {
        run_.Report(run_.Reported + 1);
        return;
    }
    {
        const std::lock_guard<std::mutex> l(run_.Lock);
        ++run_.StepsDone;
    }
    run_.Changed.notify_one();
}

void TRowBand::Fail() {
    run_.Failed = true;
    run_.Stop = true;
}

TRowRunEnd RunRowBands(int32_t units, int threads, TProgress& progress,
                       const std::function<void(TRowBand&)>& work) {
    TRowRun run(progress);
    if (units > 0) {
        threads = std::clamp(threads, 1, units);
        if (threads == 1) {
            TRowBand band(run, 0, units);
            work(band);
        } else {
            run.Inline = false;
            run.BandsLeft = threads;
            auto runBand = [&](int32_t begin, int32_t end) {
                TRowBand band(run, begin, end);
                work(band);
                {
                    const std::lock_guard<std::mutex> l(run.Lock);
                    --run.BandsLeft;
                }
                run.Changed.notify_one();
            };
            std::vector<std::thread> workers;
            workers.reserve(size_t(threads));
            // Neighbouring bands share their border: 10 units over 3 threads give 0-3, 3-6 and
            // 6-10, end excluded. The 64-bit products keep large unit counts from overflowing.
            for (int t = 0; t < threads; ++t)
                workers.emplace_back(runBand, int32_t(int64_t(units) * t / threads),
                                     int32_t(int64_t(units) * (t + 1) / threads));
            std::unique_lock<std::mutex> l(run.Lock);
            for (;;) {
                // After a cancel Reported stands still, so the step test alone would stay true and
                // spin; from then on only the end of the last band ends the wait.
                run.Changed.wait(l, [&] {
                    return run.BandsLeft == 0 || (!run.Cancelled && run.StepsDone > run.Reported);
                });
                // Both values are taken under one lock, so the last round still reports the final
                // steps before leaving. The report itself runs unlocked, or a slow progress would
                // hold up bands in Done.
                const int32_t done = run.StepsDone;
                const bool finished = run.BandsLeft == 0;
                l.unlock();
                run.Report(done);
                l.lock();
                if (finished) break;
            }
            l.unlock();
            for (std::thread& w : workers) w.join();
        }
    }
    // A failure outranks a cancel when both happened.
    if (run.Failed) return TRowRunEnd::Failed;
    return run.Cancelled ? TRowRunEnd::Cancelled : TRowRunEnd::Done;
}

void RunRowBands(int32_t units, int threads, const std::function<void(int32_t, int32_t)>& work) {
    TNoProgress none;
    RunRowBands(units, threads, none, [&](TRowBand& band) { work(band.Begin, band.End); });
}

int DefaultRowThreads() {
    return std::clamp(host::UsableProcessors(), 1, 8);
}

} // namespace vumo
