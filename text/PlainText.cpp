/*
 * Moves the texts of a text-line file into a plain work file and back, and runs the menu built
 * around that exchange. ExportTextLines turns the stored records into one converted line each;
 * ImportTextLines reads the same work file and puts its lines back into the records, so that file
 * is the only channel between the two and must be filled before an import. The import works on the
 * store file and also leaves its header in the shared TextStore. The commands here therefore save
 * an undo snapshot before the change and reload the header before they redraw.
 */
#include "text/PlainText.h"
#include "text/TImpExcel.h"

#include "platform/CodePage.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextFrameHooks.h"
#include "text/TextSettings.h"
#include "text/TextViewer.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {

Str255 PlainTextFileName() {
    return WorkFile(kPlainTextFile);
}

// Y moved on below a line by its pitch: tenths of the height, or a gap when negative.
float NextLineY(const TTextLine& l) {
    // With height 10, a pitch of 15 lowers Y by 15, and a pitch of -3 lowers it by 13, the height
    // plus a gap of 3.
    return l.LinePitch >= 0 ? l.Y - l.Height * l.LinePitch / 10.0f : l.Y - l.Height + l.LinePitch;
}

} // namespace

void TextToAnsi(std::string& text) {
    text = DosToAnsiText(text);
}

void TextToDos(std::string& text) {
    text = AnsiToDosText(text);
}

std::string LineNumberPrefix(int32_t number) {
    std::string digits = std::to_string(number);
    // The size test must come first, because 3 - size is unsigned and would wrap for numbers of
    // 1000 and more. 7 becomes "007".
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits + ":";
}

bool StripLineNumberPrefix(std::string& line) {
    // Numbers of 1000 and more have more than three digits; they lose their prefix too.
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    // The end of the line is tested before the colon is read, so "001" without a colon is left
    // alone, as is "12:" with its two digits.
    if (digits < 3 || digits >= line.size() || line[digits] != ':') return false;
    line.erase(0, digits + 1);
    return true;
}

std::vector<std::string> SplitFileLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(at));
            break;
        }
        lines.emplace_back(bytes.substr(at, end - at));
        // CR LF is stepped over as one end, so "a\r\n\r\nb" gives "a", an empty line and "b".
        // Bytes that finish with a line end give no extra empty line.
        at = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

int32_t ExportTextLines(std::string_view source, bool numbered) {
    const Str255 out = PlainTextFileName();
    // Made before the source is looked at, so a missing or too short source does not leave the
    // texts of an earlier export for the next import.
    CreateEmptyFile(out.view());
    std::string bytes;
    if (!FileExistsChecked(source) || !LoadBytes(source, bytes) ||
        bytes.size() <= static_cast<size_t>(kTextHeaderSize))
        return 0;
    TTextHeader header;
    std::memcpy(static_cast<void*>(&header), bytes.data(), kTextHeaderSize);
    const int32_t count = std::clamp<int32_t>(header.LineCount, 0, kMaxTextLines);
    std::string text;
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t pos = kTextHeaderSize + static_cast<size_t>(i) * kTextLineSize;
        // Only the parameter part is needed for the text, so a record that breaks off inside its
        // frame is still exported.
        if (pos + kTextLineParamSize > bytes.size()) break;
        TTextLine line;
        std::memset(static_cast<void*>(&line), 0, sizeof line);
        std::memcpy(static_cast<void*>(&line), bytes.data() + pos, kTextLineParamSize);
        LineTextPresent(line.Text);
        std::string t(line.Text.view());
        // A blank rather than nothing, because ImportTextLines passes over empty lines and would
        // then move each later text up by one.
        if (t == "\x01") t = " ";
        TextToAnsi(t);
        if (numbered) t = LineNumberPrefix(i + 1) + t;
        text += t + "\r\n";
        ++written;
        // A line whose frame is cut short is the last one the file holds.
        if (pos + kTextLineSize > bytes.size()) break;
    }
    SaveBytes(out.view(), text.data(), text.size());
    return written;
}

// Walks two positions: b counts lines of the store, next counts lines of the file. An empty file
// line moves next on but not b, so it uses up no stored line.
void ImportTextLines(std::string_view target, bool replace, bool numbered, int32_t last,
                     int32_t first) {
    const Str255 in = PlainTextFileName();
    std::string file;
    if (!FileExistsChecked(in.view()) || !LoadBytesUpTo(in.view(), file, kMaxImportFileBytes))
        return;
    const std::vector<std::string> fileLines = SplitFileLines(file);

    std::string store;
    if (FileExistsChecked(target)) LoadBytes(target, store);
    TTextHeader& header = TextStore.DrawingHeader;
    if (store.size() < static_cast<size_t>(kTextHeaderSize)) {
        InitTextHeader(header);
        header.LineCount = 0;
        store.assign(reinterpret_cast<const char*>(&header), kTextHeaderSize);
    } else {
        std::memcpy(static_cast<void*>(&header), store.data(), kTextHeaderSize);
    }
    const int32_t oldCount = std::clamp<int32_t>(header.LineCount, 0, kMaxTextLines);
    // A start behind the stored lines is pulled back to their end, so no unfilled records arise
    // between old and new ones: first 10 with 4 lines starts at 4.
    first = std::clamp<int32_t>(first, 0, oldCount);
    last = std::min<int32_t>(last, kMaxTextLines - 1);

    TTextLine work;
    // These defaults reach the store only when no stored line is read before the first new one, as
    // in an empty store.
    SetDefaultTextLine(work);
    size_t next = 0; // the next line of the file
    int32_t b = first;
    bool madeNew = false;
    // Marks the byte behind the last line written. If none is written, a replacing import cuts the
    // store at first.
    size_t end = static_cast<size_t>(kTextHeaderSize) + static_cast<size_t>(first) * kTextLineSize;
    while (b <= last) {
        const size_t pos = kTextHeaderSize + static_cast<size_t>(b) * kTextLineSize;
        if (b < oldCount && pos + kTextLineParamSize <= store.size()) {
            std::memcpy(static_cast<void*>(&work), store.data() + pos, kTextLineParamSize);
            RepairTextLine(work);
        } else if (b >= oldCount) {
            madeNew = true; // keeps the parameters and the advanced position of the line before
        }
        std::string text = next < fileLines.size() ? fileLines[next] : std::string(" ");
        if (next < fileLines.size()) ++next;
        // Cut generously here and to the field's 100 characters only after the prefix is gone, so
        // "001:" does not cost the text its last four characters.
        if (text.size() > 255) text.resize(255);
        if (numbered) StripLineNumberPrefix(text);
        TextToDos(text);
        if (!text.empty()) {
            if (text.size() > 100) text.resize(100);
            work.Text = ShortString<100>(text);
            ClearTextLineExtra(work.Frame);
            if (store.size() < pos + kTextLineSize) store.resize(pos + kTextLineSize, '\0');
            std::memcpy(store.data() + pos, &work, kTextLineSize);
            end = pos + kTextLineSize;
            // Matters only for new lines, since a stored line brings its own Y at the top of the
            // loop. With Y 100, height 10 and pitch 15, the next new line stands at 85.
            work.Y = NextLineY(work);
            ++b;
        }
        const bool atEnd = next >= fileLines.size();
        // Without replace the loop goes on past the file's end until the old lines are used up,
        // and they get the blank. A file of 3 lines over a store of 5 blanks the fourth and fifth.
        if (atEnd && (replace || b >= oldCount)) break;
    }
    if (replace) store.resize(std::max(end, static_cast<size_t>(kTextHeaderSize)));
    // The count grows in both modes but shrinks only with replace: 4 file lines taken from index 0
    // over 10 old ones leave 4 with replace and 10 without.
    if (b > oldCount || (replace && (madeNew || b != oldCount)))
        header.LineCount = static_cast<int16_t>(b);
    std::memcpy(store.data(), &header, kTextHeaderSize);
    SaveBytes(target, store.data(), store.size());
}

// ---- The text import menu ------------------------------------------------------------------

void ClearAllTextLinesCommand() {
    if (!HasTextLines()) return;
    WaitMouseRelease();
    bool yes = false;
    AskYesNo2Lines(GetText(3307, -39), GetText(1019, -39), yes);
    if (!yes) return;
    // Taken only after the yes, so a refused question leaves no undo step.
    SaveUndoSnapshot(UndoTextLines);
    ResetTextLines();
    RedrawFileInRect(CurrentLayerFileName(), View.WorkArea, 2);
}

void BlankAllTextLinesCommand() {
    if (!HasTextLines()) return;
    WaitMouseRelease();
    bool yes = false;
    AskYesNo2Lines(GetText(3308, -39), GetText(1019, -39), yes);
    if (!yes) return;
    SaveUndoSnapshot(UndoTextLines);
    ClearAllLineTexts();
    RedrawFileInRect(CurrentLayerFileName(), View.WorkArea, 2);
}

namespace {

// The file dialog over all files, starting in the import folder; the folder is kept.
bool ChooseImportTextFile(Str255& path) {
    // Cleared first, because a path still empty after the dialog counts as no choice.
    path = Str255();
    FrameServices.ChooseFile(ReadGroupString(50), ".*", 10, 0, path);
    if (path.Empty()) return false;
    WriteGroupString(50, PathDirectory(path.view()));
    return true;
}

// The import changed the file behind the header held in memory, so the header is loaded before the
// redraw.
void AfterImport() {
    LoadTextHeader();
    RedrawFile(WorkFile(kVekAR2), 2);
}

} // namespace

void EditTextsAsPlainText() {
    SaveUndoSnapshot(UndoTextLines);
    EditTextLinesAsPlainText(false);
    AfterImport();
}

// Joins old texts and chosen file in the work file and imports the whole. Each exported line ends
// with CR LF, so the chosen file begins on a line of its own. Its lines lie behind the old ones
// and take the parameters of the last old line, stepped down by its pitch.
void AppendTextsFromFile() {
    Str255 path;
    if (!ChooseImportTextFile(path)) return;
    SaveUndoSnapshot(UndoTextLines);
    const Str255 store = TextLineFileName();
    ExportTextLines(store.view(), false);
    std::string chosen;
    if (LoadBytesUpTo(path.view(), chosen, kMaxImportFileBytes)) {
        std::string plain;
        LoadBytes(PlainTextFileName().view(), plain);
        plain += chosen;
        SaveBytes(PlainTextFileName().view(), plain.data(), plain.size());
    }
    ImportTextLines(store.view(), true, false, kMaxTextLines, 0);
    AfterImport();
}

// Imports without replace, so old lines beyond the chosen file stay as blanks: 2 file lines over 5
// stored ones leave the last three blank, while 7 file lines add two.
void ReplaceTextsFromFile() {
    Str255 path;
    if (!ChooseImportTextFile(path)) return;
    SaveUndoSnapshot(UndoTextLines);
    std::string chosen;
    if (!LoadBytesUpTo(path.view(), chosen, kMaxImportFileBytes)) return;
    SaveBytes(PlainTextFileName().view(), chosen.data(), chosen.size());
    ImportTextLines(TextLineFileName().view(), false, false, kMaxTextLines, 0);
    AfterImport();
}

void TextImportMenu() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    int16_t mx = 0, my = 0;
    ReadMouse(mx, my);
    // At the right edge of the screen (the menu keeps itself on it).
    menu.x = static_cast<int16_t>(Win.ScreenMaxX);
    menu.y = static_cast<int16_t>(std::max(0, my - 32));
    menu.title = GetText(2632, -39).view();
    struct Entry {
        int16_t message;
        const char* key;
    };
    // The order is tied to the switch below, where result 1 is the first entry, and to the tests
    // on i, which count from 0.
    static constexpr Entry kEntries[] = {
        {3309, "TextClrAlle"}, {3310, "TextClrAlle"}, {3311, "OEFFNEN"},    {3312, "IMPORT"},
        {1204, "TEXEDIT"},     {3994, "_TextExcel"},  {3995, "_TextExcel"}, {4011, "_TextExcel"}};
    // The next record of the spreadsheet import.
    const TTextSettings settings = ReadGroup<TTextSettings>();
    const int32_t records = settings.SpreadsheetRecords;
    // With the last record at 4 the two entries show "#:5"; without records they show "#:0".
    const int32_t next = records <= 0 ? 0 : settings.SpreadsheetLast + 1;
    for (int i = 0; i < 8; ++i) {
        Str255 text = GetText(kEntries[i].message, -39);
        if (i == 6 || i == 7) text += "#:" + std::to_string(next);
        menu.texts[i] = text.view();
        menu.keys[i] = std::string("1") + kEntries[i].key;
        menu.states[i] = i >= 5 ? 49 : 1;
    }
    ShowIconMenu(menu);
    switch (menu.result) {
    case 1:
        ClearAllTextLinesCommand();
        break;
    case 2:
        BlankAllTextLinesCommand();
        break;
    case 3:
        ReplaceTextsFromFile();
        break;
    case 4:
        AppendTextsFromFile();
        break;
    case 5:
        EditTextsAsPlainText();
        break;
    case 6:
        ImportSpreadsheetText();
        break;
    case 7:
        TakeSpreadsheetRecord();
        break;
    case 8:
        TakeSpreadsheetRecords();
        break;
    default:
        break;
    }
}

} // namespace vumo
