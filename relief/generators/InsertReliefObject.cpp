// The insert relief generator as a relief object: a relief file, or a picture made into one, laid
// onto the working relief by a placement that the user drags, types or enters while its outline
// and ten contour lines follow in the CAD view; its re-edit and its recompute. The relief itself
// is placed by the engines of InsertRelief.h on a work copy of the chosen file.
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "platform/HTrack.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefScale.h"
#include "relief/core/ReliefSlicing.h"
#include "relief/core/ReliefUndo.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/machining/ReducedRelief.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vumo {

namespace {

// These folder groups and file classes go to the file chooser in pairs: 13 and 13 for reliefs, 10
// and 15 for pictures.
constexpr int16_t kReliefFolderGroup = 13, kPictureFolderGroup = 10;
constexpr uint8_t kReliefFileClass = 13, kPictureFileClass = 15, kOpenFile = 0;
// The first state is given to the ordinary menu entries, the second only to entry 12, which
// confirms the placement.
constexpr int16_t kEntryState = 257, kOkState = 33;
constexpr TColourCode kObjectColour = 13, kHighlightColour = 274, kMarkerColour = 12;
constexpr int kMarker = -1; // the view marker of the position point (no digit)
constexpr double kPi = 3.14159265358979323846;
// The value is a bit: GetMouseButtons returns a mask and RunPlacementMouseMode tests it with an
// and, so this button confirms a drag even if another one is down as well.
constexpr uint8_t kLeftButton = 2;

// The values equal the entry numbers of the menu in RunZReferenceMenu, which casts the chosen
// entry straight to this type. Reordering one without the other would select the wrong reference.
enum TZReference : int16_t { ZRefLowest = 1, ZRefZero = 2, ZRefHighest = 3 };

// Everything the placement dialog works on.
struct TPlacementDialog {
    // The placement being edited. The mouse modes, the stepper and the numeric dialog change it
    // live, and the caller's copy is replaced only after a confirmation.
    TReliefPlacement P;
    TReliefLogic Logic = 4;
    Str255 Source;    // the chosen file, as the user knows it
    // Mirroring rewrites this file in place, so the preview, the thumbnail and the final
    // calculation all read heights that are already mirrored.
    std::string Work; // its work copy
    // False for a re-edit, which stores the changed placement but does not calculate the relief in
    // this dialog.
    bool Creating = true;
    // The relief's extents with its origin at zero, before scaling and rotation. They are read
    // again whenever the work copy has been mirrored.
    TExtentsPair Extents{};
    std::vector<TVectorRecord> Preview; // the contour lines in the relief's own coordinates
    // The points as they were last drawn. Erasing needs exactly these points, so the list may
    // change only while OutlineShown is false.
    std::vector<TVectorRecord> Outline;
    bool OutlineShown = false;
    // This only drives the menu entry and its dialog. It is not stored with the object, so each
    // dialog starts at the zero reference again.
    int16_t ZReference = ZRefZero;
    TPopupWindow Box;
};

Str255 Text(int16_t n) {
    return GetText(n, -39);
}

Str255 Number(float v) {
    return FormatFloat(0, 3, v);
}

// The file's name without folder and extension.
Str255 BareName(const Str255& file) {
    Str255 name;
    PathPartQ(file.view(), 'N', name);
    // A path without a name part is returned whole, so that the title still shows something.
    return name.Empty() ? file : name;
}

// ---- The outline in the view ---------------------------------------------------------------

void DrawOutlineXor(const std::vector<TVectorRecord>& outline) {
    HideMouseCursor();
    // The lines are drawn by exclusive or, so a second pass over the same points brings the old
    // pixels back. That is how the outline is taken off without redrawing the view.
    SetDrawModeColour(7, 15);
    for (const TVectorRecord& r : outline) {
        if (r.Op == OpMove)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }
    // Without this, whatever is drawn next would also be combined with the screen instead of
    // covering it.
    ResetDrawMode();
}

// The check for an unchanged state is essential: since showing and hiding are the same drawing, a
// second call to show would erase the outline, and a second call to hide would leave one on the
// screen.
void ShowOutline(TPlacementDialog& d, bool shown) {
    if (d.OutlineShown == shown) return;
    DrawOutlineXor(d.Outline);
    d.OutlineShown = shown;
}

// The size of one screen pixel in drawing units: a scale of 4 pixels per mm gives 0.25. A view
// without a valid scale gives 0 instead of a division by zero.
float PixelInMm() {
    return View.ViewScaleX > 0 ? 1.0f / View.ViewScaleX : 0.0f;
}

// The outline changed: the old one is taken off the screen and the new one drawn.
void RedrawOutline(TPlacementDialog& d) {
    // The order matters. The marker goes first, then the old outline is erased with its old
    // points, and only then is the list replaced. The marker is not plotted again here, so callers
    // do that once the changes are finished.
    RestoreViewMarker(kMarker);
    ShowOutline(d, false);
    d.Outline = BuildPlacementOutline(d.P, d.Extents, d.Preview, PixelInMm());
    ShowOutline(d, true);
}

void PlotMarker(const TPlacementDialog& d) {
    PlotViewMarker(TH2RRecord{OpLine, d.P.Position.X, d.P.Position.Y}, kMarkerColour, kMarker, 0);
}

// ---- The preview contour lines ---------------------------------------------------------------

// Ten levels of the work copy traced into "VekAR2.TMP" and kept in memory; a large relief is
// traced on a reduced copy so that the preview stays near 250,000 points.
void BuildReliefLevelPreview(TPlacementDialog& d) {
    d.Preview.clear();
    const Str255 lines = WorkFile(kVekAR2), level = WorkFile(kVekAR3);
    // The file is emptied before anything can fail, so an unreadable work copy leaves no lines of
    // an earlier relief behind.
    CreateEmptyFileQ(lines.view());
    TReliefHeader h;
    if (!ReadReliefFileHeader(d.Work, h)) return;
    std::string relief = d.Work;
    const Str255 reduced = WorkFile(kRelief2BackupFile);
    // The product is formed in 64 bits, because rows times columns of a large relief could exceed
    // 32 bits.
    const int64_t points = int64_t(h.Rows) * h.Columns;
    bool madeReduced = false;
    if (points > 250000) {
        // The factor applies to rows and columns alike. 2,000,000 points give 8; 300,000 would
        // give 1 and are raised to 2, since 1 would reduce nothing; from 12,500,000 points on it
        // stays at 50.
        const int32_t k = std::clamp<int32_t>(int32_t(points / 250000), 2, 50);
        TNoProgress quiet;
        if (ReduceReliefFile(d.Work, reduced.view(), k, k, quiet) == TReliefKernelError::None &&
            ReadReliefFileHeader(reduced.view(), h)) {
            // From here on the header describes the reduced file, which the slicing needs. If the
            // reduction fails, the tracing simply uses the full work copy.
            relief = reduced.str();
            madeReduced = true;
        }
    }
    // The levels below are divided from the lowest and highest height, so the range has to be put
    // right first.
    RepairReliefHeaderRange(h);
    std::vector<TVectorRecord> all, one;
    // The cap is tested before each level, not within one, so the total may pass it by the lines
    // of the last level traced.
    for (int k = 1; k <= 10 && all.size() < size_t(kPlacementPreviewCap); ++k) {
        // The levels are spaced evenly above the lowest height, and the tenth lies on the highest.
        // With heights 0 to 1000, a Z step of 0.01 and no offset, level 3 is 300 steps or 3 mm.
        const double steps = h.MinHeight + double(h.MaxHeight - h.MinHeight) / 10 * k;
        const float mm = float(steps * h.ZStep + h.ZOffset);
        SliceReliefFileToContours(relief, level.view(), h, mm);
        one.clear();
        LoadRecords(level.view(), one);
        all.insert(all.end(), one.begin(), one.end());
    }
    // The level file and the reduced copy were only needed inside the loop and are cleared away
    // here; the work copy itself is never deleted by this function.
    CreateEmptyFileQ(level.view());
    if (madeReduced) DeleteFileIfExistsQ(reduced.view());
    // The file has to be written before the list is moved into the dialog, because the move leaves
    // the local list without its records.
    WriteSelectionFile(lines.view(), all.data(), int32_t(all.size()));
    d.Preview = std::move(all);
}

// ---- The info box ---------------------------------------------------------------------------

// A grey picture of the relief file inside the rectangle, highest white, empty points black.
void DrawReliefThumbnail(std::string_view file, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    TReliefGrid r;
    // An unreadable or empty relief draws nothing, and the rectangle keeps the background it had.
    if (!ReadReliefFile(file, r) || r.Rows.empty() || r.Header.Columns == 0) return;
    const TReliefHeader& h = r.Header;
    // A row of columns spans one interval fewer than it has points. At least one interval is
    // assumed, so that a single column or row does not give a zero size to divide by.
    const double w = double(h.PitchX) * std::max(1, h.Columns - 1);
    const double t = double(h.PitchY) * std::max(1, h.Rows - 1);
    // The smaller of the two scales keeps the proportions. A relief of 100 x 50 mm in a square of
    // 200 pixels has scales 2 and 4, becomes 200 x 100 pixels and is centred with 50 pixels free
    // above and below.
    const double scale = std::min((x2 - x1) / w, (y2 - y1) / t);
    const int pw = std::max(1, int(w * scale)), ph = std::max(1, int(t * scale));
    const int left = x1 + (x2 - x1 - pw) / 2, top = y1 + (y2 - y1 - ph) / 2;
    // A flat relief has no height range; using 1 avoids a division by zero and paints it in the
    // darkest grey.
    const double span = std::max(1, h.MaxHeight - h.MinHeight);
    HideMouseCursor();
    for (int py = 0; py < ph; ++py) {
        // Each pixel takes one point of the relief without averaging. The limit to the last row,
        // and to the last column below, guards the index against rounding.
        const size_t row = std::min(r.Rows.size() - 1, size_t(double(py) / ph * r.Rows.size()));
        for (int px = 0; px < pw; ++px) {
            const size_t col = std::min(size_t(h.Columns - 1), size_t(double(px) / pw * h.Columns));
            const int16_t v = r.Rows[row][col];
            // Grey starts at 40, so that the lowest real height still stands out from the black of
            // empty points. With heights 0 to 1000, a height of 500 gives 40 + 107.5, cut to 147.
            const int g = v <= kEmptyReliefHeight
                              ? 0
                              : std::clamp(int(40 + (v - h.MinHeight) / span * 215), 40, 255);
            FillRectangleRgb(int16_t(left + px), int16_t(top + py), int16_t(left + px),
                             int16_t(top + py), uint32_t(g << 16 | g << 8 | g));
        }
    }
}

void ShowInsertReliefInfo(const TPlacementDialog& d) {
    ShowReliefInfoBox(d.Box, d.Source, d.Work, d.Extents);
}

// ---- The mouse modes ---------------------------------------------------------------------------

int16_t ModePrompt(uint8_t mode) {
    // The table is indexed by the placement mode, so its order has to follow the mode values. A
    // mode beyond its end gives text number 0.
    static constexpr int16_t kPrompts[] = {0, 1960, 1961, 1132, 2108, 1962, 1963, 80, 81};
    return mode < std::size(kPrompts) ? kPrompts[mode] : 0;
}

void RunPlacementMouseMode(TPlacementDialog& d, uint8_t mode) {
    ShowPrompt(Text(ModePrompt(mode)));
    if (mode == PlaceAt)
        ShowBarInfoText(Str255("APosX=") + Number(d.P.Position.X).view() +
                        " Y=" + Number(d.P.Position.Y).view());
    // This copy serves twice: its scale is handed to every step of the drag, and it is what a
    // cancelled drag goes back to.
    const TReliefPlacement saved = d.P;
    // The click that chose the menu entry may still be held down; without this wait the loop would
    // take it as the end of the drag.
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 line;
    // The outline moves once the mouse does.
    float lastX = View.MouseWorldPoint.X, lastY = View.MouseWorldPoint.Y;
    uint8_t buttons = 0;
    for (;;) {
        // Typing and dragging run side by side: the command line collects keys on each pass while
        // the mouse moves the outline.
        EditCommandLine(line);
        buttons = GetMouseButtons();
        if (buttons != 0) break;
        const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
        // A resting mouse skips the redraw, which would otherwise make the outline flicker. A
        // mouse that never moves also leaves the placement as it was, so it does not jump to the
        // menu click.
        if (std::fabs(x - lastX) < 0.001f && std::fabs(y - lastY) < 0.001f) continue;
        lastX = x, lastY = y;
        TH2RRecord at{OpLine, x, y};
        SnapCursorPoint(at);
        // The step gets the scale from before the drag, not the one reached so far, so that size
        // changes do not build up from one mouse move to the next.
        ApplyPlacementPoint(d.P, mode, at.X, at.Y, d.Extents, saved.Scale);
        RedrawOutline(d);
    }
    if (buttons & kLeftButton) {
        TParsedPoints typed{};
        // Typed coordinates take precedence over the mouse position. If nothing was typed, or
        // nothing could be read as a point, the placement last dragged stays.
        const uint8_t count = line.Length() > 0 ? ScanCoordinates(line.view(), typed) : 0;
        if (count > 0) {
            // Up to three points are laid out flat as X and Y pairs, and the count tells how many
            // of them were really typed.
            const float t[6] = {typed.p[0].X, typed.p[0].Y, typed.p[1].X,
                                typed.p[1].Y, typed.p[2].X, typed.p[2].Y};
            ApplyTypedPlacement(d.P, mode, t, count, d.Extents, saved.Scale);
        }
    } else {
        // Any other button cancels. X, Y, scale and angle return to their values before the drag,
        // while the base height keeps its present value.
        const float base = d.P.Position.Z;
        d.P.Position = saved.Position;
        d.P.Position.Z = base;
        d.P.Scale = saved.Scale;
        d.P.Angle = saved.Angle;
    }
    RedrawOutline(d);
    // The closing click must be released before the menu returns, or it could choose an entry
    // there. The marker comes back last because RedrawOutline has taken it off.
    WaitMouseRelease();
    PlotMarker(d);
    RestoreCommandBar();
}

// ---- The menus and the numeric dialog -------------------------------------------------------

void RunAngleStepper(TPlacementDialog& d) {
    // Kept for a cancel, since the stepper turns the placement live while the box is open.
    const float before = d.P.Angle;
    TStepperBox box;
    // The placement holds radians while the box shows degrees: 1.5708 appears as 90.
    box.value = float(double(d.P.Angle) * 180 / kPi);
    box.minimum = -360;
    box.maximum = 360;
    box.decimals = 3;
    box.step = 2;
    // Marker and outline leave the screen before the box opens, so that the background it saves
    // does not contain them. The same is done for the outline before the box closes.
    RestoreViewMarker(kMarker);
    ShowOutline(d, false);
    OpenStepperBoxTitled(int16_t(Win.ScreenMaxX / 8 - 22), 5, Text(1000), box);
    ShowOutline(d, true);
    box.step = 2;
    float shown = box.value;
    // Each change of the value is applied and drawn at once, so the user sees the relief's outline
    // turn in the view.
    RunStepperBoxLive(box, shown, [&](float& degrees) {
        d.P.Angle = float(double(degrees) * kPi / 180);
        RedrawOutline(d);
    });
    ShowOutline(d, false);
    ClosePopup(box.popup);
    float degrees = box.value;
    // Result 3 is the cancel. It also discards the turns already applied live.
    if (box.result == 3) {
        d.P.Angle = before;
    } else {
        // A typed expression overrides the stepped value, limited to one full turn either way, so
        // 400 becomes 360. An expression that cannot be evaluated leaves the stepped value in
        // force.
        if (box.entryText.Length() > 0) {
            int16_t error = 0;
            const float typed = EvaluateExpression(box.entryText.view(), error);
            if (error == 0) degrees = std::clamp(typed, -360.0f, 360.0f);
        }
        d.P.Angle = float(double(degrees) * kPi / 180);
    }
    RedrawOutline(d);
}

// The heavier counterpart of RedrawOutline, for when the work copy itself has changed: extents and
// contour lines are read from the file again. The old outline is erased first, while its points
// still match the screen.
void RebuildPreview(TPlacementDialog& d) {
    RestoreViewMarker(kMarker);
    ShowOutline(d, false);
    GetReliefFileExtentsAtZero(d.Work, d.Extents);
    BuildReliefLevelPreview(d);
    d.Outline = BuildPlacementOutline(d.P, d.Extents, d.Preview, PixelInMm());
    ShowOutline(d, true);
    PlotMarker(d);
}

void RunMirrorMenu(TPlacementDialog& d) {
    const int chosen = ChooseIconMenuEntry(Text(1007), Cursor.MouseX, int16_t(Cursor.MouseY - 40),
                                           {{Text(785), "1_VTRSPIEGELNX32"},
                                            {Text(786), "1_VTRSPIEGELNY32"},
                                            {Text(1210), "1_VTRSPIEGELNZ32"}});
    WaitMouseRelease();
    // Indexed by the menu entry, which counts from 1; slot 0 only fills the gap.
    static constexpr uint8_t kFlags[] = {0, kMirrorInX, kMirrorInY, kMirrorHeights};
    if (chosen < 1 || chosen > 3) return;
    const uint8_t flag = kFlags[chosen];
    // The flag is toggled, so choosing the same mirror twice clears it again. The file follows,
    // because mirroring it a second time restores the first state.
    d.P.Mirror ^= flag;
    TScreenProgress progress;
    // Only the flag just chosen is applied, not the whole set: the work copy already carries the
    // earlier mirrors, and applying them again would undo them.
    ApplyReliefMirrorFlags(d.Work, flag, progress);
    ShowInsertReliefInfo(d);
    RebuildPreview(d);
}

// Supplies menu entry 8 with the text and icon of the current reference; any unknown value is
// shown as the zero reference.
void ZReferenceEntry(int16_t reference, Str255& text, const char*& icon) {
    switch (reference) {
    case ZRefLowest:
        text = "Relief: Z-Min", icon = "1_VTRRELZMIN32";
        break;
    case ZRefHighest:
        text = "Relief: Z-Max", icon = "1_VTRRELZMAX32";
        break;
    default:
        text = "Relief: 0", icon = "1_VTRRELZNUL32";
        break;
    }
}

void RunZReferenceMenu(TPlacementDialog& d) {
    const int chosen =
        ChooseIconMenuEntry(Str255("Relief - Z"), Cursor.MouseX, int16_t(Cursor.MouseY - 40),
                            {{Str255("Relief: Z-Min"), "1_VTRRELZMIN32"},
                             {Str255("Relief: 0"), "1_VTRRELZNUL32"},
                             {Str255("Relief: Z-Max"), "1_VTRRELZMAX32"}},
                            d.ZReference);
    WaitMouseRelease();
    if (chosen < 1 || chosen > 3) return;
    // The reference is remembered before the question, so answering no changes the menu entry but
    // leaves the base height alone.
    d.ZReference = int16_t(chosen);
    if (!AskYesNo(Str255("Relief-Lage anpassen J/N?"))) return;
    TReliefHeader h;
    if (!ReadReliefFileHeader(d.Work, h)) return;
    switch (d.ZReference) {
    case ZRefZero:
        // The base becomes the lowest height in mm: a lowest height of -200 steps with a Z step of
        // 0.01 gives -2.
        d.P.Position.Z = float(h.MinHeight) * h.ZStep;
        break;
    case ZRefHighest:
        d.P.Position.Z = float(h.MaxHeight - h.MinHeight) * h.ZStep;
        break;
    default:
        d.P.Position.Z = 0;
        break;
    }
}

void EditPlacementParameters(TPlacementDialog& d) {
    ShowReliefFileInfoPanel(Str255(d.Work), 0);
    // The dialog works on figures derived from the placement. The size is offered both in percent
    // and in mm, and ApplyPlacementFigures turns the entries back into one placement.
    const TPlacementFigures f = PlacementFigures(d.P, d.Extents);
    // The array reaches up to the result item, although only the first ten items are filled as
    // input fields.
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[0], Text(2103), 'S', f.X, -10000, 10000, 8, 3);
    SetDialogItem(items[1], Text(2104), 'S', f.Y, -10000, 10000, 8, 3);
    SetDialogItem(items[2], Text(2105), 'S', f.Base, -10000, 10000, 8, 3);
    // The percentages start at 1 and the sizes at 0.01, so the limits exclude a zero or negative
    // scale.
    SetDialogItem(items[3], Text(2106), 'S', f.PercentX, 1, 10000, 8, 3);
    SetDialogItem(items[4], Text(2107), 'S', f.PercentY, 1, 10000, 8, 3);
    SetDialogItem(items[5], Text(2108), 'S', f.PercentZ, 1, 10000, 8, 3);
    SetDialogItem(items[6], Text(1464), 'S', f.Width, 0.01f, 10000, 8, 3);
    SetDialogItem(items[7], Text(1465), 'S', f.Depth, 0.01f, 10000, 8, 3);
    SetDialogItem(items[8], Text(1466), 'S', f.Height, 0.01f, 10000, 8, 3);
    SetDialogItem(items[9], Text(2109), 'S', f.Degrees, -360, 360, 8, 3);
    ParamDialogNoDim(BareName(d.Source), items, 10, Str255(), 0, 0, 0);
    CloseReliefInfoPanel();
    // End code 3 is the cancel; it returns before anything is written, so the placement stays
    // untouched.
    if (DialogEndCode(items) == 3) return;
    TPlacementFigures g;
    // The items are read back by position, so this assignment has to follow the order in which
    // they were set above.
    g.X = items[0].value, g.Y = items[1].value, g.Base = items[2].value;
    g.PercentX = items[3].value, g.PercentY = items[4].value, g.PercentZ = items[5].value;
    g.Width = items[6].value, g.Depth = items[7].value, g.Height = items[8].value;
    g.Degrees = items[9].value;
    ApplyPlacementFigures(d.P, d.Extents, g);
    RedrawOutline(d);
}

// Entries are numbered from 1 as in the menu's result, while the arrays count from 0. Text is cut
// to 49 characters and the icon key to 20.
void SetEntry(TIconMenu& menu, int entry, const Str255& text, std::string_view key,
              int16_t state = kEntryState) {
    menu.texts[entry - 1] = text.view().substr(0, 49);
    menu.keys[entry - 1] = key.substr(0, 20);
    menu.states[entry - 1] = state;
}

// The menu is filled anew before each showing, so that its entries carry the current values. The
// entry numbers must agree with the cases in RunInsertReliefMenu.
void FillInsertReliefMenu(const TPlacementDialog& d, TIconMenu& menu) {
    menu.title = Text(1964).view();
    SetEntry(menu, 1, Text(1965), "1_VTRPEINXY32");
    SetEntry(menu, 2, Text(728) + " :" + Number(d.P.Position.X).view(), "1_VERSCHIEBENX32");
    SetEntry(menu, 3, Text(729) + " :" + Number(d.P.Position.Y).view(), "1_VERSCHIEBENY32");
    SetEntry(menu, 4, Text(1966), "1_GROESSE32");
    SetEntry(menu, 5, Text(1967), "1_VERZERREN32");
    SetEntry(menu, 6, Text(1968) + ":" + Number(float(double(d.P.Angle) * 180 / kPi)).view(),
             "1_VTRDREHEN32");
    SetEntry(menu, 7, Text(1970), "1_VTRSPIEGELNX32");
    Str255 zText;
    const char* zIcon = "";
    ZReferenceEntry(d.ZReference, zText, zIcon);
    SetEntry(menu, 8, zText, zIcon);
    SetEntry(menu, 9, Text(1969) + " Z:" + Number(d.P.Position.Z).view(), "1_VTRGRUNDH32");
    SetEntry(menu, 10, Text(2102), "1_VTRPARAMETER32");
    Str255 logicText, logicIcon;
    GetReliefLogicText(d.Logic, logicText);
    GetReliefLogicIcon(d.Logic, logicIcon);
    SetEntry(menu, 11, Text(4249) + ":" + logicText.view(), logicIcon.view());
    // A new object and a re-edited one differ only in the wording of this entry.
    SetEntry(menu, 12, Text(d.Creating ? 1950 : 787), "1_RELIEFEINF32", kOkState);
}

// The menu until OK (true) or cancel (false).
bool RunInsertReliefMenu(TPlacementDialog& d) {
    // A popup puts back the screen it covered when it closes: the outline is off the screen
    // whenever one opens or closes, so that no old outline comes back with it.
    ShowOutline(d, false);
    OpenGeneratorInfoBox(2, d.Box);
    ShowInsertReliefInfo(d);
    ShowOutline(d, true);
    PlotMarker(d);
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    bool confirmed = false;
    for (;;) {
        FillInsertReliefMenu(d, menu);
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        // A result outside 1 to 12 leaves the loop with confirmed still false, which counts as a
        // cancel.
        if (chosen <= 0 || chosen > 12) break;
        if (chosen == 12) {
            confirmed = true;
            break;
        }
        switch (chosen) {
        case 1:
            RunPlacementMouseMode(d, PlaceAt);
            break;
        case 2:
            RunPlacementMouseMode(d, PlaceShiftX);
            break;
        case 3:
            RunPlacementMouseMode(d, PlaceShiftY);
            break;
        case 4:
            RunPlacementMouseMode(d, PlaceSize);
            break;
        case 5:
            RunPlacementMouseMode(d, PlaceDistort);
            break;
        case 6:
            RunAngleStepper(d);
            break;
        case 7:
            RunMirrorMenu(d);
            break;
        case 8:
            RunZReferenceMenu(d);
            break;
        case 9: {
            float base = d.P.Position.Z; // the record is packed
            AskReliefHeight(12, Text(1969), base);
            d.P.Position.Z = base;
        } break;
        case 10:
            EditPlacementParameters(d);
            break;
        case 11:
            ReliefLogicChoice(0, d.Logic, 1);
            break;
        default:
            break;
        }
        // Most tools take the marker off when they redraw the outline, and the position may have
        // changed, so it is plotted again after every choice.
        PlotMarker(d);
    }
    // Taken down in reverse order: marker, outline, then the box, whose closing puts back the
    // screen below it.
    RestoreViewMarker(kMarker);
    ShowOutline(d, false);
    ClosePopup(d.Box);
    return confirmed;
}

// ---- Confirming ---------------------------------------------------------------------------------

TFeatureRELIEF LineOf(const TPlacementDialog& d, const Str255& storedName) {
    // Gathers the object's stored line. The name is expected without the project folder, and the
    // angle stays in radians.
    TFeatureRELIEF p;
    p.FileName = storedName;
    p.Position = d.P.Position;
    p.Scale = d.P.Scale;
    p.Angle = d.P.Angle;
    p.Logic = d.Logic;
    p.Mirror = d.P.Mirror;
    return p;
}

// The object's contour (the placed rectangle, closed) into "VekAR1.TMP": the first corner keeps
// the object's number from the selection. The number (0 for a new object) comes back.
float WriteObjectContour(const TPlacementDialog& d) {
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> old;
    LoadRecords(selection.view(), old);
    // The number has to be read before the same file is overwritten below. An empty selection
    // means a new object and gives 0.
    const float key = old.empty() ? 0.0f : old.front().Z;
    const std::array<TVectorRecord, 5> corners = PlacedReliefCorners(d.P, d.Extents);
    // Only the four corners are taken. The closing point is added separately with Z 0, so that the
    // object's number stands in the first record alone; the file then holds five records.
    std::vector<TVectorRecord> contour(corners.begin(), corners.begin() + 4);
    contour[0].Z = key;
    contour.push_back({OpLine, corners[0].X, corners[0].Y, 0});
    WriteSelectionFile(selection.view(), contour.data(), int32_t(contour.size()));
    return key;
}

void StoreObjectContour(float key) {
    const Str255 selection = WorkFile(kVekAR1), layer = ReliefObjectLayerFile();
    // A new object is added to the layer, which is created if it does not exist yet.
    if (key == 0) {
        const uint8_t create = FileExistsQ(layer.view()) ? 0 : CopyCreate;
        CopyVectorFileEx(selection.view(), layer.view(), uint8_t(CopyDraw | create), kObjectColour);
    } else {
        // An existing object is written back under its number. This way does not draw, so the
        // contour is drawn separately.
        WriteSelectionToObjectStore(layer.view(), selection.view(), key);
        DrawVectorFile(selection, 13, kObjectColour, 0);
    }
}

} // namespace

void ShowReliefInfoBox(const TPopupWindow& b, const Str255& source, std::string_view file,
                       const TExtentsPair& extents) {
    HideMouseCursor();
    FillRectangleRgb(int16_t(b.x1 + 1), int16_t(b.y1 + 1), int16_t(b.x2 - 1), int16_t(b.y2 - 1),
                     0xE8E8E8);
    // The title takes the top 22 pixels, the picture starts at 28 and ends 22 above the lower
    // edge, which leaves room for the line with the size.
    DrawTitleBarGradient(int16_t(b.x1 + 2), int16_t(b.y1 + 2), int16_t(b.x2 - 2),
                         int16_t(b.y1 + 22), BareName(source));
    DrawReliefThumbnail(file, int16_t(b.x1 + 8), int16_t(b.y1 + 28), int16_t(b.x2 - 8),
                        int16_t(b.y2 - 22));
    // The size is that of the file itself; the scale of the placement is not included.
    const Str255 size = Number(extents.Max.X - extents.Min.X) + "mm x " +
                        Number(extents.Max.Y - extents.Min.Y).view() + "mm";
    SetColour(0);
    DrawSmallTextRight(int16_t(b.x2 - 6), int16_t(b.y2 - 18), size);
}

TGeneratorEnd RasterizeInsertRelief(const TReliefPlacement& placement, TReliefLogic logic,
                                    std::string_view reliefFile, TProgress& progress) {
    // The default result stands for a failure. Create and recompute both come through here, on a
    // work copy that must already be mirrored.
    TGeneratorEnd none;
    TExtentsPair extents;
    if (GetReliefFileExtentsAtZero(reliefFile, extents) != TReliefKernelError::None) return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    const TReliefKernelError e =
        RasterizePlacedRelief(grid, placement, extents, reliefFile, progress);
    if (e != TReliefKernelError::None) {
        // The grid is normally handed on to EndReliefGenerator; on this early way out it has to be
        // freed here.
        FreeGeneratorGrid(grid);
        // Only a cancel is passed on as such, so that the caller can tell it from a calculation
        // that failed.
        if (e == TReliefKernelError::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

bool AskReliefFile(Str255& name) {
    name = ChooseFileInGroupFolder(kReliefFolderGroup, ".HRP", kReliefFileClass, kOpenFile);
    // An empty name means that no file was chosen.
    return !name.Empty();
}

Str255 NextPictureReliefName() {
    const Str255 folder = ProjectFolderPath();
    // The first free number is taken, so gaps are filled: with 0001 and 0003 present the next name
    // uses 0002. Four digits are a minimum, and 9999 is followed by 10000.
    for (int i = 1;; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", i);
        const Str255 name = folder + "PixRel" + digits + ".HRL";
        if (!FileExistsQ(name.view())) return name;
    }
}

bool FitPictureRelief(std::string_view file) {
    TReliefHeader h;
    if (!ReadReliefFileHeader(file, h)) return false;
    // The fit gives one percentage for X and Y together, which keeps the picture's proportions,
    // and a separate one for the height.
    const TPictureFit fit = PictureReliefFit(h);
    float factor = 1;
    if (ScaleReliefHeader(h, file, 'S', fit.PercentXY, fit.PercentXY, fit.PercentZ, factor) !=
        TReliefKernelError::None)
        return false;
    // The range in mm follows the new Z step, so that the lowest height lifts the relief right.
    h.ZMin = float(h.MinHeight) * h.ZStep;
    // Heights from 0 to 1000 with a Z step of 0.005 give a range of 0 to 5 mm. The corrected
    // header is then written over the old one in the file.
    h.ZMax = float(h.MaxHeight) * h.ZStep;
    WriteReliefHeaderInPlace(file, h);
    return true;
}

// The work copy must already lie in its work file, mirrored as the placement says. Mode 0 creates,
// any other value re-edits. Placement and logic are handed back only when the result is true.
bool PlaceInsertedRelief(TReliefPlacement& placement, TReliefLogic& logic, const Str255& source,
                         uint8_t mode) {
    TPlacementDialog d;
    d.P = placement;
    d.Logic = logic;
    d.Source = source;
    d.Work = WorkFile(kRelief2File).str();
    d.Creating = mode == 0;
    TReliefHeader h;
    if (!ReadReliefFileHeader(d.Work, h)) return false;
    // An origin stored in the file is cleared in the work copy, so that the placement alone
    // decides where the relief lies. The extents are read after that.
    if (std::fabs(h.OriginX) > 0.0001f || std::fabs(h.OriginY) > 0.0001f) {
        h.OriginX = h.OriginY = 0;
        WriteReliefHeaderInPlace(d.Work, h);
    }
    GetReliefFileExtentsAtZero(d.Work, d.Extents);
    BuildReliefLevelPreview(d);
    d.Outline = BuildPlacementOutline(d.P, d.Extents, d.Preview, PixelInMm());
    ShowOutline(d, true);
    const bool confirmed = RunInsertReliefMenu(d);
    if (!confirmed) {
        if (d.Creating) {
            DropSelection();
            RedrawCurrentView();
        } else {
            // On a cancelled re-edit the untouched contour is drawn once more from the selection,
            // so this has to come before the selection is dropped.
            DrawSelection();
            DropSelection();
        }
        return false;
    }
    bool ownGrid = false;
    if (d.Creating) {
        TScreenProgress progress;
        // Cleared first, so that a code left by an earlier command is not taken for the outcome of
        // this calculation.
        PendingErrorCode = Code(ErrorCode::None);
        const TGeneratorEnd end = RasterizeInsertRelief(d.P, d.Logic, d.Work, progress);
        if (end.Combine.Error == TCombineError::Cancelled)
            PendingErrorCode = Code(ErrorCode::Cancelled);
        // The grid counts as this object's only if it was written and the combination ended
        // without error. A cancelled or failed calculation does not stop the object from being
        // stored below.
        ownGrid = end.CacheWritten && end.Combine.Error == TCombineError::None;
    }
    // A re-edit has not run the kernel: whatever grid lies there is not this object's.
    if (!ownGrid) DeleteFileIfExistsQ(WorkFile(kGeneratorGridFile).view());
    // The contour goes into the selection file first, because the feature line is then written for
    // that file and StoreObjectContour copies it to the layer.
    const float key = WriteObjectContour(d);
    Str255 stored = d.Source;
    // The name is stored without the project's relief folder; editing and recomputing resolve it
    // again through ResolveProjectReliefName.
    StripProjectReliefFolder(stored, 255);
    WriteFeatureRELIEF(WorkFile(kVekAR1).view(), LineOf(d, stored), ownGrid);
    StoreObjectContour(key);
    DropSelection();
    RedrawCurrentView();
    placement = d.P;
    logic = d.Logic;
    return true;
}

namespace {

// The steps a create shares once it has its source file.
void CreateFromSource(const Str255& source) {
    TReliefPlacement placement;
    TReliefLogic logic = 4;
    // WriteObjectContour takes the object's number from the selection, so a create must not start
    // with another object still selected, or it would be stored under that number.
    DropSelection();
    TScreenProgress progress;
    const std::string work = WorkFile(kRelief2File).str();
    if (MakeReliefWorkCopy(source.view(), work, progress) == TReliefKernelError::None)
        PlaceInsertedRelief(placement, logic, source, 0);
    // The work copy is removed whether the placement was confirmed, cancelled or never begun.
    DeleteFileIfExistsQ(work);
    WarnReliefRangeFull();
}

void ReportMissingReliefFile(const Str255& name) {
    ShowStatusMessage(1, Str255("Relief ") + name.view() + " " + GetText(1809, -39).view(), 261,
                      274);
    SignalAttention();
}

} // namespace

void CreateInsertReliefObject() {
    if (!CheckWorkReliefPresent()) return;
    Str255 source;
    if (!AskReliefFile(source)) return;
    CreateFromSource(source);
}

void CreatePictureReliefObject() {
    if (!CheckWorkReliefPresent()) return;
    const Str255 picture =
        ChooseFileInGroupFolder(kPictureFolderGroup, "", kPictureFileClass, kOpenFile);
    if (picture.Empty()) return;
    // The relief made from the picture becomes the object's source file. Once imported it stays in
    // the project folder, even if the placement is then cancelled.
    const Str255 relief = NextPictureReliefName();
    // A picture that gives no relief ends the entry; nothing is left behind.
    if (!ImportPictureToRelief(picture, relief.view()) || !IsReliefFileValid(relief.view()) ||
        !FitPictureRelief(relief.view())) {
        // Import, validity and fit are tried in this order, and the first failure skips the rest.
        // A half-made file would otherwise also occupy its number.
        DeleteFileIfExistsQ(relief.view());
        return;
    }
    CreateFromSource(relief);
}

void EditInsertReliefObject() {
    const Str255 selection = WorkFile(kVekAR1);
    int32_t n = 0;
    // Exactly one object with a valid number can be re-edited; an empty or multiple selection ends
    // here without a message.
    if (ScanPathFeatureIds(selection.view(), 0, n) != 1 || n <= 0) return;
    DrawVectorFile(selection, 13, kHighlightColour, 0);
    const TFeatureRELIEF line = ReadFeatureRELIEF(n);
    Str255 source = line.FileName;
    // The name comes back empty when the file cannot be found, and the missing file is then
    // reported with the name as stored.
    ResolveProjectReliefName(source, 255);
    TReliefPlacement placement;
    placement.Position = line.Position;
    placement.Scale = line.Scale;
    placement.Angle = line.Angle;
    placement.Mirror = line.Mirror;
    TReliefLogic logic = line.Logic;
    const std::string work = WorkFile(kRelief2File).str();
    TScreenProgress progress;
    // The source file itself is never mirrored, so the stored flags are applied to each fresh work
    // copy before the dialog opens on it.
    if (!source.Empty() &&
        MakeReliefWorkCopy(source.view(), work, progress) == TReliefKernelError::None &&
        ApplyReliefMirrorFlags(work, placement.Mirror, progress) == TReliefKernelError::None) {
        PlaceInsertedRelief(placement, logic, source, 1);
    } else {
        if (source.Empty()) ReportMissingReliefFile(line.FileName);
        // Without a usable work copy the object stays as it is: its highlight is replaced by the
        // normal drawing and the selection is dropped.
        DrawSelection();
        DropSelection();
    }
    DeleteFileIfExistsQ(work);
}

void RecomputeInsertReliefObject(int32_t n) {
    TFeatureRELIEF line = ReadFeatureRELIEF(n);
    // An object whose logic is switched off is left out before its file is looked for, so a
    // missing file raises no question.
    if (IsReliefLogicInactive(line.Logic)) return;
    TScreenProgress progress;
    // The calculation is passed in as a step. It works on the line read above and may correct the
    // file name in it.
    RecomputeReliefObjectSteps(
        n, line.Logic, true,
        [&](TProgress& pr) {
            TGeneratorEnd none;
            Str255 source = line.FileName;
            ResolveProjectReliefName(source, 255);
            if (source.Empty()) {
                ReportMissingReliefFile(line.FileName);
                Str255 chosen;
                // Without a replacement file the step ends with the default result, and the stored
                // line stays unchanged.
                if (!AskReliefFile(chosen)) return none;
                RedrawGraphicsToolbar();
                source = chosen;
                Str255 stored = chosen;
                StripProjectReliefFolder(stored, 255);
                line.FileName = stored;
                // The replacement is written to the object's section at once, so that the next
                // recompute finds it without asking. The full path remains in use for this run.
                WriteInsertReliefSection(n, FormatFeatureRELIEF(line));
            }
            const std::string work = WorkFile(kRelief2File).str();
            TReliefPlacement placement;
            placement.Position = line.Position;
            placement.Scale = line.Scale;
            placement.Angle = line.Angle;
            placement.Mirror = line.Mirror;
            TGeneratorEnd end;
            // The relief is calculated only if both copying and mirroring succeed; otherwise the
            // default result is returned, and the work copy is deleted either way.
            if (MakeReliefWorkCopy(source.view(), work, pr) == TReliefKernelError::None &&
                ApplyReliefMirrorFlags(work, placement.Mirror, pr) == TReliefKernelError::None)
                end = RasterizeInsertRelief(placement, line.Logic, work, pr);
            DeleteFileIfExistsQ(work);
            return end;
        },
        progress);
}

// Here 1 creates and any other value re-edits, the reverse of the mode in PlaceInsertedRelief,
// where 0 stands for a create.
void EditInsertReliefEntry(uint8_t create) {
    if (create == 1)
        CreateInsertReliefObject();
    else
        EditInsertReliefObject();
}

} // namespace vumo
