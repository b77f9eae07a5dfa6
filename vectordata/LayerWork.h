// The drawing in work: the layer work files and their record counts, the work file names, the
// active layer and the layer list.
#pragma once

#include "state/ProgramState.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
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

Str255 SelectionFileName(); // "VekAR1.TMP"
Str255 ClipboardFileName(); // "VekArZwC.TMP"
Str255 ParkingFileName();   // "VekArZw.TMP"
Str255 WLayerFileName(int n);
Str255 PLayerFileName(int n);
Str255 RelLayFileName(int n);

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
// The layer list (the dialog of the text and sign layer, installed at start-up) in the mode, on
// the layers' display switches (mode 6: on the switch array of the layers to delete); true when
// the user made a choice.
bool OpenLayerList(int16_t mode);
void ChooseActiveLayer(uint8_t redraw);
void PickLayerFromSidePanel();
void DeleteLayersCommand();
void RefreshLayerMarkers();
void EnsureCamStoreFile();

} // namespace vumo
