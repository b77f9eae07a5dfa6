/*
 * Saves the working relief, whole or in part. For a part, the relief is backed up, the part is cut
 * from the backup into the work file, the ordinary save command runs on that, and the backup is
 * renamed back. The part is the box around the data, a rectangle set in a dialog, or the inside of
 * contours. The rectangle is held in mm at the grid points and converted only for display and
 * editing. Contours travel through the selection file, with Drawing.MarkActive telling whether a
 * selection exists.
 */
#include "relief/core/ReliefSaveMenu.h"

#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "state/HScreenLayout.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// The save menu's title and its four entries.
constexpr int16_t kSaveMenuTitle = 5410, kSaveMenuFirst = 5411;

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

// The working relief moved aside, the box cut out of it and saved, and the whole relief put back
// whatever happened in between.
void SaveCutOutBox(const TGridIndexBox& box) {
    // The backup has to exist first, because the cut reads from it and writes under the work name.
    BackupWorkRelief();
    if (CutOutReliefRect(WorkReliefBackupName().str(), WorkReliefName().str(), box, true, false) ==
        TReliefKernelError::None) {
        RedrawWorkArea();
        SaveReliefCommand();
    }
    // Runs after a failed cut as well. It replaces the cut-out under the work name, so the save
    // command must have finished with the file by now.
    RenameFileIfExists(WorkReliefBackupName().str(), WorkReliefName().str());
    RedrawWorkArea();
}

// The contours of the parking file the user picks, one after the other (Shift adds), until the
// right button; true when a selection exists.
bool SelectCutOutContours() {
    const Str255 parking = WorkFile(kVekArZw);
    // The body is empty because each call adds its pick to the selection itself; only the end of
    // picking stops the loop.
    while (SelectInteractively(parking, 0) != PickNoClick) {
    }
    return Drawing.MarkActive != 0;
}

} // namespace

void ReliefSaveMenu() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(kSaveMenuTitle, -39).view();
    static constexpr const char* kKeys[] = {"1_RELIEF32", "1_OHNERAND32", "1_RELAUSZUG32",
                                            "1_AUSZKONT32"};
    // Texts, keys and the cases below share one order: entry i has text 5411 + i and returns i +
    // 1.
    for (int i = 0; i < 4; ++i) {
        menu.texts[i] = GetText(int16_t(kSaveMenuFirst + i), -39).view();
        menu.keys[i] = kKeys[i];
        menu.states[i] = i == 0 ? 2 : 1;
    }
    menu.iconSize = 32;
    RunIconMenuBox(menu, 36, 0, 0, 0);
    WaitMouseRelease();
    switch (menu.result) {
    case 1:
        SaveReliefCommand();
        break;
    case 2:
        SaveReliefWithoutBorder();
        break;
    case 3:
        ReliefCutOutCommand();
        break;
    case 4:
        ExportReliefInFrame();
        break;
    default:
        break;
    }
}

bool FindReliefDataBox(std::string_view fileName, TGridIndexBox& box) {
    TReliefGrid grid;
    // Reset before loading, so that an early return does not leave the caller's old values in the
    // box. Float grids are refused here, which means that saving without a border does nothing for
    // them.
    box = {0, 0, -1, -1};
    if (LoadAnyReliefGrid(fileName, grid) != TReliefLoadError::None || IsFloatGrid(grid.Header))
        return false;
    return FindReliefGridDataBox(grid, box);
}

void SaveReliefWithoutBorder() {
    if (!WorkReliefValid()) return;
    TGridIndexBox box;
    // A relief of zeros only holds no data: nothing is cut out or saved.
    if (!FindReliefDataBox(WorkReliefName().str(), box)) return;
    SaveCutOutBox(box);
}

// ---- The cut-out rectangle ----------------------------------------------------------------------

TCutOutRect CutOutRectInUnit(const TCutOutRect& r, int unit, const TReliefHeader& h) {
    // Unit 0 is mm at the outer grid points, unit 1 mm at the outer edges of the cells, half a
    // pitch further out, and unit 2 the point's number counted from the origin. With an origin of
    // 10 and a pitch of 0.5, the points 12 to 20 become 11.75 to 20.25 in unit 1 and 4 to 20 in
    // unit 2.
    switch (unit) {
    case 1:
        return {r.X0 - h.PitchX / 2, r.Y0 - h.PitchY / 2, r.X1 + h.PitchX / 2, r.Y1 + h.PitchY / 2};
    case 2:
        return {(r.X0 - h.OriginX) / h.PitchX, (r.Y0 - h.OriginY) / h.PitchY,
                (r.X1 - h.OriginX) / h.PitchX, (r.Y1 - h.OriginY) / h.PitchY};
    default:
        return r;
    }
}

// The inverse of CutOutRectInUnit, so the unit must be the one the values were made with: 11.75 in
// unit 1 goes back to 12, and 4 in unit 2 to 4 * 0.5 + 10 = 12.
TCutOutRect CutOutRectAtPoints(const TCutOutRect& r, int unit, const TReliefHeader& h) {
    switch (unit) {
    case 1:
        return {r.X0 + h.PitchX / 2, r.Y0 + h.PitchY / 2, r.X1 - h.PitchX / 2, r.Y1 - h.PitchY / 2};
    case 2:
        return {r.X0 * h.PitchX + h.OriginX, r.Y0 * h.PitchY + h.OriginY,
                r.X1 * h.PitchX + h.OriginX, r.Y1 * h.PitchY + h.OriginY};
    default:
        return r;
    }
}

TGridIndexBox CutOutBox(const TCutOutRect& inUnit, int unit, const TReliefHeader& h) {
    // The index box is worked out from positions at the grid points, so the values leave their
    // unit first.
    const TCutOutRect p = CutOutRectAtPoints(inUnit, unit, h);
    return GridBoxInside(h, TExtentsPairH2R{{0, p.X0, p.Y0}, {0, p.X1, p.Y1}});
}

namespace {

// The rectangle at the grid points held within the relief, its corners at least one pitch apart.
void HoldCutOutRect(TCutOutRect& r, const TReliefHeader& h) {
    // The lower left corner is held first, as the limits of the other corner depend on it. With
    // points from 0 to 100 and a pitch of 1, an X0 of 150 becomes 99 and X1 then 100. An X1 left
    // of X0 is raised to X0 plus one pitch, not swapped. The inner max and min matter for a relief
    // of one column or row, where clamp would otherwise get a lower limit above its upper one.
    const float x = h.OriginX, y = h.OriginY, px = h.PitchX, py = h.PitchY;
    const float right = x + float(h.Columns - 1) * px;
    const float top = y + float(h.Rows - 1) * py;
    r.X0 = std::clamp(r.X0, x, std::max(right - px, x));
    r.Y0 = std::clamp(r.Y0, y, std::max(top - py, y));
    r.X1 = std::clamp(r.X1, std::min(r.X0 + px, right), right);
    r.Y1 = std::clamp(r.Y1, std::min(r.Y0 + py, top), top);
}

Str255 UnitName(int unit) {
    return unit == 0 ? Text(3332) : unit == 1 ? Text(3333) : Str255("Pix.");
}

std::string Shown(float v, int unit) {
    // Grid numbers are whole, but after conversion through mm they may be slightly off, so they
    // are rounded.
    return unit == 2 ? std::to_string(std::lround(v)) : FormatFixed(v, 3);
}

void DrawCutOutRect(const TCutOutRect& r) {
    DrawInputRectangle(TH2RRecord{0, r.X0, r.Y0}, TH2RRecord{0, r.X1, r.Y1});
}

void ShowCutOutStatus(const TReliefHeader& h, int unit) {
    // The last point lies Columns - 1 pitches from the first, so in unit 2 a relief of 200 columns
    // is shown as 0 to 199.
    const TCutOutRect whole =
        CutOutRectInUnit({h.OriginX, h.OriginY, h.OriginX + float(h.Columns - 1) * h.PitchX,
                          h.OriginY + float(h.Rows - 1) * h.PitchY},
                         unit, h);
    const char* suffix = unit == 2 ? " Pix." : " mm";
    std::string line = std::string(Text(959).view()) + "  ";
    const float values[4] = {whole.X0, whole.Y0, whole.X1, whole.Y1};
    for (int i = 0; i < 4; ++i)
        line += std::string(Text(int16_t(3328 + i)).view()) + ": " + Shown(values[i], unit) +
                suffix + (i < 3 ? "  " : "");
    ShowPrompt(Str255(line));
}

// One value of the dialog edited in a stepper box: entries 2 (width) to 7 (y1).
void EditCutOutValue(int entry, const TReliefHeader& h, int unit, TCutOutRect& atPoints) {
    const TCutOutRect shown = CutOutRectInUnit(atPoints, unit, h);
    const bool grid = unit == 2;
    // One pitch expressed in the shown unit, which is 1 when grid numbers are edited.
    const float px = grid ? 1 : h.PitchX, py = grid ? 1 : h.PitchY;
    const TCutOutRect whole =
        CutOutRectInUnit({h.OriginX, h.OriginY, h.OriginX + float(h.Columns - 1) * h.PitchX,
                          h.OriginY + float(h.Rows - 1) * h.PitchY},
                         unit, h);
    // Width and height step by two pitches because the change is shared between both sides, so
    // each side moves by one whole pitch.
    float value = 0, low = 0, high = 0, step = entry <= 3 ? 2 * (entry == 2 ? px : py) : 0;
    switch (entry) {
    case 2:
        value = shown.X1 - shown.X0, low = px, high = whole.X1 - whole.X0;
        break;
    case 3:
        value = shown.Y1 - shown.Y0, low = py, high = whole.Y1 - whole.Y0;
        break;
    // A corner value can go no nearer than one pitch to the opposite corner and no further than
    // the relief's own edge.
    case 4:
        value = shown.X0, low = whole.X0, high = shown.X1 - px, step = px;
        break;
    case 5:
        value = shown.Y0, low = whole.Y0, high = shown.Y1 - py, step = py;
        break;
    case 6:
        value = shown.X1, low = shown.X0 + px, high = whole.X1, step = px;
        break;
    default:
        value = shown.Y1, low = shown.Y0 + py, high = whole.Y1, step = py;
        break;
    }
    static constexpr int16_t kLabels[] = {3334, 3335, 3328, 3329, 3330, 3331};
    // The labels start at entry 2, so this may be called only with 2 to 7; the dialog handles 1, 8
    // and 9 itself.
    const Str255 title = Text(kLabels[entry - 2], 20) + " " + UnitName(unit);
    uint8_t result = 0;
    // With few points the upper limit can fall below the lower one, and both the stepper and the
    // clamp after it need an ordered range.
    high = std::max(high, low);
    StepperDialog(title, static_cast<int16_t>(Win.ScreenMaxX / 8 - 22), 6, false, value, low, high,
                  step, grid ? 0 : 3, result);
    // Leaves the rectangle exactly as it was, without a round trip through the unit.
    if (result == 3) return;
    value = std::clamp(value, low, high);
    TCutOutRect r = shown;
    switch (entry) {
    case 2: {
        // The rectangle grows or shrinks about its middle: 10 to 20 set to a width of 14 becomes 8
        // to 22.
        const float grow = (value - (r.X1 - r.X0)) / 2;
        r.X0 -= grow, r.X1 += grow;
        break;
    }
    case 3: {
        const float grow = (value - (r.Y1 - r.Y0)) / 2;
        r.Y0 -= grow, r.Y1 += grow;
        break;
    }
    case 4:
        r.X0 = value;
        break;
    case 5:
        r.Y0 = value;
        break;
    case 6:
        r.X1 = value;
        break;
    default:
        r.Y1 = value;
        break;
    }
    atPoints = CutOutRectAtPoints(r, unit, h);
    // Growth past an edge is cut off there and not moved to the other side. In grid numbers, 0 to
    // 10 set to a width of 14 becomes -2 to 12 and is held at 0 to 12.
    HoldCutOutRect(atPoints, h);
}

} // namespace

bool ReliefCutOutDialog(const TReliefHeader& h, TCutOutRect& atPoints,
                        TReliefCutOutSettings& settings) {
    // Stored settings may hold other values, and the unit and region kind choose branches and
    // texts below.
    settings.Unit = int16_t(std::clamp<int>(settings.Unit, 0, 2));
    settings.RegionKind = settings.RegionKind == 1 ? 1 : 0;
    // The corners come from the mouse and may lie outside the relief, so they are held before
    // being shown for the first time.
    HoldCutOutRect(atPoints, h);
    for (;;) {
        const int unit = settings.Unit;
        const TCutOutRect shown = CutOutRectInUnit(atPoints, unit, h);
        ShowCutOutStatus(h, unit);
        // Grid numbers are not drawing coordinates, so in unit 2 the rectangle is drawn at its
        // grid points in mm.
        DrawCutOutRect(CutOutRectInUnit(atPoints, unit == 1 ? 1 : 0, h));
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(Win.ScreenMaxX);
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 32);
        menu.title = Text(3336).view();
        // In grid numbers the size counts points and not the gaps between them: 4 to 20 is shown
        // as 17.
        const float width = shown.X1 - shown.X0 + (unit == 2 ? 1.0f : 0.0f);
        const float height = shown.Y1 - shown.Y0 + (unit == 2 ? 1.0f : 0.0f);
        const std::string entries[9] = {
            std::string(Text(959).view()) + ": " +
                std::string(Text(settings.RegionKind == 0 ? 1278 : 1279).view()),
            std::string(Text(3334).view()) + ": " + Shown(width, unit),
            std::string(Text(3335).view()) + ": " + Shown(height, unit),
            "x0 " + std::string(Text(3328).view()) + ": " + Shown(shown.X0, unit),
            "y0 " + std::string(Text(3329).view()) + ": " + Shown(shown.Y0, unit),
            "x1 " + std::string(Text(3330).view()) + ": " + Shown(shown.X1, unit),
            "y1 " + std::string(Text(3331).view()) + ": " + Shown(shown.Y1, unit),
            std::string(Text(3337).view()) + ": " + std::string(UnitName(unit).view()),
            std::string(Text(1108).view())};
        static constexpr const char* kKeys[9] = {
            "_RELAUSZGRENZE", "_RELAUSZBREITE", "_RELAUSZHOEHE", "_RELAUSZX0", "_RELAUSZY0",
            "_RELAUSZX1",     "_RELAUSZY1",     "Parameter",     "SpeichUnter"};
        for (int i = 0; i < 9; ++i) {
            menu.texts[i] = entries[i];
            menu.keys[i] = kKeys[i];
            menu.states[i] = i == 0 ? 2 : 1;
        }
        ShowIconMenu(menu);
        WaitMouseRelease();
        // The same arguments as before the menu, ahead of anything that changes the unit or the
        // rectangle.
        DrawCutOutRect(CutOutRectInUnit(atPoints, unit == 1 ? 1 : 0, h));
        const int entry = menu.result;
        if (entry == 9) return true;
        // Leaving the menu without an entry cancels. The settings may have changed by then, but
        // the caller stores them only after a true return.
        if (entry < 1 || entry > 9) return false;
        if (entry == 1)
            settings.RegionKind = int16_t(1 - settings.RegionKind);
        else if (entry == 8)
            settings.Unit = int16_t((settings.Unit + 1) % 3);
        else
            EditCutOutValue(entry, h, unit, atPoints);
    }
}

void ReliefCutOutCommand() {
    if (!WorkReliefValid()) return;
    TH2RRecord corners[2];
    uint8_t accepted = 0;
    InputPointByMouse(corners, accepted);
    if (!accepted) {
        DrawCommandBar();
        return;
    }
    DrawInputRectangle(corners[0], corners[1]);
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    TReliefCutOutSettings settings = ReadGroup<TReliefCutOutSettings>();
    TCutOutRect rect{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
    if (!ReliefCutOutDialog(h, rect, settings)) {
        RedrawWorkArea();
        DrawCommandBar();
        return;
    }
    WriteGroup(settings);
    if (settings.RegionKind == 0) {
        // Unit 0, since the dialog hands the rectangle back at the grid points whatever unit was
        // shown.
        SaveCutOutBox(CutOutBox(rect, 0, h));
    } else {
        // The rectangle becomes the selection: a selection the user had goes back first.
        MergeSelectionInto(WorkFile(kVekArZw));
        // Five records for four corners: the last repeats the first point and so closes the
        // contour.
        const TVectorRecord contour[5] = {{11, rect.X0, rect.Y0, 0},
                                          {10, rect.X1, rect.Y0, 0},
                                          {10, rect.X1, rect.Y1, 0},
                                          {10, rect.X0, rect.Y1, 0},
                                          {10, rect.X0, rect.Y0, 0}};
        if (WriteSelectionFile(SelectionFileName().view(), contour, 5)) {
            // Set only once the selection file was written. The selection is dropped after the cut
            // whether or not that worked.
            Drawing.MarkActive = 1;
            CutOutReliefInContours(true);
            DropSelection();
        }
    }
    DrawCommandBar();
}

void ExportReliefInFrame() {
    if (!WorkReliefValid()) return;
    if (!SelectCutOutContours()) return;
    CutOutReliefInContours(true);
    // By now the whole relief is back under its work name, so the redraw shows it again and not
    // the cut-out.
    RedrawFile(Str255(), kReliefView);
    // The contours go back where they were taken from; the selection is used up either way.
    CopyVectorFileEx(SelectionFileName().view(), WorkFile(kVekArZw).view(), CopyDraw, 11);
    DropSelection();
}

void CutOutReliefInContours(bool save) {
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    // An unreadable selection ends the command before the backup is made, so the working relief is
    // untouched.
    if (ReadSelectionWithBounds(SelectionFileName().view(), records, bounds) !=
        TGeneratorInputError::None)
        return;
    BackupWorkRelief();
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TReliefKernelError e =
        CutOutReliefRegion(WorkReliefBackupName().str(), WorkReliefName().str(), records.data(),
                           int32_t(records.size()), true, bounds, progress);
    // With save the cut is temporary, and the whole relief returns after success, failure or
    // cancelling. Without it a successful cut stays as the working relief and the backup is left
    // in place; the backup is restored only when the cut failed or was cancelled.
    if (save) {
        if (e == TReliefKernelError::None) {
            // Cleared before the redraw, so that the selection no longer counts as active while
            // the cut-out is shown and saved.
            Drawing.MarkActive = 0;
            RedrawFile(Str255(), kReliefView);
            SaveReliefCommand();
        }
        RenameFileIfExists(WorkReliefBackupName().str(), WorkReliefName().str());
    } else if (e == TReliefKernelError::None) {
        Drawing.MarkActive = 0;
    } else {
        RestoreWorkReliefBackup();
    }
}

} // namespace vumo
