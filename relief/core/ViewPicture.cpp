/*
 * Saves a part of the drawing on the screen as an 8-bit BMP. The menu's choice becomes a screen
 * rectangle, either the graphic area itself or the work area converted to pixels and clipped to
 * it, and the pixels' palette indices are then read back one by one and written with the program's
 * palette. The picture therefore has the resolution of the screen and shows what is drawn there at
 * that moment.
 */
#include "relief/core/ViewPicture.h"

#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/RunTime.h"
#include "relief/core/PictureRelief.h"

#include <algorithm>
#include <vector>

namespace vumo {

namespace {

// 300 dots per inch.
constexpr float kPixelPitch = 0.08466667f;

// The size is narrowed to 16 bits, so one call can write at most 65535 bytes; the palette needs
// 1024.
void Write(TFile& f, const void* bytes, size_t size) {
    uint16_t written = 0;
    BlockWriteChecked(f, bytes, static_cast<uint16_t>(size), written);
}

} // namespace

void ExportViewPictureMenu() {
    const int entry = ChooseIconMenuEntry(
        GetText(3342, -39), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 32),
        {{GetText(3343, -39), "_ARBEITSRAHMEN"}, {GetText(3344, -39), "GRENZEN"}});
    if (entry == 1) ExportViewPicture(ViewPictureWorkArea);
    if (entry == 2) ExportViewPicture(ViewPictureGraphicArea);
}

void ExportViewPicture(uint8_t kind) {
    Str255 name;
    AskBmpFileName(name, 1);
    if (name.Empty()) return;
    const TAreaRecord g = ScreenLayout.GraphicArea;
    TAreaRecord r = g;
    if (kind == ViewPictureWorkArea) {
        const TAreaRect& w = View.WorkArea;
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Screen rows count downwards and world Y upwards, so the upper left pixel comes from the
        // left X and the upper Y.
        WorldToScreen(w.lowerLeft.X, w.upperRight.Y, x1, y1);
        WorldToScreen(w.upperRight.X, w.lowerLeft.Y, x2, y2);
        const int16_t left = g.left, top = g.top, right = g.right, bottom = g.bottom;
        r.left = std::clamp(x1, left, right), r.right = std::clamp(x2, left, right);
        r.top = std::clamp(y1, top, bottom), r.bottom = std::clamp(y2, top, bottom);
        // A work area wholly outside the view is clamped to a single edge and ends here with a
        // difference of 0. As both corners belong to the picture, the smallest one written is 3 by
        // 3 pixels.
        if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    }
    ExportScreenRectBmp(name.view(), r);
}

void ExportScreenRectBmp(std::string_view file, const TAreaRecord& rect) {
    const int32_t w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    if (w <= 0 || h <= 0) return;
    TFile f;
    AssignFileChecked(f, file);
    RewriteWholeChecked(f, 1);
    if (f.state == FileState::Closed) return;
    TBmpHeader header{};
    BuildBmpHeader(header, w, h, kPixelPitch, kPixelPitch);
    Write(f, &header, sizeof header);
    TPaletteEntry entries[256]{};
    GetProgramPaletteEntries(0, 256, entries);
    // A BMP palette entry is blue, green, red and a fourth byte that stays 0.
    uint8_t palette[256 * 4]{};
    for (int i = 0; i < 256; ++i) {
        palette[4 * i] = entries[i].blue;
        palette[4 * i + 1] = entries[i].green;
        palette[4 * i + 2] = entries[i].red;
    }
    Write(f, palette, sizeof palette);
    StartProgress(h);
    // BMP rows are padded to a multiple of four bytes: 641 pixels take 644, the last three staying
    // 0.
    std::vector<uint8_t> row(static_cast<size_t>((w + 3) / 4 * 4), 0);
    bool cancelled = false;
    for (int32_t y = rect.bottom, done = 1; y >= rect.top; --y, ++done) {
        for (int32_t x = rect.left; x <= rect.right; ++x)
            row[static_cast<size_t>(x - rect.left)] =
                GetPixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y));
        Write(f, row.data(), row.size());
        StepProgress(done);
        if ((cancelled = CheckEscCancel())) break;
    }
    ClearProgressBar();
    // A picture cut short by Esc leaves the old one of its name.
    CloseWholeChecked(f, !cancelled);
}

} // namespace vumo
