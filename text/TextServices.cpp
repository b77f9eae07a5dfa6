/*
 * Connects the text workspace and the sign commands with the main program. The entry functions
 * switch Program to the text workspace, merge the selection, run the work and then restore the
 * main screen; RunSignMenuCommand picks that work by Program.CurrentCommand, which its callers
 * must set first. The sign workflow is a menu loop over these commands and keeps its step in
 * SignWorkflow between openings. All of them share TextStore, whose current line number and record
 * say which text line is being worked on.
 */
#include "text/TextServices.h"

#include "platform/SharedDialogs.h"
#include "state/ModuleState.h"
#include "text/AutoSign.h"
#include "text/LayerList.h"
#include "text/PlainText.h"
#include "text/ScaleList.h"
#include "text/Scales.h"
#include "text/SerText.h"
#include "text/TextFrameHooks.h"
#include "text/TextWorkspace.h"
#include "vectordata/TextLineStore.h"

#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "platform/WindowTitle.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextGeometry.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vumo {

TTextFrameHooks TextFrame;
VUMO_STATE(TextFrame, Program);

// Numbers below 1 are taken as 1. The line counts as present only if the file is long enough for
// its whole record and the header's count includes it.
void LoadCurrentTextLine(int16_t n) {
    TextStore.CurrentTextObject = static_cast<uint16_t>(std::max<int16_t>(n, 1));
    LoadTextHeader();
    const int32_t pos = kTextHeaderSize + TextLineOffset(TextStore.CurrentTextObject - 1);
    TTextLine& line = TextStore.TextFontRecord;
    if (FileSizeBytes(TextLineFileName().view()) >= pos + kTextLineSize &&
        TextStore.CurrentTextObject <= TextStore.DrawingHeader.LineCount) {
        LoadTextLineParams(TextStore.CurrentTextObject, line);
        std::string bytes;
        // The stored frame begins 160 bytes into the line's record and is copied as raw bytes over
        // the one in memory. If the file cannot be read again, the parameters loaded above still
        // stand.
        if (LoadBytes(TextLineFileName().view(), bytes) &&
            bytes.size() >= static_cast<size_t>(pos + kTextLineSize))
            std::memcpy(static_cast<void*>(&line.Frame), bytes.data() + pos + 160,
                        sizeof line.Frame);
        return;
    }
    // The line's slot holds the default line; the count is not raised.
    SetDefaultTextLine(line);
    // Without this, the frame of the line loaded before would be written along with the default
    // line.
    ClearTextLineExtra(line.Frame);
    WriteTextLine(TextStore.CurrentTextObject, line, line.Frame);
}
void CountDamagedTextRecords(int32_t& count) {
    CheckTextLineStore(count);
}
void DropSignLayout() {
    DestroySignLayout();
}
void LogTextSettings() {
    JournalTextStyle();
}

// Command 36: the sign series, the tool of the active layer and the output by the stored route.
void SignSeriesOutputCommand() {
    FrameServices.AskSaveChanges(0, 1);
    SharedDialogs.RedrawLayoutPanel();
    // RunSignMenuCommand reads its command from here, and 1381 leads to the sign series menu.
    Program.CurrentCommand = 1381;
    RunSignMenuCommand();
    SharedDialogs.SelectTool(LayerFiles.ActiveLayer, 0);
    SharedDialogs.RunOutputPipeline(7);
}

// Command 37: the text typed in the workspace, the tools chosen and the output handed over by
// the route.
void TextToMachineCommand(int16_t route) {
    FrameServices.AskSaveChanges(0, 0);
    SharedDialogs.RedrawLayoutPanel();
    EnterTextWorkspaceFromModule();
    TToolTable tools = ReadGroup<TToolTable>();
    // Works on a copy, so the tool list cannot move the active layer through it.
    int16_t index = LayerFiles.ActiveLayer;
    // Leaving the tool list without accepting ends the command before the tool table or the route
    // is stored. The text entered in the workspace stays.
    if (!SharedDialogs.EditToolArray(TrimTrailingSpaces(GetText(540, -39).view()), tools.Tools,
                                     index, 199, 0))
        return;
    WriteGroup(tools);
    UpdateWindowTitle(0);
    // The route has to be stored before the pipeline starts, since the pipeline is given only the
    // number 7.
    SetOutputRoute(static_cast<uint8_t>(route));
    SharedDialogs.RunOutputPipeline(7);
}

void EnterTextWorkspaceFromModule() {
    Program.MainFrameActive = 0;
    Program.Workspace = WorkspaceText;
    RedrawGraphicsToolbar();
    MergeSelectionIntoActiveLayer();
    // Saved before the workspace runs, because the main screen is to come back with the menu that
    // was showing before.
    const int16_t menu = Program.MenuMode;
    EnterTextWorkspace();
    Program.Workspace = WorkspaceDrawing;
    RedrawGraphicsToolbar();
    ShowPendingError();
    Program.MainFrameActive = 1;
    FrameServices.RestoreMainScreen(menu);
}
// Returns true only when a text line was opened. The layer passed in becomes the active one again
// after the workspace, whichever layer was worked on there.
bool EditTextAtMouse(int16_t layer) {
    if (Drawing.MarkActive) return false;
    const TAreaPoint at = View.MouseWorldPoint;
    // The search gets the active layer while Ctrl is up, and -1 in place of a layer number while
    // it is held down.
    const int32_t n =
        FindTextLineAtPoint(IsCtrlUp() ? LayerFiles.ActiveLayer : int16_t{-1}, at.X, at.Y);
    LoadTextHeader();
    const int16_t count = TextStore.DrawingHeader.LineCount; // the header is packed
    // 0 means no line under the mouse, and a number above the header's count is not accepted
    // either. The error appears only if the active layer has no records and there are no text
    // lines at all.
    if (n == 0 || n > count) {
        if (LayerRecordCountOf(LayerFiles.ActiveLayer) == 0 && count <= 0) ShowErrorByNumber(42);
        return false;
    }
    TextStore.CurrentTextObject = static_cast<uint16_t>(n);
    Program.MainFrameActive = 0;
    Program.Workspace = WorkspaceText;
    MergeSelectionIntoActiveLayer();
    RedrawGraphicsToolbar();
    const int16_t menu = Program.MenuMode;
    EnterTextWorkspace();
    SetActiveLayer(layer);
    FrameServices.RestoreMainScreen(menu);
    Program.Workspace = WorkspaceDrawing;
    RedrawGraphicsToolbar();
    ShowPendingError();
    Program.MainFrameActive = 1;
    return true;
}

// Command 41: a click selects on the active layer; where it selected nothing, the text line
// under the mouse opens in the text workspace, and where there is none either the user is told.
void SelectOrEditText(int16_t /*flag*/) {
    // Taken before the pick, so that the layer active at the click is the one restored after the
    // workspace.
    const int16_t layer = LayerFiles.ActiveLayer;
    const TPickResult pick = RunSelectCommand(CurrentLayerFileName(), 1);
    // The text is tried after every pick; it is the MarkActive test in EditTextAtMouse that keeps
    // the workspace closed while something is marked. The message needs both to fail.
    if (!EditTextAtMouse(layer) && pick == PickMissed) TellNothingPicked();
}
TSignWorkflowState SignWorkflow;
VUMO_STATE(SignWorkflow, Drawing);

namespace {

// The workflow's entries: text, picture key and the step they belong to (-1 none).
struct TWorkflowEntry {
    int16_t message;
    const char* key;
    int8_t step;
};
// Step 0 is the set-up, 1 the layout and 2 the output. Entries are numbered from 1 in the menu and
// in AdvanceSignWorkflow, so entry n is at index n - 1, and the order here must match the case
// numbers there.
constexpr TWorkflowEntry kWorkflowEntries[9] = {
    {3894, "HGRLADEN", 0}, {89, "GRENZEN", 0},    {3895, "Werkzeug", 0},
    {3896, "HIZEIGEN", 1}, {3897, "TEXT", 1},     {3898, "FRSpur", 2},
    {3899, "EXPORTFR", 2}, {1154, "HILFE_W", -1}, {1687, "EndNavig", -1},
};

// Returns the mode it replaces, so that the caller can put it back with a second call.
uint8_t SwapReliefDisplayMode(uint8_t mode) {
    TReliefSettings g = ReadGroup<TReliefSettings>();
    const uint8_t old = g.DisplayMode;
    g.DisplayMode = mode;
    WriteGroup(g);
    return old;
}

} // namespace

// Expects an entry from 1 to 9. In step 1, entries 4 and 5 give 113, the entries of the other
// steps 115, and help and end, which belong to no step, 114.
int16_t SignWorkflowEntryState(int entry, uint8_t step) {
    const TWorkflowEntry& e = kWorkflowEntries[entry - 1];
    if (e.step < 0) return 114;
    return e.step == step ? 113 : 115;
}

// Bit 1 of done stands for the background or the limits, and bit 2 for the tool. They may be set
// in either order: the limits make done 1, the tool then makes it 3, and the workflow moves to
// step 1. Setting the limits twice leaves it at 1. Entries 1, 8 and 9 are handled in
// SignWorkflowMenu.
void AdvanceSignWorkflow(int entry, uint16_t& done) {
    uint8_t& step = SignWorkflow.ModuleStep;
    switch (entry) {
    case 2:
        SharedDialogs.RedrawLayoutPanel();
        step = 0;
        done |= 1;
        break;
    case 3:
        ChooseActiveLayer(1);
        SharedDialogs.SelectTool(LayerFiles.ActiveLayer, 2);
        step = 0;
        done |= 2;
        break;
    case 4:
        step = 1;
        GuideLineCommand(256);
        break;
    case 5:
        step = 1;
        // 9920 takes the default branch of RunSignMenuCommand, which opens the text workspace. The
        // step moves on to output only after that has returned.
        Program.CurrentCommand = 9920;
        RunSignMenuCommand();
        done = 0;
        step = 2;
        break;
    case 6:
        step = 2;
        SharedDialogs.DrawCutterTracks();
        break;
    case 7:
        step = 2;
        SetOutputRoute(1);
        SharedDialogs.RunOutputPipeline(7);
        break;
    default:
        break;
    }
    // Background or limits and the tool are set: the layout comes next.
    if (done == 3) {
        done = 0;
        step = 1;
    }
}

void OfferBackgroundAsWorkArea() {
    std::string bytes;
    TReliefHeader h;
    if (!LoadBytes(WorkFile(kBackgroundPictureFile).view(), bytes) || bytes.size() < sizeof h)
        return;
    std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
    // Tested before 1 is subtracted below, so an empty picture cannot give a meaningless size.
    if (h.Columns == 0 || h.Rows == 0) return;
    // The grid points span one pitch less than their number: 101 columns at a pitch of 0.5 are 50
    // wide.
    const float width = (h.Columns - 1) * h.PitchX, height = (h.Rows - 1) * h.PitchY;
    // Written as a negated test so that a NaN from the header is rejected as well as a size of 1
    // or less.
    if (!(width > 1.0f && height > 1.0f)) return;
    bool yes = false;
    AskYesNo2Lines(GetText(3892, -79), GetText(44, -79), yes);
    if (!yes) return;
    View.WorkArea =
        TAreaRect{{0, h.OriginX, h.OriginY}, {0, h.OriginX + width, h.OriginY + height}};
}

void LoadSignBackground(uint16_t& done) {
    if (!SharedDialogs.LoadBackgroundPicture()) return;
    // The picture shows; the working relief and the scan do not.
    Params.ViewOptionFlags = static_cast<uint8_t>((Params.ViewOptionFlags & ~0x06) | 0x08);
    if (SharedDialogs.BackgroundPictureDialog()) {
        auto g3 = ReadGroup<TScreenSettings>();
        g3.BackPictureMode = Params.BackPictureMode;
        WriteGroup(g3);
    }
    OfferBackgroundAsWorkArea();
    RedrawViewRect(View.WorkArea, 2);
    // A new background after the set-up step: the layout is to be done again.
    if (SignWorkflow.ModuleStep > 0) done = 3;
    // After a later step this 0 is brief: done was just set to 3, and SignWorkflowMenu answers
    // that by moving to step 1.
    SignWorkflow.ModuleStep = 0;
}

// Command 1318: the guided steps of a sign, the entries of the current step in black.
void SignWorkflowMenu() {
    // The previous display mode is kept for the whole loop and written back after it, so every way
    // out must go through the end of the function.
    const uint8_t display = SwapReliefDisplayMode(1);
    RedrawViewKind(2);
    Program.CurrentCommand = 1318;
    // Starts empty each time the menu opens, unlike the step, so a set-up left half finished has
    // to be gone through again.
    uint16_t done = 0;
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(ScreenLayout.GraphicArea.right - 240);
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 128);
        menu.title = GetText(3893, -39).view();
        for (int i = 1; i <= 9; ++i) {
            const TWorkflowEntry& e = kWorkflowEntries[i - 1];
            menu.texts[i - 1] = i == 9 ? TrimTrailingSpaces(GetText(e.message, -39).view()).view()
                                       : GetText(e.message, -39).view();
            menu.keys[i - 1] = std::string("1") + e.key;
            menu.states[i - 1] = SignWorkflowEntryState(i, SignWorkflow.ModuleStep);
        }
        ShowIconMenu(menu);
        Program.CurrentCommand = 1318;
        const int entry = menu.result;
        // Closing the menu without a choice keeps the step for the next opening, while entry 9
        // sets it back to 0.
        if (entry < 1 || entry > 9) break;
        if (entry == 9) {
            SignWorkflow.ModuleStep = 0;
            break;
        }
        if (entry == 1) {
            done |= 1;
            LoadSignBackground(done);
            if (done == 3) {
                done = 0;
                SignWorkflow.ModuleStep = 1;
            }
            continue;
        }
        if (entry == 8) {
            SetArrowOrWaitCursor();
            ShowHelpTopic(1318);
            continue;
        }
        AdvanceSignWorkflow(entry, done);
        // Entry 5 leaves 9920 here, so the workflow's own number is put back.
        Program.CurrentCommand = 1318;
    }
    SwapReliefDisplayMode(display);
    RedrawViewKind(2);
}

bool RunSignMenuCommand() {
    // Any command outside this list returns false before the program state is touched, so a caller
    // can go on to try it elsewhere.
    const uint16_t command = Program.CurrentCommand;
    if (command != 9920 && command != 1382 && command != 1319 && command != 1381 &&
        command != 1384 && command != 9912)
        return false;
    Program.MainFrameActive = 0;
    Program.Workspace = WorkspaceText;
    RedrawGraphicsToolbar();
    MergeSelectionIntoActiveLayer();
    const int16_t menu = Program.MenuMode;
    switch (command) {
    case 1382:
        TextImportMenu();
        break;
    case 1319:
        RunAutoSignLayoutMenu();
        break;
    case 1381:
        RunSignSeriesMenu();
        break;
    case 1384:
        ImportScaleList();
        break;
    case 9912:
        FrameServices.SetGraphicMode(0);
        ScreenLayout.GraphicArea.flag = 1;
        FrameServices.RestoreMainScreenWithPicture(12, "M2-Skala.gif");
        RunScaleWorkspace(1);
        FrameServices.SetGraphicMode(7);
        Program.MainFrameActive = 1;
        FrameServices.RestoreMainScreen(menu);
        break;
    default:
        // Only 9920 can arrive here, as the test at the top lets just six commands through and the
        // other five have cases.
        EnterTextWorkspace();
        FrameServices.RestoreMainScreen(menu);
        break;
    }
    Program.MainFrameActive = 1;
    FrameServices.SetGraphicMode(7);
    FrameServices.RestoreMainScreen(9);
    Program.Workspace = WorkspaceDrawing;
    RedrawGraphicsToolbar();
    ShowPendingError();
    return true;
}

void NewTextFieldLine(const TExtentsPairH2R& box, TTextLine& line) {
    // Copied first because the caller may pass TextStore.TextFontRecord itself as the line, as
    // NewSignFromSelection does, and the defaults would then overwrite the font to be kept.
    const ShortString<12> font = TextStore.TextFontRecord.FontName;
    SetDefaultTextLine(line);
    line.FontName = font;
    line.X = box.Min.X;
    line.Y = box.Min.Y;
    // The box becomes the text field: from (10, 20) to (110, 45) the line starts at 10, 20 with
    // height 25 and width 100. Alignment 76 is the bottom left cell, which fits a position taken
    // from the lower corner.
    line.Height = box.Max.Y - box.Min.Y;
    line.WidthMode = 'B';
    line.Length = box.Max.X - box.Min.X;
    line.Alignment = 76;
    line.Angle = 0;
    line.Text = "";
    // The layer is stored unsigned, so a negative active layer becomes 0 rather than a very large
    // number.
    line.Layer = static_cast<uint16_t>(std::max<int16_t>(LayerFiles.ActiveLayer, 0));
    ClearTextLineExtra(line.Frame);
}

void NewSignFromSelection() {
    if (!RequireSelectionAfterToolCheck()) {
        ShowErrorByNumber(82);
        return;
    }
    const int16_t menu = Program.MenuMode;
    // Covers all three stores that change here: the text line is added, and the selection is later
    // dropped or merged into the active layer.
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
    // The record is written before the header, so the stored count does not take in a line that is
    // not there yet.
    WriteTextLine(count, line, line.Frame);
    WriteTextHeader(h, count);
    Program.CurrentCommand = 0;
    Program.MainFrameActive = 0;
    Program.Workspace = WorkspaceText;
    RedrawGraphicsToolbar();
    WaitMouseRelease();
    FrameServices.SetGraphicMode(2);
    RunTextWorkspace(2);
    FrameServices.SetGraphicMode(7);
    Program.Workspace = WorkspaceDrawing;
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
    // The reference still points to the shared record, so this sees the text as the workspace left
    // it. If none was entered, nothing is drawn.
    if (line.Text.len > 0) {
        // The frame is computed in a copy, so drawing the line does not alter the current record.
        TTextLine shown = line;
        ComputeTextLineFrame(TextStore.DrawingHeader, shown, shown.Frame, 13, 3, true);
        SetDrawModeColour(13, LayerColour(static_cast<int16_t>(shown.Layer)));
        RenderTextLine(TextStore.DrawingHeader, shown, shown.Frame, int16_t{0});
        ResetDrawMode();
    }
}

bool ChooseLayer(int16_t& layer) {
    // The list starts on the given layer as the active one, which the choice replaces; the
    // real active layer comes back afterwards.
    const int16_t active = LayerFiles.ActiveLayer;
    LayerFiles.ActiveLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    // The list gets a copy of the flags, with the places beyond kLayerCount at 0, so ScreenLayout
    // keeps its own.
    uint8_t flags[51] = {};
    std::copy_n(ScreenLayout.LayerReliefFlags, kLayerCount, flags);
    const bool chosen = ShowLayerList(4, flags);
    const int16_t picked = LayerFiles.ActiveLayer;
    // Has to come before the test below, so that a cancelled list restores the active layer too.
    LayerFiles.ActiveLayer = active;
    if (!chosen) return false;
    layer = picked;
    return true;
}

} // namespace vumo
