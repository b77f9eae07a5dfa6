// The scan bitmap in the view (view kind 12): its settings, the test whether one is there, its
// extents, the picking of a window on it, and its display at an integer zoom.
#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace vumo {

// Group 8 into the scan globals; a width of 0 deletes a stale scan bitmap file.
void LoadScanSettings();
// The scan globals into the first five fields of group 8.
void WriteBackScanSettings();
// True when the scan bitmap file holds more than 3 bytes and the bitmap is more than 4 pixels
// wide and high.
bool ScanBitmapPresent();
// The pixel size p of the scan bitmap in mm.
float ScanPixelSize();
// The view extents of the scan bitmap: (0, 0) and (ScanWidth * p, ScanHeight * p).
void ScanBitmapExtents(TPointD& first, TPointD& second);
// coordinate := p * clamp(round(coordinate / p), 0, limit).
void SnapToScanPixel(double& coordinate, int32_t limit, float p);
// The user picks a window on the bitmap, snapped to its pixels; false unless it has an area.
bool InputScanWindow(TPointD& first, TPointD& second);

void SetScanZoom(float magnification);
void FitScanBitmap();
void ShowScanWindow(TPointD first, TPointD second);
void RedrawScanView();
void ZoomScanView(bool zoomIn);
void DrawScanBitmap(int32_t firstByte, int32_t bottomRow, int32_t n, bool reduce);
void ShowFullScanBitmap(int32_t w, int32_t h);
void DrawScanRowsFromFile(int32_t w, int32_t h);
void DrawPictureRowScaled(const uint8_t* row, int32_t index, int32_t bytes);
void DrawScanRow(int32_t firstByte, int32_t screenRow, int32_t bytes, uint8_t* lineBuffer,
                 const uint8_t* source);
void ShowScanZoom(int32_t n, bool reduce);

} // namespace vumo
