/*
 * Runs a modal text editor window that is painted by hand, with a menu, find and replace,
 * printing, and loading and saving of files. RunTextEditorForm sets up the form, loads the named
 * file and loops over keys, mouse and wheel; HandleKey and HandleClick change the form, often
 * through RunMenuItem, and Paint then redraws it. The buffer holds byte offsets into text whose
 * lines end in a single LF, while the screen counts columns with tab stops of eight; DisplayColumn
 * and IndexAtColumn convert between the two. The caret sits at the end of the selection. The open
 * form and the menu's saved background are shared through gForm and gDropDown and let go when the
 * form closes.
 */
#include "text/TextEdit.h"

#include "platform/CodePage.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "text/TextFrameHooks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vumo {

// Called at the end of each Paint, when the whole form including an open menu is on the screen;
// null switches it off.
void (*TextEditorDrawnHook)(const TTextEditorForm& form) = nullptr;
VUMO_STATE(TextEditorDrawnHook, Program);

// ---- The edit control's text -----------------------------------------------------------------

void TTextEditBuffer::SetText(std::string text) {
    // CR LF and a lone CR both become one LF, so "a\r\nb\rc" is kept as "a\nb\nc". Line counting,
    // drawing and searching rely on LF being the only line break.
    Text.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            Text += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            Text += text[i];
        }
    }
    // Old offsets and undo texts belong to the replaced text, so loading a file cannot be undone.
    SelStart = SelLength = 0;
    Undo.clear();
    Modified = false;
}

// Each LF goes out as CR LF, so a file that came with lone LF or CR breaks is written back with CR
// LF.
std::string TTextEditBuffer::FileText() const {
    std::string out;
    for (char c : Text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The editing commands change the text through here, which is what gives each of them an undo step
// and sets Modified. Afterwards the caret stands behind the inserted text with nothing selected.
void TTextEditBuffer::Replace(int32_t start, int32_t length, std::string_view with) {
    const int32_t size = static_cast<int32_t>(Text.size());
    // The start is held to the text first because the limit of the length depends on it: in a text
    // of 10, start 8 and length 5 replace only 2 characters.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    // An edit that changes nothing leaves no undo step, keeps the selection and does not mark the
    // text as modified.
    if (length == 0 && with.empty()) return;
    // Each step stores the whole text and not a difference; the limit of 100 steps bounds the
    // memory, with the oldest step dropped first.
    Undo.emplace_back(Text, SelStart);
    if (Undo.size() > 100) Undo.erase(Undo.begin());
    Text.replace(static_cast<size_t>(start), static_cast<size_t>(length), with);
    SelStart = start + static_cast<int32_t>(with.size());
    SelLength = 0;
    Modified = true;
}

// With nothing selected this inserts at the caret, so typing, pasting and deleting can share it.
void TTextEditBuffer::ReplaceSelection(std::string_view with) {
    Replace(SelStart, SelLength, with);
}

// There is no redo: the undone text is lost. Modified becomes true even when the text is back to
// what was loaded.
void TTextEditBuffer::UndoLast() {
    if (Undo.empty()) return;
    // The text is moved out of the entry, so the entry may be popped only after its caret position
    // has been read as well.
    Text = std::move(Undo.back().first);
    SelStart = std::clamp(Undo.back().second, 0, static_cast<int32_t>(Text.size()));
    SelLength = 0;
    Undo.pop_back();
    Modified = true;
}

std::string TTextEditBuffer::Selected() const {
    const int32_t start = std::clamp(SelStart, 0, static_cast<int32_t>(Text.size()));
    return Text.substr(static_cast<size_t>(start), static_cast<size_t>(SelLength));
}

// One more than the number of breaks: an empty text has one line, and "a\n" has two, the second
// being empty.
int32_t TTextEditBuffer::LineCount() const {
    return static_cast<int32_t>(std::count(Text.begin(), Text.end(), '\n')) + 1;
}

// A line number beyond the last gives the end of the text. The search starts at the top on each
// call, so its cost grows with the line number.
int32_t TTextEditBuffer::LineStart(int32_t line) const {
    int32_t pos = 0;
    for (int32_t l = 0; l < line; ++l) {
        const size_t nl = Text.find('\n', static_cast<size_t>(pos));
        if (nl == std::string::npos) return static_cast<int32_t>(Text.size());
        pos = static_cast<int32_t>(nl) + 1;
    }
    return pos;
}

int32_t TTextEditBuffer::LineOf(int32_t pos) const {
    pos = std::clamp(pos, 0, static_cast<int32_t>(Text.size()));
    return static_cast<int32_t>(std::count(Text.begin(), Text.begin() + pos, '\n'));
}

// A tab jumps to the next multiple of eight: from column 3 to (3 / 8 + 1) * 8 = 8, and from 8 to
// 16. An index beyond the line counts one column for each missing character.
int32_t DisplayColumn(std::string_view line, int32_t index) {
    int32_t column = 0;
    const int32_t end = std::min<int32_t>(index, static_cast<int32_t>(line.size()));
    for (int32_t i = 0; i < end; ++i)
        column = line[static_cast<size_t>(i)] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column + std::max(0, index - end);
}

std::vector<std::string> PrintedLines(const TTextEditBuffer& buffer) {
    std::vector<std::string> lines;
    const int32_t count = buffer.LineCount();
    for (int32_t l = 0; l < count; ++l) {
        int32_t start = buffer.LineStart(l);
        size_t end = buffer.Text.find('\n', static_cast<size_t>(start));
        if (end == std::string::npos) end = buffer.Text.size();
        // Nothing behind the last line break is no line of its own on paper.
        if (l == count - 1 && l > 0 && static_cast<size_t>(start) == end) break;
        std::string line;
        for (size_t i = static_cast<size_t>(start); i < end; ++i) {
            // Uses the same stops of eight as the screen: after 5 characters a tab adds 3 blanks,
            // after 8 it adds 8.
            if (buffer.Text[i] == '\t')
                line.append(8 - line.size() % 8, ' ');
            else
                line += buffer.Text[i];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The reverse of DisplayColumn. In "a\tb" column 5 lies in the tab's gap and gives index 1, column
// 8 gives index 2, and a column behind the text gives the line's length.
int32_t IndexAtColumn(std::string_view line, int32_t column) {
    int32_t at = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const int32_t next = line[i] == '\t' ? (at / 8 + 1) * 8 : at + 1;
        if (column < next) return static_cast<int32_t>(i); // inside a tab's gap: before the tab
        at = next;
    }
    return static_cast<int32_t>(line.size());
}

namespace {
// Changes byte for byte and keeps the length, so an offset found in the lowered copy is valid in
// the original text too.
std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // Unsigned, because a plain char may be negative for the accented letters and would then
        // fail the range test.
        const uint8_t u = static_cast<uint8_t>(c);
        // The Windows code page's capitals: A-Z and the accented ones from 192 (not 215).
        if ((u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215))
            c = static_cast<char>(u + 32);
    }
    return out;
}
} // namespace

// Gives a byte offset or -1. An empty search text gives -1 as well, which keeps the loop in
// ReplaceAllIn from finding a hit at every position.
int32_t FindTextFrom(std::string_view text, std::string_view search, int32_t start,
                     bool matchCase) {
    if (search.empty() || text.empty() || start < 0) return -1;
    if (static_cast<int32_t>(text.size()) <= start) return -1;
    const std::string t = matchCase ? std::string(text) : Lowered(text);
    const std::string s = matchCase ? std::string(search) : Lowered(search);
    const size_t at = t.find(s, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

// Goes through the text once from its start, whatever was selected. Each hit is an undo step of
// its own.
int32_t ReplaceAllIn(TTextEditBuffer& b, std::string_view search, std::string_view with,
                     bool matchCase) {
    int32_t count = 0, from = 0;
    b.SelLength = 0;
    for (;;) {
        const int32_t at = FindTextFrom(b.Text, search, from, matchCase);
        if (at < 0) break;
        b.Replace(at, static_cast<int32_t>(search.size()), with);
        // Going on behind the inserted text keeps replacements from being searched again.
        // Replacing "a" by "aa" in "aXa" gives "aaXa" with from = 2, then "aaXaa" with from = 5,
        // and ends after 2 hits.
        from = b.SelStart;
        ++count;
    }
    return count;
}

// Searches behind the selection, or from the start of the text when nothing is selected.
bool ReplaceNextIn(TTextEditBuffer& b, std::string_view search, std::string_view with,
                   bool matchCase) {
    const int32_t start = b.SelLength > 0 ? b.SelStart + b.SelLength : 0;
    const int32_t at = FindTextFrom(b.Text, search, start, matchCase);
    if (at < 0) return false;
    b.Replace(at, static_cast<int32_t>(search.size()), with);
    // Replace leaves the caret behind the new text; selecting that text shows the user the hit and
    // lets the next call go on behind it.
    b.SelStart = at;
    b.SelLength = static_cast<int32_t>(with.size());
    return true;
}

// ---- The form --------------------------------------------------------------------------------

namespace {

constexpr int16_t kCaptionHeight = 22, kMenuHeight = 20, kBorder = 4, kScroll = 16;
// A client area of 536 by 351, scroll bars included, gives a window of 544 by 397 once the side
// borders, caption, menu bar and lower border are added.
constexpr int16_t kLayoutWidth = 536 + 2 * kBorder,
                  kLayoutHeight = 351 + kCaptionHeight + kMenuHeight + kBorder;

// The form's own captions (the layout's German texts) and shortcuts.
constexpr const char* kOwnCaptions[MenuItemCount] = {"&Datei",
                                                     "&Neu",
                                                     "\x99"
                                                     "ffnen...",
                                                     "Speichern &unter...",
                                                     "Druckeinrichtung...",
                                                     "&Drucken...",
                                                     "&Beenden",
                                                     "&Bearbeiten",
                                                     "&R\x81"
                                                     "ckg\x84ngig",
                                                     "&Ausschneiden",
                                                     "&Kopieren",
                                                     "&Einf\x81gen",
                                                     "&L\x94schen",
                                                     "&Suchen...",
                                                     "&Weitersuchen",
                                                     "&Ersetzen...",
                                                     "&Alles markieren"};
// Indexed by menu item like the captions above, so both tables must keep the order of the
// enumeration. The texts are only drawn; the keys themselves are handled in HandleKey.
constexpr const char* kShortcuts[MenuItemCount] = {
    "",       "Strg+N", "Strg+O", "Strg+S",    "",       "Strg+P", "",       "",      "Strg+Z",
    "Strg+X", "Strg+C", "Strg+V", "Strg+Entf", "Strg+F", "F3",     "Strg+R", "Strg+A"};

// Points to the local form of RunTextEditorForm, so it is valid only while that function runs and
// null otherwise.
TTextEditorForm* gForm = nullptr;
VUMO_STATE(gForm, Command);

Str255 Text(const char* s) {
    return s ? Str255(std::string_view(s)) : Str255();
}

// A menu caption as shown: without its "&" marks.
Str255 Shown(const Str255& caption) {
    std::string s;
    for (char c : caption.view())
        if (c != '&') s += c;
    return Str255(s);
}

// Both corners belong to the rectangle, so its width is x2 - x1 + 1.
struct TRect {
    int16_t x1, y1, x2, y2;
    bool Contains(int16_t x, int16_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The text area without the strips of 16 pixels at the right and below, where DrawScrollBars
// paints the bars.
TRect ClientRect(const TTextEditorForm& f) {
    return {static_cast<int16_t>(f.X1 + kBorder),
            static_cast<int16_t>(f.Y1 + kCaptionHeight + kMenuHeight),
            static_cast<int16_t>(f.X2 - kBorder - kScroll),
            static_cast<int16_t>(f.Y2 - kBorder - kScroll)};
}
TRect CloseBox(const TTextEditorForm& f) {
    return {static_cast<int16_t>(f.X2 - 22), static_cast<int16_t>(f.Y1 + 3),
            static_cast<int16_t>(f.X2 - 5), static_cast<int16_t>(f.Y1 + 18)};
}
// At least 1, so that paging still moves in a very low window. The default layout leaves 334
// pixels between the edges, which at a row height of 16 gives (334 - 2) / 16 = 20 rows.
int32_t VisibleRows(const TTextEditorForm& f) {
    const TRect c = ClientRect(f);
    return std::max(1, (c.y2 - c.y1 - 2) / f.RowHeight);
}
int32_t VisibleColumns(const TTextEditorForm& f) {
    const TRect c = ClientRect(f);
    return std::max(1, (c.x2 - c.x1 - 4) / f.CellWidth);
}
// The text of a line (without its break) and where it starts.
std::string_view LineText(const TTextEditBuffer& b, int32_t line, int32_t& start) {
    // The view returned points into the buffer's text, so it must not be used after an edit.
    start = b.LineStart(line);
    size_t end = b.Text.find('\n', static_cast<size_t>(start));
    if (end == std::string::npos) end = b.Text.size();
    return std::string_view(b.Text).substr(static_cast<size_t>(start),
                                           end - static_cast<size_t>(start));
}
// The edit title starts behind the file title and so moves with the width of that caption.
// Drawing, clicking and the drop-down all take the place from here.
TRect MenuTitleRect(const TTextEditorForm& f, int which) {
    int16_t x = static_cast<int16_t>(f.X1 + 6);
    if (which == MenuEdit)
        x = static_cast<int16_t>(x + TextWidthSmall(Shown(f.Captions[MenuFile])) + 16);
    const uint8_t item = which == MenuEdit ? MenuEdit : MenuFile;
    return {x, static_cast<int16_t>(f.Y1 + kCaptionHeight),
            static_cast<int16_t>(x + TextWidthSmall(Shown(f.Captions[item])) + 10),
            static_cast<int16_t>(f.Y1 + kCaptionHeight + kMenuHeight - 1)};
}
// The order here is the order on the screen: a row's number in the drop-down is the index into
// this list, both for drawing and for clicks.
std::vector<uint8_t> MenuItemsOf(int which) {
    if (which == MenuFile)
        return {MenuNew, MenuOpen, MenuSaveAs, MenuPrinterSetup, MenuPrint, MenuExit};
    return {MenuUndo, MenuCut,      MenuCopy,    MenuPaste,    MenuDelete,
            MenuFind, MenuFindNext, MenuReplace, MenuSelectAll};
}
// Rows are 18 pixels high with 4 pixels to spare, so the file menu with its 6 entries is 112
// pixels high. DrawDropDown, HandleClick and TextEditorMenuItemCentre use the same row height.
TRect DropDownRect(const TTextEditorForm& f, int which) {
    const TRect t = MenuTitleRect(f, which);
    const int16_t n = static_cast<int16_t>(MenuItemsOf(which).size());
    return {t.x1, static_cast<int16_t>(t.y2 + 1), static_cast<int16_t>(t.x1 + 200),
            static_cast<int16_t>(t.y2 + 1 + n * 18 + 4)};
}

// Runs on each Paint, so the flags describe the form as last drawn. RunMenuItem checks them for
// shortcuts too, not only for clicks.
void UpdateMenuStates(TTextEditorForm& f) {
    for (bool& e : f.Enabled) e = true;
    const bool selection = f.Buffer.SelLength > 0;
    f.Enabled[MenuUndo] = f.Buffer.CanUndo();
    f.Enabled[MenuCut] = f.Enabled[MenuCopy] = f.Enabled[MenuDelete] = selection;
    f.Enabled[MenuPaste] = !PasteLongTextFromClipboard().empty();
    f.Enabled[MenuSelectAll] = !f.Buffer.Text.empty();
}

// Keeps the caret in view.
void ScrollToCaret(TTextEditorForm& f) {
    // The caret is the end of the selection, so for a long hit it is the end that is brought into
    // view.
    const int32_t caret = f.Buffer.SelStart + f.Buffer.SelLength;
    const int32_t line = f.Buffer.LineOf(caret);
    int32_t start = 0;
    const std::string_view text = LineText(f.Buffer, line, start);
    const int32_t column = DisplayColumn(text, caret - start);
    const int32_t rows = VisibleRows(f), columns = VisibleColumns(f);
    if (line < f.TopLine) f.TopLine = line;
    if (line >= f.TopLine + rows) f.TopLine = line - rows + 1;
    if (column < f.LeftColumn) f.LeftColumn = column;
    if (column >= f.LeftColumn + columns) f.LeftColumn = column - columns + 1;
}

void DrawScrollBars(const TTextEditorForm& f) {
    const TRect c = ClientRect(f);
    const uint32_t track = RgbColour(225, 225, 225), thumb = RgbColour(160, 160, 170);
    FillRectangleRgb(static_cast<int16_t>(c.x2 + 1), c.y1, static_cast<int16_t>(c.x2 + kScroll),
                     c.y2, track);
    FillRectangleRgb(c.x1, static_cast<int16_t>(c.y2 + 1), c.x2,
                     static_cast<int16_t>(c.y2 + kScroll), track);
    const int32_t lines = std::max(f.Buffer.LineCount(), 1), rows = VisibleRows(f);
    const int height = c.y2 - c.y1;
    // The thumb shows the visible share of the text: 20 of 100 lines in 334 pixels make 66. It
    // does not shrink below 8 pixels, so it can still be seen.
    const int thumbH = std::clamp(height * rows / std::max(lines, rows), 8, height);
    // Measured against the last line number because the wheel can bring the last line to the top;
    // the thumb then touches the lower end.
    const int thumbY = c.y1 + (height - thumbH) * f.TopLine / std::max(1, lines - 1);
    FillRectangleRgb(static_cast<int16_t>(c.x2 + 3), static_cast<int16_t>(thumbY),
                     static_cast<int16_t>(c.x2 + kScroll - 3),
                     static_cast<int16_t>(std::min<int>(thumbY + thumbH, c.y2)), thumb);
    const int width = c.x2 - c.x1;
    // The horizontal bar assumes a width of 256 columns instead of measuring the longest line;
    // columns beyond that leave the thumb at the right end.
    const int thumbW = std::clamp(width * VisibleColumns(f) / 256, 8, width);
    const int thumbX = c.x1 + (width - thumbW) * std::min<int32_t>(f.LeftColumn, 255) / 255;
    FillRectangleRgb(static_cast<int16_t>(thumbX), static_cast<int16_t>(c.y2 + 3),
                     static_cast<int16_t>(thumbX + thumbW),
                     static_cast<int16_t>(c.y2 + kScroll - 3), thumb);
}

void DrawText(const TTextEditorForm& f) {
    const TRect c = ClientRect(f);
    FillRectangleRgb(c.x1, c.y1, c.x2, c.y2, RgbColour(255, 255, 255));
    DrawSunkenFrame(c.x1, c.y1, c.x2, c.y2);
    const TTextEditBuffer& b = f.Buffer;
    const int32_t selFrom = b.SelStart, selTo = b.SelStart + b.SelLength;
    const int32_t rows = VisibleRows(f), columns = VisibleColumns(f);
    const int16_t cw = f.CellWidth, rh = f.RowHeight;
    const uint32_t selection = RgbColour(0, 90, 200);
    // The cells from..to (display columns, relative to the left column) of a row filled.
    auto fill = [&](int16_t y, int32_t from, int32_t to) {
        // Cuts the range to the visible columns, with the end excluded: from 8 to 12 with left
        // column 10 fills cells 0 and 1.
        from = std::max<int32_t>(from - f.LeftColumn, 0);
        to = std::min<int32_t>(to - f.LeftColumn, columns);
        if (to <= from) return;
        FillRectangleRgb(static_cast<int16_t>(c.x1 + 3 + from * cw), y,
                         static_cast<int16_t>(c.x1 + 2 + to * cw), static_cast<int16_t>(y + rh - 1),
                         selection);
    };
    // With an opaque background each character would paint over the selection colour filled in
    // before it.
    SetBackgroundOpaque(false);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t line = f.TopLine + r;
        if (line >= b.LineCount()) break;
        int32_t start = 0;
        const std::string_view text = LineText(b, line, start);
        const int16_t y = static_cast<int16_t>(c.y1 + 2 + r * rh);
        int32_t column = 0;
        // Runs one step past the last character, so that the line break gets its turn and can show
        // as selected.
        for (size_t i = 0; i <= text.size(); ++i) {
            const int32_t pos = start + static_cast<int32_t>(i);
            const bool selected = pos >= selFrom && pos < selTo;
            if (i == text.size()) {
                // The line break itself shows as selected when it is.
                if (selected && pos < static_cast<int32_t>(b.Text.size()))
                    fill(y, column, column + 1);
                break;
            }
            const char ch = text[i];
            const int32_t next = ch == '\t' ? (column / 8 + 1) * 8 : column + 1;
            // Everything further right is outside the view, so the rest of a long line is skipped.
            if (column - f.LeftColumn >= columns) break;
            if (selected) fill(y, column, next);
            // Blanks, tabs and control characters have nothing to draw; their selection colour is
            // filled in already. Each character is drawn by itself so that it sits on its cell.
            if (static_cast<uint8_t>(ch) > 32 && column >= f.LeftColumn) {
                SetPenAndTextRgb(selected ? RgbColour(255, 255, 255) : RgbColour(0, 0, 0));
                DrawTextInFont(f.Font,
                               static_cast<int16_t>(c.x1 + 3 + (column - f.LeftColumn) * cw),
                               static_cast<int16_t>(y + 3), Str255(std::string(1, ch)));
            }
            column = next;
        }
    }
    // The caret: a bar before the character at the end of the selection.
    const int32_t caret = selTo;
    const int32_t line = b.LineOf(caret);
    int32_t start = 0;
    const std::string_view text = LineText(b, line, start);
    const int32_t column = DisplayColumn(text, caret - start) - f.LeftColumn;
    // One column past the last cell is allowed, so that a caret behind a full row still shows at
    // the right edge.
    if (line >= f.TopLine && line < f.TopLine + rows && column >= 0 && column <= columns) {
        const int16_t x = static_cast<int16_t>(c.x1 + 2 + column * cw);
        const int16_t y = static_cast<int16_t>(c.y1 + 2 + (line - f.TopLine) * rh);
        FillRectangleRgb(x, y, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + rh - 1),
                         RgbColour(0, 0, 0));
    }
    DrawScrollBars(f);
}

void DrawMenuBar(const TTextEditorForm& f) {
    FillRectangleRgb(static_cast<int16_t>(f.X1 + kBorder),
                     static_cast<int16_t>(f.Y1 + kCaptionHeight),
                     static_cast<int16_t>(f.X2 - kBorder),
                     static_cast<int16_t>(f.Y1 + kCaptionHeight + kMenuHeight - 1),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    SetBackgroundOpaque(false);
    for (int which : {static_cast<int>(MenuFile), static_cast<int>(MenuEdit)}) {
        const TRect r = MenuTitleRect(f, which);
        if (f.OpenMenu == which) FillRectangleRgb(r.x1, r.y1, r.x2, r.y2, RgbColour(0, 90, 200));
        SetPenAndTextRgb(f.OpenMenu == which ? RgbColour(255, 255, 255) : RgbColour(0, 0, 0));
        DrawTextSmall(static_cast<int16_t>(r.x1 + 5), static_cast<int16_t>(r.y1 + 5),
                      Shown(f.Captions[which]));
    }
}

void DrawDropDown(const TTextEditorForm& f) {
    if (f.OpenMenu < 0) return;
    const TRect r = DropDownRect(f, f.OpenMenu);
    FillRectangleRgb(r.x1, r.y1, r.x2, r.y2, RgbColour(245, 245, 245));
    DrawRaisedFrame(r.x1, r.y1, r.x2, r.y2);
    int16_t y = static_cast<int16_t>(r.y1 + 3);
    for (uint8_t item : MenuItemsOf(f.OpenMenu)) {
        // The flags were set by UpdateMenuStates earlier in the same Paint, so grey entries match
        // what RunMenuItem will refuse.
        SetPenAndTextRgb(f.Enabled[item] ? RgbColour(0, 0, 0) : RgbColour(150, 150, 150));
        DrawTextSmall(static_cast<int16_t>(r.x1 + 10), static_cast<int16_t>(y + 4),
                      Shown(f.Captions[item]));
        const Str255 key(kShortcuts[item]);
        DrawTextSmall(static_cast<int16_t>(r.x2 - 8 - TextWidthSmall(key)),
                      static_cast<int16_t>(y + 4), key);
        y = static_cast<int16_t>(y + 18);
    }
}

// The screen under the pulled-down menu, which may reach beyond a low form: kept while the menu
// is down and put back when it goes up.
struct TDropDownSave {
    TPopupWindow popup;
    // The menu whose background is being kept, or -1 when none is.
    int8_t shown = -1;
};
TDropDownSave gDropDown;
VUMO_STATE(gDropDown, Command);

// Compares the menu wanted with the one whose background is kept and acts only on a change, so it
// can be called on each Paint.
void KeepDropDownBackground(const TTextEditorForm& f) {
    if (gDropDown.shown == f.OpenMenu) return;
    // The old background goes back before a new one is saved; otherwise the save could take in
    // parts of the old menu.
    if (gDropDown.shown >= 0) ClosePopup(gDropDown.popup);
    gDropDown.shown = f.OpenMenu;
    if (f.OpenMenu < 0) return;
    const TRect r = DropDownRect(f, f.OpenMenu);
    gDropDown.popup = TPopupWindow{};
    gDropDown.popup.x1 = r.x1, gDropDown.popup.y1 = r.y1;
    gDropDown.popup.x2 = r.x2, gDropDown.popup.y2 = r.y2;
    gDropDown.popup.lineCount = static_cast<int16_t>((r.y2 - r.y1) / 16 + 2);
    OpenPopup(gDropDown.popup);
}

// The order matters: the menu flags are needed for the drop-down, its background must be saved
// before it is drawn, and it comes last because it lies over the text.
void Paint(TTextEditorForm& f) {
    UpdateMenuStates(f);
    HideMouseCursor();
    KeepDropDownBackground(f);
    const TRect x = CloseBox(f);
    DrawFormFrame(f.X1, f.Y1, f.X2, f.Y2, kCaptionHeight, f.Caption, x.x1, x.y1, x.x2, x.y2);
    DrawMenuBar(f);
    DrawText(f);
    DrawDropDown(f);
    if (TextEditorDrawnHook) TextEditorDrawnHook(f);
}

void ShowLoadOrSaveError(const TTextEditorForm& f, bool saving, std::string_view file) {
    const TTextEditorParams& p = *f.Params;
    const char* text = saving ? p.SaveError : p.LoadError;
    std::string message;
    // The caller's wording is used only when it supplies both the caption and the message;
    // otherwise the built-in German text stands in for both.
    if (p.ErrorCaption && text)
        message = std::string(p.ErrorCaption) + ":\r" + text + "\r" + std::string(file);
    else
        message = std::string("Fehler:\rDie Textdaten konnten nicht ") +
                  (saving ? "geschrieben" : "geladen") + " werden!\r" + std::string(file);
    AskMessageBoxLong(GetProductName(), message.c_str(), MbOk);
}

// The buffer is touched only once the file has been read, so a failed load leaves text, selection
// and undo steps as they were. After a success Modified is false, and the caller must set it if
// the text counts as changed.
bool LoadInto(TTextEditorForm& f, std::string_view file) {
    std::string bytes;
    if (file.empty() || !FileExistsChecked(file) ||
        !LoadBytesUpTo(file, bytes, kMaxImportFileBytes)) {
        ShowLoadOrSaveError(f, false, file);
        return false;
    }
    f.Buffer.SetText(std::move(bytes));
    f.TopLine = f.LeftColumn = 0;
    return true;
}

// Modified is left alone: after saving under another name the closing question still comes, since
// the form's own file is written only by CloseQuery.
bool SaveTo(TTextEditorForm& f, std::string_view file) {
    const std::string out = f.Buffer.FileText();
    if (file.empty() || !SaveWholeFile(file, out.data(), out.size())) {
        ShowLoadOrSaveError(f, true, file);
        return false;
    }
    return true;
}

// The print dialog (the printer chooser), then the text on as many pages as it needs.
void PrintEditorText(const TTextEditorForm& f) {
    if (!SharedDialogs.PrinterDialog(false, false)) return;
    const char* title = f.Params->PrintTitle ? f.Params->PrintTitle : "TextEditor";
    SharedDialogs.PrintTextLines(title, PrintedLines(f.Buffer), f.Font);
}

// Each hit is selected, so the next call goes on behind it. The search does not wrap: after the
// last hit it beeps and leaves the selection. With nothing selected it starts at the top of the
// text.
void FindNext(TTextEditorForm& f) {
    TTextEditBuffer& b = f.Buffer;
    const int32_t start = b.SelLength > 0 ? b.SelStart + b.SelLength : 0;
    const int32_t at = FindTextFrom(b.Text, f.SearchText, start, f.MatchCase);
    if (at < 0) {
        BeepBySoundMode();
        return;
    }
    b.SelStart = at;
    b.SelLength = static_cast<int32_t>(f.SearchText.size());
}

// The find and replace dialogs stay open while the user searches on; each hit is selected and
// shown in the text before the dialog asks again.
void FindDialog(TTextEditorForm& f, bool replace) {
    // The menu's caption without the dots that say a dialog follows.
    std::string title(Shown(f.Captions[replace ? MenuReplace : MenuFind]).view());
    while (!title.empty() && (title.back() == '.' || title.back() == ' ')) title.pop_back();
    // Puts the dialog towards the lower right corner of the form, and keeps its upper left corner
    // on the screen when the form is small or near the edge.
    const auto x = static_cast<int16_t>(std::max(0, f.X2 - 460));
    const auto y = static_cast<int16_t>(std::max(0, f.Y2 - 190));
    for (;;) {
        const TFindAction action =
            RunFindDialog(Str255(title), replace, f.SearchText, f.ReplaceText, f.MatchCase, x, y);
        if (action == FindCancel) break;
        switch (action) {
        case FindNextAction:
            FindNext(f);
            break;
        case ReplaceOneAction:
            if (!ReplaceNextIn(f.Buffer, f.SearchText, f.ReplaceText, f.MatchCase))
                BeepBySoundMode();
            break;
        case ReplaceAllAction:
            ReplaceAllIn(f.Buffer, f.SearchText, f.ReplaceText, f.MatchCase);
            break;
        default:
            break;
        }
        // Also runs after a search without a hit; the dialog opens again only after the form has
        // been redrawn.
        ScrollToCaret(f);
        Paint(f);
    }
}

// The closing query; false keeps the form open.
bool CloseQuery(TTextEditorForm& f) {
    // A text without changes closes without a question and without writing the file.
    if (!f.Buffer.Modified) return true;
    const TTextEditorParams& p = *f.Params;
    const bool own = p.CloseCaption && p.CloseQuestion;
    const Str255 caption = own ? Text(p.CloseCaption) : Str255("Abfrage");
    const std::string question = own ? std::string(p.CloseQuestion)
                                     : std::string("Ge\x84nderten Text \x81"
                                                   "bernehmen?");
    // Starts at 0, so that a dialog left without an answer keeps the form open, just as cancelling
    // does.
    int16_t choice = 0;
    // F1 answers yes and F2 no, as in the program's other questions.
    ShowChoiceDialog(caption, question, GetText(100, -5), "SPEICHE", GetText(101, -5), "LOESCHEN",
                     GetText(609, -16), "Abbruch", 1, 2, choice);
    // When saving fails, or the caller gave no file name, SaveTo shows its message and returns
    // false; the form stays open and the text is not lost.
    if (choice == 1) return SaveTo(f, p.FileName ? p.FileName : "");
    return choice == 2;
}

void RunMenuItem(TTextEditorForm& f, uint8_t item) {
    TTextEditBuffer& b = f.Buffer;
    // A shortcut arrives here whatever the menu shows, so disabled entries have to be refused here
    // as well.
    if (item < MenuItemCount && !f.Enabled[item]) return;
    switch (item) {
    case MenuNew:
        // Clearing goes through Replace and can therefore be undone. Modified is set separately
        // because Replace returns early when the text is already empty.
        b.Replace(0, static_cast<int32_t>(b.Text.size()), "");
        b.Modified = true;
        break;
    case MenuOpen: {
        Str255 path;
        FrameServices.ChooseFile(Str255(), ".txt", 10, 0, path);
        // Loading clears Modified, but here the text now differs from the file the form was opened
        // for, so it is marked as changed and closing will ask.
        if (!path.Empty() && LoadInto(f, path.view())) b.Modified = true;
        break;
    }
    case MenuSaveAs: {
        Str255 path;
        FrameServices.ChooseFile(Str255(), ".txt", 10, 1, path);
        if (path.Empty()) break;
        const std::string_view name = path.view();
        const size_t slash = name.find_last_of("\\/");
        // Looks for a dot only behind the last separator: "C:\a.b\text" gets the extension
        // although its folder has a dot, and "C:\a.b\text.doc" stays as it is.
        if (name.find('.', slash == std::string_view::npos ? 0 : slash) == std::string_view::npos)
            path += f.Params->DefaultExtension ? f.Params->DefaultExtension : ".txt";
        SaveTo(f, path.view());
        break;
    }
    case MenuPrinterSetup:
        SharedDialogs.PrinterDialog(false, true);
        break;
    case MenuPrint:
        PrintEditorText(f);
        break;
    case MenuExit:
        f.Closing = true;
        break;
    case MenuUndo:
        b.UndoLast();
        break;
    case MenuCut:
        // The copy must come first, since replacing the selection removes the text and resets its
        // length.
        CopyLongTextToClipboard(b.Selected());
        b.ReplaceSelection("");
        break;
    case MenuCopy:
        CopyLongTextToClipboard(b.Selected());
        break;
    case MenuPaste: {
        std::string t = PasteLongTextFromClipboard();
        // The buffer knows only LF, so the CR of each pasted CR LF is dropped before the text goes
        // in.
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        b.ReplaceSelection(t);
        break;
    }
    case MenuDelete:
        b.ReplaceSelection("");
        break;
    case MenuFind:
        FindDialog(f, false);
        break;
    case MenuFindNext:
        // F3 with no search text yet opens the dialog instead of beeping.
        if (f.SearchText.empty())
            FindDialog(f, false);
        else
            FindNext(f);
        break;
    case MenuReplace:
        FindDialog(f, true);
        break;
    case MenuSelectAll:
        b.SelStart = 0;
        b.SelLength = static_cast<int32_t>(b.Text.size());
        break;
    default:
        break;
    }
}

// Holds the line to the text, so a point above or below it, as when dragging, lands on the first
// or last line.
int32_t PositionAt(const TTextEditorForm& f, int16_t x, int16_t y) {
    const TRect c = ClientRect(f);
    const int32_t line =
        std::clamp<int32_t>(f.TopLine + (y - c.y1 - 2) / f.RowHeight, 0, f.Buffer.LineCount() - 1);
    int32_t start = 0;
    const std::string_view text = LineText(f.Buffer, line, start);
    // Half a cell is added so that the nearer side of a character counts: with cells of 8 pixels,
    // an offset of 3 gives (3 + 4) / 8 = 0 and an offset of 5 gives 1.
    const int32_t column =
        std::max(0, (x - c.x1 - 3 + f.CellWidth / 2) / f.CellWidth) + f.LeftColumn;
    return start + IndexAtColumn(text, column);
}

// Moves the caret (the selection collapses).
void MoveCaret(TTextEditBuffer& b, int32_t to) {
    // The limit is applied here, so the arrow keys may pass a position one before the start or one
    // behind the end.
    b.SelStart = std::clamp(to, 0, static_cast<int32_t>(b.Text.size()));
    b.SelLength = 0;
}

// An extended key is the code that followed a zero byte; the others are characters or control
// codes. The caret's line and column are worked out before the key acts, because moving changes
// them.
void HandleKey(TTextEditorForm& f, uint8_t key, bool extended) {
    TTextEditBuffer& b = f.Buffer;
    const int32_t caret = b.SelStart + b.SelLength;
    const int32_t line = b.LineOf(caret);
    int32_t lineStart = 0;
    const int32_t column = DisplayColumn(LineText(b, line, lineStart), caret - lineStart);
    // Up and down keep the column where the caret shows.
    auto toLine = [&](int32_t l) {
        // Holds the target to the text, so paging past either end stops on the first or last line.
        // A shorter line puts the caret at its end.
        l = std::clamp(l, 0, b.LineCount() - 1);
        int32_t start = 0;
        const std::string_view text = LineText(b, l, start);
        MoveCaret(b, start + IndexAtColumn(text, column));
    };
    if (extended) {
        switch (key) {
        case KeyLeft:
            // With a selection, left goes to its start and right to its end without a further
            // step; only a bare caret moves by one.
            MoveCaret(b, b.SelLength > 0 ? b.SelStart : caret - 1);
            break;
        case KeyRight:
            MoveCaret(b, b.SelLength > 0 ? caret : caret + 1);
            break;
        case KeyUp:
            toLine(line - 1);
            break;
        case KeyDown:
            toLine(line + 1);
            break;
        case KeyPgUp:
            toLine(line - VisibleRows(f));
            break;
        case KeyPgDn:
            toLine(line + VisibleRows(f));
            break;
        case KeyHome:
            MoveCaret(b, b.LineStart(line));
            break;
        case KeyEnd: {
            // Stops before the line break; the last line has none, so there the end of the text is
            // used.
            size_t end = b.Text.find('\n', static_cast<size_t>(b.LineStart(line)));
            MoveCaret(b, end == std::string::npos ? static_cast<int32_t>(b.Text.size())
                                                  : static_cast<int32_t>(end));
            break;
        }
        case KeyCtrlHome:
            MoveCaret(b, 0);
            break;
        case KeyCtrlEnd:
            MoveCaret(b, static_cast<int32_t>(b.Text.size()));
            break;
        case KeyDel:
            // With Ctrl only a selection is deleted, as the menu entry does; without it Del also
            // removes the character behind the caret.
            if (!IsCtrlUp()) {
                RunMenuItem(f, MenuDelete);
            } else if (b.SelLength > 0) {
                b.ReplaceSelection("");
            } else if (caret < static_cast<int32_t>(b.Text.size())) {
                b.Replace(caret, 1, "");
                b.SelStart = caret;
            }
            break;
        case KeyF3:
            RunMenuItem(f, MenuFindNext);
            break;
        default:
            break;
        }
        return;
    }
    // Ctrl with a letter arrives as the letter's place in the alphabet, so Ctrl+A is 1 and Ctrl+S
    // is 19. These cases must agree with the texts in kShortcuts.
    switch (key) {
    case 1:
        RunMenuItem(f, MenuSelectAll);
        return;
    case 3:
        RunMenuItem(f, MenuCopy);
        return;
    case 6:
        RunMenuItem(f, MenuFind);
        return;
    case 14:
        RunMenuItem(f, MenuNew);
        return;
    case 15:
        RunMenuItem(f, MenuOpen);
        return;
    case 16:
        RunMenuItem(f, MenuPrint);
        return;
    case 18:
        RunMenuItem(f, MenuReplace);
        return;
    case 19:
        RunMenuItem(f, MenuSaveAs);
        return;
    case 22:
        RunMenuItem(f, MenuPaste);
        return;
    case 24:
        RunMenuItem(f, MenuCut);
        return;
    case 26:
        RunMenuItem(f, MenuUndo);
        return;
    case 27:
        // Esc only puts the menu away; it does not close the editor.
        if (f.OpenMenu >= 0) f.OpenMenu = -1;
        return;
    case 8:
        if (b.SelLength > 0) {
            b.ReplaceSelection("");
        } else if (caret > 0) {
            b.Replace(caret - 1, 1, "");
        }
        return;
    case 13:
        // The bare LF is the buffer's line break; FileText adds the CR when the text is saved.
        b.ReplaceSelection("\n");
        return;
    case 9:
        b.ReplaceSelection("\t");
        return;
    default:
        // Keys come in the program's code page, the text is in the Windows one.
        if (key >= 32) b.ReplaceSelection(std::string(1, static_cast<char>(MapDosToAnsi(key))));
        return;
    }
}

void HandleClick(TTextEditorForm& f, int16_t x, int16_t y) {
    // An open menu lies over the text and may reach beyond the form, so it has first claim on the
    // click.
    if (f.OpenMenu >= 0) {
        const TRect r = DropDownRect(f, f.OpenMenu);
        const int which = f.OpenMenu;
        // Closed before the entry runs, so that a redraw during the command, as from the find
        // dialog, no longer shows the menu. A click outside the menu goes on to the tests below.
        f.OpenMenu = -1;
        if (r.Contains(x, y)) {
            const auto items = MenuItemsOf(which);
            // The first row begins 3 pixels below the upper edge: a click 40 pixels down gives (40
            // - 3) / 18 = 2, the third entry.
            const int index = (y - r.y1 - 3) / 18;
            if (index >= 0 && index < static_cast<int>(items.size()))
                RunMenuItem(f, items[static_cast<size_t>(index)]);
            // Without waiting for the release, the main loop would take the same press as another
            // click on what lies beneath.
            WaitMouseRelease();
            return;
        }
    }
    for (int which : {static_cast<int>(MenuFile), static_cast<int>(MenuEdit)})
        if (MenuTitleRect(f, which).Contains(x, y)) {
            f.OpenMenu = static_cast<int8_t>(which);
            WaitMouseRelease();
            return;
        }
    if (CloseBox(f).Contains(x, y)) {
        f.Closing = true;
        WaitMouseRelease();
        return;
    }
    const TRect c = ClientRect(f);
    if (x > c.x2 && x <= c.x2 + kScroll && y >= c.y1 && y <= c.y2) {
        // The vertical scroll bar pages.
        const int32_t rows = VisibleRows(f);
        // A click in the upper half of the bar pages up and one in the lower half pages down,
        // wherever the thumb stands. The limit keeps the last page full.
        f.TopLine = std::clamp<int32_t>(f.TopLine + (y < (c.y1 + c.y2) / 2 ? -rows : rows), 0,
                                        std::max(0, f.Buffer.LineCount() - rows));
        WaitMouseRelease();
        return;
    }
    if (!c.Contains(x, y)) return;
    // A click places the caret; dragging selects.
    const int32_t from = PositionAt(f, x, y);
    MoveCaret(f.Buffer, from);
    Paint(f);
    while (GetMouseButtons() == 2) {
        PumpAndUpdateButtons();
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        const int32_t to = PositionAt(f, mx, my);
        // The start is the smaller position whichever way the mouse goes: dragging from 10 back to
        // 6 gives start 6 and length 4.
        const int32_t a = std::min(from, to), len = std::abs(to - from);
        // Repaints only when the selection has changed, which avoids flicker while the mouse
        // rests.
        if (a != f.Buffer.SelStart || len != f.Buffer.SelLength) {
            f.Buffer.SelStart = a;
            f.Buffer.SelLength = len;
            Paint(f);
        }
        Delay(1);
    }
}

} // namespace

void ApplyEditorFont(TTextEditorForm& f, const TTextEditorParams& params) {
    f.Font = Gfx.DefaultFont;
    f.Font.FixedPitch = true;
    // Names of one or two characters count as none; longer ones are cut to the 31 characters the
    // field holds.
    if (params.FontName && std::strlen(params.FontName) > 2)
        f.Font.FaceName = ShortString<31>(std::string_view(params.FontName).substr(0, 31));
    if (params.FontSize >= 8 && params.FontSize <= 99) {
        // Points at 96 pixels to the inch; a fixed-pitch cell is half as wide as it is high.
        f.Font.Height = static_cast<int16_t>((params.FontSize * 96 + 36) / 72);
        f.Font.Width = static_cast<int16_t>((f.Font.Height + 1) / 2);
    }
    // The lower limits keep the cell sizes from reaching zero, since rows, columns and click
    // positions are found by dividing by them.
    f.CellWidth = std::max<int16_t>(f.Font.Width, 4);
    f.RowHeight = std::max<int16_t>(f.Font.Height, 8);
}

const TTextEditorForm* OpenTextEditorForm() {
    return gForm;
}

// Gives a point to click for a title or an entry. The place of an entry is worked out even while
// its menu is closed, so the title has to be clicked first. False means the item is in neither
// menu.
bool TextEditorMenuItemCentre(const TTextEditorForm& form, uint8_t item, int16_t& x, int16_t& y) {
    if (item == MenuFile || item == MenuEdit) {
        const TRect r = MenuTitleRect(form, item);
        x = static_cast<int16_t>((r.x1 + r.x2) / 2), y = static_cast<int16_t>((r.y1 + r.y2) / 2);
        return true;
    }
    for (int which : {static_cast<int>(MenuFile), static_cast<int>(MenuEdit)}) {
        const auto items = MenuItemsOf(which);
        const auto at = std::find(items.begin(), items.end(), item);
        if (at == items.end()) continue;
        const TRect r = DropDownRect(form, which);
        x = static_cast<int16_t>(r.x1 + 40);
        // Uses the row layout of HandleClick and adds half a row, 9 pixels, to hit the middle.
        y = static_cast<int16_t>(r.y1 + 3 + (at - items.begin()) * 18 + 9);
        return true;
    }
    return false;
}

void TextEditorCloseBoxCentre(const TTextEditorForm& form, int16_t& x, int16_t& y) {
    const TRect r = CloseBox(form);
    x = static_cast<int16_t>((r.x1 + r.x2) / 2);
    y = static_cast<int16_t>((r.y1 + r.y2) / 2);
}

// Runs until the form is closed and needs params to live that long, since the form keeps a pointer
// to it. Only the window rectangle is written back.
bool RunTextEditorForm(TTextEditorParams& params) {
    TTextEditorForm form;
    TTextEditorForm& f = form;
    f.Params = &params;
    gForm = &f;
    // FormShow: captions, window rectangle, font and file.
    f.Caption = params.Caption ? Text(params.Caption) : Str255("Texteditor - []");
    for (int i = 0; i < MenuItemCount; ++i)
        f.Captions[i] = params.MenuCaptions[i] ? Text(params.MenuCaptions[i])
                                               : Str255(std::string_view(kOwnCaptions[i]));
    const int32_t screenW = Win.ScreenMaxX + 1, screenH = Win.ScreenMaxY + 1;
    int32_t left = (screenW - kLayoutWidth) / 2, top = (screenH - kLayoutHeight) / 2,
            width = kLayoutWidth, height = kLayoutHeight;
    // The stored rectangle is used only when all four values are plausible; one bad value brings
    // back the centred default. On a screen 1024 wide, a left edge of 974 or more is refused.
    if (params.Left >= 0 && params.Left < screenW - 50 && params.Top >= 0 &&
        params.Top < screenH - 50 && params.Width > 50 && params.Width <= screenW &&
        params.Height > 50 && params.Height <= screenH)
        left = params.Left, top = params.Top, width = params.Width, height = params.Height;
    f.X1 = static_cast<int16_t>(std::max(0, left));
    f.Y1 = static_cast<int16_t>(std::max(0, top));
    f.X2 = static_cast<int16_t>(std::min<int32_t>(f.X1 + width - 1, Win.ScreenMaxX));
    f.Y2 = static_cast<int16_t>(std::min<int32_t>(f.Y1 + height - 1, Win.ScreenMaxY));
    // The edit control's font: the record's face when it names one, its size in points when
    // that lies between 8 and 99; else the layout's.
    ApplyEditorFont(f, params);
    if (params.FileName) LoadInto(f, params.FileName);
    // The starting text counts as unchanged, so closing straight away asks nothing.
    f.Buffer.Modified = false;

    DimScreen(80);
    TPopupWindow popup;
    popup.x1 = f.X1, popup.y1 = f.Y1, popup.x2 = f.X2, popup.y2 = f.Y2;
    popup.lineCount = static_cast<int16_t>((f.Y2 - f.Y1) / 16 + 1);
    HideMouseCursor();
    OpenPopup(popup);
    // The click and keys that opened the editor must not reach it as input.
    WaitMouseRelease();
    ClearKeyBuffer();
    const uint8_t savedState = ScreenFrame.ScreenState;
    // Cleared so that a value other than 0 during the loop can serve as the sign to redraw the
    // form.
    ScreenFrame.ScreenState = 0;
    Paint(f);
    for (;;) {
        if (f.Closing) {
            // Taken back before the question, so that a cancelled close returns to the loop
            // instead of asking again at once.
            f.Closing = false;
            if (CloseQuery(f)) break;
            Paint(f);
        }
        PumpAndUpdateButtons();
        const uint8_t buttons = GetMouseButtons();
        bool changed = false;
        if (Win.KeyCount > 0) {
            uint8_t key = ReadKey();
            // A zero byte announces an extended key, whose code is the next one in the buffer.
            const bool extended = key == 0;
            if (extended) key = Win.KeyCount > 0 ? ReadKey() : 0;
            HandleKey(f, key, extended);
            // Only keys bring the caret into view here; after the wheel or a click on the scroll
            // bar the view may stay away from it.
            ScrollToCaret(f);
            changed = true;
        } else if (buttons == 2) {
            int16_t x = 0, y = 0;
            ReadMouse(x, y);
            HandleClick(f, x, y);
            changed = true;
        } else if (buttons == 4) {
            f.OpenMenu = -1;
            WaitMouseRelease();
            changed = true;
        } else if (Win.WheelDelta != 0) {
            // Three lines for each turn of the wheel. The last line may be scrolled up to the top
            // row, further than the scroll bar's paging goes.
            f.TopLine = std::clamp<int32_t>(f.TopLine + (Win.WheelDelta > 0 ? -3 : 3), 0,
                                            std::max(0, f.Buffer.LineCount() - 1));
            Win.WheelDelta = 0;
            changed = true;
        } else if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            changed = true;
        } else {
            // Waits only when there was nothing to handle, so the loop does not keep the processor
            // busy.
            WaitForInput(kInputWaitLimitMs);
        }
        if (changed) Paint(f);
    }
    // FormClose: the window rectangle back into the record, held to the screen.
    params.Left = std::max<int32_t>(0, f.X1);
    params.Top = std::max<int32_t>(0, f.Y1);
    params.Width = std::min<int32_t>(f.X2 - f.X1 + 1, screenW);
    params.Height = std::min<int32_t>(f.Y2 - f.Y1 + 1, screenH);
    // Tells the caller that the text was changed, not that it was saved: answering no to the
    // closing question also returns true.
    const bool modified = f.Buffer.Modified;
    // The menu's background was saved on top of the form, so it goes back first and the screen
    // under the form after it.
    f.OpenMenu = -1;
    KeepDropDownBackground(f);
    ClosePopup(popup);
    ClearKeyBuffer();
    ScreenFrame.ScreenState = savedState;
    UndimScreen();
    // The form is a local object, so the pointer must be cleared before it goes out of scope.
    gForm = nullptr;
    return modified;
}

void ResetTextEditorState() {
    // Only forgets the record; nothing is put back on the screen, so an open menu has to be closed
    // through KeepDropDownBackground first.
    gDropDown = TDropDownSave{};
}

} // namespace vumo
