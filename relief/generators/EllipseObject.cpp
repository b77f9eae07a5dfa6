// The ellipse as a relief object: the kernel on the working relief, the create and edit entries
// around one dialog that edits the values live with the cap's outline in the view, the anchor
// path that stands for the object in the relief object layer, and the recompute entry.
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/Ellipse.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Selection.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kTitleText = 1279, kCentreText = 1980, kHeightText = 1981;
constexpr int16_t kRadiusXText = 1982, kRadiusYText = 1983, kTooHighText = 1984;
constexpr int16_t kParamText = 2102;
constexpr TColourCode kMarkerColour = 12, kEditingColour = 14;
constexpr int16_t kEntryState = 257, kOkState = 33;

// An empty or unread selection gives a default record instead of an error, so callers that need a
// real anchor must check for one beforehand.
TVectorRecord FirstSelectionRecord() {
    std::vector<TVectorRecord> records;
    LoadRecords(WorkFile(kVekAR1).view(), records);
    return records.empty() ? TVectorRecord{} : records.front();
}

TH2RRecord Point2(const TVectorRecord& r) {
    return {OpLine, r.X, r.Y};
}

// The marker gets the height as the dialog shows it, which is the stored height negated.
void ShowMarker(const TVectorRecord& centre, const TEllipseValues& v, TColourCode colour) {
    PlotViewMarker(Point2(centre), colour, 0, -v.Height);
}

// The outline as drawn, so that drawing it again with the same values takes it away.
struct TShownOutline {
    bool Shown = false;
    float X = 0, Y = 0;
    TEllipseValues Values;
};

// Draws from the stored copy, not from the dialog's current values, so the second drawing covers
// exactly the lines of the first.
void ToggleOutline(TShownOutline& o) {
    DrawEllipseCapOutline(o.X, o.Y, o.Values.RadiusX, o.Values.RadiusY, o.Values.Height);
    o.Shown = !o.Shown;
}

void ShowOutline(TShownOutline& o, const TVectorRecord& centre, const TEllipseValues& v) {
    // The old outline must go before the new values are stored: once they are overwritten, its
    // lines can no longer be drawn again to remove them.
    if (o.Shown) ToggleOutline(o);
    o.X = centre.X, o.Y = centre.Y, o.Values = v;
    ToggleOutline(o);
}

void EraseOutline(TShownOutline& o) {
    if (o.Shown) ToggleOutline(o);
}

// Both moves the two radii together; its box shows RadiusX under the title of the X radius, and
// RadiusY follows by the same amount.
enum class TLiveEdit : uint8_t { Height, RadiusX, RadiusY, Both };

// A value edited in a stepper box with the outline following every value the box reaches; a
// cancel puts the values back as they were.
void EditLive(TLiveEdit what, TEllipseValues& v, const TVectorRecord& centre, TShownOutline& o) {
    const int16_t title = what == TLiveEdit::Height    ? kHeightText
                          : what == TLiveEdit::RadiusY ? kRadiusYText
                                                       : kRadiusXText;
    // A shown height may be negative, which makes a dish; a radius has to stay above 0, so its
    // range starts at 0.001.
    const float lowest = what == TLiveEdit::Height ? -9999.999f : 0.001f;
    const float highest = what == TLiveEdit::Height ? 9999.999f : 9999.0f;
    auto current = [&] {
        return what == TLiveEdit::Height    ? -v.Height
               : what == TLiveEdit::RadiusY ? v.RadiusY
                                            : v.RadiusX;
    };
    auto apply = [&](float value) {
        if (what == TLiveEdit::Height) SetEllipseShownHeight(v, value);
        if (what == TLiveEdit::RadiusX) SetEllipseRadiusX(v, value);
        if (what == TLiveEdit::RadiusY) SetEllipseRadiusY(v, value);
        if (what == TLiveEdit::Both) SetEllipseRadii(v, value);
    };
    // The whole set is saved, not just the edited value, because raising the height can widen the
    // radii and shrinking a radius can lower the height.
    const TEllipseValues before = v;
    // Only a height edit changes the marker, since the marker carries the height; it is drawn in
    // the editing colour here and removed again at the end.
    if (what == TLiveEdit::Height) {
        RestoreViewMarker(0);
        ShowMarker(centre, v, kEditingColour);
    }
    TStepperBox box;
    box.value = current();
    box.minimum = lowest, box.maximum = highest;
    box.decimals = 3;
    box.step = StepForValue(box.value);
    OpenStepperBoxTitled(int16_t(Win.ScreenMaxX / 8), 6, GetText(title, -39), box);
    box.step = StepForValue(box.value);
    float shown = box.value;
    RunStepperBoxLive(box, shown, [&](float& value) {
        // An unchanged value returns early, so the outline is not erased and redrawn for nothing.
        if (value == current()) return;
        EraseOutline(o);
        apply(std::clamp(value, lowest, highest));
        // The box gets back the value really set, which can differ from the one it asked for
        // through the clamp or, when both radii move, through rounding of the added difference.
        value = current();
        ShowOutline(o, centre, v);
    });
    ClosePopup(box.popup);
    EraseOutline(o);
    if (box.result == 3) {
        v = before;
    } else if (box.entryText.Length() > 0) {
        int16_t error = 0;
        // Text left in the box is evaluated last and replaces the value reached by stepping. If it
        // does not evaluate to a finite number, the stepped value stays.
        const float typed = EvaluateExpression(box.entryText.view(), error);
        if (error == 0 && std::isfinite(typed)) apply(std::clamp(typed, lowest, highest));
    }
    if (what == TLiveEdit::Height) RestoreViewMarker(0);
}

// The numeric dialog over centre, shown height and radii; a cancel keeps the old values.
void EditNumbers(TVectorRecord& centre, TEllipseValues& v) {
    TDialogItem items[20];
    const std::string centreText = GetText(kCentreText, -39).str();
    SetDialogItem(items[0], Str255(centreText + " X"), 'S', centre.X, -10000, 10000, 8, 3);
    SetDialogItem(items[1], Str255(centreText + " Y"), 'S', centre.Y, -10000, 10000, 8, 3);
    SetDialogItem(items[2], GetText(kHeightText, -39), 'S', -v.Height, -10000, 10000, 8, 3);
    SetDialogItem(items[3], GetText(kRadiusXText, -39), 'S', v.RadiusX, -10000, 10000, 8, 3);
    SetDialogItem(items[4], GetText(kRadiusYText, -39), 'S', v.RadiusY, -10000, 10000, 8, 3);
    ShowParamDialog(GetText(kParamText, -39), items, 5);
    if (DialogEndCode(items) == 3) return;
    centre.X = items[0].value, centre.Y = items[1].value;
    v.Height = -items[2].value;
    v.RadiusX = items[3].value, v.RadiusY = items[4].value;
    // The five fields are independent, so height and radii may contradict each other here. The
    // height wins: 15 with radii of 10 raises both radii to 15.001. A zero or negative radius is
    // lifted the same way, to at least 0.001.
    RaiseEllipseRadii(v);
}

Str255 ValueText(int16_t text, const char* tail, float value) {
    return Str255(GetText(text, -39).str() + tail + ":" + FormatFloat(0, 3, value).str());
}

// Entries count from 1 and the menu's arrays from 0. Text is cut to 49 characters and the key to
// 20.
void SetEntry(TIconMenu& menu, int entry, const Str255& text, std::string_view key, int16_t state) {
    menu.texts[entry - 1] = text.view().substr(0, 49);
    menu.keys[entry - 1] = key.substr(0, 20);
    menu.states[entry - 1] = state;
}

// The values are the numbers the menu returns, in the order shown. EntryOk has to stay last,
// because the dialog loop takes a larger result as leaving the menu.
enum TEllipseEntry : int {
    EntryCentre = 1,
    EntryHeight,
    EntryRadiusX,
    EntryRadiusY,
    EntryBoth,
    EntryNumbers,
    EntryLogic,
    EntryPreview,
    EntryOk,
};

// Called again before each showing of the menu, because the entry texts contain the current
// height, radii and combine logic. The mode changes only the text of the OK entry.
void FillMenu(TIconMenu& menu, const TEllipseValues& v, TReliefLogic logic, uint8_t mode) {
    menu.title = GetText(kTitleText, -39).view();
    SetEntry(menu, EntryCentre, GetText(kCentreText, -39), "1_VTRPEINXY32", kEntryState);
    SetEntry(menu, EntryHeight, ValueText(kHeightText, "", -v.Height), "1_VTRSKALZ32", kEntryState);
    SetEntry(menu, EntryRadiusX, ValueText(kRadiusXText, "", v.RadiusX), "ProjER", kEntryState);
    SetEntry(menu, EntryRadiusY, ValueText(kRadiusYText, "", v.RadiusY), "ProjER", kEntryState);
    SetEntry(menu, EntryBoth, Str255(GetText(kRadiusXText, -39).str() + "+Y"), "ProjER",
             kEntryState);
    SetEntry(menu, EntryNumbers, GetText(kParamText, -39), "Parameter", kEntryState);
    Str255 logicText, logicIcon;
    GetReliefLogicText(logic, logicText);
    GetReliefLogicIcon(logic, logicIcon);
    SetEntry(menu, EntryLogic, Str255(GetText(4249, -39).str() + ":" + logicText.str()),
             logicIcon.view(), kEntryState);
    SetEntry(menu, EntryPreview, GetText(3297, -39), "1_VTRANSICHT32", kEntryState);
    SetEntry(menu, EntryOk, GetText(mode == 0 ? 1950 : 787, -39), "1_VTRELLIPSE32", kOkState);
}

// The anchor path of the object into a selection file of its own: a move to the centre carrying
// the object's key, then a line to the same point.
bool WriteAnchor(const TVectorRecord& centre, float key) {
    // The key travels in the Z of the first record, where FirstSelectionRecord finds it when the
    // object is edited again; it is not a height.
    const TVectorRecord anchor[2] = {{OpMove, centre.X, centre.Y, key},
                                     {OpLine, centre.X, centre.Y, 0}};
    return WriteSelectionFile(WorkFile(kVekAR1).view(), anchor, 2);
}

} // namespace

TGeneratorEnd RasterizeEllipse(TReliefLogic logic, uint8_t, float centreX, float centreY,
                               float height, float radiusX, float radiusY, TProgress& progress) {
    TGeneratorEnd none;
    // Written as negated tests so that NaN is turned away as well. The default result then reports
    // no cache written, and the working relief has not been touched.
    if (!(std::fabs(height) >= 0.001f) || !(radiusX >= 0.001f) || !(radiusY >= 0.001f)) return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    if (RasterizeEllipsoidCap(grid, centreX, centreY, height, radiusX, radiusY, 0, progress) ==
        TGeneratorInputError::Cancelled) {
        // A cancelled cap is incomplete, so its grid is freed and never reaches the combine step;
        // the caller learns of it through the error code alone.
        FreeGeneratorGrid(grid);
        none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void DrawEllipseCapOutline(float centreX, float centreY, float radiusX, float radiusY, float height,
                           int16_t colour, int mode) {
    const std::vector<TH2RRecord> points =
        EllipseCapOutline(centreX, centreY, radiusX, radiusY, height, View.ViewScaleX);
    // Without an outline there is no cross either, so erasing a cap of height 0 draws as little as
    // showing it did.
    if (points.empty()) return;
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(mode, colour);
    MoveToWorld(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
    // The cross through the centre, from 20 pixels beside it to the edges of the graphic area.
    int16_t sx = 0, sy = 0;
    WorldToScreen(centreX, centreY, sx, sy);
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    SetLineStyle(4, 0xF18F, 1);
    // Each arm starts 20 pixels from the centre, which leaves the marker there uncovered.
    DrawLine(int16_t(sx + 20), sy, a.right, sy);
    DrawLine(int16_t(sx - 20), sy, a.left, sy);
    DrawLine(sx, int16_t(sy - 20), sx, a.top);
    DrawLine(sx, int16_t(sy + 20), sx, a.bottom);
    // Line style and drawing mode are shared drawing state, so both are put back for whatever is
    // drawn next.
    SetLineStyle(0, 0xFFFF, 1);
    ResetDrawMode();
}

// Loops over the menu until OK or a cancel, with every edit working on the local values v and on
// the centre. Only after OK are the values fitted, the cap computed for a new object (mode 0) and
// the object written; a re-edit (mode 1) writes its new values without running the kernel here.
void RunEllipseDialog(TVectorRecord& centre, TReliefLogic logic, uint8_t mode, float height,
                      float radiusX, float radiusY) {
    TEllipseValues v{height, radiusX, radiusY};
    TShownOutline outline;
    ShowMarker(centre, v, kMarkerColour);
    ShowOutline(outline, centre, v);
    TIconMenu menu;
    InitGeneratorMenu(menu);
    // Taken before the first preview can overwrite the working relief, and put back once after the
    // loop whichever way it ends.
    SnapshotWorkRelief();
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuTop);
    bool confirmed = false;
    for (;;) {
        FillMenu(menu, v, logic, mode);
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        if (chosen <= 0 || chosen > EntryOk) break;
        if (chosen == EntryOk) {
            confirmed = true;
            break;
        }
        switch (chosen) {
        case EntryCentre: {
            // Edited on a copy whose Z holds the shown height for the marker. Only X and Y come
            // back, so the Z of the centre record is left alone.
            TVectorRecord at = centre;
            at.Z = -v.Height;
            EraseOutline(outline);
            RestoreViewMarker(0);
            EditMarkerPoint(at, 0, -3);
            RedrawCurrentView();
            centre.X = at.X, centre.Y = at.Y;
            outline.Shown = false; // the redraw took it away
            break;
        }
        case EntryHeight:
            EditLive(TLiveEdit::Height, v, centre, outline);
            break;
        case EntryRadiusX:
            EditLive(TLiveEdit::RadiusX, v, centre, outline);
            break;
        case EntryRadiusY:
            EditLive(TLiveEdit::RadiusY, v, centre, outline);
            break;
        case EntryBoth:
            EditLive(TLiveEdit::Both, v, centre, outline);
            break;
        case EntryNumbers:
            EditNumbers(centre, v);
            break;
        case EntryLogic:
            ReliefLogicChoice(0, logic, 1);
            break;
        case EntryPreview: {
            if (IsReliefLogicInactive(logic)) ShowInfo(GetText(4244, -39));
            // The preview shows the cap by itself: the relief is emptied and the cap is copied in,
            // whatever combine logic is chosen. The chosen logic takes effect only in the run
            // after OK.
            ClearWorkRelief();
            RestoreViewMarker(0);
            TScreenProgress progress;
            RasterizeEllipse(kLogicCopy, 1, centre.X, centre.Y, v.Height, v.RadiusX, v.RadiusY,
                             progress);
            break;
        }
        default:
            break;
        }
        RedrawCurrentView();
        // The redraw has already removed the outline. If Shown stayed true, ShowOutline would
        // first draw the old outline again and leave it standing beside the new one.
        outline.Shown = false;
        ShowMarker(centre, v, kMarkerColour);
        ShowOutline(outline, centre, v);
    }
    EraseOutline(outline);
    RestoreViewMarker(0);
    FreeViewMarkers();
    // This has to come before the final run, which would otherwise combine the cap with the
    // leftovers of a preview instead of the relief as it was.
    RestoreWorkReliefSnapshot();
    if (!confirmed) {
        if (mode == 1) DrawSelection();
        DropSelection();
        return;
    }
    if (FitEllipseForOk(v) != TEllipseFit::Fits) {
        ShowError(GetText(kTooHighText, -39));
        // The message appears for a cut height too, but a cut alone does not stop the object. The
        // cut may leave too little, though: height 1 with a radius of 0.0015 comes down to 0.0005,
        // and then nothing is made.
        if (!(std::fabs(v.Height) >= 0.001f) || !(v.RadiusX >= 0.001f) || !(v.RadiusY >= 0.001f)) {
            DropSelection();
            return;
        }
    }
    bool ownGrid = false;
    if (mode == 0) {
        TScreenProgress progress;
        PendingErrorCode = Code(ErrorCode::None);
        const TGeneratorEnd end = RasterizeEllipse(logic, 1, centre.X, centre.Y, v.Height,
                                                   v.RadiusX, v.RadiusY, progress);
        if (end.Combine.Error == TCombineError::Cancelled)
            PendingErrorCode = Code(ErrorCode::Cancelled);
        // True only when the grid was written and combined without error; on a re-edit it stays
        // false, as no grid is computed here.
        ownGrid = end.CacheWritten && end.Combine.Error == TCombineError::None;
        RedrawCurrentView();
    }
    // A new object's anchor goes into a fresh selection with no number yet, so that whatever the
    // selection held before is never taken for it; a re-edited one keeps its number.
    const float key = mode == 1 ? FirstSelectionRecord().Z : 0.0f;
    // The order matters: the anchor file is written first, the values are then added to that same
    // file, and only then does it go to the object store. If the anchor cannot be written, nothing
    // is stored.
    if (WriteAnchor(centre, key)) {
        TFeatureELLIPS p;
        // Depth takes the height with its stored sign, negative for a dome, so EditEllipseObject
        // and RecomputeEllipseObject can pass it on unchanged.
        p.Depth = v.Height, p.RadiusX = v.RadiusX, p.RadiusY = v.RadiusY, p.Logic = logic;
        WriteFeatureELLIPS(WorkFile(kVekAR1).view(), p, ownGrid);
        WriteSelectionToObjectStore(ReliefObjectLayerFile().view(), WorkFile(kVekAR1).view(), key);
    }
    DropSelection();
}

void CreateEllipseObject() {
    if (!CheckWorkReliefPresent()) return;
    const TAreaRect& w = View.WorkArea;
    TVectorRecord centre{OpLine, (w.lowerLeft.X + w.upperRight.X) / 2,
                         (w.lowerLeft.Y + w.upperRight.Y) / 2, 0};
    // The default height of 0.1 is positive, so a new ellipse starts as a shallow dish and the
    // menu shows -0.100.
    const TEllipseValues v;
    RunEllipseDialog(centre, 4, 0, v.Height, v.RadiusX, v.RadiusY);
    WarnReliefRangeFull();
}

void EditEllipseObject() {
    int32_t n = 0;
    // Without a positive object number there are no stored values to read, so the edit ends before
    // any dialog opens.
    if (ScanPathFeatureIds(WorkFile(kVekAR1).view(), 0, n) != 2 || n <= 0) return;
    const TFeatureELLIPS p = ReadFeatureELLIPS(n);
    TVectorRecord centre = FirstSelectionRecord();
    RunEllipseDialog(centre, p.Logic, 1, p.Depth, p.RadiusX, p.RadiusY);
}

void EditEllipseEntry(uint8_t create) {
    if (create == 1)
        CreateEllipseObject();
    else
        EditEllipseObject();
}

// The centre comes from the anchor path and the height, radii and logic from the object's stored
// values, so an anchor that has been moved takes the cap with it.
void RecomputeEllipseObject(int32_t n) {
    const TFeatureELLIPS p = ReadFeatureELLIPS(n);
    const TVectorRecord centre = FirstSelectionRecord();
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            return RasterizeEllipse(p.Logic, 0, centre.X, centre.Y, p.Depth, p.RadiusX, p.RadiusY,
                                    pr);
        },
        progress);
}

} // namespace vumo
