#include "exchange/printing/TextPrint.h"

#include "exchange/printing/Printing.h"
#include "platform/D_Fenster.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Screen fonts are sized at 96 pixels to the inch.
constexpr int kScreenDpi = 96;

int MmToPixels(double mm, int dpi) {
    return static_cast<int>(std::lround(mm * dpi / 25.4));
}

} // namespace

TTextPageGrid TextPageGrid(const host::PrinterPage& page, const TLogFont& font) {
    TTextPageGrid g;
    if (page.dpiX <= 0 || page.dpiY <= 0) return g;
    const int fontHeight = std::max(1, font.Height * page.dpiY / kScreenDpi);
    g.cellWidth = std::max(1, std::max<int>(font.Width, 1) * page.dpiX / kScreenDpi);
    // A little leading between the rows, as printed text has.
    g.rowHeight = std::max(1, fontHeight * 6 / 5);
    // The margins are measured from the paper's edges; the picture starts at the printable area.
    const int mX = MmToPixels(kTextPrintMarginMm, page.dpiX);
    const int mY = MmToPixels(kTextPrintMarginMm, page.dpiY);
    g.left = std::max(0, mX - page.left);
    g.top = std::max(0, mY - page.top);
    const int right = std::min(page.width, page.paperWidth - mX - page.left);
    const int bottom = std::min(page.height, page.paperHeight - mY - page.top);
    g.columns = std::max(0, (right - g.left) / g.cellWidth);
    g.rows = std::max(0, (bottom - g.top) / g.rowHeight);
    return g;
}

std::vector<std::string> TextPageRows(const std::vector<std::string>& lines, int columns) {
    std::vector<std::string> rows;
    if (columns <= 0) return rows;
    const auto n = static_cast<size_t>(columns);
    for (const std::string& line : lines) {
        if (line.empty()) rows.emplace_back();
        for (size_t at = 0; at < line.size(); at += n) rows.push_back(line.substr(at, n));
    }
    return rows;
}

void DrawTextPage(const std::vector<std::string>& rows, size_t first, const TTextPageGrid& grid,
                  const TLogFont& font, const host::PrinterPage& page) {
    TLogFont scaled = font;
    scaled.Height = static_cast<int16_t>(std::max(1, font.Height * page.dpiY / kScreenDpi));
    scaled.Width = static_cast<int16_t>(grid.cellWidth);
    scaled.Escapement = 0;
    const uint8_t alignH = Gfx.TextAlignH, alignV = Gfx.TextAlignV;
    SetTextJustify(0, 2);
    SetBackgroundOpaque(false);
    SetPenAndTextRgb(RgbColour(0, 0, 0));
    const size_t end = std::min(rows.size(), first + static_cast<size_t>(grid.rows));
    for (size_t r = first; r < end; ++r) {
        // The text drawing lifts its top by 3 pixels (for the screen's rows); put it back so
        // that each row keeps to its own cells.
        const int y = grid.top + static_cast<int>(r - first) * grid.rowHeight + 3;
        const std::string& row = rows[r];
        // One character a cell keeps the columns of the editor, whatever the face's advances.
        for (size_t c = 0; c < row.size(); ++c) {
            if (static_cast<uint8_t>(row[c]) <= 32) continue;
            const int x = grid.left + static_cast<int>(c) * grid.cellWidth;
            DrawTextInFont(scaled, static_cast<int16_t>(x), static_cast<int16_t>(y),
                           Str255(std::string(1, row[c])));
        }
    }
    Gfx.TextAlignH = alignH, Gfx.TextAlignV = alignV;
}

int PrintTextLines(std::string_view title, const std::vector<std::string>& lines,
                   const TLogFont& font) {
    int pages = 0;
    std::vector<std::string> rows;
    size_t first = 0;
    for (;;) {
        int width = 0, height = 0, dpiX = 0, dpiY = 0;
        if (!BeginPrinting(width, height, dpiX, dpiY, title)) break;
        const TTextPageGrid grid = TextPageGrid(Printing.page, font);
        // The page is fixed by the first one: every page of a job is the same paper.
        if (pages == 0) rows = TextPageRows(lines, grid.columns);
        DrawTextPage(rows, first, grid, font, Printing.page);
        EndPrinting();
        ++pages;
        // An empty text is one white page; a paper without room for a row gets no more.
        if (grid.rows <= 0) break;
        first += static_cast<size_t>(grid.rows);
        if (first >= rows.size()) break;
    }
    return pages;
}

} // namespace vumo
