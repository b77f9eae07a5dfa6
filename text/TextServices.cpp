#include "text/TextServices.h"

#include "text/PlainText.h"
#include "text/TextFrameHooks.h"
#include "text/TextLineStore.h"
#include "text/TextWorkspace.h"

#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "text/TextGeometry.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vumo {

TTextFrameHooks TextFrame;

void LoadCurrentTextLine(int16_t n) {
    TextStore.CurrentTextObject = static_cast<uint16_t>(std::max<int16_t>(n, 1));
    LoadTextHeader();
    const int32_t pos = kTextHeaderSize + TextLineOffset(TextStore.CurrentTextObject - 1);
    TTextLine& line = TextStore.TextFontRecord;
    if (FileSizeBytes(TextLineFileName().view()) >= pos + kTextLineSize &&
        TextStore.CurrentTextObject <= TextStore.DrawingHeader.LineCount) {
        LoadTextLineParams(TextStore.CurrentTextObject, line);
        std::string bytes;
        if (LoadBytes(TextLineFileName().view(), bytes) &&
            bytes.size() >= static_cast<size_t>(pos + kTextLineSize))
            std::memcpy(static_cast<void*>(&line.Frame), bytes.data() + pos + 160,
                        sizeof line.Frame);
        return;
    }
    // The line's slot holds the default line; the count is not raised.
    SetDefaultTextLine(line);
    ClearTextLineExtra(line.Frame);
    WriteTextLine(TextStore.CurrentTextObject, line, line.Frame);
}
void CountDamagedTextRecords(int32_t& count) {
    CheckTextLineStore(count);
}
void DropSignLayout() {}
void LogTextSettings() {
    JournalTextStyle();
}

void NewSeriesSignCommand() {
    ReportFeatureMissing(36);
}
void NewSignCommand(int16_t) {
    ReportFeatureMissing(37);
}
bool EditTextAtMouse(int16_t layer) {
    if (Drawing.MarkActive) return false;
    const TAreaPoint at = View.MouseWorldPoint;
    const int32_t n =
        FindTextLineAtPoint(IsCtrlUp() ? LayerFiles.ActiveLayer : int16_t{-1}, at.X, at.Y);
    LoadTextHeader();
    const int16_t count = TextStore.DrawingHeader.LineCount; // the header is packed
    if (n == 0 || n > count) {
        if (LayerRecordCountOf(LayerFiles.ActiveLayer) == 0 && count <= 0) ShowErrorByNumber(42);
        return false;
    }
    TextStore.CurrentTextObject = static_cast<uint16_t>(n);
    Program.MainFrameActive = 0;
    Program.Workspace = 5;
    MergeSelectionIntoActiveLayer();
    RedrawGraphicsToolbar();
    const int16_t menu = Program.MenuMode;
    EnterTextWorkspace();
    SetActiveLayer(layer);
    FrameServices.RestoreMainScreen(menu);
    Program.Workspace = 0;
    RedrawGraphicsToolbar();
    ShowPendingError();
    Program.MainFrameActive = 1;
    return true;
}

// Command 41: a click selects on the active layer; where it selected nothing, the text line
// under the mouse opens in the text workspace.
void MarkSearchCommand() {
    const int16_t layer = LayerFiles.ActiveLayer;
    RunSelectCommand(CurrentLayerFileName(), 1);
    EditTextAtMouse(layer);
}
void SignMarkCommand(int16_t layer) {
    EditTextAtMouse(layer);
}
void TypePlateCommand() {
    ReportFeatureMissing(1318);
}
void RunSignWorkspace() {
    const uint16_t command = Program.CurrentCommand;
    // The sign series, the automatic layout, the text-list import and the scale editor are not
    // part of this version.
    if (command != 9920 && command != 1382) {
        ReportFeatureMissing(command);
        return;
    }
    Program.MainFrameActive = 0;
    Program.Workspace = 5;
    RedrawGraphicsToolbar();
    MergeSelectionIntoActiveLayer();
    if (command == 1382)
        TextImportMenu();
    else
        EnterTextWorkspace();
    Program.MainFrameActive = 1;
    FrameServices.SetGraphicMode(7);
    FrameServices.RestoreMainScreen(9);
    Program.Workspace = 0;
    RedrawGraphicsToolbar();
    ShowPendingError();
}
void NewTextFieldLine(const TExtentsPairH2R& box, TTextLine& line) {
    const ShortString<12> font = TextStore.TextFontRecord.FontName;
    SetDefaultTextLine(line);
    line.FontName = font;
    line.X = box.Min.X;
    line.Y = box.Min.Y;
    line.Height = box.Max.Y - box.Min.Y;
    line.WidthMode = 'B';
    line.Length = box.Max.X - box.Min.X;
    line.Alignment = 76;
    line.Angle = 0;
    line.Text = "";
    line.Layer = static_cast<uint16_t>(std::max<int16_t>(LayerFiles.ActiveLayer, 0));
    ClearTextLineExtra(line.Frame);
}

// Command 1383: a new text line fills the extents of the selection, typed in the workspace.
void GraphicTextCommand() {
    if (!RequireSelectionAfterToolCheck()) {
        ShowErrorByNumber(82);
        return;
    }
    const int16_t menu = Program.MenuMode;
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection | UndoTextLines);
    TExtentsPairH2R box{};
    GetFileExtents2DQuiet(SelectionFileName().view(), true, box);
    SetDrawModeColour(13, 13);
    DrawWorldRect(TAreaRect{{0, box.Min.X, box.Min.Y}, {0, box.Max.X, box.Max.Y}});
    ResetDrawMode();
    LoadTextHeader();
    TTextHeader& h = TextStore.DrawingHeader;
    int16_t count = h.LineCount;
    if (TextStore.TextFontRecord.Text.len > 0) ++count;
    count = std::max<int16_t>(count, 1);
    h.LineCount = count;
    TextStore.CurrentTextObject = static_cast<uint16_t>(count);
    TTextLine& line = TextStore.TextFontRecord;
    NewTextFieldLine(box, line);
    WriteTextLine(count, line, line.Frame);
    WriteTextHeader(h, count);
    Program.CurrentCommand = 0;
    Program.MainFrameActive = 0;
    Program.Workspace = 5;
    RedrawGraphicsToolbar();
    WaitMouseRelease();
    FrameServices.SetGraphicMode(2);
    RunTextWorkspace(2);
    FrameServices.SetGraphicMode(7);
    Program.Workspace = 0;
    RedrawGraphicsToolbar();
    Program.MainFrameActive = 1;
    FrameServices.RestoreMainScreen(menu);
    bool drop = false;
    AskYesNoByNumber(484, drop);
    if (drop) {
        // The outline that framed the sign goes.
        DrawVectorFile(SelectionFileName(), 13, Display.ForegroundColor, 0);
        DropSelection();
    } else {
        MergeSelectionIntoActiveLayer();
    }
    if (line.Text.len > 0) {
        TTextLine shown = line;
        ComputeTextLineFrame(TextStore.DrawingHeader, shown, shown.Frame, 13, 3, true);
        SetDrawModeColour(13, LayerColour(static_cast<int16_t>(shown.Layer)));
        RenderTextLine(TextStore.DrawingHeader, shown, shown.Frame, int16_t{0});
        ResetDrawMode();
    }
}

bool ChooseLayer(int16_t& layer) {
    const int16_t active = LayerFiles.ActiveLayer;
    LayerFiles.ActiveLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    const int16_t picked = PickLayerFromList(1511, layer);
    LayerFiles.ActiveLayer = active;
    if (picked < 0) return false;
    layer = picked;
    return true;
}

} // namespace vumo
