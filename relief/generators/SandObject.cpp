// The sand as a relief object: its edit entry on the common generator frame (scatter height,
// density, base height, combine mode), its recompute entry, and the kernel run on the contours in
// "VekAR1.TMP" with a seed from the clock.
#include "kernel/GeneratorRandom.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Sand.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"

#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kSandCode = -979;

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The limits keep the cast inside
// int32, and a NaN gives 1, which sets every point of the spans.
int32_t RoundedDensity(float density) {
    const double d = RoundHalfEven(double(density));
    return d == d ? int32_t(std::clamp(d, -1e9, 1e9)) : 1;
}

} // namespace

// The frame passes the grid, the contour records and their bounds to the lambda. The lambda holds
// the settings and the progress by reference, so it must not be kept beyond this call.
TGeneratorEnd RasterizeSand(int32_t density, TReliefLogic logic, uint8_t, float scatterHeight,
                            float baseHeight, TProgress& progress) {
    const TSandSettings s{density, scatterHeight, baseHeight};
    return RunSelectionGridKernel(logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      return RasterizeSandGrid(grid, records, bounds, s,
                                                               GeneratorClockSeed(), progress);
                                  });
}

// The parameters are read once, before the steps start, and the same logic goes to the steps and
// to the kernel.
void RecomputeSandObject(int32_t n) {
    const TFeatureSAND__ p = ReadFeatureSAND__(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            return RasterizeSand(RoundedDensity(p.ScatterDensity), p.Logic, 1, p.ScatterHeight,
                                 p.BaseHeight, pr);
        },
        progress);
}

// The rows and callbacks hold pointers and references to the local p, so the dialog description
// must not outlive this function. A value changed in a row is therefore seen at once by the next
// kernel run and by the written line.
void EditSandObject(uint8_t create) {
    TFeatureSAND__ p;
    TGeneratorDialog d;
    d.Code = kSandCode;
    d.Title = 2125;
    d.OkIcon = "1_VTRSAND32";
    d.Logic = &p.Logic;
    d.Rows = {
        {1016,
         "StreuHoehe",
         ' ',
         &p.ScatterHeight,
         [&p] { AskHeight(GetText(1016, -39), p.ScatterHeight, 6, false); },
         {}},
        {2140,
         "StreuDichte",
         ' ',
         &p.ScatterDensity,
         [&p] {
             // The stepper changes the density in place, from 1 to 20 in steps of 1; its result is
             // not looked at.
             uint8_t result = 0;
             StepperDialogFloat(GetText(2140, -39), 6, p.ScatterDensity, 1, 20, 1, result);
         },
         {}},
        {1969,
         "1_VTRGRUNDH32",
         ' ',
         &p.BaseHeight,
         [&p] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {}},
    };
    // Assigning into p, rather than replacing it, keeps the row pointers valid.
    d.NewValues = [&p] { p = TFeatureSAND__{}; };
    d.ReadValues = [&p](int32_t n) { p = ReadFeatureSAND__(n); };
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool confirming) {
        // The stored density is a float; the kernel needs the whole number.
        const int32_t density = RoundedDensity(p.ScatterDensity);
        if (confirming)
            return RasterizeSand(density, logic, 1, p.ScatterHeight, p.BaseHeight, progress);
        // The preview: the inside cleared, then the grains by COPY.
        RasterizeEdgePlane(0, 0, 0, 0.0f, 0.0f, 0, progress);
        // The preview ignores the logic it was handed. It takes a fresh clock seed like the
        // confirmed run, so the confirmed pattern need not be the one previewed.
        return RasterizeSand(density, kLogicCopy, 1, p.ScatterHeight, p.BaseHeight, progress);
    };
    d.WriteLine = [&p](bool ownGrid) { WriteFeatureSAND__(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
