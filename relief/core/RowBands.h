// The one way the relief kernels split a grid's rows over threads. The units of work (rows, or
// runs of scan lines of which only one band writes a given row) are cut into contiguous bands, one
// a thread; each band runs its units in order on its own thread while the calling thread keeps the
// progress and asks it about a cancel. Bands write disjoint rows, so the grid comes out byte for
// byte as from one thread.
#pragma once

#include "state/Progress.h"

#include <cstdint>
#include <functional>

namespace vumo {

struct TRowRun;

// What a band's work sees of the run.
class TRowBand {
  public:
    TRowBand(TRowRun& run, int32_t begin, int32_t end) : Begin(begin), End(end), run_(run) {}
    const int32_t Begin, End; // the band's units: Begin .. End - 1
    // False once the run is to stop (a cancel, or another band failed); asked before each unit.
    bool Going() const;
    // One step of the progress done (a unit, or whatever the work counts as one).
    void Done();
    // The band met an error: every band stops and the run ends as failed.
    void Fail();

  private:
    TRowRun& run_;
};

enum class TRowRunEnd : uint8_t { Done, Cancelled, Failed };

// Runs work on each band of the units 0 .. units - 1 cut into `threads` bands (never more bands
// than units). With one thread the work runs on the calling thread. The progress is told
// Step(1), Step(2), ... in order as the bands report steps done, and asked Cancelled after each,
// always on the calling thread; a cancel stops every band before its next unit. The caller calls
// the progress's Begin.
TRowRunEnd RunRowBands(int32_t units, int threads, TProgress& progress,
                       const std::function<void(TRowBand&)>& work);
// The same without progress or cancel: work(begin, end) on each band.
void RunRowBands(int32_t units, int threads, const std::function<void(int32_t, int32_t)>& work);

// How many threads a kernel splits its rows over when its caller does not say: the cores the
// program may run on, at most 8.
int DefaultRowThreads();

} // namespace vumo
