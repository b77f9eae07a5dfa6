#include "relief/generators/ReliefRecompute.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/WindowTitle.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

TReliefRecomputeState ReliefRecompute;
VUMO_STATE(ReliefRecompute, Program);

namespace {

// A layer file shorter than two records holds no object.
constexpr int32_t kEmptyLayerBytes = 26;
constexpr int16_t kReliefView = 7;
constexpr TColourCode kProgressColour = 274;
constexpr int64_t kDiskReserve = 524288000; // 500 MiB
// The question before a rebuild clears a relief that a picture made.
constexpr int16_t kClearPictureQuestion[] = {6976, 6977, 6978};

void RedrawReliefView() {
    RedrawFile(Str255(), kReliefView);
}

// A rebuild starts from height 0: a relief that a picture made is lost to it unless the user
// says so first; whatever the relief held becomes an undo step, which "Undo relief step" brings
// back. False when the user keeps the relief (a cancel: nothing changes).
bool ReadyToClearRelief() {
    if (WorkReliefHoldsPicture()) {
        std::string text;
        for (int16_t m : kClearPictureQuestion) {
            if (!text.empty()) text += "\r\n";
            text += GetText(m, -39).str();
        }
        if (!AskYesNo(Str255(text))) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return false;
        }
    }
    // A relief of height 0 everywhere (a new one) loses nothing and keeps the undo step before it.
    if (WorkReliefHoldsHeights()) SaveReliefUndo();
    return true;
}

// An empty layer: no object can have a cache, and the relief is all height 0 at its size.
void ResetReliefForEmptyLayer() {
    if (!ReadyToClearRelief()) return;
    DeleteFeatureReliefFiles();
    ClearWorkRelief();
    ForgetWorkReliefPicture();
    RedrawReliefView();
}

bool LayerHoldsObjects(std::string_view layer) {
    return FileSizeBytesQ(layer) >= kEmptyLayerBytes;
}

// The kind's recompute entry for the object in the selection file.
bool RecomputeByKind(int16_t code, int32_t n) {
    return RecomputeReliefObjectOfKind(code, n);
}

void DrawProgressLine(int16_t y, int32_t i, int32_t total, int32_t n, int16_t code) {
    SetColour(kProgressColour);
    DrawTextOpaque(8, y, ReliefRecomputeProgressLine(i, total, n, code));
    ResetDrawMode();
}

void RefreshAfterClear() {
    UpdateWindowTitle(kProgramVersion);
    RefreshGraphicsToolbar();
}

// The screen side of both rebuilds: the empty layer, the space check, and the loop with the
// command's Esc.
// True when the rebuild ran to its end.
bool RunRebuild(bool clear, bool fresh) {
    const Str255 layer = ReliefObjectLayerFile();
    const Str255 selection = WorkFile(kVekAR1);
    DropSelection();
    const int32_t total = CountReliefObjects(layer.view());
    if (CheckReliefRecomputeSpace(total)) return false;

    TRecomputeSettings s;
    s.Clear = clear;
    s.Fresh = fresh;
    s.Layer = layer.view();
    s.Selection = selection.view();
    s.Entry = RecomputeByKind;
    s.ClearRelief = [] {
        if (!ReadyToClearRelief()) return false;
        PendingErrorCode = Code(ErrorCode::None);
        ClearReliefForRecompute();
        return PendingErrorCode != Code(ErrorCode::Cancelled);
    };
    const int16_t lineY = fresh ? 33 : 37;
    s.BeforeObject = [lineY](int32_t i, int32_t t, int32_t n, int16_t code) {
        if (i == 1) RefreshAfterClear(); // the title shows the relief as the rebuild left it
        RefreshGraphicsToolbar();
        DrawProgressLine(lineY, i, t, n, code);
    };
    if (fresh)
        s.AfterObject = [] {
            HideMouseCursor();
            SetMousePos(0, Win.ScreenMaxY);
            RedrawReliefView();
            Delay(500);
        };
    PendingErrorCode = Code(ErrorCode::None);
    SetLineStyle(0, 0xFFFF, fresh ? 3 : 2);
    if (fresh) Delay(1000);
    TScreenProgress progress;
    const TRecomputeResult r = RebuildReliefObjects(s, progress);
    SetLineStyle(0, 0xFFFF, 1);
    if (r.Error == TRecomputeError::Declined) return false;
    if (clear || r.Error == TRecomputeError::Cancelled) RedrawReliefView();
    if (clear) CreateEmptyFile(WorkFile(kRelief1File).view());
    if (r.Error == TRecomputeError::Cancelled)
        PendingErrorCode = Code(ErrorCode::Cancelled);
    else if (clear)
        ForgetWorkReliefPicture(); // the objects' relief stands in its place
    return r.Error == TRecomputeError::None;
}

} // namespace

void LoadAutoRecomputeFlag() {
    const TReliefSettings g = ReadGroup<TReliefSettings>();
    ReliefRecompute.AutoRecomputeFlag = reinterpret_cast<const uint8_t*>(&g)[kAutoRecomputeByte];
}

void AutoRecomputeReliefObjects() {
    if (ReliefRecompute.AutoRecomputeFlag != 0) RecomputeAllReliefObjects(1);
}

void RecomputeReliefObjectsOnTop() {
    RecomputeAllReliefObjects(0);
}

void RecomputeAllReliefObjects(uint8_t clear) {
    if (!LayerHoldsObjects(ReliefObjectLayerFile().view())) {
        ResetReliefForEmptyLayer();
        return;
    }
    RunRebuild(clear != 0, false);
}

bool RecomputeAllReliefObjectsFresh() {
    if (PendingErrorCode != Code(ErrorCode::None)) return false;
    if (!LayerHoldsObjects(ReliefObjectLayerFile().view())) return false;
    if (!RunRebuild(true, true)) return false;
    Delay(500);
    return true;
}

bool CheckReliefRecomputeSpace(int32_t objects) {
    const int64_t relief = std::max<int32_t>(0, FileSizeBytesQ(WorkFile(kWorkReliefFile).view()));
    const int64_t need = relief * (int64_t(objects) + 1);
    const int64_t available = GetDiskFree(0) - kDiskReserve;
    if (need < available) {
        GeneratorCache.ReliefBackupSizeGuard = 0;
        return false;
    }
    auto kilobytes = [](int64_t bytes) {
        return std::clamp<int64_t>(bytes / 1024, INT32_MIN, INT32_MAX);
    };
    std::string text = std::to_string(kilobytes(need)) + GetText(2266, -39).str() + "\r\n" +
                       std::to_string(kilobytes(available)) + GetText(2267, -39).str() + "\r\n";
    for (int16_t m : {2268, 2269, 2270}) text += GetText(m, -39).str() + "\r\n";
    text += GetText(15, -39).str();
    if (AskYesNo(Str255(text))) {
        GeneratorCache.ReliefBackupSizeGuard = static_cast<int32_t>(relief);
        return false;
    }
    GeneratorCache.ReliefBackupSizeGuard = 0;
    return true;
}

void ClearReliefForRecompute() {
    TReliefHeader h{};
    if (ReadWorkReliefHeader(h) && h.Rows > 0 && h.Columns > 0) {
        ClearWorkRelief();
        return;
    }
    // Without a working relief the user defines a new one first; a cancel ends the rebuild.
    WaitMouseRelease();
    NewReliefCommand();
}

std::string ReliefObjectsAsStored() {
    std::string all;
    for (const Str255& name : {ReliefObjectLayerFile(), WorkFile(kFeatureStoreFile)}) {
        std::string bytes;
        if (FileExistsQ(name.view())) LoadBytes(name.view(), bytes);
        all += std::to_string(bytes.size()) + ":" + bytes;
    }
    return all;
}

void RunThenAutoRecompute(void (*command)()) {
    const std::string before = ReliefObjectsAsStored();
    command();
    AutoRecomputeIfObjectsChanged(before);
}

bool RunThenAutoRecompute(uint16_t command, bool (*run)(uint16_t)) {
    const std::string before = ReliefObjectsAsStored();
    if (!run(command)) return false;
    AutoRecomputeIfObjectsChanged(before);
    return true;
}

void AutoRecomputeIfObjectsChanged(const std::string& before) {
    // A command that was cancelled changed no object: the relief stays as the user left it.
    if (ReliefObjectsAsStored() != before) AutoRecomputeReliefObjects();
}

Str255 ReliefRecomputeProgressLine(int32_t i, int32_t total, int32_t n, int16_t code) {
    const std::string t = std::to_string(total).substr(0, 10);
    return Str255("Obj:" + std::to_string(i) + "/" + t + "  EigNr:" + std::to_string(n) + "  " +
                  GetReliefObjectTypeName(code).str());
}

TRecomputeResult RebuildReliefObjects(const TRecomputeSettings& s, TProgress& progress) {
    TRecomputeResult r;
    r.Total = CountReliefObjects(s.Layer);
    // The relief before the rebuild, for Esc.
    const Str255 work = WorkFile(kWorkReliefFile), kept = WorkFile(kWorkReliefRecomputeFile);
    const bool haveKept = !CopyFileBlocks(work.view(), kept.view()); // true means it failed
    auto restore = [&] {
        if (haveKept) MoveFileReplacing(kept.view(), work.view());
    };
    if (s.Clear && s.ClearRelief && !s.ClearRelief()) {
        restore();
        r.Error = TRecomputeError::Declined;
        return r;
    }
    progress.Begin(r.Total);
    TReliefObjectWalk walk;
    for (;;) {
        if (progress.Cancelled()) {
            r.Error = TRecomputeError::Cancelled;
            break;
        }
        const int32_t n = ExtractNextReliefObject(s.Layer, s.Selection, walk);
        if (n == 0) break;
        const int16_t code = GetFeatureCode(n);
        ++r.Done;
        if (s.BeforeObject) s.BeforeObject(r.Done, r.Total, n, code);
        if (s.Entry) s.Entry(code, n);
        progress.Step(r.Done);
        // Esc inside an object stops both rebuilds; only other errors are reset by the slow one.
        if (PendingErrorCode == Code(ErrorCode::Cancelled)) {
            r.Error = TRecomputeError::Cancelled;
            break;
        }
        if (s.Fresh) PendingErrorCode = Code(ErrorCode::None);
        if (s.AfterObject) s.AfterObject();
        if (PendingErrorCode != Code(ErrorCode::None)) {
            r.Error = TRecomputeError::Failed;
            break;
        }
    }
    if (r.Error == TRecomputeError::Cancelled) {
        restore();
        DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
    } else if (haveKept) {
        DeleteFileIfExists(kept.view());
    }
    return r;
}

void RecomputeReliefObjectSteps(int32_t n, TReliefLogic code, bool cacheable,
                                const TObjectKernel& kernel, TProgress& progress) {
    if (IsReliefLogicInactive(code)) return;
    if (cacheable) {
        const TMergeResult m = MergeReliefObject(n, code, progress);
        if (m.Found) {
            if (m.Combine.Error == TCombineError::Cancelled)
                PendingErrorCode = Code(ErrorCode::Cancelled);
            return;
        }
    }
    // Whatever grid file lies there was made by another run: never this object's cache.
    const Str255 grid = WorkFile(kGeneratorGridFile);
    DeleteFileIfExists(grid.view());
    const TGeneratorEnd end = kernel(progress);
    if (end.Combine.Error == TCombineError::Cancelled) {
        DeleteFileIfExists(grid.view());
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    if (!cacheable || !end.CacheWritten) DeleteFileIfExists(grid.view());
    // The run's own grid becomes the cache; without one the old cache goes.
    KeepFeatureReliefBackup(n);
}

} // namespace vumo
