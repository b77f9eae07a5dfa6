/*
 * Runs the settings menus of the raster and dither engravings and holds the arithmetic that ties
 * tip width, pitch, level count and depth together. Each editor first brings its method number
 * into range, reads the relief's size, then loops: info panel, freshly built menu, one change,
 * until help-and-OK handling returns something other than 0. The raster editor works on a separate
 * cell record and copies it back at the end, while the dither editor changes the settings
 * directly. Neither stores anything in the parameter file, so a caller must do that on acceptance
 * and drop the changed settings on cancel.
 */
#include "relief/workspace/RasterSettingsMenus.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PictureServices.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefGenerator.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kStepperRow = 8;
constexpr int16_t kPopupWidth = 280, kPopupHeight = 208;
constexpr int16_t kRasterHelp = 1763, kDitherHelp = 1764;
constexpr int16_t kPictureMinBytes = 50;
constexpr char kPictureArchiveFile[] = "TLVBiPrg.DAT";

double TanDegrees(float angle) {
    return TanOrZero(angle * kPi / 180);
}

Str255 Number(float v, uint8_t decimals = 3) {
    return FormatFloat(0, decimals, v);
}

// The picture of a menu out of the picture archive into a work file; empty when the archive does
// not hold it.
Str255 MenuPicture(const char* picture) {
    // Both editors use this one work file for their picture and delete it when they finish.
    const Str255 file(WorkFile(kArchivePictureFile).view());
    if (!ExtractArchivePicture(Str255(kPictureArchiveFile), Str255(picture), file)) return Str255();
    // An unpacked file below 50 bytes is treated like a missing picture, and the menu then appears
    // without one.
    if (FileSizeBytes(file.view()) < kPictureMinBytes) return Str255();
    return file;
}

void PlaceMenu(TIconMenu& menu, const Str255& title) {
    InitIconMenuBox(menu);
    menu.x = ScreenLayout.GraphicArea.right;
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 160);
    menu.title = title.view();
}

void SetEntry(TIconMenu& menu, int i, const Str255& text, const char* key) {
    menu.texts[i] = text.view();
    menu.keys[i] = key;
}

// A stepper for one value; false when it was cancelled (the value then stays).
bool EditValue(const Str255& label, float& value, float lo, float hi, float step) {
    // The stepper works on a copy, so cancelling leaves the caller's value untouched. An accepted
    // value is clamped once more: 0.005 with a lower limit of 0.01 becomes 0.01.
    float v = value;
    uint8_t code = 0;
    StepperDialogFloat(label, kStepperRow, v, lo, hi, step, code);
    if (code == EndCancel) return false;
    value = std::clamp(v, lo, hi);
    return true;
}

// The same for a field of the settings record: the record is packed, so the field goes in and
// comes back by value rather than bound to a reference. The field's new value, or the one it had.
float SteppedField(const Str255& label, float value, float lo, float hi, float step) {
    // The result can be ignored: after a cancel the local value is still the one passed in, and
    // returning it leaves the field as it was.
    EditValue(label, value, lo, hi, step);
    return value;
}

// Opens the panel at the first Show and just redraws it after that. The destructor closes it, so
// the window goes away however the editor's block is left.
struct TInfoPopup {
    TPopupWindow popup;
    bool open = false;
    void Show(const Str255& title, const TRasterInfo& info) {
        if (!open) OpenRasterInfoPopup(popup, title);
        open = true;
        DrawRasterInfoPanel(popup, title, info);
    }
    ~TInfoPopup() {
        if (open) ClosePopup(popup);
    }
};

// The help and OK entries after the menu's values; the menu shown and its choice.
int ShowSettingsMenu(TIconMenu& menu, int values) {
    // The parameter values is the number of entries before these two. With 6 values, help is
    // reported as 7 and OK as 8; the editors subtract 6 again to get the 1 and 2 that
    // SettingsMenuEnd expects.
    SetEntry(menu, values, GetText(1154, -30), "HILFE_W");
    SetEntry(menu, values + 1, GetText(2040, -30), "OK");
    ShowIconMenu(menu);
    return menu.result;
}

} // namespace

// A result of 0 keeps the calling menu open after the help. Whatever is neither help nor OK
// cancels, including the negative number that arises when the menu reports 0.
uint8_t SettingsMenuEnd(int pastValues, int16_t helpTopic) {
    if (pastValues == 1) {
        Program.CurrentCommand = static_cast<uint16_t>(helpTopic);
        SharedDialogs.ShowHelpTopic(helpTopic);
        return 0;
    }
    return pastValues == 2 ? RasterMenuAccepted : RasterMenuCancelled;
}

// The level count is the square of pitch over twice the tip width: pitch 0.8 and tip 0.1 give 16.
// If a finer tip would exceed the highest count, the pitch shrinks, because the tip is the value
// the user has just set.
void RasterTipWidthChanged(TRasterCellEdit& c) {
    const double w2 = 2.0 * c.TipWidth;
    c.Levels = float(std::pow(c.Pitch / w2, 2));
    if (c.Levels > kRasterMostLevels) {
        c.Pitch = float(std::sqrt(double(kRasterMostLevels)) * w2);
        c.Levels = float(std::pow(c.Pitch / w2, 2));
    }
    // The count is not rounded to a whole number, so this gives back the same pitch apart from
    // float rounding.
    c.Pitch = float(2 * std::sqrt(double(c.Levels)) * c.TipWidth);
}

// The counterpart for an edited pitch: here the pitch is kept and the tip is widened when the
// count would exceed its limit. Both functions divide by the tip width, which the menu keeps at
// 0.01 or more.
void RasterPitchChanged(TRasterCellEdit& c) {
    c.Levels = float(std::pow(c.Pitch / (2.0 * c.TipWidth), 2));
    if (c.Levels > kRasterMostLevels) {
        c.TipWidth = float(c.Pitch / 2.0 / std::sqrt(double(kRasterMostLevels)));
        c.Levels = float(std::pow(c.Pitch / (2.0 * c.TipWidth), 2));
    }
    c.Pitch = float(2 * std::sqrt(double(c.Levels)) * c.TipWidth);
}

void CloseRasterCellEdit(TRasterCellEdit& c) {
    // The pitch must be at least four tip widths, which means at least 4 levels. Tip 0.2 with
    // pitch 0.5 ends as pitch 0.8. This is applied when the menu closes, not while the values are
    // being edited.
    if (c.Pitch < 4 * c.TipWidth) c.Pitch = 4 * c.TipWidth;
    c.Levels = float(std::pow(c.Pitch / (2.0 * c.TipWidth), 2));
}

// The depth at which a cutter has widened from its tip by pitch minus tip, taken on one flank.
// Pitch 1.1, tip 0.1 and 45 degrees give 1.0. A tangent of 0 yields depth 0 instead of a division
// by zero.
float RasterCellDepth(float pitch, float tipWidth, float angle) {
    const double t = TanDegrees(angle);
    return t == 0 ? 0.0f : float((pitch - tipWidth) / t);
}

// Both flanks widen the cut, hence the factor 2. Tip 0.1, 45 degrees and depth 0.2 give a width of
// 0.5.
float DitherCutWidth(float tipWidth, float angle, float depth) {
    return float(tipWidth + 2.0 * depth * TanDegrees(angle));
}

Str255 RasterMethodText(int method) {
    // The text numbers are not in ascending order: method 2 uses 1486 and method 3 uses 1485. A
    // method outside 1 to 4 gives an empty text.
    static constexpr int16_t kTexts[4] = {1484, 1486, 1485, 3488};
    if (method < 1 || method > 4) return Str255();
    return GetText(kTexts[method - 1], -39);
}

Str255 DitherMatrixText(int method) {
    static constexpr const char* kCounts[3] = {"  9p", " 16p", " 25p"};
    // The dither methods are numbered 8 to 10, so method 9 picks the second suffix, " 16p". Other
    // numbers give an empty text.
    if (method < 8 || method > 10) return Str255();
    return GetText(1260, -30) + kCounts[method - 8];
}

Str255 YesNoWord(uint8_t flag) {
    return GetText(flag ? 100 : 101, -10);
}

void OpenRasterInfoPopup(TPopupWindow& popup, const Str255& title) {
    popup = TPopupWindow{};
    // The panel sits at the top right of the screen. With ScreenMaxX 1919 it runs from 1638 to
    // 1918.
    popup.x2 = static_cast<int16_t>(Win.ScreenMaxX - 1);
    popup.x1 = static_cast<int16_t>(popup.x2 - kPopupWidth);
    popup.y1 = 0;
    popup.y2 = kPopupHeight;
    popup.lineCount = 13;
    OpenPopup(popup);
    HideMouseCursor();
    const TViewPortState viewPort = SaveViewPortState();
    // The panel's coordinates refer to the whole window, so the viewport is reset for drawing and
    // put back afterwards.
    ResetViewPort();
    DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2, title);
    RestoreViewPortState(viewPort);
}

void DrawRasterInfoPanel(const TPopupWindow& p, const Str255& title, const TRasterInfo& info) {
    HideMouseCursor();
    const TViewPortState viewPort = SaveViewPortState();
    ResetViewPort();
    DrawTitleBarStd(p.x1, p.y1, p.x2, p.y2, title);
    // Clears everything below the title strip, so that shorter texts leave no remains of the
    // previous ones.
    FillRectangleRgb(static_cast<int16_t>(p.x1 + 1), static_cast<int16_t>(p.y1 + 25),
                     static_cast<int16_t>(p.x2 - 1), static_cast<int16_t>(p.y2 - 1),
                     uint32_t(Scheme.UiColorPanel));
    SetDrawModeColour(13, 274);
    int row = 0;
    const auto line = [&](const Str255& label, const Str255& value) {
        const int16_t y = static_cast<int16_t>(p.y1 + 32 + 16 * row + 4);
        DrawTextSmall(static_cast<int16_t>(p.x1 + 8), y, label);
        // The value is aligned to the right, ending 272 pixels from the panel's left edge, which
        // leaves 8 of its 280 pixels free.
        DrawTextSmall(static_cast<int16_t>(p.x1 + 272 - TextWidthSmall(value)), y, value);
        ++row;
    };
    // A cell size of 0, below 0 or NaN gives counts of 0 and avoids the division. Otherwise whole
    // cells are counted: width 50 with cell 0.8 gives 62.
    const double cell = info.Cell > 0 ? info.Cell : 0;
    const int64_t across = cell > 0 ? Trunc(info.Width / cell) : 0;
    const int64_t down = cell > 0 ? Trunc(info.Height / cell) : 0;
    line(GetText(3486, -24) + " X [mm]:", FormatFloat(8, 3, info.Width));
    line(GetText(3486, -24) + " Y [mm]:", FormatFloat(8, 3, info.Height));
    line(GetText(2722, -30), FormatFloat(8, 3, info.Depth));
    line(GetText(3852, -28) + " X:", FormatFloat(8, 0, float(across)));
    line(GetText(3853, -28) + " Y:", FormatFloat(8, 0, float(down)));
    if (info.ShowProduct) line(GetText(3487, -30), FormatFloat(8, 0, float(across * down)));
    SetDrawModeColour(13, 1);
    // The four free lines start at a fixed height below the values, so they stay in place whether
    // or not the product line is shown.
    for (int i = 0; i < 4; ++i)
        DrawTextSmall(static_cast<int16_t>(p.x1 + 8), static_cast<int16_t>(p.y1 + 144 + 16 * i + 4),
                      info.Lines[i]);
    ResetDrawMode();
    RestoreViewPortState(viewPort);
}

uint8_t EditRasterSettings(TPhotoRasterParams& p) {
    SetArrowCursor();
    // Both engravings keep their method in this one field, so a number left by the dither menu (8
    // to 10) is replaced by 4 here.
    if (p.RasterMethod > 4 || p.RasterMethod < 1) p.RasterMethod = 4;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    TRasterInfo info;
    info.Width = float(h.Columns * double(h.PitchX));
    info.Height = float(h.Rows * double(h.PitchY));
    info.ShowProduct = true;
    // The settings hold the level count but not the pitch, so the pitch is worked out from it: 16
    // levels with tip 0.1 give 0.8.
    TRasterCellEdit c{p.TipWidth, float(std::sqrt(double(p.LevelCount)) * p.TipWidth * 2),
                      p.LevelCount};
    const Str255 picture = MenuPicture("Zembrolit1.gif");
    const Str255 title = GetText(440, -39);
    uint8_t result = 0;
    {
        // The popup belongs to this inner block and is closed before the picture file is deleted
        // and the cell values are copied back.
        TInfoPopup popup;
        while (result == 0) {
            // Recomputed on every round, so the panel follows each change of tip, pitch or flank
            // angle.
            info.Cell = c.Pitch;
            info.Depth = RasterCellDepth(c.Pitch, c.TipWidth, p.FlankAngle);
            for (int i = 0; i < 4; ++i) info.Lines[i] = GetText(int16_t(3489 + i), -39);
            popup.Show(title, info);
            TIconMenu menu;
            PlaceMenu(menu, title);
            if (picture.Length() > 0) SetIconMenuPicture(picture, 86, 113, menu);
            SetEntry(menu, 0, GetText(3508, -30) + Number(c.TipWidth), "_SPEZSPITZVERS");
            SetEntry(menu, 1, GetText(3509, -30) + Number(p.FlankAngle), "WERKZFWI");
            SetEntry(menu, 2, GetText(2905, -24) + " [mm]:" + Number(p.ToolOffset), "WERKZOFF");
            SetEntry(menu, 3, GetText(687, -20) + ":" + RasterMethodText(p.RasterMethod),
                     "_RASTVERFAHREN");
            SetEntry(menu, 4, GetText(441, -30) + Number(c.Pitch), "_BOHRMATRIX");
            SetEntry(menu, 5, GetText(471, -30) + ":" + Number(p.DepthCorrection), "RelRechtIntp");
            const int chosen = ShowSettingsMenu(menu, 6);
            switch (chosen) {
            case 1:
                // The dependent values are adjusted only after an accepted edit; a cancelled
                // stepper leaves all three as they were.
                if (EditValue(GetText(2902, -39), c.TipWidth, 0.01f, 1, 0.05f))
                    RasterTipWidthChanged(c);
                break;
            case 2:
                p.FlankAngle = SteppedField(GetText(2904, -39), p.FlankAngle, 1, 85, 5);
                break;
            case 3:
                p.ToolOffset = SteppedField(GetText(2905, -39), p.ToolOffset, 0, 100, 0.1f);
                break;
            case 4:
                // Steps through 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1.
                p.RasterMethod = uint16_t(p.RasterMethod % 4 + 1);
                break;
            case 5:
                if (EditValue(GetText(441, -39), c.Pitch, 0.1f, 50, 0.05f)) RasterPitchChanged(c);
                break;
            case 6:
                p.DepthCorrection = SteppedField(GetText(471, -39), p.DepthCorrection, -50, 50, 1);
                break;
            default:
                result = SettingsMenuEnd(chosen - 6, kRasterHelp);
                break;
            }
        }
    }
    DeleteFileIfExists(WorkFile(kArchivePictureFile).view());
    // This and the copying below also happen after a cancel, so it is the result that tells the
    // caller whether to keep the settings.
    CloseRasterCellEdit(c);
    p.TipWidth = c.TipWidth;
    p.LevelCount = c.Levels;
    return result;
}

uint8_t EditDitherSettings(TPhotoRasterParams& p) {
    SetArrowCursor();
    // A number left by the raster menu (1 to 4) in the shared method field becomes 9, the middle
    // matrix.
    if (p.RasterMethod < 8 || p.RasterMethod > 10) p.RasterMethod = 9;
    // A flank angle of 0 leaves the dots without a defined width and depth: the menu starts
    // from its smallest angle instead.
    if (!(p.FlankAngle >= 1)) p.FlankAngle = 1;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    TRasterInfo info;
    info.Width = float(h.Columns * double(h.PitchX));
    info.Height = float(h.Rows * double(h.PitchY));
    const Str255 picture = MenuPicture("DitherGrob0.gif");
    const Str255 title = GetText(1260, -39);
    uint8_t result = 0;
    {
        TInfoPopup popup;
        // The panel with the menu's four lines, or an entry's three before it is edited.
        const auto show = [&](int16_t a, int16_t b, int16_t cText, int16_t d = 0) {
            // The panel's cell is the width of a cut at full depth, so its counts tell how many
            // such cuts fit side by side across the relief.
            info.Cell = DitherCutWidth(p.TipWidth, p.FlankAngle, p.CutDepth);
            info.Depth = p.CutDepth;
            const int16_t texts[4] = {a, b, cText, d};
            // A text number of 0 leaves its line empty, as with the three-line hints.
            for (int i = 0; i < 4; ++i) info.Lines[i] = texts[i] ? GetText(texts[i], -39) : "";
            popup.Show(title, info);
        };
        while (result == 0) {
            show(3510, 3511, 3512, 3513);
            TIconMenu menu;
            PlaceMenu(menu, title);
            if (picture.Length() > 0) SetIconMenuPicture(picture, 86, 121, menu);
            SetEntry(menu, 0, GetText(3508, -30) + Number(p.TipWidth), "_SPEZSPITZVERS");
            SetEntry(menu, 1, GetText(3509, -30) + Number(p.FlankAngle), "WERKZFWI");
            SetEntry(menu, 2, GetText(2905, -24) + " [mm]:" + Number(p.ToolOffset), "WERKZOFF");
            SetEntry(menu, 3, GetText(2906, -24) + " [mm]:" + Number(p.CutDepth), "WerkzFEt");
            SetEntry(menu, 4, GetText(2140, -20) + " [-0,5..+0,5]:  " + Number(p.DitherDensity, 2),
                     "_DITHERDICHTE");
            SetEntry(menu, 5, GetText(3928, -20) + " [0..1]:  " + Number(p.DitherScatter),
                     "_DITHERSTREU");
            SetEntry(menu, 6, GetText(3365, -20) + " [-0,5..+0,5]:  " + Number(p.DitherBrightness),
                     "_DIHERHELL");
            SetEntry(menu, 7, GetText(1041, -20) + " [-0,5..+0,5]:  " + Number(p.Gradation),
                     "RelDZGraf");
            SetEntry(menu, 8, GetText(3929, -24) + ":  " + YesNoWord(p.InvertPicture),
                     "_GRAFINVERS");
            SetEntry(menu, 9, GetText(687, -20) + ":  " + DitherMatrixText(p.RasterMethod),
                     "_DITHERVERF");
            const int chosen = ShowSettingsMenu(menu, 10);
            switch (chosen) {
            case 1:
                // The first four entries put their own hint into the panel before the stepper
                // opens; the next round brings back the menu's lines.
                show(3493, 3494, 3495);
                p.TipWidth = SteppedField(GetText(2902, -39), p.TipWidth, 0.01f, 1, 0.05f);
                break;
            case 2:
                show(3496, 3514, 3515);
                p.FlankAngle = SteppedField(GetText(2904, -39), p.FlankAngle, 1, 85, 5);
                break;
            case 3:
                show(3499, 3500, 3501);
                p.ToolOffset = SteppedField(GetText(2905, -39), p.ToolOffset, 0, 100, 0.1f);
                break;
            case 4:
                show(3516, 3517, 3518);
                p.CutDepth = SteppedField(GetText(2906, -39), p.CutDepth, 0, 10, 0.05f);
                break;
            case 5:
                p.DitherDensity = SteppedField(GetText(2140, -24) + " [+/-0,5]", p.DitherDensity,
                                               -0.5f, 0.5f, 0.05f);
                break;
            case 6:
                p.DitherScatter =
                    SteppedField(GetText(3928, -24) + " [0..1]", p.DitherScatter, 0, 1, 0.05f);
                break;
            case 7:
                p.DitherBrightness = SteppedField(GetText(3365, -24) + " [+/-0,5]",
                                                  p.DitherBrightness, -0.5f, 0.5f, 0.05f);
                break;
            case 8:
                p.Gradation =
                    SteppedField(GetText(1041, -24) + " [+/-0,5]", p.Gradation, -0.5f, 0.5f, 0.05f);
                break;
            case 9:
                p.InvertPicture = p.InvertPicture ? 0 : 1;
                break;
            case 10:
                // Cycles through 8, 9 and 10 and then starts again at 8.
                p.RasterMethod = uint16_t(p.RasterMethod >= 10 ? 8 : p.RasterMethod + 1);
                break;
            default:
                // Ten values come first, so help (11) is passed on as 1 and OK (12) as 2.
                result = SettingsMenuEnd(chosen - 10, kDitherHelp);
                break;
            }
        }
    }
    DeleteFileIfExists(WorkFile(kArchivePictureFile).view());
    return result;
}

} // namespace vumo
