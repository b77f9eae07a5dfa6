// The twisted band as a relief object: the shape chooser, the edit entry on the common generator
// frame (shape, twist, resolution, base height, target height, combine mode), its recompute entry,
// and the kernel run on the paths of "VekAR1.TMP".
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TwistedBand.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vumo {

namespace {

constexpr int16_t kTwistedBandCode = -957;
constexpr int16_t kLastChooserShape = 17;
constexpr int16_t kTooMuchDataText = 1097;
constexpr int16_t kNoSuitablePathText = 1289;

// Translates the stored dialog fields for the kernel; the edit entry and the recompute entry both
// go through it, so the same values give the same kernel settings either way. The angle is kept in
// degrees while the kernel wants radians per mm of path: 90 becomes about 1.571, a quarter turn on
// each mm.
TTwistedBandSettings KernelSettings(const TFeatureDREHBA& p) {
    TTwistedBandSettings s;
    s.ShapeType = p.Int1;
    s.RadiusX = p.Number1;
    s.RadiusY = p.Number2;
    s.Twist = float(double(p.Angle) * std::numbers::pi / 180);
    s.Resolution = p.Resolution;
    s.TargetHeight = p.TargetHeight;
    return s;
}

// The new object's values: those of the dialog.
TFeatureDREHBA NewBandValues() {
    TFeatureDREHBA p;
    // Matches the default in TTwistedBandSettings; the other fields keep what TFeatureDREHBA
    // itself starts with.
    p.Resolution = 0.2f;
    return p;
}

} // namespace

Str255 BandShapePictureName(int16_t type) {
    // Wide enough for whatever an int16_t can hold: the longest name, FUP-32763.GIF, takes 13
    // characters and the terminator. Type 0 gives FUP000.GIF, type 1 FUP006.GIF and type 17
    // FUP022.GIF.
    char name[16];
    // Types 1 to 17 share the pictures of the pattern elements of the same outlines; the rectangle
    // has its own, the pattern's number 41 being the square motif, an outline.
    std::snprintf(name, sizeof name, "FUP%03d.GIF", type == 0 ? 0 : int(type) + 5);
    return Str255(name);
}

TGeneratorEnd RasterizeTwistedBand(const TTwistedBandSettings& s, TReliefLogic logic,
                                   TProgress& progress) {
    // Cleared first, so that an error left by an earlier run is not taken for one of this run, and
    // so that the early return for an empty shape leaves no error behind.
    PendingErrorCode = Code(ErrorCode::None);
    // An empty shape ends the kernel before anything is read or made.
    if (!BandHasShape(s)) return TGeneratorEnd{};
    // The lambda fills the grid it is handed and turns the kernel's error into the input error of
    // the frame. Anything but None must go back on failure, because the grid is then half made.
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R&) {
            const TTwistedBandError e = RasterizeTwistedBandGrid(records, s, grid, progress);
            switch (e) {
            case TTwistedBandError::None:
                return TGeneratorInputError::None;
            // A cancel has its own result and leaves the switch here, so it neither shows a
            // message nor sets the pending code below.
            case TTwistedBandError::Cancelled:
                return TGeneratorInputError::Cancelled;
            // Two limits share one message: a path needing more than 200,000 points and an outline
            // of more than 200 records.
            case TTwistedBandError::TooManyPoints:
            case TTwistedBandError::OutlineTooLong:
                ShowInfo(GetText(kTooMuchDataText, -39));
                break;
            case TTwistedBandError::ZeroLengthClosedPath:
                ShowInfo(GetText(kNoSuitablePathText, -39));
                break;
            // The remaining errors, such as a path with too few points or a failed write, show no
            // message but still end as failures below.
            default:
                break;
            }
            // No grid: the failure stays pending without a further message.
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return TGeneratorInputError::CannotOpen;
        });
}

bool ChooseBandShape(int16_t& type, float& radiusX, float& radiusY) {
    // The dialog works on copies, so leaving it without OK changes nothing for the caller. A type
    // outside 0 to 17 is drawn to the nearer end first: 20 opens on shape 17.
    int16_t t = std::clamp<int16_t>(type, 0, kLastChooserShape);
    float rx = radiusX, ry = radiusY;
    TPopupWindow box{};
    box.x1 = int16_t(Win.ScreenMaxX - kGeneratorPanelWidth);
    box.x2 = Win.ScreenMaxX;
    box.y1 = int16_t(ScreenLayout.GraphicArea.top + 47);
    box.y2 = int16_t(box.y1 + 7 * 16);
    box.lineCount = 8;
    HideMouseCursor();
    OpenPopup(box);
    // Clears the box by redrawing its frame with a blank title, then fits the picture inside it
    // with 25 pixels free on the left and right, 20 above and 4 below. It reads t at the time of
    // the call, so it has to be called again after each change of shape.
    const auto showPicture = [&] {
        DrawTitleBarGradient(box.x1, box.y1, box.x2, box.y2, Str255(" "));
        ShowArchiveFittedPicture(Str255("TLVBild.DAT"), BandShapePictureName(t),
                                 int16_t(box.x1 + 25), int16_t(box.y1 + 20),
                                 int16_t(box.x2 - box.x1 - 50), int16_t(box.y2 - box.y1 - 24));
    };
    showPicture();
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.title = GetText(3458, -39).view();
    bool confirmed = false;
    // The entries are rebuilt on every pass because they show the current radii and shape number,
    // which the previous choice may have changed.
    for (;;) {
        menu.texts[0] = GetText(3459, -39).view();
        menu.keys[0] = "_PLUSNAECHSTE";
        menu.texts[1] = GetText(3460, -39).view();
        menu.keys[1] = "_MINUSLETZTE";
        menu.texts[2] = (GetText(3334, -39).str() + " :" + FormatFloat(7, 3, rx).str());
        menu.keys[2] = "_ELLIPSENVARX";
        menu.texts[3] = (GetText(3335, -39).str() + " :" + FormatFloat(7, 3, ry).str());
        menu.keys[3] = "_ELLIPSENVARY";
        menu.texts[4] = (GetText(787, -39).str() + ":#" + std::to_string(t));
        menu.keys[4] = "OK";
        for (int i = 5; i < kIconMenuEntries; ++i) menu.texts[i] = "";
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        uint8_t result = 0;
        if (chosen == 1 || chosen == 2) {
            // The chooser stops at both ends instead of wrapping round: next on shape 17 stays at
            // 17, previous on shape 0 stays at 0.
            t = int16_t(std::clamp(t + (chosen == 1 ? 1 : -1), 0, int(kLastChooserShape)));
            showPicture();
        } else if (chosen == 3) {
            // The lower limit of 0.01 mm is the smallest radius BandHasShape accepts, so a radius
            // set here cannot turn the band into an empty shape.
            StepperDialogFloat(GetText(3334, -39), 6, rx, 0.01f, 100, 0.1f, result);
        } else if (chosen == 4) {
            StepperDialogFloat(GetText(3335, -39), 6, ry, 0.01f, 100, 0.1f, result);
        } else {
            // Only the fifth entry confirms; every other result that reaches this branch leaves
            // the loop with the changes dropped.
            confirmed = chosen == 5;
            break;
        }
    }
    ClosePopup(box);
    if (confirmed) type = t, radiusX = rx, radiusY = ry;
    return confirmed;
}

// Runs the kernel again from the values stored for object n, without a dialog. The lambda refers
// to p, which lives until the call has returned.
void RecomputeTwistedBandObject(int32_t n) {
    const TFeatureDREHBA p = ReadFeatureDREHBA(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) { return RasterizeTwistedBand(KernelSettings(p), p.Logic, pr); },
        progress);
}

// Everything the dialog shows, changes, computes and stores is the one local p. The rows and
// callbacks hold references to it, so d must not be used after this function ends.
void EditTwistedBandObject(uint8_t create) {
    TFeatureDREHBA p = NewBandValues();
    TGeneratorDialog d;
    d.Code = kTwistedBandCode;
    d.Title = 3396; // "Twisted band", the pattern menu's name for it
    d.OkIcon = "_DrehBand";
    d.Logic = &p.Logic;
    // Makes a row action that edits one number. Since value is itself a reference, the inner
    // lambda refers to the field of p and stays valid after the factory returns; title is kept as
    // a bare pointer and so must be a string literal.
    const auto stepper = [](const char* title, float& value, float lo, float hi, float step) {
        return [title, &value, lo, hi, step] {
            uint8_t result = 0;
            StepperDialogFloat(Str255(title), 6, value, lo, hi, step, result);
        };
    };
    // The first four rows build their text from p through a callback, while the last one hands
    // over a pointer to its value. The shape row can ignore the chooser's answer because an
    // unconfirmed choice leaves the values as they were. A target height of 0 leaves the band
    // unscaled, as the kernel scales only above 0.009.
    d.Rows = {
        {3463,
         "Stern",
         ' ',
         nullptr,
         [&p] { ChooseBandShape(p.Int1, p.Number1, p.Number2); },
         {},
         [&p](Str255& text, const char*&) {
             text = Str255(GetText(3463, -39).str() + " :" + std::to_string(p.Int1));
         }},
        {1000,
         "_MUSTDREHWI",
         ' ',
         nullptr,
         stepper("Drehwinkel", p.Angle, 0.01f, 360, 1),
         {},
         [&p](Str255& text, const char*&) {
             text = Str255(GetText(1000, -39).str() + " :" + FormatFloat(0, 1, p.Angle).str());
         }},
        {298,
         "_DrehAufl",
         ' ',
         nullptr,
         stepper("Aufl\x94sung", p.Resolution, 0.01f, 1, 0.1f),
         {},
         [&p](Str255& text, const char*&) {
             text = Str255(GetText(298, -39).str() + FormatFloat(0, 3, p.Resolution).str());
         }},
        {1969,
         "1_VTRGRUNDH32",
         ' ',
         nullptr,
         [&p] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {},
         [&p](Str255& text, const char*&) {
             text = Str255(GetText(1969, -39).str() + " :" + FormatFloat(0, 3, p.BaseHeight).str());
         }},
        {4248,
         "1_VTRSKALZ32",
         ':',
         &p.TargetHeight,
         stepper("Zielh\x94he", p.TargetHeight, 0, 1000, 0.1f),
         {}},
    };
    // A new band starts on height 0 along the whole path.
    d.PrepareNew = [] { FlattenSelectionZDraws(WorkFile(kVekAR1).view()); };
    // Assigns into the existing p, as ReadValues does, so the references held by the rows and by
    // d.Logic stay valid.
    d.NewValues = [&p] { p = NewBandValues(); };
    d.ReadValues = [&p](int32_t n) { p = ReadFeatureDREHBA(n); };
    // The combine mode comes from the frame's argument, not from p.Logic; the settings are
    // converted afresh on each run, so the latest edits count.
    d.Kernel = [&p](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeTwistedBand(KernelSettings(p), logic, progress);
    };
    d.WriteLine = [&p](bool ownGrid) { WriteFeatureDREHBA(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
