// The insert-object-layer generator: the other layer's relief built in the working relief's
// place, its cache, its recompute entry and its menu.
#include "relief/generators/InsertObjectLayer.h"

#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

// Its InsertLayerBusy flag is 1 while another layer's relief stands in for the working relief, and
// keeps a second insert from starting meanwhile.
TInsertLayerState InsertLayer;
VUMO_STATE(InsertLayer, Program);

namespace {

constexpr int16_t kTitleText = 2279;
constexpr int16_t kEntryState = 257;
constexpr int16_t kOkState = 33;
constexpr int16_t kNoToolState = 3;
constexpr int16_t kObjectColour = 13;
constexpr int16_t kReliefView = 7;
// Menu results count from 1 while the menu's arrays count from 0, hence the subtraction at each
// use. The OK entry also serves as the upper limit of valid results, so it has to stay the last
// one.
constexpr int kLayerEntry = 1, kSecondEntry = 2, kLogicEntry = 3, kOkEntry = 4;

Str255 LayerReliefPath(int16_t layer) {
    return WorkFile(LayerReliefFileName(layer));
}

// The relief that "RELAR0.TMR" holds, into the cache in grid order (bottom row first).
bool CopyWorkReliefToCache(int32_t n) {
    const std::string cache = ReliefObjectCacheName(n);
    TReliefGrid relief;
    // An empty cache name or an unreadable working relief ends here before anything is written.
    if (cache.empty() || !ReadReliefFile(WorkFile(kWorkReliefFile).view(), relief)) return false;
    WriteReliefGrid(relief, cache, true);
    return FileExistsQ(cache);
}

void SetInserted(int16_t layer, bool redraw) {
    // Each change of layer also resets the current object index, so that an index from the layer
    // just left is not applied to the new one.
    SetReliefVectorLayer(layer, redraw);
    ReliefRecompute.CurrentReliefObjectIndex = 0;
}

// The layer refused with its box: the relief object layer itself, or one without objects.
bool LayerInsertable(int16_t layer) {
    // The comparison with the current layer comes first and needs no file. Each refusal shows its
    // own box, so callers need no message of their own.
    if (layer == Params.ReliefVectorLayer) {
        ShowInfo(Str255(GetText(2275, -39).str() + "\r\n" + GetText(2276, -39).str()));
        return false;
    }
    if (!LayerHoldsReliefObjects(LayerFileName(layer).view())) {
        ShowInfo(Str255(GetText(2277, -39).str() + "\r\n" + GetText(2278, -39).str()));
        return false;
    }
    return true;
}

void ChooseInsertedLayer(int16_t& layer) {
    // The choice is made on a copy: cancelling the dialog or picking an unsuitable layer leaves
    // the caller's layer as it was.
    int16_t chosen = layer;
    if (!SharedDialogs.ChooseLayer(chosen)) return;
    if (LayerInsertable(chosen)) layer = chosen;
}

// The inserted layer becomes the relief object layer, its objects alone on the relief.
void SwitchToInsertedLayer(int16_t layer) {
    // The layer is switched before the relief is cleared and the callback runs, so that the
    // callback works on the new layer and starts from an empty relief. The index is reset once
    // more at the end, whatever the callback and the redraw left in it.
    SetInserted(layer, false);
    ClearWorkRelief();
    if (ReliefRecompute.ReliefLayerCallback) ReliefRecompute.ReliefLayerCallback();
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    ReliefRecompute.CurrentReliefObjectIndex = 0;
}

Str255 LayerToolName(int16_t layer) {
    TToolRecord tool{};
    GetTool(layer, tool);
    return Str255(tool.Name.view());
}

} // namespace

std::array<TVectorRecord, 5> WorkAreaContour() {
    const TAreaRect& a = View.WorkArea;
    const float x1 = a.lowerLeft.X, y1 = a.lowerLeft.Y, x2 = a.upperRight.X, y2 = a.upperRight.Y;
    // A closed contour of one move and four lines; the last point repeats the first so that the
    // rectangle has no open side.
    return {TVectorRecord{OpMove, x1, y1, 0}, TVectorRecord{OpLine, x2, y1, 0},
            TVectorRecord{OpLine, x2, y2, 0}, TVectorRecord{OpLine, x1, y2, 0},
            TVectorRecord{OpLine, x1, y1, 0}};
}

// Builds the other layer's relief in the working relief's own file, while the real one is parked
// under the current layer's name. The result becomes the cache of object n, and after everything
// is moved back that cache is merged into the real relief by the logic. A layer inserted into
// itself, or object number 0, does nothing.
void InsertObjectLayerObjects(int16_t layer, TReliefLogic logic, uint8_t redraw, int32_t n) {
    const int16_t current = Params.ReliefVectorLayer;
    if (layer == current || n == 0) return;
    // The objects of the inserted layer may be inserts themselves. Rebuilding them would lead back
    // here while the files are still parked, so the inner call is refused with a message.
    if (InsertLayer.InsertLayerBusy != 0) {
        ShowInfo(Str255("Layer#" + std::to_string(layer) + " > Layer#" + std::to_string(current) +
                        "\r\nVerschachteltes Layereinf\x81gen ist nicht zul\x84ssig!"));
        return;
    }
    InsertLayer.InsertLayerBusy = 1;
    TReliefHeader header{};
    // Read before the file is moved away: the temporary relief is created from this header, so its
    // cache has the same grid as the relief it is merged into.
    ReadWorkReliefHeader(header);
    const Str255 work = WorkFile(kWorkReliefFile), parked = LayerReliefPath(current);
    // A rebuild that runs the insert keeps its own copy for Esc; the inner rebuild must not take
    // it.
    const Str255 rebuildCopy = WorkFile(kWorkReliefRecomputeFile);
    const Str255 rebuildCopyParked = WorkFile(kInsertLayerRecomputeFile);
    // Remembered now, because whether the copy existed decides later if there is anything to move
    // back.
    const bool copyParked = FileExistsQ(rebuildCopy.view());
    if (copyParked) MoveFileReplacing(rebuildCopy.view(), rebuildCopyParked.view());
    MoveFileReplacing(work.view(), parked.view());
    CreateEmptyFile(work.view());
    // The layer has to be switched before the callback below, which would otherwise rebuild the
    // current layer's objects.
    SetInserted(layer, redraw != 0);
    CreateWorkRelief(header, 0);
    if (ReliefRecompute.ReliefLayerCallback) ReliefRecompute.ReliefLayerCallback();
    // When the build or the copy fails, the cache of object n is deleted, so that heights from an
    // earlier run are not merged as if they were new.
    if (!FileExistsQ(work.view()) || !CopyWorkReliefToCache(n))
        DeleteFileIfExists(ReliefObjectCacheName(n));
    // Layer, relief and rebuild copy are all put back before the merge, because object n belongs
    // to the current layer and its heights go into the real relief.
    SetInserted(current, redraw != 0);
    MoveFileReplacing(parked.view(), work.view());
    if (copyParked) MoveFileReplacing(rebuildCopyParked.view(), rebuildCopy.view());
    TScreenProgress progress;
    const TMergeResult m = MergeReliefObject(n, logic, progress);
    if (!m.Found || m.Combine.Error != TCombineError::None) ShowInfo(GetText(58, -39));
    // Cleared after the merge. There is no return between setting and clearing the flag; one added
    // there would have to clear it and move the parked files back, or later inserts would all be
    // refused.
    InsertLayer.InsertLayerBusy = 0;
}

// Tells whether the cached heights can be merged point by point: same format, size, pitch, origin
// and height scale. Only the headers are compared, so it says nothing about the heights
// themselves.
bool CacheMatchesWorkRelief(int32_t n) {
    if (n <= 0) return false;
    TReliefHeader cache{}, work{};
    const std::string name = ReliefObjectCacheName(n);
    // Both read alike, so that the header's repairs on reading apply to both.
    if (!FileExistsQ(name) || !ReadReliefFileHeader(name, cache) ||
        !ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), work))
        return false;
    // Pitches, steps and offsets are compared exactly, without a tolerance; the smallest
    // difference leads to a rebuild.
    return cache.Format == work.Format && cache.Kind == work.Kind && cache.Rows == work.Rows &&
           cache.Columns == work.Columns && cache.PitchX == work.PitchX &&
           cache.PitchY == work.PitchY && cache.ZStep == work.ZStep &&
           cache.OriginX == work.OriginX && cache.OriginY == work.OriginY &&
           cache.ZOffset == work.ZOffset;
}

void RecomputeInsertObjectLayerObject(int32_t n) {
    const TFeatureEINFUEG p = ReadFeatureEINFUEG(n);
    // An object switched off by its logic neither merges its cache nor builds a new one.
    if (IsReliefLogicInactive(p.Logic)) return;
    bool merged = false;
    // Inside another insert even a cache would nest one layer in another: the kernel refuses.
    if (InsertLayer.InsertLayerBusy == 0 && CacheMatchesWorkRelief(n)) {
        TScreenProgress progress;
        const TMergeResult m = MergeReliefObject(n, p.Logic, progress);
        merged = m.Found && m.Combine.Error == TCombineError::None;
    }
    // Reached when the cache does not fit, when its merge failed or when an insert is already
    // running; in that last case the call shows its refusal.
    if (!merged) InsertObjectLayerObjects(p.Layer, p.Logic, 0, n);
    WarnReliefRangeFull();
}

void EditInsertObjectLayerObject(uint8_t create) {
    const bool creating = create == 1;
    TFeatureEINFUEG p;
    // The default is the layer before the current one, or 1 when the current one is 0: layer 5
    // suggests 4. It therefore differs from the current layer, which could not be inserted.
    p.Layer = int16_t(Params.ReliefVectorLayer == 0 ? 1 : Params.ReliefVectorLayer - 1);
    p.Logic = 4;
    const Str255 selection = WorkFile(kVekAR1);
    if (creating) {
        if (!CheckWorkReliefPresent()) return;
        // A new insert starts without chosen contours, so the work area's rectangle is written as
        // the selection and becomes the object's outline. If that fails, the menu does not open.
        const std::array<TVectorRecord, 5> rect = WorkAreaContour();
        if (!WriteSelectionFile(selection.view(), rect.data(), int32_t(rect.size()))) return;
        Drawing.MarkActive = 1;
        DrawSelectionOutline();
    }
    int32_t n = 0;
    ScanPathFeatureIds(selection.view(), 0, n);
    // Without an object number in the selection, the defaults set above stay in use.
    if (n >= 1 && !creating) p = ReadFeatureEINFUEG(n);

    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.title = GetText(kTitleText, -39).view().substr(0, 49);
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuTop);
    bool confirmed = false;
    for (;;) {
        // The texts and icons are set anew on each turn, since the previous choice may have
        // changed the layer or the logic. The second entry shows the layer's tool for a new object
        // and opens the layer for an existing one.
        const std::string layerText = GetText(1511, -39).str() + ":" + std::to_string(p.Layer);
        menu.texts[kLayerEntry - 1] = std::string_view(layerText).substr(0, 49);
        menu.keys[kLayerEntry - 1] = "LayerNummer";
        menu.states[kLayerEntry - 1] = kEntryState;
        if (creating) {
            const Str255 tool = LayerToolName(p.Layer);
            menu.texts[kSecondEntry - 1] = tool.Empty() ? "\"none\"" : tool.view().substr(0, 49);
            menu.keys[kSecondEntry - 1] = "Parameter";
            menu.states[kSecondEntry - 1] = tool.Empty() ? kNoToolState : kEntryState;
        } else {
            menu.texts[kSecondEntry - 1] = GetText(4020, -39).view().substr(0, 49);
            menu.keys[kSecondEntry - 1] = "KopAusLayer";
            menu.states[kSecondEntry - 1] = kEntryState;
        }
        Str255 logicText, logicIcon;
        GetReliefLogicText(p.Logic, logicText);
        GetReliefLogicIcon(p.Logic, logicIcon);
        menu.texts[kLogicEntry - 1] =
            Str255(GetText(4249, -39).str() + ":" + logicText.str()).view().substr(0, 49);
        menu.keys[kLogicEntry - 1] = logicIcon.view().substr(0, 20);
        menu.states[kLogicEntry - 1] = kEntryState;
        menu.texts[kOkEntry - 1] = GetText(creating ? 1950 : 787, -39).view().substr(0, 49);
        menu.keys[kOkEntry - 1] = "RelLayerEinf";
        menu.states[kOkEntry - 1] = kOkState;
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        // A closed menu or a result outside the entries leaves the loop unconfirmed, so no
        // parameters are written.
        if (chosen <= 0 || chosen > kOkEntry) break;
        if (chosen == kLayerEntry || (chosen == kSecondEntry && creating)) {
            ChooseInsertedLayer(p.Layer);
        } else if (chosen == kSecondEntry) {
            // The inserted layer is opened for editing; the selection stays.
            SwitchToInsertedLayer(p.Layer);
            return;
        } else if (chosen == kLogicEntry) {
            ReliefLogicChoice(0, p.Logic, 1);
        }
        // Runs after a change of layer or logic as well as on OK, so an unsuitable layer brings
        // its message and the menu again instead of being confirmed.
        if (!LayerInsertable(p.Layer)) continue;
        if (chosen == kOkEntry) {
            confirmed = true;
            break;
        }
    }
    if (confirmed) {
        if (creating) {
            const int32_t next = NextFeatureId();
            // Rebuilding the other layer's objects puts their contours into the selection file, so
            // the rectangle is kept in a second file and copied back before the parameters are
            // written to it.
            const Str255 kept = WorkFile(kVekAR2);
            CopyFileBlocks(selection.view(), kept.view());
            InsertObjectLayerObjects(p.Layer, p.Logic, 1, next);
            CopyFileBlocks(kept.view(), selection.view());
            RedrawFile(Str255(), kReliefView);
        }
        WriteFeatureEINFUEG(selection.view(), p, false);
    }
    if (creating) {
        if (confirmed) {
            const Str255 layer = ReliefObjectLayerFile();
            // The create flag is added only when the layer file does not exist yet. The selection
            // already carries its parameters at this point, so outline and settings reach the
            // layer in one copy.
            const uint8_t make = FileExistsQ(layer.view()) ? 0 : CopyCreate;
            CopyVectorFileEx(selection.view(), layer.view(), uint8_t(CopyDraw | make),
                             kObjectColour);
        }
    } else {
        DrawSelection();
    }
    // Confirmed and abandoned edits both end here, so the selection is dropped either way; opening
    // the inserted layer returns earlier and keeps it.
    DropSelection();
}

} // namespace vumo
