/*
 * Shows the characters of a font in two ways: as rows of glyphs filling the drawing view, and as a
 * popup table in which the user picks a character code. Both select the font first, because the
 * glyph tests, widths and rendering act on the font currently selected. The table draws its cells
 * once, then loops on the mouse and repaints only a small field with the character under the
 * pointer. It changes global drawing and cursor settings while open and restores them before it
 * returns.
 */
#include "fonts/FontPreview.h"

#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/ViewHooks.h"
#include "state/HScreenLayout.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"

#include <cmath>
#include <cstdio>

namespace vumo {

namespace {

// The cell (0..223) under a point, -1 outside the grid.
int CellAt(const TCharacterTableLayout& g, int x, int y) {
    const int column = (x - g.gridX) / kCharacterCellWidth,
              row = (y - g.gridY) / kCharacterCellHeight;
    // The comparison with the grid's origin is needed because division truncates towards zero: a
    // point just left of or above the grid would otherwise count as column or row 0.
    if (x < g.gridX || y < g.gridY || column >= kCharacterColumns || row >= kCharacterRows)
        return -1;
    return row * kCharacterColumns + column;
}

// Sets one character centred at the bottom of its cell. The popup is drawn into directly: one
// world unit is one pixel, with y growing upwards.
void DrawCellCharacter(const TCharacterTableLayout& g, int cell, std::string_view fontName,
                       const TTextHeader& header) {
    const int column = cell % kCharacterColumns, row = cell / kCharacterColumns;
    const int left = g.gridX + column * kCharacterCellWidth,
              bottom = g.gridY + (row + 1) * kCharacterCellHeight - 1;
    TTextLine line;
    line.FontName = ShortString<12>(fontName.substr(0, 12));
    line.Height = kCharacterCellHeight * 10.0f / 22.0f;
    line.Length = 0;
    line.Alignment = 90;
    line.Text = std::string(1, static_cast<char>(32 + cell));
    line.X = static_cast<float>(left + kCharacterCellWidth / 2.0);
    // World y is the negated screen y, so adding a quarter of the cell height lifts the character
    // above the cell's bottom edge. The sign is turned back when the strokes are drawn.
    line.Y = static_cast<float>(-bottom + kCharacterCellHeight / 4.0);
    ComputeTextLineFrame(header, line, line.Frame, 13, 0, false);
    TRecordArray recs;
    // The view hooks are emptied for the rendering and put back straight after it, so nothing acts
    // through them meanwhile. The strokes go into recs and are drawn from there.
    const TFontViewHooks view = ViewHooks.Font;
    ViewHooks.Font = TFontViewHooks{};
    RenderTextLine(header, line, line.Frame, TRecordTarget{0, &recs});
    ViewHooks.Font = view;
    SetDrawModeColour(13, 1);
    for (int32_t i = 0; i < recs.Count; ++i) {
        const TVectorRecord& r = recs.Items[i];
        const auto x = Wrap16(std::lround(r.X)), y = Wrap16(std::lround(-r.Y));
        if (r.Op == 11)
            MoveToScreen(x, y);
        else if (r.Op == 10)
            LineToScreen(x, y);
    }
    // The record array is not released on its own; each call has to free what it rendered.
    FreeRecordArray(recs);
}

void ShowHover(const TCharacterTableLayout& g, uint8_t value) {
    // The field is wiped before writing, so value 0, whose text is empty, simply clears it.
    HideMouseCursor();
    const int16_t right = Wrap16(g.closeX1 - 4), left = Wrap16(right - 90);
    FillRectangleRgb(left, Wrap16(g.y1 + 5), right, Wrap16(g.y1 + 22), RgbColour(255, 255, 255));
    SetPenAndTextRgb(RgbColour(0, 0, 0));
    DrawTextSmall(Wrap16(left + 4), Wrap16(g.y1 + 7), Str255(CharacterTableHoverText(value)));
}

} // namespace

int FontPreviewGridSize(double total) {
    int n = 1;
    while (static_cast<double>(n) * n * 24 < total) ++n;
    return n;
}

void ShowFontPreview(const TEditorFont& font) {
    if (!EditorHasFont(font) || !FileExistsChecked(font.FileName.view())) {
        ShowError(GetText(390, 39));
        return;
    }
    SelectFontFile(font.FileName.view());
    // The sum counts one unit of gap per character, as the drawing loop does, and begins at 1 so
    // that it is above zero even for a font without glyphs.
    double total = 1;
    for (int c = 32; c <= 255; ++c)
        if (GlyphExists(static_cast<uint8_t>(c)))
            total += GetCharWidth(static_cast<uint8_t>(c)) + 1;
    const int n = FontPreviewGridSize(total);
    const float right = 24.0f * n;
    SetWorldWindow(TAreaRect{{0, 0, 0}, {0, right, 16.0f * n}});

    const Str255 work = WorkFile(kVekAR2);
    uint16_t handle = 0;
    AllocRecordBuffer(13, true);
    OpenDataFile(work.view(), 2, handle, 2);
    TGlyphPlacement pl;
    pl.OutputHandle = static_cast<int16_t>(handle);
    pl.Screen = 1;
    pl.X = 0;
    // The first row's origin lies two thirds of a row below the top. For n = 5 the window is 80
    // units high and the rows lie at about 69.3, 53.3, 37.3, 21.3 and 5.3; the next step goes
    // below zero and ends the loop.
    pl.Y = (static_cast<float>(n) - 0.667f) * 16.0f;
    for (int c = 32; c <= 255 && pl.Y >= 0; ++c) {
        const auto code = static_cast<uint8_t>(c);
        if (!GlyphExists(code)) continue;
        const float w = GetCharWidth(code);
        // A character that would cross the right edge moves whole to the next row, so rows may end
        // with unused space.
        if (pl.X + w > right) {
            pl.Y -= 16;
            pl.X = 0;
        }
        pl.Code = code;
        // The colour has to be set again for each glyph, since the small code character drawn
        // after it switches to another one.
        SetDrawModeColour(13, Display.GlyphColour);
        RenderGlyph(pl);
        int16_t sx = 0, sy = 0;
        WorldToScreen(pl.X, pl.Y + 12, sx, sy);
        SetDrawModeColour(13, 1);
        DrawCharAt(Wrap16(sx + 1), sy, static_cast<char>(code));
        pl.X += w + 1;
    }
    CloseDataFile(handle);
    AllocRecordBuffer(13, false);
}

TCharacterTableLayout CharacterTableGeometry() {
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    TCharacterTableLayout g;
    g.x1 = Wrap16(a.left + 1), g.y1 = Wrap16(a.top + 1), g.x2 = Wrap16(a.left + 657),
    g.y2 = Wrap16(a.top + 254);
    g.gridX = Wrap16(g.x1 + 8), g.gridY = Wrap16(g.y1 + 30);
    g.closeX1 = Wrap16(g.x2 - 26), g.closeY1 = Wrap16(g.y1 + 4), g.closeX2 = Wrap16(g.x2 - 3),
    g.closeY2 = Wrap16(g.y1 + 26);
    return g;
}

std::string CharacterTableHoverText(uint8_t value) {
    // Zero stands for no character under the pointer. Other values are padded to three places, so
    // 65 gives "# 65  'A'".
    if (value == 0) return {};
    char text[16];
    std::snprintf(text, sizeof text, "#%3u  '%c'", static_cast<unsigned>(value),
                  static_cast<char>(value));
    return text;
}

void ShowCharacterTable(std::string_view fontName, uint8_t& code) {
    // Zero stays the result when the screen is too small or the table is cancelled.
    code = 0;
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    // 657 and 254 are the table's right and bottom offsets in CharacterTableGeometry, and both
    // places must change together.
    if (Win.ScreenMaxX < a.left + 657 || Win.ScreenMaxY < a.top + 254) {
        Str255 text = GetText(3722, -39);
        text.Append("\r\n").Append(GetText(3723, -39));
        ShowInfo(text);
        return;
    }
    const TCharacterTableLayout g = CharacterTableGeometry();
    const uint8_t cursorKind = Cursor.CursorKind, redrawMode = ScreenFrame.RedrawMode;
    const int16_t arcResolution = Geo.ArcResolution;
    const uint8_t curveQuality = Geo.CurveQuality;
    const int32_t pending = PendingErrorCode;
    // The table is placed in screen coordinates, whatever view port its caller draws through.
    const TViewPortState drawing = SaveViewPortState();
    ResetViewPort();
    Cursor.CursorKind = 6;
    ScreenFrame.RedrawMode = 6;
    Geo.ArcResolution = 5;
    Geo.CurveQuality = 5;

    TPopupWindow popup;
    popup.x1 = g.x1, popup.x2 = g.x2, popup.y1 = g.y1, popup.y2 = g.y2;
    popup.lineCount = Wrap16((g.y2 - g.y1) / 16 + 1);
    OpenPopup(popup);
    HideMouseCursor();
    DrawTitleBar(g.x1, g.y1, g.x2, g.y2, GetText(2128, 20), 1);
    TButtonRect close{1, g.closeX1, g.closeY1, g.closeX2, g.closeY2};
    PlaceIconButton(close, g.closeX1, g.closeY1, Str255("Abbruch"));
    // The rectangle is set again after the button is placed, so the hit test in the loop uses
    // exactly the geometry's coordinates.
    close = TButtonRect{1, g.closeX1, g.closeY1, g.closeX2, g.closeY2};
    FillRectangleRgb(g.gridX, g.gridY, Wrap16(g.gridX + kCharacterColumns * kCharacterCellWidth),
                     Wrap16(g.gridY + kCharacterRows * kCharacterCellHeight),
                     RgbColour(255, 255, 255));
    SetPenRgb(RgbColour(160, 160, 160));
    for (int row = 0; row < kCharacterRows; ++row)
        for (int column = 0; column < kCharacterColumns; ++column) {
            const int16_t x = Wrap16(g.gridX + column * kCharacterCellWidth),
                          y = Wrap16(g.gridY + row * kCharacterCellHeight);
            // Each frame reaches the first pixel of the next cell, so neighbours share one grid
            // line.
            DrawFrame(x, y, Wrap16(x + kCharacterCellWidth), Wrap16(y + kCharacterCellHeight));
        }
    // A missing font is reported and the table shows the default font's characters.
    SelectTextFont(fontName);
    // The name is read back because the font now selected may differ from the one asked for. The
    // cells must be rendered with the font that GlyphExists is testing.
    const Str255 font = GetCurrentFontName();
    bool active[kCharacterRows * kCharacterColumns] = {};
    const TTextHeader header = TextStore.DrawingHeader;
    for (int cell = 0; cell < kCharacterRows * kCharacterColumns; ++cell) {
        // Cells without a glyph stay empty and inactive, so they can be neither highlighted nor
        // picked. With no font at all only the close button responds.
        if (font.Empty() || !GlyphExists(static_cast<uint8_t>(32 + cell))) continue;
        active[cell] = true;
        DrawCellCharacter(g, cell, font.view(), header);
    }

    // The click that opened the table must be released first, or it could pick the cell beneath
    // the pointer at once.
    WaitMouseRelease();
    uint8_t hovered = 0;
    for (;;) {
        TrackMouse();
        const int16_t x = Cursor.MouseX, y = Cursor.MouseY;
        const int cell = CellAt(g, x, y);
        uint8_t now = 0;
        // The close button uses 31, the value just below the first cell's 32. A click on it
        // therefore returns code 31, while leaving through a button state of 4 or more returns 0.
        if (x >= close.x1 && x <= close.x2 && y >= close.y1 && y <= close.y2)
            now = 31;
        else if (cell >= 0 && active[cell])
            now = static_cast<uint8_t>(32 + cell);
        if (now != hovered) {
            hovered = now;
            ShowHover(g, hovered);
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons >= 4) break;
        // A press on an empty cell or outside the grid is ignored and the loop goes on.
        if (buttons == 2 && hovered != 0) {
            code = hovered;
            break;
        }
    }
    // The popup was opened with the view port reset, so it is closed before the caller's view port
    // comes back.
    ClosePopup(popup);
    RestoreViewPortState(drawing);
    Cursor.CursorKind = cursorKind;
    ScreenFrame.RedrawMode = redrawMode;
    Geo.ArcResolution = arcResolution;
    Geo.CurveQuality = curveQuality;
    // A cancel inside the table ends only the table; the caller gets back the error code it had
    // before.
    PendingErrorCode = pending;
    WaitMouseRelease();
}

} // namespace vumo
