// The editing and morphology commands of the picture mode: they change the scan bitmap in its
// work file and keep the scan settings in step. Each does nothing without a scan bitmap.
#pragma once

#include <cstdint>

namespace vumo {

// ---- Editing
void EditScanPixels();             // 8210: set and clear single pixels with the mouse
void FillScanWindow(int16_t mode); // 8211 (mode 1, set) and 8212 (mode 2, clear) a window
void CropScanBitmap();             // 8213: cut the bitmap down to a window
void InvertScanCommand();          // 8214: invert after a question
void InvertScanBitmap();           // inverts the bitmap, no question

// ---- Morphology
void ErodeScanBitmap();             // 8205
void ThinScanCommand();             // 8206: one thinning pass after a question
void OutlineScanBitmap();           // 8207
void DilateScanCommand();           // 8215
void SmoothScanMenu();              // 8217: smoothing, doubling, or both
void EditScanPolygon(int16_t mode); // 8218 (0 clear), 8219 (1 set), 8220 (2 invert)
void ThinScanRepeated();            // 8221: 1 to 10 thinning passes

// The passes without questions or redraw, for the commands that run them directly.
void DilateScanBitmap();
void ThinScanBitmap();
void SmoothScanBitmap();
void DoubleScanBitmap();

} // namespace vumo
