// The commands of the relief scaling menu. The passes that rewrite the heights read the working
// relief from its undo copy "RELAR0.BAK" and write it anew; when a pass fails, the copy comes back.
#include "relief/core/ReliefScaleMenu.h"

#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefFilters.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefScale.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/WorkRelief.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// Bit masks for the value of GetMouseButtons.
constexpr uint8_t kLeft = 2, kRight = 4;

// A click strictly inside a button of the popup's title bar.
bool PointInButton(const TButtonRect& r, int x, int y) {
    // A rectangle still all zero, as the buttons are before the first draw, contains no point.
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

Str255 WorkName() {
    return WorkFile(kWorkReliefFile);
}
Str255 BackupName() {
    return WorkFile(kWorkReliefBackupFile);
}

// The repaired range is put into the header in memory only; it reaches the file when a caller
// writes that header. The user is told when a repair was made.
bool ReadWorkHeader(TReliefHeader& h) {
    if (!ReadReliefFileHeader(WorkName().view(), h)) return false;
    if (RepairReliefHeaderRange(h)) ShowInfo(GetText(697, -39) + " " + GetText(58, -39));
    return true;
}

void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

} // namespace

// ---- The working relief -------------------------------------------------------------------------

void ApplyReliefScale(char mode, float x, float y, float z) {
    TReliefHeader h{};
    if (!ReadWorkHeader(h)) return;
    // The undo step comes after the header could be read, so an unreadable relief leaves none, and
    // before the scaling, which rewrites the file in place for float heights.
    SaveReliefUndo();
    float factor = 1;
    // For int16 reliefs, and for float ones whose heights need no change, this write is what
    // carries the new scale into the file. After a failure the header is not written.
    if (ScaleReliefHeader(h, WorkName().view(), mode, x, y, z, factor) == TReliefKernelError::None)
        WriteWorkReliefHeader(h);
}

void SetWorkReliefHeight(float height) {
    TReliefHeader h{};
    if (!ReadWorkHeader(h)) return;
    // The heights keep their step numbers and only the size of a step changes: a range of 2000
    // steps set to 10 mm gives a Z step of 0.005.
    h.ZStep = ZStepForHeight(h, height);
    WriteWorkReliefHeader(h);
}

void ReduceWorkRelief(float factor) {
    // The undo step is taken while the relief still stands under its working name. The rename then
    // frees that name for the coarser relief, which is read from the backup.
    SaveReliefUndo();
    RenameWorkReliefToBackup();
    if (ResampleReliefFile(BackupName().view(), WorkName().view(), factor) !=
        TReliefKernelError::None) {
        // Nothing coarser could be made: the relief stays as it was.
        CopyFileBlocks(BackupName().view(), WorkName().view());
        return;
    }
    // Resampled heights need not reach the old highest and lowest, so the range is found anew. The
    // failure path above returns earlier, since the relief put back still fits its header.
    RescanReliefRange(WorkName().view());
}

namespace {

// The scaling dialog: the proportional switch and the three sizes; true when confirmed.
bool ScaleValuesPopup(bool mm, TPopupWindow popup, float (&v)[3]);

bool ScaleDialog(char mode, int caller, float (&v)[3]) {
    TExtentsPair e{};
    // The extents are fetched in both modes, so even the percentage dialog does not open when they
    // cannot be had; the values are then left alone.
    if (!GetWorkReliefExtents(e, Params.ReliefInvert != 0)) return false;
    const bool mm = mode == 'M';
    if (mm) {
        v[0] = e.Max.X - e.Min.X;
        v[1] = e.Max.Y - e.Min.Y;
        v[2] = e.Max.Z - e.Min.Z;
        // The Z span of an int16 relief as its steps give it, so that an untouched field keeps
        // the Z step.
        TReliefHeader h{};
        // 2000 steps of 0.005 show as 10 mm, and ZStepForHeight later divides that by the same
        // 2000 steps. Float reliefs have no such step and keep the span of the extents.
        if (ReadReliefFileHeader(WorkName().view(), h) && h.Kind != 10)
            v[2] = static_cast<float>(int32_t(h.MaxHeight) - h.MinHeight) * h.ZStep;
    } else {
        v[0] = v[1] = v[2] = 100;
    }
    TPopupWindow popup;
    // Caller 0 has the info panel open beside the dialog, so the popup gets a fixed place at the
    // left edge; for other callers it is centred, 280 by 112 pixels.
    if (caller == 0) {
        popup.x1 = 0, popup.y1 = 160, popup.x2 = 440, popup.y2 = 265;
    } else {
        int16_t cx = 0, cy = 0;
        GetScreenCentreCell(cx, cy); // pixels, on the cell grid
        popup.x1 = static_cast<int16_t>(cx - 140);
        popup.x2 = static_cast<int16_t>(popup.x1 + 280);
        popup.y1 = static_cast<int16_t>(cy - 56);
        popup.y2 = static_cast<int16_t>(popup.y1 + 112);
    }
    return ScaleValuesPopup(mm, popup, v);
}

// Runs the popup over four fields: field 0 is the proportional switch and fields 1 to 3 edit v[0]
// to v[2] directly. Each turn of the loop edits the current field, then the end code and the mouse
// buttons decide whether to repaint, close, or move to another field.
bool ScaleValuesPopup(bool mm, TPopupWindow popup, float (&v)[3]) {
    const float smallest = mm ? 0.1f : 1.0f, largest = 10000;
    const uint16_t labels[3] = {uint16_t(mm ? 1742 : 1745), uint16_t(mm ? 1743 : 1746),
                                uint16_t(mm ? 1744 : 1747)};
    // Cell rows are 16 pixels high, so a popup of 112 pixels counts 8 lines.
    popup.lineCount = static_cast<int16_t>((popup.y2 - popup.y1) / 16 + 1);
    char proportional = 'J';
    TChoiceOption options[6];
    YesNoOptions(options);
    TButtonRect ok{}, cancel{};
    int16_t firstRow = 0, column = 0;
    // The text cells are worked out from the popup at every draw, so that the fields follow it
    // after a drag. With y1 = 160 and x2 = 440 the first row is 191 / 16 + 1 = 12 and the value
    // column 432 / 8 - 12 = 42. The OK and cancel rectangles tested by the clicks are also handed
    // to the frame here.
    const auto draw = [&] {
        DrawDialogFrame(popup, GetText(mm ? 1748 : 1749, -39), false, ok, cancel);
        firstRow = static_cast<int16_t>((popup.y1 + 31) / 16 + 1);
        column = static_cast<int16_t>((popup.x2 - 8) / 8 - 12);
        const int16_t labelColumn = static_cast<int16_t>(popup.x1 / 8 + 2);
        WriteCellText(labelColumn, firstRow, GetText(1063, -29), 260, 274);
        TChoiceOption shown[6];
        YesNoOptions(shown);
        for (const TChoiceOption& o : shown)
            if (o.answer == proportional) DrawFieldNormal(column, firstRow, o.text);
        for (int i = 0; i < 3; ++i) {
            const int16_t row = static_cast<int16_t>(firstRow + 1 + i);
            WriteCellText(labelColumn, row, GetText(static_cast<int16_t>(labels[i]), -29), 260,
                          274);
            DrawFieldNormal(column, row, FormatFloat(8, 3, v[i]));
        }
    };
    OpenPopup(popup);
    draw();
    int field = 1;
    uint8_t end = 0;
    for (;;) {
        uint8_t code = EndGoOn;
        const int16_t row = static_cast<int16_t>(firstRow + field);
        if (field == 0) {
            EditYesNoField(proportional, options, column, row, code);
        } else {
            float& value = v[field - 1];
            // The edit overwrites the value in place, and the coupling needs the one before it to
            // form the ratio.
            const float old = value;
            EditFloatField(value, column, row, largest, smallest, 3, code);
            // Changing X from 100 to 50 also halves Y and Z, so the whole popup is drawn again and
            // not just the edited field. With the switch off the other two stay.
            if (value != old && proportional == 'J') {
                CoupleScaleValues(v, field - 1, old, smallest, largest);
                draw();
            }
        }
        // A cancel code that comes with ScreenState set is taken as a request to repaint, not as
        // the user's cancel: the state is cleared and editing goes on in the same field. This test
        // must stay ahead of the real cancel below.
        if (code == EndCancel && ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            draw();
            continue;
        }
        if (code == EndCancel || code == EndF1) {
            end = code == EndF1 ? 8 : 3;
            break;
        }
        const uint8_t buttons = GetMouseButtons();
        // An accept code with the left button down means that a click ended the edit. The position
        // is read before the wait for the release, so moving the mouse while the button is held
        // does not change what was hit.
        if (code == EndAccept && (buttons & kLeft)) {
            ReadMouse(Cursor.MouseX, Cursor.MouseY);
            const int x = Cursor.MouseX, y = Cursor.MouseY;
            WaitMouseRelease();
            if (PointInButton(cancel, x, y)) {
                end = 3;
                break;
            }
            if (PointInButton(ok, x, y)) {
                end = 8;
                break;
            }
            // Turns the pixel row into a field number. With firstRow 12, y = 215 gives 211 / 16 =
            // 13 and so field 1; rows outside 0 to 3 select nothing.
            const int clicked = (y - 4) / 16 - firstRow;
            if (x > popup.x1 && x < popup.x2 && clicked >= 0 && clicked <= 3) {
                field = clicked;
            } else if (x > popup.x1 && x < popup.x2 && y > popup.y1 && y < popup.y1 + 24) {
                DragPopup(popup);
                draw();
            }
            // Without this the accept code of a click would also move on to the next field below.
            continue;
        }
        if (buttons & kRight) {
            WaitMouseRelease();
            end = 3;
            break;
        }
        // Enter only steps to the next field and stops at the last one; the dialog is confirmed by
        // F1 or the OK button.
        if (code == EndAccept || code == EndDown) field = std::min(3, field + 1);
        if (code == EndUp) field = std::max(0, field - 1);
    }
    ClosePopup(popup);
    return end == 8;
}

// The value popup of the reductions: true with the value when accepted.
bool ValuePopup(uint16_t firstLine, float& value, float minimum, float maximum) {
    // Unlike the scaling popup this one holds a single field, so Enter accepts at once. The value
    // is edited in place between minimum and maximum.
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy); // pixels, on the cell grid
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(cx - 192);
    popup.x2 = static_cast<int16_t>(popup.x1 + 384);
    popup.y1 = static_cast<int16_t>(cy - 64);
    popup.y2 = static_cast<int16_t>(popup.y1 + 128);
    popup.lineCount = 9;
    TButtonRect ok{}, cancel{};
    const int16_t column = static_cast<int16_t>(popup.x1 / 8 + 2);
    const int16_t fieldRow = static_cast<int16_t>((popup.y1 + 24 + 54 + 16) / 16 + 1);
    const auto draw = [&] {
        DrawDialogFrame(popup, GetText(3940, -39), false, ok, cancel);
        const uint16_t lines[3] = {firstLine, 462, 461};
        const int16_t offsets[3] = {16, 32, 54};
        for (int i = 0; i < 3; ++i)
            WriteCellText(column, static_cast<int16_t>((popup.y1 + 24 + offsets[i]) / 16),
                          GetText(static_cast<int16_t>(lines[i]), -39), 260, 274);
        DrawFieldNormal(column, fieldRow, FormatFloat(8, 3, value));
    };
    OpenPopup(popup);
    draw();
    uint8_t end = 0;
    while (end == 0) {
        uint8_t code = EndGoOn;
        EditFloatField3(value, column, fieldRow, maximum, minimum, code);
        const uint8_t buttons = GetMouseButtons();
        // As in the scaling popup, a cancel code with ScreenState set only asks for a repaint.
        if (code == EndCancel && ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            draw();
            continue;
        }
        if (code == EndCancel || (buttons & kRight)) {
            end = 3;
        } else if (code == EndAccept && (buttons & kLeft)) {
            // The mouse branch comes before the plain accept, so a click outside the OK button
            // leaves the popup open instead of accepting the value.
            ReadMouse(Cursor.MouseX, Cursor.MouseY);
            const int x = Cursor.MouseX, y = Cursor.MouseY;
            WaitMouseRelease();
            if (PointInButton(cancel, x, y))
                end = 3;
            else if (PointInButton(ok, x, y))
                end = 2;
            else if (y > popup.y1 && y < popup.y1 + 24 && x > popup.x1 && x < popup.x2) {
                DragPopup(popup);
                draw();
            }
        } else if (code == EndAccept || code == EndF1) {
            end = 2;
        }
    }
    WaitMouseRelease();
    ClosePopup(popup);
    return end == 2;
}

void Reduce(float factor) {
    // The factor functions return 0 when there is nothing to reduce; leaving here keeps the
    // feature reliefs, the undo step and the picture untouched.
    if (factor <= 0) return;
    DeleteFeatureReliefFiles();
    ReduceWorkRelief(factor);
    RedrawFile(Str255(), kReliefView);
}

} // namespace

bool EditScalePercentages(int16_t x, int16_t y, float (&percent)[3]) {
    TPopupWindow popup;
    popup.x1 = x, popup.y1 = y;
    popup.x2 = static_cast<int16_t>(x + 440), popup.y2 = static_cast<int16_t>(y + 105);
    // Uses the size that the scaling dialog has for caller 0, placed by the caller and without
    // needing a working relief.
    return ScaleValuesPopup(false, popup, percent);
}

void ScaleReliefCommand(char mode, int caller) {
    // The info panel of the working relief stands beside the dialog when the workspace asks.
    if (caller == 0) ShowWorkReliefInfoPanel(0);
    float v[3] = {};
    const bool confirmed = ScaleDialog(mode, caller, v);
    // The panel is closed whether or not the dialog was confirmed, and before the relief it
    // describes is changed. The redraw below also runs after a cancel.
    if (caller == 0) CloseReliefInfoPanel();
    if (confirmed) ApplyReliefScale(mode, v[0], v[1], v[2]);
    RedrawWorkArea();
    WaitMouseRelease();
}

void QuantiseReliefSteps() {
    TReliefHeader h{};
    if (!ReadWorkHeader(h)) return;
    // The difference of highest and lowest step is both shown in the title and offered as the
    // number of levels.
    const float d = static_cast<float>(int32_t(h.MaxHeight) - h.MinHeight);
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(1345, -20), 'S', d, 1, 65535, 8, 0);
    ShowParamDialog(GetText(1344, -39) + " " + FormatFloat(1, 3, d), items, 1);
    if (DialogEndCode(items) == EndCancel) return;
    // Halves go to the even neighbour, so an entry of 2.5 asks for 2 levels.
    const auto levels = static_cast<int32_t>(RoundHalfEven(items[0].value));
    // Tested ahead of the undo step and the rename, so a flat relief or too few levels leaves the
    // files alone.
    if (d <= 0 || levels < 2) return;
    SaveReliefUndo();
    RenameWorkReliefToBackup();
    // The pass reads the backup and writes the working name. On any error the backup is copied,
    // not moved, so it remains in place as well.
    if (QuantiseReliefFile(BackupName().view(), WorkName().view(), levels) !=
        TReliefKernelError::None)
        CopyFileBlocks(BackupName().view(), WorkName().view());
    RedrawWorkArea();
}

void DoubleWorkRelief() {
    DeleteFeatureReliefFiles();
    SaveReliefUndo();
    RenameFileIfExists(WorkName().view(), BackupName().view());
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    // Any result but None brings the backup back under the working name, so the redraw below has a
    // relief to show either way.
    if (DoubleReliefResolution(BackupName().view(), WorkName().view(), progress) !=
        TReliefKernelError::None)
        CopyFileBlocks(BackupName().view(), WorkName().view());
    RedrawFile(Str255(), kReliefView);
}

void ReliefScaleMenu(int caller) {
    if (!IsReliefFileValid(WorkName().view())) {
        ShowErrorByNumber(42);
        return;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(1346, -39).view();
    menu.picture = Str255("ReliefSkalieren");
    menu.pictureWidth = 50;
    menu.pictureHeight = 40;
    ShortString<39> lines[11];
    lines[0] = GetText(2184, -20).view();
    lines[1] = GetText(2185, -20).view();
    menu.extraLines = &lines;
    // The order of the entries fixes the result numbers in the switch below: entry 0 returns as 1.
    // An entry added or moved here needs its case changed too. The two reductions share one key
    // and differ only in their text.
    const struct {
        int16_t text;
        const char* key;
    } entries[] = {{1216, "SkalierProz"}, {1754, "VerzerrenXYZ"}, {1218, "Reduzieren"},
                   {2146, "Reduzieren"},  {1219, "Stufen"},       {1975, "AuflVerdopp"}};
    int n = 0;
    for (const auto& e : entries) {
        menu.texts[n] = GetText(e.text, -20).view();
        menu.keys[n] = "1";
        menu.keys[n].Append(e.key);
        menu.states[n] = n == 0 ? 2 : 1;
        ++n;
    }
    ShowIconMenu(menu);
    WaitMouseRelease();
    switch (menu.result) {
    case 1:
        ScaleReliefCommand('S', caller);
        break;
    case 2:
        ScaleReliefCommand('M', caller);
        break;
    case 3: {
        // The popup starts at 100 percent, for which ReducePercentFactor gives 0, so accepting it
        // untouched changes nothing.
        float value = 100;
        if (ValuePopup(463, value, 1, 100)) Reduce(ReducePercentFactor(value));
        WaitMouseRelease();
        break;
    }
    case 4: {
        TReliefHeader h{};
        if (!ReadWorkHeader(h)) break;
        // The current X pitch is both the start value and the minimum, so the grid can only become
        // coarser. From 0.1 the limit is 10, a factor of 0.01; the one factor from X serves for
        // the whole relief.
        float value = h.PitchX;
        if (ValuePopup(2146, value, h.PitchX, 100 * h.PitchX))
            Reduce(ReducePitchFactor(h.PitchX, value));
        WaitMouseRelease();
        break;
    }
    case 5:
        QuantiseReliefSteps();
        break;
    case 6:
        DoubleWorkRelief();
        break;
    default:
        break;
    }
}

} // namespace vumo
