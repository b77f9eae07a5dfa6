// Relief files cut at a few heights into scan bitmaps, and the slices traced by every contour type.
#include "fuzz/ReliefSeeds.h"
#include "relief/core/ReliefSlicing.h"

namespace vumo::fuzz::relief_slicing {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRL", data, size);
    TNoProgress none;
    TReliefSlice slice;
    for (const float level : {-1.5f, 0.0f, 2.0f})
        for (const bool absolute : {true, false}) {
            if (SliceReliefFile("FUZZ.HRL", "Scan0.TMP", absolute, level, none, slice) !=
                TReliefSliceError::None)
                continue;
            for (int16_t type = 0; type <= 2; ++type) {
                TReliefTraceRequest r;
                r.Bitmap = "Scan0.TMP";
                r.Swap = "Scan1.TMP";
                r.Output = "FUZZ.VEK";
                r.Work1 = "FUZZ1.VEK";
                r.Work2 = "FUZZ2.VEK";
                r.ContourType = type;
                r.OffsetX = slice.Header.OriginX - slice.Header.PitchX;
                r.OffsetY = slice.Header.OriginY - 2 * slice.Header.PitchY;
                // A slice of a huge relief is traced within the memory a run may count on.
                r.FreeMemory = 64 << 20;
                TraceReliefSlice(slice, r, none);
            }
        }
}

std::vector<TSeed> Seeds() {
    return DomeReliefSeeds();
}

VUMO_FUZZ_TARGET(relief_slicing)

} // namespace vumo::fuzz::relief_slicing
