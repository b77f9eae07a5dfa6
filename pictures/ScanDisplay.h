// The scan bitmap in the view (view kind 12): its settings, the test whether one is there, its
// extents, the picking of a window on it, and its display at an integer zoom.
#pragma once

#include "state/VecRecords.h"
#include "vectordata/ScanSettingsFile.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The pixel size p of the scan bitmap in mm.
float ScanPixelSize();
// The view extents of the scan bitmap: (0, 0) and (ScanWidth * p, ScanHeight * p).
void ScanBitmapExtents(TH2RRecord& first, TH2RRecord& second);
// coordinate := p * clamp(round(coordinate / p), 0, limit).
void SnapToScanPixel(float& coordinate, int32_t limit, float p);
// The user picks a window on the bitmap, its corners snapped to pixels (lower left, upper
// right); false unless it has an area.
bool InputScanWindow(TH2RRecord (&window)[2]);

// The zoom for a magnification m (screen pixels per scan pixel): an enlargement of 1 .. 6 or 8,
// or a reduction of 2 .. 141; sets the view's scale.
void SetScanZoom(float m);
// Shows the whole bitmap (at most enlarged 4 times).
void FitScanBitmap();
// Shows the part of the bitmap in the world window (lower left, upper right).
void ShowScanWindow(TH2RRecord first, TH2RRecord second);
// ShowScanWindow with the view's current window: the redraw of view kind 12.
void RedrawScanView();
// true: the user picks a window and it is shown; false: the view shows three times as much.
void ZoomScanView(bool zoomIn);
// Draws rows of the scan bitmap file into the view from byte column firstByte, the row above
// bottomRow lying on the view's bottom, enlarged or reduced by n.
void DrawScanBitmap(int32_t firstByte, int32_t bottomRow, int32_t n, bool reduce);
// Shows a picture of w x h pixels from the scan bitmap file reduced to fit the screen.
void ShowFullScanBitmap(int32_t w, int32_t h);
void DrawScanRowsFromFile(int32_t w, int32_t h);
// Shows one row (index from the top) of a picture at the current zoom, while it is read.
void DrawPictureRowScaled(const uint8_t* row, int32_t index, int32_t bytes);
// Draws the pixels of source (bytes bytes from byte firstByte on) at the view's left edge on the
// screen row, through the line buffer (a raster header and its pixels).
void DrawScanRow(int32_t firstByte, int32_t screenRow, int32_t bytes,
                 std::vector<uint8_t>& lineBuffer, const uint8_t* source);
// The zoom in the coordinate field of the status bar: "1/n" reducing, "n" enlarging.
void ShowScanZoom(int32_t n, bool reduce);
// The line buffer of a screen line of width pixels: header and pixels, all light.
void PrepareScanLineBuffer(int32_t width);
// The view's redraw of view kind 12 and its extents call into this module.
void InstallScanViewDrawing();

} // namespace vumo
