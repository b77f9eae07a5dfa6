// The scan settings of the parameter file (group 8) and the running scan globals, and the test
// whether a scan bitmap is there: shared by the picture mode and the relief slicing, which both
// work on the scan bitmap "Scan0.TMP".
#pragma once

namespace vumo {

// Group 8 into the scan globals; a width of 0 deletes a stale scan bitmap file. A resolution the
// settings dialog would not allow (0 among them) becomes the default and is stored.
void LoadScanSettings();
// The scan globals into the first five fields of group 8 (the others as they are).
void WriteBackScanSettings();
// True when the scan bitmap file holds more than 3 bytes and the bitmap is more than 4 pixels
// wide and high.
bool ScanBitmapPresent();

} // namespace vumo
