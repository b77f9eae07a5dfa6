// Plain text on printer pages: the lines in a fixed-pitch cell grid of the caller's font, inside
// a margin of the paper, as many pages as the lines need.
#pragma once

#include "platform/H3SYS_draw.h"

#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The margin left free on each side of the paper.
constexpr double kTextPrintMarginMm = 20.0;

// Where the text goes on a page: the first cell's corner in page pixels, the cell's size and how
// many columns and rows fit inside the margins.
struct TTextPageGrid {
    int left = 0, top = 0;
    int cellWidth = 1, rowHeight = 1;
    int columns = 0, rows = 0;
};
// The grid of a page for a font given in screen pixels (96 to the inch); no columns or rows when
// the margins leave no room.
TTextPageGrid TextPageGrid(const host::PrinterPage& page, const TLogFont& font);

// The page rows of the lines (tabs already expanded): a line longer than the columns goes on in
// the next row; an empty line stays one empty row.
std::vector<std::string> TextPageRows(const std::vector<std::string>& lines, int columns);

// Draws rows [first, first + grid.rows) onto the open page in black, one character a cell.
void DrawTextPage(const std::vector<std::string>& rows, size_t first, const TTextPageGrid& grid,
                  const TLogFont& font, const host::PrinterPage& page);

// Prints the lines on the kept printer, each page its own job under the title; the number of
// pages handed over (0 when the printer could not take the first).
int PrintTextLines(std::string_view title, const std::vector<std::string>& lines,
                   const TLogFont& font);

} // namespace vumo
