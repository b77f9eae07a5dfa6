/*
 * Carries the scan settings between their stored group and the globals in ScanState, and judges
 * from those globals and the bitmap file's size whether a usable scan is there. Loading repairs
 * values outside the limits before they reach the globals and stores the repaired group. Writing
 * back reads the group again first, so that fields it does not set survive. The presence test
 * reads no settings itself, so ScanState must be filled before it is called.
 */
#include "vectordata/ScanSettingsFile.h"

#include "platform/FileUtils.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

namespace vumo {

void LoadScanSettings() {
    TScanSettings s = ReadGroup<TScanSettings>();
    bool repaired = false;
    // A resolution the dialog does not allow would divide by zero in the pixel size.
    if (s.Resolution < kMinScanResolution || s.Resolution > kMaxScanResolution) {
        s.Resolution = kDefaultScanResolution;
        repaired = true;
    }
    // Dimensions the bitmap cannot have leave no bitmap to go with them.
    if (s.Width < 0 || s.Width > kMaxScanPixels || s.Height < 0 || s.Height > kMaxScanPixels) {
        // One bad side clears both: with a width of 800 and a height of -1, the zero width makes
        // the last step delete the bitmap file.
        s.Width = s.Height = 0;
        repaired = true;
    }
    ScanState.ScanWidth = s.Width;
    ScanState.ScanHeight = s.Height;
    ScanState.ScanResolution = s.Resolution;
    ScanState.ScanTraceStyle = s.ScanTraceStyle;
    ScanState.ScanTraceOption = s.ScanTraceOption;
    if (repaired) WriteGroup(s);
    if (s.Width == 0) DeleteFileIfExists(WorkFile(kScanBitmapFile).view());
}

void WriteBackScanSettings() {
    TScanSettings s = ReadGroup<TScanSettings>();
    s.Width = ScanState.ScanWidth;
    s.Height = ScanState.ScanHeight;
    s.Resolution = ScanState.ScanResolution >= kMinScanResolution &&
                           ScanState.ScanResolution <= kMaxScanResolution
                       ? ScanState.ScanResolution
                       : kDefaultScanResolution;
    s.ScanTraceStyle = ScanState.ScanTraceStyle;
    s.ScanTraceOption = ScanState.ScanTraceOption;
    WriteGroup(s);
}

bool ScanBitmapPresent() {
    return FileSizeBytes(WorkFile(kScanBitmapFile).view()) > 3 && ScanState.ScanWidth > 4 &&
           ScanState.ScanHeight > 4;
}

} // namespace vumo
