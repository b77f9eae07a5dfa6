// Sign texts from a spreadsheet, on tab-separated files that LibreOffice Calc exported in the
// Windows code page (tests/text/data/make_spreadsheet_fixtures.sh): the numbered record list,
// finding a record, its cells and their way into the text lines in the program's code page.
#include "tests/support/Paths.h"
#include "text/TImpExcel.h"

#include "tests/vectordata/DrawingFileFixture.h"
#include "text/PlainText.h"
#include "text/SignLayout.h"
#include "vectordata/TextLineStore.h"

#include <fstream>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string Fixture(const char* name) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/text/data/spreadsheet/" +
                         name,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SpreadsheetImport : public DrawingFileTest {
  protected:
    // The cells of records first .. first + k - 1 taken into the text lines.
    std::vector<std::string> Take(const std::string& list, int32_t first, int32_t k,
                                  int32_t& dropped) {
        const std::string cells =
            SpreadsheetCellLines(list, first, k, CountSpreadsheetRecords(list), dropped);
        WriteFile(kPlainTextFile, cells);
        ImportTextLines(TextLineFileName().view(), true, false, kMaxTextLines, 0);
        std::vector<std::string> texts;
        for (const TTextLine& l : LoadTextLineSet().Lines) texts.emplace_back(l.Text.view());
        return texts;
    }
};

TEST_F(SpreadsheetImport, RowsBecomeNumberedRecordsAndCellsBecomeLines) {
    const TSpreadsheetRows rows = ReadSpreadsheetRows(Fixture("plates.txt"));
    ASSERT_EQ(rows.Rows.size(), 3u);
    EXPECT_TRUE(rows.HasTab);
    const std::string list = NumberSpreadsheetRows(rows.Rows);
    EXPECT_EQ(list.substr(0, 11), "0001: Anna\t");
    EXPECT_EQ(CountSpreadsheetRecords(list), 3);
    // The record as the spreadsheet wrote it, in the Windows code page.
    EXPECT_EQ(FindSpreadsheetRecord(list, 2), "J\xF6rg\tGr\xF6\xDF"
                                              "e\t\t14");
    EXPECT_EQ(FindSpreadsheetRecord(list, 4), "");
    int32_t dropped = -1;
    const auto cells = SpreadsheetCells(FindSpreadsheetRecord(list, 2), dropped);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[2], "");
    EXPECT_EQ(dropped, 0);

    // Six lines before; record 1 fills four of them and the rest are cut off.
    std::vector<TTextLine> before;
    for (int i = 0; i < 6; ++i) before.push_back(Line("old", 1, 10, 10.0f * static_cast<float>(i)));
    PutTextLines(before);
    auto texts = Take(list, 1, 1, dropped);
    const std::vector<std::string> first = {"Anna", "M\x81ller", "Raum 12", "3"};
    EXPECT_EQ(texts, first);
    // The empty cell is passed over.
    texts = Take(list, 2, 1, dropped);
    const std::vector<std::string> second = {"J\x94rg",
                                             "Gr\x94\xE1"
                                             "e",
                                             "14"};
    EXPECT_EQ(texts, second);
    // Umlauts, the degree sign and letters the DOS table does not name.
    texts = Take(list, 3, 1, dropped);
    const std::vector<std::string> third = {"Zo\xEB", "Wei\xE1",
                                            "B\x81ro \xF8"
                                            "C",
                                            "7.5"};
    EXPECT_EQ(texts, third);
}

TEST_F(SpreadsheetImport, BlocksOfRecordsAndRowsWiderThanTheImportTakes) {
    const std::string list = NumberSpreadsheetRows(ReadSpreadsheetRows(Fixture("plates.txt")).Rows);
    // Ten lines and four cells a record: blocks of two records fill eight lines.
    std::vector<TTextLine> before(10, Line("old", 1, 10, 10));
    PutTextLines(before);
    int32_t dropped = 0;
    auto texts = Take(list, 2, 10 / 4, dropped);
    ASSERT_EQ(texts.size(), 3u + 4u);
    EXPECT_EQ(texts[3], "Zo\xEB");
    // None beyond the last record.
    EXPECT_EQ(SpreadsheetCellLines(list, 3, 5, 3, dropped), "Zo\xEB\r\nWei\xDF\r\nB\xFCro \xB0"
                                                            "C\r\n7.5\r\n");

    const std::string wide = NumberSpreadsheetRows(ReadSpreadsheetRows(Fixture("wide.txt")).Rows);
    const auto cells = SpreadsheetCells(FindSpreadsheetRecord(wide, 1), dropped);
    ASSERT_EQ(cells.size(), 41u);
    EXPECT_EQ(cells.back(), "c41");
    EXPECT_EQ(dropped, 4); // reported, not lost without a word
    // The spreadsheet pads the short row with empty cells up to the sheet's width: those are
    // no texts, and nothing is reported lost.
    const auto padded = SpreadsheetCells(FindSpreadsheetRecord(wide, 2), dropped);
    ASSERT_EQ(padded.size(), 41u);
    EXPECT_EQ(padded[1], "row");
    EXPECT_EQ(padded[2], "");
    EXPECT_EQ(dropped, 0);
}

TEST(SpreadsheetRows, PlainTextWithoutTabulatorsIsNoSpreadsheet) {
    EXPECT_FALSE(ReadSpreadsheetRows("one\r\ntwo\r\n").HasTab);
    EXPECT_TRUE(ReadSpreadsheetRows("").Rows.empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
