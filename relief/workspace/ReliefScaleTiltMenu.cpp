/*
 * Runs the icon menu that picks one operation for a relief (scaling, reducing, mirroring, turning
 * or tilting) and stores it with its values in a settings group. One copy of the settings passes
 * through the whole menu: each round shows it, an entry selects its operation, and the editors for
 * scale, reduction and tilt change its values. It is written when the last entry applies it; a
 * cancel drops it. The tilt dialog works on a small copy of the relief. The full working relief is
 * tilted on applying, and only when the menu came from the workspace.
 */
#include "relief/workspace/ReliefScaleTiltMenu.h"

#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefScaleMenu.h"
#include "relief/core/ReliefTilt.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "state/FrameAreas.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// The menu's title, the texts before its values and the tilt dialog's texts.
constexpr int16_t kMenuTitle = 5436, kScaleText = 5437, kReduceText = 5438, kTiltText = 5439;
constexpr int16_t kTiltTitle = 5444, kAngleXText = 5445, kAngleYText = 5446;

constexpr int16_t kReliefView = 7;
// These codes are what the settings store as Operation, so they must agree with the codes in
// kEntries.
constexpr uint8_t kOperationScale = 1, kOperationReduce = 3, kOperationTilt = 11;
constexpr float kTiltLimitDegrees = 90;

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

std::string Number(float x) {
    return FormatFloat(0, 3, x).str();
}

struct TMenuEntry {
    const char* key;
    uint8_t operation; // 0: the entry that applies
};
// In the order of the menu: entry n is element n - 1, and BuildMenu's texts follow the same order.
// Inserting a line here shifts the entry numbers tested in ScaleMirrorTiltRelief.
constexpr TMenuEntry kEntries[10] = {
    {"SkalierProz", kOperationScale},
    {"Reduzieren", kOperationReduce},
    {"TeModZe", 5},
    {"TeModMi", 6},
    {"SpiegelnZ", 7},
    {"SpiegelnZ", 8},
    {"drehep90", 9},
    {"drehem90", 10},
    {"_VTR_NEIGUNG", kOperationTilt},
    {"VERZERRENXYZ", 0},
};

void BuildMenu(TIconMenu& menu, const TScaleTiltSettings& s, bool fromWorkspace) {
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + kGeneratorMenuTop);
    menu.title = Text(kMenuTitle, 39).view();
    // Factors are stored as fractions and shown in percent, 0.5 as 50; the tilt angles are shown
    // as stored.
    const Str255 texts[10] = {
        Str255(Text(kScaleText, 20).str() + Number(s.ScaleX * 100) + ", " + Number(s.ScaleY * 100) +
               ", " + Number(s.ScaleZ * 100)),
        Str255(Text(kReduceText, 20).str() + Number(s.ReduceXY * 100)),
        Text(785, 20),
        Text(786, 20),
        Text(1210, 20),
        Text(2454, 20),
        Str255(Text(784, 20).str() + " +90\xB0"),
        Str255(Text(784, 20).str() + " -90\xB0"),
        Str255(Text(kTiltText, 20).str() + Number(s.TiltX) + ", " + Number(s.TiltY)),
        fromWorkspace ? Text(1950, 20) : Text(787, 20),
    };
    for (int i = 0; i < 10; ++i) {
        menu.texts[i] = texts[i].view().substr(0, 49);
        menu.keys[i] = kEntries[i].key;
        // The applying entry has a state of its own, tested first; of the others, the one matching
        // the stored operation gets 1 and the rest 2.
        menu.states[i] = kEntries[i].operation == 0             ? 33
                         : kEntries[i].operation == s.Operation ? 1
                                                                : 2;
    }
}

// The scale editor over the stored factors, in percent.
void EditScale(TScaleTiltSettings& s) {
    // Edits a copy in percent, so a cancelled editor leaves the stored factors as they were.
    float percent[3] = {s.ScaleX * 100, s.ScaleY * 100, s.ScaleZ * 100};
    // On the 8 x 16 cell grid, so that the editor's rows fit its height.
    const TAreaRecord& view = ScreenLayout.GraphicArea;
    if (!EditScalePercentages(static_cast<int16_t>(view.left / 8 * 8),
                              static_cast<int16_t>(view.top / 16 * 16), percent))
        return;
    s.ScaleX = percent[0] / 100, s.ScaleY = percent[1] / 100, s.ScaleZ = percent[2] / 100;
}

} // namespace

bool EditReduceFactor(float& share) {
    TPopupWindow popup;
    popup.x1 = 0, popup.y1 = 0, popup.x2 = 416, popup.y2 = 95;
    // Lines of 16 pixels: 95 / 16 + 1 = 6.
    popup.lineCount = static_cast<int16_t>((popup.y2 - popup.y1) / 16 + 1);
    OpenPopup(popup);
    FillRectangleRgb(popup.x1, popup.y1, popup.x2, popup.y2, ColourCodeToRgb(274));
    SetPenColour(260);
    DrawFrame(popup.x1, popup.y1, popup.x2, popup.y2);
    for (int16_t line = 0; line < 3; ++line)
        WriteCellText(1, static_cast<int16_t>(line + 1), Text(static_cast<int16_t>(461 + line)),
                      260, 274);
    // Starts at 100 percent each time; the factor stored earlier is not offered.
    float value = 100;
    uint8_t end = EndGoOn;
    EditFloatField3(value, 41, 3, 100, 1, end);
    ClosePopup(popup);
    if (end == EndCancel) return false;
    // The sign is dropped: both 50 and -50 give 0.5. On a cancel the caller's variable is not
    // written.
    share = std::fabs(value) / 100;
    return true;
}

// Computes the tilted relief into a grid first; if that fails, EndReliefGenerator is not reached.
// The caller redraws only on true.
bool TiltWorkRelief(float angleX, float angleY) {
    TGeneratorGrid grid;
    TScreenProgress progress;
    if (TiltReliefFileToGrid(WorkFile(kWorkReliefFile).view(), angleX, angleY, grid, progress) !=
        TReliefKernelError::None)
        return false;
    const TGeneratorEnd end =
        EndReliefGenerator(grid, 0, kLogicCopy, WorkGeneratorFiles(), progress);
    return end.Combine.Error == TCombineError::None;
}

// Changes nothing but the two angles in the settings, and those only when the dialog is accepted;
// the working relief is just read.
void TiltReliefPreview(TScaleTiltSettings& s) {
    const Str255 work = WorkFile(kWorkReliefFile), copy = WorkFile(kRelief1File);
    TReliefHeader header{};
    if (!ReadReliefFileHeader(work.view(), header)) return;
    // The dialog lies over the right panel; the copy is small enough for it.
    const int16_t left =
        std::max<int16_t>(ScreenLayout.SidePanelLeft, Wrap16(Win.ScreenMaxX - 190));
    // The width left for the picture inside the frame: with the panel starting 190 pixels before
    // the right edge this is 191 - 8 = 183, the same as the preview panel below.
    const float factor = TiltPreviewFactor(header, Win.ScreenMaxX + 1 - left - 8);
    if (factor < 1)
        ResampleReliefFile(work.view(), copy.view(), factor);
    else
        CopyFileBlocks(work.view(), copy.view());
    TReliefGrid source, preview;
    // Checked before the popup opens, so this return has no window to close.
    if (LoadAnyReliefGrid(copy.view(), source) != TReliefLoadError::None ||
        IsFloatGrid(source.Header))
        return;
    ClearProgressBar();

    TPopupWindow popup;
    popup.x1 = left;
    popup.x2 = Win.ScreenMaxX;
    popup.y1 = Wrap16(FrameAreas.SidePanelArea.top + 86);
    popup.y2 = Wrap16(std::min<int32_t>(popup.y1 + 190 + source.Header.Rows, Win.ScreenMaxY));
    // Rounds up to whole lines: a height of 390 gives 405 / 16 = 25.
    popup.lineCount = Wrap16((popup.y2 - popup.y1 + 15) / 16);
    TStepperBox boxes[2];
    const Str255 captions[2] = {Text(kAngleXText, 20), Text(kAngleYText, 20)};
    float angles[2] = {std::clamp(s.TiltX, -kTiltLimitDegrees, kTiltLimitDegrees),
                       std::clamp(s.TiltY, -kTiltLimitDegrees, kTiltLimitDegrees)};
    TButtonRect ok, cancel;
    // Text rows are 16 pixels high: a top edge at 150 gives row 12. The steppers stand at rows 12
    // and 16, and the picture starts at row 20.
    const int16_t firstRow = Wrap16((popup.y1 + 48) / 16);
    const TAreaRecord panel{0, Wrap16(popup.x1 + 4), Wrap16(16 * (firstRow + 8)),
                            Wrap16(popup.x2 - 4), Wrap16(popup.y2 - 4)};
    auto drawPreview = [&] {
        TNoProgress quiet;
        // Tilts the unchanged source each time, so repeated changes of the angles do not pile up
        // rounding losses.
        TiltPreviewGrid(source, preview, angles[0], angles[1], quiet);
        FillRectangleRgb(panel.left, panel.top, panel.right, panel.bottom, ColourCodeToRgb(274));
        DrawGridPreview(preview, panel);
    };
    auto draw = [&] {
        HideMouseCursor();
        DrawTitleBar(popup.x1, popup.y1, popup.x2, popup.y2, Text(kTiltTitle, 39), 2);
        ResetDrawMode();
        cancel = TButtonRect{1, Wrap16(popup.x2 - 26), Wrap16(popup.y1 + 4), Wrap16(popup.x2 - 3),
                             Wrap16(popup.y1 + 26)};
        ok = cancel;
        ok.x1 = Wrap16(ok.x1 - 22), ok.x2 = Wrap16(ok.x2 - 22);
        DrawEmptyFaceButton(cancel, "Abbruch");
        DrawEmptyFaceButton(ok, "OK");
        for (int k = 0; k < 2; ++k) {
            TStepperBox& b = boxes[k];
            b.value = angles[k];
            b.minimum = -kTiltLimitDegrees, b.maximum = kTiltLimitDegrees;
            b.step = 1, b.decimals = 1;
            b.entryText.SetLength(0);
            LayoutStepperBox(Wrap16(Win.ScreenMaxX / 8), Wrap16(firstRow + 4 * k), captions[k], b);
            // Cleared after LayoutStepperBox, so a value set by the layout does not remain.
            b.hasNumberField = 0;
            b.cancelButton = cancel, b.okButton = ok;
            DrawStepperValue(b);
        }
        drawPreview();
    };
    ClearKeyBuffer();
    OpenPopup(popup);
    draw();
    WaitMouseRelease();
    // From here a value other than 0 asks for a full redraw; the loop draws again and clears it.
    ScreenFrame.ScreenState = 0;
    uint8_t end = 0;
    while (end == 0) {
        // The two boxes are served in turn, so either can be used without choosing it first; a
        // result from the first skips the second.
        for (int k = 0; k < 2 && end == 0; ++k) {
            TStepperBox& b = boxes[k];
            RunStepperBox(b, false);
            // While the entry still holds text the value is not taken over, so the picture changes
            // with finished numbers.
            if (b.entryText.Length() == 0 && b.value != angles[k]) {
                angles[k] = std::clamp(b.value, -kTiltLimitDegrees, kTiltLimitDegrees);
                drawPreview();
                if (b.result == EndAccept && !ClickedInRect(ok)) b.result = 0; // Enter goes on
            }
            if (b.result != 0) end = b.result == EndCancel ? EndCancel : EndAccept;
        }
        if (ScreenFrame.ScreenState != 0) {
            draw();
            ScreenFrame.ScreenState = 0;
        }
    }
    ClosePopup(popup);
    if (end == EndCancel) return;
    // Takes the final values from the boxes, because an entry ended by OK may not have passed
    // through the loop's update. Values that are not finite are skipped, since clamp would let a
    // NaN through.
    for (int k = 0; k < 2; ++k)
        if (std::isfinite(boxes[k].value))
            angles[k] = std::clamp(boxes[k].value, -kTiltLimitDegrees, kTiltLimitDegrees);
    s.TiltX = angles[0], s.TiltY = angles[1];
}

void ScaleMirrorTiltRelief(uint8_t fromWorkspace) {
    TScaleTiltSettings s = ReadGroup<TScaleTiltSettings>();
    s.Reserved = 0;
    const bool workspace = fromWorkspace == 1;
    // The check for a working relief concerns the workspace alone; otherwise the menu just edits
    // settings.
    if (!workspace || CheckWorkReliefPresent()) {
        for (;;) {
            TIconMenu menu;
            BuildMenu(menu, s, workspace);
            ShowGeneratorMenu(menu);
            WaitMouseRelease();
            const int entry = menu.result;
            if (entry < 1 || entry > 10) break; // cancelled: nothing is written
            if (entry == 10) {
                // From the workspace the tilt is carried out here; for the other operations this
                // step just stores the settings. They are also stored when the tilt fails, but
                // then nothing is redrawn.
                if (workspace && s.Operation == kOperationTilt && TiltWorkRelief(s.TiltX, s.TiltY))
                    RedrawFile(Str255(), kReliefView);
                WriteGroup(s);
                break;
            }
            // The operation is selected before its editor opens, so it stays selected even if the
            // editor is cancelled and the old values remain.
            s.Operation = kEntries[entry - 1].operation;
            if (entry == 1) {
                EditScale(s);
            } else if (entry == 2) {
                float share = 0;
                if (EditReduceFactor(share)) s.ReduceXY = share;
            } else if (entry == 9) {
                TiltReliefPreview(s);
            }
        }
    }
    // Runs after a cancelled menu and after a failed relief check as well, not just after a tilt.
    if (workspace) WarnReliefRangeFull();
}

} // namespace vumo
