/*
 * Edits that change the number, places or contents of text lines: going on to the next line,
 * splitting, joining, deleting, resetting and editing as plain text. The current line is held
 * apart from the store, so its state has to be saved, or put into the list read from the store,
 * before lines are rearranged. Splitting and joining erase the old drawing while the store still
 * holds the old places, then write the new lines and draw them. Line numbers count from 1 and list
 * indices from 0. Lines behind the edited block keep their places.
 */
#include "text/TextLineEdit.h"

#include "platform/ParamDefaults.h"
#include "platform/PendingError.h"
#include "state/VumoPar.h"
#include "text/TextLineRender.h"
#include "text/TextMarks.h"
#include "text/TextProperties.h"
#include "text/TextViewer.h"
#include "text/TextWorkspace.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vumo {

namespace {

// A line's text with another appended, at most 100 characters.
ShortString<100> Joined(const ShortString<100>& a, const ShortString<100>& b) {
    // The sum is built in a std::string, which can hold more than 100 characters: 70 and 50 make
    // 120, and the last 20 are dropped.
    std::string s(a.view());
    s += b.view();
    if (s.size() > 100) s.resize(100);
    return ShortString<100>(s);
}

void ReloadCurrent() {
    LoadTextHeader();
    // An edit may have left fewer lines than before, so the number is brought back into range;
    // with an empty store it becomes 1.
    TextStore.CurrentTextObject = static_cast<uint16_t>(
        std::clamp<int32_t>(TextStore.CurrentTextObject, 1, std::max<int32_t>(TextLineCount(), 1)));
    LoadOrCreateCurrentLine();
}

// After the view was drawn again: the side panel and the marks of the current line.
void ShowCurrentAgain() {
    ForgetTextMarks();
    DrawTextSidePanel();
    MarkCurrentTextLine();
}

} // namespace

void NextTextLine() {
    // Saved first, because loading the next line replaces the contents of CurrentTextLine().
    SaveTextLine(TextStore.CurrentTextObject, CurrentTextLine());
    ++TextStore.CurrentTextObject;
    LoadOrCreateCurrentLine();
    DrawTextSidePanel();
    MarkCurrentTextLine();
}

void SplitLineAtCursor(int16_t cursor) {
    SaveUndoSnapshot(UndoTextLines);
    const int32_t n = TextStore.CurrentTextObject;
    int32_t first = n, last = n;
    FindTextBlock(n, true, first, last);
    std::vector<TTextLine> lines = ReadAllTextLines();
    // The current line may not be in the store yet; the list is then filled up to n with copies of
    // it. Its unsaved text enters the list in the next step.
    if (n > static_cast<int32_t>(lines.size()))
        lines.resize(static_cast<size_t>(n), CurrentTextLine());
    lines[static_cast<size_t>(n - 1)] = CurrentTextLine();
    EraseTextMarks();
    // Erases the block at its old places, so it has to run before the store is rewritten.
    DrawStoredTextLines(first, last, true);
    TTextLine a = CurrentTextLine(), b = CurrentTextLine();
    const std::string text(CurrentTextLine().Text.view());
    // The cursor counts from 1: at 4 in "ABCDEF" the first line keeps "ABC" and the new one gets
    // "DEF". At 1 or less all the text moves down, and past the end the new line is empty.
    const size_t at = std::min(text.size(), static_cast<size_t>(std::max<int16_t>(cursor, 1) - 1));
    a.Text = ShortString<100>(text.substr(0, at));
    b.Text = ShortString<100>(text.substr(at));
    PlaceBelow(a, b);
    lines[static_cast<size_t>(n - 1)] = a;
    lines.insert(lines.begin() + n, b);
    // The rest of the block follows the new line by the next-line rule.
    for (int32_t i = n + 2; i <= last + 1; ++i)
        PlaceBelow(lines[static_cast<size_t>(i - 2)], lines[static_cast<size_t>(i - 1)]);
    WriteTextLinesFrom(lines, n);
    TextStore.CurrentTextObject = static_cast<uint16_t>(n + 1);
    CurrentTextLine() = b;
    // The frame was copied from the unsplit line and does not fit the shorter text.
    ClearTextLineExtra(CurrentTextLine().Frame);
    DrawStoredTextLines(first, last + 1, false);
    DrawTextSidePanel();
    MarkCurrentTextLine();
}

// Works from the store, so the caller must already have saved the joined text in line r - 1, taken
// the undo step and erased the old drawing. Line r - 1 becomes the current line, which is why r
// must be at least 2.
void RemoveLineAndReflow(int32_t r, int32_t first, int32_t last) {
    std::vector<TTextLine> lines = ReadAllTextLines();
    const int32_t count = static_cast<int32_t>(lines.size());
    if (r < 2 || r > count) return;
    TTextLine previous = lines[static_cast<size_t>(r - 2)];
    for (int32_t i = r + 1; i <= std::min(last, count); ++i) {
        TTextLine& l = lines[static_cast<size_t>(i - 1)];
        PlaceBelow(previous, l);
        previous = l;
    }
    lines.erase(lines.begin() + (r - 1));
    WriteTextLinesFrom(lines, r - 1);
    TextStore.CurrentTextObject = static_cast<uint16_t>(r - 1);
    LoadOrCreateCurrentLine();
    DrawStoredTextLines(first, last - 1, false);
    DrawTextSidePanel();
    MarkCurrentTextLine();
}

bool JoinWithNextLine() {
    const int32_t n = TextStore.CurrentTextObject;
    // Saved before the snapshot, so that undo brings back the text as typed. This happens even
    // when there is nothing to join and false is returned.
    SaveTextLine(n, CurrentTextLine());
    int32_t first = n, last = n;
    FindTextBlock(n, TextBlock.TextBlockMode != 0, first, last);
    if (n >= last) return false;
    SaveUndoSnapshot(UndoTextLines);
    EraseTextMarks();
    DrawStoredTextLines(first, last, true);
    TTextLine next;
    LoadTextLineParams(n + 1, next);
    CurrentTextLine().Text = Joined(CurrentTextLine().Text, next.Text);
    SaveTextLine(n, CurrentTextLine());
    RemoveLineAndReflow(n + 1, first, last);
    return true;
}

bool JoinWithPreviousLine(int16_t& cursor) {
    const int32_t n = TextStore.CurrentTextObject;
    if (n <= 1) return false;
    SaveTextLine(n, CurrentTextLine());
    const uint8_t keep = TextBlock.TextBlockMode;
    int32_t first = n, last = n;
    FindTextBlock(n, keep != 0, first, last);
    const bool hasText = CurrentTextLine().Text.len > 0;
    // Text is never joined across the start of a block, nor with block mode off. The cursor is
    // then left unchanged.
    if (hasText && (keep == 0 || n == first)) return false;
    if (n == first) {
        // An empty line that starts its block goes alone.
        TextBlock.TextBlockMode = 0;
        // Cutting the range to line n keeps the rest of the block where it is; otherwise it would
        // be pulled up below the line before the block.
        last = n;
    }
    SaveUndoSnapshot(UndoTextLines);
    EraseTextMarks();
    // A copy is needed because the previous line is loaded over CurrentTextLine() below.
    const TTextLine removed = CurrentTextLine();
    DrawStoredTextLines(first, last, true);
    TextStore.CurrentTextObject = static_cast<uint16_t>(n - 1);
    LoadTextLineParams(n - 1, CurrentTextLine());
    // Taken before the texts are joined, so it marks the seam: after "ABC" the cursor is 4, and
    // SplitLineAtCursor(4) would part the text there again.
    cursor = static_cast<int16_t>(CurrentTextLine().Text.len + 1);
    CurrentTextLine().Text = Joined(CurrentTextLine().Text, removed.Text);
    SaveTextLine(n - 1, CurrentTextLine());
    RemoveLineAndReflow(n, first, last);
    TextBlock.TextBlockMode = keep;
    return true;
}

void DeleteCurrentLine() {
    if (TextLineCount() == 0) return;
    const int32_t n = TextStore.CurrentTextObject;
    SaveUndoSnapshot(UndoTextLines);
    EraseTextMarks();
    DrawStoredTextLines(n, n, true);
    std::vector<TTextLine> lines = ReadAllTextLines();
    if (n >= 1 && n <= static_cast<int32_t>(lines.size())) {
        lines.erase(lines.begin() + (n - 1));
        WriteTextLinesFrom(lines, n);
    }
    ReloadTextLines();
}

void ReloadTextLines() {
    TextStore.CurrentTextObject = 1;
    LoadTextLineParams(1, CurrentTextLine());
    LoadTextHeader();
    // The marks are only forgotten, not erased, so a caller with marks on the screen has to erase
    // them first.
    ForgetTextMarks();
    DrawTextLines();
    LoadOrCreateCurrentLine();
    DrawTextSidePanel();
    MarkCurrentTextLine();
}

// Text survives the reset, while the layer goes to 0. An empty store has no line to reset, so only
// the font settings are.
void ResetLineToDefaults() {
    if (TextLineCount() == 0) {
        ResetTextFontSettings();
        return;
    }
    SaveUndoSnapshot(UndoTextLines);
    EraseTextMarks();
    const int32_t n = TextStore.CurrentTextObject;
    TTextLine line; // the built-in parameters
    line.Text = CurrentTextLine().Text;
    line.Layer = 0;
    // Below the top margin as the plate shows it (a negative margin is a size in mm).
    PlaceBelowTopMargin(line, line.Height);
    CurrentTextLine() = line;
    WriteTextHeader(TextStore.DrawingHeader, n);
    SaveTextLine(n, CurrentTextLine());
    RedrawViewKind(2);
    ShowCurrentAgain();
    // When this is the only line, its reset parameters also go into the parameter group, with the
    // text emptied.
    if (TextLineCount() == 1) {
        TTextLine stored = line;
        stored.Text = "";
        WriteParamGroup(kTextLineParamGroup, &stored, static_cast<uint16_t>(kTextLineParamSize));
    }
}

// The callback sees a store that holds nothing but the block and must leave its result there. The
// block is found even with block mode off.
void EditBlockWith(const std::function<void()>& edit) {
    SaveUndoSnapshot(UndoTextLines);
    EraseTextMarks();
    const int32_t n = TextStore.CurrentTextObject;
    SaveTextLine(n, CurrentTextLine());
    LoadTextHeader();
    const TTextHeader kept = TextStore.DrawingHeader;
    std::vector<TTextLine> all = ReadAllTextLines();
    int32_t first = n, last = n;
    FindTextBlock(n, true, first, last);
    const int32_t count = static_cast<int32_t>(all.size());
    // An empty store gives first = last = 1, and min(last, count) = 0 below then makes an empty
    // block with valid iterators.
    first = std::clamp(first, 1, std::max(count, 1));
    last = std::clamp(last, first, std::max(count, first));

    // The store holds the block alone while it is edited.
    std::vector<TTextLine> block(all.begin() + (first - 1), all.begin() + std::min(last, count));
    // The count starts again from 0 so that the larger old count does not survive the shorter
    // list.
    TextStore.DrawingHeader.LineCount = 0;
    WriteTextLinesFrom(block, 1);
    edit();
    LoadTextHeader();
    std::vector<TTextLine> edited = ReadAllTextLines();

    // Lines before the block, the edited lines each below the one before, the lines after.
    std::vector<TTextLine> result(all.begin(), all.begin() + (first - 1));
    for (size_t i = 0; i < edited.size(); ++i) {
        TTextLine l = edited[i];
        // The first edited line keeps its own position and anchors the others.
        if (i > 0) PlaceBelow(result.back(), l);
        result.push_back(l);
    }
    const int32_t current = static_cast<int32_t>(result.size());
    for (int32_t i = last + 1; i <= count; ++i) result.push_back(all[static_cast<size_t>(i - 1)]);
    // The header from before the edit comes back, so changes the callback made to it are dropped.
    TextStore.DrawingHeader = kept;
    TextStore.DrawingHeader.LineCount = 0;
    WriteTextLinesFrom(result, 1);
    TextStore.CurrentTextObject = static_cast<uint16_t>(std::clamp<int32_t>(
        edited.empty() ? first - 1 : current, 1, std::max<int32_t>(TextLineCount(), 1)));
    RedrawViewKind(2);
    ReloadCurrent();
    ShowCurrentAgain();
}

void EditBlockAsPlainText() {
    EditBlockWith([] { EditTextLinesAsPlainText(false); });
}

void EditAllLinesAsPlainText() {
    SaveUndoSnapshot(UndoTextLines);
    EraseTextMarks();
    // The editor is not handed the current line, so its unsaved changes have to be in the store
    // first.
    SaveTextLine(TextStore.CurrentTextObject, CurrentTextLine());
    EditTextLinesAsPlainText(false);
    RedrawViewKind(2);
    // The number of lines may have changed, so the current line number is limited again before its
    // marks are drawn.
    ReloadCurrent();
    ShowCurrentAgain();
}

} // namespace vumo
