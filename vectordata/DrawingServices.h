// The drawing in work: the layer work files and their counts, the selection and the element
// clipboard, picking paths in files, content checks before operations, the view redraw and zoom,
// undo and redo, open and closed paths and duplicate removal. The program frame reaches the
// drawing through these names.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"
#include "vectordata/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vumo {

constexpr int kMaxLayers = 51; // layer numbers 0 .. 50 in the per-layer tables

struct TDrawingState {
    // 1 while a selection exists: its paths are in "VekAR1.TMP" and not in the active layer.
    uint8_t MarkActive = 0;
    // Records per layer file, refreshed after every change.
    int32_t LayerRecordCount[kMaxLayers] = {};
    // 1 after a redraw through the view redraw (the world window shows the drawing); others set 2.
    uint8_t ViewRedrawKind = 0;
    // The tool-path and photo layer families hold data (start-up, AnyLayerFileNotEmpty 1 and 2).
    uint8_t ToolPathFilesHoldData = 0;
    uint8_t PhotoLayerFilesHoldData = 0;
    // The layer list's per-layer switches of the delete command.
    uint8_t LayerSwitches[kMaxLayers] = {};
};
extern TDrawingState Drawing;

// ---- Work file names ------------------------------------------------------------------------
Str255 WorkFile(std::string_view name); // WorkFolder + name
Str255 SelectionFileName();             // "VekAR1.TMP"
Str255 ClipboardFileName();             // "VekArZwC.TMP"
Str255 ParkingFileName();               // "VekArZw.TMP"
Str255 WLayerFileName(int n);
Str255 PLayerFileName(int n);
Str255 RelLayFileName(int n);

// ---- Layer work files -----------------------------------------------------------------------
Str255 CurrentLayerFileName();
int16_t CurrentLayerColour();
// Sets the active layer (and the copy the title and tool bar read).
void SetActiveLayer(int16_t layer);
int32_t LayerRecordCountOf(int16_t layer);
bool LayerReliefFlag(int16_t layer);
bool AnyLayerFileInUse(int kind);
bool AnyLayerFileNotEmpty(int kind);
void GetDrawingContentFlags(bool& hasVectors, bool& hasText);
void RefreshLayerCount(int16_t layer);
void RefreshAllLayerCounts();
void RefreshCurrentLayerCount();
int32_t TotalLayerRecords();
void CreateMissingLayerFiles();
// Raises the layer count to n (at most 50): the new layer files are created empty and the count
// is stored at offset 60 of parameter group 3. A smaller n changes nothing.
void ExtendLayers(int16_t n);
void DeleteFeatureReliefFiles();
void DeleteWLayerFiles();
void RefreshLayerDataFlags();
void CountDamagedLayerRecords(int32_t& count);
void ResetDrawingData(uint16_t flags);
// Makes layers 0 .. n - 1 exist: empty files for the new ones, HighestLayer and the layer count
// of parameter group 3 raised (at most 50 layers).
void EnsureLayerCount(int16_t n);
bool OpenLayerList(int16_t mode);
// The layer list for picking one layer (-1 when cancelled); the active layer stays.
int16_t PickLayerFromList(int16_t titleMessage, int16_t preset);
void ChooseActiveLayer(uint8_t redraw);
void PickLayerFromSidePanel();
void DeleteLayersCommand();
void RefreshLayerMarkers();
void EnsureCamStoreFile();

// ---- Selection and element clipboard ----------------------------------------------------------
void DropSelection();
void MergeSelectionInto(const Str255& file);
void MergeSelectionIntoActiveLayer();
void SelectWholeActiveLayer();
void DeleteSelection();
void RunSelectCommand(const Str255& file, uint8_t flags);
void SelectInteractively(const Str255& file, uint8_t flags);
void SelectPathOnAnyLayer(uint8_t flags);
void DeselectInteractively();
void CutSelectionToClipboard();
void CopySelectionToClipboard();
void PasteClipboard();
void ClearElementClipboard();
void StashSelection(); // parks the selection in "VekArZw.TMP"
inline void ParkSelection() {
    StashSelection();
}
void SelectActiveLayerContents();
// Mode 1 joins all paths of a file into one (every start but the first becomes a line marked
// Z = -10000); any other mode splits them again at the marks.
void JoinOrSplitPathsAtMarks(const Str255& file, uint8_t mode);
bool RequireSelection();
bool RequireSelectionAfterToolCheck();

// ---- Nearest-element search and path extraction ----------------------------------------------
// Distances of the picking rules (extended precision, stored as float32).
float VertexDistance(const TH2RRecord& q, const TVectorRecord& r, bool withMoveAddition);
float SegmentDistance(const TH2RRecord& q, const TVectorRecord& a, const TVectorRecord& b);
float PickRadius(); // 20 pixels in millimetres
void FindNearestRecord(std::string_view file, TH2RRecord& point, int32_t& index, uint8_t flags);
void FindNearestRecordFull(std::string_view file, TVectorRecord& rec, int32_t& index,
                           uint8_t flags);
// Flags and 0x18: 8 the shown layer files, 0x10 the tool-path files; the result is the op found.
uint8_t FindNearestOnLayers(TH2RRecord& point, uint8_t flags);
void FindNearestRecordOnLayers(TVectorRecord& rec, uint8_t flags);
void NearestSegmentInFile(std::string_view file, const TH2RRecord& point, int32_t& index,
                          float& distance);
void SelectPathAtPoint(std::string_view source, const TH2RRecord& point, uint8_t flags,
                       bool& found);
void SelectPathsInWindow(std::string_view source, const TExtentsPairH2R& window, uint8_t flags,
                         bool& found);
void ExtractNearestPath(std::string_view source, std::string_view target, const TH2RRecord& point,
                        float maxDistance, uint8_t flags, uint8_t& found);
// The tool path of the tool block nearest to the point: its 12 head records into block (the
// 13th stays zero), its moves and lines into target; bit 2 removes block, path and end record.
void ExtractToolPathAtPoint(std::string_view source, std::string_view target,
                            TVectorRecord block[13], const TH2RRecord& point, uint8_t flags,
                            bool& found);
// The extent of the path that starts at index in a, as extraction takes it (the index after it).
int32_t PathEnd(const TVectorRecord* a, int32_t count, int32_t start);

// ---- Content checks and strip confirmations ----------------------------------------------------
bool FileHasToolRecords(std::string_view file);
bool FileHasFeatureLinks(std::string_view file);
bool FileHasAngleRecords(std::string_view file);
uint8_t FindContentKind(std::string_view file, uint8_t flags);
bool FileHas3DRecords(std::string_view file);
uint8_t FileContentKinds(std::string_view file);
bool AllPathsClosed(const TRecordArray& a);
bool FileHasOnlyClosedPaths(std::string_view file);
bool FileHoldsOnlyPoints(std::string_view file);
bool FindOrSplitJoinMarks(std::string_view file, uint8_t mode);
void GetLowestDepth(std::string_view file, float& z, float offset);
int32_t GetMaxCutDepth(std::string_view file, float& depth);
int32_t CountTypedToolBlocks(std::string_view file);
// Tool blocks whose paths were split into depth passes (their op-155 record's Y above 0).
int32_t CountSplitToolBlocks(std::string_view file);
void StripHeaderAndToolRecords(std::string_view file);
void Flatten3DRecords(std::string_view file);
bool ClearPathStartCodes(std::string_view file, int16_t colour);
uint8_t ConfirmToolRecordStrip(std::string_view file);
uint8_t Confirm3DStrip(std::string_view file);
bool ConfirmStripContent(std::string_view file, int16_t colour, uint8_t flags);
bool PrepareActiveLayerForOperation(uint8_t flags);
void OperationSourceFile(Str255& name);

// ---- Text lines and frame
// ------------------------------------------------------------------------
void GetFrameFileName(Str255& name);
bool HasTextLines();

// ---- View redraw and zoom
// ------------------------------------------------------------------------
void RedrawFileInRect(const Str255& file, const TAreaRect& rect, int16_t kind);
void RedrawFile(const Str255& file, int16_t kind);
// A dotted guide line across the view at world X = value (vertical) or Y = value; nothing for a
// free slot (-10000 or less) or a value outside the view.
void DrawGuideLine(bool vertical, int rop, int16_t colour, float value);
void RedrawCurrentView();
void RedrawViewKind(int16_t kind);
void RedrawViewRect(const TAreaRect& rect, int16_t kind);
void RedrawByMode(); // installed as the view redraw hook
inline void RedrawCurrentKind() {
    RedrawByMode();
}
void AdjustViewKind(int16_t& kind);
void RedrawByViewKind(const Str255& file, int16_t kind, uint8_t options);
void DrawVisibleLayers(uint8_t options);
void GetVisibleLayersExtents(int16_t kind, TAreaRect& box);
int32_t FamilyRecordTotal(int16_t kind);
void DrawPointsInView(const Str255& file, uint8_t marks);
void ZoomOut3x(const Str255& file, int16_t kind);
void ZoomWindow(const Str255& file, int16_t kind);
void ZoomToExtents(const Str255& file, int16_t kind);
void ZoomMenu(const Str255& file, int16_t kind, int16_t extra);
void ZoomOutCommand(int16_t kind);
void ZoomWindowCommand(int16_t kind);
void ZoomExtentsCommand(int16_t kind);
// Bit 0x20 of the kind: the work area first, then the navigation pad again and again until it is
// closed; without it, one choice. Pad 1-9 pan by 0.7 of the window (5 redraws), 10 zoom window,
// 11 zoom out, 12 extents, 13 the work area.
void RedrawViewRepeating(const Str255& file, int16_t kind);
// Moves the world window one pad step; false when the work area's edge stops it.
bool PanViewWindow(int16_t choice);
void SetViewDefaults();
void SaveViewSettings();
// The zoom menu's rectangle for a percentage entry (3 .. 9): centred on the work area.
TAreaRect ZoomPercentRect(int16_t choice);

// ---- Undo and redo
// -------------------------------------------------------------------------------
constexpr int kUndoLevels = 17;
constexpr int kRedoLevels = 16;
constexpr int32_t kUndoBlockBytes = 32768;
constexpr int32_t kUndoMaxBlocks = 8000;
constexpr int64_t kUndoLevelMaxBytes = int64_t(kUndoBlockBytes) * kUndoMaxBlocks; // 262,144,000
// All levels together never hold more than this; the oldest levels go first.
constexpr int64_t kUndoMemoryLimit = int64_t(1) << 30;

struct TUndoStream {
    int32_t Size = 0;
    int32_t Pos = 0;
    std::unique_ptr<std::unique_ptr<uint8_t[]>[]>
        Blocks; // kUndoMaxBlocks slots, made on first write
    int16_t Err = 0;
    int32_t BlockCount = 0;
};

struct TUndoState {
    TUndoStream UndoLevels[kUndoLevels];
    TUndoStream RedoLevels[kRedoLevels];
    bool Allocated = false;
    int64_t BytesHeld = 0;                  // blocks of all levels, in bytes
    int64_t PeakBytes = 0;                  // the most ever held at once (measurement)
    int64_t MemoryLimit = kUndoMemoryLimit; // what all levels may hold (tests lower it)
};
extern TUndoState Undo;

enum : uint16_t {
    UndoActiveLayer = 1,
    UndoSelection = 2,
    UndoAllLayers = 4,
    UndoTextLines = 8,
    UndoFeatureStore = 16,
    UndoParkingFile = 32,
    UndoReliefLayer = 64,
    UndoWorkArea = 256,
};

void AllocUndoBlocks();
void FreeUndoBlocks();
inline void InitUndoLevels() {
    AllocUndoBlocks();
}
inline void FreeUndoLevels() {
    FreeUndoBlocks();
}
void DeleteUndoSnapshotFiles();
void UndoStreamClear(TUndoStream& s);
void UndoStreamSeek(TUndoStream& s, int32_t pos);
int32_t UndoStreamWrite(TUndoStream& s, const void* data, int32_t n);
int32_t UndoStreamRead(TUndoStream& s, void* data, int32_t n);
void UndoLevelMove(TUndoStream& from, TUndoStream& to);
bool SaveUndoSnapshot(uint16_t kinds);
bool SaveLayerUndoSnapshot(int16_t layer);
bool UndoRedo(uint8_t mode);
int UndoLevelsHeld();
// The working relief's undo ring: "RelSichU" 0 .. 16 and "RelSichR" 0 .. 15, whole copies of it.
void SaveReliefUndo();
void ReliefUndo();
void ReliefRedo();
void DeleteReliefUndoFiles();
int RedoLevelsHeld();

// ---- Open and closed paths, duplicates
// ------------------------------------------------------------
void SplitOpenClosed(bool& failed, std::string_view source, std::string_view closedTarget,
                     int16_t closedColour, std::string_view openTarget, int16_t openColour);
struct TRamFile;
void CollectClosedPaths(bool& failed, std::string_view source, TRamFile& ram, int16_t openColour,
                        int16_t closedColour);
void SplitOpenClosedToLayers();
// The number of paths removed.
int32_t RemoveDuplicatePaths(std::string_view file);

// ---- Opening, merging and saving drawings
// ---------------------------------------------------------- Opens name as the drawing in work
// (flags bit 0: merge it instead): an ".SLD" file through the drawing reader, any other vector file
// through the vector import; then the name becomes the drawing's name (parameter group 26, window
// title). False when a drawing file was refused or the load was cancelled before anything changed:
// the drawing in work is as it was.
bool OpenDrawingFile(const Str255& name, uint8_t flags);
// Asks for a file (open dialog, class 4) and opens (flags 0) or merges (flags 1) it.
void ImportDrawingFile(uint8_t flags);
// askName 1 always asks for the name, 0 saves under the known ".SLD" name. True when the drawing
// was written.
bool SaveDrawingAs(uint8_t askName);
void OpenDrawingCommand(); // 3011
void RecentFilesMenu();    // 3012
void EditFileNote();       // 1311
bool AskSaveDrawing();
bool AskSaveBeforeOpen();
void AskSaveAtStart();
void AddRecentFile(const Str255& name, bool mustExist);
bool IsDrawingOrVectorFile(std::string_view name);
Str255 RecentMenuText(const Str255& name);
void ExportPathFileAsDrawing(const Str255& pathFile, uint8_t mode);
void MillingFeatureCommand();
void ShowContourAreas();

} // namespace vumo
