/*
 * Runs the interactive loop in which the text lines of a drawing are typed, picked, placed and
 * changed. Each pass of RunTextWorkspace draws the side panel and marks, takes typed text, turns a
 * mouse press or menu choice into Program.CurrentCommand and runs it through the kCommands table.
 * The commands share the record from CurrentTextLine(), its number TextStore.CurrentTextObject
 * (counted from 1) and the block flag TextBlock.TextBlockMode. The line file is the lasting copy:
 * the record has to be saved before another line is loaded, and loaded again after something else
 * has changed the file.
 */
#include "text/TextWorkspace.h"
#include "platform/SharedDialogs.h"
#include "text/TextGeometry.h"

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
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "text/TextFit.h"
#include "text/TextFrameHooks.h"
#include "text/TextMarks.h"
#include "text/TextObjects.h"
#include "text/TextProperties.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Snapping.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Writes the record in memory to its slot. Whatever reads the line file afterwards would otherwise
// miss the latest edits.
void SaveCurrentLine() {
    SaveTextLine(TextStore.CurrentTextObject, CurrentTextLine());
}

// Takes line numbers from 1, both ends included; a last beyond the list is cut off, but first must
// be at least 1. Each line is copied, so the frame computed for drawing does not get into the
// caller's list.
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

// Line b continues a when it stands where NextLinePosition would put it, within 0.002 in both
// directions: for an expected X of 10.000 a line at 10.001 belongs, one at 10.003 does not. Lines
// on an arc never join a block.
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
    const std::vector<TTextLine> lines = ReadAllTextLines();
    const auto at = [&](int32_t i) -> const TTextLine& {
        return lines[static_cast<size_t>(i - 1)];
    };
    // A number outside the store yields just itself; at() would index past the list otherwise.
    if (n < 1 || n > static_cast<int32_t>(lines.size())) return;
    while (first > 1 && IsNextLineOfBlock(at(first - 1), at(first))) --first;
    while (last < static_cast<int32_t>(lines.size()) && IsNextLineOfBlock(at(last), at(last + 1)))
        ++last;
}

// The store's first line becomes the template for later texts, without its position and text. The
// "X" stands in only during the validity check, so the result does not depend on what the line
// says. An invalid line leaves the parameter group as it was, and a width mode 'T' is stored as
// 'V'.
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

// Block mode is switched off here for a line on an arc, since IsNextLineOfBlock refuses such
// lines. The flag stays off for the commands that follow.
void MarkCurrentTextLine() {
    TTextLine& l = CurrentTextLine();
    if (l.ArcRadius != 0) TextBlock.TextBlockMode = 0;
    MarkCurrentTextBlock(TextStore.CurrentTextObject, TextBlock.TextBlockMode != 0);
    MoveOriginMark(l.X, l.Y);
}

// Repairs the caller's record in place, then overwrites the parameter part of slot n. The frame
// bytes behind it stay as they are in an existing slot. If the file cannot be opened, nothing is
// written and the caller is not told.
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
    // A slot appended at the end has only its parameters so far. A cleared frame fills it up, so
    // that the file holds whole slots and the next offset is right.
    if (FileSizeChecked(f) < pos + kTextLineSize) {
        TTextFrame empty;
        ClearTextLineExtra(empty);
        SeekChecked(f, pos + static_cast<int32_t>(kTextLineParamSize));
        BlockWriteLongChecked(f, &empty, sizeof empty, put);
    }
    CloseFileChecked(f);
}

// For a number past the end, the record must still hold the previous line: the new one inherits
// its font, height and other values, moves to the next line position and starts with empty text.
// Edits to the previous line have to be saved before the call, as the record is overwritten either
// way.
void LoadOrCreateCurrentLine() {
    TTextHeader& h = TextStore.DrawingHeader;
    const int32_t n = TextStore.CurrentTextObject;
    if (n > TextLineCount()) {
        TTextLine& line = CurrentTextLine();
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
    LoadTextLineParams(n, CurrentTextLine());
    ClearTextLineExtra(CurrentTextLine().Frame);
}

// The side panel of the current line's values; each row keeps its label.
void DrawTextSidePanel() {
    TTextLine& l = CurrentTextLine();
    if (l.ArcRadius != 0) TextBlock.TextBlockMode = 0;
    const bool block = TextBlock.TextBlockMode != 0;
    const auto value = [](float v) { return FormatFloat(8, 3, v); };
    TextFrame.SidePanelValue(0, GetText(block ? 1061 : 1062, -12));
    TextFrame.SidePanelValue(1, Str255(std::to_string(TextStore.CurrentTextObject)));
    TextFrame.SidePanelValue(3, Str255(l.FontName.view().substr(0, 12)));
    TextFrame.SidePanelPicture(4, l.CaseMode == 'G' ? "TextGrossBu" : "TextGrKlBu", 40, 16);
    TextFrame.SidePanelValue(5, value(l.Height));
    // Mode 'B' greys the width factor, mode 'V' the line length, and mode 'T' neither. For any
    // other mode rows 6 and 7 are not written.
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
    // The picture name is built from the alignment's cell: row 0 and column 2 give "TextModOR". An
    // alignment without a cell leaves the picture alone.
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
    // A pitch from 0 up is shown as a percentage, ten times the stored number: 15 reads "150%". A
    // negative pitch is shown as a plain value with three decimals.
    TextFrame.SidePanelValue(14, l.LinePitch >= 0
                                     ? Str255(std::to_string(std::lround(l.LinePitch * 10)) + "%")
                                     : value(l.LinePitch));
    DrawLayerIndicator(static_cast<int16_t>(l.Layer), false);
}

void PickOrPlaceTextLine() {
    // Saved first, because the branches below may load another line into the same record.
    SaveCurrentLine();
    TH2RRecord point{};
    const int32_t hit = PickTextLineAtMouse(point);
    EraseTextMarks();
    // The right button picks nothing.
    if (hit < 0) return;
    const int32_t count = TextLineCount();
    if (hit == 0 || hit > count + 1) {
        // Beside every line: a new line at the point, then placed where the mouse takes it.
        TextStore.CurrentTextObject = static_cast<uint16_t>(count + 1);
        LoadOrCreateCurrentLine();
        // The position that LoadOrCreateCurrentLine derived from the previous line is replaced by
        // the clicked point, drawn to the guide lines first.
        SnapToGuideLines(point);
        CurrentTextLine().X = point.X;
        CurrentTextLine().Y = point.Y;
        SaveCurrentLine();
        // Block mode is off while the new line is placed, so that it moves alone; the user's
        // setting comes back afterwards.
        const uint8_t keep = TextBlock.TextBlockMode;
        TextBlock.TextBlockMode = 0;
        MarkCurrentTextLine();
        PositionTextLine(7);
        TextBlock.TextBlockMode = keep;
        SaveCurrentLine();
        DrawTextSidePanel();
    } else if (hit == TextStore.CurrentTextObject && GetMouseButtons() == 2) {
        // Dragged: the line (or its block) moves by the mouse.
        int16_t x0 = 0, y0 = 0, x = 0, y = 0;
        ReadMouse(x0, y0);
        bool dragged = false;
        while (GetMouseButtons() == 2 && !dragged) {
            PumpAndUpdateButtons();
            ReadMouse(x, y);
            // The line moves only after 4 pixels of travel, across and down added: 2 and 2 are
            // enough. Releasing the button earlier counts as a plain click and leaves the line in
            // place.
            dragged = std::abs(x - x0) + std::abs(y - y0) >= 4;
            if (!dragged) Delay(1);
        }
        if (dragged) {
            MarkCurrentTextLine();
            PositionTextLine(3);
        }
    } else {
        // The hit line becomes the current one. A click on the line that is already current, with
        // the button up again, just reloads it.
        TextStore.CurrentTextObject = static_cast<uint16_t>(hit);
        LoadOrCreateCurrentLine();
    }
    EraseTextMarks();
}

namespace {

// Brings number and record back in step with the file. A current number 5 in a store shrunk to 3
// lines becomes 3; in an empty store it becomes 1, which LoadOrCreateCurrentLine then creates.
void ReloadCurrentLine() {
    LoadTextHeader();
    TextStore.CurrentTextObject = static_cast<uint16_t>(
        std::clamp<int32_t>(TextStore.CurrentTextObject, 1, std::max<int32_t>(TextLineCount(), 1)));
    LoadOrCreateCurrentLine();
}

// The width and line width commands: a line of width mode 'T' first chooses its mode.
void WidthCommand(bool lineWidth) {
    TTextLine& l = CurrentTextLine();
    if (l.WidthMode == 'T') {
        ChooseWidthMode();
        // If the mode is still 'T' after the choice, values 18 and 19 are edited in place of 10
        // and 11.
        if (CurrentTextLine().WidthMode == 'T') {
            EditTextLineValue(lineWidth ? 19 : 18);
            return;
        }
    }
    // On an arc the line width command leads to the choice of the spacing unit instead of a
    // length.
    if (lineWidth && l.ArcRadius != 0)
        ChooseSpacingUnit();
    else
        EditTextLineValue(lineWidth ? 11 : 10);
}

void ToggleBlockMode() {
    TextBlock.TextBlockMode = TextBlock.TextBlockMode ? 0 : 1;
    if (CurrentTextLine().ArcRadius != 0) TextBlock.TextBlockMode = 0;
}

// The store is compacted before the dialog, and the line is reloaded even when the dialog changed
// nothing, because the current number may lie past the end by then. A store without lines ends the
// command early.
void FitCommand() {
    CompactTextLines();
    if (!TextLineFileHasLines()) return;
    if (FitTextDialog(CurrentTextLine().Alignment)) RedrawViewKind(2);
    ReloadCurrentLine();
}

// After a successful step the record in memory is out of date, and the next save would write it
// over the restored line. It is therefore reloaded at once.
void UndoOrRedoCommand(uint8_t redo) {
    if (UndoRedo(redo)) {
        ReloadCurrentLine();
        RedrawViewKind(2);
    }
}

// Command 9921: the lines as objects in their own loop on menu 21; back here unless that loop
// left for the main menu (9900).
void TextObjectsCommand() {
    // The larger of the two numbers is stored, so that a current line beyond the counted ones is
    // included.
    WriteTextHeader(TextStore.DrawingHeader,
                    std::max<int32_t>(TextLineCount(), TextStore.CurrentTextObject));
    SaveUndoSnapshot(UndoTextLines);
    const int16_t menu = Program.MenuMode;
    TextFrame.RestoreMainScreenWithPicture(21, "M1-Schild.gif");
    RunTextObjectMode(TextStore.CurrentTextObject);
    // Lines emptied there are gone: the current line stays within the store.
    ReloadCurrentLine();
    // The 9900 is left standing so that the loop in RunTextWorkspace ends too. Otherwise 0 keeps
    // that loop going and the former menu comes back.
    if (Program.CurrentCommand == 9900) return;
    Program.CurrentCommand = 0;
    TextFrame.RestoreMainScreenWithPicture(menu, "M1-Schild.gif");
    RedrawViewKind(2);
}

// The new layer goes into a copy, which ChangeCurrentTextLine gets together with the property that
// differs. A refused choice changes nothing.
void LayerCommand(bool fromPanel) {
    TTextLine changed = CurrentTextLine();
    int16_t layer = static_cast<int16_t>(changed.Layer);
    if (!(fromPanel ? TakeTextLineLayerFromPanel(layer) : ChooseTextLineLayer(layer))) return;
    changed.Layer = static_cast<uint16_t>(layer);
    ChangeCurrentTextLine(PropLayer, changed);
}

// A table entry. The run member is a plain function pointer, so its lambdas cannot capture and
// reach the current line through the shared state.
struct TWorkspaceCommand {
    uint16_t command;
    void (*run)();
    // The command leaves the view as the dimmed boxes left it: the loop draws it again.
    bool redraw = false;
};

// Searched from the top, the first match runs. The loop passes on numbers below 9900 plus 9920 and
// 9921; another entry from 9900 up would also need its condition in RunTextWorkspace. An entry
// with an empty body still counts as known, so the line is saved and the marks are renewed.
const TWorkspaceCommand kCommands[] = {
    {40,
     [] {
         // The points and segments of the active layer.
         DrawPointsInView(CurrentLayerFileName(), 1);
     }},
    {41, PickOrPlaceTextLine},
    {632, [] { UndoOrRedoCommand(0); }},
    {636, [] { UndoOrRedoCommand(1); }},
    {944, [] { SharedDialogs.SelectTool(LayerFiles.ActiveLayer, 2); }, true},
    {1092, [] { FrameServices.EditScreenColours(); }, true},
    {1101, [] {}},
    {1102, [] { RedrawViewKind(2); }},
    {1105, [] { RedrawFileInRect(Str255(), View.WorkArea, 2); }},
    {1106, [] { ZoomOutCommand(2); }},
    {1107, [] { ZoomWindowCommand(2); }},
    {1111, [] { ZoomExtentsCommand(2); }},
    {1301, FitCommand},
    {1302,
     [] {
         // Placing beside an object concerns this line alone, so block mode goes off and stays
         // off. The line is saved only when a place was accepted.
         TextBlock.TextBlockMode = 0;
         if (PlaceTextBesideObject(CurrentTextLine())) SaveCurrentLine();
         RedrawViewKind(2);
     }},
    {1306, [] { SharedDialogs.DrawCutterTracks(); }},
    {1320, ChooseTextFont, true},
    {1321, ChooseTextCase, true},
    {1322, [] { EditTextLineValue(15); }, true},
    {1324, [] { WidthCommand(false); }, true},
    {1325, [] { WidthCommand(true); }, true},
    {1326, [] { EditTextLineValue(16); }, true},
    {1327, [] { EditTextLineValue(12); }, true},
    {1328, ChooseAlignment, true},
    {1329,
     [] {
         // Value 14 is edited for the single line; block mode is not restored afterwards.
         TextBlock.TextBlockMode = 0;
         EditTextLineValue(14);
     },
     true},
    {1330, [] { EditTextLineValue(17); }, true},
    {1331, ChooseTextDirection, true},
    {1332, EditLinePitch, true},
    {1334, [] { PositionTextLine(0); }, true},
    {1335, ToggleBlockMode, true},
    {1344, [] {}, true}, // the help that F9 showed
    {1349, ZoomToCurrentTextLine},
    {1695, [] { GuideLineCommand(3); }},
    {1696, [] { GuideLineCommand(1); }},
    {1697, [] { GuideLineCommand(2); }},
    {1698, [] { GuideLineCommand(0); }},
    {7926, [] { LayerCommand(false); }},
    {7927, [] { LayerCommand(true); }},
    {9920, ToggleBlockMode},
    {9921, TextObjectsCommand},
};

} // namespace

// Reads the lines from the file, so changes to the current line show only once it has been saved.
void DrawStoredTextLines(int32_t first, int32_t last, bool erase) {
    DrawLines(ReadAllTextLines(), first, last, erase);
}

// Built from the table itself, so the list always matches what RunTextWorkspaceCommand can run.
std::vector<uint16_t> TextWorkspaceCommands() {
    std::vector<uint16_t> numbers;
    for (const TWorkspaceCommand& c : kCommands) numbers.push_back(c.command);
    return numbers;
}

// An unknown number returns false before the line is saved or the marks are touched. For a known
// one the save comes first, since many commands read the file or load another line. The marks are
// forgotten at the end, not erased, as the view under them may have been redrawn.
bool RunTextWorkspaceCommand(uint16_t command) {
    for (const TWorkspaceCommand& c : kCommands)
        if (c.command == command) {
            // The marks are off the screen while a command runs; the loop draws them again.
            SaveCurrentLine();
            EraseTextMarks();
            c.run();
            if (c.redraw) RedrawViewKind(2);
            ForgetTextMarks();
            return true;
        }
    return false;
}

void ZoomToCurrentTextLine() {
    TTextLine& l = CurrentTextLine();
    if (l.Text.len == 0) {
        ShowErrorByNumber(78);
        return;
    }
    SaveCurrentLine();
    // The frame is computed in a copy, so the current record keeps its own.
    TTextLine copy = l;
    ComputeTextLineFrame(TextStore.DrawingHeader, copy, copy.Frame, 13, 0, false);
    const TTextFrame& f = copy.Frame;
    const float xs[4] = {f.P1X, f.P2X, f.P3X, f.P4X}, ys[4] = {f.P1Y, f.P2Y, f.P3Y, f.P4Y};
    // The line may be turned, so the upright box is taken from the smallest and largest of all
    // four corners.
    const float x1 = *std::min_element(xs, xs + 4), x2 = *std::max_element(xs, xs + 4);
    const float y1 = *std::min_element(ys, ys + 4), y2 = *std::max_element(ys, ys + 4);
    // w and h reach from the centre to each side, so the window is twice that size. A frame of 100
    // by 10 with height 10 gives w = 100 and h = 75, a window of 200 by 150. A very short text
    // gets at least three heights for w, which keeps the zoom from going too close.
    float w = std::max(x2 - x1, 3 * l.Height);
    float h = std::max(y2 - y1, 0.75f * w);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    RedrawFileInRect(Str255(), TAreaRect{{0, cx - w, cy - h}, {0, cx + w, cy + h}}, 2);
}

void RunTextWorkspace(uint8_t startFlag) {
    HideMouseCursor();
    TextFrame.RestoreMainScreenWithPicture(20, "M1-Schild.gif");
    // The outline flag is 0 for as long as the workspace runs and goes back to 1 at the end; both
    // times it is set before the redraw.
    TextLayout.TextOutline = 0;
    RedrawViewKind(2);
    ForgetTextMarks();
    LoadTextHeader();
    // With start flag 0, an empty first line counts as a fresh drawing: the header is written for
    // one line and the line goes on the active layer, or on layer 0 if that number is negative.
    // Any other flag takes the line as it is stored.
    if (startFlag == 0) {
        LoadTextLineParams(TextStore.CurrentTextObject, CurrentTextLine());
        if (TextStore.CurrentTextObject == 1 && CurrentTextLine().Text.len == 0) {
            WriteTextHeader(TextStore.DrawingHeader, 1);
            LoadTextLineParams(1, CurrentTextLine());
            CurrentTextLine().Layer =
                static_cast<uint16_t>(std::max<int16_t>(LayerFiles.ActiveLayer, 0));
            SaveCurrentLine();
        }
    } else {
        LoadTextLineParams(TextStore.CurrentTextObject, CurrentTextLine());
    }
    ClearTextLineExtra(CurrentTextLine().Frame);
    // Block mode starts switched on except for width mode 'T'; MarkCurrentTextLine turns it off
    // again for a line on an arc.
    TextBlock.TextBlockMode = CurrentTextLine().WidthMode == 'T' ? 0 : 1;
    do {
        // An error left by the previous pass is shown once and cleared before the next entry.
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
        DrawTextSidePanel();
        MarkCurrentTextLine();
        TTextEntry entry;
        // The entry takes as many characters of 8 pixels as the prompt line holds, less one,
        // within 1 to 100: 640 pixels give 79.
        entry.maxLength = static_cast<int16_t>(std::clamp(ToolBar.PromptLineWidth / 8 - 1, 1, 100));
        entry.text = CurrentTextLine().Text;
        entry.cursor = static_cast<int16_t>(entry.text.len + 1);
        RunTextEntry(entry);
        // Cleared so that no old command is taken for a new one. Without a ReadCommand hook the
        // number becomes 9998, which ends the loop.
        Program.CurrentCommand = 0;
        // A press in the view picks or places a line; anything else is read by the menus.
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        const TAreaRecord& view = ScreenLayout.GraphicArea;
        if (GetMouseButtons() == 2 && mx >= view.left && mx <= view.right && my >= view.top &&
            my <= view.bottom)
            Program.CurrentCommand = 41;
        else if (TextFrame.ReadCommand)
            TextFrame.ReadCommand();
        else
            Program.CurrentCommand = 9998;
        if (ScreenFrame.ScreenState == 1) {
            // The screen was painted anew: the marks are gone with it.
            ForgetTextMarks();
            ScreenFrame.ScreenState = 0;
        }
        // Kept in a local, because a command may change Program.CurrentCommand while it runs.
        const uint16_t command = Program.CurrentCommand;
        if (command < 9900 || command == 9920 || command == 9921)
            RunTextWorkspaceCommand(command);
        else
            EraseTextMarks();
        // 9920 and 9921 lie above the loop's limit and would end it if they stayed. For 9921 the
        // test looks at the present value too, so that a 9900 set by TextObjectsCommand survives.
        if (command == 9920 || command == 41 || (command == 9921 && Program.CurrentCommand == 9921))
            Program.CurrentCommand = 0;
        CheckIOResult();
    } while (Program.CurrentCommand < 9900);

    // The order matters: the line is saved and counted before the store is compacted, the header
    // is read again because compaction may have changed it, and the default is taken last, from
    // the first line that remains.
    EraseTextMarks();
    SaveCurrentLine();
    WriteTextHeader(TextStore.DrawingHeader,
                    std::max<int32_t>(TextLineCount(), TextStore.CurrentTextObject));
    DrawLayerIndicator(LayerFiles.ActiveLayer, false);
    CompactTextLines();
    LoadTextHeader();
    HideMouseCursor();
    TextLayout.TextOutline = 1;
    RedrawViewKind(2);
    StoreDefaultTextLine();
}

// The snapshot is taken before the workspace writes to the line file, as RunTextWorkspace takes
// none on entry. Graphic mode 2 holds during the run and 7 is set after it.
void EnterTextWorkspace() {
    SaveUndoSnapshot(8);
    FrameServices.SetGraphicMode(2);
    RunTextWorkspace(0);
    FrameServices.SetGraphicMode(7);
    Program.MainFrameActive = 1;
}

} // namespace vumo
