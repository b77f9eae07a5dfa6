/*
 * Implements the commands that pick, edit, transform, delete, dissolve and re-sort relief objects,
 * together with the generator menus and their settings. Most object commands stop on an empty
 * layer, have paths picked into the selection file, and read Drawing.MarkActive to learn whether
 * anything was picked. An object is handled through its feature number, so transforming and
 * deleting widen a picked path to all paths of its object. Plain contours leave through the
 * clipboard file, and appending them there also drops the selection. The decision functions and
 * menu tables between the commands need no screen.
 */
#include "relief/generators/ReliefObjectCommands.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/DisplaySchemes.h"
#include "platform/DisplaySettings.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>

namespace vumo {

namespace {

// The object parameters' dialog title and menu entry.
constexpr int16_t kParametersTitle = 5426, kParametersEntry = 5427;

constexpr int16_t kEntryState = 257;
constexpr int16_t kObjectColour = 13;
constexpr int16_t kClipboardColour = 11;
constexpr int16_t kReliefView = 7;
// A relief object layer of no more than this many bytes holds no object.
constexpr int32_t kEmptyLayerBytes = 25;
// Where the search for the layer under a Ctrl+click starts.
constexpr float kFarContour = 10000.0f;

void RedrawReliefView() {
    RedrawFile(Str255(), kReliefView);
}

// Message 42 when the relief object layer holds no object.
bool ReliefObjectLayerEmpty() {
    if (FileSizeBytes(ReliefObjectLayerFile().view()) > kEmptyLayerBytes) return false;
    ShowErrorByNumber(42);
    return true;
}

// Puts up the prompt that RestoreCommandBar takes away again once the picking is over.
void AskForObjects() {
    ShowStatusMessage(0, GetText(82, -39), 261, 274);
    BeepBySoundMode();
}

// Only the first path of the selection stays selected; the others are drawn again as objects.
void KeepFirstSelectedPath() {
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> records;
    if (!LoadRecords(selection.view(), records) || records.empty()) return;
    // Record 0 belongs to the first path whatever its kind, so the search for the next path's
    // start begins at 1.
    size_t end = 1;
    while (end < records.size() && records[end].Op != OpMove) ++end;
    // Reaching the end means there is just one path, and the file needs no rewriting.
    if (end == records.size()) return;
    HideMouseCursor();
    // The surplus paths are drawn back in the object colour before the resize discards their
    // records.
    for (size_t i = end; i < records.size(); ++i) VecDrawRecord(records[i], kObjectColour);
    records.resize(end);
    SaveRecords(selection.view(), records, false);
}

// The layer whose contours lie nearest to the point: the relief object layer and every other
// layer that holds objects; -1 when none has a contour.
int16_t NearestObjectLayer(const TH2RRecord& point) {
    float best = kFarContour;
    int16_t chosen = -1;
    auto consider = [&](int16_t n) {
        const Str255 file = LayerFileName(n);
        // A file smaller than one record holds no contour to measure.
        if (FileSizeBytes(file.view()) < static_cast<int32_t>(sizeof(TVectorRecord))) return;
        // The present relief object layer is considered without this test; other layers have to
        // hold relief objects, or a click could turn an ordinary drawing layer into the object
        // layer.
        if (n != Params.ReliefVectorLayer && !LayerHoldsReliefObjects(file.view())) return;
        bool found = false;
        const float d = NearestContourDistance(file.view(), point, found);
        // The strict comparison lets the earlier layer keep a tie, and the relief object layer is
        // considered first. A layer at kFarContour or beyond is not chosen.
        if (found && d < best) best = d, chosen = n;
    };
    consider(Params.ReliefVectorLayer);
    for (int16_t n = 0; n <= LayerFiles.HighestLayer && n < kMaxLayers; ++n)
        if (n != Params.ReliefVectorLayer) consider(n);
    return chosen;
}

// Another layer becomes the relief object layer: the relief is rebuilt from its objects alone.
void SwitchToObjectLayer(int16_t layer) {
    SetReliefVectorLayer(layer, false);
    // The recomputation puts the objects on top of the work relief, so this must be cleared first
    // or the former layer's shapes would remain in it.
    ClearWorkRelief();
    RecomputeReliefObjectsOnTop();
    RedrawReliefView();
    // The index counted objects of the former layer and has no meaning in the new one.
    ReliefRecompute.CurrentReliefObjectIndex = 0;
}

// The selection as plain contours appended to the clipboard, drawn in its colour.
void HandSelectionToClipboard() {
    // Thins the selection file in place, and so has to come before the append, which copies that
    // file and then drops the selection.
    OptimizePathPoints(WorkFile(kVekAR1).view(), 2, 0, 256, 0.0022225f, 0.0001f, 4.48e-6f, 0.01f,
                       0.0001f);
    AppendSelectionToClipboard();
}

// Fills the prepared menu from the table, shows it and runs the edit function of the chosen kind.
// The table's order is the menu's order.
void RunGeneratorMenu(const TIconMenu& prepared, const std::vector<TGeneratorMenuEntry>& entries) {
    TIconMenu menu = prepared;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Texts are cut to 49 characters before they go into the menu.
        menu.texts[i] = GetText(entries[i].Text, -39).view().substr(0, 49);
        menu.keys[i] = entries[i].Icon;
        menu.states[i] = kEntryState;
    }
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + kGeneratorMenuTop);
    menu.result = 1;
    ShowGeneratorMenu(menu);
    // The menu's result counts from 1, so entry i answers i + 1; anything outside 1 to the table's
    // size ends without an action.
    if (menu.result < 1 || menu.result > static_cast<int16_t>(entries.size())) return;
    // The menus name kinds of the table only, and every kind has its edit entry.
    FindReliefObjectKind(entries[size_t(menu.result - 1)].Code)->Edit(1);
}

// The display settings redraw the relief in the colours chosen.
void RedrawForDisplaySettings(const Str255& file, uint8_t) {
    // The second parameter is there because the display settings dialog expects a callback of this
    // form.
    RedrawFile(file, kReliefView);
}

} // namespace

// Adds the selection file to what the clipboard already holds. The selection is dropped at the
// end, so a caller that still needs it has to read it beforehand.
void AppendSelectionToClipboard() {
    const Str255 selection = WorkFile(kVekAR1), clipboard = WorkFile(kVekArZw);
    // The create flag is passed only while there is no clipboard file; with it set on an existing
    // file, the earlier contents would be at stake.
    const uint8_t create = FileExistsChecked(clipboard.view()) ? 0 : CopyCreate;
    HideMouseCursor();
    CopyVectorFileEx(selection.view(), clipboard.view(), uint8_t(CopyDraw | create),
                     kClipboardColour);
    VecFlushFill();
    DropSelection();
}

// ---- Decisions -----------------------------------------------------------------------------

TTransformDemand TransformDemandOf(int16_t code) {
    struct TRow {
        TTransformDemand demand;
        std::vector<int16_t> codes;
    };
    // Each code stands in one row. The search takes the first match, so a code entered twice would
    // follow the upper row.
    static const TRow kRows[] = {
        {TTransformDemand::Closed,
         {-995, -994, -993, -988, -985, -984, -982, -981, -980, -979, -976, -975, -968, -965,
          -962}},
        {TTransformDemand::Points, {-989, -978, -963}},
        {TTransformDemand::Open, {-986, -972}},
        {TTransformDemand::NonEmpty, {-973}},
        {TTransformDemand::Anything,
         {-992, -983, -977, -969, -967, -966, -964, -961, -960, -959, -958, -957}},
    };
    for (const TRow& r : kRows)
        if (std::find(r.codes.begin(), r.codes.end(), code) != r.codes.end()) return r.demand;
    return TTransformDemand::Never;
}

// The scan result must equal the demanded kind exactly, so for instance a selection reported as
// open fails for a code that demands closed paths. NonEmpty accepts any result but 0.
bool TransformAllowed(int16_t code, uint8_t scanResult) {
    switch (TransformDemandOf(code)) {
    case TTransformDemand::Closed:
        return scanResult == PathKindsClosed;
    case TTransformDemand::Points:
        return scanResult == PathKindsPoints;
    case TTransformDemand::Open:
        return scanResult == PathKindsOpen;
    case TTransformDemand::NonEmpty:
        return scanResult != 0;
    case TTransformDemand::Anything:
        return true;
    default:
        return false;
    }
}

void MakeContoursPlain(std::vector<TVectorRecord>& records) {
    for (TVectorRecord& r : records) {
        // A line record with a Z of -10000 or less marks the start of another contour. It must
        // become a move before the next statement clears negative heights, or the mark would be
        // lost and the contours would join.
        if (r.Op == OpLine && r.Z <= -10000) r.Op = OpMove;
        // Heights of 0 and above stay. A line with Z -3 becomes a line with Z 0, and one with Z
        // -10000 becomes a move with Z 0.
        if (r.Z < 0) r.Z = 0;
    }
}

// The mirror section, the ornament point and the contour gradient have texts of their own (4258,
// 4253, 4254): the catalogue's 702, 1382 and 2264 say "Profile", a drawing prompt and a font
// import message.
const std::vector<TGeneratorMenuEntry>& PatternGeneratorEntries() {
    // Each row holds the text number, the icon and the object code. RunGeneratorMenu uses the
    // looked-up kind without a null check, so a code added here also needs its entry in the table
    // of kinds.
    static const std::vector<TGeneratorMenuEntry> kEntries = {
        {710, "1_VTRGITTER32", -984},    {137, "1_VTRMAUER32", -981},
        {3446, "1_VTRMUSTER32", -965},   {3401, "1_VTRHAMMER32", -962},
        {2125, "1_VTRSAND32", -979},     {3465, "1_MUSTERLIN32", -960},
        {2573, "1_VTRKORDEL32", -969},   {3321, "1_VTRKETTE32", -966},
        {3396, "1_VTRGEDRBAND32", -957}, {4253, "1_MUSTPUNKT32", -978},
        {3368, "1_MUSTSPIR32", -963},
    };
    return kEntries;
}

const std::vector<TGeneratorMenuEntry>& SpecialFormEntries() {
    // The same rule holds here: each code must have a kind with an edit function.
    static const std::vector<TGeneratorMenuEntry> kEntries = {
        {4258, "1_SPIEGELSCHN32", -985}, {3108, "1_BALLFLAECH32", -968},
        {2563, "1_RICHTFLAECH32", -971}, {3106, "1_SPIEGSCHEIT32", -982},
        {1952, "1_LINIENAUSGL32", -991}, {1027, "1_VTRSURFACE32", -980},
        {4254, "1_KONTVERL32", -975},    {2220, "1_CHARPROJEK32", -977},
        {1279, "1_VTRELLIPSE32", -989},  {2395, "1_POLYRADIUS32", -972},
        {2366, "1_VTR3DANS32", -973},    {2566, "RelPolyAusgl", -970},
        {698, "1_ZYLINDKONT32", -987},   {3424, "1_VTRWEAVEN32", -964},
        {3410, "1_VTRWAVE132", -961},
    };
    return kEntries;
}

void StoreVtrParameters(const float (&values)[3], TReliefSettings& relief,
                        TGeneralSettings& general) {
    // The switch has no named field and is written as a single byte at its offset inside the
    // settings, leaving the neighbouring bytes alone. Only a value of exactly 1 turns it on.
    reinterpret_cast<uint8_t*>(&relief)[kAutoRecomputeByte] = values[0] == 1.0f ? 1 : 0;
    relief.SecondHeightLimit = values[1];
    relief.ShortNewReliefForm = 1;
    general.HelpPopups = static_cast<uint8_t>(RoundHalfEven(values[2]));
}

// ---- The commands --------------------------------------------------------------------------

void PickReliefObject() {
    DropSelection();
    AskForObjects();
    WaitMouseRelease();
    uint8_t buttons = 0;
    while ((buttons = GetMouseButtons()) == 0) TrackMouseInView();
    // Without Ctrl, or with another button than the left one, the ordinary selection in the
    // present object layer takes over.
    if (IsCtrlUp() || buttons != 2) {
        SelectInteractively(ReliefObjectLayerFile(), 20);
    } else {
        const TH2RRecord point{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        const int16_t layer = NearestObjectLayer(point);
        // The nearest contour already lies in the object layer, so the click counts as an ordinary
        // pick there.
        if (layer == Params.ReliefVectorLayer) {
            SelectInteractively(ReliefObjectLayerFile(), 20);
        } else if (layer >= 0) {
            WaitMouseRelease();
            SwitchToObjectLayer(layer);
        }
    }
    // A selection may hold several paths, but the commands that follow work on one object.
    if (Drawing.MarkActive != 0) KeepFirstSelectedPath();
    RestoreCommandBar();
}

void ProbeReliefHeightCommand() {
    // The probe reads heights from the work relief file, so without a valid one it ends with
    // message 42.
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view())) {
        ShowErrorByNumber(42);
        return;
    }
    float x = 0, y = 0;
    int32_t column = 0, row = 0;
    int16_t height = 0, grey = 0;
    PickWorkReliefPoint(x, y, column, row, height, grey);
    RefreshGraphicsToolbar();
}

void EditObjectAndRecompute() {
    if (ReliefObjectLayerEmpty()) return;
    // Taken before the pick, since both the pick, by switching layers, and the edit can change the
    // objects that the last call compares with this state.
    const std::string before = ReliefObjectsAsStored();
    PickReliefObject();
    if (Drawing.MarkActive != 0) EditSelectedReliefObject();
    AutoRecomputeIfObjectsChanged(before);
}

// Picks one path, widens it to its whole object, checks that the object's kind allows the
// transformation, and writes the result back under the object's key.
void TransformReliefObject() {
    if (ReliefObjectLayerEmpty()) return;
    PickReliefObject();
    const Str255 layer = ReliefObjectLayerFile(), selection = WorkFile(kVekAR1);
    int32_t n = 0;
    // This scan serves to find the object number of the picked path; n stays 0 when nothing is
    // selected.
    if (Drawing.MarkActive != 0) ScanPathFeatureIds(selection.view(), 0, n);
    // The object moves whole: every path of it, in every run of the layer.
    std::vector<TVectorRecord> records, object;
    if (n > 0 && LoadRecords(layer.view(), records)) object = ReliefObjectRecords(records, n);
    // Code 0 is in no row of the demand table, so a selection without an object number is refused
    // below.
    const int16_t code = n > 0 ? GetFeatureCode(n) : 0;
    uint8_t scan = 0;
    // The second scan sees the whole object, which replaced the single picked path, so the demand
    // is checked against all its paths.
    if (!object.empty() && SaveRecords(selection.view(), object, false))
        scan = ScanPathFeatureIds(selection.view(), 0, n);
    if (object.empty() || !TransformAllowed(code, scan)) {
        ShowErrorByNumber(2123);
        if (Drawing.MarkActive != 0) DrawSelection();
        DropSelection();
        return;
    }
    // Comes after the checks, so a refused command adds no undo step, and before the first change
    // to the layer.
    SaveWorkFileUndo(false);
    // Read before the transformation, as the records are written back under this value. Only a
    // negative Z is accepted as an object key.
    const float key = object.front().Z;
    if (key < 0) {
        HideMouseCursor();
        DrawSelectionOutline();
        SharedDialogs.TransformSelectionInteractively();
        HideMouseCursor();
        if (WriteSelectionToObjectStore(layer.view(), selection.view(), key)) {
            // The raster cache still shows the object at its old place, so it is removed once the
            // new contours are stored.
            DeleteFileIfExists(MakeFeatureReliefName(n).view());
            RefreshLayerCount(Params.ReliefVectorLayer);
        }
    }
    DropSelection();
    RedrawReliefView();
}

void DeleteReliefObjects() {
    if (ReliefObjectLayerEmpty()) return;
    const Str255 layer = ReliefObjectLayerFile();
    const Str255 backup = BackupFileName(layer.view());
    SaveWorkFileUndo(true);
    // A true result means that the backup could not be written. The command stops, because
    // cancelling later relies on that file.
    if (CopyFileBlocks(layer.view(), backup.view())) return;
    DropSelection();
    AskForObjects();
    SelectInteractively(layer, 16);
    RestoreCommandBar();
    AskDeleteOrDissolveSelection(backup);
}

// Owns the backup from here on: deleting and dissolving remove it, and each other outcome renames
// it back over the layer. The caller must have made it before anything was taken out of the layer.
void AskDeleteOrDissolveSelection(const Str255& backup) {
    const Str255 layer = ReliefObjectLayerFile(), selection = WorkFile(kVekAR1);
    // Objects leave whole: the paths of a picked object that were not picked go with it.
    std::vector<TVectorRecord> rest, picked;
    bool complete = false;
    if (Drawing.MarkActive != 0 && LoadRecords(layer.view(), rest) &&
        LoadRecords(selection.view(), picked) && !picked.empty()) {
        const size_t before = picked.size();
        TakeWholeReliefObjects(rest, picked);
        // The files are rewritten only if further paths joined the picked ones. Should one of the
        // saves fail, complete stays false and the question is skipped.
        complete = picked.size() == before || (SaveRecords(layer.view(), rest, false) &&
                                               SaveRecords(selection.view(), picked, false));
    }
    // Stays 0 when nothing usable was picked, which leads to the last branch and so restores the
    // layer just as cancelling does.
    int16_t answer = 0;
    if (complete) {
        HideMouseCursor();
        DrawVectorFile(selection, 13, kSelectionColour, 0);
        ShowChoiceDialog(GetText(2014, -39), GetText(1019, -80).view(), GetText(609, -39),
                         Str255("Abbruch"), GetText(2368, -39), Str255("OK"), GetText(2369, -39),
                         Str255("LOESCHEN"), 2, 3, answer);
    }
    if (answer == 2) {
        // Dissolving: the objects' lines leave the store and their contours become plain ones in
        // the clipboard.
        std::vector<int32_t> done;
        // An object can have many records, but its section is deleted once: the numbers 5, 5, 0,
        // 8, 5 delete 5 and 8, with 0 standing for no object.
        for (const TVectorRecord& r : picked)
            if (const int32_t n = ReliefObjectNumber(r))
                if (std::find(done.begin(), done.end(), n) == done.end()) {
                    DeleteFeatureSection(n);
                    done.push_back(n);
                }
        // Must follow the loop above, since clearing the negative Z values removes the keys that
        // tie the records to their objects.
        MakeContoursPlain(picked);
        SaveRecords(selection.view(), picked, false);
        HandSelectionToClipboard();
        DeleteFileIfExists(backup.view());
    } else if (answer == 3) {
        // The paths are already out of the layer, so deleting means painting them over in
        // Display.ForegroundColor, discarding the backup and dropping the selection.
        HideMouseCursor();
        DrawVectorFile(selection, 13, Display.ForegroundColor, 0);
        DeleteFileIfExists(backup.view());
        DropSelection();
        RedrawReliefView();
    } else {
        // Puts the untouched layer back, including paths that were added to the picked ones, and
        // then takes the selection off the screen.
        RenameFileIfExists(backup.view(), layer.view());
        if (Drawing.MarkActive != 0) DrawSelectionOutline();
        DropSelection();
    }
    RefreshLayerCount(Params.ReliefVectorLayer);
}

// Moves picked contours to the clipboard as plain ones without a question. Its way back is the
// undo snapshot, which is why that is made before the selection.
void ResortReliefObjectContours() {
    if (ReliefObjectLayerEmpty()) return;
    SaveUndoSnapshot(UndoParkingFile);
    DropSelection();
    AskForObjects();
    SelectInteractively(ReliefObjectLayerFile(), 20);
    RestoreCommandBar();
    if (Drawing.MarkActive == 0) return;
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> records;
    if (!LoadRecords(selection.view(), records) || records.empty()) {
        DropSelection();
        return;
    }
    MakeContoursPlain(records);
    // MakeContoursPlain clears only negative heights, so a positive Z on the first record has to
    // be cleared here.
    records.front().Z = 0;
    SaveRecords(selection.view(), records, false);
    HandSelectionToClipboard();
}

void EditVtrParameters() {
    TReliefSettings relief = ReadGroup<TReliefSettings>();
    TGeneralSettings general = ReadGroup<TGeneralSettings>();
    // Brings the running flag in line with the stored settings even if the dialog is then
    // cancelled.
    ReliefRecompute.AutoRecomputeFlag =
        reinterpret_cast<const uint8_t*>(&relief)[kAutoRecomputeByte];
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[0], GetText(4239, -39), 'B',
                  ReliefRecompute.AutoRecomputeFlag ? 1.0f : 0.0f, 0, 1, 5, 0);
    SetDialogItem(items[1], GetText(4240, -39), 'S', relief.SecondHeightLimit, 1, 10000, 8, 3);
    SetDialogItem(items[2], GetText(4242, -39), 'B', general.HelpPopups, 0, 1, 5, 0);
    ParamDialogNoDim(GetText(kParametersTitle, -39), items, 3, Str255(), 0, 0, 0);
    // End code 3 leaves without storing; the local copies of both groups are simply dropped.
    if (DialogEndCode(items) == 3) return;
    // The order is that of the dialog items and is what StoreVtrParameters expects: automatic
    // recomputation, height limit, help popups.
    const float values[3] = {items[0].value, items[1].value, items[2].value};
    StoreVtrParameters(values, relief, general);
    // Read back from the byte just stored, so the running flag and the saved settings cannot
    // differ.
    ReliefRecompute.AutoRecomputeFlag =
        reinterpret_cast<const uint8_t*>(&relief)[kAutoRecomputeByte];
    WriteGroup(relief);
    WriteGroup(general);
}

void ShowVtrParameterMenu() {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.title = GetText(2274, -39).view().substr(0, 49);
    // Both states are noted before the menu opens: they choose the icons and states of entries 2
    // and 3, and the clipboard entry is later switched from its noted value.
    const bool layerShown = ReliefDisplay.ReliefVecShown != 0;
    const bool clipboardShown = ReliefDisplay.ReliefVec2Shown != 0;
    menu.texts[0] = GetText(kParametersEntry, -39).view().substr(0, 49);
    menu.keys[0] = "Eingabe";
    menu.texts[1] = GetText(2360, -39).view().substr(0, 49);
    menu.keys[1] = layerShown ? "Eingabe" : "Abbruch";
    menu.states[1] = layerShown ? 261 : 259;
    menu.texts[2] = GetText(1919, -39).view().substr(0, 49);
    menu.keys[2] = clipboardShown ? "Eingabe" : "Abbruch";
    menu.states[2] = clipboardShown ? 262 : 259;
    menu.texts[3] = GetText(1087, -39).view().substr(0, 49);
    menu.keys[3] = "PaletteAusw";
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + kGeneratorMenuTop);
    menu.result = 1;
    ShowGeneratorMenu(menu);
    switch (menu.result) {
    case 1:
        EditVtrParameters();
        break;
    case 2: {
        const int16_t layer = Params.ReliefVectorLayer;
        // The layer number indexes the flag array, so one outside 0 to kLayerCount - 1 changes
        // nothing.
        if (layer >= 0 && layer < kLayerCount) {
            ScreenLayout.LayerReliefFlags[layer] ^= 1;
            // The display switch follows the layer's own flag after the toggle and is not toggled
            // by itself, so the two agree again even if they differed before.
            ReliefDisplay.ReliefVecShown = ScreenLayout.LayerReliefFlags[layer] != 0 ? 1 : 0;
        }
        break;
    }
    case 3:
        ReliefDisplay.ReliefVec2Shown = clipboardShown ? 0 : 1;
        break;
    case 4:
        DisplaySettingsDialog(RedrawForDisplaySettings);
        break;
    default:
        break;
    }
    // Runs after every choice and also when the menu is left without one.
    RedrawReliefView();
}

// Only the title and the table differ from the special forms menu; RunGeneratorMenu does the rest.
void ShowPatternGeneratorMenu() {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.title = GetText(2124, -39).view().substr(0, 49);
    RunGeneratorMenu(menu, PatternGeneratorEntries());
}

void ShowSpecialFormsMenu() {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.title = "Special Forms";
    RunGeneratorMenu(menu, SpecialFormEntries());
}

} // namespace vumo
