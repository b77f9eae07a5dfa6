/*
 * Turns a height picked on the working relief into contour lines, and also writes level curves and
 * mesh lines from that relief. The two contour commands share one path: pick a height, adjust
 * level and growth in ContourLevelPicker, then slice, widen and trace in TraceSliceIntoClipboard.
 * The slope command does this on a slope relief that stands in for the working relief for a while,
 * so its file renames must be undone at the end. Params.ReliefInvert decides whether heights shown
 * to the user include the relief's ZOffset, while the slice takes them with it.
 */
#include "relief/core/ReliefContourMenus.h"

#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefContours.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefLimitMenus.h"
#include "relief/core/ReliefSlicing.h"
#include "relief/core/ReliefUndo.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ScanSettingsFile.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// The level curves' dialog.
constexpr int16_t kLevelCurvesTitle = 5428, kLevelCountLabel = 5453;

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

Str255 File(const char* name) {
    return WorkFile(name);
}

// Decides whether ZOffset is part of the heights picked and shown; callers must add it themselves
// before slicing when this is false.
bool HeightsAbsolute() {
    return Params.ReliefInvert != 0;
}

// The slice of the working relief (or its slope relief) at an absolute height in mm, grown by the
// dilation passes, traced into the element clipboard.
void TraceSliceIntoClipboard(const TReliefHeader& h, int16_t contourType, float level,
                             float growth) {
    LoadScanSettings();
    // Set after the settings are loaded, so that the load cannot replace these two values.
    ScanState.ScanTraceStyle = 2;
    ScanState.ScanTraceOption = 2;
    if (SliceReliefToBitmap(WorkReliefName().view(), File(kScanBitmapFile).view(), true, -level) ==
        1) {
        // The slice is widened in the bitmap before the trace, so the traced outline already
        // contains the growth. The passes follow from the growth in mm and the pixel pitch.
        DilateReliefSlice(SliceGrowthPasses(growth, h.PitchX));
        TraceReliefBitmap(h, contourType, File(kVekArZw).view(), h.OriginX - h.PitchX,
                          h.OriginY - 2 * h.PitchY);
        CreateEmptyFile(File(kVekAR1).view());
    }
    // Runs whether or not the slice succeeded, so no bitmap from this command is left for a later
    // one.
    CreateEmptyFile(File(kScanBitmapFile).view());
}

} // namespace

void ReliefContoursMenu() {
    if (!WorkReliefValid()) return;
    const int entry = ChooseIconMenuEntry(
        Text(1471), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 32),
        {{Text(336, 8), nullptr}, {Text(337, 8), nullptr}, {Str255("level curves"), nullptr}}, 1);
    WaitMouseRelease();
    // Entries count from 1 in the order of the list above; any other answer runs nothing.
    if (entry == 1) ReliefLevelContour(0);
    if (entry == 2) ReliefSlopeContour(0);
    if (entry == 3) ReliefLevelCurvesDialog();
}

void ReliefLevelContour(int16_t contourType) {
    int16_t height = 0, grey = 0;
    // The pick keeps an undo step.
    if (!PickReliefHeight(height, grey, false, HeightsAbsolute())) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const float offset = HeightsAbsolute() ? h.ZOffset : 0.0f;
    // One step above the picked height: height 499 with a step of 0.01 mm gives 5 mm. With a
    // ZOffset of 2 mm the absolute mode starts at 7 mm; the relative mode shows 5 mm and gets the
    // 2 mm added after the picker, so both slice at the same place.
    float level = float(height + 1) * h.ZStep + offset, growth = 0;
    TExtentsPair range{};
    GetWorkReliefExtents(range, HeightsAbsolute());
    uint8_t end = 0;
    ContourLevelPicker(level, growth, h, end, range.Min.Z, range.Max.Z);
    // The slice works with absolute heights.
    if (!HeightsAbsolute()) level += h.ZOffset;
    if (end != 3) TraceSliceIntoClipboard(h, contourType, level, growth);
    // Also needed after a cancel, because the picker has drawn its height threshold over the view.
    DrawWorkRelief();
}

void ReliefSlopeContour(int16_t contourType) {
    const uint8_t absolute = Params.ReliefInvert;
    // The slope relief is handled in absolute heights throughout, so the level needs no correction
    // before the slice. The user's setting is put back at the end.
    Params.ReliefInvert = 1;
    const Str255 work = WorkReliefName(), kept = File(kRelief2File);
    // A file left under the kept name would stand in the way of the rename.
    DeleteFileIfExists(kept.view());
    // From here to the last rename the real relief exists only under the kept name, so this
    // function must not return early in between.
    RenameFileIfExists(work.view(), kept.view());
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    if (ReliefSlopeRelief(kept.view(), work.view(), SlopeSteepest, progress) ==
        TReliefKernelError::None) {
        DrawWorkRelief();
        int16_t height = 0, grey = 0;
        TReliefHeader h{};
        if (PickReliefHeight(height, grey, false, true) && ReadWorkReliefHeader(h)) {
            // The growth starts at one pixel here, where the plain level contour starts at 0.
            float level = float(height + 1) * h.ZStep + h.ZOffset, growth = h.PitchX;
            TExtentsPair range{};
            GetWorkReliefExtents(range, true);
            uint8_t end = 0;
            ContourLevelPicker(level, growth, h, end, range.Min.Z, range.Max.Z);
            if (end != 3) TraceSliceIntoClipboard(h, contourType, level, growth);
        }
    }
    // Restored before the last redraw, so that the relief is shown again in the user's mode.
    Params.ReliefInvert = absolute;
    DrawCommandBar();
    // The working relief comes back whatever became of its slope relief.
    DeleteFileIfExists(work.view());
    RenameFileIfExists(kept.view(), work.view());
    DrawWorkRelief();
}

void ReliefLevelCurvesDialog() {
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(kLevelCountLabel, -39), 'I', 10, 2, 50, 5, 0);
    ParamDialogNoDim(GetText(kLevelCurvesTitle, -39), items, 1, Str255(), 0, 0, 0);
    if (DialogEndCode(items) == EndCancel) return;
    // The field's value is a floating-point number, so it is rounded to a whole count.
    ReliefLevelCurves(Round32(items[0].value));
}

void ReliefLevelCurves(int count) {
    // The names are held in local strings because the file list is built from views of them, which
    // must stay valid until the curves are written.
    const Str255 relief = WorkReliefName(), output = File(kVekArZw), bitmap = File(kScanBitmapFile),
                 swap = File(kScanWorkBitmapFile), level = File(kVekAR3), work1 = File(kVekAR1),
                 work2 = File(kVekAR2);
    const TLevelCurveFiles files{relief.view(), output.view(), bitmap.view(), swap.view(),
                                 level.view(),  work1.view(),  work2.view()};
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TScanTraceError e = WriteReliefLevelCurves(files, count, HeightsAbsolute(), progress);
    // The result is reported first, and the view is redrawn whatever it was.
    PutReliefTraceError(e);
    DrawWorkRelief();
}

void ContourLevelPicker(float& level, float& growth, const TReliefHeader& h, uint8_t& endCode,
                        float lowest, float highest) {
    // std::clamp below needs a lower limit that is not above the upper one.
    highest = std::max(highest, lowest);
    SetArrowCursor();
    TPopupWindow outer;
    outer.x1 = Wrap16(Win.ScreenMaxX - 176);
    outer.x2 = Win.ScreenMaxX;
    outer.y1 = 80;
    outer.y2 = 255;
    // Rounded up to whole lines of 16 pixels: a height of 175 gives 11.
    outer.lineCount = Wrap16((outer.y2 - outer.y1 + 15) / 16);
    // Growth first, then the level, as the two sliders stand in the popup.
    TStepperBox boxes[2];
    const float minimum[2] = {0, lowest}, maximum[2] = {10 * h.PitchX, highest};
    // The level moves in fiftieths of the range, so 0 to 5 mm gives steps of 0.1 mm. A flat relief
    // would give a step of 0, hence the fixed 0.001.
    const float step[2] = {h.PitchX, highest > lowest ? (highest - lowest) / 50 : 0.001f};
    float values[2] = {std::clamp(growth, 0.0f, 10 * h.PitchX), std::clamp(level, lowest, highest)};
    const Str255 captions[2] = {Text(1735, 20), Text(1736, 20)};
    TButtonRect ok, cancel;
    // Rebuilds the whole popup from values, so it can be called again after the screen was
    // disturbed without losing what the user has set.
    auto draw = [&] {
        HideMouseCursor();
        DrawTitleBar(outer.x1, outer.y1, outer.x2, outer.y2, Text(851, 15), 2);
        cancel = TButtonRect{1, Wrap16(outer.x2 - 26), Wrap16(outer.y1 + 4), Wrap16(outer.x2 - 3),
                             Wrap16(outer.y1 + 26)};
        ok = cancel;
        ok.x1 = Wrap16(ok.x1 - 22), ok.x2 = Wrap16(ok.x2 - 22);
        DrawEmptyFaceButton(cancel, "Abbruch");
        DrawEmptyFaceButton(ok, "OK");
        for (int k = 0; k < 2; ++k) {
            TStepperBox& b = boxes[k];
            b.value = values[k];
            b.minimum = minimum[k], b.maximum = maximum[k], b.step = step[k], b.decimals = 3;
            b.entryText.SetLength(0);
            LayoutStepperBox(Wrap16(Win.ScreenMaxX / 8), Wrap16(outer.y1 / 16 + 2 + 4 * k),
                             captions[k], b);
            b.hasNumberField = 0;
            b.cancelButton = cancel, b.okButton = ok;
            DrawStepperValue(b);
        }
        ShowLevelRange(lowest, highest);
    };
    ClearKeyBuffer();
    HideMouseCursor();
    OpenPopup(outer);
    draw();
    DrawReliefHeightThreshold(values[1]);
    WaitMouseRelease();
    // Cleared after the popup is drawn, so that only later changes make the loop draw it again.
    ScreenFrame.ScreenState = 0;
    uint8_t end = 0;
    while (end == 0) {
        // The two boxes take turns until one of them reports an end.
        for (int k = 0; k < 2 && end == 0; ++k) {
            TStepperBox& b = boxes[k];
            RunStepperBox(b, k == 1);
            // A value is taken over only when no typed text is pending. Only the level redraws the
            // threshold, since growth does not change it.
            if (b.entryText.Length() == 0 && b.value != values[k]) {
                values[k] = b.value;
                if (k == 1) DrawReliefHeightThreshold(values[1]);
                // A value typed and ended with Enter goes on; only the OK button ends.
                if (b.result == 2 && !ClickedInRect(ok)) b.result = 0;
            }
            // Other results are ignored and the loop goes on.
            if (b.result == EndCancel || b.result == 2) end = b.result;
        }
        if (ScreenFrame.ScreenState != 0) {
            draw();
            ScreenFrame.ScreenState = 0;
        }
    }
    ClosePopup(outer);
    endCode = end;
    // On a cancel the caller's level and growth stay as they were, so endCode must be checked
    // before they are used.
    if (end == 2) growth = values[0], level = values[1];
}

bool ReliefToMeshLines(std::string_view output, float zFactor, float spacing) {
    TReliefGrid grid;
    // A relief that cannot be loaded and one with a float grid both give false before anything is
    // written.
    if (LoadAnyReliefGrid(WorkReliefName().view(), grid) != TReliefLoadError::None ||
        IsFloatGrid(grid.Header))
        return false;
    return SaveRecords(output, ReliefMeshLines(grid, zFactor, spacing), false);
}

} // namespace vumo
