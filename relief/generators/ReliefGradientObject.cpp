// The gradient as a relief object: its recompute entry runs the kernel on the object's contours in
// "VekAR1.TMP" with its stored line, or combines its cache.
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/ReliefGradient.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

namespace vumo {

void RecomputeGradientObject(int32_t n) {
    const TFeatureVERLAU p = ReadFeatureVERLAU(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            TGeneratorEnd none; // no grid made: nothing combined, no cache
            std::vector<TVectorRecord> records;
            const Str255 selection = WorkFile(kVekAR1);
            if (ReadSelectionFile(selection.view(), records) != TGeneratorInputError::None)
                return none;
            TGradientLists lists;
            SplitGradientRecords(records.data(), int32_t(records.size()), p.ReferenceHeight,
                                 p.ContourHeight, lists);
            TReliefHeader header;
            TGeneratorGrid grid;
            if (lists.Reference.empty() || !BeginReliefGenerator(header, grid)) return none;
            const TGeneratorInputError e = RasterizeGradientGrid(grid, lists, pr);
            if (e != TGeneratorInputError::None) {
                FreeGeneratorGrid(grid);
                if (e == TGeneratorInputError::Cancelled)
                    none.Combine.Error = TCombineError::Cancelled;
                return none;
            }
            return EndReliefGenerator(grid, 0, p.Logic, WorkGeneratorFiles(), pr);
        },
        progress);
}

} // namespace vumo
