// The weave and the weave line as relief objects: their edit entries on the common generator
// frame (the profile in the info box, the crossings or the three levels, the run-outs, the base
// height), their recompute entries, and the kernels on the single path of "VekAR1.TMP" with the
// profile copied to the running profile file.
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Weave.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kWeaveCode = -964, kWeaveLineCode = -961;
constexpr int16_t kBoxRow = 6;
constexpr int16_t kApplies = 17, kGrey = 19;
constexpr int kPositionMarker = 0;

// An end with default values, for the cases where no grid came about: no usable profile, or no
// generator begun. A cancelled run is told apart from it by Combine.Error being set to Cancelled.
TGeneratorEnd None() {
    return {};
}

// The profile copied to the running profile file and loaded; false (said when the file is
// missing) when it gives nothing to sweep.
bool LoadWeaveProfile(std::string_view profileName, TProfileCurve& curve) {
    // The size is asked before anything is copied, so a missing or too short file leaves the
    // running profile file as it was.
    if (FileSizeBytes(profileName) < 2) {
        ShowFileProblem(profileName);
        return false;
    }
    const Str255 running = WorkFile(kChosenProfileFile);
    CopyProfileAsPathFile(profileName, running.view());
    LoadProfileCurve(running.view(), curve);
    // Both kernels read curve.Samples[0] straight after a true result, so a curve with nothing in
    // it has to come back as false here. This case gives no message of its own; the one above is
    // for the file only.
    return !ProfileCurveEmpty(curve);
}

// The course of the selection swept into a grid of the working relief, combined by the logic.
template <class Build>
TGeneratorEnd SweepSelectionCourse(const TProfileCurve& curve, float base, TReliefLogic logic,
                                   TProgress& progress, Build build) {
    // The course is built before the generator is begun, so a cancel during the build returns with
    // no grid to free. Errors other than Cancelled are not returned: the run goes on and ends in
    // the normal combining step.
    std::vector<TVectorRecord> records, course;
    TExtentsPairH2R bounds{};
    ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds);
    // A course that cannot be built draws nothing: the grid is combined empty.
    const TWeaveError built = build(records, course);
    if (built == TWeaveError::Cancelled) {
        TGeneratorEnd end;
        end.Combine.Error = TCombineError::Cancelled;
        return end;
    }
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return None();
    // From here the grid is held by this function: a cancelled sweep has to free it before
    // leaving, while a finished one hands it to EndReliefGenerator.
    if (SweepWeaveCourse(course, curve, base, grid, progress) == TWeaveError::Cancelled) {
        FreeGeneratorGrid(grid);
        TGeneratorEnd end;
        end.Combine.Error = TCombineError::Cancelled;
        return end;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

// Spreads the stored record's numbered fields over the named settings. TransitionSteps is not
// stored, so it keeps its default of 40 in the dialog and in a recompute alike.
TWeaveSettings WeaveSettingsOf(const TFeatureRWEAVE& p) {
    TWeaveSettings w;
    w.CrossForm = p.Int1, w.Transition = p.Int2, w.Order = p.Int3;
    w.PositionX = p.Point.X, w.PositionY = p.Point.Y;
    w.CrossHeight = p.CrossHeight; // a factor until the profile is known
    w.CrossWidth = p.CrossWidth, w.InnerWidth = p.CrossInner;
    w.RunOutLength = p.RunOutLength, w.RunOutShape = p.Int4, w.RunOutKind = p.Int5;
    return w;
}

// The step count comes from the caller because the record holds none: the dialog's kernel passes
// 20 and the recompute 40, so the two runs divide the same transitions differently.
TWeaveLineSettings WeaveLineSettingsOf(const TFeatureRWEAS1& p, int32_t steps) {
    TWeaveLineSettings w;
    w.MiddleLength = p.CrossInner;
    w.StartShape = p.TransitionStart, w.StartHeight = p.HeightStart;
    w.MiddlePosition = p.TransitionMiddle, w.MiddleHeight = p.HeightMiddle;
    w.EndShape = p.TransitionEnd, w.EndHeight = p.HeightEnd;
    w.TransitionSteps = steps;
    return w;
}

std::function<void()> Stepper(int16_t title, const std::string& suffix, float& value, float low,
                              float high, float step) {
    // The title and suffix are copied into the closure, but the value is held by reference and
    // changed in place. It must therefore outlive the row; the edit entries keep it in a local
    // that lives until RunGeneratorEdit returns.
    return [title, suffix, &value, low, high, step] {
        uint8_t result = 0;
        StepperDialogFloat(Str255(GetText(title, -39).str() + suffix), kBoxRow, value, low, high,
                           step, result);
    };
}

std::string Label(int16_t text) {
    return GetText(text, -39).str();
}

// A weave line entry: its text with the place (" A", " M", " E") before the value, stepped by
// 0.1 from 0 to high.
TGeneratorRow Level(int16_t text, const std::string& place, const char* icon, float& value,
                    float high) {
    return {text,
            icon,
            ' ',
            &value,
            Stepper(text, place, value, 0, high, 0.1f),
            {},
            [text, place, &value](Str255& out, const char*&) {
                out = Str255(Label(text) + place + ":" + FormatFloat(0, 3, value).str());
            }};
}

// Step and cubic are asked for by name; the straight icon covers WeaveLinear and whatever other
// number a record may hold.
const char* ShapeIcon(int16_t shape) {
    return shape == WeaveStep ? "RelSprung" : shape == WeaveCubic ? "RelLCUBIC" : "RelLLin";
}

// A new object is made from one path only; several go back to the clipboard.
bool SelectionIsOnePath() {
    if (!SelectionHasSeveralPaths(WorkFile(kVekAR1).view())) return true;
    ShowInfo(GetText(3924, -39));
    return false;
}

} // namespace

TGeneratorEnd RasterizeWeave(std::string_view profileName, TWeaveSettings w, float base,
                             TReliefLogic logic, TProgress& progress) {
    TProfileCurve curve;
    if (!LoadWeaveProfile(profileName, curve)) return None();
    const float s0 = curve.Samples[0];
    // The settings are taken by value so that the factor can become millimetres in place. A factor
    // of 1.7 on a profile with centre height 2 gives 3.4 mm. Working on the caller's settings
    // instead would multiply the height again at the next run.
    w.CrossHeight *= s0;
    return SweepSelectionCourse(
        curve, base, logic, progress,
        [&](const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& course) {
            return BuildWeavePath(records, w, s0, course, progress);
        });
}

TGeneratorEnd RasterizeWeaveLine(std::string_view profileName, const TWeaveLineSettings& w,
                                 float base, TReliefLogic logic, TProgress& progress) {
    TProfileCurve curve;
    if (!LoadWeaveProfile(profileName, curve)) return None();
    const float s0 = curve.Samples[0];
    // The heights go in as factors, unlike the weave's cross height, and s0 is passed beside them.
    // The build gets no progress object, so a cancel can only take effect once the sweep runs.
    return SweepSelectionCourse(
        curve, base, logic, progress,
        [&](const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& course) {
            return BuildWeaveLinePath(records, w, s0, course);
        });
}

void RecomputeWeaveObject(int32_t n) {
    const TFeatureRWEAVE p = ReadFeatureRWEAVE(n);
    // The kernel sweeps the profile name handed to the callback, not p.Profile, and combines with
    // the logic stored in the record.
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeWeave(profile, WeaveSettingsOf(p), p.BaseHeight, p.Logic, pr);
    });
}

// One record p serves the whole dialog: the rows change it, the kernel turns it into settings for
// each run, and WriteLine stores it. The callbacks hold p by reference, so p, box and d have to
// stay alive until RunGeneratorEdit at the end returns.
void EditWeaveObject(uint8_t create) {
    TFeatureRWEAVE p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kWeaveCode;
    d.Title = 3424;
    d.OkIcon = "1_VTRWEAVEN32";
    d.Logic = &p.Logic;
    // Entries that serve crossings are grey without them; the width also under stretched zones.
    auto crossing = [&p] { return p.Int1 == WeaveNoCrossing ? kGrey : kApplies; };
    auto width = [&p] {
        return p.Int1 == WeaveNoCrossing || p.Int1 == WeaveSelfReaching ? kGrey : kApplies;
    };
    auto runOut = [&p] { return p.Int5 == 0 ? kGrey : kApplies; };
    // Text 3416 serves twice, as the row's title and as the name of the fixed self-crossings. The
    // last text also covers numbers outside the known forms, which the row's click sets back to no
    // crossing.
    auto formText = [](int16_t form) -> int16_t {
        return form == WeaveNoCrossing   ? 3414
               : form == WeaveHalfway    ? 3415
               : form == WeaveAtPosition ? 2926
               : form == WeaveSelfFixed  ? 3416
                                         : 3417;
    };
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        {3416,
         "_RELKREUZFORM",
         ':',
         nullptr,
         [&p] { p.Int1 = int16_t(p.Int1 >= -1 && p.Int1 < 3 ? p.Int1 + 1 : -1); },
         {},
         [&p, formText](Str255& text, const char*&) {
             text = Label(3416) + ":" + Label(formText(p.Int1));
         }},
        {3425, "RelLCUBIC", ':', nullptr,
         [&p] {
             // A click goes from cubic to step to straight and back to cubic. An unknown stored
             // number becomes a step, so that the cycle can be entered again.
             p.Int2 = p.Int2 == WeaveCubic    ? WeaveStep
                      : p.Int2 == WeaveStep   ? WeaveLinear
                      : p.Int2 == WeaveLinear ? WeaveCubic
                                              : WeaveStep;
         },
         crossing,
         [&p](Str255& text, const char*& icon) {
             const int16_t t = p.Int2 == WeaveStep ? 101 : p.Int2 == WeaveCubic ? 3418 : 2555;
             text = Label(3425) + ":" + Label(t);
             icon = ShapeIcon(p.Int2);
         }},
        {3426, "_RELKREUZFORM", ':', nullptr,
         [&p] { p.Int3 = int16_t(p.Int3 >= 0 && p.Int3 < 3 ? p.Int3 + 1 : 0); }, crossing,
         [&p](Str255& text, const char*&) {
             // The four orders have consecutive texts, 3419 to 3422; order 2, for example, shows
             // 3421. The clamp keeps a stored value outside 0 to 3 on one of these four.
             text = Label(3426) + ":" + Label(int16_t(3419 + std::clamp<int>(p.Int3, 0, 3)));
         }},
        {3427, "_RELQUERHOEHE", ':', &p.CrossHeight,
         Stepper(3427, "", p.CrossHeight, 1.01f, 3, 0.1f), crossing},
        {3428, "_RELQUERBREITE", ':', &p.CrossWidth,
         Stepper(3428, "", p.CrossWidth, 0.1f, 1000, 0.5f), width},
        {3413, "_RELQUERINNEN", ':', &p.CrossInner,
         Stepper(3413, "", p.CrossInner, 0.05f, 500, 0.5f), crossing},
        {3429, "PPosEingabe", ' ', nullptr,
         [&p] {
             // The click tests the form itself, in step with the row's grey state, so a point is
             // picked only where the crossing is made from it.
             if (p.Int1 == WeaveAtPosition) EditMarkerPoint(p.Point, kPositionMarker, -2);
         },
         [&p] { return p.Int1 == WeaveAtPosition ? kApplies : kGrey; }},
        {3430,
         "_RELAUSLAUFEND",
         ':',
         nullptr,
         [&p] { p.Int5 = int16_t(p.Int5 >= 0 && p.Int5 < 3 ? p.Int5 + 1 : 0); },
         {},
         [&p](Str255& text, const char*&) {
             const int16_t kinds[] = {3414, 2040, 601, 3423};
             text = Label(3430) + ":" + Label(kinds[std::clamp<int>(p.Int5, 0, 3)]);
         }},
        {3431, "RelLCUBIC", ':', nullptr,
         [&p] { p.Int4 = p.Int4 == WeaveLinear ? WeaveCubic : WeaveLinear; }, runOut,
         [&p](Str255& text, const char*& icon) {
             // A step is still named here because a record may hold one, but the click only
             // switches between straight and cubic. From a step the first click leads to straight.
             const std::string shape = p.Int4 == WeaveStep    ? std::string("kein")
                                       : p.Int4 == WeaveCubic ? Label(3418)
                                                              : Label(2555);
             text = Label(3431) + ":" + shape;
             icon = ShapeIcon(p.Int4);
         }},
        {3432, "_RELAUSLAUFLEN", ':', &p.RunOutLength,
         Stepper(3432, "", p.RunOutLength, 0.05f, 500, 0.5f), runOut},
        BaseHeightRow(p.BaseHeight),
    };
    // Besides a profile, something must shape the course.
    auto somethingToMake = [&p, profileChosen = d.AcceptPreview] {
        // profileChosen is a copy of the test that d.AcceptPreview held before it is replaced
        // below. The copy has to be taken first: calling d.AcceptPreview from here would make this
        // function call itself without end.
        if (!profileChosen()) return false;
        // With neither crossings nor run-outs the course build would find no events and stop with
        // NoEvents, so the user is told before any run starts.
        if (p.Int1 == WeaveNoCrossing && p.Int5 == 0) {
            ShowInfo(GetText(1610, -39));
            return false;
        }
        return true;
    };
    d.AcceptPreview = somethingToMake;
    d.AcceptOk = somethingToMake;
    // Only a newly created object (create 1) is held to a single path; for other values the
    // selection is accepted as it is.
    d.AcceptSelection = [create] { return create != 1 || SelectionIsOnePath(); };
    d.AfterPreview = [&p] {
        // The marker stays at the picked place while the crossing is made there; with the other
        // forms it goes back after each preview.
        if (p.Int1 != WeaveAtPosition) RestoreViewMarker(kPositionMarker);
    };
    d.MenuClosed = [] {
        RestoreViewMarker(kPositionMarker);
        FreeViewMarkers();
    };
    // The defaults are assigned into the same p rather than to a new record, so the pointers and
    // references held by the rows and by d.Logic stay valid.
    d.NewValues = [&] { p = TFeatureRWEAVE{}; };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureRWEAVE(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeWeave(p.Profile.view(), WeaveSettingsOf(p), p.BaseHeight, logic, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        // The project folder is stripped from a copy. p keeps the resolved name, which a later
        // preview in the same dialog needs to find the profile.
        TFeatureRWEAVE stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureRWEAVE(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

void RecomputeWeaveLineObject(int32_t n) {
    const TFeatureRWEAS1 p = ReadFeatureRWEAS1(n);
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeWeaveLine(profile, WeaveLineSettingsOf(p, 40), p.BaseHeight, p.Logic, pr);
    });
}

void EditWeaveLineObject(uint8_t create) {
    TFeatureRWEAS1 p;
    TPopupWindow box{};
    TGeneratorDialog d;
    d.Code = kWeaveLineCode;
    d.Title = 3410;
    d.OkIcon = "1_VTRWAVE132";
    d.Logic = &p.Logic;
    // Heights run from 0 to 10 as factors of the profile's centre height, the shapes and the
    // middle's position from 0 to 1 as fractions. Each quantity shares one text, so the letter
    // added by Level is what tells start, middle and end apart.
    d.Rows = {
        UseProfileInDialog(d, p.Profile, box, create),
        Level(3411, " A", "_RWHOEHEA", p.HeightStart, 10),
        Level(3412, " A", "_RWUBERGA", p.TransitionStart, 1),
        Level(3411, " M", "_RWHOEHEM", p.HeightMiddle, 10),
        Level(3412, " M", "_RWUEBERM", p.TransitionMiddle, 1),
        Level(3411, " E", "_RWHOEHEE", p.HeightEnd, 10),
        Level(3412, " E", "_RWUEBERE", p.TransitionEnd, 1),
        {3413,
         "_RELQUERINNEN",
         ':',
         &p.CrossInner,
         Stepper(3413, "", p.CrossInner, 0, 1000, 0.1f),
         {}},
        BaseHeightRow(p.BaseHeight),
    };
    // No further preview test is added as in the weave: d.AcceptPreview stays as the profile row
    // left it.
    d.AcceptSelection = [create] { return create != 1 || SelectionIsOnePath(); };
    d.NewValues = [&] { p = TFeatureRWEAS1{}; };
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureRWEAS1(n);
        ResolveProjectFileName(p.Profile, 255);
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeWeaveLine(p.Profile.view(), WeaveLineSettingsOf(p, 20), p.BaseHeight, logic,
                                  progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        TFeatureRWEAS1 stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureRWEAS1(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
