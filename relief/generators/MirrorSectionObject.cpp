// The mirror section as a relief object: its edit entry on the common generator frame (profile
// height and flat, profile shape, ridge shifts with the ridge marker in the view, tilts,
// direction, extra height), its recompute entry, and the kernel run on "VekAR1.TMP" that both
// share.
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/MirrorSection.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/ReliefObjectParams.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kMirrorSectionCode = -985;
// NewValues gives a new object this logic; a re-edited object keeps the one read with its record.
constexpr TReliefLogic kNewObjectLogic = kLogicAdd;
constexpr TColourCode kMarkerColour = 12;
// Plot draws in this slot and RestoreViewMarker clears the same one, so both must name the same
// slot.
constexpr int kMarkerSlot = 0;
constexpr int16_t kBoxRow = 6;

// Each name starts with a blank because the direction row puts it straight after a colon; an
// unknown code gives just the blank.
const char* DirectionName(uint8_t d) {
    switch (d) {
    case MirrorSectionBoth:
        return " UNI";
    case MirrorSectionRows:
        return " HOR";
    case MirrorSectionColumns:
        return " VER";
    default:
        return " ";
    }
}

// The ridge marker of the selection's extents, drawn with the profile height as its text.
struct TRidgeMarker {
    // Zero until Take has run, so a Plot before it would place the marker from empty extents.
    TExtentsPairH2R Bounds{};
    // Reads the contours' work file, so the selection or the object has to be in it already;
    // NewValues and ReadValues call it through showMarker.
    void Take() { GetFileExtents2D(WorkFile(kVekAR1).view(), true, Bounds); }
    void Plot(const TFeatureSURFA2& p) const {
        PlotViewMarker(MirrorSectionRidgePoint(Bounds, p.PositionX, p.PositionY), kMarkerColour,
                       kMarkerSlot, p.MirrorRadius);
    }
    // The old marker is taken off before the new one is drawn. Plot alone does not restore
    // anything, which suits the first drawing and the one after a preview.
    void Move(const TFeatureSURFA2& p) const {
        RestoreViewMarker(kMarkerSlot);
        Plot(p);
    }
};

// The ridge shift box: every step moves the marker at once; a typed value stays within the
// limits; leaving with Cancel puts the value from before the box back.
void AskRidgeShift(int16_t text, const char* axis, float& shift, TFeatureSURFA2& p,
                   const TRidgeMarker& marker) {
    // Kept because the live callback below overwrites the shift at each step.
    const float before = shift;
    uint8_t result = 0;
    float value = shift;
    StepperDialogFloatLive(Str255(GetText(text, -39).str() + axis), kBoxRow, value,
                           -kRidgeShiftLimit, kRidgeShiftLimit, 0.1f, result, [&](float& v) {
                               // v is a reference, so the limited number also goes back into the
                               // stepper: a typed 1.5 becomes 0.99.
                               v = std::clamp(v, -kRidgeShiftLimit, kRidgeShiftLimit);
                               // shift refers to PositionX or PositionY inside p, so it must be
                               // written before Move, which reads the position from p.
                               shift = v;
                               marker.Move(p);
                           });
    // Result 3 is the Cancel answer. The other results take the stepper's last value, limited once
    // more, and the marker then follows whichever value was settled on.
    shift = result == 3 ? before : std::clamp(value, -kRidgeShiftLimit, kRidgeShiftLimit);
    marker.Move(p);
}

} // namespace

// Both the dialog and the recompute end here. The profile goes through its work file, then the
// contours are read, and the grid is begun last, so the early returns have no grid to free.
TGeneratorEnd RasterizeMirrorSection(TReliefLogic logic, uint8_t direction, uint8_t shape,
                                     float height, float flat, float extraHeight, float shiftX,
                                     float shiftY, float tiltX, float tiltY, TProgress& progress) {
    // Returned as it stands when there is nothing to combine; just a cancelled run gets an error
    // entered in it.
    TGeneratorEnd none;
    LoadProfileToWork(shape, height, flat);
    TProfileCurve profile;
    LoadProfileCurve(WorkFile(kVekAR2).view(), profile);
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    if (ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds) !=
        TGeneratorInputError::None)
        return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    TMirrorSectionSettings s;
    s.Direction = direction;
    s.ExtraHeight = extraHeight;
    s.ShiftX = shiftX, s.ShiftY = shiftY;
    s.TiltX = tiltX, s.TiltY = tiltY;
    // No thread count is passed, so the default 0 applies and the scan lines are shared among as
    // many threads as the machine has.
    const TGeneratorInputError e =
        RasterizeMirrorSectionCore(grid, records, bounds, s, profile, progress);
    // EndReliefGenerator is not reached on this path, so the grid has to be freed here.
    if (e != TGeneratorInputError::None) {
        FreeGeneratorGrid(grid);
        if (e == TGeneratorInputError::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

// The stored record supplies the values, and its logic goes both to the recompute steps and to the
// kernel.
void RecomputeMirrorSectionObject(int32_t n) {
    TFeatureSURFA2 p = ReadFeatureSURFA2(n);
    // A stored extra height below zero counts as zero here: -2 becomes 0, while 3 stays 3.
    p.BaseHeight = std::max(p.BaseHeight, 0.0f);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // The record's field names differ from their roles: MirrorRadius is the profile
            // height, MirrorSurface its flat, the positions are the ridge shifts and the scales
            // the tilts.
            return RasterizeMirrorSection(p.Logic, p.Direction, p.Shape, p.MirrorRadius,
                                          p.MirrorSurface, p.BaseHeight, p.PositionX, p.PositionY,
                                          p.ScaleX, p.ScaleY, pr);
        },
        progress);
}

// The dialog's callbacks hold references and pointers to the locals declared here. That works
// because RunGeneratorEdit is called inside this function, while they still exist.
void EditMirrorSectionObject(uint8_t create) {
    TFeatureSURFA2 p;
    TRidgeMarker marker;
    // Refreshes the profile work file after the height or the flat changed. The kernel writes the
    // file again itself, so the grid does not depend on this call.
    auto rewriteProfile = [&p] { LoadProfileToWork(p.Shape, p.MirrorRadius, p.MirrorSurface); };
    // Builds a row action rather than running one: the closure keeps the address of the field and
    // changes it in place when the row is chosen.
    auto stepper = [](int16_t text, float& value, float lo, float hi) {
        return [text, v = &value, lo, hi] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(text, -39), kBoxRow, *v, lo, hi, 0.1f, result);
        };
    };
    // Declared out here because the row's description hands out a plain pointer to its characters,
    // which must stay valid after the callback has returned.
    std::string shapeIcon; // the key the shape's entry shows
    TGeneratorDialog d;
    d.Code = kMirrorSectionCode;
    d.Title = 4258; // the catalogue's 702 is "Profile"
    d.OkIcon = "1_SPIEGELSCHN32";
    d.Logic = &p.Logic;
    auto ridgeShift = [&](const char* axis, float& shift) {
        // axis and the field's address are captured by value, since the parameters of ridgeShift
        // are gone when the row is chosen.
        return [&, axis, v = &shift] { AskRidgeShift(1980, axis, *v, p, marker); };
    };
    // The order matters: the descriptions below are attached by index, 2 for the shape up to 7 for
    // the direction. The direction row has no box; each choice steps it on, 0, 1, 2 and back to 0.
    d.Rows = {
        {1954,
         "RelSpiegRad",
         ':',
         &p.MirrorRadius,
         [&] {
             AskHeight(GetText(1954, -39), p.MirrorRadius, kBoxRow, false);
             rewriteProfile();
             marker.Move(p);
         },
         {}},
        {703,
         "RelSpiegFla",
         ':',
         &p.MirrorSurface,
         [&] {
             // The second pair of brackets runs the action at once, so the profile is rewritten
             // with the new flat.
             stepper(703, p.MirrorSurface, 0, 100)();
             rewriteProfile();
         },
         {}},
        {0, "", ' ', nullptr, [&p] { ReliefTransitionChoice(p.Shape); }, {}},
        {1980, "PPosEingabe", ' ', nullptr, ridgeShift(" X", p.PositionX), {}},
        {1980, "PPosEingabe", ' ', nullptr, ridgeShift(" Y", p.PositionY), {}},
        {712, "RelSpiegSkal", ' ', nullptr, stepper(712, p.ScaleX, 0, 2), {}},
        {712, "RelSpiegSkal", ' ', nullptr, stepper(712, p.ScaleY, 0, 2), {}},
        {704,
         "RelSpiegSchn",
         ':',
         nullptr,
         [&p] { p.Direction = p.Direction < 2 ? uint8_t(p.Direction + 1) : uint8_t(0); },
         {}},
        {1969,
         "1_VTRGRUNDH32",
         ':',
         &p.BaseHeight,
         [&p] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {}},
    };
    // The shape shows its own text and icon; the shifts, tilts and direction name their axis.
    d.Rows[2].Describe = [&p, &shapeIcon](Str255& text, const char*& icon) {
        GetReliefTransitionText(p.Shape, text);
        Str255 key;
        GetReliefTransitionIcon(p.Shape, key);
        shapeIcon = key.str();
        icon = shapeIcon.c_str();
    };
    // Holds the address of the value, not a copy, so the text shows the current number whenever
    // the row is described.
    auto named = [](int16_t number, const char* tail, const float& value) {
        return [number, tail, v = &value](Str255& text, const char*&) {
            text = Str255(GetText(number, -39).str() + tail + FormatFloat(0, 3, *v).str());
        };
    };
    d.Rows[3].Describe = named(1980, " X:", p.PositionX);
    d.Rows[4].Describe = named(1980, " Y:", p.PositionY);
    d.Rows[5].Describe = named(712, " X:", p.ScaleX);
    d.Rows[6].Describe = named(712, " Y:", p.ScaleY);
    d.Rows[7].Describe = [&p](Str255& text, const char*&) {
        text = Str255(GetText(704, -39).str() + ":" + DirectionName(p.Direction));
    };
    auto showMarker = [&] {
        marker.Take();
        marker.Plot(p);
    };
    d.NewValues = [&] {
        // Assigning into p resets its values but keeps its address, which the rows and the logic
        // pointer rely on.
        p = TFeatureSURFA2{};
        p.MirrorSurface = 0;
        p.Logic = kNewObjectLogic;
        // Only a warning: each span of a scan line gets its own ridge.
        if (!AllPathsConvex(WorkFile(kVekAR1).view()))
            ShowInfo(Str255(GetText(1505, -39).str() + "\r\n" + GetText(2129, -39).str()));
        showMarker();
    };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureSURFA2(n);
        showMarker();
    };
    // The extents from the last Take are used again; the contours are not read anew.
    d.AfterPreview = [&] { marker.Plot(p); };
    d.MenuClosed = [] { RestoreViewMarker(kMarkerSlot); };
    // The logic comes from the frame's argument, not from p, and the last flag is not used.
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeMirrorSection(logic, p.Direction, p.Shape, p.MirrorRadius, p.MirrorSurface,
                                      p.BaseHeight, p.PositionX, p.PositionY, p.ScaleX, p.ScaleY,
                                      progress);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureSURFA2(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
