// The relief wizard's drawing on the relief: the paths in "VekAR2.TMP" opened, centred, placed,
// moved, scaled and distorted over the working relief, projected onto its surface into
// "PLayer0.TMP", looked at in 3D and exported; and the path page that runs these commands.
#include "relief/workspace/uoZelmRel.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/LayerFamily.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "platform/TextCursor.h"
#include "relief/core/NewRelief.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerEdit.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// Works as a set of commands on one shared drawing file, checked and dispatched by a menu loop.
// Each editing command first requires a valid working relief and a non-empty drawing, then
// rewrites the drawing and empties the path layer files, because a projection made from the
// earlier drawing no longer matches. Projection reads the drawing and the relief and fills layer
// 0, which the 3D view and the export then depend on. State passes between commands through these
// files, apart from the projection tool, which the page hands over by reference. The page works
// out the available entries from the files again before each menu.
constexpr int16_t kReliefView = 7;
constexpr int16_t kPathColour = 12;
constexpr int16_t kToolColour = 274;
constexpr int kPathLayerCount = 16;
constexpr int kPathLayerFamily = 2;
// The drawing file dialog: vector files, in the folder of parameter group 9.
constexpr uint8_t kDrawingClass = 1, kOpen = 0;
constexpr int16_t kDrawingFolderGroup = 9;
// The projection's fields of parameter group 5 that its typed record keeps among reserved bytes.
constexpr size_t kToolOffset = 0, kDepth = 4, kBallRadius = 8, kStepX = 17, kStepY = 21;
// Moves below this (mm) are no moves.
constexpr float kLeastMove = 0.001f;
// Icon menu states of the path page: available and not, for the editing and the result entries.
constexpr int16_t kEditOn = 17, kEditOff = 19, kResultOn = 33, kResultOff = 35;
constexpr int16_t kEntryHeight = 36;

Str255 Paths() {
    return WorkFile(kVekAR2);
}

// A failed check shows its own message here, so callers simply return without reporting anything.
bool ReliefPresent() {
    if (IsReliefFileValid(WorkFile(kWorkReliefFile).view())) return true;
    ShowInfo(GetText(3178, -39));
    return false;
}

bool PathsPresent() {
    if (WizardPathsPresent()) return true;
    ShowInfo(GetText(3761, -39));
    return false;
}

// Looks at the whole layer family and not just at layer 0, the same test that the page uses to
// enable its result entries.
bool ProjectedPathsPresent() {
    if (AnyLayerFileInUse(kPathLayerFamily)) return true;
    ShowInfo(GetText(3762, -39));
    return false;
}

// The checks every command makes before it works on the paths.
bool ReadyToEdit() {
    // The order matters: the relief is tested first and the second test is skipped when it fails,
    // so the user gets one message and not two.
    return ReliefPresent() && PathsPresent();
}

// The relief view redrawn with the wizard paths over it.
void RedrawWithPaths() {
    // The relief has to be drawn before the paths, otherwise it would cover them.
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    DrawVectorFile(Paths(), 13, kPathColour, 0);
}

// After a change of the paths the projection no longer fits them.
void PathsChanged() {
    // Emptying the layers also turns off the 3D and export entries when the page next builds its
    // menu, until the paths are projected again.
    EmptyPathLayers();
    RedrawWithPaths();
}

// Both distances must be below the limit for the call to do nothing; with dx = 0.0005 and dy = 2
// the move is carried out with both values. The early return also leaves an existing projection in
// place, since the paths have not changed.
void MovePaths(float dx, float dy) {
    if (std::fabs(dx) < kLeastMove && std::fabs(dy) < kLeastMove) return;
    const TH2RRecord centre{OpLine, 0, 0}, by{OpLine, dx, dy};
    TransformVectorFile(Paths().view(), centre, by, TransformMove);
    PathsChanged();
}

// Loads the whole drawing, lets the caller's function change the records in memory and writes them
// back. If loading fails, nothing is touched. A failed save is reported, but the layers are still
// emptied and the view is redrawn from the file.
template <class Edit> void EditPathRecords(Edit edit) {
    std::vector<TVectorRecord> records;
    if (!LoadRecords(Paths().view(), records)) return;
    edit(records);
    if (!SaveRecords(Paths().view(), records, false)) ShowErrorByNumber(8);
    PathsChanged();
}

// Writes a value at a byte offset. The size written follows from the argument's type, so callers
// must pass exactly the field's type: a float at kStepX covers bytes 17 to 20 and ends just before
// kStepY at 21, whereas an eight-byte double would run over it.
template <class T> void SetField(TPathViewSettings& s, size_t at, T v) {
    // A byte copy is needed because offsets such as 17 and 21 are not aligned for a float.
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + at, &v, sizeof v);
}

// The tool dialog on the projection tool; false when cancelled or when its depth or offset is
// unusable (message 508), so that nothing is projected.
bool StartWizardPathLayer(TToolRecord& tool, TPathViewSettings& settings) {
    int16_t index = 0;
    if (!SharedDialogs.EditToolArray(GetText(1509, -39), &tool, index, 0, 0)) return false;
    // Written as negated comparisons so that a NaN is refused too. A depth of 0 is refused, while
    // an offset of 0 is accepted.
    if (!(tool.FEt > 0) || !(tool.Off >= 0)) {
        ShowInfo(GetText(508, -39));
        return false;
    }
    // The dialog may have changed the tool, so the values are copied into the settings only now,
    // replacing anything the caller stored there before.
    SetField(settings, kDepth, tool.FEt);
    SetField(settings, kToolOffset, tool.Off);
    SetField(settings, kBallRadius, tool.FrK);
    TToolBlock block{};
    FillToolBlock(0, tool, block, PathKindProjection);
    // Layer 0 starts with the tool's block head, so this must happen before the projection is
    // given the same file. A failed save returns false and stops the projection.
    return SaveRecords(PLayerFileName(0).view(), block.Rec, kToolBlockHead, false);
}

// The records that carry a position; an arc record carries its radius and angles, which a
// move leaves alone.
bool IsMovedOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D || op == OpPoint;
}

} // namespace

bool WizardPathsPresent() {
    // The comparison is strict: a file holding exactly the two extents records counts as empty.
    return FileSizeBytes(Paths().view()) > static_cast<int64_t>(2 * sizeof(TVectorRecord));
}

void EmptyPathLayers() {
    for (int n = 0; n < kPathLayerCount; ++n) {
        const Str255 name = PLayerFileName(n);
        // Only existing files are cut, so no layer file is created here that was not there before.
        if (FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    }
}

float ClampWizardFactor(float factor) {
    // Zero and negative factors end up at 0.001, so distorting can neither mirror the drawing nor
    // collapse it: -2 becomes 0.001 and 5000 becomes 1000.
    return std::clamp(factor, 0.001f, 1000.0f);
}

// Scales about the origin, so the drawing's distance from it changes as well as its size: with f =
// 1.5 a line end at (10, 20) goes to (15, 30). Records of other kinds stay as they are.
void ScaleWizardRecords(std::vector<TVectorRecord>& records, float f) {
    for (TVectorRecord& r : records) {
        switch (r.Op) {
        case OpExtentsMin:
        case OpExtentsMax:
        case OpLine3D:
        case OpPoint:
            r.Z *= f;
            // Falls through on purpose: the records with a height need X and Y scaled too.
            [[fallthrough]];
        case OpLine:
        case OpMove:
            r.X *= f;
            r.Y *= f;
            break;
        case OpArc: // its radius grows with its centre's distances
            // For an arc, X holds the radius, not a coordinate. Y and Z are left alone, because
            // angles do not change under uniform scaling.
            r.X *= f;
            break;
        default:
            break;
        }
    }
}

// Like scaling, this works from the origin: with factors 2 and 0.5 a point at (10, 20) goes to
// (20, 10). Z keeps its value, so heights are unaffected.
void DistortWizardRecords(std::vector<TVectorRecord>& records, float fx, float fy) {
    for (TVectorRecord& r : records)
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
            r.X *= fx;
            r.Y *= fy;
        }
}

void OpenWizardPaths() {
    if (!ReliefPresent()) return;
    const Str255 file = ChooseFileInGroupFolder(kDrawingFolderGroup, "", kDrawingClass, kOpen);
    // Set before the test for an empty name, so it also takes effect when no file was chosen.
    ScreenFrame.ScreenState = 0;
    if (file.Empty()) return;
    // A file without a whole record leaves the paths as they were.
    if (FileSizeBytes(file.view()) < static_cast<int64_t>(sizeof(TH2RRecord))) return;
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    CopyVectorFileEx(file.view(), Paths().view(), CopyCreate | CopyDraw | CopySkipLayers,
                     kPathColour);
    // Needed even though the copy is asked to draw: the layers still hold the projection of the
    // previous drawing.
    PathsChanged();
}

void CentreWizardPaths() {
    if (!ReadyToEdit()) return;
    TExtentsPairH2R paths{};
    GetFileExtents2D(Paths().view(), true, paths);
    Params.ReliefInvert = 0;
    // A flat relief still has its place and size.
    TExtentsPair relief{};
    GetWorkReliefExtents(relief, false);
    // The move is the difference between the two centres: with a relief from 0 to 100 and paths
    // from 20 to 40 in X, dx = 50 - 30 = 20. Paths that are already centred give a distance below
    // the limit, and MovePaths then leaves them and their projection alone.
    const float dx = (relief.Min.X + relief.Max.X) / 2 - (paths.Min.X + paths.Max.X) / 2;
    const float dy = (relief.Min.Y + relief.Max.Y) / 2 - (paths.Min.Y + paths.Max.Y) / 2;
    MovePaths(dx, dy);
}

void PlaceWizardPathsByMouse() {
    if (!ReadyToEdit()) return;
    std::vector<TVectorRecord> records;
    if (!LoadRecords(Paths().view(), records)) return;
    // Builds a shifted copy from the untouched originals, so successive mouse positions do not add
    // up. The pointer's world coordinates are themselves the shift, which puts the drawing's
    // origin at the pointer: with the mouse at (100, 50) a line end at (10, 5) is shown at (110,
    // 55).
    auto shifted = [&records](float dx, float dy) {
        std::vector<TVectorRecord> out = records;
        for (TVectorRecord& r : out)
            if (IsMovedOp(r.Op)) r.X += dx, r.Y += dy;
        return out;
    };
    HideMouseCursor();
    std::vector<TVectorRecord> shown = records;
    // XOR drawing erases itself when repeated with the same records, so shown must hold exactly
    // what is on the screen at each step.
    DrawRecordsXor(shown, kPathColour);
    ShowBarInfoText(GetText(32, -39));
    // Without this wait, a button still held down from choosing the menu entry would end the loop
    // below at once.
    WaitMouseRelease();
    ClearKeyBuffer();
    StartBarInput();
    Str255 line;
    float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
    uint8_t buttons = 0;
    while (buttons == 0) {
        EditCommandLine(line);
        buttons = GetMouseButtons();
        // Redraws only after a real movement, which avoids flicker. The pass in which a button
        // goes down draws nothing, so shown still matches the screen when the loop ends.
        if (buttons == 0 && (View.MouseWorldPoint.X != mx || View.MouseWorldPoint.Y != my)) {
            DrawRecordsXor(shown, kPathColour);
            mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
            shown = shifted(mx, my);
            DrawRecordsXor(shown, kPathColour);
        }
    }
    // Removes the last preview; the final position is drawn normally further down.
    DrawRecordsXor(shown, kPathColour);
    float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
    TParsedPoints typed{};
    // Typed coordinates take precedence over the pointer position, provided the scan returns at
    // least 2; otherwise the point under the mouse is used.
    if (line.Length() > 0 && ScanCoordinates(line.view(), typed) >= 2)
        x = typed.p[0].X, y = typed.p[0].Y;
    // A button value of 4 cancels: records stay unshifted, the original drawing is shown again,
    // and neither the file nor the projection is changed.
    const bool apply = buttons != 4;
    if (apply) {
        records = shifted(x, y);
        EmptyPathLayers();
    }
    RestoreCommandBar();
    WaitMouseRelease();
    DrawRecordsInColour(records, kPathColour);
    if (apply && !SaveRecords(Paths().view(), records, false)) ShowErrorByNumber(8);
}

void MoveWizardPaths() {
    if (!ReadyToEdit()) return;
    float dx = 0, dy = 0, unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(727, -19), Str255("X:"), dx, Str255("Y:"), dy, "", unused, "", unused,
                     2, end);
    if (end == EndCancel) return;
    // Confirming the untouched zeros does nothing, as MovePaths ignores such a small distance.
    MovePaths(dx, dy);
}

void ScaleWizardPaths() {
    if (!ReadyToEdit()) return;
    float percent = 100, unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(105, -19), GetText(104, -9), percent, "", unused, "", unused, "",
                     unused, 1, end);
    if (end == EndCancel) return;
    // The sign is dropped, so -50 scales to half size, the same as 50, and does not mirror.
    const float factor = std::fabs(percent) / 100.0f;
    EditPathRecords([factor](std::vector<TVectorRecord>& r) { ScaleWizardRecords(r, factor); });
}

void DistortWizardPaths() {
    if (!ReadyToEdit()) return;
    float fx = 1, fy = 1, unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(106, -19), GetText(109, -9), fx, GetText(110, -9), fy, "", unused, "",
                     unused, 2, end);
    if (end == EndCancel) return;
    fx = ClampWizardFactor(fx);
    fy = ClampWizardFactor(fy);
    // Tested after clamping. Unchanged factors leave the file and an existing projection as they
    // are.
    if (fx == 1.0f && fy == 1.0f) return;
    EditPathRecords([fx, fy](std::vector<TVectorRecord>& r) { DistortWizardRecords(r, fx, fy); });
}

void ProjectWizardPaths(TToolRecord& tool) {
    if (!ReadyToEdit()) return;
    // A local copy that is filled in step by step: the relief's pitch here, the tool's values
    // after the dialog.
    TPathViewSettings settings = ReadGroup<TPathViewSettings>();
    TReliefHeader header{};
    ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), header);
    SetField(settings, kStepX, static_cast<float>(header.PitchX));
    SetField(settings, kStepY, static_cast<float>(header.PitchY));
    Params.ReliefInvert = 0;
    // Done before the dialog, so cancelling it or entering an unusable depth still leaves the
    // earlier projection emptied.
    EmptyPathLayers();
    if (HasNcBlockHeader(Paths().view())) {
        // A drawing that carries its tool offers it as the dialog's starting values.
        CreateEmptyFile(PLayerFileName(0).view());
        // Overwrites the caller's tool, so for such a drawing the dialog starts from the drawing's
        // own tool each time and not from the last edit.
        ReadToolBlockOfFile(Paths().view(), tool);
        SetField(settings, kToolOffset, tool.Off);
        SetField(settings, kDepth, tool.FEt);
        SetField(settings, kBallRadius, tool.FrK);
    }
    if (!StartWizardPathLayer(tool, settings)) return;
    bool cancelled = false;
    ReliefWorkspaceFrame.ProjectFileOntoRelief(settings, Paths().view(), PLayerFileName(0).view(),
                                               cancelled, tool.FEt);
    // A cancelled projection does not return early: the surplus layers are still removed and the
    // view is still redrawn.
    if (cancelled) PendingErrorCode = Code(ErrorCode::Cancelled);
    DeletePLayerFilesFrom(1);
    RedrawWithPaths();
}

void ShowWizardPaths3D(uint16_t command) {
    if (!ReadyToEdit() || !ProjectedPathsPresent()) return;
    SharedDialogs.Show3DPathView(command == 8757 ? 2 : 3);
}

void ExportWizardPaths() {
    if (!ReadyToEdit() || !ProjectedPathsPresent()) return;
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    const Str255 merged = WorkFile(kVekAR1);
    // The export menu works on a single file, so the layers are first joined in a separate work
    // file and stay unchanged themselves.
    MergeLayerFamily(merged.view(), kPathLayerFamily);
    SharedDialogs.ShowExportMenu(merged.view());
    FrameServices.RestoreMainScreen(45);
}

void RunWizardPathPage() {
    TToolRecord& tool = ReliefWizard.PathTool;
    // Resets the tool on each opening of the page; edits made in the dialog carry over only
    // between projections of the same visit.
    InitToolRecord(tool, kToolColour);
    if (!ReliefPresent()) return;
    // Existing paths may be kept together with their projection, or discarded with it. Without
    // paths, leftover layers are emptied, so the result entries cannot be offered for a drawing
    // that is gone.
    if (WizardPathsPresent()) {
        bool discard = false;
        AskYesNo2Lines(GetText(3758, -39), GetText(3759, -39), discard);
        if (discard) {
            CreateEmptyFile(Paths().view());
            EmptyPathLayers();
        }
    } else {
        EmptyPathLayers();
    }
    RedrawWithPaths();
    PendingErrorCode = Code(ErrorCode::None);
    // The row order is fixed: the availability test, the icon states and the switch below all go
    // by position, so inserting or moving a row means changing them too.
    static constexpr struct {
        int16_t text;
        const char* key;
        uint16_t command;
    } kEntries[] = {{3760, "Oeffnen", 8760},    {670, "_ZENTRIEREN", 8768},
                    {664, "BezugsPosXY", 8767}, {727, "SCHIEBEXY", 8766},
                    {105, "MASS", 8765},        {106, "VerzerrProz", 8763},
                    {477, "PProjektion", 8762}, {1671, "ProjNormZoom", 8757},
                    {1672, "ProjNZoom", 8758},  {2582, "ExportFr", 8759}};
    for (;;) {
        // Read again on each round, because the command just run may have emptied or filled the
        // files.
        const bool paths = WizardPathsPresent();
        const bool projected = AnyLayerFileInUse(kPathLayerFamily);
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.title = GetText(2046, -39);
        menu.x = static_cast<int16_t>(ScreenLayout.SidePanelLeft - 200);
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 32);
        menu.iconSize = 32;
        for (int i = 0; i < 10; ++i) {
            menu.texts[i] = GetText(kEntries[i].text, -39);
            menu.keys[i] = "1";
            menu.keys[i].Append(kEntries[i].key);
            // Opening is always available, entries 2 to 7 need paths and entries 8 to 10 need a
            // projection. Entry 7, the projection, is thus enabled by the paths although it uses
            // the result icon states.
            const bool available = i == 0 || (i < 7 ? paths : projected);
            menu.states[i] =
                i < 6 ? (available ? kEditOn : kEditOff) : (available ? kResultOn : kResultOff);
        }
        menu.result = 1;
        RunIconMenuBox(menu, kEntryHeight, 0, 0, 0);
        WaitMouseRelease();
        const int entry = menu.result;
        // A result outside 1 to 10 closes the page; the check also protects the table access that
        // follows.
        if (entry < 1 || entry > 10) return;
        Program.CurrentCommand = kEntries[entry - 1].command;
        switch (entry) {
        case 1:
            OpenWizardPaths();
            break;
        case 2:
            CentreWizardPaths();
            break;
        case 3:
            PlaceWizardPathsByMouse();
            break;
        case 4:
            MoveWizardPaths();
            break;
        case 5:
            ScaleWizardPaths();
            break;
        case 6:
            DistortWizardPaths();
            break;
        case 7:
            ProjectWizardPaths(tool);
            break;
        case 8:
        case 9:
            ShowWizardPaths3D(kEntries[entry - 1].command);
            break;
        default:
            // Only entry 10 can get here. Exporting ends the page, even when the export's own
            // checks refuse it.
            ExportWizardPaths();
            return;
        }
    }
}

} // namespace vumo
