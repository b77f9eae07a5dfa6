// Sign texts from a spreadsheet's tab-separated export.
#include "text/TImpExcel.h"

#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/PlainText.h"
#include "text/SerText.h"
#include "text/TextSettings.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstdio>

namespace vumo {

// Longest counts bytes, with a tab as one. ImportSpreadsheetText sets the viewer's width from it
// and refuses a file in which no row had a tab.
TSpreadsheetRows ReadSpreadsheetRows(std::string_view bytes) {
    TSpreadsheetRows r;
    r.Rows = SplitFileLines(bytes);
    for (const std::string& row : r.Rows) {
        r.Longest = std::max(r.Longest, row.size());
        if (row.find('\t') != std::string::npos) r.HasTab = true;
    }
    return r;
}

// Rows up to 9999 get a prefix of exactly six characters, which FindSpreadsheetRecord relies on
// when it reads four digits and cuts six: row 7 holding "Tom" becomes "0007: Tom".
std::string NumberSpreadsheetRows(const std::vector<std::string>& rows) {
    std::string out;
    char number[32];
    for (size_t i = 0; i < rows.size(); ++i) {
        std::snprintf(number, sizeof number, "%04zu: ", i + 1);
        out += number + rows[i] + "\r\n";
    }
    return out;
}

// Matches the written number, not the position of the line in the list; when a number stands
// twice, the first line wins.
std::string FindSpreadsheetRecord(std::string_view list, int32_t n) {
    for (const std::string& line : SplitFileLines(list)) {
        if (line.size() < 4) continue;
        int32_t v = 0;
        bool digits = true;
        for (int i = 0; i < 4; ++i) {
            const char c = line[static_cast<size_t>(i)];
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            // The digits 0, 0, 1, 2 build up 0, 0, 1, 12, so leading zeros do no harm.
            v = v * 10 + (c - '0');
        }
        // A line with nothing behind its prefix gives an empty record, which the caller cannot
        // tell from a number that was not found.
        if (digits && v == n) return line.size() > 6 ? line.substr(6) : std::string();
    }
    return {};
}

// Counts lines, whatever numbers they carry, and never returns less than 1. In Recount a count of
// 0 therefore means that the file is missing or could not be loaded.
int32_t CountSpreadsheetRecords(std::string_view list) {
    return std::max<int32_t>(1, static_cast<int32_t>(SplitFileLines(list).size()));
}

std::vector<std::string> SpreadsheetCells(std::string_view record, int32_t& dropped) {
    int32_t fields = 0;
    const auto cells = SplitSeparatedLines({std::string(record)}, '\t', fields);
    dropped = fields;
    return cells;
}

// With first 9, k 4 and count 10 only records 9 and 10 are taken. The dropped cells are added up
// over all records read.
std::string SpreadsheetCellLines(std::string_view list, int32_t first, int32_t k, int32_t count,
                                 int32_t& dropped) {
    std::string out;
    dropped = 0;
    for (int32_t n = first; n < first + k && n <= count; ++n) {
        int32_t d = 0;
        for (const std::string& cell : SpreadsheetCells(FindSpreadsheetRecord(list, n), d))
            out += cell + "\r\n";
        dropped += d;
    }
    return out;
}

namespace {
Str255 ListName() {
    return WorkFile(kSpreadsheetList);
}

// Reads the whole group before writing it back, so that the other text settings keep their values.
void StoreCounters(int32_t count, int32_t last) {
    TTextSettings settings = ReadGroup<TTextSettings>();
    settings.SpreadsheetRecords = count;
    settings.SpreadsheetLast = last;
    WriteGroup(settings);
}

void ShowRecord(std::string_view list, int32_t n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d: ", static_cast<int>(n));
    std::string record = FindSpreadsheetRecord(list, n), shown;
    // A status line has no tab stops, so each tab is shown as three blanks.
    for (char c : record) shown += c == '\t' ? std::string("   ") : std::string(1, c);
    ShowStatusMessage(1, Str255(number), 260, 274);
    ShowStatusMessage(2, Str255(shown.substr(0, 250)), 260, 274);
}

// Recounts the list; false (with its message) when there is none.
bool Recount(std::string& list, int32_t& count, int32_t& last) {
    list.clear();
    const Str255 name = ListName();
    count = FileExistsChecked(name.view()) && LoadBytes(name.view(), list)
                ? CountSpreadsheetRecords(list)
                : 0;
    // Only the count is renewed from the file; the last record taken is kept, so that the next
    // command can go on behind it.
    last = ReadGroup<TTextSettings>().SpreadsheetLast;
    StoreCounters(count, last);
    if (count > 0) return true;
    ShowInfo(GetText(3996, -39) + "\r" + GetText(3997, -39));
    // The message has told the user already, so no error code from the check or the load stays
    // pending.
    PendingErrorCode = Code(ErrorCode::None);
    return false;
}

// n is the proposed record on the way in and the chosen one on the way out; it stays as it was
// when the dialog is cancelled.
bool ChooseRecord(std::string_view list, int16_t title, const Str255& explanation, int32_t count,
                  int32_t& n) {
    ShowRecord(list, n);
    float value = static_cast<float>(n);
    uint8_t result = 0;
    ShowInfo(explanation);
    StepperDialog(GetText(title, -39) + " " + GetText(4000, -20) + "1.." +
                      Str255(std::to_string(count)),
                  60, 10, false, value, 1, static_cast<float>(count), 1, 0, result);
    if (result != 2) return false;
    // The stepper works in floats; adding a half rounds 6.9999 to 7 instead of cutting it to 6.
    n = std::clamp(static_cast<int32_t>(value + 0.5f), 1, count);
    return true;
}

// The cells reach ImportTextLines through the plain text file, so that file must be written first.
void TakeCells(const std::string& cells, int32_t dropped) {
    const Str255 plain = WorkFile(kPlainTextFile);
    SaveBytes(plain.view(), cells.data(), cells.size());
    // Records without cells skip the import, and the text lines stay as they are.
    if (!cells.empty()) ImportTextLines(TextLineFileName().view(), true, false, kMaxTextLines, 0);
    LoadTextHeader();
    RedrawFile(WorkFile(kVekAR2), 2);
    if (dropped > 0) ShowInfo(GetText(4633, -39) + " " + Str255(std::to_string(dropped)));
}
} // namespace

bool TakeSpreadsheetRecord() {
    std::string list;
    int32_t count = 0, last = 0;
    if (!Recount(list, count, last)) return false;
    // Proposes the record after the last one taken. When all are used up, the last is offered
    // again: count 5 and last 5 give 5.
    int32_t n = std::min(last + 1, count);
    if (!ChooseRecord(list, 3998, GetText(3999, -39), count, n)) return false;
    // Taken only after the choice is confirmed, so cancelling leaves no undo step, and before the
    // import changes the lines.
    SaveUndoSnapshot(UndoTextLines);
    StoreCounters(count, n);
    int32_t dropped = 0;
    TakeCells(SpreadsheetCellLines(list, n, 1, count, dropped), dropped);
    return true;
}

// Fills the sign with as many whole records as its lines hold: 12 lines and 4 cells a record make
// k = 3.
bool TakeSpreadsheetRecords() {
    std::string list;
    int32_t count = 0, last = 0;
    if (!Recount(list, count, last)) return false;
    int32_t d = 0;
    // The number of cells is measured on the last record but one, or on the only record.
    const int32_t sample = count > 1 ? count - 1 : count;
    const auto cells =
        static_cast<int32_t>(SpreadsheetCells(FindSpreadsheetRecord(list, sample), d).size());
    LoadTextHeader();
    const int32_t lines = TextStore.DrawingHeader.LineCount;
    const int32_t k = cells > 0 ? lines / cells : 0;
    // 10 lines with 4 cells bring up the message but still go on with k = 2; 3 lines with 4 cells
    // give k = 0 and end below.
    if (cells > 0 && lines % cells != 0) ShowInfo(GetText(4010, -39));
    if (k < 1) return false;
    int32_t n = std::min(last + 1, count);
    if (!ChooseRecord(list, 4011, Str255(std::to_string(k) + " ") + GetText(4012, -30), count, n))
        return false;
    SaveUndoSnapshot(UndoTextLines);
    // Remembers the last record of the block, held to the list: n 9, k 3 and count 10 store 10.
    StoreCounters(count, std::min(n + k - 1, count));
    int32_t dropped = 0;
    TakeCells(SpreadsheetCellLines(list, n, k, count, dropped), dropped);
    return true;
}

bool ImportSpreadsheetText() {
    const TTextSettings settings = ReadGroup<TTextSettings>();
    const int32_t records = settings.SpreadsheetRecords;
    const int32_t taken = settings.SpreadsheetLast;
    // Asks only while the old list still has records not taken, since a new import replaces that
    // list.
    if (records > 0 && taken < records) {
        bool go = false;
        AskYesNo2Lines(GetText(4001, -39), GetText(4002, -39) + "\r" + GetText(15, -39), go);
        if (!go) return false;
    }
    // The counters are cleared before a file is chosen, so cancelling the chooser also restarts
    // the old list at record 1.
    StoreCounters(0, 0);
    Str255 path;
    FrameServices.ChooseFile(ReadGroupString(50), ".TXT", 10, 0, path);
    if (path.Empty()) return false;
    WriteGroupString(50, PathDirectory(path.view()));
    std::string bytes;
    if (!LoadBytesUpTo(path.view(), bytes, kMaxImportFileBytes)) return false;
    const TSpreadsheetRows rows = ReadSpreadsheetRows(bytes);
    int32_t count = static_cast<int32_t>(rows.Rows.size());
    if (!rows.HasTab) {
        ShowInfo(GetText(4003, -39));
        count = 0;
    }
    if (count == 0) {
        StoreCounters(0, 0);
        return false;
    }
    const Str255 list = ListName();
    SaveBytes(list.view(), bytes.data(), bytes.size());
    ShowTextFileViewer(list.view(), static_cast<int16_t>(std::min<size_t>(rows.Longest, 250)), 0);
    // The rows as the viewer left them, numbered.
    std::string shown;
    // Read again because the rows and their number may differ from the import once the viewer
    // closes; numbering and count both come from this text.
    LoadBytes(list.view(), shown);
    const std::string numbered = NumberSpreadsheetRows(SplitFileLines(shown));
    SaveBytes(list.view(), numbered.data(), numbered.size());
    StoreCounters(static_cast<int32_t>(SplitFileLines(shown).size()), 0);
    // The new list is offered at once, starting at record 1 because the last record taken is now
    // 0.
    return TakeSpreadsheetRecord();
}

} // namespace vumo
