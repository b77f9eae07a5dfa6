// What an engine gets to show how far a long run has come and to learn that the user wants it to
// stop. The engine reports steps and asks between its units of work; whoever started the run
// decides what that means: the progress bar and Esc for a command, nothing at all for a test or
// a batch run.
#pragma once

#include <cstdint>

namespace vumo {

class TProgress {
  public:
    virtual ~TProgress() = default;
    // The run has this many steps from here on.
    virtual void Begin(int32_t steps) = 0;
    // So many of them are done.
    virtual void Step(int32_t done) = 0;
    // True when the run is to stop: the engine then ends with the cancelled error and leaves no
    // half-written output behind.
    virtual bool Cancelled() = 0;
};

// Shows nothing and never cancels.
class TNoProgress final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return false; }
};

// Asks the outer progress whether to stop and shows nothing: the inner passes of a run that keeps
// its own bar.
class TOuterCancelProgress final : public TProgress {
  public:
    explicit TOuterCancelProgress(TProgress& outer) : outer_(outer) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return outer_.Cancelled(); }

  private:
    TProgress& outer_;
};

} // namespace vumo
