// The domed surface as a relief object: the kernel run on the contours of "VekAR1.TMP", its edit
// entry on the common generator frame with the dome's foot ellipse and centre shown in the view
// while its values change, and its recompute entry.
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/DomedSurface.h"
#include "relief/generators/Ellipse.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// Creates and edits a dome over the selected contours and rebuilds a stored one; both routes run
// the kernel through RasterizeDomedSurface. During an edit a single parameter record is shared by
// reference among the rows and hooks. The foot outline is drawn in XOR mode, so it is erased with
// the shape it was drawn with before a new one goes up. The frame's hooks put the outline and
// centre marker up before the menu, take them away around each preview and clear them at the end.
constexpr int16_t kDomedSurfaceCode = -968;
constexpr int16_t kOutlineColour = 85, kMarkerColour = 12;
constexpr int kXorMode = 7;
constexpr int16_t kBoxRow = 6;
constexpr int16_t kRadiusText = 3107;
// The catalogue's 2641 says something else: the transition entry has a text of its own.
constexpr int16_t kTransitionText = 4373;

// The values are positional and must follow the field order of TDomeShape: height, centre, radii.
// They are all floats, so a swap would still compile.
TDomeShape ShapeOf(const TFeatureBALLFL& p) {
    return {p.Height, p.CentreX, p.CentreY, p.RadiusX, p.RadiusY};
}

// Writes back only the five shape values; fade width, base height, transition and logic stay as
// they are.
void SetShape(TFeatureBALLFL& p, const TDomeShape& d) {
    p.Height = d.Height, p.CentreX = d.CentreX, p.CentreY = d.CentreY;
    p.RadiusX = d.RadiusX, p.RadiusY = d.RadiusY;
}

// The foot ellipse and the centre cross as drawn, so that drawing them again takes them away.
struct TDomeOutline {
    bool Shown = false;
    // Must not change while Shown is true, or the second XOR pass would miss the pixels of the
    // first.
    TDomeShape At;
};

// The same call draws and erases, so the flag simply flips with each pass.
void ToggleOutline(TDomeOutline& o) {
    DrawEllipseCapOutline(o.At.CentreX, o.At.CentreY, o.At.RadiusX, o.At.RadiusY,
                          std::fabs(o.At.Height), kOutlineColour, kXorMode);
    o.Shown = !o.Shown;
}

void EraseOutline(TDomeOutline& o) {
    if (o.Shown) ToggleOutline(o);
}

void ShowOutline(TDomeOutline& o, const TDomeShape& d) {
    // Has to come before At is replaced, because the erase still needs the old shape.
    EraseOutline(o);
    o.At = d;
    ToggleOutline(o);
}

void ShowMarker(const TFeatureBALLFL& p) {
    PlotViewMarker(TH2RRecord{OpLine, p.CentreX, p.CentreY}, kMarkerColour, 0, p.Height);
}

// A radius in a stepper box with the outline following every value the box reaches; a typed
// number is taken when it is valid, else the last value shown stays.
void EditRadius(float& radius, const char* axis, TFeatureBALLFL& p, TDomeOutline& o) {
    constexpr float lowest = 0.01f, highest = 10000;
    TStepperBox box;
    box.value = std::clamp(radius, lowest, highest);
    box.minimum = lowest, box.maximum = highest;
    box.step = 1;
    box.decimals = 3;
    OpenStepperBoxTitled(int16_t(Win.ScreenMaxX / 8), kBoxRow,
                         Str255(GetText(kRadiusText, -39).str() + axis), box);
    float shown = box.value;
    RunStepperBoxLive(box, shown, [&](float& value) {
        // The radius is a field of p, so it must be set before ShapeOf(p) reads the shape for the
        // outline. The clamped number also goes back to the box through value.
        radius = std::clamp(value, lowest, highest);
        value = radius;
        ShowOutline(o, ShapeOf(p));
    });
    ClosePopup(box.popup);
    radius = std::clamp(shown, lowest, highest);
    // Result 3 only skips the typed text; the radius does not return to its value before the box.
    if (box.result != 3 && box.entryText.Length() > 0) {
        int16_t error = 0;
        const float typed = EvaluateExpression(box.entryText.view(), error);
        if (error == 0 && std::isfinite(typed)) radius = std::clamp(typed, lowest, highest);
    }
    // A typed number has not passed through the live callback, so the outline is brought up to the
    // final radius here.
    ShowOutline(o, ShapeOf(p));
}

// Starts from the last confirmed settings and then fits centre, radii and fade width to the
// current contours. If the selection can't be read, the record's own centre and radii remain.
TFeatureBALLFL NewDomeValues() {
    TFeatureBALLFL p;
    const TDomedSurfaceSettings s = ReadGroup<TDomedSurfaceSettings>();
    // A group never written (all zero) would make no dome: the line's own defaults then.
    if (s.Height != 0 || s.Width != 0) {
        p.Height = s.Height, p.Width = s.Width, p.BaseHeight = s.BaseHeight;
        p.Transition = s.Transition, p.Reserved = s.Reserved, p.Logic = s.Logic;
    }
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    if (ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds) ==
        TGeneratorInputError::None) {
        // Starts with p.Width because the fit leaves it alone when the contours have no usable
        // extent; after a full fit the suggested width replaces the stored one.
        float width = p.Width;
        SetShape(p, FitDomeToContours(records, p.Height, width));
        p.Width = width;
    }
    return p;
}

} // namespace

// Eight of the arguments are plain floats in a row, so a caller that mixes up their order still
// compiles.
TGeneratorEnd RasterizeDomedSurface(uint8_t transition, TReliefLogic logic, float height,
                                    float width, float baseHeight, float centreX, float centreY,
                                    float radiusX, float radiusY, TProgress& progress) {
    // Negated comparisons also turn away NaN values, which a plain "less than" test would let
    // through.
    if (!(height >= 0.001f) || !(radiusX >= 0.001f) || !(radiusY >= 0.001f)) return {};
    TDomeSettings s;
    s.Shape = {height, centreX, centreY, radiusX, radiusY};
    s.Transition = transition;
    s.Width = width;
    s.BaseHeight = baseHeight;
    return RunSelectionGridKernel(logic, progress,
                                  [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                      const TExtentsPairH2R& bounds) {
                                      return RasterizeDomedSurfaceGrid(grid, records, bounds, s,
                                                                       progress);
                                  });
}

void RecomputeDomedSurfaceObject(int32_t n) {
    const TFeatureBALLFL p = ReadFeatureBALLFL(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // The object's own logic code is used here, while the dialog's kernel takes the one
            // handed to it by the frame.
            return RasterizeDomedSurface(p.Transition, p.Logic, p.Height, p.Width, p.BaseHeight,
                                         p.CentreX, p.CentreY, p.RadiusX, p.RadiusY, pr);
        },
        progress);
}

void EditDomedSurfaceObject(uint8_t create) {
    // This record and the outline are captured by reference in the rows and hooks, so they must
    // live until RunGeneratorEdit returns.
    TFeatureBALLFL p;
    TDomeOutline outline;
    // Wraps an edit of the shape: the outline is gone while the prompt is open and comes back with
    // the new values. ShowOutline's own erase then finds nothing to do.
    auto change = [&](const std::function<void()>& edit) {
        EraseOutline(outline);
        edit();
        ShowOutline(outline, ShapeOf(p));
    };
    // A radius entry: its text with the axis and the value, its stepper with the outline.
    auto radiusRow = [&](float& radius, const char* axis, const char* icon) {
        // The row's callbacks run after this lambda has returned, so they keep a copied pointer to
        // the field in p. The axis text must last as long, which the string literals passed in do.
        float* value = &radius;
        return TGeneratorRow{kRadiusText,
                             icon,
                             ' ',
                             nullptr,
                             [&p, &outline, value, axis] { EditRadius(*value, axis, p, outline); },
                             {},
                             [value, axis](Str255& text, const char*&) {
                                 text = Str255(GetText(kRadiusText, -39).str() + axis + ":" +
                                               FormatFloat(0, 3, *value).str());
                             }};
    };
    TGeneratorDialog d;
    d.Code = kDomedSurfaceCode;
    d.Title = 3108;
    d.OkIcon = "1_BALLFLAECH32";
    d.Logic = &p.Logic;
    // Owns the characters that the transition row's icon pointer refers to. A string local to the
    // callback would be destroyed on return and leave the pointer dangling.
    std::string transitionIcon;
    d.Rows = {
        {1954,
         "RelSpiegRad",
         ':',
         &p.Height,
         [&] {
             change([&] {
                 // Asked for in a copy, because SetDomeHeightKeepingFoot needs the old height in
                 // the shape to work out the foot it keeps.
                 float h = p.Height;
                 AskHeight(GetText(1954, -39), h, 12, false);
                 TDomeShape shape = ShapeOf(p);
                 // An entry of 0 becomes 0.01; at height 0 the radii would no longer follow.
                 SetDomeHeightKeepingFoot(shape, std::clamp(h, 0.01f, 1000.0f));
                 SetShape(p, shape);
             });
         },
         {}},
        {kTransitionText,
         "",
         ':',
         nullptr,
         [&] { ReliefTransitionChoice(p.Transition); },
         {},
         [&](Str255& text, const char*& icon) {
             Str255 name, key;
             GetReliefTransitionText(p.Transition, name);
             GetReliefTransitionIcon(p.Transition, key);
             text = Str255(GetText(kTransitionText, -39).str() + ":" + name.str());
             transitionIcon = key.str();
             icon = transitionIcon.c_str();
         }},
        {3109,
         "_RelSpiegelBr",
         ':',
         &p.Width,
         [&] {
             change([&] {
                 uint8_t result = 0;
                 StepperDialogFloat(GetText(3109, -39), kBoxRow, p.Width, 0.01f, 1000, 0.5f,
                                    result);
                 p.Width = std::clamp(p.Width, 0.01f, 1000.0f);
                 TDomeShape shape = ShapeOf(p);
                 // The fade width does not alter the shape, but this step lifts a radius that lies
                 // below the height: height 5 with radius 4 becomes 5.001.
                 RaiseDomeRadii(shape);
                 SetShape(p, shape);
             });
         },
         {}},
        BaseHeightRow(p.BaseHeight),
        {1980,
         "1_VTRPEINXY32",
         ' ',
         nullptr,
         [&] {
             // Both marks are removed at the old centre before the point is moved.
             EraseOutline(outline);
             RestoreViewMarker(0);
             TVectorRecord at{OpLine, p.CentreX, p.CentreY, p.Height};
             EditMarkerPoint(at, 0, -3);
             // The point carries the height as its Z, but only X and Y are taken back, so the
             // dome's height can't change here.
             p.CentreX = at.X, p.CentreY = at.Y;
             ShowMarker(p);
             ShowOutline(outline, ShapeOf(p));
         },
         {}},
        radiusRow(p.RadiusX, " X", "_ElRadiusX"),
        radiusRow(p.RadiusY, " Y", "_ElRadiusY"),
    };
    // The fit reads the contours from the work file, so they must be there when this is called.
    d.NewValues = [&] { p = NewDomeValues(); };
    d.ReadValues = [&](int32_t n) { p = ReadFeatureBALLFL(n); };
    // The centre and the foot go up before the working relief is kept, and come down at the end.
    d.BeforeMenu = [&] {
        ShowMarker(p);
        ShowOutline(outline, ShapeOf(p));
    };
    // The flag is ignored: the marks come down whether the edit was confirmed or not.
    d.AfterMenu = [&](bool) {
        EraseOutline(outline);
        RestoreViewMarker(0);
        FreeViewMarkers();
    };
    // The preview redraws the view: the marks come down before it and go up again after it.
    d.AcceptPreview = [&] {
        EraseOutline(outline);
        RestoreViewMarker(0);
        return true;
    };
    d.AfterPreview = [&] {
        // After the redraw there is nothing left to erase, and an XOR pass would draw the old
        // outline.
        outline.Shown = false;
        ShowMarker(p);
        ShowOutline(outline, ShapeOf(p));
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeDomedSurface(p.Transition, logic, p.Height, p.Width, p.BaseHeight,
                                     p.CentreX, p.CentreY, p.RadiusX, p.RadiusY, progress);
    };
    // Keeps the values as the start for the next new dome, read again by NewDomeValues. Centre and
    // radii are left out, as they are fitted to each selection anew.
    d.Confirmed = [&] {
        TDomedSurfaceSettings s{};
        s.Height = p.Height, s.Width = p.Width, s.BaseHeight = p.BaseHeight;
        s.Transition = p.Transition, s.Reserved = p.Reserved, s.Logic = p.Logic;
        WriteGroup(s);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureBALLFL(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
