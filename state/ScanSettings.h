// The scan bitmap's settings: parameter group 8 (its size and resolution and the vectoriser's
// options), group 39 (the outside scan program), and the values the program holds while it runs:
// the bitmap's dimensions and trace options, and the state of its display in the view.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Parameter group 8.
struct TScanSettings {
    static constexpr int16_t kGroup = 8;

    int32_t Width;                 // 0: pixels per row, a multiple of 8
    int32_t Height;                // 4: rows
    int32_t Resolution;            // 8: dots per inch, 50 .. 9600
    uint8_t ScanTraceStyle;        // 12: 0 .. 4
    uint8_t ScanTraceOption;       // 13: 0 .. 4
    char RoundCorners;             // 14: 'J' or 'N'
    int32_t SmoothLevel;           // 15: 1 .. 200
    int32_t PassFractionChoice;    // 19: 1 .. 10
    int32_t CornerThresholdChoice; // 23: 1 .. 10
    int32_t ToleranceChoice;       // 27: 1 .. 10
};

// Parameter group 39: the path of the outside scan program (empty when none is set).
struct TScanProgramSettings {
    static constexpr int16_t kGroup = 39;

    Str255 ProgramPath;
};
#pragma pack(pop)
static_assert(sizeof(TScanSettings) == 31 && offsetof(TScanSettings, Resolution) == 8 &&
                  offsetof(TScanSettings, ScanTraceStyle) == 12 &&
                  offsetof(TScanSettings, RoundCorners) == 14 &&
                  offsetof(TScanSettings, SmoothLevel) == 15 &&
                  offsetof(TScanSettings, PassFractionChoice) == 19 &&
                  offsetof(TScanSettings, CornerThresholdChoice) == 23 &&
                  offsetof(TScanSettings, ToleranceChoice) == 27,
              "parameter group 8 is 31 bytes");
static_assert(sizeof(TScanProgramSettings) == 256, "parameter group 39 is 256 bytes");

// The resolution a scan takes when the group holds none that can be used.
inline constexpr int32_t kDefaultScanResolution = 300;
inline constexpr int32_t kMinScanResolution = 50;
inline constexpr int32_t kMaxScanResolution = 9600;
// The widest and highest scan bitmap the program keeps (the settings and the tracers count rows
// and pixels in 16 bits).
inline constexpr int32_t kMaxScanPixels = 65535;

// The first five fields of group 8, held while the program runs.
struct TScanState {
    int32_t ScanWidth = 0;
    int32_t ScanHeight = 0;
    int32_t ScanResolution = kDefaultScanResolution;
    uint8_t ScanTraceStyle = 0;
    uint8_t ScanTraceOption = 0;
    // Loaded by the vectorise dialog only.
    char ScanRoundCorners = 'N';
};
extern TScanState ScanState;

// The display of the scan bitmap in the view, valid while it is shown.
struct TScanViewState {
    // Zoom factor n.
    int32_t ScanZoom = 1;
    // 1: every n-th pixel of every n-th row is shown; 0: every pixel as n x n screen pixels.
    uint8_t ScanZoomReduce = 0;
    // Bytes of a bitmap row that fit across the graphic area.
    int32_t ScanViewBytes = 0;
    // Rows of the screen.
    int32_t ScanViewRows = 0;
    // Screen row at which drawing starts.
    int32_t ScanTopRow = 0;
    // Screen row of the first row of a picture shown while it is read.
    int32_t ScanPreviewRow = 0;
    // The line buffer of whoever draws while importing or vectorising: {width int16, height
    // int16, bytes}, ScanViewBytes * 4 + 4 bytes; empty when none is allocated.
    std::vector<uint8_t> ScanLineBuffer;
};
extern TScanViewState ScanView;

} // namespace vumo
