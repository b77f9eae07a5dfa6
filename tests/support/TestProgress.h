// A progress for engine runs in tests: it counts what the engine reports and cancels at a given
// question.
#pragma once

#include "state/Progress.h"

#include <cstdint>

namespace vumo::test {

// Cancels at the cancelAt-th question (0: never) and at every one after it.
class TCancelAt final : public TProgress {
  public:
    explicit TCancelAt(int cancelAt = 0) : cancelAt_(cancelAt) {}
    void Begin(int32_t steps) override {
        ++begins;
        total = steps;
    }
    void Step(int32_t done) override {
        ++steps;
        last = done;
    }
    bool Cancelled() override { return ++asked >= cancelAt_ && cancelAt_ > 0; }
    int begins = 0, steps = 0, asked = 0;
    int32_t last = 0, total = 0;

  private:
    int cancelAt_;
};

// Shows nothing and never cancels, for runs that need no other progress.
inline TNoProgress& NoProgress() {
    static TNoProgress none;
    return none;
}

} // namespace vumo::test
