/*
 * Measures the free space between glyph pairs and turns it into kerning values. The left glyph is
 * drawn so that its advance ends just before x = 10 and is scanned leftwards row by row; the right
 * glyph is drawn from x = 10 and scanned rightwards. Both profiles are cut to a window that
 * depends on the glyph widths and go to KerningFromProfiles. Right profiles are kept per code,
 * while the left one is redone when the left character changes. Both entry functions select the
 * font file first, because AutoKernFont works on the engine's current font and writes the results
 * back to it after the loops.
 */
#include "fonts/import/AutoKern.h"

#include "fonts/import/ImportCommon.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_kerning.h"
#include "kernel/fonts/HZE_render.h"
#include "kernel/scan/VectorRaster.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vumo {

namespace {

constexpr float kWindowX1 = -3, kWindowY1 = -3.75f, kWindowX2 = 24, kWindowY2 = 12;
constexpr float kPixel = 0.1f;
constexpr int kMaxRows = 168;
// The largest value of the profile type, so that the later minimum with the window depth turns an
// empty row into a fully free one.
constexpr int16_t kNone = std::numeric_limits<int16_t>::max();
constexpr uint8_t kNoLeftCodes[] = {'!', ',', '.', '/', ':', ';', '=', '?'};

using TProfile = std::array<int16_t, kMaxRows>;

double Rnd(double x) {
    return RoundEven(x);
}

// The records of a glyph of the current font placed at x.
void RenderAt(uint8_t code, float x, TRecordArray& out) {
    FreeRecordArray(out);
    TGlyphPlacement pl;
    pl.Code = code;
    pl.X = x;
    pl.OutputArray = &out;
    RenderGlyph(pl);
}

// Per row the distance from column c10 to the nearest set pixel on one side (c10 included);
// kNone when the row is empty on that side.
void ScanRows(const TRasterCanvas& r, int c10, int rows, int step, TProfile& out) {
    // The raster bytes are spread over blocks: the byte index over the whole canvas picks the
    // block and the place in it. An empty block stands for cleared pixels.
    const auto byteAt = [&r](int row, int c) {
        const int64_t n = static_cast<int64_t>(row) * r.BytesPerRow + c / 8;
        const auto& block = r.Blocks[static_cast<size_t>(n / r.BlockSize)];
        return block.empty() ? uint8_t{0} : block[static_cast<size_t>(n % r.BlockSize)];
    };
    for (int row = 0; row < rows; ++row) {
        out[static_cast<size_t>(row)] = kNone;
        for (int c = c10; c >= 0 && c < r.Width; c += step) {
            // Whole empty bytes are passed at once.
            if (byteAt(row, c) == 0) {
                // Stops at the far edge of the byte, and the loop's own step then enters the next
                // one: going left from column 129, c becomes 128 and then 127.
                c = step > 0 ? (c / 8) * 8 + 7 : (c / 8) * 8;
                continue;
            }
            if (CanvasPixel(r, c, row)) {
                out[static_cast<size_t>(row)] = static_cast<int16_t>(std::abs(c - c10));
                break;
            }
        }
    }
}

} // namespace

// Example with d = 0.2, al = ar = 100, a gap sum of 100 and a smallest gap of 4 pixels: f = 0.5, g
// = 0.4, and the value is (0.1 - 0.2) * 10 = -1. The profiles must already be cut to their
// windows, otherwise empty rows would swamp the sum.
TKerningMeasure KerningFromProfiles(const int16_t* left, const int16_t* right, int rows, int32_t al,
                                    int32_t ar, double d) {
    TKerningMeasure m;
    int64_t sum = 0;
    int32_t smallest = std::numeric_limits<int32_t>::max();
    for (int row = 0; row < rows; ++row) {
        const int32_t gap = left[row] + right[row];
        sum += gap;
        smallest = std::min(smallest, gap);
    }
    if (rows <= 0) smallest = 0;
    // Without any area f is 1, which avoids the division by zero and drops the wanted distance
    // from the value.
    m.FreeFraction = al + ar > 0 ? static_cast<double>(sum) / static_cast<double>(al + ar) : 1.0;
    m.SmallestGap = smallest;
    const double g = smallest / 10.0, f = m.FreeFraction;
    m.Value = static_cast<int32_t>(Rnd(((1 - f) * d - Rnd(g * f * 10) / 10) * 10));
    return m;
}

void AutoKernFont(TEditorFont& font, bool display, int mode, float d) {
    (void)font;
    (void)display; // both callers kern without showing the pairs
    // Kept in hundredths in one byte, so 0.2 is stored as 20; AutoKernCommand divides by 100 to
    // propose it again.
    FontEngine.Header.KerningDistance =
        static_cast<uint8_t>(static_cast<int32_t>(Rnd(d * 100.0)) & 0xFF);
    TRasterCanvas raster;
    raster.Xmin = kWindowX1, raster.Ymin = kWindowY1, raster.Xmax = kWindowX2,
    raster.Ymax = kWindowY2;
    raster.PixelX = raster.PixelY = kPixel;
    raster.Mode = 1;
    InitRasterCanvas(raster);
    if (raster.Status != TCanvasStatus::Ready) return;
    // The dividing column: (10 + 3) * 10 - 1 = 129. Both scans start in it, so a gap of 0 means
    // ink in this very column.
    const int c10 = static_cast<int>(Rnd((10 - kWindowX1) * 10)) - 1;
    const int lastRow = std::min(static_cast<int>(Rnd((kWindowY2 - kWindowY1) * 10)) - 1,
                                 std::min(raster.Height, kMaxRows) - 1);
    const int rows = lastRow + 1;
    const int lastColumn = raster.Width - 1;
    const double p = 2.11 * d;
    if (mode == 1) ClearKerningTable();

    // The right side of a pair depends only on its right glyph: measured once per code.
    std::array<TProfile, 256> rightRaw{};
    std::array<bool, 256> rightDone{};
    TRecordArray recs;
    TProfile leftRaw{}, left{}, right{};
    int previousLeft = -1;
    double h = 0;
    int cl = 0;
    StartProgress(223);
    bool stop = false;
    for (int s = 33; s <= 255 && !stop; ++s) {
        StepProgress(s - 33);
        if (!GlyphExists(static_cast<uint8_t>(s))) continue;
        if (mode == 1 && std::find(std::begin(kNoLeftCodes), std::end(kNoLeftCodes), s) !=
                             std::end(kNoLeftCodes))
            continue;
        const double ws = Rnd(GetCharWidth(static_cast<uint8_t>(s)) * 10.0) / 10.0;
        if (ws <= 0) continue;
        for (int t = 33; t <= 255 && !stop; ++t) {
            if (!GlyphExists(static_cast<uint8_t>(t))) continue;
            // Tested before any drawing, so a left character without a slot for any partner is not
            // rasterised at all.
            if (KerningSlot(mode == 1, static_cast<uint8_t>(s), static_cast<uint8_t>(t)) < 0)
                continue;
            if (s != previousLeft) {
                previousLeft = s;
                ClearCanvasRect(raster, 0, 0, raster.Height - 1, raster.Width);
                RenderAt(static_cast<uint8_t>(s), static_cast<float>(10 - p - ws), recs);
                // A pen of width p: its radius is half of it.
                DrawVectorRecordsOnCanvas(raster, recs.Items, recs.Count,
                                          static_cast<float>(p / 2));
                // The window reaches half the width plus d to the left, at most 5 units. For ws =
                // 6 and d = 0.2, h is 3.2 and cl is 98, so gaps on this side are cut at 129 - 98 =
                // 31 pixels.
                h = std::min(ws / 2 + d, 5.0);
                cl = std::max(0, static_cast<int>(Rnd((10 - h + 3) * 10)));
                ScanRows(raster, c10, rows, -1, leftRaw);
                for (int row = 0; row < rows; ++row)
                    left[static_cast<size_t>(row)] = static_cast<int16_t>(
                        std::min<int>(leftRaw[static_cast<size_t>(row)], c10 - cl));
            }
            double k = GetCharWidth(static_cast<uint8_t>(t)) / 2.0 + d;
            if (k <= 0) continue;
            // The right window is no deeper than the left one. This ties it to the left glyph,
            // which is why the cached right profile stays uncut and is cut anew for each pair.
            k = std::min(k, h);
            if (!rightDone[static_cast<size_t>(t)]) {
                rightDone[static_cast<size_t>(t)] = true;
                // Removes the previous ink from the dividing column rightwards. The left glyph may
                // lose pixels here, but its profile has been taken already.
                ClearCanvasRect(raster, c10, 0, raster.Height - 1, raster.Width);
                RenderAt(static_cast<uint8_t>(t), 10.0f, recs);
                DrawVectorRecordsOnCanvas(raster, recs.Items, recs.Count, 0.0f);
                ScanRows(raster, c10, rows, 1, rightRaw[static_cast<size_t>(t)]);
                ClearCanvasRect(raster, c10, 0, raster.Height - 1, raster.Width);
            }
            const int cr = std::min(static_cast<int>(Rnd((10 + k + 3) * 10)), lastColumn);
            for (int row = 0; row < rows; ++row)
                right[static_cast<size_t>(row)] = static_cast<int16_t>(std::min<int>(
                    rightRaw[static_cast<size_t>(t)][static_cast<size_t>(row)], cr - c10));
            const int32_t al = lastRow * (c10 - cl), ar = lastRow * (cr - c10);
            const TKerningMeasure m =
                KerningFromProfiles(left.data(), right.data(), rows, al, ar, d);
            // Limits the value to 12.7 glyph units either way.
            const auto v = static_cast<int16_t>(std::clamp<int32_t>(m.Value, -127, 127));
            if (mode == 1)
                SetKerningValue(static_cast<uint8_t>(s), static_cast<uint8_t>(t), v);
            else
                SetPairKerning(static_cast<uint8_t>(s), static_cast<uint8_t>(t), v);
            // Esc ends both loops, yet the code below still runs, so the values measured so far
            // are written.
            if (CheckEscCancel()) stop = true;
        }
    }
    FreeRecordArray(recs);
    WriteCurrentFontHeader();
    if (mode == 1) SaveKerningTable();
    ClearProgressBar();
    FreeRasterCanvas(raster);
}

void AutoKernEditorFont() {
    TEditorFont& font = EditorFont;
    // Returns silently without a usable font, where AutoKernCommand reports an error for the same
    // condition.
    if (font.FileName.Empty() || font.State != 1) return;
    SelectFontFile(font.FileName.view());
    AutoKernFont(font, false, 1, 0.2f);
}

void AutoKernCommand(TEditorFont& font, int mode) {
    if (font.FileName.Empty() || font.State != 1) {
        ShowErrorByNumber(390);
        return;
    }
    SelectFontFile(font.FileName.view());
    // The dialog has one value in use, the distance; the other fields are fillers. Cancelling
    // leaves the font untouched.
    float d = FontEngine.Header.KerningDistance / 100.0f, unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(420, -39), Str255("Fr:"), d, "", unused, "", unused, "", unused, 1,
                     end);
    if (end == EndCancel) return;
    AutoKernFont(font, false, mode, d);
}

} // namespace vumo
