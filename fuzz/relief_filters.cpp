// Relief files of either kind through the filters and transforms: smoothing, doubling, refining,
// spikes, median, arc limit and range scan from file to file, the mirrors, turns, cut-outs and
// border, resampling and tilting of the loaded grid, the background combinations, the shifted
// copy, the emboss difference, volume and area, the pasted area, the range and the draft floor,
// the tilt of a relief file into a generator grid, the height slab with its occupied area and the
// groove lines.
#include "fuzz/ReliefSeeds.h"
#include "relief/core/ReliefDifference.h"
#include "relief/core/ReliefFilters.h"
#include "relief/core/ReliefGrooves.h"
#include "relief/core/ReliefMeasure.h"
#include "relief/core/ReliefSlabs.h"
#include "relief/core/ReliefTilt.h"
#include "relief/core/ReliefTransforms.h"

#include <cstdlib>

namespace vumo::fuzz::relief_filters {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRL", data, size);
    TNoProgress none;
    SmoothReliefFile("FUZZ.HRL", "FUZZ2.HRL", 7, none);
    DoubleReliefResolution("FUZZ.HRL", "FUZZ2.HRL", none);
    RefineReliefFile("FUZZ.HRL", "FUZZ2.HRL", 5, none);
    RemoveReliefSpikes("FUZZ.HRL", "FUZZ2.HRL", 0.1f, none);
    MedianFilterReliefFile("FUZZ.HRL", "FUZZ2.HRL", none);
    CircleLimitReliefFile("FUZZ.HRL", "FUZZ2.HRL", 1.5f, none);
    for (TReliefTransform t : {TReliefTransform::MirrorX, TReliefTransform::MirrorY,
                               TReliefTransform::Invert, TReliefTransform::InvertMirrorX})
        TransformReliefFile("FUZZ.HRL", "FUZZ2.HRL", t, none);
    RotateReliefFile("FUZZ.HRL", "FUZZ2.HRL", true, none);
    CutOutReliefRect("FUZZ.HRL", "FUZZ2.HRL", {1, 1, 3, 4}, true, true);
    AddReliefBorder(TBorderMode::ExtendEdges, "FUZZ.HRL", "FUZZ2.HRL", 1.0f, 0.5f);
    const TVectorRecord square[] = {
        {11, 0.3f, 0.3f, 0}, {10, 2.2f, 0.4f, 0}, {10, 2.1f, 2.3f, 0}, {10, 0.3f, 0.3f, 0}};
    const TExtentsPairH2R bounds{{1, 0.3f, 0.3f}, {5, 2.2f, 2.3f}};
    CutOutReliefRegion("FUZZ.HRL", "FUZZ2.HRL", square, 4, true, bounds, none);
    TReliefGrid grid;
    if (LoadAnyReliefGrid("FUZZ.HRL", grid) == TReliefLoadError::None) {
        TReliefGrid tilted = grid;
        TiltReliefGrid(grid, tilted, true, 0.7f, -0.4f, none);
        ResampleReliefXY(grid, 0.4f);
    }
    PutFile("FUZZ3.HRL", data, size);
    RescanReliefRange("FUZZ3.HRL");
    for (TBackgroundMode m :
         {TBackgroundMode::Difference, TBackgroundMode::Sum, TBackgroundMode::Doubled})
        CombineWithBackgroundRelief("FUZZ.HRL", "FUZZ3.HRL", "FUZZ2.HRL", m, none);
    ShiftReliefCopy("FUZZ.HRL", "FUZZ2.HRL", 2, 2, none);
    SubtractSmoothedRelief("FUZZ.HRL", "FUZZ3.HRL", "FUZZ2.HRL", none);
    TReliefVolumeArea measure;
    ComputeReliefVolumeArea("FUZZ.HRL", measure, none);
    LowerReliefFloor("FUZZ.HRL", "FUZZ2.HRL", 1.5f, none);
    PasteReliefArea("FUZZ3.HRL", "FUZZ.HRL", {1, 1, 6, 5});
    UpdateReliefMinMax("FUZZ3.HRL");
    TGeneratorGrid tiltGrid;
    TiltReliefFileToGrid("FUZZ.HRL", 30, -20, tiltGrid, none);
    if (CutReliefHeightSlab("FUZZ.HRL", "FUZZ2.HRL", 2, 40, none) == TReliefKernelError::None) {
        TGridIndexBox area{};
        TReliefHeader header{};
        if (FindOccupiedArea("FUZZ2.HRL", area, none) && ReadReliefFileHeader("FUZZ2.HRL", header))
            WidenGridArea(header, area, 1.0f);
    }
    bool cancelled = false;
    DetectReliefGrooves("FUZZ.HRL", "FUZZ2.HRL", 1, none, cancelled);
}

std::vector<TSeed> Seeds() {
    return DomeReliefSeeds();
}

VUMO_FUZZ_TARGET(relief_filters)

} // namespace vumo::fuzz::relief_filters
