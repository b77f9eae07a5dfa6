/*
 * Draws the scan bitmap into the view, enlarged or reduced by a whole number. Fitting, window and
 * zoom calls choose the factor with SetScanZoom, set the view's origin and window, and let
 * DrawScanBitmap read the rows from the scan file; DrawScanRow turns the bits of each into palette
 * pixels in the shared ScanLineBuffer. A second path, from ShowFullScanBitmap to
 * DrawPictureRowScaled, draws a preview from the top down. Both paths keep their factor in
 * ScanView.ScanZoom and ScanZoomReduce, so the one used last decides what these hold.
 */
#include "pictures/ScanDisplay.h"

#include "kernel/scan/ScanBitmap.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HPointInput.h"
#include "platform/Rounding.h"
#include "platform/ViewHooks.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vumo {
namespace {

// Palette indices of a dark and a light scan pixel.
constexpr uint8_t kDarkPixel = 18;
constexpr uint8_t kLightPixel = 25;
// The smallest magnification: a reduction of 141.
constexpr float kSmallestMagnification = 0.0071425f;

// The viewport holds left, top, right and bottom as inclusive screen pixels, so its full width is
// right - left + 1.
int16_t Left() {
    return View.ViewPort[0];
}
int16_t Top() {
    return View.ViewPort[1];
}
int16_t Right() {
    return View.ViewPort[2];
}
int16_t Bottom() {
    return View.ViewPort[3];
}

// Gives 0 for a buffer too short to hold a header, which the callers take as not yet prepared. The
// header is copied out because the byte buffer promises no alignment for it.
int32_t LineWidth(const std::vector<uint8_t>& buffer) {
    if (buffer.size() < sizeof(TRasterHeader)) return 0;
    TRasterHeader h;
    std::memcpy(&h, buffer.data(), sizeof h);
    return h.Width;
}

// The bytes of a row, every bit made n bits.
std::vector<uint8_t> ExpandedBits(const uint8_t* row, int32_t bytes, int32_t n) {
    // Pixel x fills the pixels x * n to x * n + n - 1: with n = 3, pixel 2 sets 6, 7 and 8.
    std::vector<uint8_t> out(static_cast<size_t>(bytes) * static_cast<size_t>(n), 0);
    for (int32_t x = 0; x < bytes * 8; ++x)
        if (ScanPixel(row, x))
            for (int32_t k = 0; k < n; ++k) SetScanPixel(out.data(), x * n + k, true);
    return out;
}

// Every n-th pixel of a row of bytes bytes, into outBytes bytes.
std::vector<uint8_t> ReducedBits(const uint8_t* row, int32_t bytes, int32_t n, int32_t outBytes) {
    // Pixel k is taken from pixel k * n: with n = 4, pixel 5 comes from 20. Dark pixels between
    // the samples are dropped, and places beyond the end of the row stay light.
    std::vector<uint8_t> out(static_cast<size_t>(std::max(outBytes, 0)), 0);
    for (int32_t k = 0; k < outBytes * 8; ++k) {
        const int64_t x = int64_t{k} * n;
        if (x >= int64_t{bytes} * 8) break;
        if (ScanPixel(row, static_cast<int32_t>(x))) SetScanPixel(out.data(), k, true);
    }
    return out;
}

// Without a bitmap the box is left untouched and false is returned.
bool ScanExtentsHook(TAreaRect& box) {
    if (!ScanBitmapPresent()) return false;
    TH2RRecord a, b;
    ScanBitmapExtents(a, b);
    box = TAreaRect{{0, a.X, a.Y}, {0, b.X, b.Y}};
    return true;
}

// The view's window and scale follow the origin the zoom sets.
void SetScanViewWindow() {
    // Divides by the scale, so SetScanZoom and the new origin have to come first.
    View.ViewMaxX = static_cast<float>(Right() - Left()) / View.ViewScaleX + View.ViewOriginX;
    View.ViewMaxY = static_cast<float>(Bottom() - Top()) / View.ViewScaleY + View.ViewOriginY;
    View.ViewWindow =
        TAreaRect{{0, View.ViewOriginX, View.ViewOriginY}, {0, View.ViewMaxX, View.ViewMaxY}};
}

} // namespace

float ScanPixelSize() {
    return ScanPixelSizeFor(ScanState.ScanResolution);
}

void ScanBitmapExtents(TH2RRecord& first, TH2RRecord& second) {
    const float p = ScanPixelSize();
    first = TH2RRecord{0, 0.0f, 0.0f};
    second = TH2RRecord{0, static_cast<float>(ScanState.ScanWidth) * p,
                        static_cast<float>(ScanState.ScanHeight) * p};
}

void SnapToScanPixel(float& coordinate, int32_t limit, float p) {
    if (!(p > 0)) return;
    const int32_t n = RoundedWithin(static_cast<double>(coordinate) / p, kMaxScanPixels + 1);
    coordinate = p * static_cast<float>(std::clamp(n, 0, std::max(limit, 0)));
}

bool InputScanWindow(TH2RRecord (&window)[2]) {
    uint8_t accepted = 0;
    InputPointByMouse(window, accepted);
    if (!accepted) return false;
    // The rubber band stays drawn in exclusive-or: drawn again it goes, and the snapped one
    // takes its place.
    DrawInputRectangle(window[0], window[1]);
    const float p = ScanPixelSize();
    // The records are packed: their fields are snapped through copies.
    for (TH2RRecord& corner : window) {
        float x = corner.X, y = corner.Y;
        SnapToScanPixel(x, ScanState.ScanWidth, p);
        SnapToScanPixel(y, ScanState.ScanHeight, p);
        corner.X = x;
        corner.Y = y;
    }
    SetDrawModeColour(7, 12);
    DrawInputRectangle(window[0], window[1]);
    ResetDrawMode();
    // Snapping can close a small window to no extent at all; such a window is refused although it
    // was drawn.
    return window[1].X > window[0].X && window[1].Y > window[0].Y;
}

void SetScanZoom(float m) {
    double s;
    // Written as a negation so that NaN comes here too; NaN and infinity then both end at the
    // largest enlargement, 8.
    if (!(m < 1)) {
        ScanView.ScanZoomReduce = 0;
        int32_t zoom = std::isfinite(m) ? RoundedWithin(m, 8) : 8;
        zoom = std::clamp(zoom, 1, 8);
        // There is no enlargement of 7, so the factors are 1 to 6 and 8.
        if (zoom == 7) zoom = 6;
        ScanView.ScanZoom = zoom;
        s = zoom;
    } else {
        if (m < kSmallestMagnification) m = kSmallestMagnification;
        ScanView.ScanZoomReduce = 1;
        // Cutting off and adding 1 makes the reduction stronger than asked, so the wanted area
        // fits: 0.4 gives 2.5, then 2, then 3, and exactly 0.5 gives 3 as well. The smallest
        // magnification ends at 141, and the factor is never below 2.
        ScanView.ScanZoom = static_cast<int32_t>(1.0f / m) + 1;
        s = 1.0 / ScanView.ScanZoom;
    }
    // Screen pixels per unit of the drawing: an enlargement of 3 with a pixel size of 0.1 gives a
    // scale of 30.
    View.ViewScaleX = View.ViewScaleY = static_cast<float>(s / ScanPixelSize());
    Params.ViewScaleX = View.ViewScaleX;
}

void FitScanBitmap() {
    if (!ScanBitmapPresent()) {
        DrawViewBackground();
        return;
    }
    // The tighter side decides, and 4 is the most a small picture is enlarged. For 1600 x 2400
    // pixels in a viewport of 800 x 600 the ratios are 0.5 and 0.25, and 0.25 leads to a reduction
    // of 5.
    const float m = std::min(
        {static_cast<float>(Bottom() - Top() + 1) / static_cast<float>(ScanState.ScanHeight),
         static_cast<float>(Right() - Left() + 1) / static_cast<float>(ScanState.ScanWidth), 4.0f});
    SetScanZoom(m);
    View.ViewOriginX = View.ViewOriginY = 0.0f;
    SetScanViewWindow();
    DrawViewBackground();
    ShowScanZoom(ScanView.ScanZoom, ScanView.ScanZoomReduce != 0);
    DrawScanBitmap(0, ScanState.ScanHeight, ScanView.ScanZoom, ScanView.ScanZoomReduce != 0);
}

// Shows the window between two corners given in drawing units; the first is the one with the
// smaller coordinates. The shown part can be larger than asked, since the factor is a whole number
// and the origin is moved to a byte boundary.
void ShowScanWindow(TH2RRecord first, TH2RRecord second) {
    const float p = ScanPixelSize();
    float x1 = first.X, y1 = first.Y, x2 = second.X, y2 = second.Y;
    // Holds the origin at least 10 pixels inside the far edges, so that part of the picture stays
    // in view.
    x1 = std::min(x1, static_cast<float>(ScanState.ScanWidth - 10) * p);
    y1 = std::min(y1, static_cast<float>(ScanState.ScanHeight - 10) * p);
    // A window that begins before the picture is shifted and keeps its width: -2 to 6 becomes 0 to
    // 8. One that lies wholly outside leaves the view as it is.
    if (x1 < 0) {
        if (x2 < 0) return;
        x2 -= x1;
        x1 = 0;
    }
    if (y1 < 0) {
        if (y2 < 0) return;
        y2 -= y1;
        y1 = 0;
    }
    // A window without extent on a side asks for the largest enlargement.
    const float across = static_cast<float>(Right() - Left() + 1),
                down = static_cast<float>(Bottom() - Top() + 1);
    const float mx = x2 > x1 ? p * across / (x2 - x1) : 8.0f;
    const float my = y2 > y1 ? p * down / (y2 - y1) : 8.0f;
    SetScanZoom(std::min(mx, my));
    // Across, the origin goes to a multiple of 8 pixels, because DrawScanBitmap starts at a whole
    // byte: pixel 21 becomes 24. Upwards single rows are enough.
    View.ViewOriginX = 8 * p * static_cast<float>(RoundEven(x1 / p / 8));
    View.ViewOriginY = p * static_cast<float>(RoundEven(y1 / p));
    SetScanViewWindow();
    DrawViewBackground();
    ShowScanZoom(ScanView.ScanZoom, ScanView.ScanZoomReduce != 0);
    // Coordinates count up from the bottom edge, file rows down from the top: with 1000 rows and
    // an origin 200 rows up, bottomRow is 800 and row 799 is the lowest one drawn.
    DrawScanBitmap(static_cast<int32_t>(RoundEven(View.ViewOriginX / p)) / 8,
                   ScanState.ScanHeight - static_cast<int32_t>(RoundEven(View.ViewOriginY / p)),
                   ScanView.ScanZoom, ScanView.ScanZoomReduce != 0);
}

// The factor is worked out again from the window and comes out the same. The window spans right -
// left pixels but is measured against one more: with 800 columns a reduction of 5 gives 1 / m =
// 4.99, which is cut to 4 and raised to 5.
void RedrawScanView() {
    if (!ScanBitmapPresent()) return;
    ShowScanWindow(TH2RRecord{0, View.ViewOriginX, View.ViewOriginY},
                   TH2RRecord{0, View.ViewMaxX, View.ViewMaxY});
}

void ZoomScanView(bool zoomIn) {
    if (zoomIn) {
        TH2RRecord window[2];
        if (InputScanWindow(window)) ShowScanWindow(window[0], window[1]);
        return;
    }
    // Zooming out asks for a window three times as wide and high about the same centre, so a
    // reduction of 2 becomes 6.
    const float cx = (View.ViewOriginX + View.ViewMaxX) / 2,
                cy = (View.ViewOriginY + View.ViewMaxY) / 2;
    const float w = View.ViewMaxX - View.ViewOriginX, h = View.ViewMaxY - View.ViewOriginY;
    ShowScanWindow(TH2RRecord{0, cx - 1.5f * w, cy - 1.5f * h},
                   TH2RRecord{0, cx + 1.5f * w, cy + 1.5f * h});
}

void PrepareScanLineBuffer(int32_t width) {
    // The header holds the width in 16 bits, so larger values are cut and negative ones become 0.
    width = std::clamp(width, 0, 32767);
    // Rows are padded to a multiple of 4 bytes: a width of 801 takes 804.
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    ScanView.ScanLineBuffer.assign(sizeof(TRasterHeader) + stride, kLightPixel);
    const TRasterHeader h{static_cast<uint16_t>(width), 1};
    std::memcpy(ScanView.ScanLineBuffer.data(), &h, sizeof h);
}

// The width comes from the header in lineBuffer, and columns past the end of the source are
// painted light. Rows outside the viewport are dropped here, so the callers need not clip. The
// count in bytes runs from the start of source, not from firstByte.
void DrawScanRow(int32_t firstByte, int32_t screenRow, int32_t bytes,
                 std::vector<uint8_t>& lineBuffer, const uint8_t* source) {
    if (screenRow < Top() || screenRow > Bottom()) return;
    const int32_t width = LineWidth(lineBuffer);
    if (width <= 0) return;
    uint8_t* pixels = lineBuffer.data() + sizeof(TRasterHeader);
    const uint8_t* row = source + std::max(firstByte, 0);
    const int32_t have = std::max(bytes - std::max(firstByte, 0), 0) * 8;
    for (int32_t x = 0; x < width; ++x)
        pixels[x] = x < have && ScanPixel(row, x) ? kDarkPixel : kLightPixel;
    DrawRaster8(Left(), Clamp16(screenRow), lineBuffer.data());
}

// Rows are placed where the view's transform puts them (the view's bottom edge is the lower
// edge of row bottomRow - 1), so that paths drawn over the bitmap lie on its pixels.
void DrawScanBitmap(int32_t firstByte, int32_t bottomRow, int32_t n, bool reduce) {
    const int32_t B = ScanRowBytes(ScanState.ScanWidth);
    if (B <= 0) return;
    TScanRowFile<CheckedIo> file(B);
    if (!file.Open(WorkFile(kScanBitmapFile).view())) {
        CheckIOResult();
        return;
    }
    n = std::max(n, 1);
    // A reduction by 1 is the same as an enlargement by 1 and takes that branch.
    reduce = reduce && n >= 2;
    const int32_t top = Top(), bottom = Bottom(), across = Right() - Left();
    const int32_t R = bottom - top + 1;
    const int32_t rb = std::min(bottomRow, ScanState.ScanHeight);
    firstByte = std::clamp(firstByte, 0, B);
    // The bytes of a row right of the first column.
    const int32_t A = B - firstByte;
    // Leaves out the padding bits at the end of a row: a width of 21 with firstByte 1 leaves 13
    // pixels.
    const int32_t rest = ScanState.ScanWidth - 8 * firstByte;
    std::vector<uint8_t> row(static_cast<size_t>(B));
    std::vector<uint8_t>& line = ScanView.ScanLineBuffer;
    ScanView.ScanTopRow = bottom + 1;
    if (!reduce) {
        // Row r covers the n screen rows from bottom - n * (rb - r) on.
        PrepareScanLineBuffer(std::min(n * rest, across + 1));
        // Enough bytes to fill the viewport, with a little over: for across = 799 and n = 3 these
        // are 34 bytes, or 816 screen pixels. The line buffer's width cuts the rest.
        const int32_t count = std::min(across / n / 8 + 1, A);
        // Only as many rows as fit, rounded up: 600 screen rows at n = 4 take 150. A row partly
        // above the viewport is clipped in DrawScanRow.
        const int32_t first = std::max(0, rb - (R + n - 1) / n);
        ScanView.ScanTopRow = bottom - n * (rb - first);
        for (int32_t r = first; r < rb; ++r) {
            if (!file.ReadRow(r, row.data())) break;
            const std::vector<uint8_t> wide = ExpandedBits(row.data() + firstByte, count, n);
            const int32_t y = bottom - n * (rb - r);
            for (int32_t k = 0; k < n; ++k)
                DrawScanRow(0, y + k, static_cast<int32_t>(wide.size()), line, wide.data());
        }
    } else {
        // Every n-th row from row 0, on the screen row its lower part falls on; every n-th
        // pixel of it.
        const int32_t width = std::min(rest / n, across);
        PrepareScanLineBuffer(width);
        const int32_t count = (width + 7) / 8;
        const int32_t lowest = std::max(0, rb - R * n);
        // Rounded up to a multiple of n, so the same rows are sampled wherever the view lies:
        // lowest 203 with n = 5 starts at 205.
        const int32_t first = (lowest + n - 1) / n * n;
        ScanView.ScanTopRow = bottom - (rb - first + n - 1) / n;
        for (int32_t r = first; r < rb; r += n) {
            if (!file.ReadRow(r, row.data())) break;
            const std::vector<uint8_t> narrow = ReducedBits(row.data() + firstByte, A, n, count);
            DrawScanRow(0, bottom - (rb - r + n - 1) / n, static_cast<int32_t>(narrow.size()), line,
                        narrow.data());
        }
    }
    file.Close();
}

// Chooses one factor for both directions, the larger of the two needed. With 100 view bytes and
// 500 view rows, 3200 x 1200 pixels need 4 across and 3 down, so the reduction is 4. View sizes
// already set are kept; only missing ones are filled in.
void ShowFullScanBitmap(int32_t w, int32_t h) {
    if (ScanView.ScanViewBytes <= 0) ScanView.ScanViewBytes = (Right() - Left() + 1) / 8;
    if (ScanView.ScanViewRows <= 0) ScanView.ScanViewRows = Win.ScreenMaxY + 1;
    const int32_t bytes = w / 8;
    int32_t H = bytes / std::max(ScanView.ScanViewBytes, 1);
    if (bytes % std::max(ScanView.ScanViewBytes, 1)) ++H;
    int32_t V = h / std::max(ScanView.ScanViewRows, 1);
    if (V != 0) ++V;
    const int32_t n = std::max(H, V);
    ScanView.ScanZoom = n < 2 ? 1 : n;
    ScanView.ScanZoomReduce = n < 2 ? 0 : 1;
    // DrawScanRowsFromFile and DrawPictureRowScaled read these fields, so they are set before the
    // drawing starts.
    ScanView.ScanTopRow = 0;
    ScanView.ScanPreviewRow = Top();
    PrepareScanLineBuffer(ScanView.ScanViewBytes * 8 - 1);
    DrawScanRowsFromFile(w, h);
}

void DrawScanRowsFromFile(int32_t w, int32_t h) {
    // The row length in the file is taken as w / 8, so w has to be the width of a stored row in
    // whole bytes.
    const int32_t bytes = w / 8;
    if (bytes <= 0) return;
    TScanRowFile<CheckedIo> file(bytes);
    if (!file.Open(WorkFile(kScanBitmapFile).view())) {
        CheckIOResult();
        return;
    }
    const int32_t n = std::max(ScanView.ScanZoom, 1);
    // The number of file rows that fill the preview: 500 view rows take 2000 at a reduction of 4,
    // but 125 at an enlargement of 4.
    const int32_t rows =
        ScanView.ScanZoomReduce ? ScanView.ScanViewRows * n : (ScanView.ScanViewRows + n - 1) / n;
    const int32_t last = std::min(h - ScanView.ScanTopRow, rows);
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    file.SeekRow(ScanView.ScanTopRow);
    for (int32_t i = 0; i < last; ++i) {
        if (!file.ReadNextRow(row.data())) break;
        DrawPictureRowScaled(row.data(), i, bytes);
    }
    file.Close();
}

// Draws one row of the preview; index counts from the first row shown, which lies on
// ScanPreviewRow. It relies on the factor and view sizes in ScanView, but prepares the line buffer
// itself when that has no width yet.
void DrawPictureRowScaled(const uint8_t* row, int32_t index, int32_t bytes) {
    const int32_t n = std::max(ScanView.ScanZoom, 1);
    std::vector<uint8_t>& line = ScanView.ScanLineBuffer;
    if (LineWidth(line) <= 0) PrepareScanLineBuffer(ScanView.ScanViewBytes * 8 - 1);
    const int32_t top = ScanView.ScanPreviewRow;
    if (ScanView.ScanZoomReduce) {
        // Only every n-th row is drawn: with n = 4, index 8 lands two rows below the top and 9 to
        // 11 are skipped.
        if (index % n != 0) return;
        const int32_t outBytes = std::min(ScanView.ScanViewBytes, (bytes * 8 / n + 7) / 8);
        const std::vector<uint8_t> narrow = ReducedBits(row, bytes, n, outBytes);
        DrawScanRow(0, index / n + top, outBytes, line, narrow.data());
        return;
    }
    // Rows that would start below the preview are skipped; the product is formed in 64 bits so
    // that it cannot overflow.
    if (int64_t{index} * n >= ScanView.ScanViewRows) return;
    if (n == 1) {
        DrawScanRow(0, index + top, std::min(ScanView.ScanViewBytes, bytes), line, row);
        return;
    }
    const int32_t count = std::min((ScanView.ScanViewBytes + n - 1) / n, bytes);
    const std::vector<uint8_t> wide = ExpandedBits(row, count, n);
    for (int32_t k = 0; k < n; ++k)
        DrawScanRow(0, index * n + k + top, static_cast<int32_t>(wide.size()), line, wide.data());
}

// Writes a reduction of 5 as 1/5 and an enlargement of 4 as 4, at the top of the side panel.
void ShowScanZoom(int32_t n, bool reduce) {
    DrawCoordinateBox(false);
    ResetDrawMode();
    SetColour(274);
    const Str255 text = reduce ? Str255("1/") + std::to_string(n) : Str255(std::to_string(n));
    DrawTextSmall(Clamp16(ScreenLayout.SidePanelLeft + 8),
                  Clamp16(FrameAreas.SidePanelArea.top + 4), text);
}

// Connects the scan view to the general view code, which reaches the redraw and the extents
// through these two hooks.
void InstallScanViewDrawing() {
    ViewHooks.ScanBackground = RedrawScanView;
    ViewHooks.ScanExtents = ScanExtentsHook;
}

} // namespace vumo
