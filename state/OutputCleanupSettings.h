// Parameter group 23: the clean-up of paths. The export helper keeps its point-merging tolerance
// and corner-rounding radius here, the thinning of paths (command 8800) its resolution, minimum
// point count and size and whether it closes paths; the smoothing of contours (command 642) its
// resolution, mode and whether it joins and sorts the paths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TOutputCleanupSettings {
    static constexpr int16_t kGroup = 23;

    float Resolution;     // dots per inch, 100 .. 500000
    float MergeTolerance; // mm, 0.001 .. 10
    float MinimumPoints;  // of a path, 1 .. 100
    float MinimumSize;    // mm, of a clockwise path, 0.0005 .. 1
    uint8_t ClosePaths;   // 1 yes, 0 no
    uint8_t Reserved17[4];
    float CornerRadius; // mm, 0.001 .. 10
    uint8_t SmoothMode; // 0 .. 3
    uint8_t Reserved26;
    char SmoothSortPaths; // 'J' or 'N'
};
using TSmoothContourSettings = TOutputCleanupSettings;
#pragma pack(pop)
static_assert(sizeof(TOutputCleanupSettings) == 28, "parameter group 23 is 28 bytes");
static_assert(offsetof(TOutputCleanupSettings, MergeTolerance) == 4);
static_assert(offsetof(TOutputCleanupSettings, MinimumSize) == 12);
static_assert(offsetof(TOutputCleanupSettings, ClosePaths) == 16);
static_assert(offsetof(TOutputCleanupSettings, CornerRadius) == 21);
static_assert(offsetof(TOutputCleanupSettings, SmoothMode) == 25);
static_assert(offsetof(TOutputCleanupSettings, SmoothSortPaths) == 27);

} // namespace vumo
