// The gradient as a relief object: its recompute entry runs the kernel on the object's contours in
// "VekAR1.TMP" with its stored line, or combines its cache.
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/ReliefGradient.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

namespace vumo {

void RecomputeGradientObject(int32_t n) {
    const TFeatureVERLAU p = ReadFeatureVERLAU(n);
    if (IsReliefLogicInactive(p.Logic)) return; // inactive objects add nothing
    TScreenProgress progress;
    if (MergeReliefObject(n, p.Logic, progress).Found) return;
    // Only the grid of this very run may become the object's cache: a grid left by another object
    // or by a cancelled run is removed first.
    const Str255 last = WorkFile(kGeneratorGridFile);
    DeleteFileIfExists(last.view());
    std::vector<TVectorRecord> records;
    const Str255 selection = WorkFile(kVekAR1);
    if (ReadSelectionFile(selection.view(), records) != TGeneratorInputError::None) return;
    TGradientLists lists;
    SplitGradientRecords(records.data(), int32_t(records.size()), p.ReferenceHeight,
                         p.ContourHeight, lists);
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!lists.Reference.empty() && BeginReliefGenerator(header, grid)) {
        const TGeneratorInputError e = RasterizeGradientGrid(grid, lists, progress);
        if (e == TGeneratorInputError::None) {
            EndReliefGenerator(grid, 0, p.Logic, WorkGeneratorFiles(), progress);
        } else {
            FreeGeneratorGrid(grid);
            if (e == TGeneratorInputError::Cancelled) {
                PendingErrorCode = Code(ErrorCode::Cancelled);
                return;
            }
        }
    }
    KeepFeatureReliefBackup(n);
}

} // namespace vumo
