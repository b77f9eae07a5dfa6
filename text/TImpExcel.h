// Sign texts from a spreadsheet: the rows of a tab-separated export become the numbered record
// list "ExcelText.TXT"; one record (or a block of consecutive records) then fills the text lines
// of the sign, one cell a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr const char* kSpreadsheetList = "ExcelText.TXT";

struct TSpreadsheetRows {
    std::vector<std::string> Rows;
    size_t Longest = 0;
    bool HasTab = false;
};
// The rows of an exported file as they stand (CR LF, LF or CR end a row).
TSpreadsheetRows ReadSpreadsheetRows(std::string_view bytes);
// The record list: row i (from 1) as i in four digits, ": " and the row.
std::string NumberSpreadsheetRows(const std::vector<std::string>& rows);
// Record n of the list: the cells of its first line whose first four characters read as n;
// empty when none does.
std::string FindSpreadsheetRecord(std::string_view list, int32_t n);
int32_t CountSpreadsheetRecords(std::string_view list);
// The cells of a record (at most 41); the count of cells beyond them comes back.
std::vector<std::string> SpreadsheetCells(std::string_view record, int32_t& dropped);
// The cells of records first .. first + k - 1 (none beyond count), one a line, for "HS05.TMP".
std::string SpreadsheetCellLines(std::string_view list, int32_t first, int32_t k, int32_t count,
                                 int32_t& dropped);

// ---- Commands (entries of the text import menu) -------------------------------------------
bool ImportSpreadsheetText();
bool TakeSpreadsheetRecord();
bool TakeSpreadsheetRecords();

} // namespace vumo
