// Runs a check once with the kernels' forms for the processor at hand and once more with their
// plain x86-64 forms, as an older processor runs them: a machine with the newer instructions
// otherwise never runs the plain forms at all.
#pragma once

#include "platform/host/HostProcessors.h"

#include <gtest/gtest.h>

namespace vumo::test {

// Holds the kernels to the plain forms while it lives, also when a fatal failure ends the check.
class TPlainInstructions {
  public:
    TPlainInstructions() { host::HoldToPlainInstructions(true); }
    ~TPlainInstructions() { host::HoldToPlainInstructions(false); }
    TPlainInstructions(const TPlainInstructions&) = delete;
    TPlainInstructions& operator=(const TPlainInstructions&) = delete;
};

// check() as the processor runs it, then in the plain forms where those differ from it.
template <class TCheck> void InEveryInstructionSet(TCheck check) {
    check();
    if (!host::ProcessorHas(host::TInstructions::Avx2) &&
        !host::ProcessorHas(host::TInstructions::Popcnt))
        return;
    SCOPED_TRACE("plain x86-64 instructions");
    const TPlainInstructions plain;
    check();
}

} // namespace vumo::test
