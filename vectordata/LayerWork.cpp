// The layer work files: names, record counts, the family tests, start-up creation, the reset of
// the working data by flag bits and the layer commands.

#include "vectordata/LayerWork.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_services.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "state/DrawingAids.h"
#include "state/ExportSettings.h"
#include "state/FrameAreas.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vumo {

TDrawingState Drawing;
VUMO_STATE(Drawing, Drawing);

Str255 SelectionFileName() {
    return WorkFile(kVekAR1);
}
Str255 ClipboardFileName() {
    return WorkFile(kVekArZwC);
}
Str255 ParkingFileName() {
    return WorkFile(kVekArZw);
}
Str255 WLayerFileName(int n) {
    return Program.WorkFolder + ToolLayerFileName(n);
}
Str255 PLayerFileName(int n) {
    return Program.WorkFolder + PhotoLayerFileName(n);
}
Str255 RelLayFileName(int n) {
    // A number outside the layers in use gives the nearest layer's relief file: with HighestLayer
    // 4, both 4 and 9 name the file of layer 4.
    n = std::clamp<int>(n, 0, LayerFiles.HighestLayer);
    return Program.WorkFolder + LayerReliefFileName(n);
}

Str255 CurrentLayerFileName() {
    return LayerFileName(LayerFiles.ActiveLayer);
}
int16_t CurrentLayerColour() {
    return LayerColour(LayerFiles.ActiveLayer);
}

void SetActiveLayer(int16_t layer) {
    LayerFiles.ActiveLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    // The tool bar still reads the parameter copy.
    Params.ActiveLayer = LayerFiles.ActiveLayer;
}

int32_t LayerRecordCountOf(int16_t layer) {
    // Callers may pass any number: one outside the table counts as a layer without records instead
    // of reading past the array.
    if (layer < 0 || layer >= kMaxLayers) return 0;
    return Drawing.LayerRecordCount[layer];
}

bool LayerReliefFlag(int16_t layer) {
    if (layer < 0 || layer >= kLayerCount) return false;
    return ScreenLayout.LayerReliefFlags[layer] != 0;
}

namespace {
Str255 FamilyName(int kind, int n) {
    switch (kind) {
    case 0:
        return LayerFileName(n);
    case 1:
        return WLayerFileName(n);
    default:
        return PLayerFileName(n);
    }
}
// A family holds data once one of its files has at least 13 bytes, the size of one vector record;
// a file of 12 bytes still counts as empty. Kind 0 is the drawing layers, 1 the W layers, 2 the P
// layers.
bool FamilyHoldsData(int kind, int last) {
    if (kind < 0 || kind > 2) return false;
    for (int n = 0; n <= last; ++n) {
        const Str255 name = FamilyName(kind, n);
        if (FileExistsWild(name.view()) && FileSizeBytes(name.view()) >= 13) return true;
    }
    return false;
}
} // namespace

// Looks through all 16 files of kinds 1 and 2 whatever the layer count, while AnyLayerFileNotEmpty
// stops at HighestLayer. With HighestLayer 3, data in W file 9 is found here but not there.
bool AnyLayerFileInUse(int kind) {
    return FamilyHoldsData(kind, kind == 0 ? LayerFiles.HighestLayer : 15);
}
bool AnyLayerFileNotEmpty(int kind) {
    return FamilyHoldsData(kind, LayerFiles.HighestLayer);
}

bool HasTextLines();

// Vectors are reported only when both the cached count and the file on disk show a record, so the
// counts must be refreshed before this is asked. The search ends at the first layer that
// qualifies.
void GetDrawingContentFlags(bool& hasVectors, bool& hasText) {
    hasVectors = false;
    for (int n = 0; n <= LayerFiles.HighestLayer && !hasVectors; ++n)
        hasVectors =
            Drawing.LayerRecordCount[n] > 0 && FileSizeBytes(LayerFileName(n).view()) >= 13;
    hasText = false;
    const Str255 hs = WorkFile(kTextLinesFile);
    // The first 597 bytes are read as one block, and a file no longer than that is taken as
    // holding no text lines.
    if (FileSizeBytes(hs.view()) <= 597) return;
    std::string bytes(597, '\0');
    if (!ReadFileStart(hs.view(), bytes.data(), 597)) return;
    int16_t lines = 0;
    // The line count is a 16-bit value at the odd offset 35, so it is copied out bytewise rather
    // than read through a pointer. The first line's record starts at 379, which puts its length
    // byte at 436, inside the block.
    std::memcpy(&lines, bytes.data() + 35, 2);
    // One line counts only when its text is not empty (the length byte at 57 of the line).
    hasText = lines > 1 || (lines == 1 && bytes[379 + 57] != 0);
}

void RefreshLayerCount(int16_t layer) {
    if (layer < 0 || layer >= kMaxLayers) return;
    // The whole-number division drops an incomplete record at the end: a file of 40 bytes counts
    // as 3 records.
    Drawing.LayerRecordCount[layer] = FileSizeBytes(LayerFileName(layer).view()) / 13;
}

void RefreshAllLayerCounts() {
    for (int n = 0; n <= LayerFiles.HighestLayer && n < kMaxLayers; ++n)
        RefreshLayerCount(static_cast<int16_t>(n));
}

void RefreshCurrentLayerCount() {
    Drawing.LayerRecordCount[LayerFiles.ActiveLayer] =
        VectorFileRecordCount(CurrentLayerFileName().view());
}

// Adds up the cached counts without opening a file, so the sum is only as fresh as the last
// refresh of each layer.
int32_t TotalLayerRecords() {
    int32_t sum = 0;
    for (int n = 0; n <= LayerFiles.HighestLayer && n < kMaxLayers; ++n)
        sum += Drawing.LayerRecordCount[n];
    return sum;
}

// Files that exist keep their contents; only absent ones are created. The display switch is set
// for every layer in use, including those whose file was already there.
void CreateMissingLayerFiles() {
    for (int n = 0; n <= LayerFiles.HighestLayer; ++n) {
        const Str255 name = LayerFileName(n);
        if (!FileExistsWild(name.view())) CreateEmptyFile(name.view());
        // The layers in use are shown until the layer list switches one off.
        if (n < kLayerCount) ScreenLayout.LayerReliefFlags[n] = 1;
    }
}

void DeleteFeatureReliefFiles() {
    TSearchRec r;
    // The names are gathered first and the files deleted after the search is closed, so that
    // deleting does not disturb the running directory search.
    std::vector<std::string> names;
    for (int32_t e = FindFirstChecked((Program.WorkFolder + "*.TMR").view(), faArchive, r); e == 0;
         e = FindNextChecked(r)) {
        std::string upper(r.Name.view());
        for (char& c : upper) c = UpperCaseChar(c);
        if (upper.find("RO") != std::string::npos) names.push_back(std::string(r.Name.view()));
    }
    FindCloseChecked(r);
    for (const auto& n : names) DeleteFileIfExists(WorkFile(n).view());
}

// The 16 files are emptied rather than deleted, and they are handled as a fixed set that does not
// depend on the layer count.
void DeleteWLayerFiles() {
    for (int n = 0; n < 16; ++n) CreateEmptyFile(WLayerFileName(n).view());
}

void RefreshLayerDataFlags() {
    Drawing.ToolPathFilesHoldData = AnyLayerFileNotEmpty(1);
    Drawing.PhotoLayerFilesHoldData = AnyLayerFileNotEmpty(2);
}

void CountDamagedLayerRecords(int32_t& count) {
    // The repair reports the values it mended in every layer file.
    RepairLayerFiles(count);
}

// Runs at module start-up, before the program has moved into its folder: the store goes beside
// the program, not into whatever folder it was started from.
void EnsureCamStoreFile() {
    Str255 program;
    GetProgramPath(program, 255);
    CreateFileIfMissing((PathDirectory(program.view()) + kCamOperationStoreFile).view());
}

namespace {
// Deletes the work files whose names hold part as it is spelt; the search lists only the names
// that hold it in any case, not the whole folder.
void EraseHolding(std::string_view part) {
    TSearchRec r;
    std::vector<std::string> names;
    const Str255 pattern = Program.WorkFolder + "*" + part + "*";
    for (int32_t e = FindFirstChecked(pattern.view(), faArchive, r); e == 0; e = FindNextChecked(r))
        if (r.Name.view().find(part) != std::string_view::npos)
            names.push_back(std::string(r.Name.view()));
    FindCloseChecked(r);
    for (const auto& n : names) DeleteFileIfExists(WorkFile(n).view());
}

void EmptyWork(const char* name) {
    CreateEmptyFile(WorkFile(name).view());
}
void EraseWork(const char* name) {
    DeleteFileIfExists(WorkFile(name).view());
}
} // namespace

// n is a count, while HighestLayer is a number from 0: with HighestLayer 2 and n = 5, files 3 and
// 4 are created and HighestLayer becomes 4. A count above 50 is ignored, not capped.
void EnsureLayerCount(int16_t n) {
    if (n - 1 <= LayerFiles.HighestLayer || n > 50) return;
    for (int k = LayerFiles.HighestLayer + 1; k <= n - 1; ++k)
        CreateEmptyFile(LayerFileName(k).view());
    LayerFiles.HighestLayer = static_cast<uint8_t>(n - 1);
    // The group is read, changed in one field and written back whole, so its other settings
    // survive.
    auto g3 = ReadGroup<TScreenSettings>();
    g3.LayerCount = n;
    WriteGroup(g3);
}

// Each bit clears one part of the working data, and bits can be combined freely. Whatever the
// bits, a call that gets past the zero test also resets the correction settings, redraws, clears
// parameter group 26 and saves the parameters.
void ResetDrawingData(uint16_t flags) {
    // The layer tools are reset only if the general settings tie them to the drawings. A call with
    // 0x2000 alone is then reduced to 0 and returns without the closing redraw and save.
    if ((ReadGroup<TGeneralSettings>().LayerToolsWithDrawings & 1) == 0)
        flags &= static_cast<uint16_t>(~0x2000);
    if (flags == 0) return;
    if (flags & 0x1) ResetIntersectionMarks();
    if (flags & 0x2) {
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) {
            CreateEmptyFile(LayerFileName(n).view());
            // The cached count is cleared together with the file, since the content flags and the
            // record total rely on it.
            Drawing.LayerRecordCount[n] = 0;
        }
        DeleteFeatureReliefFiles();
        auto g21 = ReadGroup<TOutputSettings>();
        g21.OutputLayerText.len = 0;
        WriteGroup(g21);
        EraseHolding(kCamQueueFileStem);
        EmptyWork(kCamOperationStoreFile);
        EmptyWork(kBridgeFacetsFile);
    }
    if (flags & 0x4) EmptyWork(kFeatureStoreFile);
    if (flags & 0x8) DropSelection();
    if (flags & 0x10) {
        // The text lines and the note in the drawing header go with the drawing.
        EmptyWork(kTextLinesFile);
    }
    if (flags & 0x20) {
        FreeUndoBlocks();
        AllocUndoBlocks();
    }
    if (flags & 0x40) {
        ResetGuideLines(TGuideLines::kGroup);
        ResetGuideLines(TGuideLines::kSecondGroup);
    }
    if (flags & 0x80) {
        EmptyWork(kFrameFile);
        // The work area is switched off both in the running view and in the stored group; changing
        // one alone would leave the two in disagreement.
        View.WorkArea.lowerLeft.op = 0;
        auto g3 = ReadGroup<TScreenSettings>();
        g3.WorkArea.lowerLeft.op = 0;
        WriteGroup(g3);
    }
    if (flags & 0x100) DeleteWLayerFiles();
    if (flags & 0x200)
        for (int n = 0; n < 16; ++n) DeleteFileIfExists(PLayerFileName(n).view());
    if (flags & 0x400) EraseWork(kLdpFile);
    if (flags & 0x800) {
        Str255 relief;
        WorkReliefFileName(relief);
        CreateEmptyFile(relief.view());
        for (const char* n :
             {kRelief1File, kWorkReliefBackupFile, kRelief1BackupFile, kBackgroundPictureFile})
            EraseWork(n);
        EmptyWork(kVekArZw);
        // With bit 0x2 set, the feature relief files were already deleted above, so the folder is
        // not searched a second time.
        if (!(flags & 0x2)) DeleteFeatureReliefFiles();
        auto g58 = ReadGroup<TReliefSettings>();
        g58.HeightLimit = 50.0f;
        WriteGroup(g58);
    }
    if (flags & 0x1000) EmptyWork(kScanBitmapFile);
    if (flags & 0x2000) ResetLayerTools();
    ResetLayerCorrectionSettings();
    RedrawFileInRect(CurrentLayerFileName(), View.WorkArea, 2);
    // A zeroed buffer of the group's own size overwrites the whole of group 26. This comes before
    // SaveParamFile, so the cleared group is part of what is saved.
    std::vector<uint8_t> project(GetParamGroupSize(26), 0);
    WriteParamGroup(26, project.data(), static_cast<uint16_t>(project.size()));
    UpdateWindowTitle(kProgramVersion);
    SaveParamFile();
    CheckIOResult();
}

// ---- Layer list and layer commands ------------------------------------------------------------

bool OpenLayerList(int16_t mode) {
    // The delete list marks layers in the switch array; every other list works on the layers'
    // display switches, which its flag modes change.
    uint8_t flags[51] = {};
    if (mode == 6)
        std::copy_n(Drawing.LayerSwitches, kMaxLayers, flags);
    else
        std::copy_n(ScreenLayout.LayerReliefFlags, kLayerCount, flags);
    Str255 scratch;
    // The dialog works on a local copy of the switches, which is copied back even when the result
    // is false. Callers must therefore go by the result, not by the switches.
    const bool result = SharedDialogs.LayerListDialog(mode, flags, 0, 255, scratch);
    if (mode == 6)
        std::copy_n(flags, kMaxLayers, Drawing.LayerSwitches);
    else
        std::copy_n(flags, kLayerCount, ScreenLayout.LayerReliefFlags);
    return result;
}

namespace {
void AfterActiveLayerChange() {
    DrawLayerIndicator(LayerFiles.ActiveLayer, false);
    UpdateWindowTitle(kProgramVersion);
    WriteLogEntry(Program.CurrentCommand, LanguageWord(kWordActiveLayerNumber).str() + " " +
                                              std::to_string(LayerFiles.ActiveLayer));
}
} // namespace

void ChooseActiveLayer(uint8_t redraw) {
    DrawLayerIndicator(LayerFiles.ActiveLayer, true);
    // The list can change the active layer itself, so the old number is kept: it shows whether a
    // change took place and names the file that gets the selection back.
    const int16_t old = LayerFiles.ActiveLayer;
    const bool chosen = OpenLayerList(redraw ? 1 : 0);
    const bool wantRedraw = redraw && chosen;
    if (LayerFiles.ActiveLayer != old) {
        // The selection belongs to the layer it was taken from.
        MergeSelectionInto(LayerFileName(old));
        // The merge wrote to a layer that is no longer the active one, so its count is refreshed
        // by number.
        RefreshLayerCount(old);
    }
    AfterActiveLayerChange();
    if (wantRedraw) RedrawViewKind(2);
}

// Makes the clicked layer active without opening the list. Unlike ChooseActiveLayer, it does not
// merge the selection into the old layer, so the selected paths stay selected under the new one.
void PickLayerFromSidePanel() {
    // The layer strip at the window's left lists the layers in rows of 20 pixels from its top.
    const TAreaRecord& strip = FrameAreas.ToolbarArea;
    const int16_t x = Cursor.MouseX, y = Cursor.MouseY;
    if (!strip.flag || x < strip.left || x > strip.right || y < strip.top) return;
    // With the strip's top at 100, a click at y = 145 gives 45 / 20 = row 2. Clicks above the
    // strip were turned away before, so the row cannot be negative.
    const int16_t row = static_cast<int16_t>((y - strip.top) / 20);
    if (row > LayerFiles.HighestLayer || row == LayerFiles.ActiveLayer) return;
    const Str255 sel = SelectionFileName();
    const bool hasSelection = Drawing.MarkActive && VectorFileRecordCount(sel.view()) > 0;
    // The selection is shown in the new layer's colour as feedback, then drawn in colour 12 again
    // after the 200 ms pause below.
    if (hasSelection) DrawVectorFile(sel, 13, LayerColour(row), 0);
    // The snapshot is taken while the old layer is still the active one.
    SaveUndoSnapshot(UndoSelection);
    SetActiveLayer(row);
    AfterActiveLayerChange();
    Delay(200);
    if (hasSelection) DrawVectorFile(sel, 13, 12, 0);
}

void DeleteLayersCommand() {
    // Marks left from an earlier delete are cleared first, or the list would open with those
    // layers already chosen.
    std::fill(std::begin(Drawing.LayerSwitches), std::end(Drawing.LayerSwitches), 0);
    if (!OpenLayerList(6)) return;
    // Selected paths are not in their layer file, so they are merged back before the snapshot and
    // the emptying. Otherwise they would be left out of both and outlive their deleted layer.
    MergeSelectionIntoActiveLayer();
    SaveUndoSnapshot(UndoAllLayers);
    for (int n = 0; n <= LayerFiles.HighestLayer; ++n) {
        if (!Drawing.LayerSwitches[n]) continue;
        CreateEmptyFile(LayerFileName(n).view());
        Drawing.LayerRecordCount[n] = 0;
    }
    RedrawFile("", 2);
}

void RefreshLayerMarkers() {
    if (Drawing.LayerRecordCount[LayerFiles.ActiveLayer] <= 0) return;
    // Parameter group 0 switches the path markers of the active layer on (byte 113, bit 5).
    if ((ReadGroup<TGeneralSettings>().DrawingFlags & 0x20) == 0) return;
    DrawPointsInView(CurrentLayerFileName(), 0);
}

// A count above 50 is cut to 50, so n = 60 gives HighestLayer 49. Existing files of the added
// layers keep their contents, whereas EnsureLayerCount empties them.
void ExtendLayers(int16_t n) {
    n = std::min<int16_t>(n, kMaxLayers - 1);
    if (LayerFiles.HighestLayer >= n - 1) return;
    // HighestLayer must be raised first, because CreateMissingLayerFiles runs up to it and would
    // otherwise miss the new layers.
    LayerFiles.HighestLayer = static_cast<uint8_t>(n - 1);
    CreateMissingLayerFiles();
    auto g3 = ReadGroup<TScreenSettings>();
    g3.LayerCount = n;
    WriteGroup(g3);
}

} // namespace vumo
