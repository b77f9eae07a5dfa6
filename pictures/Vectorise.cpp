/*
 * Turns the scan bitmap into vector contours in the active layer. VectoriseCommand asks the
 * questions, then VectoriseImage shows the bitmap and runs the tracer of the mode: 10 for edge
 * runs, 11 for pixel paths, 13 for the smoothed trace. The contours move between the work files
 * kVekAR1 to kVekAR3 while they are rounded, rebuilt and thinned, and reach the layer only when
 * each step has succeeded. Failures are left in PendingErrorCode rather than returned. The relief
 * trace shares the smoothed tracer but writes to the caller's file and touches no layer.
 */
#include "pictures/Vectorise.h"

#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/paths/TracedPathSmoothing.h"
#include "kernel/scan/ScanTrace.h"
#include "kernel/scan/ScanTraceSmoothed.h"
#include "pictures/PathSmoothing.h"
#include "pictures/ScanDisplay.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace vumo {

namespace {

// The values behind the choices 1..10 of the smoothed trace.
constexpr std::array<float, 10> kPassFractions = {10,    4,    2,     1.2f, 0.9f,
                                                  0.75f, 0.7f, 0.65f, 0.6f, 0.5f};
// Choice 6 gives 0.5, the value VectoriseImage starts with.
constexpr std::array<float, 10> kCornerThresholds = {2,    1,     0.7f, 0.6f, 0.55f,
                                                     0.5f, 0.45f, 0.4f, 0.3f, 0.2f};
// The pixel size is divided by this to get the point tolerance, so a higher choice thins more: at
// 0.1 per pixel, choice 1 gives 0.0005 and choice 10 gives 0.01.
constexpr std::array<float, 10> kToleranceDivisors = {200, 150, 100, 75, 60, 50, 40, 30, 20, 10};

// The trace drawn on the screen while it runs.
class TScreenTracePreview final : public TScanTracePreview {
  public:
    void MoveTo(int32_t sx, int32_t sy) override { MoveToScreen(sx, sy); }
    void LineTo(int32_t sx, int32_t sy) override { LineToScreen(sx, sy); }

  private:
    // Inside the class this name and the next hide the screen functions so called. A move only
    // stores the point; nothing is drawn before the next line.
    void MoveToScreen(int32_t sx, int32_t sy) { x_ = sx, y_ = sy; }
    void LineToScreen(int32_t sx, int32_t sy) {
        // Adds the view port's origin and clamps before narrowing, so a far point such as 40000
        // becomes 32000 instead of wrapping to a negative coordinate.
        auto at = [](int32_t v, int32_t origin) {
            return static_cast<int16_t>(std::clamp<int32_t>(v + origin, -32000, 32000));
        };
        DrawLine(at(x_, View.ViewPort[0]), at(y_, View.ViewPort[1]), at(sx, View.ViewPort[0]),
                 at(sy, View.ViewPort[1]));
        // The end is kept unclamped and without the origin, as the next line adds both again.
        x_ = sx, y_ = sy;
    }
    int32_t x_ = 0, y_ = 0;
};

// Takes the preview's zoom and top row from ScanView, so the bitmap has to be on display at its
// final zoom before this is called.
TScanTraceSetup TraceSetup(std::string_view output, float p) {
    TScanTraceSetup s;
    s.Width = ScanState.ScanWidth;
    s.Height = ScanState.ScanHeight;
    s.BitmapPath = WorkFile(kScanBitmapFile).str();
    s.SwapPath = WorkFile(kScanWorkBitmapFile).str();
    s.OutputPath = WorkFile(output).str();
    s.ScaleX = s.ScaleY = p;
    // Shifts the trace by half a pixel right and down: with p = 0.1 the offsets are 0.05 and
    // -0.05.
    s.OffsetX = p / 2;
    s.OffsetY = -p / 2;
    s.TraceStyle = ScanState.ScanTraceStyle;
    s.TraceOption = ScanState.ScanTraceOption;
    s.FreeMemory = std::max<int64_t>(GetFreeMemoryBytes(), 0);
    const int64_t disk = GetDiskFree(0);
    // A negative answer means the free space is unknown; it counts as unlimited so that the trace
    // is not refused for it.
    s.FreeDisk = disk < 0 ? INT64_MAX : disk;
    s.Preview.Zoom = ScanView.ScanZoom;
    s.Preview.RowOffset = ScanView.ScanTopRow;
    s.Preview.Reduce = ScanView.ScanZoomReduce;
    return s;
}

// A tracer's failure as the program's error; false when the trace cannot be used.
bool TraceSucceeded(TScanTraceError e) {
    // Success does not reset PendingErrorCode; a code set earlier stays.
    if (e == TScanTraceError::None) return true;
    if (e == TScanTraceError::Cancelled)
        PendingErrorCode = Code(ErrorCode::Cancelled);
    else
        PutPendingError(ErrorCode::RasterTraceFailed);
    return false;
}

// The finished contours into the active layer: appended, or in place of what it held.
void PutIntoActiveLayer(std::string_view file, bool replaceLayer) {
    const Str255 layer = CurrentLayerFileName();
    // Emptying must come before the copy, which otherwise adds to the records already in the
    // layer.
    if (replaceLayer) CreateEmptyFile(layer.view());
    CopyVectorFileEx(file, layer.view(), 0, CurrentLayerColour());
}

// Entry i stands for choice i + 1. "Stand. 6" marks the choice that SmoothTraceDialog falls back
// to when a stored one is out of range.
void SetChoiceList(TDialogItem& item) {
    static const char* const kEntries[10] = {"1(min.)1", "       2", "       3", "       4",
                                             "       5", "Stand. 6", "       7", "       8",
                                             "       9", "(max.)10"};
    item.list = std::make_unique<TDropDownList>();
    for (int i = 0; i < 10; ++i) item.list->entries[i] = ShortString<20>(kEntries[i]);
}

} // namespace

// A choice outside 1 to 10 leaves its output as it came in, so the caller must preset all three.
// Choice 1 sets a pass fraction of 10, choice 10 one of 0.5.
void MapSmoothTraceChoices(int32_t passChoice, int32_t cornerChoice, int32_t toleranceChoice,
                           float& passFraction, float& cornerThreshold, float& toleranceDivisor) {
    auto in = [](int32_t c) { return c >= 1 && c <= 10; };
    if (in(passChoice)) passFraction = kPassFractions[static_cast<size_t>(passChoice - 1)];
    if (in(cornerChoice))
        cornerThreshold = kCornerThresholds[static_cast<size_t>(cornerChoice - 1)];
    if (in(toleranceChoice))
        toleranceDivisor = kToleranceDivisors[static_cast<size_t>(toleranceChoice - 1)];
}

// The outputs are filled from the stored settings after a cancel too; only the return value tells
// the two cases apart.
bool SmoothTraceDialog(int16_t& level, float& passFraction, float& cornerThreshold,
                       float& toleranceDivisor) {
    TScanSettings g = ReadGroup<TScanSettings>();
    auto choice = [](int32_t c) { return static_cast<float>(c >= 1 && c <= 10 ? c : 6); };
    enum Item : int { kLevel, kPass, kCorner, kTolerance, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kLevel], GetText(3442, -39), 'I',
                  static_cast<float>(std::clamp(+g.SmoothLevel, 1, 200)), 1, 200, 3);
    SetDialogItem(items[kPass], GetText(3443, -39), 'A', choice(g.PassFractionChoice), 1, 10, 8);
    SetDialogItem(items[kCorner], GetText(3444, -39), 'A', choice(g.CornerThresholdChoice), 1, 10,
                  8);
    SetDialogItem(items[kTolerance], GetText(3445, -39), 'A', choice(g.ToleranceChoice), 1, 10, 8);
    for (int k : {kPass, kCorner, kTolerance}) SetChoiceList(items[k]);
    ParamDialogEx(GetText(3441, -39), items, kItemCount, Str255(""), 0, 0, 0);
    const bool confirmed = DialogEndCode(items) != EndCancel;
    if (confirmed) {
        // Reads the group again after the dialog, so that just these four fields are replaced in
        // what it holds now.
        g = ReadGroup<TScanSettings>();
        g.SmoothLevel = static_cast<int32_t>(std::lround(items[kLevel].value));
        g.PassFractionChoice = static_cast<int32_t>(std::lround(items[kPass].value));
        g.CornerThresholdChoice = static_cast<int32_t>(std::lround(items[kCorner].value));
        g.ToleranceChoice = static_cast<int32_t>(std::lround(items[kTolerance].value));
        WriteGroup(g);
    }
    // Limits a stored level that the dialog has not corrected: 500 becomes 200.
    level = static_cast<int16_t>(std::clamp(+g.SmoothLevel, 0, 200));
    MapSmoothTraceChoices(g.PassFractionChoice, g.CornerThresholdChoice, g.ToleranceChoice,
                          passFraction, cornerThreshold, toleranceDivisor);
    return confirmed;
}

// The smallest box around the zero point, the scanned picture and the work area. A bitmap 2000
// pixels wide at 0.1 per pixel reaches 200; with a work area up to 300 the box ends at 300.
TAreaRect TraceExtents() {
    const float p = ScanPixelSize();
    const TAreaRect& w = View.WorkArea;
    TAreaRect box{};
    box.lowerLeft = {0, std::min(0.0f, +w.lowerLeft.X), std::min(0.0f, +w.lowerLeft.Y)};
    box.upperRight = {0, std::max(p * static_cast<float>(ScanState.ScanWidth), +w.upperRight.X),
                      std::max(p * static_cast<float>(ScanState.ScanHeight), +w.upperRight.Y)};
    return box;
}

void ShowTraceExtents() {
    SetWorldWindow(TraceExtents());
    DrawPlateFrame(true);
}

// Expects the raw contours in kVekAR2 and builds the result in kVekAR1. Any pending or new error
// returns before the layer is touched, so even a replaced layer keeps its old content then.
void FinishTracedPaths(uint8_t minimumPoints, int16_t mode, bool replaceLayer) {
    if (PendingErrorCode > 0) return;
    // The pixel size in millimetres from the resolution in dots per inch: 254 gives 0.1. The limit
    // of 1 avoids a division by zero.
    float q = 25.4f / static_cast<float>(std::max(ScanState.ScanResolution, 1));
    const Str255 traced = WorkFile(kVekAR2), finished = WorkFile(kVekAR1);
    const int16_t colour = CurrentLayerColour();
    if (ScanState.ScanTraceOption == 0) {
        CopyVectorFileEx(traced.view(), finished.view(), 29, colour);
    } else {
        TScreenProgress progress;
        // Options 1 to 3 become smoothing modes 0 to 2; 4 and above all become 3. Option 0 would
        // wrap here, which is why it takes the other branch.
        const uint8_t smoothMode =
            static_cast<uint8_t>(std::min<uint8_t>(ScanState.ScanTraceOption, 4) - 1);
        if (!SmoothingSucceeded(SmoothTracedPaths(traced.view(), finished.view(), smoothMode,
                                                  minimumPoints, q, progress)))
            return;
    }
    TScreenProgress progress;
    if (ScanState.ScanRoundCorners == 'J') {
        // Rounding needs a separate output file; the rebuild then brings the contours back to
        // kVekAR1, where the next step expects them.
        const Str255 rounded = WorkFile(kVekAR3);
        ErrorCode e = RoundPathCorners(finished.view(), rounded.view(), -1, q / 3, progress);
        if (e == ErrorCode::None)
            e = RebuildPathCorners(rounded.view(), finished.view(), RebuildLines,
                                   2 * std::numbers::pi_v<float>, q / 3, 10000, progress);
        if (e != ErrorCode::None) {
            PutPendingError(e);
            return;
        }
    }
    // From here q is the thinning tolerance, so this must follow the corner steps, which use the
    // pixel size. At 254 dots per inch, options below 4 give 0.1 / 12 = 0.0083 and the others
    // 0.025.
    q = ScanState.ScanTraceOption < 4 ? q / 12 : q / 4;
    const ErrorCode e = OptimizePathPoints(finished.view(), minimumPoints, mode == 10 ? 1 : 0,
                                           colour, q, q, 2 * q * q, 0.001f, 0.001f, progress);
    if (e != ErrorCode::None) {
        PutPendingError(e);
        return;
    }
    PutIntoActiveLayer(finished.view(), replaceLayer);
}

// Runs one trace from display to layer. Without a bitmap it leaves an empty work file and stops.
void VectoriseImage(int16_t mode, bool replaceLayer) {
    WaitButtonsReleased();
    if (!ScanBitmapPresent()) {
        CreateEmptyFile(WorkFile(kScanBitmapFile).view());
        return;
    }
    // Without a trace option the edge trace is replaced by the smoothed one. Of the modes here,
    // only 11 can therefore reach FinishTracedPaths with option 0.
    if (mode == 10 && ScanState.ScanTraceOption == 0) mode = 13;
    // The smoothed trace asks for its settings before anything changes: a cancel leaves all.
    int16_t level = 40;
    // The same values as choice 6 of each list; they hold when a stored choice is out of range.
    float passFraction = 0.75f, cornerThreshold = 0.5f, divisor = 50;
    if (mode == 13 && !SmoothTraceDialog(level, passFraction, cornerThreshold, divisor)) return;

    // Taken after the last question and before anything can write to the layer, so a cancelled
    // dialog leaves no undo step.
    SaveUndoSnapshot(UndoActiveLayer);
    DrawViewBackground();
    ScanView.ScanViewBytes = (View.ViewPort[2] - View.ViewPort[0] + 1) / 8;
    ScanView.ScanViewRows = Win.ScreenMaxY + 1;
    // Zoom and top row are set before the bitmap is drawn, and TraceSetup reads them afterwards,
    // so that the traced lines lie over the picture.
    ScanView.ScanZoom = 1;
    ScanView.ScanTopRow = 0;
    PrepareScanLineBuffer(ScanView.ScanViewBytes * 8 - 1);
    ShowFullScanBitmap(ScanState.ScanWidth, ScanState.ScanHeight);
    ScanView.ScanLineBuffer.clear();
    WriteBackScanSettings();

    const float p = ScanPixelSize();
    TScreenProgress progress;
    TScreenTracePreview preview;
    SetDrawModeColour(13, CurrentLayerColour());
    if (mode == 10) {
        // The edge trace goes to kVekAR1 because its corners are rounded into kVekAR2, the file
        // FinishTracedPaths starts from.
        if (TraceSucceeded(TraceEdgeRuns(TraceSetup(kVekAR1, p), progress, preview))) {
            ShowTraceExtents();
            const ErrorCode e = RoundPathCorners(WorkFile(kVekAR1).view(), WorkFile(kVekAR2).view(),
                                                 -1, p, progress);
            if (e != ErrorCode::None)
                PutPendingError(e);
            else
                FinishTracedPaths(4, 10, replaceLayer);
        }
    } else if (mode == 11) {
        // Pixel paths skip the rounding and go straight to kVekAR2. They are traced as open paths
        // and pass a minimum of 2 points, against 4 for the outlines.
        if (TraceSucceeded(TracePixelPaths(TraceSetup(kVekAR2, p), true, progress, preview))) {
            ShowTraceExtents();
            FinishTracedPaths(2, 11, replaceLayer);
        }
    } else if (mode == 13) {
        // The thinning tolerance: a pixel of 0.1 with divisor 50 gives 0.002.
        const float t = p / divisor;
        // A quarter of a pixel for the corner rebuild, but at most 0.01: p = 0.02 gives 0.005,
        // while p = 0.1 would give 0.025 and is capped.
        const float r = std::min(p / 4, 0.01f);
        TSmoothTraceSettings s;
        s.MinPoints = 6;
        s.OutlineOffset = p / 2;
        s.Level = level;
        s.PassFraction = passFraction;
        s.CornerThreshold = cornerThreshold;
        s.RecordCapacity = 200000;
        const Str255 traced = WorkFile(kVekAR2), finished = WorkFile(kVekAR1);
        if (TraceSucceeded(TraceScanSmoothed(TraceSetup(kVekAR2, p), s, progress, preview))) {
            ErrorCode e = RebuildPathCorners(traced.view(), finished.view(), RebuildLines,
                                             2 * std::numbers::pi_v<float>, r, 10000, progress);
            if (e == ErrorCode::None) {
                ShowTraceExtents();
                e = OptimizePathPoints(finished.view(), 4, 1, CurrentLayerColour(), t, t, 2 * t * t,
                                       0.001f, 0.001f, progress);
            }
            if (e != ErrorCode::None) {
                PutPendingError(e);
            } else {
                PutIntoActiveLayer(finished.view(), replaceLayer);
                // Shown a second time because the first view was drawn before the layer received
                // the contours.
                ShowTraceExtents();
            }
        }
    }
    // Reached after success, failure and Esc alike, so the drawing mode set for the trace does not
    // outlast it.
    ResetDrawMode();
    RefreshCurrentLayerCount();
}

void VectoriseCommand(int16_t mode) {
    if (!ScanBitmapPresent()) {
        ShowInfo(GetText(42, -39));
        return;
    }
    bool replaceLayer = false;
    // An empty layer needs no question. Otherwise 1 appends, 2 replaces, and anything else stops
    // before a setting or the layer has changed.
    if (LayerRecordCountOf(LayerFiles.ActiveLayer) > 0) {
        const std::string text = GetText(2081, -39).str() + "\r\n" + GetText(2082, -39).str();
        int16_t choice = 0;
        ShowChoiceDialog(GetText(2080, -39), text, GetText(2083, -39), "OK", GetText(2084, -39),
                         "LOESCHEN", GetText(609, -39), "Abbruch", 1, 2, choice);
        if (choice != 1 && choice != 2) return;
        replaceLayer = choice == 2;
    }
    if (!VectoriseSettingsDialog()) return;
    VectoriseImage(mode, replaceLayer);
    Program.CurrentCommand = 9998;
}

// The parameters run offset before scale and Y before X, unlike the fields they fill. All four are
// floats, so the compiler does not notice swapped arguments.
void TraceSmoothedForReliefs(std::string_view outputFile, float offsetY, float offsetX,
                             float scaleY, float scaleX) {
    TScanTraceSetup setup;
    setup.Width = ScanState.ScanWidth;
    setup.Height = ScanState.ScanHeight;
    setup.BitmapPath = WorkFile(kScanBitmapFile).str();
    setup.SwapPath = WorkFile(kScanWorkBitmapFile).str();
    // Used as the caller gives it, without the WorkFile lookup applied to the two bitmap files.
    setup.OutputPath = std::string(outputFile);
    setup.ScaleX = scaleX;
    setup.ScaleY = scaleY;
    setup.OffsetX = offsetX;
    setup.OffsetY = offsetY;
    setup.TraceStyle = ScanState.ScanTraceStyle;
    setup.TraceOption = ScanState.ScanTraceOption;
    setup.FreeMemory = std::max<int64_t>(GetFreeMemoryBytes(), 0);
    TSmoothTraceSettings s;
    // Fixed settings in place of the dialog, so the stored choices have no effect on reliefs. The
    // corner threshold of 0.52 lies between choices 5 and 6.
    s.MinPoints = 6;
    s.OutlineOffset = scaleX / 2;
    s.Level = 40;
    s.PassFraction = 0.75f;
    s.CornerThreshold = 0.52f;
    s.RecordCapacity = 100000;
    TScreenProgress progress;
    TNoScanTracePreview preview;
    // The result is dropped on purpose: a failure reaches the caller through PendingErrorCode.
    TraceSucceeded(TraceScanSmoothed(setup, s, progress, preview));
}

} // namespace vumo
