#include "text/TextWorkspace.h"
#include "text/TextGeometry.h"

#include "fonts/FontPreview.h"
#include "fonts/editor/SpacingDialog.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "text/TextFit.h"
#include "text/TextFrameHooks.h"
#include "text/TextObjects.h"
#include "text/TextProperties.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

TTextLine& Current() {
    return TextStore.TextFontRecord;
}

int16_t LineCount() {
    const int16_t count = TextStore.DrawingHeader.LineCount; // the header is packed
    return std::max<int16_t>(count, 0);
}

// Draws the current line on the plate: in its layer colour, or in the drawing area's colour to
// take it away before it changes.
void ShowCurrentLine(bool erase) {
    TTextLine& line = Current();
    const int16_t colour =
        erase ? Display.ForegroundColor : LayerColour(static_cast<int16_t>(line.Layer));
    ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 13, colour, false);
    SetDrawModeColour(13, colour);
    RenderTextLine(TextStore.DrawingHeader, line, line.Frame, int16_t{0});
}

void SaveCurrentLine() {
    SaveTextLine(TextStore.CurrentTextObject, Current());
}

void ShowEntryInBar(const TTextEntry& e) {
    HideMouseCursor();
    DrawCommandBar();
    std::string shown(e.text.view());
    shown.resize(static_cast<size_t>(e.maxLength), ' ');
    WriteCellText(1, 1, Str255(shown), 261, 1);
    PlaceTextCaret(static_cast<int16_t>(e.cursor), 1, e.cursor, e.maxLength);
}

void Insert(TTextEntry& e, uint8_t c) {
    if (e.text.len >= e.maxLength) return;
    std::string s(e.text.view());
    s.insert(static_cast<size_t>(e.cursor - 1), 1, static_cast<char>(c));
    e.text = ShortString<100>(s);
    ++e.cursor;
}

void Erase(TTextEntry& e, int16_t at) {
    std::string s(e.text.view());
    s.erase(static_cast<size_t>(at - 1), 1);
    e.text = ShortString<100>(s);
}

// Runs the entry until a key or button ends it; the text goes into the current line (saved and
// redrawn) after every key that changed it.
uint8_t EditTextLineInBar(TTextEntry& e) {
    e.endCode = 0;
    e.cursor = std::clamp<int16_t>(e.cursor, 1, static_cast<int16_t>(e.text.len + 1));
    ShowEntryInBar(e);
    WaitMouseRelease();
    while (e.endCode == 0) {
        PumpAndUpdateButtons();
        const uint8_t b = GetMouseButtons();
        if (b >= 4) {
            e.endCode = TextEntryEnd;
            break;
        }
        if (b == 2)
            WaitMouseRelease(); // picking lines with the mouse comes with the full workspace
        if (Win.KeyCount == 0) {
            if (ScreenFrame.ScreenState != 0)
                e.endCode = TextEntryEnd;
            else
                Delay(1);
            continue;
        }
        uint8_t key = ReadKey();
        const bool extended = key == 0;
        if (extended) key = Win.KeyCount > 0 ? ReadKey() : 0;
        if (extended && key == KeyF5) {
            // The character table of the line's font: a character picked goes in at the cursor.
            uint8_t picked = 0;
            ShowCharacterTable(Current().FontName.view(), picked);
            if (picked >= 32) ApplyTextEntryKey(e, picked, false);
        } else if (!extended && key == 2) {
            // Ctrl+B: the spacing of the character at the cursor, changed in the line's font.
            SaveCurrentLine();
            EditCharacterSpacing(Current(), e.cursor);
            RedrawViewKind(2);
        } else {
            ApplyTextEntryKey(e, key, extended);
        }
        if (e.text.view() != Current().Text.view()) {
            ShowCurrentLine(true);
            Current().Text = e.text;
            ShowCurrentLine(false);
            SaveCurrentLine();
        }
        ShowEntryInBar(e);
    }
    EraseTextCaret(static_cast<int16_t>(e.cursor), 1, e.cursor, e.maxLength);
    return e.endCode;
}

// Makes line n current (loaded or created) and takes its text into the entry.
void GoToLine(TTextEntry& e, int32_t n) {
    SaveCurrentLine();
    TextStore.CurrentTextObject = static_cast<uint16_t>(n);
    LoadOrCreateCurrentLine();
    e.text = Current().Text;
    e.cursor = static_cast<int16_t>(e.text.len + 1);
}

void RunTextEntry(TTextEntry& e) {
    for (;;) {
        const uint8_t code = EditTextLineInBar(e);
        const int32_t n = TextStore.CurrentTextObject;
        if (code == TextEntryEnd) break;
        if (code == TextEntryNext) {
            SaveCurrentLine();
            SplitLineAtCursor(e.cursor);
            e.text = Current().Text;
            e.cursor = 1;
        } else if (code == TextEntryUp || code == 7) {
            if (n <= 1)
                BeepBySoundMode();
            else
                GoToLine(e, n - 1);
        } else if (code == TextEntryDown || code == 6) {
            if (n >= LineCount())
                BeepBySoundMode();
            else
                GoToLine(e, n + 1);
        }
    }
    RestoreCommandBar();
}

// The parameters of line 1 (without text and at 0,0) become the user's default text line.
void StoreDefaultTextLine() {
    TTextLine line;
    LoadTextLineParams(1, line);
    line.X = line.Y = 0;
    line.Text = "X";
    if (TextLineInvalid(line)) return;
    line.Text = "";
    if (line.WidthMode == 'T') line.WidthMode = 'V';
    WriteParamGroup(kTextLineParamGroup, &line, static_cast<uint16_t>(kTextLineParamSize));
}

// Every counted line of the store (parameter parts), and writing them back with a new count.
std::vector<TTextLine> ReadAllLines() {
    std::vector<TTextLine> lines;
    for (int32_t i = 1; i <= LineCount(); ++i) {
        TTextLine l;
        LoadTextLineParams(i, l);
        lines.push_back(l);
    }
    return lines;
}

void WriteAllLines(std::vector<TTextLine>& lines, int32_t from) {
    for (int32_t i = from; i <= static_cast<int32_t>(lines.size()); ++i) {
        TextStore.DrawingHeader.LineCount =
            static_cast<int16_t>(std::max<int32_t>(LineCount(), i - 1));
        SaveTextLine(i, lines[static_cast<size_t>(i - 1)]);
    }
    WriteTextHeader(TextStore.DrawingHeader, static_cast<int32_t>(lines.size()));
}

void DrawLines(const std::vector<TTextLine>& lines, int32_t first, int32_t last, bool erase) {
    for (int32_t i = first; i <= last && i <= static_cast<int32_t>(lines.size()); ++i) {
        TTextLine l = lines[static_cast<size_t>(i - 1)];
        const int16_t colour =
            erase ? Display.ForegroundColor : LayerColour(static_cast<int16_t>(l.Layer));
        ComputeTextLineFrame(TextStore.DrawingHeader, l, l.Frame, 13, colour, false);
        SetDrawModeColour(13, colour);
        RenderTextLine(TextStore.DrawingHeader, l, l.Frame, int16_t{0});
    }
}

} // namespace

bool IsNextLineOfBlock(const TTextLine& a, const TTextLine& b) {
    if (a.ArcRadius != 0 || b.ArcRadius != 0 || a.Alignment != b.Alignment ||
        a.Direction != b.Direction)
        return false;
    float x = 0, y = 0;
    NextLinePosition(a, b, x, y);
    return std::fabs(x - b.X) < 0.002f && std::fabs(y - b.Y) < 0.002f;
}

void FindTextBlock(int32_t n, bool whole, int32_t& first, int32_t& last) {
    first = last = n;
    if (!whole) return;
    const std::vector<TTextLine> lines = ReadAllLines();
    const auto at = [&](int32_t i) -> const TTextLine& {
        return lines[static_cast<size_t>(i - 1)];
    };
    if (n < 1 || n > static_cast<int32_t>(lines.size())) return;
    while (first > 1 && IsNextLineOfBlock(at(first - 1), at(first))) --first;
    while (last < static_cast<int32_t>(lines.size()) && IsNextLineOfBlock(at(last), at(last + 1)))
        ++last;
}

void SplitLineAtCursor(int16_t cursor) {
    SaveUndoSnapshot(8);
    const int32_t n = TextStore.CurrentTextObject;
    int32_t first = n, last = n;
    FindTextBlock(n, true, first, last);
    std::vector<TTextLine> lines = ReadAllLines();
    if (n > static_cast<int32_t>(lines.size())) lines.resize(static_cast<size_t>(n), Current());
    lines[static_cast<size_t>(n - 1)] = Current();
    DrawLines(lines, first, last, true);
    TTextLine a = Current(), b = Current();
    const std::string text(Current().Text.view());
    const size_t at = std::min(text.size(), static_cast<size_t>(std::max<int16_t>(cursor, 1) - 1));
    a.Text = ShortString<100>(text.substr(0, at));
    b.Text = ShortString<100>(text.substr(at));
    PlaceBelow(a, b);
    lines[static_cast<size_t>(n - 1)] = a;
    lines.insert(lines.begin() + n, b);
    // The rest of the block follows the new line by the next-line rule.
    for (int32_t i = n + 2; i <= last + 1; ++i)
        PlaceBelow(lines[static_cast<size_t>(i - 2)], lines[static_cast<size_t>(i - 1)]);
    WriteAllLines(lines, n);
    TextStore.CurrentTextObject = static_cast<uint16_t>(n + 1);
    Current() = b;
    ClearTextLineExtra(Current().Frame);
    DrawLines(lines, first, last + 1, false);
}

void SaveTextLine(int32_t n, TTextLine& line) {
    RepairTextLine(line);
    const Str255 name = TextLineFileName();
    if (!FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    TFile f;
    if (!GuardedCall([&] {
            AssignFileChecked(f, name.view());
            ResetFileChecked(f, 1, 2);
        }))
        return;
    const int32_t pos = kTextHeaderSize + TextLineOffset(n - 1);
    SeekChecked(f, pos);
    uint32_t put = 0;
    BlockWriteLongChecked(f, &line, static_cast<uint32_t>(kTextLineParamSize), put);
    if (FileSizeChecked(f) < pos + kTextLineSize) {
        TTextFrame empty;
        ClearTextLineExtra(empty);
        SeekChecked(f, pos + static_cast<int32_t>(kTextLineParamSize));
        BlockWriteLongChecked(f, &empty, sizeof empty, put);
    }
    CloseFileChecked(f);
}

void LoadOrCreateCurrentLine() {
    TTextHeader& h = TextStore.DrawingHeader;
    const int32_t n = TextStore.CurrentTextObject;
    if (n > LineCount()) {
        TTextLine& line = Current();
        const TTextLine above = line;
        float x = 0, y = 0;
        NextLinePosition(above, line, x, y);
        line.X = x;
        line.Y = y;
        line.Text = "";
        ClearTextLineExtra(line.Frame);
        SaveTextLine(n, line);
        WriteTextHeader(h, n);
        return;
    }
    LoadTextLineParams(n, Current());
    ClearTextLineExtra(Current().Frame);
}

namespace {

// The side panel of the current line's values; each row keeps its label.
void DrawTextSidePanel() {
    TTextLine& l = Current();
    if (l.ArcRadius != 0) TextBlock.TextBlockMode = 0;
    const bool block = TextBlock.TextBlockMode != 0;
    const auto value = [](float v) { return FormatFloat(8, 3, v); };
    TextFrame.SidePanelValue(0, GetText(block ? 1061 : 1062, -12));
    TextFrame.SidePanelValue(1, Str255(std::to_string(TextStore.CurrentTextObject)));
    TextFrame.SidePanelValue(3, Str255(l.FontName.view().substr(0, 12)));
    TextFrame.SidePanelPicture(4, l.CaseMode == 'G' ? "TextGrossBu" : "TextGrKlBu", 40, 16);
    TextFrame.SidePanelValue(5, value(l.Height));
    if (l.WidthMode == 'B' || l.WidthMode == 'T' || l.WidthMode == 'V') {
        if (l.WidthMode == 'B')
            TextFrame.SidePanelGreyValue(6, value(l.WidthFactor));
        else
            TextFrame.SidePanelValue(6, value(l.WidthFactor));
        if (l.WidthMode == 'V')
            TextFrame.SidePanelGreyValue(7, value(l.Length));
        else
            TextFrame.SidePanelValue(7, value(l.Length));
    }
    TextFrame.SidePanelValue(8, value(l.Slant));
    TextFrame.SidePanelValue(9, value(l.Spacing));
    int row = 0, column = 0;
    if (CellOfAlignment(l.Alignment, row, column)) {
        std::string key = "TextMod";
        key += "OMU"[row];
        key += "LMR"[column];
        TextFrame.SidePanelPicture(10, Str255(key), 32, 16);
    }
    TextFrame.SidePanelValue(11, block ? Str255() : value(l.ArcRadius));
    TextFrame.SidePanelValue(12, value(l.Angle));
    const char* direction = l.ArcRadius != 0
                                ? (l.Direction == 'P' ? "TextKrPos" : "TextKrNeg")
                                : (l.Direction == 'P' ? "TextRichtPos" : "TextRichtNeg");
    TextFrame.SidePanelPicture(13, direction, 40, 16);
    TextFrame.SidePanelValue(14, l.LinePitch >= 0
                                     ? Str255(std::to_string(std::lround(l.LinePitch * 10)) + "%")
                                     : value(l.LinePitch));
}

void ReloadCurrentLine() {
    LoadTextHeader();
    LoadTextLineParams(TextStore.CurrentTextObject, Current());
    ClearTextLineExtra(Current().Frame);
}

// The width and line width commands: a line of width mode 'T' first chooses its mode.
void WidthCommand(bool lineWidth) {
    TTextLine& l = Current();
    if (l.WidthMode == 'T') {
        ChooseWidthMode();
        if (Current().WidthMode == 'T') {
            EditTextLineValue(lineWidth ? 19 : 18);
            return;
        }
    }
    EditTextLineValue(lineWidth ? 11 : 10);
}

void ToggleBlockMode() {
    TextBlock.TextBlockMode = TextBlock.TextBlockMode ? 0 : 1;
    if (Current().ArcRadius != 0) TextBlock.TextBlockMode = 0;
}

void FitCommand() {
    SaveCurrentLine();
    CompactTextLines();
    if (!TextLineFileHasLines()) return;
    if (FitTextDialog(Current().Alignment)) RedrawViewKind(2);
    ReloadCurrentLine();
}

// Command 9921: the lines as objects in their own loop on menu 21; back here unless that loop
// left for the main menu (9900).
void TextObjectsCommand() {
    WriteTextHeader(TextStore.DrawingHeader,
                    std::max<int32_t>(LineCount(), TextStore.CurrentTextObject));
    SaveUndoSnapshot(UndoTextLines);
    const int16_t menu = Program.MenuMode;
    TextFrame.RestoreMainScreenWithPicture(21, "M1-Schild.gif");
    RunTextObjectMode(TextStore.CurrentTextObject);
    LoadTextHeader();
    // Lines emptied there are gone: the current line stays within the store.
    TextStore.CurrentTextObject = static_cast<uint16_t>(
        std::clamp<int32_t>(TextStore.CurrentTextObject, 1, std::max<int32_t>(LineCount(), 1)));
    LoadOrCreateCurrentLine();
    if (Program.CurrentCommand == 9900) return;
    Program.CurrentCommand = 0;
    TextFrame.RestoreMainScreenWithPicture(menu, "M1-Schild.gif");
    RedrawViewKind(2);
}

struct TWorkspaceCommand {
    uint16_t command;
    void (*run)();
};

constexpr TWorkspaceCommand kCommands[] = {
    {632,
     [] {
         if (UndoRedo(0)) {
             ReloadCurrentLine();
             RedrawViewKind(2);
         }
     }},
    {636,
     [] {
         if (UndoRedo(1)) {
             ReloadCurrentLine();
             RedrawViewKind(2);
         }
     }},
    {1092, [] { FrameServices.EditScreenColours(); }},
    {1101, [] {}},
    {1102, [] { RedrawViewKind(2); }},
    {1105, [] { RedrawViewKind(2); }},
    {1106, [] { ZoomOutCommand(2); }},
    {1107, [] { ZoomWindowCommand(2); }},
    {1301, FitCommand},
    {1302,
     [] {
         TextBlock.TextBlockMode = 0;
         if (PlaceTextBesideObject(Current())) SaveCurrentLine();
         RedrawViewKind(2);
     }},
    {1320, ChooseTextFont},
    {1321, ChooseTextCase},
    {1322, [] { EditTextLineValue(15); }},
    {1324, [] { WidthCommand(false); }},
    {1325, [] { WidthCommand(true); }},
    {1326, [] { EditTextLineValue(16); }},
    {1327, [] { EditTextLineValue(12); }},
    {1328, ChooseAlignment},
    {1329,
     [] {
         TextBlock.TextBlockMode = 0;
         EditTextLineValue(14);
     }},
    {1330, [] { EditTextLineValue(17); }},
    {1331, ChooseTextDirection},
    {1332, EditLinePitch},
    {1334, [] { PositionTextLine(0); }},
    {1335, ToggleBlockMode},
    {9920, ToggleBlockMode},
    {1349, ZoomToCurrentTextLine},
    {9921, TextObjectsCommand},
    {7926,
     [] {
         TTextLine changed = Current();
         int16_t layer = static_cast<int16_t>(changed.Layer);
         if (!ChooseTextLineLayer(layer)) return;
         changed.Layer = static_cast<uint16_t>(layer);
         ChangeCurrentTextLine(PropLayer, changed);
     }},
    {7927,
     [] {
         TTextLine changed = Current();
         int16_t layer = static_cast<int16_t>(changed.Layer);
         if (!TakeTextLineLayerFromPanel(layer)) return;
         changed.Layer = static_cast<uint16_t>(layer);
         ChangeCurrentTextLine(PropLayer, changed);
     }},
};

} // namespace

void DrawStoredTextLines(int32_t first, int32_t last, bool erase) {
    DrawLines(ReadAllLines(), first, last, erase);
}

std::vector<uint16_t> TextWorkspaceCommands() {
    std::vector<uint16_t> numbers;
    for (const TWorkspaceCommand& c : kCommands) numbers.push_back(c.command);
    return numbers;
}

bool RunTextWorkspaceCommand(uint16_t command) {
    for (const TWorkspaceCommand& c : kCommands)
        if (c.command == command) {
            SaveCurrentLine();
            c.run();
            return true;
        }
    return false;
}

void ZoomToCurrentTextLine() {
    TTextLine& l = Current();
    if (l.Text.len == 0) {
        ShowErrorByNumber(78);
        return;
    }
    SaveCurrentLine();
    TTextLine copy = l;
    ComputeTextLineFrame(TextStore.DrawingHeader, copy, copy.Frame, 13, 0, false);
    const TTextFrame& f = copy.Frame;
    const float xs[4] = {f.P1X, f.P2X, f.P3X, f.P4X}, ys[4] = {f.P1Y, f.P2Y, f.P3Y, f.P4Y};
    const float x1 = *std::min_element(xs, xs + 4), x2 = *std::max_element(xs, xs + 4);
    const float y1 = *std::min_element(ys, ys + 4), y2 = *std::max_element(ys, ys + 4);
    float w = std::max(x2 - x1, 3 * l.Height);
    float h = std::max(y2 - y1, 0.75f * w);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    RedrawFileInRect(Str255(), TAreaRect{{0, cx - w, cy - h}, {0, cx + w, cy + h}}, 2);
}

void RunTextWorkspace(uint8_t startFlag) {
    HideMouseCursor();
    TextFrame.RestoreMainScreenWithPicture(20, "M1-Schild.gif");
    TextLayout.TextOutline = 0;
    RedrawViewKind(2);
    LoadTextHeader();
    if (startFlag == 0) {
        LoadTextLineParams(TextStore.CurrentTextObject, Current());
        if (TextStore.CurrentTextObject == 1 && Current().Text.len == 0) {
            WriteTextHeader(TextStore.DrawingHeader, 1);
            LoadTextLineParams(1, Current());
            Current().Layer = static_cast<uint16_t>(std::max<int16_t>(LayerFiles.ActiveLayer, 0));
            SaveCurrentLine();
        }
    } else {
        LoadTextLineParams(TextStore.CurrentTextObject, Current());
    }
    TextBlock.TextBlockMode = Current().WidthMode == 'T' ? 0 : 1;
    do {
        ShowPendingError();
        PendingErrorCode = 0;
        DrawTextSidePanel();
        TTextEntry entry;
        entry.maxLength = static_cast<int16_t>(std::clamp(ToolBar.PromptLineWidth / 8 - 1, 1, 100));
        entry.text = Current().Text;
        entry.cursor = static_cast<int16_t>(entry.text.len + 1);
        RunTextEntry(entry);
        Program.CurrentCommand = 0;
        if (TextFrame.ReadCommand)
            TextFrame.ReadCommand();
        else
            Program.CurrentCommand = 9998;
        if (ScreenFrame.ScreenState == 1) ScreenFrame.ScreenState = 0;
        const uint16_t command = Program.CurrentCommand;
        if (command < 9900 || command == 9920 || command == 9921) RunTextWorkspaceCommand(command);
        // The value and choice boxes dimmed the screen and restored it on closing: the view
        // shows the changed lines only when drawn again.
        if ((command >= 1320 && command <= 1332 && command != 1323 && command != 1333) ||
            command == 1334 || command == 1335 || command == 1344)
            RedrawViewKind(2);
        if (command == 9920 || (command == 9921 && Program.CurrentCommand == 9921))
            Program.CurrentCommand = 0;
    } while (Program.CurrentCommand < 9900);

    SaveCurrentLine();
    WriteTextHeader(TextStore.DrawingHeader,
                    std::max<int32_t>(LineCount(), TextStore.CurrentTextObject));
    CompactTextLines();
    LoadTextHeader();
    HideMouseCursor();
    TextLayout.TextOutline = 1;
    RedrawViewKind(2);
    StoreDefaultTextLine();
}

void EnterTextWorkspace() {
    SaveUndoSnapshot(8);
    FrameServices.SetGraphicMode(2);
    RunTextWorkspace(0);
    FrameServices.SetGraphicMode(7);
    Program.MainFrameActive = 1;
}

void ApplyTextEntryKey(TTextEntry& e, uint8_t key, bool extended) {
    if (!extended) {
        switch (key) {
        case 8:
            if (e.cursor > 1) Erase(e, --e.cursor);
            return;
        case 13:
            e.endCode = TextEntryNext;
            return;
        case 27:
            e.endCode = TextEntryEnd;
            return;
        default:
            if (key >= 32) Insert(e, key);
            return;
        }
    }
    switch (key) {
    case KeyHome:
        e.cursor = 1;
        break;
    case KeyEnd:
        e.cursor = static_cast<int16_t>(e.text.len + 1);
        break;
    case KeyLeft:
        e.cursor = std::max<int16_t>(1, static_cast<int16_t>(e.cursor - 1));
        break;
    case KeyRight:
        e.cursor = std::min<int16_t>(static_cast<int16_t>(e.text.len + 1),
                                     static_cast<int16_t>(e.cursor + 1));
        break;
    case KeyUp:
        e.endCode = TextEntryUp;
        break;
    case KeyDown:
        e.endCode = TextEntryDown;
        break;
    case KeyPgUp:
        e.endCode = 7;
        break;
    case KeyPgDn:
        e.endCode = 6;
        break;
    case KeyDel:
        if (e.cursor <= e.text.len) Erase(e, e.cursor);
        break;
    default:
        if (const uint8_t code = AltGlyphCode(key)) Insert(e, code);
        break;
    }
}

} // namespace vumo
